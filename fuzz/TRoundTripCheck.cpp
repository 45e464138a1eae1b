// The checks behind the fuzz targets and tst_fuzzregressions; see the header.

#include "fuzz/TRoundTripCheck.h"

#include "common/EUpozorneniAbort.h"
#include "common/TDialogService.h"
#include "document/EXmlError.h"
#include "document/NumberText.h"
#include "document/TCastka.h"
#include "document/TRozsahCen.h"
#include "document/TKalkulaDokument.h"
#include "document/XmlNodeAccess.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

namespace RoundTrip {

// Builds a finding as "kind [where] | detail", for example "walk-throws [x] | y". The text before
// " | " is the signature that Signature gives back and that Report matches against the ignore and
// only lists. Callers therefore put nothing taken from the input into kind or where; they pass
// such text through Stable first. Any input-specific text goes into detail.
QString Finding(const QString& kind, const QString& where, const QString& detail)
{
    return kind + QStringLiteral(" [") + where + QStringLiteral("] | ") + detail;
}

// The text before the first " | ", or the whole finding if it holds none. For "walk-throws [x] |
// y" this gives "walk-throws [x]".
QString Signature(const QString& finding)
{
    return finding.section(QStringLiteral(" | "), 0, 0);
}

namespace {

/// Every message box becomes a line of the log, silently; installed for its lifetime.
class TLoggingDialogs final : public TDialogService {
public:
    // Installs this object as the dialog instance and keeps the one it replaced. Copying is
    // deleted because a copy would restore that instance a second time.
    explicit TLoggingDialogs(QStringList& log)
        : FLog(log)
    {
        FPrevious = SetInstance(this);
    }
    // Restores the replaced instance. When several of these are nested, they must be destroyed in
    // the reverse order of their creation.
    ~TLoggingDialogs() override { SetInstance(FPrevious); }
    TLoggingDialogs(const TLoggingDialogs&) = delete;
    TLoggingDialogs& operator=(const TLoggingDialogs&) = delete;

    // Always answers Ok, so any question asked during a load, walk or edit gets the same answer
    // and the run goes on without a person.
    TDialogResult MessageBox(const QString& caption, const QString& text, TIcon, TButtons) override
    {
        FLog << QStringLiteral("box %1: %2").arg(caption, text);
        return TDialogResult::Ok;
    }
    void ErrorWindow(const QString& message, const QString& details) override
    {
        FLog << QStringLiteral("error window: %1 / %2").arg(message, details);
    }
    // Both file questions return an empty name.
    QString AskOpenFileName(const QString&, const QString&) override { return {}; }
    QString AskSaveFileName(const QString&, const QString&, const QString&) override { return {}; }

private:
    // Belongs to the caller and must outlive this object. In CheckKalkula the log is declared
    // before the dialogs and the view, so it is destroyed after them.
    QStringList& FLog;
    TDialogService* FPrevious = nullptr;
};

/// What the walk shows in the window, as lines of the log.
class TLoggingView final : public TKalkulaView {
public:
    // Writes into the same log as TLoggingDialogs in CheckKalkula, so message boxes and window
    // updates appear in the order they happened.
    explicit TLoggingView(QStringList& log)
        : FLog(log)
    {
    }

