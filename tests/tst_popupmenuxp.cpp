/*
 * Qt Test cases that check how TPopupMenuXP measures and paints its items, pixel by pixel. The
 * helpers build a menu with a fixed palette, an unsmoothed font and a chosen screen depth. They
 * render it into an image and read single pixels, colour sets, ink bounds or colour counts inside
 * item rectangles taken from actionGeometry. Most slots have a _data twin whose rows QTest runs
 * one at a time, each supplying expected sizes or colours. The event tests install handlers
 * through SetOnOwnerDrawItem, SetOnPaintBitmapFrame and SetOnDrawItem, then record or paint from
 * inside them to check call order, arguments and the effect of the flags the handlers set.
 */
#include "common/TPopupMenuXP.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The flat look's own colours.
const QColor FrameBlue(116, 149, 216);
// Fill of a highlighted item's glyph strip and text area, and the inside of an unselected checked
// box, on screens of 16 bits and more.
const QColor SelectBlue(198, 211, 239);
// Inside of a checked box when its item is also highlighted, on screens of 16 bits and more.
const QColor CheckedSelectBlue(158, 181, 228);
// The system colours of the test palette, each unlike the others.
const QColor ButtonFace(212, 208, 200);
// Set as QPalette::Base, so it is the text area's background whenever an item is not highlighted.
const QColor WindowColour(255, 255, 247);
// Set as the disabled Text colour; used for the caption, box frame and check mark of disabled
// items.
const QColor GrayText(128, 128, 112);
// Set as QPalette::Highlight; the rows expect it as the highlight fill on 8- and 4-bit screens.
const QColor Caption(10, 36, 106);
// Caption and check-mark colour of enabled items, except where an 8-bit highlight turns them
// White.
const QColor Black(Qt::black);
const QColor White(Qt::white);
// What the test's own handlers paint.
const QColor HandlerColour(255, 0, 255);

/// A menu with a palette, an unsmoothed font and a screen depth of its own, so
/// that every pixel it draws is known.
std::unique_ptr<TPopupMenuXP> NewMenu(const int* colorBits = nullptr)
{
    // The caller owns the menu; every test keeps it in a unique_ptr for the length of the test.
    auto menu = std::make_unique<TPopupMenuXP>();
    QPalette palette = menu->palette();
    // Each role gets a colour distinct from the rest, so any pixel in a rendered image names the
    // role that painted it.
    palette.setColor(QPalette::Button, ButtonFace);
    palette.setColor(QPalette::Base, WindowColour);
    palette.setColor(QPalette::Highlight, Caption);
    palette.setColor(QPalette::Disabled, QPalette::Text, GrayText);
    menu->setPalette(palette);
    // At this size a one-pixel shift of the text rectangle moves the text.
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size rather than a point size keeps item heights fixed whatever the screen's DPI.
    font.setPixelSize(13);
    // Without antialiasing, glyph pixels are only the text colour, so the colour sets found in a
    // text area hold exactly two entries.
    font.setStyleStrategy(QFont::NoAntialias);
    menu->setFont(font);
    // The lambda captures the pointer, not the value, so changing *colorBits later changes what
    // the next draw sees. The int must outlive the menu; the tests declare it before the menu for
    // this reason.
    if (colorBits)
        menu->SetScreenColorBitsSource([colorBits] { return *colorBits; });
    else
        menu->SetScreenColorBitsSource([] { return 32; });
    return menu;
}

// Renders offscreen without showing the menu. The dark green fill marks any pixel the menu leaves
// unpainted with a colour that no expectation uses.
QImage Render(QMenu& menu)
{
    // Resizing to sizeHint lays the items out, so actionGeometry and the rendered image agree.
    menu.resize(menu.sizeHint());
    QImage image(menu.size(), QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    menu.render(&image);
    return image;
}

// x and y are offsets from the item's top-left corner, in the rendered image's coordinates.
QColor Pixel(const QImage& image, const QRect& item, int x, int y)
{
    return QColor(image.pixel(item.left() + x, item.top() + y));
}

/// The colours found in an area, sorted, for a comparison that prints well.
QList<QColor> Colours(const QImage& image, const QRect& area)
{
    // The contains check keeps each colour once. For RGB32 images, pixel() returns 0xffRRGGBB, so
    // sorting the raw values orders by RGB.
    QList<QRgb> found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!found.contains(image.pixel(x, y)))
                found.append(image.pixel(x, y));
        }
    }
    // This order matches the one Sorted builds from QColor::rgb(), so a found list and an expected
    // list compare element by element.
    std::sort(found.begin(), found.end());
    QList<QColor> colours;
    for (QRgb rgb : found)
        colours.append(QColor(rgb));
    return colours;
}

// Duplicates are not removed here, unlike in Colours, so every expected list must name distinct
// colours.
QList<QColor> Sorted(QList<QColor> colours)
{
    // The comparator uses the same key as Colours' sort. With {SelectBlue, Black}, Black
    // (0xff000000) comes first.
    std::sort(colours.begin(), colours.end(), [](const QColor& a, const QColor& b) { return a.rgb() < b.rgb(); });
    return colours;
}

/// The smallest rectangle holding every pixel of the area for which the test holds.
template <typename TTest> QRect BoundsOf(const QImage& image, const QRect& area, TTest test)
{
    // QRect() is null, and uniting a null rect with another yields the other. If no pixel passes,
    // the result stays empty; images relies on this.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Each pixel is wrapped in a QColor, so the test compares whole colours, not channels.
            if (test(QColor(image.pixel(x, y))))
                bounds = bounds.united(QRect(x, y, 1, 1));
        }
    }
    return bounds;
}

int CountOf(const QImage& image, const QRect& area, const QColor& colour)
{
    // The bool result of the comparison adds 0 or 1 per pixel.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += QColor(image.pixel(x, y)) == colour;
    }
    return count;
}

/// The glyph square of an item: its height wide, one pixel in from every side.
QRect GlyphSquare(const QRect& item)
{
    // For a 23-high item at (0, 40), this gives the 21×21 square at (1, 41).
    return QRect(item.left() + 1, item.top() + 1, item.height() - 2, item.height() - 2);
}

// Side 0 is the top row, 1 the bottom row, 2 the left column, and any other value the right
// column. Each is one pixel thick, so corners belong to two sides.
QRect Border(const QRect& rect, int side)
{
    switch (side) {
    case 0:
        return QRect(rect.left(), rect.top(), rect.width(), 1);
    case 1:
        return QRect(rect.left(), rect.bottom(), rect.width(), 1);
    case 2:
        return QRect(rect.left(), rect.top(), 1, rect.height());
    default:
        return QRect(rect.right(), rect.top(), 1, rect.height());
    }
}

