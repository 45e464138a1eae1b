#pragma once

// What the benchmarks of the real window share: their arguments and a
// shown window with the file open.

#include "app/TFrmMain.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>

/// "[--runs N] FILE": the file, the runs set (left as given without the
/// option); empty, with the usage printed, on bad use.
inline QString SouborBehu(const char* program, int& runs)
{
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() >= 2 && args[0] == u"--runs") {
        runs = std::max(1, args[1].toInt());
        args = args.mid(2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: %s [--runs N] FILE\n", program);
        return {};
    }
    return args[0];
}

/// The window shown, the file opened in it, its events done.
inline void OtevriVOkne(TFrmMain& window, const QString& soubor)
{
    window.show();
    QCoreApplication::processEvents();
    window.OtevriSoubor(soubor);
    QCoreApplication::processEvents();
}
