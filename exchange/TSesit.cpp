#include "exchange/TSesit.h"

#include "document/NumberText.h"
#include "document/TCsv.h"
#include "document/TCteniCsv.h"
#include "exchange/EVymena.h"
#include "exchange/TArchivZip.h"
#include "exchange/TCiselnaLokalizaceC.h"
#include "exchange/TOrcusPomijene.h"
#include "exchange/TPodprocesSesitu.h"
#include "exchange/TXmlHranice.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <ixion/formula_name_resolver.hpp>
#include <libxml/xmlreader.h>
#include <map>
#include <memory>
#include <optional>
#include <orcus/exception.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/sax_parser.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>

namespace ss = orcus::spreadsheet;

namespace
{

/// The rows and columns a sheet can have, as liborcus asks for them.
constexpr ss::range_size_t VelikostListu { TSesit::MaxRadku, TSesit::MaxSloupcu };

/// Cell addresses and ranges of the file, in its own notation.
class TAdresy final : public ss::iface::import_reference_resolver
{
public:
    explicit TAdresy(ixion::formula_name_resolver_t notace)
        : FResolver(ixion::formula_name_resolver::get(notace, nullptr))
    {
    }

    ss::src_address_t resolve_address(std::string_view text) override
    {
        const ixion::formula_name_t name = FResolver->resolve(text, ixion::abs_address_t());
        if (name.type == ixion::formula_name_t::cell_reference)
            return Adresa(std::get<ixion::address_t>(name.value));
        if (const std::optional<ss::src_address_t> a = AdresaOdf(text))
            return *a;
        throw orcus::invalid_arg_error("neplatná adresa buňky „" + std::string(text) + "“");
    }

    ss::src_range_t resolve_range(std::string_view text) override
    {
        const ixion::formula_name_t name = FResolver->resolve(text, ixion::abs_address_t());
        if (name.type == ixion::formula_name_t::range_reference) {
            const auto& range = std::get<ixion::range_t>(name.value);
            return { Adresa(range.first), Adresa(range.last) };
        }
        if (name.type == ixion::formula_name_t::cell_reference) {
            const ss::src_address_t a = Adresa(std::get<ixion::address_t>(name.value));
            return { a, a };
        }
        // "$'List 1'.$A$1:.$B$2": each end on its own.
        const size_t dvojtecka = MimoUvozovky(text, ':', false);
        const std::optional<ss::src_address_t> prvni = AdresaOdf(text.substr(0, dvojtecka));
        const std::optional<ss::src_address_t> posledni
            = dvojtecka == std::string_view::npos ? prvni : AdresaOdf(text.substr(dvojtecka + 1));
        if (prvni && posledni)
            return { *prvni, *posledni };
        throw orcus::invalid_arg_error("neplatná oblast buněk „" + std::string(text) + "“");
    }

private:
    static ss::src_address_t Adresa(const ixion::address_t& a) { return { a.sheet, a.row, a.column }; }

    /// The first (or last) c outside a sheet name in apostrophes.
    static size_t MimoUvozovky(std::string_view text, char c, bool posledni)
    {
        size_t nalezeno = std::string_view::npos;
        bool uvnitr = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\'')
                uvnitr = !uvnitr; // a doubled apostrophe closes and opens again
            else if (!uvnitr && text[i] == c) {
                nalezeno = i;
                if (!posledni)
                    break;
            }
        }
        return nalezeno;
    }

    /// An ODF cell address the resolver does not take without the workbook
    /// it has no access to: one naming its sheet ("$'Krycí list'.$A$1", as
    /// Gnumeric writes the base of a sheet's named expression). The sheet
    /// is not looked up, as nothing read here needs it.
    static std::optional<ss::src_address_t> AdresaOdf(std::string_view text)
    {
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
            text = text.substr(1, text.size() - 2);
        const size_t tecka = MimoUvozovky(text, '.', true);
        if (tecka != std::string_view::npos)
            text.remove_prefix(tecka + 1);
        size_t i = 0;
        std::int64_t sloupec = 0;
        std::int64_t radek = 0;
        i += i < text.size() && text[i] == '$';
        const size_t pismena = i;
        for (; i < text.size() && text[i] >= 'A' && text[i] <= 'Z' && sloupec <= TSesit::MaxSloupcu; ++i)
            sloupec = sloupec * 26 + (text[i] - 'A' + 1);
        if (i == pismena)
            return std::nullopt;
        i += i < text.size() && text[i] == '$';
        const size_t cislice = i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && radek <= TSesit::MaxRadku; ++i)
            radek = radek * 10 + (text[i] - '0');
        if (i == cislice || i != text.size() || radek == 0)
            return std::nullopt;
        return ss::src_address_t { 0, static_cast<ss::row_t>(radek - 1), static_cast<ss::col_t>(sloupec - 1) };
    }

    std::unique_ptr<ixion::formula_name_resolver> FResolver;
};

