/*
 * Presents the items of a TRekapitulace as one flat grid without copying their cells. Nastav
 * collects element references in tree order into FPolozky and records, for each tree row, the
 * half-open span of its items in FDily. FZobrazene lists the places shown, in display order. Serad
 * sorts it and rebuilds FRadky, the inverse map from place to shown row. Filtruj and sort rebuild
 * only FZobrazene, and DilZmenen maps a part's span to shown rows to repaint them. Edits leave the
 * model through OnEdit.
 */
#include "app/TOceneniPolozekModel.h"

#include "document/NumberText.h"
#include "document/XmlNodeAccess.h"
#include "layouts/TRozvrzeni.h"
#include "treelist/TEditColour.h"
#include "treelist/TRazeniRadku.h"
#include "treelist/TRecordTableModel.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

/// The attribute's value as the file has it; "" when absent.
const char* Hodnota(const pugi::xml_node& prvek, const char* nazev)
{
    return prvek.attribute(nazev).value();
}

/// A number attribute as the part's grid shows it: read as its record reads
/// it (what is no number, or absent, is 0), with the grid's mask.
QString Cislo(const pugi::xml_node& prvek, const char* nazev, int mist)
{
    const char* text = Hodnota(prvek, nazev);
    return TRecordTableModel::FormatNumber(TextNaCislo(text, std::strlen(text), 0), mist);
}

} // namespace

TOceneniPolozekModel::TOceneniPolozekModel(QObject* parent)
    : TRazenyModel(parent)
{
}

void TOceneniPolozekModel::Nastav(const TRekapitulace& rekapitulace, int soupis)
{
    beginResetModel();
    FRekapitulace = &rekapitulace;
    FSoupis = soupis;
    FPolozky.clear();
    // Every tree row gets a span; {0, 0} is an empty span, which holds for rows without items and
    // for rows outside the bill.
    FDily.assign(static_cast<size_t>(rekapitulace.PocetRadku()), {0, 0});
    // The rows below the bill: parents come before their children.
    std::vector<char> vRozsahu(static_cast<size_t>(rekapitulace.PocetRadku()), soupis < 0 ? 1 : 0);
    if (soupis >= 0)
        for (const int radek : rekapitulace.Poradi()) {
            const int rodic = rekapitulace.Rodic(radek);
            vRozsahu[static_cast<size_t>(radek)]
                = radek == soupis || (rodic >= 0 && vRozsahu[static_cast<size_t>(rodic)]);
        }
    int dil = -1;
    int poradi = 0;
    rekapitulace.ProKazdouPolozku([&](const pugi::xml_node& prvek, int radek) {
        // The counter restarts whenever the part row changes and also counts items outside the
        // bill, so misto is the item's index within its whole part, as the part's grid numbers its
        // records.
        if (radek != dil) {
            dil = radek;
            poradi = 0;
        }
        const int misto = poradi++;
        if (!vRozsahu[static_cast<size_t>(radek)])
            return;
        auto& [od, po] = FDily[static_cast<size_t>(radek)];
        // Every item of an in-range part is kept, so the part's first item is the first one
        // pushed; po moves past each push, giving the half-open span.
        if (misto == 0)
            od = static_cast<int>(FPolozky.size());
        FPolozky.push_back({prvek, radek, misto});
        po = static_cast<int>(FPolozky.size());
    });
    // All items are shown at first, in tree order, and Serad then applies the sort column still in
    // force.
    FZobrazene.resize(FPolozky.size());
    std::iota(FZobrazene.begin(), FZobrazene.end(), 0);
    Serad();
    endResetModel();
}

void TOceneniPolozekModel::Vymaz()
{
    beginResetModel();
    FRekapitulace = nullptr;
    FSoupis = -1;
    FPolozky.clear();
    // shrink_to_fit releases the memory of what may be a very large construction, not only its
    // contents.
    FPolozky.shrink_to_fit();
    FZobrazene.clear();
    FZobrazene.shrink_to_fit();
    FRadky.clear();
    FRadky.shrink_to_fit();
    FDily.clear();
    endResetModel();
}

