/*
 * Opens, saves and watches the file of the open document. Sleduj watches the file and its folder;
 * notices are delayed into OverSouborNaDisku, which warns about or offers a reload once for each
 * disk state it sees. Opening goes through TOtevirani: its constructor starts the schema check and
 * a threaded XML load, then the caller calls Nacteni, followed by Selhalo with the error or by
 * Kontrola. Uloz and UlozJako both end in UlozDo, which marks the undo stack clean, takes the new
 * name, watches the file and refreshes the change mark. LisiSeOdDisku combines undo state and disk
 * state for that mark.
 */
#include "app/TSouborController.h"

#include "app/TCekani.h"
#include "common/EAbort.h"
#include "common/EUpozorneniAbort.h"
#include "common/Messages.h"
#include "common/PendingEdits.h"
#include "common/TDialogService.h"
#include "common/TOnExceptionObj.h"
#include "document/EXmlError.h"
#include "document/TKalkulaDokument.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

const QString TSouborController::FileFilter
    = QStringLiteral("soubor formátu Kalkula|*.Kalkula;*.xml|soubor formátu Kalkula (*.Kalkula)|"
                     "*.Kalkula|soubor formátu Kalkula (*.xml)|*.xml|Všechny soubory (*.*)|*.*");

TSouborController::TSouborController(TKalkulaDokument& dokument, QUndoStack* undo, QWidget* okno,
                                     const QString& schema, std::function<void(bool)> nastavZmenu)
    : QObject(okno)
    , FDokument(dokument)
    , FUndo(undo)
    , FOkno(okno)
    , FKontrola(schema)
    , FNastavZmenu(std::move(nastavZmenu))
    , FHlidac(new QFileSystemWatcher(this))
{
    // A file saved by another program is often a new file put in place of
    // the old one: the folder is watched too. Several notices of one save
    // are taken together.
    auto overLater = [this] { QTimer::singleShot(300, this, &TSouborController::OverSouborNaDisku); };
    // Each notice starts its own timer; the repeats of one save are dropped in OverSouborNaDisku
    // because the disk state then equals FOznameno.
    connect(FHlidac, &QFileSystemWatcher::fileChanged, this, overLater);
    connect(FHlidac, &QFileSystemWatcher::directoryChanged, this, overLater);
}

namespace {

QString StavNaDisku(const QString& path)
{
    const QFileInfo info(path);
    // Size and modification time in milliseconds identify one state on disk; a missing file gives
    // "-".
    return info.exists() ? QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())
                         : QStringLiteral("-");
}

} // namespace

void TSouborController::Sleduj(const QString& path)
{
    // Any earlier file and folder stop being watched before the new path is added.
    if (!FHlidac->files().isEmpty())
        FHlidac->removePaths(FHlidac->files());
    if (!FHlidac->directories().isEmpty())
        FHlidac->removePaths(FHlidac->directories());
    FSledovany = path;
    // Cleared so that the first change of the newly watched file is reported.
    FOznameno.clear();
    if (path.isEmpty())
        return;
    FHlidac->addPath(path);
    FHlidac->addPath(QFileInfo(path).absolutePath());
}

bool TSouborController::LisiSeOdDisku() const
{
    // Unsaved edits count first; with a clean stack, a file changed or removed by another program
    // still shows the change mark.
    if (!FUndo->isClean())
        return true;
    // A document with no watched file has no disk state to compare, so the document's own flag
    // decides.
    if (FSledovany.isEmpty())
        return FDokument.Modified();
    const TXmlDocument::TDiskState stav = FDokument.Document().DiskState();
    return stav == TXmlDocument::TDiskState::Changed || stav == TXmlDocument::TDiskState::Missing;
}

void TSouborController::ObnovZnackuZmeny()
{
    FNastavZmenu(LisiSeOdDisku());
}

