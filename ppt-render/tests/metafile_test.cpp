#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "metafile/canvas.hpp"
#include "metafile/device_context.hpp"
#include "metafile/metafile.hpp"
#include "render_fixture.hpp"
#include "picture_fill.hpp"
#include "shape_renderers.hpp"

namespace deckforge::render {
namespace {

using metafile::Box;
using metafile::Point;
using testing::frame_pt;

// ---- A tiny record writer: EMF and WMF files built record by record. ----

struct Bytes {
    std::string data;
    Bytes& u8(std::uint8_t v) {
        data.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Bytes& f32(float v) { return u32(std::bit_cast<std::uint32_t>(v)); }
    Bytes& raw(const std::string& bytes) {
        data += bytes;
        return *this;
    }
    Bytes& rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { return i32(l).i32(t).i32(r).i32(b); }
    Bytes& utf16(const std::u16string& text) {
        for (const char16_t c : text) u16(c);
        return *this;
    }
};

// EMF record types used below.
enum : std::uint32_t {
    EmrPolyBezier = 2, EmrPolygon = 3, EmrPolyline = 4, EmrSetWindowExtEx = 9, EmrSetWindowOrgEx = 10,
    EmrSetViewportExtEx = 11, EmrSetMapMode = 17, EmrSetBkMode = 18, EmrSetPolyFillMode = 19, EmrSetTextAlign = 22,
    EmrSetTextColor = 24, EmrMoveToEx = 27, EmrExcludeClipRect = 29, EmrIntersectClipRect = 30, EmrSaveDc = 33,
    EmrRestoreDc = 34, EmrSetWorldTransform = 35, EmrModifyWorldTransform = 36, EmrSelectObject = 37,
    EmrCreatePen = 38, EmrCreateBrushIndirect = 39, EmrEllipse = 42, EmrRectangle = 43, EmrLineTo = 54,
    EmrBeginPath = 59, EmrEndPath = 60, EmrCloseFigure = 61, EmrFillPath = 62, EmrStrokeAndFillPath = 63,
    EmrStrokePath = 64, EmrSelectClipPath = 67, EmrComment = 70, EmrStretchDiBits = 81,
    EmrExtCreateFontIndirectW = 82, EmrExtTextOutW = 84, EmrPolygon16 = 86, EmrPolyBezierTo16 = 88,
};
constexpr std::uint32_t stock = 0x80000000;
constexpr std::uint32_t null_brush = stock | 5, null_pen = stock | 8;

std::string emr(std::uint32_t type, const Bytes& payload) {
    Bytes record;
    const std::size_t padded = (payload.data.size() + 3) / 4 * 4;
    record.u32(type).u32(static_cast<std::uint32_t>(8 + padded)).raw(payload.data);
    record.data.resize(8 + padded, '\0');
    return record.data;
}

// A picture on a reference device of one pixel per millimetre, so that the
// frame (hundredths of a millimetre) is a hundred times its pixels.
class Emf {
public:
    explicit Emf(Box frame = {0, 0, 100, 50}) : frame_(frame), bounds_{frame.left, frame.top, frame.right - 1, frame.bottom - 1} {}
    Emf& bounds(Box b) {
        bounds_ = b;
        return *this;
    }
    Emf& frame_hundredths(Box f) {
        frame_ = {f.left / 100, f.top / 100, f.right / 100, f.bottom / 100};
        return *this;
    }
    Emf& add(std::uint32_t type, const Bytes& payload = {}) {
        records_ += emr(type, payload);
        ++count_;
        return *this;
    }
    Emf& raw(const std::string& bytes) {
        records_ += bytes;
        return *this;
    }
    std::string bytes(bool with_eof = true) const {
        const std::string eof = with_eof ? emr(14, Bytes{}.u32(0).u32(16).u32(20)) : "";
        Bytes header;
        header.rect(i(bounds_.left), i(bounds_.top), i(bounds_.right), i(bounds_.bottom))
            .rect(i(frame_.left * 100), i(frame_.top * 100), i(frame_.right * 100), i(frame_.bottom * 100))
            .u32(0x464D4520)
            .u32(0x10000)
            .u32(static_cast<std::uint32_t>(88 + records_.size() + eof.size()))
            .u32(count_ + 2)
            .u16(16)
            .u16(0)
            .u32(0)
            .u32(0)
            .u32(0)
            .i32(100)
            .i32(100)
            .i32(100)
            .i32(100);
        return emr(1, header) + records_ + eof;
    }

private:
    static std::int32_t i(double v) { return static_cast<std::int32_t>(v); }
    Box frame_;
    Box bounds_;
    std::string records_;
    std::uint32_t count_ = 0;
};

// EMF payloads.
Bytes point(std::int32_t x, std::int32_t y) { return Bytes{}.i32(x).i32(y); }
Bytes box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { return Bytes{}.rect(l, t, r, b); }
Bytes one(std::uint32_t value) { return Bytes{}.u32(value); }
Bytes pen(std::uint32_t index, std::uint32_t style, std::int32_t width, std::uint32_t colour) {
    return Bytes{}.u32(index).u32(style).i32(width).i32(0).u32(colour);
}
Bytes brush(std::uint32_t index, std::uint32_t style, std::uint32_t colour) {
    return Bytes{}.u32(index).u32(style).u32(colour).u32(0);
}
Bytes points16(std::initializer_list<std::pair<std::int16_t, std::int16_t>> points) {
    Bytes out;
    out.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(points.size()));
    for (const auto& [x, y] : points) out.i16(x).i16(y);
    return out;
}
Bytes points32(std::initializer_list<std::pair<std::int32_t, std::int32_t>> points) {
    Bytes out;
    out.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(points.size()));
    for (const auto& [x, y] : points) out.i32(x).i32(y);
    return out;
}
Bytes xform(float m11, float m12, float m21, float m22, float dx, float dy) {
    return Bytes{}.f32(m11).f32(m12).f32(m21).f32(m22).f32(dx).f32(dy);
}
Bytes font(std::uint32_t index, std::int32_t height, const std::u16string& face) {
    Bytes out;
    out.u32(index).i32(height).i32(0).i32(0).i32(0).i32(400).u32(0).u32(0);
    std::u16string name = face;
    name.resize(32, u'\0');
    return out.utf16(name);
}
Bytes text_w(std::int32_t x, std::int32_t y, const std::u16string& text, const std::vector<std::int32_t>& dx) {
    const std::uint32_t string_at = 76;
    const std::uint32_t dx_at = dx.empty() ? 0 : string_at + static_cast<std::uint32_t>((text.size() * 2 + 3) / 4 * 4);
    Bytes out;
    out.rect(0, 0, 0, 0).u32(1).f32(0).f32(0);
    out.i32(x).i32(y).u32(static_cast<std::uint32_t>(text.size())).u32(string_at).u32(0).rect(0, 0, 0, 0).u32(dx_at);
    out.utf16(text);
    while (out.data.size() % 4 != 0) out.u8(0);
    for (const std::int32_t d : dx) out.i32(d);
    return out;
}

// A 2 x 2 24-bit bitmap: BITMAPINFOHEADER and its bottom-up rows.
std::string dib_info(std::int32_t width = 2, std::int32_t height = 2) {
    return Bytes{}.u32(40).i32(width).i32(height).u16(1).u16(24).u32(0).u32(0).i32(0).i32(0).u32(0).u32(0).data;
}
std::string dib_bits() {
    return std::string("\x00\x00\xff\x00\xff\x00\x00\x00", 8) + std::string("\xff\x00\x00\xff\xff\xff\x00\x00", 8);
}
Bytes stretch_dibits(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const std::string& info,
                     const std::string& bits) {
    Bytes out;
    out.rect(0, 0, 0, 0).i32(x).i32(y).i32(0).i32(0).i32(2).i32(2);
    out.u32(80).u32(static_cast<std::uint32_t>(info.size())).u32(static_cast<std::uint32_t>(80 + info.size()));
    out.u32(static_cast<std::uint32_t>(bits.size())).u32(0).u32(0x00CC0020).i32(w).i32(h);
    return out.raw(info).raw(bits);
}

// A block transfer of the STRETCHBLT shape (STRETCHBLT, ALPHABLEND,
// TRANSPARENTBLT): `word` is the raster operation, blend function or
// transparent colour.
Bytes blit(std::uint32_t word, const std::string& info, const std::string& bits, std::int32_t width) {
    Bytes out;
    out.rect(0, 0, 0, 0).i32(25).i32(0).i32(50).i32(50).u32(word).i32(0).i32(0);
    out.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u32(0).u32(0);
    out.u32(108).u32(static_cast<std::uint32_t>(info.size())).u32(static_cast<std::uint32_t>(108 + info.size()));
    out.u32(static_cast<std::uint32_t>(bits.size())).i32(width).i32(1);
    return out.raw(info).raw(bits);
}
std::string info_of(std::int32_t width, std::uint16_t bits, std::uint32_t colours = 0) {
    return Bytes{}.u32(40).i32(width).i32(1).u16(1).u16(bits).u32(0).u32(0).i32(0).i32(0).u32(colours).u32(0).data;
}

// WMF records: size in 16-bit words, function, parameters.
enum : std::uint16_t {
    MetaSetWindowOrg = 0x020B, MetaSetWindowExt = 0x020C, MetaRectangle = 0x041B, MetaPolygon = 0x0324,
    MetaSelectObject = 0x012D, MetaCreateBrushIndirect = 0x02FC, MetaCreateFontIndirect = 0x02FB,
    MetaTextOut = 0x0521, MetaStretchDib = 0x0F43, MetaSaveDc = 0x001E, MetaRestoreDc = 0x0127,
};

class Wmf {
public:
    explicit Wmf(std::optional<Box> placeable = Box{0, 0, 1000, 500}) : placeable_(placeable) {}
    Wmf& add(std::uint16_t function, const Bytes& params = {}) {
        Bytes record;
        record.u32(static_cast<std::uint32_t>(3 + (params.data.size() + 1) / 2)).u16(function).raw(params.data);
        if (record.data.size() % 2 != 0) record.u8(0);
        records_ += record.data;
        return *this;
    }
    Wmf& raw(const std::string& bytes) {
        records_ += bytes;
        return *this;
    }
    std::string bytes() const {
        Bytes out;
        if (placeable_) {
            out.u32(0x9AC6CDD7).u16(0);
            out.i16(static_cast<std::int16_t>(placeable_->left)).i16(static_cast<std::int16_t>(placeable_->top));
            out.i16(static_cast<std::int16_t>(placeable_->right)).i16(static_cast<std::int16_t>(placeable_->bottom));
            out.u16(1440).u32(0).u16(0);
        }
        const std::string eof = Bytes{}.u32(3).u16(0).data;
        out.u16(1).u16(9).u16(0x0300).u32(static_cast<std::uint32_t>((18 + records_.size() + eof.size()) / 2));
        out.u16(8).u32(64).u16(0);
        return out.data + records_ + eof;
    }

private:
    std::optional<Box> placeable_;
    std::string records_;
};

// WMF parameters: a rectangle is stored bottom, right, top, left; a point y, x.
Bytes brtl(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b) { return Bytes{}.i16(b).i16(r).i16(t).i16(l); }
Bytes yx(std::int16_t x, std::int16_t y) { return Bytes{}.i16(y).i16(x); }

// ---- The drawing flattened: every leaf item with the page transform and
// the clips above it. ----

struct Leaf {
    const typeset::DrawItem* item = nullptr;
    typeset::Affine to_page;
    std::vector<Box> clips;  // bounds on the page, outermost first
};

Box page_bounds(const std::vector<typeset::PathSegment>& segments, const typeset::Affine& m) {
    Box out{INFINITY, INFINITY, -INFINITY, -INFINITY};
    const auto take = [&](double x, double y) {
        const Point p = metafile::apply(m, {x, y});
        out = {std::min(out.left, p.x), std::min(out.top, p.y), std::max(out.right, p.x), std::max(out.bottom, p.y)};
    };
    for (const auto& segment : segments) {
        std::visit(
            [&](const auto& s) {
                using T = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<T, typeset::seg::CurveTo>) {
                    take(s.x1, s.y1), take(s.x2, s.y2), take(s.x3, s.y3);
                } else if constexpr (!std::is_same_v<T, typeset::seg::Close>) {
                    take(s.x, s.y);
                }
            },
            segment);
    }
    return out;
}