QString ZUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A cell's address as spreadsheets show it ("B7").
QString Bunka(std::int64_t radek, std::int64_t sloupec)
{
    return TSesit::Pismena(static_cast<int>(sloupec)) + QString::number(radek + 1);
}

/// A cell refused for its place.
QString MimoList(const QString& jmeno, const QString& list, std::int64_t radek, std::int64_t sloupec)
{
    const QString bunka = radek < 0 || sloupec < 0 || sloupec > INT32_MAX - 1
        ? QStringLiteral("v řádku %1 a sloupci %2").arg(radek + 1).arg(sloupec + 1)
        : Bunka(radek, sloupec);
    return QStringLiteral("Sešit %1 nelze přečíst: list „%2“ má buňku %3, za hranicí, kterou sešit může mít "
                          "(%4 řádků, %5 sloupců).")
        .arg(jmeno, list, bunka)
        .arg(TSesit::MaxRadku)
        .arg(TSesit::MaxSloupcu);
}

} // namespace

/// What liborcus hands over while it reads a workbook, kept as cells; it
/// remembers the last sheet and cell, so that an error names where it came.
class TSesit::TCtenar final : public ss::iface::import_factory
{
public:
    TCtenar(TSesit& sesit, const QString& jmeno, bool vzorce, ixion::formula_name_resolver_t notace)
        : FSesit(sesit)
        , FJmeno(jmeno)
        , FVzorce(vzorce)
        , FAdresy(notace)
        , FTexty(*this)
    {
    }

    ss::iface::import_global_settings* get_global_settings() override { return &FPomijene; }
    ss::iface::import_shared_strings* get_shared_strings() override { return &FTexty; }
    ss::iface::import_named_expression* get_named_expression() override { return &FPomijene; }
    ss::iface::import_styles* get_styles() override { return &FPomijene; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &FAdresy;
    }
    ss::iface::import_pivot_cache_definition* create_pivot_cache_definition(ss::pivot_cache_id_t) override
    {
        return &FPomijene;
    }
    ss::iface::import_pivot_cache_records* create_pivot_cache_records(ss::pivot_cache_id_t) override
    {
        return &FPomijene;
    }

    /// The cells each sheet will have at most, in the order of the sheets:
    /// their room is taken at once, so that the cells are never copied to a
    /// room twice as large (at the limits, the copy was the peak of memory).
    void OdhadBunek(std::vector<std::uint64_t> odhad) { FOdhadBunek = std::move(odhad); }

    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override
    {
        FSesit.FListy.push_back({ ZUtf8(name), {} });
        if (FSesit.FListy.size() <= FOdhadBunek.size())
            FSesit.FListy.back().Bunky.reserve(
                static_cast<size_t>(std::min(FOdhadBunek[FSesit.FListy.size() - 1], TSesit::MaxBunek)));
        FListy.push_back(std::make_unique<TListOrcus>(*this, FSesit.FListy.size() - 1));
        return FListy.back().get();
    }

    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        const QString hledany = ZUtf8(name);
        for (size_t i = 0; i < FListy.size(); ++i)
            if (FSesit.FListy[i].Nazev == hledany)
                return FListy[i].get();
        return nullptr;
    }

    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override
    {
        return index >= 0 && static_cast<size_t>(index) < FListy.size() ? FListy[static_cast<size_t>(index)].get()
                                                                        : nullptr;
    }

    void finalize() override { }

    /// Where the reading was when it stopped: "v listu „List1“ za buňkou B7".
    QString Misto() const
    {
        if (FPosledniList < 0)
            return QStringLiteral("před prvním listem");
        const QString list = FSesit.FListy[static_cast<size_t>(FPosledniList)].Nazev;
        if (FPosledniRadek < 0)
            return QStringLiteral("na začátku listu „%1“").arg(list);
        return QStringLiteral("v listu „%1“ za buňkou %2").arg(list, Bunka(FPosledniRadek, FPosledniSloupec));
    }

