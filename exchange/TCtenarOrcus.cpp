/*
 * Reads an XLSX or ODS workbook into a TSesit of cells and shared texts, with liborcus doing the
 * parsing. Nacti first inflates every part through TArchivZip, which bounds the bytes. On that
 * pass it checks XML parts with TXmlHranice, counts XLSX cell elements and notes the sheets
 * holding inline or t="str" texts. Relationships that name their targets from the root are
 * rewritten into a rebuilt archive. The library then calls TTovarna, whose TListOrcus, TVzorec and
 * TMaticovyVzorec turn each callback into a TBunka checked against the sheet and cell limits,
 * while TTexty puts every text into the workbook's one table. Library exceptions become Czech
 * EVymena messages naming the part and line, or the last cell read, and the inline texts the
 * library dropped are merged back by row at the end.
 */
#include "exchange/TCtenarOrcus.h"

#include "exchange/EVymena.h"
#include "exchange/TArchivZip.h"
#include "exchange/TChybyOrcus.h"
#include "exchange/TCiselnaLokalizaceC.h"
#include "exchange/TObchvatyOrcus.h"
#include "exchange/TOrcusPomijene.h"
#include "exchange/TXmlHranice.h"

#include <algorithm>
#include <cmath>
#include <ixion/formula_name_resolver.hpp>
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
    // The resolver is built for the notation Nacti picks (Excel A1 for XLSX, ODF CRA for ODS) and
    // is passed no model context.
    explicit TAdresy(ixion::formula_name_resolver_t notace)
        : FResolver(ixion::formula_name_resolver::get(notace, nullptr))
    {
    }

    // A plain cell reference is taken as ixion resolves it; anything else gets a second try as an
    // ODF address with a sheet name, and if both fail the library receives invalid_arg_error
    // carrying the text.
    ss::src_address_t resolve_address(std::string_view text) override
    {
        const ixion::formula_name_t name = FResolver->resolve(text, ixion::abs_address_t());
        if (name.type == ixion::formula_name_t::cell_reference)
            return Adresa(std::get<ixion::address_t>(name.value));
        if (const std::optional<ss::src_address_t> a = AdresaOdf(text))
            return *a;
        throw orcus::invalid_arg_error("neplatná adresa buňky „" + std::string(text) + "“");
    }

    // A single cell comes back as a one-cell range, so the library gets a range whichever form the
    // file uses.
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
        // A doubled apostrophe toggles twice, so the scan stays inside the name. Example: in
        // "'a.b'.C3" with c '.', the dot at index 2 is skipped and index 5 is returned.
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\'')
                uvnitr = !uvnitr; // a doubled apostrophe closes and opens again
            else if (!uvnitr && text[i] == c) {
                nalezeno = i;
                // With posledni false the first hit ends the scan; with true the scan goes on, so
                // the last hit wins.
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
        // A bracketed address such as "[.A1]" is unwrapped first.
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
            text = text.substr(1, text.size() - 2);
        // The last dot outside apostrophes ends the sheet name, and everything up to it is
        // dropped: "$'List 1'.$B$12" leaves "$B$12".
        const size_t tecka = MimoUvozovky(text, '.', true);
        if (tecka != std::string_view::npos)
            text.remove_prefix(tecka + 1);
        size_t i = 0;
        std::int64_t sloupec = 0;
        std::int64_t radek = 0;
        // One optional $ is allowed before the letters and one before the digits; neither changes
        // the result.
        i += i < text.size() && text[i] == '$';
        const size_t pismena = i;
        // Letters are read as base 26 with no zero digit, so "AB" gives 1*26+2 = 28. Reading stops
        // once the value exceeds MaxSloupcu, so it cannot overflow, and any letters left over make
        // the address invalid.
        for (; i < text.size() && text[i] >= 'A' && text[i] <= 'Z' && sloupec <= TSesit::MaxSloupcu; ++i)
            sloupec = sloupec * 26 + (text[i] - 'A' + 1);
        if (i == pismena)
            return std::nullopt;
        i += i < text.size() && text[i] == '$';
        const size_t cislice = i;
        // Digits are bounded the same way by MaxRadku.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && radek <= TSesit::MaxRadku; ++i)
            radek = radek * 10 + (text[i] - '0');
        // Rejected unless there were digits, nothing follows them and the row is at least 1, since
        // the row is shifted to 0-based below.
        if (i == cislice || i != text.size() || radek == 0)
            return std::nullopt;
        // "$B$12" gives row 11 and column 1; the sheet is always 0, as it is never looked up.
        return ss::src_address_t { 0, static_cast<ss::row_t>(radek - 1), static_cast<ss::col_t>(sloupec - 1) };
    }

    std::unique_ptr<ixion::formula_name_resolver> FResolver;
};

