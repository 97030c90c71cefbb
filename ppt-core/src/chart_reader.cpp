// Validation contract: one forward pass over c:chartSpace. Read: the chart's
// title, plot area (its layout, plots, axes and spPr), legend, the chart
// space's spPr, txPr, style and colour map override. Each series keeps its
// cached values (numCache, strCache, the innermost level of
// multiLvlStrCache, or literals); formulas are never evaluated and the
// embedded workbook is never opened. Tolerated: a cache shorter than its
// ptCount or with holes (missing slots are empty), points out of order,
// values that are not finite numbers (empty, and the data marked), unknown
// elements (skipped whole), an XML error (the pass ends, keeping what was
// complete). Bounded: plots, axes, series, points per source, values of
// the whole chart and data point overrides by the named limits of
// chart.hpp, so a ptCount of 10^9 costs nothing; nesting by the XML reader's depth limit and depth counters, never
// recursion beyond the fixed shape of the schema.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "attribute_values.hpp"
#include "colors.hpp"
#include "ppt-core/chart.hpp"
#include "text_body.hpp"
#include "xml_reader.hpp"

namespace deckforge::chart {
namespace {

using Event = XmlReader::Event;

// True only for an element written with an open tag; a self-closing element reports EmptyElement,
// so every reader below returns its defaults for one without reading further.
bool has_children(const XmlReader& reader) { return reader.event() == Event::StartElement; }

// A missing val yields an empty view, which every number parser here rejects, so absent and
// malformed values are treated alike.
std::string_view val(const XmlReader& reader) { return reader.attribute_local("val").value_or(""); }

// Elements such as <c:smooth/> mean true when val is left out.
bool flag(const XmlReader& reader) { return parse_on_off(reader.attribute_local("val").value_or("1")); }

// Strict decimal parse of a cached value or attribute: surrounding spaces and tabs are trimmed,
// and the whole remaining text must be consumed. For example " +2.5 " gives 2.5, "12abc" gives
// nothing because parsing stops before the end, and "inf" or "1e999" give nothing because the
// result is not finite or is out of range.
std::optional<double> parse_number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars does not accept a leading plus sign, so one is dropped here first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> number_val(const XmlReader& reader) { return parse_number(val(reader)); }

// Integer attribute reader for sizes, angles and percentages; a missing, malformed or out-of-range
// val gives nothing, and callers pick their own default.
std::optional<std::int32_t> int_val(const XmlReader& reader) {
    // Percentages are written "150" or, by some writers, "150%".
    std::string_view text = val(reader);
    // Only one trailing percent sign is removed, so "150%" reads as 150 while "150%%" is rejected.
    if (!text.empty() && text.back() == '%') text.remove_suffix(1);
    return parse_i32(text);
}

// Collects the fill and outline of an spPr. A later fill element replaces an earlier one, and a
// fill that fails to parse keeps whatever fill was already read. Effects and other children are
// skipped whole.
ShapeStyle read_shape_style(XmlReader& reader) {
    ShapeStyle style;
    if (!has_children(reader)) return style;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "noFill" || name == "solidFill" || name == "gradFill" || name == "blipFill" ||
            name == "pattFill" || name == "grpFill") {
            if (auto fill = parse_fill(name, reader)) style.fill = std::move(*fill);
        } else if (name == "ln") {
            style.line = parse_line(reader);
        } else {
            reader.skip_element();
        }
    }
    return style;
}

