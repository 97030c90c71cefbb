// The immutable in-memory model of a loaded presentation. It stores what the
// XML says, not what it means after inheritance: a scheme colour stays a
// scheme colour and a placeholder without its own transform has none here.
// Lengths are EMU (i64), angles 60000ths of a degree, DrawingML percentages
// their raw integers (100000 = 100 %). Absent values are std::nullopt,
// distinct from zero and from empty text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ppt-core/geometry.hpp"

namespace deckforge {

// An optional value kept on the heap: for large records that are usually
// absent, so that their holders stay small. Copies are deep; comparison is by
// value.
template <class T>
class Boxed {
public:
    Boxed() = default;
    Boxed(std::nullopt_t) {}
    Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
    Boxed(const std::optional<T>& value) : value_(value ? std::make_unique<T>(*value) : nullptr) {}
    Boxed(const Boxed& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    Boxed& operator=(T value) {
        value_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_.get(); }
    void reset() { value_.reset(); }

    friend bool operator==(const Boxed& a, const Boxed& b) {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || *a.value_ == *b.value_;
    }
    friend bool operator==(const Boxed& a, std::nullopt_t) { return !a.has_value(); }

private:
    std::unique_ptr<T> value_;
};

// Ordered by the byte order of the names.
using MediaMap = std::map<std::string, std::string, std::less<>>;

struct Rect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Transform {
    std::optional<Rect> frame;
    std::optional<Rect> child_frame;
    std::int32_t rotation = 0;
    bool flip_h = false;
    bool flip_v = false;
    friend bool operator==(const Transform&, const Transform&) = default;
};

struct Placeholder {
    std::optional<std::string> ph_type;
    std::optional<std::uint32_t> idx;
    friend bool operator==(const Placeholder&, const Placeholder&) = default;
};

struct AdjustValue {
    std::string name;
    std::string formula;
    friend bool operator==(const AdjustValue&, const AdjustValue&) = default;
};

struct Geometry {
    std::optional<std::string> preset;
    std::vector<AdjustValue> adjust;
    // a:custGeom, compiled when the part is read; shared by the copies that
    // resolution makes.
    std::shared_ptr<const geometry::CustomGeometry> custom;
    friend bool operator==(const Geometry& a, const Geometry& b) {
        const bool same_custom = a.custom == b.custom || (a.custom && b.custom && *a.custom == *b.custom);
        return a.preset == b.preset && a.adjust == b.adjust && same_custom;
    }
};

enum class ColorModifierKind : std::uint8_t { LumMod, LumOff, Tint, Shade, Alpha, SatMod };

struct ColorModifier {
    ColorModifierKind kind;
    std::int32_t value;
    friend bool operator==(const ColorModifier&, const ColorModifier&) = default;
};

struct RgbColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

struct Color {
    // Either three bytes or a scheme slot name such as "accent1".
    std::variant<RgbColor, std::string> value;
    std::vector<ColorModifier> modifiers;
    friend bool operator==(const Color&, const Color&) = default;
};

struct SolidFill {
    Color color;
    friend bool operator==(const SolidFill&, const SolidFill&) = default;
};
struct NoFill {
    friend bool operator==(const NoFill&, const NoFill&) = default;
};
struct GradientStop {
    std::int32_t position = 0;  // pos as written, 0..100000 along the colour band
    Color color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};
// Edge offsets of a rectangle inside a box, 1/1000 percent of the box's size,
// positive inward (fillToRect, tileRect).
struct RelativeRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const RelativeRect&, const RelativeRect&) = default;
};
// lin: the colour band runs along `angle` (60000ths of a degree, clockwise
// from the x axis); `scaled` applies the angle before the box's stretch.
struct LinearShade {
    std::int32_t angle = 0;
    bool scaled = false;
    friend bool operator==(const LinearShade&, const LinearShade&) = default;
};
enum class ShadePath : std::uint8_t { Circle, Rect, Shape };
// path: the band runs from the focus rectangle (fillToRect) out to the box.
struct PathShade {
    ShadePath path = ShadePath::Circle;
    std::optional<RelativeRect> fill_to_rect;
    friend bool operator==(const PathShade&, const PathShade&) = default;
};
enum class TileFlip : std::uint8_t { None, X, Y, XY };
struct GradientFill {
    std::vector<GradientStop> stops;  // document order; stops without a colour we read are left out
    std::optional<std::variant<LinearShade, PathShade>> shade;  // absent: linear at 0 degrees
    std::optional<RelativeRect> tile_rect;
    std::optional<bool> rot_with_shape;
    TileFlip flip = TileFlip::None;
    bool stops_truncated = false;  // the list held more stops than were kept
    friend bool operator==(const GradientFill&, const GradientFill&) = default;
};
// a:grayscl, a:biLevel and a:duotone on a blip: the picture drawn in grey,
// in black and white about a luminance threshold, or with its luminance
// mapped from a dark colour to a light one.
struct BlipTone {
    bool grayscale = false;
    std::optional<std::int32_t> bi_level = std::nullopt;  // thresh, 1000ths of a percent
    std::optional<std::array<Color, 2>> duotone = std::nullopt;  // dark, then light
    // A duotone other than two colours we read: the picture keeps its colours.
    bool duotone_unread = false;
    friend bool operator==(const BlipTone&, const BlipTone&) = default;
};

