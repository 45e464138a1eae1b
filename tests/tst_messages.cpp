/*
 * Checks the message helpers against a recording dialog service. Each box a helper shows must
 * carry the "QOR" caption with the icon and buttons of its kind. Answers queued in the service
 * decide what AskYesNo and AskYesNoCancel return. RaiseNotice must throw an EUpozorneniAbort that
 * keeps its text, and VarToTextDef must use its default only for a null variant. Each slot makes
 * its own service, so recorded boxes and queued answers never carry over between cases.
 */
#include "TRecordingDialogService.h"
#include "common/EUpozorneniAbort.h"
#include "common/Messages.h"
#include "common/VarToTextDef.h"

#include <QTest>

class TstMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxes();
    void answers_data();
    void answers();
    void noticeCarriesItsText();
    void varToTextDef_data();
    void varToTextDef();
};

void TstMessages::boxes()
{
    TRecordingDialogService dialogs;
    ShowWarning(QStringLiteral("Varování"));
    ShowInfo(QStringLiteral("Data byla uložena"));
    AskYesNo(QStringLiteral("Pokračovat?"));
    AskYesNoCancel(QStringLiteral("Došlo ke změně souboru, chcete změny uložit"));
    using I = TDialogService::TIcon;
    using B = TDialogService::TButtons;
    // One pair per helper, in the order of the calls above, since Boxes records them in call
    // order.
    const QList<std::pair<I, B>> expected{{I::Warning, B::Ok}, {I::Information, B::Ok}, {I::Question, B::YesNo},
                                          {I::Question, B::YesNoCancel}};
    QCOMPARE(dialogs.Boxes.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(dialogs.Boxes[i].Caption, QStringLiteral("QOR"));
        QCOMPARE(dialogs.Boxes[i].Icon, expected[i].first);
        QCOMPARE(dialogs.Boxes[i].Buttons, expected[i].second);
    }
    QCOMPARE(dialogs.Texts().last(), QStringLiteral("Došlo ke změně souboru, chcete změny uložit"));
}

void TstMessages::answers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("yesNo");
    QTest::newRow("Yes") << int(TDialogResult::Yes) << true;
    QTest::newRow("No") << int(TDialogResult::No) << false;
    // Only Yes makes AskYesNo true; No and Cancel both give false, while AskYesNoCancel hands the
    // answer back unchanged.
    QTest::newRow("Cancel (Esc, close box)") << int(TDialogResult::Cancel) << false;
}

void TstMessages::answers()
{
    QFETCH(int, answer);
    QFETCH(bool, yesNo);
    TRecordingDialogService dialogs;
    // Two answers, one taken by each of the two questions below; the data column holds an int,
    // cast back to TDialogResult here.
    dialogs.Answers = {TDialogResult(answer), TDialogResult(answer)};
    QCOMPARE(AskYesNo(QStringLiteral("?")), yesNo);
    QCOMPARE(int(AskYesNoCancel(QStringLiteral("?"))), answer);
}

void TstMessages::noticeCarriesItsText()
{
    try {
        RaiseNotice(QStringLiteral("Nenalezen IDOMNode, hodnota nezapsána"));
        // Reached only if RaiseNotice returns instead of throwing.
        QFAIL("no exception");
    } catch (const std::exception& e) {
        // Caught as std::exception and cast down, so the notice must both derive from
        // std::exception and keep its own type and message.
        const auto* notice = dynamic_cast<const EUpozorneniAbort*>(&e);
        QVERIFY(notice);
        QCOMPARE(notice->Message(), QStringLiteral("Nenalezen IDOMNode, hodnota nezapsána"));
    }
}

void TstMessages::varToTextDef_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null gives the default") << QVariant() << "výchozí";
    // A variant holding an empty string is not null, so the default is not used and the text stays
    // empty.
    QTest::newRow("empty text stays empty") << QVariant(QString()) << "";
    QTest::newRow("text") << QVariant(QStringLiteral("Štěrk")) << "Štěrk";
    QTest::newRow("number") << QVariant(42) << "42";
}

void TstMessages::varToTextDef()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(VarToTextDef(value, QStringLiteral("výchozí")), text);
}

QTEST_GUILESS_MAIN(TstMessages)
#include "tst_messages.moc"
