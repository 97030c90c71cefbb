// pagebuild PAGES.json -o OUT.pdf [--bench N]
//
// Builds a PDF from a page description in JSON, without the slide renderer,
// so that the page builder can be exercised and debugged on its own.
// Degradations go to standard error, one per line. Exits 0 on success, 1
// when the description cannot be read or the document cannot be built, 2
// on bad arguments. --bench N prints the best of N timings (set-up, pages,
// assembly) as JSON instead of writing the file.
//
// The description:
//   {"system_fonts": true, "font_map": {"Family": "path or family"},
//    "images": ["file.png", ...],
//    "pages": [{"width": 960, "height": 540, "items": [ITEM, ...]}]}
// Items, by "kind": "text" (text, family, bold, italic, size, color, x, y;
// each character drawn in the face that covers it), "glyphs" (a shaped run:
// text, family, bold, italic, size, color, x, y, char_spacing, opacity and
// "glyphs" as [id, advance, x_offset, y_offset, cluster] lists in drawing
// order, all drawn in the family's face), "frame" (x0, y0, x1, y1,
// anchor, rotation, wrap, font_scale, paragraphs with runs), "fill_rect",
// "stroke_rect", "line", "fill_circle", "image" (an index into "images"),
// "path" (segments such as ["M", x, y], ["L", x, y], ["C", six numbers],
// ["Z"]; fill and stroke) and "group" (transform [a, b, c, d, e, f], clip
// segments, children). Colours are [r, g, b] in 0..1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "json_value.hpp"
#include "pdf-typeset/context.hpp"
#include "pdf-typeset/flow.hpp"
#include "utf8.hpp"

namespace {

using namespace deckforge::typeset;
using tool::JsonArray;
using tool::JsonValue;

// Reads the whole file in binary mode into a string. It returns nullopt when the file cannot be
// opened. An empty file gives an empty string, because the stream check below looks at the input
// stream, not the output buffer.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream data;
    data << in.rdbuf();
    if (!in && !in.eof()) return std::nullopt;
    return std::move(data).str();
}

// Reads entry i as a number. Missing or non-numeric entries read as 0.0; for example, with [1,
// "x"], entries 1 and 5 both give 0.0.
double element(const JsonArray& array, std::size_t i) {
    const double* d = i < array.size() ? std::get_if<double>(&array[i].value) : nullptr;
    return d ? *d : 0.0;
}

// A missing key gives a default PageRgb. A short array fills the missing channels with 0, so [1]
// gives (1, 0, 0). Values are not clamped to 0..1 here.
PageRgb color(const JsonValue& item, std::string_view key = "color") {
    const JsonArray* c = item.array(key);
    if (!c) return {};
    return {element(*c, 0), element(*c, 1), element(*c, 2)};
}

// Skips any entry that is not a non-empty array headed by a string, and skips unknown operators.
// Missing coordinates read as 0, so ["L", 5] becomes LineTo{5, 0}. A null list gives no segments.
std::vector<PathSegment> segments(const JsonArray* list) {
    std::vector<PathSegment> out;
    if (!list) return out;
    for (const auto& entry : *list) {
        const auto* parts = std::get_if<JsonArray>(&entry.value);
        if (!parts || parts->empty()) continue;
        const auto* op = std::get_if<std::string>(&(*parts)[0].value);
        if (!op) continue;
        // Index i counts coordinates, so it is shifted by one past the operator string at position
        // 0.
        const auto n = [&](std::size_t i) { return element(*parts, i + 1); };
        if (*op == "M") out.push_back(seg::MoveTo{n(0), n(1)});
        else if (*op == "L") out.push_back(seg::LineTo{n(0), n(1)});
        else if (*op == "C") out.push_back(seg::CurveTo{n(0), n(1), n(2), n(3), n(4), n(5)});
        else if (*op == "Z") out.push_back(seg::Close{});
    }
    return out;
}

