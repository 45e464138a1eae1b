// The price book from the window: learn a priced bill, fill the next one
// from the report, one step of undo.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "TWindowDriver.h"
#include "app/TFrmDoplneniCen.h"
#include "app/TFrmMain.h"
#include "app/TNastaveni.h"
#include "document/XmlNodeAccess.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>

using namespace TWindowDriver;

namespace {

const QByteArray Ocenena = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="1" Nazev="První"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" UID="A" Cislo="101" MJ="m3" Nazev="Výkop" Mnozstvi="2" JCena="412.5" Cena="825"/>
<POLOZKA PoradoveCislo="2" UID="B" MJ="m" Nazev="Obrubník  silniční" Mnozstvi="1" JCena="249.9" Cena="249.9"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

const QByteArray Dalsi = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kalkula><STAVBA Cislo="2" Nazev="Druhá"><OBJEKT Cislo="O"><SOUPIS Cislo="R"><DIL Cislo="1">
<POLOZKA PoradoveCislo="1" UID="a" Cislo="101" MJ="m3" Nazev="Výkop" Mnozstvi="4"/>
<POLOZKA PoradoveCislo="2" UID="b" MJ="m" Nazev="OBRUBNIK SILNICNI" Mnozstvi="10" JCena="100" Cena="1000"/>
<POLOZKA PoradoveCislo="3" UID="c" Cislo="555" MJ="kus" Nazev="Jiná" Mnozstvi="1"/>
</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>
)";

QString Atribut(TFrmMain& window, const char* uid, const char* name)
{
    return GetAttributeText(
        window.Dokument().Document().Dom().select_node(QStringLiteral("//POLOZKA[@UID='%1']").arg(QLatin1String(uid)).toUtf8().constData()).node(),
        name);
}

} // namespace

class TstCenikWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void learnThenFillFromTheReport();
};

void TstCenikWindow::learnThenFillFromTheReport()
{
    QTemporaryDir dir;
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), dir.filePath(QStringLiteral("kniha.sqlite")));
    TRecordingDialogService dialogs;
    TFrmMain window{QString()};
    QVERIFY(!OpenFile(window, dir.filePath(QStringLiteral("prvni.Kalkula")), Ocenena).isEmpty());
    QVERIFY(Akce(window, "actCenikUlozit")->isEnabled());
    Akce(window, "actCenikUlozit")->trigger();
    QCOMPARE(dialogs.Texts().last(), QStringLiteral("Oceněných položek: 2, nových cen v ceníku: 2."));

    QVERIFY(!OpenFile(window, dir.filePath(QStringLiteral("druha.Kalkula")), Dalsi).isEmpty());
    const QByteArray original = window.Dokument().Document().SaveToData();
    QString souhrn;
    dialogs.OnDialog = [&](QDialog& dialog) {
        auto* zprava = qobject_cast<TFrmDoplneniCen*>(&dialog);
        if (!zprava)
            return false;
        souhrn = zprava->Souhrn()->text();
        zprava->Prepsat()->setChecked(true); // b's own 100 gives way to the book's
        souhrn += u'|' + zprava->Souhrn()->text();
        return true;
    };
    Akce(window, "actCenikDoplnit")->trigger();
    QCOMPARE(souhrn, QStringLiteral("Položek: 2, podle čísla: 1, podle názvu: 0, nenalezeno: 1. Změní se cen: 1.|"
                                    "Položek: 3, podle čísla: 1, podle názvu: 1, nenalezeno: 1. Změní se cen: 2."));
    QCOMPARE(Undo(window)->count(), 1);
    QCOMPARE(Atribut(window, "a", "JCena"), QStringLiteral("412.5"));
    QCOMPARE(Atribut(window, "a", "Cena"), QStringLiteral("1650"));
    QCOMPARE(Atribut(window, "b", "JCena"), QStringLiteral("249.9"));
    QCOMPARE(Atribut(window, "c", "JCena"), QString());
    Akce(window, "actUndo")->trigger();
    QCOMPARE(window.Dokument().Document().SaveToData(), original);
}

KALKULA_GUI_TEST_MAIN(TstCenikWindow)
#include "tst_cenikwindow.moc"
