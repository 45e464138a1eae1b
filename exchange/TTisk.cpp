#include "exchange/TTisk.h"

#include "document/NumberText.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include "exchange/EVymena.h"
#include "exchange/TExport.h"
#include "exchange/TKryciList.h"
#include "exchange/TRozsah.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace {

/// One column of a table: its share of the width and whether it holds numbers.
struct TSloupec {
    QString Nadpis;
    double Podil;
    bool Cislo;
};

const std::vector<TSloupec> SloupceRekapitulace = {
    {QStringLiteral("Číslo"), 0.14, false},   {QStringLiteral("Název"), 0.44, false},
    {QStringLiteral("Základ"), 0.14, true},   {QStringLiteral("DPH"), 0.13, true},
    {QStringLiteral("Celkem s DPH"), 0.15, true},
};
const std::vector<TSloupec> SloupcePolozek = {
    {QStringLiteral("Č."), 0.05, true},        {QStringLiteral("Kód"), 0.12, false},
    {QStringLiteral("Název"), 0.37, false},    {QStringLiteral("MJ"), 0.06, false},
    {QStringLiteral("Množství"), 0.11, true},  {QStringLiteral("Cena/MJ"), 0.13, true},
    {QStringLiteral("Cena"), 0.16, true},
};
/// The column whose text wraps; the other texts are cut to their width, numbers never.
constexpr int ZalomitRekapitulaci = 1;
constexpr int ZalomitPolozky = 2;
/// Below this share of its size a number would be too small to read: it
/// wraps onto more lines instead.
constexpr double NejmensiPismo = 0.75;

/// A table laid out on the page: its columns' widths, and the columns of
/// numbers that the page cannot give the room of their widest value.
struct TTabulka {
    std::vector<TSloupec> Sloupce;
    int Zalomit = 0;
    std::vector<double> Sirky; ///< device units, by column
    std::vector<char> Zalamuje; ///< by column: a number wider than the cell wraps
};

/// A number's width as the sum of its characters' advances: digits, spaces
/// and the decimal comma do not kern, and a bill prints hundreds of
/// thousands of numbers, too many to lay each out to measure it.
class TSirkaCisel final {
public:
    TSirkaCisel(const QFont& font, QPaintDevice* zarizeni)
        : FMetriky(font, zarizeni)
    {
        FZnaky.fill(-1);
    }

    double operator()(const QString& text)
    {
        double sirka = 0;
        for (const QChar z : text) {
            const char16_t kod = z.unicode();
            if (kod >= FZnaky.size()) {
                sirka += FMetriky.horizontalAdvance(z);
                continue;
            }
            double& znak = FZnaky[kod];
            if (znak < 0)
                znak = FMetriky.horizontalAdvance(z);
            sirka += znak;
        }
        return sirka;
    }
    /// The width as the text is laid out.
    double Presne(const QString& text) const { return FMetriky.horizontalAdvance(text); }

private:
    QFontMetricsF FMetriky;
    std::array<double, 0x2030> FZnaky; // Latin, and the spaces a locale groups digits with
};

/// A decimal text as the file writes it ("-1234.5"): a sign, digits, a point
/// and digits; nothing else.
bool DesetinnyText(const char* text)
{
    const char* z = text + (*text == '-' ? 1 : 0);
    const char* cele = z;
    while (*z >= '0' && *z <= '9')
        ++z;
    if (z == cele)
        return false;
    if (*z == '.') {
        const char* desetinna = ++z;
        while (*z >= '0' && *z <= '9')
            ++z;
        if (z == desetinna)
            return false;
    }
    return *z == 0;
}

/// Lays the print out page by page; without a painter it only counts the
/// pages, so that the footers can name their number.
class TSazba final {
public:
    /// rozvrhy: the tables' layouts; the pass that counts the pages lays
    /// them out, the pass that paints takes them in the same order.
    TSazba(QPagedPaintDevice& zarizeni, QPainter* painter, const TRozsah& rozsah, const TKryciList::TUdaje& kryci,
           int stran, std::deque<TTabulka>& rozvrhy)
        : FZarizeni(zarizeni)
        , FPainter(painter)
        , FRozsah(rozsah)
        , FRek(rozsah.Rekapitulace())
        , FKryci(kryci)
        , FStran(stran)
        , FRozvrhy(rozvrhy)
        , FCesky(QLocale::Czech, QLocale::CzechRepublic)
    {
        const QString rodina = QStringLiteral("DejaVu Sans");
        FPismo = QFont(rodina);
        FPismo.setPointSizeF(8.5);
        FTucne = FPismo;
        FTucne.setBold(true);
        FMale = FPismo;
        FMale.setPointSizeF(7.5);
        FNadpis = FPismo;
        FNadpis.setPointSizeF(13);
        FNadpis.setBold(true);
        FPodnadpis = FPismo;
        FPodnadpis.setPointSizeF(10.5);
        FPodnadpis.setBold(true);
        FVetsi = FPismo;
        FVetsi.setPointSizeF(10);
        FVetsiTucne = FVetsi;
        FVetsiTucne.setBold(true);
        FTitul = FPismo;
        FTitul.setPointSizeF(18);
        FTitul.setBold(true);
        FMm = zarizeni.logicalDpiY() / 25.4;
        FSirka = zarizeni.width();
        const QFontMetricsF male(FMale, &zarizeni);
        FHorni = male.height() + 3 * FMm;
        FDolni = zarizeni.height() - male.height() - 3 * FMm;
    }

