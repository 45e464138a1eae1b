#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// The error window: the message, an OK button and a detail area that the
/// detail button unfolds below the message.
class TFrmError final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmError(const QString& message, const QString& details, QWidget* parent = nullptr);

    /// Whether the detail area of the error window is unfolded; reset by every
    /// new error window.
    static bool DetailsShown();

    QLabel* LblChyba() const { return FLblChyba; }
    QPushButton* BtnOK() const { return FBtnOK; }
    QPushButton* BtnDetail() const { return FBtnDetail; }
    QPlainTextEdit* Memo() const { return FMemo; }

private:
    void FormShow();
    void btnDetailClick();
    void SetClientHeight(int height);

    QLabel* FImage;
    QLabel* FLblChyba;
    QPushButton* FBtnOK;
    QPushButton* FBtnDetail;
    QPlainTextEdit* FMemo;
};
