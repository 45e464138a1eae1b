// Writes a large, deterministic Kalkula file for the benchmark: the first
// part of the first bill holds --big-part items, every other part --items.
// Item names repeat in every part, or with --names N run through N names
// over the whole file (a real bill repeats few names).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

// Default sizes of the file; each count except Distinct can be replaced by the command-line option
// of the same name.
struct TCounts {
    int Objects = 10, Bills = 4, Parts = 6, Items = 585, BigPart = 10000, Lines = 2, Classes = 200, Costs = 5;
    int Names = 0; // 0: a part's item numbers
    /// Names and descriptions mostly different, as in a real bill, instead
    /// of a few that repeat: the spreadsheet paths pay for every different text.
    bool Distinct = false;
};

/// Words of item names, combined so that few names repeat.
const char* const Slova[] = {"Hloubení", "rýh", "šířky", "přes", "600", "do", "2000", "mm", "v", "hornině",
                             "Zdivo", "nosné", "z", "cihel", "děrovaných", "Omítka", "vápenocementová", "štuková",
                             "vnitřních", "stěn", "Beton", "základových", "pasů", "prostý", "třídy", "C", "16/20",
                             "Výztuž", "ocelová", "svařovaná", "sítí", "Kari", "Bednění", "stropů", "zřízení", "odstranění",
                             "Potrubí", "kanalizační", "PVC", "DN", "150", "Izolace", "proti", "vodě", "asfaltovými",
                             "pásy", "Montáž", "oken", "plastových", "dveří", "Nátěr", "syntetický", "kovových",
                             "konstrukcí", "Dlažba", "keramická", "lepená", "Obklad", "Podklad", "štěrkový", "Žlab",
                             "odvodňovací", "Lešení", "řadové"};

// Builds the whole file as one UTF-8 string; every random value comes from one seeded sequence.
class TGenerator {
public:
    explicit TGenerator(const TCounts& counts)
        : C(counts)
    {
    }

    std::string Run()
    {
        // 110 MiB reserved up front so that the growing string is not reallocated again and again.
        Out.reserve(size_t(110) << 20);
        // The placeholder is replaced in main once the encoding is known, since the declaration
        // must name the bytes actually written.
        Out += "<?xml version=\"1.0\" encoding=\"%ENCODING%\"?>\n";
        Out += "<Kalkula Mena=\"CZK\" Verze=\"1.3\" Zdroj=\"Generátor zátěžových souborů\">\n";
        Out += " <STAVBA Cislo=\"2026-999\" Nazev=\"Zátěžová stavba – sídliště Jižní Město\" Misto=\"Praha 11\">\n";
        Out += "  <SPOPIS>Rozsáhlá stavba pro měření rychlosti načítání.</SPOPIS>\n";
        Subject("OBJEDNATEL", "Hlavní město Praha");
        Subject("PROJEKTANT", "Projektový ústav Šťastný a spol.");
        Subject("ZHOTOVITEL", "Stavební družstvo Žďár");
        for (int o = 1; o <= C.Objects; ++o) {
            // Every fourth object is typed VON, the others STA.
            Out += "  <OBJEKT Typ=\"" + std::string(o % 4 == 0 ? "VON" : "STA") + "\" Cislo=\"SO " + std::to_string(o)
                + "\" Nazev=\"Bytový dům č. " + std::to_string(o) + " – blok Ž\">\n   <OPOPIS>Objekt "
                + std::to_string(o) + ".</OPOPIS>\n";
            for (int b = 1; b <= C.Bills; ++b) {
                Out += "   <SOUPIS Cislo=\"" + std::to_string(b) + "\" Nazev=\"Soupis prací č. " + std::to_string(b)
                    + "\">\n";
                Classes();
                for (int d = 1; d <= C.Parts; ++d) {
                    // Only part 1 of bill 1 of object 1 gets the big count.
                    const bool big = o == 1 && b == 1 && d == 1;
                    Part(d, big ? C.BigPart : C.Items);
                }
                // Costs share the UID counter with the N prefix; the price is 1000 × n with ".5"
                // appended (n = 3 gives "3000.5"), and odd n is typed VN, even n ON.
                for (int n = 1; n <= C.Costs; ++n)
                    Out += "    <ON UID=\"N" + std::to_string(++Uid) + "\" Nazev=\"Vedlejší náklad č. " + std::to_string(n)
                        + "\" SazbaDPH=\"21\" Cena=\"" + std::to_string(1000 * n) + ".5\" Typ=\""
                        + (n % 2 ? "VN" : "ON") + "\"><ONPOPIS>Popis nákladu.</ONPOPIS></ON>\n";
                Out += "   </SOUPIS>\n";
            }
            Out += "  </OBJEKT>\n";
        }
        Out += " </STAVBA>\n</Kalkula>\n";
        return std::move(Out);
    }

private:
    // One linear congruential step on a 32-bit unsigned value, which wraps modulo 2^32; the low 8
    // bits are dropped and 24 are kept, giving 0 to 16777215. Nazev and Popis with Distinct draw
    // from the same sequence, so that option also changes every later amount and price.
    unsigned Next()
    {
        Seed = Seed * 1103515245u + 12345u;
        return (Seed >> 8) & 0xFFFFFF;
    }