    int Stran() const { return FStrana; }

    void Sazej()
    {
        NovaStrana();
        KryciList();
        NovaStrana();
        Rekapitulace();
        Polozky();
    }

private:
    using THlavicka = std::function<void()>;

    bool Kresli() const { return FPainter != nullptr; }
    double Vyska(const QFont& font) const { return QFontMetricsF(font, &FZarizeni).height(); }

    QString Penize(const TCastka& castka) const { return castka.Lokalne(FCesky, 2); }
    /// The cover sheet's money: with the file's currency, as the viewer's totals show it.
    QString PenizeSMenou(const TCastka& castka) const
    {
        return FKryci.Mena.isEmpty() ? Penize(castka) : Penize(castka) + u' ' + FKryci.Mena;
    }
    /// An attribute's number as the file writes it, rounded half away from
    /// zero on its decimal text, as the totals round it; a number of 10^15
    /// or more, which the totals leave out, with every digit the file gives
    /// (as its double shows when the text is no plain decimal).
    QString Cislo(const pugi::xml_node& prvek, const char* jmeno, int mist) const
    {
        const char* text = prvek.attribute(jmeno).value();
        const size_t delka = std::strlen(text);
        bool mimoRozsah = false;
        const TCastka castka = TCastka::ZTextu(text, delka, nullptr, &mimoRozsah);
        if (!mimoRozsah)
            return castka.Lokalne(FCesky, mist);
        return DesetinnyText(text) ? TCastka::LokalneText(FCesky, QString::fromLatin1(text))
                                   : FCesky.toString(TextNaCislo(text, delka, 0), 'f', mist);
    }
    /// A quantity with every place the file writes and at least three: a
    /// quantity is not money, and rounding it would show another one.
    QString Mnozstvi(const pugi::xml_node& prvek) const
    {
        const char* text = prvek.attribute("Mnozstvi").value();
        if (!DesetinnyText(text))
            return Cislo(prvek, "Mnozstvi", 3);
        QString presne = QString::fromLatin1(text);
        const qsizetype tecka = presne.indexOf(u'.');
        const qsizetype mist = tecka < 0 ? 0 : presne.size() - tecka - 1;
        if (mist < 3)
            presne += (tecka < 0 ? QStringLiteral(".") : QString()) + QString(3 - mist, u'0');
        return TCastka::LokalneText(FCesky, presne);
    }
    /// Why the totals leave the item out: a mark of 1 (its price) or 2 (its rate).
    int Znacka(const pugi::xml_node& prvek) const
    {
        if (!FRek.MimoRozsah(prvek))
            return 0;
        const char* cena = prvek.attribute("Cena").value();
        bool mimoRozsah = false;
        TCastka::ZTextu(cena, std::strlen(cena), nullptr, &mimoRozsah);
        return mimoRozsah ? 1 : 2;
    }
    /// An item's row; znacka: why the totals leave it out (0: they count it),
    /// marked beside its price.
    QStringList TextyPolozky(const pugi::xml_node& p, int* znacka) const
    {
        *znacka = Znacka(p);
        auto ma = [&](const char* jmeno) { return !p.attribute(jmeno).empty(); };
        QString cena = Cislo(p, "Cena", 2);
        if (*znacka > 0)
            cena += u' ' + QString(*znacka, u'*');
        return {GetAttributeText(p, "PoradoveCislo"), GetAttributeText(p, "Cislo"), GetAttributeText(p, "Nazev"),
                GetAttributeText(p, "MJ"), ma("Mnozstvi") ? Mnozstvi(p) : QString(),
                ma("JCena") ? Cislo(p, "JCena", 2) : QString(), cena};
    }

    double Okraj() const { return 0.8 * FMm; }

    /// The table's layout, made by sestav in the pass that counts the pages.
    template <typename F> const TTabulka& Rozvrh(F sestav)
    {
        if (FDalsiRozvrh == FRozvrhy.size())
            FRozvrhy.push_back(sestav());
        return FRozvrhy[FDalsiRozvrh++];
    }

