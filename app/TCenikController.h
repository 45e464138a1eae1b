#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TCenik;
class TEditaceController;
class TKalkulaDokument;
class TVymenaController;

/// The price book from the window: "Uložit ceny do ceníku" learns the priced
/// items of the construction or of the focused bill; "Doplnit ceny z
/// ceníku" shows what the book would give, and writes it on confirmation as
/// one step of undo. The book is the one the settings name (Cenik/Kniha: a
/// file, or a postgresql:// URI whose password PostgreSQL's own password
/// file gives), else the user's own file.
class TCenikController final : public QObject {
    Q_OBJECT

public:
    TCenikController(TKalkulaDokument& dokument, TEditaceController& editace, TVymenaController& vymena,
                     QWidget* okno);

    /// The book the settings name, else the default one.
    static QString Kniha();
    /// That book, opened; a server that wants a password asks for it, once
    /// a session: it is kept in memory only, never written. Tells the
    /// reason and gives nothing when the book cannot be opened, nothing
    /// either when the user cancelled the password.
    static std::unique_ptr<TCenik> Otevri();
    /// The passwords kept this session go (the tests start afresh).
    static void ZapomenHesla();

    void Uloz();
    void Dopln();

private:
    TKalkulaDokument& FDokument;
    TEditaceController& FEditace;
    TVymenaController& FVymena;
    QWidget* FOkno;
};