    void SetStatusPanel(int panel, const QString& text) override
    {
        FLog << QStringLiteral("panel %1: %2").arg(panel).arg(text);
    }
    void FillKontakt(TKontaktKind kind, const QStringList& values, int nodeIndex) override
    {
        // The kind as its integer, the node index and the values joined by '|'.
        FLog << QStringLiteral("contact %1 node %2: %3").arg(int(kind)).arg(nodeIndex).arg(values.join(u'|'));
    }
    void SetPolozkaPopis(const QString& text) override { FLog << QStringLiteral("item memo: ") + text; }
    void SetVRNPopis(const QString& text) override { FLog << QStringLiteral("cost memo: ") + text; }

private:
    QStringList& FLog;
};

/// Control characters and backslashes as \xNN, so that a dump line is one line.
QString Escaped(const QString& text)
{
    // Each escaped character grows to four, so the reserved size is only a lower bound.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Works on UTF-16 units, so characters from 0x80 up pass unchanged. A newline becomes
        // "\x0a" and a backslash "\x5c". Because a backslash is escaped too, an escaped line
        // cannot be mistaken for one that already held "\x".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'\\')
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

/// The text without what varies from input to input (quoted values and
/// numbers), so that two inputs that break the same way give the same text.
QString Stable(const QString& text)
{
    QString out;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"') {
            if (!quoted)
                out += QStringLiteral("\"…\"");
            quoted = !quoted;
        } else if (!quoted && !c.isDigit()) {
            out += c;
        }
    }
    // Collapses the runs of spaces left where numbers were removed and trims both ends.
    return out.simplified();
}

/// A field value that tells a null from an empty text and keeps every bit of a number.
QString ValueText(const TRecordTable& table, int row, int field)
{
    // Null is tested before the type, so a null reads "null" while an empty text reads "" in
    // quotes.
    const QVariant value = table.Value(row, field);
    if (value.isNull())
        return QStringLiteral("null");
    switch (table.Fields()[static_cast<size_t>(field)].Type) {
    case TFieldType::Float:
        // Seventeen significant digits tell any two different doubles apart, so a change in the
        // last bit shows as a difference in the dump.
        return QString::number(value.toDouble(), 'g', 17);
    case TFieldType::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case TFieldType::Integer:
        return QString::number(value.toInt());
    default:
        // Every other type becomes quoted, escaped text.
        return u'"' + Escaped(value.toString()) + u'"';
    }
}

void DumpTable(const TRecordTable& table, QStringList& dump)
{
    // Written as "table NAME: …". Difference takes the name back from the second word minus its
    // colon, and FromTree searches for the tree's header by this form.
    dump << QStringLiteral("table %1: %2 records, current %3, %4 visible")
                .arg(table.Name())
                .arg(table.RecordCount())
                .arg(table.RecNo())
                .arg(table.VisibleCount());
    for (int row = 0; row < table.RecordCount(); ++row) {
        QStringList cells;
        for (int field = 0; field < static_cast<int>(table.Fields().size()); ++field)
            cells << table.Fields()[static_cast<size_t>(field)].Name + u'=' + ValueText(table, row, field);
        // A record line is two spaces, the row number, then ' ' for a shown record or '-' for a
        // hidden one, then name=value pairs. Difference recognises a record by the digit at the
        // third character.
        dump << QStringLiteral("  %1%2 %3").arg(row).arg(QChar(table.IsVisible(row) ? u' ' : u'-')).arg(cells.join(u' '));
    }
}

/// Moves the log into the dump.
void TakeLog(QStringList& log, QStringList& dump)
{
    // The "  > " prefix is how Difference tells a logged line from a dump line. Clearing the log
    // makes the next TakeLog take only newer lines.
    for (const QString& line : log)
        dump << QStringLiteral("  > ") + Escaped(line);
    log.clear();
}

/// The walk of an open document as the window does it, written down; an
/// exception thrown by the walk is an error of its own (*error).
QStringList Walk(TKalkulaDokument& dokument, QStringList& log, TCounts* counts, QString* error)
{
    // counts and error are dereferenced without a check, so both must be non-null. The dump starts
    // with what the load logged, because the caller has not emptied the log since the load.
    QStringList dump;
    dump << QStringLiteral("load");
    TakeLog(log, dump);
    TRecordTable& tree = dokument.Tree();
    DumpTable(tree, dump);
    // The Node field of each tree record holds the index that NodeList().GetNode resolves to an
    // element.
    const int nodeField = tree.FieldIndex(u"Node");
    for (int row = 0; row < tree.RecordCount(); ++row) {
        dump << QStringLiteral("focus tree row %1").arg(row);
        tree.MoveTo(row);
        try {
            // The lookup sits inside the try, so a throw while resolving the node also counts as a
            // walk exception.
            const pugi::xml_node element = dokument.NodeList().GetNode(tree.Value(row, nodeField).toInt());
            if (NameIs(element, "SOUPIS")) {
                ++counts->Bills;
                // A bill: its costs are loaded, then each cost is focused in turn and what it
                // showed is logged.
                dokument.NactiNaklady(element);
                TakeLog(log, dump);
                TRecordTable& costs = dokument.VRN();
                DumpTable(costs, dump);
                for (int cost = 0; cost < costs.RecordCount(); ++cost) {
                    dump << QStringLiteral("focus cost %1").arg(cost);
                    costs.MoveTo(cost);
                    dokument.NactiPopisNakladu();
                    TakeLog(log, dump);
                }
            } else if (NameIs(element, "DIL")) {
                ++counts->Parts;
                // A part: its items and its classification are dumped, then each item is focused,
                // followed by its VV table.
                dokument.NactiDil(element);
                TakeLog(log, dump);
                TRecordTable& items = dokument.Pol();
                DumpTable(items, dump);
                DumpTable(dokument.Zatrideni(), dump);
                for (int item = 0; item < items.RecordCount(); ++item) {
                    ++counts->Items;
                    dump << QStringLiteral("focus item %1").arg(item);
                    items.MoveTo(item);
                    dokument.NactiPolozku();
                    TakeLog(log, dump);
                    DumpTable(dokument.VV(), dump);
                    // The classification rows do not change, only which are shown.
                    dump << QStringLiteral("  classification chain [%1], %2 visible")
                                .arg(Escaped(dokument.ZatrideniFilter().join(u'|')))
                                .arg(dokument.Zatrideni().VisibleCount());
                }
            } else {
                // Any other element: only what focusing the row logged goes into the dump.
                TakeLog(log, dump);
            }
        } catch (const std::exception& e) {
            // Only the first exception becomes the error, but the walk goes on over the remaining
            // rows, each throw adding its own line to the dump. The signature uses Stable(what),
            // so the same message with different numbers gives the same signature.
            if (error->isEmpty())
                *error = Finding(QStringLiteral("walk-throws"), Stable(QString::fromUtf8(e.what())),
                                 QStringLiteral("focusing tree row %1 threw: %2").arg(row).arg(QString::fromUtf8(e.what())));
            dump << QStringLiteral("exception: ") + QString::fromUtf8(e.what());
        }
    }
    return dump;
}

/// Where two dumps first differ: Where names the place (the table and field,
/// or what was shown) without anything taken from the input; Detail has the lines.
struct TDifference {
    // Empty when the dumps agree; callers test only this field.
    QString Where;
    QString Detail;
};

// Compares line by line up to the length of the shorter dump and reports the first pair that
// differs, then falls back to a length mismatch.
TDifference Difference(const QStringList& before, const QStringList& after)
{
    // Lines longer than 300 characters are cut to 300 characters plus "...", to keep a finding
    // readable.
    auto cut = [](const QString& line) { return line.size() > 300 ? line.left(300) + QStringLiteral("...") : line; };
    const qsizetype n = std::min(before.size(), after.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString& a = before[i];
        const QString& b = after[i];
        if (a == b)
            continue;
        QString where;
        // A logged line, for example "  > panel 2: text", gives "shown panel": the text before its
        // first colon, with the digit removed.
        if (a.startsWith(QStringLiteral("  > "))) {
            where = QStringLiteral("shown ") + Stable(a.mid(4).section(u':', 0, 0));
        } else if (a.size() > 2 && a[2].isDigit()) {
            // A record: its table from the header above, its field from the first difference.
            QString table;
            // Searches upward from the differing line to the nearest "table " header. For "table
            // vtPol: 3 records…" the second word minus its colon gives vtPol.
            for (qsizetype j = i; j >= 0 && table.isEmpty(); --j)
                if (before[j].startsWith(QStringLiteral("table ")))
                    table = before[j].section(u' ', 1, 1).chopped(1);
            // at is the length of the common prefix. The field is the last " Name=" that starts
            // before that point. Example: "  0  A=1 B=2" against "  0  A=1 B=3" gives field B, so
            // Where is "vtPol.B". A difference only in the shown or hidden mark matches no field
            // and leaves "vtPol.".
            qsizetype at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at])
                ++at;
            static const QRegularExpression fieldName(QStringLiteral(" ([A-Za-z]+)="));
            QString field;
            for (const QRegularExpressionMatch& m : fieldName.globalMatch(a.left(at)))
                field = m.captured(1);
            where = table + u'.' + field;
        } else {
            // A header: its words before any value.
            qsizetype end = 0;
            // A header is cut at the first ':', '[' or '"'. For example, "focus tree row 3" is
            // kept whole and Stable turns it into "focus tree row".
            while (end < a.size() && a[end] != u':' && a[end] != u'[' && a[end] != u'"')
                ++end;
            where = Stable(a.left(end));
        }
        // An empty Where would read as no difference to the caller, so it is replaced with "?".
        if (where.isEmpty())
            where = QStringLiteral("?");
        return {where, QStringLiteral("line %1: before \"%2\", after \"%3\"").arg(i + 1).arg(cut(a), cut(b))};
    }
    // One dump is a prefix of the other. n is the shorter size, so index n exists in whichever
    // dump is longer, and that line is quoted as the first extra one.
    if (before.size() != after.size())
        return {QStringLiteral("length"), QStringLiteral("%1 lines before, %2 after; first extra line \"%3\"")
                                              .arg(before.size())
                                              .arg(after.size())
                                              .arg(cut(before.size() > n ? before[n] : after[n]))};
    return {};
}

