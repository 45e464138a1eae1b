/*
 * Gives liborcus one object that takes every call about styles, global settings, named
 * expressions, sheet properties and views, data tables, auto filters, tables, conditional formats
 * and pivot caches, and keeps nothing but two kinds of state. Each commit_* of a style kind hands
 * back its own running counter, so committed styles get indices 0, 1, 2… per kind for as long as
 * the object lives. The global settings remember the formula grammar and give it back when asked.
 * Getters that must yield another interface (get_auto_filter, create_field_group) return this
 * object, so those follow-up calls also land on the empty bodies here.
 */
#pragma once

#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/spreadsheet/import_interface_pivot.hpp>
#include <orcus/spreadsheet/import_interface_view.hpp>

/// Everything liborcus 0.17 hands over that the import of prices does not
/// use: styles, global settings, named expressions, sheet properties and
/// views, data tables, auto filters, tables, conditional formats and pivot
/// caches, accepted and forgotten. The library dereferences some of these
/// interfaces without a null check (the styles of ODS and XLSX that a
/// spreadsheet program saves: a number format with grouping, a cell style
/// with alignment), so each getter returns this object instead of null.
class TOrcusPomijene final : public orcus::spreadsheet::iface::import_styles,
                             public orcus::spreadsheet::iface::import_global_settings,
                             public orcus::spreadsheet::iface::import_named_expression,
                             public orcus::spreadsheet::iface::import_sheet_properties,
                             public orcus::spreadsheet::iface::import_sheet_view,
                             public orcus::spreadsheet::iface::import_data_table,
                             public orcus::spreadsheet::iface::import_auto_filter,
                             public orcus::spreadsheet::iface::import_table,
                             public orcus::spreadsheet::iface::import_conditional_format,
                             public orcus::spreadsheet::iface::import_pivot_cache_definition,
                             public orcus::spreadsheet::iface::import_pivot_cache_field_group,
                             public orcus::spreadsheet::iface::import_pivot_cache_records
{
public:
    using sheet_t = orcus::spreadsheet::sheet_t;
    using row_t = orcus::spreadsheet::row_t;
    using col_t = orcus::spreadsheet::col_t;
    using color_elem_t = orcus::spreadsheet::color_elem_t;

    // styles
    void set_font_count(size_t) override { }
    void set_font_bold(bool) override { }
    void set_font_italic(bool) override { }
    void set_font_name(std::string_view) override { }
    void set_font_size(double) override { }
    void set_font_underline(orcus::spreadsheet::underline_t) override { }
    void set_font_underline_width(orcus::spreadsheet::underline_width_t) override { }
    void set_font_underline_mode(orcus::spreadsheet::underline_mode_t) override { }
    void set_font_underline_type(orcus::spreadsheet::underline_type_t) override { }
    void set_font_underline_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override { }
    void set_font_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override { }
    void set_strikethrough_style(orcus::spreadsheet::strikethrough_style_t) override { }
    void set_strikethrough_type(orcus::spreadsheet::strikethrough_type_t) override { }
    void set_strikethrough_width(orcus::spreadsheet::strikethrough_width_t) override { }
    void set_strikethrough_text(orcus::spreadsheet::strikethrough_text_t) override { }
    // Post-increment returns the count before this commit: the first font gets 0, the second 1,
    // and so on.
    size_t commit_font() override { return FFontu++; }
    void set_fill_count(size_t) override { }
    void set_fill_pattern_type(orcus::spreadsheet::fill_pattern_t) override { }
    void set_fill_fg_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override { }
    void set_fill_bg_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override { }
    // Fills have their own counter, independent of fonts: after three fonts and one fill, that
    // fill still gets index 0.
    size_t commit_fill() override { return FVyplni++; }
    void set_border_count(size_t) override { }
    void set_border_style(orcus::spreadsheet::border_direction_t, orcus::spreadsheet::border_style_t) override { }
    void set_border_color(
        orcus::spreadsheet::border_direction_t, color_elem_t, color_elem_t, color_elem_t, color_elem_t) override
    {
    }
    void set_border_width(orcus::spreadsheet::border_direction_t, double, orcus::length_unit_t) override { }
    size_t commit_border() override { return FOkraju++; }
    void set_cell_hidden(bool) override { }
    void set_cell_locked(bool) override { }
    void set_cell_print_content(bool) override { }
    void set_cell_formula_hidden(bool) override { }
    // Cell protections are numbered separately too; the hidden, locked and print flags set before
    // this commit are not kept.
    size_t commit_cell_protection() override { return FOchran++; }
    void set_number_format_count(size_t) override { }
    void set_number_format_identifier(size_t) override { }
    void set_number_format_code(std::string_view) override { }
    // The index returned is the commit position, not the identifier passed to
    // set_number_format_identifier, which is dropped; a workbook declaring format ids 164 and 165
    // gets 0 and 1 back.
    size_t commit_number_format() override { return FFormatu++; }
    void set_cell_xf_count(size_t) override { }
    void set_cell_style_xf_count(size_t) override { }
    void set_dxf_count(size_t) override { }
    // The indices passed to the set_xf_* calls are the ones the commit_* methods above returned;
    // they are accepted and dropped, so nothing here links a cell format to its font or fill.
    void set_xf_font(size_t) override { }
    void set_xf_fill(size_t) override { }
    void set_xf_border(size_t) override { }
    void set_xf_protection(size_t) override { }
    void set_xf_number_format(size_t) override { }
    void set_xf_style_xf(size_t) override { }
    void set_xf_apply_alignment(bool) override { }
    void set_xf_horizontal_alignment(orcus::spreadsheet::hor_alignment_t) override { }
    void set_xf_vertical_alignment(orcus::spreadsheet::ver_alignment_t) override { }
    // Cell formats, cell style formats and differential formats each keep a separate counter, so a
    // cell xf and a style xf committed one after the other both get 0.
    size_t commit_cell_xf() override { return FXf++; }
    size_t commit_cell_style_xf() override { return FStylXf++; }
    size_t commit_dxf() override { return FDxf++; }
    void set_cell_style_count(size_t) override { }
    void set_cell_style_name(std::string_view) override { }
    void set_cell_style_xf(size_t) override { }
    void set_cell_style_builtin(size_t) override { }
    void set_cell_style_parent_name(std::string_view) override { }
    // Named cell styles are counted like the other kinds; their names, parents and built-in ids
    // are not kept.
    size_t commit_cell_style() override { return FStylu++; }

    // global settings: the formula grammar is asked back
    void set_origin_date(int, int, int) override { }
    // Stored so that get_default_formula_grammar reports the last grammar set; before any set it
    // reports unknown.
    void set_default_formula_grammar(orcus::spreadsheet::formula_grammar_t grammar) override { FGramatika = grammar; }
    orcus::spreadsheet::formula_grammar_t get_default_formula_grammar() const override { return FGramatika; }
    void set_character_set(orcus::character_set_t) override { }

    // named expressions
    void set_base_position(const orcus::spreadsheet::src_address_t&) override { }
    // Named expressions and ranges are dropped: the name and its expression text are not kept
    // anywhere.
    void set_named_expression(std::string_view, std::string_view) override { }
    void set_named_range(std::string_view, std::string_view) override { }

    // sheet properties and view
    void set_column_width(col_t, double, orcus::length_unit_t) override { }
    void set_column_hidden(col_t, bool) override { }
    void set_row_height(row_t, double, orcus::length_unit_t) override { }
    void set_row_hidden(row_t, bool) override { }
    // Merged ranges are dropped along with widths, heights and hidden rows and columns; nothing
    // about a sheet's layout is recorded.
    void set_merge_cell_range(const orcus::spreadsheet::range_t&) override { }
    void set_sheet_active() override { }
    void set_split_pane(double, double, const orcus::spreadsheet::address_t&, orcus::spreadsheet::sheet_pane_t) override
    {
    }
    void set_frozen_pane(col_t, row_t, const orcus::spreadsheet::address_t&, orcus::spreadsheet::sheet_pane_t) override
    {
    }
    void set_selected_range(orcus::spreadsheet::sheet_pane_t, orcus::spreadsheet::range_t) override { }

    // data tables, auto filters, tables
    void set_type(orcus::spreadsheet::data_table_type_t) override { }
    // set_range has three overloads taking a range_t, a string_view, and four coordinates; each
    // comes from a different interface and is told apart by its parameter list.
    void set_range(const orcus::spreadsheet::range_t&) override { }
    void set_first_reference(std::string_view, bool) override { }
    void set_second_reference(std::string_view, bool) override { }
    void set_column(col_t) override { }
    void append_column_match_value(std::string_view) override { }
    void commit_column() override { }
    // Returning this makes the table's auto filter this same object, so set_column,
    // append_column_match_value and commit_column arrive at the empty bodies above.
    orcus::spreadsheet::iface::import_auto_filter* get_auto_filter() override { return this; }
    void set_identifier(size_t) override { }
    void set_range(std::string_view) override { }
    void set_totals_row_count(size_t) override { }
    void set_name(std::string_view) override { }
    void set_display_name(std::string_view) override { }
    void set_column_count(size_t) override { }
    void set_column_identifier(size_t) override { }
    void set_column_name(std::string_view) override { }
    void set_column_totals_row_label(std::string_view) override { }
    void set_column_totals_row_function(orcus::spreadsheet::totals_row_function_t) override { }
    void set_style_name(std::string_view) override { }
    void set_style_show_first_column(bool) override { }
    void set_style_show_last_column(bool) override { }
    void set_style_show_row_stripes(bool) override { }
    void set_style_show_column_stripes(bool) override { }

    // conditional formats
    void set_color(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override { }
    void set_formula(std::string_view) override { }
    void set_condition_type(orcus::spreadsheet::condition_type_t) override { }
    void set_date(orcus::spreadsheet::condition_date_t) override { }
    void commit_condition() override { }
    void set_icon_name(std::string_view) override { }
    void set_databar_gradient(bool) override { }
    void set_databar_axis(orcus::spreadsheet::databar_axis_t) override { }
    void set_databar_color_positive(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override { }
    void set_databar_color_negative(color_elem_t, color_elem_t, color_elem_t, color_elem_t) override { }
    void set_min_databar_length(double) override { }
    void set_max_databar_length(double) override { }
    void set_show_value(bool) override { }
    void set_iconset_reverse(bool) override { }
    void set_xf_id(size_t) override { }
    void set_operator(orcus::spreadsheet::condition_operator_t) override { }
    // This set_type is told apart from the data-table one by its parameter type; both are ignored.
    void set_type(orcus::spreadsheet::conditional_format_t) override { }
    void commit_entry() override { }
    void set_range(row_t, col_t, row_t, col_t) override { }
    void commit_format() override { }

    // pivot caches
    void set_worksheet_source(std::string_view, std::string_view) override { }
    // Two worksheet-source overloads, a range with a sheet name and a single name, both ignored.
    void set_worksheet_source(std::string_view) override { }
    void set_field_count(size_t) override { }
    void set_field_name(std::string_view) override { }
    void set_field_min_value(double) override { }
    void set_field_max_value(double) override { }
    void set_field_min_date(const orcus::date_time_t&) override { }
    void set_field_max_date(const orcus::date_time_t&) override { }
    // The field group is this object as well, so link_base_to_group_items and the range-grouping
    // calls that follow are taken and dropped; the size_t argument is not used.
    orcus::spreadsheet::iface::import_pivot_cache_field_group* create_field_group(size_t) override { return this; }
    void commit_field() override { }
    void set_field_item_string(std::string_view) override { }
    void set_field_item_numeric(double) override { }
    void set_field_item_date_time(const orcus::date_time_t&) override { }
    void set_field_item_error(orcus::spreadsheet::error_value_t) override { }
    void commit_field_item() override { }
    void link_base_to_group_items(size_t) override { }
    void set_range_grouping_type(orcus::spreadsheet::pivot_cache_group_by_t) override { }
    void set_range_auto_start(bool) override { }
    void set_range_auto_end(bool) override { }
    void set_range_start_number(double) override { }
    void set_range_end_number(double) override { }
    void set_range_start_date(const orcus::date_time_t&) override { }
    void set_range_end_date(const orcus::date_time_t&) override { }
    void set_range_interval(double) override { }
    void set_record_count(size_t) override { }
    void append_record_value_numeric(double) override { }
    void append_record_value_character(std::string_view) override { }
    void append_record_value_shared_item(size_t) override { }
    void commit_record() override { }

    /// Every interface's commit().
    void commit() override { }

private:
    // Styles are numbered in the order they are committed, as the library expects.
    size_t FFontu = 0;
    size_t FVyplni = 0;
    size_t FOkraju = 0;
    size_t FOchran = 0;
    size_t FFormatu = 0;
    size_t FXf = 0;
    size_t FStylXf = 0;
    size_t FDxf = 0;
    size_t FStylu = 0;
    // Starts as unknown and changes only through set_default_formula_grammar.
    orcus::spreadsheet::formula_grammar_t FGramatika = orcus::spreadsheet::formula_grammar_t::unknown;
};
