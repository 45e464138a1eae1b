/*
 * Draws every icon of the window in code, on a 16-unit grid, and hands them out by index from four
 * fixed lists: tree rows, items, classification and menu actions. Each shape function passes a
 * painting lambda to Draw, which runs it twice, into a 16- and a 32-pixel pixmap of one QIcon, so
 * Qt can pick the sharp size for the place it shows. The lists are function-local statics, built
 * on the first call and kept for the program's life. Because QPixmap needs a GUI application, the
 * first call must come after the application object exists.
 */
#include "app/TImageLists.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

using TPaint = std::function<void(QPainter&)>;

/// Paints on a 16 x 16 grid, at 16 and at 32 pixels.
QIcon Draw(const TPaint& paint)
{
    // One QIcon with two pixmaps; Qt picks the closer size when it draws, so nothing is scaled
    // from a single image.
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 16-unit grid onto the pixmap: at 32 pixels each unit is two pixels, so a rect
        // from 1.5 to 14.5 lands on pixels 3 to 29.
        p.scale(size / 16.0, size / 16.0);
        paint(p);
        // Ends the painter before the pixmap is added, so the icon gets the finished picture.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A filled square with rounded corners, or a circle when round is set, with a white bold letter in
// the middle. The outline is a darker shade of the fill.
QIcon Badge(const QColor& colour, const QString& letter, bool round = false)
{
    return Draw([=](QPainter& p) {
        p.setPen(QPen(colour.darker(140), 1));
        p.setBrush(colour);
        // The shape sits on half units, so a 1-unit pen centred on them covers whole pixels at 16
        // pixels instead of blurring across two.
        if (round)
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        else
            p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        // The text box is 16.5 units high, so the letter's centre sits a quarter unit below the
        // grid's centre.
        p.drawText(QRectF(0, 0, 16, 16.5), Qt::AlignCenter, letter);
    });
}

// A square turned on its corner, touching the grid 0.8 units from each edge, with a smaller letter
// than Badge uses, since the diamond leaves less room in the middle.
QIcon Diamond(const QColor& colour, const QString& letter)
{
    return Draw([=](QPainter& p) {
        QPainterPath path;
        path.moveTo(8, 0.8);
        path.lineTo(15.2, 8);
        path.lineTo(8, 15.2);
        path.lineTo(0.8, 8);
        path.closeSubpath();
        p.setPen(QPen(colour.darker(140), 1));
        p.setBrush(colour);
        p.drawPath(path);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 16, 16.5), Qt::AlignCenter, letter);
    });
}

// A block with two columns and three rows of white windows, at x 5 and 9 and y 4, 7 and 10, and a
// dark door at its foot; only the colour differs between the object kinds.
QIcon Building(const QColor& colour)
{
    return Draw([=](QPainter& p) {
        p.setPen(QPen(colour.darker(150), 1));
        p.setBrush(colour);
        p.drawRect(QRectF(3.5, 2.5, 9, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                p.drawRect(QRectF(5 + col * 4, 4 + row * 3, 2, 2));
        p.setBrush(colour.darker(160));
        p.drawRect(QRectF(7, 12.5, 2, 2));
    });
}

// A roof triangle over a wall with a door; the colours are fixed, as there is only one
// construction icon.
QIcon House()
{
    return Draw([](QPainter& p) {
        const QColor roof(0xC6, 0x42, 0x2B);
        QPainterPath r;
        r.moveTo(0.8, 8);
        r.lineTo(8, 1.2);
        r.lineTo(15.2, 8);
        r.closeSubpath();
        p.setPen(QPen(roof.darker(140), 1));
        p.setBrush(roof);
        p.drawPath(r);
        p.setPen(QPen(QColor(0x8A, 0x6D, 0x3B), 1));
        p.setBrush(QColor(0xF2, 0xD8, 0x9B));
        p.drawRect(QRectF(3, 8, 10, 6.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5B, 0x3A, 0x1E));
        p.drawRect(QRectF(7, 10.5, 2.5, 4));
    });
}

// A page with a folded top-right corner and text lines at y 5, 7, 9 and 11; the half-unit offset
// keeps each 1-unit line on one pixel row.
QIcon Document()
{
    return Draw([](QPainter& p) {
        QPainterPath page;
        page.moveTo(3.5, 1.5);
        page.lineTo(10, 1.5);
        page.lineTo(12.5, 4);
        page.lineTo(12.5, 14.5);
        page.lineTo(3.5, 14.5);
        page.closeSubpath();
        p.setPen(QPen(QColor(0x55, 0x66, 0x77), 1));
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.setPen(QPen(QColor(0x2F, 0x6F, 0xB5), 1));
        for (int y = 5; y <= 12; y += 2)
            p.drawLine(QLineF(5, y + 0.5, 11, y + 0.5));
    });
}

// A folder: the tab-shaped back is drawn first, then a lighter front panel over its lower half.
QIcon Folder()
{
    return Draw([](QPainter& p) {
        p.setPen(QPen(QColor(0xA8, 0x7B, 0x12), 1));
        p.setBrush(QColor(0xF4, 0xC4, 0x30));
        QPainterPath path;
        path.moveTo(1.5, 3.5);
        path.lineTo(6, 3.5);
        path.lineTo(7.5, 5);
        path.lineTo(14.5, 5);
        path.lineTo(14.5, 13.5);
        path.lineTo(1.5, 13.5);
        path.closeSubpath();
        p.drawPath(path);
        p.setBrush(QColor(0xFB, 0xDC, 0x6E));
        p.drawRect(QRectF(1.5, 7, 13, 6.5));
    });
}

// A floppy disk with a white label and a shutter; pencil adds a diagonal stroke across the lower
// right corner to tell "save as" from "save".
QIcon Disk(bool pencil)
{
    return Draw([=](QPainter& p) {
        p.setPen(QPen(QColor(0x1F, 0x3F, 0x6F), 1));
        p.setBrush(QColor(0x3A, 0x6E, 0xB4));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 8, 5));
        p.setBrush(QColor(0xD0, 0xD8, 0xE4));
        p.drawRect(QRectF(4, 9.5, 8, 4.5));
        if (pencil) {
            p.setPen(QPen(QColor(0xE0, 0x8A, 0x10), 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QLineF(9, 14, 15, 8));
        }
    });
}

// A pale square with a green tick drawn as a three-point polyline with round caps and joins.
QIcon Check()
{
    return Draw([](QPainter& p) {
        p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 1));
        p.setBrush(QColor(0xE8, 0xF5, 0xE9));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12.5, 4.5)}));
    });
}

