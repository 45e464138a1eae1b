/*
 * Builds a read-only text dialog with a copy and select-all context menu and a close button, and
 * ShowTextWindow runs it modally. The constructor parents every child to the dialog, its menu or
 * its button panel, so they go with the dialog; SetLines fills the text afterwards. ShowTextWindow
 * makes a window with no parent, sets its caption and lines, hands it to the dialog service and
 * schedules its deletion when it returns.
 */
#include "treelist/TFrmPrgOutput.h"

#include "common/TDialogService.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TFrmPrgOutput::TFrmPrgOutput(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                  | Qt::WindowCloseButtonHint)
    , FMemText(new QPlainTextEdit(this))
    , FPnlButton(new QWidget(this))
    , FBtnClose(new QPushButton(QStringLiteral("Zavřít"), FPnlButton))
    , FPop(new QMenu(this))
    , FMnuCopy(new QAction(QStringLiteral("Kopírovat"), FPop))
    , FPopSelectAll(new QAction(QStringLiteral("Vybrat vše"), FPop))
{
    setObjectName(QStringLiteral("FrmPrgOutput"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(576, 435);

    FMemText->setObjectName(QStringLiteral("memText"));
    FMemText->setReadOnly(true);
    FMemText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FMemText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No scroll bars: the text wraps at the widget's width, so no line runs past the right edge.
    FMemText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The edit's own menu is replaced by FPop; the request gives the point in viewport
    // coordinates, hence the mapping through the viewport to the screen.
    FMemText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FMemText, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FPop->popup(FMemText->viewport()->mapToGlobal(pos)); });

    FPop->setObjectName(QStringLiteral("pop"));
    FMnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    FMnuCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    FPopSelectAll->setObjectName(QStringLiteral("popSelectAll"));
    FPopSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    for (QAction* action : {FMnuCopy, FPopSelectAll}) {
        // The shortcuts belong to the text, as its menu does.
        action->setShortcutContext(Qt::WidgetShortcut);
        FPop->addAction(action);
        // Added to the edit too, so with the widget context their shortcuts work while the text
        // has focus, not only while the menu is open.
        FMemText->addAction(action);
    }
    connect(FMnuCopy, &QAction::triggered, this, &TFrmPrgOutput::mnuCopyClick);
    connect(FPopSelectAll, &QAction::triggered, this, &TFrmPrgOutput::popSelectAllClick);

    FPnlButton->setObjectName(QStringLiteral("pnlButton"));
    // A fixed 35-pixel strip under the text; with no margins or spacing in the outer layout, the
    // text takes all the remaining height.
    FPnlButton->setFixedHeight(35);
    FBtnClose->setObjectName(QStringLiteral("btnClose"));
    FBtnClose->setFixedSize(75, 25);
    FBtnClose->setDefault(true);
    connect(FBtnClose, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects as well
    // Anchored to the panel's top and right edges: 6 from the top, 1 from the right.
    auto* buttons = new QHBoxLayout(FPnlButton);
    buttons->setContentsMargins(0, 6, 1, 0);
    buttons->addStretch();
    buttons->addWidget(FBtnClose, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FMemText);
    layout->addWidget(FPnlButton);

    // Focus on the text, so that Ctrl+C and Ctrl+A, bound to it alone, work at once.
    FMemText->setFocus();
}

void TFrmPrgOutput::SetLines(const QStringList& lines)
{
    // One plain text, lines joined by '\n'; an empty list gives an empty text.
    FMemText->setPlainText(lines.join(u'\n'));
}

void TFrmPrgOutput::mnuCopyClick()
{
    FMemText->copy();
}

void TFrmPrgOutput::popSelectAllClick()
{
    FMemText->selectAll();
}

void ShowTextWindow(const QString& caption, const QStringList& lines)
{
    // No parent: nothing else frees the window, only the guard below.
    auto* window = new TFrmPrgOutput;
    // Released once its pending events are done, also after an error.
    const auto release = qScopeGuard([window] { window->deleteLater(); });
    window->setWindowTitle(caption);
    window->SetLines(lines);
    // Returns when the dialog closes; the guard then queues the window's deletion.
    TDialogService::Instance().RunDialog(*window);
}
