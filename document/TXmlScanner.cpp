/*
 * Checks in one forward pass, without building a tree, that a UTF-8 text is well-formed XML 1.0,
 * and reads the byte offsets of single start tags. TXmlScanner::Check runs a TScan: Run takes the
 * optional declaration, the prolog's comments and processing instructions, at most one DOCTYPE and
 * exactly one root element, whose subtree Content walks with a stack of open element names. Each
 * fault is thrown as a TFault, and Check turns it into the result's reason, offset and line. The
 * loops over running text stop through the Classes byte table and depend on a NUL byte after the
 * text to stop at its end. A DOCTYPE whose internal subset declares entities is refused, and any
 * other internal subset is judged by libxml2.
 */
#include "document/TXmlScanner.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

// Byte classes. Each loop over running text stops only at the bytes of its
// context; the NUL after the text stops them all.
enum : unsigned char {
    cControl = 1, // a C0 control that XML does not allow (NUL included)
    cText = 2, // stops character data
    cAttr = 4, // stops an attribute value
    cComment = 8, // stops a comment
    cPi = 16, // stops a processing instruction
    cCdata = 32, // stops a CDATA section
    // 0xEF also leads many ordinary three-byte characters, so a stop on it is only a candidate
    // that Odd checks and then steps past.
    cNonChar = 64, // lead byte of U+FFFE and U+FFFF
};

// Controls and 0xEF stop every context; the single markup bytes are added with |= so they stop
// only the contexts that name them. For example '-' stops the comment loop but not the text loop,
// and '?' stops only the processing-instruction loop.
constexpr std::array<unsigned char, 256> MakeClasses()
{
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        if (c != 0x09 && c != 0x0A && c != 0x0D)
            t[c] = cControl | cText | cAttr | cComment | cPi | cCdata;
    // Plain assignment is enough because 0xEF lies above the control range filled in the loop
    // above.
    t[0xEF] = cNonChar | cText | cAttr | cComment | cPi | cCdata;
    t['<'] |= cText | cAttr;
    t['&'] |= cText | cAttr;
    // Text stops on ']' so Content can refuse "]]>", and a CDATA section stops on it to find its
    // end.
    t[']'] |= cText | cCdata;
    // Both quote kinds stop an attribute value, so the value loop can compare the stop with its
    // own opening quote and step over the other kind.
    t['"'] |= cAttr;
    t['\''] |= cAttr;
    t['-'] |= cComment;
    t['?'] |= cPi;
    return t;
}
constexpr std::array<unsigned char, 256> Classes = MakeClasses();

enum : unsigned char { nStart = 1, nChar = 2 };
// Covers ASCII only; a name byte of 0x80 or above is decoded and judged by IsNameStartCode or
// IsNameCode instead. The NUL entry is zero, so a name always ends at the terminator.
constexpr std::array<unsigned char, 128> MakeNameTable()
{
    std::array<unsigned char, 128> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = nStart | nChar;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = nStart | nChar;
    t[':'] = t['_'] = nStart | nChar;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = nChar;
    t['-'] = t['.'] = nChar;
    return t;
}
constexpr std::array<unsigned char, 128> NameTable = MakeNameTable();

bool IsSpace(unsigned char c)
{
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D;
}

