#pragma once

class QWidget;

/// Makes every in-place editor inside the widget post its pending value and
/// close: an open item-view editor commits into its model, an edited line
/// field reports its edit as finished. Nothing is written after it returns.
void CommitPendingEdits(QWidget* widget);

/// Closes every open item-view editor inside the widget without writing its
/// value, for a window that is going away.
void ClosePendingEdits(QWidget* widget);
