/*
 * The kalkula command-line program is run from here. Run answers --help and --version itself and
 * sends each listed command name through a static table of handlers; each handler checks the
 * arguments and calls one member such as Tree, Items, Totals, Check, Markup, Carry or Pricebook. A
 * handler that returns -1 means bad usage, which Run turns into UsageError's status 2; any other
 * value is the exit status. Commands of the other program are not run here but handed to
 * kalkula-vymena through execv. The reading commands load a TKalkulaDokument and print
 * tab-separated rows; the writing commands first work out a proposal, refuse to write when a price
 * cannot be written unless --partial is given, and save through ZapisAUloz.
 */
#include "cli/TKalkulaCommand.h"

#include "cli/TPrintingDialogService.h"
#include "cli/TSeznamPrikazu.h"
#include "cli/TVystupy.h"
#include "common/EUpozorneniAbort.h"
#include "document/EXmlError.h"
#include "document/NumberText.h"
#include "document/TKalkulaDokument.h"
#include "document/TRozsahCen.h"
#include "document/TSchemaValidator.h"
#include "document/XmlNodeAccess.h"
#include "pricing/TKontrolaOdevzdani.h"
#include "pricebook/ECenik.h"
#include "pricebook/TAdresaCeniku.h"
#include "pricebook/TCenik.h"
#include "pricebook/TCenikDokumentu.h"
#include "pricing/TPrirazka.h"
#include "versions/TPorovnani.h"
#include "versions/TPrevzetiCen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

/// A tree row's kind as its element is named.
QString DruhText(TRekapitulace::TDruh druh)
{
    // Dil falls through to the return after the switch, which also covers any value outside the
    // listed enumerators.
    switch (druh) {
    case TRekapitulace::TDruh::Stavba:
        return QStringLiteral("STAVBA");
    case TRekapitulace::TDruh::Objekt:
        return QStringLiteral("OBJEKT");
    case TRekapitulace::TDruh::Soupis:
        return QStringLiteral("SOUPIS");
    case TRekapitulace::TDruh::Dil:
        break;
    }
    return QStringLiteral("DIL");
}

QString FieldText(const TRecordTable& table, int row, int field)
{
    // A null value prints as an empty cell; otherwise the format follows the field's declared
    // type: a Float goes through CisloNaText, a Boolean becomes 1 or 0, an Integer its decimal
    // form, and other text is flattened by Cell. field must be a valid index into Fields().
    const QVariant value = table.Value(row, field);
    if (value.isNull())
        return {};
    switch (table.Fields()[static_cast<size_t>(field)].Type) {
    case TFieldType::Float:
        return CisloNaText(value.toDouble());
    case TFieldType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case TFieldType::Integer:
        return QString::number(value.toInt());
    default:
        return TCommand::Cell(value.toString());
    }
}

} // namespace

TKalkulaCommand::TKalkulaCommand(std::FILE* out, std::FILE* err)
    : TCommand(out, err)
{
}

void TKalkulaCommand::Usage(std::FILE* to)
{
    // The general usage and the per-command descriptions come from TSeznamPrikazu; the text
    // appended here describes warnings, outputs and the exit codes that the commands below return.
    const QString text = TSeznamPrikazu::Pouziti() + u'\n' + TSeznamPrikazu::Popisy()
        + QStringLiteral("\n"
                         "Upozornění jdou na standardní chybový výstup, jedno na řádek.\n"
                         "Výstup nesmí být vstupním souborem příkazu (ani odkazem na něj); více výstupů\n"
                         "se zapíše všechny, nebo žádný.\n"
                         "Návratový kód: 0 úspěch,\n"
                         "1 soubor nelze načíst nebo není ve formátu Kalkula, výstup nelze zapsat nebo je\n"
                         "  vstupním souborem, příkaz skončil neočekávanou chybou (nic nebylo zapsáno);\n"
                         "  check: soubor není v pořádku; unpriced: některá položka není oceněna nebo nemá\n"
                         "  povinný obchodní název; handover: kontrola před odevzdáním něco našla;\n"
                         "  compare: verze se liší; carry, pricebook fill: některá položka zůstala\n"
                         "  neoceněná; pricebook: ceník nelze použít; prices: sešit nelze přečíst,\n"
                         "2 chybné použití (vypíše, co je špatně; check, handover: chybí nebo nelze použít\n"
                         "  schéma; compare: také soubor nelze načíst),\n"
                         "3 prices: některé řádky sešitu nelze použít; markup, carry: cenu některé položky\n"
                         "  nelze zapsat (vypíše ji s důvodem); bez --partial nic nezapsáno, s ní ostatní ceny.\n"
                         "Nápověda k jednomu příkazu: kalkula --help PŘÍKAZ.\n");
    std::fputs(text.toUtf8().constData(), to);
}