private:
    std::uint32_t PridejText(std::string_view text) { return FSesit.PridejText(text); }

    std::vector<std::uint64_t> FOdhadBunek;

    class TTexty final : public ss::iface::import_shared_strings
    {
    public:
        explicit TTexty(TCtenar& ctenar)
            : FCtenar(ctenar)
        {
        }
        size_t append(std::string_view s) override { return FCtenar.PridejText(s); }
        size_t add(std::string_view s) override { return FCtenar.PridejText(s); }
        void set_segment_font(size_t) override { }
        void set_segment_bold(bool) override { }
        void set_segment_italic(bool) override { }
        void set_segment_font_name(std::string_view) override { }
        void set_segment_font_size(double) override { }
        void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override { }
        // A text in several formats comes in segments; only the text counts.
        void append_segment(std::string_view s) override { FSegmenty.append(s); }
        size_t commit_segments() override
        {
            const size_t index = FCtenar.PridejText(FSegmenty);
            FSegmenty.clear();
            return index;
        }

    private:
        TCtenar& FCtenar;
        std::string FSegmenty;
    };

    class TListOrcus;

    /// A formula cell: its cached result is its value; without one it is
    /// VzorecBezHodnoty, so that the import can say so instead of reading 0.
    class TVzorec final : public ss::iface::import_formula
    {
    public:
        explicit TVzorec(TListOrcus& list)
            : FList(list)
        {
        }
        void set_position(ss::row_t row, ss::col_t col) override
        {
            FBunka = TBunka();
            FBunka.Radek = row;
            FBunka.Sloupec = col;
            FBunka.Druh = TDruh::VzorecBezHodnoty;
        }
        void set_formula(ss::formula_grammar_t, std::string_view formula) override
        {
            if (FList.FCtenar.FVzorce)
                FBunka.Vzorec = FList.FCtenar.PridejText(formula) + 1;
        }
        void set_shared_formula_index(size_t) override { }
        void set_result_string(std::string_view value) override
        {
            FBunka.Druh = TDruh::Text;
            FBunka.Text = FList.FCtenar.PridejText(value);
        }
        void set_result_value(double value) override
        {
            FBunka.Druh = std::isnan(value) ? TDruh::VzorecBezHodnoty : TDruh::Cislo;
            FBunka.Cislo = std::isnan(value) ? 0 : value;
        }
        void set_result_bool(bool value) override
        {
            FBunka.Druh = TDruh::Logicka;
            FBunka.Cislo = value ? 1 : 0;
        }
        void set_result_empty() override { FBunka.Druh = TDruh::VzorecBezHodnoty; }
        void commit() override { FList.Pridej(FBunka); }

    private:
        TListOrcus& FList;
        TBunka FBunka;
    };

    /// An array formula: each cell of its range keeps its cached result.
    class TMaticovyVzorec final : public ss::iface::import_array_formula
    {
    public:
        explicit TMaticovyVzorec(TListOrcus& list)
            : FList(list)
        {
        }
        void set_range(const ss::range_t& range) override
        {
            FOblast = range;
            FVzorec = 0;
        }
        void set_formula(ss::formula_grammar_t, std::string_view formula) override
        {
            if (FList.FCtenar.FVzorce)
                FVzorec = FList.FCtenar.PridejText(formula) + 1;
        }
        void set_result_string(ss::row_t row, ss::col_t col, std::string_view value) override
        {
            TBunka b = Bunka(row, col, TDruh::Text);
            b.Text = FList.FCtenar.PridejText(value);
            FList.Pridej(b);
        }
        void set_result_value(ss::row_t row, ss::col_t col, double value) override
        {
            TBunka b = Bunka(row, col, std::isnan(value) ? TDruh::VzorecBezHodnoty : TDruh::Cislo);
            b.Cislo = std::isnan(value) ? 0 : value;
            FList.Pridej(b);
        }
        void set_result_bool(ss::row_t row, ss::col_t col, bool value) override
        {
            TBunka b = Bunka(row, col, TDruh::Logicka);
            b.Cislo = value ? 1 : 0;
            FList.Pridej(b);
        }
        void set_result_empty(ss::row_t row, ss::col_t col) override
        {
            FList.Pridej(Bunka(row, col, TDruh::VzorecBezHodnoty));
        }
        void commit() override { }

    private:
        /// The library gives a result's place within the range.
        TBunka Bunka(ss::row_t row, ss::col_t col, TDruh druh) const
        {
            TBunka b;
            b.Radek = FOblast.first.row + row;
            b.Sloupec = FOblast.first.column + col;
            b.Druh = druh;
            b.Vzorec = FVzorec;
            return b;
        }

        TListOrcus& FList;
        ss::range_t FOblast {};
        std::uint32_t FVzorec = 0;
    };

    class TListOrcus final : public ss::iface::import_sheet
    {
    public:
        TListOrcus(TCtenar& ctenar, size_t index)
            : FCtenar(ctenar)
            , FIndex(index)
            , FVzorec(*this)
            , FMaticovy(*this)
        {
        }

        ss::iface::import_sheet_view* get_sheet_view() override { return &FCtenar.FPomijene; }
        ss::iface::import_sheet_properties* get_sheet_properties() override { return &FCtenar.FPomijene; }
        ss::iface::import_data_table* get_data_table() override { return &FCtenar.FPomijene; }
        ss::iface::import_auto_filter* get_auto_filter() override { return &FCtenar.FPomijene; }
        ss::iface::import_table* get_table() override { return &FCtenar.FPomijene; }
        ss::iface::import_conditional_format* get_conditional_format() override { return &FCtenar.FPomijene; }
        ss::iface::import_named_expression* get_named_expression() override { return &FCtenar.FPomijene; }
        ss::iface::import_array_formula* get_array_formula() override { return &FMaticovy; }
        ss::iface::import_formula* get_formula() override { return &FVzorec; }

        void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
        {
            TBunka b = Nova(row, col, TDruh::Text);
            b.Text = FCtenar.PridejText(s);
            Pridej(b);
        }
        void set_string(ss::row_t row, ss::col_t col, ss::string_id_t index) override
        {
            TBunka b = Nova(row, col, TDruh::Text);
            b.Text = static_cast<std::uint32_t>(index);
            Pridej(b);
        }
        void set_value(ss::row_t row, ss::col_t col, double value) override
        {
            TBunka b = Nova(row, col, TDruh::Cislo);
            b.Cislo = value;
            Pridej(b);
        }
        void set_bool(ss::row_t row, ss::col_t col, bool value) override
        {
            TBunka b = Nova(row, col, TDruh::Logicka);
            b.Cislo = value ? 1 : 0;
            Pridej(b);
        }
        void set_date_time(ss::row_t row, ss::col_t col, int, int, int, int, int, double) override
        {
            Pridej(Nova(row, col, TDruh::Datum));
        }
        void set_format(ss::row_t, ss::col_t, size_t) override { }
        void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override { }
        void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t count) override
        {
            std::vector<TBunka>& bunky = Bunky();
            for (auto it = bunky.rbegin(); it != bunky.rend(); ++it) {
                if (it->Radek == row && it->Sloupec == col) {
                    const TBunka zdroj = *it;
                    for (ss::row_t i = 1; i <= count; ++i) {
                        TBunka b = zdroj;
                        b.Radek = row + i;
                        Pridej(b);
                    }
                    return;
                }
            }
        }
        ss::range_size_t get_sheet_size() const override { return VelikostListu; }

        /// A cell outside the sheet's limits, or one too many, stops the reading.
        void Pridej(const TBunka& bunka)
        {
            FCtenar.FPosledniList = static_cast<std::int64_t>(FIndex);
            if (bunka.Radek < 0 || bunka.Sloupec < 0 || bunka.Radek >= MaxRadku || bunka.Sloupec >= MaxSloupcu)
                throw EVymena(
                    MimoList(FCtenar.FJmeno, FCtenar.FSesit.FListy[FIndex].Nazev, bunka.Radek, bunka.Sloupec));
            if (++FCtenar.FBunek > MaxBunek)
                throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: list „%2“ přesahuje %3 buněk s hodnotou, "
                                             "víc, než kolik jich import dovoluje.")
                                  .arg(FCtenar.FJmeno, FCtenar.FSesit.FListy[FIndex].Nazev)
                                  .arg(MaxBunek));
            FCtenar.FPosledniRadek = bunka.Radek;
            FCtenar.FPosledniSloupec = bunka.Sloupec;
            Bunky().push_back(bunka);
        }

    private:
        friend class TVzorec;
        friend class TMaticovyVzorec;
        static TBunka Nova(ss::row_t row, ss::col_t col, TDruh druh)
        {
            TBunka b;
            b.Radek = row;
            b.Sloupec = col;
            b.Druh = druh;
            return b;
        }
        std::vector<TBunka>& Bunky() { return FCtenar.FSesit.FListy[FIndex].Bunky; }

        TCtenar& FCtenar;
        size_t FIndex;
        TVzorec FVzorec;
        TMaticovyVzorec FMaticovy;
    };

    TSesit& FSesit;
    QString FJmeno;
    bool FVzorce;
    TAdresy FAdresy;
    TTexty FTexty;
    TOrcusPomijene FPomijene;
    std::vector<std::unique_ptr<TListOrcus>> FListy;
    std::uint64_t FBunek = 0;
    std::int64_t FPosledniList = -1;
    std::int64_t FPosledniRadek = -1;
    std::int64_t FPosledniSloupec = -1;
};