void TSouborController::OverSouborNaDisku()
{
    // A message box runs the event loop, and a later timer would otherwise open a second message
    // on top of the first.
    if (FSledovany.isEmpty() || FOverovani)
        return;
    // A new file in the old one's place is watched anew.
    if (QFileInfo::exists(FSledovany) && !FHlidac->files().contains(FSledovany))
        FHlidac->addPath(FSledovany);
    const TXmlDocument::TDiskState stav = FDokument.Document().DiskState();
    if (stav != TXmlDocument::TDiskState::Changed && stav != TXmlDocument::TDiskState::Missing)
        return;
    const QString oznameni = StavNaDisku(FSledovany);
    // The same state as last reported is never told twice.
    if (oznameni == FOznameno)
        return;
    FOznameno = oznameni;
    // The mark is refreshed before any message, so it is already right while the user reads.
    ObnovZnackuZmeny();
    FOverovani = true;
    // The guard resets the flag on every return below.
    auto konec = qScopeGuard([this] { FOverovani = false; });
    if (stav == TXmlDocument::TDiskState::Missing) {
        ShowWarning(QStringLiteral("Soubor \"%1\" byl smazán nebo přesunut jiným programem. Dokument zůstává "
                                   "otevřený, „Uložit“ ho zapíše znovu.")
                        .arg(FSledovany));
        return;
    }
    // With unsaved edits nothing is reloaded now; Uloz asks what to do before it writes.
    if (!FUndo->isClean()) {
        ShowWarning(QStringLiteral("Soubor \"%1\" mezitím změnil jiný program. Vaše neuložené změny zůstávají; "
                                   "před uložením se zeptám, zda soubor načíst znovu, uložit jinam, nebo přepsat.")
                        .arg(FSledovany));
        return;
    }
    // A clean document can simply be reloaded; the owner reacts to NacistZnovu.
    if (AskYesNo(QStringLiteral("Soubor \"%1\" mezitím změnil jiný program. Chcete ho načíst znovu?").arg(FSledovany)))
        Q_EMIT NacistZnovu(FSledovany);
}
TSouborController::~TSouborController() = default;

void TSouborController::NastavPrubeh(QProgressBar* prubeh, QLabel* popis)
{
    FPrubeh = prubeh;
    FPopisPrubehu = popis;
}

TSouborController::TOtevirani::TOtevirani(TSouborController& soubor, const QString& path)
    : FSoubor(soubor)
    , FPath(path)
    , FVelikost(QFileInfo(path).size())
    , FSchema(soubor.FKontrola.MaSchema())
    , FCekani(std::make_unique<TCekani>(soubor.FPrubeh, soubor.FPopisPrubehu))
{
    // The check reads the file on disk on a second core while this one reads
    // it into the tree; its result is shown where the open has always shown it.
    if (FSchema)
        FKontrola = soubor.FKontrola.Spust(path, &FZkontrolovano);
    // The document is told before the load thread starts.
    soubor.FDokument.ZacniOtevirani(path);
    // The worker loads into its own TXmlDocument and reports progress through the atomic FNacteno;
    // the future returns the document by value, or the load's exception.
    FNacteni = std::async(std::launch::async, [path, nacteno = &FNacteno] {
        TXmlDocument document;
        document.LoadFromFile(path, nacteno);
        return document;
    });
}

TSouborController::TOtevirani::~TOtevirani()
{
    // Threads still running read into this object: they end first.
    if (FNacteni.valid())
        FNacteni.wait();
    if (FKontrola.valid())
        FKontrola.wait();
}

std::exception_ptr TSouborController::TOtevirani::Nacteni()
{
    try {
        // Cekej waits with progress until the future is ready; its document goes to
        // DokonciOtevirani on the main thread.
        FSoubor.FDokument.DokonciOtevirani(FCekani->Cekej(
            FNacteni, QStringLiteral("Načítání souboru"), [this] { return FNacteno.load(); }, FVelikost));
    } catch (...) {
        // The exception is returned, not thrown, so the caller chooses between Selhalo and
        // Kontrola.
        return std::current_exception();
    }
    return nullptr;
}