// Reads c:layout. Only a manualLayout with children is used; when several appear, the last one
// wins. A layout element with no manualLayout gives no value, so the renderer's automatic
// placement applies.
std::optional<ManualLayout> read_layout(XmlReader& reader) {
    std::optional<ManualLayout> layout;
    if (!has_children(reader)) return layout;
    while (next_child(reader)) {
        if (reader.local_name() != "manualLayout" || !has_children(reader)) {
            reader.skip_element();
            continue;
        }
        ManualLayout manual;
        while (next_child(reader)) {
            const auto name = reader.local_name();
            if (name == "layoutTarget") {
                // Any layoutTarget value other than "inner", including a missing one, means the
                // outer box.
                manual.inner = val(reader) == "inner";
            } else if (name == "xMode") {
                manual.x_edge = val(reader) == "edge";
            } else if (name == "yMode") {
                manual.y_edge = val(reader) == "edge";
            } else if (name == "x") {
                // An unreadable x or y falls back to 0, while w and h stay empty, so a missing
                // size can be told apart from a zero size.
                manual.x = number_val(reader).value_or(0.0);
            } else if (name == "y") {
                manual.y = number_val(reader).value_or(0.0);
            } else if (name == "w") {
                manual.w = number_val(reader);
            } else if (name == "h") {
                manual.h = number_val(reader);
            }
            // Every child read here carries its data in attributes, so the element itself is
            // skipped after it is read, whether or not it was recognised.
            reader.skip_element();
        }
        layout = manual;
    }
    return layout;
}

// The texts of every v element inside the current element, joined with a
// space: a series name or a title from its cache.
std::string cached_text(XmlReader& reader) {
    // Walks the whole subtree with a depth counter instead of fixed nesting, so strRef, strCache
    // and pt wrappers are all reached. Two cached points "Q1" and "North" give "Q1 North".
    std::string text;
    if (!has_children(reader)) return text;
    bool first = true;
    for (int depth = 1; depth > 0;) {
        switch (reader.next()) {
        case Event::StartElement:
            if (reader.local_name() == "v") {
                if (!first) text += ' ';
                first = false;
                text += read_element_text(reader);
            } else if (reader.local_name() == "f") {
                // The formula is skipped so its reference text never appears in the result.
                reader.skip_element();
            } else {
                ++depth;
            }
            break;
        // Open tags raise the depth and end tags lower it; the loop ends when the closing tag of
        // the starting element brings it back to zero.
        case Event::EndElement: --depth; break;
        case Event::EmptyElement:
        case Event::Text: break;
        case Event::EndOfDocument:
        // On a malformed document the text gathered so far is returned, matching the
        // keep-what-was-read rule.
        case Event::Error: return text;
        }
    }
    return text;
}

// What a data source's cache (or literal) holds, before it is typed.
struct CachedSource {
    // Set when the source is a numRef or numLit, in which case the categories also get a numeric
    // copy.
    bool numeric = false;
    std::string format_code = "General";
    // The first ptCount seen; later ones, such as those in skipped levels, are ignored.
    std::optional<std::uint32_t> count;
    std::vector<std::pair<std::uint32_t, std::string>> points;  // of the first level
    // Set when a point was dropped because its idx or the list reached max_chart_points.
    bool truncated = false;
};

// A pt: its idx and the text of its v.
void read_point(XmlReader& reader, CachedSource& source) {
    // The idx is parsed first but checked only after the children are consumed, so a pt with a bad
    // idx is still read past whole before it is dropped.
    const auto index = parse_u32(reader.attribute_local("idx").value_or(""));
    std::string text;
    if (has_children(reader)) {
        while (next_child(reader)) {
            if (reader.local_name() == "v") {
                text = read_element_text(reader);
            } else {
                reader.skip_element();
            }
        }
    }
    if (!index) return;
    // Both limits keep the slot vector built later within max_chart_points entries, whatever idx
    // values the document uses.
    if (*index >= max_chart_points || source.points.size() >= max_chart_points) {
        source.truncated = true;
        return;
    }
    source.points.emplace_back(*index, std::move(text));
}

