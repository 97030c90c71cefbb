/*
 * Lays out a chart's series as text tables. chart_tables cuts the series into runs of consecutive
 * series with equal category levels and hands each run to table_of. table_of sorts copies of every
 * category level and value list by point index and takes the distinct indices as rows. It fills
 * each cell by binary search through text_at, leaving the cell empty where a list has no point at
 * that index. The row count is capped so that a table stays within kMaxTableCells cells.
 */
#include "chart_table.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace deckforge {

namespace {

// Cells of one table at most: a few hundred bytes of XML can name far-apart
// point indices in many series, and every combination would be a cell.
constexpr std::size_t kMaxTableCells = std::size_t{1} << 18;

// Points sorted by index for lookups; the first of equal indices wins.
std::vector<ChartPoint> by_index(const std::vector<ChartPoint>& points) {
    std::vector<ChartPoint> sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ChartPoint& a, const ChartPoint& b) { return a.index < b.index; });
    return sorted;
}

// Binary search over a list built by by_index. The returned pointer points into that list, so it
// is only good while the list lives. Null means the list has no point at this index.
const std::string* text_at(const std::vector<ChartPoint>& sorted, std::uint32_t index) {
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), index,
                                        [](const ChartPoint& point, std::uint32_t i) { return point.index < i; });
    return found != sorted.end() && found->index == index ? &found->text : nullptr;
}

TextTable table_of(std::span<const ChartSeries> run) {
    const auto& levels = run.front().category_levels;
    // With no levels, one numbering column still stands, so a run of two series without categories
    // gives 3 columns.
    const std::size_t category_columns = std::max<std::size_t>(levels.size(), 1);
    const std::size_t columns = category_columns + run.size();

    std::vector<std::vector<ChartPoint>> sorted_levels;
    for (const auto& level : levels) sorted_levels.push_back(by_index(level));
    std::vector<std::vector<ChartPoint>> sorted_values;
    for (const auto& series : run) sorted_values.push_back(by_index(series.values));

    // Rows: the indices of the innermost categories and of every value.
    std::vector<std::uint32_t> indices;
    // Only the innermost level, which is first in the list, adds rows. The outer levels only label
    // rows that already exist.
    if (!sorted_levels.empty()) {
        for (const auto& point : sorted_levels.front()) indices.push_back(point.index);
    }
    for (const auto& values : sorted_values) {
        for (const auto& point : values) indices.push_back(point.index);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // The header plus the kept rows then fit the cap. With 4 columns, at most 65535 data rows are
    // kept, and 65536 rows of 4 cells make 2^18 cells.
    indices.resize(std::min(indices.size(), kMaxTableCells / columns - 1));

    TextTable table;
    std::vector<std::string> header(category_columns - 1);
    header.emplace_back("Category");
    for (const auto& series : run) header.push_back(series.name);
    table.push_back(std::move(header));
    for (const std::uint32_t index : indices) {
        std::vector<std::string> row;
        row.reserve(columns);
        if (sorted_levels.empty()) {
            // The index is widened before adding 1, so index 4294967295 prints 4294967296 instead
            // of wrapping. Index 0 prints 1.
            row.push_back(std::to_string(std::uint64_t{index} + 1));
        } else {
            // An outer label shows once, in the row where its span starts.
            for (std::size_t level = sorted_levels.size(); level-- > 0;) {
                const std::string* text = text_at(sorted_levels[level], index);
                row.push_back(text != nullptr ? *text : std::string());
            }
        }
        for (const auto& values : sorted_values) {
            const std::string* text = text_at(values, index);
            row.push_back(text != nullptr ? *text : std::string());
        }
        table.push_back(std::move(row));
    }
    return table;
}

}  // namespace

std::vector<TextTable> chart_tables(const Chart& chart) {
    std::vector<TextTable> tables;
    const std::span<const ChartSeries> series(chart.series);
    // Each run is found by comparing the levels of every following series with those of the run's
    // first series. An empty chart gives no tables.
    for (std::size_t start = 0; start < series.size();) {
        std::size_t end = start + 1;
        while (end < series.size() && series[end].category_levels == series[start].category_levels) ++end;
        tables.push_back(table_of(series.subspan(start, end - start)));
        start = end;
    }
    return tables;
}

}  // namespace deckforge