// A corner, the middle of an edge or the centre of a box (ST_RectAlignment).
enum class RectAlign : std::uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct BlipFill {
    std::string rel_id;
    // Resolved where the part's relationships are at hand.
    std::optional<std::string> media_name;
    bool tile = false;  // a:tile: repeated instead of stretched
    // a:tile's offsets (EMU) and scales (1000ths of a percent).
    std::int64_t tile_tx = 0;
    std::int64_t tile_ty = 0;
    std::int32_t tile_sx = 100000;
    std::int32_t tile_sy = 100000;
    RectAlign tile_align = RectAlign::TopLeft;  // the corner the first tile sits in
    TileFlip tile_flip = TileFlip::None;         // every other column and/or row mirrored
    std::optional<bool> rot_with_shape = std::nullopt;
    std::optional<std::array<std::int32_t, 4>> crop = std::nullopt;       // srcRect l, t, r, b
    std::optional<std::array<std::int32_t, 4>> fill_rect = std::nullopt;  // stretch fillRect l, t, r, b
    std::optional<std::int32_t> alpha_mod_fix = std::nullopt;             // 1000ths of a percent
    BlipTone tone = {};
    friend bool operator==(const BlipFill&, const BlipFill&) = default;
};
// grpFill: the fill of the nearest enclosing group.
struct GroupFill {
    friend bool operator==(const GroupFill&, const GroupFill&) = default;
};
// pattFill: an 8 x 8 preset cell in two colours.
struct PatternFill {
    std::string preset;  // prst as written, e.g. "pct5"; empty when absent
    std::optional<Color> foreground;
    std::optional<Color> background;
    friend bool operator==(const PatternFill&, const PatternFill&) = default;
};
using Fill = std::variant<SolidFill, NoFill, GradientFill, BlipFill, PatternFill, GroupFill>;

// A line's head or tail as written: type none, triangle, stealth, diamond,
// oval or arrow; width and length sm, med or lg.
struct LineEnd {
    std::string type;
    std::optional<std::string> width;
    std::optional<std::string> length;
    friend bool operator==(const LineEnd&, const LineEnd&) = default;
};

struct Line {
    std::optional<std::int64_t> width;
    std::optional<std::string> dash;
    std::optional<Color> color;
    // <a:noFill/>: explicitly no line, whatever a style reference says.
    bool no_fill = false;
    std::optional<std::string> cap;       // rnd, sq, flat
    std::optional<std::string> compound;  // sng, dbl, thickThin, thinThick, tri
    std::optional<std::string> join;      // round, bevel, miter
    // a:custDash: (dash, space) pairs in 1000ths of a percent of the width.
    std::vector<std::pair<std::int32_t, std::int32_t>> custom_dash;
    std::optional<LineEnd> head;
    std::optional<LineEnd> tail;
    // a:gradFill: the line painted with a gradient rather than `color`.
    std::optional<GradientFill> gradient;
    friend bool operator==(const Line&, const Line&) = default;
};

