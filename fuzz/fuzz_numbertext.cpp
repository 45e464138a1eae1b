// libFuzzer target: the number reader never fails on any text, and every
// number the writer writes is read back (TRoundTripCheck.h, CheckNumberInput).

#include "fuzz/FuzzReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return RoundTrip::Report("fuzz_numbertext", RoundTrip::CheckNumberInput(input));
}