// Generic walk over any data source (numRef, strRef, numLit, strLit, multiLvlStrRef): it descends
// into wrapper elements and collects the format code, the point count and the points, without
// regard to which wrapper holds them.
CachedSource read_source(XmlReader& reader) {
    CachedSource source;
    if (!has_children(reader)) return source;
    int levels = 0;
    for (int depth = 1; depth > 0;) {
        const Event event = reader.next();
        // A broken document ends the walk; points read so far are kept.
        if (event == Event::EndOfDocument || event == Event::Error) break;
        if (event == Event::EndElement) {
            --depth;
            continue;
        }
        // Text events are ignored, and self-closing elements other than ptCount and pt carry
        // nothing needed here.
        if (event != Event::StartElement && event != Event::EmptyElement) continue;
        const bool start = event == Event::StartElement;
        const auto name = reader.local_name();
        if (name == "numRef" || name == "numLit") source.numeric = true;
        if (name == "f" || name == "extLst") {
            reader.skip_element();
        } else if (name == "formatCode") {
            source.format_code = read_element_text(reader);
        } else if (name == "ptCount") {
            // ptCount is self-closing in practice and carries its value in an attribute, so it
            // needs no depth change or skip.
            if (!source.count) source.count = parse_u32(val(reader));
        } else if (name == "pt") {
            read_point(reader, source);
        } else if (name == "lvl" && ++levels > 1) {
            // Outer levels of multi-level categories group the inner ones;
            // the axis shows the innermost.
            reader.skip_element();
        } else if (start) {
            // Only unrecognised open tags add depth; elements handled above are consumed by their
            // readers.
            ++depth;
        }
    }
    // An empty formatCode element would otherwise leave an empty code, so it falls back to
    // "General" like a missing one.
    if (source.format_code.empty()) source.format_code = "General";
    return source;
}

// The number of slots is the larger of the highest idx plus one and ptCount, capped at
// max_chart_points. ptCount 3 with points at idx 0 and 2 gives 3 slots with slot 1 empty; a point
// at idx 5 with ptCount 3 gives 6 slots.
std::size_t slot_count(const CachedSource& source, bool& truncated) {
    std::size_t count = 0;
    for (const auto& point : source.points) count = std::max<std::size_t>(count, point.first + 1);
    if (source.count) {
        // A declared count above the cap only marks the chart truncated; no memory is reserved for
        // it.
        if (*source.count > max_chart_points) truncated = true;
        count = std::max<std::size_t>(count, std::min<std::size_t>(*source.count, max_chart_points));
    }
    return count;
}

// Each point's text becomes a number in its slot. Slots with no point stay empty, and so do points
// whose text does not parse, which also set bad_values. A repeated idx keeps the last value read.
NumberData number_data(const CachedSource& source, bool& truncated) {
    NumberData data;
    data.format_code = source.format_code;
    data.values.resize(slot_count(source, truncated));
    for (const auto& [index, text] : source.points) {
        const auto value = parse_number(text);
        if (!value) data.bad_values = true;
        // index is below the slot count, because slot_count took the highest idx plus one into
        // account.
        data.values[index] = value;
    }
    return data;
}

// Every cached text is kept as written, numeric sources included, so categories can always be
// shown as text.
TextData text_data(const CachedSource& source, bool& truncated) {
    TextData data;
    data.values.resize(slot_count(source, truncated));
    for (const auto& [index, text] : source.points) data.values[index] = text;
    return data;
}

// A missing or empty formatCode means "General"; sourceLinked defaults to off when absent.
NumberFormat read_number_format(const XmlReader& reader) {
    NumberFormat format;
    format.code = std::string(reader.attribute_local("formatCode").value_or("General"));
    if (format.code.empty()) format.code = "General";
    format.source_linked = parse_on_off(reader.attribute_local("sourceLinked").value_or("0"));
    return format;
}

// Returns nothing for a self-closing txPr or rich, so an empty element is not mistaken for a text
// body with no paragraphs.
std::optional<TextBody> read_text_body(XmlReader& reader) {
    if (!has_children(reader)) return std::nullopt;
    return parse_text_body(reader);
}

// Reads a chart or axis title. Rich text and text cached from a cell reference are stored in
// separate fields, and both are kept if both appear.
Title read_title(XmlReader& reader) {
    Title title;
    if (!has_children(reader)) return title;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        // A self-closing tx falls through to the final else and is skipped.
        if (name == "tx" && has_children(reader)) {
            while (next_child(reader)) {
                const auto inner = reader.local_name();
                if (inner == "rich") {
                    title.rich = read_text_body(reader);
                } else if (inner == "strRef") {
                    title.ref_text = cached_text(reader);
                } else {
                    reader.skip_element();
                }
            }
        } else if (name == "layout") {
            title.layout = read_layout(reader);
        } else if (name == "overlay") {
            // overlay carries its value as an attribute, so the element is skipped after its flag
            // is read.
            title.overlay = flag(reader);
            reader.skip_element();
        } else if (name == "spPr") {
            title.style = read_shape_style(reader);
        } else if (name == "txPr") {
            title.text_props = read_text_body(reader);
        } else {
            reader.skip_element();
        }
    }
    return title;
}

