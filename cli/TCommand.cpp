/*
 * The commands of the command-line programs share this plumbing: the output and error streams,
 * loading a file, printing tab-separated rows and checking arguments. The argument helpers (Volby,
 * Pocet, Povinna and Odmitni, all through ChybnePouziti) return false and keep only the first
 * complaint in FChybaPouziti. A handler can therefore chain them with || and, on failure, let
 * UsageError print that complaint with the command's usage and return status 2. Rozsah turns a
 * --soupis option into a tree row. Bezpecne wraps a whole command so that any exception becomes
 * one error line and status 1.
 */
#include "cli/TCommand.h"

#include "cli/TSeznamPrikazu.h"
#include "cli/TVystupy.h"
#include "document/EXmlError.h"
#include "document/TKalkulaDokument.h"

#include <new>

// The streams are only stored here; nothing in this class closes them, so they must outlive the
// command.
TCommand::TCommand(std::FILE* out, std::FILE* err)
    : FOut(out)
    , FErr(err)
{
}

// Only EXmlError is caught here; any other exception from OtevriSoubor goes on to the caller, for
// example to Bezpecne.
bool TCommand::Load(TKalkulaDokument& dokument, const QString& path)
{
    try {
        dokument.OtevriSoubor(path);
        return true;
    } catch (const EXmlError& e) {
        std::fprintf(FErr, "%s\n", e.Message().toUtf8().constData());
    }
    return false;
}

void TCommand::PrintRow(const QStringList& cells)
{
    // The cells are joined as given; callers pass them through Cell first where a value may hold a
    // tab or line break, otherwise one row would split into several lines or columns.
    const QByteArray line = cells.join(u'\t').toUtf8();
    // fwrite with an explicit length writes the UTF-8 bytes unchanged; fputc then ends the line.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), FOut);
    std::fputc('\n', FOut);
}

QString TCommand::Cell(const QString& text)
{
    QString cell = text;
    // Each character is replaced in place, so the length stays the same: "a\tb\nc" becomes "a b
    // c".
    for (QChar& c : cell)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return cell;
}

bool TCommand::Volby(const QStringList& arguments, const QStringList& known, std::map<QString, QString>& values,
                     qsizetype od)
{
    // Arguments are read in name/value pairs from index od; e.g. with od 1 and [f.xml, -o,
    // out.xml], i takes only the value 1 and binds -o to out.xml. A name that is not in known
    // stops the scan: text with a leading dash is reported as an unknown option, anything else as
    // a surplus argument.
    for (qsizetype i = od; i < arguments.size(); i += 2) {
        const QString& volba = arguments[i];
        if (!known.contains(volba))
            return ChybnePouziti(volba.startsWith(u'-') ? QStringLiteral("neznámá volba %1").arg(volba)
                                                         : QStringLiteral("nadbytečný argument %1").arg(volba));
        // A known name that is the last argument has no value after it.
        if (i + 1 >= arguments.size())
            return ChybnePouziti(QStringLiteral("volbě %1 chybí hodnota").arg(volba));
        // A repeated name is refused, so a later value never silently replaces an earlier one;
        // values is not cleared first, so it also catches names the caller put there.
        if (values.count(volba))
            return ChybnePouziti(QStringLiteral("volba %1 je uvedena dvakrát").arg(volba));
        values[volba] = arguments[i + 1];
    }
    return true;
}

bool TCommand::Pocet(const QStringList& arguments, const QStringList& jmena)
{
    const qsizetype count = jmena.size();
    // The positional names are checked first, then anything past them; e.g. names {STARÝ, NOVÝ}
    // with [a.xml, -o] report NOVÝ missing, because -o stands in its place. A lone "-" counts as a
    // name because of the size test.
    for (qsizetype i = 0; i < count; ++i)
        // An option where a name stands: that name is missing (a file named "-x" is given as ./-x).
        if (i >= arguments.size() || (arguments[i].startsWith(u'-') && arguments[i].size() > 1))
            return ChybnePouziti(QStringLiteral("chybí %1").arg(jmena[i]));
    // Only the first surplus argument is named in the complaint.
    if (arguments.size() > count)
        return ChybnePouziti(arguments[count].startsWith(u'-')
                                 ? QStringLiteral("neznámá volba %1").arg(arguments[count])
                                 : QStringLiteral("nadbytečný argument %1").arg(arguments[count]));
    return true;
}

