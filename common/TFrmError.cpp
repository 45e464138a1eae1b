/*
 * Builds a fixed-size error dialog with an icon, the message label, OK and detail buttons, and a
 * read-only detail memo. The constructor places the widgets at fixed coordinates, and FormShow
 * then sizes the window around the label so that the memo begins just below its bottom edge. The
 * detail button toggles the window height to reveal or hide the memo. The file-level GDetailsShown
 * records that toggle, and each new window resets it.
 */
#include "common/TFrmError.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {
// The flag is process-wide and shared by every error window; DetailsShown reads it.
bool GDetailsShown = false;

constexpr int MaxLabelWidth = 465;
} // namespace

bool TFrmError::DetailsShown()
{
    return GDetailsShown;
}

TFrmError::TFrmError(const QString& message, const QString& details, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , FImage(new QLabel(this))
    , FLblChyba(new QLabel(this))
    , FBtnOK(new QPushButton(QStringLiteral("OK"), this))
    , FBtnDetail(new QPushButton(QStringLiteral("&Další >>"), this))
    , FMemo(new QPlainTextEdit(this))
{
    // FormCreate
    GDetailsShown = false;
    setWindowTitle(QStringLiteral("Chyba"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    const QPixmap icon = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32);
    FImage->setPixmap(icon);
    FImage->setAlignment(Qt::AlignCenter);
    FImage->setGeometry(16, 16, 32, 32);

    FLblChyba->setObjectName(QStringLiteral("LblChyba"));
    FLblChyba->setAttribute(Qt::WA_TranslucentBackground);
    FLblChyba->setWordWrap(false);
    FLblChyba->setText(message);
    FLblChyba->move(64, 24);
    FLblChyba->resize(FLblChyba->sizeHint());

    FBtnOK->setObjectName(QStringLiteral("btnOK"));
    FBtnOK->setGeometry(240, 80, 75, 25);
    FBtnOK->setDefault(true);
    connect(FBtnOK, &QPushButton::clicked, this, &QDialog::accept);

    FBtnDetail->setObjectName(QStringLiteral("btnDetail"));
    FBtnDetail->setGeometry(8, 80, 75, 25);
    // With empty details there is nothing to unfold, so the button stays disabled.
    FBtnDetail->setEnabled(!details.isEmpty());
    connect(FBtnDetail, &QPushButton::clicked, this, &TFrmError::btnDetailClick);

    FMemo->setObjectName(QStringLiteral("Memo"));
    FMemo->setGeometry(8, 120, 305, 142);
    FMemo->setReadOnly(true);
    FMemo->setFocusPolicy(Qt::NoFocus);
    QPalette palette = FMemo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    FMemo->setPalette(palette);
    QString lines = details;
    // Windows line ends are turned into single newlines before the text reaches the memo.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FMemo->setPlainText(lines);
    // The layout needs only the label's size, known now: laid out before the
    // window is first shown, as its show handler would.
    FormShow();
}

void TFrmError::FormShow()
{
    // A message wider than 465 pixels wraps at that width and grows in height instead.
    if (FLblChyba->width() > MaxLabelWidth) {
        FLblChyba->setWordWrap(true);
        FLblChyba->resize(MaxLabelWidth, FLblChyba->heightForWidth(MaxLabelWidth));
    }
    // The label area is kept at least 241 by 41. For example, a 300-wide, 16-high label at x 64
    // gives a client width of 300+64+16 = 380 and, with h = 41 and a 25-high OK, a client height
    // of 24+41+8+25+8 = 106.
    const int w = std::max(FLblChyba->width(), 241);
    const int h = std::max(FLblChyba->height(), 41);
    const int clientWidth = w + FLblChyba->x() + 16;
    const int clientHeight = FLblChyba->y() + h + 8 + FBtnOK->height() + 8;
    FBtnOK->move(clientWidth - FBtnOK->width() - 8, FLblChyba->y() + h + 8);
    FBtnDetail->move(FBtnDetail->x(), FBtnOK->y());
    // The memo starts 8 pixels below the client height set next, so it lies outside the window
    // until btnDetailClick grows it. It spans the width less 8-pixel margins.
    FMemo->setGeometry(FMemo->x(), clientHeight + 8, clientWidth - FMemo->x() - 8, FMemo->height());
    setFixedSize(clientWidth, clientHeight);
}

void TFrmError::SetClientHeight(int height)
{
    setFixedSize(width(), height);
}

void TFrmError::btnDetailClick()
{
    if (GDetailsShown) {
        // Collapsing goes back to 8 pixels above the memo, which equals the client height FormShow
        // chose.
        SetClientHeight(FMemo->y() - 8);
        FBtnDetail->setText(QStringLiteral("&Další >>"));
        GDetailsShown = false;
    } else {
        SetClientHeight(FMemo->y() + FMemo->height() + 8);
        FBtnDetail->setText(QStringLiteral("&První <<"));
        GDetailsShown = true;
    }
}
