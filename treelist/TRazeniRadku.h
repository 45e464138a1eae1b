#pragma once

#include <QCollator>
#include <QString>
#include <optional>
#include <vector>

/// Orders a grid's rows by one column as the user reads it: empty values
/// first, then numbers by value, then texts as the user's language sorts
/// them (letter case aside, numbers in them by value: "2" before "10").
/// Equal values keep their order both ways. A key is made once per row, so
/// that 150,000 rows cost their comparisons, not reading and folding values
/// over and over.
class TRazeniRadku final {
public:
    /// Keys for rows 0 .. pocet - 1, all empty until set.
    explicit TRazeniRadku(size_t pocet);

    void Cislo(size_t radek, double cislo);
    /// An empty text is an empty value.
    void Text(size_t radek, const QString& text);

    /// The rows (indexes of the keys) in the order of their keys.
    void Serad(std::vector<int>& radky, bool sestupne) const;

private:
    struct TKlic {
        int Druh = 0; // 0 empty, 1 number, 2 text
        double Cislo = 0;
        std::optional<QCollatorSortKey> Text;
    };

    QCollator FCollator;
    std::vector<TKlic> FKlice;
};