    /// Columns as wide as their shares of the page, a column of numbers at
    /// least as wide as its widest number (nejsirsi, by column). The
    /// wrapping column gives up its room down to a minimum; when the numbers
    /// need more, they share what is left: a number that does not fit is
    /// printed in a smaller type, or wrapped where that type would be too small.
    TTabulka Rozmer(std::vector<TSloupec> sloupce, int zalomit, const std::vector<double>& nejsirsi) const
    {
        TTabulka t;
        t.Sloupce = std::move(sloupce);
        t.Zalomit = zalomit;
        const size_t pocet = t.Sloupce.size();
        const size_t z = static_cast<size_t>(zalomit);
        t.Sirky.assign(pocet, 0);
        t.Zalamuje.assign(pocet, 0);
        std::vector<double> potreba(pocet, 0);
        double cisla = 0, pevne = 0;
        for (size_t s = 0; s < pocet; ++s) {
            const double podil = t.Sloupce[s].Podil * FSirka;
            if (s == z)
                continue;
            if (t.Sloupce[s].Cislo) {
                // A little room besides the cell's margins, so that numbers side by side stay apart.
                potreba[s] = std::max(podil, nejsirsi[s] + 2 * Okraj() + 1.5 * FMm);
                cisla += potreba[s];
            } else {
                t.Sirky[s] = podil;
                pevne += podil;
            }
        }
        const double zalomitNejmene = std::min(t.Sloupce[z].Podil, 0.18) * FSirka;
        const double zbyva = std::max(FSirka - pevne - zalomitNejmene, 0.05 * FSirka);
        // When the numbers need more than is left, the widest columns give up
        // room first, down to a common width, so that one long quantity does
        // not shrink the prices beside it.
        double strop = cisla;
        if (cisla > zbyva) {
            std::vector<double> vzestupne;
            for (size_t s = 0; s < pocet; ++s)
                if (s != z && t.Sloupce[s].Cislo)
                    vzestupne.push_back(potreba[s]);
            std::sort(vzestupne.begin(), vzestupne.end());
            double zbytek = zbyva;
            for (size_t i = 0; i < vzestupne.size(); ++i) {
                const double zbyvajicich = static_cast<double>(vzestupne.size() - i);
                if (vzestupne[i] * zbyvajicich > zbytek) {
                    strop = zbytek / zbyvajicich;
                    break;
                }
                zbytek -= vzestupne[i];
            }
        }
        double ostatni = pevne;
        for (size_t s = 0; s < pocet; ++s) {
            if (s == z || !t.Sloupce[s].Cislo)
                continue;
            t.Sirky[s] = std::min(potreba[s], strop);
            ostatni += t.Sirky[s];
            if (t.Sirky[s] < NejmensiPismo * potreba[s])
                t.Zalamuje[s] = 1;
        }
        t.Sirky[z] = FSirka - ostatni;
        return t;
    }

    /// The widest number of each column of these rows, laid out exactly.
    void Zmer(std::vector<double>& nejsirsi, const std::vector<TSloupec>& sloupce, const QStringList& texty,
              const QFont& font) const
    {
        const QFontMetricsF fm(font, &FZarizeni);
        nejsirsi.resize(sloupce.size(), 0);
        for (size_t s = 0; s < sloupce.size() && static_cast<qsizetype>(s) < texty.size(); ++s)
            if (sloupce[s].Cislo)
                nejsirsi[s] = std::max(nejsirsi[s], fm.horizontalAdvance(texty[static_cast<qsizetype>(s)]));
    }

    /// The layout of a table of a few rows, each with its font.
    const TTabulka& Maly(const std::vector<TSloupec>& sloupce, int zalomit,
                         const std::vector<std::pair<QStringList, const QFont*>>& radky)
    {
        return Rozvrh([&] {
            std::vector<double> nejsirsi(sloupce.size(), 0);
            for (const auto& [texty, font] : radky)
                Zmer(nejsirsi, sloupce, texty, *font);
            return Rozmer(sloupce, zalomit, nejsirsi);
        });
    }

    /// One row of a small table, printed at once.
    void Souhrn(const std::vector<TSloupec>& sloupce, const QStringList& texty, const QFont& font, int zalomit,
                bool podklad = false, bool cara = false)
    {
        Radek(Maly(sloupce, zalomit, {{texty, &font}}), texty, font, 0, podklad, cara);
    }