void TOceneniPolozekModel::Filtruj(TRekapitulace& rekapitulace, bool jenNeocenene, const QString& text)
{
    const size_t pocet = FPolozky.size();
    // The filters combine as AND: every row starts kept, and each active filter clears the rows it
    // did not find. With neither filter active, every row shows.
    std::vector<char> ponechat(pocet, 1);
    // The items found are in tree order, each with its part and its place in
    // it, which is where it stands among this model's items of the part.
    auto jenNalezene = [&](const std::vector<TRekapitulace::TNalez>& nalezy, bool jenBezCeny) {
        std::vector<char> nalezeno(pocet, 0);
        for (const TRekapitulace::TNalez& nalez : nalezy) {
            if ((jenBezCeny && !nalez.Neoceneno) || nalez.Dil < 0 || nalez.Dil >= static_cast<int>(FDily.size()))
                continue;
            // An item's place is its part's start plus its index in the part; for example, span
            // {120, 130} and Poradi 4 give place 124. The span end and the element comparison
            // reject items of other bills and indices that no longer match.
            const int misto = FDily[static_cast<size_t>(nalez.Dil)].first + nalez.Poradi;
            if (misto < FDily[static_cast<size_t>(nalez.Dil)].second
                && FPolozky[static_cast<size_t>(misto)].Prvek == nalez.Polozka)
                nalezeno[static_cast<size_t>(misto)] = 1;
        }
        for (size_t i = 0; i < pocet; ++i)
            ponechat[i] &= nalezeno[i];
    };
    if (jenNeocenene)
        jenNalezene(rekapitulace.Kontrola(), true);
    if (!text.trimmed().isEmpty())
        jenNalezene(rekapitulace.Hledej(text), false);
    // The reset starts only after both searches, and the rows are collected in ascending place
    // order before Serad sorts them again.
    beginResetModel();
    FZobrazene.clear();
    for (size_t i = 0; i < pocet; ++i)
        if (ponechat[i])
            FZobrazene.push_back(static_cast<int>(i));
    Serad();
    endResetModel();
}

void TOceneniPolozekModel::sort(int column, Qt::SortOrder order)
{
    // The reordering runs inside Preusporadej, which is handed both mappings between shown rows
    // and places alongside the step.
    Preusporadej(
        [&] {
            // Any column outside the grid, -1 among them, stores -1, which means tree order.
            FRazeni = column < PocetSloupcu ? column : -1;
            FSmer = order;
            // Sorting the places ascending first restores tree order, so column -1 ends here and
            // Serad starts from tree order.
            std::sort(FZobrazene.begin(), FZobrazene.end());
            Serad();
        },
        [this](int row) { return Misto(row); }, [this](int misto) { return RadekMista(misto); });
}

void TOceneniPolozekModel::Serad()
{
    if (FRazeni >= 0 && FRekapitulace && !FZobrazene.empty()) {
        // Keys are places. A numeric column gives a number only when the attribute is not empty,
        // so an empty value gets no key, and the other columns sort by the text they show.
        TRazeniRadku razeni(FPolozky.size());
        for (const int misto : FZobrazene) {
            const TPolozka& p = FPolozky[static_cast<size_t>(misto)];
            const size_t klic = static_cast<size_t>(misto);
            auto cislo = [&](const char* atribut) {
                if (const char* text = Hodnota(p.Prvek, atribut); *text)
                    razeni.Cislo(klic, TextNaCislo(text, std::strlen(text), 0));
            };
            switch (FRazeni) {
            case skPoradi:
                cislo("PoradoveCislo");
                break;
            case skMnozstvi:
                cislo("Mnozstvi");
                break;
            case skJCena:
                cislo("JCena");
                break;
            case skCena:
                cislo("Cena");
                break;
            default:
                razeni.Text(klic, Zobrazeni(p, FRazeni).toString());
            }
        }
        razeni.Serad(FZobrazene, FSmer == Qt::DescendingOrder);
    }
    // FRadky is rebuilt in every case, sorted or not, and places that are filtered out keep -1.
    FRadky.assign(FPolozky.size(), -1);
    for (size_t radek = 0; radek < FZobrazene.size(); ++radek)
        FRadky[static_cast<size_t>(FZobrazene[radek])] = static_cast<int>(radek);
}

int TOceneniPolozekModel::ZobrazenyOd(int index) const
{
    // This is valid only while FZobrazene is ascending. For example, with {2, 5, 9}, place 5 gives
    // row 1 and place 6 gives row 2, the row where it would stand.
    return static_cast<int>(std::lower_bound(FZobrazene.begin(), FZobrazene.end(), index) - FZobrazene.begin());
}

