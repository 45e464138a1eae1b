#pragma once

#include "versions/TPrevzetiCen.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

/// "Převzít ceny": what a carry of prices from another version of the bill
/// would do, shown before anything is written: the counts, then every item
/// that gets no price and why. "Převzít ceny" accepts; there is nothing to
/// accept when no price would be carried.
class TFrmPrevzetiCen final : public QDialog {
    Q_OBJECT

public:
    TFrmPrevzetiCen(const QString& staryNazev, const TPrevzetiCen::TNavrh& navrh, QWidget* parent = nullptr);

    QPlainTextEdit* Zprava() const { return FZprava; }
    QPushButton* Prevzit() const { return FPrevzit; }

private:
    QPlainTextEdit* FZprava = nullptr;
    QPushButton* FPrevzit = nullptr;
};
