#include "document/TTextEncoding.h"

#include "document/EXmlError.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QList>
#include <cstdlib>
#include <cstring>

void TMallocFree::operator()(char* p) const
{
    std::free(p);
}

namespace {

TMallocBuffer AllocateBuffer(size_t size)
{
    char* p = static_cast<char*>(std::malloc(size ? size : 1));
    if (!p)
        throw EXmlError(QStringLiteral("Nedostatek paměti pro načtení souboru"));
    return TMallocBuffer(p);
}

TMallocBuffer CopyToBuffer(const QByteArray& bytes, size_t* size)
{
    TMallocBuffer out = AllocateBuffer(static_cast<size_t>(bytes.size()));
    std::memcpy(out.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    *size = static_cast<size_t>(bytes.size());
    return out;
}

QString EncodingError()
{
    return QStringLiteral("Neplatný znak pro kódování souboru");
}

/// Length of the ASCII bytes at the start, eight at a time.
size_t AsciiRun(const unsigned char* s, size_t n)
{
    size_t i = 0;
    while (i + 8 <= n) {
        quint64 chunk;
        std::memcpy(&chunk, s + i, 8);
        if (chunk & 0x8080808080808080ULL)
            break;
        i += 8;
    }
    while (i < n && s[i] < 0x80)
        ++i;
    return i;
}

/// Offset just past the valid UTF-8 prefix of the data.
size_t ValidUtf8Prefix(const unsigned char* s, size_t n)
{
    size_t i = 0;
    while (i < n) {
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
        if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return i;
        }
        if (i + len > n)
            return i;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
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
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len && i + k < n; ++k)
        cp = (cp << 6) | (s[i + k] & 0x3F);
    i += len;
    return cp;
}

void AppendReference(QByteArray& out, char32_t cp)
{
    out += "&#";
    out += QByteArray::number(static_cast<quint32>(cp));
    out += ';';
}

/// The declared encoding of an ASCII-compatible document, or empty.
QByteArray DeclaredEncoding(const char* data, size_t size)
{
    const size_t n = std::min<size_t>(size, 1024);
    if (n < 5 || std::memcmp(data, "<?xml", 5) != 0)
        return {};
    const char* end = static_cast<const char*>(std::memchr(data, '>', n));
    if (!end)
        return {};
    const QByteArray decl(data, static_cast<qsizetype>(end - data));
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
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
    auto u = [&](size_t i) { return i < size ? static_cast<unsigned char>(data[i]) : 0x100u; };
    auto set = [&](TKind kind, size_t bom, const char* name) {
        e.FKind = kind;
        e.FBomLength = bom;
        e.FName = name;
    };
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
    } else if (u(0) == '<' && u(1) == 0 && u(2) == 0 && u(3) == 0) {
        set(TKind::Utf32LE, 0, "UTF-32LE");
    } else if (u(0) == 0 && u(1) == 0 && u(2) == 0 && u(3) == '<') {
        set(TKind::Utf32BE, 0, "UTF-32BE");
    } else if (u(0) == '<' && u(1) == 0) {
        set(TKind::Utf16LE, 0, "UTF-16LE");
    } else if (u(0) == 0 && u(1) == '<') {
        set(TKind::Utf16BE, 0, "UTF-16BE");
    } else {
        const QByteArray declared = DeclaredEncoding(data, size);
        const QByteArray upper = declared.toUpper();
        if (declared.isEmpty() || upper == "UTF-8" || upper == "UTF8") {
            set(TKind::Utf8, 0, "UTF-8");
            if (!declared.isEmpty())
                e.FName = declared;
        } else if (upper.startsWith("UTF-16") || upper.startsWith("UTF-32") || upper == "UCS-2" || upper == "UCS-4") {
            throw EXmlError(QStringLiteral("Soubor deklaruje kódování \"%1\", ale nezačíná značkou pořadí bajtů")
                                .arg(QString::fromUtf8(declared)),
                            1);
        } else {
            QStringDecoder probe(declared.constData());
            if (!probe.isValid())
                throw EXmlError(QStringLiteral("Neznámé kódování \"%1\"").arg(QString::fromUtf8(declared)), 1);
            e.FName = declared;
            e.BuildSingleByteTables();
        }
    }
    return e;
}

void TTextEncoding::BuildSingleByteTables()
{
    auto decode = std::make_shared<std::array<QByteArray, 256>>();
    for (int b = 0; b < 256; ++b) {
        QStringDecoder decoder(FName.constData());
        const char byte = static_cast<char>(b);
        const QString s = decoder.decode(QByteArrayView(&byte, 1));
        // A byte that stands for no single character (a lead byte, or ASCII
        // mapped elsewhere) means the encoding is not an 8-bit one.
        if (s.size() != 1 || (b < 0x80 && s[0].unicode() != b)) {
            FKind = TKind::MultiByte;
            return;
        }
        if (!decoder.hasError() && s[0] != QChar::ReplacementCharacter)
            (*decode)[b] = s.toUtf8();
    }
    auto encode = std::make_shared<std::vector<qint16>>(0x10000, qint16(-1));
    for (int b = 0; b < 256; ++b) {
        const QByteArray& utf8 = (*decode)[b];
        if (utf8.isEmpty())
            continue;
        size_t i = 0;
        const char32_t cp = NextCodePoint(reinterpret_cast<const unsigned char*>(utf8.constData()),
                                          static_cast<size_t>(utf8.size()), i);
        if (cp < 0x10000 && (*encode)[cp] < 0)
            (*encode)[cp] = static_cast<qint16>(b);
    }
    FKind = TKind::SingleByte;
    FDecodeTable = std::move(decode);
    FEncodeTable = std::move(encode);
}

