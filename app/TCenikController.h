#pragma once

#include "pricebook/TCenik.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class QWidget;
class TEditaceController;
class TFrmCenik;
class TKalkulaDokument;
class TNavigace;

/// The price book from the window: "Uložit ceny do ceníku" learns the priced
/// items of a scope; "Doplnit ceny z ceníku" shows what the book would
/// give, and writes it on confirmation as one step of undo. The book is the
/// one the settings name (Cenik/Kniha: a file, or a postgresql:// URI), else
/// the user's own file.
class TCenikController final : public QObject {
    Q_OBJECT

public:
    /// maSoubor: a bill is open and loaded (the book's window needs none).
    TCenikController(TKalkulaDokument& dokument, TEditaceController& editace, TNavigace& navigace,
                     std::function<bool()> maSoubor, QWidget* okno);

    /// The book the settings name, else the default one.
    static QString Kniha();
    /// That book, opened; a server that wants a password asks for it, once
    /// a session: it is kept in memory only, never written. Tells the
    /// reason and gives nothing when the book cannot be opened, nothing
    /// either when the user cancelled the password.
    static std::unique_ptr<TCenik> Otevri();
    /// What opens the book without asking: the password given this session.
    static TCenik::TVolby Volby(const QString& kniha);
    /// Keeps a password that opened the book, for this session.
    static void ZapamatujHeslo(const QString& kniha, const QString& heslo);
    /// Asks the user for the book's password (again, when the server
    /// refused the last); empty when cancelled.
    static QString ZeptejSeNaHeslo(const QString& kniha, bool odmitnuto);
    /// The passwords kept this session go (the tests start afresh).
    static void ZapomenHesla();

    /// Learns the prices of a scope the user picks: the construction, the
    /// bill or part of the focused tree row, or the picked item rows; the
    /// items grid's column then shows the book the learn made.
    void Uloz();
    void Uloz(int radek, std::vector<pugi::xml_node> vybrane);
    void Dopln();
    /// "Nastavení ceníku...": the book and the percent the column marks.
    void Nastaveni();
    /// "Ceník...": the book's own window, made once.
    void Okno();

private:
    TKalkulaDokument& FDokument;
    TEditaceController& FEditace;
    TNavigace& FNavigace;
    std::function<bool()> FMaSoubor;
    QWidget* FOkno;
    TFrmCenik* FFrmCenik = nullptr;

    void DoplnZKnihy();
};
