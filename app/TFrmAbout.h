#pragma once

#include <QDialog>

/// The about box: product, module and version, with the product picture and
/// logo; closes with its button or Escape and touches nothing else.
class TFrmAbout final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    /// The product picture, 65 × 201, and the logo drawn over it, 35 × 171.
    static QPixmap ProductPicture();
    static QPixmap ProductLogo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CentreOnScreen();
    void Button1Click();
};