// a:outerShdw: a copy of the shape behind it, moved `distance` EMU towards
// `direction` (60000ths of a degree, clockwise from the x axis) and blurred
// over `blur` EMU.
struct OuterShadow {
    std::int64_t blur = 0;
    std::int64_t distance = 0;
    std::int32_t direction = 0;
    Color color{RgbColor{0, 0, 0}, {}};
    friend bool operator==(const OuterShadow&, const OuterShadow&) = default;
};

// a:effectLst; of its effects only the outer shadow is drawn.
struct EffectList {
    std::optional<OuterShadow> outer_shadow;
    friend bool operator==(const EffectList&, const EffectList&) = default;
};

struct StyleRef {
    std::uint32_t idx = 0;
    std::optional<Color> color;
    friend bool operator==(const StyleRef&, const StyleRef&) = default;
};

struct FontRef {
    std::string idx;
    std::optional<Color> color;
    friend bool operator==(const FontRef&, const FontRef&) = default;
};

struct StyleRefs {
    std::optional<StyleRef> line;
    std::optional<StyleRef> fill;
    std::optional<StyleRef> effect;
    std::optional<FontRef> font;
    friend bool operator==(const StyleRefs&, const StyleRefs&) = default;
};

struct PercentSpacing {
    std::int64_t value;
    friend bool operator==(const PercentSpacing&, const PercentSpacing&) = default;
};
struct PointSpacing {
    float value;
    friend bool operator==(const PointSpacing&, const PointSpacing&) = default;
};
using Spacing = std::variant<PercentSpacing, PointSpacing>;

struct BulletUnset {
    friend bool operator==(const BulletUnset&, const BulletUnset&) = default;
};
struct NoBullet {
    friend bool operator==(const NoBullet&, const NoBullet&) = default;
};
struct CharBullet {
    std::string character;
    friend bool operator==(const CharBullet&, const CharBullet&) = default;
};
struct AutoNumberBullet {
    std::optional<std::string> scheme;
    std::optional<std::int64_t> start;
    friend bool operator==(const AutoNumberBullet&, const AutoNumberBullet&) = default;
};
using Bullet = std::variant<BulletUnset, NoBullet, CharBullet, AutoNumberBullet>;

// The "follow the text" choice of buClrTx, buSzTx, buFontTx and uFillTx:
// set explicitly, it overrides an inherited colour, size or font.
struct FollowText {
    friend bool operator==(const FollowText&, const FollowText&) = default;
};
// buClr or buClrTx; uFill or uFillTx.
using FollowingColor = std::variant<FollowText, Color>;
struct BulletSizePercent {
    std::int64_t value;  // buSzPct, of the text size, 100000 = 100 %
    friend bool operator==(const BulletSizePercent&, const BulletSizePercent&) = default;
};
struct BulletSizePoints {
    std::int64_t value;  // buSzPts, hundredths of a point
    friend bool operator==(const BulletSizePoints&, const BulletSizePoints&) = default;
};
using BulletSize = std::variant<FollowText, BulletSizePercent, BulletSizePoints>;
// buFontTx, or the typeface of buFont.
using BulletFont = std::variant<FollowText, std::string>;

struct TabStop {
    std::int64_t position = 0;         // EMU from the left of the text area
    std::optional<std::string> align;  // "l", "ctr", "r", "dec" as written
    friend bool operator==(const TabStop&, const TabStop&) = default;
};
// tabLst: a later list replaces an inherited one whole.
struct TabStops {
    std::vector<TabStop> stops;  // in document order
    bool truncated = false;      // the file listed more than the parser keeps
    friend bool operator==(const TabStops&, const TabStops&) = default;
};

