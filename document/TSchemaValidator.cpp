/*
 * Validates a file against an XSD schema in one streaming pass. Validate parses the schema first,
 * its errors collected apart; TDecodingInput then opens the file, detects its encoding and feeds
 * libxml2 UTF-8 through Read. A SAX parser, with the schema validator plugged into its events,
 * parses the file, and Collect appends every error that is not a warning, the parser's and the
 * validator's alike, to the caller's list. TQuietLibxml keeps libxml2's per-thread error handlers
 * silent for the call; Describe and Text give an error's user text.
 */
#include "document/TSchemaValidator.h"

#include "document/EXmlError.h"
#include "document/SchemaErrorText.h"
#include "document/TTextEncoding.h"

#include <QFile>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <cstring>
#include <memory>

namespace {

// Deleters for unique_ptr, so each libxml2 object is freed on every return path of Validate.
struct TSchemaParserFree {
    void operator()(xmlSchemaParserCtxt* p) const { xmlSchemaFreeParserCtxt(p); }
};
struct TSchemaFree {
    void operator()(xmlSchema* p) const { xmlSchemaFree(p); }
};
struct TParserFree {
    void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};
struct TValidFree {
    void operator()(xmlSchemaValidCtxt* p) const { xmlSchemaFreeValidCtxt(p); }
};

/// The line the parser is at, for the validator's messages.
int LineOfParser(void* context, const char** file, unsigned long* line)
{
    // The locator gives the validator the line the parser reads; the file name stays null.
    const auto* parser = static_cast<xmlParserCtxt*>(context);
    if (file)
        *file = nullptr;
    if (line)
        *line = parser && parser->input ? static_cast<unsigned long>(parser->input->line) : 0;
    return 0;
}

QString Trimmed(const char* message)
{
    QString text = QString::fromUtf8(message ? message : "");
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

bool IsSyntaxDomain(int domain)
{
    return domain == XML_FROM_PARSER || domain == XML_FROM_IO || domain == XML_FROM_I18N
        || domain == XML_FROM_MEMORY || domain == XML_FROM_NAMESPACE;
}

void Collect(void* context, xmlErrorPtr error)
{
    // Warnings are dropped, so a file with warnings alone still passes; context is the QList of
    // TError the handler was registered with.
    if (!error || error->level == XML_ERR_WARNING)
        return;
    const QString message = Trimmed(error->message);
    static_cast<QList<TSchemaValidator::TError>*>(context)->append(
        {error->line, message, IsSyntaxDomain(error->domain), SchemaErrorText(message)});
}

/// The file, read in chunks and handed to libxml2 as UTF-8: decoded here in
/// the encoding the loader finds, so that both read the same characters.
class TDecodingInput {
public:
    TDecodingInput(const QString& path, std::atomic<qint64>* bytesRead)
        : FFile(path)
        , FBytesRead(bytesRead)
    {
    }

    /// Opens the file and finds its encoding; false with the reason otherwise.
    bool Open(TSchemaValidator::TError* error)
    {
        if (!FFile.open(QIODevice::ReadOnly)) {
            *error = {0, QStringLiteral("Soubor \"%1\" nelze otevřít").arg(FFile.fileName()), true};
            return false;
        }
        // The first 4096 bytes decide the encoding; a file not in UTF-8 has this block decoded,
        // BOM skipped, and kept as UTF-8.
        FPending = FFile.read(4096);
        try {
            FEncoding = TTextEncoding::Detect(FPending.constData(), static_cast<size_t>(FPending.size()));
        } catch (const EXmlError& e) {
            *error = {e.Line(), e.Reason(), true};
            return false;
        }
        if (FEncoding.Kind() != TTextEncoding::TKind::Utf8) {
            FDecoder = FEncoding.MakeDecoder();
            // The same decoder serves every later chunk, so a character split between two reads is
            // finished by the next one.
            const QString text = FDecoder.decode(QByteArrayView(FPending).sliced(static_cast<qsizetype>(FEncoding.BomLength())));
            FPending = text.toUtf8();
        }
        return true;
    }

    bool Failed() const { return FFailed; }

    static int Read(void* context, char* buffer, int length)
    {
        auto* self = static_cast<TDecodingInput*>(context);
        // Refills FPending a MiB at a time until it holds the length asked or the file ends; a
        // return of 0 ends the parse.
        while (self->FPending.size() < length && !self->FFile.atEnd()) {
            const QByteArray chunk = self->FFile.read(1 << 20);
            if (chunk.isEmpty())
                break;
            if (self->FBytesRead)
                self->FBytesRead->store(self->FFile.pos(), std::memory_order_relaxed);
            if (self->FEncoding.Kind() == TTextEncoding::TKind::Utf8)
                self->FPending += chunk;
            else
                self->FPending += QString(self->FDecoder.decode(chunk)).toUtf8();
        }
        // A decoding error does not stop the parse; Validate reports it once the parse is over.
        if (self->FEncoding.Kind() != TTextEncoding::TKind::Utf8 && self->FDecoder.hasError())
            self->FFailed = true;
        const int n = static_cast<int>(std::min<qsizetype>(length, self->FPending.size()));
        std::memcpy(buffer, self->FPending.constData(), static_cast<size_t>(n));
        self->FPending.remove(0, n);
        return n;
    }
    static int Close(void*) { return 0; }

private:
    QFile FFile;
    TTextEncoding FEncoding;
    QStringDecoder FDecoder;
    QByteArray FPending;
    bool FFailed = false;
    std::atomic<qint64>* FBytesRead = nullptr;
};

void Silent(void*, const char*, ...)
{
}

/// libxml2 keeps its error handlers per thread; the validation's own are set
/// for its duration, so that nothing reaches the terminal.
class TQuietLibxml {
public:
    TQuietLibxml()
    {
        // The destructor resets both handlers to null rather than to what was set before.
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
                                                     QList<TError>* errors, QString* failure,
                                                     std::atomic<qint64>* bytesRead)
{
    // Held for the whole call, so the handlers set below are cleared on every return.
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
    // The first schema error gives the reason, with the schema's path named once.
    if (!schema) {
        const QString reason = schemaErrors.isEmpty() ? QString() : Describe(schemaErrors.first());
        // The path once: some reasons name the file themselves.
        *failure = reason.isEmpty()            ? QStringLiteral("Schéma \"%1\" nelze použít").arg(schemaPath)
            : reason.contains(schemaPath) ? QStringLiteral("Schéma nelze použít: %1").arg(reason)
                                          : QStringLiteral("%1: %2").arg(schemaPath, reason);
        return TResult::ValidatorFailed;
    }

    TDecodingInput input(file, bytesRead);
    TError openError;
    // An unreadable input file is a fault of the file (Invalid), not of the validator.
    if (!input.Open(&openError)) {
        errors->append(openError);
        return TResult::Invalid;
    }
    // A pull parser with the validator plugged into its SAX events: no tree,
    // and linear in the file (libxml2's reader is not, on a huge attribute).
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    std::unique_ptr<xmlParserCtxt, TParserFree> context(
        xmlCreateIOParserCtxt(&sax, nullptr, TDecodingInput::Read, TDecodingInput::Close, &input, XML_CHAR_ENCODING_UTF8));
    if (!context) {
        errors->append({0, QStringLiteral("Soubor \"%1\" nelze otevřít").arg(file), true});
        return TResult::Invalid;
    }
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
    std::unique_ptr<xmlSchemaValidCtxt, TValidFree> validator(xmlSchemaNewValidCtxt(schema.get()));
    if (!validator) {
        *failure = QStringLiteral("Validátor nelze připravit");
        return TResult::ValidatorFailed;
    }
    xmlSchemaSetValidStructuredErrors(validator.get(), Collect, errors);
    xmlSchemaValidateSetLocator(validator.get(), LineOfParser, context.get());
    // The plug wraps the context's sax handler and user data, so each parse event reaches the
    // validator as well.
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validator.get(), &context->sax, &context->userData);
    if (!plug) {
        *failure = QStringLiteral("Validátor nelze připravit");
        return TResult::ValidatorFailed;
    }
    // The parser's own errors (the SAX handler's context is the plug's now).
    xmlSetStructuredErrorFunc(errors, Collect);
    xmlParseDocument(context.get());
    // Unplugged before the unique_ptrs free the validator and the context.
    xmlSchemaSAXUnplug(plug);
    if (input.Failed())
        errors->append({0, QStringLiteral("Neplatný znak pro kódování souboru"), true});
    // Valid needs all three: well-formed, the validator's own verdict, and no collected error.
    const bool valid = context->wellFormed && xmlSchemaIsValid(validator.get()) == 1 && errors->isEmpty();
    if (valid)
        return TResult::Valid;
    if (errors->isEmpty()) // a parser that stopped without saying why
        errors->append({0, QStringLiteral("Soubor \"%1\" nelze přečíst").arg(file), true});
    return TResult::Invalid;
}

QString TSchemaValidator::Describe(const TError& error)
{
    return error.Line > 0 ? QStringLiteral("Řádek %1: %2").arg(error.Line).arg(Text(error)) : Text(error);
}

QString TSchemaValidator::Text(const TError& error)
{
    // The Czech text when SchemaErrorText gave one, otherwise libxml2's message.
    return error.Cesky.isEmpty() ? error.Message : error.Cesky;
}
