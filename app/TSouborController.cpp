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

#include <QFileInfo>
#include <QMimeData>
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
{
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
    soubor.FDokument.ZacniOtevirani(path);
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
        FSoubor.FDokument.DokonciOtevirani(FCekani->Cekej(
            FNacteni, QStringLiteral("Načítání souboru"), [this] { return FNacteno.load(); }, FVelikost));
    } catch (...) {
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
    if (!FKontrola.MaSchema())
        RaiseNotice(TKontrolaStruktury::ChybiSchema());
    std::atomic<qint64> checked{0};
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
    if (!FDokument.Modified())
        return true;
    switch (AskYesNoCancel(QStringLiteral("Došlo ke změně souboru, chcete změny uložit"))) {
    case TDialogResult::Yes:
        // Dropped only when really saved: a cancelled or failed save keeps it.
        try {
            return UlozJako();
        } catch (...) {
            TOnExceptionObj::HandleAppException(FOkno, std::current_exception());
            return false;
        }
    case TDialogResult::No:
        return true;
    default:
        return false;
    }
}

void TSouborController::Uloz()
{
    // A value still in its editor belongs in the file the message names.
    CommitPendingEdits(FOkno);
    FDokument.Document().SaveToFile(FDokument.FileName());
    FUndo->setClean();
    FNastavZmenu(false);
    ShowInfo(QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(FDokument.FileName()));
}

bool TSouborController::UlozJako()
{
    CommitPendingEdits(FOkno);
    const QString path
        = TDialogService::Instance().AskSaveFileName(FDokument.FileName(), FileFilter, QStringLiteral("Kalkula"));
    if (path.isEmpty())
        return false;
    FDokument.Document().SaveToFile(path);
    FUndo->setClean();
    FNastavZmenu(false);
    ShowInfo(QStringLiteral("Data byly uloženy do souboru \"%1\"").arg(path));
    return true;
}

QString TSouborController::ZvolSouborKOtevreni() const
{
    const QString folder = FDokument.FileName().isEmpty() ? QString() : QFileInfo(FDokument.FileName()).absolutePath();
    return TDialogService::Instance().AskOpenFileNameIn(folder, FileFilter, QStringLiteral("Kalkula"));
}

QString TSouborController::SouborZPretazeni(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    const QString path = data->urls().first().toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"kalkula" || suffix == u"xml" ? path : QString();
}

void TSouborController::ZobrazChybuOtevreni(std::exception_ptr chyba)
{
    QString text;
    try {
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
