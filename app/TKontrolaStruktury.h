#pragma once

#include "document/TSchemaValidator.h"

#include <QList>
#include <QString>
#include <atomic>
#include <future>

/// The structure check of a file on disk against Kalkula.xsd, the one the
/// open runs beside the load and "Kontrola struktury" runs on request: it
/// reads on a thread of its own and tells its result in boxes.
class TKontrolaStruktury final {
public:
    struct TVysledek {
        TSchemaValidator::TResult Vysledek = TSchemaValidator::TResult::ValidatorFailed;
        QList<TSchemaValidator::TError> Chyby;
        QString Selhani;
    };

    explicit TKontrolaStruktury(QString schema);

    const QString& Schema() const { return FSchema; }
    void SetSchema(const QString& schema) { FSchema = schema; }
    bool MaSchema() const;
    /// The notice of a missing schema.
    static QString ChybiSchema();

    /// Checks the file on a thread of its own; checked counts its bytes read.
    std::future<TVysledek> Spust(const QString& path, std::atomic<qint64>* checked) const;
    /// The result's boxes: errors always, the success only when interactive.
    /// True for a valid file; neniXml: the file is not even well-formed.
    static bool Ukaz(const TVysledek& vysledek, bool interactive, bool* neniXml = nullptr);

private:
    QString FSchema;
};