// The idx of a dLbl or legendEntry that deletes its entry; nothing for one
// that keeps it.
std::optional<std::uint32_t> deleted_entry(XmlReader& reader) {
    // idx and delete may come in either order, since both are noted before the result is chosen. A
    // deleting entry with a missing or malformed idx gives nothing.
    if (!has_children(reader)) return std::nullopt;
    std::optional<std::uint32_t> index;
    bool deleted = false;
    while (next_child(reader)) {
        if (reader.local_name() == "idx") index = parse_u32(val(reader));
        if (reader.local_name() == "delete") deleted = flag(reader);
        reader.skip_element();
    }
    return deleted ? index : std::nullopt;
}

DataLabels read_data_labels(XmlReader& reader) {
    DataLabels labels;
    if (!has_children(reader)) return labels;
    // Elements whose data sits in attributes fall through to the skip at the end of the loop;
    // those read by a nested reader continue instead, since that reader has already consumed them
    // and skipping again would eat the next sibling.
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "showVal") {
            labels.show_value = flag(reader);
        } else if (name == "showPercent") {
            labels.show_percent = flag(reader);
        } else if (name == "showCatName") {
            labels.show_category = flag(reader);
        } else if (name == "showSerName") {
            labels.show_series = flag(reader);
        } else if (name == "delete") {
            labels.deleted = flag(reader);
        } else if (name == "dLblPos") {
            labels.position = std::string(val(reader));
        } else if (name == "numFmt") {
            labels.format = read_number_format(reader);
        } else if (name == "separator" && has_children(reader)) {
            labels.separator = read_element_text(reader);
            continue;
        } else if (name == "spPr") {
            labels.style = read_shape_style(reader);
            continue;
        } else if (name == "txPr") {
            labels.text_props = read_text_body(reader);
            continue;
        } else if (name == "dLbl") {
            const auto index = deleted_entry(reader);
            // Deleted indexes past max_chart_data_points are dropped; a non-deleting dLbl is read
            // past and not stored.
            if (index && labels.deleted_points.size() < max_chart_data_points) labels.deleted_points.push_back(*index);
            continue;
        }
        reader.skip_element();
    }
    return labels;
}

// Reads a marker; the size may be written with a percent sign and is not range-checked here.
Marker read_marker(XmlReader& reader) {
    Marker marker;
    if (!has_children(reader)) return marker;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "symbol") {
            marker.symbol = std::string(val(reader));
        } else if (name == "size") {
            marker.size = int_val(reader);
        } else if (name == "spPr") {
            marker.style = read_shape_style(reader);
            continue;
        }
        reader.skip_element();
    }
    return marker;
}

DataPoint read_data_point(XmlReader& reader) {
    DataPoint point;
    if (!has_children(reader)) return point;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "idx") {
            // A missing or bad idx becomes max_chart_points. No source keeps more than that many
            // slots, so this index matches no slot.
            point.index = parse_u32(val(reader)).value_or(max_chart_points);
        } else if (name == "explosion") {
            point.explosion = parse_u32(val(reader));
        } else if (name == "invertIfNegative") {
            point.invert_if_negative = flag(reader);
        } else if (name == "marker") {
            point.marker = read_marker(reader);
            continue;
        } else if (name == "spPr") {
            point.style = read_shape_style(reader);
            continue;
        }
        reader.skip_element();
    }
    return point;
}

