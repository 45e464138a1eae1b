// Two versions of a large bill: the older one as given, the newer one made
// from it as a client revises a bill (quantities changed, items removed and
// added, names edited) and sent unpriced. Measures opening both as the viewer
// opens them, comparing them, carrying the prices over and saving; medians of
// several runs, and the peak memory of the process.
#include "Statistics.h"
#include "TSilentDialogs.h"
#include "common/TDialogService.h"
#include "document/TKalkulaDokument.h"
#include "versions/TPorovnani.h"
#include "versions/TPrevzetiCen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

// Counts of each kind of revision made, printed with the results.
struct TUpravy {
    int Mnozstvi = 0;
    int Odebrane = 0;
    int Pridane = 0;
    int Nazvy = 0;
};

// Item elements are matched by name regardless of case.
bool JePolozka(const pugi::xml_node& n)
{
    return n.type() == pugi::node_element && strcasecmp(n.name(), "POLOZKA") == 0;
}

/// The revised copy: every 50th item another quantity, every 150th another
/// name, every 200th removed, a new item after every 300th; no item priced.
bool Reviduj(const QString& z, const QString& do_, TUpravy* upravy)
{
    // encoding_auto lets pugixml detect the encoding from the file itself, so both UTF-8 and
    // windows-1250 files load.
    pugi::xml_document dokument;
    if (!dokument.load_file(QFile::encodeName(z).constData(), pugi::parse_default, pugi::encoding_auto))
        return false;
    std::vector<pugi::xml_node> polozky;
    // A depth-first walk with an explicit stack; children are pushed last first so they pop in
    // document order. It does not descend into an item, and all items are collected before any
    // edit, so the inserts and removals below do not disturb the list.
    std::vector<pugi::xml_node> zasobnik { dokument.document_element() };
    while (!zasobnik.empty()) {
        const pugi::xml_node n = zasobnik.back();
        zasobnik.pop_back();
        if (JePolozka(n)) {
            polozky.push_back(n);
            continue;
        }
        for (pugi::xml_node d = n.last_child(); d; d = d.previous_sibling())
            if (d.type() == pugi::node_element)
                zasobnik.push_back(d);
    }
    // The residues keep the edits apart: an item copied (13 mod 300) is 13 mod 100 and one removed
    // (17 mod 200) is 17 mod 100, so no item is both.
    for (size_t i = 0; i < polozky.size(); ++i) {
        pugi::xml_node p = polozky[i];
        // Unpriced: JCena removed and Cena set to 0 only where it exists.
        p.remove_attribute("JCena");
        if (pugi::xml_attribute cena = p.attribute("Cena"))
            cena.set_value("0");
        if (i % 50 == 7) {
            // A digit appended to the quantity, "12.5" becoming "12.51".
            p.attribute("Mnozstvi").set_value((std::string(p.attribute("Mnozstvi").value()) + "1").c_str());
            ++upravy->Mnozstvi;
        }
        if (i % 150 == 11) {
            p.attribute("Nazev").set_value((std::string(p.attribute("Nazev").value()) + " (upraveno)").c_str());
            ++upravy->Nazvy;
        }
        if (i % 300 == 13) {
            // The copy is made after this item's edits, so it is unpriced too and carries any
            // changed quantity or name; the new UID, Cislo and name keep it from pairing with the
            // old item.
            pugi::xml_node nova = p.parent().insert_copy_after(p, p);
            nova.attribute("UID").set_value(("NOVA-" + std::to_string(i)).c_str());
            nova.attribute("Cislo").set_value(("N" + std::to_string(i)).c_str());
            nova.attribute("Nazev").set_value(("Nová položka " + std::to_string(i)).c_str());
            ++upravy->Pridane;
        }
        if (i % 200 == 17) {
            p.parent().remove_child(p);
            ++upravy->Odebrane;
        }
    }
    // Written raw, without indentation, keeping the copy close to the size of the original.
    return dokument.save_file(QFile::encodeName(do_).constData(), " ", pugi::format_raw);
}

