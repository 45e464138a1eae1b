// The navigation without the main window: a document, the editing controller
// and the tree with its pages, the status panels recorded.

#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "app/TEditaceController.h"
#include "app/TFrameKontakt.h"
#include "app/TNavigace.h"
#include "document/TKalkulaDokument.h"
#include "layouts/TUlozisteRozvrzeni.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {

// Path fixed at compile time from KALKULA_SOURCE_DIR, so the sample is read from the source tree.
const QString Sample = QStringLiteral(KALKULA_SOURCE_DIR "/samples/MaterskaSkola.Kalkula");

} // namespace

class TstNavigace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void theOpenShowsTheFirstRowAndTheDocumentFillsTheView();
    void eachRowKindShowsItsPage_data();
    void eachRowKindShowsItsPage();
    void nothingOfThePreviousFileShowsDuringAnOpen();
    void aFoundItemIsFocusedInTheCellToFill();
    void theLayoutComesBack();

private:
    /// Focuses the tree row whose "Číslo" and "Název" are these.
    void Fokus(const QString& cislo, const QString& nazev);
    QString Pole(const char* page, const char* name) const;
    // True when the page's tab in the "pg" tab widget is visible; the page is found by its object
    // name.
    bool Viditelna(const char* page) const;

    // Created afresh in init for every test and deleted in cleanup, so no state carries over
    // between tests.
    TKalkulaDokument* FDokument = nullptr;
    QUndoStack* FUndo = nullptr;
    TEditaceController* FEditace = nullptr;
    TNavigace* FNavigace = nullptr;
    // The status panels' last texts by panel number, filled by the callback handed to TNavigace.
    QMap<int, QString> FPanely;
};

void TstNavigace::init()
{
    FDokument = new TKalkulaDokument;
    FUndo = new QUndoStack;
    // The controller gets two callbacks: one always answers true, the other ignores its int
    // argument.
    FEditace = new TEditaceController(*FDokument, FUndo, nullptr, [] { return true; }, [](int) {});
    FPanely.clear();
    FNavigace = new TNavigace(*FDokument, *FEditace, [this](int panel, const QString& text) { FPanely[panel] = text; });
    // Given a fixed size and shown before the open, and the second navigation in
    // theLayoutComesBack gets the same size and is shown as well.
    FNavigace->resize(939, 600);
    FNavigace->show();
    // The open is bracketed: PredOtevrenim before the document reads the file, PoOtevreni after
    // it, the same order the open test below checks.
    FNavigace->PredOtevrenim();
    FDokument->OtevriSoubor(Sample);
    FNavigace->PoOtevreni();
}

void TstNavigace::cleanup()
{
    // Deleted in reverse order of creation: the navigation holds the controller and the document
    // by reference, and the controller holds the document, so both must outlive it.
    delete FNavigace;
    delete FEditace;
    delete FUndo;
    delete FDokument;
}

void TstNavigace::Fokus(const QString& cislo, const QString& nazev)
{
    // Matches column 0 exactly through every level, with -1 asking for all hits. Several rows can
    // share a number, so the hit whose column 1 equals the name is chosen.
    const TTreeTableModel* model = FNavigace->TreeModel();
    const QModelIndexList hits =
        model->match(model->index(0, 0), Qt::DisplayRole, cislo, -1, Qt::MatchExactly | Qt::MatchRecursive);
    for (const QModelIndex& hit : hits)
        if (hit.siblingAtColumn(1).data().toString() == nazev) {
            FNavigace->Tree()->setCurrentIndex(hit);
            return;
        }
    // QFAIL leaves only this helper; the calling slot goes on, but the test is already marked as
    // failed.
    QFAIL(qPrintable(QStringLiteral("no row %1 %2").arg(cislo, nazev)));
}

QString TstNavigace::Pole(const char* page, const char* name) const
{
    QWidget* p = FNavigace->Page(page);
    if (auto* edit = p->findChild<QLineEdit*>(QLatin1String(name)))
        return edit->text();
    if (auto* memo = p->findChild<QPlainTextEdit*>(QLatin1String(name)))
        return memo->toPlainText();
    return QStringLiteral("<none>");
}

bool TstNavigace::Viditelna(const char* page) const
{
    auto* pg = FNavigace->findChild<QTabWidget*>(QStringLiteral("pg"));
    // The page's tab index is looked up each time, so the check follows the tab widget's current
    // order.
    return pg->isTabVisible(pg->indexOf(FNavigace->Page(page)));
}

