#pragma once

#include <QObject>

class QAbstractItemView;

/// Enter on a list in a dialog acts on the line (the view's activated) and
/// goes no further: the dialog's default button, which may change data or
/// close the list, never sees it.
class TEnterVSeznamu final : public QObject {
    Q_OBJECT

public:
    /// Installed on the view, owned by it.
    static void Nastav(QAbstractItemView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