/// A curved arrow turning back (undo) or forward (redo).
QIcon Arrow(bool forward)
{
    // The lambda captures forward by value, because it runs later, once for each size, inside
    // Draw.
    return Draw([forward](QPainter& p) {
        if (forward) {
            // For redo the drawing is mirrored about the vertical centre: x becomes 16 − x, so the
            // arrowhead at x 1 moves to x 15.
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        const QColor colour(0x2F, 0x6F, 0xB5);
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(4, 7);
        path.cubicTo(8, 3, 15, 5, 13.5, 12);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The head is filled with the pen turned off, so it gets no outline over the curve's end.
        p.drawPolygon(QPolygonF({QPointF(1, 7.5), QPointF(6.5, 3), QPointF(6.5, 11)}));
    });
}

/// A magnifying glass (search).
QIcon Lens()
{
    // The handle is drawn first, so the lens's fill covers its inner end.
    return Draw([](QPainter& p) {
        p.setPen(QPen(QColor(0x45, 0x45, 0x45), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QLineF(10, 10, 14.5, 14.5));
        p.setPen(QPen(QColor(0x2F, 0x6F, 0xB5), 1.6));
        p.setBrush(QColor(0xE3, 0xEE, 0xFA));
        p.drawEllipse(QRectF(1.5, 1.5, 9.5, 9.5));
    });
}

/// A sheet of a workbook with an arrow out of it (export) or into it (import).
QIcon Sheet(bool into)
{
    // The sheet spans x 1.5 to 11.5. For import the shaft runs from 15 to 10 and the head points
    // left to x 8 on the sheet; for export it runs from 8 to 13 and the head points right to x 16,
    // out of the sheet.
    return Draw([into](QPainter& p) {
        p.setPen(QPen(QColor(0x1E, 0x6E, 0x3A), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 10, 13));
        p.setPen(QPen(QColor(0x8F, 0xBF, 0x9F), 1));
        for (const double y : {5.5, 8.5, 11.5})
            p.drawLine(QLineF(2, y, 11, y));
        p.drawLine(QLineF(6.5, 2, 6.5, 14));
        const QColor arrow(0x2F, 0x6F, 0xB5);
        p.setPen(QPen(arrow, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QLineF(into ? 15 : 8, 10, into ? 10 : 13, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(arrow);
        if (into)
            p.drawPolygon(QPolygonF({QPointF(8, 10), QPointF(11.5, 6.5), QPointF(11.5, 13.5)}));
        else
            p.drawPolygon(QPolygonF({QPointF(16, 10), QPointF(12.5, 6.5), QPointF(12.5, 13.5)}));
    });
}

/// A printer with a sheet in it.
QIcon Printer()
{
    // Paper tray, body and the sheet coming out, drawn in that order, so each covers the one
    // before it.
    return Draw([](QPainter& p) {
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(0xB8, 0xBE, 0xC6));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    });
}

/// A page with "PDF" across it.
QIcon PdfPage()
{
    // The red band is 14 units wide, wider than the page's 11, so it sticks out on both sides; the
    // 5-pixel font keeps "PDF" inside the band.
    return Draw([](QPainter& p) {
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC0, 0x39, 0x2B));
        p.drawRect(QRectF(1, 7, 14, 6));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(5);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 7, 14, 6), Qt::AlignCenter, QStringLiteral("PDF"));
    });
}