// A single-colour image lets the tests count exactly how many of its pixels survive drawing.
QPixmap Solid(const QSize& size, const QColor& colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

/// One call of a menu event, as the handler saw it.
struct TEventCall {
    // Name of the handler that made the call; the order of these names is checked.
    QString Event;
    TPopupMenuXP* Sender = nullptr;
    QAction* Item = nullptr;
    // The image rectangle for OnOwnerDrawItem and OnDrawItem, or the glyph square passed to
    // OnPaintBitmapFrame.
    QRect ImageRect;
    // Left empty for OnPaintBitmapFrame, which receives no text rectangle.
    QRect TextRect;
    // TOwnerDrawState stored as an int, so it compares against the int flags in the data rows.
    int State = 0;
    // Value of the handler's Done or AOwnerDraw argument on entry, before the handler could change
    // it; always false for OnDrawItem, which has no such argument.
    bool FlagOnEntry = false;
};

} // namespace

// Each private slot is one test. A slot named X_data fills the rows that QTest feeds to X through
// QFETCH.
class TstPopupMenuXP : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addItem();
    void itemHeight_data();
    void itemHeight();
    void itemWidthAddsGlyphColumn_data();
    void itemWidthAddsGlyphColumn();
    void itemColours_data();
    void itemColours();
    void separatorLineAcrossTextArea_data();
    void separatorLineAcrossTextArea();
    void checkedBox_data();
    void checkedBox();
    void images_data();
    void images();
    void captionLayout_data();
    void captionLayout();
    void captionStartsAtGlyphColumn_data();
    void captionStartsAtGlyphColumn();
    void defaultItemIsBold();
    void shortcutEndsBeforeRightEdge();
    void shortcutRoomWhereContextMenusHideShortcuts();
    void eventArguments_data();
    void eventArguments();
    void ownerDrawItemDone_data();
    void ownerDrawItemDone();
    void drawItemRunsAfterDrawing();
    void paintBitmapFrameOwnerDraw_data();
    void paintBitmapFrameOwnerDraw();
    void colourDepthIsReadOnEveryDraw();
    void submenusDrawnTheSameWay_data();
    void submenusDrawnTheSameWay();
};

void TstPopupMenuXP::addItem()
{
    auto menu = NewMenu();
    // The third argument is the image index; the & stays in the stored text and only marks the
    // accelerator letter.
    QAction* sort = menu->AddItem(QStringLiteral("Seřadit &vzestupně"), QKeySequence(QStringLiteral("Ctrl+U")), 3);
    // A caption of "-" makes AddItem return a separator action.
    QAction* line = menu->AddItem(QStringLiteral("-"));
    QAction* plain = menu->addAction(QStringLiteral("Zobrazit pole..."));

    QCOMPARE(menu->actions(), (QList<QAction*> { sort, line, plain }));
    QCOMPARE(sort->text(), QStringLiteral("Seřadit &vzestupně"));
    QCOMPARE(sort->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    QCOMPARE(TPopupMenuXP::ImageIndex(sort), 3);
    // The action is a child of the menu, so it is deleted with the menu.
    QCOMPARE(sort->parent(), menu.get());
    QVERIFY(line->isSeparator());
    QVERIFY(!sort->isSeparator());
    // An action not made through AddItem reports no image index, which is -1.
    QCOMPARE(TPopupMenuXP::ImageIndex(plain), -1);
}

void TstPopupMenuXP::itemHeight_data()
{
    // Each row supplies a function that adds the item to measure, so one test body covers every
    // way an item can be added.
    QTest::addColumn<std::function<QAction*(TPopupMenuXP&)>>("add");
    QTest::addColumn<int>("height");
    using TAdd = std::function<QAction*(TPopupMenuXP&)>;
    // Text items are 23 pixels high whether or not they have a shortcut, a check mark or bold
    // default text.
    QTest::newRow("item") << TAdd([](TPopupMenuXP& m) { return m.AddItem(QStringLiteral("Odstranit tento sloupec")); })
                          << 23;
    QTest::newRow("item with a shortcut") << TAdd([](TPopupMenuXP& m) {
        return m.AddItem(QStringLiteral("Uložit"), QKeySequence(QStringLiteral("Ctrl+S")));
    }) << 23;
    QTest::newRow("checked item") << TAdd([](TPopupMenuXP& m) {
        QAction* item = m.AddItem(QStringLiteral("Automatická šířka sloupců"));
        item->setCheckable(true);
        item->setChecked(true);
        return item;
    }) << 23;
    QTest::newRow("default item") << TAdd([](TPopupMenuXP& m) {
        QAction* item = m.AddItem(QStringLiteral("Zobrazit pole..."));
        m.setDefaultAction(item);
        return item;
    }) << 23;
    QTest::newRow("separator captioned -")
        << TAdd([](TPopupMenuXP& m) { return m.AddItem(QStringLiteral("-")); }) << 10;
    // A plain addAction with the caption "-" still lays out as a 10-pixel separator, the same as
    // AddItem("-") or addSeparator.
    QTest::newRow("separator captioned - added as a plain action")
        << TAdd([](TPopupMenuXP& m) { return m.addAction(QStringLiteral("-")); }) << 10;
    QTest::newRow("separator added as one") << TAdd([](TPopupMenuXP& m) { return m.addSeparator(); }) << 10;
}

void TstPopupMenuXP::itemHeight()
{
    QFETCH(std::function<QAction*(TPopupMenuXP&)>, add);
    QFETCH(int, height);
    auto menu = NewMenu();
    // A separator at either end would be left out of the menu.
    menu->AddItem(QStringLiteral("Seřadit vzestupně"));
    // Placed between two ordinary items, so the separator row is kept and measured.
    QAction* item = add(*menu);
    menu->AddItem(QStringLiteral("Seřadit sestupně"));

    // Only the height is checked; widths depend on the font.
    QCOMPARE(menu->actionGeometry(item).height(), height);
}

void TstPopupMenuXP::itemWidthAddsGlyphColumn_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("withShortcut");
    QTest::addColumn<bool>("withDefault");
    const QStringList captions { QStringLiteral("Seřadit vzestupně"), QStringLiteral("Odstranit tento sloupec") };
    QTest::newRow("captions") << captions << false << false;
    QTest::newRow("captions and a shortcut") << captions << true << false;
    QTest::newRow("captions and a default item") << captions << false << true;
    QTest::newRow("one short caption") << QStringList { QStringLiteral("X") } << false << false;
}