// Reads one c:ser. Data sources are turned into typed slot vectors here, and truncated collects
// any limit hit by this series' points or sources.
Series read_series(XmlReader& reader, bool& truncated) {
    Series series;
    if (!has_children(reader)) return series;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "idx") {
            // A missing idx or order reads as 0.
            series.index = parse_u32(val(reader)).value_or(0);
        } else if (name == "order") {
            series.order = parse_u32(val(reader)).value_or(0);
        } else if (name == "tx") {
            // The series name comes from its cached text or literal value; a formula alone yields
            // an empty name.
            series.name = cached_text(reader);
            continue;
        } else if (name == "spPr") {
            series.style = read_shape_style(reader);
            continue;
        } else if (name == "marker") {
            series.marker = read_marker(reader);
            continue;
        } else if (name == "dPt") {
            DataPoint point = read_data_point(reader);
            if (series.points.size() < max_chart_data_points) {
                series.points.push_back(std::move(point));
            } else {
                // Overrides past max_chart_data_points are read past and dropped, and the chart is
                // marked truncated.
                truncated = true;
            }
            continue;
        } else if (name == "dLbls") {
            series.labels = read_data_labels(reader);
            continue;
        } else if (name == "cat" || name == "xVal") {
            const CachedSource source = read_source(reader);
            truncated = truncated || source.truncated;
            series.categories = text_data(source, truncated);
            // Numeric categories, such as x values of a scatter chart, are stored twice: as text
            // for labels and as numbers for placement.
            if (source.numeric) series.numeric_categories = number_data(source, truncated);
            continue;
        } else if (name == "val" || name == "yVal") {
            const CachedSource source = read_source(reader);
            truncated = truncated || source.truncated;
            series.values = number_data(source, truncated);
            continue;
        } else if (name == "bubbleSize") {
            const CachedSource source = read_source(reader);
            truncated = truncated || source.truncated;
            series.bubble_sizes = number_data(source, truncated);
            continue;
        } else if (name == "smooth") {
            series.smooth = flag(reader);
        } else if (name == "invertIfNegative") {
            series.invert_if_negative = flag(reader);
        } else if (name == "explosion") {
            series.explosion = parse_u32(val(reader));
        }
        reader.skip_element();
    }
    return series;
}

// One entry of the table mapping a plot element's local name to its kind and whether it is the 3-D
// variant.
struct PlotElement {
    std::string_view name;
    PlotKind kind;
    bool three_d;
};

constexpr PlotElement plot_elements[] = {
    {"barChart", PlotKind::Bar, false},         {"bar3DChart", PlotKind::Bar, true},
    {"lineChart", PlotKind::Line, false},       {"line3DChart", PlotKind::Line, true},
    {"pieChart", PlotKind::Pie, false},         {"pie3DChart", PlotKind::Pie, true},
    {"doughnutChart", PlotKind::Doughnut, false}, {"areaChart", PlotKind::Area, false},
    {"area3DChart", PlotKind::Area, true},      {"scatterChart", PlotKind::Scatter, false},
    {"radarChart", PlotKind::Radar, false},     {"bubbleChart", PlotKind::Bubble, false},
    {"stockChart", PlotKind::Stock, false},     {"surfaceChart", PlotKind::Surface, false},
    {"surface3DChart", PlotKind::Surface, true}, {"ofPieChart", PlotKind::OfPie, false},
};

// Linear search of the table; nothing means the element is not a plot and the plot area skips it.
const PlotElement* plot_element(std::string_view name) {
    for (const PlotElement& element : plot_elements) {
        if (element.name == name) return &element;
    }
    return nullptr;
}

// Unknown or missing grouping text keeps the fallback, the kind's default set before the plot's
// children are read.
Grouping grouping_of(std::string_view text, Grouping fallback) {
    if (text == "clustered") return Grouping::Clustered;
    if (text == "stacked") return Grouping::Stacked;
    if (text == "percentStacked") return Grouping::PercentStacked;
    if (text == "standard") return Grouping::Standard;
    return fallback;
}

// The values one series spends from the chart's allowance: slots of every source it holds. For
// example, 12 values, 12 text categories and 12 numeric categories cost 36.
std::size_t slots_of(const Series& series) {
    return series.values.values.size() + series.categories.values.size() +
           (series.numeric_categories ? series.numeric_categories->values.size() : 0) +
           (series.bubble_sizes ? series.bubble_sizes->values.size() : 0);
}

// What the chart may still keep: series, and value slots of every source.
struct Allowance {
    // Both counters are shared by every plot of one plot area, so the limits hold across plots,
    // not just within one.
    std::size_t series = max_chart_series;
    std::size_t values = max_chart_values;
};

