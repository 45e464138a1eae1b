#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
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
    /// encoding that no converter knows.
    static TTextEncoding Detect(const char* data, size_t size);

    TKind Kind() const { return FKind; }
    bool HasBom() const { return FBomLength > 0; }
    size_t BomLength() const { return FBomLength; }
    /// The name as the declaration gives it (or the Unicode form found).
    QByteArray Name() const { return FName; }
    bool IsUnicode() const { return FKind != TKind::SingleByte && FKind != TKind::MultiByte; }

    /// Decodes the whole file (the byte-order mark skipped) into a UTF-8
    /// buffer; *size receives its length. Throws EXmlError naming the line of
    /// the first invalid byte. The input is released as soon as it is not needed.
    TMallocBuffer DecodeToUtf8(TMallocBuffer data, size_t dataSize, size_t* size) const;

    /// True when every character of the UTF-8 text can be written in this
    /// encoding as it is.
    bool CanEncode(const char* utf8, size_t size) const;

    /// Encodes UTF-8 text into this encoding (without a byte-order mark). In a
    /// non-Unicode encoding a character it cannot hold is written as a character
    /// reference: callers make sure that happens only in text and attribute
    /// values. *referenced tells whether any was written.
    QByteArray EncodeFromUtf8(const char* utf8, size_t size, bool* referenced = nullptr) const;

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
