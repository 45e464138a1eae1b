// The price book to CSV and back: every field exactly, a file imported twice
// adds nothing twice, a bad row refuses the whole file with its line, and a
// file LibreOffice Calc saved back gives the same prices. Against an SQLite
// book, or, with KALKULA_PG_DIR set, against PostgreSQL.

#include "TKnihaTestu.h"
#include "TLibreOffice.h"
#include "TRecordingDialogService.h"
#include "TTestFiles.h"
#include "pricebook/ECenik.h"
#include "pricebook/TCenik.h"
#include "pricebook/TCenikCsv.h"

#include <QDir>
#include <QTest>

namespace {

TCenik::TZaznam Zaznam(const QStringList& pole, const QString& datum)
{
    TCenik::TZaznam z;
    z.Cislo = pole.value(0);
    z.MJ = pole.value(1);
    z.Nazev = pole.value(2);
    z.JCena = pole.value(3);
    z.ObchNazev = pole.value(4);
    z.Datum = QDateTime::fromString(datum, Qt::ISODateWithMs);
    z.StavbaCislo = pole.value(5);
    z.StavbaNazev = pole.value(6);
    z.Soubor = pole.value(7);
    z.Uzivatel = pole.value(8);
    z.Klic = pole.value(9);
    return z;
}

/// Every field of a record but the book's own number.
QStringList Pole(const TCenik::TZaznam& z)
{
    return {z.Cislo,       z.MJ,          z.Nazev,   z.JCena,    z.ObchNazev, z.Datum.toString(Qt::ISODateWithMs),
            z.StavbaCislo, z.StavbaNazev, z.Soubor, z.Uzivatel, z.Klic};
}

std::vector<TCenik::TZaznam> Vse(const TCenik& cenik)
{
    std::vector<TCenik::TZaznam> vse;
    cenik.Projdi([&vse](const TCenik::TZaznam& z) { vse.push_back(z); });
    return vse;
}

/// Records of every shape a book holds: prices exact to many places and with
/// trailing zeros; texts a spreadsheet would take for formulas or numbers,
/// some already with an apostrophe; the separator, quotes and line breaks;
/// a discount (a negative price, which a learn keeps).
std::vector<TCenik::TZaznam> Zaznamy()
{
    const QString skola = QStringLiteral("2024-05-01T10:00:00.123Z");
    const QString jina = QStringLiteral("2025-01-31T23:59:59.999Z");
    return {
        Zaznam({"131201101", "m3", "Hloubení jam", "412.5", "", "2026-001", "Škola", "/home/jan/Škola.Kalkula", "jan",
                "k1"},
               skola),
        Zaznam({"011", "kus", "=1+1", "0.123456789012345678", "Porotherm; \"44\" P+D", "2026-001", "Škola",
                "/home/jan/Škola.Kalkula", "jan", "k2"},
               skola),
        Zaznam({"", "m", "Obrubník; \"silniční\"\nna dva řádky", "1234567.891", "", "-7", "'=A1 stavba",
                "/data/a;b.Kalkula", "-", "k3"},
               jina),
        Zaznam({"+420", "t", "'=x", "0", "@obchod", "-7", "'=A1 stavba", "/data/a;b.Kalkula", "-", "k4"}, jina),
        Zaznam({"998", "h", "\tTab a  dvě mezery ", "100.000", "''-1", "-7", "'=A1 stavba", "/data/a;b.Kalkula", "-",
                "=k5"},
               jina),
        Zaznam({"999", "kpl", "Sleva za objem", "-1250.50", "", "-7", "'=A1 stavba", "/data/a;b.Kalkula", "-", "k6"},
               jina),
    };
}

/// A decimal text's value as a text: no trailing zeros, no "+".
QString Hodnota(QString text)
{
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

const QByteArray Zahlavi = "Číslo;MJ;Název;Jednotková cena;Obchodní název;Datum;Číslo stavby;Název stavby;Soubor;"
                           "Uživatel;Klíč\r\n";

} // namespace

class TstCenikCsv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exportThenImportGivesEveryFieldExactly();
    void importingTwiceAddsNothing_data();
    void importingTwiceAddsNothing();
    void aBadRowRefusesTheFileWithItsLine_data();
    void aBadRowRefusesTheFileWithItsLine();
    void manyBadRowsNameTheFirstFive();
    void fileSavedByCalcGivesTheSamePrices_data();
    void fileSavedByCalcGivesTheSamePrices();

private:
    /// A book holding Zaznamy(), always SQLite: the other side of a copy.
    QString Zdroj();
    QString Soubor(const QString& name, const QByteArray& bytes);

