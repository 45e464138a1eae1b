#pragma once

#include "layouts/TRozvrzeni.h"
#include "pricebook/ECenik.h"
#include "pricebook/TCenik.h"

#include <QString>
#include <memory>
#include <optional>

/// Where the layouts of one user are kept, by the name of the list
/// (komponenta): a file of each in a folder of the user's, or, with a
/// company's book, the table rozvrzeni in the book's database, a row per
/// user and list. On PostgreSQL a row belongs to the database role that
/// wrote it (uzivatel is current_user, and a row-level policy lets a role
/// read and write only its own rows); in an SQLite book, the user's own
/// file, the row is the operating system user's. A layout that cannot be
/// read or written is reported by a warning only (qWarning): the lists then
/// keep the layout of the program. A document a later program wrote is
/// never written over.
class TUlozisteRozvrzeni final {
public:
    /// Files in that folder, one per list.
    explicit TUlozisteRozvrzeni(const QString& slozka);
    /// The table in the database of that book (a file or a postgresql://
    /// URI), rows of that user (on PostgreSQL the role logged in, whatever
    /// uzivatel says). A book that does not open leaves the store without a
    /// place: nothing is read, nothing written.
    TUlozisteRozvrzeni(const QString& kniha, const TCenik::TVolby& volby, const QString& uzivatel);
    ~TUlozisteRozvrzeni();
    TUlozisteRozvrzeni(const TUlozisteRozvrzeni&) = delete;
    TUlozisteRozvrzeni& operator=(const TUlozisteRozvrzeni&) = delete;

    /// There is a place to read and write (the folder, or the book that opened).
    bool Dostupne() const { return FCenik || !FSlozka.isEmpty(); }
    /// Why the book did not open, when it did not.
    std::optional<ECenik::TDruh> Selhani() const { return FSelhani; }

    /// The user's name in the operating system.
    static QString UzivatelSystemu();

    /// A folder where the layouts were kept while the book could not be
    /// reached: a list the book has no layout for takes the folder's, and
    /// the folder's file goes once the book keeps the list's layout.
    void NastavMistni(const QString& slozka) { FMistni = slozka; }
    /// Why the layouts are kept elsewhere than the user would expect (a
    /// text for the status bar); empty when they are where they belong.
    const QString& Poznamka() const { return FPoznamka; }
    void NastavPoznamku(const QString& poznamka) { FPoznamka = poznamka; }

    /// The list's layout; none when there is none yet or it is damaged.
    std::optional<TRozvrzeni> Nacti(const QString& komponenta) const;
    /// False (and a warning) when it could not be written. A stored
    /// document of a later version stays as it is (true: it is kept).
    bool Uloz(const QString& komponenta, const TRozvrzeni& rozvrzeni);

    /// The stored document as it is (empty: none), and one written as it is.
    QByteArray Dokument(const QString& komponenta) const;
    bool UlozDokument(const QString& komponenta, const QByteArray& dokument);

private:
    static QString Soubor(const QString& slozka, const QString& komponenta);
    void VytvorTabulku();

    QString FSlozka;
    QString FMistni;
    QString FPoznamka;
    std::unique_ptr<TCenik> FCenik;
    QString FUzivatel;
    std::optional<ECenik::TDruh> FSelhani;
};
