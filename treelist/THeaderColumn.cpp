/*
 * Presents QHeaderView sections as tree list columns. Each column keeps only the header and its
 * logical index, and reads caption, visibility and place from the header at each call, so moves
 * and hides made elsewhere show at once. Places count visible sections only and are translated to
 * and from the header's visual indexes, which count hidden sections too.
 */
#include "treelist/THeaderColumn.h"

#include <QHeaderView>
#include <algorithm>

THeaderColumn::THeaderColumn(QHeaderView* header, int logicalIndex)
    : FHeader(header)
    , FLogicalIndex(logicalIndex)
{
}

QList<THeaderColumn> THeaderColumn::Columns(QHeaderView* header)
{
    QList<THeaderColumn> columns;
    columns.reserve(header->count());
    for (int logical = 0; logical < header->count(); ++logical)
        columns.append(THeaderColumn(header, logical));
    return columns;
}

QString THeaderColumn::CaptionText() const
{
    const QAbstractItemModel* model = FHeader->model();
    // Without a model the caption is empty.
    return model ? model->headerData(FLogicalIndex, FHeader->orientation(), Qt::DisplayRole).toString() : QString();
}

bool THeaderColumn::Visible() const
{
    return !FHeader->isSectionHidden(FLogicalIndex);
}

void THeaderColumn::SetVisible(bool visible)
{
    FHeader->setSectionHidden(FLogicalIndex, !visible);
}

int THeaderColumn::ColIndex() const
{
    // Counts the visible sections before this one's visual index: at visual 3 with visual 1
    // hidden, the place is 2. The section's own hidden state does not count.
    const int visual = FHeader->visualIndex(FLogicalIndex);
    int place = 0;
    for (int v = 0; v < visual; ++v)
        if (!FHeader->isSectionHidden(FHeader->logicalIndex(v)))
            ++place;
    return place;
}

void THeaderColumn::SetColIndex(int index)
{
    // Hidden sections keep visual indexes too: the section goes just before the
    // index-th of the other visible sections, or just after the last of them.
    QList<int> others;
    for (int v = 0; v < FHeader->count(); ++v) {
        const int logical = FHeader->logicalIndex(v);
        if (logical != FLogicalIndex && !FHeader->isSectionHidden(logical))
            others.append(v);
    }
    // No other visible section to place it against: the section stays where it is.
    if (others.isEmpty())
        return;
    // Out of range goes to the first place or after the last visible section.
    index = std::clamp(index, 0, int(others.size()));
    const int from = FHeader->visualIndex(FLogicalIndex);
    int to;
    if (index < others.size()) {
        // Others at visuals 0, 2 and 4, section at 1, index 2: before is 4, and since 1 < 4 the
        // target is 3, which lands just before the section that was at 4.
        const int before = others[index];
        to = from < before ? before - 1 : before; // taking the section out shifts what follows it
    } else {
        const int after = others.last();
        // After the last: when it lies before that section, taking it out moves the last one down,
        // so its old index is the target.
        to = from < after ? after : after + 1;
    }
    if (to != from)
        FHeader->moveSection(from, to);
}
