#include "exchange/TExport.h"

#include "document/EXmlError.h"
#include "document/NumberText.h"
#include "document/TAtomicFile.h"
#include "document/TCastka.h"
#include "document/TKalkulaDokument.h"
#include "exchange/EVymena.h"
#include "exchange/TCiselnaLokalizaceC.h"
#include "exchange/TRozsah.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <xlsxwriter.h>

namespace {

/// The item columns, in order; their letters in the item sheet follow.
enum TSloupec : int {
    sObjekt,
    sSoupis,
    sDil,
    sPoradoveCislo,
    sCislo,
    sTyp,
    sNazev,
    sMJ,
    sMnozstvi,
    sJCena,
    sCena,
    sSazbaDPH,
    sObchNazev,
    sUID,
    sKlicDilu,
    sPocet
};

const char* const Hlavicky[sPocet] = {"Objekt", "Soupis", "Dil", "PoradoveCislo", "Cislo", "Typ", "Nazev", "MJ",
                                      "Mnozstvi", "JCena", "Cena", "SazbaDPH", "ObchNazev", "UID", "KlicDilu"};
const double Sirky[sPocet] = {10, 10, 8, 9, 14, 5, 60, 7, 12, 14, 16, 9, 24, 14, 9};

/// The attributes of an item the export writes, read in one pass.
struct TAtributy {
    enum : int { PoradoveCislo, UID, Cislo, Typ, Nazev, MJ, Mnozstvi, JCena, Cena, SazbaDPH, ObchNazev, Pocet };
    const char* Hodnota[Pocet] = {};

    explicit TAtributy(const pugi::xml_node& polozka)
    {
        static const char* const jmena[Pocet] = {"PoradoveCislo", "UID", "Cislo", "Typ", "Nazev", "MJ",
                                                 "Mnozstvi", "JCena", "Cena", "SazbaDPH", "ObchNazev"};
        for (pugi::xml_attribute a = polozka.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            for (int i = 0; i < Pocet; ++i)
                if (!Hodnota[i] && std::strcmp(name, jmena[i]) == 0) {
                    Hodnota[i] = a.value();
                    break;
                }
        }
    }
    bool Ma(int i) const { return Hodnota[i] != nullptr; }
    const char* Text(int i) const { return Hodnota[i] ? Hodnota[i] : ""; }
    /// As the viewer reads the number: what is no number reads 0.
    double Ciselne(int i) const { return TextNaCislo(Text(i), std::strlen(Text(i)), 0); }
    TCastka Castka(int i) const { return TCastka::ZTextu(Text(i), std::strlen(Text(i))); }
};

/// The Cislo of the object, bill and part of every part row, in UTF-8.
struct TCislaDilu {
    QByteArray Objekt, Soupis, Dil, Klic;
};

std::vector<TCislaDilu> CislaDilu(const TRozsah& rozsah)
{
    const TRekapitulace& rek = rozsah.Rekapitulace();
    std::vector<TCislaDilu> cisla(static_cast<size_t>(rek.PocetRadku()));
    for (const int r : rozsah.Radky()) {
        if (rek.Druh(r) != TRekapitulace::TDruh::Dil)
            continue;
        TCislaDilu& c = cisla[static_cast<size_t>(r)];
        c.Objekt = rek.Cislo(rek.Predek(r, TRekapitulace::TDruh::Objekt)).toUtf8();
        c.Soupis = rek.Cislo(rek.Predek(r, TRekapitulace::TDruh::Soupis)).toUtf8();
        c.Dil = rek.Cislo(r).toUtf8();
        c.Klic = rek.Klic(r).toUtf8();
    }
    return cisla;
}

// ---------------------------------------------------------------- CSV

void PridejBunku(QByteArray& radek, const char* text, size_t n)
{
    bool uvozovky = false;
    for (size_t i = 0; i < n && !uvozovky; ++i)
        uvozovky = text[i] == ';' || text[i] == '"' || text[i] == '\n' || text[i] == '\r';
    if (!uvozovky) {
        radek.append(text, static_cast<qsizetype>(n));
        return;
    }
    radek.append('"');
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '"')
            radek.append('"');
        radek.append(text[i]);
    }
    radek.append('"');
}

