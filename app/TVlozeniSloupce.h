#pragma once

#include <QLocale>
#include <QString>
#include <QVariantList>

/// A column pasted from a spreadsheet: one value per line (of a line with
/// several cells, the first), an empty last line ignored. Numbers are read as
/// the price editor reads them.
class TVlozeniSloupce final {
public:
    struct TVysledek {
        QVariantList Hodnoty; ///< doubles or texts, one per line
        /// The first line that is not a number (1-based; 0: none) and its text.
        int ChybnyRadek = 0;
        QString ChybnyText;
    };

    static TVysledek Rozloz(const QString& text, bool cisla, const QLocale& locale = QLocale::system());
};
