#include "shape_dicts.hpp"

#include <array>
#include <string>

#include "pyref.hpp"

namespace deckforge::py {

namespace {

// Every key is created once and interned: dicts are built in bulk.
enum Key : std::size_t {
    kKind, kRect, kRectPoints, kParagraphs, kText, kGeometry, kFill, kStroke, kStrokeWidthEmu, kStrokeDash,
    kRelId, kMedia, kImageBytesLen, kChildren, kUri, kColWidths, kRows, kRuns, kLevel, kAlign, kFieldType,
    kFont, kEaFont, kCsFont, kSizePt, kBold, kItalic, kUnderline, kStrike, kColor, kCells, kHeight, kColSpan,
    kRowSpan, kMerged, kHidden, kKeyCount,
};

constexpr std::array<const char*, kKeyCount> kKeyNames{
    "kind", "rect", "rect_points", "paragraphs", "text", "geometry", "fill", "stroke", "stroke_width_emu",
    "stroke_dash", "rel_id", "media", "image_bytes_len", "children", "uri", "col_widths", "rows", "runs", "level",
    "align", "field_type", "font", "ea_font", "cs_font", "size_pt", "bold", "italic", "underline", "strike",
    "color", "cells", "height", "col_span", "row_span", "merged", "hidden",
};

PyObject* key(Key which) {
    static std::array<PyObject*, kKeyCount> keys{};
    if (keys[which] == nullptr) keys[which] = PyUnicode_InternFromString(kKeyNames[which]);
    return keys[which];
}

// A dict under construction; set() takes ownership of the value.
class DictBuilder {
public:
    DictBuilder() : dict_(Ref::steal(PyDict_New())) {}

