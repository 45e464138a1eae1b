#include "document/TXmlDocument.h"

#include "document/EXmlError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>
#include <string>

namespace {

// Whitespace-only text is dropped (no parse_ws_pcdata). Escapes are decoded
// by us, not by pugixml, which would leave an undefined entity as plain text.
constexpr unsigned ParseOptions = pugi::parse_pi | pugi::parse_comments | pugi::parse_cdata | pugi::parse_eol
    | pugi::parse_wconv_attribute | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_fragment;

QString ParseStatusText(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_out_of_memory:
        return QStringLiteral("nedostatek paměti");
    case pugi::status_unrecognized_tag:
        return QStringLiteral("nerozpoznaná značka");
    case pugi::status_bad_pi:
        return QStringLiteral("chybná deklarace nebo instrukce pro zpracování");
    case pugi::status_bad_comment:
        return QStringLiteral("chybný komentář");
    case pugi::status_bad_cdata:
        return QStringLiteral("chybná sekce CDATA");
    case pugi::status_bad_doctype:
        return QStringLiteral("chybná deklarace typu dokumentu");
    case pugi::status_bad_pcdata:
        return QStringLiteral("chybný text");
    case pugi::status_bad_start_element:
        return QStringLiteral("chybná počáteční značka elementu");
    case pugi::status_bad_attribute:
        return QStringLiteral("chybný atribut elementu");
    case pugi::status_bad_end_element:
        return QStringLiteral("chybná koncová značka elementu");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("koncová značka neodpovídá počáteční značce");
    case pugi::status_no_document_element:
        return QStringLiteral("dokument nemá kořenový element");
    default:
        return QStringLiteral("chyba při čtení");
    }
}

QString NotWellFormed(const QString& what)
{
    return QStringLiteral("Soubor není správně utvořený XML dokument: %1").arg(what);
}

