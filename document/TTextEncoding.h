#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A buffer from malloc, as pugixml takes over when parsing in place.
struct TMallocFree {
    void operator()(char* p) const;
};
using TMallocBuffer = std::unique_ptr<char, TMallocFree>;

/// The character encoding of a file: found from its byte-order mark or its XML
/// declaration, decoded into UTF-8 for the parser and encoded back on save.
/// UTF-8/16/32 are handled here; every other encoding goes through Qt's
/// converters, 8-bit ones through a table built once from them.
class TTextEncoding final {
public:
    enum class TKind { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, SingleByte, MultiByte };

    /// UTF-8 without a byte-order mark.
    TTextEncoding() = default;

    /// Finds the encoding of the file's first bytes; throws EXmlError for an
    /// encoding that no converter knows or a name that is not one.
    static TTextEncoding Detect(const char* data, size_t size);

    /// Throws EXmlError when the encoding named by the XML declaration (empty
    /// when none) contradicts the one the bytes were read in.
    void CheckDeclared(const QByteArray& declared) const;

    TKind Kind() const { return FKind; }
    bool HasBom() const { return FBomLength > 0; }
    size_t BomLength() const { return FBomLength; }
    /// The name as the declaration gives it (or the Unicode form found).
    QByteArray Name() const { return FName; }
    bool IsUnicode() const { return FKind != TKind::SingleByte && FKind != TKind::MultiByte; }

    /// Decodes the whole file (the byte-order mark skipped) into a UTF-8
    /// buffer followed by a NUL byte; *size receives its length without it.
    /// Throws EXmlError naming the line of the first invalid byte, and when the
    /// bytes contradict the encoding (UTF-8 text in a file declared 8-bit, a
    /// UTF-16 file cut in the middle of a character). The input is released as
    /// soon as it is not needed.
    TMallocBuffer DecodeToUtf8(TMallocBuffer data, size_t dataSize, size_t* size) const;

    /// For an 8-bit encoding: how many bytes of UTF-8 the byte stands for, and
    /// a few bytes decoded into UTF-8 (0 and nothing for bytes no character is).
    size_t Utf8Length(unsigned char byte) const { return static_cast<size_t>((*FDecodeTable)[byte].size()); }
    std::string DecodeSingleBytes(const char* data, size_t size) const;

    /// A decoder of the file's bytes into UTF-16 that keeps its state between
    /// chunks, for reading a file piece by piece; UTF-8 passes as it is.
    QStringDecoder MakeDecoder() const;

    /// True when the character can be written in this encoding as it is.
    bool CanEncode(char32_t c) const;
    /// True when every character of the UTF-8 text can be written as it is.
    bool CanEncode(const char* utf8, size_t size) const;

    /// Encodes a stream of UTF-8 text into this encoding (without a byte-order
    /// mark), chunk by chunk: a character split between chunks waits for the
    /// next, and a stateful encoding keeps its state. It fails, rather than
    /// writing what would not read back, when a character cannot be encoded or,
    /// for multi-byte encodings, when the bytes do not decode to the text.
    class TEncoder final {
    public:
        explicit TEncoder(const TTextEncoding& encoding);
        QByteArray Encode(const char* utf8, size_t size);
        /// The rest; call once after the last chunk.
        QByteArray Finish();
        bool Failed() const { return FFailed; }

    private:
        QByteArray EncodeComplete(const char* utf8, size_t size);

        const TTextEncoding& FEncoding;
        QByteArray FPending;
        std::optional<QStringEncoder> FEncoder;
        std::optional<QStringDecoder> FReadBack;
        QString FExpected;
        QString FRead;
        bool FFailed = false;
    };

    /// The byte-order mark of this encoding, empty for non-Unicode ones.
    QByteArray Bom() const;

private:
    void BuildSingleByteTables();

    TKind FKind = TKind::Utf8;
    size_t FBomLength = 0;
    QByteArray FName = "UTF-8";
    // Single-byte encodings: each byte's UTF-8 form (empty: invalid byte) and,
    // for the way back, the byte of each BMP code point (-1: not encodable).
    std::shared_ptr<const std::array<QByteArray, 256>> FDecodeTable;
    std::shared_ptr<const std::vector<qint16>> FEncodeTable;
};

/// 1-based line of a byte offset in a text (counting line feeds, and carriage
/// returns not followed by a line feed).
qint64 LineOfOffset(const char* data, size_t size, size_t offset);
