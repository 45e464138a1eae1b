#pragma once

#include <QMetaType>
#include <QString>

/// A tree list column as the field chooser sees it: its caption, whether it is
/// shown, and its place among the shown columns.
class TTreeListColumn {
public:
    virtual ~TTreeListColumn() = default;

    virtual QString CaptionText() const = 0;
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    /// The place among the visible columns, from 0 at the left.
    virtual int ColIndex() const = 0;
    /// Moves the column to this place among the visible columns.
    virtual void SetColIndex(int index) = 0;
};

// List box entries carry their column.
Q_DECLARE_METATYPE(TTreeListColumn*)
