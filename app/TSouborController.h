#pragma once

#include "app/TKontrolaStruktury.h"
#include "document/TXmlDocument.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>

class QFileSystemWatcher;
class QLabel;
class QMimeData;
class QProgressBar;
class QUndoStack;
class QWidget;
class TCekani;
class TKalkulaDokument;

/// The file of the window: its open (the load on a thread of its own beside
/// the structure check on another), its save and Save As, the question about
/// unsaved changes, the file a drop or the open dialog names, and the
/// structure check on request. What the window shows of a file stays the
/// window's.
class TSouborController final : public QObject {
    Q_OBJECT

public:
    /// An open under way: the load and the check started at once; the
    /// window waits for each where it shows its result.
    class TOtevirani final {
    public:
        TOtevirani(TSouborController& soubor, const QString& path);
        ~TOtevirani();
        TOtevirani(const TOtevirani&) = delete;
        TOtevirani& operator=(const TOtevirani&) = delete;

        /// Waits for the load: nullptr when the document holds the file, else why not.
        std::exception_ptr Nacteni();
        /// After a failed load: the check waited for unshown, the reason told
        /// once, a missing schema too; ends the open with a silent EAbort.
        [[noreturn]] void Selhalo(std::exception_ptr chyba);
        bool MaSchema() const { return FSchema; }
        /// After a load, with the schema: the check's result shown (errors
        /// only); true when it found the file no XML after all.
        bool Kontrola();

    private:
        TSouborController& FSoubor;
        QString FPath;
        qint64 FVelikost = 0;
        bool FSchema = false;
        std::unique_ptr<TCekani> FCekani;
        std::atomic<qint64> FZkontrolovano{0};
        std::atomic<qint64> FNacteno{0};
        std::future<TKontrolaStruktury::TVysledek> FKontrola;
        std::future<TXmlDocument> FNacteni;
    };

    /// nastavZmenu: the window's mark of unsaved changes, after a save.
    TSouborController(TKalkulaDokument& dokument, QUndoStack* undo, QWidget* okno, const QString& schema,
                      std::function<void(bool)> nastavZmenu);
    ~TSouborController() override;

    TKontrolaStruktury& Kontrola() { return FKontrola; }
    /// Where long reading shows its progress (none: only the busy cursor).
    void NastavPrubeh(QProgressBar* prubeh, QLabel* popis);
    std::unique_ptr<TOtevirani> Otevri(const QString& path);

    /// "Kontrola struktury" of the file on disk; a missing schema is a notice.
    bool KontrolaStruktury(bool interactive);
    /// The structure check of the open file on disk, with its progress, for a
    /// report of its own: nothing shown; a missing schema is a failure with
    /// its notice as the reason.
    TKontrolaStruktury::TVysledek ZkontrolujStrukturu();
    /// Unsaved changes: Yes saves as (false when cancelled or failed), No
    /// drops them, Cancel keeps them; true when the caller may go on.
    bool DotazUlozitZmeny();
    /// Writes the open file. When another program changed it since it was
    /// read, asks first: read it again, save as another file, or overwrite.
    /// False when nothing was written.
    bool Uloz();
    /// False when the user cancelled the dialog. The file written becomes
    /// the open one: "Uložit" writes it, the check checks it.
    bool UlozJako();
    /// Follows the open file on disk (empty: none) to tell when another
    /// program changes or removes it.
    void Sleduj(const QString& path);
    /// Whether the file "Uložit" writes differs from the document: unsaved
    /// edits, or the file changed or removed on disk since.
    bool LisiSeOdDisku() const;
    /// The mark of unsaved changes set anew from LisiSeOdDisku().
    void ObnovZnackuZmeny();

    /// The open dialog, in the open file's folder; empty when cancelled.
    QString ZvolSouborKOtevreni() const;
    /// One local Kalkula file (".Kalkula" or ".xml", any letter case) dropped; empty otherwise.
    static QString SouborZPretazeni(const QMimeData* data);
    static const QString FileFilter;

Q_SIGNALS:
    /// The file on disk is to be read again (the user chose so).
    void NacistZnovu(const QString& path);
    /// Save As made another file the open one.
    void Prejmenovan(const QString& path);

private:
    static void ZobrazChybuOtevreni(std::exception_ptr chyba);
    void UlozDo(const QString& path);
    /// After a notice from the watcher: tells the user once per change.
    void OverSouborNaDisku();

    TKalkulaDokument& FDokument;
    QUndoStack* FUndo;
    QWidget* FOkno;
    QProgressBar* FPrubeh = nullptr;
    QLabel* FPopisPrubehu = nullptr;
    TKontrolaStruktury FKontrola;
    std::function<void(bool)> FNastavZmenu;
    QFileSystemWatcher* FHlidac = nullptr;
    QString FSledovany;
    // The state of the file last told to the user, so that one change is told once.
    QString FOznameno;
    bool FOverovani = false;
};