    void NovaStrana()
    {
        if (FStrana > 0 && Kresli() && !FZarizeni.newPage())
            throw EVymena(QStringLiteral("Na zařízení tisku nelze založit další stránku."));
        ++FStrana;
        FY = FHorni;
        if (!Kresli())
            return;
        QPainter& p = *FPainter;
        p.setFont(FMale);
        const QFontMetricsF fm(FMale, &FZarizeni);
        const QRectF horni(0, 0, FSirka, fm.height());
        const QString zhotovitel = FRozsah.Zhotovitel();
        const double polovina = FSirka / 2 - 2 * FMm;
        p.drawText(horni, Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(QStringLiteral("Stavba: ") + FRozsah.Stavba(), Qt::ElideRight, polovina));
        if (!zhotovitel.isEmpty())
            p.drawText(horni, Qt::AlignRight | Qt::AlignVCenter,
                       fm.elidedText(QStringLiteral("Zhotovitel: ") + zhotovitel, Qt::ElideRight, polovina));
        p.setPen(QPen(Qt::black, 0.2 * FMm));
        p.drawLine(QPointF(0, fm.height() + 1 * FMm), QPointF(FSirka, fm.height() + 1 * FMm));
        p.drawText(QRectF(0, FZarizeni.height() - fm.height(), FSirka, fm.height()), Qt::AlignCenter,
                   QStringLiteral("Strana %1 z %2").arg(FStrana).arg(FStran));
    }

    /// Room for a block of that height: a new page when it does not fit,
    /// with the table's header again.
    void Misto(double vyska)
    {
        if (FY + vyska <= FDolni || FY == FHorni)
            return;
        NovaStrana();
        if (FHlavicka)
            FHlavicka();
    }

    void Text(const QString& text, const QFont& font, Qt::Alignment zarovnani = Qt::AlignLeft)
    {
        const double vyska = Vyska(font) * 1.2;
        Misto(vyska);
        if (Kresli()) {
            FPainter->setFont(font);
            const QFontMetricsF fm(font, &FZarizeni);
            FPainter->drawText(QRectF(0, FY, FSirka, vyska), zarovnani | Qt::AlignVCenter,
                               fm.elidedText(text, Qt::ElideRight, FSirka));
        }
        FY += vyska;
    }

    void Mezera(double mm) { FY += mm * FMm; }

    /// One row of a table; the wrapping column takes as many lines as its
    /// text needs. A number is never cut: one wider than its cell is printed
    /// in a smaller type, or wrapped in a column that wraps numbers.
    void Radek(const TTabulka& t, const QStringList& texty, const QFont& font, double odsazeni = 0,
               bool podklad = false, bool cara = false)
    {
        const std::vector<TSloupec>& sloupce = t.Sloupce;
        const int zalomit = t.Zalomit;
        const QFontMetricsF fm(font, &FZarizeni);
        const double okraj = Okraj();
        double vyska = fm.height();
        std::vector<QRectF> bunky;
        double x = 0;
        for (size_t s = 0; s < sloupce.size(); ++s) {
            bunky.emplace_back(x + okraj, 0, t.Sirky[s] - 2 * okraj, 0);
            x += t.Sirky[s];
        }
        QRectF& zalamovana = bunky[static_cast<size_t>(zalomit)];
        zalamovana.adjust(odsazeni, 0, 0, 0);
        if (zalomit < texty.size()) {
            const QRectF potreba = fm.boundingRect(QRectF(0, 0, zalamovana.width(), 1e9),
                                                   Qt::TextWordWrap | Qt::AlignLeft, texty[zalomit]);
            vyska = std::max(vyska, potreba.height());
        }
        std::vector<char> zalomeno(sloupce.size(), 0);
        for (size_t s = 0; s < sloupce.size() && static_cast<qsizetype>(s) < texty.size(); ++s) {
            const QString& text = texty[static_cast<qsizetype>(s)];
            if (!t.Zalamuje[s] || fm.horizontalAdvance(text) <= bunky[s].width())
                continue;
            zalomeno[s] = 1;
            vyska = std::max(vyska, fm.boundingRect(QRectF(0, 0, bunky[s].width(), 1e9),
                                                    Qt::TextWrapAnywhere | Qt::AlignRight, text)
                                        .height());
        }
        // A text longer than a page is cut at the page's end.
        vyska = std::clamp(vyska, fm.height(), FDolni - FHorni - 2 * okraj);
        vyska += 2 * okraj;
        Misto(vyska);
        if (Kresli()) {
            QPainter& p = *FPainter;
            if (podklad)
                p.fillRect(QRectF(0, FY, FSirka, vyska), QColor(232, 232, 232));
            p.setFont(font);
            for (size_t s = 0; s < sloupce.size() && static_cast<qsizetype>(s) < texty.size(); ++s) {
                QRectF r = bunky[s];
                r.moveTop(FY + okraj);
                r.setHeight(vyska - 2 * okraj);
                const QString& text = texty[static_cast<qsizetype>(s)];
                if (static_cast<int>(s) == zalomit)
                    p.drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
                else if (!sloupce[s].Cislo)
                    p.drawText(r, Qt::AlignLeft | Qt::AlignTop, fm.elidedText(text, Qt::ElideRight, r.width()));
                else if (zalomeno[s])
                    p.drawText(r, Qt::TextWrapAnywhere | Qt::AlignRight | Qt::AlignTop, text);
                else
                    CeleCislo(r, text, font, fm);
            }
            if (cara) {
                p.setPen(QPen(Qt::black, 0.2 * FMm));
                p.drawLine(QPointF(0, FY + vyska), QPointF(FSirka, FY + vyska));
            }
        }
        FY += vyska;
    }