void PridejText(QByteArray& radek, const char* text)
{
    PridejBunku(radek, text, std::strlen(text));
}

void PridejCislo(QByteArray& radek, double cislo)
{
    QByteArray text = CisloNaText(cislo).toLatin1();
    text.replace('.', ',');
    radek.append(text);
}

// ---------------------------------------------------------------- XLSX

struct TUvolneniSesitu {
    void operator()(lxw_workbook* sesit) const { lxw_workbook_free(sesit); }
};

QString ChybaKnihovny(lxw_error chyba)
{
    switch (chyba) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("nedostatek paměti");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("dočasný soubor nelze vytvořit nebo přečíst (je plný disk?)");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("archiv ZIP sešitu nelze zapsat (je plný disk?)");
    default:
        return QStringLiteral("chyba knihovny libxlsxwriter: %1").arg(QString::fromUtf8(lxw_strerror(chyba)));
    }
}

[[noreturn]] void Selhani(const QString& path, lxw_error chyba)
{
    throw EVymena(QStringLiteral("Sešit %1 nelze vytvořit: %2").arg(path, ChybaKnihovny(chyba)));
}

/// Writes the sheets; every call of the library is checked.
class TZapisovac final {
public:
    TZapisovac(const QString& path)
        : FPath(path)
    {
    }

    void Over(lxw_error chyba) const
    {
        if (chyba != LXW_NO_ERROR)
            Selhani(FPath, chyba);
    }

    void Text(lxw_worksheet* list, int radek, int sloupec, const char* text, lxw_format* format = nullptr) const
    {
        if (!*text)
            return;
        lxw_error chyba = worksheet_write_string(list, static_cast<lxw_row_t>(radek), static_cast<lxw_col_t>(sloupec),
                                                 text, format);
        if (chyba == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            // A cell holds 32,767 characters; a longer text is cut at a character.
            std::string kratsi;
            size_t znaku = 0;
            for (const char* p = text; *p && znaku < 32767; ++znaku) {
                const size_t delka = (*p & 0x80) == 0 ? 1 : (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : 4;
                for (size_t i = 0; i < delka && *p; ++i)
                    kratsi += *p++;
            }
            chyba = worksheet_write_string(list, static_cast<lxw_row_t>(radek), static_cast<lxw_col_t>(sloupec),
                                           kratsi.c_str(), format);
        }
        Over(chyba);
    }

    void Text(lxw_worksheet* list, int radek, int sloupec, const QString& text, lxw_format* format = nullptr) const
    {
        Text(list, radek, sloupec, text.toUtf8().constData(), format);
    }

    void Cislo(lxw_worksheet* list, int radek, int sloupec, double cislo, lxw_format* format = nullptr) const
    {
        Over(worksheet_write_number(list, static_cast<lxw_row_t>(radek), static_cast<lxw_col_t>(sloupec), cislo,
                                    format));
    }

    void Vzorec(lxw_worksheet* list, int radek, int sloupec, const std::string& vzorec, double hodnota,
                lxw_format* format = nullptr) const
    {
        Over(worksheet_write_formula_num(list, static_cast<lxw_row_t>(radek), static_cast<lxw_col_t>(sloupec),
                                         vzorec.c_str(), format, hodnota));
    }

private:
    QString FPath;
};

std::string Sloupec(int sloupec)
{
    std::string pismena;
    for (int n = sloupec + 1; n > 0; n = (n - 1) / 26)
        pismena.insert(pismena.begin(), static_cast<char>('A' + (n - 1) % 26));
    return pismena;
}

std::string Bunka(int sloupec, int radek)
{
    return Sloupec(sloupec) + std::to_string(radek + 1);
}

/// A number in a formula: "." and no grouping, whatever the locale.
std::string CisloVeVzorci(double cislo)
{
    return CisloNaText(cislo).toStdString();
}

/// Rounded half away from zero to the cent, as the spreadsheet's ROUND.
double Zaokrouhli(double x)
{
    return std::round(x * 100) / 100;
}

QString NazevSazby(const TCastka& sazba)
{
    QString text = CisloNaText(sazba.Cislo());
    text.replace(u'.', u',');
    return QStringLiteral("Základ %1 %").arg(text);
}

} // namespace

