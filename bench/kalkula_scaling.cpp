// Scaling of the load, the focus, the classification filter and the save on
// hostile shapes: each shape at three sizes, each twice the one before. Linear
// work takes about twice as long per doubling; a quadratic path four times.
// Prints the times and the growth per doubling, and judges a shape by the
// growth over both doublings, per doubling: "nelineární" over 3, or a last
// doubling over 3.5. A single doubling may jump past 3 where the data stops
// fitting in the processor's cache (a 500,000-deep chain does, here); a
// quadratic path grows four times at every doubling.
#include "TSilentDialogs.h"
#include "common/TDialogService.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct TShape {
    const char* Name;
    int Base; // the smallest size; then twice and four times that
    std::function<QByteArray(int)> Make;
    /// The work measured on a loaded document (besides the load itself).
    std::function<void(TKalkulaDokument&)> Work;
};

double Seconds(const std::function<void()>& work)
{
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        runs.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

pugi::xml_node FindElement(TKalkulaDokument& dokument, const char* name)
{
    return dokument.Document().Dom().find_node([name](const pugi::xml_node& n) { return NameIs(n, name); });
}

void EditAndSave(TKalkulaDokument& dokument, const QString& path)
{
    pugi::xml_node item = FindElement(dokument, "POLOZKA");
    SetAttributeText(dokument.Document(), item, "JCena", QStringLiteral("2"));
    dokument.Document().SaveToFile(path);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tvar.Kalkula"));
    const QString saved = dir.filePath(QStringLiteral("ulozeny.Kalkula"));

    const std::vector<TShape> shapes = {
        {"atributy jednoho elementu", 50000,
         [](int n) {
             QByteArray x = "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo=\"1\" JCena=\"1\"";
             for (int i = 0; i < n; ++i)
                 x += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
             return x + "/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
         },
         [&](TKalkulaDokument& d) { EditAndSave(d, saved); }},
        {"hloubka vnoření", 250000,
         [](int n) {
             QByteArray x = "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL><POLOZKA PoradoveCislo=\"1\" JCena=\"1\">";
             for (int i = 0; i < n; ++i)
                 x += "<X>";
             for (int i = 0; i < n; ++i)
                 x += "</X>";
             return x + "</POLOZKA></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
         },
         [&](TKalkulaDokument& d) {
             EditAndSave(d, saved);
             d.NactiDil(FindElement(d, "DIL"));
             d.NactiPolozku();
         }},
        {"řetěz zatřídění (ParentUID)", 25000,
         [](int n) {
             QByteArray x = "<Kalkula><STAVBA><OBJEKT><SOUPIS>";
             for (int i = 0; i < n; ++i)
                 x += "<ZATRIDENI PolozkaZatrideniUID=\"Z" + QByteArray::number(i) + "\" ParentUID=\""
                     + (i ? "Z" + QByteArray::number(i - 1) : QByteArray()) + "\"/>";
             return x + "<DIL><POLOZKA PoradoveCislo=\"1\" PolozkaZatrideniUID=\"Z" + QByteArray::number(n - 1)
                 + "\"/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
         },
         [&](TKalkulaDokument& d) {
             d.NactiDil(FindElement(d, "DIL"));
             d.NactiPolozku();
         }},
        {"zatřídění vnořené do hloubky", 25000,
         [](int n) {
             QByteArray x = "<Kalkula><STAVBA><OBJEKT><SOUPIS>";
             for (int i = 0; i < n; ++i)
                 x += "<ZATRIDENI PolozkaZatrideniUID=\"Z" + QByteArray::number(i) + "\">";
             for (int i = 0; i < n; ++i)
                 x += "</ZATRIDENI>";
             return x + "<DIL><POLOZKA PoradoveCislo=\"1\" PolozkaZatrideniUID=\"Z" + QByteArray::number(n - 1)
                 + "\"/></DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
         },
         [&](TKalkulaDokument& d) {
             d.NactiDil(FindElement(d, "DIL"));
             d.NactiPolozku();
         }},
        {"položky jednoho dílu", 20000,
         [](int n) {
             QByteArray x = "<Kalkula><STAVBA><OBJEKT><SOUPIS><DIL>";
             for (int i = 0; i < n; ++i)
                 x += "<POLOZKA PoradoveCislo=\"" + QByteArray::number(i + 1) + "\" UID=\"P" + QByteArray::number(i)
                     + "\" Nazev=\"Položka\" MJ=\"m2\" Mnozstvi=\"3\" JCena=\"12.5\" Cena=\"37.5\"/>\n";
             return x + "</DIL></SOUPIS></OBJEKT></STAVBA></Kalkula>";
         },
         [&](TKalkulaDokument& d) {
             d.NactiDil(FindElement(d, "DIL"));
             for (int row = 0; row < d.Pol().RecordCount(); row += 97)
                 d.ZapisJCenu(row, 14.25);
             d.Document().SaveToFile(saved);
         }},
    };

    std::printf("%-32s %12s %10s %10s %10s %10s\n", "tvar", "velikost", "načtení s", "práce s", "růst", "");
    bool linear = true;
    for (const TShape& shape : shapes) {
        double previous = 0, first = 0;
        for (int step = 0; step < 3; ++step) {
            const int n = shape.Base << step;
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(shape.Make(n)) < 0)
                return 2;
            file.close();
            TKalkulaDokument dokument;
            const double load = Seconds([&] { dokument.OtevriSoubor(path); });
            const double work = Seconds([&] { shape.Work(dokument); });
            const double total = load + work;
            const double growth = previous > 0 ? total / previous : 0;
            if (step == 0)
                first = total;
            // Over both doublings, per doubling.
            const double overall = step == 2 && first > 0 ? std::sqrt(total / first) : 0;
            // A path that turns quadratic only at the largest size still
            // shows in its last doubling.
            const bool ok = step < 2 || (overall <= 3.0 && growth <= 3.5);
            linear = linear && ok;
            const QByteArray verdict = step < 2
                ? QByteArray()
                : QByteArray(ok ? "lineární " : "nelineární ") + QByteArray::number(overall, 'f', 2);
            std::printf("%-32s %12d %10.3f %10.3f %10s %10s\n", shape.Name, n, load, work,
                        previous > 0 ? QByteArray::number(growth, 'f', 2).constData() : "", verdict.constData());
            previous = total;
        }
    }
    TDialogService::SetInstance(nullptr);
    return linear ? 0 : 1;
}
