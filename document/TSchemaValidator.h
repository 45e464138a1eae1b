#pragma once

#include <QList>
#include <QString>
#include <atomic>

/// Validates a file on disk against an XSD 1.0 schema with libxml2, streaming
/// the file (a few MB for any size), never touching the network, substituting
/// no entities and loading no DTD. The file is read in its encoding as the
/// loader reads it (UTF-32, say, which libxml2 cannot), and without libxml2's
/// limits on size and depth, which the loader does not have either. Every
/// message is captured, none printed.
class TSchemaValidator final {
public:
    enum class TResult { Valid, Invalid, ValidatorFailed };

    struct TError {
        qint64 Line = 0;
        QString Message; ///< the validator's text without its line break
        /// The file is not well-formed XML (or cannot be read), rather than
        /// breaking the schema.
        bool NotWellFormed = false;
        /// The text in Czech (SchemaErrorText) when Message is libxml2's.
        QString Cesky;
    };

    /// Valid, Invalid (errors lists every fault, well-formedness included, in
    /// order; an unreadable file is one), or ValidatorFailed when the schema
    /// cannot be used (failure says why).
    /// bytesRead, when given, follows the reading of the file (for a progress
    /// indicator on another thread); the validation may run on a thread of its own.
    static TResult Validate(const QString& file, const QString& schema, QList<TError>* errors, QString* failure,
                            std::atomic<qint64>* bytesRead = nullptr);

    /// "Řádek N: text" (the text alone without a line), in Czech.
    static QString Describe(const TError& error);
    /// The error's text as the user reads it: in Czech.
    static QString Text(const TError& error);
};