namespace
{

/// The offset of the first byte that is not UTF-8, or npos.
size_t PrvniChybaUtf8(std::string_view t)
{
    const auto* s = reinterpret_cast<const unsigned char*>(t.data());
    const size_t n = t.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t delka;
        std::uint32_t kod;
        if (c >= 0xC2 && c <= 0xDF) {
            delka = 2;
            kod = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            delka = 3;
            kod = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            delka = 4;
            kod = c & 0x07;
        } else {
            return i;
        }
        if (n - i < delka)
            return i;
        for (size_t k = 1; k < delka; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
            kod = (kod << 6) | (s[i + k] & 0x3F);
        }
        if ((delka == 3 && (kod < 0x800 || (kod >= 0xD800 && kod <= 0xDFFF)))
            || (delka == 4 && (kod < 0x10000 || kod > 0x10FFFF)))
            return i;
        i += delka;
    }
    return std::string_view::npos;
}

/// The line (from 1) of an offset in a text.
std::int64_t Radek(std::string_view text, size_t offset)
{
    offset = std::min(offset, text.size());
    return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n') + 1;
}

/// liborcus's English reasons for XML it cannot parse, in Czech.
QString CeskyDuvodXml(const std::string& anglicky)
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
QString Detail(const char* text)
{
    QString detail = QString::fromUtf8(text).trimmed();
    detail.remove(QStringLiteral("malformed_xml_error: "));
    detail.remove(QRegularExpression(QStringLiteral(" \\(offset=-?\\d+\\)")));
    return detail;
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

/// The XML part liborcus failed in and its line: of the parts that are not
/// well formed, the one whose fault is on the line of the library's offset,
/// else the first; false when every part is well formed.
bool NajdiChybuXml(const TArchivZip& archiv, const orcus::parse_error& chyba, QString& cast, std::int64_t& radek)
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
        const bool naMiste = chyba.offset() >= 0 && static_cast<size_t>(chyba.offset()) <= obsah.size()
            && Radek(obsah, static_cast<size_t>(chyba.offset())) == r;
        if (!nalezena || naMiste) {
            cast = ZUtf8(c.Nazev);
            radek = r;
            nalezena = true;
        }
        if (naMiste)
            break;
    }
    return nalezena;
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