/// The dump without what the load showed: from the tree table on.
QStringList FromTree(const QStringList& dump)
{
    // The first line of the tree's table header and everything after it. Without such a line the
    // whole dump is returned.
    for (qsizetype i = 0; i < dump.size(); ++i)
        if (dump[i].startsWith(QStringLiteral("table vtTree:")))
            return dump.mid(i);
    return dump;
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate makes a shorter save fully replace a longer file at the same path. Returns false
    // when the file does not open or the write comes up short.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// 64-bit FNV-1a of the input: the edits depend on the input only.
quint64 Hash(const QByteArray& bytes)
{
    // Uses the standard FNV-1a 64-bit offset basis and prime. The same input always gives the same
    // hash and therefore the same prices and names, so a finding reproduces from the saved input
    // alone.
    quint64 h = 1469598103934665603ULL;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

/// A unit price as a user types it: whole crowns with hellers, sometimes a
/// third of one (all fifteen digits), sometimes a credit.
double UnitPrice(quint64 hash, int k)
{
    // k is mixed in times a fixed constant, so each item of one input draws its own value.
    const quint64 h = hash + static_cast<quint64>(k) * 0x9E3779B97F4A7C15ULL;
    // The cents range over 0 to 99,999,999. With cents 100 the result is: h%5 == 0 gives 0.333… (a
    // third), h%5 == 1 gives -1 (a credit), and any other remainder gives 1.
    const double cents = static_cast<double>((h >> 8) % 100000000ULL);
    switch (h % 5) {
    case 0:
        return cents / 300.0;
    case 1:
        return -cents / 100.0;
    default:
        return cents / 100.0;
    }
}

/// A trade name as a user types or pastes it: no control characters.
QString TradeName(const QByteArray& input, quint64 hash, int k)
{
    static const QStringList names{
        QStringLiteral("Cihla plná CP 290×140×65 mm – „P15“"),
        QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy"),
        QStringLiteral("<Tvárnice> & \"spol.\" 'Porotherm' ]]> --"),
        QStringLiteral("€ 漢字 😀 ﬁ ẞ"),
        QString(),
        QStringLiteral("  mezery  kolem  "),
        QStringLiteral("😀").repeated(301),
    };
    // There are eight choices: seven fixed names (the fifth one empty) and, for the last one, a
    // name taken from the input. Each next k moves the choice by one, so consecutive items cycle
    // through all eight.
    const quint64 choice = (hash + static_cast<quint64>(k)) % static_cast<quint64>(names.size() + 1);
    if (choice < static_cast<quint64>(names.size()))
        return names[static_cast<qsizetype>(choice)];
    // From the input itself: its first characters that a text field takes.
    const QString text = QString::fromUtf8(input.left(64));
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is kept only when both halves are present. Lone surrogates, control
        // characters, DEL, U+FFFE and U+FFFF are dropped. The result may be empty.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            name += c;
            name += text[++i];
        } else if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !c.isSurrogate() && c.unicode() < 0xFFFE) {
            name += c;
        }
    }
    return name;
}

