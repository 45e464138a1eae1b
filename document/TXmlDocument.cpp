/*
 * Loads an XML file into a pugixml tree and writes it back, keeping the file's own text wherever
 * it can. Loading reads the whole file and has TTextEncoding detect and decode it to UTF-8.
 * TXmlScanner judges the text, then the UTF-8 buffer is parsed in place, so element names point
 * into FText. SetAttribute, RemoveAttribute and AppendDocumentElement record each changed
 * element's start-tag offset or mark the layout lost. Saving first tries WriteKeepingLayout, which
 * copies the source text and rewrites only changed start tags; failing that, WriteTree writes the
 * whole tree in the learned indentation and line ends. Both write through TSink, which encodes
 * into the file's encoding.
 */
#include "document/TXmlDocument.h"

#include "document/EXmlError.h"
#include "document/SystemErrorText.h"
#include "document/TAtomicFile.h"
#include "document/TXmlScanner.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The scanner has judged the text: pugixml only builds the tree. Whitespace-only
// text between elements is not kept in the tree; the save takes it from the file.
constexpr unsigned ParseOptions = pugi::parse_pi | pugi::parse_comments | pugi::parse_cdata | pugi::parse_eol
    | pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_declaration | pugi::parse_doctype;

// 1 MiB: the unit in which text is handed to the encoder and in which WriteTree flushes its
// buffer.
constexpr size_t ChunkSize = 1 << 20;

QString ParseStatusText(pugi::xml_parse_status status)
{
    // Only two statuses get their own text. The scanner has already rejected text it judged
    // malformed, so all others share a general message.
    switch (status) {
    case pugi::status_out_of_memory:
        return QStringLiteral("nedostatek paměti");
    case pugi::status_no_document_element:
        return QStringLiteral("dokument nemá kořenový element");
    default:
        return QStringLiteral("chyba při čtení");
    }
}

// UTF-8 encoding by range. For example, U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c)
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

char32_t NextCodePoint(const unsigned char*& p)
{
    const unsigned char c = *p;
    if (c < 0x80) {
        ++p;
        return c;
    }
    // Reads one sequence of text taken to be valid UTF-8, as tree values are, and moves p past it;
    // no bound is checked.
    const int len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k)
        cp = (cp << 6) | (p[k] & 0x3F);
    p += len;
    return cp;
}

