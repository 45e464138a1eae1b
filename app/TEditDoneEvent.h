#pragma once

#include <QEvent>

/// Posted after a grid edit was written back: whether Enter was down, and
/// which column (0 unit price, 1 trade name, 2 cost price).
class TEditDoneEvent final : public QEvent {
public:
    static constexpr QEvent::Type WM_EDIT_DONE = static_cast<QEvent::Type>(41989);

    TEditDoneEvent(bool enter, int column);

    bool Enter() const { return FEnter; }
    int Column() const { return FColumn; }

private:
    bool FEnter;
    int FColumn;
};