    bool set(Key which, PyObject* value) {
        Ref owned = Ref::steal(value);
        if (!dict_ || !owned) return false;
        PyObject* name = key(which);
        return name != nullptr && PyDict_SetItem(dict_.get(), name, owned.get()) == 0;
    }
    PyObject* finish(bool ok) { return ok ? dict_.release() : nullptr; }

private:
    Ref dict_;
};

PyObject* none() { Py_RETURN_NONE; }
PyObject* boolean(bool value) { return PyBool_FromLong(value ? 1 : 0); }
PyObject* integer(std::int64_t value) { return PyLong_FromLongLong(value); }

PyObject* optional_str(const std::optional<std::string>& value) { return value ? new_str(*value) : none(); }
PyObject* optional_int(const std::optional<std::int64_t>& value) { return value ? integer(*value) : none(); }

// Six upper-case hex digits of an RGB colour; None for scheme colours.
PyObject* color_text(const std::optional<Color>& color) {
    if (!color) return none();
    const auto* rgb = std::get_if<RgbColor>(&color->value);
    if (rgb == nullptr) return none();
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::array<std::uint8_t, 3> bytes{rgb->r, rgb->g, rgb->b};
    char text[6];
    for (std::size_t i = 0; i < 3; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return PyUnicode_FromStringAndSize(text, 6);
}

PyObject* fill_text(const std::optional<Fill>& fill) {
    if (!fill) return none();
    if (const auto* solid = std::get_if<SolidFill>(&*fill)) return color_text(solid->color);
    if (const auto* gradient = std::get_if<GradientFill>(&*fill); gradient != nullptr && !gradient->stops.empty()) {
        return color_text(gradient->stops.front().color);
    }
    return none();
}

template <class Item, class Convert>
PyObject* list_of(const std::vector<Item>& items, Convert convert) {
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject* item = convert(items[i]);
        if (item == nullptr) return nullptr;
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

// "rect" and "rect_points" together.
bool set_rect(DictBuilder& dict, const std::optional<Transform>& transform) {
    if (!transform || !transform->frame) return dict.set(kRect, none()) && dict.set(kRectPoints, none());
    const Rect& r = *transform->frame;
    return dict.set(kRect, Py_BuildValue("(LLLL)", static_cast<long long>(r.x), static_cast<long long>(r.y),
                                         static_cast<long long>(r.cx), static_cast<long long>(r.cy))) &&
           dict.set(kRectPoints, Py_BuildValue("(dddd)", static_cast<double>(r.x) / 12700.0,
                                               static_cast<double>(r.y) / 12700.0, static_cast<double>(r.cx) / 12700.0,
                                               static_cast<double>(r.cy) / 12700.0));
}

const char* run_kind_name(RunKind kind) {
    switch (kind) {
    case RunKind::Text: return "text";
    case RunKind::Break: return "break";
    case RunKind::Field: return "field";
    }
    return "text";
}

PyObject* run_dict(const Run& run) {
    static const RunProperties no_properties;
    const RunProperties& p = run.properties ? *run.properties : no_properties;
    DictBuilder dict;
    const bool ok = dict.set(kText, new_str(run.text)) && dict.set(kKind, PyUnicode_FromString(run_kind_name(run.kind))) &&
                    dict.set(kFieldType, run.kind == RunKind::Field ? optional_str(run.field_type) : none()) &&
                    dict.set(kFont, optional_str(p.latin)) && dict.set(kEaFont, optional_str(p.ea)) &&
                    dict.set(kCsFont, optional_str(p.cs)) &&
                    dict.set(kSizePt, p.size_pt ? PyFloat_FromDouble(static_cast<double>(*p.size_pt)) : none()) &&
                    dict.set(kBold, boolean(p.bold.value_or(false))) &&
                    dict.set(kItalic, boolean(p.italic.value_or(false))) &&
                    dict.set(kUnderline, boolean(p.underline.value_or(false))) &&
                    dict.set(kStrike, boolean(p.strike.value_or(false))) && dict.set(kColor, color_text(p.color));
    return dict.finish(ok);
}

PyObject* paragraph_dict(const Paragraph& paragraph) {
    DictBuilder dict;
    const bool ok = dict.set(kRuns, list_of(paragraph.runs, run_dict)) &&
                    dict.set(kText, new_str(paragraph_text(paragraph))) && dict.set(kLevel, integer(paragraph.level)) &&
                    dict.set(kAlign, optional_str(paragraph.align));
    return dict.finish(ok);
}

// "paragraphs" and "text" of a text body; an absent body gives [] and None.
bool set_text_body(DictBuilder& dict, const TextBody* body) {
    if (body == nullptr) return dict.set(kParagraphs, PyList_New(0)) && dict.set(kText, none());
    return dict.set(kParagraphs, list_of(body->paragraphs, paragraph_dict)) &&
           dict.set(kText, new_str(paragraphs_text(body->paragraphs)));
}

bool set_outline(DictBuilder& dict, const Geometry& geometry, const std::optional<Fill>& fill,
                 const std::optional<Line>& line) {
    return dict.set(kGeometry, optional_str(geometry.preset)) && dict.set(kFill, fill_text(fill)) &&
           dict.set(kStroke, line ? color_text(line->color) : none()) &&
           dict.set(kStrokeWidthEmu, line ? optional_int(line->width) : none()) &&
           dict.set(kStrokeDash, line ? optional_str(line->dash) : none());
}

// A cell's "fill" is its colour only when it is solid.
PyObject* cell_fill_text(const std::optional<Fill>& fill) {
    const auto* solid = fill ? std::get_if<SolidFill>(&*fill) : nullptr;
    return solid != nullptr ? color_text(solid->color) : none();
}

PyObject* cell_dict(const TableCell& cell) {
    DictBuilder dict;
    const bool ok = dict.set(kParagraphs, list_of(cell.paragraphs, paragraph_dict)) &&
                    dict.set(kText, new_str(paragraphs_text(cell.paragraphs))) && dict.set(kColSpan, integer(cell.col_span)) &&
                    dict.set(kRowSpan, integer(cell.row_span)) && dict.set(kFill, cell_fill_text(cell.fill)) &&
                    dict.set(kMerged, boolean(cell.merged));
    return dict.finish(ok);
}

PyObject* row_dict(const TableRow& row) {
    DictBuilder dict;
    const bool ok =
        dict.set(kCells, list_of(row.cells, cell_dict)) &&
        dict.set(kText, list_of(row.cells, [](const TableCell& cell) { return new_str(paragraphs_text(cell.paragraphs)); })) &&
        dict.set(kHeight, optional_int(row.height));
    return dict.finish(ok);
}

PyObject* kind_name(const char* name) { return PyUnicode_InternFromString(name); }

PyObject* shape_dict(const Shape& shape);

struct ShapeDictVisitor {
    DictBuilder& dict;

    bool operator()(const TextShape& s) const {
        return dict.set(kKind, kind_name("text")) && set_rect(dict, s.transform) && set_text_body(dict, &s.text_body);
    }
    bool operator()(const AutoShape& s) const {
        return dict.set(kKind, kind_name("auto")) && set_rect(dict, s.transform) &&
               set_outline(dict, s.geometry, s.fill, s.line) && set_text_body(dict, s.text_body ? &*s.text_body : nullptr);
    }
    bool operator()(const ConnectorShape& s) const {
        return dict.set(kKind, kind_name("connector")) && set_rect(dict, s.transform) &&
               set_outline(dict, s.geometry, s.fill, s.line);
    }
    bool operator()(const PictureShape& s) const {
        return dict.set(kKind, kind_name("picture")) && set_rect(dict, s.transform) && dict.set(kRelId, new_str(s.rel_id)) &&
               dict.set(kMedia, optional_str(s.media_name)) &&
               dict.set(kImageBytesLen, PyLong_FromUnsignedLongLong(s.image_bytes_len));
    }
    // Group depth is bounded by the XML reader's nesting limit.
    bool operator()(const GroupShape& s) const {
        return dict.set(kKind, kind_name("group")) && dict.set(kChildren, list_of(s.children, shape_dict));
    }
    bool operator()(const GraphicFrameShape& s) const {
        return dict.set(kKind, kind_name("placeholder")) && set_rect(dict, s.transform) && dict.set(kUri, optional_str(s.uri));
    }
    bool operator()(const TableShape& s) const {
        return dict.set(kKind, kind_name("table")) && set_rect(dict, s.transform) &&
               dict.set(kColWidths, list_of(s.table.col_widths, integer)) && dict.set(kRows, list_of(s.table.rows, row_dict));
    }
};

PyObject* shape_dict(const Shape& shape) {
    DictBuilder dict;
    bool ok = std::visit(ShapeDictVisitor{dict}, shape.value);
    // Only hidden shapes carry the key, so other dicts stay as they were.
    if (ok && shape.hidden) ok = dict.set(kHidden, boolean(true));
    return dict.finish(ok);
}

}  // namespace

PyObject* shapes_to_list(const std::vector<Shape>& shapes) { return list_of(shapes, shape_dict); }

}  // namespace deckforge::py
