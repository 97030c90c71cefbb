// The 74 built-in table styles: eleven families (Themed Style 1 and 2, Light
// Style 1 to 3, Medium Style 1 to 4, Dark Style 1 and 2), each without an
// accent and for accents 1 to 6, except Dark Style 2, which pairs accents
// (1 with 2, 3 with 4, 5 with 6) and so has only four. A family is one
// pattern of fills, borders and text over the theme: its "main" colour is
// the accent, or the family's base colour for the style without one.
#include "builtin_table_styles.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace deckforge {

namespace {

// Which theme colour a rule paints with.
enum class Tone : std::uint8_t {
    Main,  // the accent, or the family's base colour
    Pair,  // the accent paired with the main one (Dark Style 2's header)
    Dk1,
    Lt1,
    Tx1,
    Bg1,
};

// How the colour is changed. Deepen darkens an accent (shade) but lightens
// the black base of a style without one (tint), as Dark Style 1 does.
enum class Change : std::uint8_t { None, Tint, Shade, Alpha, Deepen };

struct Paint {
    Tone tone = Tone::Main;
    Change change = Change::None;
    std::int32_t amount = 0;  // 100000 = 100 %
};

enum class Apply : std::uint8_t { Fill, Background, Text, Bold, Border };

// Edge masks over TableEdge.
constexpr std::uint8_t edge_bit(TableEdge edge) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(edge)); }
constexpr std::uint8_t kLeft = edge_bit(TableEdge::Left);
constexpr std::uint8_t kRight = edge_bit(TableEdge::Right);
constexpr std::uint8_t kTop = edge_bit(TableEdge::Top);
constexpr std::uint8_t kBottom = edge_bit(TableEdge::Bottom);
constexpr std::uint8_t kInsideH = edge_bit(TableEdge::InsideH);
constexpr std::uint8_t kInsideV = edge_bit(TableEdge::InsideV);
constexpr std::uint8_t kOuter = kLeft | kRight | kTop | kBottom;
constexpr std::uint8_t kAll = kOuter | kInsideH | kInsideV;

// Border widths, EMU.
constexpr std::int32_t kThin = 12700;
constexpr std::int32_t kMedium = 25400;
constexpr std::int32_t kThick = 38100;
constexpr std::int32_t kDouble = 50800;  // the total row's rule, drawn as one line

struct Rule {
    TablePart part = TablePart::WholeTable;
    Apply apply = Apply::Fill;
    Paint paint;
    std::uint8_t edges = 0;
    std::int32_t width = 0;
};

constexpr Rule fill(TablePart part, Paint paint) { return {part, Apply::Fill, paint, 0, 0}; }
constexpr Rule text(TablePart part, Paint paint) { return {part, Apply::Text, paint, 0, 0}; }
constexpr Rule bold(TablePart part) { return {part, Apply::Bold, {}, 0, 0}; }
constexpr Rule border(TablePart part, std::uint8_t edges, Paint paint, std::int32_t width = kThin) {
    return {part, Apply::Border, paint, edges, width};
}
constexpr Rule background(Paint paint) { return {TablePart::WholeTable, Apply::Background, paint, 0, 0}; }

constexpr Paint kMain{Tone::Main};
constexpr Paint kPair{Tone::Pair};
constexpr Paint kDk1{Tone::Dk1};
constexpr Paint kLt1{Tone::Lt1};
constexpr Paint kTx1{Tone::Tx1};
constexpr Paint kBg1{Tone::Bg1};
constexpr Paint main_tint(std::int32_t amount) { return {Tone::Main, Change::Tint, amount}; }

using P = TablePart;

// Bold header and total rows and edge columns: every family has them.
#define DF_BOLD_EDGES bold(P::FirstRow), bold(P::LastRow), bold(P::FirstCol), bold(P::LastCol)

