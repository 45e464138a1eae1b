#pragma once

#include <QObject>
#include <QRect>

class QWidget;

/// Every window opens within the screen's available area: on a small screen
/// or at a large scale factor a window sized for a big one would put its
/// buttons and status bar out of reach.
class TUmisteniOkna final : public QObject {
    Q_OBJECT

public:
    /// Installed on the application: each window is fitted as it is shown.
    static void Nainstaluj(QObject* aplikace);
    /// The window's rectangle fitted into the area: no larger than it, but no
    /// smaller than the window's minimum, and moved into it.
    static QRect Vejdi(const QRect& okno, const QSize& minimum, const QRect& plocha);
    /// The window fitted into its screen's available area.
    static void Vejdi(QWidget* okno);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
