#pragma once

#include <QObject>

/// The system data module. The viewer works on local files only: it holds no
/// database connection and no user profiles; it exists so that start-up and
/// shut-down keep their order.
class TDmSystemExpr final : public QObject {
    Q_OBJECT

public:
    explicit TDmSystemExpr(QObject* parent = nullptr);
};
