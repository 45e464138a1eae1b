#pragma once

#include <QString>
#include <stdexcept>

/// A notice to the user that abandons the current action. The application-wide
/// handler shows it as a warning; it is deliberately not a silent abort.
class EUpozorneniAbort final : public std::runtime_error {
public:
    explicit EUpozorneniAbort(const QString& message);

    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

/// Throws EUpozorneniAbort with the message; never returns.
[[noreturn]] void RaiseNotice(const QString& message);
