#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <vector>

/// A strict well-formedness check of a whole XML 1.0 document (fifth edition)
/// held as UTF-8, and the reading of single start tags for the save. pugixml
/// builds the tree but forgives much that XML forbids; this scanner judges the
/// text first, in one linear pass, so that only well-formed documents open and
/// every fault is reported at its exact place. A DOCTYPE's internal subset is
/// delimited here and judged by libxml2.
class TXmlScanner final {
public:
    struct TResult {
        bool Ok = true;
        /// Byte offset of the fault in the text.
        size_t ErrorOffset = 0;
        /// The reason, in Czech, as the user sees it.
        QString Reason;
        /// A line found by libxml2 in the internal subset (0: use ErrorOffset).
        qint64 ErrorLine = 0;
        /// The encoding named by the XML declaration, empty when none.
        QByteArray DeclaredEncoding;
        bool HasDeclaration = false;
    };

    /// Checks the document. The text must be valid UTF-8 (the decoder saw to
    /// it) and followed by a NUL byte at text[size], which is not part of it.
    static TResult Check(const char* text, size_t size);

    /// One attribute of a start tag, as offsets into the text.
    struct TAttribute {
        size_t SpaceBegin = 0; ///< the white space before the name
        size_t NameBegin = 0;
        size_t NameEnd = 0;
        size_t ValueBegin = 0; ///< just after the opening quote
        size_t ValueEnd = 0; ///< at the closing quote
        char Quote = '"';
    };
    struct TStartTag {
        size_t NameEnd = 0;
        std::vector<TAttribute> Attributes;
        /// Just after the last attribute's closing quote (after the name when
        /// there is none): where new attributes go.
        size_t AttributesEnd = 0;
        /// Just after the closing ">".
        size_t End = 0;
    };
    /// Reads the start tag that begins with "<" at offset in a well-formed
    /// text; false when no start tag stands there.
    static bool ReadStartTag(const char* text, size_t size, size_t offset, TStartTag& tag);

    /// True when the code point may stand in an XML document.
    static bool IsXmlChar(char32_t c);
    /// True when the UTF-8 text holds only characters XML allows.
    static bool IsXmlText(const char* utf8, size_t size);

    /// "Soubor není správně utvořený XML dokument: " and the fault.
    static QString NotWellFormed(const QString& what);
};