void TstPopupMenuXP::itemWidthAddsGlyphColumn()
{
    QFETCH(QStringList, captions);
    QFETCH(bool, withShortcut);
    QFETCH(bool, withDefault);
    auto menu = NewMenu();
    for (const QString& caption : captions)
        menu->AddItem(caption, withShortcut ? QKeySequence(QStringLiteral("Ctrl+Shift+S")) : QKeySequence());
    if (withDefault)
        menu->setDefaultAction(menu->actions().constLast());
    // The same items in a menu of the plain look.
    QMenu plain;
    // The menu's style is a QProxyStyle, and its base style gives the unflattened look to compare
    // against.
    plain.setStyle(qobject_cast<QProxyStyle*>(menu->style())->baseStyle());
    plain.setFont(menu->font());
    // Both menus hold the very same QAction objects, so text, shortcut and default state match
    // exactly.
    plain.addActions(menu->actions());
    if (withDefault)
        plain.setDefaultAction(menu->defaultAction());

    for (QAction* item : menu->actions())
        QCOMPARE(menu->actionGeometry(item).width(), plain.actionGeometry(item).width() + 29);
}

void TstPopupMenuXP::itemColours_data()
{
    // The depth the menu reads while drawing; rows cover 32, 16, 8 and 4 bits.
    QTest::addColumn<int>("colorBits");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("strip");
    QTest::addColumn<QColor>("textArea");
    QTest::addColumn<QColor>("bottomRight");
    QTest::addColumn<QColor>("text");
    // An unhighlighted item: the glyph strip reaches the corner, and the rest is the Base colour.
    QTest::newRow("item") << 32 << false << true << ButtonFace << ButtonFace << WindowColour << WindowColour << Black;
    // When highlighted, the outer ring is the frame colour, and strip and text area share one
    // fill.
    QTest::newRow("selected item") << 32 << true << true << FrameBlue << SelectBlue << SelectBlue << FrameBlue << Black;
    QTest::newRow("disabled item") << 32 << false << false << ButtonFace << ButtonFace << WindowColour << WindowColour
                                   << GrayText;
    // A disabled item is never highlighted, even when it is the active action.
    QTest::newRow("disabled item under the mouse")
        << 32 << true << false << ButtonFace << ButtonFace << WindowColour << WindowColour << GrayText;
    QTest::newRow("selected item, 16-bit screen")
        << 16 << true << true << FrameBlue << SelectBlue << SelectBlue << FrameBlue << Black;
    // At 8 and 4 bits, the highlight fill is the palette's Highlight colour with White text,
    // instead of the blended blues.
    QTest::newRow("selected item, 8-bit screen")
        << 8 << true << true << FrameBlue << Caption << Caption << FrameBlue << White;
    QTest::newRow("selected item, 4-bit screen")
        << 4 << true << true << FrameBlue << Caption << Caption << FrameBlue << White;
    QTest::newRow("item, 8-bit screen") << 8 << false << true << ButtonFace << ButtonFace << WindowColour
                                        << WindowColour << Black;
    QTest::newRow("disabled item under the mouse, 8-bit screen")
        << 8 << true << false << ButtonFace << ButtonFace << WindowColour << WindowColour << GrayText;
}

void TstPopupMenuXP::itemColours()
{
    QFETCH(int, colorBits);
    QFETCH(bool, selected);
    QFETCH(bool, enabled);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, strip);
    QFETCH(QColor, textArea);
    QFETCH(QColor, bottomRight);
    QFETCH(QColor, text);
    // colorBits was fetched before the menu was made, so the pointer stays valid for the menu's
    // whole life.
    auto menu = NewMenu(&colorBits);
    menu->AddItem(QStringLiteral("Seřadit vzestupně"));
    QAction* item = menu->AddItem(QStringLiteral("Odstranit tento sloupec"));
    menu->AddItem(QStringLiteral("Zobrazit pole..."));
    item->setEnabled(enabled);
    if (selected)
        menu->setActiveAction(item);
    // setActiveAction is taken even for a disabled item, so the disabled rows test drawing, not
    // selection.
    QCOMPARE(menu->activeAction(), selected ? item : nullptr);

    const QImage image = Render(*menu);
    const QRect r = menu->actionGeometry(item);
    // Column 0 and the last column belong to the highlight frame when selected; otherwise they
    // show the fill beneath.
    QCOMPARE(Pixel(image, r, 0, 0), topLeft);
    // Columns 1 to 23 are the glyph strip, both on the top row and on the last row inside the
    // frame.
    QCOMPARE(Pixel(image, r, 1, 1), strip);
    QCOMPARE(Pixel(image, r, 23, 1), strip);
    QCOMPARE(Pixel(image, r, 1, r.height() - 2), strip);
    // The text area starts at column 24, one column after the strip ends.
    QCOMPARE(Pixel(image, r, 24, 1), textArea);
    QCOMPARE(Pixel(image, r, r.width() - 2, r.height() - 2), textArea);
    QCOMPARE(Pixel(image, r, r.width() - 1, r.height() - 1), bottomRight);
    // The caption is drawn in one colour on the area's own.
    const QRect captionArea(r.left() + 24, r.top() + 1, r.width() - 25, r.height() - 2);
    // Exactly two colours appear: no other shade, and no caption pixel missing where text is
    // expected.
    QCOMPARE(Colours(image, captionArea), Sorted({ textArea, text }));
}

void TstPopupMenuXP::separatorLineAcrossTextArea_data()
{
    QTest::addColumn<bool>("addAsSeparator");
    QTest::addColumn<int>("colorBits");
    QTest::newRow("captioned -") << false << 32;
    QTest::newRow("added as a separator") << true << 32;
    QTest::newRow("8-bit screen") << false << 8;
}