// Builds a run from one JSON object, used both for frame runs and for text and glyph items. An
// absent family is "Calibri", an absent size is 18, and an absent colour is the default PageRgb.
TextRun text_run(const JsonValue& run) {
    TextRun out;
    out.text = run.text("text").value_or("");
    out.family = run.text("family").value_or("Calibri");
    out.bold = run.flag("bold", false);
    out.italic = run.flag("italic", false);
    out.size = run.number("size", 18.0);
    out.color = color(run);
    // The page description's switches draw the single forms.
    out.underline = run.flag("underline", false) ? Underline::Single : Underline::None;
    out.strike = run.flag("strike", false) ? Strike::Single : Strike::None;
    return out;
}

// Any alignment string other than center, right or justify, including a missing one, gives Left.
ParagraphBlock paragraph(const JsonValue& p) {
    ParagraphBlock out;
    const std::string alignment = p.text("alignment").value_or("left");
    out.alignment = alignment == "center"    ? Alignment::Center
                    : alignment == "right"   ? Alignment::Right
                    : alignment == "justify" ? Alignment::Justify
                                             : Alignment::Left;
    // An exact spacing in points takes precedence, and "line_spacing" is then ignored. If
    // line_spacing_points is present but not a number, the block keeps ParagraphBlock's own
    // default spacing.
    if (const JsonValue* exactly = p.member("line_spacing_points")) {
        if (const auto* v = std::get_if<double>(&exactly->value)) out.line_spacing = {LineSpacingKind::Exactly, *v};
    } else {
        out.line_spacing = {LineSpacingKind::Multiple, p.number("line_spacing", 1.0)};
    }
    out.space_before = p.number("space_before", 0.0);
    out.space_after = p.number("space_after", 0.0);
    out.left_indent = p.number("left_indent", 0.0);
    out.right_indent = p.number("right_indent", 0.0);
    out.first_line_offset = p.number("first_line_offset", 0.0);
    // Only a present bullet object creates a Bullet. A missing family stays unset, and size_factor
    // is assigned only when the key exists, so Bullet's own default stands otherwise.
    if (const JsonValue* bullet = p.member("bullet")) {
        Bullet b;
        b.text = bullet->text("text").value_or("\xE2\x80\xA2");
        b.family = bullet->text("family");
        if (bullet->member("size_factor")) b.size_factor = bullet->number("size_factor", 1.0);
        out.bullet = std::move(b);
    }
    if (const JsonArray* runs = p.array("runs"))
        for (const auto& run : *runs) out.runs.push_back(text_run(run));
    return out;
}

// Turns JSON items into DrawItems for one document. It holds references to the context and the
// image table, so both must outlive it. The public entry is items; add dispatches each item and
// recurses for groups.
class PageBuilder {
public:
    // Both arguments are kept as references, not copies.
    explicit PageBuilder(DocumentContext& context, const std::vector<std::uint32_t>& images)
        : context_(context), images_(images) {}

    // A null list appends nothing. Items are appended to out in list order.
    void items(const JsonArray* list, std::vector<DrawItem>& out) {
        if (!list) return;
        for (const auto& item : *list) add(item, out);
    }

private:
    // One text item per stretch of characters drawn by the same face.
    void text(const JsonValue& item, std::vector<DrawItem>& out) {
        const TextRun run = text_run(item);
        const ResolvedFace face = context_.resolve_family(run.family, run.bold, run.italic);
        double x = item.number("x", 0.0);
        const double y = item.number("y", 0.0);
        std::optional<draw::Text> current;
        // next_code_point advances pos itself, which is why the loop has no increment.
        for (std::size_t pos = 0; pos < run.text.size();) {
            const char32_t c = next_code_point(run.text, pos);
            const std::uint32_t font = context_.face_for_char(face, c);
            // A new draw::Text starts whenever the covering face changes, at the current pen x.
            // For example, with "aβ" where only a fallback face has β, the result is two items,
            // the second placed at x plus the advance of "a".
            if (!current || current->font != font) {
                if (current) out.push_back(std::move(*current));
                current = draw::Text{"", font, run.size, run.color, x, y};
            }
            append_utf8(current->text, c);
            const UsedFont& used = context_.fonts()[font];
            // The pen moves by the advance of the glyph in the face actually used, at run.size. y
            // never changes, so this item never breaks lines.
            x += advance(used, glyph_for(used, c), run.size);
        }
        // Flushes the last stretch. Empty text emits nothing.
        if (current) out.push_back(std::move(*current));
    }