// Series past the chart's limits are read and dropped, or kept without
// their data once the chart holds as many values as it may.
Plot read_plot(XmlReader& reader, const PlotElement& element, Allowance& left, bool& truncated) {
    Plot plot;
    plot.kind = element.kind;
    plot.three_d = element.three_d;
    // Bar plots default to clustered and all other kinds to standard, used when grouping is absent
    // or unrecognised.
    plot.grouping = element.kind == PlotKind::Bar ? Grouping::Clustered : Grouping::Standard;
    if (!has_children(reader)) return plot;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "ser") {
            Series series = read_series(reader, truncated);
            // After an XML error, the series read so far is dropped and the plot is returned as it
            // stands.
            if (reader.failed()) return plot;
            // Once the series allowance is spent, further series are still read so the reader
            // moves past them, and then they are discarded.
            if (left.series == 0) {
                truncated = true;
                continue;
            }
            --left.series;
            // A series that does not fit keeps its name and style but loses all its data, and the
            // allowance is left unchanged, so a smaller later series can still fit. With 30 values
            // left, a 40-slot series is emptied and a 20-slot one that follows is kept.
            if (const std::size_t slots = slots_of(series); slots <= left.values) {
                left.values -= slots;
            } else {
                truncated = true;
                series.values.values.clear();
                series.categories.values.clear();
                series.numeric_categories.reset();
                series.bubble_sizes.reset();
            }
            plot.series.push_back(std::move(series));
            continue;
        }
        if (name == "dLbls") {
            plot.labels = read_data_labels(reader);
            continue;
        }
        if (name == "barDir") {
            plot.horizontal = val(reader) == "bar";
        } else if (name == "grouping") {
            plot.grouping = grouping_of(val(reader), plot.grouping);
        } else if (name == "varyColors") {
            plot.vary_colors = flag(reader);
        } else if (name == "gapWidth") {
            // Out-of-range values are clamped rather than rejected: a gapWidth of "600" becomes
            // 500, and a missing or malformed one becomes 150.
            plot.gap_width = std::clamp(int_val(reader).value_or(150), 0, 500);
        } else if (name == "overlap") {
            plot.overlap = std::clamp(int_val(reader).value_or(0), -100, 100);
        } else if (name == "firstSliceAng") {
            plot.first_slice_angle = std::clamp(int_val(reader).value_or(0), 0, 360);
        } else if (name == "holeSize") {
            // Doughnut hole sizes are held between 10 and 90 percent, defaulting to 50.
            plot.hole_size = std::clamp(int_val(reader).value_or(50), 10, 90);
        } else if (name == "marker") {
            plot.markers = flag(reader);
        } else if (name == "scatterStyle" || name == "radarStyle") {
            plot.style = std::string(val(reader));
        } else if (name == "bubbleScale") {
            plot.bubble_scale = std::clamp(int_val(reader).value_or(100), 0, 300);
        } else if (name == "showNegBubbles") {
            plot.show_negative_bubbles = flag(reader);
        } else if (name == "axId") {
            // At most four axis ids are kept; further ones and unparsable ones are ignored.
            if (const auto id = parse_i64(val(reader)); id && plot.axis_ids.size() < 4) plot.axis_ids.push_back(*id);
        }
        reader.skip_element();
    }
    return plot;
}

