#include "fontres/platform_tables.hpp"

namespace deckforge::typeset {

std::vector<SubstitutionRow> substitution_rows(HostPlatform platform) {
    const std::vector<std::string> simsun{"宋体", "SimSun"};
    const std::vector<std::string> yahei{"微软雅黑", "Microsoft YaHei"};
    // Carlito and Liberation Serif are metric-compatible with Calibri and
    // Times New Roman everywhere.
    std::vector<SubstitutionRow> rows{
        {simsun, {}},
        {yahei, {}},
        {{"Calibri"}, {"Carlito"}},
        {{"Times New Roman"}, {"Liberation Serif"}},
    };
    switch (platform) {
    case HostPlatform::MacOs:
        rows[0].candidates = {"Songti SC", "STSong"};
        rows[1].candidates = {"PingFang SC", "Hiragino Sans GB"};
        break;
    case HostPlatform::Windows:
        rows[0].candidates = {"SimSun"};
        rows[1].candidates = {"Microsoft YaHei"};
        break;
    case HostPlatform::Linux:
        rows[0].candidates = {"Noto Serif CJK SC", "Noto Serif SC"};
        rows[1].candidates = {"Noto Sans CJK SC", "Noto Sans SC"};
        break;
    }
    return rows;
}

std::vector<std::string> fallback_families(HostPlatform platform) {
    std::vector<std::string> list;
    switch (platform) {
    case HostPlatform::MacOs:
        list = {"PingFang SC", "Hiragino Sans GB", "Songti SC", "Heiti SC",
                "Hiragino Sans", "Apple SD Gothic Neo", "Apple Symbols", "Arial Unicode MS"};
        break;
    case HostPlatform::Windows:
        list = {"Microsoft YaHei", "SimSun", "Yu Gothic UI", "Malgun Gothic", "Segoe UI Symbol", "Arial Unicode MS"};
        break;
    case HostPlatform::Linux:
        list = {"Noto Sans CJK SC", "Noto Sans SC", "Noto Serif CJK SC", "WenQuanYi Zen Hei", "DejaVu Sans"};
        break;
    }
    // The compiled-in faces close every list, so the walk always has them.
    for (const char* tail : {"Noto Sans Math", "Noto Sans Symbols 2", "Noto Sans Symbols", "Liberation Sans"})
        list.emplace_back(tail);
    return list;
}

}  // namespace deckforge::typeset
