/*
 * Refuses outputs that name an input or another output, then runs the writes as one group. The
 * constructor tests each pair through Tentyz and keeps only the first conflict in FDuvod. Zapis
 * does not consult that reason.
 */
#include "cli/TVystupy.h"

#include "document/TSkupinaZapisu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace
{

/// The path as the system resolves it: an existing file's canonical path, a
/// new one's canonical folder and its name.
QString Kanonicka(const QString& path)
{
    const QFileInfo info(path);
    const QString file = info.canonicalFilePath();
    if (!file.isEmpty())
        return file;
    // A file not yet created gives its folder's canonical path plus the name, or the plain
    // absolute path when the folder is missing too.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir(folder.isEmpty() ? info.absolutePath() : folder).filePath(info.fileName());
}

} // namespace

bool TVystupy::Tentyz(const QString& a, const QString& b)
{
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // Reached when either path cannot be stat'ed, such as an output not yet written.
    return Kanonicka(a) == Kanonicka(b);
}

TVystupy::TVystupy(const QStringList& vstupy, const QStringList& vystupy)
{
    for (qsizetype i = 0; i < vystupy.size() && FDuvod.isEmpty(); ++i) {
        for (const QString& vstup : vstupy)
            if (Tentyz(vystupy[i], vstup)) {
                FDuvod = QStringLiteral("Výstup \"%1\" je vstupní soubor \"%2\" a nepřepisuje se. Nic nebylo zapsáno; "
                                        "zvolte jiný výstup.")
                             .arg(vystupy[i], vstup);
                break;
            }
        // Only earlier outputs are compared, so each pair is tested once.
        for (qsizetype j = 0; j < i && FDuvod.isEmpty(); ++j)
            if (Tentyz(vystupy[i], vystupy[j]))
                FDuvod = QStringLiteral("Výstupy \"%1\" a \"%2\" jsou týž soubor. Nic nebylo zapsáno.")
                             .arg(vystupy[j], vystupy[i]);
    }
}

void TVystupy::Zapis(const std::function<void()>& zapis)
{
    TSkupinaZapisu skupina;
    zapis();
    // Reached only when zapis returned; an exception skips it.
    skupina.Potvrd();
}