void TstNavigace::theOpenShowsTheFirstRowAndTheDocumentFillsTheView()
{
    // The construction, its contacts filled by the document through the view,
    // the contractor's frame editable because the file has one.
    QCOMPARE(FNavigace->TreeModel()->RecordOf(FNavigace->Tree()->currentIndex()), 0);
    auto* pg = FNavigace->findChild<QTabWidget*>(QStringLiteral("pg"));
    QCOMPARE(pg->currentWidget(), FNavigace->Page("tabStavba"));
    auto* investor = FNavigace->findChild<TFrameKontakt*>(QStringLiteral("FrameKontaktInvestor"));
    QCOMPARE(investor->Field(QStringLiteral("Nazev"))->text(), QStringLiteral("Město Benešov"));
    auto* zhotovitel = FNavigace->findChild<TFrameKontakt*>(QStringLiteral("FrameKontaktZhotovitel"));
    // The contractor's frame is editable because the sample has a contractor; the investor's frame
    // is not.
    QVERIFY(zhotovitel->Editable());
    QVERIFY(!investor->Editable());
    // Panel 1 must have been given a text during the open.
    QVERIFY(!FPanely.value(1).isEmpty());
}

void TstNavigace::eachRowKindShowsItsPage_data()
{
    QTest::addColumn<QString>("cislo");
    QTest::addColumn<QString>("nazev");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    // A part row opens the items page while the part's own page and the recapitulation stay
    // visible beside it.
    QTest::newRow("part") << "1" << "Zemní práce" << "tabPolozka" << QStringList{"tabDil", "tabRekapitulace"}
                          << QStringList{"tabStavba", "tabRozpocet", "tabVRN"};
    QTest::newRow("bill with costs") << "01" << "Stavební část" << "tabRozpocet"
                                     << QStringList{"tabVRN", "tabRekapitulace"}
                                     << QStringList{"tabPolozka", "tabDil", "tabStavba"};
    // A bill without secondary costs shows no tabVRN, unlike the bill above.
    QTest::newRow("bill without costs") << "02" << "Zdravotně technické instalace" << "tabRozpocet"
                                        << QStringList{"tabRekapitulace"} << QStringList{"tabVRN", "tabPolozka"};
}

void TstNavigace::eachRowKindShowsItsPage()
{
    QFETCH(QString, cislo);
    QFETCH(QString, nazev);
    QFETCH(QString, page);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    // Records every box, so the final check fails if focusing the row raised any message.
    TRecordingDialogService dialogs;
    Fokus(cislo, nazev);
    auto* pg = FNavigace->findChild<QTabWidget*>(QStringLiteral("pg"));
    QCOMPARE(pg->currentWidget()->objectName(), page);
    for (const QString& name : shown)
        QVERIFY2(Viditelna(name.toLatin1().constData()), qPrintable(name));
    for (const QString& name : hidden)
        QVERIFY2(!Viditelna(name.toLatin1().constData()), qPrintable(name));
    // Only the part row opens tabPolozka, so these checks run for that row alone.
    if (page == u"tabPolozka") {
        // The part's row fields, its items, and the first item read as if clicked.
        QCOMPARE(Pole("tabDil", "Nazev"), QStringLiteral("Zemní práce"));
        // The item grid has one row per record in the document's Pol, and the sample's part has at
        // least one.
        QCOMPARE(FNavigace->PolModel()->rowCount(), FDokument->Pol().RecordCount());
        QVERIFY(FDokument->Pol().RecordCount() > 0);
        // The first item becomes current, and its description fills the memo as if it had been
        // clicked.
        QCOMPARE(FNavigace->TvPol()->currentIndex().row(), 0);
        QVERIFY(!Pole("tabPolozka", "memPolPopis").isEmpty());
    }
    QVERIFY(dialogs.Boxes.isEmpty());
}

