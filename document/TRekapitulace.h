#pragma once

#include "document/TCastka.h"
#include "document/TRejstrik.h"

#include <QHash>
#include <QString>
#include <map>
#include <pugixml.hpp>
#include <vector>

class TNodeList;
class TRecordTable;
class TRekapitulaceListener;

/// The totals of the open file for every navigation tree row (construction,
/// objects, bills, parts), the list of items that lack a price or a required
/// trade name, and the search for items. Built once per open by a walk of its
/// own over the whole document, then kept right by PrvekZmenen after every
/// write into an item or a cost, without a new walk. Nothing here writes to
/// the document: the format has no totals.
///
/// An item belongs to the part whose focus reads it (the items below the
/// DIL, not those of a part nested in it), a cost (ON) to the bill whose
/// focus reads it (of nested bills, the innermost); a row's figures are the
/// sums over the row and every row below it in the tree. Money follows one
/// rule, exactly (TCastka): an item's or a cost's price is its stored Cena
/// rounded half away from zero to 0.01; a row's base of a rate is the sum of
/// those; its VAT of a rate is base × rate / 100 rounded the same way; its
/// total is base plus VAT. Every view of a figure shows these.
class TRekapitulace final {
public:
    enum class TDruh { Stavba, Objekt, Soupis, Dil };

    /// One VAT rate of a row.
    struct TSazba {
        TCastka Sazba; ///< the rate in percent ("21" and "21.0" are one rate)
        TCastka Zaklad; ///< the base at that rate, a sum of prices in cents
        TCastka Dph; ///< base × rate / 100, rounded half away from zero to 0.01
    };

    /// The figures of one tree row.
    struct TSoucty {
        TCastka Polozky; ///< the items' prices (Cena rounded to 0.01)
        TCastka VedlejsiNaklady; ///< the Cena of the costs with Typ "VN"
        TCastka OstatniNaklady; ///< the Cena of every other cost
        TCastka Zaklad; ///< the base without VAT: items and costs
        TCastka Dph; ///< the VAT of the rates, each rounded
        TCastka Celkem; ///< the base plus the VAT
        std::vector<TSazba> Sazby; ///< ascending; a rate stays while an item or cost has it
        int Polozek = 0;
        int Neocenenych = 0; ///< items whose JCena is absent or 0
        int BezObchNazvu = 0; ///< items whose ObchNazevAN is true and ObchNazev empty
        /// Items and costs left out of the money because a price or rate is
        /// 10^15 or more, and rates whose VAT leaves the range: when not 0,
        /// the money figures are incomplete.
        int MimoRozsah = 0;
    };

    /// An item of the completeness list or of a search: where to jump.
    struct TNalez {
        int Dil = -1; ///< the part's row in the tree table (vtTree)
        QString DilKlic; ///< the part's KeyID
        /// The item's record in vtPol after NactiDil of that part: its place
        /// among the part's items in the order the focus reads them.
        int Poradi = -1;
        pugi::xml_node Polozka; ///< the item's element
        bool Neoceneno = false; ///< JCena absent or 0
        bool ChybiObchNazev = false; ///< ObchNazevAN true, ObchNazev empty
        bool operator==(const TNalez&) const = default;
    };

    TRekapitulace();
    ~TRekapitulace();
    TRekapitulace(const TRekapitulace&) = delete;
    TRekapitulace& operator=(const TRekapitulace&) = delete;

    void AddListener(TRekapitulaceListener* listener);
    void RemoveListener(TRekapitulaceListener* listener);

    /// Reads the whole document from the root (the element the load walked)
    /// for the rows of the tree table, whose Node fields lead through the
    /// node list to their elements. Listeners hear of it once.
    void Sestav(const pugi::xml_node& root, const TRecordTable& tree, const TNodeList& nodes);
    /// Empties everything (no file open). Listeners hear of it.
    void Vymaz();

    /// An item's or a cost's attributes were written (or restored): its
    /// figures are read again and the difference applied to its row and the
    /// row's ancestors. False, and nothing changes, for an element the
    /// totals do not count.
    bool PrvekZmenen(const pugi::xml_node& prvek);

    /// Rows, with the indexes of the tree table's records.
    int PocetRadku() const { return static_cast<int>(FRadky.size()); }
    /// Every row in the order the tree shows them, parents before children.
    const std::vector<int>& Poradi() const { return FPoradi; }
    /// f(element, part row) for every item the totals count: part by part in
    /// the tree's order, within a part in the order its focus lists them.
    template <typename F> void ProKazdouPolozku(F f) const
    {
        for (const int index : FPolozkyVPoradi) {
            const TZaznam& z = FZaznamy[static_cast<size_t>(index)];
            f(z.Prvek, z.Radek);
        }
    }
    /// The row's children in order; -1 gives the top-level rows.
    const std::vector<int>& Deti(int radek) const;
    /// The parent row as the tree finds it (the first row with the parent
    /// key), -1 at the top level.
    int Rodic(int radek) const;
    TDruh Druh(int radek) const;
    QString Klic(int radek) const;
    /// The element's Cislo and Nazev, whole.
    QString Cislo(int radek) const;
    QString Nazev(int radek) const;
    /// A row's kind as a heading names it ("Stavba", "Objekt", "Soupis", "Díl").
    static QString NazevDruhu(TDruh druh);
    /// The row itself or its nearest ancestor of that kind; -1 when none.
    int Predek(int radek, TDruh druh) const;
    /// The first row with the key, as the tree resolves keys; -1 when none.
    int Radek(const QString& klic) const;
    /// The row's figures; empty for a row that does not exist.
    TSoucty Soucty(int radek) const;
    /// The item or cost is left out of the money (its price or rate is 10^15
    /// or more, or its rate cannot be numbered): a printed list marks it.
    bool MimoRozsah(const pugi::xml_node& prvek) const;

