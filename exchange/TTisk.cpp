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
#include <cstring>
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
/// The column whose text wraps; the others are cut to their width.
constexpr int ZalomitRekapitulaci = 1;
constexpr int ZalomitPolozky = 2;

/// Lays the print out page by page; without a painter it only counts the
/// pages, so that the footers can name their number.
class TSazba final {
public:
    TSazba(QPagedPaintDevice& zarizeni, QPainter* painter, const TRozsah& rozsah, const TKryciList::TUdaje& kryci,
           int stran)
        : FZarizeni(zarizeni)
        , FPainter(painter)
        , FRozsah(rozsah)
        , FRek(rozsah.Rekapitulace())
        , FKryci(kryci)
        , FStran(stran)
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
    /// or more, which the totals leave out, as its double shows.
    QString Cislo(const pugi::xml_node& prvek, const char* jmeno, int mist) const
    {
        const char* text = prvek.attribute(jmeno).value();
        const size_t delka = std::strlen(text);
        bool mimoRozsah = false;
        const TCastka castka = TCastka::ZTextu(text, delka, nullptr, &mimoRozsah);
        return mimoRozsah ? FCesky.toString(TextNaCislo(text, delka, 0), 'f', mist) : castka.Lokalne(FCesky, mist);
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

    /// One row of a table; the wrapping column takes as many lines as its text needs.
    void Radek(const std::vector<TSloupec>& sloupce, const QStringList& texty, const QFont& font, int zalomit,
               double odsazeni = 0, bool podklad = false, bool cara = false)
    {
        const QFontMetricsF fm(font, &FZarizeni);
        const double okraj = 0.8 * FMm;
        double vyska = fm.height();
        std::vector<QRectF> bunky;
        double x = 0;
        for (size_t s = 0; s < sloupce.size(); ++s) {
            const double sirka = sloupce[s].Podil * FSirka;
            bunky.emplace_back(x + okraj, 0, sirka - 2 * okraj, 0);
            x += sirka;
        }
        QRectF& zalamovana = bunky[static_cast<size_t>(zalomit)];
        zalamovana.adjust(odsazeni, 0, 0, 0);
        if (zalomit < texty.size()) {
            const QRectF potreba = fm.boundingRect(QRectF(0, 0, zalamovana.width(), 1e9),
                                                   Qt::TextWordWrap | Qt::AlignLeft, texty[zalomit]);
            // A text longer than a page is cut at the page's end.
            vyska = std::clamp(potreba.height(), fm.height(), FDolni - FHorni - 2 * okraj);
        }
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
                else
                    p.drawText(r, (sloupce[s].Cislo ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                               fm.elidedText(text, Qt::ElideRight, r.width()));
            }
            if (cara) {
                p.setPen(QPen(Qt::black, 0.2 * FMm));
                p.drawLine(QPointF(0, FY + vyska), QPointF(FSirka, FY + vyska));
            }
        }
        FY += vyska;
    }

    void HlavickaTabulky(const std::vector<TSloupec>& sloupce, int zalomit)
    {
        QStringList nadpisy;
        for (const TSloupec& s : sloupce)
            nadpisy << s.Nadpis;
        Radek(sloupce, nadpisy, FTucne, zalomit, 0, false, true);
    }

