/*
 * Checks that exceptions thrown while an event is being delivered end up as the right kind of
 * report: a message box, an entry for the error window, or nothing at all. TThrower runs whatever
 * function the test gives it when it receives a QEvent::User event. Each test creates a
 * TRecordingDialogService first and then reads the Boxes and Errors lists it collects. The other
 * tests cover TFrmError's sizes and its detail toggle, the key state behind IsKeyDown,
 * CommitPendingEdits on an open cell editor, and the conversion of a pipe-separated filter into
 * Qt's ";;" form.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "common/EAbort.h"
#include "common/EDatabaseError.h"
#include "common/EUpozorneniAbort.h"
#include "common/PendingEdits.h"
#include "common/TFrmError.h"
#include "common/TKeyState.h"
#include "common/TMessageBoxService.h"
#include "document/EXmlError.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace {

/// Throws from its event handler what the test asks for.
class TThrower final : public QObject {
public:
    // Called only for QEvent::User events. Every test assigns it before it sends or posts such an
    // event.
    std::function<void()> Throw;

protected:
    // The exception leaves this handler, so it is thrown inside the event dispatch started by
    // sendEvent or sendPostedEvents, not inside the test body.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            Throw();
        // Reached only when Throw returns normally, so other event types get the default handling.
        return QObject::event(event);
    }
};

} // namespace

class TstErrorHandling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void routing_data();
    void routing();
    void eventLoopGoesOnAfterAnError();
    void errorWindowSmallest();
    void errorWindowWrapsLongMessages();
    void errorWindowDetailToggle();
    void keyState();
    void commitPendingEdits();
    void fileDialogFilter();
};

// An icon of -1 means no message box is expected. An empty errorWindow means no error window entry
// is expected. The generic rows show the full-stop rule: "Soubor nelze otevřít" ends in a letter
// and gains ".", "Chyba 42" ends in a digit and gains ".", and text ending in "." or ")" is left
// as it is.
void TstErrorHandling::routing_data()
{
    QTest::addColumn<std::function<void()>>("raise");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("errorWindow");
    using I = TDialogService::TIcon;
    // The caption expected on every Stop box raised from a generic exception. Only the notice row
    // uses its own caption.
    const QString title = TApplication::Title();
    // A notice gives a Warning box with its text unchanged. No full stop is added, even though the
    // text ends in a letter.
    QTest::newRow("notice") << std::function<void()>([] { RaiseNotice(QStringLiteral("Nenalezen IDOMNode, hodnota nezapsána")); })
                            << "QOR" << "Nenalezen IDOMNode, hodnota nezapsána" << int(I::Warning) << "";
    // A database error goes to the error window with an empty detail and shows no box.
    QTest::newRow("record-table error") << std::function<void()>([] { throw EDatabaseError(QStringLiteral("Záznam nelze uložit")); })
                                        << "" << "" << -1 << "Záznam nelze uložit";
    // EAbort is silent: it produces neither a box nor an error window entry.
    QTest::newRow("silent abort") << std::function<void()>([] { throw EAbort(); }) << "" << "" << -1 << "";
    QTest::newRow("message ending in a letter gets a full stop")
        << std::function<void()>([] { throw std::runtime_error("Soubor nelze otevřít"); }) << title
        << "Soubor nelze otevřít." << int(I::Stop) << "";
    QTest::newRow("message ending in a full stop")
        << std::function<void()>([] { throw std::runtime_error("Hotovo."); }) << title << "Hotovo." << int(I::Stop) << "";
    QTest::newRow("message ending in a bracket")
        << std::function<void()>([] { throw std::runtime_error("Chyba (řádek 3)"); }) << title << "Chyba (řádek 3)"
        << int(I::Stop) << "";
    QTest::newRow("message ending in a digit")
        << std::function<void()>([] { throw std::runtime_error("Chyba 42"); }) << title << "Chyba 42." << int(I::Stop) << "";
    // The line number 7 is appended in brackets. Because the text then ends in a bracket, no full
    // stop follows.
    QTest::newRow("load error of a file")
        << std::function<void()>([] { throw EXmlError(QStringLiteral("Chybný komentář"), 7); }) << title
        << "Chybný komentář (řádek 7)" << int(I::Stop) << "";
}

void TstErrorHandling::routing()
{
    QFETCH(std::function<void()>, raise);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(QString, errorWindow);
    TRecordingDialogService dialogs;
    TThrower thrower;
    thrower.Throw = raise;
    QEvent event(QEvent::User);
    // sendEvent delivers the event synchronously, so the checks below already see whatever the
    // thrown exception produced.
    QCoreApplication::sendEvent(&thrower, &event); // through the application's notify

    if (icon < 0) {
        QVERIFY(dialogs.Boxes.isEmpty());
    } else {
        QCOMPARE(dialogs.Boxes.size(), 1);
        QCOMPARE(dialogs.Boxes[0].Caption, caption);
        QCOMPARE(dialogs.Boxes[0].Text, text);
        QCOMPARE(int(dialogs.Boxes[0].Icon), icon);
        // Every box raised by this routing offers only an Ok button.
        QCOMPARE(dialogs.Boxes[0].Buttons, TDialogService::TButtons::Ok);
    }
    if (errorWindow.isEmpty())
        QVERIFY(dialogs.Errors.isEmpty());
    else
    {
        // Each error window entry pairs the message with its detail. No row here supplies a
        // detail, so the detail is an empty string.
        const QList<std::pair<QString, QString>> expected{{errorWindow, QString()}};
        QCOMPARE(dialogs.Errors, expected);
    }
}

// Two events are posted and then flushed together. Both handlers must run and each must produce a
// box, which shows that the first exception does not stop delivery of the second.
void TstErrorHandling::eventLoopGoesOnAfterAnError()
{
    TRecordingDialogService dialogs;
    TThrower thrower;
    int calls = 0;
    thrower.Throw = [&calls] {
        ++calls;
        throw std::runtime_error("Chyba");
    };
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&thrower);
    QCOMPARE(calls, 2);
    QCOMPARE(dialogs.Boxes.size(), 2);
}

void TstErrorHandling::errorWindowSmallest()
{
    TFrmError window(QStringLiteral("Chyba"), QString());
    window.show();
    // 106 is 24 of top margin, 41 of label, 8 of gap, a 25-high button and 8 of bottom margin.
    QCOMPARE(window.size(), QSize(321, 106));
    // With no detail text there is nothing to unfold, so the detail button is disabled.
    QVERIFY(!window.BtnDetail()->isEnabled());
    QVERIFY(window.BtnOK()->isDefault());
    // The button sits 8 from the right edge, at x = 321 - 75 - 8 = 238, and directly below the
    // label and gap, at y = 24 + 41 + 8 = 73.
    QCOMPARE(window.BtnOK()->geometry(), QRect(321 - 75 - 8, 24 + 41 + 8, 75, 25));
    QCOMPARE(window.windowTitle(), QStringLiteral("Chyba"));
    QVERIFY(window.Memo()->y() >= window.height()); // the detail area is folded away
    // DetailsShown is static, so this also checks that no earlier window left it set.
    QVERIFY(!TFrmError::DetailsShown());
}

void TstErrorHandling::errorWindowWrapsLongMessages()
{
    // Eight repeats are far too long for one line, so the label has to wrap.
    const QString message = QStringLiteral("Záznam položky nelze uložit, protože ").repeated(8);
    TFrmError window(message, QString());
    window.show();
    // The wrapped label is held to a width of 465. The window's width of 545 adds 80 of margins to
    // it.
    QCOMPARE(window.LblChyba()->width(), 465);
    QVERIFY(window.LblChyba()->wordWrap());
    QCOMPARE(window.width(), 545);
    QVERIFY(window.LblChyba()->height() > 41);
    // The height follows the wrapped label with the same margins as the smallest window. With a
    // label of 41 this gives the 106 checked above.
    QCOMPARE(window.height(), 24 + window.LblChyba()->height() + 8 + 25 + 8);
}

void TstErrorHandling::errorWindowDetailToggle()
{
    TFrmError window(QStringLiteral("Chyba databáze"), QStringLiteral("první řádek\r\ndruhý řádek"));
    window.show();
    QVERIFY(window.BtnDetail()->isEnabled());
    // The "\r\n" line break of the detail is shown as "\n" in the memo.
    QCOMPARE(window.Memo()->toPlainText(), QStringLiteral("první řádek\ndruhý řádek"));
    const int folded = window.height();
    QTest::mouseClick(window.BtnDetail(), Qt::LeftButton);
    // Unfolding adds the memo's height plus 16, and folding takes the same amount back.
    QCOMPARE(window.height(), folded + window.Memo()->height() + 16);
    QCOMPARE(window.BtnDetail()->text(), QStringLiteral("&První <<"));
    QVERIFY(TFrmError::DetailsShown());
    QTest::mouseClick(window.BtnDetail(), Qt::LeftButton);
    QCOMPARE(window.height(), folded);
    QCOMPARE(window.BtnDetail()->text(), QStringLiteral("&Další >>"));
    QVERIFY(!TFrmError::DetailsShown());

    // This third click leaves the static flag set, so the next line can show that constructing a
    // window clears it.
    QTest::mouseClick(window.BtnDetail(), Qt::LeftButton);
    TFrmError another(QStringLiteral("Další chyba"), QStringLiteral("x"));
    QVERIFY(!TFrmError::DetailsShown()); // every new window starts folded
}

void TstErrorHandling::keyState()
{
    QWidget widget;
    widget.show();
    QTest::keyPress(&widget, Qt::Key_Return);
    // A press counts as down straight away.
    QVERIFY(IsKeyDown(Qt::Key_Return));
    QTest::keyRelease(&widget, Qt::Key_Return);
    // After the release, the key still reads as down until the event queue has been flushed.
    QVERIFY(IsKeyDown(Qt::Key_Return)); // until what was posted meanwhile has run
    QCoreApplication::sendPostedEvents();
    QVERIFY(!IsKeyDown(Qt::Key_Return));
    // Pressing Key_Enter is checked through Key_Return, so both keys share one state.
    QTest::keyPress(&widget, Qt::Key_Enter); // the keypad's Enter counts as Enter
    QVERIFY(IsKeyDown(Qt::Key_Return));
    QTest::keyRelease(&widget, Qt::Key_Enter);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!IsKeyDown(Qt::Key_Return));
}

void TstErrorHandling::commitPendingEdits()
{
    QWidget window;
    auto* view = new QTableView(&window);
    QStandardItemModel model(2, 2);
    view->setModel(&model);
    window.show();
    // The window is waited for so that the editor opened below can take focus. The editor is then
    // found as the focus widget.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view->setCurrentIndex(model.index(1, 1));
    view->edit(model.index(1, 1));
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != view);
    QTest::keyClicks(editor, QStringLiteral("12,5"));
    // The typed text lives only in the editor until it is committed, so the model cell is still
    // empty here.
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString());
    // Called on the ancestor window rather than on the view, this must still find the open editor
    // and write its text to the model.
    CommitPendingEdits(&window);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("12,5"));
}

void TstErrorHandling::fileDialogFilter()
{
    // The filter alternates description and pattern, separated by "|", with patterns inside one
    // entry joined by ";".
    const QString filter = QStringLiteral("soubor formátu Kalkula|*.Kalkula;*.xml|soubor formátu Kalkula (*.Kalkula)|"
                                          "*.Kalkula|soubor formátu Kalkula (*.xml)|*.xml|Všechny soubory (*.*)|*.*");
    // Each description gets its patterns appended in brackets, space-separated, unless it already
    // has a bracket. So the first pair becomes "soubor formátu Kalkula (*.Kalkula *.xml)", while
    // "soubor formátu Kalkula (*.Kalkula)" is kept as written. Entries are joined by ";;".
    QCOMPARE(TMessageBoxService::QtFilter(filter),
             QStringLiteral("soubor formátu Kalkula (*.Kalkula *.xml);;soubor formátu Kalkula (*.Kalkula);;"
                            "soubor formátu Kalkula (*.xml);;Všechny soubory (*.*)"));
}

KALKULA_GUI_TEST_MAIN(TstErrorHandling)
#include "tst_errorhandling.moc"
