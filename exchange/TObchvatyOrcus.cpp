#include "exchange/TObchvatyOrcus.h"

#include "exchange/EVymena.h"
#include "exchange/TArchivZip.h"
#include "exchange/TSesit.h"

#include <cstring>
#include <libxml/xmlreader.h>
#include <map>

namespace
{

QString ZUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The value of an attribute of the reader's element, by its local name.
std::string Atribut(xmlTextReaderPtr reader, const char* jmeno)
{
    std::string hodnota;
    if (xmlTextReaderHasAttributes(reader) != 1)
        return hodnota;
    while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
        const xmlChar* n = xmlTextReaderConstLocalName(reader);
        if (n && std::strcmp(reinterpret_cast<const char*>(n), jmeno) == 0) {
            const xmlChar* v = xmlTextReaderConstValue(reader);
            hodnota = v ? reinterpret_cast<const char*>(v) : "";
            break;
        }
    }
    xmlTextReaderMoveToElement(reader);
    return hodnota;
}

/// Reads one XML part with libxml2 (no network, no entities of its own),
/// calling back for each node; a malformed part throws with its line.
class TXmlCast final
{
public:
    TXmlCast(const std::string& obsah, const std::string& nazev, const QString& jmeno)
        : FReader(xmlReaderForMemory(obsah.data(), static_cast<int>(std::min<size_t>(obsah.size(), INT32_MAX)),
            nazev.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING))
        , FNazev(nazev)
        , FJmeno(jmeno)
    {
        if (!FReader)
            throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: část %2 nelze otevřít.").arg(jmeno, ZUtf8(nazev)));
    }
    ~TXmlCast() { xmlFreeTextReader(FReader); }
    TXmlCast(const TXmlCast&) = delete;
    TXmlCast& operator=(const TXmlCast&) = delete;

    /// The next node; false at the end.
    bool Dalsi()
    {
        const int r = xmlTextReaderRead(FReader);
        if (r < 0)
            throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: část %2 není platné XML, řádek %3.")
                              .arg(FJmeno, ZUtf8(FNazev))
                              .arg(xmlTextReaderGetParserLineNumber(FReader)));
        return r == 1;
    }
    xmlTextReaderPtr Reader() const { return FReader; }
    int Typ() const { return xmlTextReaderNodeType(FReader); }
    std::string_view Jmeno() const
    {
        const xmlChar* n = xmlTextReaderConstLocalName(FReader);
        return n ? reinterpret_cast<const char*>(n) : "";
    }
    bool Prazdny() const { return xmlTextReaderIsEmptyElement(FReader) == 1; }
    std::string Hodnota() const
    {
        const xmlChar* v = xmlTextReaderConstValue(FReader);
        return v ? reinterpret_cast<const char*>(v) : "";
    }

private:
    xmlTextReaderPtr FReader;
    std::string FNazev;
    QString FJmeno;
};

/// A relationship target against the folder of the part that names it.
std::string Cesta(const std::string& zakladni, const std::string& cil)
{
    std::string cesta = cil.size() > 0 && cil[0] == '/' ? cil.substr(1) : zakladni + cil;
    // "a/../b" as rarely written.
    for (size_t i; (i = cesta.find("/../")) != std::string::npos;) {
        const size_t predtim = cesta.rfind('/', i == 0 ? 0 : i - 1);
        cesta.erase(
            predtim == std::string::npos ? 0 : predtim + 1, i + 4 - (predtim == std::string::npos ? 0 : predtim + 1));
    }
    return cesta;
}

/// The relationships of a part: id to target.
std::map<std::string, std::string> Vztahy(const TArchivZip& archiv, const std::string& nazev, const QString& jmeno)
{
    std::map<std::string, std::string> vztahy;
    const TArchivZip::TCast* c = archiv.Najdi(nazev);
    if (!c)
        return vztahy;
    const std::string obsah = archiv.RozbalCelou(*c);
    TXmlCast xml(obsah, nazev, jmeno);
    while (xml.Dalsi())
        if (xml.Typ() == XML_READER_TYPE_ELEMENT && xml.Jmeno() == "Relationship")
            vztahy[Atribut(xml.Reader(), "Id")]
                = Atribut(xml.Reader(), "Target") + '\n' + Atribut(xml.Reader(), "Type");
    return vztahy;
}