void flatten(const Items& items, const typeset::Affine& m, std::vector<Box> clips, std::vector<Leaf>& out) {
    for (const auto& item : items) {
        if (const auto* group = std::get_if<typeset::draw::Group>(&item.value)) {
            const typeset::Affine inner = group->transform ? metafile::compose(*group->transform, m) : m;
            std::vector<Box> nested = clips;
            if (group->clip) nested.push_back(page_bounds(*group->clip, inner));
            flatten(group->children, inner, nested, out);
        } else {
            out.push_back({&item, m, clips});
        }
    }
}

template <class T>
std::vector<std::pair<const T*, Leaf>> leaves_of(const Items& items) {
    std::vector<Leaf> all;
    flatten(items, {}, {}, all);
    std::vector<std::pair<const T*, Leaf>> out;
    for (const Leaf& leaf : all) {
        if (const auto* value = std::get_if<T>(&leaf.item->value)) out.emplace_back(value, leaf);
    }
    return out;
}

void expect_box(const Box& actual, const Box& expected) {
    EXPECT_NEAR(actual.left, expected.left, 1e-6);
    EXPECT_NEAR(actual.top, expected.top, 1e-6);
    EXPECT_NEAR(actual.right, expected.right, 1e-6);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-6);
}

bool has_tag(const RenderState& state, const std::string& tag) {
    return std::any_of(state.degradations.begin(), state.degradations.end(), [&](const typeset::Degradation& d) {
        const auto* feature = std::get_if<typeset::degrade::FeatureDegraded>(&d.payload);
        return feature != nullptr && feature->tag == tag;
    });
}

