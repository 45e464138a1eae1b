#include "exchange/TSesit.h"

#include "document/NumberText.h"
#include "exchange/EVymena.h"
#include "exchange/TCiselnaLokalizaceC.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <ixion/formula_name_resolver.hpp>
#include <memory>
#include <orcus/csv_parser.hpp>
#include <orcus/exception.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

namespace ss = orcus::spreadsheet;

namespace {

/// The rows and columns a sheet can have, as the formats allow.
constexpr ss::range_size_t VelikostListu{1048576, 16384};

/// Cell addresses and ranges of the file, in its own notation.
class TAdresy final : public ss::iface::import_reference_resolver {
public:
    explicit TAdresy(ixion::formula_name_resolver_t notace)
        : FResolver(ixion::formula_name_resolver::get(notace, nullptr))
    {
    }

    ss::src_address_t resolve_address(std::string_view text) override
    {
        const ixion::formula_name_t name = FResolver->resolve(text, ixion::abs_address_t());
        if (name.type != ixion::formula_name_t::cell_reference)
            throw orcus::invalid_arg_error("neplatná adresa buňky: " + std::string(text));
        return Adresa(std::get<ixion::address_t>(name.value));
    }

    ss::src_range_t resolve_range(std::string_view text) override
    {
        const ixion::formula_name_t name = FResolver->resolve(text, ixion::abs_address_t());
        if (name.type == ixion::formula_name_t::range_reference) {
            const auto& range = std::get<ixion::range_t>(name.value);
            return {Adresa(range.first), Adresa(range.last)};
        }
        if (name.type == ixion::formula_name_t::cell_reference) {
            const ss::src_address_t a = Adresa(std::get<ixion::address_t>(name.value));
            return {a, a};
        }
        throw orcus::invalid_arg_error("neplatná oblast buněk: " + std::string(text));
    }

private:
    static ss::src_address_t Adresa(const ixion::address_t& a) { return {a.sheet, a.row, a.column}; }

    std::unique_ptr<ixion::formula_name_resolver> FResolver;
};

} // namespace

/// What liborcus hands over while it reads a workbook, kept as cells.
class TSesit::TCtenar final : public ss::iface::import_factory {
public:
    TCtenar(TSesit& sesit, bool vzorce, ixion::formula_name_resolver_t notace)
        : FSesit(sesit)
        , FVzorce(vzorce)
        , FAdresy(notace)
        , FTexty(*this)
    {
    }

