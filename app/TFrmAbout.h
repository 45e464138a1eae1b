#pragma once

#include <QDialog>

/// The about box: product, module and version; closes with its button or Esc.
class TFrmAbout final : public QDialog {
    Q_OBJECT

public:
    explicit TFrmAbout(QWidget* parent = nullptr);
};
