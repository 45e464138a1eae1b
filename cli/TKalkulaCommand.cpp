#include "cli/TKalkulaCommand.h"

#include "common/TDialogService.h"
#include "document/EXmlError.h"
#include "document/NumberText.h"
#include "document/TKalkulaDokument.h"
#include "document/TSchemaValidator.h"
#include "document/XmlNodeAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

/// Every box becomes one line on standard error.
class TPrintingDialogService final : public TDialogService {
public:
    explicit TPrintingDialogService(std::FILE* err)
        : FErr(err)
    {
    }

    TDialogResult MessageBox(const QString&, const QString& text, TIcon, TButtons) override
    {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
        line.replace(u'\n', QStringLiteral(" | "));
        line.replace(u'\r', QStringLiteral(" | "));
        std::fprintf(FErr, "%s\n", line.toUtf8().constData());
        return TDialogResult::Ok;
    }

    void ErrorWindow(const QString& message, const QString&) override { MessageBox({}, message, {}, {}); }
    QString AskOpenFileName(const QString&, const QString&) override { return {}; }
    QString AskSaveFileName(const QString&, const QString&, const QString&) override { return {}; }

private:
    std::FILE* FErr;
};

/// Tabs and line breaks inside a value would break the one-line rows.
QString Cell(const QString& text)
{
    QString cell = text;
    for (QChar& c : cell)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return cell;
}

QString FieldText(const TRecordTable& table, int row, int field)
{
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
        return Cell(value.toString());
    }
}

} // namespace

TKalkulaCommand::TKalkulaCommand(std::FILE* out, std::FILE* err)
    : FOut(out)
    , FErr(err)
{
}

void TKalkulaCommand::Usage(std::FILE* to)
{
    std::fputs("Použití: kalkula tree SOUBOR\n"
               "        kalkula items SOUBOR\n"
               "        kalkula check SOUBOR [--schema XSD]\n"
               "        kalkula --help | --version\n"
               "\n"
               "tree   načte soubor formátu Kalkula jako prohlížeč a vypíše řádky navigačního stromu:\n"
               "       KeyID, ParentID, ICO, Cislo, Nazev (oddělené tabulátorem)\n"
               "items  načte soubor, postupně otevře každý díl a vypíše jeho položky:\n"
               "       KeyID dílu a pole položky (čísla s desetinnou tečkou, logické hodnoty 0/1)\n"
               "check  ověří soubor proti schématu (výchozí Kalkula.xsd vedle programu) a vypíše\n"
               "       každou chybu jako SOUBOR:ŘÁDEK: důvod, u bezchybného souboru OK\n"
               "\n"
               "Upozornění jdou na standardní chybový výstup, jedno na řádek.\n"
               "Návratový kód: 0 úspěch, 1 soubor nelze načíst (check: soubor není v pořádku),\n"
               "2 chybné použití (check: chybí nebo nelze použít schéma).\n",
               to);
}

int TKalkulaCommand::Run(const QStringList& arguments)
{
    if (arguments.size() == 1 && (arguments[0] == u"--help" || arguments[0] == u"-h")) {
        Usage(FOut);
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == u"--version") {
        std::fprintf(FOut, "kalkula %s\n", KALKULA_VERSION);
        return 0;
    }
    if (arguments.size() == 2 && arguments[0] == u"tree")
        return Tree(arguments[1]);
    if (arguments.size() == 2 && arguments[0] == u"items")
        return Items(arguments[1]);
    if (arguments.size() == 2 && arguments[0] == u"check")
        return Check(arguments[1], QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kalkula.xsd")));
    if (arguments.size() == 4 && arguments[0] == u"check" && arguments[2] == u"--schema")
        return Check(arguments[1], arguments[3]);
    Usage(FErr);
    return 2;
}

bool TKalkulaCommand::Load(TKalkulaDokument& dokument, const QString& path)
{
    try {
        dokument.OtevriSoubor(path);
        return true;
    } catch (const EXmlError& e) {
        std::fprintf(FErr, "%s\n", e.Message().toUtf8().constData());
    }
    return false;
}

void TKalkulaCommand::PrintRow(const QStringList& cells)
{
    const QByteArray line = cells.join(u'\t').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), FOut);
    std::fputc('\n', FOut);
}

int TKalkulaCommand::Tree(const QString& path)
{
    TPrintingDialogService dialogs(FErr);
    TDialogService* previous = TDialogService::SetInstance(&dialogs);
    TKalkulaDokument dokument;
    const bool loaded = Load(dokument, path);
    if (loaded) {
        const TRecordTable& tree = dokument.Tree();
        for (int row = 0; row < tree.RecordCount(); ++row)
            PrintRow({FieldText(tree, row, 0), FieldText(tree, row, 1), FieldText(tree, row, 2),
                      FieldText(tree, row, 4), FieldText(tree, row, 5)});
    }
    TDialogService::SetInstance(previous);
    return loaded ? 0 : 1;
}

int TKalkulaCommand::Items(const QString& path)
{
    TPrintingDialogService dialogs(FErr);
    TDialogService* previous = TDialogService::SetInstance(&dialogs);
    TKalkulaDokument dokument;
    const bool loaded = Load(dokument, path);
    if (loaded) {
        TRecordTable& pol = dokument.Pol();
        const int nodeField = pol.FieldIndex(u"node");
        QStringList header{QStringLiteral("DIL")};
        for (int f = 0; f < static_cast<int>(pol.Fields().size()); ++f)
            if (f != nodeField)
                header << pol.Fields()[static_cast<size_t>(f)].Name;
        PrintRow(header);

        TRecordTable& tree = dokument.Tree();
        for (int row = 0; row < tree.RecordCount(); ++row) {
            const int node = tree.Value(row, 7).toInt();
            const pugi::xml_node element = dokument.NodeList().GetNode(node);
            if (!NameIs(element, "DIL"))
                continue;
            // As a click on the part does: items, classification, first item.
            dokument.NactiDil(element);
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
    TDialogService::SetInstance(previous);
    return loaded ? 0 : 1;
}

int TKalkulaCommand::Check(const QString& path, const QString& schema)
{
    if (!QFileInfo::exists(schema)) {
        std::fprintf(FErr, "Nenalezen soubor \"Kalkula.xsd\" popisující formát \"Kalkula\" (%s)\n",
                     QFile::encodeName(schema).constData());
        return 2;
    }
    // What the viewer would refuse to open is not valid, whatever the schema says.
    try {
        TXmlDocument document;
        document.LoadFromFile(path);
    } catch (const EXmlError& e) {
        PrintRow({QStringLiteral("%1:%2: %3").arg(path).arg(e.Line()).arg(Cell(e.Reason()))});
        return 1;
    }
    QList<TSchemaValidator::TError> errors;
    QString failure;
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
        PrintRow({QStringLiteral("%1:%2: %3").arg(path).arg(error.Line).arg(Cell(error.Message))});
    return 1;
}
