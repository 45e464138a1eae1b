/*
 * Runs the child process of sheet reading: checks the arguments, reads the named file through
 * TSesit::NactiPrimo, writes it with TSesitProtokol and maps each outcome to an exit code, with a
 * message only on the error stream.
 */
#include "exchange/TCteniSesitu.h"

#include "exchange/EVymena.h"
#include "exchange/TPodprocesSesitu.h"
#include "exchange/TSesit.h"
#include "exchange/TSesitProtokol.h"

#include <QFile>
#include <cstring>
#include <new>
#include <unistd.h>

namespace
{

/// Memory ends under the cap: said with the exit code alone, as nothing may be
/// allocated any more.
[[noreturn]] void BezPameti()
{
    // _exit flushes no stdio buffer and runs no destructor or atexit handler, so nothing more is
    // allocated.
    _exit(TPodprocesSesitu::KodPameti);
}

} // namespace

int TCteniSesitu::Run(int argc, char* argv[], std::FILE* out, std::FILE* err)
{
    const bool vzorce = argc == 4 && std::strcmp(argv[3], "--vzorce") == 0;
    if (argc != 3 && !vzorce) {
        std::fputs("Použití: kalkula-vymena sesit SEŠIT [--vzorce]\n", err);
        return 2;
    }
    std::set_new_handler(BezPameti);
    std::setvbuf(out, nullptr, _IOFBF, 1 << 20);
    try {
        const TSesit sesit = TSesit::NactiPrimo(QFile::decodeName(argv[2]), vzorce);
        return TSesitProtokol::Zapis(sesit, out) ? 0 : 1;
    } catch (const EVymena& e) {
        std::fputs(e.Zprava().toUtf8().constData(), err);
        std::fputc('\n', err);
        return TPodprocesSesitu::KodChyby;
    } catch (const std::bad_alloc&) {
        return TPodprocesSesitu::KodPameti;
    }
}