TMallocBuffer TTextEncoding::DecodeToUtf8(TMallocBuffer data, size_t dataSize, size_t* size) const
{
    const char* src = data.get() + FBomLength;
    const size_t n = dataSize - std::min(FBomLength, dataSize);
    switch (FKind) {
    case TKind::Utf8: {
        const size_t valid = ValidUtf8Prefix(reinterpret_cast<const unsigned char*>(src), n);
        if (valid != n)
            throw EXmlError(EncodingError(), LineOfOffset(src, n, valid));
        if (FBomLength > 0)
            std::memmove(data.get(), src, n);
        *size = n;
        return data;
    }
    case TKind::SingleByte: {
        const auto& table = *FDecodeTable;
        const auto* s = reinterpret_cast<const unsigned char*>(src);
        size_t outSize = n;
        for (size_t i = AsciiRun(s, n); i < n; i += 1 + AsciiRun(s + i + 1, n - i - 1)) {
            const qsizetype len = table[s[i]].size();
            if (len == 0)
                throw EXmlError(EncodingError(), LineOfOffset(src, n, i));
            outSize += static_cast<size_t>(len) - 1;
        }
        TMallocBuffer out = AllocateBuffer(outSize);
        char* o = out.get();
        size_t i = 0;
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
        data.reset();
        *size = outSize;
        return out;
    }
    default:
        break;
    }
    // UTF-16/32 and multi-byte encodings: Qt's converters report invalid input.
    QStringDecoder decoder;
    switch (FKind) {
    case TKind::Utf16LE:
        decoder = QStringDecoder(QStringConverter::Utf16LE);
        break;
    case TKind::Utf16BE:
        decoder = QStringDecoder(QStringConverter::Utf16BE);
        break;
    case TKind::Utf32LE:
        decoder = QStringDecoder(QStringConverter::Utf32LE);
        break;
    case TKind::Utf32BE:
        decoder = QStringDecoder(QStringConverter::Utf32BE);
        break;
    default:
        decoder = QStringDecoder(FName.constData());
        break;
    }
    QString text = decoder.decode(QByteArrayView(src, static_cast<qsizetype>(n)));
    bool failed = decoder.hasError();
    data.reset();
    // Qt's UTF-16 decoder lets a lone surrogate through: no XML character.
    qsizetype lone = -1;
    for (qsizetype i = 0; i < text.size() && lone < 0; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            lone = i;
    }
    if (lone >= 0) {
        failed = true;
        text[lone] = QChar::ReplacementCharacter;
    }
    if (failed) {
        // The converter puts a replacement character where the input was bad.
        const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
        const qint64 line = bad >= 0 ? text.left(bad).count(u'\n') + 1 : 0;
        throw EXmlError(EncodingError(), line);
    }
    const QByteArray utf8 = text.toUtf8();
    text.clear();
    return CopyToBuffer(utf8, size);
}

bool TTextEncoding::CanEncode(const char* utf8, size_t size) const
{
    if (IsUnicode())
        return true;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    if (FKind == TKind::SingleByte) {
        const auto& table = *FEncodeTable;
        for (size_t i = 0; i < size;) {
            if (s[i] < 0x80) {
                ++i;
                continue;
            }
            const char32_t cp = NextCodePoint(s, size, i);
            if (cp >= 0x10000 || table[cp] < 0)
                return false;
        }
        return true;
    }
    QStringEncoder encoder(FName.constData());
    encoder.encode(QString::fromUtf8(utf8, static_cast<qsizetype>(size)));
    return !encoder.hasError();
}

QByteArray TTextEncoding::EncodeFromUtf8(const char* utf8, size_t size, bool* referenced) const
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    switch (FKind) {
    case TKind::Utf8:
        return QByteArray(utf8, static_cast<qsizetype>(size));
    case TKind::SingleByte: {
        const auto& table = *FEncodeTable;
        // One output byte per character, except for the rare references.
        QByteArray out(static_cast<qsizetype>(size) + 16, Qt::Uninitialized);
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
            if (cp < 0x10000 && table[cp] >= 0) {
                *o++ = static_cast<char>(table[cp]);
                continue;
            }
            if (referenced)
                *referenced = true;
            QByteArray reference;
            AppendReference(reference, cp);
            const qsizetype at = o - out.data();
            // Room for the reference and the rest, one byte per input byte.
            out.resize(at + reference.size() + static_cast<qsizetype>(size - i) + 16);
            o = out.data() + at;
            std::memcpy(o, reference.constData(), static_cast<size_t>(reference.size()));
            o += reference.size();
        }
        out.resize(o - out.data());
        return out;
    }
    default:
        break;
    }
    const QString text = QString::fromUtf8(utf8, static_cast<qsizetype>(size));
    switch (FKind) {
    case TKind::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case TKind::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE).encode(text);
    case TKind::Utf32LE:
        return QStringEncoder(QStringConverter::Utf32LE).encode(text);
    case TKind::Utf32BE:
        return QStringEncoder(QStringConverter::Utf32BE).encode(text);
    default:
        break;
    }
    // Multi-byte: whole runs at once, character by character only where a run fails.
    QStringEncoder encoder(FName.constData());
    QByteArray out = encoder.encode(text);
    if (!encoder.hasError())
        return out;
    out.clear();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        QStringEncoder one(FName.constData());
        const QByteArray bytes = one.encode(ch);
        if (one.hasError()) {
            AppendReference(out, ch.toUcs4().value(0));
            if (referenced)
                *referenced = true;
        } else
            out += bytes;
        i += len;
    }
    return out;
}

QByteArray TTextEncoding::Bom() const
{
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
        return QByteArray("\xFF\xFE\0\0", 4);
    case TKind::Utf32BE:
        return QByteArray("\0\0\xFE\xFF", 4);
    default:
        return {};
    }
}