// Reads one axis of the kind given by its element name. Scaling, gridlines, title, spPr and txPr
// are consumed by nested readers; the other children carry attributes and are skipped after
// reading.
Axis read_axis(XmlReader& reader, AxisKind kind) {
    Axis axis;
    axis.kind = kind;
    if (!has_children(reader)) return axis;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "scaling" && has_children(reader)) {
            while (next_child(reader)) {
                const auto inner = reader.local_name();
                if (inner == "orientation") {
                    // Any orientation other than "maxMin", a missing one included, leaves the axis
                    // in normal order.
                    axis.reversed = val(reader) == "maxMin";
                } else if (inner == "min") {
                    axis.min = number_val(reader);
                } else if (inner == "max") {
                    axis.max = number_val(reader);
                } else if (inner == "logBase") {
                    axis.log_base = number_val(reader);
                }
                reader.skip_element();
            }
            continue;
        }
        if (name == "majorGridlines") {
            // The presence of majorGridlines alone turns gridlines on, even when it is
            // self-closing.
            axis.major_gridlines = true;
            if (has_children(reader)) {
                while (next_child(reader)) {
                    if (reader.local_name() == "spPr") {
                        axis.gridline_style = read_shape_style(reader);
                    } else {
                        reader.skip_element();
                    }
                }
            }
            continue;
        }
        if (name == "title") {
            axis.title = read_title(reader);
            continue;
        }
        if (name == "spPr") {
            axis.style = read_shape_style(reader);
            continue;
        }
        if (name == "txPr") {
            axis.text_props = read_text_body(reader);
            continue;
        }
        if (name == "axId") {
            axis.id = parse_i64(val(reader)).value_or(0);
        } else if (name == "delete") {
            axis.deleted = flag(reader);
        } else if (name == "axPos") {
            axis.position = std::string(val(reader));
        } else if (name == "numFmt") {
            axis.format = read_number_format(reader);
        } else if (name == "majorTickMark") {
            axis.major_tick_mark = std::string(val(reader));
        } else if (name == "tickLblPos") {
            axis.tick_label_position = std::string(val(reader));
        } else if (name == "crossAx") {
            axis.cross_axis = parse_i64(val(reader)).value_or(0);
        } else if (name == "crosses") {
            axis.crosses = std::string(val(reader));
        } else if (name == "crossesAt") {
            axis.crosses_at = number_val(reader);
        } else if (name == "crossBetween") {
            // Every crossBetween value except "midCat" sets between, including a missing val,
            // since empty text is not "midCat".
            axis.between = val(reader) != "midCat";
        } else if (name == "majorUnit") {
            axis.major_unit = number_val(reader);
        }
        reader.skip_element();
    }
    return axis;
}

// Reads the plot area into the chart. The series and value allowance is created once here and
// passed to every plot, in document order.
void read_plot_area(XmlReader& reader, ChartSpace& chart) {
    if (!has_children(reader)) return;
    Allowance left;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (const PlotElement* element = plot_element(name)) {
            // A plot past max_chart_plots is still read so the reader moves past it, and its
            // series count against the shared allowance before the plot is dropped.
            Plot plot = read_plot(reader, *element, left, chart.truncated);
            if (chart.plots.size() < max_chart_plots) {
                chart.plots.push_back(std::move(plot));
            } else {
                chart.truncated = true;
            }
        } else if (name == "catAx" || name == "valAx" || name == "dateAx" || name == "serAx") {
            const AxisKind kind = name == "catAx"   ? AxisKind::Category
                                  : name == "valAx" ? AxisKind::Value
                                  : name == "dateAx" ? AxisKind::Date
                                                     : AxisKind::Series;
            Axis axis = read_axis(reader, kind);
            if (chart.axes.size() < max_chart_axes) {
                chart.axes.push_back(std::move(axis));
            } else {
                chart.truncated = true;
            }
        } else if (name == "layout") {
            chart.plot_layout = read_layout(reader);
        } else if (name == "spPr") {
            chart.plot_area_style = read_shape_style(reader);
        } else {
            reader.skip_element();
        }
        // Stops at the first XML error so nothing more is read from a broken stream.
        if (reader.failed()) return;
    }
}

Legend read_legend(XmlReader& reader) {
    Legend legend;
    if (!has_children(reader)) return legend;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "legendPos") {
            // A legendPos without val defaults to right ("r").
            legend.position = std::string(reader.attribute_local("val").value_or("r"));
        } else if (name == "overlay") {
            legend.overlay = flag(reader);
        } else if (name == "legendEntry") {
            const auto index = deleted_entry(reader);
            // Deleted legend entries are capped at max_chart_series; extra ones are dropped.
            if (index && legend.deleted_entries.size() < max_chart_series) legend.deleted_entries.push_back(*index);
            continue;
        } else if (name == "layout") {
            legend.layout = read_layout(reader);
            continue;
        } else if (name == "spPr") {
            legend.style = read_shape_style(reader);
            continue;
        } else if (name == "txPr") {
            legend.text_props = read_text_body(reader);
            continue;
        }
        reader.skip_element();
    }
    return legend;
}

