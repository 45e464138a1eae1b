#include "exchange/TChybyOrcus.h"

#include "exchange/TArchivZip.h"

#include <QRegularExpression>
#include <algorithm>
#include <libxml/xmlreader.h>

/// liborcus's English reasons for XML it cannot parse, in Czech.
QString TChybyOrcus::CeskyDuvod(const std::string& anglicky)
{
    static const std::pair<const char*, const char*> preklady[] = {
        { "prematurely", "XML končí předčasně" },
        { "must begin with '<?'", "XML nezačíná deklarací „<?xml“" },
        { "must begin with '<'", "XML nezačíná značkou „<“" },
        { "self-close", "prázdný prvek není uzavřen „/>“" },
        { "to close the element", "značka není uzavřena znakem „>“" },
        { "nesting", "koncová značka neodpovídá počáteční" },
        { "mis-matching", "koncová značka neodpovídá počáteční" },
        { "comment", "poškozený komentář" },
        { "special tag", "poškozená zvláštní značka" },
        { "declaration must end", "deklarace nekončí „?>“" },
        { "CDATA", "poškozený oddíl CDATA" },
        { "DOCTYPE", "poškozená deklarace DOCTYPE" },
        { "quote", "hodnota atributu není v uvozovkách" },
        { "'='", "za jménem atributu chybí „=“" },
        { "Attribute must begin", "atribut nemá tvar jméno=\"hodnota\"" },
        { "name", "neplatné jméno prvku nebo atributu" },
        { "encoded", "neplatný odkaz na znak" },
        { "escape", "neplatný odkaz na znak" },
    };
    for (const auto& [klic, cesky] : preklady)
        if (anglicky.find(klic) != std::string::npos)
            return QString::fromUtf8(cesky);
    return QStringLiteral("XML není správně utvořené");
}

/// The library's own text, as a detail: without its class names and repeated offsets.
QString TChybyOrcus::Detail(const char* text)
{
    QString detail = QString::fromUtf8(text).trimmed();
    detail.remove(QStringLiteral("malformed_xml_error: "));
    detail.remove(QRegularExpression(QStringLiteral(" \\(offset=-?\\d+\\)")));
    return detail;
}

namespace
{

/// The line (from 1) of an offset in a text.
std::int64_t Radek(std::string_view text, size_t offset)
{
    offset = std::min(offset, text.size());
    return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1;
}

/// The line libxml2 stops at in an XML part; 0 when the part is well formed.
std::int64_t RadekChybyXml(const std::string& obsah, const std::string& nazev)
{
    xmlTextReaderPtr reader
        = xmlReaderForMemory(obsah.data(), static_cast<int>(std::min<size_t>(obsah.size(), INT32_MAX)), nazev.c_str(),
            nullptr, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!reader)
        return 1;
    int r;
    while ((r = xmlTextReaderRead(reader)) == 1) { }
    const std::int64_t radek = r < 0 ? std::max(1, xmlTextReaderGetParserLineNumber(reader)) : 0;
    xmlFreeTextReader(reader);
    return radek;
}

} // namespace

/// The XML part liborcus failed in and its line: of the parts that are not
/// well formed, the one whose fault is on the line of the library's offset,
/// else the first; false when every part is well formed.
bool TChybyOrcus::NajdiChybu(const TArchivZip& archiv, std::int64_t offset, QString& cast, std::int64_t& radek)
{
    bool nalezena = false;
    for (const TArchivZip::TCast& c : archiv.Casti()) {
        const bool xml = (c.Nazev.size() >= 4 && c.Nazev.compare(c.Nazev.size() - 4, 4, ".xml") == 0)
            || (c.Nazev.size() >= 5 && c.Nazev.compare(c.Nazev.size() - 5, 5, ".rels") == 0);
        if (!xml)
            continue;
        const std::string obsah = archiv.RozbalCelou(c);
        const std::int64_t r = RadekChybyXml(obsah, c.Nazev);
        if (r == 0)
            continue;
        const bool naMiste = offset >= 0 && static_cast<size_t>(offset) <= obsah.size()
            && Radek(obsah, static_cast<size_t>(offset)) == r;
        if (!nalezena || naMiste) {
            cast = QString::fromStdString(c.Nazev);
            radek = r;
            nalezena = true;
        }
        if (naMiste)
            break;
    }
    return nalezena;
}
