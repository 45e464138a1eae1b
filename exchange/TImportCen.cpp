/*
 * Reads unit prices back from a spreadsheet, matches each data row to an item of the document and
 * gathers the outcome in a TZprava; only Zapis later writes its Zmeny into the items. Nacti finds
 * the header in the first sheet whose first 100 rows name JCena together with UID, or with Dil and
 * PoradoveCislo, then walks the rows below it in order. Each row is matched through TPrirazeni, by
 * UID or else by the key of Objekt, Soupis, Dil and PoradoveCislo. Its price is read, checked by
 * TRozsahCen, brought to fifteen digits and held against any other row for the same item. Each
 * refused row lands in Nesparovane or Chyby with its 1-based row number, so the report can be
 * shown before Zapis runs.
 */
#include "exchange/TImportCen.h"

#include "exchange/TDvojkoveCislo.h"

#include "document/NumberText.h"
#include "document/TCastka.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "document/TCsv.h"
#include "document/TCteniCisla.h"
#include "document/TRozsahCen.h"
#include "exchange/EVymena.h"
#include "exchange/TRozsah.h"
#include "exchange/TSesit.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Indexes into the per-row cell arrays and the column tables, with sPocet as their size. sCislo
// only checks a positional match; it never finds an item.
enum TSloupec : int { sUid, sJCena, sObjekt, sSoupis, sDil, sPoradoveCislo, sCislo, sPocet };

/// Header rows are looked for this far down a sheet.
constexpr int HledatZahlaviDo = 100;

