// A chart's cached data laid out as tables of text for the exports.
#pragma once

#include <string>
#include <vector>

#include "ppt-core/graphic_parts.hpp"

namespace deckforge {

// Rows of cells, the header row first; every row has the header's width.
using TextTable = std::vector<std::vector<std::string>>;

// One table per run of consecutive series that share their categories
// (usually one for the whole chart): the category columns (outer levels
// first, then "Category"), then one column per series, one row per point
// index any of them has, in index order. A series without categories is
// numbered from 1, as charts show it.
std::vector<TextTable> chart_tables(const Chart& chart);

}  // namespace deckforge
