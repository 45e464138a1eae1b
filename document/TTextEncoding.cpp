/*
 * Detects a file's character encoding from its byte-order mark, from a UTF-16/32 "<?xml" byte
 * pattern or from the ASCII declaration. It decodes the whole file into a NUL-terminated UTF-8
 * malloc buffer, and encodes UTF-8 back on save. Detect must run first: it fixes the kind, the
 * mark length and the name. For a named non-Unicode encoding it probes Qt's converter byte by byte
 * to build shared decode and encode tables, or settles on the multi-byte kind. DecodeToUtf8 then
 * validates and reports the line of the first bad byte, and CheckDeclared compares the declaration
 * the scanner finds with what Detect chose. TEncoder streams UTF-8 chunks out, holding a split
 * sequence between chunks and flagging failure instead of throwing.
 */
#include "document/TTextEncoding.h"

#include "document/EXmlError.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QList>
#include <cstdlib>
#include <cstring>

// Releases with free, to match the malloc used for every TMallocBuffer here and in the loaders.
void TMallocFree::operator()(char* p) const
{
    std::free(p);
}

namespace {

TMallocBuffer AllocateBuffer(size_t size)
{
    // malloc(0) may return null without being out of memory. Asking for at least one byte makes
    // null mean only that, so an empty file does not throw.
    char* p = static_cast<char*>(std::malloc(size ? size : 1));
    if (!p)
        throw EXmlError(QStringLiteral("Nedostatek paměti pro načtení souboru"));
    return TMallocBuffer(p);
}

/// A copy followed by a NUL byte.
TMallocBuffer CopyToBuffer(const QByteArray& bytes, size_t* size)
{
    // One extra byte holds the NUL while *size stays the length without it. For example, 5 bytes
    // in give a 6-byte buffer and *size 5.
    TMallocBuffer out = AllocateBuffer(static_cast<size_t>(bytes.size()) + 1);
    std::memcpy(out.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    out.get()[bytes.size()] = '\0';
    *size = static_cast<size_t>(bytes.size());
    return out;
}

bool IsEncodingName(const QByteArray& name)
{
    // [A-Za-z] ([A-Za-z0-9._] | '-')*, as XML allows; a converter would take
    // looser names and read them as something else.
    if (name.isEmpty() || !((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z'))
        return false;
    // OR with 0x20 lowers ASCII capitals, so one range test accepts both cases. Bytes at or above
    // 0x80 fall outside every range and are refused.
    for (const char c : name)
        if (!(((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

/// Line of the first character a converter could not read: it puts U+FFFD, or
/// the substitute U+001A, in its place.
qint64 LineOfBadCharacter(const QString& text)
{
    qsizetype bad = -1;
    for (qsizetype i = 0; i < text.size() && bad < 0; ++i)
        if (text[i] == QChar::ReplacementCharacter || text[i].unicode() == 0x1A)
            bad = i;
    return bad >= 0 ? text.left(bad).count(u'\n') + 1 : 0;
}

QString EncodingError()
{
    return QStringLiteral("Neplatný znak pro kódování souboru");
}

/// Length of the ASCII bytes at the start, eight at a time.
size_t AsciiRun(const unsigned char* s, size_t n)
{
    size_t i = 0;
    // Tests eight bytes at once: any byte with its top bit set makes the masked word non-zero.
    // memcpy reads the word without an unaligned load.
    while (i + 8 <= n) {
        quint64 chunk;
        std::memcpy(&chunk, s + i, 8);
        if (chunk & 0x8080808080808080ULL)
            break;
        i += 8;
    }
    // The tail under eight bytes, and the chunk that stopped the loop, are finished byte by byte,
    // so the result points exactly at the first non-ASCII byte.
    while (i < n && s[i] < 0x80)
        ++i;
    return i;
}

/// Offset just past the valid UTF-8 prefix of the data.
size_t ValidUtf8Prefix(const unsigned char* s, size_t n)
{
    size_t i = 0;
    while (i < n) {
        // ASCII is skipped in bulk; only non-ASCII bytes go through the sequence checks below.
        i += AsciiRun(s + i, n - i);
        if (i >= n)
            break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t min;
        char32_t cp;
        // The lead byte fixes the sequence length, the smallest code point that length may encode,
        // and its payload bits. A continuation byte (10xxxxxx) or a byte of 0xF8 or above in lead
        // position ends the valid prefix.
        if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return i;
        }
        // A sequence cut short by the end of the data stops the prefix at its lead byte.
        if (i + len > n)
            return i;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and surrogates. For example, C0 80 decodes
        // to 0, which is below the two-byte minimum 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return n;
}

/// Reads one UTF-8 sequence (the text is valid UTF-8: the writer made it).
char32_t NextCodePoint(const unsigned char* s, size_t n, size_t& i)
{
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    // Any lead that is neither 110xxxxx nor 1110xxxx is read as a four-byte lead. The loop stops
    // reading at n, but i still advances by the full length.
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len && i + k < n; ++k)
        cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    return cp;
}

/// The declared encoding of an ASCII-compatible document, or empty.
QByteArray DeclaredEncoding(const char* data, size_t size)
{
    // Looks only at the first 1024 bytes and needs "<?xml" at byte 0, so a file with anything
    // before its declaration counts as undeclared.
    const size_t n = std::min<size_t>(size, 1024);
    if (n < 5 || std::memcmp(data, "<?xml", 5) != 0)
        return {};
    // The declaration ends at the first ">" in that window, and "encoding" is searched for only
    // before it.
    const char* end = static_cast<const char*>(std::memchr(data, '>', n));
    if (!end)
        return {};
    const QByteArray decl(data, static_cast<qsizetype>(end - data));
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    // For example, with encoding = 'ISO-8859-2' the white space, "=", white space and the opening
    // quote are skipped. The text up to the matching quote, trimmed, is returned as ISO-8859-2.
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
        ++i;
    if (i >= decl.size() || decl[i] != '=')
        return {};
    ++i;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n'))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    const char quote = decl[i];
    const qsizetype close = decl.indexOf(quote, i + 1);
    if (close < 0)
        return {};
    return decl.mid(i + 1, close - i - 1).trimmed();
}

} // namespace

qint64 LineOfOffset(const char* data, size_t size, size_t offset)
{
    qint64 line = 1;
    const size_t end = std::min(offset, size);
    for (size_t i = 0; i < end; ++i) {
        if (data[i] == '\n')
            ++line;
        else if (data[i] == '\r' && (i + 1 >= size || data[i + 1] != '\n'))
            ++line;
    }
    return line;
}

TTextEncoding TTextEncoding::Detect(const char* data, size_t size)
{
    TTextEncoding e;
    // Returns 0x100 past the end, a value no byte equals, so the tests below never read out of
    // range and a short file simply matches nothing.
    auto u = [&](size_t i) { return i < size ? static_cast<unsigned char>(data[i]) : 0x100u; };
    auto set = [&](TKind kind, size_t bom, const char* name) {
        e.FKind = kind;
        e.FBomLength = bom;
        e.FName = name;
    };
    // Without a byte-order mark, UTF-16 and UTF-32 are known only by the
    // declaration they begin with.
    auto wide = [&](size_t unit, bool little) {
        static const char decl[] = "<?xml";
        for (size_t i = 0; i < 5; ++i)
            for (size_t k = 0; k < unit; ++k)
                if (u(i * unit + k) != ((little ? k == 0 : k == unit - 1) ? static_cast<unsigned char>(decl[i]) : 0u))
                    return false;
        return true;
    };
    // FF FE 00 00 is tried as the UTF-32LE mark before FF FE alone could take it as UTF-16LE.
    if (u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) {
        set(TKind::Utf8, 3, "UTF-8");
    } else if (u(0) == 0xFF && u(1) == 0xFE && u(2) == 0 && u(3) == 0) {
        set(TKind::Utf32LE, 4, "UTF-32LE");
    } else if (u(0) == 0 && u(1) == 0 && u(2) == 0xFE && u(3) == 0xFF) {
        set(TKind::Utf32BE, 4, "UTF-32BE");
    } else if (u(0) == 0xFF && u(1) == 0xFE) {
        set(TKind::Utf16LE, 2, "UTF-16LE");
    } else if (u(0) == 0xFE && u(1) == 0xFF) {
        set(TKind::Utf16BE, 2, "UTF-16BE");
    } else if (wide(4, true)) {
        set(TKind::Utf32LE, 0, "UTF-32LE");
    } else if (wide(4, false)) {
        set(TKind::Utf32BE, 0, "UTF-32BE");
    } else if (wide(2, true)) {
        set(TKind::Utf16LE, 0, "UTF-16LE");
    } else if (wide(2, false)) {
        set(TKind::Utf16BE, 0, "UTF-16BE");
    } else {
        // With no mark and no wide pattern, the bytes are read as ASCII-compatible and the
        // declaration, if any, chooses the encoding.
        const QByteArray declared = DeclaredEncoding(data, size);
        const QByteArray upper = declared.toUpper();
        if (!declared.isEmpty() && !IsEncodingName(declared))
            throw EXmlError(QStringLiteral("Neplatný název kódování \"%1\"").arg(QString::fromUtf8(declared)), 1);
        // No declaration means UTF-8. A declared UTF-8 name keeps its own spelling in FName, so
        // Name() returns it as written.
        if (declared.isEmpty() || upper == "UTF-8" || upper == "UTF8") {
            set(TKind::Utf8, 0, "UTF-8");
            if (!declared.isEmpty())
                e.FName = declared;
        } else if (upper.startsWith("UTF-16") || upper.startsWith("UTF-32") || upper == "UCS-2" || upper == "UCS-4"
                   || upper.startsWith("ISO-10646-UCS")) {
            // Bytes that read as ASCII cannot be UTF-16 or UTF-32, since the mark and pattern
            // tests above ruled those out.
            throw EXmlError(QStringLiteral("Soubor deklaruje kódování \"%1\", ale nezačíná značkou pořadí bajtů")
                                .arg(QString::fromUtf8(declared)),
                            1);
        } else {
            // Qt's converter, looked up by name, decides whether the encoding exists.
            // BuildSingleByteTables may still settle on MultiByte.
            QStringDecoder probe(declared.constData());
            if (!probe.isValid())
                throw EXmlError(QStringLiteral("Neznámé kódování \"%1\"").arg(QString::fromUtf8(declared)), 1);
            e.FName = declared;
            e.BuildSingleByteTables();
        }
    }
    return e;
}

void TTextEncoding::CheckDeclared(const QByteArray& declared) const
{
    const QByteArray upper = declared.toUpper();
    bool fits = true;
    switch (FKind) {
    case TKind::Utf8:
        fits = declared.isEmpty() || upper == "UTF-8" || upper == "UTF8";
        break;
    case TKind::Utf16LE:
    case TKind::Utf16BE: {
        const QByteArray own = FKind == TKind::Utf16LE ? "UTF-16LE" : "UTF-16BE";
        // An undeclared UTF-16 file fits only when it has a mark. The generic name and its own
        // byte order pass, but the other order does not: a UTF-16LE file declaring UTF-16BE
        // throws.
        fits = (declared.isEmpty() && HasBom()) || upper == "UTF-16" || upper == own || upper == "UCS-2"
            || upper == "ISO-10646-UCS-2";
        break;
    }
    case TKind::Utf32LE:
    case TKind::Utf32BE: {
        const QByteArray own = FKind == TKind::Utf32LE ? "UTF-32LE" : "UTF-32BE";
        fits = (declared.isEmpty() && HasBom()) || upper == "UTF-32" || upper == own || upper == "UCS-4"
            || upper == "ISO-10646-UCS-4";
        break;
    }
    default:
        break; // the declaration chose the encoding
    }
    // The message names the encoding found and either the declared name or a note that there is no
    // declaration.
    if (!fits)
        throw EXmlError(QStringLiteral("Soubor je zapsán v kódování %1, ale deklaruje %2")
                            .arg(QString::fromLatin1(FName),
                                 declared.isEmpty() ? QStringLiteral("UTF-8 (nemá deklaraci kódování)")
                                                    : QStringLiteral("kódování \"%1\"").arg(QString::fromUtf8(declared))),
                        1);
}

void TTextEncoding::BuildSingleByteTables()
{
    auto decode = std::make_shared<std::array<QByteArray, 256>>();
    for (int b = 0; b < 256; ++b) {
        // A fresh decoder for each byte, so no state left by an earlier byte colours this one's
        // result.
        QStringDecoder decoder(FName.constData());
        const char byte = static_cast<char>(b);
        const QString s = decoder.decode(QByteArrayView(&byte, 1));
        // A byte that stands for no single character (a lead byte, or ASCII
        // mapped elsewhere) means the encoding is not an 8-bit one.
        if (s.size() != 1 || (b < 0x80 && s[0].unicode() != b)) {
            FKind = TKind::MultiByte;
            return;
        }
        // A byte Qt decodes with an error, or to U+FFFD, keeps an empty entry; both decoding
        // passes treat that as an invalid byte.
        if (!decoder.hasError() && s[0] != QChar::ReplacementCharacter)
            (*decode)[b] = s.toUtf8();
    }
    // 65536 entries, one per BMP code point, with -1 meaning unencodable; qint16 holds any byte 0
    // to 255.
    auto encode = std::make_shared<std::vector<qint16>>(0x10000, qint16(-1));
    for (int b = 0; b < 256; ++b) {
        const QByteArray& utf8 = (*decode)[b];
        if (utf8.isEmpty())
            continue;
        size_t i = 0;
        const char32_t cp = NextCodePoint(reinterpret_cast<const unsigned char*>(utf8.constData()),
                                          static_cast<size_t>(utf8.size()), i);
        // The first byte to map to a code point wins, so when two bytes decode to the same
        // character, encoding yields the lower one. Code points above the BMP get no reverse
        // entry.
        if (cp < 0x10000 && (*encode)[cp] < 0)
            (*encode)[cp] = static_cast<qint16>(b);
    }
    // Kind and tables are set only once both tables are complete. The early return above leaves
    // them unset and the kind MultiByte.
    FKind = TKind::SingleByte;
    FDecodeTable = std::move(decode);
    FEncodeTable = std::move(encode);
}

TMallocBuffer TTextEncoding::DecodeToUtf8(TMallocBuffer data, size_t dataSize, size_t* size) const
{
    const char* src = data.get() + FBomLength;
    // min keeps n at zero when the data is shorter than the mark length.
    const size_t n = dataSize - std::min(FBomLength, dataSize);
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    if (!IsUnicode()) {
        // Text that reads as UTF-8 through and through, Czech letters and all,
        // was written in UTF-8 whatever the declaration says: read in the
        // declared encoding it would come out garbled. Real 8-bit text stops
        // being UTF-8 at its first accented letter, so this costs little.
        const size_t ascii = AsciiRun(s, n);
        // Pure ASCII passes (ascii == n), since it reads the same either way. The error names the
        // line of the first non-ASCII byte.
        if (ascii < n && ValidUtf8Prefix(s, n) == n)
            throw EXmlError(QStringLiteral("Soubor deklaruje kódování \"%1\", ale jeho text je zapsán v UTF-8")
                                .arg(QString::fromLatin1(FName)),
                            LineOfOffset(src, n, ascii));
    }
    switch (FKind) {
    case TKind::Utf8: {
        // UTF-8 is only validated and comes back in the same buffer.
        const size_t valid = ValidUtf8Prefix(s, n);
        if (valid != n)
            throw EXmlError(EncodingError(), LineOfOffset(src, n, valid));
        // The caller's buffer has a byte to spare for the NUL.
        if (FBomLength > 0)
            std::memmove(data.get(), src, n);
        data.get()[n] = '\0';
        *size = n;
        return data;
    }
    case TKind::SingleByte: {
        const auto& table = *FDecodeTable;
        // The first pass sizes the output: each non-ASCII byte adds its UTF-8 length minus one,
        // and an empty entry throws with its line. For example, "a", a byte decoding to two UTF-8
        // bytes, then "b" gives n 3 and outSize 4.
        size_t outSize = n;
        // Steps from one non-ASCII byte to the next by skipping the ASCII run after it.
        for (size_t i = AsciiRun(s, n); i < n; i += 1 + AsciiRun(s + i + 1, n - i - 1)) {
            const qsizetype len = table[s[i]].size();
            if (len == 0)
                throw EXmlError(EncodingError(), LineOfOffset(src, n, i));
            outSize += static_cast<size_t>(len) - 1;
        }
        // One byte more for the trailing NUL.
        TMallocBuffer out = AllocateBuffer(outSize + 1);
        char* o = out.get();
        size_t i = 0;
        // The second pass copies ASCII runs whole and expands every other byte through the table;
        // the first pass already ensured each entry used is non-empty.
        while (i < n) {
            const size_t run = AsciiRun(s + i, n - i);
            std::memcpy(o, s + i, run);
            o += run;
            i += run;
            if (i >= n)
                break;
            const QByteArray& seq = table[s[i++]];
            std::memcpy(o, seq.constData(), static_cast<size_t>(seq.size()));
            o += seq.size();
        }
        *o = '\0';
        data.reset();
        *size = outSize;
        return out;
    }
    default:
        break;
    }
    // UTF-16/32 and multi-byte encodings: Qt's converters report invalid input.
    const size_t unit = (FKind == TKind::Utf16LE || FKind == TKind::Utf16BE) ? 2
        : (FKind == TKind::Utf32LE || FKind == TKind::Utf32BE)              ? 4
                                                                            : 1;
    const size_t whole = n - n % unit;
    QStringDecoder decoder = MakeDecoder();
    QString text = decoder.decode(QByteArrayView(src, static_cast<qsizetype>(whole)));
    bool failed = decoder.hasError();
    // The raw bytes are not needed once decoded; releasing them here lowers peak memory before the
    // UTF-8 copies are made.
    data.reset();
    // The incomplete-character error is reported at the last line that was decoded.
    if (whole != n)
        throw EXmlError(QStringLiteral("Soubor v kódování %1 končí neúplným znakem").arg(QString::fromLatin1(FName)),
                        text.count(u'\n') + 1);
    // Qt's UTF-16 decoder lets a lone surrogate through: no XML character.
    qsizetype lone = -1;
    for (qsizetype i = 0; i < text.size() && lone < 0; ++i) {
        // A valid high-low pair is skipped as a whole; any other surrogate is the first lone one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            lone = i;
    }
    if (lone >= 0) {
        failed = true;
        // Swapping it for U+FFFD lets LineOfBadCharacter find it like any other undecodable
        // character.
        text[lone] = QChar::ReplacementCharacter;
    }
    if (failed)
        throw EXmlError(EncodingError(), LineOfBadCharacter(text));
    // The text goes from QString to QByteArray, then into a NUL-terminated malloc buffer, the form
    // every branch returns.
    const QByteArray utf8 = text.toUtf8();
    text.clear();
    return CopyToBuffer(utf8, size);
}

// Expands each byte through the decode table, so an invalid byte's empty entry adds nothing. It
// needs the SingleByte kind, the only one with FDecodeTable set.
std::string TTextEncoding::DecodeSingleBytes(const char* data, size_t size) const
{
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const QByteArray& utf8 = (*FDecodeTable)[static_cast<unsigned char>(data[i])];
        out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    }
    return out;
}

QStringDecoder TTextEncoding::MakeDecoder() const
{
    // Unicode kinds use Qt's built-in converters; SingleByte and MultiByte are looked up by the
    // declared name.
    switch (FKind) {
    case TKind::Utf8:
        return QStringDecoder(QStringConverter::Utf8);
    case TKind::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE);
    case TKind::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE);
    case TKind::Utf32LE:
        return QStringDecoder(QStringConverter::Utf32LE);
    case TKind::Utf32BE:
        return QStringDecoder(QStringConverter::Utf32BE);
    default:
        return QStringDecoder(FName.constData());
    }
}

bool TTextEncoding::CanEncode(char32_t c) const
{
    // Unicode kinds and ASCII always pass. 8-bit kinds use the reverse table, and any other
    // encoding runs the one character through a fresh Qt encoder and reads its error flag.
    if (IsUnicode() || c < 0x80)
        return true;
    if (FKind == TKind::SingleByte)
        return c < 0x10000 && (*FEncodeTable)[c] >= 0;
    QStringEncoder encoder(FName.constData());
    const QByteArray bytes = encoder.encode(QString::fromUcs4(&c, 1));
    return !encoder.hasError();
}

bool TTextEncoding::CanEncode(const char* utf8, size_t size) const
{
    if (IsUnicode())
        return true;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    // Single-byte text is walked code point by code point, skipping ASCII. Multi-byte text is
    // converted as a whole and judged by the encoder's error flag.
    if (FKind == TKind::SingleByte) {
        for (size_t i = 0; i < size;) {
            if (s[i] < 0x80) {
                ++i;
                continue;
            }
            if (!CanEncode(NextCodePoint(s, size, i)))
                return false;
        }
        return true;
    }
    QStringEncoder encoder(FName.constData());
    // The result must be taken: the converter works only when it is used.
    const QByteArray bytes = encoder.encode(QString::fromUtf8(utf8, static_cast<qsizetype>(size)));
    return !encoder.hasError();
}

TTextEncoding::TEncoder::TEncoder(const TTextEncoding& encoding)
    : FEncoding(encoding)
{
    // Utf8 and SingleByte need no Qt encoder: Encode passes UTF-8 through, and EncodeComplete uses
    // the table. MultiByte also gets a decoder that reads the output back, to compare it with the
    // input.
    switch (encoding.FKind) {
    case TKind::Utf16LE:
        FEncoder.emplace(QStringConverter::Utf16LE);
        break;
    case TKind::Utf16BE:
        FEncoder.emplace(QStringConverter::Utf16BE);
        break;
    case TKind::Utf32LE:
        FEncoder.emplace(QStringConverter::Utf32LE);
        break;
    case TKind::Utf32BE:
        FEncoder.emplace(QStringConverter::Utf32BE);
        break;
    case TKind::MultiByte:
        FEncoder.emplace(encoding.FName.constData());
        FReadBack.emplace(encoding.FName.constData());
        break;
    default:
        break;
    }
}

QByteArray TTextEncoding::TEncoder::Encode(const char* utf8, size_t size)
{
    if (FEncoding.FKind == TKind::Utf8)
        return QByteArray(utf8, static_cast<qsizetype>(size));
    FPending.append(utf8, static_cast<qsizetype>(size));
    // Keep an incomplete UTF-8 sequence at the end for the next chunk.
    qsizetype end = FPending.size();
    // Walks back over at most three continuation bytes to the lead of the last sequence.
    qsizetype lead = end - 1;
    while (lead >= 0 && end - lead < 4 && (static_cast<unsigned char>(FPending[lead]) & 0xC0) == 0x80)
        --lead;
    if (lead >= 0) {
        const auto c = static_cast<unsigned char>(FPending[lead]);
        const qsizetype need = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        // When fewer bytes follow the lead than it announces, the sequence is held back. For
        // example, a chunk ending in the first two bytes of a three-byte character sends
        // everything before them and keeps those two in FPending.
        if (end - lead < need)
            end = lead;
    }
    QByteArray out = EncodeComplete(FPending.constData(), static_cast<size_t>(end));
    FPending.remove(0, end);
    return out;
}

QByteArray TTextEncoding::TEncoder::Finish()
{
    // Anything still pending is an unfinished character. For MultiByte, a read-back error or
    // unequal leftovers mean the output would not read back as the text. Returns an empty array.
    if (!FPending.isEmpty())
        FFailed = true; // the text ended inside a character
    FPending.clear();
    if (FReadBack && (FReadBack->hasError() || FRead != FExpected))
        FFailed = true;
    return {};
}

QByteArray TTextEncoding::TEncoder::EncodeComplete(const char* utf8, size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    if (FEncoding.FKind == TKind::SingleByte) {
        const auto& table = *FEncoding.FEncodeTable;
        // The output is at most the input size, since each UTF-8 sequence becomes one byte; it is
        // shrunk afterwards to what was written.
        QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
        char* o = out.data();
        size_t i = 0;
        while (i < size) {
            const size_t run = AsciiRun(s + i, size - i);
            std::memcpy(o, s + i, run);
            o += run;
            i += run;
            if (i >= size)
                break;
            const char32_t cp = NextCodePoint(s, size, i);
            if (cp < 0x10000 && table[cp] >= 0)
                *o++ = static_cast<char>(table[cp]);
            else
                FFailed = true;
        }
        out.resize(o - out.data());
        return out;
    }
    const QString text = QString::fromUtf8(utf8, static_cast<qsizetype>(size));
    QByteArray out = FEncoder->encode(text);
    if (FEncoder->hasError())
        FFailed = true;
    if (FReadBack) {
        // What the bytes read back as must be the text, to the character; the
        // comparison runs over what both sides have so far.
        FExpected += text;
        FRead += FReadBack->decode(out);
        // Only the common prefix is compared and dropped; the rest waits on whichever side is
        // ahead, since a stateful decoder may lag behind the text it was given.
        const qsizetype common = std::min(FExpected.size(), FRead.size());
        if (QStringView(FExpected).left(common) != QStringView(FRead).left(common))
            FFailed = true;
        FExpected.remove(0, common);
        FRead.remove(0, common);
    }
    return out;
}

QByteArray TTextEncoding::Bom() const
{
    // A mark is written back only when the file had one.
    if (FBomLength == 0)
        return {};
    switch (FKind) {
    case TKind::Utf8:
        return QByteArray("\xEF\xBB\xBF", 3);
    case TKind::Utf16LE:
        return QByteArray("\xFF\xFE", 2);
    case TKind::Utf16BE:
        return QByteArray("\xFE\xFF", 2);
    case TKind::Utf32LE:
        // Explicit lengths, because the UTF-32 marks contain NUL bytes that would otherwise end
        // the literal.
        return QByteArray("\xFF\xFE\0\0", 4);
    case TKind::Utf32BE:
        return QByteArray("\0\0\xFE\xFF", 4);
    default:
        return {};
    }
}