void TSouborController::TOtevirani::Selhalo(std::exception_ptr chyba)
{
    // One message, the loader's, in Czech with its line: the check of a file
    // that does not load says the same less well, so it waits unshown.
    if (FKontrola.valid())
        FCekani->Cekej(FKontrola, QStringLiteral("Kontrola struktury"), [this] { return FZkontrolovano.load(); },
                       FVelikost);
    ZobrazChybuOtevreni(chyba);
    if (!FSchema)
        ShowWarning(TKontrolaStruktury::ChybiSchema());
    // Told: the callers learn that it failed, and nothing more is shown.
    throw EAbort();
}

bool TSouborController::TOtevirani::Kontrola()
{
    bool neniXml = false;
    // Shows the result non-interactively; neniXml reports whether the check found the file was not
    // XML.
    TKontrolaStruktury::Ukaz(FCekani->Cekej(FKontrola, QStringLiteral("Kontrola struktury"),
                                            [this] { return FZkontrolovano.load(); }, FVelikost),
                             false, &neniXml);
    return neniXml;
}

std::unique_ptr<TSouborController::TOtevirani> TSouborController::Otevri(const QString& path)
{
    return std::make_unique<TOtevirani>(*this, path);
}

bool TSouborController::KontrolaStruktury(bool interactive)
{
    // Without a schema, RaiseNotice is given the missing-schema text before the check is started.
    if (!FKontrola.MaSchema())
        RaiseNotice(TKontrolaStruktury::ChybiSchema());
    std::atomic<qint64> checked{0};
    // The check reads the file on disk by its name, so edits not yet saved are not part of it.
    std::future<TKontrolaStruktury::TVysledek> kontrola = FKontrola.Spust(FDokument.FileName(), &checked);
    TCekani cekani(FPrubeh, FPopisPrubehu);
    return TKontrolaStruktury::Ukaz(cekani.Cekej(kontrola, QStringLiteral("Kontrola struktury"),
                                                 [&checked] { return checked.load(); },
                                                 QFileInfo(FDokument.FileName()).size()),
                                    interactive);
}

TKontrolaStruktury::TVysledek TSouborController::ZkontrolujStrukturu()
{
    if (!FKontrola.MaSchema()) {
        TKontrolaStruktury::TVysledek chybi;
        // With no schema the result carries the failure text instead of showing it, and no check
        // is started.
        chybi.Selhani = TKontrolaStruktury::ChybiSchema();
        return chybi;
    }
    std::atomic<qint64> checked{0};
    std::future<TKontrolaStruktury::TVysledek> kontrola = FKontrola.Spust(FDokument.FileName(), &checked);
    TCekani cekani(FPrubeh, FPopisPrubehu);
    return cekani.Cekej(kontrola, QStringLiteral("Kontrola struktury"), [&checked] { return checked.load(); },
                        QFileInfo(FDokument.FileName()).size());
}

bool TSouborController::DotazUlozitZmeny()
{
    // True means the caller may go on: with no changes it can without asking.
    if (!FDokument.Modified())
        return true;
    switch (AskYesNoCancel(QStringLiteral("Došlo ke změně souboru, chcete změny uložit"))) {
    case TDialogResult::Yes:
        // Dropped only when really saved: a cancelled or failed save keeps it.
        try {
            // Yes goes through UlozJako, so the user also picks the file name.
            return UlozJako();
        } catch (...) {
            // A failed save is shown here and answered false, so the caller does not close the
            // document.
            TOnExceptionObj::HandleAppException(FOkno, std::current_exception());
            return false;
        }
    case TDialogResult::No:
        return true;
    default:
        return false;
    }
}

