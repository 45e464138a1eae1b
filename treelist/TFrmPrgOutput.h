#pragma once

#include <QDialog>
#include <QStringList>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QWidget;

/// A window with a read-only text that can be selected and copied, and a
/// close button.
class TFrmPrgOutput final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmPrgOutput(QWidget* parent = nullptr);

    /// Replaces the text by these lines.
    void SetLines(const QStringList& lines);

    QPlainTextEdit* MemText() const { return FMemText; }
    QWidget* PnlButton() const { return FPnlButton; }
    QPushButton* BtnClose() const { return FBtnClose; }
    /// The text's context menu.
    QMenu* Pop() const { return FPop; }
    QAction* MnuCopy() const { return FMnuCopy; }
    QAction* PopSelectAll() const { return FPopSelectAll; }

private:
    void mnuCopyClick();
    void popSelectAllClick();

    QPlainTextEdit* FMemText;
    QWidget* FPnlButton;
    QPushButton* FBtnClose;
    QMenu* FPop;
    QAction* FMnuCopy;
    QAction* FPopSelectAll;
};

/// Shows the lines under the caption in a modal text window and returns when
/// the window is closed. The lines are copied. The window is run through the
/// dialog service, so that a test can drive it.
void ShowTextWindow(const QString& caption, const QStringList& lines);
