#include "common/TKeyState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

QSet<int>& TKeyState::Down()
{
    static QSet<int> keys;
    return keys;
}

void TKeyState::Track(const QEvent* event)
{
    // A key released in another application never reaches us: whatever was
    // down is forgotten when the application loses the focus.
    if (event->type() == QEvent::ApplicationDeactivate) {
        Reset();
        return;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Enter on the keypad counts as Enter, as the virtual key does.
    const int code = key->key() == Qt::Key_Enter ? Qt::Key_Return : key->key();
    if (event->type() == QEvent::KeyPress) {
        Down().insert(code);
    } else if (!key->isAutoRepeat()) {
        // The release counts once the events posted while the key was down
        // have run: an editor commits Enter through a posted call, and that
        // call must still see Enter down, as the key state of the queue does.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [code] { Down().remove(code); }, Qt::QueuedConnection);
        else
            Down().remove(code);
    }
}

bool TKeyState::IsKeyDown(int key)
{
    return Down().contains(key == Qt::Key_Enter ? Qt::Key_Return : key);
}

void TKeyState::Reset()
{
    Down().clear();
}

bool IsKeyDown(int key)
{
    if (key == Qt::Key_Shift)
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier) || TKeyState::IsKeyDown(key);
    return TKeyState::IsKeyDown(key);
}

bool IsShiftDown()
{
    return IsKeyDown(Qt::Key_Shift);
}
