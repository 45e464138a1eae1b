#pragma once

#include "document/TTextEncoding.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <pugixml.hpp>
#include <vector>

struct stat;

/// The open Kalkula file as one DOM. Only well-formed XML 1.0 opens, in any
/// encoding; nothing is fetched or expanded from outside the file. A save
/// writes the file it was read from with only the changed attribute values
/// rewritten, so that its layout, line ends, comments and declaration stay
/// byte for byte; it is written in the same encoding, atomically, and every
/// failure leaves the old file whole. Load and save errors are EXmlError with
/// the reason and line.
class TXmlDocument final {
public:
    TXmlDocument();
    TXmlDocument(TXmlDocument&&) noexcept = default;
    TXmlDocument& operator=(TXmlDocument&&) noexcept = default;

    /// Replaces the document with the file's; on error the document is empty.
    /// bytesRead, when given, follows the reading (for a progress indicator on
    /// another thread). Touches nothing but this object: it may run on a
    /// thread of its own.
    void LoadFromFile(const QString& path, std::atomic<qint64>* bytesRead = nullptr);
    /// Replaces the document with the bytes of a file (for tools and tests).
    void LoadFromData(const QByteArray& data);

    /// Writes the whole document atomically: a failed save leaves the old
    /// file whole. The file written becomes the one later saves start from.
    /// The old bytes are kept from the file as read even when another program
    /// has replaced it meanwhile; when they cannot be had (the file was
    /// rewritten in place) the tree is written in the file's indentation and
    /// line ends, and LayoutKept() tells so afterwards.
    void SaveToFile(const QString& path);
    /// Whether the last save kept the layout of the file byte for byte.
    bool LayoutKept() const { return FLastSaveKeptLayout; }

    /// The state of the file the document was read from or saved to last.
    enum class TDiskState { NoFile, Unchanged, Changed, Missing };
    /// Whether another program has changed or removed that file since.
    TDiskState DiskState() const;
    /// The bytes a save would write.
    QByteArray SaveToData() const;

    void Clear();

    /// Sets an attribute, adding it at the end when absent. Throws EXmlError,
    /// and changes nothing, when the text holds a character XML cannot hold.
    void SetAttribute(pugi::xml_node element, const char* name, const QString& text);
    /// The same for an attribute of the element found already (null: it is
    /// added): many thousands of writes need not look each up by name again.
    void SetAttribute(pugi::xml_node element, pugi::xml_attribute attribute, const char* name, const QString& text);
    /// Removes an attribute; false when there was none.
    bool RemoveAttribute(pugi::xml_node element, const char* name);
    /// Appends the document element to a document that has none.
    pugi::xml_node AppendDocumentElement(const char* name);

    /// Read access to the tree. Changes go through the operations above, so
    /// that the save knows what to rewrite.
    const pugi::xml_document& Dom() const { return FDom; }
    /// The document element, or an empty node when there is none.
    pugi::xml_node DocumentElement() const { return FDom.document_element(); }
    const TTextEncoding& Encoding() const { return FEncoding; }

private:
    class TSink;
    /// A start tag rewritten in the file that later saves start from: its
    /// length there against its length in the text the tree was read from.
    struct TRewritten {
        size_t OriginalLength = 0;
        size_t Length = 0;
    };
    struct TFileStamp {
        QString Path;
        qint64 Size = 0;
        qint64 ModifiedNs = 0;
        quint64 Inode = 0;
        quint64 Device = 0;
        bool operator==(const TFileStamp&) const = default;
    };

    void Parse(TMallocBuffer utf8Raw, size_t rawSize);
    void MarkChanged(const pugi::xml_node& element);
    /// Writes the document; true when its layout was kept, and then the start
    /// tags written anew into rewritten. Throws EXmlError.
    bool Write(TSink& sink, std::map<size_t, TRewritten>* rewritten) const;
    bool WriteKeepingLayout(TSink& sink, std::map<size_t, TRewritten>* rewritten) const;
    void WriteTree(TSink& sink) const;
    static std::optional<TFileStamp> StampOf(const QString& path);
    static TFileStamp StampOf(const QString& path, const struct stat& st);
    /// Keeps the file open (its descriptor), so that its bytes can be had
    /// even after another program has put a new file in its place.
    void HoldSource(int fd, const TFileStamp& stamp);
    /// The indentation and line ends of the text, for a save that must write the tree.
    void LearnLayout(const char* text, size_t size);

    pugi::xml_document FDom;
    TTextEncoding FEncoding;
    // The text the tree was parsed from (owned by FDom): offsets into it
    // identify elements in the files the save starts from.
    const char* FText = nullptr;
    size_t FTextSize = 0;
    // Where the save starts from: the bytes given, or a file as it was read
    // or written last (unchanged since, by its stamp).
    QByteArray FSourceData;
    std::optional<TFileStamp> FSourceFile;
    std::shared_ptr<int> FSourceFd;
    // How the file as read was laid out: used when the tree must be written whole.
    std::string FLineEnd = "\n";
    std::string FIndent;
    bool FIndented = false;
    bool FLastSaveKeptLayout = true;
    std::map<size_t, TRewritten> FRewritten;
    // Elements changed since the last save, with the offset of their start
    // tag in the text the tree was read from.
    std::vector<std::pair<size_t, pugi::xml_node>> FChanged;
    // The tree changed in a way the source cannot show: it is written whole.
    bool FLayoutLost = false;
};
