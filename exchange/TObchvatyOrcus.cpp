#include "exchange/TObchvatyOrcus.h"

#include "exchange/EVymena.h"
#include "exchange/TArchivZip.h"
#include "exchange/TSesit.h"

#include <cstring>
#include <cstdlib>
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

namespace
{

/// A name of an element or attribute without its prefix ("x:c" is "c").
std::string_view BezPrefixu(std::string_view jmeno)
{
    const size_t dvojtecka = jmeno.find(':');
    return dvojtecka == std::string_view::npos ? jmeno : jmeno.substr(dvojtecka + 1);
}

bool Mezera(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The element whose start tag begins at p ('<'): its local name, the tag
/// up to its '>' and whether it closes itself; false past the end.
bool Znacka(std::string_view obsah, size_t p, std::string_view& jmeno, std::string_view& znacka, bool& prazdny)
{
    size_t i = p + 1;
    while (i < obsah.size() && !Mezera(obsah[i]) && obsah[i] != '>' && obsah[i] != '/')
        ++i;
    jmeno = BezPrefixu(obsah.substr(p + 1, i - p - 1));
    char uvozovka = 0;
    for (; i < obsah.size(); ++i) {
        const char c = obsah[i];
        if (uvozovka) {
            uvozovka = c == uvozovka ? 0 : uvozovka;
        } else if (c == '"' || c == '\'') {
            uvozovka = c;
        } else if (c == '>') {
            znacka = obsah.substr(p, i + 1 - p);
            prazdny = obsah[i - 1] == '/';
            return true;
        }
    }
    return false;
}

/// An attribute's value in a start tag, by its local name; nullopt without it.
std::optional<std::string_view> Hodnota(std::string_view znacka, std::string_view hledany)
{
    size_t i = 1;
    while (i < znacka.size() && !Mezera(znacka[i]) && znacka[i] != '>' && znacka[i] != '/')
        ++i;
    while (i < znacka.size()) {
        while (i < znacka.size() && (Mezera(znacka[i]) || znacka[i] == '/'))
            ++i;
        const size_t zacatek = i;
        while (i < znacka.size() && znacka[i] != '=' && !Mezera(znacka[i]) && znacka[i] != '>')
            ++i;
        const std::string_view jmeno = BezPrefixu(znacka.substr(zacatek, i - zacatek));
        while (i < znacka.size() && (Mezera(znacka[i]) || znacka[i] == '='))
            ++i;
        if (i >= znacka.size() || (znacka[i] != '"' && znacka[i] != '\''))
            return std::nullopt;
        const size_t konec = znacka.find(znacka[i], i + 1);
        if (konec == std::string_view::npos)
            return std::nullopt;
        if (jmeno == hledany)
            return znacka.substr(i + 1, konec - i - 1);
        i = konec + 1;
    }
    return std::nullopt;
}

/// Character data as XML means it: references replaced, CDATA unwrapped.
void PridejZnaky(std::string& text, std::string_view znaky)
{
    for (size_t i = 0; i < znaky.size();) {
        if (znaky.compare(i, 9, "<![CDATA[") == 0) {
            const size_t konec = znaky.find("]]>", i + 9);
            text.append(znaky.substr(i + 9, konec == std::string_view::npos ? std::string_view::npos : konec - i - 9));
            i = konec == std::string_view::npos ? znaky.size() : konec + 3;
            continue;
        }
        const char c = znaky[i];
        const size_t strednik = c == '&' ? znaky.find(';', i) : std::string_view::npos;
        if (strednik == std::string_view::npos) {
            text.push_back(c);
            ++i;
            continue;
        }
        const std::string_view odkaz = znaky.substr(i + 1, strednik - i - 1);
        if (odkaz == "lt")
            text.push_back('<');
        else if (odkaz == "gt")
            text.push_back('>');
        else if (odkaz == "amp")
            text.push_back('&');
        else if (odkaz == "quot")
            text.push_back('"');
        else if (odkaz == "apos")
            text.push_back('\'');
        else if (!odkaz.empty() && odkaz[0] == '#') {
            const bool hex = odkaz.size() > 1 && (odkaz[1] == 'x' || odkaz[1] == 'X');
            const std::string cislice(odkaz.substr(hex ? 2 : 1));
            const unsigned long kod = std::strtoul(cislice.c_str(), nullptr, hex ? 16 : 10);
            const QByteArray utf8 = QString::fromUcs4(reinterpret_cast<const char32_t*>(&kod), 1).toUtf8();
            text.append(utf8.constData(), static_cast<size_t>(utf8.size()));
        } else {
            text.append(znaky.substr(i, strednik + 1 - i));
        }
        i = strednik + 1;
    }
}

} // namespace

/// The text cells of one sheet part the library drops, found by a plain scan
/// of the part the library has already read as well formed: a second pass of
/// a general XML reader over every cell was a third of the reading.
std::vector<TObchvatyOrcus::TVlozenyText> TObchvatyOrcus::VlozeneTexty(const std::string& obsahCasti, const std::string&,
                                                                     const QString&)
{
    const std::string_view obsah(obsahCasti);
    std::vector<TVlozenyText> texty;
    std::int64_t radek = -1;
    std::int64_t sloupec = -1;
    std::string_view jmeno;
    std::string_view znacka;
    bool prazdny = false;
    for (size_t p = obsah.find('<'); p != std::string_view::npos; p = obsah.find('<', p + 1)) {
        if (p + 1 >= obsah.size() || obsah[p + 1] == '/' || obsah[p + 1] == '?' || obsah[p + 1] == '!')
            continue;
        if (!Znacka(obsah, p, jmeno, znacka, prazdny))
            break;
        if (jmeno == "row") {
            const std::optional<std::string_view> r = Hodnota(znacka, "r");
            radek = r ? std::strtoll(std::string(*r).c_str(), nullptr, 10) - 1 : radek + 1;
            sloupec = -1;
            continue;
        }
        if (jmeno != "c")
            continue;
        const std::optional<std::string_view> r = Hodnota(znacka, "r");
        std::int64_t rr = 0;
        std::int64_t ss = 0;
        if (r && Adresa(*r, rr, ss))
            sloupec = ss;
        else
            ++sloupec;
        const std::string_view typ = Hodnota(znacka, "t").value_or(std::string_view());
        if (prazdny || (typ != "inlineStr" && typ != "str"))
            continue;
        // A cell holds no cell: its content ends at the first end tag of a c.
        size_t konec = p + znacka.size();
        for (;;) {
            konec = obsah.find("</", konec);
            if (konec == std::string_view::npos)
                break;
            size_t k = konec + 2;
            while (k < obsah.size() && obsah[k] != '>')
                ++k;
            if (BezPrefixu(obsah.substr(konec + 2, k - konec - 2)) == "c")
                break;
            konec = k;
        }
        if (konec == std::string_view::npos)
            break;
        const std::string_view bunka = obsah.substr(p + znacka.size(), konec - p - znacka.size());
        // Within the cell: the texts of <t> (inline, outside phonetic runs),
        // or of <v> (a text value, unless a formula gives it).
        std::string text;
        bool vzorec = false;
        int fonetika = 0;
        for (size_t q = bunka.find('<'); q != std::string_view::npos; q = bunka.find('<', q + 1)) {
            if (q + 1 < bunka.size() && bunka[q + 1] == '/') {
                const size_t k = bunka.find('>', q);
                if (BezPrefixu(bunka.substr(q + 2, k - q - 2)) == "rPh")
                    --fonetika;
                continue;
            }
            if (q + 1 < bunka.size() && (bunka[q + 1] == '!' || bunka[q + 1] == '?'))
                continue;
            std::string_view vnitrni;
            std::string_view tag;
            bool prazdnyVnitrni = false;
            if (!Znacka(bunka, q, vnitrni, tag, prazdnyVnitrni))
                break;
            if (vnitrni == "f") {
                vzorec = true;
            } else if (vnitrni == "rPh") {
                fonetika += prazdnyVnitrni ? 0 : 1;
            } else if (!prazdnyVnitrni && fonetika == 0
                       && ((typ == "inlineStr" && vnitrni == "t") || (typ == "str" && vnitrni == "v"))) {
                const size_t zacatek = q + tag.size();
                // The text ends at its end tag; a CDATA section may hold "<".
                size_t k = zacatek;
                for (;;) {
                    k = bunka.find('<', k);
                    if (k == std::string_view::npos || bunka.compare(k, 9, "<![CDATA[") != 0)
                        break;
                    const size_t c = bunka.find("]]>", k);
                    k = c == std::string_view::npos ? std::string_view::npos : c + 3;
                    if (k == std::string_view::npos)
                        break;
                }
                if (k == std::string_view::npos)
                    break;
                PridejZnaky(text, bunka.substr(zacatek, k - zacatek));
                q = k;
            }
        }
        if (typ == "inlineStr" || !vzorec)
            texty.push_back({ radek, sloupec, std::move(text) });
        p = konec;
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