// The explicit length is needed because a string_view need not end in a null.
QString ZUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A cell's address as spreadsheets show it ("B7").
QString Bunka(std::int64_t radek, std::int64_t sloupec)
{
    // Row and column are 0-based here: row 6 and column 1 give "B7".
    return TSesit::Pismena(static_cast<int>(sloupec)) + QString::number(radek + 1);
}

/// A cell refused for its place.
QString MimoList(const QString& jmeno, const QString& list, std::int64_t radek, std::int64_t sloupec)
{
    // A negative value, or a column too large for int, cannot be shown as letters, so the message
    // then gives the row and column as 1-based numbers.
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
class TCtenarOrcus::TTovarna final : public ss::iface::import_factory
{
public:
    // FTexty keeps a reference to this factory, hence *this. vzorce decides whether formula texts
    // are stored at all.
    TTovarna(TSesit& sesit, const QString& jmeno, bool vzorce, ixion::formula_name_resolver_t notace)
        : FSesit(sesit)
        , FJmeno(jmeno)
        , FVzorce(vzorce)
        , FAdresy(notace)
        , FTexty(*this)
    {
    }

    // Everything the import ignores (settings, named expressions, styles, pivot caches) is
    // answered by the one TOrcusPomijene object.
    ss::iface::import_global_settings* get_global_settings() override { return &FPomijene; }
    ss::iface::import_shared_strings* get_shared_strings() override { return &FTexty; }
    ss::iface::import_named_expression* get_named_expression() override { return &FPomijene; }
    ss::iface::import_styles* get_styles() override { return &FPomijene; }
    // One resolver serves every reference context.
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

    // Sheets arrive in order, so the n-th sheet takes the n-th estimate, capped at MaxBunek. A
    // sheet beyond the estimates grows on demand. Each TListOrcus sits behind a unique_ptr, so the
    // pointer given to the library stays valid as FListy grows.
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override
    {
        FSesit.FListy.push_back({ ZUtf8(name), {} });
        if (FSesit.FListy.size() <= FOdhadBunek.size())
            FSesit.FListy.back().Bunky.reserve(
                static_cast<size_t>(std::min(FOdhadBunek[FSesit.FListy.size() - 1], MaxBunek)));
        FListy.push_back(std::make_unique<TListOrcus>(*this, FSesit.FListy.size() - 1));
        return FListy.back().get();
    }

    // The workbook's sheets and FListy are appended together, so an index found by name in one
    // fits the other; gives nullptr when the name is absent.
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
        // A negative or too large index gives nullptr instead of throwing.
        return index >= 0 && static_cast<size_t>(index) < FListy.size() ? FListy[static_cast<size_t>(index)].get()
                                                                        : nullptr;
    }

    // Nothing is left to finish, as cells are stored as they come.
    void finalize() override { }

    /// Where the reading was when it stopped: "v listu „List1“ za buňkou B7".
    QString Misto() const
    {
        // FPosledniList is set by a sheet's first cell, not when the sheet is appended, so an
        // empty sheet does not move the reported place.
        if (FPosledniList < 0)
            return QStringLiteral("před prvním listem");
        const QString list = FSesit.FListy[static_cast<size_t>(FPosledniList)].Nazev;
        // The row stays -1 until some cell has passed the checks in Pridej.
        if (FPosledniRadek < 0)
            return QStringLiteral("na začátku listu „%1“").arg(list);
        return QStringLiteral("v listu „%1“ za buňkou %2").arg(list, Bunka(FPosledniRadek, FPosledniSloupec));
    }

private:
    // Texts of cells and formulas go into the workbook's one table, and the index it returns is
    // what cells keep.
    std::uint32_t PridejText(std::string_view text) { return FSesit.PridejText(text); }

    // The estimated cells per sheet, in sheet order; empty when the sheet parts could not be
    // listed.
    std::vector<std::uint64_t> FOdhadBunek;

    class TTexty final : public ss::iface::import_shared_strings
    {
    public:
        explicit TTexty(TTovarna& ctenar)
            : FCtenar(ctenar)
        {
        }
        // set_string stores the id it is given directly as a text index, so the id returned here
        // must be the workbook's own index.
        size_t append(std::string_view s) override { return FCtenar.PridejText(s); }
        size_t add(std::string_view s) override { return FCtenar.PridejText(s); }
        // Formatting of text runs is not kept.
        void set_segment_font(size_t) override { }
        void set_segment_bold(bool) override { }
        void set_segment_italic(bool) override { }
        void set_segment_font_name(std::string_view) override { }
        void set_segment_font_size(double) override { }
        void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override { }
        // A text in several formats comes in segments; only the text counts.
        void append_segment(std::string_view s) override { FSegmenty.append(s); }
        // The joined segments become one text, and the buffer is cleared so the next rich text
        // starts empty.
        size_t commit_segments() override
        {
            const size_t index = FCtenar.PridejText(FSegmenty);
            FSegmenty.clear();
            return index;
        }

    private:
        TTovarna& FCtenar;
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
        // Each formula starts from a fresh cell, so nothing of the previous formula carries over;
        // it stays VzorecBezHodnoty unless a result comes.
        void set_position(ss::row_t row, ss::col_t col) override
        {
            FBunka = TBunka();
            FBunka.Radek = row;
            FBunka.Sloupec = col;
            FBunka.Druh = TDruh::VzorecBezHodnoty;
        }
        void set_formula(ss::formula_grammar_t, std::string_view formula) override
        {
            // The index is stored plus one, so that 0 means no stored formula: text index 4 is
            // kept as 5.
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
            // A NaN result counts as missing, and Cislo gets 0 instead of NaN.
            FBunka.Druh = std::isnan(value) ? TDruh::VzorecBezHodnoty : TDruh::Cislo;
            FBunka.Cislo = std::isnan(value) ? 0 : value;
        }
        void set_result_bool(bool value) override
        {
            FBunka.Druh = TDruh::Logicka;
            // A boolean is kept as 1 or 0 in Cislo, with kind Logicka.
            FBunka.Cislo = value ? 1 : 0;
        }
        void set_result_empty() override { FBunka.Druh = TDruh::VzorecBezHodnoty; }
        // The cell goes through the same place and count checks as a plain value.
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
        // Each new array formula resets the formula index, so with vzorce off no earlier formula's
        // text is attached.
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
        // Each result is added as its own cell at once, which leaves commit nothing to do.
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
            // The library gives places relative to the range's top-left corner. A range from C5
            // (row 4, column 2) with a result at (1, 0) gives row 5, column 2, that is C6.
            TBunka b;
            b.Radek = FOblast.first.row + row;
            b.Sloupec = FOblast.first.column + col;
            b.Druh = druh;
            // Every cell of the range shares the same formula text.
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
        // FVzorec and FMaticovy keep a reference back to this sheet, so they can add their cells
        // through Pridej.
        TListOrcus(TTovarna& ctenar, size_t index)
            : FCtenar(ctenar)
            , FIndex(index)
            , FVzorec(*this)
            , FMaticovy(*this)
        {
        }

        // Every sheet feature other than cells and formulas goes to the shared object that ignores
        // it.
        ss::iface::import_sheet_view* get_sheet_view() override { return &FCtenar.FPomijene; }
        ss::iface::import_sheet_properties* get_sheet_properties() override { return &FCtenar.FPomijene; }
        ss::iface::import_data_table* get_data_table() override { return &FCtenar.FPomijene; }
        ss::iface::import_auto_filter* get_auto_filter() override { return &FCtenar.FPomijene; }
        ss::iface::import_table* get_table() override { return &FCtenar.FPomijene; }
        ss::iface::import_conditional_format* get_conditional_format() override { return &FCtenar.FPomijene; }
        ss::iface::import_named_expression* get_named_expression() override { return &FCtenar.FPomijene; }
        ss::iface::import_array_formula* get_array_formula() override { return &FMaticovy; }
        ss::iface::import_formula* get_formula() override { return &FVzorec; }

        // The value is kept as text as it comes, with no detection of numbers or dates.
        void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
        {
            TBunka b = Nova(row, col, TDruh::Text);
            b.Text = FCtenar.PridejText(s);
            Pridej(b);
        }
        void set_string(ss::row_t row, ss::col_t col, ss::string_id_t index) override
        {
            TBunka b = Nova(row, col, TDruh::Text);
            // index is an id that TTexty returned, and that id is already the workbook's text
            // index.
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
        // Only the kind Datum is kept; the date and time fields are not stored.
        void set_date_time(ss::row_t row, ss::col_t col, int, int, int, int, int, double) override
        {
            Pridej(Nova(row, col, TDruh::Datum));
        }
        void set_format(ss::row_t, ss::col_t, size_t) override { }
        void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override { }
        // Copies the latest cell at (row, col), searched from the end, into the count rows below
        // it, each through Pridej and so under the same limits; nothing is added when no such cell
        // exists. Example: row 3 with count 2 adds copies at rows 4 and 5.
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
        // Tells the library the sheet's limits in rows and columns.
        ss::range_size_t get_sheet_size() const override { return VelikostListu; }

        /// A cell outside the sheet's limits, or one too many, stops the reading.
        void Pridej(const TBunka& bunka)
        {
            // The sheet is recorded before the checks, so that a refused cell's message can name
            // it.
            FCtenar.FPosledniList = static_cast<std::int64_t>(FIndex);
            if (bunka.Radek < 0 || bunka.Sloupec < 0 || bunka.Radek >= MaxRadku || bunka.Sloupec >= MaxSloupcu)
                throw EVymena(
                    MimoList(FCtenar.FJmeno, FCtenar.FSesit.FListy[FIndex].Nazev, bunka.Radek, bunka.Sloupec));
            // FBunek is shared by all sheets, so MaxBunek caps the cells of the whole workbook.
            if (++FCtenar.FBunek > MaxBunek)
                throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: list „%2“ přesahuje %3 buněk s hodnotou, "
                                             "víc, než kolik jich import dovoluje.")
                                  .arg(FCtenar.FJmeno, FCtenar.FSesit.FListy[FIndex].Nazev)
                                  .arg(MaxBunek));
            // The place is updated only for an accepted cell, so Misto names the last cell kept.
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
        // The cells are found by index on each call rather than held by reference, as the
        // workbook's FListy reallocates when sheets are appended.
        std::vector<TBunka>& Bunky() { return FCtenar.FSesit.FListy[FIndex].Bunky; }

        TTovarna& FCtenar;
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
    // Cells accepted in all sheets so far.
    std::uint64_t FBunek = 0;
    // These stay -1 until the first cell arrives; Misto reads them.
    std::int64_t FPosledniList = -1;
    std::int64_t FPosledniRadek = -1;
    std::int64_t FPosledniSloupec = -1;
};

TSesit TCtenarOrcus::Nacti(const QByteArray& data, const QString& jmeno, bool vzorce)
{
    const std::string_view obsah(data.constData(), static_cast<size_t>(data.size()));
    // liborcus's detect functions take raw bytes and a length.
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
    // An archive with content.xml is treated as ODS, and only that part's TXmlHranice gets true as
    // its third argument.
    const bool ods = archiv.Najdi("content.xml") != nullptr;
    std::vector<std::string> sVlozenymi;
    std::map<std::string, std::uint64_t> bunekCasti;
    // Inline texts, and text values without a formula (t="str", as SheetJS
    // writes its texts): both dropped by liborcus 0.17.
    static constexpr std::string_view znacka = "inlineStr";
    static constexpr std::string_view znackaStr = "t=\"str\"";
    for (const TArchivZip::TCast& cast : archiv.Casti()) {
        // okraj keeps the previous piece's tail, so that a mark split between pieces is still
        // found.
        std::string okraj;
        bool nalezeno = false;
        std::uint64_t bunek = 0;
        // The last two characters carry over between pieces, so a "<c " split across an edge is
        // still counted.
        char predposledni = 0;
        char posledni = 0;
        const bool xml = (cast.Nazev.size() >= 4 && cast.Nazev.compare(cast.Nazev.size() - 4, 4, ".xml") == 0)
            || (cast.Nazev.size() >= 5 && cast.Nazev.compare(cast.Nazev.size() - 5, 5, ".rels") == 0);
        std::optional<TXmlHranice> hranice;
        // Only .xml and .rels parts get TXmlHranice; other parts are inflated just for the
        // archive's own limits.
        if (xml)
            hranice.emplace(jmeno, cast.Nazev, ods && cast.Nazev == "content.xml");
        archiv.Rozbal(cast, [&](std::string_view kus) {
            if (hranice)
                hranice->Pridej(kus);
            for (const char c : kus) {
                // Counts "<c" only when a space, '>' or '/' follows, so "<col" and "<cfRule" are
                // not counted: "<c r="A1">" counts one.
                bunek += predposledni == '<' && posledni == 'c' && (c == ' ' || c == '>' || c == '/');
                predposledni = posledni;
                posledni = c;
            }
            // Once a mark is found the search for marks stops, but the counting of cells goes on.
            if (nalezeno)
                return;
            // A mark split between two pieces is found across their edge.
            okraj.append(kus.substr(0, std::min(kus.size(), znacka.size())));
            // okraj holds the previous piece's last bytes followed by this piece's first
            // znacka.size() bytes. If one piece ends in "inlin" and the next begins with "eStr",
            // okraj contains "inlineStr".
            nalezeno = okraj.find(znacka) != std::string::npos || kus.find(znacka) != std::string_view::npos
                || okraj.find(znackaStr) != std::string::npos || kus.find(znackaStr) != std::string_view::npos;
            // The tail kept is one byte shorter than znacka, since a mark lying wholly inside one
            // piece is found by searching that piece.
            okraj.assign(kus.substr(kus.size() - std::min(kus.size(), znacka.size() - 1)));
        });
        if (nalezeno)
            sVlozenymi.push_back(cast.Nazev);
        // Every part gets an entry (0 for parts without cells), so the lookups below find any
        // part.
        bunekCasti[cast.Nazev] = bunek;
    }

    // Relationships to parts named from the root, given to the library
    // relative in a copy of the archive.
    std::map<std::string, std::string> relativni;
    // Only .rels parts whose targets TObchvatyOrcus rewrites are replaced. Prestavej stores them
    // uncompressed and keeps the other parts' compressed bytes.
    for (const TArchivZip::TCast& cast : archiv.Casti())
        if (cast.Nazev.size() > 5 && cast.Nazev.compare(cast.Nazev.size() - 5, 5, ".rels") == 0)
            if (std::optional<std::string> opravene = TObchvatyOrcus::RelativniCile(cast.Nazev, archiv.RozbalCelou(cast)))
                relativni.emplace(cast.Nazev, std::move(*opravene));
    std::string prestaveny;
    // With nothing to rewrite, or when Prestavej returns empty, the library reads the original
    // bytes.
    if (!relativni.empty())
        prestaveny = archiv.Prestavej(relativni);
    const std::string_view proKnihovnu = prestaveny.empty() ? obsah : std::string_view(prestaveny);

    TSesit sesit;
    // Declared outside the try, so the handlers can ask where reading stopped; it is null when no
    // format was detected.
    std::unique_ptr<TTovarna> ctenar;
    // It lives until Nacti returns, covering the library call and the handlers, so numbers are
    // read with a dot whatever the thread's locale.
    const TCiselnaLokalizaceC cLokalizace;
    try {
        // Detection looks at the original bytes, while the library reads proKnihovnu, which may be
        // the rebuilt copy.
        if (orcus::orcus_xlsx::detect(bajty, velikost)) {
            sesit.FFormat = TSesit::TFormat::Xlsx;
            ctenar = std::make_unique<TTovarna>(sesit, jmeno, vzorce, ixion::formula_name_resolver_t::excel_a1);
            std::vector<std::uint64_t> odhad;
            try {
                // Estimates follow the workbook's sheet order; a sheet part with no count gets 0,
                // which leaves its room to grow.
                for (const std::string& list : TObchvatyOrcus::CastiListu(archiv, jmeno))
                    odhad.push_back(bunekCasti.count(list) ? bunekCasti[list] : 0);
            } catch (const EVymena&) {
                odhad.clear(); // the library reads it, or says what is wrong
            }
            ctenar->OdhadBunek(std::move(odhad));
            orcus::orcus_xlsx xlsx(ctenar.get());
            xlsx.read_stream(proKnihovnu);
        } else if (orcus::orcus_ods::detect(bajty, velikost)) {
            sesit.FFormat = TSesit::TFormat::Ods;
            ctenar = std::make_unique<TTovarna>(sesit, jmeno, vzorce, ixion::formula_name_resolver_t::odf_cra);
            orcus::orcus_ods ods(ctenar.get());
            ods.read_stream(proKnihovnu);
        } else {
            // A ZIP that is neither format is refused here.
            throw EVymena(QStringLiteral("Sešit %1 je archiv ZIP, ale ne sešit XLSX ani ODS.").arg(jmeno));
        }
    } catch (const EVymena&) {
        throw;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is caught before std::exception, so it is not rewrapped as a message
        // about the content.
        throw;
    } catch (const orcus::parse_error& e) {
        QString cast;
        std::int64_t radek = 0;
        // The offset points into some part. NajdiChybu inflates the XML parts again and picks the
        // malformed one whose libxml2 fault is on that offset's line, or else the first malformed
        // one.
        if (TChybyOrcus::NajdiChybu(archiv, e.offset(), cast, radek))
            throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: část %2 není platné XML, řádek %3: %4 (%5).")
                              .arg(jmeno, cast)
                              .arg(radek)
                              .arg(TChybyOrcus::CeskyDuvod(e.what()), TChybyOrcus::Detail(e.what())));
        // When libxml2 finds every part well formed, the message names the last sheet and cell
        // read instead.
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: jeho XML je poškozené %2: %3 (%4).")
                          .arg(jmeno, ctenar ? ctenar->Misto() : QString(), TChybyOrcus::CeskyDuvod(e.what()), TChybyOrcus::Detail(e.what())));
    } catch (const orcus::zip_error& e) {
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: archiv ZIP je poškozený (%2).")
                          .arg(jmeno, QString::fromUtf8(e.what()).trimmed()));
    } catch (const std::exception& e) {
        // Any other library failure, such as an invalid address thrown by TAdresy, is reported
        // with the last place read.
        throw EVymena(
            QStringLiteral("Sešit %1 nelze přečíst: obsah neodpovídá sešitu XLSX ani ODS %2 (%3).")
                .arg(jmeno, ctenar ? ctenar->Misto() : QStringLiteral("před prvním listem"), TChybyOrcus::Detail(e.what())));
    }

    // The texts the library dropped are added afterward, only for XLSX sheets whose parts the scan
    // marked.
    if (sesit.FFormat == TSesit::TFormat::Xlsx && !sVlozenymi.empty()) {
        const std::vector<std::string> listy = TObchvatyOrcus::CastiListu(archiv, jmeno);
        // Sheet parts and the workbook's sheets are paired by position, up to the shorter list.
        for (size_t i = 0; i < listy.size() && i < sesit.FListy.size(); ++i) {
            if (std::find(sVlozenymi.begin(), sVlozenymi.end(), listy[i]) == sVlozenymi.end())
                continue;
            const TArchivZip::TCast* cast = archiv.Najdi(listy[i]);
            std::vector<TObchvatyOrcus::TVlozenyText> texty = TObchvatyOrcus::VlozeneTexty(archiv.RozbalCelou(*cast), listy[i], jmeno);
            std::vector<TBunka>& bunky = sesit.FListy[i].Bunky;
            // knihovny marks where the library's cells end and the added texts begin.
            const size_t knihovny = bunky.size();
            for (const TObchvatyOrcus::TVlozenyText& t : texty) {
                // Added texts get the same place check as the library's cells, which keeps both
                // coordinates within limits before they are narrowed to 32 bits.
                if (t.Radek < 0 || t.Sloupec < 0 || t.Radek >= MaxRadku || t.Sloupec >= MaxSloupcu)
                    throw EVymena(MimoList(jmeno, sesit.FListy[i].Nazev, t.Radek, t.Sloupec));
                TBunka b;
                b.Radek = static_cast<std::int32_t>(t.Radek);
                b.Sloupec = static_cast<std::int32_t>(t.Sloupec);
                b.Druh = TDruh::Text;
                b.Text = sesit.PridejText(t.Text);
                bunky.push_back(b);
            }
            // Both runs come by row: merged, the sheet need not be sorted
            // again (a sort of a whole sheet was a tenth of the reading).
            const auto podleMista = [](const TBunka& a, const TBunka& b) {
                return a.Radek != b.Radek ? a.Radek < b.Radek : a.Sloupec < b.Sloupec;
            };
            // The two runs are merged only when each is already ordered by row, then column.
            // Library rows 0 and 2 with an added row 1 merge into 0, 1, 2. Otherwise the cells
            // stay in the order they came.
            const auto hranice = bunky.begin() + static_cast<std::ptrdiff_t>(knihovny);
            if (std::is_sorted(bunky.begin(), hranice, podleMista) && std::is_sorted(hranice, bunky.end(), podleMista))
                std::inplace_merge(bunky.begin(), hranice, bunky.end(), podleMista);
        }
    }
    // The workbook keeps the format detected and every sheet's cells.
    return sesit;
}