// Only the non-ASCII ranges matter, as SkipName calls it only for code points decoded from a lead
// byte of 0x80 or above.
bool IsNameStartCode(char32_t c)
{
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
        || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameCode(char32_t c)
{
    return IsNameStartCode(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

/// One code point of valid UTF-8; p moves past it.
char32_t DecodeUtf8(const unsigned char*& p)
{
    const unsigned char c = *p;
    if (c < 0x80) {
        ++p;
        return c;
    }
    if (c < 0xE0) {
        const char32_t cp = (char32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
        p += 2;
        return cp;
    }
    if (c < 0xF0) {
        const char32_t cp = (char32_t(c & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        p += 3;
        return cp;
    }
    const char32_t cp = (char32_t(c & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6)
        | (p[3] & 0x3F);
    p += 4;
    return cp;
}

/// Past the name at p, or nullptr when no name starts there.
const unsigned char* SkipName(const unsigned char* p)
{
    if (*p < 0x80) {
        if (!(NameTable[*p] & nStart))
            return nullptr;
        ++p;
    } else if (!IsNameStartCode(DecodeUtf8(p))) {
        return nullptr;
    }
    for (;;) {
        if (*p < 0x80) {
            if (!(NameTable[*p] & nChar))
                return p;
            ++p;
        } else {
            // Decodes into a copy, so that a non-name character leaves p at its first byte instead
            // of past it.
            const unsigned char* q = p;
            if (!IsNameCode(DecodeUtf8(q)))
                return p;
            p = q;
        }
    }
}

const unsigned char* SkipSpace(const unsigned char* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// strncmp stops at the first difference or NUL, so a comparison near the end goes no further than
// the terminating NUL.
bool StartsWith(const unsigned char* p, const char* literal)
{
    return std::strncmp(reinterpret_cast<const char*>(p), literal, std::strlen(literal)) == 0;
}

// Uppercase hex padded to four digits: 0x1 gives "U+0001", 0x1F600 gives "U+1F600".
QString CodePointText(char32_t c)
{
    return QStringLiteral("U+%1").arg(QString::number(static_cast<uint>(c), 16).toUpper(), 4, QLatin1Char('0'));
}

struct TXmlDocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct TParserFree {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// Passed to xmlSetGenericErrorFunc so libxml2 prints nothing while it judges a DOCTYPE.
void Silent(void*, const char*, ...)
{
}

/// Faults of the scan: thrown inside, returned as a result.
struct TFault {
    const unsigned char* At;
    QString Reason;
    qint64 Line = 0;
};

// Keeps pointers into the caller's text and never copies it, so the text must outlive the scan.
class TScan {
public:
    TScan(const char* text, size_t size)
        : FBegin(reinterpret_cast<const unsigned char*>(text))
        , FEnd(FBegin + size)
    {
    }

    void Run(TXmlScanner::TResult& result);

private:
    [[noreturn]] void Fail(const unsigned char* at, const QString& what) const
    {
        throw TFault{at, TXmlScanner::NotWellFormed(what)};
    }
    /// A byte that stopped a running-text loop and is not the context's own:
    /// the end of the text, a control character, or the lead of U+FFFE/U+FFFF.
    /// Returns the place to go on from.
    const unsigned char* Odd(const unsigned char* p, const char* unterminated) const;

    void Declaration(const unsigned char*& p);
    void Comment(const unsigned char*& p);
    void Pi(const unsigned char*& p);
    void Cdata(const unsigned char*& p);
    void Doctype(const unsigned char*& p);
    void Reference(const unsigned char*& p);
    const unsigned char* Quoted(const unsigned char* p, const char* what);
    void StartTag(const unsigned char*& p, bool& empty, size_t& nameLength);
    void CheckUniqueAttributes(const unsigned char* element, const unsigned char* elementEnd);
    void Content(const unsigned char*& p);
    void CheckSubsetWithLibxml(const unsigned char* doctypeEnd, const unsigned char* name, size_t nameLength);

    const unsigned char* FBegin;
    const unsigned char* FEnd;
    TXmlScanner::TResult* FResult = nullptr;
    struct TSpan {
        const unsigned char* Begin;
        size_t Length;
    };
    // Reused for every element and tag, so a large file does not allocate per tag; FOpen keeps the
    // open names on the heap instead of the call stack.
    std::vector<TSpan> FOpen; // names of the open elements
    std::vector<TSpan> FAttributes; // names of the current start tag's attributes
    // Holds an attribute's index plus one, so that zero marks an empty slot.
    std::vector<quint32> FSlots; // hash table for tags with many attributes
};

const unsigned char* TScan::Odd(const unsigned char* p, const char* unterminated) const
{
    if (Classes[*p] & cNonChar) {
        if (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
            Fail(p, QStringLiteral("znak %1, který XML nedovoluje").arg(p[2] == 0xBE ? u"U+FFFE" : u"U+FFFF"));
        return p + 1;
    }
    if (p >= FEnd)
        Fail(p, QString::fromUtf8(unterminated));
    Fail(p, QStringLiteral("znak %1, který XML nedovoluje").arg(CodePointText(*p)));
}

// Outside the root only whitespace, comments, processing instructions and one DOCTYPE before the
// root may appear; each branch leaves p past what it read.
void TScan::Run(TXmlScanner::TResult& result)
{
    FResult = &result;
    const unsigned char* p = FBegin;
    // The whitespace test sends a target such as "<?xml-stylesheet" to Pi instead of the
    // declaration.
    if (StartsWith(p, "<?xml") && IsSpace(p[5]))
        Declaration(p);
    bool doctype = false;
    bool root = false;
    for (;;) {
        p = SkipSpace(p);
        // A NUL before FEnd does not end here: it is not '<' and goes to Odd, which fails on it.
        if (p == FEnd)
            break;
        if (*p != '<') {
            // A control or 0xEF outside the root gets Odd's more exact message first; an ordinary
            // 0xEF returns and falls through to the text-outside-root fault.
            if (Classes[*p] & (cControl | cNonChar))
                Odd(p, "");
            Fail(p, QStringLiteral("text mimo kořenový element"));
        }
        if (StartsWith(p, "<!--")) {
            Comment(p);
        } else if (p[1] == '?') {
            Pi(p);
        } else if (StartsWith(p, "<!DOCTYPE")) {
            if (root)
                Fail(p, QStringLiteral("deklarace typu dokumentu až za kořenovým elementem"));
            if (doctype)
                Fail(p, QStringLiteral("druhá deklarace typu dokumentu"));
            doctype = true;
            Doctype(p);
        } else if (p[1] == '!' || p[1] == '/' || !SkipName(p + 1)) {
            Fail(p, QStringLiteral("chybná značka"));
        } else {
            if (root)
                Fail(p + 1, QStringLiteral("více než jeden kořenový element"));
            root = true;
            Content(p);
        }
    }
    if (!root)
        throw TFault{nullptr, TXmlScanner::NotWellFormed(QStringLiteral("dokument nemá kořenový element"))};
}

// Pseudo-attributes must come in the order version, encoding, standalone, and each later one needs
// whitespace before it, tracked in space; the name of the encoding is stored as written.
void TScan::Declaration(const unsigned char*& p)
{
    auto bad = [&](const unsigned char* at) { Fail(at, QStringLiteral("chybná deklarace XML")); };
    auto eq = [&](const unsigned char* q) {
        q = SkipSpace(q);
        if (*q != '=')
            bad(q);
        return SkipSpace(q + 1);
    };
    p = SkipSpace(p + 5);
    if (!StartsWith(p, "version"))
        bad(p);
    p = eq(p + 7);
    unsigned char quote = *p;
    // Accepts "1." with at least one digit, such as "1.0" or "1.10".
    if ((quote != '"' && quote != '\'') || p[1] != '1' || p[2] != '.' || p[3] < '0' || p[3] > '9')
        bad(p);
    p += 4;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p != quote)
        bad(p);
    ++p;
    bool space = IsSpace(*p);
    p = SkipSpace(p);
    if (StartsWith(p, "encoding")) {
        if (!space)
            bad(p);
        p = eq(p + 8);
        quote = *p;
        const unsigned char* name = p + 1;
        if ((quote != '"' && quote != '\'') || !((*name | 0x20) >= 'a' && (*name | 0x20) <= 'z'))
            bad(p);
        const unsigned char* q = name + 1;
        while (((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || (*q >= '0' && *q <= '9') || *q == '.' || *q == '_'
               || *q == '-')
            ++q;
        if (*q != quote)
            bad(q);
        FResult->DeclaredEncoding = QByteArray(reinterpret_cast<const char*>(name), q - name);
        p = q + 1;
        space = IsSpace(*p);
        p = SkipSpace(p);
    }
    if (StartsWith(p, "standalone")) {
        if (!space)
            bad(p);
        p = eq(p + 10);
        quote = *p;
        if ((quote != '"' && quote != '\'')
            || !((StartsWith(p + 1, "yes") && p[4] == quote) || (StartsWith(p + 1, "no") && p[3] == quote)))
            bad(p);
        // Past quote, "yes", quote (5 bytes) or quote, "no", quote (4 bytes).
        p += p[1] == 'y' ? 5 : 4;
        p = SkipSpace(p);
    }
    if (p[0] != '?' || p[1] != '>')
        bad(p);
    p += 2;
    FResult->HasDeclaration = true;
}

// Starts after "<!--". A '-' not followed by '-' is stepped over; "--" must be followed by '>', so
// both "a--b" and "--->" inside a comment fail.
void TScan::Comment(const unsigned char*& p)
{
    const unsigned char* q = p + 4;
    for (;;) {
        while (!(Classes[*q] & cComment))
            ++q;
        if (*q == '-') {
            if (q[1] == '-') {
                if (q[2] != '>')
                    Fail(q, QStringLiteral("\"--\" uvnitř komentáře"));
                p = q + 3;
                return;
            }
            ++q;
            continue;
        }
        q = Odd(q, "neukončený komentář");
    }
}

void TScan::Pi(const unsigned char*& p)
{
    const unsigned char* target = p + 2;
    const unsigned char* q = SkipName(target);
    if (!q)
        Fail(target, QStringLiteral("instrukce pro zpracování bez názvu"));
    // "xml" in any case is reserved; lowercase "xml" here means a second or misplaced declaration
    // and gets its own message.
    if (q - target == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
        Fail(p, target[0] == 'x' && target[1] == 'm' && target[2] == 'l'
                 ? QStringLiteral("deklarace XML smí stát jen na samém začátku souboru")
                 : QStringLiteral("vyhrazený název instrukce pro zpracování"));
    // A processing instruction with a target only, such as "<?t?>", ends here; otherwise
    // whitespace must follow the target.
    if (q[0] == '?' && q[1] == '>') {
        p = q + 2;
        return;
    }
    if (!IsSpace(*q))
        Fail(q, QStringLiteral("chybná instrukce pro zpracování"));
    for (;;) {
        while (!(Classes[*q] & cPi))
            ++q;
        if (*q == '?') {
            if (q[1] == '>') {
                p = q + 2;
                return;
            }
            ++q;
            continue;
        }
        q = Odd(q, "neukončená instrukce pro zpracování");
    }
}

void TScan::Cdata(const unsigned char*& p)
{
    // Skips the 9 bytes of "<![CDATA[". A ']' not followed by "]>" is ordinary content.
    const unsigned char* q = p + 9;
    for (;;) {
        while (!(Classes[*q] & cCdata))
            ++q;
        if (*q == ']') {
            if (q[1] == ']' && q[2] == '>') {
                p = q + 3;
                return;
            }
            ++q;
            continue;
        }
        q = Odd(q, "neukončená sekce CDATA");
    }
}

// Returns the place past the closing quote. The message for a missing opening quote comes from
// what; every other fault uses the DOCTYPE message, as only Doctype calls it.
const unsigned char* TScan::Quoted(const unsigned char* p, const char* what)
{
    const unsigned char quote = *p;
    if (quote != '"' && quote != '\'')
        Fail(p, QString::fromUtf8(what));
    const unsigned char* q = p + 1;
    for (;;) {
        while (*q != quote && !(Classes[*q] & (cControl | cNonChar)))
            ++q;
        if (*q == quote)
            return q + 1;
        q = Odd(q, "neukončená deklarace typu dokumentu");
    }
}

// Reads a name, then optionally SYSTEM with one literal or PUBLIC with a public-identifier literal
// and a system literal, then an optional internal subset, then '>'. Whitespace is required before
// and after the keyword.
void TScan::Doctype(const unsigned char*& p)
{
    const unsigned char* start = p;
    auto bad = [&](const unsigned char* at) { Fail(at, QStringLiteral("chybná deklarace typu dokumentu")); };
    const unsigned char* q = p + 9;
    if (!IsSpace(*q))
        bad(q);
    q = SkipSpace(q);
    const unsigned char* name = q;
    q = SkipName(q);
    if (!q)
        bad(name);
    const size_t nameLength = static_cast<size_t>(q - name);
    bool space = IsSpace(*q);
    q = SkipSpace(q);
    if (StartsWith(q, "SYSTEM") || StartsWith(q, "PUBLIC")) {
        if (!space)
            bad(q);
        const bool isPublic = *q == 'P';
        q += 6;
        if (!IsSpace(*q))
            bad(q);
        q = SkipSpace(q);
        if (isPublic) {
            const unsigned char quote = *q;
            if (quote != '"' && quote != '\'')
                bad(q);
            const unsigned char* r = q + 1;
            // The *r test keeps strchr from matching the string's own terminating NUL.
            static const char* const pubid = " \r\n-'()+,./:=?;!*#@$_%";
            while (*r != quote
                   && (((*r | 0x20) >= 'a' && (*r | 0x20) <= 'z') || (*r >= '0' && *r <= '9')
                       || (*r && std::strchr(pubid, *r))))
                ++r;
            if (*r != quote)
                bad(r);
            q = r + 1;
            if (!IsSpace(*q))
                bad(q);
            q = SkipSpace(q);
        }
        q = Quoted(q, "chybná deklarace typu dokumentu");
        q = SkipSpace(q);
    }
    if (*q == '[') {
        // The internal subset ends at the first "]" outside comments,
        // processing instructions and quoted literals.
        const unsigned char* subset = q + 1;
        const unsigned char* r = subset;
        // Declarations inside the subset are skipped to their '>', stepping over quoted literals
        // so a '>' inside one does not end them; other bytes, such as parameter-entity references
        // and whitespace, go one at a time.
        for (;;) {
            if (r >= FEnd)
                bad(r);
            if (*r == ']')
                break;
            if (StartsWith(r, "<!--")) {
                Comment(r);
            } else if (r[0] == '<' && r[1] == '?') {
                Pi(r);
            } else if (r[0] == '<' && r[1] == '!') {
                r += 2;
                while (*r != '>' && r < FEnd) {
                    if (*r == '"' || *r == '\'')
                        r = Quoted(r, "chybná deklarace typu dokumentu");
                    else
                        ++r;
                }
                if (r >= FEnd)
                    bad(r);
                ++r;
            } else {
                ++r;
            }
        }
        // Entities cannot be kept faithfully in a tree, and external ones
        // would have to be fetched: such files are refused outright.
        const QByteArray text(reinterpret_cast<const char*>(subset), r - subset);
        if (text.contains("<!ENTITY"))
            throw TFault{start, QStringLiteral("Soubor deklaruje entity v DOCTYPE; takový soubor nelze otevřít")};
        q = SkipSpace(r + 1);
        if (*q != '>')
            bad(q);
        p = q + 1;
        // Runs only when there is an internal subset; a DOCTYPE without one is accepted on the
        // checks above.
        CheckSubsetWithLibxml(p, name, nameLength);
        return;
    }
    if (*q != '>')
        bad(q);
    p = q + 1;
}

// The prolog is a prefix of the text, so libxml2 reports lines of the file itself. For "<!DOCTYPE
// a [...]>" the document handed over ends in "<a/>", which makes it complete.
void TScan::CheckSubsetWithLibxml(const unsigned char* doctypeEnd, const unsigned char* name, size_t nameLength)
{
    // The prolog up to the DOCTYPE and an empty root of the declared name:
    // libxml2 judges the markup declarations, nothing after them.
    QByteArray prolog(reinterpret_cast<const char*>(FBegin), doctypeEnd - FBegin);
    prolog += '<';
    prolog += QByteArray(reinterpret_cast<const char*>(name), static_cast<qsizetype>(nameLength));
    prolog += "/>";
    // The handler is global to libxml2 and is set back to its default right after the read.
    xmlSetGenericErrorFunc(nullptr, Silent);
    std::unique_ptr<xmlParserCtxt, TParserFree> context(xmlNewParserCtxt());
    if (!context)
        Fail(FBegin, QStringLiteral("deklaraci typu dokumentu nelze ověřit"));
    // The bytes are already UTF-8, so the encoding is given and IGNORE_ENC disregards any declared
    // one; NONET keeps libxml2 off the network, and HUGE lifts its size limits.
    std::unique_ptr<xmlDoc, TXmlDocFree> doc(xmlCtxtReadMemory(context.get(), prolog.constData(),
                                                               static_cast<int>(prolog.size()), nullptr, "UTF-8",
                                                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING
                                                                   | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE));
    xmlSetGenericErrorFunc(nullptr, nullptr);
    // Both are needed: libxml2 can return a document that it has marked not well-formed.
    if (doc && context->wellFormed)
        return;
    const xmlError* error = xmlCtxtGetLastError(context.get());
    QString message = error && error->message ? QString::fromUtf8(error->message).trimmed() : QString();
    TFault fault{FBegin, TXmlScanner::NotWellFormed(QStringLiteral("chybná deklarace typu dokumentu")
                                                    + (message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(message)))};
    // The offset of this fault is always the start of the text; only the line points at the place.
    fault.Line = error && error->line > 0 ? error->line : 0;
    throw fault;
}

// Character references must be decimal or use a lowercase 'x' for hex and name a character XML
// allows; entity references may name only the five predefined entities.
void TScan::Reference(const unsigned char*& p)
{
    const unsigned char* amp = p;
    const unsigned char* q = p + 1;
    auto lone = [&]() { Fail(amp, QStringLiteral("znak \"&\" nezačíná odkaz na entitu ani na znak")); };
    if (*q == '#') {
        ++q;
        const bool hex = *q == 'x';
        if (hex)
            ++q;
        char32_t code = 0;
        bool digits = false;
        for (;; ++q) {
            int v;
            if (*q >= '0' && *q <= '9')
                v = *q - '0';
            else if (hex && (*q | 0x20) >= 'a' && (*q | 0x20) <= 'f')
                v = (*q | 0x20) - 'a' + 10;
            else
                break;
            digits = true;
            // Once the value passes 0x10FFFF it stops growing, so it can never wrap round to a
            // valid value; the largest value reached, 0x10FFFF * 16 + 15, fits in 32 bits.
            // Example: "&#x41;" gives 0x41.
            if (code <= 0x10FFFF) // past it the reference is invalid anyway
                code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
        }
        if (!digits || *q != ';' || !TXmlScanner::IsXmlChar(code)) {
            // The quoted reference includes its ';' when present and is cut to 24 bytes.
            const unsigned char* shown = q + (*q == ';' ? 1 : 0);
            Fail(amp, QStringLiteral("neplatný odkaz na znak \"%1\"")
                          .arg(QString::fromUtf8(reinterpret_cast<const char*>(amp), std::min<qsizetype>(shown - amp, 24))));
        }
        p = q + 1;
        return;
    }
    const unsigned char* nameEnd = SkipName(q);
    if (!nameEnd || *nameEnd != ';')
        lone();
    const size_t n = static_cast<size_t>(nameEnd - q);
    auto is = [&](const char* name) { return std::strlen(name) == n && std::memcmp(q, name, n) == 0; };
    // Any other name is thrown with its own message, without the not-well-formed prefix.
    if (!(is("lt") || is("gt") || is("amp") || is("apos") || is("quot")))
        throw TFault{amp, QStringLiteral("Soubor používá nedefinovanou entitu \"&%1;\"")
                              .arg(QString::fromUtf8(reinterpret_cast<const char*>(q), static_cast<qsizetype>(n)))};
    p = nameEnd + 1;
}

// Reads from '<' to past '>' or "/>", setting empty and the length of the element's name. Each
// attribute name goes into FAttributes; in values, references are checked, '<' is refused and the
// other quote kind is ordinary text.
void TScan::StartTag(const unsigned char*& p, bool& empty, size_t& nameLength)
{
    const unsigned char* element = p + 1;
    const unsigned char* q = SkipName(element);
    if (!q)
        Fail(p, QStringLiteral("chybná počáteční značka elementu"));
    const unsigned char* elementEnd = q;
    nameLength = static_cast<size_t>(q - element);
    FAttributes.clear();
    for (;;) {
        if (*q == '>') {
            empty = false;
            ++q;
            break;
        }
        if (*q == '/') {
            if (q[1] != '>')
                Fail(q, QStringLiteral("chybná počáteční značka elementu"));
            empty = true;
            q += 2;
            break;
        }
        // Attributes need whitespace before them, so `<a b="1"c="2">` fails here; at FEnd the tag
        // is reported as unterminated.
        if (!IsSpace(*q)) {
            if (q >= FEnd)
                Fail(q, QStringLiteral("neukončená počáteční značka elementu"));
            Fail(q, QStringLiteral("chybná počáteční značka elementu"));
        }
        q = SkipSpace(q);
        // Allows whitespace before '>' or "/>".
        if (*q == '>' || *q == '/')
            continue;
        const unsigned char* name = q;
        q = SkipName(q);
        if (!q)
            Fail(name, QStringLiteral("chybný atribut elementu"));
        FAttributes.push_back({name, static_cast<size_t>(q - name)});
        q = SkipSpace(q);
        if (*q != '=')
            Fail(q, QStringLiteral("chybný atribut elementu"));
        q = SkipSpace(q + 1);
        const unsigned char quote = *q;
        if (quote != '"' && quote != '\'')
            Fail(q, QStringLiteral("chybný atribut elementu"));
        ++q;
        for (;;) {
            while (!(Classes[*q] & cAttr))
                ++q;
            const unsigned char c = *q;
            if (c == quote) {
                ++q;
                break;
            }
            if (c == '"' || c == '\'')
                ++q;
            else if (c == '&')
                Reference(q);
            else if (c == '<')
                Fail(q, QStringLiteral("znak \"<\" v hodnotě atributu"));
            else
                q = Odd(q, "neukončená hodnota atributu");
        }
    }
    if (FAttributes.size() > 1)
        CheckUniqueAttributes(element, elementEnd);
    p = q;
}

// Up to 6 attributes are compared pairwise, at most 15 comparisons; more use a hash table so the
// check stays linear. Names are compared byte for byte, so prefixes count as part of the name.
void TScan::CheckUniqueAttributes(const unsigned char* element, const unsigned char* elementEnd)
{
    auto same = [](const TSpan& a, const TSpan& b) {
        return a.Length == b.Length && std::memcmp(a.Begin, b.Begin, a.Length) == 0;
    };
    auto fail = [&](const TSpan& a) {
        Fail(a.Begin, QStringLiteral("atribut \"%1\" je u elementu \"%2\" uveden dvakrát")
                          .arg(QString::fromUtf8(reinterpret_cast<const char*>(a.Begin), static_cast<qsizetype>(a.Length)),
                               QString::fromUtf8(reinterpret_cast<const char*>(element), elementEnd - element)));
    };
    const size_t n = FAttributes.size();
    if (n <= 6) {
        for (size_t i = 1; i < n; ++i)
            for (size_t j = 0; j < i; ++j)
                if (same(FAttributes[i], FAttributes[j]))
                    fail(FAttributes[i]);
        return;
    }
    // Open addressing over a table at least twice the count: linear in all.
    size_t size = 16;
    while (size < 2 * n)
        size *= 2;
    FSlots.assign(size, 0);
    for (size_t i = 0; i < n; ++i) {
        const TSpan& a = FAttributes[i];
        // FNV-1a over the name's bytes; the slot is the hash masked to the table size, probing
        // forward on collisions.
        quint32 h = 2166136261u;
        for (size_t k = 0; k < a.Length; ++k)
            h = (h ^ a.Begin[k]) * 16777619u;
        size_t slot = h & (size - 1);
        while (FSlots[slot]) {
            if (same(FAttributes[FSlots[slot] - 1], a))
                fail(a);
            slot = (slot + 1) & (size - 1);
        }
        FSlots[slot] = static_cast<quint32>(i + 1);
    }
}

// Walks the whole root subtree in a loop with the FOpen stack rather than recursion, so the depth
// of nesting does not grow the call stack. It ends with p past the root's end tag, or at once
// after an empty root tag.
void TScan::Content(const unsigned char*& p)
{
    FOpen.clear();
    bool empty = false;
    size_t length = 0;
    const unsigned char* name = p + 1;
    StartTag(p, empty, length);
    if (empty)
        return;
    FOpen.push_back({name, length});
    const unsigned char* q = p;
    while (!FOpen.empty()) {
        // Stops at '<', '&', ']', controls, 0xEF and the terminating NUL; everything else is
        // character data.
        while (!(Classes[*q] & cText))
            ++q;
        switch (*q) {
        case '<':
            if (q[1] == '/') {
                const TSpan& open = FOpen.back();
                const unsigned char* n = q + 2;
                const unsigned char* e = SkipName(n);
                if (!e)
                    Fail(q, QStringLiteral("chybná koncová značka elementu"));
                // An end tag must repeat the innermost open name exactly and may have whitespace
                // before its '>'.
                if (static_cast<size_t>(e - n) != open.Length || std::memcmp(n, open.Begin, open.Length) != 0)
                    Fail(q, QStringLiteral("koncová značka \"%1\" neodpovídá počáteční značce \"%2\"")
                                .arg(QString::fromUtf8(reinterpret_cast<const char*>(n), e - n),
                                     QString::fromUtf8(reinterpret_cast<const char*>(open.Begin),
                                                       static_cast<qsizetype>(open.Length))));
                e = SkipSpace(e);
                if (*e != '>')
                    Fail(e, QStringLiteral("chybná koncová značka elementu"));
                q = e + 1;
                FOpen.pop_back();
            } else if (q[1] == '!') {
                if (StartsWith(q, "<!--"))
                    Comment(q);
                else if (StartsWith(q, "<![CDATA["))
                    Cdata(q);
                else
                    Fail(q, QStringLiteral("chybná značka"));
            } else if (q[1] == '?') {
                Pi(q);
            } else {
                const unsigned char* child = q + 1;
                StartTag(q, empty, length);
                if (!empty)
                    FOpen.push_back({child, length});
            }
            break;
        case '&':
            Reference(q);
            break;
        // A single ']' or "]]" is allowed in text; only "]]>" is refused.
        case ']':
            if (q[1] == ']' && q[2] == '>')
                Fail(q, QStringLiteral("\"]]>\" v textu"));
            ++q;
            break;
        default:
            // At the terminator the innermost open element is named as unterminated; any other odd
            // byte goes to Odd.
            if (q >= FEnd)
                Fail(q, QStringLiteral("neukončený element \"%1\"")
                            .arg(QString::fromUtf8(reinterpret_cast<const char*>(FOpen.back().Begin),
                                                   static_cast<qsizetype>(FOpen.back().Length))));
            q = Odd(q, "");
            break;
        }
    }
    p = q;
}

} // namespace

QString TXmlScanner::NotWellFormed(const QString& what)
{
    return QStringLiteral("Soubor není správně utvořený XML dokument: %1").arg(what);
}

// Tab, LF, CR and everything from U+0020 except the surrogates, U+FFFE and U+FFFF, up to U+10FFFF.
bool TXmlScanner::IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Bounded by size rather than a NUL, so an embedded NUL is a control and makes the result false.
// Bytes of 0x80 or above are decoded, so the text must be valid UTF-8.
bool TXmlScanner::IsXmlText(const char* utf8, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const auto* end = p + size;
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (Classes[c] & cControl)
                return false;
            ++p;
            continue;
        }
        if (!IsXmlChar(DecodeUtf8(p)))
            return false;
    }
    return true;
}

// Thrown faults become Ok false with the reason, libxml2's line when it gave one, and the byte
// offset of the fault, or size_t(-1) when it has no place.
TXmlScanner::TResult TXmlScanner::Check(const char* text, size_t size)
{
    TResult result;
    TScan scan(text, size);
    try {
        scan.Run(result);
    } catch (const TFault& fault) {
        result.Ok = false;
        result.Reason = fault.Reason;
        result.ErrorLine = fault.Line;
        result.ErrorOffset = fault.At ? static_cast<size_t>(fault.At - reinterpret_cast<const unsigned char*>(text))
                                      : size_t(-1);
    }
    return result;
}

// Returns false on anything it cannot read and does not check references, controls or duplicate
// names; a value ends at the next byte equal to its quote. Example: for `<a x="1"/>` at offset 0,
// NameEnd 2, SpaceBegin 2, NameBegin 3, NameEnd 4, ValueBegin 6, ValueEnd 7, AttributesEnd 8, End
// 10.
bool TXmlScanner::ReadStartTag(const char* text, size_t size, size_t offset, TStartTag& tag)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(text);
    const auto* end = begin + size;
    const unsigned char* p = begin + offset;
    if (p >= end || *p != '<')
        return false;
    p = SkipName(p + 1);
    if (!p || p >= end)
        return false;
    tag.NameEnd = static_cast<size_t>(p - begin);
    tag.Attributes.clear();
    tag.AttributesEnd = tag.NameEnd;
    for (;;) {
        const unsigned char* space = p;
        p = SkipSpace(p);
        if (p >= end)
            return false;
        if (*p == '>' || (p[0] == '/' && p + 1 < end && p[1] == '>')) {
            tag.End = static_cast<size_t>(p - begin) + (*p == '>' ? 1 : 2);
            return true;
        }
        TAttribute a;
        // Starts at the whitespace before the attribute, so SpaceBegin up to ValueEnd plus one
        // covers an attribute together with that whitespace.
        a.SpaceBegin = static_cast<size_t>(space - begin);
        a.NameBegin = static_cast<size_t>(p - begin);
        p = SkipName(p);
        if (!p || p >= end)
            return false;
        a.NameEnd = static_cast<size_t>(p - begin);
        p = SkipSpace(p);
        if (p >= end || *p != '=')
            return false;
        p = SkipSpace(p + 1);
        if (p >= end || (*p != '"' && *p != '\''))
            return false;
        a.Quote = static_cast<char>(*p);
        a.ValueBegin = static_cast<size_t>(p + 1 - begin);
        const void* close = std::memchr(p + 1, *p, static_cast<size_t>(end - p - 1));
        if (!close)
            return false;
        p = static_cast<const unsigned char*>(close);
        a.ValueEnd = static_cast<size_t>(p - begin);
        ++p;
        tag.AttributesEnd = static_cast<size_t>(p - begin);
        tag.Attributes.push_back(a);
    }
}
