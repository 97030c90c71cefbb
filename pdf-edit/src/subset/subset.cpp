// Subsetting a face: TrueType outlines keep their glyf data, CFF outlines are
// rewritten as a CID-keyed CFF; both keep every glyph id up to the largest
// kept one and rebuild the tables around the outlines.
#include "pdf-edit/subset.hpp"

#include <array>
#include <span>
#include <vector>

#include "subset/big_endian.hpp"
#include "subset/cff_subset.hpp"
#include "subset/cmap_builder.hpp"
#include "subset/glyf_subset.hpp"
#include "subset/header_tables.hpp"
#include "subset/sfnt_reader.hpp"
#include "subset/sfnt_writer.hpp"

namespace deckforge::edit {
namespace {

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;

// Tables that hold for any subset of the face and are copied unchanged.
constexpr std::array kTrueTypeCopied = {make_tag("OS/2"), make_tag("cvt "), make_tag("fpgm"), make_tag("prep"),
                                        make_tag("name")};
constexpr std::array kCffCopied = {make_tag("OS/2"), make_tag("name")};

// Adds the rebuilt and copied tables around the outline tables and writes the font.
std::optional<SubsetFont> assemble(const SfntFace& face, const GlyphUse& use, std::uint16_t glyph_count,
                                   OutlineFormat format, std::vector<OutputTable> tables) {
    const bool truetype = format == OutlineFormat::TrueType;
    // CFF subsets are our own form, so they may also drop the metrics of
    // glyphs that are not drawn; TrueType subsets keep the source metrics.
    const auto header = build_header_tables(face, glyph_count, truetype ? MaxpForm::CopySource : MaxpForm::Version05,
                                            truetype, truetype ? nullptr : &use);
    if (!header) return std::nullopt;
    const std::string cmap = build_cmap(use);
    tables.insert(tables.end(), {{make_tag("head"), header->head},
                                 {make_tag("hhea"), header->hhea},
                                 {make_tag("hmtx"), header->hmtx},
                                 {make_tag("maxp"), header->maxp},
                                 {make_tag("post"), header->post},
                                 {make_tag("cmap"), cmap}});
    for (const std::uint32_t tag : truetype ? std::span<const std::uint32_t>(kTrueTypeCopied) : kCffCopied) {
        if (const auto data = face.table(tag)) tables.push_back({tag, *data});
    }
    return SubsetFont{write_sfnt(truetype ? kTrueTypeVersion : make_tag("OTTO"), std::move(tables)), format};
}

std::optional<SubsetFont> subset_truetype(const SfntFace& face, const GlyphUse& use) {
    const auto outlines = subset_glyf(face, use);
    if (!outlines) return std::nullopt;
    return assemble(face, use, outlines->glyph_count, OutlineFormat::TrueType,
                    {{make_tag("glyf"), outlines->glyf}, {make_tag("loca"), outlines->loca}});
}

std::optional<SubsetFont> subset_cff_face(const SfntFace& face, std::string_view cff, const GlyphUse& use) {
    const auto outlines = subset_cff(cff, use);
    if (!outlines) return std::nullopt;
    return assemble(face, use, outlines->glyph_count, OutlineFormat::Cff, {{make_tag("CFF "), outlines->cff}});
}

}  // namespace

std::optional<SubsetFont> subset_font(std::string_view font_bytes, std::uint32_t face_index, const GlyphUse& use) {
    const auto face = read_sfnt_face(font_bytes, face_index);
    if (!face) return std::nullopt;
    if (face->table(make_tag("glyf"))) return subset_truetype(*face, use);
    if (const auto cff = face->table(make_tag("CFF "))) return subset_cff_face(*face, *cff, use);
    return std::nullopt;
}

std::optional<std::string> extract_face(std::string_view font_bytes, std::uint32_t face_index) {
    const auto face = read_sfnt_face(font_bytes, face_index);
    if (!face) return std::nullopt;
    std::vector<OutputTable> tables;
    tables.reserve(face->tables.size());
    for (const TableRecord& record : face->tables) {
        tables.push_back({record.tag, font_bytes.substr(record.offset, record.length)});
    }
    return write_sfnt(face->version, std::move(tables));
}

}  // namespace deckforge::edit