    TKnihaTestu FKnihy;
    TRecordingDialogService FDialogs;
};

QString TstCenikCsv::Zdroj()
{
    const QString kniha = FKnihy.Sqlite();
    TCenik cenik(kniha);
    cenik.Pridej(Zaznamy());
    return kniha;
}

QString TstCenikCsv::Soubor(const QString& name, const QByteArray& bytes)
{
    const QString path = FKnihy.Soubor(name);
    if (!TTestFiles::WriteFile(path, bytes))
        qFatal("cannot write %s", qPrintable(name));
    return path;
}

void TstCenikCsv::exportThenImportGivesEveryFieldExactly()
{
    const QString csv = FKnihy.Soubor(QStringLiteral("kniha.csv"));
    const TCenik zdroj(Zdroj());
    QCOMPARE(TCenikCsv::Exportuj(zdroj, csv), qint64(Zaznamy().size()));

    // The file as a spreadsheet reads it: a byte-order mark, the Czech
    // header, decimal commas from the exact texts, ISO dates, and every text
    // like a formula with one apostrophe more, in quotes.
    const QByteArray bajty = TTestFiles::ReadFile(csv);
    QVERIFY2(bajty.startsWith("\xEF\xBB\xBF" + Zahlavi), bajty.left(200).constData());
    for (const char* bunka : {";412,5;", ";0,123456789012345678;", ";1234567,891;", ";100,000;", "\"'-1250,50\"",
                              ";2024-05-01T10:00:00.123Z;", "\"'=1+1\"", "\"''=x\"", "\"'''-1\"", "\"'-7\"",
                              "\"''=A1 stavba\"", "\"'+420\"", "\"'@obchod\"", "\"'\tTab", "\"'=k5\"",
                              "\"Porotherm; \"\"44\"\" P+D\"", "\"Obrubník; \"\"silniční\"\"\nna dva řádky\""})
        QVERIFY2(bajty.contains(bunka), bunka);

    TCenik cil(FKnihy.Nova());
    const TCenikCsv::TVysledek vysledek = TCenikCsv::Importuj(cil, csv);
    QCOMPARE(vysledek.Precteno, qint64(Zaznamy().size()));
    QCOMPARE(vysledek.Novych, int(Zaznamy().size()));
    const std::vector<TCenik::TZaznam> puvodni = Vse(zdroj);
    const std::vector<TCenik::TZaznam> nove = Vse(cil);
    QCOMPARE(nove.size(), puvodni.size());
    for (size_t i = 0; i < puvodni.size(); ++i)
        QCOMPARE(Pole(nove[i]), Pole(puvodni[i]));
    // What the search and the history read is the same too.
    QCOMPARE(cil.Historie(nove[1]).size(), size_t(1));
    QCOMPARE(Pole(cil.Hledej(QStringLiteral("silnicni")).at(0)), Pole(puvodni[2]));
}