/// The first text of the document (a name or a value) that holds U+FFFD, or
/// empty: where a decoder put it in place of bytes it could not read.
QString ReplacementIn(const pugi::xml_document& dom)
{
    // U+FFFD is searched for as its three UTF-8 bytes in the names and values that pugixml
    // returns.
    auto holds = [](const char* text) { return std::strstr(text, "\xEF\xBF\xBD") != nullptr; };
    // Visits in document order without recursion: it goes down to the first child when there is
    // one, otherwise climbs until a node has a next sibling. Climbing past the top reaches the
    // document node, which has no sibling and no parent, and that ends the loop. The document node
    // itself is never tested.
    for (pugi::xml_node n = dom.first_child(); n;) {
        if (holds(n.name()) || holds(n.value()))
            return QString::fromUtf8(n.name()) + u' ' + QString::fromUtf8(n.value());
        for (const pugi::xml_attribute a : n.attributes())
            if (holds(a.name()) || holds(a.value()))
                return QString::fromUtf8(a.name()) + u'=' + QString::fromUtf8(a.value());
        // Next in document order, without recursion.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return {};
}

/// Whether the input may itself write U+FFFD: as UTF-8, UTF-16 or UTF-32, as a
/// character reference, or in an encoding that can hold any character.
bool MayWriteReplacement(const QByteArray& input, const QByteArray& encoding)
{
    // Broad by design: the UTF-8 bytes, either UTF-16 byte order, "fffd" in any case (as in a hex
    // character reference) or "65533" anywhere, or an encoding named like GB18030 or UTF-7. Any
    // one of these means the U+FFFD may have been written on purpose, so no finding is made.
    const QByteArray lower = input.toLower();
    const QByteArray name = encoding.toUpper();
    return input.contains("\xEF\xBF\xBD") || input.contains("\xFD\xFF") || input.contains("\xFF\xFD")
        || lower.contains("fffd") || lower.contains("65533") || name.contains("18030") || name.contains("UTF-7")
        || name.contains("UTF7");
}

/// The document saved as bytes, opened again from the same path into `into`;
/// empty when it opened, else the reason (*line: its line).
QString Reopen(TKalkulaDokument& into, const QByteArray& bytes, const QString& path, qint64* line)
{
    *line = 0;
    if (!WriteBytes(path, bytes))
        return QStringLiteral("cannot write %1").arg(path);
    try {
        // Only EXmlError is turned into a reason; any other exception leaves this function.
        into.OtevriSoubor(path);
    } catch (const EXmlError& e) {
        *line = e.Line();
        return e.Reason();
    }
    return {};
}

/// Empty when the number's text is read back and written again the same.
QString CheckNumber(double value)
{
    // Infinities and NaN have no text form to check.
    if (!std::isfinite(value))
        return {};
    // Three checks, in order: the text is read back at all (NaN marks a failure), writing the read
    // value gives the same text again, and the read value lies close to the original.
    const QString text = CisloNaText(value);
    const double read = TextNaCislo(text, std::numeric_limits<double>::quiet_NaN());
    const QString shown = QString::number(value, 'g', 17);
    if (std::isnan(read))
        return Finding(QStringLiteral("number-unread"), value < 0 ? QStringLiteral("negative") : QStringLiteral("positive"),
                       QStringLiteral("CisloNaText(%1) = \"%2\" is not read back").arg(shown, text));
    const QString again = CisloNaText(read);
    if (again != text)
        return Finding(QStringLiteral("number-unstable"), QString(),
                       QStringLiteral("CisloNaText(%1) = \"%2\" reads back as %3, written again \"%4\"")
                           .arg(shown, text, QString::number(read, 'g', 17), again));
    // Fifteen significant digits: within a few parts in 10^15 (subnormals: their own step).
    if (std::fabs(read - value) > 1e-14 * std::fabs(value) + std::numeric_limits<double>::denorm_min())
        return Finding(QStringLiteral("number-inexact"), QString(),
                       QStringLiteral("CisloNaText(%1) = \"%2\" reads back as %3").arg(shown, text, QString::number(read, 'g', 17)));
    return {};
}

} // namespace