bool IsXmlChar(quint32 c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUtf8(std::string& out, quint32 c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

struct TUnescapeError {
    size_t offset = 0;
    QString reason;
};

/// Decodes the predefined entities and character references of a text or
/// attribute value. Returns false with the place and reason of a fault.
bool Unescape(const char* s, bool attribute, std::string& out, TUnescapeError& error)
{
    out.clear();
    const char* p = s;
    for (;;) {
        const char* q = std::strpbrk(p, attribute ? "&<" : "&");
        if (!q) {
            out.append(p);
            return true;
        }
        out.append(p, static_cast<size_t>(q - p));
        error.offset = static_cast<size_t>(q - s);
        if (*q == '<') {
            error.reason = NotWellFormed(QStringLiteral("znak \"<\" v hodnotě atributu"));
            return false;
        }
        const char* semi = std::strchr(q, ';');
        if (!semi || semi == q + 1) {
            error.reason = NotWellFormed(QStringLiteral("znak \"&\" nezačíná odkaz na entitu ani na znak"));
            return false;
        }
        const std::string name(q + 1, static_cast<size_t>(semi - q - 1));
        if (name[0] == '#') {
            const bool hex = name.size() > 1 && name[1] == 'x';
            const std::string digits = name.substr(hex ? 2 : 1);
            quint32 code = 0;
            bool valid = !digits.empty() && digits.size() <= 8;
            for (char d : digits) {
                int v;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                else {
                    valid = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<quint32>(v);
            }
            if (!valid || !IsXmlChar(code)) {
                error.reason = NotWellFormed(QStringLiteral("neplatný odkaz na znak \"&%1;\"").arg(QString::fromStdString(name)));
                return false;
            }
            AppendUtf8(out, code);
        } else if (name == "lt") {
            out.push_back('<');
        } else if (name == "gt") {
            out.push_back('>');
        } else if (name == "amp") {
            out.push_back('&');
        } else if (name == "apos") {
            out.push_back('\'');
        } else if (name == "quot") {
            out.push_back('"');
        } else {
            error.reason = QStringLiteral("Soubor používá nedefinovanou entitu \"&%1;\"").arg(QString::fromUtf8(name.c_str()));
            return false;
        }
        p = semi + 1;
    }
}

/// Streams the writer's UTF-8 into the file's encoding.
class TEncodingWriter final : public pugi::xml_writer {
public:
    TEncodingWriter(QIODevice& device, const TTextEncoding& encoding)
        : FDevice(device)
        , FEncoding(encoding)
    {
    }

    void write(const void* data, size_t size) override
    {
        const char* p = static_cast<const char*>(data);
        if (FEncoding.Kind() == TTextEncoding::TKind::Utf8) {
            Put(QByteArrayView(p, static_cast<qsizetype>(size)));
            return;
        }
        FPending.append(p, static_cast<qsizetype>(size));
        // Keep an incomplete UTF-8 sequence at the end for the next chunk.
        qsizetype end = FPending.size();
        qsizetype lead = end - 1;
        while (lead >= 0 && end - lead < 4 && (static_cast<unsigned char>(FPending[lead]) & 0xC0) == 0x80)
            --lead;
        if (lead >= 0) {
            const auto c = static_cast<unsigned char>(FPending[lead]);
            const qsizetype need = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
            if (end - lead < need)
                end = lead;
        }
        Flush(end);
    }

    void Finish() { Flush(FPending.size()); }
    bool Failed() const { return FFailed; }
    bool Unencodable() const { return FUnencodable; }

private:
    void Flush(qsizetype end)
    {
        if (end <= 0)
            return;
        Put(FEncoding.EncodeFromUtf8(FPending.constData(), static_cast<size_t>(end), &FUnencodable));
        FPending.remove(0, end);
    }

    void Put(QByteArrayView bytes)
    {
        if (!FFailed && FDevice.write(bytes.data(), bytes.size()) != bytes.size())
            FFailed = true;
    }

    QIODevice& FDevice;
    const TTextEncoding& FEncoding;
    QByteArray FPending;
    bool FFailed = false;
    bool FUnencodable = false;
};

/// The node after this one in document order inside root, or an empty node.
/// Iterative: a deeply nested file must not exhaust the stack.
pugi::xml_node NextInDocumentOrder(pugi::xml_node n, const pugi::xml_node& root)
{
    if (n.first_child())
        return n.first_child();
    while (n && !n.next_sibling() && n != root)
        n = n.parent();
    if (!n || n == root)
        return {};
    return n.next_sibling();
}

/// Where a character that the encoding cannot hold stands outside text and
/// attribute values (where no character reference is possible), or empty.
QString UnencodablePlace(const pugi::xml_node& root, const TTextEncoding& encoding)
{
    auto fails = [&](const char* s) { return !encoding.CanEncode(s, std::strlen(s)); };
    for (pugi::xml_node n = root.first_child(); n;) {
        switch (n.type()) {
        case pugi::node_element:
            if (fails(n.name()))
                return QStringLiteral("název elementu \"%1\"").arg(QString::fromUtf8(n.name()));
            for (const pugi::xml_attribute a : n.attributes())
                if (fails(a.name()))
                    return QStringLiteral("název atributu \"%1\"").arg(QString::fromUtf8(a.name()));
            break;
        case pugi::node_comment:
            if (fails(n.value()))
                return QStringLiteral("komentář");
            break;
        case pugi::node_cdata:
            if (fails(n.value()))
                return QStringLiteral("sekce CDATA");
            break;
        case pugi::node_pi:
        case pugi::node_declaration:
        case pugi::node_doctype:
            if (fails(n.name()) || fails(n.value()))
                return QStringLiteral("deklarace nebo instrukce pro zpracování");
            break;
        default:
            break;
        }
        n = NextInDocumentOrder(n, root);
    }
    return {};
}

} // namespace

TXmlDocument::TXmlDocument() = default;

void TXmlDocument::Clear()
{
    FDom.reset();
    FEncoding = TTextEncoding();
}

void TXmlDocument::LoadFromFile(const QString& path)
{
    Clear();
    QFile file(path);
    if (QFileInfo(path).isDir())
        throw EXmlError(QStringLiteral("\"%1\" je složka, ne soubor").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EXmlError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    TMallocBuffer raw(static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1)));
    if (!raw)
        throw EXmlError(QStringLiteral("Nedostatek paměti pro načtení souboru \"%1\"").arg(path));
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(raw.get() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got != size)
        throw EXmlError(QStringLiteral("Soubor \"%1\" nelze přečíst: %2").arg(path, file.errorString()));
    file.close();
    Parse(std::move(raw), static_cast<size_t>(size), [path]() {
        QFile again(path);
        return again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray();
    });
}

void TXmlDocument::LoadFromData(const QByteArray& data)
{
    Clear();
    TMallocBuffer raw(static_cast<char*>(std::malloc(static_cast<size_t>(data.size()) + 1)));
    std::memcpy(raw.get(), data.constData(), static_cast<size_t>(data.size()));
    Parse(std::move(raw), static_cast<size_t>(data.size()), [data]() { return data; });
}

void TXmlDocument::Parse(TMallocBuffer raw, size_t rawSize, const std::function<QByteArray()>& reread)
{
    try {
        FEncoding = TTextEncoding::Detect(raw.get(), rawSize);
        size_t size = 0;
        TMallocBuffer utf8 = FEncoding.DecodeToUtf8(std::move(raw), rawSize, &size);
        const char* buffer = utf8.get();
        // The parser edits the buffer in place, so lines of faults are counted
        // in a fresh copy: only on the error path.
        auto lineOf = [this, &reread](size_t offset) -> qint64 {
            const QByteArray again = reread();
            TMallocBuffer copy(static_cast<char*>(std::malloc(static_cast<size_t>(again.size()) + 1)));
            std::memcpy(copy.get(), again.constData(), static_cast<size_t>(again.size()));
            size_t n = 0;
            TMallocBuffer text = FEncoding.DecodeToUtf8(std::move(copy), static_cast<size_t>(again.size()), &n);
            return LineOfOffset(text.get(), n, offset);
        };
        const pugi::xml_parse_result result
            = FDom.load_buffer_inplace_own(utf8.release(), size, ParseOptions, pugi::encoding_utf8);
        if (!result)
            throw EXmlError(NotWellFormed(ParseStatusText(result.status)), lineOf(static_cast<size_t>(result.offset)));
        CheckAndUnescape(buffer, size, lineOf);
    } catch (...) {
        Clear();
        throw;
    }
}

void TXmlDocument::CheckAndUnescape(const char* buffer, size_t size, const std::function<qint64(size_t)>& lineOf)
{
    auto offsetOf = [buffer, size](const char* p) -> size_t {
        return p >= buffer && p < buffer + size ? static_cast<size_t>(p - buffer) : 0;
    };
    auto fail = [&](const QString& reason, const char* at) { throw EXmlError(reason, lineOf(offsetOf(at))); };

    int elements = 0;
    for (pugi::xml_node n = FDom.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
        case pugi::node_element:
            if (++elements > 1)
                fail(NotWellFormed(QStringLiteral("více než jeden kořenový element")), n.name());
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata: {
            const char* text = n.value();
            while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
                ++text;
            fail(NotWellFormed(QStringLiteral("text mimo kořenový element")), text);
            break;
        }
        case pugi::node_doctype:
            // A tree cannot keep entities faithfully, and external ones would
            // have to be fetched: such files are refused outright.
            if (std::strstr(n.value(), "<!ENTITY"))
                fail(QStringLiteral("Soubor deklaruje entity v DOCTYPE; takový soubor nelze otevřít"), n.value());
            break;
        default:
            break;
        }
    }
    if (elements == 0)
        throw EXmlError(NotWellFormed(QStringLiteral("dokument nemá kořenový element")));

    std::string decoded;
    TUnescapeError error;
    const pugi::xml_node root = FDom;
    for (pugi::xml_node n = FDom.document_element(); n;) {
        if (n.type() == pugi::node_element) {
            quint64 seen = 0;
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                // Duplicate names are rare: compare in full only on a hash hit.
                const char* name = a.name();
                const quint64 bit = quint64(1) << ((static_cast<unsigned char>(name[0]) * 7u
                                                    + (name[0] ? static_cast<unsigned char>(name[1]) * 13u : 0u)
                                                    + std::strlen(name))
                                                   & 63u);
                if (seen & bit) {
                    for (pugi::xml_attribute b = n.first_attribute(); b != a; b = b.next_attribute())
                        if (std::strcmp(b.name(), name) == 0)
                            fail(NotWellFormed(QStringLiteral("atribut \"%1\" je u elementu \"%2\" uveden dvakrát")
                                                   .arg(QString::fromUtf8(name), QString::fromUtf8(n.name()))),
                                 name);
                }
                seen |= bit;
                const char* value = a.value();
                if (std::strpbrk(value, "&<")) {
                    if (!Unescape(value, true, decoded, error))
                        fail(error.reason, value + error.offset);
                    a.set_value(decoded.c_str());
                }
            }
        } else if (n.type() == pugi::node_pcdata) {
            const char* value = n.value();
            if (std::strchr(value, '&')) {
                if (!Unescape(value, false, decoded, error))
                    fail(error.reason, value + error.offset);
                n.set_value(decoded.c_str());
            }
        }
        n = NextInDocumentOrder(n, root);
    }
}