void TstPopupMenuXP::separatorLineAcrossTextArea()
{
    QFETCH(bool, addAsSeparator);
    QFETCH(int, colorBits);
    auto menu = NewMenu(&colorBits);
    menu->AddItem(QStringLiteral("Odstranit tento sloupec"));
    // Both ways of making a separator must draw the same.
    QAction* line = addAsSeparator ? menu->addSeparator() : menu->AddItem(QStringLiteral("-"));
    menu->AddItem(QStringLiteral("Zobrazit pole..."));

    const QImage image = Render(*menu);
    const QRect r = menu->actionGeometry(line);
    // This matches the separator height that itemHeight checks.
    QCOMPARE(r.height(), 10);
    // Below the shifted top, halfway down: (10 - 1) / 2 rows under it.
    const int y = r.top() + 5;
    // The line begins at column 29, where captions begin, and runs to the item's last column in
    // the frame colour.
    QCOMPARE(Colours(image, QRect(r.left() + 29, y, r.width() - 29, 1)), QList<QColor> { FrameBlue });
    // Columns 24 to 28, between the strip and the line, stay blank.
    QCOMPARE(Colours(image, QRect(r.left() + 24, y, 5, 1)), QList<QColor> { WindowColour });
    // The glyph strip fills columns 0 to 23 over the separator's full height, as it does for text
    // items.
    QCOMPARE(Colours(image, QRect(r.left(), r.top(), 24, r.height())), QList<QColor> { ButtonFace });
    // Rows 0 to 4 above the line and rows 6 to 9 below it (next line) are plain background, so the
    // line is exactly one pixel thick.
    QCOMPARE(Colours(image, QRect(r.left() + 24, r.top(), r.width() - 24, 5)), QList<QColor> { WindowColour });
    QCOMPARE(Colours(image, QRect(r.left() + 24, y + 1, r.width() - 24, 4)), QList<QColor> { WindowColour });
}

void TstPopupMenuXP::checkedBox_data()
{
    // The 8-bit rows expect the same frame as the 32-bit ones; only the fill and mark change.
    QTest::addColumn<int>("colorBits");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    // frame is the box's border, fill is its inside, beside is the strip just right of the box,
    // and mark is the check mark's colour.
    QTest::addColumn<QColor>("frame");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("beside");
    QTest::addColumn<QColor>("mark");
    QTest::newRow("checked item") << 32 << false << true << FrameBlue << SelectBlue << ButtonFace << Black;
    // When highlighted, the box fill darkens and the strip around the box takes the highlight
    // fill.
    QTest::newRow("checked item selected")
        << 32 << true << true << FrameBlue << CheckedSelectBlue << SelectBlue << Black;
    // When disabled, the frame and mark turn GrayText and the box keeps the strip colour, even
    // under the mouse.
    QTest::newRow("checked item disabled") << 32 << false << false << GrayText << ButtonFace << ButtonFace << GrayText;
    QTest::newRow("checked item disabled, under the mouse")
        << 32 << true << false << GrayText << ButtonFace << ButtonFace << GrayText;
    QTest::newRow("checked item, 8-bit screen") << 8 << false << true << FrameBlue << Caption << ButtonFace << White;
    QTest::newRow("checked item selected, 8-bit screen")
        << 8 << true << true << FrameBlue << Caption << Caption << White;
}

void TstPopupMenuXP::checkedBox()
{
    QFETCH(int, colorBits);
    QFETCH(bool, selected);
    QFETCH(bool, enabled);
    QFETCH(QColor, frame);
    QFETCH(QColor, fill);
    QFETCH(QColor, beside);
    QFETCH(QColor, mark);
    auto menu = NewMenu(&colorBits);
    menu->AddItem(QStringLiteral("Zobrazit pole..."));
    QAction* item = menu->AddItem(QStringLiteral("Automatická šířka sloupců"));
    item->setCheckable(true);
    item->setChecked(true);
    item->setEnabled(enabled);
    if (selected)
        menu->setActiveAction(item);

    const QImage image = Render(*menu);
    const QRect r = menu->actionGeometry(item);
    const QRect box = GlyphSquare(r);
    // For a 23-high item, the box is 21×21 with its top-left at (1, 1) inside the item.
    QCOMPARE(box.size(), QSize(21, 21));
    for (int side = 0; side < 4; ++side)
        QCOMPARE(Colours(image, Border(box, side)), QList<QColor> { frame });
    const QRect inside = box.adjusted(1, 1, -1, -1);
    // Inside the frame, only the fill and the mark appear.
    QCOMPARE(Colours(image, inside), Sorted({ fill, mark }));
    // QRect::center() rounds down, so the mark's ink must be centred to the pixel. For a box at
    // (1, 41, 21, 21), the centre is (11, 51).
    QCOMPARE(BoundsOf(image, inside, [&](const QColor& c) { return c == mark; }).center(), box.center());
    // Column 22 is just right of the box and column 23 is the strip's last column; both must show
    // the strip fill.
    QCOMPARE(Pixel(image, r, 22, r.height() / 2), beside);
    QCOMPARE(Pixel(image, r, 23, r.height() / 2), beside);
}

void TstPopupMenuXP::images_data()
{
    // Indices 0 and 1 name the two images; 2 is one past them, and -1 names none.
    QTest::addColumn<int>("imageIndex");
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("imageShown");
    QTest::addColumn<bool>("markShown");
    const QSize small(16, 16);
    QTest::newRow("first image") << 0 << small << false << true << true << false;
    QTest::newRow("last image") << 1 << small << false << true << true << false;
    // For a 10×5 image, the offsets inside the box are (21 - 10) / 2 = 5 and (21 - 5) / 2 = 8, the
    // first rounded down from 5.5.
    QTest::newRow("odd-sized image, offsets rounded down") << 1 << QSize(10, 5) << false << true << true << false;
    // A checked item with an image shows the image in the checked box and no check mark.
    QTest::newRow("image of a checked item, in its box") << 0 << small << true << true << true << false;
    // An index out of range draws no image; if the item is checked, the check mark appears
    // instead.
    QTest::newRow("index at the image count") << 2 << small << false << true << false << false;
    QTest::newRow("index at the image count, checked") << 2 << small << true << true << false << true;
    QTest::newRow("no image index, checked") << -1 << small << true << true << false << true;
    QTest::newRow("image of a disabled item") << 0 << small << false << false << true << false;
}