    /// A number right-aligned in its cell; in a smaller type when wider than the cell.
    void CeleCislo(const QRectF& r, const QString& text, const QFont& font, const QFontMetricsF& fm)
    {
        QPainter& p = *FPainter;
        double sirka = fm.horizontalAdvance(text);
        if (sirka <= r.width()) {
            p.drawText(r, Qt::AlignRight | Qt::AlignTop, text);
            return;
        }
        QFont mensi = font;
        // The advance does not shrink quite in proportion to the size.
        for (int pokus = 0; pokus < 4 && sirka > r.width(); ++pokus) {
            mensi.setPointSizeF(mensi.pointSizeF() * r.width() / sirka * 0.99);
            sirka = QFontMetricsF(mensi, &FZarizeni).horizontalAdvance(text);
        }
        p.setFont(mensi);
        p.drawText(r, Qt::AlignRight | Qt::AlignTop, text);
        p.setFont(font);
    }

    void HlavickaTabulky(const TTabulka& t)
    {
        QStringList nadpisy;
        for (const TSloupec& s : t.Sloupce)
            nadpisy << s.Nadpis;
        Radek(t, nadpisy, FTucne, 0, false, true);
    }

    /// The first page: what is built for whom by whom, the money per rate
    /// and in total, and room for both signatures at the page's foot.
    void KryciList()
    {
        const TKryciList::TUdaje& u = FKryci;
        Text(QStringLiteral("Krycí list"), FTitul, Qt::AlignHCenter);
        Text(QStringLiteral("Rozsah: ") + u.Rozsah, FVetsi, Qt::AlignHCenter);
        Mezera(6);
        const TTabulka& udaje = Maly({{QString(), 0.22, false}, {QString(), 0.78, false}}, 1, {});
        auto oznaceni = [&](const QString& druh, const TKryciList::TOznaceni& o, const QFont& font) {
            Radek(udaje, {druh, TRozsah::CisloANazev(o.Cislo, o.Nazev)}, font);
        };
        oznaceni(QStringLiteral("Stavba"), u.Stavba, FVetsiTucne);
        if (!u.Objekt.Cislo.isEmpty() || !u.Objekt.Nazev.isEmpty())
            oznaceni(QStringLiteral("Objekt"), u.Objekt, FVetsi);
        if (!u.Soupis.Cislo.isEmpty() || !u.Soupis.Nazev.isEmpty())
            oznaceni(QStringLiteral("Soupis"), u.Soupis, FVetsi);
        // Empty fields stay as lines to fill in by hand.
        for (const auto& [role, subjekt] : {std::pair{QStringLiteral("Objednatel"), &u.Objednatel},
                                            std::pair{QStringLiteral("Zhotovitel"), &u.Zhotovitel}}) {
            Mezera(5);
            Radek(udaje, {role, subjekt->Nazev}, FVetsiTucne, 0, false, true);
            Radek(udaje, {QStringLiteral("Adresa"), subjekt->CelaAdresa()}, FVetsi);
            Radek(udaje, {QStringLiteral("IČ"), subjekt->Ico}, FVetsi);
            Radek(udaje, {QStringLiteral("DIČ"), subjekt->Dic}, FVetsi);
        }
        Mezera(5);
        Radek(udaje, {QStringLiteral("Datum"), TKryciList::DatumCesky(u.Datum)}, FVetsi);

        Mezera(10);
        const std::vector<TSloupec> sloupceSazeb = {{QStringLiteral("Sazba DPH"), 0.40, false},
                                                    {QStringLiteral("Základ"), 0.30, true},
                                                    {QStringLiteral("DPH"), 0.30, true}};
        std::vector<std::pair<QStringList, const QFont*>> radkySazeb = {
            {{sloupceSazeb[0].Nadpis, sloupceSazeb[1].Nadpis, sloupceSazeb[2].Nadpis}, &FVetsiTucne}};
        for (const TRekapitulace::TSazba& sazba : u.Sazby)
            radkySazeb.push_back(
                {{TKryciList::NazevSazby(sazba.Sazba), PenizeSMenou(sazba.Zaklad), PenizeSMenou(sazba.Dph)}, &FVetsi});
        const TTabulka& sazby = Maly(sloupceSazeb, 0, radkySazeb);
        for (size_t i = 0; i < radkySazeb.size(); ++i)
            Radek(sazby, radkySazeb[i].first, *radkySazeb[i].second, 0, false, i == 0);
        const std::vector<TSloupec> souhrn = {{QString(), 0.60, false}, {QString(), 0.40, true}};
        Mezera(3);
        Souhrn(souhrn, {QStringLiteral("Celkem bez DPH"), PenizeSMenou(u.Zaklad)}, FVetsiTucne, 0, false, true);
        Souhrn(souhrn, {QStringLiteral("DPH celkem"), PenizeSMenou(u.Dph)}, FVetsiTucne, 0);
        Souhrn(souhrn, {QStringLiteral("Celkem s DPH"), PenizeSMenou(u.Celkem)}, FVetsiTucne, 0, true);
        if (u.MimoRozsah > 0)
            Text(QStringLiteral("Částky od 10^15 výše nejsou v součtech zahrnuty (%1).").arg(u.MimoRozsah), FMale);
        Podpisy();
    }

