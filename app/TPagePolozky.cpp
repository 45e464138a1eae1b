/*
 * Builds the items page: a grid over dokument.Pol() and, under it, a tab widget with the item's
 * description, a classification tree over dokument.Zatrideni() and a grid of quantity lines over
 * dokument.VV(). Most item columns read a record field. The last, "Cena z ceníku", has no field
 * and asks TCenikSloupec for each cell, and its Nacteno signal refreshes just that column.
 * UmistiCenik moves that column's section beside "Cena/MJ" on the header, and the items grid's
 * current-row change is passed on as CurrentItemChanged.
 */
#include "app/TPagePolozky.h"

#include "app/PageWidgets.h"
#include "app/TCenikSloupec.h"
#include "app/TImageLists.h"
#include "document/TKalkulaDokument.h"
#include "treelist/TImageCellDelegate.h"
#include "treelist/TNumberDelegate.h"
#include "treelist/TPreviewDelegate.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace PageWidgets;

namespace {

using TColumn = TRecordTableModel::TColumn;

/// Item kinds by first letter: P, M, J, N; nothing for the others.
QIcon PolImage(const QVariant& typ)
{
    // The first letter's position in "PMJN" is the image index, so a type "M…" gives 1. The empty
    // check keeps an empty letter away from indexOf, which would find it at 0 and give it the
    // first image.
    static const QString letters = QStringLiteral("PMJN");
    const QString letter = FirstLetter(typ);
    const qsizetype i = letter.isEmpty() ? -1 : letters.indexOf(letter);
    return i < 0 ? QIcon() : TImageLists::Pol(static_cast<int>(i));
}

QString VVTypText(const QVariant& typ)
{
    const QString letter = FirstLetter(typ);
    if (letter.isEmpty())
        return {};
    if (letter == u"N")
        return QStringLiteral("Normální");
    if (letter == u"P")
        return QStringLiteral("Pomocný");
    if (letter == u"S")
        return QStringLiteral("Speciální");
    return QStringLiteral("???");
}

} // namespace

