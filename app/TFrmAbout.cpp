#include "app/TFrmAbout.h"

#include "app/TImageLists.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

/// The product picture: a tall band with the construction's house as its logo.
QPixmap ProductPicture()
{
    QPixmap pixmap(65, 201);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, 0, 201);
    gradient.setColorAt(0, QColor(0x1F, 0x4E, 0x9A));
    gradient.setColorAt(1, QColor(0x6F, 0xA8, 0xDC));
    p.fillRect(pixmap.rect(), gradient);
    p.drawPixmap(QRect(16, 150, 32, 32), TImageLists::Tree(0).pixmap(32, 32));
    return pixmap;
}

} // namespace

TFrmAbout::TFrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("O modulu"));
    setFont(QFont(QStringLiteral("Microsoft Sans Serif"), 8));
    setFixedSize(350, 259);

    auto* picture = new QLabel(this);
    picture->setPixmap(ProductPicture());
    picture->setGeometry(8, 8, 65, 201);

    QFont bold = font();
    bold.setBold(true);
    auto label = [this](const QString& text, int x, int y, const QFont& f) {
        auto* l = new QLabel(text, this);
        l->setFont(f);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    QFont product = bold;
    product.setPointSize(12);
    label(QStringLiteral("MERIDline"), 88, 16, product)->setObjectName(QStringLiteral("lblProduct"));
    label(QStringLiteral("Všechna práva vyhrazena autorům programu."), 88, 44, font());
    label(QStringLiteral("Modul :"), 88, 96, font());
    label(QStringLiteral("KalkulaViewer"), 150, 96, bold)->setObjectName(QStringLiteral("lblModul"));
    label(QStringLiteral("Verze :"), 88, 116, font());
    label(QStringLiteral("1.0.0.0"), 150, 116, bold)->setObjectName(QStringLiteral("lblVerze"));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 218, 334, 2);

    auto* close = new QPushButton(QStringLiteral("&Zavřít"), this);
    close->setObjectName(QStringLiteral("Button1"));
    close->setGeometry(350 - 8 - 99, 259 - 8 - 25, 99, 25);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept); // Esc rejects: closes too
}