void TstNavigace::nothingOfThePreviousFileShowsDuringAnOpen()
{
    // Panels 2 to 4 get stale text first, so their clearing by PredOtevrenim can be seen.
    FPanely[2] = FPanely[3] = FPanely[4] = QStringLiteral("staré");
    FNavigace->PredOtevrenim();
    for (int panel = 2; panel <= 4; ++panel)
        QCOMPARE(FPanely.value(panel), QString());
    for (auto* frame : FNavigace->findChildren<TFrameKontakt*>()) {
        // Every contact frame is reset to Tag -1 with all its fields empty.
        QCOMPARE(frame->Tag(), -1);
        for (QLineEdit* field : frame->Fields())
            QCOMPARE(field->text(), QString());
    }
    // And no focus change reads the document meanwhile: it is being replaced.
    Fokus(QStringLiteral("1"), QStringLiteral("Zemní práce"));
    // The page stays on tabStavba and the item grid stays empty, because the focus change did not
    // read the document.
    QCOMPARE(FNavigace->findChild<QTabWidget*>(QStringLiteral("pg"))->currentWidget(), FNavigace->Page("tabStavba"));
    QCOMPARE(FNavigace->PolModel()->rowCount(), 0);
    // The open ends on the document's own row, whatever was clicked meanwhile.
    FNavigace->PoOtevreni();
    // PoOtevreni moves the tree to the document's current record, RecNo, which overrides the part
    // focused above.
    QCOMPARE(FNavigace->TreeModel()->RecordOf(FNavigace->Tree()->currentIndex()), FDokument->Tree().RecNo());
    QCOMPARE(FNavigace->findChild<QTabWidget*>(QStringLiteral("pg"))->currentWidget(), FNavigace->Page("tabStavba"));
}

void TstNavigace::aFoundItemIsFocusedInTheCellToFill()
{
    // Searches the recapitulation for an item number; each find names the part (Dil) and the
    // item's position (Poradi).
    const std::vector<TRekapitulace::TNalez> found = FDokument->Rekapitulace().Hledej(QStringLiteral("131201101"));
    QVERIFY(!found.empty());
    TRekapitulace::TNalez nalez = found.front();
    // Priced but lacking a trade name, so the jump must land in the tvPolObchNazev column.
    nalez.Neoceneno = false;
    nalez.ChybiObchNazev = true; // priced, but the trade name lacks
    FNavigace->SkocNaPolozku(nalez);
    // The tree moves to the find's part and the item grid to its row.
    QCOMPARE(FNavigace->TreeModel()->RecordOf(FNavigace->Tree()->currentIndex()), nalez.Dil);
    QCOMPARE(FNavigace->TvPol()->currentIndex().row(), nalez.Poradi);
    QCOMPARE(FNavigace->TvPol()->currentIndex().column(), FNavigace->PolModel()->ColumnOf(QStringLiteral("tvPolObchNazev")));
    // Now unpriced while ChybiObchNazev is still true: the price column tvPolJCena wins over the
    // trade-name column.
    nalez.Neoceneno = true;
    FNavigace->SkocNaPolozku(nalez);
    QCOMPARE(FNavigace->TvPol()->currentIndex().column(), FNavigace->PolModel()->ColumnOf(QStringLiteral("tvPolJCena")));
}

void TstNavigace::theLayoutComesBack()
{
    // A temporary directory, so the settings file and the layout store are written only there.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("okno.ini")), QSettings::IniFormat);
    QHeaderView* header = FNavigace->TvPol()->horizontalHeader();
    // Section 1 of the item grid is set to 222 pixels, and the splitter sizes are set as well.
    header->resizeSection(1, 222);
    FNavigace->setSizes({300, 600});
    // The sizes actually applied are read back and compared, rather than the requested 300 and
    // 600.
    const QList<int> sizes = FNavigace->sizes();
    TUlozisteRozvrzeni rozvrzeni(dir.filePath(QStringLiteral("rozvrzeni")));
    FNavigace->UlozRozlozeni(settings, rozvrzeni);

    TEditaceController editace(*FDokument, FUndo, nullptr, [] { return true; }, [](int) {});
    // A second navigation with its own controller and no status callback must restore the same
    // widths and sizes from the saved settings and store.
    TNavigace druha(*FDokument, editace, {});
    druha.resize(939, 600);
    druha.show();
    druha.ObnovRozlozeni(settings, rozvrzeni);
    QCOMPARE(druha.TvPol()->horizontalHeader()->sectionSize(1), 222);
    QCOMPARE(druha.sizes(), sizes);
}

KALKULA_GUI_TEST_MAIN(TstNavigace)
#include "tst_navigace.moc"
