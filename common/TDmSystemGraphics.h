#pragma once

#include <QObject>

/// The shared look and feel, set once at start-up: the platform's native style
/// where the desktop provides one, otherwise the standard (Fusion) look.
class TDmSystemGraphics final : public QObject {
    Q_OBJECT

public:
    explicit TDmSystemGraphics(QObject* parent = nullptr);

    /// Whether the native style was taken at creation; not followed later.
    bool NativeStyle() const { return FNativeStyle; }

private:
    void DataModuleCreate();

    bool FNativeStyle = false;
};