/// A relationships part whose targets name parts from the archive's root
/// ("/xl/worksheets/sheet1.xml", as openpyxl writes them) with those targets
/// relative to the folder of the part it belongs to, as liborcus finds them
/// (it reads absolute ones as nothing, and the sheet as empty); nullopt when
/// there is none.
std::optional<std::string> RelativniCile(const std::string& nazev, std::string_view obsah)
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

/// A text cell an XLSX sheet keeps inline, which liborcus 0.17 drops.
struct TVlozenyText {
    std::int64_t Radek;
    std::int64_t Sloupec;
    std::string Text;
};

/// The inline texts of one sheet part (<c t="inlineStr"><is><t>…</t></is></c>).
std::vector<TVlozenyText> VlozeneTexty(const std::string& obsah, const std::string& nazev, const QString& jmeno)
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
std::vector<std::string> CastiListu(const TArchivZip& archiv, const QString& jmeno)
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

} // namespace

std::uint32_t TSesit::PridejText(std::string_view text)
{
    if (FKonceTextu.size() >= UINT32_MAX)
        throw EVymena(QStringLiteral("Sešit má příliš mnoho textů."));
    FZnaky.append(text);
    FKonceTextu.push_back(FZnaky.size());
    return static_cast<std::uint32_t>(FKonceTextu.size() - 1);
}

std::string_view TSesit::TextCislo(size_t index) const
{
    if (index >= FKonceTextu.size())
        return {};
    const std::uint64_t zacatek = index == 0 ? 0 : FKonceTextu[index - 1];
    return std::string_view(FZnaky).substr(zacatek, FKonceTextu[index] - zacatek);
}

TSesit TSesit::Nacti(const QString& path, bool vzorce)
{
    return TPodprocesSesitu::Nacti(path, vzorce);
}