constexpr Rule kThemed1[] = {
    text(P::WholeTable, kDk1),
    border(P::WholeTable, kAll, kMain),
    fill(P::FirstRow, kMain), text(P::FirstRow, kLt1),
    border(P::FirstRow, kLeft | kRight | kTop, kMain), border(P::FirstRow, kBottom, kLt1),
    border(P::LastRow, kOuter, kMain),
    border(P::FirstCol, kOuter | kInsideH, kMain),
    border(P::LastCol, kOuter | kInsideH, kMain),
    fill(P::Band1H, {Tone::Main, Change::Alpha, 40000}), fill(P::Band1V, {Tone::Main, Change::Alpha, 40000}),
    DF_BOLD_EDGES,
};
// Without an accent the style only sets the text.
constexpr Rule kThemed1Plain[] = {text(P::WholeTable, kTx1), DF_BOLD_EDGES};

constexpr Rule kThemed2[] = {
    background(kMain),
    text(P::WholeTable, kLt1),
    border(P::WholeTable, kOuter, main_tint(50000)),
    text(P::FirstRow, kLt1), border(P::FirstRow, kBottom, kLt1),
    border(P::LastRow, kTop, kLt1),
    border(P::FirstCol, kRight, kLt1),
    border(P::LastCol, kLeft, kLt1),
    fill(P::Band1H, {Tone::Lt1, Change::Alpha, 20000}), fill(P::Band1V, {Tone::Lt1, Change::Alpha, 20000}),
    DF_BOLD_EDGES,
};

constexpr Rule kLight1[] = {
    text(P::WholeTable, kTx1),
    border(P::WholeTable, kTop | kBottom, kMain),
    text(P::FirstRow, kMain), border(P::FirstRow, kBottom, kMain),
    border(P::LastRow, kTop, kMain),
    fill(P::Band1H, {Tone::Main, Change::Alpha, 20000}), fill(P::Band1V, {Tone::Main, Change::Alpha, 20000}),
    DF_BOLD_EDGES,
};

constexpr Rule kLight2[] = {
    text(P::WholeTable, kTx1),
    border(P::WholeTable, kOuter, kMain),
    fill(P::FirstRow, kMain), text(P::FirstRow, kBg1),
    border(P::LastRow, kTop, kMain, kDouble),
    border(P::Band1H, kTop | kBottom, kMain),
    border(P::Band1V, kLeft | kRight, kMain), border(P::Band2V, kLeft | kRight, kMain),
    DF_BOLD_EDGES,
};

constexpr Rule kLight3[] = {
    text(P::WholeTable, kTx1),
    border(P::WholeTable, kAll, kMain),
    text(P::FirstRow, kMain), border(P::FirstRow, kBottom, kMain, kMedium),
    border(P::LastRow, kTop, kMain, kDouble),
    fill(P::Band1H, {Tone::Main, Change::Alpha, 20000}), fill(P::Band1V, {Tone::Main, Change::Alpha, 20000}),
    DF_BOLD_EDGES,
};

constexpr Rule kMedium1[] = {
    text(P::WholeTable, kDk1), fill(P::WholeTable, kLt1),
    border(P::WholeTable, kOuter | kInsideH, kMain),
    fill(P::FirstRow, kMain), text(P::FirstRow, kLt1),
    fill(P::LastRow, kLt1), border(P::LastRow, kTop, kMain, kDouble),
    fill(P::Band1H, main_tint(20000)), fill(P::Band1V, main_tint(20000)),
    DF_BOLD_EDGES,
};

constexpr Rule kMedium2[] = {
    text(P::WholeTable, kDk1), fill(P::WholeTable, main_tint(20000)),
    border(P::WholeTable, kAll, kLt1),
    fill(P::Band1H, main_tint(40000)), fill(P::Band1V, main_tint(40000)),
    fill(P::FirstRow, kMain), text(P::FirstRow, kLt1), border(P::FirstRow, kBottom, kLt1, kThick),
    fill(P::LastRow, kMain), text(P::LastRow, kLt1), border(P::LastRow, kTop, kLt1, kThick),
    fill(P::FirstCol, kMain), text(P::FirstCol, kLt1),
    fill(P::LastCol, kMain), text(P::LastCol, kLt1),
    DF_BOLD_EDGES,
};