class Metafile : public testing::RenderTest {
protected:
    // Every picture is drawn into the box (10, 20) to (210, 120): twice the
    // 100 x 50 pixel frame most of them have.
    Items draw(const std::string& bytes, PlacedBox target = {10, 20, 210, 120}) {
        return metafile::draw(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), target,
                              context(), state);
    }
};

TEST_F(Metafile, SniffsBothFormatsByContent) {
    struct Case {
        const char* name;
        std::string bytes;
        metafile::Format format;
    };
    std::string unsigned_emf = Emf().bytes();
    unsigned_emf[40] = 'X';
    const Case cases[] = {
        {"EMF", Emf().bytes(), metafile::Format::Emf},
        {"placeable WMF", Wmf().bytes(), metafile::Format::Wmf},
        {"standard WMF", Wmf(std::nullopt).bytes(), metafile::Format::Wmf},
        {"EMF header without its signature", unsigned_emf, metafile::Format::None},
        {"PNG", std::string("\x89PNG\r\n\x1a\n", 8), metafile::Format::None},
        {"empty", "", metafile::Format::None},
        {"three bytes", "\x01\x00\x09", metafile::Format::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(metafile::sniff(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size())),
                  c.format);
    }
}

// Each file draws the middle half of its frame's width; all of them must
// land on the same place of the box. A file that does not say what it
// shows is shown whole.
TEST_F(Metafile, WindowViewportAndHeaderMapTheFrameOntoTheBox) {
    struct Case {
        const char* name;
        std::string bytes;
        Box expected = {60, 20, 160, 120};
    };
    const Case cases[] = {
        {"EMF in device pixels", Emf().add(EmrRectangle, box(25, 0, 75, 50)).bytes()},
        {"EMF whose frame is off the origin", Emf({100, 100, 200, 150}).add(EmrRectangle, box(125, 100, 175, 150)).bytes()},
        {"EMF with an anisotropic window",
         Emf().add(EmrSetMapMode, one(8))
             .add(EmrSetWindowExtEx, point(1000, 500))
             .add(EmrSetViewportExtEx, point(100, 50))
             .add(EmrRectangle, box(250, 0, 750, 500))
             .bytes()},
        {"EMF with y growing up",
         Emf().add(EmrSetMapMode, one(8))
             .add(EmrSetWindowOrgEx, point(0, 500))
             .add(EmrSetWindowExtEx, point(1000, -500))
             .add(EmrSetViewportExtEx, point(100, 50))
             .add(EmrRectangle, box(250, 0, 750, 500))
             .bytes()},
        {"EMF whose frame is empty: the bounds stand in",
         Emf().frame_hundredths({0, 0, 0, 0}).bounds({0, 0, 99, 49}).add(EmrRectangle, box(25, 0, 75, 50)).bytes()},
        {"placeable WMF", Wmf().add(MetaRectangle, brtl(250, 0, 750, 500)).bytes()},
        {"placeable WMF with a finer window",
         Wmf().add(MetaSetWindowOrg, yx(0, 0))
             .add(MetaSetWindowExt, yx(2000, 1000))
             .add(MetaRectangle, brtl(500, 0, 1500, 1000))
             .bytes()},
        {"WMF without placeable header",
         Wmf(std::nullopt)
             .add(MetaSetWindowOrg, yx(100, 100))
             .add(MetaSetWindowExt, yx(1000, 500))
             .add(MetaRectangle, brtl(350, 100, 850, 600))
             .bytes()},
        {"WMF that sets no window", Wmf(std::nullopt).add(MetaRectangle, brtl(350, 100, 850, 600)).bytes(),
         {10, 20, 210, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Items items = draw(c.bytes);
        const auto paths = leaves_of<typeset::draw::Path>(items);
        ASSERT_EQ(paths.size(), 1u);
        expect_box(page_bounds(paths[0].first->segments, paths[0].second.to_page), c.expected);
        // Everything is clipped to the box.
        ASSERT_FALSE(paths[0].second.clips.empty());
        expect_box(paths[0].second.clips.front(), {10, 20, 210, 120});
        EXPECT_TRUE(state.degradations.empty());
    }
}

TEST_F(Metafile, PolygonTakesTheSelectedPenAndBrush) {
    const typeset::PageRgb red{1, 0, 0}, blue{0, 0, 1};
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, Bytes>> setup;
        bool filled;
        bool stroked;
        typeset::FillRule rule;
    };
    const Case cases[] = {
        {"pen and brush", {}, true, true, typeset::FillRule::EvenOdd},
        {"winding fill", {{EmrSetPolyFillMode, one(2)}}, true, true, typeset::FillRule::NonZero},
        {"null brush", {{EmrSelectObject, one(null_brush)}}, false, true, typeset::FillRule::EvenOdd},
        {"null pen", {{EmrSelectObject, one(null_pen)}}, true, false, typeset::FillRule::EvenOdd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Emf emf;
        emf.add(EmrCreatePen, pen(1, 0, 4, 0x0000FF))
            .add(EmrCreateBrushIndirect, brush(2, 0, 0xFF0000))
            .add(EmrSelectObject, one(1))
            .add(EmrSelectObject, one(2));
        for (const auto& [type, payload] : c.setup) emf.add(type, payload);
        emf.add(EmrPolygon16, points16({{0, 0}, {50, 0}, {25, 50}}));
        const Items paths_drawn = draw(emf.bytes());
        const auto paths = leaves_of<typeset::draw::Path>(paths_drawn);
        ASSERT_EQ(paths.size(), 1u);
        const typeset::draw::Path& path = *paths[0].first;
        ASSERT_EQ(path.fill.has_value(), c.filled);
        ASSERT_EQ(path.stroke.has_value(), c.stroked);
        if (c.filled) {
            EXPECT_EQ(path.fill->color, blue);
            EXPECT_EQ(path.fill->rule, c.rule);
        }
        if (c.stroked) {
            EXPECT_EQ(path.stroke->color, red);
            // Four pixels at two points a pixel; the plain pen's round ends.
            EXPECT_NEAR(path.stroke->width * metafile::linear_scale(paths[0].second.to_page), 8.0, 1e-9);
            EXPECT_EQ(path.stroke->cap, 1);
        }
        EXPECT_EQ(path.segments.size(), 4u);  // move, two lines, close
    }
}

TEST_F(Metafile, BezierPathIsFilledAndStroked) {
    struct Case {
        const char* name;
        std::uint32_t paint;
        bool filled;
        bool stroked;
    };
    const Case cases[] = {
        {"stroke and fill", EmrStrokeAndFillPath, true, true},
        {"fill", EmrFillPath, true, false},
        {"stroke", EmrStrokePath, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Emf().add(EmrBeginPath)
                                      .add(EmrMoveToEx, point(0, 50))
                                      .add(EmrPolyBezierTo16, points16({{0, 0}, {100, 0}, {100, 50}}))
                                      .add(EmrLineTo, point(50, 25))
                                      .add(EmrCloseFigure)
                                      .add(EmrEndPath)
                                      .add(c.paint, box(0, 0, 0, 0))
                                      .bytes();
        const Items paths_drawn = draw(bytes);
        const auto paths = leaves_of<typeset::draw::Path>(paths_drawn);
        ASSERT_EQ(paths.size(), 1u);
        const typeset::draw::Path& path = *paths[0].first;
        EXPECT_EQ(path.fill.has_value(), c.filled);
        EXPECT_EQ(path.stroke.has_value(), c.stroked);
        ASSERT_EQ(path.segments.size(), 4u);
        // In the box: ten points in, twenty down, two points a pixel.
        EXPECT_EQ(path.segments[0], typeset::PathSegment(typeset::seg::MoveTo{10, 120}));
        EXPECT_EQ(path.segments[1], typeset::PathSegment(typeset::seg::CurveTo{10, 20, 210, 20, 210, 120}));
        EXPECT_EQ(path.segments[2], typeset::PathSegment(typeset::seg::LineTo{110, 70}));
        EXPECT_EQ(path.segments[3], typeset::PathSegment(typeset::seg::Close{}));
    }
}

TEST_F(Metafile, WorldTransformMovesTheDrawing) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, Bytes>> setup;
        Point first, second;  // where (10, 0) and (20, 5) land in device pixels
    };
    const Case cases[] = {
        {"identity", {}, {10, 0}, {20, 5}},
        {"a quarter turn and a shift", {{EmrSetWorldTransform, xform(0, 1, -1, 0, 50, 0)}}, {50, 10}, {45, 20}},
        {"scaled first, then turned",
         {{EmrSetWorldTransform, xform(0, 1, -1, 0, 50, 0)},
          {EmrModifyWorldTransform, xform(2, 0, 0, 2, 0, 0).u32(2)}},
         {50, 20},
         {40, 40}},
        {"turned first, then shifted",
         {{EmrSetWorldTransform, xform(0, 1, -1, 0, 0, 0)},
          {EmrModifyWorldTransform, xform(1, 0, 0, 1, 5, 5).u32(3)}},
         {5, 15},
         {0, 25}},
        {"reset", {{EmrSetWorldTransform, xform(3, 0, 0, 3, 9, 9)}, {EmrModifyWorldTransform, xform(0, 0, 0, 0, 0, 0).u32(1)}},
         {10, 0}, {20, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Emf emf;
        for (const auto& [type, payload] : c.setup) emf.add(type, payload);
        emf.add(EmrPolyline, points32({{10, 0}, {20, 5}}));
        const Items paths_drawn = draw(emf.bytes());
        const auto paths = leaves_of<typeset::draw::Path>(paths_drawn);
        ASSERT_EQ(paths.size(), 1u);
        const auto& segments = paths[0].first->segments;
        ASSERT_EQ(segments.size(), 2u);
        const auto& a = std::get<typeset::seg::MoveTo>(segments[0]);
        const auto& b = std::get<typeset::seg::LineTo>(segments[1]);
        EXPECT_NEAR(a.x, 10 + 2 * c.first.x, 1e-9);
        EXPECT_NEAR(a.y, 20 + 2 * c.first.y, 1e-9);
        EXPECT_NEAR(b.x, 10 + 2 * c.second.x, 1e-9);
        EXPECT_NEAR(b.y, 20 + 2 * c.second.y, 1e-9);
    }
}

TEST_F(Metafile, RestoreDcBringsBackTheSavedState) {
    const typeset::PageRgb red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    struct Case {
        const char* name;
        std::int32_t restore;
        typeset::PageRgb expected;
    };
    // Red is saved, then green, then blue is selected.
    const Case cases[] = {
        {"the latest save", -1, green},
        {"two saves back", -2, red},
        {"the first save by number", 1, red},
        {"a save that does not exist", -3, blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.degradations.clear();
        const std::string bytes = Emf().add(EmrCreateBrushIndirect, brush(1, 0, 0x0000FF))
                                      .add(EmrCreateBrushIndirect, brush(2, 0, 0x00FF00))
                                      .add(EmrCreateBrushIndirect, brush(3, 0, 0xFF0000))
                                      .add(EmrSelectObject, one(1))
                                      .add(EmrSaveDc)
                                      .add(EmrSelectObject, one(2))
                                      .add(EmrSaveDc)
                                      .add(EmrSelectObject, one(3))
                                      .add(EmrRestoreDc, one(static_cast<std::uint32_t>(c.restore)))
                                      .add(EmrRectangle, box(0, 0, 10, 10))
                                      .bytes();
        const Items paths_drawn = draw(bytes);
        const auto paths = leaves_of<typeset::draw::Path>(paths_drawn);
        ASSERT_EQ(paths.size(), 1u);
        ASSERT_TRUE(paths[0].first->fill);
        EXPECT_EQ(paths[0].first->fill->color, c.expected);
        EXPECT_EQ(has_tag(state, "metafile-damaged"), c.restore == -3);
    }
}

TEST_F(Metafile, TextIsSetInOurFontsAtTheRecordsAdvances) {
    const std::string bytes = Emf().add(EmrExtCreateFontIndirectW, font(1, -20, u"Liberation Sans"))
                                  .add(EmrSelectObject, one(1))
                                  .add(EmrSetTextColor, one(0x0000FF))
                                  .add(EmrSetBkMode, one(1))
                                  .add(EmrSetTextAlign, one(24))
                                  .add(EmrExtTextOutW, text_w(10, 40, u"Hi!", {15, 12, 9}))
                                  .bytes();
    const Items texts_drawn = draw(bytes);
    const auto texts = leaves_of<typeset::draw::Text>(texts_drawn);
    ASSERT_EQ(texts.size(), 1u);
    const typeset::draw::Text& text = *texts[0].first;
    const typeset::Affine& m = texts[0].second.to_page;
    EXPECT_EQ(text.text, "Hi!");
    EXPECT_EQ(text.color, (typeset::PageRgb{1, 0, 0}));
    EXPECT_EQ(context().fonts()[text.font].file.postscript_name, "LiberationSans");
    EXPECT_NEAR(text.size * metafile::linear_scale(m), 40.0, 1e-9);
    const Point origin = metafile::apply(m, {text.x, text.y});
    EXPECT_NEAR(origin.x, 30.0, 1e-9);  // (10, 40) pixels in the box
    EXPECT_NEAR(origin.y, 100.0, 1e-9);
    // Each glyph advances as far as the record says: 15 and 12 pixels.
    ASSERT_EQ(text.glyphs.size(), 3u);
    EXPECT_NEAR(text.glyphs[0].advance * metafile::linear_scale(m), 30.0, 1e-9);
    EXPECT_NEAR(text.glyphs[1].advance * metafile::linear_scale(m), 24.0, 1e-9);
    EXPECT_EQ(text.glyphs[2].cluster, 2u);
    EXPECT_TRUE(leaves_of<typeset::draw::FillRect>(draw(bytes)).empty());  // transparent background

    // Stretched to twice its height only, the text keeps its places across
    // and its glyphs grow upright, as the picture does.
    const Items tall = draw(bytes, {10, 20, 110, 120});
    const auto stretched = leaves_of<typeset::draw::Text>(tall);
    ASSERT_EQ(stretched.size(), 1u);
    const typeset::Affine& t = stretched[0].second.to_page;
    EXPECT_NEAR(stretched[0].first->glyphs[0].advance * t.a, 15.0, 1e-9);
    EXPECT_NEAR(stretched[0].first->size * t.d, 40.0, 1e-9);
    EXPECT_NEAR(metafile::apply(t, {stretched[0].first->x, stretched[0].first->y}).x, 20.0, 1e-9);
}

// Characters the record's font lacks come from the fallback faces, each
// text item in one face, all of them at the record's places.
TEST_F(Metafile, TextFallsBackPerCharacter) {
    const std::string bytes = Emf().add(EmrExtCreateFontIndirectW, font(1, -20, u"Liberation Sans"))
                                  .add(EmrSelectObject, one(1))
                                  .add(EmrSetTextAlign, one(24))
                                  .add(EmrExtTextOutW, text_w(10, 40, u"A\u4E2DB", {20, 20, 20}))
                                  .bytes();
    const Items drawn = draw(bytes);
    const auto texts = leaves_of<typeset::draw::Text>(drawn);
    std::string all;
    for (const auto& [text, leaf] : texts) all += text->text;
    EXPECT_EQ(all, "A\u4E2D" "B");
    std::vector<double> places;
    for (const auto& [text, leaf] : texts) {
        double pen = text->x;
        for (const auto& glyph : text->glyphs) {
            places.push_back(metafile::apply(leaf.to_page, {pen, text->y}).x);
            pen += glyph.advance;
        }
    }
    ASSERT_EQ(places.size(), 3u);
    EXPECT_NEAR(places[0], 30.0, 1e-9);
    EXPECT_NEAR(places[1], 70.0, 1e-9);
    EXPECT_NEAR(places[2], 110.0, 1e-9);
}

TEST_F(Metafile, WmfTextAndAlignment) {
    Bytes lf;
    lf.i16(-100).i16(0).i16(0).i16(0).i16(700).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).raw(std::string("Arial\0", 6));
    Bytes go;
    go.i16(2).raw("Go").i16(500).i16(250);  // y, then x
    const std::string bytes = Wmf()
                                  .add(MetaCreateFontIndirect, lf)
                                  .add(MetaSelectObject, Bytes{}.u16(0))
                                  .add(0x012E, Bytes{}.u16(6 | 24))  // centred on the baseline
                                  .add(0x0102, Bytes{}.u16(1))       // transparent
                                  .add(MetaTextOut, go)
                                  .bytes();
    const Items texts_drawn = draw(bytes);
    const auto texts = leaves_of<typeset::draw::Text>(texts_drawn);
    ASSERT_EQ(texts.size(), 1u);
    const typeset::draw::Text& text = *texts[0].first;
    EXPECT_EQ(text.text, "Go");
    EXPECT_TRUE(context().fonts()[text.font].file.postscript_name.starts_with("LiberationSans-Bold"));
    // 100 units of a 1000-unit-wide frame in a 200-point box: 20 points.
    EXPECT_NEAR(text.size * metafile::linear_scale(texts[0].second.to_page), 20.0, 1e-9);
    double width = 0.0;
    for (const auto& glyph : text.glyphs) width += glyph.advance;
    const Point start = metafile::apply(texts[0].second.to_page, {text.x, text.y});
    const Point end = metafile::apply(texts[0].second.to_page, {text.x + width, text.y});
    EXPECT_NEAR((start.x + end.x) / 2.0, 60.0, 1e-9);  // centred on x = 250
    EXPECT_NEAR(start.y, 120.0, 1e-9);
}

TEST_F(Metafile, DibBecomesARegisteredImageOverItsDestination) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    Bytes wmf_dib;
    wmf_dib.u32(0x00CC0020).u16(0).i16(2).i16(2).i16(0).i16(0).i16(500).i16(500).i16(0).i16(250);
    wmf_dib.raw(dib_info()).raw(dib_bits());
    const Case cases[] = {
        {"EMF stretched bits", Emf().add(EmrStretchDiBits, stretch_dibits(25, 0, 50, 50, dib_info(), dib_bits())).bytes()},
        {"WMF stretched DIB", Wmf().add(MetaStretchDib, wmf_dib).bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = context().images().size();
        const Items images_drawn = draw(c.bytes);
        const auto images = leaves_of<typeset::draw::Image>(images_drawn);
        ASSERT_EQ(images.size(), 1u);
        ASSERT_EQ(context().images().size(), before + 1);
        const image::ImageRecord& record = context().images().back();
        EXPECT_EQ(record.width, 2u);
        EXPECT_EQ(record.height, 2u);
        // The top row of the picture is the last row of the bits: blue, then white.
        EXPECT_EQ(record.data.substr(0, 6), std::string("\x00\x00\xff\xff\xff\xff", 6));
        const typeset::draw::Image& image = *images[0].first;
        const typeset::Affine& m = images[0].second.to_page;
        const Point a = metafile::apply(m, {image.x, image.y});
        const Point b = metafile::apply(m, {image.x + image.w, image.y + image.h});
        expect_box({a.x, a.y, b.x, b.y}, {60, 20, 160, 120});
    }
}

// What GDI blends becomes the image's own alpha: per-pixel alpha (its
// premultiplied colours divided back out), a transparent colour, and a
// monochrome mask blitted before its picture.
TEST_F(Metafile, BlendsBecomeTheImagesAlpha) {
    const std::string two_pixels_24 = std::string("\x00\x00\xff\x00\xff\x00\x00\x00", 8);  // red, green
    const std::string mask = info_of(2, 1, 2) + std::string("\x00\x00\x00\x00\xff\xff\xff\x00", 8);
    struct Case {
        const char* name;
        std::string bytes;
        std::string alpha;
        std::string first_pixel;
    };
    const Case cases[] = {
        {"alpha blend of premultiplied pixels",
         Emf().add(114, blit(0x01FF0000, info_of(2, 32), std::string("\x00\x00\x80\x80\x00\x00\x00\x00", 8), 2)).bytes(),
         std::string("\x80\x00", 2), std::string("\xff\x00\x00", 3)},
        {"transparent colour", Emf().add(116, blit(0x0000FF00, info_of(2, 24), two_pixels_24, 2)).bytes(),
         std::string("\xff\x00", 2), std::string("\xff\x00\x00", 3)},
        {"mask, then picture",
         Emf().add(77, blit(0x008800C6, mask, std::string("\x40\x00\x00\x00", 4), 2))
             .add(77, blit(0x00660046, info_of(2, 24), two_pixels_24, 2))
             .bytes(),
         std::string("\xff\x00", 2), std::string("\xff\x00\x00", 3)},
        {"plain copy", Emf().add(77, blit(0x00CC0020, info_of(2, 24), two_pixels_24, 2)).bytes(), "",
         std::string("\xff\x00\x00", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Items drawn = draw(c.bytes);
        const auto images = leaves_of<typeset::draw::Image>(drawn);
        ASSERT_EQ(images.size(), 1u);
        const image::ImageRecord& record = context().images().at(images[0].first->image);
        EXPECT_EQ(record.alpha, c.alpha);
        EXPECT_EQ(record.data.substr(0, 3), c.first_pixel);
    }
    EXPECT_TRUE(state.degradations.empty());
}

TEST_F(Metafile, ClipRectanglesAndPathsCutTheDrawing) {
    struct Case {
        const char* name;
        Emf emf;
        std::size_t clips;         // below the box's own clip
        std::optional<Box> inner;  // the innermost clip's bounds on the page
    };
    const Case cases[] = {
        {"intersected rectangle", Emf().add(EmrIntersectClipRect, box(0, 0, 50, 25)), 1, Box{10, 20, 110, 70}},
        {"two intersections nest", Emf().add(EmrIntersectClipRect, box(0, 0, 50, 25)).add(EmrIntersectClipRect, box(10, 0, 50, 25)), 2,
         Box{30, 20, 110, 70}},
        {"restored away", Emf().add(EmrSaveDc).add(EmrIntersectClipRect, box(0, 0, 50, 25)).add(EmrRestoreDc, one(static_cast<std::uint32_t>(-1))), 0,
         std::nullopt},
        {"excluded rectangle", Emf().add(EmrExcludeClipRect, box(0, 0, 50, 25)), 1, std::nullopt},
        {"clip path",
         Emf().add(EmrBeginPath).add(EmrEllipse, box(0, 0, 100, 50)).add(EmrEndPath).add(EmrSelectClipPath, one(5)), 1,
         Box{10, 20, 210, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Emf emf = c.emf;
        emf.add(EmrRectangle, box(0, 0, 100, 50));
        const Items paths_drawn = draw(emf.bytes());
        const auto paths = leaves_of<typeset::draw::Path>(paths_drawn);
        ASSERT_EQ(paths.size(), 1u);
        const std::vector<Box>& clips = paths[0].second.clips;
        ASSERT_EQ(clips.size(), 1 + c.clips);
        if (c.inner) expect_box(clips.back(), *c.inner);
    }
}

TEST_F(Metafile, ExcludedRectangleIsAHoleInTheClip) {
    const Items items = draw(Emf().add(EmrExcludeClipRect, box(0, 0, 50, 25)).add(EmrRectangle, box(0, 0, 100, 50)).bytes());
    // box clip > transform > excluded clip > path
    const auto& outer = std::get<typeset::draw::Group>(items.at(0).value);
    const auto& placed = std::get<typeset::draw::Group>(outer.children.at(0).value);
    const auto& excluded = std::get<typeset::draw::Group>(placed.children.at(0).value);
    ASSERT_TRUE(excluded.clip);
    const auto moves = std::count_if(excluded.clip->begin(), excluded.clip->end(), [](const auto& s) {
        return std::holds_alternative<typeset::seg::MoveTo>(s);
    });
    EXPECT_EQ(moves, 2);
}

// Damaged and hostile files: each draws what it can and says what it could not.
TEST_F(Metafile, BadInputDegradesWithoutCrashing) {
    const std::string square = emr(EmrRectangle, box(0, 0, 10, 10));
    std::string nested = Emf().add(EmrRectangle, box(0, 0, 10, 10)).bytes();
    std::string comment_payload = Bytes{}.u32(static_cast<std::uint32_t>(nested.size())).raw(nested).data;
    Bytes huge_bitmap;
    huge_bitmap.rect(0, 0, 0, 0).i32(0).i32(0).i32(0).i32(0).i32(2).i32(2).u32(80).u32(40).u32(120).u32(0).u32(0).u32(0x00CC0020).i32(10).i32(10);
    huge_bitmap.raw(dib_info(100000, 100000));
    Emf many_saves;
    for (int i = 0; i < 1100; ++i) many_saves.add(EmrSaveDc);
    Emf overflowing;
    overflowing.add(EmrSetMapMode, one(8));
    for (int i = 0; i < 40; ++i) overflowing.add(31, Bytes{}.i32(2147483647).i32(1).i32(2147483647).i32(1));
    Emf unknown;
    for (int i = 0; i < 3; ++i) unknown.add(106, one(0));
    struct Case {
        const char* name;
        std::string bytes;
        const char* tag;
    };
    const Case cases[] = {
        {"record size smaller than its head", Emf().raw(Bytes{}.u32(EmrRectangle).u32(4).data).raw(square).bytes(), "metafile-damaged"},
        {"record size past the end", Emf().raw(Bytes{}.u32(EmrRectangle).u32(4000).raw(box(0, 0, 1, 1).data).data).bytes(false),
         "metafile-damaged"},
        {"record size not a multiple of four", Emf().raw(Bytes{}.u32(EmrRectangle).u32(26).raw(box(0, 0, 1, 1).data).u16(0).data).raw(square).bytes(),
         "metafile-damaged"},
        {"record too short for its fields", Emf().raw(Bytes{}.u32(EmrRectangle).u32(12).u32(0).data).raw(square).bytes(), "metafile-damaged"},
        {"point count past the record", Emf().add(EmrPolygon16, Bytes{}.rect(0, 0, 0, 0).u32(0xFFFFFFFF).i16(1).i16(1)).raw(square).bytes(),
         "metafile-damaged"},
        {"unknown records", unknown.raw(square).bytes(), "metafile-record"},
        {"object index out of range", Emf().add(EmrSelectObject, one(70000)).raw(square).bytes(), "metafile-damaged"},
        {"object never created", Emf().add(EmrSelectObject, one(7)).raw(square).bytes(), "metafile-damaged"},
        {"restore without a save", Emf().add(EmrRestoreDc, one(static_cast<std::uint32_t>(-1))).raw(square).bytes(), "metafile-damaged"},
        {"saves without end", many_saves.raw(square).bytes(), "metafile-budget"},
        {"world transform that overflows",
         Emf().add(EmrSetWorldTransform, xform(3e38f, 0, 0, 3e38f, 0, 0)).add(EmrModifyWorldTransform, xform(3e38f, 0, 0, 3e38f, 0, 0).u32(2)).raw(square).bytes(),
         "metafile-damaged"},
        {"viewport scaled past the largest number", overflowing.raw(square).bytes(), "metafile-damaged"},
        {"bitmap beyond the pixel budget", Emf().add(EmrStretchDiBits, huge_bitmap).raw(square).bytes(), "metafile-budget"},
        {"bitmap that does not decode", Emf().add(EmrStretchDiBits, stretch_dibits(0, 0, 10, 10, dib_info(), "")).raw(square).bytes(),
         "metafile-bitmap"},
        {"EMF nested in a comment", Emf().add(EmrComment, Bytes{}.raw(comment_payload)).raw(square).bytes(), nullptr},
        {"WMF record of no size", Wmf().raw(Bytes{}.u32(0).u16(MetaRectangle).data).bytes(), "metafile-damaged"},
        {"WMF font record cut short", Wmf().add(MetaCreateFontIndirect, Bytes{}.i16(10)).add(MetaRectangle, brtl(0, 0, 10, 10)).bytes(),
         "metafile-damaged"},
        {"WMF selecting a missing object", Wmf().add(MetaSelectObject, Bytes{}.u16(40)).add(MetaRectangle, brtl(0, 0, 10, 10)).bytes(),
         "metafile-damaged"},
        {"WMF restore without a save", Wmf().add(MetaRestoreDc, Bytes{}.i16(-1)).add(MetaRectangle, brtl(0, 0, 10, 10)).bytes(),
         "metafile-damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.degradations.clear();
        const Items items = draw(c.bytes);
        if (c.tag != nullptr) EXPECT_TRUE(has_tag(state, c.tag));
        if (c.tag == nullptr) EXPECT_TRUE(state.degradations.empty());
        for (const auto& [path, leaf] : leaves_of<typeset::draw::Path>(items)) {
            const Box bounds = page_bounds(path->segments, leaf.to_page);
            EXPECT_TRUE(std::isfinite(bounds.left) && std::isfinite(bounds.right));
        }
    }
}

TEST_F(Metafile, EmfPlusOnlyPictureSaysItDrewNothing) {
    const std::string bytes = Emf().add(EmrComment, Bytes{}.u32(16).u32(0x2B464D45).u32(0).u32(0).u32(0)).bytes();
    EXPECT_TRUE(draw(bytes).empty());
    EXPECT_TRUE(has_tag(state, "metafile-emfplus"));
}

// A million records play in one pass; the lines past the point budget are
// left out, and say so.
TEST_F(Metafile, MillionRecordsStayWithinTheBudget) {
    std::string records;
    records.reserve(16 * 1000000);
    for (int i = 0; i < 1000000; ++i) records += emr(EmrLineTo, point(i % 100, (i / 100) % 50));
    const Items items = draw(Emf().raw(records).bytes());
    const auto paths = leaves_of<typeset::draw::Path>(items);
    ASSERT_FALSE(paths.empty());
    std::size_t segments = 0;
    for (const auto& [path, leaf] : paths) segments += path->segments.size();
    EXPECT_LE(segments, metafile::most_segments);
    EXPECT_GT(segments, metafile::most_segments / 2);
    EXPECT_TRUE(has_tag(state, "metafile-budget"));
}

class MetafilePicture : public Metafile {
protected:
    void SetUp() override {
        Metafile::SetUp();
        media_ = {{"image1.emf", Emf().add(EmrRectangle, box(0, 0, 100, 50)).bytes()}};
        state.media = &media_;
    }
    Items render(const ResolvedPicture& shape) {
        Items items;
        render_picture(context(), state, shape, {}, items);
        return items;
    }
    static ResolvedPicture picture() {
        ResolvedPicture out;
        out.transform = frame_pt(100, 50, 200, 100);
        out.media_name = "image1.emf";
        out.rel_id = "rId2";
        return out;
    }

private:
    MediaMap media_;
};

TEST_F(MetafilePicture, DrawnAsVectorsInThePictureBox) {
    const Items paths_drawn = render(picture());
    const auto paths = leaves_of<typeset::draw::Path>(paths_drawn);
    ASSERT_EQ(paths.size(), 1u);
    expect_box(page_bounds(paths[0].first->segments, paths[0].second.to_page), {100, 50, 300, 150});
    EXPECT_TRUE(context().images().empty());
    EXPECT_TRUE(state.degradations.empty());
    EXPECT_TRUE(context().degradations().empty());
}

TEST_F(MetafilePicture, CropAndRotationAsForImages) {
    ResolvedPicture cropped = picture();
    cropped.crop = std::array<std::int32_t, 4>{25000, 25000, 25000, 25000};
    const Items paths_drawn = render(cropped);
    const auto paths = leaves_of<typeset::draw::Path>(paths_drawn);
    ASSERT_EQ(paths.size(), 1u);
    // The whole frame is drawn twice the box's size about its centre, and
    // cut to the box.
    expect_box(page_bounds(paths[0].first->segments, paths[0].second.to_page), {0, 0, 400, 200});
    ASSERT_FALSE(paths[0].second.clips.empty());
    expect_box(paths[0].second.clips.front(), {100, 50, 300, 150});

    ResolvedPicture turned = picture();
    turned.transform.rotation = 90 * 60000;
    const Items turned_paths_drawn = render(turned);
    const auto turned_paths = leaves_of<typeset::draw::Path>(turned_paths_drawn);
    ASSERT_EQ(turned_paths.size(), 1u);
    expect_box(page_bounds(turned_paths[0].first->segments, turned_paths[0].second.to_page), {150, 0, 250, 200});
}

// A shape filled with a metafile picture draws it stretched over its box.
TEST_F(MetafilePicture, PictureFillDrawsTheMetafile) {
    ResolvedPictureFill fill;
    fill.media_name = "image1.emf";
    fill.tile = true;  // a metafile is stretched all the same
    const std::optional<PictureLayer> layer = picture_layer(context(), state, fill);
    ASSERT_TRUE(layer);
    const Items drawn = picture_layer_items(*layer, {100, 50, 300, 150}, {});
    const auto paths = leaves_of<typeset::draw::Path>(drawn);
    ASSERT_EQ(paths.size(), 1u);
    expect_box(page_bounds(paths[0].first->segments, paths[0].second.to_page), {100, 50, 300, 150});
    EXPECT_TRUE(context().images().empty());
    EXPECT_TRUE(context().degradations().empty());
}

}  // namespace
}  // namespace deckforge::render
