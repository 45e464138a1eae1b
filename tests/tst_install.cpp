/*
 * Installs the built tree into a temporary prefix with CMake's install step, then checks the
 * result as a desktop and a user would meet it. initTestCase must run first: it performs the
 * install, reads the declared MIME type name into FMimeType, and puts the installed share folder
 * first in XDG_DATA_DIRS, and the later slots depend on all three. Every path goes through
 * Installed, so checks look only inside the prefix. The desktop database slot copies the package
 * file into its own folder so that the install stays as installed.
 */
#include "TGuiTestMain.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "app/THelp.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// The source tree; installed copies are compared byte for byte against files here.
const QString SourceDir = QStringLiteral(KALKULA_SOURCE_DIR);
// Relative to the prefix: the programs, the schema and the help sit together here, and bin/ holds
// links into it.
const QString ProgramDir = QStringLiteral("lib/kalkulaviewer");

/// The keys of the desktop entry's main group, as the desktop reads them.
QHash<QString, QString> DesktopEntry(const QString& path)
{
    // A key that appears twice keeps its last value, because insert overwrites.
    QHash<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(TTestFiles::ReadFile(path)).split(u'\n');
    // Keys above the first group header are skipped, because inEntry starts false.
    bool inEntry = false;
    // Any header switches the state, so keys of a later group are skipped. Only the first '='
    // splits a line: "Exec=a=b" gives the key "Exec" and the value "a=b". Spaces around the '='
    // stay in the key and the value.
    for (const QString& line : lines) {
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

} // namespace

// FPrefix holds the install for the whole run, and initTestCase sets FMimeType once for all slots.
class TstInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void commandFindsItsSchema();
    void viewerFindsItsHelp();
    void desktopEntryValidates();
    void desktopEntryOpensKalkulaFiles();
    void fileType_data();
    void fileType();
    void desktopDatabase_data();
    void desktopDatabase();

private:
    // Joins a prefix-relative path onto the install prefix; the file need not exist.
    QString Installed(const QString& path) const { return QDir(FPrefix.path()).filePath(path); }

    // It is removed along with the fixture, and the whole install goes with it.
    QTemporaryDir FPrefix;
    // It is read from the installed package rather than written into the test, so the checks
    // follow whatever type name the package declares.
    QString FMimeType;
};

void TstInstall::initTestCase()
{
    QVERIFY(FPrefix.isValid());
    // Installs from the build directory into the prefix; every later slot reads what this step
    // produces.
    const TTestFiles::TRun run
        = TTestFiles::Run(QStringLiteral(KALKULA_CMAKE), {QStringLiteral("--install"), QStringLiteral(KALKULA_BINARY_DIR),
                                                          QStringLiteral("--prefix"), FPrefix.path()});
    // Both streams are shown on failure, so the install log explains it.
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Out + run.Err));

    // Skips to the first mime-type start element. If none is reached, the attributes are empty and
    // the check below fails.
    QXmlStreamReader mime(TTestFiles::ReadFile(Installed(QStringLiteral("share/mime/packages/kalkulaviewer.xml"))));
    while (mime.readNextStartElement() && mime.name() != u"mime-type")
        ;
    FMimeType = mime.attributes().value(QStringLiteral("type")).toString();
    // fileType, desktopDatabase and desktopEntryOpensKalkulaFiles all compare against this name.
    QVERIFY(!FMimeType.isEmpty());
    // The desktop's file types: the installed one before the system's.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(Installed(QStringLiteral("share"))) + ":/usr/local/share:/usr/share");
}