// Reads c:chart: title, the auto-title flag, plot area and legend. Other children, such as view3D
// and floor, are skipped whole.
void read_chart(XmlReader& reader, ChartSpace& chart) {
    if (!has_children(reader)) return;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "title") {
            chart.title = read_title(reader);
        } else if (name == "autoTitleDeleted") {
            chart.auto_title_deleted = flag(reader);
            reader.skip_element();
        } else if (name == "plotArea") {
            read_plot_area(reader, chart);
        } else if (name == "legend") {
            chart.legend = read_legend(reader);
        } else {
            reader.skip_element();
        }
    }
}

// The style number inside mc:AlternateContent: c14:style counts from 101.
void read_alternate_style(XmlReader& reader, ChartSpace& chart) {
    if (!has_children(reader)) return;
    // Walks the whole AlternateContent, both its Choice and its Fallback, with a depth counter.
    // The first style element found sets the style, unless a c:style earlier in the chart space
    // already did.
    for (int depth = 1; depth > 0;) {
        const Event event = reader.next();
        if (event == Event::EndOfDocument || event == Event::Error) return;
        if (event == Event::EndElement) --depth;
        if (event == Event::StartElement) ++depth;
        if ((event == Event::StartElement || event == Event::EmptyElement) && reader.local_name() == "style" &&
            !chart.style) {
            // A value above 100 is shifted down, so 102 gives 2 while a plain 2 stays 2.
            if (auto number = int_val(reader)) chart.style = *number > 100 ? *number - 100 : *number;
        }
    }
}

}  // namespace

// Entry point: parses a whole chart part in one forward pass. Any XML error, or a document with no
// root start element, returns whatever had been read by then.
ChartSpace read_chart_space(std::string_view chart_xml) {
    ChartSpace chart;
    XmlReader reader(chart_xml);
    for (;;) {
        const Event event = reader.next();
        if (event == Event::EndOfDocument || event == Event::Error) return chart;
        // Skips the prolog and comments up to the root's open tag; a root written as a
        // self-closing element never matches, so the loop runs to the end and a default chart is
        // returned.
        if (event == Event::StartElement && reader.depth() == 0) break;
    }
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "chart") {
            read_chart(reader, chart);
        } else if (name == "spPr") {
            chart.chart_style = read_shape_style(reader);
        } else if (name == "txPr") {
            chart.text_props = read_text_body(reader);
        } else if (name == "style") {
            // c:style is stored on the same scale as the c14 value, and because it comes first it
            // wins over a style in a later AlternateContent.
            if (auto number = int_val(reader)) chart.style = *number > 100 ? *number - 100 : *number;
            reader.skip_element();
        } else if (name == "AlternateContent") {
            read_alternate_style(reader, chart);
        } else if (name == "clrMapOvr") {
            chart.color_map_override = parse_color_map(reader);
            // The override is read from the current element, and then the element is skipped so
            // the loop moves to the next sibling.
            reader.skip_element();
        } else if (name == "roundedCorners") {
            chart.rounded_corners = flag(reader);
            reader.skip_element();
        } else {
            reader.skip_element();
        }
    }
    return chart;
}

// Lower-camel-case name for each plot kind; "unknown" covers any value outside the listed
// enumerators.
std::string_view plot_kind_name(PlotKind kind) {
    switch (kind) {
    case PlotKind::Bar: return "bar";
    case PlotKind::Line: return "line";
    case PlotKind::Pie: return "pie";
    case PlotKind::Doughnut: return "doughnut";
    case PlotKind::Area: return "area";
    case PlotKind::Scatter: return "scatter";
    case PlotKind::Radar: return "radar";
    case PlotKind::Bubble: return "bubble";
    case PlotKind::Stock: return "stock";
    case PlotKind::Surface: return "surface";
    case PlotKind::OfPie: return "ofPie";
    }
    return "unknown";
}

}  // namespace deckforge::chart
