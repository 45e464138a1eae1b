#pragma once

// How the fuzz targets end on a finding.

#include "fuzz/TRoundTripCheck.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace RoundTrip {

/// Called for each input's finding (empty: none). Returns what the target
/// returns to libFuzzer: 0, or -1 (the input is not kept in the corpus) for a
/// finding that is let pass; any other finding aborts with its text on
/// standard error, after cleanup.
///  - KALKULA_FUZZ_IGNORE: signature prefixes (the text before " | "),
///    separated by ";": such findings pass, so that a run looks past faults
///    already known.
///  - KALKULA_FUZZ_ONLY: one signature: every other finding passes (scripts/fuzz.sh
///    minimises an input with it, so that the smaller input keeps the same fault).
inline int Report(const char* target, const QString& finding, void (*cleanup)() = nullptr)
{
    if (finding.isEmpty())
        return 0;
    static const QStringList ignored = qEnvironmentVariable("KALKULA_FUZZ_IGNORE").split(u';', Qt::SkipEmptyParts);
    static const QString only = qEnvironmentVariable("KALKULA_FUZZ_ONLY");
    const QString signature = Signature(finding);
    if (!only.isEmpty() && signature != only)
        return -1;
    for (const QString& prefix : ignored)
        if (signature.startsWith(prefix))
            return -1;
    std::fprintf(stderr, "%s: %s\n", target, finding.toUtf8().constData());
    std::fflush(stderr);
    if (cleanup)
        cleanup();
    std::abort();
}

} // namespace RoundTrip