void TstPopupMenuXP::images()
{
    QFETCH(int, imageIndex);
    QFETCH(QSize, imageSize);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(bool, imageShown);
    QFETCH(bool, markShown);
    const QList<QColor> imageColours { QColor(200, 0, 0), QColor(0, 150, 0) };
    auto menu = NewMenu();
    // The two images are solid red and solid green, so the disabled look can be checked by
    // counting those colours.
    menu->SetImages({ Solid(imageSize, imageColours[0]), Solid(imageSize, imageColours[1]) });
    // {} gives an empty shortcut, so the third argument is the image index.
    QAction* item = menu->AddItem(QStringLiteral("Zobrazit pole..."), {}, imageIndex);
    item->setCheckable(checked);
    item->setChecked(checked);
    item->setEnabled(enabled);

    const QImage image = Render(*menu);
    const QRect r = menu->actionGeometry(item);
    const QRect box = GlyphSquare(r);
    const QRect inside = box.adjusted(1, 1, -1, -1);
    // A checked item's box is filled with SelectBlue; otherwise the inside is plain glyph strip.
    const QColor background = checked ? SelectBlue : ButtonFace;
    const QColor markColour = enabled ? Black : GrayText;
    // Offsets are measured from the box's own corner. For 16×16 this is (21 - 16) / 2 = 2 pixels
    // in on each axis.
    const QRect expected(box.left() + (21 - imageSize.width()) / 2, box.top() + (21 - imageSize.height()) / 2,
        imageSize.width(), imageSize.height());
    // Anything that differs from the box background counts as drawn, whether image, mark or greyed
    // image.
    const QRect drawn = BoundsOf(image, inside, [&](const QColor& c) { return c != background; });
    // Neither image colour is black or GrayText, so any pixel of the mark colour comes from the
    // check mark.
    const bool marked = CountOf(image, inside, markColour) > 0;

    // The box stays bare only when neither the image nor the mark is drawn.
    QCOMPARE(drawn.isEmpty(), !imageShown && !markShown);
    QCOMPARE(marked, markShown);
    if (imageShown) {
        QCOMPARE(drawn, expected);
        // Reached only when imageShown is true, which the rows set only for indices 0 and 1.
        const QColor own = imageColours[imageIndex];
        // Greyed when disabled: not one pixel keeps the image's colour.
        QCOMPARE(CountOf(image, drawn, own), enabled ? imageSize.width() * imageSize.height() : 0);
    }
    if (markShown)
        QCOMPARE(drawn.center(), box.center());
}

void TstPopupMenuXP::captionLayout_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    const QKeySequence none;
    const QKeySequence ctrlS(QStringLiteral("Ctrl+S"));
    QTest::newRow("caption") << QStringLiteral("Odstranit tento sloupec") << none << false << false << true
                             << WindowColour << Black;
    QTest::newRow("caption with an accelerator")
        << QStringLiteral("Zobrazit &pole...") << none << false << false << true << WindowColour << Black;
    QTest::newRow("caption and shortcut")
        << QStringLiteral("Uložit") << ctrlS << false << false << true << WindowColour << Black;
    QTest::newRow("default item") << QStringLiteral("Uložit") << ctrlS << true << false << true << WindowColour
                                  << Black;
    // A highlighted item draws its caption on SelectBlue, still in black.
    QTest::newRow("selected item") << QStringLiteral("Uložit") << ctrlS << false << true << true << SelectBlue << Black;
    QTest::newRow("disabled item") << QStringLiteral("Uložit") << ctrlS << false << false << false << WindowColour
                                   << GrayText;
}

void TstPopupMenuXP::captionLayout()
{
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, isDefault);
    QFETCH(bool, selected);
    QFETCH(bool, enabled);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    auto menu = NewMenu();
    // A longer first item sets the menu width, so the item under test has the same room in each
    // row.
    menu->AddItem(QStringLiteral("Seřadit vzestupně a sestupně"));
    QAction* item = menu->AddItem(caption, shortcut);
    item->setEnabled(enabled);
    if (isDefault)
        menu->setDefaultAction(item);
    if (selected)
        menu->setActiveAction(item);
    const QImage image = Render(*menu);
    const QRect r = menu->actionGeometry(item);

    // The text rectangle starts 29 pixels in and one pixel down; the caption sits
    // at its left, the shortcut ends 10 pixels before its right edge, both
    // vertically centred.
    QImage expected(r.size(), QImage::Format_RGB32);
    // The expected image is the same text drawn directly with QPainter on a plain background, in
    // the menu's own font.
    expected.fill(background);
    {
        QPainter painter(&expected);
        QFont font = menu->font();
        // The default item must be drawn in the bold form of the menu font.
        font.setBold(isDefault);
        painter.setFont(font);
        painter.setPen(text);
        // Rows 1 to 22 of a 23-high item, so vertical centring uses the rows below the top pixel.
        const QRect area(29, 1, r.width() - 29, r.height() - 1);
        // TextShowMnemonic hides the & and underlines the next letter, as the menu must for
        // "&pole".
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        painter.drawText(area, flags | Qt::AlignLeft, caption);
        painter.drawText(
            area.adjusted(0, 0, -10, 0), flags | Qt::AlignRight, shortcut.toString(QKeySequence::NativeText));
    }
    // The comparison covers columns 24 onward, one pixel in from the frame, so columns 24 to 28
    // must match the background too.
    const QRect textArea(24, 1, r.width() - 25, r.height() - 2);
    // The menu image is in menu coordinates, so the area is shifted by the item's origin before
    // cutting it out.
    QCOMPARE(image.copy(textArea.translated(r.topLeft())), expected.copy(textArea));
}

void TstPopupMenuXP::captionStartsAtGlyphColumn_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<QColor>("background");
    QTest::newRow("item") << false << false << WindowColour;
    QTest::newRow("selected item") << true << false << SelectBlue;
    QTest::newRow("default item") << false << true << WindowColour;
}

void TstPopupMenuXP::captionStartsAtGlyphColumn()
{
    QFETCH(bool, selected);
    QFETCH(bool, isDefault);
    QFETCH(QColor, background);
    auto menu = NewMenu();
    // A caption whose first letter stands on its left edge.
    QAction* item = menu->AddItem(QStringLiteral("Hotovo"));
    if (selected)
        menu->setActiveAction(item);
    if (isDefault)
        menu->setDefaultAction(item);

    const QImage image = Render(*menu);
    const QRect r = menu->actionGeometry(item);
    const QRect textArea(r.left() + 24, r.top() + 1, r.width() - 25, r.height() - 2);
    // The bounds of every pixel that is not background, from column 24 on, give where the
    // caption's ink starts.
    const QRect ink = BoundsOf(image, textArea, [&](const QColor& c) { return c != background; });
    // One pixel of slack allows for the glyph's left side bearing at column 29.
    QVERIFY2(ink.left() >= r.left() + 29 && ink.left() <= r.left() + 30,
        qPrintable(QStringLiteral("caption starts at %1").arg(ink.left() - r.left())));
}

