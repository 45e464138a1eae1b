#include "common/TMenuXPStyle.h"

#include "common/TPopupMenuXP.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {

/// The action a menu paints into the rectangle; the option does not carry it.
QAction* ActionOf(const QMenu* menu, const QRect& rect)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (menu->actionGeometry(action) == rect)
            return action;
    }
    return nullptr;
}

TOwnerDrawState StateOf(const QStyleOptionMenuItem& option)
{
    TOwnerDrawState state;
    if (option.state.testFlag(QStyle::State_Selected))
        state |= TOwnerDrawStateFlag::Selected;
    if (!option.state.testFlag(QStyle::State_Enabled))
        state |= TOwnerDrawStateFlag::Disabled;
    if (option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked)
        state |= TOwnerDrawStateFlag::Checked;
    if (option.menuItemType == QStyleOptionMenuItem::DefaultItem)
        state |= TOwnerDrawStateFlag::Default;
    return state;
}

} // namespace

TMenuXPStyle::TMenuXPStyle(TPopupMenuXP* menu)
    // A style of its own kind as the base: the application's instance is not ours to own.
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    , FMenu(menu)
{
    setParent(menu);
}

void TMenuXPStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* itemOption = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = qobject_cast<const QMenu*>(widget);
    QAction* item = element == CE_MenuItem && itemOption && menu ? ActionOf(menu, itemOption->rect) : nullptr;
    if (!item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setFont(itemOption->font);
    FMenu->DrawMenuItem(item, painter, itemOption->rect, StateOf(*itemOption));
    painter->restore();
    if (itemOption->menuItemType == QStyleOptionMenuItem::SubMenu)
        DrawSubmenuArrow(painter, itemOption->rect, itemOption->state.testFlag(State_Enabled));
}

void TMenuXPStyle::DrawSubmenuArrow(QPainter* painter, const QRect& rect, bool enabled) const
{
    // In the margin right of the shortcut, where no text reaches: a small
    // triangle in the text colour.
    const QColor colour = enabled ? QColor(Qt::black) : FMenu->palette().color(QPalette::Disabled, QPalette::Text);
    const int left = rect.left() + rect.width() - TPopupMenuXP::ShortcutRightMargin + 3;
    const int middle = rect.top() + rect.height() / 2;
    for (int column = 0; column < 4; ++column)
        painter->fillRect(QRect(left + column, middle - 3 + column, 1, 7 - 2 * column), colour);
}

QSize TMenuXPStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contentsSize, const QWidget* widget) const
{
    const QSize computed = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const auto* itemOption = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !itemOption || !qobject_cast<const QMenu*>(widget))
        return computed;
    return TPopupMenuXP::MeasureMenuItem(computed, itemOption->menuItemType == QStyleOptionMenuItem::Separator);
}

int TMenuXPStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_Menu_AllowActiveAndDisabled:
        // The mouse selects a disabled item too; it is drawn without highlight.
        return 1;
    case SH_Menu_SupportsSections:
        // A separator is a line, whatever its caption.
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