    ss::iface::import_shared_strings* get_shared_strings() override { return &FTexty; }
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override
    {
        return &FAdresy;
    }

    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override
    {
        FSesit.FListy.push_back({QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), {}});
        FListy.push_back(std::make_unique<TListOrcus>(*this, FSesit.FListy.size() - 1));
        return FListy.back().get();
    }

    ss::iface::import_sheet* get_sheet(std::string_view name) override
    {
        const QString hledany = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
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

private:
    std::uint32_t PridejText(std::string_view text)
    {
        FSesit.FTexty.emplace_back(text);
        return static_cast<std::uint32_t>(FSesit.FTexty.size() - 1);
    }

    class TTexty final : public ss::iface::import_shared_strings {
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

    /// A formula cell: its cached result is its value.
    class TVzorec final : public ss::iface::import_formula {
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
            FBunka.Druh = TDruh::Cislo;
            FBunka.Cislo = value;
        }
        void set_result_bool(bool value) override
        {
            FBunka.Druh = TDruh::Logicka;
            FBunka.Cislo = value ? 1 : 0;
        }
        void set_result_empty() override { FBunka.Druh = TDruh::Prazdna; }
        void commit() override { FList.Pridej(FBunka); }

    private:
        TListOrcus& FList;
        TBunka FBunka;
    };

    class TListOrcus final : public ss::iface::import_sheet {
    public:
        TListOrcus(TCtenar& ctenar, size_t index)
            : FCtenar(ctenar)
            , FIndex(index)
            , FVzorec(*this)
        {
        }

        ss::iface::import_formula* get_formula() override { return &FVzorec; }
        void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override
        {
            TBunka b;
            b.Radek = row;
            b.Sloupec = col;
            b.Druh = TDruh::Text;
            b.Text = FCtenar.PridejText(s);
            Pridej(b);
        }
        void set_string(ss::row_t row, ss::col_t col, ss::string_id_t index) override
        {
            TBunka b;
            b.Radek = row;
            b.Sloupec = col;
            b.Druh = TDruh::Text;
            b.Text = static_cast<std::uint32_t>(index);
            Pridej(b);
        }
        void set_value(ss::row_t row, ss::col_t col, double value) override
        {
            TBunka b;
            b.Radek = row;
            b.Sloupec = col;
            b.Druh = TDruh::Cislo;
            b.Cislo = value;
            Pridej(b);
        }
        void set_bool(ss::row_t row, ss::col_t col, bool value) override
        {
            TBunka b;
            b.Radek = row;
            b.Sloupec = col;
            b.Druh = TDruh::Logicka;
            b.Cislo = value ? 1 : 0;
            Pridej(b);
        }
        void set_date_time(ss::row_t row, ss::col_t col, int, int, int, int, int, double) override
        {
            TBunka b;
            b.Radek = row;
            b.Sloupec = col;
            b.Druh = TDruh::Datum;
            Pridej(b);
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
                        bunky.push_back(b);
                    }
                    return;
                }
            }
        }
        ss::range_size_t get_sheet_size() const override { return VelikostListu; }

        void Pridej(const TBunka& bunka)
        {
            if (bunka.Radek >= 0 && bunka.Sloupec >= 0)
                Bunky().push_back(bunka);
        }

    private:
        friend class TVzorec;
        std::vector<TBunka>& Bunky() { return FCtenar.FSesit.FListy[FIndex].Bunky; }

        TCtenar& FCtenar;
        size_t FIndex;
        TVzorec FVzorec;
    };

    TSesit& FSesit;
    bool FVzorce;
    TAdresy FAdresy;
    TTexty FTexty;
    std::vector<std::unique_ptr<TListOrcus>> FListy;
};

/// Rows of a CSV text from liborcus's parser, as text cells of one sheet.
class TSesit::TCsv final {
public:
    TCsv(TSesit& sesit, TList& list)
        : FSesit(sesit)
        , FList(list)
    {
    }
    void begin_parse() { }
    void end_parse() { }
    void begin_row() { FSloupec = 0; }
    void end_row() { ++FRadek; }
    void cell(const char* p, size_t n, bool)
    {
        if (n > 0) {
            TBunka b;
            b.Radek = FRadek;
            b.Sloupec = FSloupec;
            b.Druh = TDruh::Text;
            FSesit.FTexty.emplace_back(p, n);
            b.Text = static_cast<std::uint32_t>(FSesit.FTexty.size() - 1);
            FList.Bunky.push_back(b);
        }
        ++FSloupec;
    }

private:
    TSesit& FSesit;
    TList& FList;
    std::int32_t FRadek = 0;
    std::int32_t FSloupec = 0;
};

namespace {

/// The separator the first lines use most, quoted text aside: ";" on a tie,
/// as Czech spreadsheets write it.
char Oddelovac(const std::string& text)
{
    int pocty[3] = {0, 0, 0}; // ';', '\t', ','
    bool uvozovky = false;
    int radky = 0;
    for (const char c : text) {
        if (c == '"') {
            uvozovky = !uvozovky;
        } else if (uvozovky) {
            continue;
        } else if (c == '\n') {
            if (++radky == 5)
                break;
        } else if (c == ';') {
            ++pocty[0];
        } else if (c == '\t') {
            ++pocty[1];
        } else if (c == ',') {
            ++pocty[2];
        }
    }
    const char znaky[3] = {';', '\t', ','};
    int nejvic = 0;
    for (int i = 1; i < 3; ++i)
        if (pocty[i] > pocty[nejvic])
            nejvic = i;
    return znaky[nejvic];
}

QString Duvod(const std::exception& e)
{
    return QString::fromUtf8(e.what()).trimmed();
}

} // namespace

