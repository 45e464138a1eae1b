/*
 * Switches this thread's numeric locale to C when built and restores the previous one when
 * destroyed.
 */
#include "exchange/TCiselnaLokalizaceC.h"

TCiselnaLokalizaceC::TCiselnaLokalizaceC()
    : FC(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr)))
    , FPredchozi(FC ? uselocale(FC) : static_cast<locale_t>(nullptr))
{
}

TCiselnaLokalizaceC::~TCiselnaLokalizaceC()
{
    if (FC) {
        uselocale(FPredchozi);
        freelocale(FC);
    }
}