bool TCommand::Povinna(const std::map<QString, QString>& values, const QString& volba, const QString& hodnota)
{
    // hodnota is only the placeholder shown in the message, e.g. volba -o with VÝSTUP.
    return values.count(volba) ? true : ChybnePouziti(QStringLiteral("chybí volba %1 %2").arg(volba, hodnota));
}

bool TCommand::ChybnePouziti(const QString& co)
{
    // Only the first complaint is kept, so a specific reason recorded earlier wins over a generic
    // one a caller adds after a failed check.
    if (FChybaPouziti.isEmpty())
        FChybaPouziti = co;
    return false;
}

int TCommand::UsageError(const QString& prikaz)
{
    // The command may be absent from TSeznamPrikazu; then the usage line is left out and only the
    // complaint and the help hint are printed. Without a kept complaint a generic one is printed
    // instead.
    const TSeznamPrikazu::TPrikaz* popis = TSeznamPrikazu::Najdi(prikaz);
    QString text = QStringLiteral("kalkula %1: %2\n")
                       .arg(prikaz, FChybaPouziti.isEmpty() ? QStringLiteral("chybné argumenty") : FChybaPouziti);
    if (popis)
        text += QStringLiteral("Použití: ") + TSeznamPrikazu::PouzitiPrikazu(*popis);
    text += QStringLiteral("Nápověda: kalkula --help %1\n").arg(prikaz);
    std::fputs(text.toUtf8().constData(), FErr);
    return 2;
}

bool TCommand::SmiZapsat(const QStringList& vstupy, const QStringList& vystupy)
{
    // An empty Duvod from TVystupy means the outputs may be written; any other text is the reason
    // they may not, and it is printed as it is.
    const TVystupy kontrola(vstupy, vystupy);
    if (kontrola.Duvod().isEmpty())
        return true;
    std::fprintf(FErr, "%s\n", kontrola.Duvod().toUtf8().constData());
    return false;
}

int TCommand::Rozsah(TKalkulaDokument& dokument, const std::map<QString, QString>& volby)
{
    // The result has three ranges: -1 for no option, -2 for a bad key, and 0 or more for a row;
    // callers test row < -1 to single out the error.
    const auto soupis = volby.find(QStringLiteral("--soupis"));
    if (soupis == volby.end())
        return -1;
    const TRekapitulace& rekapitulace = dokument.Rekapitulace();
    const int row = rekapitulace.Radek(soupis->second);
    // The key must name a row, and that row must be of kind Soupis; a key of a STAVBA, OBJEKT or
    // DIL row is rejected just like an unknown key.
    if (row < 0 || rekapitulace.Druh(row) != TRekapitulace::TDruh::Soupis) {
        std::fprintf(FErr, "Klíč %s není klíčem soupisu ve stromu souboru (viz kalkula tree)\n",
                     soupis->second.toUtf8().constData());
        return -2;
    }
    return row;
}

int TCommand::Bezpecne(std::FILE* err, const std::function<int()>& prikaz)
{
    QString duvod;
    // std::bad_alloc is caught before std::exception because it derives from it; in the other
    // order its own message would never be reached.
    try {
        return prikaz();
    } catch (const std::bad_alloc&) {
        duvod = QStringLiteral("Nedostatek paměti");
    } catch (const EXmlError& e) {
        duvod = e.Message();
    } catch (const std::exception& e) {
        // Our exceptions carry their Czech reason; others name only the fault.
        duvod = QString::fromUtf8(e.what());
    } catch (...) {
        duvod = QStringLiteral("neznámá chyba");
    }
    // Every caught case ends here with one line and status 1, and catch (...) leaves no exception
    // that could pass this wrapper.
    std::fprintf(err, "Příkaz nelze dokončit, nic dalšího nebylo zapsáno: %s\n", duvod.toUtf8().constData());
    return 1;
}