int TKalkulaCommand::Run(const QStringList& arguments)
{
    const auto pomoc = [](const QString& a) { return a == u"--help" || a == u"-h"; };
    // Only a lone --help, -h or --version is answered here; with more arguments these words go
    // through the rules below.
    if (arguments.size() == 1 && pomoc(arguments[0])) {
        Usage(FOut);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == u"--version") {
        std::fprintf(FOut, "kalkula %s\n", KALKULA_VERSION);
        return 0;
    }
    // kalkula --help COMMAND and kalkula COMMAND --help: that command's part of the help.
    if (arguments.size() == 2 && (pomoc(arguments[0]) || pomoc(arguments[1]))) {
        // Two arguments such as "items --help" or "--help items" print that command's help. An
        // unknown name after --help is an unknown command; an unknown name before --help falls
        // through to the lookup below, which reports it too.
        const QString jmeno = pomoc(arguments[0]) ? arguments[1] : arguments[0];
        if (const TSeznamPrikazu::TPrikaz* prikaz = TSeznamPrikazu::Najdi(jmeno)) {
            std::fputs(TSeznamPrikazu::Napoveda(*prikaz).toUtf8().constData(), FOut);
            return 0;
        }
        if (pomoc(arguments[0]))
            return NeznamyPrikaz(jmeno);
    }
    // How each command of the list that this program runs takes its
    // arguments (those after the name); -1: not so, with what was wrong kept.
    using TObsluha = int (*)(TKalkulaCommand&, const QStringList&);
    // The table is built once, on the first call (static), and holds captureless lambdas turned
    // into plain function pointers; each one gets the arguments after the command name.
    static const std::map<QString, TObsluha> obsluhy {
        { QStringLiteral("tree"),
            [](TKalkulaCommand& c, const QStringList& a) { return c.Pocet(a, {QStringLiteral("SOUBOR")}) ? c.Tree(a[0]) : -1; } },
        { QStringLiteral("items"),
            [](TKalkulaCommand& c, const QStringList& a) { return c.Pocet(a, {QStringLiteral("SOUBOR")}) ? c.Items(a[0]) : -1; } },
        { QStringLiteral("totals"),
            [](TKalkulaCommand& c, const QStringList& a) { return c.Pocet(a, {QStringLiteral("SOUBOR")}) ? c.Totals(a[0]) : -1; } },
        { QStringLiteral("unpriced"),
            [](TKalkulaCommand& c, const QStringList& a) { return c.Pocet(a, {QStringLiteral("SOUBOR")}) ? c.Unpriced(a[0]) : -1; } },
        { QStringLiteral("handover"),
            [](TKalkulaCommand& c, const QStringList& a) {
                QStringList volbyText = a;
                // --no-schema is a switch, so it is removed before the name/value parsing, and its
                // count is checked on the original list; e.g. [f.xml, --no-schema] gives
                // bezSchematu true and no options.
                const bool bezSchematu = volbyText.removeAll(QStringLiteral("--no-schema")) > 0;
                std::map<QString, QString> volby;
                // Pocet sees only the file, the first argument; Volby then parses the options from
                // index 1.
                if (!c.Pocet(a.mid(0, 1), {QStringLiteral("SOUBOR")}) || !c.Volby(volbyText, {QStringLiteral("--schema")}, volby, 1))
                    return -1;
                if (a.count(QStringLiteral("--no-schema")) > 1)
                    return c.Odmitni(QStringLiteral("volba --no-schema je uvedena dvakrát"));
                if (bezSchematu && volby.count(QStringLiteral("--schema")))
                    return c.Odmitni(QStringLiteral("volby --schema a --no-schema se vylučují"));
                // An empty --schema value is refused here, because Handover treats an empty schema
                // path as no validation at all.
                if (volby.count(QStringLiteral("--schema")) && volby[QStringLiteral("--schema")].isEmpty())
                    return c.Odmitni(QStringLiteral("volbě --schema chybí hodnota"));
                if (bezSchematu)
                    return c.Handover(a[0], QString());
                // Without --schema the schema is Kalkula.xsd in the directory of the executable.
                return c.Handover(a[0], volby.count(QStringLiteral("--schema"))
                                            ? volby[QStringLiteral("--schema")]
                                            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalkula.xsd")));
            } },
        { QStringLiteral("markup"), [](TKalkulaCommand& c, const QStringList& a) { return c.Markup(a); } },
        { QStringLiteral("compare"),
            [](TKalkulaCommand& c, const QStringList& a) {
                return c.Pocet(a, {QStringLiteral("STARÝ"), QStringLiteral("NOVÝ")}) ? c.Compare(a[0], a[1]) : -1;
            } },
        { QStringLiteral("carry"), [](TKalkulaCommand& c, const QStringList& a) { return c.Carry(a); } },
        { QStringLiteral("pricebook"),
            [](TKalkulaCommand& c, const QStringList& a) {
                if (a.isEmpty())
                    return c.Odmitni(QStringLiteral("chybí learn, fill nebo find"));
                // The subcommand and its first operand are checked here so that the message can
                // name TEXT for find and SOUBOR otherwise; an operand that starts with -- and is
                // longer than just "--" counts as missing.
                if (a[0] != u"learn" && a[0] != u"fill" && a[0] != u"find")
                    return c.Odmitni(QStringLiteral("neznámý příkaz ceníku %1 (learn, fill, find)").arg(a[0]));
                if (a.size() < 2 || (a[1].startsWith(QStringLiteral("--")) && a[1].size() > 2))
                    return c.Odmitni(QStringLiteral("chybí %1").arg(a[0] == u"find" ? QStringLiteral("TEXT")
                                                                                    : QStringLiteral("SOUBOR")));
                const int kod = c.Pricebook(a);
                // For fill without -o, Pricebook returns -1 without keeping a reason, so the
                // reason is added here; a complaint that Volby kept earlier still takes
                // precedence.
                if (kod == -1 && a[0] == u"fill" && !a.contains(QStringLiteral("-o")))
                    c.ChybnePouziti(QStringLiteral("chybí volba -o VÝSTUP"));
                return kod;
            } },
        { QStringLiteral("check"),
            [](TKalkulaCommand& c, const QStringList& a) {
                std::map<QString, QString> volby;
                // The same pattern as handover, without a switch: the file first, then option
                // pairs from index 1.
                if (!c.Pocet(a.mid(0, 1), {QStringLiteral("SOUBOR")}) || !c.Volby(a, {QStringLiteral("--schema")}, volby, 1))
                    return -1;
                return c.Check(a[0], volby.count(QStringLiteral("--schema"))
                                         ? volby[QStringLiteral("--schema")]
                                         : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalkula.xsd")));
            } },
    };
    // No arguments at all: status 2 with the general usage.
    if (arguments.isEmpty()) {
        std::fputs((QStringLiteral("Chybí příkaz.\n") + TSeznamPrikazu::Pouziti()
                    + QStringLiteral("Nápověda: kalkula --help\n"))
                       .toUtf8()
                       .constData(),
                   FErr);
        return 2;
    }
    const TSeznamPrikazu::TPrikaz* prikaz = TSeznamPrikazu::Najdi(arguments[0]);
    if (!prikaz)
        return NeznamyPrikaz(arguments[0]);
    // Commands of the other program never run in this process; Predej replaces it.
    if (prikaz->Program == TSeznamPrikazu::TProgram::Vymena)
        return Predej(arguments);
    // The listed name is converted with fromLatin1 to find its handler; a listed command without a
    // handler trips the assertion in debug builds and otherwise ends as a usage error.
    const auto obsluha = obsluhy.find(QString::fromLatin1(prikaz->Jmeno));
    Q_ASSERT(obsluha != obsluhy.end()); // every command of the list is run
    const int kod = obsluha == obsluhy.end() ? -1 : obsluha->second(*this, arguments.mid(1));
    // Any negative code, including the handlers' -1, becomes the usage error with status 2.
    return kod >= 0 ? kod : UsageError(arguments[0]);
}

int TKalkulaCommand::NeznamyPrikaz(const QString& jmeno)
{
    std::fputs((QStringLiteral("Neznámý příkaz: %1\n").arg(jmeno) + TSeznamPrikazu::Pouziti()
                + QStringLiteral("Nápověda: kalkula --help\n"))
                   .toUtf8()
                   .constData(),
               FErr);
    return 2;
}

int TKalkulaCommand::Tree(const QString& path)
{
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    const bool loaded = Load(dokument, path);
    if (loaded) {
        const TRecordTable& tree = dokument.Tree();
        // Columns 0, 1, 2, 4 and 5 of the tree table are printed, in that order; the others are
        // left out.
        for (int row = 0; row < tree.RecordCount(); ++row)
            PrintRow({FieldText(tree, row, 0), FieldText(tree, row, 1), FieldText(tree, row, 2),
                      FieldText(tree, row, 4), FieldText(tree, row, 5)});
    }
    return loaded ? 0 : 1;
}

int TKalkulaCommand::Items(const QString& path)
{
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    const bool loaded = Load(dokument, path);
    if (loaded) {
        TRecordTable& pol = dokument.Pol();
        // The node field is left out of the header and of every row, and the part's key comes
        // first instead, so the header and each row have the same columns.
        const int nodeField = pol.FieldIndex(u"node");
        QStringList header{QStringLiteral("DIL")};
        for (int f = 0; f < static_cast<int>(pol.Fields().size()); ++f)
            if (f != nodeField)
                header << pol.Fields()[static_cast<size_t>(f)].Name;
        PrintRow(header);

        TRecordTable& tree = dokument.Tree();
        for (int row = 0; row < tree.RecordCount(); ++row) {
            // Column 7 holds the node number that NodeList resolves to the XML element; rows whose
            // element is not a DIL are skipped.
            const int node = tree.Value(row, 7).toInt();
            const pugi::xml_node element = dokument.NodeList().GetNode(node);
            if (!NameIs(element, "DIL"))
                continue;
            // As a click on the part does: items, classification, first item.
            dokument.NactiDil(element);
            // pol is a reference to the document's table, which NactiDil refills for this part, so
            // its rows are read only after these calls and change with each part.
            dokument.NactiPolozku();
            const QString key = FieldText(tree, row, 0);
            for (int item = 0; item < pol.RecordCount(); ++item) {
                QStringList cells{key};
                for (int f = 0; f < static_cast<int>(pol.Fields().size()); ++f)
                    if (f != nodeField)
                        cells << FieldText(pol, item, f);
                PrintRow(cells);
            }
        }
    }
    return loaded ? 0 : 1;
}

int TKalkulaCommand::Check(const QString& path, const QString& schema)
{
    // The schema's existence is checked first, so a missing schema gives status 2 even when the
    // file itself is fine.
    if (!QFileInfo::exists(schema)) {
        std::fprintf(FErr, "Nenalezen soubor \"Kalkula.xsd\" popisující formát \"Kalkula\" (%s)\n",
                     QFile::encodeName(schema).constData());
        return 2;
    }
    // What the viewer would refuse to open is not valid, whatever the schema says.
    try {
        // A file that fails to load, or whose root OverKoren rejects, gives one "path:line:
        // reason" row and status 1, and schema validation does not run.
        TXmlDocument document;
        document.LoadFromFile(path);
        TKalkulaDokument::OverKoren(document);
    } catch (const EXmlError& e) {
        PrintRow({QStringLiteral("%1:%2: %3").arg(path).arg(e.Line()).arg(Cell(e.Reason()))});
        return 1;
    }
    QList<TSchemaValidator::TError> errors;
    QString failure;
    // Valid prints OK and returns 0; a validator that fails to run is 2; Invalid leaves the switch
    // so that each error is listed as path:line: text, with status 1.
    switch (TSchemaValidator::Validate(path, schema, &errors, &failure)) {
    case TSchemaValidator::TResult::Valid:
        std::fputs("OK\n", FOut);
        return 0;
    case TSchemaValidator::TResult::ValidatorFailed:
        std::fprintf(FErr, "%s\n", failure.toUtf8().constData());
        return 2;
    case TSchemaValidator::TResult::Invalid:
        break;
    }
    for (const TSchemaValidator::TError& error : errors)
        PrintRow({QStringLiteral("%1:%2: %3").arg(path).arg(error.Line).arg(Cell(TSchemaValidator::Text(error)))});
    return 1;
}

int TKalkulaCommand::Totals(const QString& path)
{
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    const bool loaded = Load(dokument, path);
    if (loaded) {
        const TRekapitulace& rekapitulace = dokument.Rekapitulace();
        PrintRow({QStringLiteral("Prvek"), QStringLiteral("Cislo"), QStringLiteral("Nazev"), QStringLiteral("Zaklad"),
                  QStringLiteral("DPH"), QStringLiteral("Celkem"), QStringLiteral("Polozky"),
                  QStringLiteral("Neocenene"), QStringLiteral("BezObchNazvu")});
        int mimoRozsah = 0;
        // Rows come in Poradi's order; each prints its kind, number and name, its totals to two
        // decimals, and three counts.
        for (const int row : rekapitulace.Poradi()) {
            const TRekapitulace::TSoucty soucty = rekapitulace.Soucty(row);
            PrintRow({DruhText(rekapitulace.Druh(row)), Cell(rekapitulace.Cislo(row)), Cell(rekapitulace.Nazev(row)),
                      soucty.Zaklad.Text(2), soucty.Dph.Text(2), soucty.Celkem.Text(2), QString::number(soucty.Polozek),
                      QString::number(soucty.Neocenenych), QString::number(soucty.BezObchNazvu)});
            // Only rows without a parent add their MimoRozsah to the count reported on the error
            // stream.
            if (rekapitulace.Rodic(row) < 0)
                mimoRozsah += soucty.MimoRozsah;
        }
        if (mimoRozsah > 0)
            std::fprintf(FErr, "Částky od 10^15 výše nejsou v součtech zahrnuty (%d)\n", mimoRozsah);
    }
    return loaded ? 0 : 1;
}

int TKalkulaCommand::Unpriced(const QString& path)
{
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    const bool loaded = Load(dokument, path);
    // Any finding of Kontrola makes the status 1 even though the file loaded; a file that fails to
    // load is 1 as well.
    bool complete = true;
    if (loaded) {
        const TRekapitulace& rekapitulace = dokument.Rekapitulace();
        PrintRow({QStringLiteral("DIL"), QStringLiteral("ObjektCislo"), QStringLiteral("ObjektNazev"),
                  QStringLiteral("SoupisCislo"), QStringLiteral("SoupisNazev"), QStringLiteral("DilCislo"),
                  QStringLiteral("DilNazev"), QStringLiteral("PoradoveCislo"), QStringLiteral("Cislo"),
                  QStringLiteral("Nazev"), QStringLiteral("Chybi")});
        for (const TRekapitulace::TNalez& nalez : rekapitulace.Kontrola()) {
            complete = false;
            // Predek finds the enclosing Objekt and Soupis rows of the part for the location
            // columns.
            const int objekt = rekapitulace.Predek(nalez.Dil, TRekapitulace::TDruh::Objekt);
            const int soupis = rekapitulace.Predek(nalez.Dil, TRekapitulace::TDruh::Soupis);
            // As the items command shows it: empty when it is no whole number.
            const pugi::xml_attribute poradi = nalez.Polozka.attribute("PoradoveCislo");
            int number = 0;
            const QString poradoveCislo
                = TextNaCeleCislo(poradi.value(), std::strlen(poradi.value()), &number) ? QString::number(number) : QString();
            QStringList chybi;
            // Chybi lists what is missing, joined by commas: JCena, ObchNazev or both.
            if (nalez.Neoceneno)
                chybi << QStringLiteral("JCena");
            if (nalez.ChybiObchNazev)
                chybi << QStringLiteral("ObchNazev");
            PrintRow({nalez.DilKlic, Cell(rekapitulace.Cislo(objekt)), Cell(rekapitulace.Nazev(objekt)),
                      Cell(rekapitulace.Cislo(soupis)), Cell(rekapitulace.Nazev(soupis)),
                      Cell(rekapitulace.Cislo(nalez.Dil)), Cell(rekapitulace.Nazev(nalez.Dil)), poradoveCislo,
                      Cell(GetAttributeText(nalez.Polozka, "Cislo")), Cell(GetAttributeText(nalez.Polozka, "Nazev")),
                      chybi.join(u',')});
        }
    }
    return loaded && complete ? 0 : 1;
}

int TKalkulaCommand::Handover(const QString& path, const QString& schema)
{
    // An empty schema comes from --no-schema and skips validation; a named schema that does not
    // exist gives status 2 before the file is loaded.
    if (!schema.isEmpty() && !QFileInfo::exists(schema)) {
        std::fprintf(FErr, "Nenalezen soubor \"Kalkula.xsd\" popisující formát \"Kalkula\" (%s)\n",
                     QFile::encodeName(schema).constData());
        return 2;
    }
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    if (!Load(dokument, path))
        return 1;
    std::vector<TKontrolaOdevzdani::TNalez> nalezy = TKontrolaOdevzdani::Zkontroluj(dokument);
    if (!schema.isEmpty()) {
        QList<TSchemaValidator::TError> errors;
        QString failure;
        // Only a validator that fails to run stops the command; schema errors join the findings
        // through PridejSchema.
        if (TSchemaValidator::Validate(path, schema, &errors, &failure) == TSchemaValidator::TResult::ValidatorFailed) {
            std::fprintf(FErr, "%s\n", failure.toUtf8().constData());
            return 2;
        }
        TKontrolaOdevzdani::PridejSchema(nalezy, errors);
    }
    PrintRow({QStringLiteral("Kod"), QStringLiteral("UID"), QStringLiteral("Objekt"), QStringLiteral("Soupis"),
              QStringLiteral("Dil"), QStringLiteral("Cislo"), QStringLiteral("Nazev"), QStringLiteral("Popis")});
    const TRekapitulace& rekapitulace = dokument.Rekapitulace();
    for (const TKontrolaOdevzdani::TNalez& nalez : nalezy) {
        QStringList radek{TKontrolaOdevzdani::Kod(nalez.Kod)};
        for (const QString& bunka : TKontrolaOdevzdani::Misto(rekapitulace, nalez))
            radek << Cell(bunka);
        PrintRow(radek << Cell(nalez.Popis));
    }
    // Any finding gives status 1, so only a handover with no findings ends with 0.
    return nalezy.empty() ? 0 : 1;
}

int TKalkulaCommand::Markup(const QStringList& arguments)
{
    // --partial is a switch among the pairs, as in prices.
    QStringList argumenty = arguments;
    // removeAll drops every --partial; the original arguments are counted afterwards to refuse it
    // when given twice.
    const bool castecne = argumenty.removeAll(QStringLiteral("--partial")) >= 1;
    std::map<QString, QString> volby;
    // Pocet checks only the file; Volby reads option pairs from index 1, and both --percent and -o
    // are required, e.g. "f.xml --percent 5 -o g.xml".
    if (!Pocet(argumenty.mid(0, 1), {QStringLiteral("SOUBOR")})
        || !Volby(argumenty, {QStringLiteral("--percent"), QStringLiteral("--soupis"), QStringLiteral("-o")}, volby, 1)
        || !Povinna(volby, QStringLiteral("--percent"), QStringLiteral("P"))
        || !Povinna(volby, QStringLiteral("-o"), QStringLiteral("VÝSTUP")))
        return -1;
    if (arguments.count(QStringLiteral("--partial")) > 1) {
        ChybnePouziti(QStringLiteral("volba --partial je uvedena dvakrát"));
        return -1;
    }
    TCastka procento;
    QString duvod;
    // A percentage that CtiProcento rejects gives status 2 with its reason, before any file is
    // read.
    if (!TPrirazka::CtiProcento(volby[QStringLiteral("--percent")], false, &procento, &duvod)) {
        std::fprintf(FErr, "Přirážku nelze použít: %s\n", duvod.toUtf8().constData());
        return 2;
    }
    // The output is checked against the input before loading; an output that is the input is
    // refused with status 1.
    if (!SmiZapsat({argumenty[0]}, {volby[QStringLiteral("-o")]}))
        return 1;
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument dokument;
    if (!Load(dokument, argumenty[0]))
        return 1;
    const int row = Rozsah(dokument, volby);
    // -2 from Rozsah is a bad --soupis key, status 2; -1 (no --soupis) is passed on to
    // PrvkyPolozek as it is.
    if (row < -1)
        return 2;
    const std::vector<pugi::xml_node> polozky = dokument.Rekapitulace().PrvkyPolozek(row);
    TPrirazka::TNavrh navrh;
    // The proposal is printed in full before the decision to write: kept items go to the output
    // stream and prices that cannot be written go to the error stream.
    TPrirazka::Navrhni(polozky, procento, &navrh, &duvod);
    std::fprintf(FOut,
                 "Položek %d: změněno %d, ponecháno %d, nelze zapsat %zu, neoceněných %d; cena položek před %s, "
                 "po %s\n",
                 navrh.Polozek, navrh.Zmenenych, static_cast<int>(navrh.Ponechane.size()), navrh.Nezapsatelne.size(),
                 navrh.Neocenenych, navrh.Pred.Text().toUtf8().constData(), navrh.Po.Text().toUtf8().constData());
    for (const TPrirazka::TVynechana& v : navrh.Ponechane)
        std::fprintf(FOut, "Ponechána: %s: %s\n", v.Misto.toUtf8().constData(), v.Duvod.toUtf8().constData());
    for (const TPrirazka::TVynechana& v : navrh.Nezapsatelne)
        std::fprintf(FErr, "Nelze zapsat: %s: %s\n", v.Misto.toUtf8().constData(), v.Duvod.toUtf8().constData());
    // Prices that cannot be written, without --partial: nothing is saved and the status is 3.
    if (!navrh.Nezapsatelne.empty() && !castecne) {
        std::fprintf(FErr, "Nic nebylo zapsáno. Ostatní ceny zapíše volba --partial.\n");
        return 3;
    }
    const QString out = volby[QStringLiteral("-o")];
    if (!ZapisAUloz(dokument, out, [&] { dokument.ZapisJCenyPolozek(navrh.Ceny); }))
        return 1;
    std::fprintf(FOut, "Uloženo do %s\n", out.toUtf8().constData());
    // With --partial, the file is saved, but prices left unwritten still make the status 3.
    return navrh.Nezapsatelne.empty() ? 0 : 3;
}

bool TKalkulaCommand::ZapisAUloz(TKalkulaDokument& dokument, const QString& out, const std::function<void()>& zapis)
{
    // The change is applied in memory first; an exception there, EXmlError or another
    // std::exception, returns before the save, so the output file is not touched.
    try {
        zapis();
    } catch (const EXmlError& e) {
        std::fprintf(FErr, "Soubor %s nelze uložit: %s\n", out.toUtf8().constData(), e.Message().toUtf8().constData());
        return false;
    } catch (const std::exception& e) {
        // A price the document refuses to write: its notice names it and says nothing was written.
        std::fprintf(FErr, "%s\n", e.what());
        return false;
    }
    try {
        // The save goes through TVystupy::Zapis; only its EXmlError is caught here, and anything
        // else goes on to the caller.
        TVystupy::Zapis([&] { dokument.Document().SaveToFile(out); });
    } catch (const EXmlError& e) {
        // The save's reason names the file already.
        std::fprintf(FErr, "%s\n", e.Message().toUtf8().constData());
        return false;
    }
    return true;
}

int TKalkulaCommand::Compare(const QString& stary, const QString& novy)
{
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument stara, nova;
    // 1 says the versions differ: a file that cannot be read must not say so.
    if (!Load(stara, stary) || !Load(nova, novy))
        return 2;
    const TPorovnani::TVysledek vysledek = TPorovnani::Porovnej(stara, nova);
    PrintRow({QStringLiteral("Druh"), QStringLiteral("UID"), QStringLiteral("Objekt"), QStringLiteral("Soupis"),
              QStringLiteral("Dil"), QStringLiteral("Cislo"), QStringLiteral("Stara"), QStringLiteral("Nova"),
              QStringLiteral("Prvek")});
    // The last column is ON for a difference whose Naklad is set, and POLOZKA otherwise; 1 is
    // returned when any difference is listed.
    for (const TPorovnani::TRozdil& r : vysledek.Rozdily)
        PrintRow({TPorovnani::Slovo(r.Druh), Cell(r.Uid), Cell(r.Objekt), Cell(r.Soupis), Cell(r.Dil), Cell(r.Cislo),
                  Cell(r.StaraHodnota), Cell(r.NovaHodnota),
                  r.Naklad ? QStringLiteral("ON") : QStringLiteral("POLOZKA")});
    return vysledek.Rozdily.empty() ? 0 : 1;
}

int TKalkulaCommand::Carry(const QStringList& arguments)
{
    QStringList argumenty = arguments;
    // The same --partial handling as in Markup; here Pocet checks the two files, and Volby uses
    // its default start at index 2.
    const bool castecne = argumenty.removeAll(QStringLiteral("--partial")) >= 1;
    std::map<QString, QString> volby;
    if (!Pocet(argumenty.mid(0, 2), {QStringLiteral("STARÝ"), QStringLiteral("NOVÝ")})
        || !Volby(argumenty, {QStringLiteral("-o")}, volby) || !Povinna(volby, QStringLiteral("-o"), QStringLiteral("VÝSTUP")))
        return -1;
    if (arguments.count(QStringLiteral("--partial")) > 1) {
        ChybnePouziti(QStringLiteral("volba --partial je uvedena dvakrát"));
        return -1;
    }
    // Both input files are checked against -o.
    if (!SmiZapsat({argumenty[0], argumenty[1]}, {volby[QStringLiteral("-o")]}))
        return 1;
    TPrintingDialogService dialogs(FErr);
    TKalkulaDokument stara, nova;
    if (!Load(stara, argumenty[0]) || !Load(nova, argumenty[1]))
        return 1;
    // Sparuj pairs the elements of the two versions; Navrhni works out which prices carry over and
    // which cannot be written.
    const TPrevzetiCen::TNavrh navrh = TPrevzetiCen::Navrhni(TPorovnani::Sparuj(stara, nova));
    std::fputs(navrh.Zprava().toUtf8().constData(), FOut);
    // What the write refuses is known before it starts: nothing is written
    // unless the others are asked for.
    if (!navrh.Nezapsatelne.empty() && !castecne) {
        std::fprintf(FErr, "Ceny %zu prvků nelze zapsat. Nic nebylo zapsáno. Ostatní ceny zapíše volba --partial.\n",
                     navrh.Nezapsatelne.size());
        return 3;
    }
    const QString out = volby[QStringLiteral("-o")];
    int zmenenych = 0;
    // Zapis returns how many elements changed; the lambda stores it through a reference capture.
    if (!ZapisAUloz(nova, out, [&] { zmenenych = TPrevzetiCen::Zapis(nova, navrh); }))
        return 1;
    std::fprintf(FOut, "Změněno prvků %d. Uloženo do %s\n", zmenenych, out.toUtf8().constData());
    // After a partial write, status 3 takes precedence over the check for unpriced items.
    if (!navrh.Nezapsatelne.empty())
        return 3;
    // Otherwise any item still unpriced in the new version gives status 1.
    for (const TRekapitulace::TNalez& n : nova.Rekapitulace().Kontrola())
        if (n.Neoceneno)
            return 1;
    return 0;
}

int TKalkulaCommand::Pricebook(const QStringList& arguments)
{
    // pricebook SUB WHAT [options]: the options from the third argument on.
    if (arguments.size() < 2)
        return -1;
    const QString prikaz = arguments[0];
    QStringList volbyText = arguments;
    // For fill, --overwrite and --partial are switches removed before the pair parsing; for learn
    // and find they are not removed, and Volby refuses them as unknown.
    const bool prepsat = prikaz == u"fill" && volbyText.removeAll(QStringLiteral("--overwrite")) == 1;
    const bool castecne = prikaz == u"fill" && volbyText.removeAll(QStringLiteral("--partial")) == 1;
    std::map<QString, QString> volby;
    const QStringList zname = prikaz == u"fill" ? QStringList{QStringLiteral("--book"), QStringLiteral("-o")}
                                                : QStringList{QStringLiteral("--book")};
    // Volby starts at its default index 2, after the subcommand and its operand; fill without -o
    // returns -1 without a reason, which the handler in Run adds.
    if ((prikaz != u"learn" && prikaz != u"fill" && prikaz != u"find") || !Volby(volbyText, zname, volby)
        || (prikaz == u"fill" && !volby.count(QStringLiteral("-o"))))
        return -1;
    TPrintingDialogService dialogs(FErr);
    // Nothing thrown leaves a command: whatever goes wrong is a message and exit 1.
    try {
        // Without --book, the default path from TCenik is used.
        const QString kniha = volby.count(QStringLiteral("--book")) ? volby[QStringLiteral("--book")] : TCenik::VychoziCesta();
        // For fill, both the bill and the book count as inputs that -o must not be.
        if (prikaz == u"fill" && !SmiZapsat({arguments[1], kniha}, {volby[QStringLiteral("-o")]}))
            return 1;
        // The address by the one rule, before anything is read or made.
        const TAdresaCeniku adresa(kniha);
        // Only a learn makes a book: a mistyped one to look in is an error.
        TCenik::TVolby nastaveni;
        nastaveni.Zalozit = prikaz == u"learn";
        if (prikaz == u"find") {
            const TCenik cenik(kniha, nastaveni);
            PrintRow({QStringLiteral("Cislo"), QStringLiteral("MJ"), QStringLiteral("Nazev"), QStringLiteral("JCena"),
                      QStringLiteral("Datum"), QStringLiteral("Stavba"), QStringLiteral("Soubor")});
            // Hledej's matches are printed one per row, with the date in ISO form.
            for (const TCenik::TZaznam& z : cenik.Hledej(arguments[1]))
                PrintRow({Cell(z.Cislo), Cell(z.MJ), Cell(z.Nazev), Cell(z.JCena), z.Datum.toString(Qt::ISODate),
                          Cell(z.StavbaCislo + u' ' + z.StavbaNazev), Cell(z.Soubor)});
            return 0;
        }
        if (prikaz == u"learn") {
            // The records outlive the bill: its memory goes before the book's work.
            std::vector<TCenik::TZaznam> zaznamy;
            {
                TKalkulaDokument dokument;
                if (!Load(dokument, arguments[1]))
                    return 1;
                // The records come from the item elements that PrvkyPolozek gives when called with
                // no row.
                zaznamy = TCenikDokumentu::Zaznamy(dokument, dokument.Rekapitulace().PrvkyPolozek());
            }
            TCenik cenik(kniha, nastaveni);
            // Pridej returns the number of new prices; the first count printed is the number of
            // records offered.
            const int novych = cenik.Pridej(zaznamy);
            std::fprintf(FOut, "Oceněných položek %zu, nových cen v ceníku %d (%s)\n", zaznamy.size(), novych,
                         adresa.Zobrazeni().toUtf8().constData());
            return 0;
        }
        TKalkulaDokument dokument;
        if (!Load(dokument, arguments[1]))
            return 1;
        TCenik cenik(kniha, nastaveni);
        // Navrhni gets the book's Posledni() and the --overwrite flag.
        TCenikDokumentu::TDoplneni doplneni = TCenikDokumentu::Navrhni(dokument, cenik.Posledni(), prepsat);
        // A book price the bill cannot take (too many places, too large a
        // price) is named; nothing is written then unless --partial asks
        // for the others.
        int odmitnutych = 0;
        // Each proposed price is tried against the item's Mnozstvi through
        // TRozsahCen::CenaPolozky; a price it rejects is reported and removed from Ceny, so the
        // rest can still be written with --partial.
        std::erase_if(doplneni.Ceny, [&](const std::pair<pugi::xml_node, double>& c) {
            const char* mnozstvi = c.first.attribute("Mnozstvi").value();
            TCastka cena;
            QString duvod;
            if (TRozsahCen::CenaPolozky(c.second, mnozstvi, std::strlen(mnozstvi), &cena, &duvod))
                return false;
            ++odmitnutych;
            std::fprintf(FErr, "Položka %s (%s, UID %s): cenu %s z ceníku nelze zapsat: %s; položka zůstává, jak byla\n",
                         GetAttributeText(c.first, "Cislo").toUtf8().constData(),
                         GetAttributeText(c.first, "Nazev").toUtf8().constData(),
                         GetAttributeText(c.first, "UID").toUtf8().constData(),
                         CisloNaText(c.second).toUtf8().constData(), duvod.toUtf8().constData());
            return true;
        });
        PrintRow({QStringLiteral("Shoda"), QStringLiteral("UID"), QStringLiteral("Cislo"), QStringLiteral("MJ"),
                  QStringLiteral("Nazev"), QStringLiteral("JCena"), QStringLiteral("Cenik"), QStringLiteral("Zdroj")});
        for (const TCenikDokumentu::TRadek& r : doplneni.Radky) {
            const QString shoda = r.Shoda == TCenikDokumentu::TShoda::Cislo ? QStringLiteral("CISLO")
                : r.Shoda == TCenikDokumentu::TShoda::Nazev                 ? QStringLiteral("NAZEV")
                                                                            : QStringLiteral("NENALEZENO");
            PrintRow({shoda, Cell(GetAttributeText(r.Polozka, "UID")), Cell(GetAttributeText(r.Polozka, "Cislo")),
                      Cell(GetAttributeText(r.Polozka, "MJ")), Cell(GetAttributeText(r.Polozka, "Nazev")),
                      Cell(r.Puvodni), Cell(r.Nova), Cell(r.Zdroj)});
        }
        // Zmen is reduced by the rejected prices so that the printed count matches what is
        // written; e.g. Zmen 10 with 2 rejected prints 8.
        const int zmen = doplneni.Zmen - odmitnutych;
        std::fprintf(FOut, "Podle čísla %d, podle názvu %d, nenalezeno %d; změní se %d cen\n", doplneni.PodleCisla,
                     doplneni.PodleNazvu, doplneni.Nenalezeno, zmen);
        if (odmitnutych > 0)
            std::fprintf(FOut, "Cen z ceníku, které soubor nepřijme: %d\n", odmitnutych);
        const QString out = volby[QStringLiteral("-o")];
        // Rejected prices without --partial: nothing is saved and the status is 1, not the 3 that
        // markup and carry return.
        if (odmitnutych > 0 && !castecne) {
            std::fprintf(FErr, "Nic nebylo zapsáno; s volbou --partial se zapíší ostatní ceny.\n");
            return 1;
        }
        // With no change the output file is not written at all, and the message says so.
        if (zmen > 0) {
            if (!ZapisAUloz(dokument, out, [&] { dokument.ZapisJCenyPolozek(doplneni.Ceny); }))
                return 1;
            std::fprintf(FOut, "Uloženo do %s\n", out.toUtf8().constData());
        } else {
            std::fprintf(FOut, "Žádná cena se nemění, %s se nezapisuje.\n", out.toUtf8().constData());
        }
        // With --partial, a rejected price still makes the status 1 after the save.
        if (odmitnutych > 0)
            return 1;
        // Every item priced now: the book covered the bill.
        for (const TRekapitulace::TNalez& n : dokument.Rekapitulace().Kontrola())
            if (n.Neoceneno)
                return 1;
        return 0;
    } catch (const ECenik& e) {
        std::fprintf(FErr, "%s\n", e.Zprava().toUtf8().constData());
        return 1;
    } catch (const EXmlError& e) {
        std::fprintf(FErr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const EUpozorneniAbort& e) {
        std::fprintf(FErr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(FErr, "Příkaz pricebook %s selhal: %s\n", prikaz.toUtf8().constData(), e.what());
        return 1;
    }
}

int TKalkulaCommand::Predej(const QStringList& arguments)
{
    // The spreadsheet and print libraries, with the graphics ones below them,
    // would weigh on every command: they live in a program of their own
    // beside this one, which takes over the process.
    const QByteArray program
        = QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kalkula-vymena")));
    // argv[0] is the path of the other program, followed by every argument including the command
    // name; the QByteArrays in texts own the bytes that argv points to, so they must stay alive
    // until execv.
    std::vector<QByteArray> texts{program};
    for (const QString& argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    // Buffered output is flushed first, because execv replaces the process image and unflushed
    // stdio buffers would be lost.
    std::fflush(FOut);
    std::fflush(FErr);
    ::execv(program.constData(), argv.data());
    // execv returns only when it fails; errno then gives the reason, and the status is 2.
    std::fprintf(FErr, "Nelze spustit program %s: %s\n", program.constData(), std::strerror(errno));
    return 2;
}
