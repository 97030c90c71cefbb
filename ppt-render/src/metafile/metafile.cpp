/*
 * Recognises EMF or WMF bytes, plays them into draw items and places those items in the target
 * box. sniff reads only header fields. draw passes the bytes to the matching player together with
 * a Findings record, reports what the player noted, and wraps whatever was drawn in a group
 * clipped to the box.
 */
#include "metafile/metafile.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "metafile/device_context.hpp"
#include "metafile/players.hpp"
#include "metafile/record_reader.hpp"
#include "shape_outline.hpp"

namespace deckforge::render::metafile {
namespace {

constexpr std::uint32_t emf_signature = 0x464D4520;  // " EMF"
constexpr std::uint32_t wmf_placeable_key = 0x9AC6CDD7;
constexpr std::size_t emf_signature_at = 40;

// Each kind of finding goes under its own key, and every count in a message belongs to this
// picture alone.
void report(const Findings& findings, bool drew, RenderState& state) {
    if (findings.unknown_records > 0) {
        report_feature_once(state, "metafile-record",
                            std::to_string(findings.unknown_records) + " metafile records of unsupported kinds skipped");
    }
    if (findings.damaged_records > 0 || findings.truncated) {
        report_feature_once(state, "metafile-damaged",
                            "damaged metafile: " + std::to_string(findings.damaged_records) + " records unreadable" +
                                (findings.truncated ? ", record stream cut short" : ""));
    }
    if (findings.budget_spent) {
        report_feature_once(state, "metafile-budget", "metafile too large to draw whole; drawn in part");
    }
    if (findings.approximated) {
        report_feature_once(state, "metafile-approximate",
                            "metafile clip, raster operation or pattern brush drawn approximately");
    }
    if (findings.glyph_index_texts > 0) {
        report_feature_once(state, "metafile-glyph-index",
                            std::to_string(findings.glyph_index_texts) + " metafile texts given as glyph numbers not drawn");
    }
    if (findings.bitmaps_dropped > 0) {
        report_feature_once(state, "metafile-bitmap",
                            std::to_string(findings.bitmaps_dropped) + " metafile bitmaps could not be read");
    }
    // The EMF+ note is raised only when nothing was drawn; if GDI records did draw, the picture
    // shows without it.
    if (!drew && findings.emf_plus) {
        report_feature_once(state, "metafile-emfplus", "EMF+ picture without GDI records not drawn");
    }
}

}  // namespace

Format sniff(std::span<const std::uint8_t> bytes) {
    RecordReader head(bytes);
    // An EMF opens with its header record, so two things must match: record type 1 in the first
    // word and the signature at byte 40.
    if (head.u32(0) == 1 && head.u32(emf_signature_at) == emf_signature) return Format::Emf;
    if (head.u32(0) == wmf_placeable_key) return Format::Wmf;
    // A standard WMF header has, for example, type 2 for a disk file, a 9-word header and version
    // 0x0300; bytes too short to hold these fields fail short_read.
    const std::uint16_t type = head.u16(0), header_words = head.u16(2), version = head.u16(4);
    if (!head.short_read() && (type == 1 || type == 2) && header_words == 9 && (version == 0x0100 || version == 0x0300)) {
        return Format::Wmf;
    }
    return Format::None;
}

Items draw(std::span<const std::uint8_t> bytes, const PlacedBox& box, typeset::DocumentContext& context,
           RenderState& state) {
    Findings findings;
    const Format format = sniff(bytes);
    if (format == Format::None) return {};
    const Box target{box.x0, box.y0, box.x1, box.y1};
    Played played = format == Format::Emf ? play_emf(bytes, target, context, findings)
                                          : play_wmf(bytes, target, context, findings);
    const bool drew = !played.items.empty();
    // Findings are reported before the empty check, so a picture that drew nothing still says why.
    report(findings, drew, state);
    if (!drew) return {};

    typeset::draw::Group placed;
    // A player that did not map the picture itself has the bounds of what it drew fitted onto the
    // box; with no bounds or no fit, nothing is returned.
    if (!played.mapped) {
        // A file that does not say what it shows is shown whole.
        const std::optional<typeset::Affine> onto = played.covered ? frame_onto(*played.covered, target) : std::nullopt;
        if (!onto) return {};
        placed.transform = *onto;
    }
    placed.children = std::move(played.items);
    // The clip group sits outside the placed group, so the clip stays in page points whatever
    // transform the picture gets.
    typeset::draw::Group clipped;
    clipped.clip = box_outline(box);
    clipped.children.emplace_back(std::move(placed));
    return Items{std::move(clipped)};
}

}  // namespace deckforge::render::metafile