int TOceneniPolozekModel::RadekMista(int misto) const
{
    // A place outside FRadky, such as -1, gives -1, the same as a place that is not shown.
    return misto >= 0 && static_cast<size_t>(misto) < FRadky.size() ? FRadky[static_cast<size_t>(misto)] : -1;
}

TRekapitulace::TNalez TOceneniPolozekModel::Nalez(int row) const
{
    const TPolozka& p = Polozka(row);
    TRekapitulace::TNalez nalez;
    nalez.Dil = p.Dil;
    nalez.DilKlic = FRekapitulace ? FRekapitulace->Klic(p.Dil) : QString();
    nalez.Poradi = p.Poradi;
    nalez.Polozka = p.Prvek;
    // What the totals would say of it: the jump lands in the cell to fill.
    const char* jcena = Hodnota(p.Prvek, "JCena");
    bool ocenena = false;
    // The unit price counts as priced only when ZTextu reports it through its third argument.
    TCastka::ZTextu(jcena, std::strlen(jcena), &ocenena);
    nalez.Neoceneno = !ocenena;
    const char* an = Hodnota(p.Prvek, "ObchNazevAN");
    // The trade name is missing only when it is empty and ObchNazevAN reads as true.
    nalez.ChybiObchNazev = JePrazdnyText(Hodnota(p.Prvek, "ObchNazev")) && TextNaBool(an, std::strlen(an));
    return nalez;
}

void TOceneniPolozekModel::DilZmenen(int dil)
{
    if (dil < 0 || dil >= static_cast<int>(FDily.size()))
        return;
    const auto [od, po] = FDily[static_cast<size_t>(dil)];
    // Starting with prvni at rowCount and za at 0 means that a part with no shown rows emits
    // nothing.
    int prvni = rowCount();
    int za = 0;
    if (FRazeni < 0) {
        // Unsorted, a part's shown rows are contiguous. For example, with FZobrazene {2, 5, 9, 12}
        // and span [5, 10), rows 1 to 2 are repainted.
        prvni = ZobrazenyOd(od);
        za = ZobrazenyOd(po);
    } else {
        // Sorted, the part's rows lie apart: the span that holds them.
        for (int misto = od; misto < po; ++misto)
            if (const int radek = RadekMista(misto); radek >= 0) {
                prvni = std::min(prvni, radek);
                za = std::max(za, radek + 1);
            }
    }
    if (prvni < za)
        Q_EMIT dataChanged(index(prvni, 0), index(za - 1, PocetSloupcu - 1));
}

TOceneniPolozekModel::TSoucet TOceneniPolozekModel::Soucet(const QItemSelection& vyber) const
{
    // Ranges of a selection may overlap: each row counts once.
    std::vector<std::pair<int, int>> useky;
    for (const QItemSelectionRange& usek : vyber)
        if (usek.model() == this && usek.isValid())
            useky.emplace_back(usek.top(), usek.bottom());
    // Once the ranges are sorted by their top row, dalsi skips rows already counted. For example,
    // [2, 5] and [4, 8] count rows 2 to 5 and then 6 to 8, which is seven items.
    std::sort(useky.begin(), useky.end());
    TSoucet soucet;
    int dalsi = 0; // the first row not counted yet
    for (const auto& [od, po] : useky) {
        // Rows beyond rowCount are skipped in case the selection outlives a reset.
        for (int row = std::max(od, dalsi); row <= po && row < rowCount(); ++row) {
            const char* cena = Hodnota(Polozka(row).Prvek, "Cena");
            bool mimoRozsah = false;
            // Each row counts as an item; a price out of range only raises MimoRozsah, and any
            // other price is added after rounding to two decimals.
            const TCastka castka = TCastka::ZTextu(cena, std::strlen(cena), nullptr, &mimoRozsah).Zaokrouhleno(2);
            ++soucet.Polozek;
            if (mimoRozsah)
                ++soucet.MimoRozsah;
            else
                soucet.Cena += castka;
        }
        dalsi = std::max(dalsi, po + 1);
    }
    return soucet;
}

int TOceneniPolozekModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FZobrazene.size());
}

int TOceneniPolozekModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : PocetSloupcu;
}