    // A shaped run as a shaper would hand it over: glyph ids of the
    // family's face, placed in points.
    void glyphs(const JsonValue& item, std::vector<DrawItem>& out) {
        // The whole run uses the resolved face through use_face, with no per-character fallback,
        // unlike text.
        const TextRun run = text_run(item);
        const ResolvedFace face = context_.resolve_family(run.family, run.bold, run.italic);
        draw::Text drawn{.text = run.text,
                         .font = context_.use_face(face.face),
                         .size = run.size,
                         .color = run.color,
                         .x = item.number("x", 0.0),
                         .y = item.number("y", 0.0),
                         .char_spacing = item.number("char_spacing", 0.0),
                         .opacity = item.number("opacity", 1.0)};
        if (const JsonArray* list = item.array("glyphs")) {
            for (const auto& entry : *list) {
                const auto* g = std::get_if<JsonArray>(&entry.value);
                if (!g) continue;
                const auto whole = [&](std::size_t i) {
                    // Clamps to the uint32_t range before the cast. A negative value becomes 0,
                    // anything larger becomes the maximum, and fractions are truncated, so 12.7
                    // becomes 12.
                    return static_cast<std::uint32_t>(std::clamp(element(*g, i), 0.0, 4294967295.0));
                };
                // Entry order is id, advance, x_offset, y_offset, cluster.
                drawn.glyphs.push_back({whole(0), element(*g, 1), element(*g, 2), element(*g, 3), whole(4)});
            }
        }
        out.push_back(std::move(drawn));
    }

    // Fills a TextFrame from the item and hands it to layout_frame. The DrawItems it returns are
    // moved onto the end of out.
    void frame(const JsonValue& item, std::vector<DrawItem>& out) {
        TextFrame frame;
        frame.x0 = item.number("x0", 0.0);
        frame.y0 = item.number("y0", 0.0);
        frame.x1 = item.number("x1", 0.0);
        frame.y1 = item.number("y1", 0.0);
        // font_scale is set only when the key exists, so TextFrame's own default stands otherwise.
        if (item.member("font_scale")) frame.font_scale = item.number("font_scale", 1.0);
        frame.rotation = item.number("rotation", 0.0);
        frame.wrap = item.flag("wrap", true);
        const std::string anchor = item.text("anchor").value_or("top");
        // Any anchor other than middle or bottom, including a missing one, gives Top.
        frame.anchor = anchor == "middle" ? Anchor::Middle : anchor == "bottom" ? Anchor::Bottom : Anchor::Top;
        if (const JsonArray* paragraphs = item.array("paragraphs"))
            for (const auto& p : *paragraphs) frame.paragraphs.push_back(paragraph(p));
        auto laid = layout_frame(context_, frame);
        std::move(laid.begin(), laid.end(), std::back_inserter(out));
    }

    // A missing member means no fill. Any rule other than "evenodd" gives NonZero.
    std::optional<PathFill> fill(const JsonValue* f) {
        if (!f) return std::nullopt;
        return PathFill{color(*f), f->number("opacity", 1.0),
                        f->text("rule").value_or("nonzero") == "evenodd" ? FillRule::EvenOdd : FillRule::NonZero};
    }
    std::optional<PathStroke> stroke(const JsonValue* s) {
        if (!s) return std::nullopt;
        // cap and join are read as doubles and cast to uint8_t, so 1.0 becomes 1. Missing ones are
        // 0.
        PathStroke out{color(*s), s->number("width", 1.0), s->number("opacity", 1.0),
                       static_cast<std::uint8_t>(s->number("cap", 0)), static_cast<std::uint8_t>(s->number("join", 0)), {}};
        if (const JsonArray* dash = s->array("dash"))
            for (std::size_t i = 0; i < dash->size(); ++i) out.dash.push_back(element(*dash, i));
        return out;
    }