    /// The items of the parts below the row and of the row itself (every
    /// item for -1), in the order of Kontrola.
    std::vector<TNalez> Polozky(int radek = -1) const;
    /// The elements of the same items, in the same order: what a command
    /// that works on items (a markup, a learn) takes.
    std::vector<pugi::xml_node> PrvkyPolozek(int radek = -1) const;
    /// Every cost, in document order: Dil is its bill's row, Poradi its place
    /// among that bill's costs as the bill's focus reads them.
    std::vector<TNalez> Naklady() const;
    /// Every item that lacks a price or a required trade name, in tree order
    /// of the parts and, within a part, in the order the focus reads them.
    std::vector<TNalez> Kontrola() const;
    /// The number of entries Kontrola lists.
    int PocetNedostatku() const { return FNedostatku; }

    /// Items whose number starts with, or whose name, trade name or
    /// description contains, every word of the query, regardless of letter
    /// case and diacritics; in the order of Kontrola. The first search folds
    /// the texts of all items (PripravHledani).
    std::vector<TNalez> Hledej(const QString& dotaz);
    /// Folds the texts for searching unless done since the build.
    void PripravHledani();

private:
    enum TDruhPrvku : unsigned char { dpPolozka, dpVedlejsiNaklad, dpOstatniNaklad };
    enum TPriznak : unsigned char { prNeoceneno = 1, prBezObchNazvu = 2, prMimoRozsah = 4 };

    /// What one item or cost adds to its row and the ancestors; 24 bytes,
    /// one per item of the file.
    struct TZaznam {
        qint64 Halere = 0; ///< its price rounded to the cent, in haléře
        pugi::xml_node Prvek;
        int Radek = -1;
        int Sazba : 27; // index into FSazby, -1 when out of range
        unsigned Druh : 2;
        unsigned Priznaky : 3;
        TZaznam()
            : Sazba(-1)
            , Druh(dpPolozka)
            , Priznaky(0)
        {
        }
    };
    struct TSazbaRadku {
        TCastka Zaklad;
        int Prvku = 0;
    };
    struct TRadek {
        QString Klic;
        QString Cislo;
        QString Nazev;
        TDruh Druh = TDruh::Dil;
        int Rodic = -1;
        std::vector<int> Deti;
        TCastka Polozky;
        TCastka VedlejsiNaklady;
        TCastka OstatniNaklady;
        std::map<int, TSazbaRadku> Sazby;
        int Polozek = 0;
        int Neocenenych = 0;
        int BezObchNazvu = 0;
        int MimoRozsah = 0;
    };

    /// The rates met, numbered in the order met; a record holds its rate's number.
    struct TCiselnikSazeb {
        std::vector<TCastka> Hodnoty;
        std::map<TCastka, int> Indexy;
        int Posledni = -1;
        /// The rate's number; -1 when more rates than a record can number.
        int Index(const TCastka& sazba);
    };
    /// One walk below some elements: its records in document order, their
    /// rates numbered by the walk (parts are walked side by side).
    struct TPruchod;

    /// The item's or cost's figures from its attributes, as the viewer reads
    /// them, the rate's number from the rates given.
    static void Precti(const pugi::xml_node& prvek, bool polozka, TZaznam& zaznam, TCiselnikSazeb& sazby);
    /// A record's rate number; none (-1) leaves the record out of range, its price uncounted.
    static void NastavSazbu(TZaznam& zaznam, int sazba);
    static void Pricti(TRadek& radek, const TZaznam& zaznam, int znamenko);
    static void PrictiRadek(TRadek& cil, const TRadek& radek);
    static bool Chybi(const TZaznam& zaznam) { return zaznam.Priznaky & (prNeoceneno | prBezObchNazvu); }
    void SestavRadky(const TRecordTable& tree, const TNodeList& nodes, QHash<const void*, int>& radekPrvku);
    void Projdi(const pugi::xml_node& root, const QHash<const void*, int>& radekPrvku);
    /// The record of the element; -1 when it has none.
    int Zaznam(const pugi::xml_node& prvek) const;
    /// The items in tree order, passed with their place among their part's items.
    template <typename F> void ProPolozky(F f) const;

    std::vector<TRekapitulaceListener*> FListeners;
    std::vector<TRadek> FRadky;
    std::vector<int> FKoreny;
    std::vector<int> FPoradi;
    QHash<QString, int> FRadekKlice;
    std::vector<TZaznam> FZaznamy; // in document order
    std::vector<int> FPolozkyVPoradi; // item records in tree order
    // Records by element address, when the document order is not that order.
    std::vector<int> FPodleAdres;
    TCiselnikSazeb FSazby;
    int FNedostatku = 0;
    TRejstrik FRejstrik;
};
