#pragma once

#include <QProxyStyle>

class TPopupMenuXP;

/// The look of the application with the items of a TPopupMenuXP (and of its
/// submenus) measured and drawn by that menu.
class TMenuXPStyle final : public QProxyStyle {
    Q_OBJECT

public:
    /// Owned by the menu.
    explicit TMenuXPStyle(TPopupMenuXP* menu);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
        const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;

private:
    void DrawSubmenuArrow(QPainter* painter, const QRect& rect, bool enabled) const;

    TPopupMenuXP* FMenu;
};