/// "AB12" to a 0-based row and column; false when it is no address.
bool Adresa(std::string_view text, std::int64_t& radek, std::int64_t& sloupec)
{
    size_t i = 0;
    sloupec = 0;
    while (i < text.size() && text[i] >= 'A' && text[i] <= 'Z' && sloupec <= TSesit::MaxSloupcu)
        sloupec = sloupec * 26 + (text[i++] - 'A' + 1);
    radek = 0;
    const size_t cislice = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && radek <= TSesit::MaxRadku)
        radek = radek * 10 + (text[i++] - '0');
    if (cislice == 0 || i == cislice || i != text.size())
        return false;
    --sloupec;
    --radek;
    return true;
}


} // namespace

/// A relationships part whose targets name parts from the archive's root
/// ("/xl/worksheets/sheet1.xml", as openpyxl writes them) with those targets
/// relative to the folder of the part it belongs to, as liborcus finds them
/// (it reads absolute ones as nothing, and the sheet as empty); nullopt when
/// there is none.
std::optional<std::string> TObchvatyOrcus::RelativniCile(const std::string& nazev, std::string_view obsah)
{
    // "xl/_rels/workbook.xml.rels" belongs to "xl/workbook.xml": its folder is "xl/".
    const size_t rels = nazev.rfind("_rels/");
    if (rels == std::string::npos)
        return std::nullopt;
    std::vector<std::string_view> zaklad;
    for (std::string_view z(nazev.data(), rels); !z.empty();) {
        const size_t lomitko = z.find('/');
        zaklad.push_back(z.substr(0, lomitko));
        z = lomitko == std::string_view::npos ? std::string_view() : z.substr(lomitko + 1);
    }
    std::string vysledek;
    bool zmena = false;
    size_t p = 0;
    for (size_t prvek; (prvek = obsah.find("<Relationship", p)) != std::string_view::npos;) {
        const size_t konec = obsah.find('>', prvek);
        if (konec == std::string_view::npos)
            break;
        const std::string_view znacka = obsah.substr(prvek, konec - prvek);
        size_t cil = znacka.find(" Target=");
        if (cil == std::string_view::npos || znacka.find("TargetMode=\"External\"") != std::string_view::npos
            || znacka.find("TargetMode='External'") != std::string_view::npos || cil + 10 > znacka.size()
            || (znacka[cil + 8] != '"' && znacka[cil + 8] != '\'') || znacka[cil + 9] != '/') {
            vysledek.append(obsah.substr(p, konec + 1 - p));
            p = konec + 1;
            continue;
        }
        const char uvozovka = znacka[cil + 8];
        cil += 10;
        const size_t konecCile = znacka.find(uvozovka, cil);
        if (konecCile == std::string_view::npos) {
            vysledek.append(obsah.substr(p, konec + 1 - p));
            p = konec + 1;
            continue;
        }
        std::vector<std::string_view> casti;
        for (std::string_view z = znacka.substr(cil, konecCile - cil); !z.empty();) {
            const size_t lomitko = z.find('/');
            casti.push_back(z.substr(0, lomitko));
            z = lomitko == std::string_view::npos ? std::string_view() : z.substr(lomitko + 1);
        }
        size_t spolecne = 0;
        while (spolecne < zaklad.size() && spolecne + 1 < casti.size() && zaklad[spolecne] == casti[spolecne])
            ++spolecne;
        std::string relativni;
        for (size_t i = spolecne; i < zaklad.size(); ++i)
            relativni += "../";
        for (size_t i = spolecne; i < casti.size(); ++i)
            relativni.append(casti[i]).append(i + 1 < casti.size() ? "/" : "");
        vysledek.append(obsah.substr(p, prvek + cil - 1 - p));
        vysledek.append(relativni);
        p = prvek + konecCile;
        zmena = true;
    }
    if (!zmena)
        return std::nullopt;
    vysledek.append(obsah.substr(p));
    return vysledek;
}