/// An attribute value of a well-formed file as the tree holds it: references
/// decoded, white space normalised as the parser does.
std::string AttributeValueOf(const char* raw, size_t size)
{
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const char c = raw[i];
        // Mirrors what the parse options do to attribute values, so the result can be compared
        // with the tree's value. CR LF, a lone CR, LF and tab each become one space.
        if (c == '\r') {
            out.push_back(' ');
            if (i + 1 < size && raw[i + 1] == '\n')
                ++i;
        } else if (c == '\n' || c == '\t') {
            out.push_back(' ');
        } else if (c == '&') {
            const char* semi = static_cast<const char*>(std::memchr(raw + i, ';', size - i));
            const std::string_view name(raw + i + 1, semi ? static_cast<size_t>(semi - raw - i - 1) : 0);
            // An "&" with no later ";", or with an empty name, is kept as it stands.
            if (!semi || name.empty()) {
                out.push_back(c);
                continue;
            }
            // Character references take decimal digits or lowercase "x" then hex digits. For
            // example, "&#x41;" gives 0x41, and "&#233;" gives U+00E9 as two UTF-8 bytes.
            if (name[0] == '#') {
                const bool hex = name.size() > 1 && name[1] == 'x';
                char32_t code = 0;
                for (const char d : name.substr(hex ? 2 : 1))
                    code = code * (hex ? 16 : 10)
                        + static_cast<char32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
                AppendUtf8(out, code);
            } else {
                // Any name other than lt, gt, amp and apos yields a double quote.
                out.push_back(name == "lt" ? '<' : name == "gt" ? '>' : name == "amp" ? '&' : name == "apos" ? '\'' : '"');
            }
            // Resumes at the ";", which the loop's increment then steps past.
            i = static_cast<size_t>(semi - raw);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

/// The writer's last guard: a character XML cannot hold is never written.
[[noreturn]] void RefuseCharacter(char32_t c)
{
    // Hex code padded to four digits; for example, 0x1 gives U+0001.
    throw EXmlError(QStringLiteral("Dokument obsahuje znak U+%1, který XML nedovoluje; soubor nebyl uložen")
                        .arg(QString::number(static_cast<uint>(c), 16).toUpper(), 4, QLatin1Char('0')));
}

/// Escapes a value for an attribute in quotes or for text (quote 0): markup
/// characters, the white space an attribute would lose, and characters the
/// encoding cannot hold as references.
void AppendEscaped(std::string& out, const char* value, char quote, const TTextEncoding& encoding)
{
    const auto* p = reinterpret_cast<const unsigned char*>(value);
    // Runs to the value's terminating NUL.
    while (*p) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += quote ? ">" : "&gt;"; // "]]>" must not stand in text
                break;
            case '"':
                out += quote == '"' ? "&quot;" : "\"";
                break;
            case '\'':
                out += quote == '\'' ? "&apos;" : "'";
                break;
            // In an attribute, tab and newline become references, since a reader turns literal
            // ones into spaces, as AttributeValueOf does. In text they stay as they are.
            case '\t':
                out += quote ? "&#9;" : "\t";
                break;
            case '\n':
                out += quote ? "&#10;" : "\n";
                break;
            // A CR is always written as a reference, since a literal one would be folded into a
            // line end on reading.
            case '\r':
                out += "&#13;";
                break;
            default:
                // Other control characters below 0x20 are not allowed in XML 1.0, even as
                // references, so they stop the save.
                if (c < 0x20)
                    RefuseCharacter(c);
                out.push_back(static_cast<char>(c));
            }
            continue;
        }
        const unsigned char* start = p;
        const char32_t cp = NextCodePoint(p);
        if (!TXmlScanner::IsXmlChar(cp))
            RefuseCharacter(cp);
        // A non-ASCII sequence is kept as UTF-8 when the file's encoding can hold it, and
        // otherwise becomes a decimal reference. For example, U+20AC is written as "&#8364;".
        if (encoding.CanEncode(cp))
            out.append(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
        else
            out += "&#" + std::to_string(static_cast<quint32>(cp)) + ';';
    }
}

} // namespace

/// Where the written text goes: encoded into the file's encoding, then to the
/// file or a byte array.
class TXmlDocument::TSink {
public:
    TSink(const TTextEncoding& encoding, std::function<void(const char*, size_t)> out)
        : FUtf8(encoding.Kind() == TTextEncoding::TKind::Utf8)
        , FEncoding(encoding)
        , FEncoder(encoding)
        , FOut(std::move(out))
    {
    }

    // For bytes already in the file's encoding, such as the mark or an 8-bit source copied as it
    // is; they skip the encoder.
    void Raw(const QByteArray& bytes) { FOut(bytes.constData(), static_cast<size_t>(bytes.size())); }

    void Put(const char* utf8, size_t size)
    {
        // At most ChunkSize bytes per call. The encoder holds back a character split at a chunk
        // border, so cutting inside a sequence is harmless.
        while (size > 0) {
            const size_t n = std::min(size, ChunkSize);
            if (FUtf8) {
                FOut(utf8, n);
            } else {
                const QByteArray bytes = FEncoder.Encode(utf8, n);
                FOut(bytes.constData(), static_cast<size_t>(bytes.size()));
            }
            utf8 += n;
            size -= n;
        }
    }
    void Put(const std::string& text) { Put(text.data(), text.size()); }

    // Called after the last Put. It writes whatever the encoder returns, then throws if any
    // character could not be encoded. UTF-8 output cannot fail here.
    void Finish()
    {
        if (FUtf8)
            return;
        const QByteArray rest = FEncoder.Finish();
        FOut(rest.constData(), static_cast<size_t>(rest.size()));
        if (FEncoder.Failed())
            throw EXmlError(QStringLiteral("Dokument obsahuje znak, který nelze v kódování \"%1\" zapsat; "
                                           "soubor nebyl uložen")
                                .arg(QString::fromLatin1(FEncoding.Name())));
    }

private:
    bool FUtf8;
    // Held by reference, so the TTextEncoding must outlive the sink.
    const TTextEncoding& FEncoding;
    TTextEncoding::TEncoder FEncoder;
    std::function<void(const char*, size_t)> FOut;
};

TXmlDocument::TXmlDocument() = default;

