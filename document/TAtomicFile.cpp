#include "document/TAtomicFile.h"

#include "document/EXmlError.h"
#include "document/TSkupinaZapisu.h"
#include "document/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TInjected {
    bool Armed = false;
    TAtomicFile::TStage Stage = TAtomicFile::TStage::Open;
    int Error = 0;
    int Passes = 0;
};
TInjected Injected;

/// True (with errno set) when a test asked this stage to fail now.
bool InjectedFailure(TAtomicFile::TStage stage)
{
    if (!Injected.Armed || Injected.Stage != stage)
        return false;
    if (Injected.Passes-- > 0)
        return false;
    Injected.Armed = false;
    errno = Injected.Error;
    return true;
}

constexpr qsizetype BufferSize = 1 << 20;

} // namespace

void TAtomicFile::InjectFailure(TStage stage, int error, int passes)
{
    Injected = {true, stage, error, passes};
}

TAtomicFile::TAtomicFile(const QString& path)
{
    const QFileInfo info(path);
    // Through a link to the file it names; the link itself stays.
    FTarget = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (QFileInfo(FTarget).isDir())
        Fail(EISDIR);
    const QFileInfo target(FTarget);
    FTemporary = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                   + QStringLiteral(".XXXXXX"));
    if (InjectedFailure(TStage::Open))
        Fail(errno);
    FFd = ::mkstemp(FTemporary.data());
    if (FFd < 0) {
        const int error = errno;
        FTemporary.clear();
        Fail(error);
    }
    struct stat st;
    if (::stat(QFile::encodeName(FTarget).constData(), &st) == 0) {
        ::fchmod(FFd, st.st_mode & 07777);
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(FFd, st.st_uid, st.st_gid) != 0) {
            // Only an administrator may give a file away: it stays the user's.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(FFd, 0666 & ~mask);
    }
    FBuffer.reserve(BufferSize);
}

TAtomicFile::~TAtomicFile()
{
    if (FFd >= 0)
        ::close(FFd);
    if (!FCommitted && !FTemporary.isEmpty())
        ::unlink(FTemporary.constData());
}

void TAtomicFile::Fail(int error)
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    if (!FTemporary.isEmpty()) {
        ::unlink(FTemporary.constData());
        FTemporary.clear();
    }
    throw EXmlError(SystemErrorText(error));
}

void TAtomicFile::Write(const char* data, size_t size)
{
    if (FBuffer.size() + static_cast<qsizetype>(size) > BufferSize) {
        Flush();
        if (static_cast<qsizetype>(size) >= BufferSize) {
            WriteAll(data, size); // large pieces go as they are, uncopied
            return;
        }
    }
    FBuffer.append(data, static_cast<qsizetype>(size));
}

void TAtomicFile::Flush()
{
    WriteAll(FBuffer.constData(), static_cast<size_t>(FBuffer.size()));
    FBuffer.clear();
}

void TAtomicFile::WriteAll(const char* p, size_t left)
{
    while (left > 0) {
        const ssize_t n = InjectedFailure(TStage::Write) ? -1 : ::write(FFd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (n == 0)
            Fail(EIO);
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void TAtomicFile::Commit()
{
    Flush();
    // Space on some file systems is taken only when the data reach the disk:
    // a full disk shows here at the latest.
    if (InjectedFailure(TStage::Sync) || ::fsync(FFd) != 0)
        Fail(errno);
    const int fd = FFd;
    FFd = -1;
    if (InjectedFailure(TStage::Close)) {
        const int error = errno;
        ::close(fd);
        Fail(error);
    }
    if (::close(fd) != 0)
        Fail(errno);
    if (TSkupinaZapisu* skupina = TSkupinaZapisu::Aktivni()) {
        // Put in place with the group's other files, or removed with them.
        skupina->Pridej(FTemporary, FTarget);
        FCommitted = true;
        FDeferred = true;
        return;
    }
    if (InjectedFailure(TStage::Rename) || ::rename(FTemporary.constData(), QFile::encodeName(FTarget).constData()) != 0)
        Fail(errno);
    FCommitted = true;
    const QByteArray folder = QFile::encodeName(QFileInfo(FTarget).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir); // the new name on the disk too; the file itself is safe already
        ::close(dir);
    }
}
