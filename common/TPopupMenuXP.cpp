/*
 * Implements a popup menu whose items are measured and painted by the menu itself, through a
 * TMenuXPStyle that it also sets on its submenus. actionEvent prepares every item again on each
 * change, turning "-" captions into separators and making shortcuts visible. DrawMenuItem paints
 * one item: an owner-draw callback may take it over. Otherwise it draws the strip or the selection
 * frame, then the caption and shortcut, then the glyph column with its check frame, image or check
 * mark, and finally calls the after-draw callback. Item images are looked up in FImages through a
 * dynamic property on each action.
 */
#include "common/TPopupMenuXP.h"

#include "common/TMenuXPStyle.h"

#include <QActionEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <algorithm>

namespace {

// The index is stored on the QAction as a dynamic property, so no QAction subclass is needed.
constexpr char ImageIndexProperty[] = "ImageIndex";

// Draws a one-pixel outline just inside rect; right() and bottom() are the last pixels within it.
void FrameRect(QPainter* canvas, const QRect& rect, const QColor& colour)
{
    canvas->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    canvas->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    canvas->fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    canvas->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

/// The check mark, column by column: the top row of each column's stroke.
constexpr int CheckMarkSize = 7;
// Column 0's stroke covers rows 2 to 4, and the lowest column, 2, covers rows 4 to 6, so the mark
// fits its 7 by 7 box.
constexpr int CheckMarkTop[CheckMarkSize] = { 2, 3, 4, 3, 2, 1, 0 };
constexpr int CheckMarkStroke = 3;

} // namespace

TPopupMenuXP::TPopupMenuXP(QWidget* parent)
    : QMenu(parent)
    , FStyle(new TMenuXPStyle(this))
{
    // The style is applied to this menu here and to submenus in HookMenuItems.
    setStyle(FStyle);
}

QAction* TPopupMenuXP::AddItem(const QString& caption, const QKeySequence& shortcut, int imageIndex)
{
    auto* item = new QAction(caption, this);
    item->setShortcut(shortcut);
    SetImageIndex(item, imageIndex);
    addAction(item);
    return item;
}

int TPopupMenuXP::ImageIndex(const QAction* item)
{
    const QVariant index = item->property(ImageIndexProperty);
    // An action never given an index reports -1, meaning no image.
    return index.isValid() ? index.toInt() : -1;
}

void TPopupMenuXP::SetImageIndex(QAction* item, int index)
{
    item->setProperty(ImageIndexProperty, index);
}

void TPopupMenuXP::SetImages(const QList<QPixmap>& images)
{
    FImages = images;
    // The menu is repainted so that an open menu shows the new images.
    update();
}

int TPopupMenuXP::ScreenColorBits() const
{
    // A supplied source overrides the screen depth. With no screen the menu assumes 32 bits, which
    // takes the full-colour path.
    if (FScreenColorBitsSource)
        return FScreenColorBitsSource();
    const QScreen* current = screen();
    return current ? current->depth() : 32;
}

void TPopupMenuXP::actionEvent(QActionEvent* event)
{
    QMenu::actionEvent(event);
    // Every change of the top level prepares all items again, so a caller never
    // has to prepare an item, nor a submenu put in later.
    const QList<QAction*> items = actions();
    for (QAction* item : items)
        HookMenuItems(item);
}

void TPopupMenuXP::HookMenuItems(QAction* item)
{
    // Each setter below reports a change, which comes back here: set only what differs.
    if (!item->isSeparator() && item->text() == QLatin1String("-"))
        item->setSeparator(true);
    // A context menu hides shortcuts by default; this menu shows them.
    if (!item->isShortcutVisibleInContextMenu())
        item->setShortcutVisibleInContextMenu(true);
    // A submenu that is this menu itself is not walked again.
    if (QMenu* submenu = item->menu(); submenu && submenu != this) {
        if (submenu->style() != FStyle)
            submenu->setStyle(FStyle);
        const QList<QAction*> subitems = submenu->actions();
        for (QAction* subitem : subitems)
            HookMenuItems(subitem);
    }
}

QSize TPopupMenuXP::MeasureMenuItem(const QSize& computed, bool separator)
{
    // The height is fixed by the item's kind, and the width adds the glyph column to what the base
    // style computed.
    return QSize(computed.width() + GlyphColumnWidth, separator ? SeparatorHeight : ItemHeight);
}

void TPopupMenuXP::DrawMenuItem(QAction* item, QPainter* canvas, const QRect& rect, TOwnerDrawState state)
{
    // The glyph column takes the left GlyphColumnWidth pixels of the row, and the caption area
    // takes the rest.
    const QRect imageRect(rect.left(), rect.top(), GlyphColumnWidth, rect.height());
    const QRect textRect = rect.adjusted(GlyphColumnWidth, 0, 0, 0);
    if (FOnOwnerDrawItem) {
        bool done = false;
        FOnOwnerDrawItem(this, item, canvas, imageRect, textRect, state, done);
        // A callback that sets done replaces all default drawing, including the after-draw
        // callback.
        if (done)
            return;
    }

    const bool disabled = state.testFlag(TOwnerDrawStateFlag::Disabled);
    canvas->setPen(disabled ? GrayText() : QColor(Qt::black));
    if (state.testFlag(TOwnerDrawStateFlag::Default)) {
        QFont font = canvas->font();
        font.setBold(true);
        canvas->setFont(font);
    }

    // A disabled item never shows a highlight.
    if (state.testFlag(TOwnerDrawStateFlag::Selected) && !disabled) {
        DrawSelectionFrame(canvas, rect);
    } else {
        // When not highlighted, the left strip takes the button colour, clipped to the row width,
        // and the rest of the row takes the base colour.
        canvas->fillRect(
            QRect(rect.left(), rect.top(), std::min(StripWidth, rect.width()), rect.height()), ButtonFace());
        canvas->fillRect(rect.adjusted(StripWidth, 0, 0, 0), WindowColor());
    }

    DrawItemCaption(item, canvas, textRect, state);
    if (FOnDrawItem)
        FOnDrawItem(this, item, canvas, imageRect, textRect, state);
}

void TPopupMenuXP::DrawSelectionFrame(QPainter* canvas, const QRect& rect)
{
    FrameRect(canvas, rect, MenuFrameColor);
    // At 8 bits or fewer the selection uses the highlight colour with white text instead.
    if (ScreenColorBits() <= 8) {
        // The light blue would be dithered on a palette screen.
        canvas->fillRect(rect.adjusted(1, 1, -1, -1), ActiveCaption());
        canvas->setPen(QColor(Qt::white));
    } else {
        canvas->fillRect(rect.adjusted(1, 1, -1, -1), MenuSelectColor);
    }
}

void TPopupMenuXP::DrawItemCaption(QAction* item, QPainter* canvas, const QRect& textRect, TOwnerDrawState state)
{
    // The caption area sits one pixel below the top of the text area.
    const QRect area = textRect.adjusted(0, 1, 0, 0);
    if (item->isSeparator()) {
        const int y = area.top() + area.height() / 2;
        canvas->fillRect(QRect(area.left(), y, area.width(), 1), MenuFrameColor);
    } else {
        const Qt::BGMode previous = canvas->backgroundMode();
        canvas->setBackgroundMode(Qt::TransparentMode);
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        canvas->drawText(area, flags | Qt::AlignLeft, item->text());
        if (!item->shortcut().isEmpty()) {
            // The shortcut is right-aligned ShortcutRightMargin short of the edge, which leaves
            // room for the submenu arrow that the style draws.
            canvas->drawText(area.adjusted(0, 0, -ShortcutRightMargin, 0), flags | Qt::AlignRight,
                item->shortcut().toString(QKeySequence::NativeText));
        }
        canvas->setBackgroundMode(previous);
    }
    // Widening textRect back over the glyph column recovers DrawMenuItem's imageRect.
    DrawGlyphArea(item, canvas, textRect.adjusted(-GlyphColumnWidth, 0, 0, 0), state);
}

void TPopupMenuXP::DrawGlyphArea(QAction* item, QPainter* canvas, const QRect& glyphRect, TOwnerDrawState state)
{
    // A square as high as the row at its left edge, shrunk by one pixel on each side.
    const QRect square
        = QRect(glyphRect.left(), glyphRect.top(), glyphRect.height(), glyphRect.height()).adjusted(1, 1, -1, -1);
    bool ownerDraw = false;
    if (FOnPaintBitmapFrame)
        FOnPaintBitmapFrame(this, item, canvas, square, state, ownerDraw);

    const bool disabled = state.testFlag(TOwnerDrawStateFlag::Disabled);
    // The checked frame is drawn unless the frame callback set ownerDraw.
    if (!ownerDraw && state.testFlag(TOwnerDrawStateFlag::Checked)) {
        FrameRect(canvas, square, disabled ? GrayText() : MenuFrameColor);
        QColor fill;
        if (ScreenColorBits() <= 8) {
            fill = ActiveCaption();
            canvas->setPen(QColor(Qt::white));
        } else if (disabled) {
            fill = ButtonFace();
        } else if (state.testFlag(TOwnerDrawStateFlag::Selected)) {
            fill = MenuCheckedSelectColor;
        } else {
            fill = MenuSelectColor;
        }
        canvas->fillRect(square.adjusted(1, 1, -1, -1), fill);
    }

    const int index = ImageIndex(item);
    // An index outside the image list draws no image and falls through to the check mark.
    if (index >= 0 && index < FImages.size()) {
        QPixmap image = FImages.at(index);
        if (disabled) {
            QStyleOption option;
            option.initFrom(this);
            image = style()->generatedIconPixmap(QIcon::Disabled, image, &option);
        }
        // The image is centred by its device-independent size, so a high-DPI pixmap keeps its
        // logical size.
        const QSize size = image.deviceIndependentSize().toSize();
        canvas->drawPixmap(square.left() + (square.width() - size.width()) / 2,
            square.top() + (square.height() - size.height()) / 2, image);
        // An item with an image shows no check mark; its checked state shows only through the
        // frame.
        return;
    }
    if (item->isChecked())
        DrawCheckMark(canvas, square);
}

void TPopupMenuXP::DrawCheckMark(QPainter* canvas, const QRect& square) const
{
    // Drawn in the text colour, as a monochrome mark takes it.
    const QColor colour = canvas->pen().color();
    // The mark is centred in the square; with a 20-pixel square it starts (20-7)/2 = 6 pixels in.
    const int left = square.left() + (square.width() - CheckMarkSize) / 2;
    const int top = square.top() + (square.height() - CheckMarkSize) / 2;
    for (int column = 0; column < CheckMarkSize; ++column)
        canvas->fillRect(QRect(left + column, top + CheckMarkTop[column], 1, CheckMarkStroke), colour);
}

// The system colours of the flat look, taken from the menu's palette.

QColor TPopupMenuXP::ButtonFace() const
{
    // Colours are taken from the Active group, so they stay the same whether or not the menu has
    // focus.
    return palette().color(QPalette::Active, QPalette::Button);
}

QColor TPopupMenuXP::WindowColor() const
{
    return palette().color(QPalette::Active, QPalette::Base);
}

QColor TPopupMenuXP::GrayText() const
{
    // The disabled text colour stands in for gray text.
    return palette().color(QPalette::Disabled, QPalette::Text);
}

QColor TPopupMenuXP::ActiveCaption() const
{
    // The palette has no caption colour; the selection colour is the nearest.
    return palette().color(QPalette::Active, QPalette::Highlight);
}