    /// Two columns, the contractor's left and the client's right: a date to
    /// fill in, room to sign and stamp, a line and its caption; at the foot
    /// of the page when the sheet leaves room.
    void Podpisy()
    {
        const double radek = Vyska(FVetsi) * 1.4;
        const double misto = 25 * FMm;
        const double vyska = radek + misto + radek;
        Mezera(10);
        Misto(vyska);
        FY = std::max(FY, FDolni - vyska);
        if (Kresli()) {
            QPainter& p = *FPainter;
            p.setFont(FVetsi);
            p.setPen(QPen(Qt::black, 0.2 * FMm));
            const QFontMetricsF fm(FVetsi, &FZarizeni);
            const double sirka = 0.42 * FSirka;
            const QString popisky[] = {QStringLiteral("Podpis a razítko zhotovitele"),
                                       QStringLiteral("Podpis a razítko objednatele")};
            for (int i = 0; i < 2; ++i) {
                const double x = i == 0 ? 0 : FSirka - sirka;
                const QString datum = QStringLiteral("Datum:");
                // Indented as the table cells above are.
                const double okraj = 0.8 * FMm;
                p.drawText(QRectF(x + okraj, FY, sirka, radek), Qt::AlignLeft | Qt::AlignVCenter, datum);
                const double zacatek = x + okraj + fm.horizontalAdvance(datum) + 2 * FMm;
                p.drawLine(QPointF(zacatek, FY + radek * 0.8), QPointF(x + sirka, FY + radek * 0.8));
                const double cara = FY + radek + misto;
                p.drawLine(QPointF(x, cara), QPointF(x + sirka, cara));
                p.drawText(QRectF(x, cara, sirka, radek), Qt::AlignHCenter | Qt::AlignVCenter, popisky[i]);
            }
        }
        FY += vyska;
    }

    void Rekapitulace()
    {
        Text(QStringLiteral("Rekapitulace"), FNadpis);
        Text(QStringLiteral("Rozsah: ") + FRozsah.Popis(), FPismo);
        Mezera(2);
        auto texty = [this](int r) {
            const TRekapitulace::TSoucty s = FRek.Soucty(r);
            return QStringList{FRek.Cislo(r),
                               TRozsah::CisloANazev(TRekapitulace::NazevDruhu(FRek.Druh(r)), FRek.Nazev(r)),
                               Penize(s.Zaklad), Penize(s.Dph), Penize(s.Celkem)};
        };
        auto font = [this](int r) -> const QFont& { return FRozsah.Uroven(r) <= 1 ? FTucne : FPismo; };
        const TTabulka& tabulka = Rozvrh([&] {
            std::vector<double> nejsirsi;
            for (const int r : FRozsah.Radky())
                Zmer(nejsirsi, SloupceRekapitulace, texty(r), font(r));
            return Rozmer(SloupceRekapitulace, ZalomitRekapitulaci, nejsirsi);
        });
        FHlavicka = [this, &tabulka] { HlavickaTabulky(tabulka); };
        FHlavicka();
        for (const int r : FRozsah.Radky()) {
            const int uroven = FRozsah.Uroven(r);
            Radek(tabulka, texty(r), font(r), std::min(uroven, 3) * 3 * FMm, uroven == 0);
        }
        FHlavicka = nullptr;
        const std::vector<TSloupec> souhrn = {{QString(), 0.70, false}, {QString(), 0.30, true}};
        for (const int koren : FRozsah.Koreny()) {
            const TRekapitulace::TSoucty s = FRek.Soucty(koren);
            Mezera(4);
            Text(TRozsah::CisloANazev(TRekapitulace::NazevDruhu(FRek.Druh(koren)),
                                      TRozsah::CisloANazev(FRek.Cislo(koren), FRek.Nazev(koren))),
                 FPodnadpis);
            if (!s.VedlejsiNaklady.JeNula())
                Souhrn(souhrn, {QStringLiteral("Vedlejší náklady"), Penize(s.VedlejsiNaklady)}, FPismo, 0);
            if (!s.OstatniNaklady.JeNula())
                Souhrn(souhrn, {QStringLiteral("Ostatní náklady"), Penize(s.OstatniNaklady)}, FPismo, 0);
            for (const TRekapitulace::TSazba& sazba : s.Sazby) {
                const QString procenta = FCesky.toString(sazba.Sazba.Cislo(), 'g', 15);
                Souhrn(souhrn, {QStringLiteral("Základ DPH %1 %").arg(procenta), Penize(sazba.Zaklad)}, FPismo, 0);
                Souhrn(souhrn, {QStringLiteral("DPH %1 %").arg(procenta), Penize(sazba.Dph)}, FPismo, 0);
            }
            Souhrn(souhrn, {QStringLiteral("Celkem bez DPH"), Penize(s.Zaklad)}, FTucne, 0, false, true);
            Souhrn(souhrn, {QStringLiteral("DPH celkem"), Penize(s.Dph)}, FTucne, 0);
            Souhrn(souhrn, {QStringLiteral("Celkem s DPH"), Penize(s.Celkem)}, FTucne, 0, true);
            if (s.MimoRozsah > 0)
                Text(QStringLiteral("Částky od 10^15 výše nejsou v součtech zahrnuty (%1).").arg(s.MimoRozsah),
                     FMale);
        }
    }

