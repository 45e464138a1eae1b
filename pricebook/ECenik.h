#pragma once

#include <QString>
#include <stdexcept>

/// A price book that cannot be opened, read or written: the reason in Czech.
class ECenik final : public std::runtime_error {
public:
    explicit ECenik(const QString& zprava);
    const QString& Zprava() const { return FZprava; }

private:
    QString FZprava;
};
