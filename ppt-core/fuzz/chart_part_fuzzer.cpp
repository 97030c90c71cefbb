// Fuzz target: the chart part reader that drawing uses, on the part's XML
// alone. Every cached value it keeps is walked, so that a slot the reader
// sized wrongly shows up under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ppt-core/chart.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace deckforge::chart;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const ChartSpace chart = read_chart_space(xml);
    std::size_t present = 0;
    for (const Plot& plot : chart.plots) {
        for (const Series& series : plot.series) {
            for (const auto& value : series.values.values) present += value.has_value() ? 1 : 0;
            for (const auto& text : series.categories.values) present += text ? text->size() : 0;
            if (series.bubble_sizes) present += series.bubble_sizes->values.size();
        }
    }
    static volatile std::size_t sink = 0;
    sink = present;
    return 0;
}