    void KonecSoupisu(int soupis)
    {
        if (soupis < 0)
            return;
        const TRekapitulace::TSoucty s = FRek.Soucty(soupis);
        const std::vector<TSloupec> souhrn = {{QString(), 0.70, false}, {QString(), 0.30, true}};
        Mezera(2);
        if (!s.VedlejsiNaklady.JeNula())
            Souhrn(souhrn, {QStringLiteral("Vedlejší náklady"), Penize(s.VedlejsiNaklady)}, FPismo, 0);
        if (!s.OstatniNaklady.JeNula())
            Souhrn(souhrn, {QStringLiteral("Ostatní náklady"), Penize(s.OstatniNaklady)}, FPismo, 0);
        Souhrn(souhrn, {QStringLiteral("Celkem za soupis bez DPH"), Penize(s.Zaklad)}, FTucne, 0, false, true);
    }

    /// The layout of a bill's item table: the widest number of each column
    /// among the items of its parts, from the part radky[od] on.
    TTabulka RozvrhSoupisu(size_t od, size_t polozka, int soupis) const
    {
        const std::vector<int>& radky = FRozsah.Radky();
        const std::vector<TRozsah::TPolozka>& polozky = FRozsah.Polozky();
        TSirkaCisel sirka(FPismo, &FZarizeni);
        std::vector<double> nejsirsi(SloupcePolozek.size(), 0);
        std::vector<QString> nejsirsiText(SloupcePolozek.size());
        for (size_t i = od; i < radky.size(); ++i) {
            const int dil = radky[i];
            if (FRek.Druh(dil) != TRekapitulace::TDruh::Dil)
                continue;
            if (FRek.Predek(dil, TRekapitulace::TDruh::Soupis) != soupis)
                break;
            for (; polozka < polozky.size() && polozky[polozka].Dil == dil; ++polozka) {
                int znacka = 0;
                const QStringList texty = TextyPolozky(polozky[polozka].Prvek, &znacka);
                for (size_t s = 0; s < SloupcePolozek.size(); ++s) {
                    if (!SloupcePolozek[s].Cislo)
                        continue;
                    const QString& text = texty[static_cast<qsizetype>(s)];
                    const double w = sirka(text);
                    if (w > nejsirsi[s]) {
                        nejsirsi[s] = w;
                        nejsirsiText[s] = text;
                    }
                }
            }
        }
        // The sum of the advances is the width of a number that kerns; a
        // little more for one that does.
        for (size_t s = 0; s < SloupcePolozek.size(); ++s)
            nejsirsi[s] = std::max(nejsirsi[s], sirka.Presne(nejsirsiText[s])) * 1.01;
        return Rozmer(SloupcePolozek, ZalomitPolozky, nejsirsi);
    }

    /// The reasons of the marks a part's items carry (bit 1: a price, bit 2: a rate).
    void Poznamky(int znacky)
    {
        if (znacky & 1)
            Text(QStringLiteral("* Cena od 10^15 výše: položka není v součtech zahrnuta."), FMale);
        if (znacky & 2)
            Text(QStringLiteral("** Sazba DPH mimo rozsah součtů: položka není v součtech zahrnuta."), FMale);
    }