struct RunProperties {
    std::optional<float> size_pt;
    std::optional<bool> bold;
    std::optional<bool> italic;
    // Whether "u" and "strike" draw a line at all; the values as written
    // (which line) are kept beside them.
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<std::string> underline_style;  // "u": "sng", "dbl", "wavy", ...
    std::optional<std::string> strike_style;     // "strike": "sngStrike", "dblStrike", ...
    std::optional<std::string> caps;             // "cap": "all", "small", "none"
    std::optional<std::int32_t> baseline;        // 1/1000 percent of the size; positive raises
    std::optional<std::int32_t> spacing;         // "spc", hundredths of a point between letters
    std::optional<std::string> latin;
    std::optional<std::string> ea;
    std::optional<std::string> cs;
    std::optional<Color> color;
    std::optional<FollowingColor> underline_color;
    std::optional<Color> highlight;
    // A gradient text fill; `color` then holds its first stop, which is
    // what a plain colour is read as elsewhere. A level with a solid fill
    // clears the gradient it inherits.
    std::optional<GradientFill> gradient;
    std::optional<EffectList> effects;
    // The relationship id of hlinkClick; empty for an action without a
    // target. A link belongs to its run: list styles do not pass it on.
    std::optional<std::string> hyperlink;
    friend bool operator==(const RunProperties&, const RunProperties&) = default;
};

struct ParagraphProperties {
    std::optional<std::string> align;
    std::optional<bool> rtl;  // written right to left
    std::optional<std::int64_t> margin_left;
    std::optional<std::int64_t> margin_right;
    std::optional<std::int64_t> indent;
    std::optional<std::int64_t> default_tab_size;  // defTabSz, EMU
    std::optional<Spacing> line_spacing;
    std::optional<Spacing> space_before;
    std::optional<Spacing> space_after;
    Bullet bullet;
    std::optional<BulletFont> bullet_font;
    std::optional<BulletSize> bullet_size;
    std::optional<FollowingColor> bullet_color;
    std::optional<TabStops> tab_stops;
    RunProperties default_run;
    friend bool operator==(const ParagraphProperties&, const ParagraphProperties&) = default;
};

enum class RunKind : std::uint8_t { Text, Break, Field };

struct Run {
    std::string text;
    RunKind kind = RunKind::Text;
    std::optional<std::string> field_type;
    // Absent when the run has no rPr; on the heap for the same reason as
    // the paragraph's properties.
    Boxed<RunProperties> properties;
    friend bool operator==(const Run&, const Run&) = default;
};

struct Paragraph {
    std::uint8_t level = 0;
    std::optional<std::string> align;
    // Absent when the paragraph has no pPr. Held on the heap: most
    // paragraphs have none, and the record is large.
    Boxed<ParagraphProperties> properties;
    std::vector<Run> runs;
    // endParaRPr: the style of the paragraph mark, which sizes a line that
    // holds no text.
    Boxed<RunProperties> end_properties;
    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

struct ListStyle {
    std::optional<ParagraphProperties> default_level;
    // Levels 1 to 9 at indices 0 to 8.
    std::array<std::optional<ParagraphProperties>, 9> levels;