void TXmlDocument::Clear()
{
    // Back to the state of a new document: UTF-8, no source, LF line ends, no learned indentation.
    // Parse calls it on any failure, so no half-loaded state remains.
    FDom.reset();
    FEncoding = TTextEncoding();
    FText = nullptr;
    FTextSize = 0;
    FSourceData = QByteArray();
    FSourceFile.reset();
    FSourceFd.reset();
    FRewritten.clear();
    FChanged.clear();
    FLayoutLost = false;
    FLineEnd = "\n";
    FIndent.clear();
    FIndented = false;
    FLastSaveKeptLayout = true;
}

namespace {

/// Where the tag that starts at from ends: its ">" outside quoted values
/// (n when there is none).
size_t EndOfTag(const char* s, size_t from, size_t n)
{
    // Quotes are tracked so that a ">" inside a value, as in a="x>y", does not end the tag.
    char quote = 0;
    for (size_t i = from; i < n; ++i) {
        const char c = s[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return i;
    }
    return n;
}

} // namespace

void TXmlDocument::HoldSource(int fd, const TFileStamp& stamp)
{
    // The descriptor lives in a shared_ptr whose deleter closes it, so it is closed when the last
    // holder lets go.
    FSourceFd = std::shared_ptr<int>(new int(fd), [](int* p) {
        ::close(*p);
        delete p;
    });
    FSourceFile = stamp;
}

TXmlDocument::TDiskState TXmlDocument::DiskState() const
{
    // Compares a fresh stat of the path with the stamp taken at load or save: size, modification
    // time in nanoseconds, inode and device.
    if (!FSourceFile)
        return TDiskState::NoFile;
    const std::optional<TFileStamp> now = StampOf(FSourceFile->Path);
    if (!now)
        return TDiskState::Missing;
    return *now == *FSourceFile ? TDiskState::Unchanged : TDiskState::Changed;
}

void TXmlDocument::LearnLayout(const char* text, size_t size)
{
    // The document element's start tag, then the white space that begins the
    // line of its first child: the file's unit of indentation.
    size_t i = 0;
    // Skips the declaration, processing instructions, comments, DOCTYPE and end tags to reach the
    // first start tag.
    for (; i + 1 < size; ++i)
        if (text[i] == '<' && text[i + 1] != '?' && text[i + 1] != '!' && text[i + 1] != '/')
            break;
    i = EndOfTag(text, i, size);
    size_t j = i + 1;
    while (j < size && (text[j] == ' ' || text[j] == '\t'))
        ++j;
    // The indent is learned only when the root's ">" is followed by blanks, a line end, the new
    // line's blanks and then a child's start tag. For example, "<root>\r\n\t<a/>" gives FLineEnd
    // CRLF and FIndent one tab.
    if (j < size && (text[j] == '\r' || text[j] == '\n')) {
        FLineEnd = text[j] == '\r' && j + 1 < size && text[j + 1] == '\n' ? "\r\n" : "\n";
        j += FLineEnd.size();
        const size_t from = j;
        while (j < size && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        // An end tag there, as in an empty root, teaches no indent, but the line end found is
        // still kept.
        if (j + 1 < size && text[j] == '<' && text[j + 1] != '/') {
            FIndent.assign(text + from, j - from);
            FIndented = true;
        }
    }
}

TXmlDocument::TFileStamp TXmlDocument::StampOf(const QString& path, const struct stat& st)
{
    // Time in nanoseconds from st_mtim, so two writes within one second still give different
    // stamps.
    return TFileStamp{path, static_cast<qint64>(st.st_size),
                      static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      static_cast<quint64>(st.st_ino), static_cast<quint64>(st.st_dev)};
}

std::optional<TXmlDocument::TFileStamp> TXmlDocument::StampOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return StampOf(path, st);
}

void TXmlDocument::LoadFromFile(const QString& path, std::atomic<qint64>* bytesRead)
{
    Clear();
    // Checked before open, which would not by itself refuse a directory opened read-only.
    if (QFileInfo(path).isDir())
        throw EXmlError(QStringLiteral("\"%1\" je složka, ne soubor").arg(path));
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EXmlError(QStringLiteral("Soubor \"%1\" nelze otevřít: %2").arg(path, SystemErrorText(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw EXmlError(QStringLiteral("Soubor \"%1\" nelze přečíst: %2").arg(path, SystemErrorText(error)));
    }
    // Held open while the document lives: see HoldSource.
    const std::shared_ptr<int> held(new int(fd), [](int* p) {
        ::close(*p);
        delete p;
    });
    // fstat's size fixes how much is read. The extra byte allocated is for the NUL that
    // DecodeToUtf8 puts after UTF-8 text.
    const size_t size = static_cast<size_t>(st.st_size);
    TMallocBuffer raw(static_cast<char*>(std::malloc(size + 1)));
    if (!raw)
        throw EXmlError(QStringLiteral("Nedostatek paměti pro načtení souboru \"%1\"").arg(path));
    size_t got = 0;
    while (got < size) {
        // In pieces, so that a progress indicator can follow.
        const ssize_t n = ::read(fd, raw.get() + got, std::min<size_t>(size - got, 8u << 20));
        // A read interrupted by a signal is retried. A zero read before size bytes means the file
        // got shorter, and is reported as EIO.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            throw EXmlError(QStringLiteral("Soubor \"%1\" nelze přečíst: %2").arg(path, SystemErrorText(error)));
        }
        got += static_cast<size_t>(n);
        if (bytesRead)
            bytesRead->store(static_cast<qint64>(got), std::memory_order_relaxed);
    }
    // The descriptor and stamp are kept only once Parse succeeds; if it throws, held goes out of
    // scope and closes the file.
    Parse(std::move(raw), size);
    FSourceFd = held;
    FSourceFile = StampOf(path, st);
}

void TXmlDocument::LoadFromData(const QByteArray& data)
{
    Clear();
    // One byte more than the data, for the NUL DecodeToUtf8 writes after UTF-8 text.
    TMallocBuffer raw(static_cast<char*>(std::malloc(static_cast<size_t>(data.size()) + 1)));
    std::memcpy(raw.get(), data.constData(), static_cast<size_t>(data.size()));
    Parse(std::move(raw), static_cast<size_t>(data.size()));
    // A null array is stored as an empty non-null one, because WriteKeepingLayout takes a null
    // FSourceData to mean there is no source.
    FSourceData = data.isNull() ? QByteArray("") : data;
}

void TXmlDocument::Parse(TMallocBuffer raw, size_t rawSize)
{
    try {
        // Each step needs the one before: detect, decode to UTF-8, scan, check the declaration,
        // learn the layout, then build the tree.
        FEncoding = TTextEncoding::Detect(raw.get(), rawSize);
        size_t size = 0;
        TMallocBuffer text = FEncoding.DecodeToUtf8(std::move(raw), rawSize, &size);
        const TXmlScanner::TResult check = TXmlScanner::Check(text.get(), size);
        // Bytes that contradict the declaration come first: the rest was read
        // in the wrong encoding.
        if (check.Ok || check.HasDeclaration)
            FEncoding.CheckDeclared(check.DeclaredEncoding);
        if (!check.Ok)
            throw EXmlError(check.Reason, check.ErrorLine > 0 ? check.ErrorLine
                                : check.ErrorOffset == size_t(-1) ? 0
                                                                  : LineOfOffset(text.get(), size, check.ErrorOffset));
        // FText points into the buffer pugixml takes over below and keeps with the tree.
        FText = text.get();
        FTextSize = size;
        LearnLayout(FText, FTextSize);
        // The in-place parse leaves names inside this buffer, which is what lets MarkChanged find
        // an element's offset from its name pointer.
        const pugi::xml_parse_result result = FDom.load_buffer_inplace_own(text.release(), size, ParseOptions,
                                                                           pugi::encoding_utf8);
        if (!result)
            throw EXmlError(TXmlScanner::NotWellFormed(ParseStatusText(result.status)));
    } catch (...) {
        Clear();
        throw;
    }
}

void TXmlDocument::MarkChanged(const pugi::xml_node& element)
{
    // An element read from the text names its place there: "<" stands just
    // before its name, which the parser left where it was.
    const char* name = element.name();
    // A name inside FText is the parser's own; a name set later lives elsewhere, so the element
    // has no place in the text. For example, a name at FText + 41 records offset 40, the "<".
    if (FText && name > FText && name < FText + FTextSize)
        FChanged.emplace_back(static_cast<size_t>(name - FText - 1), element);
    else
        FLayoutLost = true;
}

void TXmlDocument::SetAttribute(pugi::xml_node element, const char* name, const QString& text)
{
    SetAttribute(element, element.attribute(name), name, text);
}

void TXmlDocument::SetAttribute(pugi::xml_node element, pugi::xml_attribute attribute, const char* name,
                                const QString& text)
{
    const QByteArray value = text.toUtf8();
    // The value is checked before any change, so a refused text leaves the tree untouched.
    if (!TXmlScanner::IsXmlText(value.constData(), static_cast<size_t>(value.size())))
        throw EXmlError(QStringLiteral("Text obsahuje znak, který XML nedovoluje"));
    // A missing attribute is appended, after the file's own, which stay first and in order as
    // WriteKeepingLayout expects.
    if (!attribute)
        attribute = element.append_attribute(name);
    attribute.set_value(value.constData());
    MarkChanged(element);
}

bool TXmlDocument::RemoveAttribute(pugi::xml_node element, const char* name)
{
    // When nothing was removed, nothing is marked and the layout stays as it was.
    if (!element.remove_attribute(name))
        return false;
    MarkChanged(element);
    return true;
}

pugi::xml_node TXmlDocument::AppendDocumentElement(const char* name)
{
    // A new top-level element has no place in the text, so the next save writes the whole tree.
    FLayoutLost = true;
    return FDom.append_child(name);
}

bool TXmlDocument::WriteKeepingLayout(TSink& sink, std::map<size_t, TRewritten>* rewritten) const
{
    if (FLayoutLost || !FText)
        return false;

    // The text later saves start from: the file as read or saved last, when
    // nothing else has written it since. Offsets of the tree are offsets in
    // its UTF-8; an 8-bit file is copied as its own bytes (one per character),
    // every other one through its UTF-8.
    const bool raw = FEncoding.Kind() == TTextEncoding::TKind::SingleByte;
    const char* s = nullptr;
    size_t n = 0;
    TMallocBuffer decoded;
    auto decode = [&](const char* bytes, size_t size) {
        // A copy with a byte to spare, since DecodeToUtf8 takes ownership of its input and writes
        // a NUL after UTF-8 text.
        TMallocBuffer copy(static_cast<char*>(std::malloc(size + 1)));
        std::memcpy(copy.get(), bytes, size);
        decoded = FEncoding.DecodeToUtf8(std::move(copy), size, &n);
        s = decoded.get();
    };
    std::unique_ptr<void, std::function<void(void*)>> mapping;
    if (FSourceFile) {
        // The file as read, through the descriptor held since: still there
        // when another program has put a new file in its place, but not when
        // it wrote into this one.
        struct stat st;
        // The fstat stamp must match the one kept: same size, time, inode and device as when the
        // file was read or saved.
        if (!FSourceFd || ::fstat(*FSourceFd, &st) != 0 || StampOf(FSourceFile->Path, st) != *FSourceFile)
            return false;
        const qint64 size = FSourceFile->Size;
        // Mapped, not copied: the tree already takes the memory there is.
        void* map = size > 0 ? ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, *FSourceFd, 0)
                             : MAP_FAILED;
        if (map == MAP_FAILED)
            return false;
        mapping = std::unique_ptr<void, std::function<void(void*)>>(
            map, [size](void* p) { ::munmap(p, static_cast<size_t>(size)); });
        const uchar* mapped = static_cast<const uchar*>(map);
        // UTF-8 and 8-bit files are used straight from the mapping, past any mark; other encodings
        // are decoded to UTF-8 first.
        if (FEncoding.Kind() == TTextEncoding::TKind::Utf8 || raw) {
            const size_t bom = FEncoding.BomLength();
            s = reinterpret_cast<const char*>(mapped) + bom;
            n = static_cast<size_t>(size) - bom;
        } else {
            decode(reinterpret_cast<const char*>(mapped), static_cast<size_t>(size));
        }
    } else if (!FSourceData.isNull()) {
        // An 8-bit source has no mark and is used as it is. Every other source, UTF-8 included,
        // goes through DecodeToUtf8, which also drops a mark.
        if (raw) {
            s = FSourceData.constData();
            n = static_cast<size_t>(FSourceData.size());
        } else {
            decode(FSourceData.constData(), static_cast<size_t>(FSourceData.size()));
        }
    } else {
        return false;
    }

    // The changed elements in the order of the text, each at its offset in
    // the source: after the start tags rewritten before it by earlier saves.
    std::vector<std::pair<size_t, pugi::xml_node>> changed = FChanged;
    // Sorted by offset and deduplicated, so an element changed several times is rewritten once.
    std::sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    changed.erase(std::unique(changed.begin(), changed.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  changed.end());
    std::vector<size_t> at(changed.size());
    {
        auto before = FRewritten.begin();
        qint64 shift = 0;
        // FRewritten is keyed by offsets in the text as first read, each with the tag's original
        // and current length. Adding up the differences of the tags before an element gives its
        // offset in the current source. For example, a tag at 100 that grew from 20 to 26 bytes
        // moves an element recorded at 300 to 306.
        for (size_t i = 0; i < changed.size(); ++i) {
            while (before != FRewritten.end() && before->first < changed[i].first) {
                shift += static_cast<qint64>(before->second.Length) - static_cast<qint64>(before->second.OriginalLength);
                ++before;
            }
            const qint64 offset = static_cast<qint64>(changed[i].first) + shift;
            // A negative offset means the records do not fit this source, so the tree is written
            // instead.
            if (offset < 0)
                return false;
            at[i] = static_cast<size_t>(offset);
        }
    }
    // In an 8-bit file the UTF-8 offsets become byte offsets, in one pass.
    std::vector<size_t> place = at;
    if (raw) {
        size_t utf8 = 0;
        size_t i = 0;
        for (size_t k = 0; k < place.size(); ++k) {
            // Sums the UTF-8 lengths of source bytes until each offset is reached. Overshooting,
            // which lands inside a character, means the offsets do not match this text.
            while (utf8 < at[k] && i < n)
                utf8 += FEncoding.Utf8Length(static_cast<unsigned char>(s[i++]));
            if (utf8 != at[k])
                return false;
            place[k] = i;
        }
    }

    // First every changed start tag is made anew, and each is checked to be
    // where the tree says it is; only then is anything written.
    struct TReplacement {
        size_t Begin;
        size_t End;
        std::string Text;
    };
    std::vector<TReplacement> replacements;
    replacements.reserve(changed.size());
    std::map<size_t, TRewritten> written = FRewritten;
    TXmlScanner::TStartTag tag;
    std::string bytes;
    for (size_t k = 0; k < changed.size(); ++k) {
        const pugi::xml_node& element = changed[k].second;
        // The start tag as UTF-8 text t, and where it stands in the source.
        const char* t = nullptr;
        size_t tn = 0;
        const size_t begin = place[k];
        size_t end = 0;
        if (raw) {
            // Up to the ">" outside quotes; markup is ASCII in an 8-bit file.
            const size_t e = EndOfTag(s, begin, n);
            if (e >= n)
                return false;
            end = e + 1;
            bytes = FEncoding.DecodeSingleBytes(s + begin, end - begin);
            t = bytes.data();
            tn = bytes.size();
            // The scanner's tag must end exactly where EndOfTag found its ">".
            if (!TXmlScanner::ReadStartTag(t, tn, 0, tag) || tag.End != tn)
                return false;
        } else {
            if (!TXmlScanner::ReadStartTag(s, n, begin, tag))
                return false;
            t = s + begin;
            tn = tag.End - begin;
            // Offsets of the tag relative to its "<".
            tag.NameEnd -= begin;
            tag.AttributesEnd -= begin;
            tag.End -= begin;
            for (TXmlScanner::TAttribute& a : tag.Attributes) {
                a.SpaceBegin -= begin;
                a.NameBegin -= begin;
                a.NameEnd -= begin;
                a.ValueBegin -= begin;
                a.ValueEnd -= begin;
            }
            end = begin + tn;
        }
        // The name after "<" must be the element's, otherwise the recorded offset points at some
        // other tag.
        if (std::string_view(t + 1, tag.NameEnd - 1) != element.name())
            return false;

        // The tree keeps the file's attributes in their order: changes only
        // remove some and append others. So the two lists are walked side by
        // side, in one pass however many attributes there are.
        std::string text(t, tag.NameEnd);
        pugi::xml_attribute attribute = element.first_attribute();
        for (const TXmlScanner::TAttribute& a : tag.Attributes) {
            // A file attribute that differs from the next tree attribute was removed. A matching
            // one is kept byte for byte when its value reads as the tree's; otherwise only its
            // value is re-escaped, inside the original quote.
            if (!attribute || std::string_view(t + a.NameBegin, a.NameEnd - a.NameBegin) != attribute.name())
                continue; // removed: with the white space before it
            const char* value = attribute.value();
            if (AttributeValueOf(t + a.ValueBegin, a.ValueEnd - a.ValueBegin) == value) {
                text.append(t + a.SpaceBegin, a.ValueEnd + 1 - a.SpaceBegin);
            } else {
                text.append(t + a.SpaceBegin, a.ValueBegin - a.SpaceBegin);
                AppendEscaped(text, value, a.Quote, FEncoding);
                text.push_back(a.Quote);
            }
            attribute = attribute.next_attribute();
        }
        // Attributes left over in the tree were appended after loading, and go at the end in
        // double quotes.
        for (; attribute; attribute = attribute.next_attribute()) {
            text += ' ';
            text += attribute.name();
            text += "=\"";
            AppendEscaped(text, attribute.value(), '"', FEncoding);
            text += '"';
        }
        // Keeps the text between the last attribute and the tag's end as written.
        text.append(t + tag.AttributesEnd, tag.End - tag.AttributesEnd);

        const auto old = FRewritten.find(changed[k].first);
        // Records the length the tag had when first read, so a tag rewritten again still maps back
        // to the original text. tn serves only on its first rewrite.
        written[changed[k].first] = {old != FRewritten.end() ? old->second.OriginalLength : tn, text.size()};
        replacements.push_back({begin, end, std::move(text)});
    }

    size_t position = 0;
    // 8-bit source bytes go out raw, already in the file's encoding; UTF-8 text goes through the
    // encoder.
    auto copy = [&](size_t from, size_t to) {
        if (raw)
            sink.Raw(QByteArray::fromRawData(s + from, static_cast<qsizetype>(to - from)));
        else
            sink.Put(s + from, to - from);
    };
    // Only now does anything reach the sink. An earlier false return leaves it holding just the
    // mark, and WriteTree writes the body.
    for (const TReplacement& r : replacements) {
        copy(position, r.Begin);
        sink.Put(r.Text);
        position = r.End;
    }
    copy(position, n);
    // The new records are handed out only on success; SaveToFile adopts them once the file is in
    // place.
    if (rewritten)
        *rewritten = std::move(written);
    return true;
}

void TXmlDocument::WriteTree(TSink& sink) const
{
    std::string out;
    auto flush = [&](bool always) {
        // The buffer goes to the sink once it reaches ChunkSize, and in full at the end.
        if (always || out.size() >= ChunkSize) {
            sink.Put(out);
            out.clear();
        }
    };
    auto open = [&](const pugi::xml_node& n) {
        switch (n.type()) {
        case pugi::node_element:
            out += '<';
            out += n.name();
            for (const pugi::xml_attribute a : n.attributes()) {
                out += ' ';
                out += a.name();
                out += "=\"";
                AppendEscaped(out, a.value(), '"', FEncoding);
                out += '"';
            }
            // An element without children closes itself at once; otherwise its end tag comes when
            // the walk climbs back to it.
            out += n.first_child() ? ">" : "/>";
            break;
        case pugi::node_pcdata:
            // With LF line ends the text goes as it is. With CRLF, each LF in the escaped text
            // gets a CR before it.
            if (FLineEnd.size() == 1) {
                AppendEscaped(out, n.value(), 0, FEncoding);
            } else {
                // The reader made its line ends "\n": they go back as the file had them.
                std::string text;
                AppendEscaped(text, n.value(), 0, FEncoding);
                for (const char c : text) {
                    if (c == '\n')
                        out += '\r';
                    out += c;
                }
            }
            break;
        case pugi::node_cdata:
            // CDATA, comments and processing instructions are written verbatim, without escaping.
            out += "<![CDATA[";
            out += n.value();
            out += "]]>";
            break;
        case pugi::node_comment:
            out += "<!--";
            out += n.value();
            out += "-->";
            break;
        case pugi::node_pi:
            out += "<?";
            out += n.name();
            if (*n.value()) {
                out += ' ';
                out += n.value();
            }
            out += "?>";
            break;
        case pugi::node_declaration:
            out += "<?xml";
            for (const pugi::xml_attribute a : n.attributes()) {
                out += ' ';
                out += a.name();
                out += "=\"";
                out += a.value();
                out += '"';
            }
            out += "?>";
            break;
        case pugi::node_doctype:
            out += "<!DOCTYPE ";
            out += n.value();
            out += '>';
            break;
        default:
            break;
        }
    };
    // In the file's own indentation and line ends, where an element holds
    // no text of its own (white space there would change that text).
    std::vector<char> indented;
    // Writes one FIndent per open element; the depth is the size of the indented stack.
    auto newLine = [&] {
        out += FLineEnd;
        for (size_t i = 0; i < indented.size(); ++i)
            out += FIndent;
    };
    // Iterative: a deeply nested file must not exhaust the stack.
    for (pugi::xml_node top = FDom.first_child(); top; top = top.next_sibling()) {
        pugi::xml_node n = top;
        for (;;) {
            open(n);
            flush(false);
            if (n.type() == pugi::node_element && n.first_child()) {
                bool indent = FIndented;
                // Children are indented only when none of them is text or CDATA. For example,
                // <a><b/><c/></a> is spread over lines, while <p>x<b/></p> stays on one.
                for (pugi::xml_node c = n.first_child(); c && indent; c = c.next_sibling())
                    indent = c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata;
                indented.push_back(indent);
                n = n.first_child();
                if (indent)
                    newLine();
                continue;
            }
            // Climbing back: each parent left behind gets its end tag, on a new line when its
            // children were indented.
            while (n != top && !n.next_sibling()) {
                n = n.parent();
                const bool indent = indented.back();
                indented.pop_back();
                if (indent)
                    newLine();
                out += "</";
                out += n.name();
                out += '>';
            }
            // Back at the top-level node, the walk goes on with the next top-level sibling.
            if (n == top)
                break;
            n = n.next_sibling();
            // Between siblings there is a new line when their parent indents.
            if (indented.back())
                newLine();
        }
        // Every top-level node ends its own line.
        out += FLineEnd;
    }
    flush(true);
}

bool TXmlDocument::Write(TSink& sink, std::map<size_t, TRewritten>* rewritten) const
{
    // The mark goes first as raw bytes. The body is either the source with its changed tags, or
    // the whole tree. sink.Finish throws if any character could not be encoded.
    sink.Raw(FEncoding.Bom());
    const bool layout = WriteKeepingLayout(sink, rewritten);
    if (!layout)
        WriteTree(sink);
    sink.Finish();
    return layout;
}

QByteArray TXmlDocument::SaveToData() const
{
    QByteArray data;
    TSink sink(FEncoding, [&data](const char* p, size_t n) { data.append(p, static_cast<qsizetype>(n)); });
    Write(sink, nullptr);
    return data;
}

void TXmlDocument::SaveToFile(const QString& path)
{
    try {
        // Nothing from this save is adopted until Commit has returned.
        TAtomicFile file(path);
        TSink sink(FEncoding, [&file](const char* p, size_t n) { file.Write(p, n); });
        std::map<size_t, TRewritten> rewritten;
        const bool layout = Write(sink, &rewritten);
        file.Commit();
        // Not in place before its group is: the next save starts where this one did.
        if (file.Deferred())
            return;
        // The file written is where the next save starts from.
        FChanged.clear();
        FRewritten = std::move(rewritten);
        FSourceData = QByteArray();
        FSourceFile.reset();
        FSourceFd.reset();
        FLastSaveKeptLayout = layout;
        // The target is reopened and stamped. If that fails there is no source, and later saves
        // write the whole tree.
        const int fd = ::open(QFile::encodeName(file.Target()).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0)
            HoldSource(fd, StampOf(file.Target(), st));
        else if (fd >= 0)
            ::close(fd);
        // After a save that wrote the whole tree, no recorded offsets match the file any more, so
        // later saves rewrite the tree too.
        if (!layout || !FSourceFile)
            FLayoutLost = true;
    } catch (const EXmlError& e) {
        // Any EXmlError, including an unencodable character reported by the sink, is thrown again
        // with the path.
        throw EXmlError(QStringLiteral("Soubor \"%1\" nelze uložit: %2").arg(path, e.Reason()));
    }
}
