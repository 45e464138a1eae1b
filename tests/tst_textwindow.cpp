/*
 * Tests the window that shows a list of lines as read-only text. It checks the caption, size,
 * centring and layout, how the layout follows a resize, and the text built from the lines. It also
 * checks that keys cannot edit the text, the copy and select-all commands and their context menu,
 * every way to close the window, and that the window is deleted both after a close and after an
 * exception. Tests of the modal path call ShowDriven, which runs the actions through a
 * TRecordingDialogService callback on the shown window. The other tests build a TFrmPrgOutput
 * directly, fill it with SetLines and show it.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "treelist/TFrmPrgOutput.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace {

using TWindowActions = std::function<void(TFrmPrgOutput&)>;

/// Runs ShowTextWindow with a modal run that does the actions instead of a user.
void ShowDriven(const QString& caption, const QStringList& lines, const TWindowActions& actions)
{
    // The service lives only for this one call, so the lambda can capture actions by reference.
    // OnDialog receives the window that ShowTextWindow builds.
    TRecordingDialogService dialogs;
    dialogs.OnDialog = [&actions](QDialog& window) {
        // The window is shown before the actions run, so that checks of geometry, focus,
        // visibility and popups see a mapped window.
        window.show();
        // The cast depends on ShowTextWindow passing a TFrmPrgOutput as the dialog.
        actions(static_cast<TFrmPrgOutput&>(window));
        // The return value reports whether the run was accepted, so reject(), Escape or Zavřít all
        // give false.
        return window.result() == QDialog::Accepted;
    };
    ShowTextWindow(caption, lines);
}

// Eight lines with one empty line and Czech letters. Most tests use them as the window text, and
// joined with '\n' they are the expected full text.
const QStringList Definition{QStringLiteral("[Views.TFrmMain.Tree]"),
                             QStringLiteral("XXX=Název pohledu XXX"),
                             QString(),
                             QStringLiteral("[Views.TFrmMain.Tree.XXX]"),
                             QStringLiteral("ColumnAutoWidth=1"),
                             QStringLiteral("InitialSortField="),
                             QStringLiteral("InitialSortDesc=0"),
                             QStringLiteral("Fields=Cislo;Nazev")};

// QTextCursor::selectedText gives each paragraph break as U+2029. Replacing it with '\n' lets
// selections be compared with '\n'-joined strings: "pohledu XXX", an empty line and "[Views" come
// back as "pohledu XXX\n\n[Views".
QString SelectedText(const QPlainTextEdit* edit)
{
    return edit->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

} // namespace

class TstTextWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captionAndSize();
    void buttonFollowsTheRightEdge();
    void lines_data();
    void lines();
    void readOnly_data();
    void readOnly();
    void commands_data();
    void commands();
    void contextMenu();
    void closes_data();
    void closes();
    void released_data();
    void released();
};

void TstTextWindow::captionAndSize()
{
    ShowDriven(QStringLiteral("Definice pohledu"), Definition, [](TFrmPrgOutput& window) {
        QCOMPARE(window.windowTitle(), QStringLiteral("Definice pohledu"));
        // The text area takes 400 px and the button panel takes 35 px, so the outer size is
        // 576×435. The centre is allowed to be 1 px off because odd halves round.
        QCOMPARE(window.size(), QSize(576, 435));
        const QRect screen = window.screen()->availableGeometry();
        QVERIFY(qAbs(window.geometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(window.geometry().center().y() - screen.center().y()) <= 1);
        QVERIFY(window.minimumSize() != window.maximumSize()); // resizable
        QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowSystemMenuHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!window.parent());
        QCOMPARE(window.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(window.font().pointSize(), 8);

        QCOMPARE(window.MemText()->objectName(), QStringLiteral("memText"));
        QCOMPARE(window.MemText()->geometry(), QRect(0, 0, 576, 400));
        QCOMPARE(window.MemText()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(window.MemText()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(window.MemText()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(window.PnlButton()->objectName(), QStringLiteral("pnlButton"));
        QCOMPARE(window.PnlButton()->geometry(), QRect(0, 400, 576, 35));
        QCOMPARE(window.BtnClose()->objectName(), QStringLiteral("btnClose"));
        QCOMPARE(window.BtnClose()->text(), QStringLiteral("Zavřít"));
        // The button spans x = 500 to 574, which leaves one pixel to the right edge at 576.
        QCOMPARE(window.BtnClose()->geometry(), QRect(500, 6, 75, 25));
        QVERIFY(window.BtnClose()->isDefault());
        QCOMPARE(window.focusWidget(), window.MemText());
        // reject() ends the driven run, so that ShowDriven returns.
        window.reject();
    });
}

void TstTextWindow::buttonFollowsTheRightEdge()
{
    TFrmPrgOutput window;
    window.show();
    // At 800×500 the text area keeps the bottom 35 px free (500 − 35 = 465). The button keeps its
    // 76 px offset from the right edge (800 − 76 = 724, as 576 − 76 = 500).
    window.resize(800, 500);
    QCOMPARE(window.MemText()->geometry(), QRect(0, 0, 800, 465));
    QCOMPARE(window.PnlButton()->geometry(), QRect(0, 465, 800, 35));
    QCOMPARE(window.BtnClose()->geometry(), QRect(724, 6, 75, 25));
}

void TstTextWindow::lines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty list shows an empty window") << QStringList{} << QString();
    QTest::newRow("one line") << QStringList{QStringLiteral("Fields=Cislo;Nazev")} << "Fields=Cislo;Nazev";
    // One empty line shows the same as an empty list, so the text is the lines joined by '\n' with
    // no trailing newline.
    QTest::newRow("one empty line") << QStringList{QString()} << QString();
    QTest::newRow("view definition with an empty line and Czech letters")
        << Definition
        << "[Views.TFrmMain.Tree]\nXXX=Název pohledu XXX\n\n[Views.TFrmMain.Tree.XXX]\nColumnAutoWidth=1\n"
           "InitialSortField=\nInitialSortDesc=0\nFields=Cislo;Nazev";
}

void TstTextWindow::lines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    // This copy is kept to prove afterwards that showing the window left the caller's list
    // untouched.
    const QStringList given = lines;
    QString shown;
    ShowDriven(QStringLiteral("Definice pohledu"), lines, [&shown](TFrmPrgOutput& window) {
        shown = window.MemText()->toPlainText();
        // Clicking Zavřít ends the run after the text has been read.
        QTest::mouseClick(window.BtnClose(), Qt::LeftButton);
    });
    QCOMPARE(shown, text);
    QCOMPARE(lines, given);
}

void TstTextWindow::readOnly_data()
{
    QTest::addColumn<TWindowActions>("keys");
    // Each row tries another way to change the text: typing, deleting at both ends, cutting, and
    // pasting.
    QTest::newRow("typing") << TWindowActions([](TFrmPrgOutput& w) { QTest::keyClicks(w.MemText(), "abc"); });
    QTest::newRow("Backspace and Delete") << TWindowActions([](TFrmPrgOutput& w) {
        QTest::keyClick(w.MemText(), Qt::Key_End);
        QTest::keyClick(w.MemText(), Qt::Key_Backspace);
        QTest::keyClick(w.MemText(), Qt::Key_Home);
        QTest::keyClick(w.MemText(), Qt::Key_Delete);
    });
    QTest::newRow("Ctrl+X on a selection") << TWindowActions([](TFrmPrgOutput& w) {
        w.MemText()->selectAll();
        QTest::keyClick(w.MemText(), Qt::Key_X, Qt::ControlModifier);
    });
    QTest::newRow("Ctrl+V") << TWindowActions([](TFrmPrgOutput& w) {
        // The clipboard gets a known text first, so an allowed paste would visibly change the
        // content.
        QGuiApplication::clipboard()->setText(QStringLiteral("vloženo"));
        QTest::keyClick(w.MemText(), Qt::Key_V, Qt::ControlModifier);
    });
}

void TstTextWindow::readOnly()
{
    QFETCH(TWindowActions, keys);
    TFrmPrgOutput window;
    window.SetLines(Definition);
    window.show();
    const QString before = window.MemText()->toPlainText();
    keys(window);
    QVERIFY(window.MemText()->isReadOnly());
    // The text must be the same as before every key sequence, and the window must stay open, since
    // none of these keys closes it.
    QCOMPARE(window.MemText()->toPlainText(), before);
    QVERIFY(window.isVisible());
}

void TstTextWindow::commands_data()
{
    QTest::addColumn<TWindowActions>("command");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("selected");

    // This is the clipboard text that commands() sets beforehand. Rows that expect it prove that
    // select-all copies nothing.
    const QString before = QStringLiteral("předtím");
    const QString excerpt = QStringLiteral("pohledu XXX\n\n[Views");
    // After select-all, SelectedText returns all lines joined by '\n', which equals this string.
    const QString all = Definition.join(u'\n');
    QTest::newRow("Ctrl+C copies the selection")
        << TWindowActions([](TFrmPrgOutput& w) { QTest::keyClick(w.MemText(), Qt::Key_C, Qt::ControlModifier); })
        << excerpt << excerpt;
    QTest::newRow("Kopírovat copies the selection")
        << TWindowActions([](TFrmPrgOutput& w) { w.MnuCopy()->trigger(); }) << excerpt << excerpt;
    QTest::newRow("Ctrl+A selects everything")
        << TWindowActions([](TFrmPrgOutput& w) { QTest::keyClick(w.MemText(), Qt::Key_A, Qt::ControlModifier); })
        << before << all;
    QTest::newRow("Vybrat vše selects everything")
        << TWindowActions([](TFrmPrgOutput& w) { w.PopSelectAll()->trigger(); }) << before << all;
    QTest::newRow("Ctrl+A, then Ctrl+C copies everything") << TWindowActions([](TFrmPrgOutput& w) {
        QTest::keyClick(w.MemText(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.MemText(), Qt::Key_C, Qt::ControlModifier);
    }) << all << all;
}

void TstTextWindow::commands()
{
    QFETCH(TWindowActions, command);
    QFETCH(QString, clipboard);
    QFETCH(QString, selected);
    // The clipboard starts from a known value, so the test can tell a copy apart from leftover
    // clipboard content.
    QGuiApplication::clipboard()->setText(QStringLiteral("předtím"));
    TFrmPrgOutput window;
    window.SetLines(Definition);
    window.show();
    // "pohledu XXX" to "[Views" of the next paragraph but one.
    const QString text = window.MemText()->toPlainText();
    QTextCursor cursor = window.MemText()->textCursor();
    // toPlainText counts each block break as one character, just as cursor positions do, so an
    // offset into text is also a cursor position.
    const int start = int(text.indexOf(QStringLiteral("pohledu")));
    cursor.setPosition(start);
    // The anchor stays at start and the cursor moves 19 characters on: 7 + 1 + 3 for "pohledu
    // XXX", 2 breaks, and 6 for "[Views".
    cursor.setPosition(start + int(QStringLiteral("pohledu XXX\n\n[Views").size()), QTextCursor::KeepAnchor);
    window.MemText()->setTextCursor(cursor);

    command(window);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(SelectedText(window.MemText()), selected);
    // Copy and select-all must leave the window open.
    QVERIFY(window.isVisible());
}

void TstTextWindow::contextMenu()
{
    TFrmPrgOutput window;
    window.SetLines(Definition);
    window.show();
    QMenu* pop = window.Pop();
    QCOMPARE(pop->objectName(), QStringLiteral("pop"));
    const QList<QAction*> entries = pop->actions();
    // The menu holds exactly the copy entry and then the select-all entry, in that order, and both
    // are the window's own actions.
    QCOMPARE(entries, (QList<QAction*>{window.MnuCopy(), window.PopSelectAll()}));
    QCOMPARE(entries[0]->objectName(), QStringLiteral("mnuCopy"));
    QCOMPARE(entries[0]->text(), QStringLiteral("Kopírovat"));
    QCOMPARE(entries[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(entries[1]->objectName(), QStringLiteral("popSelectAll"));
    QCOMPARE(entries[1]->text(), QStringLiteral("Vybrat vše"));
    QCOMPARE(entries[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));

    // A right click on the text opens this menu, not the editor's own.
    QWidget* viewport = window.MemText()->viewport();
    // The event carries the same point twice, once in viewport coordinates and once mapped to
    // global, as a real right click would.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), viewport->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(viewport, &click);
    QVERIFY(pop->isVisible());
    // The menu must pop up at the global position of the click.
    QCOMPARE(pop->pos(), viewport->mapToGlobal(QPoint(20, 20)));
    // The menu is hidden so that it does not stay open after the test.
    pop->hide();
}

void TstTextWindow::closes_data()
{
    QTest::addColumn<TWindowActions>("close");
    // Return is pressed in the read-only text, not on the button, so it must still close the
    // window.
    QTest::newRow("Enter") << TWindowActions([](TFrmPrgOutput& w) { QTest::keyClick(w.MemText(), Qt::Key_Return); });
    QTest::newRow("Enter on the keypad") << TWindowActions(
        [](TFrmPrgOutput& w) { QTest::keyClick(w.MemText(), Qt::Key_Enter, Qt::KeypadModifier); });
    // Escape is the standard QDialog key for reject.
    QTest::newRow("Escape") << TWindowActions([](TFrmPrgOutput& w) { QTest::keyClick(w.MemText(), Qt::Key_Escape); });
    QTest::newRow("Zavřít") << TWindowActions(
        [](TFrmPrgOutput& w) { QTest::mouseClick(w.BtnClose(), Qt::LeftButton); });
    // Return is also tested with the focus on the default button itself.
    QTest::newRow("Enter on Zavřít") << TWindowActions(
        [](TFrmPrgOutput& w) { QTest::keyClick(w.BtnClose(), Qt::Key_Return); });
}

void TstTextWindow::closes()
{
    QFETCH(TWindowActions, close);
    TFrmPrgOutput window;
    window.SetLines(Definition);
    window.show();
    window.setResult(QDialog::Accepted); // so that only a close sets Cancel
    close(window);
    QVERIFY(!window.isVisible());
    // Every way out leaves the result Rejected, so Zavřít acts as a cancel and never as an accept.
    QCOMPARE(window.result(), int(QDialog::Rejected));
}

void TstTextWindow::released_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("closed") << false;
    QTest::newRow("an error while shown") << true;
}

void TstTextWindow::released()
{
    QFETCH(bool, fails);
    // The QPointer turns null once the dialog is destroyed, which lets the test watch the deletion
    // without owning the window.
    QPointer<QDialog> shown;
    bool thrown = false;
    try {
        ShowDriven(QStringLiteral("Definice pohledu"), Definition, [&shown, fails](TFrmPrgOutput& window) {
            shown = &window;
            // The exception leaves the modal run and ShowTextWindow, and is caught below.
            if (fails)
                throw std::runtime_error("chyba");
            window.reject();
        });
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QCOMPARE(thrown, fails);
    // The window still exists at this point, so its deletion is deferred even when the exception
    // unwound the call.
    QVERIFY(shown);
    // Delivering the pending DeferredDelete events must destroy the window in both rows, closed
    // and failed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shown);
}

KALKULA_GUI_TEST_MAIN(TstTextWindow)
#include "tst_textwindow.moc"