    bool all_levels_absent() const {
        for (const auto& level : levels) {
            if (level) return false;
        }
        return true;
    }
    friend bool operator==(const ListStyle&, const ListStyle&) = default;
};

struct TextStyles {
    ListStyle title;
    ListStyle body;
    ListStyle other;
    friend bool operator==(const TextStyles&, const TextStyles&) = default;
};

struct AutofitUnset {
    friend bool operator==(const AutofitUnset&, const AutofitUnset&) = default;
};
struct NormAutofit {
    std::optional<std::int64_t> font_scale;
    std::optional<std::int64_t> line_spacing_reduction;
    friend bool operator==(const NormAutofit&, const NormAutofit&) = default;
};
struct NoAutofit {
    friend bool operator==(const NoAutofit&, const NoAutofit&) = default;
};
struct ShapeAutofit {
    friend bool operator==(const ShapeAutofit&, const ShapeAutofit&) = default;
};
using Autofit = std::variant<AutofitUnset, NormAutofit, NoAutofit, ShapeAutofit>;

struct BodyProperties {
    std::optional<std::string> anchor;
    std::optional<bool> anchor_ctr;
    std::optional<std::int64_t> inset_left;
    std::optional<std::int64_t> inset_top;
    std::optional<std::int64_t> inset_right;
    std::optional<std::int64_t> inset_bottom;
    std::optional<bool> wrap;
    std::optional<std::string> vert;
    std::optional<std::int32_t> rotation;        // "rot", 60000ths of a degree
    std::optional<std::int32_t> columns;         // "numCol"
    std::optional<std::int64_t> column_spacing;  // "spcCol", EMU
    Autofit autofit;
    friend bool operator==(const BodyProperties&, const BodyProperties&) = default;
};

struct TextBody {
    BodyProperties body_properties;
    Boxed<ListStyle> list_style;
    std::vector<Paragraph> paragraphs;
    friend bool operator==(const TextBody&, const TextBody&) = default;
};

struct TableCell {
    std::vector<Paragraph> paragraphs;
    std::int32_t col_span = 1;
    std::int32_t row_span = 1;
    bool merged = false;
    // solidFill, gradFill, blipFill or noFill of tcPr; absent leaves the
    // table style's.
    std::optional<Fill> fill;
    std::optional<std::int64_t> margin_left;
    std::optional<std::int64_t> margin_right;
    std::optional<std::int64_t> margin_top;
    std::optional<std::int64_t> margin_bottom;
    std::optional<std::string> anchor;
    Boxed<Line> border_left;
    Boxed<Line> border_right;
    Boxed<Line> border_top;
    Boxed<Line> border_bottom;
    Boxed<Line> border_tl_br;  // lnTlToBr: the diagonal from the top-left corner
    Boxed<Line> border_bl_tr;  // lnBlToTr: the diagonal from the bottom-left corner
    friend bool operator==(const TableCell&, const TableCell&) = default;
};

struct TableRow {
    std::optional<std::int64_t> height;
    std::vector<TableCell> cells;
    friend bool operator==(const TableRow&, const TableRow&) = default;
};

struct Table {
    std::vector<std::int64_t> col_widths;
    std::vector<TableRow> rows;
    std::optional<std::string> style_id;
    // The tblPr flags that switch on parts of the table style.
    bool first_row = false;
    bool last_row = false;
    bool first_col = false;
    bool last_col = false;
    bool band_row = false;
    bool band_col = false;
    friend bool operator==(const Table&, const Table&) = default;
};

// The sides a table style part draws, in tcBdr order: the outer edges of the
// cells the part covers, the lines between them, and the two diagonals.
enum class TableEdge : std::uint8_t { Left, Right, Top, Bottom, InsideH, InsideV, TopLeftToBottomRight, BottomLeftToTopRight };
inline constexpr std::size_t kTableEdgeCount = 8;

// The parts of a table style, lowest precedence first within each group.
enum class TablePart : std::uint8_t {
    WholeTable,
    Band1H,
    Band2H,
    Band1V,
    Band2V,
    FirstCol,
    LastCol,
    FirstRow,
    LastRow,
    NeCell,
    NwCell,
    SeCell,
    SwCell,
};
inline constexpr std::size_t kTablePartCount = 13;

// A style's line (ln) or a reference to the theme's line styles (lnRef).
using TableStyleLine = std::variant<Line, StyleRef>;
// A style's fill (solidFill, gradFill, noFill) or a reference to the
// theme's fill styles (fillRef).
using TableStyleFill = std::variant<Fill, StyleRef>;

// Typefaces by script: Latin, East Asian and complex.
struct ThemeFonts {
    std::optional<std::string> latin;
    std::optional<std::string> ea;
    std::optional<std::string> cs;
    friend bool operator==(const ThemeFonts&, const ThemeFonts&) = default;
};

// tcTxStyle.
struct TableStyleText {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<Color> color;
    std::optional<FontRef> font;  // fontRef: a typeface and a colour to fall back on
    std::optional<ThemeFonts> typefaces;  // a:font, which stands instead of a fontRef
    friend bool operator==(const TableStyleText&, const TableStyleText&) = default;
};

struct TableStylePart {
    TableStyleText text;
    std::array<std::optional<TableStyleLine>, kTableEdgeCount> borders;
    std::optional<TableStyleFill> fill;
    friend bool operator==(const TableStylePart&, const TableStylePart&) = default;
};

struct TableStyle {
    std::string name;
    std::optional<TableStyleFill> background;  // tblBg: behind every cell
    std::array<std::optional<TableStylePart>, kTablePartCount> parts;
    friend bool operator==(const TableStyle&, const TableStyle&) = default;
};

// The styles of ppt/tableStyles.xml by their styleId.
using TableStyles = std::map<std::string, TableStyle, std::less<>>;

// The twelve mapping names of a colour map, each naming a scheme slot.
struct ColorMap {
    std::string bg1 = "lt1";
    std::string tx1 = "dk1";
    std::string bg2 = "lt2";
    std::string tx2 = "dk2";
    std::string accent1 = "accent1";
    std::string accent2 = "accent2";
    std::string accent3 = "accent3";
    std::string accent4 = "accent4";
    std::string accent5 = "accent5";
    std::string accent6 = "accent6";
    std::string hlink = "hlink";
    std::string fol_hlink = "folHlink";
    friend bool operator==(const ColorMap&, const ColorMap&) = default;
};

struct BackgroundNotSet {
    friend bool operator==(const BackgroundNotSet&, const BackgroundNotSet&) = default;
};
struct NoBackground {
    friend bool operator==(const NoBackground&, const NoBackground&) = default;
};
struct FillBackground {
    Fill fill;
    friend bool operator==(const FillBackground&, const FillBackground&) = default;
};
// bgPr's blipFill, its media named through the part's relationships (no
// media_name when they name none).
struct PictureBackground {
    BlipFill fill;
    friend bool operator==(const PictureBackground&, const PictureBackground&) = default;
};
struct ReferenceBackground {
    std::uint32_t idx = 0;
    std::optional<Color> color;
    friend bool operator==(const ReferenceBackground&, const ReferenceBackground&) = default;
};
using Background =
    std::variant<BackgroundNotSet, NoBackground, FillBackground, PictureBackground, ReferenceBackground>;

struct Theme {
    // dk1, lt1, dk2, lt2, accent1 to accent6, hlink, folHlink.
    std::array<RgbColor, 12> color_scheme{RgbColor{0, 0, 0},       RgbColor{255, 255, 255}, RgbColor{0, 0, 0},
                                          RgbColor{255, 255, 255}, RgbColor{},              RgbColor{},
                                          RgbColor{},              RgbColor{},              RgbColor{},
                                          RgbColor{},              RgbColor{},              RgbColor{}};
    ThemeFonts major_font;
    ThemeFonts minor_font;
    // fillStyleLst; an entry we cannot read is absent and keeps its position.
    std::vector<std::optional<Fill>> fill_styles;
    std::vector<Line> line_styles;
    // bgFillStyleLst, referenced by a background's bgRef idx 1001 and up;
    // an entry we cannot read is absent and keeps its position.
    std::vector<std::optional<Fill>> background_fills;
    // effectStyleLst, referenced by a shape style's effectRef idx 1 and up.
    std::vector<EffectList> effect_styles;
    friend bool operator==(const Theme&, const Theme&) = default;
};

struct Shape;

struct TextShape {
    std::optional<Transform> transform;
    std::optional<Placeholder> placeholder;
    TextBody text_body;
    // p:style of a shape that paints nothing itself: a placeholder may still
    // be painted through its references.
    std::optional<StyleRefs> style_refs = std::nullopt;
};

struct AutoShape {
    std::optional<Transform> transform;
    std::optional<Placeholder> placeholder;
    Geometry geometry;
    std::optional<Fill> fill;
    std::optional<Line> line;
    std::optional<StyleRefs> style_refs;
    std::optional<TextBody> text_body;
    // spPr's a:effectLst; an empty list takes the style's effects away.
    std::optional<EffectList> effects = std::nullopt;
    // Where a diagram drawing's shape sets its text (dsp:txXfrm), in the
    // shape's own coordinates; absent: the geometry's text rectangle.
    std::optional<Transform> text_transform = std::nullopt;
};

struct ConnectorShape {
    std::optional<Transform> transform;
    Geometry geometry;
    std::optional<Fill> fill;
    std::optional<Line> line;
    std::optional<StyleRefs> style_refs;
};

struct PictureShape {
    std::optional<Transform> transform;
    std::optional<Placeholder> placeholder;
    std::string rel_id;
    std::optional<std::string> media_name;
    std::uint64_t image_bytes_len = 0;
    std::optional<std::array<std::int32_t, 4>> crop;
    std::optional<std::array<std::int32_t, 4>> fill_rect;
    // alphaModFix amt of the blip, 1/1000 percent: the picture's opacity.
    std::optional<std::int32_t> alpha_mod_fix;
    // "descr" of cNvPr: the picture's alternative text.
    std::optional<std::string> description = std::nullopt;
    BlipTone tone = {};
    // The outline the picture is cut to (a rectangle when none is given)
    // and its line.
    Geometry geometry = {};
    std::optional<Line> line = std::nullopt;
    std::optional<StyleRefs> style_refs = std::nullopt;
    std::optional<EffectList> effects = std::nullopt;
};

struct GroupShape {
    std::optional<Transform> transform;
    std::vector<Shape> children;
    // What children with grpFill are filled with.
    std::optional<Fill> fill = std::nullopt;
};

struct TableShape {
    std::optional<Transform> transform;
    Table table;
};

struct GraphicFrameShape {
    std::optional<Transform> transform;
    std::optional<std::string> uri;
    // Part names (ppt/charts/chart1.xml) of a chart, or of a SmartArt
    // diagram's data, resolved through the slide's relationships.
    std::optional<std::string> chart_part;
    std::optional<std::string> diagram_part;
    // The part with the diagram already laid out as shapes
    // (ppt/diagrams/drawingN.xml), named by the data part.
    std::optional<std::string> diagram_drawing_part = std::nullopt;
    // What an embedded OLE object shows: its preview picture.
    std::optional<PictureShape> ole_preview = std::nullopt;
};

struct Shape {
    std::variant<TextShape, AutoShape, ConnectorShape, PictureShape, GroupShape, TableShape, GraphicFrameShape>
        value;
    // "hidden" of cNvPr: kept in the model and its text, never drawn.
    bool hidden = false;
};

// The result of parsing one slide, layout or master part.
struct ParsedPart {
    // "show" of a slide's root: false hides the slide.
    bool hidden = false;
    // "showMasterSp" of a slide or layout root.
    std::optional<bool> show_master_shapes;
    std::vector<Shape> shapes;
    std::optional<ColorMap> color_map;
    std::optional<ColorMap> color_map_override;
    Background background;
    std::optional<TextStyles> text_styles;
};

struct SlideRecord {
    std::vector<Shape> shapes;
    bool hidden = false;  // show="0"
    // showMasterSp: false hides the layout's and the master's artwork.
    std::optional<bool> show_master_shapes;
    std::optional<ColorMap> color_map_override;
    Background background;
    std::optional<std::string> layout_name;
    std::optional<std::string> master_name;
    std::optional<std::string> notes;
    // The notes came from the notes' body placeholders, not from other shapes.
    bool notes_from_body = false;
};

struct LayoutRecord {
    std::vector<Shape> shapes;
    // showMasterSp: false hides the master's artwork.
    std::optional<bool> show_master_shapes;
    std::optional<ColorMap> color_map_override;
    Background background;
    std::optional<std::string> master_name;
};

struct MasterRecord {
    std::vector<Shape> shapes;
    std::optional<ColorMap> color_map;
    Background background;
    std::optional<TextStyles> text_styles;
    std::optional<std::string> theme_name;
};

class GraphicParts;

struct SlideSize {
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    friend bool operator==(const SlideSize&, const SlideSize&) = default;
};

// The slides in presentation order. A slide part listed several times is
// parsed once and shared by every position that lists it.
class SlideList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SlideRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const SlideRecord*;
        using reference = const SlideRecord&;