// Returns the elapsed seconds and restarts the timer, so consecutive calls time consecutive
// phases.
double Sekundy(QElapsedTimer& timer)
{
    const double s = timer.nsecsElapsed() / 1e9;
    timer.start();
    return s;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 3;
    // --runs is read only as the first two arguments.
    if (arguments.size() >= 2 && arguments[0] == u"--runs") {
        runs = arguments[1].toInt();
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1 || runs < 1) {
        std::fprintf(stderr, "usage: kalkula_porovnani_bench [--runs N] FILE\n");
        return 2;
    }
    const QString stara = arguments[0];
    QTemporaryDir dir;
    const QString nova = dir.filePath(QStringLiteral("revize.Kalkula"));
    const QString out = dir.filePath(QStringLiteral("oceneno.Kalkula"));
    TUpravy upravy;
    // The revision is made once, outside every timed phase.
    if (!Reviduj(stara, nova, &upravy)) {
        std::fprintf(stderr, "cannot make the revised copy of %s\n", qPrintable(stara));
        return 1;
    }

    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    std::vector<double> nacteni, porovnani, nacteniPrevzeti, prevzeti, ulozeni;
    size_t rozdilu = 0, polozek = 0;
    int zmenenych = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        {
            // What the window's comparison does: both open, every difference listed.
            TKalkulaDokument s, n;
            timer.start();
            s.OtevriSoubor(stara);
            n.OtevriSoubor(nova);
            nacteni.push_back(Sekundy(timer));
            const TPorovnani::TVysledek vysledek = TPorovnani::Porovnej(s, n);
            porovnani.push_back(Sekundy(timer));
            rozdilu = vysledek.Rozdily.size();
            polozek = vysledek.NovePolozky.Prvky.size();
        }
        // What kalkula carry does: both open, paired, the prices written, saved.
        TKalkulaDokument s, n;
        timer.start();
        s.OtevriSoubor(stara);
        n.OtevriSoubor(nova);
        nacteniPrevzeti.push_back(Sekundy(timer));
        // Pairing, the proposal and its writing are timed together; the save is timed apart
        // because Sekundy restarts the timer.
        const TPrevzetiCen::TNavrh navrh = TPrevzetiCen::Navrhni(TPorovnani::Sparuj(s, n));
        zmenenych = TPrevzetiCen::Zapis(n, navrh);
        prevzeti.push_back(Sekundy(timer));
        n.Document().SaveToFile(out);
        ulozeni.push_back(Sekundy(timer));
    }
    TDialogService::SetInstance(nullptr);
    rusage usage {};
    // On Linux ru_maxrss is the process's peak in KiB over all runs, hence / 1024 for MB.
    getrusage(RUSAGE_SELF, &usage);

    const double load = Median(nacteni), compare = Median(porovnani), loadCarry = Median(nacteniPrevzeti),
                 carry = Median(prevzeti), save = Median(ulozeni);
    std::printf("%s (%.1f MB) and its revision (%d quantities, %d names, %d removed, %d added, unpriced), "
                "median of %d runs\n",
        qPrintable(QFileInfo(stara).fileName()), QFileInfo(stara).size() / 1e6, upravy.Mnozstvi, upravy.Nazvy,
        upravy.Odebrane, upravy.Pridane, runs);
    std::printf("  open both                 %7.3f s\n", load);
    // The ratio is the whole comparison against the open alone: opens of 2 s and a comparison of 1
    // s give 1.50.
    std::printf(
        "  compare (%zu items, %zu differences) %7.3f s; with both opens %.2f x opening both (target <= 2.50)\n",
        polozek, rozdilu, compare, (load + compare) / load);
    std::printf("  open both again %.3f s, pair and carry (%d elements written) %.3f s: %.2f x opening both "
                "(target <= 2.50), then the save %.3f s\n",
        loadCarry, zmenenych, carry, (loadCarry + carry) / loadCarry, save);
    std::printf("  peak memory               %7.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
