// libFuzzer target: bytes as a sheet (XLSX, ODS or CSV by their content)
// through the reader the child process runs (TSesit::NactiData). A refusal
// in Czech is the expected end of a bad input; anything else that stops the
// process is a finding. liborcus is not instrumented: its own crashes and
// assertions show here, and TSesit::Nacti contains them in its child.

#include "exchange/EVymena.h"
#include "exchange/TSesit.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const TSesit sesit = TSesit::NactiData(input, QStringLiteral("fuzz"), true);
        // Every cell the reader kept is inside its sheet, and its texts are there.
        for (const TSesit::TList& list : sesit.Listy()) {
            for (const TSesit::TBunka& b : list.Bunky) {
                if (b.Radek < 0 || b.Radek >= TSesit::MaxRadku || b.Sloupec < 0 || b.Sloupec >= TSesit::MaxSloupcu) {
                    std::fprintf(stderr, "fuzz_sesit: cell-outside | %d %d\n", b.Radek, b.Sloupec);
                    std::abort();
                }
                sesit.JakoText(b);
                sesit.Vzorec(b);
            }
        }
    } catch (const EVymena& e) {
        if (e.Zprava().isEmpty()) {
            std::fputs("fuzz_sesit: empty-message | an EVymena without a reason\n", stderr);
            std::abort();
        }
    }
    return 0;
}