void TXmlDocument::Write(QIODevice& device) const
{
    const QByteArray bom = FEncoding.Bom();
    if (!bom.isEmpty() && device.write(bom) != bom.size())
        throw EXmlError(QStringLiteral("Zápis selhal: %1").arg(device.errorString()));
    TEncodingWriter writer(device, FEncoding);
    // The declaration node, if any, is written as it was read: none is added.
    FDom.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    writer.Finish();
    if (writer.Failed())
        throw EXmlError(QStringLiteral("Zápis selhal: %1").arg(device.errorString()));
    if (writer.Unencodable()) {
        const QString place = UnencodablePlace(FDom, FEncoding);
        if (!place.isEmpty())
            throw EXmlError(QStringLiteral("Dokument obsahuje znak, který nelze v kódování \"%1\" zapsat (%2); "
                                           "soubor nebyl uložen")
                                .arg(QString::fromLatin1(FEncoding.Name()), place));
    }
}

QByteArray TXmlDocument::SaveToData() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Write(buffer);
    return data;
}

void TXmlDocument::SaveToFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EXmlError(QStringLiteral("Soubor \"%1\" nelze uložit: %2").arg(path, file.errorString()));
    try {
        Write(file);
    } catch (const EXmlError& e) {
        file.cancelWriting();
        throw EXmlError(QStringLiteral("Soubor \"%1\" nelze uložit: %2").arg(path, e.Reason()));
    }
    if (!file.commit())
        throw EXmlError(QStringLiteral("Soubor \"%1\" nelze uložit: %2").arg(path, file.errorString()));
}
