#pragma once

#include "treelist/TTreeListColumn.h"

#include <QList>

class QHeaderView;

/// A section of a tree view's header as a tree list column: visible while the
/// section is not hidden, placed at its visual index counted over the visible
/// sections only. The header is not owned and must outlive the column.
class THeaderColumn final : public TTreeListColumn {
public:
    THeaderColumn(QHeaderView* header, int logicalIndex);

    /// Every section of the header, in logical (model column) order.
    static QList<THeaderColumn> Columns(QHeaderView* header);

    QHeaderView* Header() const { return FHeader; }
    int LogicalIndex() const { return FLogicalIndex; }

    /// The model's header text of the section.
    QString CaptionText() const override;
    bool Visible() const override;
    void SetVisible(bool visible) override;
    /// For a hidden section: the place it would take if it were shown.
    int ColIndex() const override;
    void SetColIndex(int index) override;

private:
    QHeaderView* FHeader;
    int FLogicalIndex;
};
