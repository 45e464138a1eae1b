#pragma once

#include "document/TCastka.h"
#include "document/TRecordTableListener.h"
#include "pricebook/TCenik.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class QThread;
class TKalkulaDokument;

/// The price book beside the items grid ("Cena z ceníku"): each item's latest
/// price in the book, matched as filling from the book matches (number and
/// unit, else the folded name and unit), and marked where it differs from the
/// item's unit price by more than the settings' percent (Cenik/Odchylka) or
/// the item has no price. The book is read on a thread of its own once per
/// Obnov (an open, a learn, new settings), never per cell, so that a server
/// that does not answer does not hold the window; one that cannot be read
/// leaves the column empty and says why in Chyba, without a message box.
/// Nothing of it is written into the document.
class TCenikSloupec final : public QObject, public TRecordTableListener {
    Q_OBJECT

public:
    /// The percent when the settings name none (or a wrong one).
    static constexpr int VychoziOdchylka = 10;
    /// The percent's limits: whole hundredths from 0 to this.
    static constexpr int NejvyssiOdchylka = 1000;

    explicit TCenikSloupec(TKalkulaDokument& dokument, QObject* parent = nullptr);
    ~TCenikSloupec() override;

    /// Reads the book the settings name, and the percent, again; the column
    /// keeps what it shows until the book is read.
    void Obnov();
    /// Waits until the book asked for is read and shown.
    void Pockej();
    bool Nacita() const { return FVlakno != nullptr; }
    /// Why the book could not be read, in Czech; empty when it was, or when
    /// there is none yet (nothing learnt).
    QString Chyba() const { return FChyba; }
    /// How many prices (numbers and names) the book gave.
    qsizetype PocetCen() const;
    TCastka Odchylka() const { return FOdchylka; }

    /// What the column shows for a record of the items' table in a role.
    QVariant Data(int record, int role);

    /// The percent Cenik/Odchylka names, exactly; the default for none or a
    /// wrong one.
    static TCastka OdchylkaZNastaveni();
    /// The percent as a text of the settings or typed (locale), when it is
    /// one: 0 to NejvyssiOdchylka with at most two places; else the reason.
    static bool CtiOdchylku(const QString& text, bool lokalne, TCastka* odchylka, QString* duvod);
    /// The book's price differs from the item's unit price by more than the
    /// percent of the item's: decided exactly on the decimals, no binary
    /// rounding; an unpriced item (0) differs from any other price.
    static bool Lisi(const TCastka& jcena, const TCastka& cenik, const TCastka& procento);

Q_SIGNALS:
    /// The book was read, or failed to be: the column shows anew.
    void Nacteno();

public:
    // TRecordTableListener: the items' elements are taken at each reload,
    // while the records' links into the node list are good.
    void TableAboutToReload(const TRecordTable& table) override;
    void TableReloaded(const TRecordTable& table) override;
    void RecordChanged(const TRecordTable& table, int record) override;
    void TableDestroyed(const TRecordTable& table) override;

private:
    /// What the column keeps of a latest price: a book of a hundred thousand
    /// prices held whole would keep hundreds of megabytes for the document's life.
    struct TCena {
        QString JCena;
        QString Stavba; ///< the construction's number and name, one text for all its prices
        QDateTime Datum;
    };
    struct TKniha {
        QHash<QString, TCena> PodleCisla; ///< number, 0x1F, unit
        QHash<QByteArray, TCena> PodleNazvu; ///< folded name, 0x1F, unit
    };
    struct TRadek {
        pugi::xml_node Polozka;
        const TCena* Cena = nullptr;
        bool PodleCisla = false;
        bool Hledano = false;
    };
    struct TVysledek {
        std::shared_ptr<const TKniha> Kniha;
        QString Chyba;
    };
    static TVysledek Precti(const QString& kniha, const TCenik::TVolby& volby);
    void Prevezmi();
    const TRadek& Najdi(int record);
    QString Popis(const TRadek& radek) const;

    TKalkulaDokument& FDokument;
    bool FTableAlive = true;
    std::vector<TRadek> FRadky;
    std::shared_ptr<const TKniha> FKniha;
    QString FChyba;
    TCastka FOdchylka;
    QThread* FVlakno = nullptr;
    std::shared_ptr<TVysledek> FVysledek;
    quint64 FCteni = 0; // which reading a finished thread answers
    bool FZnovu = false; // asked again while a reading ran
};