// Each row names a prefix-relative path. If linksTo is set, the file must be a symbolic link that
// resolves to that program. If sameAs is set, its bytes must equal that source file. Empty columns
// skip those checks.
void TstInstall::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("linksTo");
    QTest::addColumn<QString>("sameAs");
    QTest::newRow("viewer") << ProgramDir + "/kalkulaviewer" << "" << "";
    QTest::newRow("command") << ProgramDir + "/kalkula" << "" << "";
    QTest::newRow("schema beside them") << ProgramDir + "/Kalkula.xsd" << "" << SourceDir + "/schema/Kalkula.xsd";
    QTest::newRow("help beside them") << ProgramDir + "/Kalkula.html" << "" << SourceDir + "/help/Kalkula.html";
    QTest::newRow("viewer on the path") << "bin/kalkulaviewer" << ProgramDir + "/kalkulaviewer" << "";
    QTest::newRow("command on the path") << "bin/kalkula" << ProgramDir + "/kalkula" << "";
    QTest::newRow("desktop entry") << "share/applications/kalkulaviewer.desktop" << ""
                                   << SourceDir + "/desktop/kalkulaviewer.desktop";
    QTest::newRow("file type") << "share/mime/packages/kalkulaviewer.xml" << ""
                               << SourceDir + "/desktop/kalkulaviewer-mime.xml";
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/kalkulaviewer.svg" << ""
                                   << SourceDir + "/desktop/kalkulaviewer.svg";
    QTest::newRow("48 pixel icon") << "share/icons/hicolor/48x48/apps/kalkulaviewer.png" << ""
                                   << SourceDir + "/desktop/kalkulaviewer-48.png";
    // Only its presence is checked; there is no source copy to compare it with.
    QTest::newRow("manual page") << "share/man/man1/kalkula.1" << "" << "";
}

void TstInstall::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, linksTo);
    QFETCH(QString, sameAs);
    // isFile follows symbolic links, so the bin/ links pass only when their targets exist.
    const QFileInfo file(Installed(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    if (!linksTo.isEmpty()) {
        QVERIFY(file.isSymLink());
        // Comparing canonical paths proves the link ends at the program in ProgramDir, whether the
        // link is written as a relative or an absolute path.
        QCOMPARE(file.canonicalFilePath(), QFileInfo(Installed(linksTo)).canonicalFilePath());
    }
    if (!sameAs.isEmpty())
        QCOMPARE(TTestFiles::ReadFile(file.filePath()), TTestFiles::ReadFile(sameAs));
    // The prefix ProgramDir + "/kalkula" also matches ".../kalkulaviewer", so both programs and
    // both bin/ links must be executable.
    if (path.startsWith(ProgramDir + "/kalkula") || path.startsWith(u"bin/"))
        QVERIFY(file.isExecutable());
}

void TstInstall::commandFindsItsSchema()
{
    // Started through its link from another folder, as from the path.
    QProcess process;
    // The working directory is the system temporary folder, not the install, so success shows the
    // schema is found from where the program lives.
    process.setWorkingDirectory(QDir::tempPath());
    process.start(Installed(QStringLiteral("bin/kalkula")),
                  {QStringLiteral("check"), SourceDir + QStringLiteral("/samples/MaterskaSkola.Kalkula")});
    // A sixty-second limit, so a hang fails here instead of blocking the run.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.readAllStandardError(), QByteArray());
    // Standard error must be empty and the report must be exactly this one line.
    QCOMPARE(process.readAllStandardOutput(), QByteArray("OK\n"));
    QCOMPARE(process.exitCode(), 0);
}

void TstInstall::viewerFindsItsHelp()
{
    // The folder the viewer sees as its own when started through its link.
    const QString folder = QFileInfo(Installed(QStringLiteral("bin/kalkulaviewer"))).canonicalPath();
    // canonicalPath resolves the link, so this equals ProgramDir only if bin/kalkulaviewer points
    // there.
    QCOMPARE(folder, QFileInfo(Installed(ProgramDir)).canonicalFilePath());
    TRecordingDialogService dialogs;
    THelp::Open(folder);
    // Open must ask for exactly one document, the help page in that folder, and must show no text.
    QCOMPARE(dialogs.Documents, QStringList{QDir(folder).filePath(QStringLiteral("Kalkula.html"))});
    QCOMPARE(dialogs.Texts(), QStringList());

    // The help's pictures came along.
    const QString html = QString::fromUtf8(TTestFiles::ReadFile(dialogs.Documents.first()));
    // Counts only double-quoted src attributes written directly after "<img ".
    const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
    int images = 0;
    for (const QRegularExpressionMatch& match : image.globalMatch(html)) {
        ++images;
        QVERIFY2(QFileInfo(QDir(folder).filePath(match.captured(1))).isFile(), qPrintable(match.captured(1)));
    }
    // Each src resolves against the folder, and at least three pictures must be referenced.
    QVERIFY(images >= 3);
}

void TstInstall::desktopEntryValidates()
{
    const TTestFiles::TRun run = TTestFiles::Run(
        QStringLiteral("desktop-file-validate"), {Installed(QStringLiteral("share/applications/kalkulaviewer.desktop"))});
    // An exit code of -1 is taken to mean the tool never ran, so a missing tool gets a clear
    // message instead of a bare mismatch.
    QVERIFY2(run.ExitCode != -1, "desktop-file-validate did not run (Debian package desktop-file-utils)");
    // Any printed warning fails the check, even when the exit code is zero.
    QCOMPARE(run.Out + run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
}

void TstInstall::desktopEntryOpensKalkulaFiles()
{
    const QHash<QString, QString> entry
        = DesktopEntry(Installed(QStringLiteral("share/applications/kalkulaviewer.desktop")));
    // %f passes one file path. The program is named without a folder, so the next line checks that
    // it is in the installed bin.
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("kalkulaviewer %f"));
    QVERIFY(QFileInfo(Installed(QStringLiteral("bin/kalkulaviewer"))).isExecutable());
    // MimeType is a semicolon list that may end in a semicolon; SkipEmptyParts drops the empty
    // last part.
    QVERIFY(entry.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts).contains(FMimeType));
    const QString icon = entry.value(QStringLiteral("Icon"));
    // Icon is a bare name looked up in the hicolor theme, so both installed sizes must exist under
    // that name.
    QVERIFY(QFileInfo::exists(Installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(icon))));
    QVERIFY(QFileInfo::exists(Installed(QStringLiteral("share/icons/hicolor/48x48/apps/%1.png").arg(icon))));
}

