#include "cli/TKalkulaCommand.h"

#include "common/TDialogService.h"
#include "document/EXmlError.h"
#include "document/NumberText.h"
#include "document/TKalkulaDokument.h"
#include "document/TSchemaValidator.h"
#include "document/XmlNodeAccess.h"
#include "exchange/EVymena.h"
#include "exchange/TExport.h"
#include "exchange/TImportCen.h"
#include "exchange/TTisk.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <map>
#include <QDir>
#include <QFileInfo>
#include <cstring>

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

/// A tree row's kind as its element is named.
QString DruhText(TRekapitulace::TDruh druh)
{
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

/// Options after the file: "--name VALUE" pairs; false for anything else,
/// a repeated or unknown option, or one without its value.
bool Volby(const QStringList& arguments, const QStringList& known, std::map<QString, QString>& values)
{
    for (qsizetype i = 2; i < arguments.size(); i += 2) {
        if (!known.contains(arguments[i]) || i + 1 >= arguments.size() || values.count(arguments[i]))
            return false;
        values[arguments[i]] = arguments[i + 1];
    }
    return true;
}

/// Sets the dialog service for a command's lifetime.
class TDialogy final {
public:
    explicit TDialogy(TDialogService* service)
        : FPrevious(TDialogService::SetInstance(service))
    {
    }
    ~TDialogy() { TDialogService::SetInstance(FPrevious); }
    TDialogy(const TDialogy&) = delete;
    TDialogy& operator=(const TDialogy&) = delete;

private:
    TDialogService* FPrevious;
};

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
               "        kalkula totals SOUBOR\n"
               "        kalkula unpriced SOUBOR\n"
               "        kalkula export SOUBOR [--xlsx VÝSTUP.xlsx] [--csv VÝSTUP.csv] [--soupis KLÍČ]\n"
               "        kalkula prices SOUBOR --from SEŠIT -o VÝSTUP\n"
               "        kalkula pdf SOUBOR -o VÝSTUP.pdf [--soupis KLÍČ]\n"
               "        kalkula --help | --version\n"
               "\n"
               "tree   načte soubor formátu Kalkula jako prohlížeč a vypíše řádky navigačního stromu:\n"
               "       KeyID, ParentID, ICO, Cislo, Nazev (oddělené tabulátorem)\n"
               "items  načte soubor, postupně otevře každý díl a vypíše jeho položky:\n"
               "       KeyID dílu a pole položky (čísla s desetinnou tečkou, logické hodnoty 0/1)\n"
               "check  ověří soubor proti schématu (výchozí Kalkula.xsd vedle programu) a vypíše\n"
               "       každou chybu jako SOUBOR:ŘÁDEK: důvod, u bezchybného souboru OK\n"
               "totals rekapitulace: po hlavičce stavba, objekty, soupisy a díly v pořadí stromu:\n"
               "       prvek (STAVBA, OBJEKT, SOUPIS, DIL), Cislo, Nazev, základ bez DPH, DPH, celkem\n"
               "       s DPH (na dvě desetinná místa s tečkou), počet položek, neoceněných položek\n"
               "       a položek bez povinného obchodního názvu\n"
               "unpriced kontrola ocenění: po hlavičce každá položka bez jednotkové ceny nebo bez\n"
               "       povinného obchodního názvu s objektem, soupisem a dílem a tím, co chybí\n"
               "       (JCena, ObchNazev); návratový kód 0, když nic nechybí, jinak 1\n"
               "export položky do sešitu XLSX (list Rekapitulace se vzorci a list Položky) nebo do CSV\n"
               "       (UTF-8, středník, desetinná čárka); celá stavba, nebo jen soupis s klíčem KLÍČ\n"
               "       (KeyID z výpisu tree)\n"
               "prices načte jednotkové ceny ze sešitu XLSX, ODS nebo CSV (řádky podle UID, bez něj\n"
               "       podle objektu, soupisu, dílu a pořadového čísla), vypíše zprávu a soubor se\n"
               "       změněnými cenami uloží do VÝSTUP; když se žádná cena nemění, VÝSTUP nezapíše\n"
               "pdf    tisk rekapitulace a položek celé stavby nebo soupisu do PDF (A4)\n"
               "\n"
               "Upozornění jdou na standardní chybový výstup, jedno na řádek.\n"
               "Návratový kód: 0 úspěch, 1 soubor nelze načíst (check: soubor není v pořádku,\n"
               "unpriced: některá položka není oceněna nebo nemá povinný obchodní název; export,\n"
               "prices, pdf: sešit nelze přečíst nebo výstup zapsat),\n"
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
    if (arguments.size() == 2 && arguments[0] == u"totals")
        return Totals(arguments[1]);
    if (arguments.size() == 2 && arguments[0] == u"unpriced")
        return Unpriced(arguments[1]);
    if (arguments.size() >= 2 && arguments[0] == u"export")
        return Export(arguments);
    if (arguments.size() >= 2 && arguments[0] == u"prices")
        return Prices(arguments);
    if (arguments.size() >= 2 && arguments[0] == u"pdf")
        return Pdf(arguments);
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

int TKalkulaCommand::Totals(const QString& path)
{
    TPrintingDialogService dialogs(FErr);
    TDialogService* previous = TDialogService::SetInstance(&dialogs);
    TKalkulaDokument dokument;
    const bool loaded = Load(dokument, path);
    if (loaded) {
        const TRekapitulace& rekapitulace = dokument.Rekapitulace();
        PrintRow({QStringLiteral("Prvek"), QStringLiteral("Cislo"), QStringLiteral("Nazev"), QStringLiteral("Zaklad"),
                  QStringLiteral("DPH"), QStringLiteral("Celkem"), QStringLiteral("Polozky"),
                  QStringLiteral("Neocenene"), QStringLiteral("BezObchNazvu")});
        int mimoRozsah = 0;
        for (const int row : rekapitulace.Poradi()) {
            const TRekapitulace::TSoucty soucty = rekapitulace.Soucty(row);
            PrintRow({DruhText(rekapitulace.Druh(row)), Cell(rekapitulace.Cislo(row)), Cell(rekapitulace.Nazev(row)),
                      soucty.Zaklad.Text(2), soucty.Dph.Text(2), soucty.Celkem.Text(2), QString::number(soucty.Polozek),
                      QString::number(soucty.Neocenenych), QString::number(soucty.BezObchNazvu)});
            if (rekapitulace.Rodic(row) < 0)
                mimoRozsah += soucty.MimoRozsah;
        }
        if (mimoRozsah > 0)
            std::fprintf(FErr, "Částky od 10^15 výše nejsou v součtech zahrnuty (%d)\n", mimoRozsah);
    }
    TDialogService::SetInstance(previous);
    return loaded ? 0 : 1;
}

int TKalkulaCommand::Unpriced(const QString& path)
{
    TPrintingDialogService dialogs(FErr);
    TDialogService* previous = TDialogService::SetInstance(&dialogs);
    TKalkulaDokument dokument;
    const bool loaded = Load(dokument, path);
    bool complete = true;
    if (loaded) {
        const TRekapitulace& rekapitulace = dokument.Rekapitulace();
        PrintRow({QStringLiteral("DIL"), QStringLiteral("ObjektCislo"), QStringLiteral("ObjektNazev"),
                  QStringLiteral("SoupisCislo"), QStringLiteral("SoupisNazev"), QStringLiteral("DilCislo"),
                  QStringLiteral("DilNazev"), QStringLiteral("PoradoveCislo"), QStringLiteral("Cislo"),
                  QStringLiteral("Nazev"), QStringLiteral("Chybi")});
        for (const TRekapitulace::TNalez& nalez : rekapitulace.Kontrola()) {
            complete = false;
            const int objekt = rekapitulace.Predek(nalez.Dil, TRekapitulace::TDruh::Objekt);
            const int soupis = rekapitulace.Predek(nalez.Dil, TRekapitulace::TDruh::Soupis);
            // As the items command shows it: empty when it is no whole number.
            const pugi::xml_attribute poradi = nalez.Polozka.attribute("PoradoveCislo");
            int number = 0;
            const QString poradoveCislo
                = TextNaCeleCislo(poradi.value(), std::strlen(poradi.value()), &number) ? QString::number(number) : QString();
            QStringList chybi;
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
    TDialogService::SetInstance(previous);
    return loaded && complete ? 0 : 1;
}

int TKalkulaCommand::Soupis(TKalkulaDokument& dokument, const QString& key)
{
    const TRekapitulace& rekapitulace = dokument.Rekapitulace();
    const int row = rekapitulace.Radek(key);
    if (row < 0 || rekapitulace.Druh(row) != TRekapitulace::TDruh::Soupis) {
        std::fprintf(FErr, "Klíč %s není klíčem soupisu ve stromu souboru (viz kalkula tree)\n",
                     key.toUtf8().constData());
        return -1;
    }
    return row;
}

int TKalkulaCommand::Export(const QStringList& arguments)
{
    std::map<QString, QString> volby;
    if (!Volby(arguments, {QStringLiteral("--xlsx"), QStringLiteral("--csv"), QStringLiteral("--soupis")}, volby)
        || (!volby.count(QStringLiteral("--xlsx")) && !volby.count(QStringLiteral("--csv")))) {
        Usage(FErr);
        return 2;
    }
    TPrintingDialogService dialogs(FErr);
    TDialogy dialogy(&dialogs);
    TKalkulaDokument dokument;
    if (!Load(dokument, arguments[1]))
        return 1;
    int row = -1;
    if (volby.count(QStringLiteral("--soupis")) && (row = Soupis(dokument, volby[QStringLiteral("--soupis")])) < 0)
        return 2;
    try {
        if (volby.count(QStringLiteral("--xlsx")))
            TExport::Xlsx(dokument, volby[QStringLiteral("--xlsx")], row);
        if (volby.count(QStringLiteral("--csv")))
            TExport::Csv(dokument, volby[QStringLiteral("--csv")], row);
    } catch (const EVymena& e) {
        std::fprintf(FErr, "%s\n", e.Zprava().toUtf8().constData());
        return 1;
    }
    return 0;
}

int TKalkulaCommand::Prices(const QStringList& arguments)
{
    std::map<QString, QString> volby;
    if (!Volby(arguments, {QStringLiteral("--from"), QStringLiteral("-o")}, volby) || volby.size() != 2) {
        Usage(FErr);
        return 2;
    }
    const QString out = volby[QStringLiteral("-o")];
    TPrintingDialogService dialogs(FErr);
    TDialogy dialogy(&dialogs);
    TKalkulaDokument dokument;
    if (!Load(dokument, arguments[1]))
        return 1;
    try {
        const TImportCen::TZprava zprava = TImportCen::Nacti(volby[QStringLiteral("--from")], dokument);
        const TRekapitulace& rekapitulace = dokument.Rekapitulace();
        auto polozka = [&](const pugi::xml_node& prvek, int dil) {
            return QStringList{rekapitulace.Klic(dil), Cell(GetAttributeText(prvek, "PoradoveCislo")),
                               Cell(GetAttributeText(prvek, "Cislo"))};
        };
        std::fprintf(FOut, "Sešit %s, list %s, záhlaví na řádku %d\n", zprava.Sesit.toUtf8().constData(),
                     zprava.List.toUtf8().constData(), zprava.RadekZahlavi);
        for (const TImportCen::TZmenaCeny& zmena : zprava.Zmeny)
            PrintRow(QStringList{QStringLiteral("ZMENA"), QString::number(zmena.Radek)} + polozka(zmena.Polozka, zmena.Dil)
                     + QStringList{Cell(GetAttributeText(zmena.Polozka, "UID")), CisloNaText(zmena.Puvodni),
                                   CisloNaText(zmena.Nova)});
        for (const TImportCen::TNesparovanyRadek& radek : zprava.Nesparovane)
            PrintRow({QStringLiteral("NESPAROVANO"), QString::number(radek.Radek), Cell(radek.Oznaceni), radek.Duvod});
        for (const TImportCen::TChybnaBunka& chyba : zprava.Chyby)
            PrintRow({QStringLiteral("CHYBA"), QString::number(chyba.Radek), chyba.Sloupec, Cell(chyba.Obsah),
                      chyba.Duvod});
        for (const TImportCen::TNeocenenaPolozka& neocenena : zprava.Neocenene)
            PrintRow(QStringList{QStringLiteral("NEOCENENO")} + polozka(neocenena.Polozka, neocenena.Dil)
                     + QStringList{Cell(GetAttributeText(neocenena.Polozka, "Nazev"))});
        std::fprintf(FOut,
                     "Řádků %d: spárováno %d (nová cena %d, beze změny %d, bez ceny %d), bez položky %d, "
                     "s chybou %d; položek %d, bez řádku %d, neoceněných po načtení %d\n",
                     zprava.Radku, zprava.Sparovanych, static_cast<int>(zprava.Zmeny.size()), zprava.BezZmeny,
                     zprava.BezCeny, static_cast<int>(zprava.Nesparovane.size()),
                     static_cast<int>(zprava.Chyby.size()), zprava.Polozek, zprava.PolozekBezRadku,
                     static_cast<int>(zprava.Neocenene.size()));
        if (zprava.Zmeny.empty()) {
            std::fprintf(FOut, "Žádná cena se nemění, %s se nezapisuje.\n", out.toUtf8().constData());
            return 0;
        }
        const int zapsano = TImportCen::Zapis(dokument, zprava);
        dokument.Document().SaveToFile(out);
        std::fprintf(FOut, "Zapsáno %d cen do %s.\n", zapsano, out.toUtf8().constData());
    } catch (const EVymena& e) {
        std::fprintf(FErr, "%s\n", e.Zprava().toUtf8().constData());
        return 1;
    } catch (const EXmlError& e) {
        std::fprintf(FErr, "Soubor %s nelze uložit: %s\n", out.toUtf8().constData(), e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}

int TKalkulaCommand::Pdf(const QStringList& arguments)
{
    std::map<QString, QString> volby;
    if (!Volby(arguments, {QStringLiteral("-o"), QStringLiteral("--soupis")}, volby)
        || !volby.count(QStringLiteral("-o"))) {
        Usage(FErr);
        return 2;
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        std::fputs("Tisk do PDF potřebuje písma, tedy aplikaci s grafikou (QGuiApplication)\n", FErr);
        return 2;
    }
    TPrintingDialogService dialogs(FErr);
    TDialogy dialogy(&dialogs);
    TKalkulaDokument dokument;
    if (!Load(dokument, arguments[1]))
        return 1;
    int row = -1;
    if (volby.count(QStringLiteral("--soupis")) && (row = Soupis(dokument, volby[QStringLiteral("--soupis")])) < 0)
        return 2;
    try {
        TTisk::Pdf(volby[QStringLiteral("-o")], dokument, row);
    } catch (const EVymena& e) {
        std::fprintf(FErr, "%s\n", e.Zprava().toUtf8().constData());
        return 1;
    }
    return 0;
}