void TstCenikCsv::importingTwiceAddsNothing_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("ceny"); // the records' prices as the book keeps them, by number or name
    QTest::addColumn<QString>("datum"); // every record's; empty: the time of the import

    QTest::newRow("keys given, as exported")
        << "\xEF\xBB\xBF" + Zahlavi +
               "101;m3;Výkop;412,50;;2024-05-01T10:00:00.000Z;S;Stavba;/a.Kalkula;jan;k1\r\n"
               "\"'=102\";m;\"Obrubník; \"\"A\"\"\";0,05;;2024-05-01T10:00:00.000Z;S;Stavba;/a.Kalkula;jan;k2\r\n"
        << QStringList{"101 412.50", "=102 0.05"} << QStringLiteral("2024-05-01T10:00:00.000Z");
    QTest::newRow("no keys, no dates, other columns and order, commas, decimal points")
        << QByteArray("Název,MJ,Jednotková cena,Číslo\n"
                      "Výkop,m3,412.5,101\n"
                      "\"Beton C25/30, čerpaný\",m3,\"2350,25\",\n"
                      "\n"
                      "Bednění,m2,+1E2,\n")
        << QStringList{"101 412.5", "Bednění +1E2", "Beton C25/30, čerpaný 2350.25"} << QString();
    QTest::newRow("tabs, a date without its zone")
        << QByteArray("Číslo\tMJ\tNázev\tJednotková cena\tDatum\n"
                      "7\tkus\tDveře\t 12500 \t2024-05-01T10:00:00\n")
        << QStringList{"7 12500"} << QStringLiteral("2024-05-01T10:00:00.000Z");
}

void TstCenikCsv::importingTwiceAddsNothing()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, ceny);
    QFETCH(QString, datum);
    const QString soubor = Soubor(QStringLiteral("dvakrat.csv"), csv);
    TCenik cenik(FKnihy.Nova());
    const QDateTime pred = QDateTime::currentDateTimeUtc();
    const TCenikCsv::TVysledek prvni = TCenikCsv::Importuj(cenik, soubor);
    const QDateTime po = QDateTime::currentDateTimeUtc();
    QCOMPARE(prvni.Precteno, qint64(ceny.size()));
    QCOMPARE(prvni.Novych, int(ceny.size()));
    const TCenikCsv::TVysledek druhy = TCenikCsv::Importuj(cenik, soubor);
    QCOMPARE(druhy.Precteno, qint64(ceny.size()));
    QCOMPARE(druhy.Novych, 0);
    QCOMPARE(cenik.Pocet(), qint64(ceny.size()));

    QStringList nalezene;
    for (const TCenik::TZaznam& z : Vse(cenik)) {
        nalezene << (z.Cislo.isEmpty() ? z.Nazev : z.Cislo) + u' ' + z.JCena;
        if (datum.isEmpty())
            QVERIFY2(z.Datum >= pred.addMSecs(-1) && z.Datum <= po.addMSecs(1), qPrintable(z.Datum.toString(Qt::ISODateWithMs)));
        else
            QCOMPARE(z.Datum.toString(Qt::ISODateWithMs), datum);
    }
    nalezene.sort();
    QCOMPARE(nalezene, ceny);
}