    void Subject(const char* typ, const char* nazev)
    {
        Out += std::string("  <SUBJEKT Typ=\"") + typ + "\" ICO=\"12345678\" DIC=\"CZ12345678\" Nazev=\"" + nazev
            + "\" Adresa=\"Náměstí Míru 1\" PSC=\"120 00\" Misto=\"Praha\" Stat=\"Česká republika\" Kontakt=\"Jiří Dvořák\""
              " Telefon=\"+420 222 000 000\" Email=\"info@example.cz\"/>\n";
    }

    // Each group is followed by up to 4 classes, each with up to 4 subclasses (21 nodes when
    // full), until made reaches C.Classes. With 200: nine full groups make 189, the tenth group,
    // two classes and their eight subclasses make 200. LastClass keeps the last subclass UID, used
    // by every item until the next bill; with no subclass made it keeps its previous value.
    void Classes()
    {
        // Three levels: groups, classes, subclasses, nested as the format nests them.
        int made = 0;
        for (int g = 1; made < C.Classes; ++g) {
            const std::string gu = "Z" + std::to_string(++Uid);
            Out += "    <ZATRIDENI PolozkaZatrideniUID=\"" + gu + "\" Typ=\"C\" Cislo=\"" + std::to_string(g)
                + "\" Nazev=\"Třída stavebních děl " + std::to_string(g) + "\"><ZPOPIS>Skupina.</ZPOPIS>\n";
            ++made;
            for (int k = 1; k <= 4 && made < C.Classes; ++k) {
                const std::string ku = "Z" + std::to_string(++Uid);
                Out += "     <ZATRIDENI PolozkaZatrideniUID=\"" + ku + "\" Typ=\"K\" Cislo=\"" + std::to_string(g) + "."
                    + std::to_string(k) + "\" Nazev=\"Konstrukce\"><ZPOPIS>Třída.</ZPOPIS>\n";
                ++made;
                // The subclass is counted in the loop's step, so the made < C.Classes test sees it
                // before the next one.
                for (int p = 1; p <= 4 && made < C.Classes; ++p, ++made) {
                    LastClass = "Z" + std::to_string(++Uid);
                    Out += "      <ZATRIDENI PolozkaZatrideniUID=\"" + LastClass + "\" Typ=\"P\" Cislo=\"" + std::to_string(g)
                        + "." + std::to_string(k) + "." + std::to_string(p)
                        + "\" Nazev=\"Práce a dodávky\"><ZPOPIS>Podtřída.</ZPOPIS></ZATRIDENI>\n";
                }
                Out += "     </ZATRIDENI>\n";
            }
            Out += "    </ZATRIDENI>\n";
        }
    }

