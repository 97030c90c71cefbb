// One embedded font: a composite Type0 font over one CID font whose CIDs are
// the glyph ids, with the font program (a subset when possible) and a
// ToUnicode map so that text extraction gives back the characters drawn.
#include "pdf-edit/subset.hpp"
#include "emit/codes.hpp"
#include "emit/pdf_names.hpp"
#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {
namespace {

using pdf::Array;
using pdf::Dictionary;
using pdf::Object;

constexpr int flag_fixed_pitch = 1;
constexpr int flag_nonsymbolic = 32;
constexpr int flag_italic = 64;
// Glyph-use entries per bfchar block; PostScript limits a block to 100.
constexpr std::size_t bfchar_block = 100;
// A bfchar destination holds at most 512 bytes; a glyph standing for a
// longer text keeps the characters that fit, as the run it is drawn in
// carries its whole text in an ActualText span anyway.
constexpr std::size_t max_destination_units = 256;

void append_destination(std::string& out, const std::u32string& text) {
    std::size_t units = 0;
    for (const char32_t c : text) {
        const Utf16Units code = utf16_units(c);
        units += code.count;
        if (units > max_destination_units) break;
        for (std::size_t i = 0; i < code.count; ++i) append_hex4(out, code.units[i]);
    }
}

Object real_array(std::initializer_list<double> values) {
    Array array;
    for (const double value : values) array.emplace_back(value);
    return array;
}

struct FontProgram {
    std::string bytes;
    edit::OutlineFormat format = edit::OutlineFormat::TrueType;
    std::string base_font;
};

// The whole face as a standalone file; a collection cannot be embedded as is.
FontProgram whole_font(const FontFile& file) {
    FontProgram program;
    program.base_font = file.postscript_name;
    auto standalone = edit::extract_face(file.bytes.view(), file.face_index);
    program.bytes = standalone ? std::move(*standalone) : std::string(file.bytes.view());
    // "OTTO" marks CFF outlines in an OpenType wrapper.
    if (program.bytes.starts_with("OTTO")) program.format = edit::OutlineFormat::Cff;
    return program;
}

FontProgram font_program(const FontFile& file, const GlyphUse& use) {
    if (!file.embed_whole) {
        if (auto subset = edit::subset_font(file.bytes.view(), file.face_index, use)) {
            return {std::move(subset->bytes), subset->format, edit::subset_tag(use) + "+" + file.postscript_name};
        }
    }
    return whole_font(file);
}

Array width_array(const FontFile& file, const GlyphUse& use) {
    Array widths;
    for (const auto& [glyph, character] : use) {
        if (glyph >= file.glyph_count) continue;
        widths.emplace_back(static_cast<std::int64_t>(glyph));
        const double width = glyph < file.advance_widths.size() ? file.advance_widths[glyph] : 0.0;
        widths.emplace_back(Array{Object(width)});
    }
    return widths;
}

}  // namespace

std::string to_unicode_cmap(const GlyphTexts& texts) {
    std::string out =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n"
        "<0000> <FFFF>\n"
        "endcodespacerange\n";
    // A glyph that reads as nothing has no entry to write.
    std::vector<GlyphTexts::const_iterator> entries;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (!it->second.empty()) entries.push_back(it);
    }
    auto entry = entries.begin();
    std::size_t remaining = entries.size();
    while (remaining > 0) {
        const std::size_t count = std::min(remaining, bfchar_block);
        out += std::to_string(count);
        out += " beginbfchar\n";
        for (std::size_t i = 0; i < count; ++i, ++entry) {
            out += '<';
            append_hex4(out, (*entry)->first);
            out += "> <";
            append_destination(out, (*entry)->second);
            out += ">\n";
        }
        out += "endbfchar\n";
        remaining -= count;
    }
    out +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return out;
}

pdf::Result<pdf::Reference> embed_font(const UsedFont& font, pdf::Document& document, const FontUse& use) {
    const FontFile& file = font.file;
    FontProgram program = font_program(file, use.glyphs);
    const bool cff = program.format == edit::OutlineFormat::Cff;

    Dictionary file_dict;
    file_dict.set("Filter", pdf_name("FlateDecode"));
    if (cff) {
        file_dict.set("Subtype", pdf_name("OpenType"));
    } else {
        file_dict.set("Length1", static_cast<std::int64_t>(program.bytes.size()));
    }
    const auto font_file = document.add_object(pdf::Stream{std::move(file_dict), pdf::flate_encode(program.bytes)});
    if (!font_file) return std::unexpected(font_file.error());

    int flags = flag_nonsymbolic;
    if (file.italic_angle != 0.0) flags += flag_italic;
    if (file.fixed_pitch) flags += flag_fixed_pitch;
    Dictionary descriptor;
    descriptor.set("Type", pdf_name("FontDescriptor"));
    descriptor.set("FontName", pdf_name(program.base_font));
    descriptor.set("Flags", static_cast<std::int64_t>(flags));
    descriptor.set("FontBBox", real_array({file.bbox[0], file.bbox[1], file.bbox[2], file.bbox[3]}));
    descriptor.set("ItalicAngle", file.italic_angle);
    descriptor.set("Ascent", file.ascent);
    descriptor.set("Descent", file.descent);
    descriptor.set("CapHeight", file.cap_height);
    descriptor.set("StemV", std::int64_t{80});
    descriptor.set(cff ? "FontFile3" : "FontFile2", *font_file);
    const auto descriptor_ref = document.add_object(std::move(descriptor));
    if (!descriptor_ref) return std::unexpected(descriptor_ref.error());

    Dictionary cmap_dict;
    cmap_dict.set("Filter", pdf_name("FlateDecode"));
    const auto to_unicode = document.add_object(pdf::Stream{std::move(cmap_dict), pdf::flate_encode(to_unicode_cmap(use.texts))});
    if (!to_unicode) return std::unexpected(to_unicode.error());

    Dictionary system_info;
    system_info.set("Registry", pdf::String{"Adobe"});
    system_info.set("Ordering", pdf::String{"Identity"});
    system_info.set("Supplement", std::int64_t{0});
    Dictionary cid_font;
    cid_font.set("Type", pdf_name("Font"));
    // CFF programs are rewritten CID-keyed with an identity charset, so
    // glyph ids serve as CIDs there too.
    cid_font.set("Subtype", pdf_name(cff ? "CIDFontType0" : "CIDFontType2"));
    cid_font.set("BaseFont", pdf_name(program.base_font));
    cid_font.set("CIDSystemInfo", std::move(system_info));
    if (!cff) cid_font.set("CIDToGIDMap", pdf_name("Identity"));
    cid_font.set("FontDescriptor", *descriptor_ref);
    cid_font.set("DW", std::int64_t{1000});
    cid_font.set("W", width_array(file, use.glyphs));
    const auto cid_ref = document.add_object(std::move(cid_font));
    if (!cid_ref) return std::unexpected(cid_ref.error());

    Dictionary type0;
    type0.set("Type", pdf_name("Font"));
    type0.set("Subtype", pdf_name("Type0"));
    type0.set("BaseFont", pdf_name(program.base_font));
    type0.set("Encoding", pdf_name("Identity-H"));
    type0.set("DescendantFonts", Array{Object(*cid_ref)});
    type0.set("ToUnicode", *to_unicode);
    return document.add_object(std::move(type0));
}

}  // namespace deckforge::typeset
