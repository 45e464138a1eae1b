/*
 * Builds a fixed-size about dialog placed by absolute coordinates. It holds a painted product
 * picture with a logo centred over it, the product name and rights text, module and version
 * labels, a separator and a close button. Both images are drawn in code with QPainter rather than
 * loaded from files. The dialog centres itself on its parent's screen, or the primary screen, once
 * in the constructor and again in showEvent, when the window frame is known.
 */
#include "app/TFrmAbout.h"

#include "app/TImageLists.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// The gap kept between the dialog's edges and the picture, the separator and the close button.
constexpr int Margin = 8;

// Creates a child label at a fixed point and sizes it to its text, so the caller can place the
// next label below its geometry.
QLabel* AddLabel(QDialog* box, const char* name, const QString& text, QPoint at, const QFont& font)
{
    auto* label = new QLabel(text, box);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->move(at);
    label->adjustSize();
    return label;
}

// Creates a child label that shows only the pixmap, placed at a fixed point.
QLabel* AddPicture(QDialog* box, const char* name, const QPixmap& pixmap, QPoint at)
{
    auto* picture = new QLabel(box);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setPixmap(pixmap);
    picture->setGeometry(QRect(at, pixmap.size())); // sized to its image
    return picture;
}

} // namespace

QPixmap TFrmAbout::ProductPicture()
{
    // A tall band in the colours of a bill of quantities: blue, with the faint
    // ruling of its rows.
    QPixmap pixmap(65, 201);
    // The pixmap is left unfilled because the gradient below covers every pixel.
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, 0, pixmap.height());
    gradient.setColorAt(0, QColor(0x1F, 0x4E, 0x9A));
    gradient.setColorAt(1, QColor(0x6F, 0xA8, 0xDC));
    p.fillRect(pixmap.rect(), gradient);
    p.setPen(QColor(255, 255, 255, 40));
    // Starting at y = 7 in steps of 8, this draws 25 faint lines on the 201-pixel band, the last
    // at y = 199.
    for (int y = 7; y < pixmap.height(); y += 8)
        p.drawLine(0, y, pixmap.width(), y);
    // The single vertical line at x = 48 completes the ruled-table look.
    p.drawLine(48, 0, 48, pixmap.height());
    return pixmap;
}

QPixmap TFrmAbout::ProductLogo()
{
    // The construction's house above the product name, written upwards.
    QPixmap pixmap(35, 171);
    // The background stays transparent, so only the frame, icon and text cover the picture
    // beneath.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(QColor(255, 255, 255, 30));
    // Inset by half a pixel so the 1-pixel pen lands on whole pixels and is not clipped at the
    // edges.
    p.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // The 32 × 32 icon sits at the top, over pixel rows 2 to 33.
    p.drawPixmap(QRect(1, 2, 32, 32), TImageLists::Tree(0).pixmap(32, 32));
    QFont font(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    p.setFont(font);
    p.setPen(Qt::white);
    // Moving the origin to the bottom edge and turning by -90 degrees makes x run upward, so the
    // text reads from bottom to top.
    p.translate(0, pixmap.height());
    p.rotate(-90);
    // In the turned frame the box runs from x = 6 to 133, which is pixel rows 165 up to 38, so the
    // text stops below the icon.
    p.drawText(QRect(6, 0, pixmap.height() - 44, pixmap.width()), Qt::AlignCenter, QStringLiteral("MERIDline"));
    return pixmap;
}

// The flags give a title bar, system menu and close button, but no minimise or maximise button.
TFrmAbout::TFrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("O modulu"));
    QFont boxFont(QStringLiteral("Microsoft Sans Serif"), 8);
    boxFont.setStyleHint(QFont::SansSerif);
    setFont(boxFont);
    // The fixed 350 × 259 size is what the coordinates below are worked out against.
    setFixedSize(350, 259);

    const QPixmap picture = ProductPicture();
    const QPixmap logo = ProductLogo();
    AddPicture(this, "imgProduct", picture, QPoint(Margin, Margin));
    // Centred on the picture.
    AddPicture(this, "imgLogo", logo,
               QPoint(Margin, Margin) + QPoint(picture.width() - logo.width(), picture.height() - logo.height()) / 2);

    QFont bold = boxFont;
    bold.setBold(true);
    QFont product = bold;
    product.setPointSize(12);
    // The text column starts at 8 + 65 + 15 = 88.
    const int left = Margin + picture.width() + 15;
    QLabel* lblProduct = AddLabel(this, "lblProduct", QStringLiteral("MERIDline"), QPoint(left, 14), product);
    QLabel* lblRights = AddLabel(this, "lblRights", QStringLiteral("Všechna práva vyhrazena autorům programu."),
                                 QPoint(left, lblProduct->geometry().bottom() + 8), boxFont);
    lblRights->setWordWrap(true);
    // The width is 350 - 8 - 88 = 254. With word wrap on, adjustSize then recalculates the height
    // for the wrapped lines.
    lblRights->setFixedWidth(width() - Margin - left);
    lblRights->adjustSize();

    // The values start 56 pixels right of the captions, at x = 144.
    const int valueLeft = left + 56;
    AddLabel(this, "lblModulCaption", QStringLiteral("Modul :"), QPoint(left, 100), boxFont);
    AddLabel(this, "lblModul", QStringLiteral("KalkulaViewer"), QPoint(valueLeft, 100), bold);
    AddLabel(this, "lblVerzeCaption", QStringLiteral("Verze :"), QPoint(left, 122), boxFont);
    // The build's one version, fixed at compile time.
    AddLabel(this, "lblVerze", QStringLiteral(KALKULA_VERSION), QPoint(valueLeft, 122), bold);

    auto* close = new QPushButton(QStringLiteral("&Zavřít"), this);
    close->setObjectName(QStringLiteral("Button1"));
    // The button is anchored to the bottom right at (243, 226), size 99 × 25.
    close->setGeometry(width() - Margin - 99, height() - Margin - 25, 99, 25);
    connect(close, &QPushButton::clicked, this, &TFrmAbout::Button1Click);
    // Escape closes through QDialog's own reject.

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("bvlSeparator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The separator sits 10 pixels above the button, at y = 216, and spans 334 pixels between the
    // margins.
    line->setGeometry(Margin, close->y() - 10, width() - 2 * Margin, 2);

    // Placed here, Qt does not centre the box on its parent when shown.
    CentreOnScreen();
}

void TFrmAbout::showEvent(QShowEvent* event)
{
    // Now the frame is known, so the whole window is centred.
    CentreOnScreen();
    QDialog::showEvent(event);
}

void TFrmAbout::CentreOnScreen()
{
    // The screen of the main window, not the main window itself.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // With no screen found, the dialog stays wherever it is.
    if (!screen)
        return;
    // The frame size, which includes the title bar, is what gets centred in the available area.
    QRect frame(QPoint(), frameGeometry().size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TFrmAbout::Button1Click()
{
    // Closes the dialog, the same as the window's close button.
    close();
}
