#pragma once

#include <QString>
#include <stdexcept>

/// An export, an import of prices or a print that cannot be done: the
/// reason in Czech, as the user sees it. Nothing was written when it is thrown.
class EVymena final : public std::runtime_error {
public:
    explicit EVymena(const QString& zprava);

    QString Zprava() const { return FZprava; }

private:
    QString FZprava;
};