QStringList TExport::Sloupce()
{
    QStringList sloupce;
    for (const char* hlavicka : Hlavicky)
        sloupce << QString::fromLatin1(hlavicka);
    return sloupce;
}

void TExport::Csv(TKalkulaDokument& dokument, const QString& path, int radek)
{
    const TRozsah rozsah(dokument, radek);
    const std::vector<TCislaDilu> cisla = CislaDilu(rozsah);
    QByteArray text("\xEF\xBB\xBF");
    for (int s = 0; s < sKlicDilu; ++s) {
        if (s > 0)
            text.append(';');
        text.append(Hlavicky[s]);
    }
    text.append("\r\n");
    text.reserve(static_cast<qsizetype>(rozsah.Polozky().size()) * 200);
    for (const TRozsah::TPolozka& p : rozsah.Polozky()) {
        const TAtributy a(p.Prvek);
        const TCislaDilu& c = cisla[static_cast<size_t>(p.Dil)];
        PridejBunku(text, c.Objekt.constData(), static_cast<size_t>(c.Objekt.size()));
        text.append(';');
        PridejBunku(text, c.Soupis.constData(), static_cast<size_t>(c.Soupis.size()));
        text.append(';');
        PridejBunku(text, c.Dil.constData(), static_cast<size_t>(c.Dil.size()));
        text.append(';');
        int poradi = 0;
        if (TextNaCeleCislo(a.Text(TAtributy::PoradoveCislo), std::strlen(a.Text(TAtributy::PoradoveCislo)), &poradi))
            text.append(QByteArray::number(poradi));
        else
            PridejText(text, a.Text(TAtributy::PoradoveCislo));
        for (const int i : {TAtributy::Cislo, TAtributy::Typ, TAtributy::Nazev, TAtributy::MJ}) {
            text.append(';');
            PridejText(text, a.Text(i));
        }
        for (const int i : {TAtributy::Mnozstvi, TAtributy::JCena, TAtributy::Cena}) {
            text.append(';');
            if (a.Ma(i))
                PridejCislo(text, a.Ciselne(i));
        }
        text.append(';');
        PridejCislo(text, a.Castka(TAtributy::SazbaDPH).Cislo());
        text.append(';');
        PridejText(text, a.Text(TAtributy::ObchNazev));
        text.append(';');
        PridejText(text, a.Text(TAtributy::UID));
        text.append("\r\n");
    }
    ZapisSoubor(path, text.constData(), static_cast<size_t>(text.size()));
}

