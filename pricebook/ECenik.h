#pragma once

#include <QString>
#include <stdexcept>

/// A price book that cannot be opened, read or written: the reason in Czech.
class ECenik final : public std::runtime_error {
public:
    /// What the caller can do about it: a server that wants a password
    /// lets the window ask for one.
    enum class TDruh { Obecna, ChybiHeslo, ChybneHeslo };

    explicit ECenik(const QString& zprava, TDruh druh = TDruh::Obecna);
    const QString& Zprava() const { return FZprava; }
    TDruh Druh() const { return FDruh; }

private:
    QString FZprava;
    TDruh FDruh;
};