// Each step needs the one before it: write the input to soubor.Kalkula, load it, check for U+FFFD,
// walk, save, reopen and compare, then edit, save, reopen and compare again. The first problem
// found becomes result.Error and ends the check. A load or first save that is refused is not a
// finding.
TKalkulaResult CheckKalkula(const QByteArray& input, const QString& dir)
{
    TKalkulaResult result;
    QStringList log;
    TLoggingDialogs dialogs(log);
    TLoggingView view(log);
    const QString path = QDir(dir).filePath(QStringLiteral("soubor.Kalkula"));
    if (!WriteBytes(path, input)) {
        result.Error = Finding(QStringLiteral("setup"), QStringLiteral("write"), QStringLiteral("cannot write %1").arg(path));
        return result;
    }

    // The view is declared before the document, so it outlives every document that points to it.
    TKalkulaDokument dokument(&view);
    try {
        dokument.OtevriSoubor(path);
    } catch (const EXmlError&) {
        // Loaded stays false.
        return result; // refused: nothing to check
    }
    result.Loaded = true;
    // An invalid byte is refused, not read as U+FFFD.
    const QString replaced = ReplacementIn(dokument.Document().Dom());
    if (!replaced.isEmpty() && !MayWriteReplacement(input, dokument.Document().Encoding().Name())) {
        const QString encoding = QString::fromLatin1(dokument.Document().Encoding().Name());
        result.Error = Finding(QStringLiteral("invalid-byte-read"), encoding.toUpper(),
                               QStringLiteral("a byte that is not %1 was read as U+FFFD: %2").arg(encoding, Escaped(replaced.left(200))));
        return result;
    }
    // This dump is the reference for the reopened file. It includes the load lines, which step 1
    // compares as well.
    const QStringList walked = Walk(dokument, log, &result.Counts, &result.Error);
    if (!result.Error.isEmpty())
        return result;

    QByteArray saved;
    try {
        // Saved stays false if this throws.
        saved = dokument.Document().SaveToData();
    } catch (const EXmlError&) {
        return result; // a save may refuse
    }
    result.Saved = true;

    // 1. The saved file opens again and reads the same.
    {
        // A second document shares the view and the log, so its load messages enter the same log
        // and its walk starts with them, like the first dump.
        TKalkulaDokument reopened(&view);
        qint64 line = 0;
        const QString failure = Reopen(reopened, saved, path, &line);
        if (!failure.isEmpty()) {
            result.Error = Finding(QStringLiteral("reopen-fails"), Stable(failure),
                                   QStringLiteral("the saved file does not open: %1 (line %2 of the saved file)").arg(failure).arg(line));
            return result;
        }
        TCounts counts;
        // Counts of its own, so result.Counts describe only the first walk.
        const QStringList again = Walk(reopened, log, &counts, &result.Error);
        if (!result.Error.isEmpty())
            return result;
        const TDifference difference = Difference(walked, again);
        if (!difference.Where.isEmpty()) {
            result.Error = Finding(QStringLiteral("walk-differs"), difference.Where,
                                   QStringLiteral("the saved file reads differently, ") + difference.Detail);
            return result;
        }
    }

    // 2. Edits: a unit price and a trade name into every item.
    struct TEdit {
        // Which part and which item were edited. The three texts are what that record held after
        // the edit, written in the form CisloNaText gives.
        int TreeRow;
        int Record;
        QString JCena;
        QString Cena;
        QString ObchNazev;
    };
    std::vector<TEdit> edits;
    const quint64 hash = Hash(input);
    TRecordTable& tree = dokument.Tree();
    const int nodeField = tree.FieldIndex(u"Node");
    for (int row = 0; row < tree.RecordCount(); ++row) {
        // Only parts have items. Each part is focused and loaded so that Pol holds its records.
        const pugi::xml_node element = dokument.NodeList().GetNode(tree.Value(row, nodeField).toInt());
        if (!NameIs(element, "DIL"))
            continue;
        tree.MoveTo(row);
        dokument.NactiDil(element);
        TRecordTable& items = dokument.Pol();
        const int jcenaField = items.FieldIndex(u"JCena");
        const int cenaField = items.FieldIndex(u"Cena");
        const int nameField = items.FieldIndex(u"ObchNazev");
        for (int record = 0; record < items.RecordCount(); ++record) {
            // k counts items across the whole document, not within one part.
            const int k = static_cast<int>(edits.size());
            const double price = UnitPrice(hash, k);
            const QString name = TradeName(input, hash, k);
            auto refused = [&](const QString& where, const QString& what) {
                result.Error = Finding(QStringLiteral("edit-refused"), where,
                                       QStringLiteral("tree row %1, item %2: %3").arg(row).arg(record).arg(what));
            };
            try {
                if (!dokument.ZapisJCenu(record, price)) {
                    refused(QStringLiteral("JCena"), QStringLiteral("not written"));
                    return result;
                }
                // The record follows the written value (or already held it).
                if (items.Value(record, jcenaField).toDouble() != price) {
                    refused(QStringLiteral("JCena record"), QStringLiteral("the record holds %1 after writing %2")
                                                                .arg(ValueText(items, record, jcenaField), CisloNaText(price)));
                    return result;
                }
            } catch (const EUpozorneniAbort& e) {
                // Refused visibly, nothing written: only a price outside the
                // range of prices, itself or times the item's quantity.
                const pugi::xml_node item = dokument.NodeList().At(items.Value(record, items.NodeField()).toInt());
                // pugixml returns empty text for a missing attribute, so a missing quantity is
                // passed as length 0.
                const char* mnozstvi = item.attribute("Mnozstvi").value();
                TCastka cena;
                QString duvod;
                // If the range check accepts this price with this quantity, the refusal was not
                // expected and is a finding. If the range check rejects it, the loop goes on to
                // the name.
                if (TRozsahCen::CenaPolozky(price, mnozstvi, std::strlen(mnozstvi), &cena, &duvod)) {
                    refused(QStringLiteral("JCena notice"), e.Message());
                    return result;
                }
            } catch (const std::exception& e) {
                refused(Stable(QString::fromUtf8(e.what())), QString::fromUtf8(e.what()));
                return result;
            }
            try {
                if (!dokument.ZapisObchNazev(record, name)) {
                    refused(QStringLiteral("ObchNazev"), QStringLiteral("not written"));
                    return result;
                }
                // The record is compared with CutToCodePoints(name, 300) rather than with the name
                // as typed.
                if (items.Value(record, nameField).toString() != CutToCodePoints(name, 300)) {
                    refused(QStringLiteral("ObchNazev record"), QStringLiteral("the record holds %1 after writing \"%2\"")
                                                                    .arg(ValueText(items, record, nameField), Escaped(name)));
                    return result;
                }
            } catch (const std::exception& e) {
                refused(Stable(QString::fromUtf8(e.what())), QString::fromUtf8(e.what()));
                return result;
            }
            // What the file must hold now: what the record holds.
            edits.push_back({row, record, CisloNaText(items.Value(record, jcenaField).toDouble()),
                             CisloNaText(items.Value(record, cenaField).toDouble()), items.Value(record, nameField).toString()});
        }
    }
    // Without any items nothing was edited, so there is no second save.
    if (edits.empty())
        return result;
    // Back to the state after a load, which the walk of the reopened file starts from:
    // the node list without the entries that focusing added, the tree on its first row.
    dokument.NodeList().DeleteByName("POLOZKA");
    dokument.NodeList().DeleteByName("ON");
    tree.First();
    // Clears what the edits logged, so the walk of the edited document starts clean.
    log.clear();
    TCounts counts;
    const QStringList edited = Walk(dokument, log, &counts, &result.Error);
    if (!result.Error.isEmpty())
        return result;
    try {
        // The unedited document saved, so a refusal now is a finding.
        saved = dokument.Document().SaveToData();
    } catch (const EXmlError& e) {
        result.Error = Finding(QStringLiteral("edit-save-refused"), Stable(e.Reason()),
                               QStringLiteral("the edited document does not save although the unedited one did: ") + e.Message());
        return result;
    }
    TKalkulaDokument reopened(&view);
    qint64 line = 0;
    // Writes over the same path again.
    const QString failure = Reopen(reopened, saved, path, &line);
    if (!failure.isEmpty()) {
        result.Error = Finding(QStringLiteral("edit-reopen-fails"), Stable(failure),
                               QStringLiteral("the edited and saved file does not open: %1 (line %2 of the saved file)")
                                   .arg(failure)
                                   .arg(line));
        return result;
    }
    const QStringList again = Walk(reopened, log, &counts, &result.Error);
    if (!result.Error.isEmpty())
        return result;
    // The edited document was not loaded again: what its load showed is left out.
    const TDifference difference = Difference(FromTree(edited), FromTree(again));
    if (!difference.Where.isEmpty()) {
        result.Error = Finding(QStringLiteral("edit-walk-differs"), difference.Where,
                               QStringLiteral("the edited and saved file reads differently, ") + difference.Detail);
        return result;
    }
    // Edits are stored in tree-row order, so each part is loaded once and Pol then holds that
    // part's records for every edit in it.
    TRecordTable& treeAgain = reopened.Tree();
    TRecordTable& items = reopened.Pol();
    int focusedRow = -1;
    for (const TEdit& edit : edits) {
        if (edit.TreeRow != focusedRow) {
            focusedRow = edit.TreeRow;
            reopened.NactiDil(reopened.NodeList().GetNode(treeAgain.Value(focusedRow, nodeField).toInt()));
        }
        // Compared as CisloNaText texts, so only a change that shows in the written form counts as
        // lost.
        const QString jcena = CisloNaText(items.Value(edit.Record, items.FieldIndex(u"JCena")).toDouble());
        const QString cena = CisloNaText(items.Value(edit.Record, items.FieldIndex(u"Cena")).toDouble());
        const QString obchNazev = items.Value(edit.Record, items.FieldIndex(u"ObchNazev")).toString();
        QStringList lost;
        if (jcena != edit.JCena)
            lost << QStringLiteral("JCena");
        if (cena != edit.Cena)
            lost << QStringLiteral("Cena");
        if (obchNazev != edit.ObchNazev)
            lost << QStringLiteral("ObchNazev");
        if (!lost.isEmpty()) {
            // Where lists the lost fields in a fixed order, for example "JCena Cena".
            result.Error = Finding(QStringLiteral("edit-lost"), lost.join(u' '),
                                   QStringLiteral("tree row %1, item %2 wrote JCena %3, Cena %4, ObchNazev \"%5\"; "
                                                  "read back %6, %7, \"%8\"")
                                       .arg(edit.TreeRow)
                                       .arg(edit.Record)
                                       .arg(edit.JCena, edit.Cena, Escaped(edit.ObchNazev), jcena, cena, Escaped(obchNazev)));
            return result;
        }
    }
    return result;
}

