#pragma once

#include "document/TTextEncoding.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <pugixml.hpp>

class QIODevice;

/// The open Kalkula file as one DOM. Loads any encoding and saves back in the
/// same one with the same declaration; never fetches or expands anything from
/// outside the file. Load and save errors are EXmlError with the reason and line.
class TXmlDocument final {
public:
    TXmlDocument();

    /// Replaces the document with the file's; on error the document is empty.
    void LoadFromFile(const QString& path);
    /// Replaces the document with the bytes of a file (for tools and tests).
    void LoadFromData(const QByteArray& data);

    /// Writes the whole document atomically: a failed save leaves the old file whole.
    void SaveToFile(const QString& path) const;
    /// The bytes a save would write.
    QByteArray SaveToData() const;

    void Clear();

    pugi::xml_document& Dom() { return FDom; }
    const pugi::xml_document& Dom() const { return FDom; }
    /// The document element, or an empty node when there is none.
    pugi::xml_node DocumentElement() const { return FDom.document_element(); }
    const TTextEncoding& Encoding() const { return FEncoding; }

private:
    void Parse(TMallocBuffer raw, size_t rawSize, const std::function<QByteArray()>& reread);
    void CheckAndUnescape(const char* buffer, size_t size, const std::function<qint64(size_t)>& lineOf);
    void Write(QIODevice& device) const;

    pugi::xml_document FDom;
    TTextEncoding FEncoding;
};