TSesit TSesit::Nacti(const QString& path, bool vzorce)
{
    const QString jmeno = QFileInfo(path).fileName();
    QFile file(path);
    if (!QFileInfo::exists(path))
        throw EVymena(QStringLiteral("Sešit %1 neexistuje.").arg(path));
    if (QFileInfo(path).isDir())
        throw EVymena(QStringLiteral("%1 je složka, ne sešit.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EVymena(QStringLiteral("Sešit %1 nelze otevřít: %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EVymena(QStringLiteral("Sešit %1 nelze přečíst: %2").arg(path, file.errorString()));
    file.close();

    TSesit sesit;
    const auto* bajty = reinterpret_cast<const unsigned char*>(data.constData());
    const size_t velikost = static_cast<size_t>(data.size());
    const std::string_view obsah(data.constData(), velikost);
    if (data.startsWith("PK\x03\x04")) {
        const TCiselnaLokalizaceC cLokalizace;
        try {
            if (orcus::orcus_xlsx::detect(bajty, velikost)) {
                sesit.FFormat = TFormat::Xlsx;
                TCtenar ctenar(sesit, vzorce, ixion::formula_name_resolver_t::excel_a1);
                orcus::orcus_xlsx xlsx(&ctenar);
                xlsx.read_stream(obsah);
            } else if (orcus::orcus_ods::detect(bajty, velikost)) {
                sesit.FFormat = TFormat::Ods;
                TCtenar ctenar(sesit, vzorce, ixion::formula_name_resolver_t::odf_cra);
                orcus::orcus_ods ods(&ctenar);
                ods.read_stream(obsah);
            } else {
                throw EVymena(QStringLiteral("Sešit %1 je archiv ZIP, ale ne sešit XLSX ani ODS.").arg(jmeno));
            }
        } catch (const EVymena&) {
            throw;
        } catch (const std::exception& e) {
            throw EVymena(QStringLiteral("Sešit %1 nelze přečíst, je poškozený nebo to není sešit XLSX ani ODS (%2).")
                              .arg(jmeno, Duvod(e)));
        }
    } else if (data.startsWith("\xD0\xCF\x11\xE0")) {
        throw EVymena(
            QStringLiteral("Sešit %1 je ve starém formátu XLS; uložte jej jako XLSX, ODS nebo CSV.").arg(jmeno));
    } else {
        sesit.FFormat = TFormat::Csv;
        QByteArray text = data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString dekodovany = utf8.decode(text);
        if (utf8.hasError()) {
            // What a Czech spreadsheet writes as CSV without being told otherwise.
            QStringDecoder cp1250("windows-1250");
            const QString prevedeny = cp1250.isValid() ? QString(cp1250.decode(text)) : QString();
            if (!cp1250.isValid() || cp1250.hasError())
                throw EVymena(QStringLiteral("Sešit %1 není sešit XLSX ani ODS a jako text CSV není v kódování UTF-8 "
                                             "ani windows-1250.")
                                  .arg(jmeno));
            text = prevedeny.toUtf8();
        }
        if (text.contains('\0'))
            throw EVymena(QStringLiteral("Sešit %1 není sešit XLSX, ODS ani text CSV.").arg(jmeno));
        std::string csv(text.constData(), static_cast<size_t>(text.size()));
        // The parser ends rows at "\n" only.
        csv.erase(std::remove(csv.begin(), csv.end(), '\r'), csv.end());
        sesit.FListy.push_back({QFileInfo(path).completeBaseName(), {}});
        orcus::csv::parser_config config;
        config.delimiters = std::string(1, Oddelovac(csv));
        config.text_qualifier = '"';
        config.trim_cell_value = false;
        TCsv handler(sesit, sesit.FListy.back());
        try {
            orcus::csv_parser<TCsv> parser(csv.data(), csv.size(), handler, config);
            parser.parse();
        } catch (const std::exception& e) {
            throw EVymena(QStringLiteral("Text CSV v %1 nelze přečíst (%2).").arg(jmeno, Duvod(e)));
        }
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

std::string_view TSesit::Text(const TBunka& bunka) const
{
    if (bunka.Druh != TDruh::Text || bunka.Text >= FTexty.size())
        return {};
    return FTexty[bunka.Text];
}

std::string_view TSesit::Vzorec(const TBunka& bunka) const
{
    if (bunka.Vzorec == 0 || bunka.Vzorec > FTexty.size())
        return {};
    return FTexty[bunka.Vzorec - 1];
}

QString TSesit::JakoText(const TBunka& bunka) const
{
    switch (bunka.Druh) {
    case TDruh::Text: {
        const std::string_view text = Text(bunka);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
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