    /// The first page: what is built for whom by whom, the money per rate
    /// and in total, and room for both signatures at the page's foot.
    void KryciList()
    {
        const TKryciList::TUdaje& u = FKryci;
        Text(QStringLiteral("Krycí list"), FTitul, Qt::AlignHCenter);
        Text(QStringLiteral("Rozsah: ") + u.Rozsah, FVetsi, Qt::AlignHCenter);
        Mezera(6);
        const std::vector<TSloupec> udaje = {{QString(), 0.22, false}, {QString(), 0.78, false}};
        auto oznaceni = [&](const QString& druh, const TKryciList::TOznaceni& o, const QFont& font) {
            Radek(udaje, {druh, TRozsah::CisloANazev(o.Cislo, o.Nazev)}, font, 1);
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
            Radek(udaje, {role, subjekt->Nazev}, FVetsiTucne, 1, 0, false, true);
            Radek(udaje, {QStringLiteral("Adresa"), subjekt->CelaAdresa()}, FVetsi, 1);
            Radek(udaje, {QStringLiteral("IČ"), subjekt->Ico}, FVetsi, 1);
            Radek(udaje, {QStringLiteral("DIČ"), subjekt->Dic}, FVetsi, 1);
        }
        Mezera(5);
        Radek(udaje, {QStringLiteral("Datum"), TKryciList::DatumCesky(u.Datum)}, FVetsi, 1);

        Mezera(10);
        const std::vector<TSloupec> sazby = {{QStringLiteral("Sazba DPH"), 0.40, false},
                                             {QStringLiteral("Základ"), 0.30, true},
                                             {QStringLiteral("DPH"), 0.30, true}};
        Radek(sazby, {sazby[0].Nadpis, sazby[1].Nadpis, sazby[2].Nadpis}, FVetsiTucne, 0, 0, false, true);
        for (const TRekapitulace::TSazba& sazba : u.Sazby)
            Radek(sazby, {TKryciList::NazevSazby(sazba.Sazba), PenizeSMenou(sazba.Zaklad), PenizeSMenou(sazba.Dph)},
                  FVetsi, 0);
        const std::vector<TSloupec> souhrn = {{QString(), 0.60, false}, {QString(), 0.40, true}};
        Mezera(3);
        Radek(souhrn, {QStringLiteral("Celkem bez DPH"), PenizeSMenou(u.Zaklad)}, FVetsiTucne, 0, 0, false, true);
        Radek(souhrn, {QStringLiteral("DPH celkem"), PenizeSMenou(u.Dph)}, FVetsiTucne, 0);
        Radek(souhrn, {QStringLiteral("Celkem s DPH"), PenizeSMenou(u.Celkem)}, FVetsiTucne, 0, 0, true);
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
        FHlavicka = [this] { HlavickaTabulky(SloupceRekapitulace, ZalomitRekapitulaci); };
        FHlavicka();
        for (const int r : FRozsah.Radky()) {
            const TRekapitulace::TSoucty s = FRek.Soucty(r);
            const int uroven = FRozsah.Uroven(r);
            Radek(SloupceRekapitulace,
                  {FRek.Cislo(r), TRozsah::CisloANazev(TRekapitulace::NazevDruhu(FRek.Druh(r)), FRek.Nazev(r)),
                   Penize(s.Zaklad), Penize(s.Dph), Penize(s.Celkem)},
                  uroven <= 1 ? FTucne : FPismo, ZalomitRekapitulaci, std::min(uroven, 3) * 3 * FMm, uroven == 0);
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
                Radek(souhrn, {QStringLiteral("Vedlejší náklady"), Penize(s.VedlejsiNaklady)}, FPismo, 0);
            if (!s.OstatniNaklady.JeNula())
                Radek(souhrn, {QStringLiteral("Ostatní náklady"), Penize(s.OstatniNaklady)}, FPismo, 0);
            for (const TRekapitulace::TSazba& sazba : s.Sazby) {
                const QString procenta = FCesky.toString(sazba.Sazba.Cislo(), 'g', 15);
                Radek(souhrn, {QStringLiteral("Základ DPH %1 %").arg(procenta), Penize(sazba.Zaklad)}, FPismo, 0);
                Radek(souhrn, {QStringLiteral("DPH %1 %").arg(procenta), Penize(sazba.Dph)}, FPismo, 0);
            }
            Radek(souhrn, {QStringLiteral("Celkem bez DPH"), Penize(s.Zaklad)}, FTucne, 0, 0, false, true);
            Radek(souhrn, {QStringLiteral("DPH celkem"), Penize(s.Dph)}, FTucne, 0);
            Radek(souhrn, {QStringLiteral("Celkem s DPH"), Penize(s.Celkem)}, FTucne, 0, 0, true);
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
            Radek(souhrn, {QStringLiteral("Vedlejší náklady"), Penize(s.VedlejsiNaklady)}, FPismo, 0);
        if (!s.OstatniNaklady.JeNula())
            Radek(souhrn, {QStringLiteral("Ostatní náklady"), Penize(s.OstatniNaklady)}, FPismo, 0);
        Radek(souhrn, {QStringLiteral("Celkem za soupis bez DPH"), Penize(s.Zaklad)}, FTucne, 0, 0, false, true);
    }

    void Polozky()
    {
        const std::vector<TRozsah::TPolozka>& polozky = FRozsah.Polozky();
        size_t dalsi = 0;
        bool prvni = true;
        int soupis = -1;
        for (const int dil : FRozsah.Radky()) {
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
                FHlavicka = [this] { HlavickaTabulky(SloupcePolozek, ZalomitPolozky); };
                FHlavicka();
            }
            Radek({{QString(), 1.0, false}},
                  {QStringLiteral("Díl ") + TRozsah::CisloANazev(FRek.Cislo(dil), FRek.Nazev(dil))}, FTucne, 0, 0,
                  true);
            for (; dalsi < polozky.size() && polozky[dalsi].Dil == dil; ++dalsi) {
                const pugi::xml_node p = polozky[dalsi].Prvek;
                auto ma = [&](const char* jmeno) { return !p.attribute(jmeno).empty(); };
                Radek(SloupcePolozek,
                      {GetAttributeText(p, "PoradoveCislo"), GetAttributeText(p, "Cislo"), GetAttributeText(p, "Nazev"),
                       GetAttributeText(p, "MJ"), ma("Mnozstvi") ? Cislo(p, "Mnozstvi", 3) : QString(),
                       ma("JCena") ? Cislo(p, "JCena", 2) : QString(), Cislo(p, "Cena", 2)},
                      FPismo, ZalomitPolozky);
            }
            Radek({{QString(), 0.70, false}, {QString(), 0.30, true}},
                  {QStringLiteral("Celkem za díl"), Penize(FRek.Soucty(dil).Polozky)}, FTucne, 0, 0, false, true);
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
    const QLocale FCesky;
    QFont FPismo, FTucne, FMale, FNadpis, FPodnadpis, FVetsi, FVetsiTucne, FTitul;
    double FMm = 1;
    double FSirka = 0;
    double FHorni = 0;
    double FDolni = 0;
    double FY = 0;
    int FStrana = 0;
    THlavicka FHlavicka;
};

} // namespace

int TTisk::Vykresli(QPagedPaintDevice& zarizeni, TKalkulaDokument& dokument, int radek)
{
    const TRozsah rozsah(dokument, radek);
    // Once, so that both passes print the same date.
    const TKryciList::TUdaje kryci = TKryciList::Sestav(rozsah);
    TSazba pocitani(zarizeni, nullptr, rozsah, kryci, 0);
    pocitani.Sazej();
    QPainter painter;
    if (!painter.begin(&zarizeni))
        throw EVymena(QStringLiteral("Na zařízení tisku nelze kreslit."));
    TSazba sazba(zarizeni, &painter, rozsah, kryci, pocitani.Stran());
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
