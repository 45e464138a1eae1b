#pragma once

#include <QSet>

class QEvent;

/// Which keys are held down, as the key events the application has seen tell
/// (Qt has no query of the key state). Fed by the application's notify.
class TKeyState final {
public:
    static void Track(const QEvent* event);
    static bool IsKeyDown(int key);
    /// Forgets every key (a key released in another application is not seen).
    static void Reset();

private:
    static QSet<int>& Down();
};

/// True while the key (a Qt::Key) is held down.
bool IsKeyDown(int key);
/// True while Shift is held down.
bool IsShiftDown();