TSesit TSesit::NactiPrimo(const QString& path, bool vzorce)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw EVymena(QStringLiteral("Sešit %1 neexistuje.").arg(path));
    if (info.isDir())
        throw EVymena(QStringLiteral("%1 je složka, ne sešit.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EVymena(QStringLiteral("Sešit %1 nelze otevřít: %2").arg(path, file.errorString()));
    if (file.size() > MaxSouboru)
        throw EVymena(QStringLiteral("Sešit %1 je větší než %2 GiB, víc, než kolik import dovoluje.")
                          .arg(info.fileName())
                          .arg(MaxSouboru >> 30));
    const QByteArray data = file.read(MaxSouboru + 1);
    if (file.error() != QFileDevice::NoError)
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: %2").arg(path, file.errorString()));
    file.close();
    return NactiData(data, info.fileName(), vzorce);
}

TSesit TSesit::NactiData(const QByteArray& data, const QString& nazev, bool vzorce)
{
    TSesit sesit;
    if (data.isEmpty() || data == "\xEF\xBB\xBF")
        throw EVymena(QStringLiteral("Sešit %1 je prázdný soubor: nemá žádný list ani řádek.").arg(nazev));
    if (data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06")) {
        sesit = NactiZip(data, nazev, vzorce);
    } else if (data.startsWith("\xD0\xCF\x11\xE0")) {
        // An XLSX saved with a password is a compound file with these streams.
        static const QByteArray sifrovani = QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
        static const QByteArray balik = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
        if (data.contains(sifrovani) || data.contains(balik))
            throw EVymena(QStringLiteral("Sešit %1 je chráněný heslem (zašifrovaný); uložte jej bez hesla a "
                                         "importujte znovu.")
                              .arg(nazev));
        throw EVymena(
            QStringLiteral("Sešit %1 je ve starém formátu XLS; uložte jej jako XLSX, ODS nebo CSV.").arg(nazev));
    } else {
        sesit = NactiCsv(data, nazev);
    }
    for (TList& list : sesit.FListy) {
        auto podleMista = [](const TBunka& a, const TBunka& b) {
            return a.Radek != b.Radek ? a.Radek < b.Radek : a.Sloupec < b.Sloupec;
        };
        // Formula cells may come after the values of their row.
        if (!std::is_sorted(list.Bunky.begin(), list.Bunky.end(), podleMista))
            std::stable_sort(list.Bunky.begin(), list.Bunky.end(), podleMista);
    }
    return sesit;
}

TSesit TSesit::NactiZip(const QByteArray& data, const QString& jmeno, bool vzorce)
{
    const std::string_view obsah(data.constData(), static_cast<size_t>(data.size()));
    const auto* bajty = reinterpret_cast<const unsigned char*>(data.constData());
    const size_t velikost = static_cast<size_t>(data.size());

    // Bounded work first: every part inflated once, counted, before the library
    // inflates anything; the sheet parts that keep texts inline are noted.
    // The XLSX cell elements ("<c " "<c>" "<c/") of each part are counted
    // on the way, for the room of the sheets' cells.
    const TArchivZip archiv(obsah, jmeno);
    // An ODS saved with a password keeps its parts encrypted; only its
    // manifest says so.
    if (const TArchivZip::TCast* manifest = archiv.Najdi("META-INF/manifest.xml"))
        if (archiv.RozbalCelou(*manifest).find("encryption-data") != std::string::npos)
            throw EVymena(QStringLiteral("Sešit %1 je chráněný heslem (zašifrovaný); uložte jej bez hesla a "
                                         "importujte znovu.")
                              .arg(jmeno));
    const bool ods = archiv.Najdi("content.xml") != nullptr;
    std::vector<std::string> sVlozenymi;
    std::map<std::string, std::uint64_t> bunekCasti;
    // Inline texts, and text values without a formula (t="str", as SheetJS
    // writes its texts): both dropped by liborcus 0.17.
    static constexpr std::string_view znacka = "inlineStr";
    static constexpr std::string_view znackaStr = "t=\"str\"";
    for (const TArchivZip::TCast& cast : archiv.Casti()) {
        std::string okraj;
        bool nalezeno = false;
        std::uint64_t bunek = 0;
        char predposledni = 0;
        char posledni = 0;
        const bool xml = (cast.Nazev.size() >= 4 && cast.Nazev.compare(cast.Nazev.size() - 4, 4, ".xml") == 0)
            || (cast.Nazev.size() >= 5 && cast.Nazev.compare(cast.Nazev.size() - 5, 5, ".rels") == 0);
        std::optional<TXmlHranice> hranice;
        if (xml)
            hranice.emplace(jmeno, cast.Nazev, ods && cast.Nazev == "content.xml");
        archiv.Rozbal(cast, [&](std::string_view kus) {
            if (hranice)
                hranice->Pridej(kus);
            for (const char c : kus) {
                bunek += predposledni == '<' && posledni == 'c' && (c == ' ' || c == '>' || c == '/');
                predposledni = posledni;
                posledni = c;
            }
            if (nalezeno)
                return;
            // A mark split between two pieces is found across their edge.
            okraj.append(kus.substr(0, std::min(kus.size(), znacka.size())));
            nalezeno = okraj.find(znacka) != std::string::npos || kus.find(znacka) != std::string_view::npos
                || okraj.find(znackaStr) != std::string::npos || kus.find(znackaStr) != std::string_view::npos;
            okraj.assign(kus.substr(kus.size() - std::min(kus.size(), znacka.size() - 1)));
        });
        if (nalezeno)
            sVlozenymi.push_back(cast.Nazev);
        bunekCasti[cast.Nazev] = bunek;
    }

    // Relationships to parts named from the root, given to the library
    // relative in a copy of the archive.
    std::map<std::string, std::string> relativni;
    for (const TArchivZip::TCast& cast : archiv.Casti())
        if (cast.Nazev.size() > 5 && cast.Nazev.compare(cast.Nazev.size() - 5, 5, ".rels") == 0)
            if (std::optional<std::string> opravene = RelativniCile(cast.Nazev, archiv.RozbalCelou(cast)))
                relativni.emplace(cast.Nazev, std::move(*opravene));
    std::string prestaveny;
    if (!relativni.empty())
        prestaveny = archiv.Prestavej(relativni);
    const std::string_view proKnihovnu = prestaveny.empty() ? obsah : std::string_view(prestaveny);

    TSesit sesit;
    std::unique_ptr<TCtenar> ctenar;
    const TCiselnaLokalizaceC cLokalizace;
    try {
        if (orcus::orcus_xlsx::detect(bajty, velikost)) {
            sesit.FFormat = TFormat::Xlsx;
            ctenar = std::make_unique<TCtenar>(sesit, jmeno, vzorce, ixion::formula_name_resolver_t::excel_a1);
            std::vector<std::uint64_t> odhad;
            try {
                for (const std::string& list : CastiListu(archiv, jmeno))
                    odhad.push_back(bunekCasti.count(list) ? bunekCasti[list] : 0);
            } catch (const EVymena&) {
                odhad.clear(); // the library reads it, or says what is wrong
            }
            ctenar->OdhadBunek(std::move(odhad));
            orcus::orcus_xlsx xlsx(ctenar.get());
            xlsx.read_stream(proKnihovnu);
        } else if (orcus::orcus_ods::detect(bajty, velikost)) {
            sesit.FFormat = TFormat::Ods;
            ctenar = std::make_unique<TCtenar>(sesit, jmeno, vzorce, ixion::formula_name_resolver_t::odf_cra);
            orcus::orcus_ods ods(ctenar.get());
            ods.read_stream(proKnihovnu);
        } else {
            throw EVymena(QStringLiteral("Sešit %1 je archiv ZIP, ale ne sešit XLSX ani ODS.").arg(jmeno));
        }
    } catch (const EVymena&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const orcus::parse_error& e) {
        QString cast;
        std::int64_t radek = 0;
        if (NajdiChybuXml(archiv, e, cast, radek))
            throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: část %2 není platné XML, řádek %3: %4 (%5).")
                              .arg(jmeno, cast)
                              .arg(radek)
                              .arg(CeskyDuvodXml(e.what()), Detail(e.what())));
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: jeho XML je poškozené %2: %3 (%4).")
                          .arg(jmeno, ctenar ? ctenar->Misto() : QString(), CeskyDuvodXml(e.what()), Detail(e.what())));
    } catch (const orcus::zip_error& e) {
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: archiv ZIP je poškozený (%2).")
                          .arg(jmeno, QString::fromUtf8(e.what()).trimmed()));
    } catch (const std::exception& e) {
        throw EVymena(
            QStringLiteral("Sešit %1 nelze přečíst: obsah neodpovídá sešitu XLSX ani ODS %2 (%3).")
                .arg(jmeno, ctenar ? ctenar->Misto() : QStringLiteral("před prvním listem"), Detail(e.what())));
    }

    if (sesit.FFormat == TFormat::Xlsx && !sVlozenymi.empty()) {
        const std::vector<std::string> listy = CastiListu(archiv, jmeno);
        for (size_t i = 0; i < listy.size() && i < sesit.FListy.size(); ++i) {
            if (std::find(sVlozenymi.begin(), sVlozenymi.end(), listy[i]) == sVlozenymi.end())
                continue;
            const TArchivZip::TCast* cast = archiv.Najdi(listy[i]);
            std::vector<TVlozenyText> texty = VlozeneTexty(archiv.RozbalCelou(*cast), listy[i], jmeno);
            std::vector<TBunka>& bunky = sesit.FListy[i].Bunky;
            for (const TVlozenyText& t : texty) {
                if (t.Radek < 0 || t.Sloupec < 0 || t.Radek >= MaxRadku || t.Sloupec >= MaxSloupcu)
                    throw EVymena(MimoList(jmeno, sesit.FListy[i].Nazev, t.Radek, t.Sloupec));
                TBunka b;
                b.Radek = static_cast<std::int32_t>(t.Radek);
                b.Sloupec = static_cast<std::int32_t>(t.Sloupec);
                b.Druh = TDruh::Text;
                b.Text = sesit.PridejText(t.Text);
                bunky.push_back(b);
            }
        }
    }
    return sesit;
}

