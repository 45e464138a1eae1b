#pragma once

#include <QStringList>
#include <QWidget>

/// The page of a tree row: its number, name and description, bound to the
/// row, and the plain fields ("e" and an attribute's name) that the focused
/// element fills. The object, bill and part pages, and the construction's
/// basic data, are such pages.
class TPageRadek final : public QWidget {
    Q_OBJECT

public:
    /// extraFields: the names of the plain fields, in their order.
    TPageRadek(const QString& objectName, const QStringList& extraFields, QWidget* parent = nullptr);
};