constexpr Rule kMedium3[] = {
    text(P::WholeTable, kDk1), fill(P::WholeTable, kLt1),
    border(P::WholeTable, kTop | kBottom, kDk1, kMedium),
    fill(P::Band1H, {Tone::Dk1, Change::Tint, 20000}), fill(P::Band1V, {Tone::Dk1, Change::Tint, 20000}),
    fill(P::FirstRow, kMain), text(P::FirstRow, kLt1), border(P::FirstRow, kBottom, kDk1, kMedium),
    fill(P::LastRow, kLt1), border(P::LastRow, kTop, kDk1, kDouble),
    fill(P::FirstCol, kMain), text(P::FirstCol, kLt1),
    fill(P::LastCol, kMain), text(P::LastCol, kLt1),
    // The total row's corners sit on its light fill, not the columns' colour.
    text(P::SeCell, kDk1), text(P::SwCell, kDk1),
    DF_BOLD_EDGES,
};

constexpr Rule kMedium4[] = {
    text(P::WholeTable, kDk1), fill(P::WholeTable, main_tint(20000)),
    border(P::WholeTable, kAll, kMain),
    fill(P::Band1H, main_tint(40000)), fill(P::Band1V, main_tint(40000)),
    fill(P::FirstRow, main_tint(20000)), text(P::FirstRow, kMain),
    fill(P::LastRow, {Tone::Dk1, Change::Tint, 20000}), border(P::LastRow, kTop, kDk1, kMedium),
    DF_BOLD_EDGES,
};

constexpr Rule kDark1[] = {
    text(P::WholeTable, kLt1), fill(P::WholeTable, {Tone::Main, Change::Deepen, 20000}),
    fill(P::Band1H, {Tone::Main, Change::Deepen, 40000}), fill(P::Band1V, {Tone::Main, Change::Deepen, 40000}),
    fill(P::FirstCol, {Tone::Main, Change::Deepen, 60000}), border(P::FirstCol, kRight, kLt1, kThick),
    fill(P::LastCol, {Tone::Main, Change::Deepen, 60000}), border(P::LastCol, kLeft, kLt1, kThick),
    fill(P::FirstRow, kDk1), text(P::FirstRow, kLt1), border(P::FirstRow, kBottom, kLt1, kThick),
    fill(P::LastRow, kMain), text(P::LastRow, kLt1), border(P::LastRow, kTop, kLt1, kThick),
    DF_BOLD_EDGES,
};
// Without an accent the fills are light greys, so the body text turns dark.
constexpr Rule kDark1Plain[] = {text(P::WholeTable, kDk1)};

constexpr Rule kDark2[] = {
    text(P::WholeTable, kDk1), fill(P::WholeTable, main_tint(20000)),
    fill(P::Band1H, main_tint(40000)), fill(P::Band1V, main_tint(40000)),
    fill(P::FirstRow, kPair), text(P::FirstRow, kLt1),
    fill(P::LastRow, main_tint(20000)), border(P::LastRow, kTop, kDk1, kDouble),
    DF_BOLD_EDGES,
};

#undef DF_BOLD_EDGES

// How the style without an accent differs from the accented ones.
enum class Plain : std::uint8_t {
    Same,     // the same rules, Main being the base colour
    Replace,  // its own rules instead
    Amend,    // its own rules after the accented ones
};

struct Family {
    std::span<const Rule> accented;
    Tone base;  // what Main stands for without an accent
    Plain plain_kind = Plain::Same;
    std::span<const Rule> plain = {};
};

enum FamilyId : std::uint8_t { Themed1, Themed2, Light1, Light2, Light3, Medium1, Medium2, Medium3, Medium4, Dark1, Dark2 };