void TstCenikCsv::aBadRowRefusesTheFileWithItsLine_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("duvod");
    // A good row on line 2 (it does not go in either), the bad one on line 3.
    const QByteArray dobry = Zahlavi + "101;m3;Výkop;412,5\r\n";
    QTest::newRow("a sign alone") << dobry + "102;m3;Zásyp;-\r\n"
                                  << QStringLiteral("řádek 3: jednotková cena „-“ není desetinné číslo");
    QTest::newRow("two signs") << dobry + "102;m3;Zásyp;--5\r\n"
                               << QStringLiteral("řádek 3: jednotková cena „--5“ není desetinné číslo");
    QTest::newRow("price in words") << dobry + "102;m3;Zásyp;pět korun\r\n"
                                    << QStringLiteral("řádek 3: jednotková cena „pět korun“ není desetinné číslo");
    QTest::newRow("two decimal separators") << dobry + "102;m3;Zásyp;1,234.5\r\n"
                                            << QStringLiteral("řádek 3: jednotková cena „1,234.5“ není desetinné");
    QTest::newRow("grouped digits") << dobry + "102;m3;Zásyp;1 234,5\r\n"
                                    << QStringLiteral("řádek 3: jednotková cena „1 234,5“ není desetinné");
    QTest::newRow("formula") << dobry + "102;m3;Zásyp;=2*3\r\n"
                             << QStringLiteral("řádek 3: jednotková cena „=2*3“ není desetinné");
    QTest::newRow("price missing") << dobry + "102;m3;Zásyp;\r\n" << QStringLiteral("řádek 3: chybí jednotková cena");
    QTest::newRow("neither number nor name") << dobry + ";m3; ;5\r\n"
                                             << QStringLiteral("řádek 3: chybí číslo i název položky");
    QTest::newRow("unit missing") << dobry + "102;;Zásyp;5\r\n" << QStringLiteral("řádek 3: chybí měrná jednotka");
    QTest::newRow("every fault of a row") << dobry + ";;;x\r\n"
                                          << QStringLiteral("řádek 3: jednotková cena „x“ není desetinné číslo, chybí "
                                                            "číslo i název položky, chybí měrná jednotka");
    QTest::newRow("date not ISO") << dobry + "102;m3;Zásyp;5;;31.5.2024\r\n"
                                  << QStringLiteral("řádek 3: datum „31.5.2024“ není ve tvaru ISO 8601");
    QTest::newRow("not UTF-8") << dobry + "102;m3;Z\xe1syp;5\r\n"
                               << QStringLiteral("řádek 3: text není v kódování UTF-8");
    QTest::newRow("a cell beyond the header") << dobry + "102;m3;Zásyp;5;;;;;;;;navíc\r\n"
                                              << QStringLiteral("řádek 3: vyplněná buňka mimo sloupce záhlaví");
    QTest::newRow("after a cell of two lines") << Zahlavi + "101;m3;\"Výkop\nv hornině\";412,5\r\n102;m3;Zásyp;-x\r\n"
                                               << QStringLiteral("řádek 4: jednotková cena „-x“");
    QTest::newRow("quotes never closed") << dobry + "102;m3;\"Zásyp;5\r\n103;m;x;1\r\n"
                                         << QStringLiteral("řádek 3 otevírá uvozovky, které se do konce souboru "
                                                           "neuzavřou");
    QTest::newRow("no header") << QByteArray("101;m3;Výkop;412,5\r\n")
                               << QStringLiteral("první řádek není záhlaví ceníku (chybí sloupce „Číslo“, „MJ“, "
                                                 "„Název“, „Jednotková cena“; neznámé nebo opakované sloupce „101“");
    QTest::newRow("a column twice") << QByteArray("Číslo;MJ;Název;Jednotková cena;mj\r\n")
                                    << QStringLiteral("neznámé nebo opakované sloupce „mj“");
    QTest::newRow("empty file") << QByteArray("\xEF\xBB\xBF") << QStringLiteral("soubor je prázdný");
}

void TstCenikCsv::aBadRowRefusesTheFileWithItsLine()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, duvod);
    const QString soubor = Soubor(QStringLiteral("chybny.csv"), csv);
    TCenik cenik(FKnihy.Nova());
    cenik.Pridej({Zaznamy().front()});
    try {
        TCenikCsv::Importuj(cenik, soubor);
        QFAIL("a bad file imported");
    } catch (const ECenik& e) {
        QVERIFY2(e.Zprava().startsWith(QStringLiteral("Soubor %1 nelze importovat").arg(soubor)), qPrintable(e.Zprava()));
        QVERIFY2(e.Zprava().contains(duvod), qPrintable(e.Zprava()));
        QVERIFY2(e.Zprava().contains(QStringLiteral("Do ceníku nebylo nic přidáno.")), qPrintable(e.Zprava()));
    }
    QCOMPARE(cenik.Pocet(), qint64(1));
}

void TstCenikCsv::manyBadRowsNameTheFirstFive()
{
    QByteArray csv = Zahlavi;
    for (int i = 0; i < 8; ++i)
        csv += QByteArray::number(i) + ";m;Položka;x" + QByteArray::number(i + 1) + "\r\n";
    const QString soubor = Soubor(QStringLiteral("mnoho.csv"), csv);
    TCenik cenik(FKnihy.Nova());
    try {
        TCenikCsv::Importuj(cenik, soubor);
        QFAIL("a bad file imported");
    } catch (const ECenik& e) {
        QStringList radky = e.Zprava().split(u'\n');
        QCOMPARE(radky.size(), TCenikCsv::UkazanychChyb + 3); // the reason, the lines, "and more", what to do
        for (int i = 0; i < TCenikCsv::UkazanychChyb; ++i)
            QVERIFY2(radky[i + 1].startsWith(QStringLiteral("řádek %1: jednotková cena „x%2“").arg(i + 2).arg(i + 1)),
                     qPrintable(radky[i + 1]));
        QCOMPARE(radky[TCenikCsv::UkazanychChyb + 1], QStringLiteral("… a další, chybných řádků je celkem 8"));
    }
    QCOMPARE(cenik.Pocet(), qint64(0));
}