    void Polozky()
    {
        const std::vector<TRozsah::TPolozka>& polozky = FRozsah.Polozky();
        const std::vector<int>& radky = FRozsah.Radky();
        size_t dalsi = 0;
        bool prvni = true;
        int soupis = -1;
        const TTabulka* tabulka = nullptr;
        for (size_t i = 0; i < radky.size(); ++i) {
            const int dil = radky[i];
            if (FRek.Druh(dil) != TRekapitulace::TDruh::Dil)
                continue;
            const int skupina = FRek.Predek(dil, TRekapitulace::TDruh::Soupis);
            if (prvni || skupina != soupis) {
                FHlavicka = nullptr;
                KonecSoupisu(soupis);
                soupis = skupina;
                prvni = false;
                NovaStrana();
                const int objekt = FRek.Predek(dil, TRekapitulace::TDruh::Objekt);
                if (objekt >= 0)
                    Text(QStringLiteral("Objekt ") + TRozsah::CisloANazev(FRek.Cislo(objekt), FRek.Nazev(objekt)),
                         FPodnadpis);
                if (soupis >= 0)
                    Text(QStringLiteral("Soupis ") + TRozsah::CisloANazev(FRek.Cislo(soupis), FRek.Nazev(soupis)),
                         FNadpis);
                Mezera(2);
                tabulka = &Rozvrh([&] { return RozvrhSoupisu(i, dalsi, soupis); });
                FHlavicka = [this, tabulka] { HlavickaTabulky(*tabulka); };
                FHlavicka();
            }
            Souhrn({{QString(), 1.0, false}},
                   {QStringLiteral("Díl ") + TRozsah::CisloANazev(FRek.Cislo(dil), FRek.Nazev(dil))}, FTucne, 0, true);
            int znacky = 0;
            for (; dalsi < polozky.size() && polozky[dalsi].Dil == dil; ++dalsi) {
                int znacka = 0;
                const QStringList texty = TextyPolozky(polozky[dalsi].Prvek, &znacka);
                if (znacka > 0)
                    znacky |= 1 << (znacka - 1);
                Radek(*tabulka, texty, FPismo);
            }
            Souhrn({{QString(), 0.70, false}, {QString(), 0.30, true}},
                   {QStringLiteral("Celkem za díl"), Penize(FRek.Soucty(dil).Polozky)}, FTucne, 0, false, true);
            Poznamky(znacky);
        }
        FHlavicka = nullptr;
        KonecSoupisu(soupis);
    }

    QPagedPaintDevice& FZarizeni;
    QPainter* FPainter;
    const TRozsah& FRozsah;
    const TRekapitulace& FRek;
    const TKryciList::TUdaje& FKryci;
    const int FStran;
    std::deque<TTabulka>& FRozvrhy;
    const QLocale FCesky;
    QFont FPismo, FTucne, FMale, FNadpis, FPodnadpis, FVetsi, FVetsiTucne, FTitul;
    double FMm = 1;
    double FSirka = 0;
    double FHorni = 0;
    double FDolni = 0;
    double FY = 0;
    int FStrana = 0;
    THlavicka FHlavicka;
    size_t FDalsiRozvrh = 0;
};

} // namespace

int TTisk::Vykresli(QPagedPaintDevice& zarizeni, TKalkulaDokument& dokument, int radek)
{
    const TRozsah rozsah(dokument, radek);
    // Once, so that both passes print the same date.
    const TKryciList::TUdaje kryci = TKryciList::Sestav(rozsah);
    std::deque<TTabulka> rozvrhy;
    TSazba pocitani(zarizeni, nullptr, rozsah, kryci, 0, rozvrhy);
    pocitani.Sazej();
    QPainter painter;
    if (!painter.begin(&zarizeni))
        throw EVymena(QStringLiteral("Na zařízení tisku nelze kreslit."));
    TSazba sazba(zarizeni, &painter, rozsah, kryci, pocitani.Stran(), rozvrhy);
    sazba.Sazej();
    // A printer reports a job it could not send only here.
    if (!painter.end())
        throw EVymena(QStringLiteral("Tisk se nepodařilo dokončit."));
    return sazba.Stran();
}

QPageLayout TTisk::Stranka()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12),
                       QPageLayout::Millimeter);
}

void TTisk::Pdf(const QString& path, TKalkulaDokument& dokument, int radek)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageLayout(Stranka());
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("KalkulaViewer " KALKULA_VERSION));
        const TRozsah rozsah(dokument, radek);
        pdf.setTitle(rozsah.Stavba() + QStringLiteral(" – ") + rozsah.Popis());
        Vykresli(pdf, dokument, radek);
    }
    TExport::ZapisSoubor(path, buffer.data().constData(), static_cast<size_t>(buffer.data().size()));
}
