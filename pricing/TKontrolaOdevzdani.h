#pragma once

#include "document/TRekapitulace.h"
#include "document/TSchemaValidator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TKalkulaDokument;

/// The check before a priced bill is handed back: everything that gets a
/// tender excluded, each finding with where it is. Items in the order of
/// "Kontrola ocenění", then the costs in document order, then the errors of
/// the structure check.
class TKontrolaOdevzdani final {
public:
    enum class TKod {
        BezCeny, ///< no unit price (JCena absent or 0)
        BezObchNazvu, ///< ObchNazevAN asks for a trade name and it is empty
        Desetiny, ///< a unit price with a digit other than 0 past the second place
        Cena, ///< the stored price, rounded to 0.01, is not quantity × unit price rounded so
        Zaporna, ///< a negative unit price or cost price
        Schema ///< an error of the structure check
    };

    struct TNalez {
        TKod Kod = TKod::BezCeny;
        /// The item, or the cost (its bill's row in Dil, its place among the
        /// bill's costs in Poradi); no element for a schema error.
        TRekapitulace::TNalez Misto;
        bool Naklad = false;
        qint64 Radek = 0; ///< the line of a schema error
        QString Popis; ///< what is wrong, in Czech
    };

    /// The findings of the items and costs of the open document.
    static std::vector<TNalez> Zkontroluj(TKalkulaDokument& dokument);
    /// The structure check's errors as findings, after the others.
    static void PridejSchema(std::vector<TNalez>& nalezy, const QList<TSchemaValidator::TError>& chyby);

    /// The code as the command prints it: "BEZ_CENY" …
    static QString Kod(TKod kod);
    /// The kind as a person reads it in the window: "Bez ceny" …
    static QString Nazev(TKod kod);
    /// Where it is: UID, object, bill, part (numbers), the item's number and name.
    static QStringList Misto(const TRekapitulace& rekapitulace, const TNalez& nalez);

    /// The unit prices of the DESETINY findings rounded half away from zero
    /// to 0.01, for TKalkulaDokument::ZapisJCenyPolozek.
    static std::vector<std::pair<pugi::xml_node, double>> ZaokrouhleneCeny(const std::vector<TNalez>& nalezy);
    /// The items of the CENA findings, for TKalkulaDokument::PrepocitejCeny.
    static std::vector<pugi::xml_node> NespravneCeny(const std::vector<TNalez>& nalezy);

    /// Whether the number text has a digit other than 0 past the second
    /// decimal place, exactly, however many places it has (an exponent
    /// counts); false for a text that is no plain decimal number.
    static bool VicNezHalere(const char* text);
};