void TstCenikCsv::fileSavedByCalcGivesTheSamePrices_data()
{
    QTest::addColumn<QByteArray>("jazyk"); // LibreOffice's locale, from the environment
    QTest::addColumn<QString>("cteni"); // how Calc reads our file
    QTest::addColumn<QString>("format"); // how it saves it back
    // Prices become numbers: saved back with a decimal comma, or a point.
    QTest::newRow("Czech Calc saves as it read") << QByteArray("cs_CZ.UTF-8") << QStringLiteral("CSV:59,34,76,1")
                                                 << QStringLiteral("csv");
    QTest::newRow("English Calc, commas between cells")
        << QByteArray("C.UTF-8") << QStringLiteral("CSV:59,34,76,1,,1029")
        << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1");
}

void TstCenikCsv::fileSavedByCalcGivesTheSamePrices()
{
    QFETCH(QByteArray, jazyk);
    QFETCH(QString, cteni);
    QFETCH(QString, format);
    if (!FKnihy.Server().isEmpty())
        QSKIP("the spreadsheet's side is the same for every book: tested with SQLite");
    // Prices a spreadsheet holds as numbers (fifteen digits), trailing zeros
    // it drops; a number it turns into a number and back.
    std::vector<TCenik::TZaznam> zaznamy = Zaznamy();
    zaznamy[1].JCena = QStringLiteral("0.123456789012345");
    zaznamy[1].Cislo = QStringLiteral("132201201");
    const QString zdrojova = FKnihy.Sqlite();
    TCenik zdroj(zdrojova);
    zdroj.Pridej(zaznamy);
    const QString slozka = FKnihy.Soubor(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    QVERIFY(QDir().mkpath(slozka + QStringLiteral("/calc")));
    const QString csv = slozka + QStringLiteral("/kniha.csv");
    TCenikCsv::Exportuj(zdroj, csv);

    const QByteArray puvodniJazyk = qgetenv("LC_ALL");
    qputenv("LC_ALL", jazyk);
    const QString chyba = TLibreOffice(slozka).Preved({csv}, format, slozka + QStringLiteral("/calc"), cteni);
    qputenv("LC_ALL", puvodniJazyk);
    QVERIFY2(chyba.isEmpty(), qPrintable(chyba));
    const QString ulozeny = slozka + QStringLiteral("/calc/kniha.csv");
    QVERIFY(TTestFiles::ReadFile(ulozeny) != TTestFiles::ReadFile(csv));

    TCenik cil(FKnihy.Nova());
    const TCenikCsv::TVysledek vysledek = TCenikCsv::Importuj(cil, ulozeny);
    QCOMPARE(vysledek.Novych, int(zaznamy.size()));
    const std::vector<TCenik::TZaznam> puvodni = Vse(zdroj);
    const std::vector<TCenik::TZaznam> nove = Vse(cil);
    QCOMPARE(nove.size(), puvodni.size());
    for (size_t i = 0; i < puvodni.size(); ++i) {
        // The same amount, however Calc wrote it; every other field as it was.
        QCOMPARE(Hodnota(nove[i].JCena), Hodnota(puvodni[i].JCena));
        QStringList bezCeny = Pole(nove[i]);
        QStringList puvodniBezCeny = Pole(puvodni[i]);
        bezCeny.removeAt(3);
        puvodniBezCeny.removeAt(3);
        QCOMPARE(bezCeny, puvodniBezCeny);
    }
}

QTEST_GUILESS_MAIN(TstCenikCsv)
#include "tst_cenikcsv.moc"