TSesit TSesit::NactiCsv(const QByteArray& data, const QString& jmeno)
{
    if (data.size() > MaxCsv)
        throw EVymena(QStringLiteral("Text CSV %1 je větší než %2 MiB, víc, než kolik import dovoluje.")
                          .arg(jmeno)
                          .arg(MaxCsv >> 20));
    TSesit sesit;
    sesit.FFormat = TFormat::Csv;
    QByteArray prevedeny;
    std::string_view text(data.constData(), static_cast<size_t>(data.size()));
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const size_t chybaUtf8 = PrvniChybaUtf8(text);
    if (chybaUtf8 != std::string_view::npos) {
        // What a Czech spreadsheet writes as CSV without being told otherwise;
        // five bytes mean nothing there.
        const size_t chyba1250 = text.find_first_of("\x81\x83\x88\x90\x98");
        QStringDecoder cp1250("windows-1250");
        if (chyba1250 != std::string_view::npos || !cp1250.isValid())
            throw EVymena(QStringLiteral("Text CSV %1 není v kódování UTF-8 ani windows-1250: řádek %2 má bajt, "
                                         "který v žádném z nich nic neznamená.")
                              .arg(jmeno)
                              .arg(Radek(text, chyba1250 != std::string_view::npos ? chyba1250 : chybaUtf8)));
        prevedeny = QString(cp1250.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())))).toUtf8();
        text = std::string_view(prevedeny.constData(), static_cast<size_t>(prevedeny.size()));
    }
    if (const size_t nula = text.find('\0'); nula != std::string_view::npos)
        throw EVymena(QStringLiteral("Sešit %1 není sešit XLSX, ODS ani text CSV: řádek %2 obsahuje nulový bajt.")
                          .arg(jmeno)
                          .arg(Radek(text, nula)));

    sesit.FListy.push_back({ QFileInfo(jmeno).completeBaseName(), {} });
    std::vector<TBunka>& bunky = sesit.FListy.back().Bunky;
    QByteArray bajty = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
    QBuffer zdroj(&bajty);
    zdroj.open(QIODevice::ReadOnly);
    TCteniCsv cteni(zdroj, TCsv::Oddelovac(text));
    std::string bunka;
    auto chyba = [&](const QString& duvod) {
        return EVymena(QStringLiteral("Text CSV %1 nelze přečíst: řádek %2 %3.").arg(jmeno).arg(cteni.Radek()).arg(duvod));
    };
    for (;;) {
        const TCteniCsv::TStav stav = cteni.Dalsi(bunka);
        if (stav == TCteniCsv::TStav::Konec)
            break;
        if (stav == TCteniCsv::TStav::NeuzavreneUvozovky)
            throw chyba(QStringLiteral("otevírá uvozovky, které se do konce textu neuzavřou"));
        if (stav == TCteniCsv::TStav::ZnakyZaUvozovkou)
            throw chyba(QStringLiteral("má za uzavírací uvozovkou buňky ve sloupci %1 další znaky; "
                                       "uvozovky uvnitř textu se píší zdvojené")
                            .arg(Pismena(static_cast<int>(std::min<std::int64_t>(cteni.Sloupec(), MaxSloupcu)))));
        if (bunka.empty())
            continue;
        if (cteni.Zaznam() >= MaxRadku || cteni.Sloupec() >= MaxSloupcu)
            throw chyba(QStringLiteral("je za hranicí, kterou sešit může mít (%1 řádků, %2 sloupců)")
                            .arg(MaxRadku)
                            .arg(MaxSloupcu));
        if (bunky.size() >= MaxBunek)
            throw chyba(QStringLiteral("přesahuje %1 buněk s hodnotou, víc, než kolik import dovoluje").arg(MaxBunek));
        // A line break in a cell is LF, as a spreadsheet keeps it.
        for (size_t cr = bunka.find("\r\n"); cr != std::string::npos; cr = bunka.find("\r\n", cr))
            bunka.erase(cr, 1);
        TBunka b;
        b.Radek = static_cast<std::int32_t>(cteni.Zaznam());
        b.Sloupec = static_cast<std::int32_t>(cteni.Sloupec());
        b.Druh = TDruh::Text;
        b.Text = sesit.PridejText(bunka);
        bunky.push_back(b);
    }
    return sesit;
}

std::string_view TSesit::Text(const TBunka& bunka) const
{
    if (bunka.Druh != TDruh::Text)
        return {};
    return TextCislo(bunka.Text);
}

std::string_view TSesit::Vzorec(const TBunka& bunka) const
{
    if (bunka.Vzorec == 0)
        return {};
    return TextCislo(bunka.Vzorec - 1);
}

QString TSesit::JakoText(const TBunka& bunka) const
{
    switch (bunka.Druh) {
    case TDruh::Text:
        return ZUtf8(Text(bunka));
    case TDruh::Cislo:
        return CisloNaText(bunka.Cislo);
    default:
        return {};
    }
}

QString TSesit::Pismena(int sloupec)
{
    QString pismena;
    for (int n = sloupec + 1; n > 0; n = (n - 1) / 26)
        pismena.prepend(QChar(u'A' + (n - 1) % 26));
    return pismena;
}