        const_iterator() = default;
        explicit const_iterator(std::vector<std::shared_ptr<const SlideRecord>>::const_iterator at) : at_(at) {}
        const SlideRecord& operator*() const { return **at_; }
        const SlideRecord* operator->() const { return at_->get(); }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        std::vector<std::shared_ptr<const SlideRecord>>::const_iterator at_;
    };

    SlideList() = default;
    // Each record in a position of its own (tests and hand-built models).
    SlideList(std::initializer_list<SlideRecord> records) : SlideList(std::vector<SlideRecord>(records)) {}
    SlideList(std::vector<SlideRecord> records) {  // NOLINT: implicit on purpose
        items_.reserve(records.size());
        for (auto& record : records) push_back(std::move(record));
    }

    void push_back(SlideRecord record) { items_.push_back(std::make_shared<const SlideRecord>(std::move(record))); }
    void push_back(std::shared_ptr<const SlideRecord> shared) { items_.push_back(std::move(shared)); }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const SlideRecord& operator[](std::size_t index) const { return *items_[index]; }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

private:
    std::vector<std::shared_ptr<const SlideRecord>> items_;
};

// The layouts, masters and themes the slides name, as read from the
// package, each with the part it names in turn (a layout's master, a
// master's theme). Parsed only when a slide is first drawn.
struct RenderSources {
    struct Part {
        std::string xml;
        // The part's relationships, which its pictures resolve through.
        std::optional<std::string> rels;
        std::optional<std::string> parent;
    };
    std::map<std::string, Part, std::less<>> layouts;
    std::map<std::string, Part, std::less<>> masters;
    std::map<std::string, Part, std::less<>> themes;
    std::optional<std::string> table_styles;  // the tableStyles part
};

