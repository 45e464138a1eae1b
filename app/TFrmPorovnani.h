#pragma once

#include "versions/TPorovnani.h"

#include <QColor>
#include <QDialog>
#include <vector>

class QLabel;
class QTableView;

/// The differences of the open file from another version of it, a row per
/// change; a double click or Enter jumps to the item or cost in the open
/// file. Not modal: the user prices the new items while it stays open.
class TFrmPorovnani final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmPorovnani(QWidget* parent = nullptr);

    /// Shows the differences from the older file (not owned; kept until the
    /// next call or Vymaz).
    void Zobraz(const QString& staryNazev, const std::vector<TPorovnani::TRozdil>* rozdily);
    /// Nothing to show: the open file went.
    void Vymaz();
    QTableView* Seznam() const { return FSeznam; }
    QLabel* Souhrn() const { return FSouhrn; }

    /// The colour a kind of difference marks its row with, here and in the grids.
    static QColor Barva(TPorovnani::TDruh druh);
    /// A value of a difference as a line shows it: numbers in the user's
    /// format, descriptions on one line.
    static QString Hodnota(const TPorovnani::TRozdil& rozdil, bool nova);

Q_SIGNALS:
    /// The difference with that index was chosen.
    void Skok(int rozdil);

private:
    QLabel* FSouhrn = nullptr;
    QTableView* FSeznam = nullptr;
};
