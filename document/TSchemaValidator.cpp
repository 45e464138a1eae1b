#include "document/TSchemaValidator.h"

#include <QFile>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlschemas.h>
#include <memory>

namespace {

struct TSchemaParserFree {
    void operator()(xmlSchemaParserCtxt* p) const { xmlSchemaFreeParserCtxt(p); }
};
struct TSchemaFree {
    void operator()(xmlSchema* p) const { xmlSchemaFree(p); }
};
struct TReaderFree {
    void operator()(xmlTextReader* p) const { xmlFreeTextReader(p); }
};

QString Trimmed(const char* message)
{
    QString text = QString::fromUtf8(message ? message : "");
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

void Collect(void* context, xmlErrorPtr error)
{
    if (!error || error->level == XML_ERR_WARNING)
        return;
    static_cast<QList<TSchemaValidator::TError>*>(context)->append({error->line, Trimmed(error->message)});
}

void Silent(void*, const char*, ...)
{
}

/// libxml2 keeps its error handlers per thread; the validation's own are set
/// for its duration, so that nothing reaches the terminal.
class TQuietLibxml {
public:
    TQuietLibxml()
    {
        xmlSetGenericErrorFunc(nullptr, Silent);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
    }
    ~TQuietLibxml()
    {
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
    }
};

} // namespace

TSchemaValidator::TResult TSchemaValidator::Validate(const QString& file, const QString& schemaPath,
                                                     QList<TError>* errors, QString* failure)
{
    TQuietLibxml quiet;
    errors->clear();

    QList<TError> schemaErrors;
    const QByteArray schemaName = QFile::encodeName(schemaPath);
    std::unique_ptr<xmlSchemaParserCtxt, TSchemaParserFree> parser(xmlSchemaNewParserCtxt(schemaName.constData()));
    if (!parser) {
        *failure = QStringLiteral("Schéma \"%1\" nelze načíst").arg(schemaPath);
        return TResult::ValidatorFailed;
    }
    xmlSchemaSetParserStructuredErrors(parser.get(), Collect, &schemaErrors);
    std::unique_ptr<xmlSchema, TSchemaFree> schema(xmlSchemaParse(parser.get()));
    if (!schema) {
        *failure = schemaErrors.isEmpty() ? QStringLiteral("Schéma \"%1\" nelze použít").arg(schemaPath)
                                          : QStringLiteral("%1: %2").arg(schemaPath, Describe(schemaErrors.first()));
        return TResult::ValidatorFailed;
    }

    const QByteArray fileName = QFile::encodeName(file);
    std::unique_ptr<xmlTextReader, TReaderFree> reader(xmlReaderForFile(fileName.constData(), nullptr, XML_PARSE_NONET));
    if (!reader) {
        errors->append({0, QStringLiteral("Soubor \"%1\" nelze otevřít").arg(file)});
        return TResult::Invalid;
    }
    xmlTextReaderSetStructuredErrorHandler(reader.get(), Collect, errors);
    if (xmlTextReaderSetSchema(reader.get(), schema.get()) != 0) {
        *failure = QStringLiteral("Validátor nelze připravit");
        return TResult::ValidatorFailed;
    }
    xmlResetLastError();
    int status = 1;
    while ((status = xmlTextReaderRead(reader.get())) == 1) {
    }
    if (status < 0) {
        // With a schema plugged in, the reader's handler may miss the fatal
        // parse error that stopped it; libxml2 keeps it as the last error.
        const xmlError* last = xmlGetLastError();
        if (last && last->code != XML_ERR_OK && (errors->isEmpty() || errors->last().Message != Trimmed(last->message)))
            errors->append({last->line, Trimmed(last->message)});
    }
    const bool valid = status == 0 && xmlTextReaderIsValid(reader.get()) == 1 && errors->isEmpty();
    if (valid)
        return TResult::Valid;
    if (errors->isEmpty()) // a reader that stopped without saying why
        errors->append({0, QStringLiteral("Soubor \"%1\" nelze přečíst").arg(file)});
    return TResult::Invalid;
}

QString TSchemaValidator::Describe(const TError& error)
{
    return error.Line > 0 ? QStringLiteral("Řádek %1: %2").arg(error.Line).arg(error.Message) : error.Message;
}
