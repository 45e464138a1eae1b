#pragma once

#include "exchange/TImportCen.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class TKalkulaDokument;

/// "Import cen": what an import of unit prices would do, shown before
/// anything is written: the counts, then the prices that would change, the
/// rows that match no item, the cells that cannot be used and the items left
/// without a price. "Zapsat ceny" accepts; there is nothing to accept when
/// no price would change. When rows of the sheet cannot be used, the button
/// is "Zapsat ostatní ceny" and Enter cancels: the rest is written only when
/// the user says so. The lists read the report: it must outlive the
/// dialog.
class TFrmImportCen final : public QDialog {
    Q_OBJECT

public:
    TFrmImportCen(const TImportCen::TZprava& zprava, TKalkulaDokument& dokument, QWidget* parent = nullptr);
    TFrmImportCen(TImportCen::TZprava&&, TKalkulaDokument&, QWidget* = nullptr) = delete;

    QLabel* Souhrn() const { return FSouhrn; }
    QTabWidget* Seznamy() const { return FSeznamy; }
    /// The list on a tab: 0 changes, 1 unmatched rows, 2 unusable cells, 3 unpriced items.
    QTableView* Seznam(int index) const;
    QPushButton* Zapsat() const { return FZapsat; }

private:
    QLabel* FSouhrn = nullptr;
    QTabWidget* FSeznamy = nullptr;
    QPushButton* FZapsat = nullptr;
};
