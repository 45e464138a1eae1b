#pragma once

#include <QString>
#include <exception>

class QObject;

/// Decides how an exception that left an event handler is shown: a notice as
/// a warning, a record-table error in the error window, the silent abort not
/// at all, anything else in a stop box under the application title.
class TOnExceptionObj final {
public:
    static void HandleAppException(QObject* sender, std::exception_ptr exception);

    /// The message with a full stop appended when its last character sorts
    /// after "." (letters and digits do; "!", ")" and "." do not).
    static QString WithFullStop(const QString& message);
    /// A stop box under the application title, the message with its full stop:
    /// how a failed save or write is told.
    static void ShowStop(const QString& message);
};
