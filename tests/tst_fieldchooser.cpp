/*
 * Checks the column chooser dialog TfrmZobrazitPole and the ShowFieldChooser entry point by
 * driving them with simulated clicks and keys. Most tests build fake columns in a std::deque, pass
 * pointers to them into the dialog through LoadColumns or ShowFieldChooser, and then compare list
 * contents, selections and button states. ShowDriven replaces the user in the modal run: it shows
 * the dialog, runs the test's actions and reports whether the dialog ended accepted. After such a
 * run, State turns the fake columns into a string list, so each test can check what OK applied or
 * what cancelling left alone. The last tests run the same dialog over THeaderColumn adapters for
 * the sections of a real QTreeView header.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "treelist/THeaderColumn.h"
#include "treelist/TfrmZobrazitPole.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTreeView>
#include <deque>

namespace {

/// A column that only remembers what it is told.
struct TFakeColumn final : TTreeListColumn {
    // Place is the value reported as ColIndex. The dialog may rewrite it through SetColIndex, and
    // Shown through SetVisible, so State can read back what was applied.
    TFakeColumn(QString caption, bool shown, int place)
        : Caption(std::move(caption))
        , Shown(shown)
        , Place(place)
    {
    }

    QString CaptionText() const override { return Caption; }
    bool Visible() const override { return Shown; }
    void SetVisible(bool visible) override { Shown = visible; }
    int ColIndex() const override { return Place; }
    void SetColIndex(int index) override { Place = index; }

    // Plain public fields, so tests can set up or inspect a column without going through the
    // overrides.
    QString Caption;
    bool Shown;
    int Place;
};

/// The columns of an item grid: five shown, five hidden, handed over in an
/// order that is neither the display order nor the alphabet.
std::deque<TFakeColumn> ItemColumns()
{
    // The visible columns hold places 0 to 4 (Číslo, Název, MJ, Množství, Cena), which gives the
    // Shown order. The hidden columns carry places that overlap these, and State ignores them.
    return {{QStringLiteral("MJ"), true, 2},       {QStringLiteral("Zkratka"), false, 5},
            {QStringLiteral("Číslo"), true, 0},    {QStringLiteral("Charakteristika"), false, 1},
            {QStringLiteral("Cena"), true, 4},     {QStringLiteral("Dodávka"), false, 0},
            {QStringLiteral("Název"), true, 1},    {QStringLiteral("Poznámka"), false, 3},
            {QStringLiteral("Množství"), true, 3}, {QStringLiteral("Hmotnost"), false, 2}};
}

// The pointers address elements of the deque. They stay valid only while the deque is neither
// resized nor destroyed, so every test keeps its deque alive until the dialog is finished.
QList<TTreeListColumn*> Pointers(std::deque<TFakeColumn>& columns)
{
    QList<TTreeListColumn*> pointers;
    for (TFakeColumn& column : columns)
        pointers.append(&column);
    return pointers;
}

/// "caption" of every visible column in order of place, then "-caption" of
/// every hidden one alphabetically by code point.
QStringList State(const std::deque<TFakeColumn>& columns)
{
    // A visible column whose place differs from its rank is written "caption@place", so a gap or
    // duplicate left by SetColIndex shows up. With places 0, 1 and 3, the third entry reads "X@3".
    QList<const TFakeColumn*> shown;
    QStringList hidden;
    for (const TFakeColumn& column : columns) {
        if (column.Shown)
            shown.append(&column);
        else
            hidden.append(u'-' + column.Caption);
    }
    // Ties between equal places come out in unspecified order, but at most one of them can match
    // its rank, so the result still fails a comparison.
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->Place < b->Place; });
    QStringList state;
    for (int i = 0; i < shown.size(); ++i)
        state.append(shown[i]->Place == i ? shown[i]->Caption
                                          : QStringLiteral("%1@%2").arg(shown[i]->Caption).arg(shown[i]->Place));
    // QStringList::sort compares code points, so "-Číslo" (U+010C) sorts after "-Zkratka", unlike
    // the Czech order of the dialog's left list.
    hidden.sort();
    return state + hidden;
}

QStringList Texts(const QListWidget* listBox)
{
    QStringList texts;
    for (int i = 0; i < listBox->count(); ++i)
        texts.append(listBox->item(i)->text());
    return texts;
}

QList<int> SelectedRows(const QListWidget* listBox)
{
    QList<int> rows;
    for (int i = 0; i < listBox->count(); ++i)
        if (listBox->item(i)->isSelected())
            rows.append(i);
    return rows;
}

// visualItemRect is in viewport coordinates, which is where the mouse helpers send their clicks.
QPoint Centre(const QListWidget* listBox, int row)
{
    return listBox->visualItemRect(listBox->item(row)).center();
}

/// Selects the rows as a user does: a click on the first, Ctrl+clicks on the others.
void Select(QListWidget* listBox, const QList<int>& rows)
{
    // An empty list clicks nothing. A repeated row is Ctrl+clicked again, which toggles it off;
    // the "selection cleared again" case relies on this.
    for (int i = 0; i < rows.size(); ++i)
        QTest::mouseClick(listBox->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          Centre(listBox, rows[i]));
}

/// A double click: the first click selects, the second one comes as a double click.
void DoubleClick(QListWidget* listBox, int row)
{
    QTest::mouseClick(listBox->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(listBox, row));
    QTest::mouseDClick(listBox->viewport(), Qt::LeftButton, Qt::NoModifier, Centre(listBox, row));
}

QList<int> AllRows(const QListWidget* listBox)
{
    QList<int> rows;
    for (int i = 0; i < listBox->count(); ++i)
        rows.append(i);
    return rows;
}

/// The next widget the Tab key gives the focus to.
QWidget* NextTabStop(QWidget* widget)
{
    // Skips widgets without Qt::TabFocus, such as the labels, the same way the Tab key does.
    do
        widget = widget->nextInFocusChain();
    while (!(widget->focusPolicy() & Qt::TabFocus));
    return widget;
}

using TActions = std::function<void(TfrmZobrazitPole&)>;
using TSectionMoves = QList<QPair<int, int>>; // visual from, to

/// Runs ShowFieldChooser with a modal run that does the actions instead of a user.
void ShowDriven(QList<TTreeListColumn*> columns, const TActions& actions)
{
    // Lives only for this call, so the OnDialog lambda may capture actions by reference.
    TRecordingDialogService dialogs;
    dialogs.OnDialog = [&actions](QDialog& dialog) {
        // Showing first gives the lists their geometry, so clicks computed from visualItemRect
        // land on real items.
        dialog.show();
        actions(static_cast<TfrmZobrazitPole&>(dialog));
        // The returned flag comes from the result that OK, Storno, Escape or closing set during
        // the actions, not from the test.
        return dialog.result() == QDialog::Accepted;
    };
    ShowFieldChooser(std::move(columns));
}

// Shown is the right list at opening: the visible item columns by place. Hidden is the left list:
// the hidden ones in the dialog's Czech order.
const QStringList Shown{QStringLiteral("Číslo"), QStringLiteral("Název"), QStringLiteral("MJ"),
                        QStringLiteral("Množství"), QStringLiteral("Cena")};
// Czech order: "Ch" comes after "H".
const QStringList Hidden{QStringLiteral("Dodávka"), QStringLiteral("Hmotnost"), QStringLiteral("Charakteristika"),
                         QStringLiteral("Poznámka"), QStringLiteral("Zkratka")};

} // namespace

// Each slot with a _data partner runs once per row that the _data slot adds.
class TstFieldChooser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void openState_data();
    void openState();
    void buttonStates_data();
    void buttonStates();
    void moves_data();
    void moves();
    void moveBetweenLists_data();
    void moveBetweenLists();
    void okApplies_data();
    void okApplies();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void releasedWhenDone();
    void headerColumn_data();
    void headerColumn();
    void chooserOnTreeView_data();
    void chooserOnTreeView();
};

// A dialog without columns, used to check the fixed layout, texts, tab order and initial focus.
void TstFieldChooser::layout()
{
    TfrmZobrazitPole dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zobrazit pole"));
    QCOMPARE(dialog.size(), QSize(554, 334));
    const QRect screen = dialog.screen()->availableGeometry();
    // The centre may differ by a pixel because of integer halving of odd sizes.
    QVERIFY(qAbs(dialog.geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(dialog.geometry().center().y() - screen.center().y()) <= 1);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(dialog.font().pointSize(), 8);

    // Listed in Tab order. Each entry gives the object name, the geometry relative to the dialog,
    // and the text expected when the control is a button.
    const QList<std::tuple<const char*, QRect, QString>> controls{
        {"lbOriginal", QRect(8, 24, 185, 273), QString()},
        {"lbSelected", QRect(280, 24, 185, 273), QString()},
        {"btnAdd", QRect(200, 24, 75, 23), QStringLiteral("Přidat ->")},
        {"btnRemove", QRect(200, 51, 75, 23), QStringLiteral("<- Odebrat")},
        {"btnUp", QRect(280, 304, 75, 23), QStringLiteral("Nahoru")},
        {"btnDown", QRect(360, 304, 75, 23), QStringLiteral("Dolů")},
        {"btnOK", QRect(472, 24, 75, 23), QStringLiteral("OK")},
        {"Button6", QRect(472, 51, 75, 23), QStringLiteral("Storno")},
    };
    QWidget* previous = nullptr;
    for (const auto& [name, geometry, text] : controls) {
        auto* control = dialog.findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(control, name);
        QCOMPARE(control->geometry(), geometry);
        if (auto* button = qobject_cast<QPushButton*>(control))
            QCOMPARE(button->text(), text);
        if (previous) // Tab goes through the controls in this order
            QCOMPARE(NextTabStop(previous), control);
        previous = control;
    }
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Pole k dispozici :"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label1"))->pos(), QPoint(8, 8));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
             QStringLiteral("Zobrazit pole v tomto pořadí :"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Label2"))->pos(), QPoint(280, 8));
    QVERIFY(dialog.BtnOK()->isDefault());
    // Focus starts in the left list, so keyboard use can begin there without a click.
    QCOMPARE(dialog.focusWidget(), dialog.LbOriginal());
    for (QListWidget* listBox : {dialog.LbOriginal(), dialog.LbSelected()})
        QCOMPARE(listBox->selectionMode(), QAbstractItemView::ExtendedSelection);
}

void TstFieldChooser::openState_data()
{
    // An empty list keeps ItemColumns unchanged. Otherwise entry i sets whether the visible column
    // at place i stays visible.
    QTest::addColumn<QList<bool>>("shown"); // of the five item columns
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("right");
    QTest::newRow("visible columns in display order, hidden ones in Czech alphabetical order")
        << QList<bool>{} << Hidden << Shown;
    // With every column hidden, the left list shows the Czech order: Cena before Číslo (C before
    // Č) and Hmotnost before Charakteristika (Ch after H).
    QTest::newRow("no visible column: OK is still on")
        << QList<bool>{false, false, false, false, false}
        << QStringList{QStringLiteral("Cena"),     QStringLiteral("Číslo"),           QStringLiteral("Dodávka"),
                       QStringLiteral("Hmotnost"), QStringLiteral("Charakteristika"), QStringLiteral("MJ"),
                       QStringLiteral("Množství"), QStringLiteral("Název"),           QStringLiteral("Poznámka"),
                       QStringLiteral("Zkratka")}
        << QStringList{};
}

void TstFieldChooser::openState()
{
    QFETCH(QList<bool>, shown);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);
    std::deque<TFakeColumn> columns = ItemColumns();
    // Only visible columns are touched, and their places 0 to 4 index the list. Hidden columns
    // stay hidden.
    if (!shown.isEmpty())
        for (TFakeColumn& column : columns)
            if (column.Shown)
                column.Shown = shown[column.Place];
    TfrmZobrazitPole dialog;
    dialog.LoadColumns(Pointers(columns));
    dialog.show();
    QCOMPARE(Texts(dialog.LbOriginal()), left);
    QCOMPARE(Texts(dialog.LbSelected()), right);
    for (QListWidget* listBox : {dialog.LbOriginal(), dialog.LbSelected()})
        if (listBox->count() > 0)
            QCOMPARE(listBox->visualItemRect(listBox->item(0)).height(), 13);
    QVERIFY(SelectedRows(dialog.LbOriginal()).isEmpty());
    QVERIFY(SelectedRows(dialog.LbSelected()).isEmpty());
    QVERIFY(!dialog.BtnAdd()->isEnabled());
    QVERIFY(!dialog.BtnRemove()->isEnabled());
    QVERIFY(!dialog.BtnUp()->isEnabled());
    QVERIFY(!dialog.BtnDown()->isEnabled());
    QVERIFY(dialog.BtnOK()->isEnabled());
    QVERIFY(dialog.Button6()->isEnabled());
}

// Expected rules: Add is on when the left list has a selection, and Remove when the right one has.
// Up is on for a contiguous right block not starting at row 0, and Down for one not ending at the
// last row. OK is on whenever the right list is not empty.
void TstFieldChooser::buttonStates_data()
{
    QTest::addColumn<TActions>("actions");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("ok");

    // rows is captured by value because the TActions outlives this lambda call.
    auto right
        = [](QList<int> rows) { return TActions([rows](TfrmZobrazitPole& d) { Select(d.LbSelected(), rows); }); };
    QTest::newRow("nothing selected") << right({}) << false << false << false << false << true;
    QTest::newRow("first entry") << right({0}) << false << true << false << true << true;
    QTest::newRow("last entry") << right({4}) << false << true << true << false << true;
    QTest::newRow("middle entry") << right({2}) << false << true << true << true << true;
    // Rows 1 and 3 leave a gap, so neither move is allowed even though a single entry at either
    // row could move.
    QTest::newRow("gap between two entries") << right({1, 3}) << false << true << false << false << true;
    QTest::newRow("gap with the first entry") << right({0, 2}) << false << true << false << false << true;
    QTest::newRow("block in the middle") << right({1, 2, 3}) << false << true << true << true << true;
    QTest::newRow("block from the first entry") << right({0, 1}) << false << true << false << true << true;
    QTest::newRow("block to the last entry") << right({3, 4}) << false << true << true << false << true;
    QTest::newRow("whole right list") << right({0, 1, 2, 3, 4}) << false << true << false << false << true;
    QTest::newRow("entry on the left") << TActions([](TfrmZobrazitPole& d) { Select(d.LbOriginal(), {1}); }) << true
                                       << false << false << false << true;
    QTest::newRow("entries on both sides") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbOriginal(), {0, 3});
        Select(d.LbSelected(), {2});
    }) << true << true << true << true << true;
    // A Ctrl+click on row 2 deselects the row that the first click selected, which leaves nothing
    // selected.
    QTest::newRow("selection cleared again by Ctrl+click") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {2, 2});
    }) << false << false << false << false << true;
    // The Down arrow replaces the selection with row 1, a single middle entry, so both moves are
    // on.
    QTest::newRow("Down arrow from the first entry") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {0});
        QTest::keyClick(d.LbSelected(), Qt::Key_Down);
    }) << false << true << true << true << true;
    // Shift+End extends from row 1 to row 4, a block that touches the bottom.
    QTest::newRow("Shift+End from the second entry makes a block to the last") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {1});
        QTest::keyClick(d.LbSelected(), Qt::Key_End, Qt::ShiftModifier);
    }) << false << true << true << false << true;
    // Removed entries arrive selected in the left list, so Add turns on while the empty right list
    // turns OK off.
    QTest::newRow("right list emptied") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {0, 1, 2, 3, 4});
        QTest::mouseClick(d.BtnRemove(), Qt::LeftButton);
    }) << true << false << false << false
                                        << false;
    // Row 4 of the left list moves right. The left selection stays at row 4 of the shrunken list,
    // and the new right entry is selected alone.
    QTest::newRow("right list emptied, one entry added back") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {0, 1, 2, 3, 4});
        QTest::mouseClick(d.BtnRemove(), Qt::LeftButton);
        Select(d.LbOriginal(), {4});
        QTest::mouseClick(d.BtnAdd(), Qt::LeftButton);
    }) << true << true << false << false << true;
    // The added entry lands at row 5 of the right list and is selected, so only Up is allowed.
    QTest::newRow("one entry added to the end") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbOriginal(), {0});
        QTest::mouseClick(d.BtnAdd(), Qt::LeftButton);
    }) << true << true << true << false << true;
}

// CanMoveUp and CanMoveDown are compared as well as the buttons, so both must agree with the
// expected rule.
void TstFieldChooser::buttonStates()
{
    QFETCH(TActions, actions);
    QFETCH(bool, add);
    QFETCH(bool, remove);
    QFETCH(bool, up);
    QFETCH(bool, down);
    QFETCH(bool, ok);
    std::deque<TFakeColumn> columns = ItemColumns();
    TfrmZobrazitPole dialog;
    dialog.LoadColumns(Pointers(columns));
    dialog.show();
    actions(dialog);
    QCOMPARE(dialog.BtnAdd()->isEnabled(), add);
    QCOMPARE(dialog.BtnRemove()->isEnabled(), remove);
    QCOMPARE(dialog.BtnUp()->isEnabled(), up);
    QCOMPARE(dialog.CanMoveUp(), up);
    QCOMPARE(dialog.BtnDown()->isEnabled(), down);
    QCOMPARE(dialog.CanMoveDown(), down);
    QCOMPARE(dialog.BtnOK()->isEnabled(), ok);
}

// c, n, j, m and e stand for the Shown order Číslo, Název, MJ, Množství, Cena. The selection moves
// with the entries.
void TstFieldChooser::moves_data()
{
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("selected");

    const QString c = QStringLiteral("Číslo"), n = QStringLiteral("Název"), j = QStringLiteral("MJ"),
                  m = QStringLiteral("Množství"), e = QStringLiteral("Cena");
    QTest::newRow("one entry up") << QList<int>{2} << "Nahoru" << 1 << QStringList{c, j, n, m, e} << QList<int>{1};
    QTest::newRow("one entry down") << QList<int>{2} << "Dolů" << 1 << QStringList{c, n, m, j, e} << QList<int>{3};
    QTest::newRow("block up") << QList<int>{2, 3} << "Nahoru" << 1 << QStringList{c, j, m, n, e} << QList<int>{1, 2};
    QTest::newRow("block down") << QList<int>{1, 2} << "Dolů" << 1 << QStringList{c, m, n, j, e} << QList<int>{2, 3};
    // Rows {2,3} move up: after the first click they are {1,2} (c j m n e), after the second {0,1}
    // (j m c n e). The last two clicks change nothing.
    QTest::newRow("block up to the top; further clicks do nothing")
        << QList<int>{2, 3} << "Nahoru" << 4 << QStringList{j, m, c, n, e} << QList<int>{0, 1};
    // Rows {0,1,2} move down: after one click they are {1,2,3} (m c n j e), after two {2,3,4} (m e
    // c n j). The third click changes nothing.
    QTest::newRow("block down to the bottom; further clicks do nothing")
        << QList<int>{0, 1, 2} << "Dolů" << 3 << QStringList{m, e, c, n, j} << QList<int>{2, 3, 4};
    // Cena moves up twice: c n j m e, then c n j e m, then c n e j m.
    QTest::newRow("last entry up twice") << QList<int>{4} << "Nahoru" << 2 << QStringList{c, n, e, j, m}
                                         << QList<int>{2};
    QTest::newRow("gap does not move up") << QList<int>{1, 3} << "Nahoru" << 1 << Shown << QList<int>{1, 3};
    QTest::newRow("gap does not move down") << QList<int>{1, 3} << "Dolů" << 1 << Shown << QList<int>{1, 3};
    QTest::newRow("first entry does not move up") << QList<int>{0} << "Nahoru" << 1 << Shown << QList<int>{0};
    QTest::newRow("last entry does not move down") << QList<int>{4} << "Dolů" << 1 << Shown << QList<int>{4};
}

void TstFieldChooser::moves()
{
    QFETCH(QList<int>, selection);
    QFETCH(QString, button);
    QFETCH(int, clicks);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, selected);
    std::deque<TFakeColumn> columns = ItemColumns();
    TfrmZobrazitPole dialog;
    dialog.LoadColumns(Pointers(columns));
    dialog.show();
    Select(dialog.LbSelected(), selection);
    // The button is picked by its text, and the comparison below fails if the text on the button
    // differs.
    QPushButton* pressed = button == QLatin1String("Nahoru") ? dialog.BtnUp() : dialog.BtnDown();
    QCOMPARE(pressed->text(), button);
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(Texts(dialog.LbSelected()), order);
    QCOMPARE(SelectedRows(dialog.LbSelected()), selected);
    // Every entry still carries its own column.
    for (int i = 0; i < dialog.LbSelected()->count(); ++i) {
        const QListWidgetItem* item = dialog.LbSelected()->item(i);
        // Each item's Qt::UserRole data holds its column pointer, which must travel with the text
        // when entries are reordered.
        QCOMPARE(item->data(Qt::UserRole).value<TTreeListColumn*>()->CaptionText(), item->text());
    }
    QCOMPARE(dialog.BtnUp()->isEnabled(), dialog.CanMoveUp());
    QCOMPARE(dialog.BtnDown()->isEnabled(), dialog.CanMoveDown());
    // Moving entries within the right list must not touch the left list.
    QCOMPARE(Texts(dialog.LbOriginal()), Hidden);
}

// Rules: removed entries go to their Czech alphabetical place on the left and are selected there.
// The right selection moves to the index of the first removed row, clamped to the last row. Added
// entries are appended on the right in left-list order and selected, and the left selection goes
// to the first added row's index, clamped. Each move clears the selection of the list it moves
// into.
void TstFieldChooser::moveBetweenLists_data()
{
    QTest::addColumn<QList<int>>("leftSelection");
    QTest::addColumn<QList<int>>("rightSelection");
    QTest::addColumn<QString>("action"); // a button's text, or "double click" on the one selected entry
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QList<int>>("leftSelected");
    QTest::addColumn<QStringList>("right");
    QTest::addColumn<QList<int>>("rightSelected");

    const QString c = QStringLiteral("Číslo"), n = QStringLiteral("Název"), j = QStringLiteral("MJ"),
                  m = QStringLiteral("Množství"), e = QStringLiteral("Cena");
    const QString d = QStringLiteral("Dodávka"), h = QStringLiteral("Hmotnost"), ch = QStringLiteral("Charakteristika"),
                  p = QStringLiteral("Poznámka"), z = QStringLiteral("Zkratka");
    // Removing Název (right row 1) puts it at left row 3, between Charakteristika and Poznámka.
    // The right list becomes c j m e with MJ at row 1 selected.
    QTest::newRow("removed entry takes its alphabetical place")
        << QList<int>{} << QList<int>{1} << "<- Odebrat" << QStringList{d, h, ch, n, p, z} << QList<int>{3}
        << QStringList{c, j, m, e} << QList<int>{1};
    // Číslo sorts first because Czech puts Č after C but before D. MJ falls between
    // Charakteristika and Poznámka.
    QTest::newRow("removed entries with Czech letters take their places")
        << QList<int>{} << QList<int>{0, 2} << "<- Odebrat" << QStringList{c, d, h, ch, j, p, z} << QList<int>{0, 4}
        << QStringList{n, m, e} << QList<int>{0};
    QTest::newRow("removing the last entry selects the new last one")
        << QList<int>{} << QList<int>{4} << "<- Odebrat" << QStringList{e, d, h, ch, p, z} << QList<int>{0}
        << QStringList{c, n, j, m} << QList<int>{3};
    // Rows are clicked as 2 then 1, yet Hmotnost comes before Charakteristika on the right because
    // the left-list order decides. The left list keeps row 1 selected.
    QTest::newRow("added entries are appended in the left list's order")
        << QList<int>{2, 1} << QList<int>{} << "Přidat ->" << QStringList{d, p, z} << QList<int>{1}
        << QStringList{c, n, j, m, e, h, ch} << QList<int>{5, 6};
    QTest::newRow("adding the last left entry selects the new last one")
        << QList<int>{4} << QList<int>{} << "Přidat ->" << QStringList{d, h, ch, p} << QList<int>{3}
        << QStringList{c, n, j, m, e, z} << QList<int>{5};
    QTest::newRow("an add drops the right list's selection")
        << QList<int>{0} << QList<int>{1, 2} << "Přidat ->" << QStringList{h, ch, p, z} << QList<int>{0}
        << QStringList{c, n, j, m, e, d} << QList<int>{5};
    QTest::newRow("a remove drops the left list's selection")
        << QList<int>{0, 1} << QList<int>{3} << "<- Odebrat" << QStringList{d, h, ch, m, p, z} << QList<int>{3}
        << QStringList{c, n, j, e} << QList<int>{3};
    QTest::newRow("double click on the left adds")
        << QList<int>{3} << QList<int>{} << "double click" << QStringList{d, h, ch, z} << QList<int>{3}
        << QStringList{c, n, j, m, e, p} << QList<int>{5};
    QTest::newRow("double click on the right removes")
        << QList<int>{} << QList<int>{1} << "double click" << QStringList{d, h, ch, n, p, z} << QList<int>{3}
        << QStringList{c, j, m, e} << QList<int>{1};
    // Add is disabled with nothing selected, and click() on a disabled button does nothing.
    QTest::newRow("Přidat with nothing selected does nothing")
        << QList<int>{} << QList<int>{} << "Přidat ->" << Hidden << QList<int>{} << Shown << QList<int>{};
}

void TstFieldChooser::moveBetweenLists()
{
    QFETCH(QList<int>, leftSelection);
    QFETCH(QList<int>, rightSelection);
    QFETCH(QString, action);
    QFETCH(QStringList, left);
    QFETCH(QList<int>, leftSelected);
    QFETCH(QStringList, right);
    QFETCH(QList<int>, rightSelected);
    std::deque<TFakeColumn> columns = ItemColumns();
    TfrmZobrazitPole dialog;
    dialog.LoadColumns(Pointers(columns));
    dialog.show();
    // The double-click path uses only the first row of whichever selection is given.
    if (action == QLatin1String("double click")) {
        if (!leftSelection.isEmpty())
            DoubleClick(dialog.LbOriginal(), leftSelection[0]);
        else
            DoubleClick(dialog.LbSelected(), rightSelection[0]);
    } else {
        Select(dialog.LbOriginal(), leftSelection);
        Select(dialog.LbSelected(), rightSelection);
        QPushButton* button = action == dialog.BtnAdd()->text() ? dialog.BtnAdd() : dialog.BtnRemove();
        QCOMPARE(button->text(), action);
        // Clicking a disabled button does nothing, as an enabled one would with nothing selected.
        button->click();
    }
    QCOMPARE(Texts(dialog.LbOriginal()), left);
    QCOMPARE(SelectedRows(dialog.LbOriginal()), leftSelected);
    QCOMPARE(Texts(dialog.LbSelected()), right);
    QCOMPARE(SelectedRows(dialog.LbSelected()), rightSelected);
    // Add and Remove must follow whether their own list has a selection after the move.
    QCOMPARE(dialog.BtnAdd()->isEnabled(), !leftSelected.isEmpty());
    QCOMPARE(dialog.BtnRemove()->isEnabled(), !rightSelected.isEmpty());
}

// An empty TActions means no changes, and okApplies skips calling it. The hidden list is in
// State's code-point order.
void TstFieldChooser::okApplies_data()
{
    QTest::addColumn<TActions>("actions");
    QTest::addColumn<QStringList>("state");

    const QStringList hidden{QStringLiteral("-Charakteristika"), QStringLiteral("-Dodávka"),
                             QStringLiteral("-Hmotnost"), QStringLiteral("-Poznámka"), QStringLiteral("-Zkratka")};
    QTest::newRow("nothing changed") << TActions() << Shown + hidden;
    // Rows {0,1} move down twice: c n j m e, then j c n m e, then j m c n e.
    QTest::newRow("block moved down") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {0, 1});
        QTest::mouseClick(d.BtnDown(), Qt::LeftButton);
        QTest::mouseClick(d.BtnDown(), Qt::LeftButton);
    })
                                      << QStringList{QStringLiteral("MJ"), QStringLiteral("Množství"),
                                                     QStringLiteral("Číslo"), QStringLiteral("Název"),
                                                     QStringLiteral("Cena")}
            + hidden;
    QTest::newRow("column removed") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {1});
        QTest::mouseClick(d.BtnRemove(), Qt::LeftButton);
    })
                                    << QStringList{QStringLiteral("Číslo"),
                                                   QStringLiteral("MJ"),
                                                   QStringLiteral("Množství"),
                                                   QStringLiteral("Cena"),
                                                   QStringLiteral("-Charakteristika"),
                                                   QStringLiteral("-Dodávka"),
                                                   QStringLiteral("-Hmotnost"),
                                                   QStringLiteral("-Název"),
                                                   QStringLiteral("-Poznámka"),
                                                   QStringLiteral("-Zkratka")};
    // Dodávka and Zkratka are appended as rows 5 and 6. Zkratka then moves up past Dodávka.
    QTest::newRow("columns added, one moved up among them") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbOriginal(), {0, 4});
        QTest::mouseClick(d.BtnAdd(), Qt::LeftButton);
        Select(d.LbSelected(), {6});
        QTest::mouseClick(d.BtnUp(), Qt::LeftButton);
    }) << QStringList{QStringLiteral("Číslo"),     QStringLiteral("Název"),
                      QStringLiteral("MJ"),        QStringLiteral("Množství"),
                      QStringLiteral("Cena"),      QStringLiteral("Zkratka"),
                      QStringLiteral("Dodávka"),   QStringLiteral("-Charakteristika"),
                      QStringLiteral("-Hmotnost"), QStringLiteral("-Poznámka")};
    // After removing all five, the left list holds all ten columns in Czech order, so row 7 is
    // Název. Enter triggers the default OK button, which is enabled again once the right list has
    // an entry.
    QTest::newRow("all removed, one added back, Enter") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {0, 1, 2, 3, 4});
        QTest::mouseClick(d.BtnRemove(), Qt::LeftButton);
        Select(d.LbOriginal(), {7}); // Název
        QTest::mouseClick(d.BtnAdd(), Qt::LeftButton);
        QTest::keyClick(d.LbSelected(), Qt::Key_Return);
    }) << QStringList{QStringLiteral("Název"),     QStringLiteral("-Cena"),     QStringLiteral("-Charakteristika"),
                      QStringLiteral("-Dodávka"),  QStringLiteral("-Hmotnost"), QStringLiteral("-MJ"),
                      QStringLiteral("-Množství"), QStringLiteral("-Poznámka"), QStringLiteral("-Zkratka"),
                      QStringLiteral("-Číslo")};
}

void TstFieldChooser::okApplies()
{
    QFETCH(TActions, actions);
    QFETCH(QStringList, state);
    std::deque<TFakeColumn> columns = ItemColumns();
    ShowDriven(Pointers(columns), [&actions](TfrmZobrazitPole& dialog) {
        if (actions)
            actions(dialog);
        // Enter may already have accepted and hidden the dialog, so OK is clicked only while the
        // dialog is still visible.
        if (dialog.isVisible())
            QTest::mouseClick(dialog.BtnOK(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    });
    // State is read after ShowFieldChooser returns, so it shows what the dialog wrote back through
    // SetVisible and SetColIndex.
    QCOMPARE(State(columns), state);
}

void TstFieldChooser::cancelChangesNothing_data()
{
    QTest::addColumn<TActions>("close");
    QTest::newRow("Storno") << TActions([](TfrmZobrazitPole& d) { QTest::mouseClick(d.Button6(), Qt::LeftButton); });
    QTest::newRow("Escape") << TActions([](TfrmZobrazitPole& d) { QTest::keyClick(d.LbSelected(), Qt::Key_Escape); });
    QTest::newRow("closing the window") << TActions([](TfrmZobrazitPole& d) { d.close(); });
    // With the right list emptied, OK is disabled, so Enter must not accept. The dialog stays open
    // until it is closed.
    QTest::newRow("Enter while OK is off") << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), AllRows(d.LbSelected()));
        QTest::mouseClick(d.BtnRemove(), Qt::LeftButton);
        QVERIFY(!d.BtnOK()->isEnabled());
        QTest::keyClick(d.LbSelected(), Qt::Key_Return);
        QVERIFY(d.isVisible());
        d.close();
    });
}

void TstFieldChooser::cancelChangesNothing()
{
    QFETCH(TActions, close);
    std::deque<TFakeColumn> columns = ItemColumns();
    // Captured before the dialog runs, to prove that nothing leaked into the columns without OK.
    const QStringList before = State(columns);
    ShowDriven(Pointers(columns), [&close](TfrmZobrazitPole& dialog) {
        // Changes of every kind, then the dialog is left without OK.
        Select(dialog.LbSelected(), {3, 4});
        QTest::mouseClick(dialog.BtnUp(), Qt::LeftButton);
        Select(dialog.LbSelected(), {4});
        QTest::mouseClick(dialog.BtnRemove(), Qt::LeftButton);
        Select(dialog.LbOriginal(), {0, 1});
        QTest::mouseClick(dialog.BtnAdd(), Qt::LeftButton);
        close(dialog);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    });
    QCOMPARE(State(columns), before);
}

void TstFieldChooser::releasedWhenDone()
{
    std::deque<TFakeColumn> columns = ItemColumns();
    // A QPointer clears itself when the dialog is deleted, which lets the test see the deletion.
    QPointer<QDialog> shown;
    ShowDriven(Pointers(columns), [&shown](TfrmZobrazitPole& dialog) {
        shown = &dialog;
        // Without a parent, nothing else would delete the dialog, so ShowFieldChooser must release
        // it.
        QVERIFY(!dialog.parent());
        dialog.reject();
    });
    // The dialog still exists right after ShowFieldChooser returns. Processing the DeferredDelete
    // events must then destroy it.
    QVERIFY(shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shown);
}

namespace {

/// A tree view with the item columns as its model's header.
struct TTreeFixture {
    // Zero rows and six columns: only the header sections matter here.
    TTreeFixture()
        : Model(0, 6)
    {
        Model.setHorizontalHeaderLabels({QStringLiteral("Číslo"), QStringLiteral("Název"), QStringLiteral("MJ"),
                                         QStringLiteral("Množství"), QStringLiteral("Cena"),
                                         QStringLiteral("Zkratka")});
        View.setModel(&Model);
    }

    /// "caption" of the visible sections in visual order.
    QStringList Visible() const
    {
        // Walks visual positions and maps each to its logical section, so the captions come out in
        // on-screen order with hidden sections skipped.
        const QHeaderView* header = View.header();
        QStringList captions;
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (!header->isSectionHidden(logical))
                captions.append(Model.headerData(logical, Qt::Horizontal).toString());
        }
        return captions;
    }

    // Model is declared before View, so the view is destroyed first, before the model it shows.
    QStandardItemModel Model;
    QTreeView View;
};

} // namespace

void TstFieldChooser::headerColumn_data()
{
    QTest::addColumn<QList<int>>("hidden"); // logical sections
    QTest::addColumn<TSectionMoves>("sectionMoves");
    // A section's ColIndex counts the visible sections before it in visual order. A hidden section
    // gets the same count as the next visible one.
    QTest::addColumn<QList<int>>("places"); // ColIndex of every logical section
    QTest::addColumn<int>("moved"); // logical section given a new place
    QTest::addColumn<int>("place");
    QTest::addColumn<QStringList>("visible");

    using M = TSectionMoves;
    QTest::newRow("all shown, last to the front") << QList<int>{} << M{} << QList<int>{0, 1, 2, 3, 4, 5} << 5 << 0
                                                  << QStringList{"Zkratka", "Číslo", "Název", "MJ", "Množství", "Cena"};
    QTest::newRow("all shown, first to the end") << QList<int>{} << M{} << QList<int>{0, 1, 2, 3, 4, 5} << 0 << 5
                                                 << QStringList{"Název", "MJ", "Množství", "Cena", "Zkratka", "Číslo"};
    // Hiding sections 1 and 3 gives places 0,1,1,2,2,3. Moving Cena (logical 4) to place 1 gives
    // Číslo Cena MJ Zkratka.
    QTest::newRow("hidden sections are not counted") << QList<int>{1, 3} << M{} << QList<int>{0, 1, 1, 2, 2, 3} << 4
                                                     << 1 << QStringList{"Číslo", "Cena", "MJ", "Zkratka"};
    // Visual moves {4,0} then {5,2} give visual order 4,0,5,1,2,3. Each logical section's place is
    // its position in that order, for example logical 2 at 4.
    QTest::newRow("moved sections count in visual order")
        << QList<int>{} << M{{4, 0}, {5, 2}} << QList<int>{1, 3, 4, 5, 0, 2} << 2 << 0
        << QStringList{"MJ", "Cena", "Číslo", "Zkratka", "Název", "Množství"};
    // Place 9 is past the four visible ranks, so Číslo goes last and reads back ColIndex 4.
    QTest::newRow("past the end goes last") << QList<int>{2} << M{} << QList<int>{0, 1, 2, 2, 3, 4} << 0 << 9
                                            << QStringList{"Název", "Množství", "Cena", "Zkratka", "Číslo"};
    // Množství is already at place 2 with Číslo hidden, so nothing moves.
    QTest::newRow("place kept") << QList<int>{0} << M{} << QList<int>{0, 0, 1, 2, 3, 4} << 3 << 2
                                << QStringList{"Název", "MJ", "Množství", "Cena", "Zkratka"};
}

void TstFieldChooser::headerColumn()
{
    QFETCH(QList<int>, hidden);
    QFETCH(TSectionMoves, sectionMoves);
    QFETCH(QList<int>, places);
    QFETCH(int, moved);
    QFETCH(int, place);
    QFETCH(QStringList, visible);
    TTreeFixture tree;
    QHeaderView* header = tree.View.header();
    for (int logical : hidden)
        tree.View.setColumnHidden(logical, true);
    for (const auto& [from, to] : sectionMoves)
        header->moveSection(from, to);

    // Columns returns one adapter per logical section, hidden ones included, indexed by logical
    // number.
    QList<THeaderColumn> columns = THeaderColumn::Columns(header);
    QCOMPARE(columns.size(), 6);
    for (int logical = 0; logical < columns.size(); ++logical) {
        QCOMPARE(columns[logical].LogicalIndex(), logical);
        QCOMPARE(columns[logical].CaptionText(), tree.Model.headerData(logical, Qt::Horizontal).toString());
        QCOMPARE(columns[logical].Visible(), !hidden.contains(logical));
        QCOMPARE(columns[logical].ColIndex(), places[logical]);
    }
    columns[moved].SetColIndex(place);
    QCOMPARE(tree.Visible(), visible);
    // The read-back place is the requested one clamped to the last visible rank: for place 9 with
    // five visible sections, min(9, 4) is 4.
    QCOMPARE(columns[moved].ColIndex(), std::min(place, int(visible.size()) - 1));
}

void TstFieldChooser::chooserOnTreeView_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<TActions>("actions");
    QTest::addColumn<QStringList>("visible");

    // MJ (logical 2) is hidden, so the right list is Číslo Název Množství Cena Zkratka. Moving
    // rows {0,1} down puts Množství first, around the hidden section.
    QTest::newRow("block moved over a hidden section") << QList<int>{2} << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {0, 1});
        QTest::mouseClick(d.BtnDown(), Qt::LeftButton);
    }) << QStringList{"Množství", "Číslo", "Název", "Cena", "Zkratka"};
    // With Číslo and MJ hidden, the left list starts with Číslo. Adding it shows the section after
    // all visible ones.
    QTest::newRow("hidden section shown at the end") << QList<int>{0, 2} << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbOriginal(), {0}); // Číslo
        QTest::mouseClick(d.BtnAdd(), Qt::LeftButton);
    }) << QStringList{"Název", "Množství", "Cena", "Zkratka", "Číslo"};
    // Název is removed, leaving c j m e z. Zkratka at row 4 then moves up four times to the front.
    QTest::newRow("one hidden, the last moved to the front") << QList<int>{} << TActions([](TfrmZobrazitPole& d) {
        Select(d.LbSelected(), {1});
        QTest::mouseClick(d.BtnRemove(), Qt::LeftButton);
        Select(d.LbSelected(), {4});
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(d.BtnUp(), Qt::LeftButton);
    }) << QStringList{"Zkratka", "Číslo", "MJ", "Množství", "Cena"};
}

void TstFieldChooser::chooserOnTreeView()
{
    QFETCH(QList<int>, hidden);
    QFETCH(TActions, actions);
    QFETCH(QStringList, visible);
    TTreeFixture tree;
    for (int logical : hidden)
        tree.View.setColumnHidden(logical, true);
    // The pointers address elements of columns, which must stay unchanged until the dialog has
    // applied its result.
    QList<THeaderColumn> columns = THeaderColumn::Columns(tree.View.header());
    QList<TTreeListColumn*> pointers;
    for (THeaderColumn& column : columns)
        pointers.append(&column);

    ShowDriven(pointers, [&actions](TfrmZobrazitPole& dialog) {
        actions(dialog);
        QTest::mouseClick(dialog.BtnOK(), Qt::LeftButton);
    });
    QCOMPARE(tree.Visible(), visible);
    // Each visible caption's adapter must report its on-screen rank as ColIndex.
    for (int i = 0; i < visible.size(); ++i) {
        const auto found = std::find_if(columns.cbegin(), columns.cend(),
                                        [&](const THeaderColumn& c) { return c.CaptionText() == visible[i]; });
        QCOMPARE(found->ColIndex(), i);
    }
}

// Expands to the test program's main function, which runs the TstFieldChooser slots.
KALKULA_GUI_TEST_MAIN(TstFieldChooser)
#include "tst_fieldchooser.moc"
