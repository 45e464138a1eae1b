#pragma once

#include "document/TCastka.h"
#include "document/TRekapitulace.h"

#include <QDate>
#include <QString>
#include <vector>

class TKalkulaDokument;
class TRozsah;

/// The cover sheet ("Krycí list") handed in with a priced bill: what is built
/// for whom by whom, on which date, and the money of the printed row per VAT
/// rate and in total. The print and the workbook show the same data; the
/// figures are those of TRekapitulace::Soucty, to the cent.
class TKryciList final {
public:
    /// A Cislo and a Nazev as the file writes them.
    struct TOznaceni {
        QString Cislo;
        QString Nazev;
    };

    /// A subject of the construction (SUBJEKT), its texts as written.
    struct TSubjekt {
        QString Nazev;
        QString Adresa;
        QString Psc;
        QString Misto;
        QString Ico;
        QString Dic;
        /// "Adresa, PSC Misto", leaving out what is empty.
        QString CelaAdresa() const;
    };

    struct TUdaje {
        QString Rozsah; ///< as TRozsah::Popis: "celá stavba", "soupis 01 Stavební část"
        TOznaceni Stavba;
        TOznaceni Objekt; ///< of the printed row, empty for the whole construction
        TOznaceni Soupis; ///< of the printed row, empty for the whole construction
        TSubjekt Objednatel; ///< SUBJEKT Typ="OBJEDNATEL"
        TSubjekt Zhotovitel; ///< the subject the print's header names
        QDate Datum; ///< of the print
        QString Mena; ///< the root's Mena, empty when the file has none
        /// The tree rows whose figures these are: the printed row, or the top
        /// rows of the file (the construction's row; several only in a file
        /// without one construction).
        std::vector<int> Radky;
        std::vector<TRekapitulace::TSazba> Sazby; ///< ascending by rate
        TCastka Zaklad; ///< "Celkem bez DPH"
        TCastka Dph; ///< "DPH celkem"
        TCastka Celkem; ///< "Celkem s DPH"
        int MimoRozsah = 0; ///< as TRekapitulace::TSoucty: not 0, the figures are incomplete
    };

    /// The sheet of what the print or export covers. With one row the
    /// figures are its Soucty; with several top rows their bases are summed
    /// per rate and each rate's VAT rounded once, as for a row.
    static TUdaje Sestav(const TRozsah& rozsah, const QDate& datum = QDate::currentDate());
    /// The same for the construction (radek -1) or a tree row.
    static TUdaje Sestav(TKalkulaDokument& dokument, int radek = -1, const QDate& datum = QDate::currentDate());

    /// A rate as the sheet names it: its exact digits, a decimal comma and a
    /// no-break space before "%": "21 %", "10,5 %".
    static QString NazevSazby(const TCastka& sazba);
    /// The date as Czech writes it: "5. 3. 2027".
    static QString DatumCesky(const QDate& datum);
};