bool TSouborController::Uloz()
{
    // A value still in its editor belongs in the file the message names.
    CommitPendingEdits(FOkno);
    const QString path = FDokument.FileName();
    if (FDokument.Document().DiskState() == TXmlDocument::TDiskState::Changed) {
        // Another program's change is work too: never written over unasked.
        const int volba = TDialogService::Instance().AskChoice(
            QStringLiteral("Soubor změnil jiný program"),
            QStringLiteral("Soubor \"%1\" mezitím změnil jiný program. Co s ním?").arg(path),
            {QStringLiteral("Načíst soubor znovu (vaše neuložené změny se zahodí)"),
             QStringLiteral("Uložit jako jiný soubor (zachovat obojí)"),
             QStringLiteral("Přepsat soubor (změny druhého programu se ztratí)")},
            1);
        switch (volba) {
        case 0:
            if (AskYesNo(QStringLiteral("Zahodit neuložené změny a načíst soubor \"%1\" znovu?").arg(path)))
                Q_EMIT NacistZnovu(path);
            // Nothing was saved; the reload happens through the signal, after the user confirms.
            return false;
        case 1:
            return UlozJako();
        case 2:
            // Overwrite falls through to the write below.
            break;
        default:
            // A dialog closed without a choice saves nothing.
            return false;
        }
    }
    UlozDo(path);
    return true;
}

bool TSouborController::UlozJako()
{
    CommitPendingEdits(FOkno);
    const QString path
        = TDialogService::Instance().AskSaveFileName(FDokument.FileName(), FileFilter, QStringLiteral("Kalkula"));
    // A cancelled dialog gives an empty path; errors from UlozDo pass to the caller.
    if (path.isEmpty())
        return false;
    UlozDo(path);
    return true;
}

void TSouborController::UlozDo(const QString& path)
{
    FDokument.Document().SaveToFile(path);
    // Marked clean only after SaveToFile returns, so a throwing save leaves the stack dirty.
    FUndo->setClean();
    QString zprava = QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(path);
    // Without a kept layout, the message explains that the whole file was rewritten.
    if (!FDokument.Document().LayoutKept())
        zprava += QStringLiteral(".\n\nPůvodní podobu souboru nebylo možné zachovat, protože ho jiný program "
                                 "mezitím přepsal: soubor byl zapsán celý, s odsazením a konci řádků, jaké měl "
                                 "při načtení.");
    // The file written is the open one from now on, as in every editor.
    if (path != FDokument.FileName()) {
        FDokument.PrejmenujSoubor(path);
        Q_EMIT Prejmenovan(path);
    }
    // The renamed file is watched from now on, and its reported state starts empty.
    Sleduj(path);
    ObnovZnackuZmeny();
    ShowInfo(zprava);
}

QString TSouborController::ZvolSouborKOtevreni() const
{
    // An unsaved document has no folder, so the dialog starts wherever the service chooses.
    const QString folder = FDokument.FileName().isEmpty() ? QString() : QFileInfo(FDokument.FileName()).absolutePath();
    return TDialogService::Instance().AskOpenFileNameIn(folder, FileFilter, QStringLiteral("Kalkula"));
}

QString TSouborController::SouborZPretazeni(const QMimeData* data)
{
    // Exactly one local file, e.g. dropping two files or a web link gives an empty path.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    const QString path = data->urls().first().toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is compared in lowercase, so "Rozpocet.XML" is accepted.
    return suffix == u"kalkula" || suffix == u"xml" ? path : QString();
}

void TSouborController::ZobrazChybuOtevreni(std::exception_ptr chyba)
{
    QString text;
    try {
        // Types other than the four caught below pass out of this function unhandled.
        std::rethrow_exception(chyba);
    } catch (const EXmlError& e) {
        text = e.Message();
    } catch (const EAbort&) {
        return; // told already
    } catch (const EUpozorneniAbort& e) {
        text = e.Message();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    }
    TDialogService::Instance().MessageBox(QStringLiteral("Soubor nelze otevřít"), TOnExceptionObj::WithFullStop(text),
                                          TDialogService::TIcon::Stop, TDialogService::TButtons::Ok);
}