    void Part(int number, int items)
    {
        // Indexed by number % 6, so part 1 is PSV and part 6 is HSV.
        static const char* const kinds[] = {"HSV", "PSV", "MON", "VN", "ON", "OST"};
        Out += "    <DIL Typ=\"" + std::string(kinds[number % 6]) + "\" Cislo=\"" + std::to_string(number)
            + "\" Nazev=\"Díl č. " + std::to_string(number) + " – zemní a bourací práce\"><DPOPIS>Díl.</DPOPIS>\n";
        for (int i = 1; i <= items; ++i) {
            const unsigned q = Next();
            // q = 123456 gives "456.56"; a remainder under 10 gives one digit, so q % 100 = 5
            // writes "456.5", which means .50.
            const std::string amount = std::to_string(q % 1000) + "." + std::to_string(q % 100);
            const unsigned whole = Next() % 5000;
            const std::string price = std::to_string(whole) + ".25";
            // Priced as a pricing tool writes it: quantity × unit price to the
            // cent ("852.5" is 852.50), so that the file passes the check
            // before hand-in and the totals add real amounts.
            const unsigned long long hundredths = (q % 1000) * 100ull + (q % 100 < 10 ? (q % 100) * 10 : q % 100);
            // The unit price is whole × 100 + 25 hundredths, so the product is in ten-thousandths;
            // + 50 then / 100 rounds half up to cents. 45650 × 1225 = 55921250, then 55921300 /
            // 100 = 559213 cents, written as "5592.13" (456.5 × 12.25 = 5592.125).
            const unsigned long long cents = (hundredths * (whole * 100ull + 25) + 50) / 100;
            // Cents under 10 get a leading zero, so 7 becomes ".07".
            const std::string cena = std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "")
                + std::to_string(cents % 100);
            // Cislo is always nine digits since q is below 2^24. Typ cycles through the four
            // letters by i % 4. With --names, Item counts across the whole file, so names run 1 to
            // Names; otherwise i restarts in every part.
            Out += "     <POLOZKA PoradoveCislo=\"" + std::to_string(i) + "\" UID=\"P" + std::to_string(++Uid)
                + "\" Cislo=\"" + std::to_string(100000000 + q) + "\" Typ=\"" + "PMJN"[i % 4]
                + "\" Nazev=\"" + Nazev(C.Names > 0 ? ++Item % C.Names + 1 : i) + "\" MJ=\"m3\" Mnozstvi=\"" + amount
                + "\" JHmotnost=\"0.0125\" JDemontazniHmotnost=\"0\""
                + " SazbaDPH=\"21\" JCena=\"" + price + "\" Cena=\"" + cena + "\" PolozkaZatrideniUID=\"" + LastClass
                + "\" ObchNazev=\"\" ObchNazevAN=\"N\" CenovaSoustava=\"CS ÚRS 2026 01\">\n"
                + "      <PPOPIS>" + Popis() + "</PPOPIS>\n";
            for (int l = 1; l <= C.Lines; ++l)
                Out += "      <VYMERA PoradoveCislo=\"" + std::to_string(l) + "\" Popis=\"Úsek č. " + std::to_string(l)
                    + "\" Vyraz=\"12.5*0.8*1.2\" Hodnota=\"12\" Typ=\"N\"/>\n";
            Out += "     </POLOZKA>\n";
        }
        Out += "    </DIL>\n";
    }

    // Without Distinct one fixed text with the given number; with it six drawn words and the UID
    // counter, and the argument is not used.
    std::string Nazev(int i)
    {
        if (!C.Distinct)
            return "Hloubení rýh šířky přes 600 do 2000 mm v hornině třídy těžitelnosti I, skupiny 3, č. " + std::to_string(i);
        std::string nazev;
        for (int w = 0; w < 6; ++w)
            nazev += std::string(w ? " " : "") + Slova[Next() % std::size(Slova)];
        return nazev + ", č. " + std::to_string(Uid);
    }

    std::string Popis()
    {
        if (!C.Distinct)
            return "Včetně naložení výkopku a úpravy dna rýhy.";
        std::string popis = "Včetně";
        for (int w = 0; w < 5; ++w)
            popis += std::string(" ") + Slova[Next() % std::size(Slova)];
        return popis + " (" + std::to_string(Next() % 100000) + ").";
    }

    // Fixed seed and counters make every run with the same options write the same bytes.
    TCounts C;
    std::string Out;
    std::string LastClass = "Z0";
    unsigned Seed = 20261212u;
    long Uid = 0;
    long Item = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a large deterministic Kalkula file."));
    parser.addHelpOption();
    TCounts c;
    // Each option is bound to its field; the help text shows the field's default.
    const QList<std::pair<QString, int*>> counts{
        {"objects", &c.Objects}, {"bills", &c.Bills},   {"parts", &c.Parts}, {"items", &c.Items},
        {"big-part", &c.BigPart}, {"lines", &c.Lines}, {"classes", &c.Classes}, {"costs", &c.Costs},
        {"names", &c.Names}};
    for (const auto& [name, value] : counts)
        parser.addOption({name, QStringLiteral("count of %1 (default %2)").arg(name).arg(*value), "N"});
    parser.addOption({"encoding", "UTF-8 (default) or windows-1250", "NAME", "UTF-8"});
    parser.addOption({"distinct-names", "item names and descriptions mostly different (default: a few that repeat)"});
    parser.addPositionalArgument("FILE", "the file to write");
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    // Only options given on the command line overwrite defaults; a value that is not a number
    // reads as 0.
    for (const auto& [name, value] : counts)
        if (parser.isSet(name))
            *value = parser.value(name).toInt();

    c.Distinct = parser.isSet("distinct-names");
    std::string text = TGenerator(c).Run();
    const QByteArray encoding = parser.value("encoding").toLatin1();
    const size_t at = text.find("%ENCODING%");
    // 10 is the length of "%ENCODING%", which Run always writes on its first line.
    text.replace(at, 10, encoding.constData());
    QByteArray bytes;
    // The generated text is UTF-8, so it is written as is; other encodings go through a QString
    // decoded from UTF-8.
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0) {
        bytes = QByteArray::fromStdString(text);
    } else {
        // The encoder is looked up by the given name; a name Qt does not know stops with exit code
        // 2.
        QStringEncoder encoder(encoding.constData());
        if (!encoder.isValid()) {
            std::fprintf(stderr, "unknown encoding %s\n", encoding.constData());
            return 2;
        }
        bytes = encoder.encode(QString::fromStdString(text));
    }
    QFile out(parser.positionalArguments().first());
    // A short write counts as a failure like a failed open.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
        return 1;
    }
    std::printf("%s: %.1f MB\n", qPrintable(out.fileName()), bytes.size() / 1e6);
    return 0;
}
