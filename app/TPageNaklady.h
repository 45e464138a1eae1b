#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTableView;
class TKalkulaDokument;
class TRecordTableModel;

/// The secondary and other costs of the focused bill and the focused cost's
/// description.
class TPageNaklady final : public QWidget {
    Q_OBJECT

public:
    explicit TPageNaklady(TKalkulaDokument& dokument, QWidget* parent = nullptr);

    QTableView* TvVRN() const { return FTvVRN; }
    TRecordTableModel* VRNModel() const { return FVRNModel; }
    QPlainTextEdit* MemVRNPopis() const { return FMemVRNPopis; }

Q_SIGNALS:
    /// Another cost row became the focused one.
    void CurrentCostChanged();

private:
    TRecordTableModel* FVRNModel = nullptr;
    QTableView* FTvVRN = nullptr;
    QPlainTextEdit* FMemVRNPopis = nullptr;
};