constexpr std::array<Family, 11> kFamilies{{
    {kThemed1, Tone::Tx1, Plain::Replace, kThemed1Plain},
    {kThemed2, Tone::Tx1},
    {kLight1, Tone::Tx1},
    {kLight2, Tone::Tx1},
    {kLight3, Tone::Tx1},
    {kMedium1, Tone::Dk1},
    {kMedium2, Tone::Dk1},
    {kMedium3, Tone::Dk1},
    {kMedium4, Tone::Dk1},
    {kDark1, Tone::Dk1, Plain::Amend, kDark1Plain},
    {kDark2, Tone::Dk1},
}};

struct Builtin {
    std::string_view id;
    FamilyId family;
    std::uint8_t accent;  // 0 for none, else 1 to 6
};

constexpr Builtin kBuiltins[] = {
    {"{2D5ABB26-0587-4C30-8999-92F81FD0307C}", Themed1, 0}, {"{3C2FFA5D-87B4-456A-9821-1D502468CF0F}", Themed1, 1},
    {"{284E427A-3D55-4303-BF80-6455036E1DE7}", Themed1, 2}, {"{69C7853C-536D-4A76-A0AE-DD22124D55A5}", Themed1, 3},
    {"{775DCB02-9BB8-47FD-8907-85C794F793BA}", Themed1, 4}, {"{35758FB7-9AC5-4552-8A53-C91805E547FA}", Themed1, 5},
    {"{08FB837D-C827-4EFA-A057-4D05807E0F7C}", Themed1, 6},

    {"{5940675A-B579-460E-94D1-54222C63F5DA}", Themed2, 0}, {"{D113A9D2-9D6B-4929-AA2D-F23B5EE8CBE7}", Themed2, 1},
    {"{18603FDC-E32A-4AB5-989C-0864C3EAD2B8}", Themed2, 2}, {"{306799F8-075E-4A3A-A7F6-7FBC6576F1A4}", Themed2, 3},
    {"{E269D01E-BC32-4049-B463-5C60D7B0CCD2}", Themed2, 4}, {"{327F97BB-C833-4FB7-BDE5-3F7075034690}", Themed2, 5},
    {"{638B1855-1B75-4FBE-930C-398BA8C253C6}", Themed2, 6},

    {"{9D7B26C5-4107-4FEC-AEDC-1716B250A1EF}", Light1, 0}, {"{3B4B98B0-60AC-42C2-AFA5-B58CD77FA1E5}", Light1, 1},
    {"{0E3FDE45-AF77-4B5C-9715-49D594BDF05E}", Light1, 2}, {"{C083E6E3-FA7D-4D7B-A595-EF9225AFEA82}", Light1, 3},
    {"{D27102A9-8310-4765-A935-A1911B00CA55}", Light1, 4}, {"{5FD0F851-EC5A-4D38-B0AD-8093EC10F338}", Light1, 5},
    {"{68D230F3-CF80-4859-8CE7-A43EE81993B5}", Light1, 6},

    {"{7E9639D4-E3E2-4D34-9284-5A2195B3D0D7}", Light2, 0}, {"{69012ECD-51FC-41F1-AA8D-1B2483CD663E}", Light2, 1},
    {"{72833802-FEF1-4C79-8D5D-14CF1EAF98D9}", Light2, 2}, {"{F2DE63D5-997A-4646-A377-4702673A728D}", Light2, 3},
    {"{17292A2E-F333-43FB-9621-5CBBE7FDCDCB}", Light2, 4}, {"{5A111915-BE36-4E01-A7E5-04B1672EAD32}", Light2, 5},
    {"{912C8C85-51F0-491E-9774-3900AFEF0FD7}", Light2, 6},

    {"{616DA210-FB5B-4158-B5E0-FEB733F419BA}", Light3, 0}, {"{BC89EF96-8CEA-46FF-86C4-4CE0E7609802}", Light3, 1},
    {"{5DA37D80-6434-44D0-A028-1B22A696006F}", Light3, 2}, {"{8799B23B-EC83-4686-B30A-512413B5E67A}", Light3, 3},
    {"{ED083AE6-46FA-4A59-8FB0-9F97EB10719F}", Light3, 4}, {"{BDBED569-4797-4DF1-A0F4-6AAB3CD982D8}", Light3, 5},
    {"{E8B1032C-EA38-4F05-BA0D-38AFFFC7BED3}", Light3, 6},

    {"{793D81CF-94F2-401A-BA57-92F5A7B2D0C5}", Medium1, 0}, {"{B301B821-A1FF-4177-AEE7-76D212191A09}", Medium1, 1},
    {"{9DCAF9ED-07DC-4A11-8D7F-57B35C25682E}", Medium1, 2}, {"{1FECB4D8-DB02-4DC6-A0A2-4F2EBAE1DC90}", Medium1, 3},
    {"{1E171933-4619-4E11-9A3F-F7608DF75F80}", Medium1, 4}, {"{FABFCF23-3B69-468F-B69F-88F6DE6A72F2}", Medium1, 5},
    {"{10A1B5D5-9B99-4C35-A422-299274C87663}", Medium1, 6},

    {"{073A0DAA-6AF3-43AB-8588-CEC1D06C72B9}", Medium2, 0}, {"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", Medium2, 1},
    {"{21E4AEA4-8DFA-4A89-87EB-49C32662AFE0}", Medium2, 2}, {"{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}", Medium2, 3},
    {"{00A15C55-8517-42AA-B614-E9B94910E393}", Medium2, 4}, {"{7DF18680-E054-41AD-8BC1-D1AEF772440D}", Medium2, 5},
    {"{93296810-A885-4BE3-A3E7-6D5BEEA58F35}", Medium2, 6},

    {"{8EC20E35-A176-4012-BC5E-935CFFF8708E}", Medium3, 0}, {"{6E25E649-3F16-4E02-A733-19D2CDBF48F0}", Medium3, 1},
    {"{85BE263C-DBD7-4A20-BB59-AAB30ACAA65A}", Medium3, 2}, {"{EB344D84-9AFB-497E-A393-DC336BA19D2E}", Medium3, 3},
    {"{EB9631B5-78F2-41C9-869B-9F39066F8104}", Medium3, 4}, {"{74C1A8A3-306A-4EB7-A6B1-4F7E0EB9C5D6}", Medium3, 5},
    {"{2A488322-F2BA-4B5B-9748-0D474271808F}", Medium3, 6},

    {"{D7AC3CCA-C797-4891-BE02-D94E43425B78}", Medium4, 0}, {"{69CF1AB2-1976-4502-BF36-3FF5EA218861}", Medium4, 1},
    {"{8A107856-5554-42FB-B03E-39F5DBC370BA}", Medium4, 2}, {"{0505E3EF-67EA-436B-97B2-0124C06EBD24}", Medium4, 3},
    {"{C4B1156A-380E-4F78-BDF5-A606A8083BF9}", Medium4, 4}, {"{22838BEF-8BB2-4498-84A7-C5851F593DF1}", Medium4, 5},
    {"{16D9F66E-5EB9-4882-86FB-DCBF35E3C3E4}", Medium4, 6},

    {"{E8034E78-7F5D-4C2E-B375-FC64B27BC917}", Dark1, 0}, {"{125E5076-3810-47DD-B79F-674D7AD40C01}", Dark1, 1},
    {"{37CE84F3-28C3-443E-9E96-99CF82512B78}", Dark1, 2}, {"{D03447BB-5D67-496B-8E87-E561075AD55C}", Dark1, 3},
    {"{E929F9F4-4A8F-4326-A1B4-22849713DDAB}", Dark1, 4}, {"{8FD4443E-F989-4FC4-A0C8-D5A2AF1F390B}", Dark1, 5},
    {"{AF606853-7671-496A-8E4F-DF71F8EC918B}", Dark1, 6},

    {"{5202B0CA-FC54-4496-8BCA-5EF66A818D29}", Dark2, 0}, {"{0660B408-B3CF-4A94-85FC-2B1E0A45F4A2}", Dark2, 1},
    {"{91EBBBCC-DAD2-459C-BE2E-F6DE35CF9A28}", Dark2, 3}, {"{46F890A9-2807-4EBB-B81D-B2AA78EC7F39}", Dark2, 5},
};
static_assert(std::size(kBuiltins) == 74);

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_id(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

std::string accent_slot(std::uint8_t accent) { return "accent" + std::to_string(accent); }

std::string tone_slot(Tone tone, const Builtin& builtin, const Family& family) {
    switch (tone) {
    case Tone::Main: return builtin.accent == 0 ? tone_slot(family.base, builtin, family) : accent_slot(builtin.accent);
    // Dark Style 2 pairs accent 1 with 2, 3 with 4 and 5 with 6.
    case Tone::Pair:
        return builtin.accent == 0 ? tone_slot(family.base, builtin, family) : accent_slot(builtin.accent + 1);
    case Tone::Dk1: return "dk1";
    case Tone::Lt1: return "lt1";
    case Tone::Tx1: return "tx1";
    case Tone::Bg1: return "bg1";
    }
    return "dk1";
}

Color paint_color(const Paint& paint, const Builtin& builtin, const Family& family) {
    Color color{tone_slot(paint.tone, builtin, family), {}};
    switch (paint.change) {
    case Change::None: break;
    case Change::Tint: color.modifiers.push_back({ColorModifierKind::Tint, paint.amount}); break;
    case Change::Shade: color.modifiers.push_back({ColorModifierKind::Shade, paint.amount}); break;
    case Change::Alpha: color.modifiers.push_back({ColorModifierKind::Alpha, paint.amount}); break;
    case Change::Deepen: {
        const auto kind = builtin.accent == 0 ? ColorModifierKind::Tint : ColorModifierKind::Shade;
        color.modifiers.push_back({kind, paint.amount});
        break;
    }
    }
    return color;
}

void apply(TableStyle& style, const Rule& rule, const Builtin& builtin, const Family& family) {
    auto& slot = style.parts[static_cast<std::size_t>(rule.part)];
    if (!slot) slot.emplace();
    TableStylePart& part = *slot;
    switch (rule.apply) {
    case Apply::Fill: part.fill = Fill{SolidFill{paint_color(rule.paint, builtin, family)}}; break;
    case Apply::Background: style.background = Fill{SolidFill{paint_color(rule.paint, builtin, family)}}; break;
    case Apply::Text: part.text.color = paint_color(rule.paint, builtin, family); break;
    case Apply::Bold: part.text.bold = true; break;
    case Apply::Border:
        for (std::size_t edge = 0; edge < kTableEdgeCount; ++edge) {
            if ((rule.edges & (1u << edge)) == 0) continue;
            Line line;
            line.width = rule.width;
            line.color = paint_color(rule.paint, builtin, family);
            part.borders[edge] = line;
        }
        break;
    }
}

TableStyle build(const Builtin& builtin) {
    const Family& family = kFamilies[builtin.family];
    const bool plain = builtin.accent == 0;
    TableStyle style;
    if (!plain || family.plain_kind != Plain::Replace) {
        for (const Rule& rule : family.accented) apply(style, rule, builtin, family);
    }
    if (plain && family.plain_kind != Plain::Same) {
        for (const Rule& rule : family.plain) apply(style, rule, builtin, family);
    }
    // Every built-in style sets its text in the theme's body font.
    auto& whole = style.parts[static_cast<std::size_t>(TablePart::WholeTable)];
    if (!whole) whole.emplace();
    whole->text.font = FontRef{"minor", std::nullopt};
    return style;
}

}  // namespace

std::optional<TableStyle> builtin_table_style(std::string_view style_id) {
    for (const Builtin& builtin : kBuiltins) {
        if (same_id(builtin.id, style_id)) return build(builtin);
    }
    return std::nullopt;
}

}  // namespace deckforge
