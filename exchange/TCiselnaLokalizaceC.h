#pragma once

#include <locale.h>

/// Numbers printed and read the C way on this thread while it lives.
/// libxlsxwriter prints numbers into the workbook, and liborcus reads some of
/// them, with the C library, which follows LC_NUMERIC: in a Czech locale a
/// workbook would get "86,4" and "86.4" would read as 86.
class TCiselnaLokalizaceC final {
public:
    TCiselnaLokalizaceC();
    ~TCiselnaLokalizaceC();
    TCiselnaLokalizaceC(const TCiselnaLokalizaceC&) = delete;
    TCiselnaLokalizaceC& operator=(const TCiselnaLokalizaceC&) = delete;

private:
    locale_t FC;
    locale_t FPredchozi;
};