/// A header as it is compared: lower case, without diacritics, letters and digits only.
QString Slozeny(const QString& text)
{
    // The text is decomposed first, so each accent becomes a separate mark that isLetterOrNumber
    // drops: "Díl" folds to "dil", "Pořadové číslo" to "poradovecislo", "Cena/MJ" to "cenamj".
    const QString rozlozeny = text.normalized(QString::NormalizationForm_D);
    QString out;
    for (const QChar c : rozlozeny)
        if (c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

int SloupecZahlavi(const QString& text)
{
    // Names are compared whole, so "cislo" never matches "poradovecislo" nor the reverse; a header
    // matching none gives -1 and is ignored.
    static const std::pair<const char*, int> nazvy[] = {
        {"uid", sUid},
        {"jcena", sJCena},
        {"cenamj", sJCena},
        {"jednotkovacena", sJCena},
        {"objekt", sObjekt},
        {"soupis", sSoupis},
        {"dil", sDil},
        {"poradovecislo", sPoradoveCislo},
        {"cislo", sCislo},
    };
    const QString slozeny = Slozeny(text);
    for (const auto& [nazev, sloupec] : nazvy)
        if (slozeny == QLatin1String(nazev))
            return sloupec;
    return -1;
}

std::string_view Orez(std::string_view s)
{
    // Only spaces and tabs are trimmed.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

/// A Cislo or PoradoveCislo as a key: trimmed, and a number of digits without
/// its leading zeros, since a spreadsheet turns "01" into 1.
std::string Klic(std::string_view text)
{
    text = Orez(text);
    // Only an all-digit text loses its zeros, and its last digit is kept: "007" gives "7" and
    // "000" gives "0", while "01a" and "01.2" stay as they are; an empty text stays empty.
    bool cislice = !text.empty();
    for (const char c : text)
        cislice = cislice && c >= '0' && c <= '9';
    if (cislice) {
        while (text.size() > 1 && text.front() == '0')
            text.remove_prefix(1);
    }
    return std::string(text);
}

/// What a cell holds as a text: a text cell's text without the apostrophe
/// our CSV export puts before a text a spreadsheet would take for a formula
/// ("'-1", "'=A1"), so that the row reads back as the file has it; a number's
/// digits.
QString Hodnota(const TSesit& sesit, const TSesit::TBunka& b)
{
    if (b.Druh == TSesit::TDruh::Text)
        return QString::fromUtf8(TCsv::BezApostrofu(sesit.Text(b)));
    return sesit.JakoText(b);
}

/// One data row: its cells of the columns that count.
struct TRadek {
    // Bunky points into the list's cells by TSloupec; a slot stays null where the row has no
    // non-blank cell in that column or the sheet has no such column.
    int Cislo = 0; // 0-based
    const TSesit::TBunka* Bunky[sPocet] = {};
};

// Finds an item for a row, by UID through a map built at once, or by the position key through a
// map built on first need. Both maps hold Nejednoznacna for a key that two items share, so a
// duplicate is refused rather than one of the items chosen.
class TPrirazeni final {
public:
    TPrirazeni(const TSesit& sesit, const std::vector<TRozsah::TPolozka>& polozky, const TRekapitulace& rek,
               const bool (&sloupce)[sPocet])
        : FSesit(sesit)
        , FPolozky(polozky)
        , FRek(rek)
    {
        for (int s = 0; s < sPocet; ++s)
            FSloupce[s] = sloupce[s];
        FPodleUid.reserve(polozky.size());
        for (size_t i = 0; i < polozky.size(); ++i) {
            // The map's string_view keys point into the items' attribute values, so TPrirazeni
            // must not outlive polozky or the document's tree; an item with no UID is left out.
            const char* uid = polozky[i].Prvek.attribute("UID").value();
            if (!*uid)
                continue;
            const auto [it, novy] = FPodleUid.emplace(Orez(uid), static_cast<int>(i));
            if (!novy)
                it->second = Nejednoznacna;
        }
    }

    static constexpr int Nenalezena = -1;
    static constexpr int Nejednoznacna = -2;

    int PodleUid(std::string_view uid) const
    {
        const auto it = FPodleUid.find(Orez(uid));
        return it == FPodleUid.end() ? Nenalezena : it->second;
    }

    /// The key of a row from the columns the sheet has.
    std::string KlicRadku(const TRadek& radek) const
    {
        // Each column the sheet has adds its Klic and a 0x1F separator, so the parts "1","23" and
        // "12","3" stay apart; a column the sheet lacks adds nothing. Soupis "SO 01", Dil "1" and
        // PoradoveCislo "003" with no Objekt column give "SO 01", "1" and "3", each followed by
        // 0x1F.
        std::string klic;
        for (const int s : {sObjekt, sSoupis, sDil, sPoradoveCislo}) {
            if (!FSloupce[s])
                continue;
            const TSesit::TBunka* b = radek.Bunky[s];
            klic += b ? Klic(Hodnota(FSesit, *b).toStdString()) : std::string();
            klic += '\x1f';
        }
        return klic;
    }

    int PodlePoradi(const std::string& klic)
    {
        // The map is built with the same columns in the same order as KlicRadku, so that the two
        // keys compare; a change to one needs the same change to the other.
        if (!FPoradiSestaveno) {
            // Only a sheet with rows without UIDs needs it.
            FPoradiSestaveno = true;
            FPodlePoradi.reserve(FPolozky.size());
            for (size_t i = 0; i < FPolozky.size(); ++i) {
                const int dil = FPolozky[i].Dil;
                // The parts are the numbers of the Objekt and the Soupis above the item's Dil, the
                // Dil's own number and the item's PoradoveCislo.
                const std::string casti[] = {
                    FRek.Cislo(FRek.Predek(dil, TRekapitulace::TDruh::Objekt)).toStdString(),
                    FRek.Cislo(FRek.Predek(dil, TRekapitulace::TDruh::Soupis)).toStdString(),
                    FRek.Cislo(dil).toStdString(),
                    FPolozky[i].Prvek.attribute("PoradoveCislo").value(),
                };
                std::string k;
                const int sloupce[] = {sObjekt, sSoupis, sDil, sPoradoveCislo};
                for (int c = 0; c < 4; ++c) {
                    if (!FSloupce[sloupce[c]])
                        continue;
                    k += Klic(casti[c]);
                    k += '\x1f';
                }
                const auto [it, novy] = FPodlePoradi.emplace(std::move(k), static_cast<int>(i));
                if (!novy)
                    it->second = Nejednoznacna;
            }
        }
        const auto it = FPodlePoradi.find(klic);
        return it == FPodlePoradi.end() ? Nenalezena : it->second;
    }

private:
    const TSesit& FSesit;
    const std::vector<TRozsah::TPolozka>& FPolozky;
    const TRekapitulace& FRek;
    bool FSloupce[sPocet] = {};
    std::unordered_map<std::string_view, int> FPodleUid;
    std::unordered_map<std::string, int> FPodlePoradi;
    bool FPoradiSestaveno = false;
};

// A cell as the error list shows it; a formula without a stored value shows its formula, or
// "(vzorec)" when it has none.
QString PopisBunky(const TSesit& sesit, const TSesit::TBunka* b)
{
    if (!b)
        return {};
    switch (b->Druh) {
    case TSesit::TDruh::Logicka:
        return b->Cislo != 0 ? QStringLiteral("PRAVDA") : QStringLiteral("NEPRAVDA");
    case TSesit::TDruh::Datum:
        return QStringLiteral("(datum)");
    case TSesit::TDruh::VzorecBezHodnoty:
        return sesit.Vzorec(*b).empty() ? QStringLiteral("(vzorec)")
                                        : QStringLiteral("=") + QString::fromUtf8(sesit.Vzorec(*b));
    default:
        return Hodnota(sesit, *b);
    }
}

} // namespace

TImportCen::TZprava TImportCen::Nacti(const QString& sheetPath, TKalkulaDokument& dokument, const QLocale& locale)
{
    // Checked before the sheet is read, so a missing document is reported without opening the
    // file.
    if (!dokument.Document().DocumentElement())
        throw EVymena(QStringLiteral("Není otevřen žádný soubor, do kterého by se ceny načetly."));
    const TSesit sesit = TSesit::Nacti(sheetPath);

    // The header: the first row, in the first sheet, that names the columns.
    const TSesit::TList* list = nullptr;
    int radekZahlavi = -1;
    int sloupce[sPocet];
    for (const TSesit::TList& l : sesit.Listy()) {
        size_t i = 0;
        const std::vector<TSesit::TBunka>& bunky = l.Bunky;
        // Relies on each list's cells being in row order: each pass takes one row's consecutive
        // cells, and only rows 0 to 99 are looked at.
        while (i < bunky.size() && bunky[i].Radek < HledatZahlaviDo) {
            const int radek = bunky[i].Radek;
            std::fill(std::begin(sloupce), std::end(sloupce), -1);
            for (; i < bunky.size() && bunky[i].Radek == radek; ++i) {
                if (bunky[i].Druh != TSesit::TDruh::Text)
                    continue;
                const int s = SloupecZahlavi(sesit.JakoText(bunky[i]));
                // When a row names a column twice, the first cell wins.
                if (s >= 0 && sloupce[s] < 0)
                    sloupce[s] = bunky[i].Sloupec;
            }
            // A header needs JCena and either UID or both Dil and PoradoveCislo: "UID | Název |
            // JCena" qualifies, "Díl | Číslo | JCena" does not. After the break, sloupce keeps
            // this row's columns for the rest of the function.
            if (sloupce[sJCena] >= 0 && (sloupce[sUid] >= 0 || (sloupce[sPoradoveCislo] >= 0 && sloupce[sDil] >= 0))) {
                list = &l;
                radekZahlavi = radek;
                break;
            }
        }
        if (list)
            break;
    }
    if (!list)
        throw EVymena(QStringLiteral("Sešit %1 nemá rozpoznatelné záhlaví: žádný list nemá v prvních %2 řádcích řádek "
                                     "se sloupcem „JCena“ a se sloupcem „UID“ nebo se sloupci „Dil“ a "
                                     "„PoradoveCislo“. Nic nebylo změněno.")
                          .arg(QFileInfo(sheetPath).fileName())
                          .arg(HledatZahlaviDo));

    const TRozsah rozsah(dokument);
    const std::vector<TRozsah::TPolozka>& polozky = rozsah.Polozky();
    bool maSloupec[sPocet];
    for (int s = 0; s < sPocet; ++s)
        maSloupec[s] = sloupce[s] >= 0;
    TPrirazeni prirazeni(sesit, polozky, rozsah.Rekapitulace(), maSloupec);

    TZprava zprava;
    zprava.Sesit = sheetPath;
    zprava.List = list->Nazev;
    zprava.RadekZahlavi = radekZahlavi + 1;
    zprava.Polozek = static_cast<int>(polozky.size());
    // The price column's letters, for the report, from its 0-based index.
    const QString sloupecCeny = TSesit::Pismena(sloupce[sJCena]);
    // Per item: the sheet's row that priced it first (1-based) and the price,
    // 0: none; the first row that gave it another price, 0: none.
    std::vector<int> radekPolozky(polozky.size(), 0);
    std::vector<double> cenaPolozky(polozky.size(), 0);
    std::vector<int> jinyRadek(polozky.size(), 0);
    // sparovana marks an item matched by some row, whatever became of its price; it only feeds
    // PolozekBezRadku.
    std::vector<char> sparovana(polozky.size(), 0);
    // The priced rows in the sheet's order, as item indexes.
    std::vector<size_t> ocenene;

    const std::vector<TSesit::TBunka>& bunky = list->Bunky;
    size_t i = 0;
    // The header row and any rows above it are skipped.
    while (i < bunky.size() && bunky[i].Radek <= radekZahlavi)
        ++i;
    while (i < bunky.size()) {
        TRadek radek;
        radek.Cislo = bunky[i].Radek;
        bool neprazdny = false;
        for (; i < bunky.size() && bunky[i].Radek == radek.Cislo; ++i) {
            const TSesit::TBunka& b = bunky[i];
            // A blank cell does not make a row; a row of only blank cells is skipped and not
            // counted in Radku.
            if (b.Druh == TSesit::TDruh::Prazdna || (b.Druh == TSesit::TDruh::Text && Orez(sesit.Text(b)).empty()))
                continue;
            neprazdny = true;
            for (int s = 0; s < sPocet; ++s)
                if (sloupce[s] == b.Sloupec)
                    radek.Bunky[s] = &b;
        }
        if (!neprazdny)
            continue;
        ++zprava.Radku;
        const int cisloRadku = radek.Cislo + 1;

        // The item.
        int polozka = TPrirazeni::Nenalezena;
        const TSesit::TBunka* uid = radek.Bunky[sUid];
        const QString uidText = uid ? Hodnota(sesit, *uid).trimmed() : QString();
        if (!uidText.isEmpty()) {
            // A text UID is looked up as its text without the CSV apostrophe, trimmed by PodleUid;
            // a number UID is looked up by the digits JakoText gives it. A row with a UID is never
            // matched by position, even when the UID finds nothing.
            const std::string uidCislo = uid->Druh == TSesit::TDruh::Text ? std::string() : uidText.toStdString();
            polozka = prirazeni.PodleUid(uid->Druh == TSesit::TDruh::Text ? TCsv::BezApostrofu(sesit.Text(*uid)) : uidCislo);
            if (polozka == TPrirazeni::Nenalezena) {
                zprava.Nesparovane.push_back(
                    {cisloRadku, QStringLiteral("UID %1").arg(uidText), QStringLiteral("žádná položka nemá toto UID")});
                continue;
            }
            if (polozka == TPrirazeni::Nejednoznacna) {
                zprava.Nesparovane.push_back({cisloRadku, QStringLiteral("UID %1").arg(uidText),
                                              QStringLiteral("toto UID má v souboru více položek")});
                continue;
            }
        } else {
            QStringList casti;
            for (const int s : {sObjekt, sSoupis, sDil, sPoradoveCislo})
                if (maSloupec[s])
                    casti << (radek.Bunky[s] ? Hodnota(sesit, *radek.Bunky[s]).trimmed() : QString());
            const QString oznaceni = casti.join(QStringLiteral(" / "));
            // A match by position needs both the Dil and PoradoveCislo columns and a PoradoveCislo
            // in the row; an empty Dil cell only adds an empty part to the key.
            if (!maSloupec[sDil] || !maSloupec[sPoradoveCislo] || !radek.Bunky[sPoradoveCislo]) {
                zprava.Nesparovane.push_back(
                    {cisloRadku, oznaceni, QStringLiteral("řádek nemá UID ani díl a pořadové číslo položky")});
                continue;
            }
            polozka = prirazeni.PodlePoradi(prirazeni.KlicRadku(radek));
            if (polozka == TPrirazeni::Nenalezena) {
                zprava.Nesparovane.push_back(
                    {cisloRadku, oznaceni,
                     QStringLiteral("žádná položka nemá tento objekt, soupis, díl a pořadové číslo")});
                continue;
            }
            if (polozka == TPrirazeni::Nejednoznacna) {
                zprava.Nesparovane.push_back(
                    {cisloRadku, oznaceni,
                     QStringLiteral("tento objekt, soupis, díl a pořadové číslo má v souboru více položek")});
                continue;
            }
            // When the sheet has an item number, it must agree after Klic: a number 1 in the sheet
            // matches "001" in the file. Only a match by position is checked this way.
            if (const TSesit::TBunka* cislo = radek.Bunky[sCislo]) {
                const QString vListu = Hodnota(sesit, *cislo);
                const QString vSouboru = GetAttributeText(polozky[static_cast<size_t>(polozka)].Prvek, "Cislo");
                if (Klic(vListu.toStdString()) != Klic(vSouboru.toStdString())) {
                    zprava.Nesparovane.push_back(
                        {cisloRadku, oznaceni,
                         QStringLiteral("číslo položky nesouhlasí: v listu „%1“, v souboru „%2“").arg(vListu, vSouboru)});
                    continue;
                }
            }
        }
        const size_t p = static_cast<size_t>(polozka);
        const pugi::xml_node prvek = polozky[p].Prvek;
        // The row counts as matched here, before its price is read, so a row whose price then
        // fails still counts.
        ++zprava.Sparovanych;
        sparovana[p] = 1;

        // The price.
        const TSesit::TBunka* cena = radek.Bunky[sJCena];
        double hodnota = 0;
        bool prazdna = !cena;
        QString duvod;
        if (cena) {
            switch (cena->Druh) {
            case TSesit::TDruh::Cislo:
                // The cell's double as its shortest decimal, held against the
                // range as a typed text is: digits past what the range keeps
                // are refused, never rounded away.
                hodnota = cena->Cislo;
                // An infinite or NaN double goes to TRozsahCen::Duvod as it is, since it has no
                // shortest decimal.
                duvod = std::isfinite(hodnota) ? TRozsahCen::Duvod(TDvojkoveCislo::Nejkratsi(hodnota))
                                               : TRozsahCen::Duvod(hodnota);
                break;
            case TSesit::TDruh::Text: {
                const QString text = Hodnota(sesit, *cena);
                QString cisty;
                // A blank text is no price, like an empty cell, and the item keeps the price it
                // has.
                if (text.trimmed().isEmpty()) {
                    prazdna = true;
                } else if (!TCteniCisla::Ocisti(text, locale, &cisty)) {
                    zprava.Chyby.push_back({cisloRadku, sloupecCeny, text, QStringLiteral("není číslo")});
                    continue;
                } else {
                    // A double printed at 16 or 17 digits is the number typed
                    // into the program that printed it; the report says so.
                    if (const QString kratsi = TDvojkoveCislo::KratsiZapis(cisty); !kratsi.isEmpty()) {
                        zprava.Dvojkove.push_back({cisloRadku, sloupecCeny, text,
                                                   QStringLiteral("zápis dvojkového čísla, čten jako %1").arg(kratsi)});
                        cisty = kratsi;
                    }
                    if (!TCteniCisla::PrectiCisty(cisty, &hodnota)) {
                        // "1e400" is a number, past the range of prices.
                        const QString mimo = TRozsahCen::Duvod(cisty);
                        zprava.Chyby.push_back(
                            {cisloRadku, sloupecCeny, text, mimo.isEmpty() ? QStringLiteral("není číslo") : mimo});
                        continue;
                    }
                    // The digits as typed: those a double would lose are
                    // told here, before the double hides them.
                    duvod = TRozsahCen::Duvod(cisty);
                }
                break;
            }
            case TSesit::TDruh::Logicka:
            case TSesit::TDruh::Datum:
                zprava.Chyby.push_back({cisloRadku, sloupecCeny, PopisBunky(sesit, cena),
                                        QStringLiteral("není číslo, ale %1")
                                            .arg(cena->Druh == TSesit::TDruh::Datum ? QStringLiteral("datum")
                                                                                     : QStringLiteral("logická hodnota"))});
                continue;
            case TSesit::TDruh::VzorecBezHodnoty:
                zprava.Chyby.push_back({cisloRadku, sloupecCeny, PopisBunky(sesit, cena),
                                        QStringLiteral("vzorec bez vypočtené hodnoty: sešit uložil program, který "
                                                       "vzorce nepočítá; otevřete jej v tabulkovém procesoru a "
                                                       "uložte znovu")});
                continue;
            case TSesit::TDruh::Prazdna:
                prazdna = true;
                break;
            }
        }
        // An empty price changes nothing and is no error: the item gets into neither ocenene nor
        // Zmeny.
        if (prazdna) {
            ++zprava.BezCeny;
            continue;
        }
        if (duvod.isEmpty()) {
            const pugi::xml_attribute mnozstvi = prvek.attribute("Mnozstvi");
            TCastka castka;
            // The price times the item's Mnozstvi attribute is checked too; only the reason is
            // used, and castka is dropped.
            TRozsahCen::CenaPolozky(hodnota, mnozstvi.value(), std::strlen(mnozstvi.value()), &castka, &duvod);
        }
        if (!duvod.isEmpty()) {
            zprava.Chyby.push_back({cisloRadku, sloupecCeny, PopisBunky(sesit, cena), duvod});
            continue;
        }
        // As the file will hold it: fifteen digits, so that a value that only
        // went through the spreadsheet's binary form is no change.
        hodnota = TextNaCislo(CisloNaText(hodnota), hodnota);
        // For example, rows 5 and 9 give 10 and 12. Row 9 gets an error here naming row 5, and
        // jinyRadek becomes 9; after the loop, row 5 gets an error naming row 9, and the item gets
        // no change. A third row with 10 again adds nothing, since each later price is compared
        // with the first row's only.
        if (radekPolozky[p] != 0) {
            // Two rows for one item: the same price is one price; two prices
            // are a conflict that no order of rows may settle.
            if (cenaPolozky[p] != hodnota) {
                zprava.Chyby.push_back({cisloRadku, sloupecCeny, PopisBunky(sesit, cena),
                                        QStringLiteral("položka má v řádku %1 jinou cenu; nezapíše se ani jedna")
                                            .arg(radekPolozky[p])});
                if (jinyRadek[p] == 0)
                    jinyRadek[p] = cisloRadku;
            }
            continue;
        }
        radekPolozky[p] = cisloRadku;
        cenaPolozky[p] = hodnota;
        ocenene.push_back(p);
    }

    // Items come in the sheet's order, each priced by a row. A conflict yields the error on the
    // item's first row; otherwise a stored JCena equal to the new price counts in BezZmeny, and
    // any other price becomes a change.
    for (const size_t p : ocenene) {
        if (jinyRadek[p] != 0) {
            zprava.Chyby.push_back({radekPolozky[p], sloupecCeny, CisloNaText(cenaPolozky[p]),
                                    QStringLiteral("položka má v řádku %1 jinou cenu; nezapíše se ani jedna")
                                        .arg(jinyRadek[p])});
            continue;
        }
        const pugi::xml_node prvek = polozky[p].Prvek;
        const double puvodni = TextNaCislo(GetAttributeText(prvek, "JCena"), 0);
        if (puvodni == cenaPolozky[p])
            ++zprava.BezZmeny;
        else
            zprava.Zmeny.push_back({prvek, polozky[p].Dil, radekPolozky[p], puvodni, cenaPolozky[p]});
    }
    // The sort is stable by row, so the conflict errors added after the loop move in among the
    // others, and the errors of one row keep their order.
    std::stable_sort(zprava.Chyby.begin(), zprava.Chyby.end(),
                     [](const TChybnaBunka& a, const TChybnaBunka& b) { return a.Radek < b.Radek; });

    // Unpriced, as the completeness list counts it, once the changes are in.
    for (size_t p = 0; p < polozky.size(); ++p) {
        zprava.PolozekBezRadku += sparovana[p] ? 0 : 1;
        bool ocenena = false;
        // An item priced by a row without conflict counts by its new price, with 0 meaning
        // unpriced. Any other item, whether unmatched, left empty or refused, counts by its stored
        // JCena as judged by TCastka::ZTextu's flag.
        if (radekPolozky[p] != 0 && jinyRadek[p] == 0) {
            ocenena = cenaPolozky[p] != 0;
        } else {
            const pugi::xml_attribute jCena = polozky[p].Prvek.attribute("JCena");
            TCastka::ZTextu(jCena.value(), std::strlen(jCena.value()), &ocenena);
        }
        if (!ocenena)
            zprava.Neocenene.push_back({polozky[p].Prvek, polozky[p].Dil});
    }
    return zprava;
}

int TImportCen::TZprava::Zapornych() const
{
    // Counts the changes whose new price is below zero.
    return static_cast<int>(
        std::count_if(Zmeny.begin(), Zmeny.end(), [](const TZmenaCeny& z) { return z.Nova < 0; }));
}

bool TImportCen::TZprava::Castecny() const
{
    // Errors or unmatched rows make the import partial; notes on binary notation and empty prices
    // do not.
    return !Chyby.empty() || !Nesparovane.empty();
}

int TImportCen::Zapis(TKalkulaDokument& dokument, const TZprava& zprava)
{
    int zapsano = 0;
    for (const TZmenaCeny& zmena : zprava.Zmeny) {
        // The price is compared with what the item holds now, not with what Nacti saw, so a change
        // the document already has counts nothing; only writes that ZapisJCenuPolozky reports as
        // done are counted.
        const bool bylaJina = TextNaCislo(GetAttributeText(zmena.Polozka, "JCena"), 0) != zmena.Nova;
        if (dokument.ZapisJCenuPolozky(zmena.Polozka, zmena.Nova) && bylaJina)
            ++zapsano;
    }
    return zapsano;
}
