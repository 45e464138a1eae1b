// The checks of the fuzz targets (fuzz/TRoundTripCheck.h), run without
// libFuzzer on the inputs kept from fuzzing (tests/data/fuzz/, written there by
// scripts/fuzz.sh), on the fuzzers' seed files and on the samples.

#include "fuzz/TRoundTripCheck.h"

#include "TTestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TstFuzzRegressions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void kalkulaFiles_data();
    void kalkulaFiles();
    void numberTexts_data();
    void numberTexts();

private:
    QTemporaryDir FDir;
};

namespace {

const QString Root = QStringLiteral(KALKULA_SOURCE_DIR);

/// One row per file of the folder whose name matches, named by its path.
void AddFiles(const QString& folder, const QStringList& patterns, bool isSample)
{
    const QDir dir(Root + u'/' + folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name)) {
        const QString path = folder + u'/' + name;
        QTest::newRow(qPrintable(path)) << dir.filePath(name) << isSample;
    }
}

} // namespace

void TstFuzzRegressions::initTestCase()
{
    QVERIFY(FDir.isValid());
}

void TstFuzzRegressions::kalkulaFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isSample");
    AddFiles(QStringLiteral("samples"), {QStringLiteral("*.Kalkula"), QStringLiteral("*.xml")}, true);
    AddFiles(QStringLiteral("tests/data"), {QStringLiteral("*")}, true);
    AddFiles(QStringLiteral("tests/data/fuzz"), {QStringLiteral("kalkula-*")}, false);
    AddFiles(QStringLiteral("fuzz/corpus/kalkula"), {QStringLiteral("*")}, false);
}

void TstFuzzRegressions::kalkulaFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, isSample);
    const QByteArray input = TTestFiles::ReadFile(path);
    QVERIFY(!input.isEmpty());
    const RoundTrip::TKalkulaResult result = RoundTrip::CheckKalkula(input, FDir.path());
    QVERIFY2(result.Error.isEmpty(), qPrintable(result.Error));
    if (isSample) {
        // A real file: the check went all the way, through parts and items.
        QVERIFY(result.Loaded);
        QVERIFY(result.Saved);
        QVERIFY(result.Counts.Parts > 0);
        QVERIFY(result.Counts.Items > 0);
    }
}

void TstFuzzRegressions::numberTexts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isSample");
    AddFiles(QStringLiteral("tests/data/fuzz"), {QStringLiteral("numbertext-*")}, false);
    AddFiles(QStringLiteral("fuzz/corpus/numbertext"), {QStringLiteral("*")}, false);
}

void TstFuzzRegressions::numberTexts()
{
    QFETCH(QString, path);
    const QByteArray input = TTestFiles::ReadFile(path);
    QVERIFY(!input.isEmpty());
    const QString error = RoundTrip::CheckNumberInput(input);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QTEST_GUILESS_MAIN(TstFuzzRegressions)
#include "tst_fuzzregressions.moc"