void TstPopupMenuXP::defaultItemIsBold()
{
    auto menu = NewMenu();
    const QString caption = QStringLiteral("Automatická šířka sloupců");
    // The same caption twice, so weight is the only difference between the two items.
    QAction* normal = menu->AddItem(caption);
    QAction* bold = menu->AddItem(caption);
    menu->setDefaultAction(bold);

    const QImage image = Render(*menu);
    const auto textArea = [&](QAction* item) {
        const QRect r = menu->actionGeometry(item);
        // Starts at column 29, where captions begin, and keeps one pixel clear of the frame at
        // top, right and bottom.
        return QRect(r.left() + 29, r.top() + 1, r.width() - 30, r.height() - 2);
    };
    const int normalInk = CountOf(image, textArea(normal), Black);
    const int boldInk = CountOf(image, textArea(bold), Black);
    // Bold text must carry over a quarter more black pixels. Integer maths: with 400 normal
    // pixels, bold needs more than 500.
    QVERIFY2(normalInk > 0 && boldInk > normalInk * 5 / 4,
        qPrintable(QStringLiteral("ink %1 against %2").arg(boldInk).arg(normalInk)));
    const auto isInk = [](const QColor& c) { return c == Black; };
    // Bold glyphs are wider, so the bold caption's ink also reaches further right.
    QVERIFY(BoundsOf(image, textArea(bold), isInk).width() > BoundsOf(image, textArea(normal), isInk).width());
}

void TstPopupMenuXP::shortcutEndsBeforeRightEdge()
{
    auto menu = NewMenu();
    QAction* save = menu->AddItem(QStringLiteral("Uložit"), QKeySequence(QStringLiteral("Ctrl+S")));
    QAction* saveAs = menu->AddItem(QStringLiteral("Uložit jako..."), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QAction* selected = menu->AddItem(QStringLiteral("Otevřít"), QKeySequence(QStringLiteral("Alt+S")));
    menu->setActiveAction(selected);

    const QImage image = Render(*menu);
    QList<int> rightEdges;
    for (QAction* item : { save, saveAs, selected }) {
        const QRect r = menu->actionGeometry(item);
        // The highlighted item is checked against its own fill, so its ink bounds are not the
        // whole area.
        const QColor background = item == selected ? SelectBlue : WindowColour;
        const QRect textArea(r.left() + 29, r.top() + 1, r.width() - 30, r.height() - 2);
        // The rightmost ink in each item belongs to the shortcut, which lies right of the caption.
        const QRect ink = BoundsOf(image, textArea, [&](const QColor& c) { return c != background; });
        // First column of the 10-pixel right margin, in image coordinates.
        const int edge = r.left() + r.width() - 10;
        // Right-aligned on the edge, less the last letter's own margin.
        QVERIFY2(ink.right() < edge && ink.right() >= edge - 3,
            qPrintable(QStringLiteral("%1 ends %2 before the right edge")
                           .arg(item->text())
                           .arg(r.left() + r.width() - 1 - ink.right())));
        // Stored relative to each item's left edge, so the three items can be compared column by
        // column.
        rightEdges.append(ink.right() - r.left());
    }
    // Every shortcut ends in the same letter, so on the same column.
    QCOMPARE(rightEdges.count(rightEdges.first()), 3);
}

void TstPopupMenuXP::shortcutRoomWhereContextMenusHideShortcuts()
{
    const auto width = [](bool hide) {
        // The attribute is application-wide and is set before the menu is built, so it applies
        // when the items are measured.
        QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, hide);
        auto menu = NewMenu();
        QAction* item = menu->AddItem(QStringLiteral("Uložit jako..."), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        return menu->actionGeometry(item).width();
    };
    // The previous value is saved so this test leaves the attribute as it found it for the tests
    // after it.
    const bool before = QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus);
    const int shown = width(false);
    const int hidden = width(true);
    // Restored before the comparison, because a failing QCOMPARE returns at once and would skip
    // any later restore.
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, before);
    // Hiding shortcuts in context menus does not narrow the item; the shortcut column keeps its
    // width.
    QCOMPARE(hidden, shown);
}

void TstPopupMenuXP::eventArguments_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("enabled");
    // The state each handler should receive, as TOwnerDrawStateFlag values ORed together and
    // stored as an int.
    QTest::addColumn<int>("state");
    using F = TOwnerDrawStateFlag;
    QTest::newRow("item") << false << false << false << true << 0;
    QTest::newRow("selected item") << true << false << false << true << int(F::Selected);
    QTest::newRow("checked item") << false << true << false << true << int(F::Checked);
    QTest::newRow("default item") << false << false << true << true << int(F::Default);
    QTest::newRow("disabled item") << false << false << false << false << int(F::Disabled);
    // The event still reports Selected for a disabled active item, although itemColours shows it
    // drawn unhighlighted.
    QTest::newRow("disabled item under the mouse") << true << false << false << false << int(F::Selected | F::Disabled);
    QTest::newRow("checked default item, selected")
        << true << true << true << true << int(F::Selected | F::Checked | F::Default);
}

void TstPopupMenuXP::eventArguments()
{
    QFETCH(bool, selected);
    QFETCH(bool, checked);
    QFETCH(bool, isDefault);
    QFETCH(bool, enabled);
    QFETCH(int, state);
    auto menu = NewMenu();
    menu->AddItem(QStringLiteral("Seřadit vzestupně"));
    QAction* item = menu->AddItem(QStringLiteral("Automatická šířka sloupců"));
    item->setCheckable(checked);
    item->setChecked(checked);
    item->setEnabled(enabled);
    if (isDefault)
        menu->setDefaultAction(item);
    if (selected)
        menu->setActiveAction(item);
    // The first item also triggers every handler; each handler records only calls for the item
    // under test.
    QList<TEventCall> calls;
    // done is captured before the handler can change it, which is the value FlagOnEntry holds.
    menu->SetOnOwnerDrawItem([&](TPopupMenuXP* sender, QAction* it, QPainter* canvas, const QRect& imageRect,
                                 const QRect& textRect, TOwnerDrawState st, bool& done) {
        QVERIFY(canvas);
        if (it == item)
            calls.append({ QStringLiteral("OnOwnerDrawItem"), sender, it, imageRect, textRect, int(st), done });
    });
    menu->SetOnPaintBitmapFrame(
        [&](TPopupMenuXP* sender, QAction* it, QPainter* canvas, const QRect& square, TOwnerDrawState st, bool& own) {
            QVERIFY(canvas);
            if (it == item)
                calls.append({ QStringLiteral("OnPaintBitmapFrame"), sender, it, square, {}, int(st), own });
        });
    menu->SetOnDrawItem([&](TPopupMenuXP* sender, QAction* it, QPainter* canvas, const QRect& imageRect,
                            const QRect& textRect, TOwnerDrawState st) {
        QVERIFY(canvas);
        if (it == item)
            calls.append({ QStringLiteral("OnDrawItem"), sender, it, imageRect, textRect, int(st), false });
    });

    Render(*menu);
    const QRect r = menu->actionGeometry(item);
    // Exactly one call of each handler for the item in one render, owner draw first, then bitmap
    // frame, then draw item.
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls[0].Event, QStringLiteral("OnOwnerDrawItem"));
    QCOMPARE(calls[1].Event, QStringLiteral("OnPaintBitmapFrame"));
    QCOMPARE(calls[2].Event, QStringLiteral("OnDrawItem"));
    for (const TEventCall& call : calls) {
        QCOMPARE(call.Sender, menu.get());
        QCOMPARE(call.Item, item);
        QCOMPARE(call.State, state);
        // Each flag argument reaches its handler as false.
        QCOMPARE(call.FlagOnEntry, false);
    }
    // Both rectangles are in menu coordinates and span the item's full 23-pixel height. The image
    // column is 29 wide, and the text rectangle holds the rest.
    const QRect imageRect(r.left(), r.top(), 29, 23);
    const QRect textRect(r.left() + 29, r.top(), r.width() - 29, 23);
    QCOMPARE(calls[0].ImageRect, imageRect);
    QCOMPARE(calls[0].TextRect, textRect);
    // The bitmap frame handler receives the 21×21 glyph square, one pixel in from the item's
    // corner.
    QCOMPARE(calls[1].ImageRect, QRect(r.left() + 1, r.top() + 1, 21, 21));
    QCOMPARE(calls[2].ImageRect, imageRect);
    QCOMPARE(calls[2].TextRect, textRect);
}

