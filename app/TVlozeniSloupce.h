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
        /// The first line that is not a number or no price (1-based; 0:
        /// none), its text, and why (TNumberValidator::Duvod).
        int ChybnyRadek = 0;
        QString ChybnyText;
        QString ChybnyDuvod;
    };

    static TVysledek Rozloz(const QString& text, bool cisla, const QLocale& locale = QLocale::system());
};
