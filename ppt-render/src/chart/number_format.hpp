// Chart numbers as their format code shows them: the workbook's number
// formats that tick labels and data labels use (General, fixed decimals,
// thousands separators, percentages, scientific, literal text and currency
// signs, sections for negative numbers and zero, and dates and times from
// the 1900 date system).
#pragma once

#include <string>
#include <string_view>

namespace deckforge::render::chart {

// Never fails: a code we cannot read shows the value as General does. A
// value that is not finite shows as "#NUM!".
std::string format_number(double value, std::string_view code);

// Whether the code shows a date or a time rather than a number.
bool is_date_format(std::string_view code);

}  // namespace deckforge::render::chart