TPagePolozky::TPagePolozky(TKalkulaDokument& dokument, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabPolozka"));
    auto* layout = new QVBoxLayout(this);

    // Numeric columns: decimals, a right-aligned header, a width (-1 when not given), and
    // read-only unless editable is passed.
    const auto masked = [](const QString& name, const QString& field, const QString& caption, int decimals,
                           int width = -1, bool editable = false) {
        TColumn column{name, field, caption};
        column.Decimals = decimals;
        column.RightHeader = true;
        column.Width = width;
        column.Editable = editable;
        return column;
    };
    // Text columns: only the width is set beyond name, field and caption.
    const auto plain = [](const QString& name, const QString& field, const QString& caption, int width = -1) {
        TColumn column{name, field, caption};
        column.Width = width;
        return column;
    };
    TColumn typ = plain(QStringLiteral("tvPolTyp"), QStringLiteral("Typ"), QStringLiteral("Typ"), 27);
    // The type column shows PolImage's icon. It is first in the model's list, which the image
    // delegate set on column 0 below relies on.
    typ.Image = PolImage;
    TColumn zatrideni = plain(QStringLiteral("tvPolPolozkaZatrideniUID"), QStringLiteral("PolozkaZatrideniUID"), {});
    zatrideni.Hidden = true;
    TColumn obchNazev = plain(QStringLiteral("tvPolObchNazev"), QStringLiteral("ObchNazev"), QStringLiteral("Obchodní název"), 77);
    obchNazev.Editable = true;
    TColumn dph = plain(QStringLiteral("tvPolDPH"), QStringLiteral("SazbaDPH"), QStringLiteral("Sazba DPH"));
    dph.DisplayText = PlainNumber;
    TColumn node = plain(QStringLiteral("tvPolnode"), QStringLiteral("node"), {});
    node.Hidden = true;
    // Before the model: it takes the items' elements at a reload before the
    // grid asks for a row.
    FCenikSloupec = new TCenikSloupec(dokument, this);
    TColumn cenik{QStringLiteral("tvPolCenik"), QString(), QStringLiteral("Cena z ceníku")};
    cenik.RightHeader = true;
    // The cell has no field behind it: every value and role comes from the TCenikSloupec made
    // above, captured by pointer.
    cenik.Computed = [sloupec = FCenikSloupec](int record, int role) { return sloupec->Data(record, role); };
    FPolModel = new TRecordTableModel(
        dokument.Pol(),
        {typ,
         plain(QStringLiteral("tvPolPoradoveCislo"), QStringLiteral("PoradoveCislo"), QStringLiteral("Pořadí"), 38),
         plain(QStringLiteral("tvPolCislo"), QStringLiteral("Cislo"), QStringLiteral("Číslo"), 91),
         // The name gives way, so that at the window's first size the unit
         // price and the book's price beside it show whole.
         plain(QStringLiteral("tvPolNazev"), QStringLiteral("Nazev"), QStringLiteral("Název"), 170),
         masked(QStringLiteral("tvPolMnozstvi"), QStringLiteral("Mnozstvi"), QStringLiteral("Množství"), 5, 75),
         plain(QStringLiteral("tvPolMJ"), QStringLiteral("MJ"), QStringLiteral("MJ"), 37),
         [&] {
             // A unit price shows every decimal it has, as the check names it.
             TColumn jcena = masked(QStringLiteral("tvPolJCena"), QStringLiteral("JCena"), QStringLiteral("Cena/MJ"), 2, 85, true);
             jcena.EveryPlace = true;
             return jcena;
         }(),
         masked(QStringLiteral("tvPolCena"), QStringLiteral("Cena"), QStringLiteral("Cena"), 2),
         zatrideni,
         plain(QStringLiteral("tvPolObchNazevAN"), QStringLiteral("ObchNazevAN"), QStringLiteral("Nutné zadat obchodní název")),
         obchNazev,
         dph,
         masked(QStringLiteral("tvPolJHmotnost"), QStringLiteral("JHmotnost"), QStringLiteral("Jedn.hmotnost"), 5, 83),
         masked(QStringLiteral("tvPolJDemontazniHmotnost"), QStringLiteral("JDemontazniHmotnost"),
                QStringLiteral("Jedn.demont.hmotnost"), 5),
         plain(QStringLiteral("tvPolCenovaSoustava"), QStringLiteral("CenovaSoustava"), QStringLiteral("Cenová soustava"), 100),
         node,
         plain(QStringLiteral("tvPolUID"), QStringLiteral("UID"), QStringLiteral("UID"), 94),
         cenik},
        this);
    FTvPol = MakeGrid(QStringLiteral("tvPol"), FPolModel, this);
    // Column 0 is the type column, first in the list above; reordering that list would put the
    // image delegate on another column.
    FTvPol->setItemDelegateForColumn(0, new TImageCellDelegate(FTvPol));
    // Only the unit price gets the number editor here; of the item columns, it and the trade name
    // are the ones marked editable.
    FTvPol->setItemDelegateForColumn(FPolModel->ColumnOf(QStringLiteral("tvPolJCena")), NumberDelegate(FTvPol));
    FTvPol->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Rows picked with Shift or Ctrl take a markup or a discount together.
    FTvPol->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The page's own signal forwards the grid's current-row change.
    connect(FTvPol->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TPagePolozky::CurrentItemChanged);
    // Runs only after the grid exists, since it moves sections of the grid's header.
    UmistiCenik();
    connect(FCenikSloupec, &TCenikSloupec::Nacteno, this,
            [this] { FPolModel->RefreshColumn(FPolModel->ColumnOf(QStringLiteral("tvPolCenik"))); });
    layout->addWidget(FTvPol, 1);

    FPgPolozka = new QTabWidget(this);
    FPgPolozka->setObjectName(QStringLiteral("pgPolozka"));
    FPgPolozka->setFixedHeight(185);
    FMemPolPopis = ReadOnlyMemo(QStringLiteral("memPolPopis"), FPgPolozka);
    FPgPolozka->addTab(FMemPolPopis, QStringLiteral("Popis"));

    // A tree of classification records linked from PolozkaZatrideniUID to ParentUID. Each pair is
    // a field and its caption, giving six columns in this order.
    FZatrideniModel = new TTreeTableModel(dokument.Zatrideni(), QStringLiteral("PolozkaZatrideniUID"),
                                          QStringLiteral("ParentUID"),
                                          {{QStringLiteral("Cislo"), QStringLiteral("Číslo")},
                                           {QStringLiteral("Nazev"), QStringLiteral("Název")},
                                           {QStringLiteral("PolozkaZatrideniUID"), QStringLiteral("ZatrideniUID")},
                                           {QStringLiteral("ParentUID"), QStringLiteral("ParentUID")},
                                           {QStringLiteral("Typ"), QStringLiteral("Typ")},
                                           {QStringLiteral("Popis"), QStringLiteral("Popis")}},
                                          this);
    FZatrideniModel->SetPreviewField(QStringLiteral("Popis"));
    // Picks the icon by the record's type: the first letter's place in "CKPDO" is the index, so
    // "P" gives 2. No letter, or one outside the string, gives no icon.
    FZatrideniModel->SetImageProvider([](const TRecordTable& table, int record) {
        static const QString letters = QStringLiteral("CKPDO");
        const QString letter = FirstLetter(table.Value(record, table.FieldIndex(u"Typ")));
        const qsizetype i = letter.isEmpty() ? -1 : letters.indexOf(letter);
        return i < 0 ? QIcon() : TImageLists::Zatrideni(static_cast<int>(i));
    });
    // Incremental search on "Číslo", no sorting; the hidden columns are the
    // link fields, the type and the description shown as the preview line.
    TcxQORDBTreeList::TOptions options;
    options.IncSearchItem = 0;
    // Six width pairs, one per tree column in the model's order; only Číslo (100) and Název (526)
    // are visible.
    FTreeZatrideni = new TcxQORDBTreeList(
        FZatrideniModel, {{100, true}, {526, true}, {0, false}, {0, false}, {0, false}, {0, false}}, options, FPgPolozka);
    FTreeZatrideni->setObjectName(QStringLiteral("TreeZatrideni"));
    FTreeZatrideni->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTreeZatrideni->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTreeZatrideni->setTextElideMode(Qt::ElideRight);
    // Název carries the preview delegate, matching the preview field Popis set on the model.
    FTreeZatrideni->setItemDelegateForColumn(1, new TPreviewDelegate(FTreeZatrideni));
    FPgPolozka->addTab(FTreeZatrideni, QStringLiteral("Zatřídění"));

    // The type shows its name through VVTypText, and the value shows as a plain number under a
    // right-aligned header.
    TColumn vvTyp = plain(QStringLiteral("tvVVTyp"), QStringLiteral("Typ"), QStringLiteral("Typ"), 63);
    vvTyp.DisplayText = VVTypText;
    TColumn hodnota = plain(QStringLiteral("tvVVHodnota"), QStringLiteral("Hodnota"), QStringLiteral("Hodnota"), 56);
    hodnota.DisplayText = PlainNumber;
    hodnota.RightHeader = true;
    FVVModel = new TRecordTableModel(
        dokument.VV(),
        {plain(QStringLiteral("tvVVPoradoveCislo"), QStringLiteral("PoradoveCislo"), QStringLiteral("p.č."), 28), vvTyp,
         plain(QStringLiteral("tvVVPopis"), QStringLiteral("Popis"), QStringLiteral("Popis"), 259),
         plain(QStringLiteral("tvVVVyraz"), QStringLiteral("Vyraz"), QStringLiteral("Výraz"), 220), hodnota},
        this);
    FTvVV = MakeGrid(QStringLiteral("tvVV"), FVVModel, FPgPolozka);
    FTvVV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns sized to the grid's width: the description takes what is left.
    FTvVV->horizontalHeader()->setSectionResizeMode(FVVModel->ColumnOf(QStringLiteral("tvVVPopis")), QHeaderView::Stretch);
    FPgPolozka->addTab(FTvVV, QStringLiteral("Výkaz výměr"));
    // Opens on the description tab, the first one added.
    FPgPolozka->setCurrentIndex(0);
    layout->addWidget(FPgPolozka);
}

// Moves "Cena z ceníku" to the visual place just right of "Cena/MJ". moveSection works in visual
// indices and takes the section out before inserting it, so coming from the left the target is one
// less. With "Cena/MJ" at 6, misto is 7: from 15 the column moves to 7, and from 3 it moves to 6,
// since "Cena/MJ" slides to 5.
void TPagePolozky::UmistiCenik()
{
    QHeaderView* header = FTvPol->horizontalHeader();
    const int misto = header->visualIndex(FPolModel->ColumnOf(QStringLiteral("tvPolJCena"))) + 1;
    const int cenik = header->visualIndex(FPolModel->ColumnOf(QStringLiteral("tvPolCenik")));
    // Already in place: the header is left untouched.
    if (cenik != misto)
        header->moveSection(cenik, cenik < misto ? misto - 1 : misto);
}