    // Dispatches on "kind". A missing or unknown kind adds nothing and reports nothing. Missing
    // geometry keys read as 0 through n.
    void add(const JsonValue& item, std::vector<DrawItem>& out) {
        const std::string kind = item.text("kind").value_or("");
        const auto n = [&](std::string_view key) { return item.number(key, 0.0); };
        if (kind == "text") {
            text(item, out);
        } else if (kind == "glyphs") {
            glyphs(item, out);
        } else if (kind == "frame") {
            frame(item, out);
        } else if (kind == "fill_rect") {
            out.push_back(draw::FillRect{n("x"), n("y"), n("w"), n("h"), color(item)});
        } else if (kind == "stroke_rect") {
            out.push_back(draw::StrokeRect{n("x"), n("y"), n("w"), n("h"), color(item), item.number("width", 1.0)});
        } else if (kind == "line") {
            out.push_back(draw::Line{n("x1"), n("y1"), n("x2"), n("y2"), color(item), item.number("width", 1.0)});
        } else if (kind == "fill_circle") {
            out.push_back(draw::FillCircle{n("cx"), n("cy"), n("r"), color(item)});
        } else if (kind == "image") {
            // An image that failed to register draws nothing, as in a real export.
            const auto index = static_cast<std::size_t>(std::max(0.0, n("image")));
            if (index < images_.size() && images_[index] != no_image)
                out.push_back(draw::Image{images_[index], n("x"), n("y"), n("w"), n("h")});
        } else if (kind == "path") {
            out.push_back(draw::Path{segments(item.array("segments")), stroke(item.member("stroke")), fill(item.member("fill"))});
        } else if (kind == "group") {
            draw::Group group;
            if (const JsonArray* m = item.array("transform"))
                group.transform = Affine{element(*m, 0), element(*m, 1), element(*m, 2), element(*m, 3), element(*m, 4), element(*m, 5)};
            // clip is assigned only when the key holds an array; otherwise the group keeps its
            // default.
            if (item.array("clip")) group.clip = segments(item.array("clip"));
            // Children go through items and add again, so groups nest as deeply as the JSON does.
            items(item.array("children"), group.children);
            out.push_back(std::move(group));
        }
    }

public:
    // Sentinel stored in the image table for images that add_image rejected. add tests for it and
    // draws nothing for them.
    static constexpr std::uint32_t no_image = 0xFFFFFFFF;

private:
    // Borrowed from build, which creates both before the builder and keeps them alive until pages
    // are done.
    DocumentContext& context_;
    const std::vector<std::uint32_t>& images_;
};

// document is set only on success, and error only on failure. The timings are filled only on
// success.
struct BuildResult {
    std::optional<FinishedDocument> document;
    std::string error;
    double setup_seconds = 0, pages_seconds = 0, assembly_seconds = 0;
};

