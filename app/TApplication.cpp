#include "app/TApplication.h"

#include "common/TKeyState.h"
#include "common/TOnExceptionObj.h"

#include <QWidget>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(Title());
    setApplicationVersion(QStringLiteral(KALKULA_VERSION));
}

QString TApplication::Title()
{
    return QStringLiteral("Prohlížeč souborů formátu \"Kalkula\"");
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    TKeyState::Track(event);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // A drag or a pressed button must not go on after the error.
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        TOnExceptionObj::HandleAppException(receiver, std::current_exception());
    }
    return false;
}