void TExport::Xlsx(TKalkulaDokument& dokument, const QString& path, int radek)
{
    const TRozsah rozsah(dokument, radek);
    const TRekapitulace& rek = rozsah.Rekapitulace();
    const std::vector<TCislaDilu> cisla = CislaDilu(rozsah);
    const std::vector<TRozsah::TPolozka>& polozky = rozsah.Polozky();
    const int pocetRadku = rek.PocetRadku();

    // The rates of the rows covered, highest first: one base column each.
    std::map<TCastka, int, std::greater<TCastka>> sazby;
    for (const int r : rozsah.Radky())
        for (const TRekapitulace::TSazba& s : rek.Soucty(r).Sazby)
            sazby.emplace(s.Sazba, 0);
    std::vector<TCastka> poradiSazeb;
    for (auto& [sazba, index] : sazby) {
        index = static_cast<int>(poradiSazeb.size());
        poradiSazeb.push_back(sazba);
    }
    const size_t pocetSazeb = poradiSazeb.size();

    // What the formulas give before the spreadsheet recomputes them, and the
    // costs the item sheet does not hold: per row and rate, the items' Cena as
    // the sheet computes it (Mnozstvi × JCena) and as the file stores it.
    std::vector<double> vypocteno(static_cast<size_t>(pocetRadku) * pocetSazeb, 0.0);
    std::vector<TCastka> ulozeno(static_cast<size_t>(pocetRadku) * pocetSazeb);
    auto mistoSazby = [&](const TCastka& sazba) {
        const auto it = sazby.find(sazba);
        return it == sazby.end() ? -1 : it->second;
    };

    const TCiselnaLokalizaceC cLokalizace;
    QTemporaryDir docasna;
    if (!docasna.isValid())
        throw EVymena(QStringLiteral("Sešit %1 nelze vytvořit: dočasnou složku nelze vytvořit (%2).")
                          .arg(path, docasna.errorString()));
    const QByteArray docasnySoubor = QFile::encodeName(docasna.filePath(QStringLiteral("sesit.xlsx")));
    QByteArray docasnaSlozka = QFile::encodeName(docasna.path());
    lxw_workbook_options volby = {};
    volby.tmpdir = docasnaSlozka.data();
    std::unique_ptr<lxw_workbook, TUvolneniSesitu> sesit(workbook_new_opt(docasnySoubor.constData(), &volby));
    if (!sesit)
        Selhani(path, LXW_ERROR_MEMORY_MALLOC_FAILED);
    const TZapisovac z(path);
    lxw_workbook* wb = sesit.get();
    lxw_worksheet* rekapitulace = workbook_add_worksheet(wb, "Rekapitulace");
    lxw_worksheet* list = workbook_add_worksheet(wb, "Položky");
    if (!rekapitulace || !list)
        Selhani(path, LXW_ERROR_MEMORY_MALLOC_FAILED);

    lxw_format* hlavicka = workbook_add_format(wb);
    format_set_bold(hlavicka);
    format_set_bottom(hlavicka, LXW_BORDER_THIN);
    format_set_bg_color(hlavicka, 0xE7E6E6);
    format_set_text_wrap(hlavicka);
    lxw_format* penize = workbook_add_format(wb);
    format_set_num_format(penize, "#,##0.00");
    lxw_format* mnozstvi = workbook_add_format(wb);
    format_set_num_format(mnozstvi, "#,##0.000");
    lxw_format* tucne = workbook_add_format(wb);
    format_set_bold(tucne);
    lxw_format* tucnePenize = workbook_add_format(wb);
    format_set_bold(tucnePenize);
    format_set_num_format(tucnePenize, "#,##0.00");
    lxw_format* odsazeni[4];
    for (int i = 0; i < 4; ++i) {
        odsazeni[i] = workbook_add_format(wb);
        format_set_indent(odsazeni[i], static_cast<uint8_t>(i));
        if (i == 0)
            format_set_bold(odsazeni[i]);
    }

    // ------------------------------------------------ items
    const int posledni = static_cast<int>(polozky.size()); // the last item's row (0-based)
    for (int s = 0; s < sPocet; ++s) {
        z.Text(list, 0, s, Hlavicky[s], hlavicka);
        z.Over(worksheet_set_column(list, static_cast<lxw_col_t>(s), static_cast<lxw_col_t>(s), Sirky[s],
                                    s == sMnozstvi ? mnozstvi : s == sJCena || s == sCena ? penize : nullptr));
    }
    std::string vzorec;
    for (int i = 0; i < posledni; ++i) {
        const TRozsah::TPolozka& p = polozky[static_cast<size_t>(i)];
        const TAtributy a(p.Prvek);
        const TCislaDilu& c = cisla[static_cast<size_t>(p.Dil)];
        const int r = i + 1;
        z.Text(list, r, sObjekt, c.Objekt.constData());
        z.Text(list, r, sSoupis, c.Soupis.constData());
        z.Text(list, r, sDil, c.Dil.constData());
        int poradi = 0;
        const char* poradoveCislo = a.Text(TAtributy::PoradoveCislo);
        if (TextNaCeleCislo(poradoveCislo, std::strlen(poradoveCislo), &poradi))
            z.Cislo(list, r, sPoradoveCislo, poradi);
        else
            z.Text(list, r, sPoradoveCislo, poradoveCislo);
        z.Text(list, r, sCislo, a.Text(TAtributy::Cislo));
        z.Text(list, r, sTyp, a.Text(TAtributy::Typ));
        z.Text(list, r, sNazev, a.Text(TAtributy::Nazev));
        z.Text(list, r, sMJ, a.Text(TAtributy::MJ));
        const double m = a.Ciselne(TAtributy::Mnozstvi);
        const double j = a.Ciselne(TAtributy::JCena);
        if (a.Ma(TAtributy::Mnozstvi))
            z.Cislo(list, r, sMnozstvi, m, mnozstvi);
        if (a.Ma(TAtributy::JCena))
            z.Cislo(list, r, sJCena, j, penize);
        vzorec = Bunka(sMnozstvi, r) + '*' + Bunka(sJCena, r);
        z.Vzorec(list, r, sCena, vzorec, m * j, penize);
        const TCastka sazba = a.Castka(TAtributy::SazbaDPH);
        z.Cislo(list, r, sSazbaDPH, sazba.Cislo());
        z.Text(list, r, sObchNazev, a.Text(TAtributy::ObchNazev));
        z.Text(list, r, sUID, a.Text(TAtributy::UID));
        z.Text(list, r, sKlicDilu, c.Klic.constData());
        const int misto = mistoSazby(sazba);
        if (misto >= 0) {
            const size_t k = static_cast<size_t>(p.Dil) * pocetSazeb + static_cast<size_t>(misto);
            vypocteno[k] += m * j;
            ulozeno[k] += a.Castka(TAtributy::Cena);
        }
    }
    worksheet_freeze_panes(list, 1, 0);
    z.Over(worksheet_autofilter(list, 0, 0, static_cast<lxw_row_t>(std::max(posledni, 1)), sKlicDilu));

    // ------------------------------------------------ recapitulation
    // Columns: kind, Cislo, Nazev, one base per rate, base, VAT, total, key, parent key.
    const int sZaklady = 3;
    const int sZaklad = sZaklady + static_cast<int>(pocetSazeb);
    const int sDph = sZaklad + 1;
    const int sCelkem = sDph + 1;
    const int sKlic = sCelkem + 1;
    const int sNadrazeny = sKlic + 1;
    const int prvniRadek = 5;
    const std::vector<int>& radky = rozsah.Radky();
    const int posledniRadek = prvniRadek + static_cast<int>(radky.size()) - 1;

    z.Text(rekapitulace, 0, 0, QStringLiteral("Stavba"), tucne);
    z.Text(rekapitulace, 0, 2, rozsah.Stavba(), tucne);
    z.Text(rekapitulace, 1, 0, QStringLiteral("Zhotovitel"));
    z.Text(rekapitulace, 1, 2, rozsah.Zhotovitel());
    z.Text(rekapitulace, 2, 0, QStringLiteral("Rozsah"));
    z.Text(rekapitulace, 2, 2, rozsah.Popis());
    const QString nadpisy[] = {QStringLiteral("Prvek"), QStringLiteral("Číslo"), QStringLiteral("Název")};
    for (int s = 0; s < sZaklady; ++s)
        z.Text(rekapitulace, 4, s, nadpisy[s], hlavicka);
    for (size_t i = 0; i < pocetSazeb; ++i)
        z.Text(rekapitulace, 4, sZaklady + static_cast<int>(i), NazevSazby(poradiSazeb[i]), hlavicka);
    z.Text(rekapitulace, 4, sZaklad, QStringLiteral("Základ bez DPH"), hlavicka);
    z.Text(rekapitulace, 4, sDph, QStringLiteral("DPH"), hlavicka);
    z.Text(rekapitulace, 4, sCelkem, QStringLiteral("Celkem s DPH"), hlavicka);
    z.Text(rekapitulace, 4, sKlic, QStringLiteral("Klic"), hlavicka);
    z.Text(rekapitulace, 4, sNadrazeny, QStringLiteral("Nadrazeny"), hlavicka);
    z.Over(worksheet_set_column(rekapitulace, 0, 0, 9, nullptr));
    z.Over(worksheet_set_column(rekapitulace, 1, 1, 10, nullptr));
    z.Over(worksheet_set_column(rekapitulace, 2, 2, 50, nullptr));
    z.Over(worksheet_set_column(rekapitulace, sZaklady, static_cast<lxw_col_t>(sCelkem), 16, penize));
    z.Over(worksheet_set_column(rekapitulace, static_cast<lxw_col_t>(sKlic), static_cast<lxw_col_t>(sNadrazeny), 10,
                                nullptr));
    z.Over(worksheet_set_row(rekapitulace, 4, 30, nullptr));
    worksheet_freeze_panes(rekapitulace, prvniRadek, 0);

    // What a row holds beyond its children and its own items: the costs of
    // a bill, exactly, from the totals.
    std::vector<TCastka> naklady(static_cast<size_t>(pocetRadku) * pocetSazeb);
    for (const int r : radky) {
        TCastka* vlastni = &naklady[static_cast<size_t>(r) * pocetSazeb];
        for (const TRekapitulace::TSazba& s : rek.Soucty(r).Sazby)
            if (const int misto = mistoSazby(s.Sazba); misto >= 0)
                vlastni[misto] += s.Zaklad;
        for (const int d : rek.Deti(r))
            if (rozsah.Obsahuje(d))
                for (const TRekapitulace::TSazba& s : rek.Soucty(d).Sazby)
                    if (const int misto = mistoSazby(s.Sazba); misto >= 0)
                        vlastni[misto] -= s.Zaklad;
        for (size_t k = 0; k < pocetSazeb; ++k)
            vlastni[k] -= ulozeno[static_cast<size_t>(r) * pocetSazeb + k];
    }
    // The bases as the formulas give them, children before their parents.
    std::vector<double> zaklady(static_cast<size_t>(pocetRadku) * pocetSazeb, 0.0);
    for (auto it = radky.rbegin(); it != radky.rend(); ++it) {
        const size_t r = static_cast<size_t>(*it);
        for (size_t k = 0; k < pocetSazeb; ++k)
            zaklady[r * pocetSazeb + k] += vypocteno[r * pocetSazeb + k] + naklady[r * pocetSazeb + k].Cislo();
        const int rodic = rek.Rodic(*it);
        if (rozsah.Obsahuje(rodic) && *it != rozsah.Radek())
            for (size_t k = 0; k < pocetSazeb; ++k)
                zaklady[static_cast<size_t>(rodic) * pocetSazeb + k] += zaklady[r * pocetSazeb + k];
    }

    auto sloupecPolozek = [&](int sloupec) {
        const std::string pismena = Sloupec(sloupec);
        return "'Položky'!$" + pismena + "$2:$" + pismena + "$" + std::to_string(std::max(posledni, 1) + 1);
    };
    const std::string polozkyCena = sloupecPolozek(sCena);
    const std::string polozkyKlic = sloupecPolozek(sKlicDilu);
    const std::string polozkySazba = sloupecPolozek(sSazbaDPH);
    const std::string nadrazene = "$" + Sloupec(sNadrazeny) + "$" + std::to_string(prvniRadek + 1) + ":$"
        + Sloupec(sNadrazeny) + "$" + std::to_string(posledniRadek + 1);
    int radekListu = prvniRadek;
    for (const int r : radky) {
        const TRekapitulace::TDruh druh = rek.Druh(r);
        const int uroven = std::min(rozsah.Uroven(r), 3);
        const bool tucny = uroven == 0;
        z.Text(rekapitulace, radekListu, 0, TRekapitulace::NazevDruhu(druh), tucny ? tucne : nullptr);
        z.Text(rekapitulace, radekListu, 1, rek.Cislo(r), tucny ? tucne : nullptr);
        z.Text(rekapitulace, radekListu, 2, rek.Nazev(r), odsazeni[uroven]);
        z.Text(rekapitulace, radekListu, sKlic, rek.Klic(r));
        const int rodic = rek.Rodic(r);
        if (rozsah.Obsahuje(rodic))
            z.Text(rekapitulace, radekListu, sNadrazeny, rek.Klic(rodic));
        const std::string klic = "$" + Sloupec(sKlic) + std::to_string(radekListu + 1);
        double dph = 0;
        double zaklad = 0;
        std::string vzorecDph;
        for (size_t k = 0; k < pocetSazeb; ++k) {
            const int sloupec = sZaklady + static_cast<int>(k);
            const size_t i = static_cast<size_t>(r) * pocetSazeb + k;
            const std::string sazba = CisloVeVzorci(poradiSazeb[k].Cislo());
            if (druh == TRekapitulace::TDruh::Dil)
                vzorec = "SUMIFS(" + polozkyCena + "," + polozkyKlic + "," + klic + "," + polozkySazba + "," + sazba
                    + ")";
            else
                vzorec = "SUMIFS(" + Sloupec(sloupec) + "$" + std::to_string(prvniRadek + 1) + ":" + Sloupec(sloupec)
                    + "$" + std::to_string(posledniRadek + 1) + "," + nadrazene + "," + klic + ")";
            if (!naklady[i].JeNula())
                vzorec += "+" + CisloVeVzorci(naklady[i].Cislo());
            z.Vzorec(rekapitulace, radekListu, sloupec, vzorec, zaklady[i], tucny ? tucnePenize : penize);
            zaklad += zaklady[i];
            if (!poradiSazeb[k].JeNula()) {
                dph += Zaokrouhli(zaklady[i] * poradiSazeb[k].Cislo() / 100);
                if (!vzorecDph.empty())
                    vzorecDph += '+';
                vzorecDph += "ROUND(" + Bunka(sloupec, radekListu) + "*" + sazba + "/100,2)";
            }
        }
        vzorec = pocetSazeb == 0 ? std::string("0")
                                 : "SUM(" + Bunka(sZaklady, radekListu) + ":" + Bunka(sZaklad - 1, radekListu) + ")";
        z.Vzorec(rekapitulace, radekListu, sZaklad, vzorec, zaklad, tucny ? tucnePenize : penize);
        z.Vzorec(rekapitulace, radekListu, sDph, vzorecDph.empty() ? std::string("0") : vzorecDph, dph,
                 tucny ? tucnePenize : penize);
        vzorec = "ROUND(" + Bunka(sZaklad, radekListu) + ",2)+" + Bunka(sDph, radekListu);
        z.Vzorec(rekapitulace, radekListu, sCelkem, vzorec, Zaokrouhli(zaklad) + dph, tucny ? tucnePenize : penize);
        ++radekListu;
    }
    worksheet_activate(rekapitulace);

    const lxw_error chyba = workbook_close(sesit.release());
    if (chyba != LXW_NO_ERROR)
        Selhani(path, chyba);
    QFile hotovy(docasna.filePath(QStringLiteral("sesit.xlsx")));
    if (!hotovy.open(QIODevice::ReadOnly))
        throw EVymena(QStringLiteral("Sešit %1 nelze vytvořit: %2").arg(path, hotovy.errorString()));
    const QByteArray bajty = hotovy.readAll();
    ZapisSoubor(path, bajty.constData(), static_cast<size_t>(bajty.size()));
}

void TExport::ZapisSoubor(const QString& path, const char* data, size_t size)
{
    try {
        TAtomicFile file(path);
        file.Write(data, size);
        file.Commit();
    } catch (const EXmlError& e) {
        throw EVymena(QStringLiteral("Soubor %1 nelze zapsat: %2").arg(path, e.Reason()));
    }
}
