#pragma once

#include <QString>

/// A value as one cell of a printed row: tabs and line breaks become spaces,
/// so that a row stays one line.
QString Cell(const QString& text);