void TstInstall::fileType_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a .Kalkula file") << "stavba.Kalkula";
    QTest::newRow("the name in lower case") << "stavba.kalkula";
}

void TstInstall::fileType()
{
    // As a Qt program (a file manager, a file dialog) sees the installed type.
    QFETCH(QString, name);
    // MatchExtension looks only at the name, not the content. Both rows must give the same type,
    // so the match must not depend on the case of the extension.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QCOMPARE(type.name(), FMimeType);
    // inherits follows the parent chain declared in the installed package.
    QVERIFY(type.inherits(QStringLiteral("application/xml")));
}

// file is a generated file inside the mime folder, and line is one exact line of it, with %1
// replaced by the type. For a type T, the globs2 row expects "50:T:*.kalkula".
void TstInstall::desktopDatabase_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::newRow("by the name's extension") << "globs2" << "50:%1:*.kalkula";
    QTest::newRow("an .xml file by its root element") << "XMLnamespaces" << " Kalkula %1";
    QTest::newRow("a kind of XML") << "subclasses" << "%1 application/xml";
}

void TstInstall::desktopDatabase()
{
    // The database the desktop builds from the installed type (a copy, so
    // that the installed tree stays as installed).
    QFETCH(QString, file);
    QFETCH(QString, line);
    // A fresh folder for each row; update-mime-database writes its generated files next to
    // packages/.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("mime/packages")));
    QVERIFY(QFile::copy(Installed(QStringLiteral("share/mime/packages/kalkulaviewer.xml")),
                        data.filePath(QStringLiteral("mime/packages/kalkulaviewer.xml"))));
    const TTestFiles::TRun run
        = TTestFiles::Run(QStringLiteral("update-mime-database"), {data.filePath(QStringLiteral("mime"))});
    QVERIFY2(run.ExitCode == 0, qPrintable("update-mime-database (Debian package shared-mime-info): " + run.Err));
    const QStringList lines
        = QString::fromUtf8(TTestFiles::ReadFile(data.filePath(QStringLiteral("mime/") + file))).split(u'\n');
    // The whole line must match, so an extra field or space fails; on failure the whole file is
    // shown.
    QVERIFY2(lines.contains(line.arg(FMimeType)), qPrintable(lines.join(u'\n')));
}

KALKULA_GUI_TEST_MAIN(TstInstall)
#include "tst_install.moc"
