/*
 * Computes one key per row, an empty mark, a number or a collator sort key, and sorts row indexes
 * by them. Keys are set with Cislo or Text before Serad; every index given to Serad must be below
 * the count given to the constructor.
 */
#include "treelist/TRazeniRadku.h"

#include <QLocale>
#include <algorithm>

TRazeniRadku::TRazeniRadku(size_t pocet)
    : FCollator(QLocale::system())
    , FKlice(pocet)
{
    // Numeric mode puts "2" before "10"; case is ignored.
    FCollator.setNumericMode(true);
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
}

void TRazeniRadku::Cislo(size_t radek, double cislo)
{
    FKlice[radek].Druh = 1;
    FKlice[radek].Cislo = cislo;
}

void TRazeniRadku::Text(size_t radek, const QString& text)
{
    // The key stays as it was: empty unless set before.
    if (text.isEmpty())
        return;
    FKlice[radek].Druh = 2;
    FKlice[radek].Text = FCollator.sortKey(text);
}

void TRazeniRadku::Serad(std::vector<int>& radky, bool sestupne) const
{
    auto mensi = [this](int a, int b) {
        const TKlic& x = FKlice[static_cast<size_t>(a)];
        const TKlic& y = FKlice[static_cast<size_t>(b)];
        // The kind decides first: empty before numbers, numbers before texts.
        if (x.Druh != y.Druh)
            return x.Druh < y.Druh;
        if (x.Druh == 1)
            return x.Cislo < y.Cislo;
        // Two empty keys are equal, so they keep their order.
        return x.Druh == 2 && x.Text->compare(*y.Text) < 0;
    };
    // Stable both ways: equal values keep the order they came in.
    if (sestupne)
        std::stable_sort(radky.begin(), radky.end(), [&mensi](int a, int b) { return mensi(b, a); });
    else
        std::stable_sort(radky.begin(), radky.end(), mensi);
}
