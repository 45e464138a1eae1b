#pragma once

#include <QColor>

/// The background of every place where the user may type a value.
class TEditColour final {
public:
    static QColor Colour() { return QColor(205, 230, 245); }
};
