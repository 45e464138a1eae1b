#include "common/TDmSystemGraphics.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>

TDmSystemGraphics::TDmSystemGraphics(QObject* parent)
    : TDmSystemGraphics([] { return DesktopProvidesTheme(); }, parent)
{
}

TDmSystemGraphics::TDmSystemGraphics(TThemeProbe probe, QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DmSystemGraphics"));
    DataModuleCreate(probe);
}

TDmSystemGraphics::~TDmSystemGraphics()
{
    if (!FStandardStyle)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    // A control that outlives the module must not keep a style that goes with it.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets)
        if (widget->style() == FStandardStyle)
            widget->setStyle(nullptr);
}

void TDmSystemGraphics::DataModuleCreate(const TThemeProbe& probe)
{
    // With a theme the controls keep the application's style, which Qt took
    // from the platform theme, as the other controls do; the choice stands
    // for the whole run even if the user switches themes meanwhile.
    FNativeStyle = probe();
    if (FNativeStyle)
        return;
    // The classic style draws the raised and sunken two-pixel edges.
    FStandardStyle = QStyleFactory::create(QStringLiteral("Windows"));
    if (!FStandardStyle)
        return;
    FStandardStyle->setParent(this);
    QCoreApplication::instance()->installEventFilter(this);
}

bool TDmSystemGraphics::DesktopProvidesTheme(const QString& platformName, const QProcessEnvironment& environment)
{
    const bool windowing = platformName == u"xcb" || platformName.startsWith(u"wayland");
    // These platforms always draw with the system's own theme.
    const bool themedPlatform = platformName == u"windows" || platformName == u"cocoa";
    if (!windowing && !themedPlatform)
        return false;
    const QString named = environment.value(QStringLiteral("QT_QPA_PLATFORMTHEME")).section(u':', 0, 0).trimmed();
    if (!named.isEmpty())
        return named.compare(u"generic", Qt::CaseInsensitive) != 0;
    if (themedPlatform)
        return true;
    // The desktops whose sessions theme their applications; a bare window
    // manager leaves Qt with its generic theme.
    static const QStringList ThemedDesktops{
        QStringLiteral("KDE"),   QStringLiteral("GNOME"),      QStringLiteral("UNITY"), QStringLiteral("X-CINNAMON"),
        QStringLiteral("MATE"),  QStringLiteral("XFCE"),       QStringLiteral("LXDE"),  QStringLiteral("LXQT"),
        QStringLiteral("BUDGIE"), QStringLiteral("PANTHEON"), QStringLiteral("DEEPIN")};
    const QStringList desktops
        = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).toUpper().split(u':', Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        if (ThemedDesktops.contains(desktop.trimmed()))
            return true;
    return false;
}

bool TDmSystemGraphics::DesktopProvidesTheme()
{
    return DesktopProvidesTheme(QGuiApplication::platformName(), QProcessEnvironment::systemEnvironment());
}

bool TDmSystemGraphics::IsStyledControl(const QWidget* widget)
{
    if (qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return true;
    // A scroll bar belongs to the nearest scroll area around it.
    if (qobject_cast<const QScrollBar*>(widget))
        for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(p))
                return IsStyledControl(p);
    return false;
}

bool TDmSystemGraphics::eventFilter(QObject* watched, QEvent* event)
{
    // Polish comes once per widget, before it is first shown or measured;
    // a style set on purpose elsewhere stays.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->testAttribute(Qt::WA_SetStyle) || !IsStyledControl(widget))
            return QObject::eventFilter(watched, event);
        widget->setStyle(FStandardStyle);
        // A scroll area's own bars were polished while it was still being
        // built, before it could be told apart.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
            for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
                if (!bar->testAttribute(Qt::WA_SetStyle))
                    bar->setStyle(FStandardStyle);
    }
    return QObject::eventFilter(watched, event);
}