/// The inline texts of one sheet part (<c t="inlineStr"><is><t>…</t></is></c>).
std::vector<TObchvatyOrcus::TVlozenyText> TObchvatyOrcus::VlozeneTexty(const std::string& obsah, const std::string& nazev,
                                                                     const QString& jmeno)
{
    std::vector<TVlozenyText> texty;
    TXmlCast xml(obsah, nazev, jmeno);
    std::int64_t radek = -1;
    std::int64_t sloupec = -1;
    bool vlozena = false;
    bool str = false;
    bool vzorec = false;
    bool vTextu = false;
    int fonetika = 0;
    std::string text;
    while (xml.Dalsi()) {
        const int typ = xml.Typ();
        if (typ == XML_READER_TYPE_ELEMENT) {
            const std::string_view jmenoPrvku = xml.Jmeno();
            if (jmenoPrvku == "row") {
                const std::string r = Atribut(xml.Reader(), "r");
                radek = r.empty() ? radek + 1 : std::strtoll(r.c_str(), nullptr, 10) - 1;
                sloupec = -1;
            } else if (jmenoPrvku == "c") {
                const std::string r = Atribut(xml.Reader(), "r");
                std::int64_t rr = 0;
                std::int64_t ss = 0;
                if (!r.empty() && Adresa(r, rr, ss))
                    sloupec = ss;
                else
                    ++sloupec;
                const std::string t = Atribut(xml.Reader(), "t");
                vlozena = t == "inlineStr" && !xml.Prazdny();
                str = t == "str" && !xml.Prazdny();
                vzorec = false;
                text.clear();
            } else if (str && jmenoPrvku == "f") {
                vzorec = true; // the library reads a formula's cached text
            } else if (str && jmenoPrvku == "v") {
                vTextu = !xml.Prazdny();
            } else if (vlozena && jmenoPrvku == "rPh") {
                fonetika += xml.Prazdny() ? 0 : 1;
            } else if (vlozena && jmenoPrvku == "t" && fonetika == 0) {
                vTextu = !xml.Prazdny();
            }
        } else if (typ == XML_READER_TYPE_END_ELEMENT) {
            const std::string_view jmenoPrvku = xml.Jmeno();
            if (jmenoPrvku == "t" || jmenoPrvku == "v") {
                vTextu = false;
            } else if (jmenoPrvku == "rPh") {
                --fonetika;
            } else if (jmenoPrvku == "c" && (vlozena || (str && !vzorec))) {
                texty.push_back({ radek, sloupec, text });
                vlozena = false;
                str = false;
            } else if (jmenoPrvku == "c") {
                str = false;
            }
        } else if (vTextu
            && (typ == XML_READER_TYPE_TEXT || typ == XML_READER_TYPE_CDATA
                || typ == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || typ == XML_READER_TYPE_WHITESPACE)) {
            text += xml.Hodnota();
        }
    }
    return texty;
}

/// The sheet parts of an XLSX workbook in the order of its sheets (the
/// order liborcus appends them in).
std::vector<std::string> TObchvatyOrcus::CastiListu(const TArchivZip& archiv, const QString& jmeno)
{
    std::string sesit = "xl/workbook.xml";
    for (const auto& [id, cil] : Vztahy(archiv, "_rels/.rels", jmeno)) {
        // The type ends so; ".../officeDocument/2006/relationships/extended-properties" is another part.
        const size_t zlom = cil.find('\n');
        static constexpr std::string_view typ = "/relationships/officeDocument";
        if (cil.size() - zlom > typ.size() && cil.compare(cil.size() - typ.size(), typ.size(), typ) == 0)
            sesit = Cesta("", cil.substr(0, zlom));
    }
    const size_t lomitko = sesit.rfind('/');
    const std::string slozka = lomitko == std::string::npos ? std::string() : sesit.substr(0, lomitko + 1);
    const std::map<std::string, std::string> vztahy
        = Vztahy(archiv, slozka + "_rels/" + sesit.substr(slozka.size()) + ".rels", jmeno);
    std::vector<std::string> casti;
    const TArchivZip::TCast* c = archiv.Najdi(sesit);
    if (!c)
        return casti;
    const std::string obsah = archiv.RozbalCelou(*c);
    TXmlCast xml(obsah, sesit, jmeno);
    while (xml.Dalsi()) {
        if (xml.Typ() != XML_READER_TYPE_ELEMENT || xml.Jmeno() != "sheet")
            continue;
        const auto v = vztahy.find(Atribut(xml.Reader(), "id"));
        casti.push_back(v == vztahy.end() ? std::string() : Cesta(slozka, v->second.substr(0, v->second.find('\n'))));
    }
    return casti;
}
