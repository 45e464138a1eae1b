// libFuzzer target: the input as a Kalkula file, opened, walked, saved,
// reopened, edited, saved and reopened again as TRoundTripCheck.h describes.
// A broken invariant aborts with its reason on standard error.

#include "fuzz/FuzzReport.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> GTemporary;

/// A private folder on tmpfs (KALKULA_FUZZ_DIR when set, which scripts/fuzz.sh
/// makes and removes); the input is written there as the file the viewer opens.
QString WorkDir()
{
    static QString dir;
    if (dir.isEmpty()) {
        dir = qEnvironmentVariable("KALKULA_FUZZ_DIR");
        if (dir.isEmpty()) {
            const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
            GTemporary = std::make_unique<QTemporaryDir>(base + QStringLiteral("/kalkula-fuzz-XXXXXX"));
            if (!GTemporary->isValid()) {
                std::fprintf(stderr, "fuzz_kalkula: cannot make a folder in %s\n", qPrintable(base));
                std::abort();
            }
            dir = GTemporary->path();
        }
    }
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const RoundTrip::TKalkulaResult result = RoundTrip::CheckKalkula(input, WorkDir());
    return RoundTrip::Report("fuzz_kalkula", result.Error, [] {
        if (GTemporary)
            GTemporary->remove(); // abort() runs no destructors
    });
}
