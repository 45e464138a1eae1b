#include "common/TUmisteniOkna.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

void TUmisteniOkna::Nainstaluj(QObject* aplikace)
{
    aplikace->installEventFilter(new TUmisteniOkna(aplikace));
}

QRect TUmisteniOkna::Vejdi(const QRect& okno, const QSize& minimum, const QRect& plocha)
{
    if (!plocha.isValid())
        return okno;
    const int sirka = std::max(std::min(okno.width(), plocha.width()), minimum.width());
    const int vyska = std::max(std::min(okno.height(), plocha.height()), minimum.height());
    // Moved in from the right and bottom first, so that the top left corner
    // (the title bar, the menu) stays reachable when it cannot all fit.
    const int x = std::max(plocha.left(), std::min(okno.left(), plocha.left() + plocha.width() - sirka));
    const int y = std::max(plocha.top(), std::min(okno.top(), plocha.top() + plocha.height() - vyska));
    return {x, y, sirka, vyska};
}

void TUmisteniOkna::Vejdi(QWidget* okno)
{
    QScreen* obrazovka = okno->screen();
    if (!obrazovka)
        return;
    // The frame counts where the window system has told it already.
    const QRect ram = okno->frameGeometry();
    const QRect klient = okno->geometry();
    const QMargins okraje(klient.left() - ram.left(), klient.top() - ram.top(), ram.right() - klient.right(),
                          ram.bottom() - klient.bottom());
    const QRect plocha = obrazovka->availableGeometry().marginsRemoved(okraje);
    QSize minimum = okno->minimumSize();
    if (okno->layout())
        minimum = minimum.expandedTo(okno->minimumSizeHint());
    const QRect vejde = Vejdi(klient, minimum, plocha);
    // A window nobody placed yet is placed by the toolkit (a dialog centred):
    // only its size is fitted then.
    if (!okno->testAttribute(Qt::WA_Moved) && vejde.size() == klient.size())
        return;
    if (vejde != klient)
        okno->setGeometry(vejde);
}

bool TUmisteniOkna::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* okno = static_cast<QWidget*>(watched);
        const Qt::WindowType typ = okno->windowType();
        if (okno->isWindow() && typ != Qt::Popup && typ != Qt::ToolTip && typ != Qt::SplashScreen
            && !okno->isMaximized() && !okno->isFullScreen())
            Vejdi(okno);
    }
    return false;
}