struct PresentationModel {
    SlideList slides;
    SlideSize slide_size;
    MediaMap media;
    RenderSources render_sources;
    std::optional<ListStyle> default_text_style;
    std::shared_ptr<const GraphicParts> graphic_parts;
};

// After loading, the model is held as separately shared pieces so that
// a slide handle keeps only what it needs alive.
struct SlideData {
    SlideList slides;
    SlideSize slide_size;
};

struct RenderContext {
    std::map<std::string, LayoutRecord, std::less<>> layouts;
    std::map<std::string, MasterRecord, std::less<>> masters;
    std::map<std::string, Theme, std::less<>> themes;
    std::optional<ListStyle> default_text_style;
    TableStyles table_styles;
    // Charts and diagram drawings that graphic frames show; null in a
    // context built by hand.
    std::shared_ptr<const GraphicParts> graphics;
};

// The render context of a presentation, parsed from its sources on the
// first get(), once, whichever thread asks first. Each part is parsed once
// and gives what parsing it at open gave.
class LazyRenderContext {
public:
    LazyRenderContext(RenderSources sources, std::optional<ListStyle> default_text_style,
                      std::shared_ptr<const GraphicParts> graphics = nullptr);
    LazyRenderContext(const LazyRenderContext&) = delete;
    LazyRenderContext& operator=(const LazyRenderContext&) = delete;

    const RenderContext& get() const;

private:
    mutable std::once_flag parsed_;
    mutable RenderSources sources_;  // released once parsed
    mutable RenderContext context_;
};

struct SharedPresentation {
    std::shared_ptr<const SlideData> slide_data;
    std::shared_ptr<const MediaMap> media;
    std::shared_ptr<const LazyRenderContext> render_context;
    // Charts and diagrams, for the rich text exports.
    std::shared_ptr<const GraphicParts> graphic_parts;
};

// A paragraph's text: its runs' texts concatenated (a break is "\n").
std::string paragraph_text(const Paragraph& paragraph);
// Paragraph texts joined with "\n": the text of a text body or table cell.
std::string paragraphs_text(const std::vector<Paragraph>& paragraphs);

// Splits a loaded model into its shared pieces without copying.
SharedPresentation share_model(PresentationModel&& model);

}  // namespace deckforge
