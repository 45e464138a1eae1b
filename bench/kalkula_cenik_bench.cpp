// The price book on a large file: learning its priced items into an empty
// book, filling the same items of an unpriced copy from it, and a name search
// on a book of a million records, and that book to CSV and back; into
// SQLite, and into PostgreSQL when a book URI is given. Medians of several
// runs.
#include "Statistics.h"
#include "TSilentDialogs.h"
#include "common/TDialogService.h"
#include "document/TKalkulaDokument.h"
#include "pricebook/TCenik.h"
#include "pricebook/TCenikCsv.h"
#include "pricebook/TCenikDokumentu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <vector>

namespace {

/// An empty book: a new SQLite file, or the server's tables dropped.
QString Prazdna(const QString& pg, const QTemporaryDir& dir, int n)
{
    if (pg.isEmpty())
        return dir.filePath(QStringLiteral("cenik%1.sqlite").arg(n));
    {
        TCenik cenik(pg); // the schema, then nothing in it
    }
    {
        const QUrl url(pg);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("prazdna"));
        db.setHostName(QUrlQuery(url).queryItemValue(QStringLiteral("host")));
        db.setPort(url.port());
        db.setUserName(url.userName());
        db.setDatabaseName(url.path().mid(1));
        db.open();
        QSqlQuery(db).exec(QStringLiteral("TRUNCATE ceny"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("prazdna"));
    return pg;
}

/// A line of the process's memory figures (Linux), in MB; 0 where unknown.
double Pamet(const char* nazev)
{
    QFile stav(QStringLiteral("/proc/self/status"));
    if (!stav.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& radek : stav.readAll().split('\n'))
        if (radek.startsWith(nazev))
            return radek.mid(qstrlen(nazev)).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

/// What the process holds now, in MB, from which its peak is measured again
/// (Linux; where the peak cannot be reset, SpickaMb keeps the earlier one).
double NulujSpicku()
{
    QFile obnova(QStringLiteral("/proc/self/clear_refs"));
    if (obnova.open(QIODevice::WriteOnly))
        obnova.write("5");
    return Pamet("VmRSS:");
}

/// The process's peak memory since NulujSpicku, in MB.
double SpickaMb()
{
    return Pamet("VmHWM:");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 3;
    QString pg;
    for (int i = 0; i + 1 < arguments.size();) {
        if (arguments[i] == u"--runs")
            runs = arguments[i + 1].toInt();
        else if (arguments[i] == u"--book")
            pg = arguments[i + 1];
        else {
            ++i;
            continue;
        }
        arguments.remove(i, 2);
    }
    if (arguments.size() != 1 || runs < 1) {
        std::fprintf(stderr, "usage: kalkula_cenik_bench [--runs N] [--book postgresql://…] FILE\n");
        return 2;
    }
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    QTemporaryDir dir;
    const QString path = arguments[0];
    TKalkulaDokument ocenena;
    ocenena.OtevriSoubor(path);
    const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(ocenena, ocenena.Rekapitulace().PrvkyPolozek());
    // The unpriced copy: every unit price taken out as one change.
    TKalkulaDokument neocenena;
    neocenena.OtevriSoubor(path);
    std::vector<std::pair<pugi::xml_node, double>> nuly;
    for (const pugi::xml_node& p : neocenena.Rekapitulace().PrvkyPolozek())
        nuly.emplace_back(p, 0.0);
    neocenena.ZapisJCenyPolozek(nuly);

    std::vector<double> learn, fill;
    size_t doplneno = 0;
    for (int i = 0; i < runs; ++i) {
        const QString kniha = Prazdna(pg, dir, i);
        QElapsedTimer timer;
        timer.start();
        {
            TCenik cenik(kniha);
            cenik.Pridej(zaznamy);
        }
        learn.push_back(timer.nsecsElapsed() / 1e9);
        timer.start();
        TCenik cenik(kniha);
        const TCenikDokumentu::TDoplneni doplneni = TCenikDokumentu::Navrhni(neocenena, cenik.Posledni(), false);
        neocenena.ZapisJCenyPolozek(doplneni.Ceny);
        fill.push_back(timer.nsecsElapsed() / 1e9);
        doplneno = doplneni.Ceny.size();
        neocenena.ZapisJCenyPolozek(nuly); // unpriced again for the next run
    }
    std::printf("%s (%.1f MB), %s book, median of %d runs\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size() / 1e6, pg.isEmpty() ? "SQLite" : "PostgreSQL", runs);
    // A server's book is held to twice the time of the user's own file.
    const char* cil = pg.isEmpty() ? "<= 3 s" : "<= 2 x SQLite";
    std::printf("  learn %zu priced items into an empty book %7.3f s (target %s)\n", zaznamy.size(), Median(learn), cil);
    std::printf("  fill %zu unpriced items from it            %7.3f s (target %s)\n", doplneno, Median(fill), cil);

    // A book of a million records: the search for a word of a name.
    const QString velka = pg.isEmpty() ? dir.filePath(QStringLiteral("milion.sqlite")) : Prazdna(pg, dir, 0);
    {
        TCenik cenik(velka);
        std::vector<TCenik::TZaznam> milion;
        milion.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            TCenik::TZaznam z = zaznamy[static_cast<size_t>(i) % zaznamy.size()];
            z.Klic = QString::number(i);
            z.Nazev = z.Nazev + QStringLiteral(" č. %1").arg(i);
            milion.push_back(std::move(z));
        }
        cenik.Pridej(milion);
    }
    // A rare name, and a word every record has (the newest 200 shown).
    for (const QString& hledane : {QStringLiteral("Č. 999999"), QStringLiteral("hloubení rýh")}) {
        std::vector<double> search;
        size_t nalezeno = 0;
        for (int i = 0; i < runs * 3; ++i) {
            TCenik cenik(velka);
            QElapsedTimer timer;
            timer.start();
            nalezeno = cenik.Hledej(hledane).size();
            search.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("  name search in 1,000,000 records          %7.1f ms, %zu found of \"%s\" (target <= 50 ms)\n",
                    Median(search), nalezeno, qPrintable(hledane));
    }
    // The same book to CSV and back into an empty one. The export goes a row
    // at a time: what it adds to the memory the process holds stays far
    // below the file's size. The import holds the file's records until its
    // one transaction.
    const QString csv = dir.filePath(QStringLiteral("milion.csv"));
    double pred = NulujSpicku();
    QElapsedTimer timer;
    timer.start();
    const qint64 zapsano = TCenikCsv::Exportuj(TCenik(velka), csv);
    const double exportS = timer.nsecsElapsed() / 1e9;
    std::printf("  export %lld records to CSV (%.0f MB)     %7.3f s, memory +%.0f MB at its peak\n",
                static_cast<long long>(zapsano), QFileInfo(csv).size() / 1e6, exportS, SpickaMb() - pred);
    pred = NulujSpicku();
    timer.start();
    const std::vector<TCenik::TZaznam> nactene = TCenikCsv::Nacti(csv);
    const double cteniS = timer.nsecsElapsed() / 1e9;
    const QString prazdna = pg.isEmpty() ? dir.filePath(QStringLiteral("z-csv.sqlite")) : Prazdna(pg, dir, 0);
    timer.start();
    const int novych = TCenik(prazdna).Pridej(nactene);
    std::printf("  import it: read and check %7.3f s, into an empty book %7.3f s, %d new, memory +%.0f MB at its peak\n",
                cteniS, timer.nsecsElapsed() / 1e9, novych, SpickaMb() - pred);
    TDialogService::SetInstance(nullptr);
    return 0;
}
