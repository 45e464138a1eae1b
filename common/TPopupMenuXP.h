#pragma once

#include <QColor>
#include <QFlags>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <functional>

class QPainter;
class TMenuXPStyle;

/// What a menu item looks like at the moment it is drawn.
enum class TOwnerDrawStateFlag {
    Selected = 0x1,
    Disabled = 0x2,
    Checked = 0x4,
    Default = 0x8,
};
Q_DECLARE_FLAGS(TOwnerDrawState, TOwnerDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOwnerDrawState)

class TPopupMenuXP;

/// Called after an item has been drawn.
using TXPMenuDrawItemEvent = std::function<void(TPopupMenuXP* Sender, QAction* AItem, QPainter* ACanvas,
    const QRect& AImageRect, const QRect& ATextRect, TOwnerDrawState State)>;
/// Called before an item is drawn; setting Done leaves the whole item to the handler.
using TXPMenuOwnerDrawItemEvent = std::function<void(TPopupMenuXP* Sender, QAction* AItem, QPainter* ACanvas,
    const QRect& AImageRect, const QRect& ATextRect, TOwnerDrawState State, bool& Done)>;
/// Called before the glyph box is painted; setting AOwnerDraw suppresses the box.
using TOnPaintBitmapFrame = std::function<void(TPopupMenuXP* Sender, QAction* Item, QPainter* ItemCanvas,
    const QRect& Rect, TOwnerDrawState State, bool& AOwnerDraw)>;

/// A popup menu in a flat look: a grey glyph strip, a framed light-blue
/// highlight, blue separator lines and framed check boxes. Items are ordinary
/// actions (caption, shortcut, checked, enabled, visible; the default item is
/// the menu's default action); the picture of an item is its image index into
/// the menu's image list. Submenus are drawn the same way.
class TPopupMenuXP final : public QMenu {
    Q_OBJECT

public:
    static constexpr QColor MenuFrameColor { 116, 149, 216 };
    static constexpr QColor MenuSelectColor { 198, 211, 239 };
    static constexpr QColor MenuCheckedSelectColor { 158, 181, 228 };

    static constexpr int GlyphColumnWidth = 29;
    static constexpr int StripWidth = 24;
    static constexpr int ItemHeight = 23;
    static constexpr int SeparatorHeight = 10;
    static constexpr int ShortcutRightMargin = 10;

    explicit TPopupMenuXP(QWidget* parent = nullptr);

    /// Appends an item; the caption "-" makes a separator, "&" marks the accelerator.
    QAction* AddItem(const QString& caption, const QKeySequence& shortcut = {}, int imageIndex = -1);

    /// The item's position in the image list; -1 (no picture) unless set.
    static int ImageIndex(const QAction* item);
    static void SetImageIndex(QAction* item, int index);

    const QList<QPixmap>& Images() const { return FImages; }
    void SetImages(const QList<QPixmap>& images);

    const TXPMenuDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
    void SetOnDrawItem(TXPMenuDrawItemEvent handler) { FOnDrawItem = std::move(handler); }
    const TXPMenuOwnerDrawItemEvent& OnOwnerDrawItem() const { return FOnOwnerDrawItem; }
    void SetOnOwnerDrawItem(TXPMenuOwnerDrawItemEvent handler) { FOnOwnerDrawItem = std::move(handler); }
    const TOnPaintBitmapFrame& OnPaintBitmapFrame() const { return FOnPaintBitmapFrame; }
    void SetOnPaintBitmapFrame(TOnPaintBitmapFrame handler) { FOnPaintBitmapFrame = std::move(handler); }

    /// Bits per pixel of the screen, asked anew on every call; the source can be
    /// replaced (an empty one asks the menu's screen).
    int ScreenColorBits() const;
    void SetScreenColorBitsSource(std::function<int()> source) { FScreenColorBitsSource = std::move(source); }

    /// The size of an item from the size the base look computed for it.
    static QSize MeasureMenuItem(const QSize& computed, bool separator);
    /// Draws one item (of this menu or of one of its submenus) into the rectangle.
    void DrawMenuItem(QAction* item, QPainter* canvas, const QRect& rect, TOwnerDrawState state);
    /// Prepares an item and, recursively, the items of its submenu for this menu's drawing.
    void HookMenuItems(QAction* item);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    void DrawSelectionFrame(QPainter* canvas, const QRect& rect);
    void DrawItemCaption(QAction* item, QPainter* canvas, const QRect& textRect, TOwnerDrawState state);
    void DrawGlyphArea(QAction* item, QPainter* canvas, const QRect& glyphRect, TOwnerDrawState state);
    void DrawCheckMark(QPainter* canvas, const QRect& square) const;
    QColor ButtonFace() const;
    QColor WindowColor() const;
    QColor GrayText() const;
    QColor ActiveCaption() const;

    TMenuXPStyle* FStyle;
    QList<QPixmap> FImages;
    TXPMenuDrawItemEvent FOnDrawItem;
    TXPMenuOwnerDrawItemEvent FOnOwnerDrawItem;
    TOnPaintBitmapFrame FOnPaintBitmapFrame;
    std::function<int()> FScreenColorBitsSource;
};
