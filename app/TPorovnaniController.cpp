/*
 * Compares the open document with another file the user picks, and keeps three things from that
 * comparison: the other document (FStary), the list of differences (FVysledek), and, for each DOM
 * node of the open file, the indices of the differences that touch it (FZnacky). The constructor
 * installs a Znacka callback in both grid models, so rows take their background and tooltip from
 * FZnacky. NastavZnacky rebuilds that map and refreshes the grids, and Vymaz drops all three.
 * Porovnej loads, compares, marks and shows the list window. PrevezmiCeny loads, proposes prices,
 * reports them, writes them as one edit, and then compares again if a comparison is showing.
 */
#include "app/TPorovnaniController.h"

#include "app/TEditaceController.h"
#include "app/TFrmPorovnani.h"
#include "app/TFrmPrevzetiCen.h"
#include "app/TNavigace.h"
#include "app/TSouborController.h"
#include "common/Messages.h"
#include "common/TCekaciKurzor.h"
#include "common/PendingEdits.h"
#include "common/TDialogService.h"
#include "document/EXmlError.h"
#include "document/TKalkulaDokument.h"
#include "treelist/TRecordTableModel.h"
#include "versions/TPrevzetiCen.h"

#include <QFileInfo>
#include <algorithm>

namespace {

using TDruh = TPorovnani::TDruh;

/// Of several changes of one item the one its row shows: a changed unit
/// first (its price was not carried), then quantity, price, text.
int Vaha(TDruh druh)
{
    switch (druh) {
    case TDruh::MJ:
        return 0;
    case TDruh::Mnozstvi:
        return 1;
    case TDruh::Cena:
        return 2;
    case TDruh::Text:
        return 3;
    // Any other kind ranks 4, after the four named ones; the stable sort in NastavZnacky keeps
    // equal ranks in their list order.
    default:
        return 4;
    }
}

} // namespace

TPorovnaniController::TPorovnaniController(TKalkulaDokument& dokument, TEditaceController& editace, TNavigace& navigace,
                                           std::function<bool()> lzeUpravovat, QWidget* okno)
    : QObject(okno)
    , FDokument(dokument)
    , FEditace(editace)
    , FNavigace(navigace)
    , FLzeUpravovat(std::move(lzeUpravovat))
    , FHlavni(okno)
{
    // The destructor removes the listener again; while registered, an emptied recapitulation
    // clears the comparison.
    FDokument.Rekapitulace().AddListener(this);
    for (TRecordTableModel* model : {FNavigace.PolModel(), FNavigace.VRNModel()}) {
        const TRecordTable& table = model->Table();
        // The row's node index is read from the table's node field; with no marks the callback
        // returns an empty QVariant before any node lookup.
        model->Znacka = [this, &table](int record, int role) {
            return FZnacky.isEmpty() ? QVariant() : Znacka(table.Value(record, table.NodeField()).toInt(), role);
        };
    }
}

TPorovnaniController::~TPorovnaniController()
{
    // QPointer turns this into a no-op when Qt has already destroyed the window with its parent.
    delete FOkno; // it shows the differences kept here
    FDokument.Rekapitulace().RemoveListener(this);
    // Models outliving the controller must not call back into it, so their callbacks are reset.
    for (TRecordTableModel* model : {FNavigace.PolModel(), FNavigace.VRNModel()})
        model->Znacka = nullptr;
}

TFrmPorovnani* TPorovnaniController::Okno() const
{
    return FOkno;
}

void TPorovnaniController::RekapitulaceSestavena(const TRekapitulace& rekapitulace)
{
    // Emptied: another file opens, and the elements marked go with this one.
    if (rekapitulace.PocetRadku() == 0)
        Vymaz();
}

std::unique_ptr<TKalkulaDokument> TPorovnaniController::NactiJiny(const QString& coSeStane)
{
    // The dialog starts in the open file's folder; a cancel gives an empty path and nullptr with
    // no message.
    const QString path = TDialogService::Instance().AskOpenFileNameIn(QFileInfo(FDokument.FileName()).absolutePath(),
                                                                      TSouborController::FileFilter,
                                                                      QStringLiteral("Kalkula"));
    if (path.isEmpty())
        return nullptr;
    auto jiny = std::make_unique<TKalkulaDokument>();
    QString chyba;
    {
        const TCekaciKurzor cekani;
        try {
            jiny->OtevriSoubor(path);
            // Asked for inside the try, so an EXmlError from building the recapitulation is
            // reported like a load error; other exception types pass to the caller.
            jiny->Rekapitulace();
        } catch (const EXmlError& e) {
            chyba = e.Message();
        }
    }
    if (!chyba.isEmpty()) {
        ShowWarning(QStringLiteral("Soubor \"%1\" nelze načíst: %2\r\n%3").arg(path, chyba, coSeStane));
        return nullptr;
    }
    return jiny;
}

void TPorovnaniController::Porovnej()
{
    // A value still in its editor would otherwise be missing from the comparison.
    CommitPendingEdits(FHlavni);
    std::unique_ptr<TKalkulaDokument> stary = NactiJiny(QStringLiteral("Soubory nebyly porovnány."));
    if (!stary)
        return;
    // Old marks, list rows and the previous other document go before the new result arrives.
    Vymaz();
    {
        const TCekaciKurzor cekani;
        FVysledek = TPorovnani::Porovnej(*stary, FDokument);
    }
    // The other document stays alive as long as the differences are shown; Vymaz releases both
    // together.
    FStary = std::move(stary);
    NastavZnacky();
    // The window is made once; Umisti places it only on that first showing.
    if (!FOkno) {
        FOkno = new TFrmPorovnani(FHlavni);
        connect(FOkno, &TFrmPorovnani::Skok, this, &TPorovnaniController::Skoc);
        if (Umisti)
            Umisti(FOkno);
    }
    FOkno->Zobraz(QFileInfo(FStary->FileName()).fileName(), &FVysledek.Rozdily);
    FOkno->show();
    FOkno->raise();
}

