#pragma once

#include <QString>
#include <stdexcept>

/// A document that cannot be loaded or saved: the reason in Czech and, where
/// the fault lies in the file, its line (1-based; 0 when no line applies).
class EXmlError final : public std::runtime_error {
public:
    EXmlError(const QString& reason, qint64 line = 0);

    QString Reason() const { return FReason; }
    qint64 Line() const { return FLine; }
    /// The reason with the line, as the user sees it.
    QString Message() const;

private:
    QString FReason;
    qint64 FLine;
};
