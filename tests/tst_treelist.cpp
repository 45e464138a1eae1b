/*
 * Builds a navigation tree list over a record table, drives it with simulated mouse and keyboard
 * input, and checks what it shows and keeps: the header menu, column removal, the field chooser,
 * incremental search with its highlight, automatic column width, saved state, the view definition
 * text and key navigation. TTree makes the table, a TTreeTableModel that links records by KeyID
 * and ParentID, a model tester, the form and the TcxQORDBTreeList, then fills the table, as a load
 * would. Dialogs the view opens reach a TRecordingDialogService callback, which records what they
 * show and runs scripted clicks. Several tests run the same input on a plain QTreeView over the
 * same model and require equal results where the tree list adds nothing of its own.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "common/TKeyState.h"
#include "common/TPopupMenuXP.h"
#include "document/TRecordTable.h"
#include "treelist/TFrmPrgOutput.h"
#include "treelist/TTreeTableModel.h"
#include "treelist/TcxQORDBTreeList.h"
#include "treelist/TfrmZobrazitPole.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace Fixture {

/// Stands in for the main window: the view definition names the form's class.
class TFrmMain final : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

} // namespace Fixture

namespace {

using TColumnDef = TcxQORDBTreeList::TColumnDef;
using TOptions = TcxQORDBTreeList::TOptions;
using TStyle = TcxQORDBTreeList::TStyle;

/// A row of vtTree.
struct TRow {
    // Key and Parent link the rows into the tree; a row whose Parent matches no Key is shown at
    // the top level, as STAVBA and X10 are.
    QString Key;
    QString Parent;
    // Goes into the ICO field, which the image provider turns into the row's icon.
    int Ico;
    QString Typ;
    QString Cislo;
    QString Nazev;
};

// The fields of vtTree, as the document makes them.
std::vector<TFieldDef> TreeFields()
{
    using F = TFieldType;
    // The third value of a text field is passed to TFieldDef as it stands; Popis and Node are
    // declared but Fill never sets them.
    return {{QStringLiteral("KeyID"), F::String, 20}, {QStringLiteral("ParentID"), F::String, 20},
            {QStringLiteral("ICO"), F::Integer},      {QStringLiteral("Typ"), F::String, 20},
            {QStringLiteral("Cislo"), F::String, 20}, {QStringLiteral("Nazev"), F::String, 500},
            {QStringLiteral("Popis"), F::Memo},       {QStringLiteral("Node"), F::Integer}};
}

/// A construction with three objects, as the load fills the tree.
QList<TRow> NavigationRows()
{
    // STAVBA holds three objects; O1 leads through R2 to the parts D3, D4 and D5, O6 through R7 to
    // D8, and O9 has no children. Row order matters: typing "SO 0" finds O1 before O6, and "Zem"
    // finds D3 before D8.
    return {{"STAVBA", "", 0, "", "MS-2026", "Mateřská škola Sluníčko"},
            {"O1", "STAVBA", 1, "STA", "SO 01", "Hlavní budova"},
            {"R2", "O1", 5, "", "01", "Stavební část"},
            {"D3", "R2", 6, "HSV", "1", "Zemní práce"},
            {"D4", "R2", 6, "HSV", "3", "Svislé konstrukce"},
            {"D5", "R2", 7, "PSV", "711", "Izolace proti vodě"},
            {"O6", "STAVBA", 2, "PRO", "SO 02", "Přípojka vody"},
            {"R7", "O6", 5, "", "02", "Vodovodní přípojka"},
            {"D8", "R7", 6, "HSV", "1", "Zemní práce"},
            {"O9", "STAVBA", 4, "VON", "VON", "Vedlejší a ostatní náklady"}};
}

/// The construction and, at the top level as well, an object whose parent
/// key matches no row.
QList<TRow> TwoTopLevelRows()
{
    // X10's parent "JINA" matches no key, so X10 and its child R11 form a second top-level branch
    // after STAVBA; the Home key tests need this.
    return NavigationRows()
        + QList<TRow>{{"X10", "JINA", 1, "STA", "SO 90", "Objekt jiné stavby"},
                      {"R11", "X10", 5, "", "90", "Soupis jiné stavby"}};
}

/// Twelve objects with a bill of three parts each; the bill of the ninth has
/// twenty-five parts.
QList<TRow> ManyRows()
{
    // 83 rows in all: STAVBA, then per object its row, its bill and three parts (5 rows), except
    // object 9 with 25 parts (27 rows): 1 + 11 × 5 + 27.
    QList<TRow> rows{{"STAVBA", "", 0, "", "MS-2026", "Mateřská škola Sluníčko"}};
    for (int object = 1; object <= 12; ++object) {
        const QString o = QStringLiteral("O%1").arg(object);
        const QString r = QStringLiteral("R%1").arg(object);
        // The number is padded to two digits with '0': object 1 gives "SO 01", object 12 gives "SO
        // 12".
        rows.append({o, "STAVBA", 1, "STA", QStringLiteral("SO %1").arg(object, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Objekt %1").arg(object)});
        rows.append({r, o, 5, "", QStringLiteral("%1").arg(object, 2, 10, QLatin1Char('0')), QStringLiteral("Soupis")});
        // Part keys read "D9_1" to "D9_25" for the ninth bill; 25 parts are more than the view
        // shows, 3 are fewer, which expandScrollsChildrenIntoView checks.
        for (int part = 1; part <= (object == 9 ? 25 : 3); ++part)
            rows.append({QStringLiteral("D%1_%2").arg(object).arg(part), r, 6, "HSV", QString::number(part),
                         QStringLiteral("Díl %1").arg(part)});
    }
    return rows;
}

/// The columns the main window gives the navigation tree's model.
QList<TTreeTableModel::TColumn> NavigationColumns()
{
    // Each entry is a field name and a caption; their positions are the model columns the tests
    // use as numbers: 0 Číslo, 1 Název, then KeyID, ParentID, ICO and Typ.
    return {{"Cislo", "Číslo"}, {"Nazev", "Název"},       {"KeyID", "KeyID"},
            {"ParentID", "ParentID"}, {"ICO", "ICO"}, {"Typ", "Typ"}};
}

QList<TColumnDef> NavigationDefs()
{
    // Paired by position with NavigationColumns: a width and whether the column is shown at
    // placing. With automatic width off, Název keeps its 248 pixels, as autoWidth checks; a
    // default entry, as in placing_data, is shown.
    return {{100, true}, {248, true}, {0, false}, {0, false}, {0, false}, {0, false}};
}

TOptions NavigationOptions()
{
    TOptions options;
    // Typing in the view searches a column; IncSearchItem picks Číslo until a header click picks
    // another.
    options.IncSearch = true;
    options.IncSearchItem = 0; // "Číslo"
    // With sorting off the header menu shows both sort entries disabled.
    options.Sorting = false;
    // On: the last visible column is stretched over what the others leave.
    options.ColumnAutoWidth = true;
    return options;
}

// Defaults rebuild the navigation tree; each test changes only the fields it varies before it
// builds a TTree.
struct TTreeSetup {
    QList<TRow> Rows = NavigationRows();
    TOptions Options = NavigationOptions();
    QList<TTreeTableModel::TColumn> Columns = NavigationColumns();
    QList<TColumnDef> Defs = NavigationDefs();
    // Becomes the view's object name, which heads the view definition sections, e.g.
    // "[Views.TFrmMain.Tree]".
    QString Name = QStringLiteral("Tree");
    // The form's size; clickKeepsTheHierarchyInView narrows it to 200 pixels to force sideways
    // scrolling.
    QSize Size{460, 300};
};

void Fill(TRecordTable& table, const QList<TRow>& rows)
{
    // The TReload is held from before Clear until the function returns, so clearing, every append
    // and First all take place within it.
    const TRecordTable::TReload reload(table);
    table.Clear();
    for (const TRow& row : rows) {
        // Append adds a record that the following SetValue calls fill; Popis and Node stay unset.
        table.Append();
        table.SetValue(u"KeyID", row.Key);
        table.SetValue(u"ParentID", row.Parent);
        table.SetValue(u"ICO", row.Ico);
        table.SetValue(u"Typ", row.Typ);
        table.SetValue(u"Cislo", row.Cislo);
        table.SetValue(u"Nazev", row.Nazev);
    }
    // Leaves the table on its first record after the refill.
    table.First();
}

/// A small plain picture per image index, in colours no highlight uses.
QIcon TreeImage(int index)
{
    // The red part grows with the index: index 0 gives (0, 90, 40) and index 7 gives (140, 90,
    // 40), so none matches the highlight colours the tests count, neither magenta nor the
    // palette's ToolTipBase in the default style.
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(20 * index, 90, 40));
    return QIcon(pixmap);
}

/// The navigation tree placed in a form as the main window places it: the
/// tree list is made over the empty table, the load fills the table, the
/// tree is expanded and its first row focused.
class TTree {
public:
    // Members are built in declaration order, so the model exists before the tester checks it and
    // before the view shows it; Rows is copied last and read by Load.
    explicit TTree(const TTreeSetup& setup = {})
        : Table(QStringLiteral("vtTree"), TreeFields())
        , Model(Table, QStringLiteral("KeyID"), QStringLiteral("ParentID"), setup.Columns)
        , Tester(&Model, QAbstractItemModelTester::FailureReportingMode::QtTest)
        , Rows(setup.Rows)
    {
        // The icon of a record comes from its ICO value through TreeImage.
        Model.SetImageProvider([](const TRecordTable& table, int record) {
            return TreeImage(table.Value(record, table.FieldIndex(u"ICO")).toInt());
        });
        // The form is the view's parent and deletes it; the view is made over the still empty
        // table, and Load fills it later.
        View = new TcxQORDBTreeList(&Model, setup.Defs, setup.Options, &Form);
        View->setObjectName(setup.Name);
        View->setSelectionBehavior(QAbstractItemView::SelectRows);
        View->setSelectionMode(QAbstractItemView::SingleSelection);
        View->setUniformRowHeights(true);
        auto* layout = new QVBoxLayout(&Form);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(View);
        Form.resize(setup.Size);
        // The form is shown and exposed before Load, so the fill reaches a view already on screen,
        // as it does when a load runs.
        Form.show();
        (void)QTest::qWaitForWindowExposed(&Form);
        Load();
    }

    // Also called again by fieldChooser to refill the table from Rows; column visibility set
    // through the menu outlives the refill.
    void Load()
    {
        Fill(Table, Rows);
        View->expandAll();
        // As the main window does: the numbers of parts keep their room beside the indentation.
        View->resizeColumnToContents(0);
        View->header()->resizeSection(0, std::max(100, View->header()->sectionSize(0)));
        // Focus starts on STAVBA, the first row; key and search tests count from there.
        View->setCurrentIndex(Node(QStringLiteral("STAVBA")));
    }

    // Scans the records in order and takes the first whose KeyID matches; an unknown key gives an
    // invalid index. The column picks a cell of the same row.
    QModelIndex Node(const QString& key, int column = 0) const
    {
        const int keyField = Table.FieldIndex(u"KeyID");
        for (int record = 0; record < Table.RecordCount(); ++record)
            if (Table.Value(record, keyField).toString() == key)
                return Model.IndexOfRecord(record, column);
        return {};
    }

    // The reverse of Node: from a model index through its record to the KeyID value.
    QString Key(const QModelIndex& index) const
    {
        return Table.Value(Model.RecordOf(index), Table.FieldIndex(u"KeyID")).toString();
    }

    QString CurrentKey() const { return Key(View->currentIndex()); }

    QHeaderView* Header() const { return View->header(); }

    // Destroyed in reverse order: the form with the view goes first, then the tester, the model
    // and, last, the table the model reads.
    TRecordTable Table;
    TTreeTableModel Model;
    QAbstractItemModelTester Tester;
    Fixture::TFrmMain Form;
    TcxQORDBTreeList* View = nullptr;
    // Kept for Load's refills and for ExpandedKeys, which walks it.
    QList<TRow> Rows;
};

/// The captions of the visible columns in display order.
QStringList VisibleCaptions(const QTreeView* view)
{
    QStringList captions;
    const QHeaderView* header = view->header();
    // Walks visual positions, so a moved section is listed where it is shown; hidden sections are
    // skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            captions << view->model()->headerData(column, Qt::Horizontal).toString();
    }
    return captions;
}

QStringList Captions(const QTreeView* view, const QList<int>& columns)
{
    QStringList captions;
    // In the given order, hidden or not; used to read out DesignVisibleColumns as captions.
    for (int column : columns)
        captions << view->model()->headerData(column, Qt::Horizontal).toString();
    return captions;
}

/// The model column with the caption.
int ColumnOf(const QTreeView* view, const QString& caption)
{
    // The first model column whose caption matches, or -1 when none does; viewDefinition needs it
    // because an inserted column shifts the numbers.
    for (int column = 0; column < view->model()->columnCount(); ++column)
        if (view->model()->headerData(column, Qt::Horizontal).toString() == caption)
            return column;
    return -1;
}

QPoint SectionCentre(const QHeaderView* header, int column)
{
    // In header viewport coordinates; sectionViewportPosition already allows for sideways
    // scrolling.
    return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
}

/// The last pixel of the section, on the border to the next one.
QPoint SectionBorder(const QHeaderView* header, int column)
{
    // A section at 0 with a width of 100 gives x = 99.
    return {header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2};
}

void ClickHeader(QHeaderView* header, int column)
{
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, SectionCentre(header, column));
}

/// A right click on a column's header, with Shift held or not; returns the
/// menu that opened.
QMenu* RightClickHeader(TcxQORDBTreeList* view, int column, bool shift = false)
{
    // Resetting before and after keeps a Shift state from one call out of the next.
    TKeyState::Reset();
    // Shift is held while the menu opens: it is what adds "Zobrazit definici pohledu..." to the
    // menu, as headerMenuStates shows.
    if (shift)
        QTest::keyPress(view, Qt::Key_Shift);
    QTest::mouseClick(view->header()->viewport(), Qt::RightButton, Qt::NoModifier,
                      SectionCentre(view->header(), column));
    if (shift)
        QTest::keyRelease(view, Qt::Key_Shift);
    TKeyState::Reset();
    // Null when no menu is up, so callers QVERIFY it or pass it straight to Choose.
    return view->HeaderMenu()->isVisible() ? view->HeaderMenu() : nullptr;
}

/// Chooses an entry of an open menu with the mouse; false when it is not there.
bool Choose(QMenu* menu, const QString& caption)
{
    // A null menu gives false, so Choose can take RightClickHeader's result directly.
    if (!menu)
        return false;
    const QList<QAction*> entries = menu->actions();
    for (QAction* entry : entries) {
        // The first entry with exactly this caption counts only when shown and enabled; a disabled
        // one gives false and leaves the menu open, which removeColumn then closes.
        if (entry->text() == caption && entry->isVisible() && entry->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
            return true;
        }
    }
    return false;
}

/// The shown entries of a menu, one line each: "-" for a separator, else the
/// caption with "[x]"/"[ ]" for a check mark and "(disabled)".
QStringList MenuLines(const QMenu* menu)
{
    // Hidden entries are skipped; a check mark comes before the disabled tag, e.g. "Odstranit
    // tento sloupec (disabled)".
    QStringList lines;
    const QList<QAction*> entries = menu->actions();
    for (const QAction* entry : entries) {
        if (!entry->isVisible())
            continue;
        if (entry->isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        QString line = entry->text();
        if (entry->isCheckable())
            line += entry->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        if (!entry->isEnabled())
            line += QStringLiteral(" (disabled)");
        lines << line;
    }
    return lines;
}

/// Runs the next field chooser with the actions instead of a user.
using TChooserActions = std::function<void(TfrmZobrazitPole&)>;

// Filled by the dialog callback the moment the chooser is shown, before the scripted actions
// change its lists; Shown proves the chooser appeared.
struct TChooserSeen {
    QStringList Left;
    QStringList Right;
    bool Shown = false;
};

QStringList Texts(const QListWidget* listBox)
{
    QStringList texts;
    for (int i = 0; i < listBox->count(); ++i)
        texts << listBox->item(i)->text();
    return texts;
}

void Select(QListWidget* listBox, int row)
{
    // Clicks the centre of the item's rectangle in the list's viewport.
    QTest::mouseClick(listBox->viewport(), Qt::LeftButton, Qt::NoModifier,
                      listBox->visualItemRect(listBox->item(row)).center());
}

/// Types the text key by key, letters beyond ASCII included.
void Type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        // Space gives Key_Space, an ASCII letter or digit its upper-case key code, anything else
        // Key_unknown; the text always carries the character itself. "so 02" sends Key_S, Key_O,
        // Key_Space, Key_0 and Key_2 with the texts "s", "o", " ", "0" and "2"; "ř" goes as
        // Key_unknown with "ř".
        const Qt::Key key = c == u' '          ? Qt::Key_Space
            : c.unicode() < 128 && c.isLetterOrNumber() ? Qt::Key(c.toUpper().unicode())
                                                        : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

/// How many pixels of the colour lie in the rectangle of the image.
int CountColour(const QImage& image, const QRect& rect, const QColor& colour)
{
    int count = 0;
    // The rectangle is clipped to the image; one wholly outside it, or empty, counts 0.
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                ++count;
    return count;
}

/// The row's expanded nodes, by key.
QStringList ExpandedKeys(const TTree& tree, const QTreeView* view)
{
    // In the order of Rows; leaves never appear, since a node without children is skipped whatever
    // its expansion state.
    QStringList keys;
    for (const TRow& row : tree.Rows) {
        const QModelIndex node = tree.Node(row.Key);
        if (tree.Model.hasChildren(node) && view->isExpanded(node))
            keys << row.Key;
    }
    return keys;
}

void ExpandOnly(const TTree& tree, QTreeView* view, const QStringList& keys)
{
    // Collapses first, so only the listed nodes end up expanded, each per view.
    view->collapseAll();
    for (const QString& key : keys)
        view->expand(tree.Node(key));
}

bool RowInView(const QTreeView* view, const QModelIndex& index)
{
    // True only when the row lies wholly between the top and bottom of the viewport; a row under a
    // collapsed parent has an invalid rectangle and gives false. Sideways position is not checked.
    const QRect rect = view->visualRect(index);
    return rect.isValid() && rect.top() >= 0 && rect.bottom() < view->viewport()->height();
}

} // namespace

// Registers the function type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(TChooserActions)

using TTreeActions = std::function<void(TTree&)>;
Q_DECLARE_METATYPE(TTreeActions)

class TstTreeList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placing_data();
    void placing();
    void headerMenuStates_data();
    void headerMenuStates();
    void autoWidthComesBackWithTheColumns_data();
    void autoWidthComesBackWithTheColumns();
    void removeColumn_data();
    void removeColumn();
    void fieldChooser_data();
    void fieldChooser();
    void incrementalSearch_data();
    void incrementalSearch();
    void searchDropped_data();
    void searchDropped();
    void headerDoubleClickIgnored_data();
    void headerDoubleClickIgnored();
    void autoWidth_data();
    void autoWidth();
    void clickKeepsTheHierarchyInView();
    void viewDefinition_data();
    void viewDefinition();
    void keysWithOneColumn_data();
    void keysWithOneColumn();
    void expandScrollsChildrenIntoView_data();
    void expandScrollsChildrenIntoView();
};

void TstTreeList::placing_data()
{
    // defs sets which columns show at placing, placerStyle is the highlight the options bring,
    // offered and style are what the view must end with.
    QTest::addColumn<QList<TColumnDef>>("defs");
    QTest::addColumn<bool>("incSearch");
    QTest::addColumn<std::optional<TStyle>>("placerStyle");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<std::optional<TStyle>>("style");

    // No colour of its own, black text and the palette's ToolTipBase role; incrementalSearch takes
    // the highlight from that palette role in this case.
    const TStyle own{{}, QColor(Qt::black), QPalette::ToolTipBase};
    const TStyle placer{QColor(255, 0, 255), QColor(Qt::white), QPalette::NoRole};
    QTest::newRow("navigation tree: Číslo and Název, the tree list's own highlight")
        << NavigationDefs() << true << std::optional<TStyle>() << QStringList{"Číslo", "Název"}
        << std::optional<TStyle>(own);
    // Default entries leave every column shown, so all six appear in model order.
    QTest::newRow("every column visible: all six in model order")
        << QList<TColumnDef>{{100, true}, {248, true}, {}, {}, {}, {}} << true << std::optional<TStyle>()
        << QStringList{"Číslo", "Název", "KeyID", "ParentID", "ICO", "Typ"} << std::optional<TStyle>(own);
    QTest::newRow("a highlight style of the placer is kept")
        << NavigationDefs() << true << std::optional<TStyle>(placer) << QStringList{"Číslo", "Název"}
        << std::optional<TStyle>(placer);
    QTest::newRow("incremental search off: no highlight style is assigned")
        << NavigationDefs() << false << std::optional<TStyle>() << QStringList{"Číslo", "Název"}
        << std::optional<TStyle>();
}

// Checks the view right after placing and loading, before any click: nothing sorted or clicked
// yet, columns offered match those shown, and the highlight style depends on incremental search.
void TstTreeList::placing()
{
    QFETCH(QList<TColumnDef>, defs);
    QFETCH(bool, incSearch);
    QFETCH(std::optional<TStyle>, placerStyle);
    QFETCH(QStringList, offered);
    QFETCH(std::optional<TStyle>, style);
    TTreeSetup setup;
    setup.Defs = defs;
    setup.Options.IncSearch = incSearch;
    setup.Options.IncSearchStyle = placerStyle;
    TTree tree(setup); // filled after placing, as a load does

    // DesignVisibleColumns keeps the columns shown at placing; later tests require it to stay so
    // after removals.
    QCOMPARE(Captions(tree.View, tree.View->DesignVisibleColumns()), offered);
    QCOMPARE(VisibleCaptions(tree.View), offered);
    QCOMPARE(tree.View->IncSearchStyle().has_value(), style.has_value());
    if (style)
        QVERIFY(*tree.View->IncSearchStyle() == *style);
    QCOMPARE(tree.View->textElideMode(), Qt::ElideRight);
    QCOMPARE(tree.View->SortedColumn(), -1);
    QCOMPARE(tree.View->ClickedColumn(), -1);
    QCOMPARE(tree.View->Model(), &tree.Model);
    QVERIFY(qobject_cast<TPopupMenuXP*>(tree.View->HeaderMenu()));
}

void TstTreeList::headerMenuStates_data()
{
    // hidden lists columns hidden after placing, clicked the header right-clicked, lines the tree
    // list's own shown entries.
    QTest::addColumn<bool>("sorting");
    QTest::addColumn<bool>("autoWidth");
    QTest::addColumn<QList<int>>("hidden"); // after placing
    QTest::addColumn<int>("clicked");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("navigation tree without Shift: sorting off, no view definition")
        << false << true << QList<int>{} << 1 << false
        << QStringList{"Seřadit vzestupně (disabled)", "Seřadit sestupně (disabled)", "-",
                       "Odstranit tento sloupec", "Zobrazit pole...", "-", "Automatická šířka sloupců [x]"};
    QTest::newRow("Shift held as the menu opens: the view definition comes after the width")
        << false << true << QList<int>{} << 0 << true
        << QStringList{"Seřadit vzestupně (disabled)", "Seřadit sestupně (disabled)", "-",
                       "Odstranit tento sloupec", "Zobrazit pole...", "-", "Automatická šířka sloupců [x]",
                       "Zobrazit definici pohledu..."};
    // Hiding Název leaves Číslo the only visible column, so its remove entry is disabled.
    QTest::newRow("one visible column: it cannot be removed")
        << false << true << QList<int>{1} << 0 << false
        << QStringList{"Seřadit vzestupně (disabled)", "Seřadit sestupně (disabled)", "-",
                       "Odstranit tento sloupec (disabled)", "Zobrazit pole...", "-", "Automatická šířka sloupců [x]"};
    QTest::newRow("sorting on: both sort entries enabled")
        << true << true << QList<int>{} << 1 << false
        << QStringList{"Seřadit vzestupně", "Seřadit sestupně", "-", "Odstranit tento sloupec", "Zobrazit pole...",
                       "-", "Automatická šířka sloupců [x]"};
    QTest::newRow("automatic width off: no check mark")
        << false << false << QList<int>{} << 1 << true
        << QStringList{"Seřadit vzestupně (disabled)", "Seřadit sestupně (disabled)", "-",
                       "Odstranit tento sloupec", "Zobrazit pole...", "-", "Automatická šířka sloupců [ ]",
                       "Zobrazit definici pohledu..."};
}

void TstTreeList::headerMenuStates()
{
    QFETCH(bool, sorting);
    QFETCH(bool, autoWidth);
    QFETCH(QList<int>, hidden);
    QFETCH(int, clicked);
    QFETCH(bool, shift);
    QFETCH(QStringList, lines);
    TTreeSetup setup;
    setup.Options.Sorting = sorting;
    setup.Options.ColumnAutoWidth = autoWidth;
    TTree tree(setup);
    for (int column : hidden)
        tree.View->setColumnHidden(column, true);

    QMenu* menu = RightClickHeader(tree.View, clicked, shift);
    QVERIFY(menu);
    // Closes the menu even when a check below ends the test early.
    const auto close = qScopeGuard([menu] { menu->close(); });
    // The export of the view follows the tree list's own entries.
    QCOMPARE(MenuLines(menu), lines + QStringList({"-", "Exportovat zobrazení..."}));
    QCOMPARE(tree.View->ClickedColumn(), clicked);
    // All ten entries exist whatever is shown.
    QCOMPARE(menu->actions().size(), 10);
}

/// The tree drawn in the first column shown, whichever it is: a child
/// indented past its parent there, and the images there.
void VerifyTreeColumn(TTree& tree)
{
    // Lets the view apply pending layout changes from hiding, moving or the chooser before the
    // tree is measured.
    QCoreApplication::processEvents();
    int first = -1;
    // The first shown column in visual order: after Číslo is removed it is Název, logical column
    // 1.
    for (int visual = 0; visual < tree.View->header()->count() && first < 0; ++visual)
        if (!tree.View->isColumnHidden(tree.View->header()->logicalIndex(visual)))
            first = tree.View->header()->logicalIndex(visual);
    // The tree's branches and indentation follow that column.
    QCOMPARE(tree.View->treePosition(), first);
    const QModelIndex parent = tree.Node(QStringLiteral("STAVBA"), first);
    // The first child of STAVBA, O1, in the same column.
    const QModelIndex child = tree.Model.index(0, first, parent);
    QVERIFY(child.isValid());
    QVERIFY(!parent.data(Qt::DecorationRole).value<QIcon>().isNull());
    // The child starts further right than its parent, so the indentation is drawn in this column.
    QVERIFY(tree.View->visualRect(child).left() > tree.View->visualRect(parent).left());
}

void TstTreeList::autoWidthComesBackWithTheColumns_data()
{
    QTest::addColumn<bool>("autoWidth");
    QTest::newRow("switched off") << false;
    QTest::newRow("left on") << true;
}

// The first tree lives in an inner scope and is gone before the second is built, so only the saved
// bytes carry the setting over.
void TstTreeList::autoWidthComesBackWithTheColumns()
{
    // As a restart restores them: the switch and the stretched column agree.
    QFETCH(bool, autoWidth);
    QByteArray state;
    int nazev = 0;
    {
        TTree first;
        first.View->SetColumnAutoWidth(autoWidth);
        // Číslo is set to 150 pixels so the restore can be seen in the second tree.
        first.View->header()->resizeSection(0, 150);
        nazev = first.View->header()->sectionSize(1);
        state = first.View->SaveState();
    }
    TTree second;
    QVERIFY(second.View->RestoreState(state));
    QCOMPARE(second.View->ColumnAutoWidth(), autoWidth);
    // The switch and Název's resize mode agree after restoring: Stretch when on, Interactive when
    // off.
    QCOMPARE(second.View->header()->sectionResizeMode(1), autoWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
    QCOMPARE(second.View->header()->sectionSize(0), 150);
    // A stretched Název takes its width from the viewport, so its width is compared only when
    // automatic width is off.
    if (!autoWidth)
        QCOMPARE(second.View->header()->sectionSize(1), nazev);
    // A state from elsewhere changes nothing.
    QVERIFY(!second.View->RestoreState(second.View->header()->saveState()));
    QCOMPARE(second.View->ColumnAutoWidth(), autoWidth);
}

void TstTreeList::removeColumn_data()
{
    QTest::addColumn<QList<int>>("clicks"); // the headers "Odstranit tento sloupec" is chosen on, in turn
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("offered");

    // The offered columns stay Číslo and Název whatever is removed.
    QTest::newRow("Název removed: Číslo alone") << QList<int>{1} << QStringList{"Číslo"}
                                                << QStringList{"Číslo", "Název"};
    QTest::newRow("Číslo removed: Název alone") << QList<int>{0} << QStringList{"Název"}
                                                << QStringList{"Číslo", "Název"};
    // The first click removes Číslo; on the second, Název is the last visible column, its entry is
    // disabled, Choose fails and the menu is closed.
    QTest::newRow("the last visible column stays") << QList<int>{0, 1} << QStringList{"Název"}
                                                   << QStringList{"Číslo", "Název"};
}

void TstTreeList::removeColumn()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, offered);
    TTree tree;

    for (int column : clicks) {
        QMenu* menu = RightClickHeader(tree.View, column);
        QVERIFY(menu);
        if (!Choose(menu, QStringLiteral("Odstranit tento sloupec")))
            menu->close(); // disabled: nothing to choose
    }
    QCOMPARE(VisibleCaptions(tree.View), visible);
    QCOMPARE(Captions(tree.View, tree.View->DesignVisibleColumns()), offered);
    VerifyTreeColumn(tree);
}

void TstTreeList::fieldChooser_data()
{
    // removed columns are taken away through the header menu first; left and right are the
    // chooser's lists when shown, visible what the view shows afterwards.
    QTest::addColumn<QList<int>>("removed"); // with "Odstranit tento sloupec" first
    QTest::addColumn<bool>("reload");
    QTest::addColumn<TChooserActions>("actions");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QStringList>("visible");

    // Clicks Button6; this test then reports the chooser as not accepted, and nothing changes.
    const auto cancel = [](TfrmZobrazitPole& d) { QTest::mouseClick(d.Button6(), Qt::LeftButton); };
    // KeyID, ParentID, ICO and Typ were hidden at placing and are not offered, so the left list is
    // empty.
    QTest::newRow("only the columns visible at placing are offered")
        << QList<int>{} << false << TChooserActions(cancel) << QStringList{} << QStringList{"Číslo", "Název"}
        << QStringList{"Číslo", "Název"};
    QTest::newRow("a removed column is offered and shown again")
        << QList<int>{1} << false << TChooserActions([](TfrmZobrazitPole& d) {
               // Název, the only entry on the left, moves to the right and is shown again after
               // OK.
               Select(d.LbOriginal(), 0);
               QTest::mouseClick(d.BtnAdd(), Qt::LeftButton);
               QTest::mouseClick(d.BtnOK(), Qt::LeftButton);
           })
        << QStringList{"Název"} << QStringList{"Číslo"} << QStringList{"Číslo", "Název"};
    // The reload refills the table, yet Název stays hidden and stays offered.
    QTest::newRow("a column removed before a reload is still offered")
        << QList<int>{1} << true << TChooserActions(cancel) << QStringList{"Název"} << QStringList{"Číslo"}
        << QStringList{"Číslo"};
    QTest::newRow("Název moved up before Číslo")
        << QList<int>{} << false << TChooserActions([](TfrmZobrazitPole& d) {
               // Row 1 on the right is Název; BtnUp puts it before Číslo, and the view shows them
               // in that order.
               Select(d.LbSelected(), 1);
               QTest::mouseClick(d.BtnUp(), Qt::LeftButton);
               QTest::mouseClick(d.BtnOK(), Qt::LeftButton);
           })
        << QStringList{} << QStringList{"Číslo", "Název"} << QStringList{"Název", "Číslo"};
    QTest::newRow("Číslo taken away") << QList<int>{} << false << TChooserActions([](TfrmZobrazitPole& d) {
        // Row 0 on the right is Číslo; taking it away leaves Název, which then carries the tree.
        Select(d.LbSelected(), 0);
        QTest::mouseClick(d.BtnRemove(), Qt::LeftButton);
        QTest::mouseClick(d.BtnOK(), Qt::LeftButton);
    }) << QStringList{}
       << QStringList{"Číslo", "Název"} << QStringList{"Název"};
}

void TstTreeList::fieldChooser()
{
    QFETCH(QList<int>, removed);
    QFETCH(bool, reload);
    QFETCH(TChooserActions, actions);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    QFETCH(QStringList, visible);
    TTree tree;
    for (int column : removed)
        QVERIFY(Choose(RightClickHeader(tree.View, column), QStringLiteral("Odstranit tento sloupec")));
    if (reload)
        tree.Load();

    TChooserSeen seen;
    // The service lives until the test ends, so the chooser opened from the menu comes to its
    // callback.
    TRecordingDialogService dialogs;
    dialogs.OnDialog = [&](QDialog& dialog) {
        // The only dialog this test opens is the field chooser, so the cast holds.
        auto& chooser = static_cast<TfrmZobrazitPole&>(dialog);
        chooser.show();
        // Both lists are recorded before the actions change them.
        seen = {Texts(chooser.LbOriginal()), Texts(chooser.LbSelected()), true};
        actions(chooser);
        // The view goes by this result; it is true only when the actions closed the chooser as
        // accepted.
        return chooser.result() == QDialog::Accepted;
    };
    QVERIFY(Choose(RightClickHeader(tree.View, 0), QStringLiteral("Zobrazit pole...")));

    QVERIFY(seen.Shown);
    QCOMPARE(seen.Left, left);
    QCOMPARE(seen.Right, right);
    QCOMPARE(VisibleCaptions(tree.View), visible);
    VerifyTreeColumn(tree);
}

void TstTreeList::incrementalSearch_data()
{
    QTest::addColumn<bool>("incSearch");
    QTest::addColumn<std::optional<TStyle>>("placerStyle");
    QTest::addColumn<QList<int>>("clicks"); // headers clicked before typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");

    const std::optional<TStyle> none;
    // The first row in tree order whose Číslo starts with "SO 0" is O1 with "SO 01"; STAVBA's
    // "MS-2026" does not match.
    QTest::newRow("typing searches Číslo, the column set at placing")
        << true << none << QList<int>{} << "SO 0" << "O1" << "SO 0" << 0;
    // Case is ignored in matching but the typed text is kept: "so 02" finds O6 with "SO 02".
    QTest::newRow("letters go on from the found node, in any case")
        << true << none << QList<int>{} << "so 02" << "O6" << "so 02" << 0;
    // "SO 0X" matches no row, so the X is dropped, the focus stays on O1 and the text stays "SO
    // 0".
    QTest::newRow("a letter that matches nothing is refused")
        << true << none << QList<int>{} << "SO 0X" << "O1" << "SO 0" << 0;
    // After the click Název is searched: "Zem" finds D3, the first "Zemní práce", before D8.
    QTest::newRow("a click on Název makes it the search column")
        << true << none << QList<int>{1} << "Zem" << "D3" << "Zem" << 1;
    // The clicks go to Název, then Číslo, so Číslo is searched: "71" finds D5 with "711".
    QTest::newRow("the last clicked header counts")
        << true << none << QList<int>{1, 0} << "71" << "D5" << "71" << 0;
    QTest::newRow("the placer's highlight style is used")
        << true << std::optional<TStyle>(TStyle{QColor(255, 0, 255), QColor(Qt::white), QPalette::NoRole})
        << QList<int>{1} << "Přípojka" << "O6" << "Přípojka" << 1;
    // Search off: the focus stays on STAVBA, no text is kept and the search column stays 0 despite
    // the click on Název.
    QTest::newRow("incremental search off: typing and header clicks do nothing")
        << false << none << QList<int>{1} << "SO" << "STAVBA" << "" << 0;
}

void TstTreeList::incrementalSearch()
{
    QFETCH(bool, incSearch);
    QFETCH(std::optional<TStyle>, placerStyle);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, typed);
    QFETCH(QString, focused);
    QFETCH(QString, text);
    QFETCH(int, column);
    TTreeSetup setup;
    setup.Options.IncSearch = incSearch;
    setup.Options.IncSearchStyle = placerStyle;
    TTree tree(setup);
    // The highlight is the placer's colour when given, else the palette's ToolTipBase, as the tree
    // list's own style uses.
    const QColor highlight = placerStyle ? placerStyle->Color : tree.View->palette().color(QPalette::ToolTipBase);
    // Before typing no pixel of the highlight is drawn, which also depends on TreeImage avoiding
    // that colour.
    QCOMPARE(CountColour(tree.View->viewport()->grab().toImage(), tree.View->viewport()->rect(), highlight), 0);

    for (int clicked : clicks)
        ClickHeader(tree.Header(), clicked);
    // Keys go straight to the view, which has the focus on STAVBA from Load.
    Type(tree.View, typed);

    QCOMPARE(tree.CurrentKey(), focused);
    QCOMPARE(tree.View->IncSearchingText(), text);
    QCOMPARE(tree.View->IncSearchItem(), column);
    // The typed letters are highlighted in the search column of the focused row only.
    const QImage image = tree.View->viewport()->grab().toImage();
    const QModelIndex current = tree.View->currentIndex();
    const int searched = CountColour(image, tree.View->visualRect(current.siblingAtColumn(column)), highlight);
    // Only columns 0 and 1 are shown, so 1 - column is the other one: 0 gives 1, 1 gives 0.
    const int other = CountColour(image, tree.View->visualRect(current.siblingAtColumn(1 - column)), highlight);
    QCOMPARE(searched > 0, !text.isEmpty());
    QCOMPARE(other, 0);
    // The whole viewport holds exactly as many highlight pixels as the searched cell, so nothing
    // else is highlighted.
    QCOMPARE(CountColour(image, image.rect(), highlight), searched);
}

void TstTreeList::searchDropped_data()
{
    QTest::addColumn<TTreeActions>("drop");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("column");

    // After "SO 0" the focus is on O1; each row ends the search another way and names where the
    // focus and the search column must be after it.
    QTest::newRow("a click on the search column's header") << TTreeActions([](TTree& tree) {
        ClickHeader(tree.Header(), 0);
    }) << "O1" << 0;
    QTest::newRow("a click on another header") << TTreeActions([](TTree& tree) {
        // A click on Název ends the search and makes Název the search column.
        ClickHeader(tree.Header(), 1);
    }) << "O1" << 1;
    QTest::newRow("Escape") << TTreeActions([](TTree& tree) { QTest::keyClick(tree.View, Qt::Key_Escape); })
                            << "O1" << 0;
    // O1 is expanded, so Down moves to its child R2.
    QTest::newRow("the focus moved by a key") << TTreeActions([](TTree& tree) {
        QTest::keyClick(tree.View, Qt::Key_Down);
    }) << "R2" << 0;
    QTest::newRow("the focus moved by a click") << TTreeActions([](TTree& tree) {
        QTest::mouseClick(tree.View->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree.View->visualRect(tree.Node("O9")).center());
    }) << "O9" << 0;
}

void TstTreeList::searchDropped()
{
    QFETCH(TTreeActions, drop);
    QFETCH(QString, focused);
    QFETCH(int, column);
    TTree tree;
    const QColor highlight = tree.View->palette().color(QPalette::ToolTipBase);
    // Starts a search that each row then ends.
    Type(tree.View, QStringLiteral("SO 0"));
    QCOMPARE(tree.View->IncSearchingText(), QStringLiteral("SO 0"));

    drop(tree);
    QCOMPARE(tree.CurrentKey(), focused);
    QCOMPARE(tree.View->IncSearchItem(), column);
    QVERIFY(!tree.View->IsIncSearching());
    QCOMPARE(CountColour(tree.View->viewport()->grab().toImage(), tree.View->viewport()->rect(), highlight), 0);
    // The next letter starts a new search.
    Type(tree.View, column == 0 ? QStringLiteral("V") : QStringLiteral("S"));
    QCOMPARE(tree.View->IncSearchingText().size(), 1);
}

void TstTreeList::headerDoubleClickIgnored_data()
{
    QTest::addColumn<bool>("sorting");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("border");

    // column is the header section aimed at, border whether the point is its last pixel rather
    // than its centre.
    QTest::newRow("on Název's caption") << false << 1 << false;
    QTest::newRow("on the border after Číslo, where a plain header sizes to the contents") << false << 0 << true;
    QTest::newRow("on Číslo's caption with sorting on") << true << 0 << false;
}

void TstTreeList::headerDoubleClickIgnored()
{
    QFETCH(bool, sorting);
    QFETCH(int, column);
    QFETCH(bool, border);
    TTreeSetup setup;
    setup.Options.Sorting = sorting;
    // One tree gets a double click, the other a single click at the same point.
    TTree doubled(setup);
    // Built with the same setup, so the two headers match and the click lands on the same section
    // in both.
    TTree single(setup);
    const QPoint point = border ? SectionBorder(doubled.Header(), column) : SectionCentre(doubled.Header(), column);
    // Neither double click signal may come from the tree list's header.
    QSignalSpy doubleClicked(doubled.Header(), &QHeaderView::sectionDoubleClicked);
    QSignalSpy handleDoubleClicked(doubled.Header(), &QHeaderView::sectionHandleDoubleClicked);

    // Through the windows, so that the double click comes as the system sends
    // it: a click, then the double click and its release.
    QTest::mouseDClick(doubled.Form.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       doubled.Header()->viewport()->mapTo(&doubled.Form, point));
    QTest::mouseClick(single.Form.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      single.Header()->viewport()->mapTo(&single.Form, point));

    QCOMPARE(doubleClicked.count(), 0);
    QCOMPARE(handleDoubleClicked.count(), 0);
    // Every effect must equal that of the single click: section sizes, sorting, search column and
    // focus.
    for (int section = 0; section < 2; ++section)
        QCOMPARE(doubled.Header()->sectionSize(section), single.Header()->sectionSize(section));
    QCOMPARE(doubled.View->SortedColumn(), single.View->SortedColumn());
    QCOMPARE(doubled.View->SortedOrder(), single.View->SortedOrder());
    QCOMPARE(doubled.View->IncSearchItem(), single.View->IncSearchItem());
    QCOMPARE(doubled.CurrentKey(), single.CurrentKey());

    // The same double click reaches a plain tree view's header.
    QTreeView plain;
    plain.setModel(&doubled.Model);
    // The plain header gets Číslo's width so the same point lies on the same section or border.
    const int width = doubled.Header()->sectionSize(0);
    plain.header()->resizeSection(0, width);
    plain.resize(setup.Size);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QSignalSpy plainDoubleClicked(plain.header(), &QHeaderView::sectionDoubleClicked);
    QSignalSpy plainHandleDoubleClicked(plain.header(), &QHeaderView::sectionHandleDoubleClicked);
    QTest::mouseDClick(plain.windowHandle(), Qt::LeftButton, Qt::NoModifier, plain.header()->viewport()->mapTo(&plain, point));
    // The plain header reports the same double click once, as a section or a handle double click,
    // so the point was one a header acts on.
    QCOMPARE(plainDoubleClicked.count() + plainHandleDoubleClicked.count(), 1);
    if (border)
        QVERIFY(plain.header()->sectionSize(0) != width);
}

void TstTreeList::autoWidth_data()
{
    // placed is the switch at placing, byCode whether it is changed by SetColumnAutoWidth or
    // through the menu, on the state afterwards.
    QTest::addColumn<bool>("placed");
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<bool>("on");

    QTest::newRow("on at placing, switched off in the menu") << true << false << false;
    QTest::newRow("off at placing, switched on in the menu") << false << false << true;
    QTest::newRow("switched off by code: the mark follows the layout") << true << true << false;
    QTest::newRow("switched on by code: the mark follows the layout") << false << true << true;
}

void TstTreeList::autoWidth()
{
    QFETCH(bool, placed);
    QFETCH(bool, byCode);
    QFETCH(bool, on);
    TTreeSetup setup;
    setup.Options.ColumnAutoWidth = placed;
    TTree tree(setup);
    // Entry 6 is the automatic width one: two sort entries, a separator, remove, field chooser and
    // a separator come before it.
    QAction* entry = tree.View->HeaderMenu()->actions().at(6);
    QCOMPARE(entry->text(), QStringLiteral("Automatická šířka sloupců"));
    QCOMPARE(entry->isChecked(), placed);

    if (byCode)
        tree.View->SetColumnAutoWidth(on);
    else
        QVERIFY(Choose(RightClickHeader(tree.View, 1), entry->text()));

    QCOMPARE(tree.View->ColumnAutoWidth(), on);
    QCOMPARE(entry->isChecked(), on);
    const int width = tree.View->viewport()->width();
    const int cislo = tree.Header()->sectionSize(0);
    // The viewport must be wider than Číslo plus 248, so a stretched Název differs from its own
    // width and the check below tells the two apart.
    QVERIFY(width > cislo + 248);
    // On: the last column takes what Číslo leaves; off: its own width.
    QCOMPARE(tree.Header()->sectionSize(1), on ? width - cislo : 248);
}

void TstTreeList::clickKeepsTheHierarchyInView()
{
    // Columns wider than a narrow tree: a click on a name must not scroll
    // the indentation out of view, so that the tree would look flat.
    TTreeSetup setup;
    // Automatic width off and a 200-pixel form let Název, widened to 600, run past the viewport.
    setup.Options.ColumnAutoWidth = false;
    setup.Size = QSize(200, 300);
    TTree tree(setup);
    tree.Header()->resizeSection(1, 600);
    QScrollBar* sideways = tree.View->horizontalScrollBar();
    QVERIFY(sideways->maximum() > 0);
    QCOMPARE(sideways->value(), 0);
    const QModelIndex name = tree.Node(QStringLiteral("D3"), 1);
    QVERIFY(name.isValid());
    // Clicks 5 pixels right and 4 down from the top left of D3's Název cell, a point inside that
    // cell.
    QTest::mouseClick(tree.View->viewport(), Qt::LeftButton, {}, tree.View->visualRect(name).topLeft() + QPoint(5, 4));
    QCOMPARE(tree.CurrentKey(), QStringLiteral("D3"));
    // The scroll bar stays at 0, so the indentation in Číslo stays in view.
    QCOMPARE(sideways->value(), 0);
    // The keys move down the rows, still without a sideways jump.
    QTest::keyClick(tree.View, Qt::Key_Down);
    QCOMPARE(sideways->value(), 0);
}

void TstTreeList::viewDefinition_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sorting");
    // actions runs on the tree before the view definition is opened; lines is what both the dialog
    // and ViewDefinition must give.
    QTest::addColumn<bool>("unboundColumn"); // a visible "Poznámka" column bound to no field
    QTest::addColumn<TTreeActions>("actions");
    QTest::addColumn<QStringList>("lines");

    const TTreeActions nothing = [](TTree&) {};
    // Fields lists field names, not captions, of the shown columns in display order;
    // InitialSortField is empty when nothing is sorted.
    QTest::newRow("navigation tree as placed")
        << "Tree" << false << false << nothing
        << QStringList{"[Views.TFrmMain.Tree]", "XXX=Název pohledu XXX", "", "[Views.TFrmMain.Tree.XXX]",
                       "ColumnAutoWidth=1", "InitialSortField=", "InitialSortDesc=0", "Fields=Cislo;Nazev"};
    QTest::newRow("sorted descending by Název")
        << "Tree" << true << false << TTreeActions([](TTree& tree) {
               QVERIFY(Choose(RightClickHeader(tree.View, 1), QStringLiteral("Seřadit sestupně")));
           })
        << QStringList{"[Views.TFrmMain.Tree]", "XXX=Název pohledu XXX", "", "[Views.TFrmMain.Tree.XXX]",
                       "ColumnAutoWidth=1", "InitialSortField=Nazev", "InitialSortDesc=1", "Fields=Cislo;Nazev"};
    // The last sort counts: Číslo ascending replaces Název descending.
    QTest::newRow("sorted descending by Název, then ascending by Číslo")
        << "Tree" << true << false << TTreeActions([](TTree& tree) {
               QVERIFY(Choose(RightClickHeader(tree.View, 1), QStringLiteral("Seřadit sestupně")));
               QVERIFY(Choose(RightClickHeader(tree.View, 0), QStringLiteral("Seřadit vzestupně")));
           })
        << QStringList{"[Views.TFrmMain.Tree]", "XXX=Název pohledu XXX", "", "[Views.TFrmMain.Tree.XXX]",
                       "ColumnAutoWidth=1", "InitialSortField=Cislo", "InitialSortDesc=0", "Fields=Cislo;Nazev"};
    QTest::newRow("automatic width switched off, Název moved first")
        << "Tree" << false << false << TTreeActions([](TTree& tree) {
               // The entry was checked at placing, so choosing it switches automatic width off.
               QVERIFY(Choose(RightClickHeader(tree.View, 1), QStringLiteral("Automatická šířka sloupců")));
               tree.Header()->moveSection(1, 0);
           })
        << QStringList{"[Views.TFrmMain.Tree]", "XXX=Název pohledu XXX", "", "[Views.TFrmMain.Tree.XXX]",
                       "ColumnAutoWidth=0", "InitialSortField=", "InitialSortDesc=0", "Fields=Nazev;Cislo"};
    // Typ, hidden at placing, is shown and appears in Fields; "Poznámka" is shown but has no field
    // name, so it does not.
    QTest::newRow("a column bound to no field is left out, a shown hidden one is in")
        << "Tree" << false << true << TTreeActions([](TTree& tree) { tree.View->setColumnHidden(ColumnOf(tree.View, "Typ"), false); })
        << QStringList{"[Views.TFrmMain.Tree]", "XXX=Název pohledu XXX", "", "[Views.TFrmMain.Tree.XXX]",
                       "ColumnAutoWidth=1", "InitialSortField=", "InitialSortDesc=0", "Fields=Cislo;Nazev;Typ"};
    // Another object name changes only the section headings; Fields then holds Cislo alone.
    QTest::newRow("Název removed, in the classification tree")
        << "TreeZatrideni" << false << false << TTreeActions([](TTree& tree) {
               QVERIFY(Choose(RightClickHeader(tree.View, 1), QStringLiteral("Odstranit tento sloupec")));
           })
        << QStringList{"[Views.TFrmMain.TreeZatrideni]", "XXX=Název pohledu XXX", "",
                       "[Views.TFrmMain.TreeZatrideni.XXX]", "ColumnAutoWidth=1", "InitialSortField=",
                       "InitialSortDesc=0", "Fields=Cislo"};
}

void TstTreeList::viewDefinition()
{
    QFETCH(QString, name);
    QFETCH(bool, sorting);
    QFETCH(bool, unboundColumn);
    QFETCH(TTreeActions, actions);
    QFETCH(QStringList, lines);
    TTreeSetup setup;
    setup.Name = name;
    setup.Options.Sorting = sorting;
    if (unboundColumn) {
        // Inserted into both lists at the same place, so columns and their defs stay paired by
        // position.
        setup.Columns.insert(1, {QString(), QStringLiteral("Poznámka")});
        setup.Defs.insert(1, {60, true});
    }
    TTree tree(setup);
    actions(tree);
    // A failed QVERIFY in the actions only leaves the lambda, so the test must stop here itself.
    if (QTest::currentTestFailed())
        return;

    QString caption;
    QStringList shown;
    TRecordingDialogService dialogs;
    // Records the output window's title and text split into lines; returning false lets nothing
    // else follow the dialog.
    dialogs.OnDialog = [&](QDialog& window) {
        auto& output = static_cast<TFrmPrgOutput&>(window);
        caption = output.windowTitle();
        shown = output.MemText()->toPlainText().split(u'\n');
        return false;
    };
    // Shift must be held, else the view definition entry stays hidden.
    QVERIFY(Choose(RightClickHeader(tree.View, 0, true), QStringLiteral("Zobrazit definici pohledu...")));

    QCOMPARE(caption, QStringLiteral("Definice pohledu"));
    QCOMPARE(shown, lines);
    // The view definition is also read straight from the view and must give the same lines.
    QCOMPARE(tree.View->ViewDefinition(), lines);
}

void TstTreeList::keysWithOneColumn_data()
{
    QTest::addColumn<int>("visibleColumns");
    QTest::addColumn<QStringList>("expanded");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // When set, the tree list must end as the plain view does, and focused and expandedAfter are
    // not used.
    QTest::addColumn<bool>("asPlainView"); // the outcome of a plain tree view with the same columns
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("expandedAfter");

    const QStringList bill{"STAVBA", "O1", "R2"};
    const QStringList object{"STAVBA", "O1"};
    const QStringList other{"STAVBA", "X10"};
    const Qt::KeyboardModifiers none;
    // With one visible column Left on part D3 moves to its bill R2 and collapses nothing.
    QTest::newRow("Left on a part goes to its bill") << 1 << bill << "D3" << int(Qt::Key_Left) << none << false
                                                     << "R2" << bill;
    QTest::newRow("Left on a collapsed bill goes to its object")
        << 1 << object << "R2" << int(Qt::Key_Left) << none << false << "O1" << object;
    QTest::newRow("Left on an expanded bill collapses it") << 1 << bill << "R2" << int(Qt::Key_Left) << none
                                                           << false << "R2" << object;
    // Nothing is expanded and STAVBA has no parent, so Left leaves the focus on it.
    QTest::newRow("Left on a collapsed top-level node keeps the focus")
        << 1 << QStringList{} << "STAVBA" << int(Qt::Key_Left) << none << false << "STAVBA" << QStringList{};
    QTest::newRow("Right on an expanded object goes to its bill")
        << 1 << object << "O1" << int(Qt::Key_Right) << none << false << "R2" << object;
    // Only STAVBA is expanded, so O1 starts collapsed and Right expands it without moving.
    QTest::newRow("Right on a collapsed object expands it")
        << 1 << QStringList{"STAVBA"} << "O1" << int(Qt::Key_Right) << none << false << "O1" << object;
    QTest::newRow("Home on a part goes to the construction") << 1 << bill << "D4" << int(Qt::Key_Home) << none
                                                             << false << "STAVBA" << bill;
    // Home goes to the top of the current branch: from R11 to X10, not to STAVBA.
    QTest::newRow("Home below a second top-level node goes to that node")
        << 1 << other << "R11" << int(Qt::Key_Home) << none << false << "X10" << other;
    // Ctrl+Home goes to the first row, STAVBA, whatever branch the focus is in.
    QTest::newRow("Ctrl+Home goes to the first row") << 1 << other << "R11" << int(Qt::Key_Home)
                                                     << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                                     << "STAVBA" << other;
    QTest::newRow("Down is left alone") << 1 << bill << "R2" << int(Qt::Key_Down) << none << false << "D3" << bill;
    // With two visible columns the tree list handles these keys as the plain view does.
    QTest::newRow("two columns: Left on a part") << 2 << bill << "D3" << int(Qt::Key_Left) << none << true
                                                 << QString() << QStringList{};
    QTest::newRow("two columns: Right on an expanded object") << 2 << object << "O1" << int(Qt::Key_Right) << none
                                                              << true << QString() << QStringList{};
    QTest::newRow("two columns: Home below a second top-level node")
        << 2 << other << "R11" << int(Qt::Key_Home) << none << true << QString() << QStringList{};
}

void TstTreeList::keysWithOneColumn()
{
    QFETCH(int, visibleColumns);
    QFETCH(QStringList, expanded);
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, asPlainView);
    QFETCH(QString, focused);
    QFETCH(QStringList, expandedAfter);
    TTreeSetup setup;
    // The second top-level branch X10 is needed by the Home rows.
    setup.Rows = TwoTopLevelRows();
    TTree tree(setup);
    QTreeView plain;
    // The plain view shares the model but has its own selection and expansion.
    plain.setModel(&tree.Model);
    plain.setSelectionBehavior(QAbstractItemView::SelectRows);
    plain.setSelectionMode(QAbstractItemView::SingleSelection);
    plain.setUniformRowHeights(true);
    // The plain view shows the first visibleColumns model columns; the tree list already hides
    // columns 2 to 5 from placing.
    for (int column = visibleColumns; column < tree.Model.columnCount(); ++column)
        plain.setColumnHidden(column, true);
    // For one column the tree list hides Název too, leaving Číslo.
    if (visibleColumns == 1)
        tree.View->setColumnHidden(1, true);
    QCOMPARE(tree.View->VisibleColumnCount(), visibleColumns);
    plain.resize(tree.View->size());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));

    for (QTreeView* view : {static_cast<QTreeView*>(tree.View), &plain}) {
        // Each view gets the same expansion and start before the same key.
        ExpandOnly(tree, view, expanded);
        view->setCurrentIndex(tree.Node(start));
        QTest::keyClick(view, Qt::Key(key), modifiers);
    }

    if (asPlainView) {
        QCOMPARE(tree.CurrentKey(), tree.Key(plain.currentIndex()));
        QCOMPARE(ExpandedKeys(tree, tree.View), ExpandedKeys(tree, &plain));
    } else {
        QCOMPARE(tree.CurrentKey(), focused);
        QCOMPARE(ExpandedKeys(tree, tree.View), expandedAfter);
    }
    // Wherever the focus lands, its row must be wholly in view.
    QVERIFY(RowInView(tree.View, tree.View->currentIndex()));
}

void TstTreeList::expandScrollsChildrenIntoView_data()
{
    QTest::addColumn<QString>("node");
    // atBottom scrolls the bill to the last row in view, otherwise to the top; byKey expands it
    // with Right instead of expand.
    QTest::addColumn<bool>("atBottom"); // scrolled to be the last row in view first
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("outcome");

    // R8 has three parts, which fit once the view scrolls down.
    QTest::newRow("a bill at the bottom: its parts come into view") << "R8" << true << false << "children in view";
    QTest::newRow("the same with the Right key") << "R8" << true << true << "children in view";
    // R9's 25 parts cannot all fit, so the bill itself goes to the top.
    QTest::newRow("a bill with more parts than the view shows becomes the top row")
        << "R9" << true << false << "node at the top";
    // R1 at the top has room for its three parts below it.
    QTest::newRow("a bill with room below it: nothing scrolls") << "R1" << false << false << "no scrolling";
}

void TstTreeList::expandScrollsChildrenIntoView()
{
    QFETCH(QString, node);
    QFETCH(bool, atBottom);
    QFETCH(bool, byKey);
    QFETCH(QString, outcome);
    TTreeSetup setup;
    setup.Rows = ManyRows();
    TTree tree(setup);
    QStringList objects{"STAVBA"};
    for (int object = 1; object <= 12; ++object)
        objects << QStringLiteral("O%1").arg(object);
    // Expands STAVBA and every object but no bill: 1 + 12 + 12 = 25 rows are visible.
    ExpandOnly(tree, tree.View, objects);
    const QModelIndex index = tree.Node(node);
    tree.View->setCurrentIndex(index);
    tree.View->scrollTo(index, atBottom ? QAbstractItemView::PositionAtBottom : QAbstractItemView::PositionAtTop);
    const int rowHeight = tree.View->visualRect(index).height();
    // Integer division counts whole rows: a 280-pixel viewport with 20-pixel rows gives 14.
    const int rowsInView = tree.View->viewport()->height() / rowHeight;
    const int children = tree.Model.rowCount(index);
    // More than 4 rows leave room for a bill and its three parts; fewer than 25 keep R9's parts
    // from fitting.
    QVERIFY(rowsInView > 3 + 1 && rowsInView < 25);
    QVERIFY(RowInView(tree.View, index));
    if (atBottom) // the next row would be cut
        QVERIFY(tree.View->visualRect(index).bottom() + rowHeight >= tree.View->viewport()->height());
    // The position before expanding, to tell whether the view scrolled.
    const int scrolled = tree.View->verticalScrollBar()->value();

    if (byKey)
        QTest::keyClick(tree.View, Qt::Key_Right);
    else
        tree.View->expand(index);

    QVERIFY(tree.View->isExpanded(index));
    if (outcome == QLatin1String("node at the top")) {
        // The row at the viewport's top left must be the bill itself.
        QCOMPARE(tree.Key(tree.View->indexAt(QPoint(1, 1))), node);
        return;
    }
    QVERIFY(RowInView(tree.View, index));
    // The bill and each of its children must be wholly in view.
    for (int child = 0; child < children; ++child)
        QVERIFY2(RowInView(tree.View, tree.Model.index(child, 0, index)), qPrintable(QString::number(child)));
    if (outcome == QLatin1String("no scrolling"))
        QCOMPARE(tree.View->verticalScrollBar()->value(), scrolled);
    else
        QVERIFY(tree.View->verticalScrollBar()->value() > scrolled);
}

// The moc output included below supplies the meta-object code for TFrmMain and TstTreeList, both
// declared in this file with Q_OBJECT.
KALKULA_GUI_TEST_MAIN(TstTreeList)
#include "tst_treelist.moc"
