// The price book beside the items grid ("Cena z ceníku") on a large file, in
// the real window (offscreen): reading a book of the file's own prices for
// the column (on its thread: the window is the user's meanwhile), the largest
// part focused until painted with the column and without it, and every cell
// of the column asked for each role a paint and a tooltip ask for, first
// after the part was read and again. Every third price differs from the
// book's by 20 %, so that marks are worked out too. Medians of several runs.
#include "Statistics.h"
#include "WindowBench.h"
#include "TSilentDialogs.h"
#include "app/TApplication.h"
#include "app/TCenikSloupec.h"
#include "app/TFrmMain.h"
#include "app/TNastaveni.h"
#include "common/TDialogService.h"
#include "document/NumberText.h"
#include "document/XmlNodeAccess.h"
#include "pricebook/TCenik.h"
#include "pricebook/TCenikDokumentu.h"
#include "treelist/TRecordTableModel.h"
#include "treelist/TTreeTableModel.h"
#include "treelist/TcxQORDBTreeList.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

double Ms(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

/// The heap's bytes in use in MB (glibc): what is held, not what the
/// allocator keeps for later after a thread's work.
double VHaldeMB()
{
    return static_cast<double>(mallinfo2().uordblks) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    int runs = 5;
    const QString soubor = SouborBehu("kalkula_cenikgrid_bench", runs);
    if (soubor.isEmpty())
        return 2;
    TSilentDialogs dialogs;
    TDialogService::SetInstance(&dialogs);
    // The settings and the book in a folder of the benchmark's own.
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const QString kniha = dir.filePath(QStringLiteral("kniha.sqlite"));
    TNastaveni::Otevri()->setValue(QStringLiteral("Cenik/Kniha"), kniha);

    TFrmMain window(QString{});
    OtevriVOkne(window, soubor);
    TKalkulaDokument& dokument = window.Dokument();
    std::vector<pugi::xml_node> polozky;
    dokument.Rekapitulace().ProKazdouPolozku([&](const pugi::xml_node& prvek, int) { polozky.push_back(prvek); });
    const std::vector<TCenik::TZaznam> zaznamy = TCenikDokumentu::Zaznamy(dokument, polozky);
    {
        TCenik cenik(kniha);
        cenik.Pridej(zaznamy);
    }
    std::vector<std::pair<pugi::xml_node, double>> jine;
    for (size_t i = 0; i < polozky.size(); i += 3)
        jine.emplace_back(polozky[i], TextNaCislo(GetAttributeText(polozky[i], "JCena"), 0) * 1.2);
    dokument.ZapisJCenyPolozek(jine);

    TCenikSloupec* sloupec = window.findChild<TCenikSloupec*>();
    sloupec->Pockej();
    const double bezKnihy = VHaldeMB();
    std::vector<double> cteni;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        sloupec->Obnov();
        sloupec->Pockej();
        cteni.push_back(Ms(timer));
    }
    const double sKnihou = VHaldeMB();

    // The part with the most items.
    TRecordTable& tree = dokument.Tree();
    int dil = -1;
    int nejvic = -1;
    for (int record = 0; record < tree.RecordCount(); ++record) {
        const pugi::xml_node prvek = dokument.NodeList().At(tree.Value(record, tree.FieldIndex(u"Node")).toInt());
        if (!NameIs(prvek, "DIL"))
            continue;
        int pocet = 0;
        for (pugi::xml_node p = prvek.first_child(); p; p = p.next_sibling())
            pocet += NameIs(p, "POLOZKA") ? 1 : 0;
        if (pocet > nejvic) {
            nejvic = pocet;
            dil = record;
        }
    }
    auto* grid = window.findChild<QTableView*>(QStringLiteral("tvPol"));
    auto* model = qobject_cast<TRecordTableModel*>(grid->model());
    const int cenik = model->ColumnOf(QStringLiteral("tvPolCenik"));
    const int jinyDil = dil == 0 ? 1 : 0;
    std::vector<double> sloupcem, bezSloupce, prvni, znovu;
    int oznacenych = 0;
    for (int run = 0; run < runs; ++run) {
        for (const bool se : {true, false}) {
            grid->horizontalHeader()->setSectionHidden(cenik, !se);
            window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(jinyDil));
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(dil));
            grid->repaint();
            QCoreApplication::processEvents();
            (se ? sloupcem : bezSloupce).push_back(Ms(timer));
        }
        grid->horizontalHeader()->setSectionHidden(cenik, false);
        // Every cell of the column, as a paint of all rows and their tooltips ask.
        for (std::vector<double>* kam : {&prvni, &znovu}) {
            if (kam == &prvni) {
                window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(jinyDil));
                window.Tree()->setCurrentIndex(window.TreeModel()->IndexOfRecord(dil));
            }
            QElapsedTimer timer;
            timer.start();
            oznacenych = 0;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex bunka = model->index(row, cenik);
                for (const int role : {int(Qt::DisplayRole), int(Qt::TextAlignmentRole), int(Qt::ForegroundRole),
                                       int(Qt::FontRole), int(Qt::ToolTipRole)})
                    bunka.data(role);
                oznacenych += bunka.data(Qt::BackgroundRole).isValid() ? 1 : 0;
            }
            kam->push_back(Ms(timer));
        }
    }
    std::printf("%s (%.1f MB), median of %d runs\n", qPrintable(QFileInfo(soubor).fileName()),
                QFileInfo(soubor).size() / 1e6, runs);
    std::printf("  the book of %zu prices read for the column (its thread) %8.1f ms\n", zaznamy.size(), Median(cteni));
    std::printf("  heap in use before the book was read %.0f MB, after %.0f MB\n", bezKnihy, sKnihou);
    std::printf("  the part of %d items focused and painted, with the column %6.1f ms, without %6.1f ms\n", nejvic,
                Median(sloupcem), Median(bezSloupce));
    std::printf("  every cell of the column, every role, first            %8.1f ms (%d marked)\n", Median(prvni),
                oznacenych);
    std::printf("  the same again                                         %8.1f ms\n", Median(znovu));
    TDialogService::SetInstance(nullptr);
    return 0;
}