void TstPopupMenuXP::ownerDrawItemDone_data()
{
    QTest::addColumn<bool>("done");
    QTest::newRow("handler sets Done") << true;
    QTest::newRow("handler leaves Done") << false;
}

void TstPopupMenuXP::ownerDrawItemDone()
{
    QFETCH(bool, done);
    auto menu = NewMenu();
    QAction* item = menu->AddItem(QStringLiteral("Automatická šířka sloupců"), QKeySequence(QStringLiteral("F5")));
    item->setCheckable(true);
    item->setChecked(true);
    QStringList later;
    menu->SetOnOwnerDrawItem([&](TPopupMenuXP*, QAction*, QPainter* canvas, const QRect& imageRect,
                                 const QRect& textRect, TOwnerDrawState, bool& doneFlag) {
        // Paints over the union of both rectangles, which together cover the whole item.
        canvas->fillRect(imageRect.united(textRect), HandlerColour);
        // The test row decides whether the handler reports the item as finished.
        doneFlag = done;
    });
    menu->SetOnPaintBitmapFrame([&](TPopupMenuXP*, QAction*, QPainter*, const QRect&, TOwnerDrawState, bool&) {
        later.append(QStringLiteral("OnPaintBitmapFrame"));
    });
    menu->SetOnDrawItem([&](TPopupMenuXP*, QAction*, QPainter*, const QRect&, const QRect&, TOwnerDrawState) {
        later.append(QStringLiteral("OnDrawItem"));
    });

    const QImage image = Render(*menu);
    const QRect r = menu->actionGeometry(item);
    if (done) {
        // With Done set, the menu draws nothing over the handler's paint, frame included, and the
        // later handlers are not called.
        QCOMPARE(Colours(image, r), QList<QColor> { HandlerColour });
        QCOMPARE(later, QStringList());
    } else {
        // With Done left false, the menu paints the full item over the handler's fill and no
        // magenta remains.
        QCOMPARE(CountOf(image, r, HandlerColour), 0);
        // A checked, unselected item: column 23 is strip colour and (1, 1) is the box frame.
        QCOMPARE(Pixel(image, r, 23, 1), ButtonFace);
        QCOMPARE(Pixel(image, r, 1, 1), FrameBlue);
        QCOMPARE(later, (QStringList { QStringLiteral("OnPaintBitmapFrame"), QStringLiteral("OnDrawItem") }));
    }
}

void TstPopupMenuXP::drawItemRunsAfterDrawing()
{
    auto menu = NewMenu();
    QAction* item = menu->AddItem(QStringLiteral("Automatická šířka sloupců"), QKeySequence(QStringLiteral("F5")));
    item->setCheckable(true);
    item->setChecked(true);
    // Highlighted, so the menu's own drawing includes the frame and highlighted box that the
    // handler must not cover.
    menu->setActiveAction(item);
    menu->SetOnDrawItem([&](TPopupMenuXP*, QAction*, QPainter* canvas, const QRect&, const QRect& textRect,
                            TOwnerDrawState) { canvas->fillRect(textRect, HandlerColour); });

    const QImage image = Render(*menu);
    const QRect r = menu->actionGeometry(item);
    // Caption and shortcut lie under the handler's paint; the glyph column is the menu's.
    QCOMPARE(Colours(image, r.adjusted(29, 0, 0, 0)), QList<QColor> { HandlerColour });
    // The corner stays the highlight frame; the handler's textRect does not reach column 0.
    QCOMPARE(Pixel(image, r, 0, 0), FrameBlue);
    // (2, 2) lies inside the checked box, highlighted.
    QCOMPARE(Pixel(image, r, 2, 2), CheckedSelectBlue);
    // Column 25 is in the text area but left of the text rectangle at 29, so it keeps the
    // highlight fill.
    QCOMPARE(Pixel(image, r, 25, 2), SelectBlue);
}

void TstPopupMenuXP::paintBitmapFrameOwnerDraw_data()
{
    QTest::addColumn<bool>("ownerDraw");
    QTest::addColumn<QColor>("frame");
    QTest::addColumn<QColor>("fill");
    // If the handler claims the frame, its fill stays as both border and inside; otherwise the
    // menu paints its own over it.
    QTest::newRow("handler sets AOwnerDraw") << true << HandlerColour << HandlerColour;
    QTest::newRow("handler leaves AOwnerDraw") << false << FrameBlue << SelectBlue;
}

void TstPopupMenuXP::paintBitmapFrameOwnerDraw()
{
    QFETCH(bool, ownerDraw);
    QFETCH(QColor, frame);
    QFETCH(QColor, fill);
    auto menu = NewMenu();
    QAction* item = menu->AddItem(QStringLiteral("Automatická šířka sloupců"));
    item->setCheckable(true);
    item->setChecked(true);
    menu->SetOnPaintBitmapFrame(
        [&](TPopupMenuXP*, QAction*, QPainter* canvas, const QRect& square, TOwnerDrawState, bool& own) {
            canvas->fillRect(square, HandlerColour);
            // Set after painting, so the menu decides from this flag whether to draw the box
            // itself.
            own = ownerDraw;
        });

    const QImage image = Render(*menu);
    const QRect box = GlyphSquare(menu->actionGeometry(item));
    for (int side = 0; side < 4; ++side)
        QCOMPARE(Colours(image, Border(box, side)), QList<QColor> { frame });
    // The check mark is drawn either way.
    QCOMPARE(Colours(image, box.adjusted(1, 1, -1, -1)), Sorted({ fill, Black }));
}

