#include "document/TSkupinaZapisu.h"

#include "document/EXmlError.h"
#include "document/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
thread_local TSkupinaZapisu* Aktualni = nullptr;
}

TSkupinaZapisu::TSkupinaZapisu()
    : FPredchozi(Aktualni)
{
    Aktualni = this;
}

TSkupinaZapisu::~TSkupinaZapisu()
{
    Aktualni = FPredchozi;
    for (const TSoubor& soubor : FSoubory)
        ::unlink(soubor.Docasny.constData());
}

TSkupinaZapisu* TSkupinaZapisu::Aktivni()
{
    return Aktualni;
}

void TSkupinaZapisu::Pridej(const QByteArray& docasny, const QString& cil)
{
    FSoubory.push_back({ docasny, cil });
}

void TSkupinaZapisu::Potvrd()
{
    // Every file is whole on the disk already; renames within a folder are
    // what is left, and they fail only when the folder itself went wrong.
    while (!FSoubory.empty()) {
        const TSoubor soubor = FSoubory.front();
        const QByteArray cil = QFile::encodeName(soubor.Cil);
        if (::rename(soubor.Docasny.constData(), cil.constData()) != 0) {
            const int error = errno;
            throw EXmlError(QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(soubor.Cil, SystemErrorText(error)));
        }
        FSoubory.erase(FSoubory.begin());
        const QByteArray folder = QFile::encodeName(QFileInfo(soubor.Cil).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir); // the new name on the disk too
            ::close(dir);
        }
    }
}