// Setup covers context creation and the font map. Pages covers image registration as well as item
// building, since both fall between t1 and t2. Assembly covers finish_document alone.
BuildResult build(const JsonValue& root) {
    using clock = std::chrono::steady_clock;
    const auto seconds = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    BuildResult result;
    const auto t0 = clock::now();
    // System fonts are on unless the description sets "system_fonts" to false.
    auto context = create_document_context(build_platform(), root.flag("system_fonts", true));
    if (!context) {
        result.error = context.error().display();
        return result;
    }
    std::map<std::string, std::string> font_map;
    // The map is used only when "font_map" is an object. Entries whose value is not a string are
    // skipped.
    if (const JsonValue* map = root.member("font_map"))
        if (const auto* object = std::get_if<tool::JsonObject>(&map->value))
            for (const auto& [key, value] : *object)
                if (const auto* s = std::get_if<std::string>(&value.value)) font_map.emplace(key, *s);
    apply_font_map(*context, font_map);
    const auto t1 = clock::now();

    std::vector<std::uint32_t> images;
    if (const JsonArray* files = root.array("images")) {
        for (const auto& file : *files) {
            const auto* path = std::get_if<std::string>(&file.value);
            // An unreadable file or a non-string entry fails the whole build. A file that
            // add_image rejects only records no_image, and its image items draw nothing.
            const auto bytes = path ? read_file(*path) : std::nullopt;
            if (!bytes) {
                result.error = "cannot read image " + (path ? *path : std::string("(not a string)"));
                return result;
            }
            const auto index = add_image(*context, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
            // One slot per "images" entry, in order, so an item's "image": i refers to the i-th
            // file.
            images.push_back(index.value_or(PageBuilder::no_image));
        }
    }
    std::vector<DrawPage> pages;
    // The builder must finish before the context is moved into finish_document below.
    PageBuilder builder(*context, images);
    if (const JsonArray* list = root.array("pages")) {
        for (const auto& page : *list) {
            DrawPage out;
            // Missing page dimensions become 0.
            out.width = page.number("width", 0.0);
            out.height = page.number("height", 0.0);
            builder.items(page.array("items"), out.items);
            pages.push_back(std::move(out));
        }
    }
    const auto t2 = clock::now();
    // The context is moved here and must not be used afterwards.
    auto finished = finish_document(std::move(*context), pages);
    const auto t3 = clock::now();
    // On failure, only the error is kept; no timings are recorded.
    if (!finished) {
        result.error = finished.error().display();
        return result;
    }
    result.document = std::move(*finished);
    result.setup_seconds = seconds(t0, t1);
    result.pages_seconds = seconds(t1, t2);
    result.assembly_seconds = seconds(t2, t3);
    return result;
}

// Exit code 2 marks bad arguments.
int usage() {
    std::fputs("usage: pagebuild PAGES.json -o OUT.pdf [--bench N]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output;
    int bench = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            // A trailing "-o" with no value falls through to the last branch and ends in usage.
            output = argv[++i];
        } else if (arg == "--bench" && i + 1 < argc) {
            // atoi gives 0 for non-numeric text, so "--bench x" also ends in usage.
            bench = std::atoi(argv[++i]);
            if (bench < 1) return usage();
        } else if (!arg.starts_with("-") && input.empty()) {
            input = arg;
        } else {
            return usage();
        }
    }
    // An output path may be omitted only in bench mode.
    if (input.empty() || (output.empty() && bench == 0)) return usage();

    const auto text = read_file(input);
    if (!text) {
        std::fprintf(stderr, "pagebuild: cannot read %s\n", input.c_str());
        return 1;
    }
    auto parsed = tool::parse_json(*text);
    // parse_json yields either an error message or the parsed root.
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "pagebuild: %s\n", message->c_str());
        return 1;
    }
    const JsonValue& root = std::get<JsonValue>(parsed);

    // Builds the whole document N times but writes nothing and prints no degradations. Each phase
    // keeps its own minimum, so the three figures can come from different runs: runs of (0.2, 0.5)
    // and (0.3, 0.4) for setup and pages report 0.2 and 0.4.
    if (bench > 0) {
        BuildResult best;
        for (int i = 0; i < bench; ++i) {
            BuildResult run = build(root);
            if (!run.document) {
                std::fprintf(stderr, "pagebuild: %s\n", run.error.c_str());
                return 1;
            }
            // The first run seeds each minimum, since best starts at zero.
            if (i == 0 || run.setup_seconds < best.setup_seconds) best.setup_seconds = run.setup_seconds;
            if (i == 0 || run.pages_seconds < best.pages_seconds) best.pages_seconds = run.pages_seconds;
            if (i == 0 || run.assembly_seconds < best.assembly_seconds) best.assembly_seconds = run.assembly_seconds;
        }
        std::printf("{\"runs\": %d, \"setup_seconds\": %.6f, \"pages_seconds\": %.6f, \"assembly_seconds\": %.6f}\n", bench,
                    best.setup_seconds, best.pages_seconds, best.assembly_seconds);
        return 0;
    }

    BuildResult result = build(root);
    if (!result.document) {
        std::fprintf(stderr, "pagebuild: %s\n", result.error.c_str());
        return 1;
    }
    // Degradations are printed before the write, so they appear even when writing then fails.
    for (const auto& degradation : result.document->degradations)
        std::fprintf(stderr, "%s\n", degradation.display().c_str());
    // Truncates any existing file. A failure to open shows up as a failed stream after close and
    // exits with 1.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(result.document->pdf.data(), static_cast<std::streamsize>(result.document->pdf.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "pagebuild: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