void TPorovnaniController::PrevezmiCeny()
{
    CommitPendingEdits(FHlavni);
    // When editing is not allowed, nothing is asked and nothing is shown.
    if (!FLzeUpravovat())
        return;
    std::unique_ptr<TKalkulaDokument> stary = NactiJiny(QStringLiteral("Žádná cena nebyla převzata."));
    if (!stary)
        return;
    TPrevzetiCen::TNavrh navrh;
    {
        const TCekaciKurzor cekani;
        // The pairs of the two documents give the proposal of prices to carry over.
        navrh = TPrevzetiCen::Navrhni(TPorovnani::Sparuj(*stary, FDokument));
    }
    TFrmPrevzetiCen zprava(QFileInfo(stary->FileName()).fileName(), navrh, FHlavni);
    // A cancelled report, or a proposal with neither items nor costs, writes nothing and leaves no
    // undo step.
    if (!TDialogService::Instance().RunDialog(zprava) || (navrh.Polozky.empty() && navrh.Naklady.empty()))
        return;
    // One change, one step of undo; a price out of range refuses it whole.
    FEditace.Zapis([&](TKalkulaDokument& dokument) {
        TPrevzetiCen::Zapis(dokument, navrh);
        return true;
    });
    // What the list and the marks showed was against the prices before.
    if (FStary) {
        // FStary is the file of the earlier comparison, which need not be the file the prices came
        // from.
        FVysledek = TPorovnani::Porovnej(*FStary, FDokument);
        NastavZnacky();
        if (FOkno)
            FOkno->Zobraz(QFileInfo(FStary->FileName()).fileName(), &FVysledek.Rozdily);
    }
}

bool TPorovnaniController::Skoc(int rozdil)
{
    // Out-of-range indices, negative ones included, give false.
    if (rozdil < 0 || static_cast<size_t>(rozdil) >= FVysledek.Rozdily.size())
        return false;
    const TPorovnani::TRozdil& r = FVysledek.Rozdily[static_cast<size_t>(rozdil)];
    // A difference with no node in the open file, such as a removed item, has nowhere to jump to.
    if (!r.Novy)
        return false;
    TRekapitulace& rekapitulace = FDokument.Rekapitulace();
    // Linear search of costs or items for the entry holding the same node; false if the
    // recapitulation no longer lists it.
    for (const TRekapitulace::TNalez& n : r.Naklad ? rekapitulace.Naklady() : rekapitulace.Polozky())
        if (n.Polozka == r.Novy) {
            if (r.Naklad)
                FNavigace.SkocNaNaklad(n);
            else
                FNavigace.SkocNaPolozku(n);
            return true;
        }
    return false;
}

QVariant TPorovnaniController::Znacka(int nodeIndex, int role) const
{
    if (role != Qt::BackgroundRole && role != Qt::ToolTipRole)
        return {};
    // Nodes are matched by pugixml's internal object pointer, the same key NastavZnacky stores.
    const auto it = FZnacky.constFind(FDokument.NodeList().At(nodeIndex).internal_object());
    if (it == FZnacky.cend())
        return {};
    if (role == Qt::BackgroundRole)
        return TFrmPorovnani::Barva(FVysledek.Rozdily[static_cast<size_t>(it->front())].Druh);
    QStringList radky;
    for (const int i : *it) {
        const TPorovnani::TRozdil& r = FVysledek.Rozdily[static_cast<size_t>(i)];
        // Added and ambiguous differences have no pair of values, so they show only their
        // description.
        if (r.Druh == TDruh::Pridana || r.Druh == TDruh::Nejednoznacna)
            radky << TPorovnani::Popis(r.Druh);
        else
            radky << QStringLiteral("%1: %2 → %3")
                         .arg(TPorovnani::Popis(r.Druh), TFrmPorovnani::Hodnota(r, false), TFrmPorovnani::Hodnota(r, true));
    }
    return radky.join(u'\n');
}

void TPorovnaniController::NastavZnacky()
{
    FZnacky.clear();
    // Only differences with a node in the open file are marked; several can land on one node.
    for (size_t i = 0; i < FVysledek.Rozdily.size(); ++i)
        if (const pugi::xml_node novy = FVysledek.Rozdily[i].Novy)
            FZnacky[novy.internal_object()].push_back(static_cast<int>(i));
    for (std::vector<int>& znacky : FZnacky)
        std::stable_sort(znacky.begin(), znacky.end(), [this](int a, int b) {
            return Vaha(FVysledek.Rozdily[static_cast<size_t>(a)].Druh) < Vaha(FVysledek.Rozdily[static_cast<size_t>(b)].Druh);
        });
    // Every column of both models is refreshed so that rows already on screen repaint with the new
    // marks.
    for (TRecordTableModel* model : {FNavigace.PolModel(), FNavigace.VRNModel()})
        for (int column = 0; column < model->columnCount(); ++column)
            model->RefreshColumn(column);
}

void TPorovnaniController::Vymaz()
{
    if (FOkno)
        FOkno->Vymaz();
    FVysledek = {};
    FStary.reset();
    // With no marks there is nothing on screen to repaint, so the refresh is skipped.
    if (!FZnacky.isEmpty()) {
        FZnacky.clear();
        for (TRecordTableModel* model : {FNavigace.PolModel(), FNavigace.VRNModel()})
            for (int column = 0; column < model->columnCount(); ++column)
                model->RefreshColumn(column);
    }
}
