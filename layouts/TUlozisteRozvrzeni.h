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
/// user and list. A layout that cannot be read or written is reported by a
/// warning only (qWarning): the lists then keep the layout of the program.
class TUlozisteRozvrzeni final {
public:
    /// Files in that folder, one per list.
    explicit TUlozisteRozvrzeni(const QString& slozka);
    /// The table in the database of that book (a file or a postgresql://
    /// URI), rows of that user. A book that does not open leaves the store
    /// without a place: nothing is read, nothing written.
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

    /// The list's layout; none when there is none yet or it is damaged.
    std::optional<TRozvrzeni> Nacti(const QString& komponenta) const;
    /// False (and a warning) when it could not be written.
    bool Uloz(const QString& komponenta, const TRozvrzeni& rozvrzeni);

    /// The stored document as it is (empty: none), and one written as it is.
    QByteArray Dokument(const QString& komponenta) const;
    bool UlozDokument(const QString& komponenta, const QByteArray& dokument);

private:
    QString Soubor(const QString& komponenta) const;

    QString FSlozka;
    std::unique_ptr<TCenik> FCenik;
    QString FUzivatel;
    std::optional<ECenik::TDruh> FSelhani;
};
