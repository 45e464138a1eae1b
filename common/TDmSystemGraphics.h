#pragma once

#include <QObject>

#include <functional>

class QProcessEnvironment;
class QStyle;
class QWidget;

/// The shared look and feel of the grids, tree lists and editors, decided
/// once at start-up: where the desktop provides a theme they follow the
/// platform's native style, as every other control does; otherwise they get
/// the standard look with classic raised and sunken edges. Created before the
/// main window, so that every one of its controls is styled as it is polished.
class TDmSystemGraphics final : public QObject {
    Q_OBJECT

public:
    /// Answers whether the desktop provides a theme; asked once, at creation.
    using TThemeProbe = std::function<bool()>;

    /// Asks the running desktop (DesktopProvidesTheme).
    explicit TDmSystemGraphics(QObject* parent = nullptr);
    /// Asks the given probe instead, so that both looks can be tried anywhere.
    explicit TDmSystemGraphics(TThemeProbe probe, QObject* parent = nullptr);
    ~TDmSystemGraphics() override;

    /// Whether the native style was taken at creation; not followed later.
    bool NativeStyle() const { return FNativeStyle; }
    /// The standard look given to the controls without a desktop theme;
    /// nullptr with one.
    QStyle* StandardStyle() const { return FStandardStyle; }

    /// A desktop theme is there when the program runs on a real windowing
    /// system (not offscreen or a framebuffer) in a desktop session, or with
    /// a platform theme named for Qt; the generic theme is no theme.
    static bool DesktopProvidesTheme(const QString& platformName, const QProcessEnvironment& environment);
    /// The same for this process.
    static bool DesktopProvidesTheme();

    /// Whether the widget is one whose look this module sets: a grid, a tree
    /// list (and their headers), an editor, or a scroll bar of one of them.
    static bool IsStyledControl(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DataModuleCreate(const TThemeProbe& probe);

    bool FNativeStyle = false;
    QStyle* FStandardStyle = nullptr;
};