QString CheckNumberInput(const QByteArray& input)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first eight bytes are read as a double in host byte order and checked first, so a
    // failure there returns before the text is checked.
    if (input.size() >= static_cast<qsizetype>(sizeof(double))) {
        double value;
        std::memcpy(&value, input.constData(), sizeof value);
        const QString error = CheckNumber(value);
        if (!error.isEmpty())
            return error;
    }
    const double read = TextNaCislo(input.constData(), static_cast<size_t>(input.size()), nan);
    bool ascii = true;
    for (const char c : input)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    const double readText = TextNaCislo(QString::fromUtf8(input), nan);
    // Only ASCII input is compared across the two overloads. A NaN never equals itself, so
    // both-NaN is excluded explicitly, while a NaN from only one overload is a finding.
    if (ascii && !(std::isnan(read) && std::isnan(readText)) && read != readText)
        return Finding(QStringLiteral("number-overloads-differ"), QString(),
                       QStringLiteral("\"%1\" reads as %2 from bytes, %3 from a string")
                           .arg(Escaped(QString::fromLatin1(input)), QString::number(read, 'g', 17),
                                QString::number(readText, 'g', 17)));
    // Text that is not a number is not a finding.
    if (std::isnan(read))
        return {};
    // An infinity read from text is a finding. CheckNumber skips non-finite values, so this case
    // has to be caught here.
    if (!std::isfinite(read))
        return Finding(QStringLiteral("number-infinite"), QString(),
                       QStringLiteral("\"%1\" reads as %2").arg(Escaped(QString::fromLatin1(input)), QString::number(read, 'g', 17)));
    // A finite value read from the text must also survive being written and read back.
    return CheckNumber(read);
}

} // namespace RoundTrip
