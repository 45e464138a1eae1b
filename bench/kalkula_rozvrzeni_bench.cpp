// Measures reading and applying a column layout of many columns (20k, 40k,
// 80k: a search per column made them take 1.1, 5.7 and 22.8 s), and a
// compressed bomb (20 MB of XML stated) refused before it is inflated:
// the time of each and the resident peak's growth.
#include "app/TRozvrzeniPohledu.h"
#include "layouts/TRozvrzeni.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdio>

namespace {

/// VmHWM of /proc/self/status in KiB.
long long SpickaKiB()
{
    // Returns the process's peak resident size as the number after "VmHWM:", e.g. "VmHWM:   51234
    // kB" gives 51234; it returns -1 when the file cannot be opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // mid(6) drops the "VmHWM:" prefix, and the first space-separated token after trimming is the
    // count without its unit.
    for (const QByteArray& radek : status.readAll().split('\n'))
        if (radek.startsWith("VmHWM:"))
            return radek.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

std::unique_ptr<QStandardItemModel> Model(int pocet)
{
    // A single row is enough, since only the columns and their header labels S0 to S(pocet-1) feed
    // the layout.
    auto model = std::make_unique<QStandardItemModel>(1, pocet);
    QStringList jmena;
    jmena.reserve(pocet);
    for (int i = 0; i < pocet; ++i)
        jmena << QStringLiteral("S%1").arg(i);
    model->setHorizontalHeaderLabels(jmena);
    return model;
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication is constructed, so that the table views can exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("%-8s %10s %10s %10s\n", "sloupcu", "cteni s", "pouziti s", "dokument");
    for (const int pocet : {20000, 40000, 80000}) {
        auto model = Model(pocet);
        QTableView puvodni;
        puvodni.setModel(model.get());
        // Hides every hundredth column from column 3 on (200 of 20,000), and then moves the last
        // column to the front, so that the captured layout holds both hidden sections and a
        // reordering.
        for (int i = 3; i < pocet; i += 100)
            puvodni.horizontalHeader()->setSectionHidden(i, true);
        puvodni.horizontalHeader()->moveSection(pocet - 1, 0);
        const QByteArray dokument = TRozvrzeniPohledu::Zjisti(&puvodni).Dokument();

        QElapsedTimer hodiny;
        hodiny.start();
        // Only the parse of the serialized document is timed here; capturing it from the first
        // view is not.
        const std::optional<TRozvrzeni> rozvrzeni = TRozvrzeni::ZDokumentu(dokument);
        const double cteni = hodiny.nsecsElapsed() / 1e9;
        // A fresh model and view start from the default layout, so Pouzij has to hide and move the
        // sections itself.
        auto model2 = Model(pocet);
        QTableView nova;
        nova.setModel(model2.get());
        hodiny.restart();
        TRozvrzeniPohledu::Pouzij(&nova, *rozvrzeni);
        const double pouziti = hodiny.nsecsElapsed() / 1e9;
        std::printf("%-8d %10.3f %10.3f %9lldk\n", pocet, cteni, pouziti, static_cast<long long>(dokument.size() / 1024));
    }

    // 20 << 20 is 20,971,520 spaces inside the root element; qCompress shrinks such a repetitive
    // payload to a small fraction of that, and the printed size is the compressed one.
    QByteArray bomba = qCompress("<rozvrzeni verze=\"1\">" + QByteArray(20 << 20, ' ') + "</rozvrzeni>");
    const long long pred = SpickaKiB();
    QElapsedTimer hodiny;
    hodiny.start();
    QString chyba;
    const bool odmitnuta = !TRozvrzeni::ZDokumentu(bomba, &chyba);
    // The peak growth is the VmHWM after the parse minus the one before it, so any inflation of
    // the payload during the attempt would show as a jump of megabytes.
    std::printf("bomba %lld kB: %s za %.3f s, špička +%lld KiB (%s)\n", static_cast<long long>(bomba.size() / 1024),
                odmitnuta ? "odmítnuta" : "PŘIJATA", hodiny.nsecsElapsed() / 1e9, SpickaKiB() - pred, qPrintable(chyba));
    // The exit status is 0 only when the bomb was refused.
    return odmitnuta ? 0 : 1;
}
