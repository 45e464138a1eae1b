#pragma once

#include <QString>
#include <stdexcept>

/// An error of the record tables; shown in the error window.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message);

    QString Message() const { return FMessage; }

private:
    QString FMessage;
};
