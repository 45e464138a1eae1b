#pragma once

class QWidget;

/// Makes every in-place editor inside the widget post its pending value: an
/// open item-view editor commits into its model, an edited line field reports
/// its edit as finished.
void CommitPendingEdits(QWidget* widget);
