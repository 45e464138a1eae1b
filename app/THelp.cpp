/*
 * Builds the path of the help page in the program's folder and opens it in the desktop's browser,
 * with one notice for a missing file and another for a file nothing could open.
 */
#include "app/THelp.h"

#include "common/EUpozorneniAbort.h"
#include "common/TDialogService.h"

#include <QDir>
#include <QFileInfo>

QString THelp::Path(const QString& programFolder)
{
    // Only the folder varies, so for "/opt/kalkula" this gives "/opt/kalkula/Kalkula.html".
    return QDir(programFolder).filePath(QStringLiteral("Kalkula.html"));
}

void THelp::Open(const QString& programFolder)
{
    const QString path = Path(programFolder);
    // Checks for a regular file, so a folder with this name also counts as missing.
    if (!QFileInfo(path).isFile())
        RaiseNotice(QStringLiteral("Nenalezen soubor \"Kalkula.html\" s nápovědou pro formát \"Kalkula\""));
    // Without a browser the user would otherwise see nothing happen.
    if (!TDialogService::Instance().OpenDocument(path))
        RaiseNotice(QStringLiteral("Soubor nápovědy \"%1\" se nepodařilo otevřít v prohlížeči").arg(path));
}