/// A table of rows with a coin on it (pricing the items of many parts).
QIcon PricedTable()
{
    // A grid with a shaded header row, two row lines and one column line, and a coin in the lower
    // right corner that overlaps the grid's edge.
    return Draw([](QPainter& p) {
        p.setPen(QPen(QColor(0x2F, 0x6F, 0xB5), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 12));
        p.setBrush(QColor(0xE3, 0xEE, 0xFA));
        p.drawRect(QRectF(1.5, 1.5, 13, 3));
        p.setPen(QPen(QColor(0x9F, 0xBF, 0xE0), 1));
        for (const double y : {7.5, 10.5})
            p.drawLine(QLineF(2, y, 14, y));
        p.drawLine(QLineF(6.5, 5, 6.5, 13));
        p.setPen(QPen(QColor(0xC9, 0x8B, 0x00).darker(140), 1));
        p.setBrush(QColor(0xC9, 0x8B, 0x00));
        p.drawEllipse(QRectF(9, 9, 6.5, 6.5));
    });
}

} // namespace

QIcon TImageLists::Tree(int index)
{
    // The order of the list is the index the tree's ICO field carries, so inserting an entry
    // shifts every later kind.
    static const QList<QIcon> icons{
        House(),
        Building(QColor(0x2F, 0x6F, 0xB5)),
        Building(QColor(0x2E, 0x8B, 0x57)),
        Building(QColor(0x80, 0x80, 0x80)),
        Building(QColor(0x8E, 0x44, 0xAD)),
        Document(),
        Badge(QColor(0x9C, 0x64, 0x1E), QStringLiteral("H")),
        Badge(QColor(0x16, 0x8A, 0x8A), QStringLiteral("P")),
        Badge(QColor(0xC9, 0x8B, 0x00), QStringLiteral("M")),
        Badge(QColor(0x7B, 0x4F, 0xB0), QStringLiteral("V")),
        Badge(QColor(0xC0, 0x39, 0x2B), QStringLiteral("O")),
        Badge(QColor(0x90, 0x90, 0x90), QStringLiteral("?")),
    };
    // QList::value returns a null QIcon for an index out of range, so a bad ICO value shows no
    // picture instead of failing.
    return icons.value(index);
}

QIcon TImageLists::Pol(int index)
{
    // Round badges, so items look different from the square part badges in the tree.
    static const QList<QIcon> icons{
        Badge(QColor(0x2F, 0x6F, 0xB5), QStringLiteral("P"), true),
        Badge(QColor(0x2E, 0x8B, 0x57), QStringLiteral("M"), true),
        Badge(QColor(0xE0, 0x7B, 0x10), QStringLiteral("J"), true),
        Badge(QColor(0xC0, 0x39, 0x2B), QStringLiteral("N"), true),
    };
    return icons.value(index);
}

QIcon TImageLists::Zatrideni(int index)
{
    // Built on the first call only; later calls return copies of the same icons.
    static const QList<QIcon> icons{
        Diamond(QColor(0x2F, 0x6F, 0xB5), QStringLiteral("C")),
        Diamond(QColor(0x2E, 0x8B, 0x57), QStringLiteral("K")),
        Diamond(QColor(0xE0, 0x7B, 0x10), QStringLiteral("P")),
        Diamond(QColor(0x7B, 0x4F, 0xB0), QStringLiteral("D")),
        Diamond(QColor(0x80, 0x80, 0x80), QStringLiteral("O")),
    };
    return icons.value(index);
}

QIcon TImageLists::Menu(int index)
{
    // The first nine slots hold null icons, so the drawn glyphs start at index 9, matching the
    // action indices callers use.
    static const QList<QIcon> icons{
        QIcon(), QIcon(), QIcon(), QIcon(), QIcon(), QIcon(), QIcon(), QIcon(), QIcon(),
        Folder(),
        Disk(false),
        Disk(true),
        Check(),
        Badge(QColor(0x2F, 0x6F, 0xB5), QStringLiteral("?"), true),
        Badge(QColor(0x16, 0x8A, 0x8A), QStringLiteral("i"), true),
        Arrow(false),
        Arrow(true),
        Badge(QColor(0xC9, 0x8B, 0x00), QStringLiteral("Kč")),
        Lens(),
        Sheet(false),
        Sheet(true),
        Printer(),
        PdfPage(),
        Badge(QColor(0x2E, 0x8B, 0x57), QStringLiteral("✔")),
        Badge(QColor(0xC0, 0x39, 0x2B), QStringLiteral("%")),
        PricedTable(),
    };
    // Indices past the list give a null icon, as in the other lists.
    return icons.value(index);
}
