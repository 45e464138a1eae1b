#pragma once

#include "document/TCastka.h"

#include <QString>
#include <QStringView>
#include <cstddef>

/// The one range of prices on every way in (typed, pasted, imported): a unit
/// price or a cost's price is kept exactly as typed in the file, in a double
/// and in the totals, or refused with the reason. Its digits must fit a
/// double (15 significant ones) and twelve decimal places, and an
/// item's price, quantity × unit price, must stay below 10^15, the largest
/// amount the totals sum. Negative prices (discounts) are prices too.
class TRozsahCen final {
public:
    static constexpr int PlatnychCislic = 15;
    static constexpr int DesetinnychMist = TCastka::MistJednotek;

    /// Why a number text, as TCteniCisla cleans it ("-1234.5", "1,5e3"), can
    /// be no price; empty when it can. A text that is no number is no
    /// concern here.
    static QString Duvod(QStringView cisty);
    /// Why a price text of a file (a unit price or a cost's Cena carried from
    /// another version) cannot be written as a price; empty when it can. A
    /// plain decimal is written as it is, anything else as its number is.
    static QString DuvodTextu(const QString& text);
    /// The same for a number that is already a double (a spreadsheet's cell):
    /// its fifteen digits are what a spreadsheet shows of it.
    static QString Duvod(double cena);
    /// An item's price for the unit price and its Mnozstvi text as the file
    /// holds it (what is no number reads 0): exact (TCastka::CenaPolozky),
    /// text: the exact product to write. False, with the reason, when the
    /// unit price is no price, the quantity has more places than an amount
    /// holds or the item's price would leave the range.
    static bool CenaPolozky(double jcena, const char* mnozstvi, size_t delka, TCastka* cena, QString* duvod,
                            QString* text = nullptr);
};