QVariant TOceneniPolozekModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || !FRekapitulace)
        return {};
    const TPolozka& p = Polozka(index.row());
    const int sloupec = index.column();
    switch (role) {
    case Qt::EditRole:
        // For editing, the unit price is given as a number (0 when absent or not a number) instead
        // of the masked text; every other column falls through to its shown text.
        if (sloupec == skJCena) {
            const char* text = Hodnota(p.Prvek, "JCena");
            return TextNaCislo(text, std::strlen(text), 0);
        }
        [[fallthrough]];
    case Qt::DisplayRole:
        return Zobrazeni(p, sloupec);
    case Qt::TextAlignmentRole:
        if (sloupec == skMnozstvi || sloupec == skJCena || sloupec == skCena)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // The colour marks the two editable columns, the same ones that flags makes editable.
        if (sloupec == skJCena || sloupec == skObchNazev)
            return TEditColour::Colour();
        return {};
    default:
        return {};
    }
}

QVariant TOceneniPolozekModel::Zobrazeni(const TPolozka& p, int sloupec) const
{
    switch (sloupec) {
    case skObjekt:
        // The object and bill columns show the number of the part's nearest ancestor of that kind.
        return FRekapitulace->Cislo(FRekapitulace->Predek(p.Dil, TRekapitulace::TDruh::Objekt));
    case skSoupis:
        return FRekapitulace->Cislo(FRekapitulace->Predek(p.Dil, TRekapitulace::TDruh::Soupis));
    case skDil:
        return FRekapitulace->Cislo(p.Dil);
    case skPoradi: {
        // As the part's grid reads it: a whole number, or nothing.
        const char* text = Hodnota(p.Prvek, "PoradoveCislo");
        int cislo = 0;
        // Returning an int lets the view sort and show it as a number; anything that is not a
        // whole number shows as empty.
        return TextNaCeleCislo(text, std::strlen(text), &cislo) ? QVariant(cislo) : QVariant();
    }
    case skCislo:
        return QString::fromUtf8(Hodnota(p.Prvek, "Cislo"));
    case skNazev:
        return QString::fromUtf8(Hodnota(p.Prvek, "Nazev"));
    case skMJ:
        return QString::fromUtf8(Hodnota(p.Prvek, "MJ"));
    case skMnozstvi:
        return Cislo(p.Prvek, "Mnozstvi", 5);
    case skJCena:
        // The unit price uses the price format, while quantity and price use the plain number
        // mask.
        return TRecordTableModel::FormatPrice(TextNaCislo(Hodnota(p.Prvek, "JCena"), std::strlen(Hodnota(p.Prvek, "JCena")), 0), 2);
    case skCena:
        return Cislo(p.Prvek, "Cena", 2);
    case skObchNazev:
        return QString::fromUtf8(Hodnota(p.Prvek, "ObchNazev"));
    default:
        return {};
    }
}

QVariant TOceneniPolozekModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList nazvy{QStringLiteral("Objekt"), QStringLiteral("Soupis"),        QStringLiteral("Díl"),
                                   QStringLiteral("Pořadí"), QStringLiteral("Číslo"),         QStringLiteral("Název"),
                                   QStringLiteral("MJ"),     QStringLiteral("Množství"),      QStringLiteral("Cena/MJ"),
                                   QStringLiteral("Cena"),   QStringLiteral("Obchodní název")};
    if (orientation != Qt::Horizontal || section < 0 || section >= PocetSloupcu)
        return {};
    if (role == Qt::DisplayRole)
        return nazvy.value(section);
    // The names of a layout, not the captions a later version may reword.
    static const QStringList jmena{QStringLiteral("Objekt"), QStringLiteral("Soupis"),   QStringLiteral("Dil"),
                                   QStringLiteral("Poradi"), QStringLiteral("Cislo"),    QStringLiteral("Nazev"),
                                   QStringLiteral("MJ"),     QStringLiteral("Mnozstvi"), QStringLiteral("JCena"),
                                   QStringLiteral("Cena"),   QStringLiteral("ObchNazev")};
    if (role == TRozvrzeni::JmenoSloupceRole)
        return jmena.value(section);
    if (role == Qt::TextAlignmentRole && (section == skMnozstvi || section == skJCena || section == skCena))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TOceneniPolozekModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the unit price and the trade name can be edited.
    if (index.isValid() && (index.column() == skJCena || index.column() == skObchNazev))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TOceneniPolozekModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Without OnEdit the edit is refused. Otherwise true is returned once the edit is handed on;
    // the model changes nothing itself and emits no signal here.
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rowCount() || !(flags(index) & Qt::ItemIsEditable)
        || !OnEdit)
        return false;
    OnEdit(index.row(), index.column(), value);
    return true;
}
