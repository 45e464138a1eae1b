/*
 * Builds the text once from reason and line, adding the line only when positive, so what() and
 * Message() always read the same.
 */
#include "document/EXmlError.h"

namespace {
QString ComposeMessage(const QString& reason, qint64 line)
{
    return line > 0 ? QStringLiteral("%1 (řádek %2)").arg(reason).arg(line) : reason;
}
} // namespace

EXmlError::EXmlError(const QString& reason, qint64 line)
    : std::runtime_error(ComposeMessage(reason, line).toStdString())
    , FReason(reason)
    , FLine(line)
{
}

QString EXmlError::Message() const
{
    return ComposeMessage(FReason, FLine);
}