void TstPopupMenuXP::colourDepthIsReadOnEveryDraw()
{
    {
        TPopupMenuXP unset;
        // With no source set, the reported depth is the depth of the widget's screen.
        QCOMPARE(unset.ScreenColorBits(), unset.screen()->depth());
    }
    int colorBits = 32;
    auto menu = NewMenu(&colorBits);
    QAction* item = menu->AddItem(QStringLiteral("Odstranit tento sloupec"));
    menu->setActiveAction(item);
    // Taken once; the geometry does not change between the renders below.
    const QRect r = menu->actionGeometry(item);

    // Each Render must read the source again; changing the int between renders changes the
    // highlight look.
    QCOMPARE(Pixel(Render(*menu), r, 1, 1), SelectBlue);
    colorBits = 8;
    QCOMPARE(Pixel(Render(*menu), r, 1, 1), Caption);
    // At 24 bits, the highlight returns to the blended blue.
    colorBits = 24;
    QCOMPARE(Pixel(Render(*menu), r, 1, 1), SelectBlue);
}

void TstPopupMenuXP::submenusDrawnTheSameWay_data()
{
    // Builds the submenus into the menu and returns the innermost one.
    QTest::addColumn<std::function<QMenu*(TPopupMenuXP&)>>("build");
    using TBuild = std::function<QMenu*(TPopupMenuXP&)>;
    // Two items with a "-" between them, the second with a shortcut; the same three items in every
    // row.
    const auto fill = [](QMenu* submenu) {
        submenu->addAction(QStringLiteral("Cislo"));
        // Added to a plain QMenu as an ordinary action; the test expects it to show as a separator
        // once the submenu draws like the menu.
        submenu->addAction(QStringLiteral("-"));
        submenu->addAction(QStringLiteral("Nazev"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    };
    QTest::newRow("submenu added with its items") << TBuild([fill](TPopupMenuXP& menu) {
        // Parented to the menu, so it is deleted with it.
        auto* submenu = new QMenu(QStringLiteral("Sloupce"), &menu);
        fill(submenu);
        menu.addMenu(submenu);
        return submenu;
    });
    QTest::newRow("submenu given to an item later") << TBuild([fill](TPopupMenuXP& menu) {
        QAction* item = menu.AddItem(QStringLiteral("Sloupce"));
        // No title; the submenu is attached to an existing item with setMenu instead of addMenu.
        auto* submenu = new QMenu(&menu);
        fill(submenu);
        item->setMenu(submenu);
        return submenu;
    });
    QTest::newRow("submenu of a submenu") << TBuild([fill](TPopupMenuXP& menu) {
        auto* outer = new QMenu(QStringLiteral("Pohled"), &menu);
        // Two levels deep: only the outer menu is added to the TPopupMenuXP, and the inner one
        // hangs off it.
        auto* inner = new QMenu(QStringLiteral("Sloupce"), outer);
        fill(inner);
        outer->addMenu(inner);
        menu.addMenu(outer);
        return inner;
    });
    // The submenu joins the menu while still empty, gets its items, and then the menu itself
    // changes; it must still be drawn the same way.
    QTest::newRow("items put in after the submenu, then a top-level change") << TBuild([fill](TPopupMenuXP& menu) {
        auto* submenu = new QMenu(QStringLiteral("Sloupce"), &menu);
        menu.addMenu(submenu);
        fill(submenu);
        menu.AddItem(QStringLiteral("Zobrazit pole..."));
        return submenu;
    });
}

void TstPopupMenuXP::submenusDrawnTheSameWay()
{
    QFETCH(std::function<QMenu*(TPopupMenuXP&)>, build);
    auto menu = NewMenu();
    menu->AddItem(QStringLiteral("Seřadit vzestupně"));
    QMenu* submenu = build(*menu);

    // The submenu uses the very same style object as the menu.
    QCOMPARE(submenu->style(), menu->style());
    const QList<QAction*> items = submenu->actions();
    QCOMPARE(items.size(), 3);
    QVERIFY(items[1]->isSeparator());
    // Submenu items have the same heights as top-level ones: 23 for text, 10 for a separator.
    QCOMPARE(submenu->actionGeometry(items[0]).height(), 23);
    QCOMPARE(submenu->actionGeometry(items[1]).height(), 10);

    const QImage image = Render(*submenu);
    const QRect first = submenu->actionGeometry(items[0]);
    // Column 1 is glyph strip and column 24 is text area, the same split as in the top menu.
    QCOMPARE(Pixel(image, first, 1, 1), ButtonFace);
    QCOMPARE(Pixel(image, first, 24, 1), WindowColour);
    const QRect line = submenu->actionGeometry(items[1]);
    // The separator line sits at row 5 and starts at column 29, as in separatorLineAcrossTextArea.
    QCOMPARE(
        Colours(image, QRect(line.left() + 29, line.top() + 5, line.width() - 29, 1)), QList<QColor> { FrameBlue });
    // The item that opens the submenu shows an arrow in the margin right of the shortcut.
    const QImage menuImage = Render(*menu);
    const QList<QAction*> topLevel = menu->actions();
    // The first top-level action that opens a menu; for the nested row this is the outer submenu's
    // item.
    const auto opens
        = std::find_if(topLevel.cbegin(), topLevel.cend(), [](const QAction* item) { return item->menu() != nullptr; });
    QVERIFY(opens != topLevel.cend());
    const QRect opener = menu->actionGeometry(*opens);
    // The last 10 columns of the item, inside the one-pixel top and bottom border.
    const QRect margin(opener.left() + opener.width() - 10, opener.top() + 1, 10, opener.height() - 2);
    // Black arrow pixels on the background: exactly those two colours.
    QCOMPARE(Colours(menuImage, margin), Sorted({ WindowColour, Black }));
    // The same columns shifted onto the first item, which opens nothing, must show background
    // only.
    const QRect plainMargin = margin.translated(0, menu->actionGeometry(topLevel.first()).top() - opener.top());
    QCOMPARE(Colours(menuImage, plainMargin), QList<QColor> { WindowColour });
}

// Creates the application object that the widgets need and runs every private slot in declaration
// order.
QTEST_MAIN(TstPopupMenuXP)
#include "tst_popupmenuxp.moc"
