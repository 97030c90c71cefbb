// Small synthetic fonts for the subsetter's tests: an sfnt writer that
// trusts its input (so tests can break it on purpose), TrueType glyphs and
// tables, and a CFF table writer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace deckforge::edit::testing {

inline std::string be16(std::uint32_t v) { return {static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)}; }
inline std::string be32(std::uint32_t v) { return be16(v >> 16) + be16(v & 0xffff); }

struct Table {
    std::string tag;
    std::string data;
};
using Tables = std::vector<Table>;

// Tables in the given order, 4-byte aligned, checksums left 0; the
// directory starts at `base` (non-zero inside a collection).
inline std::string sfnt(const Tables& tables, std::uint32_t version = 0x00010000, std::uint32_t base = 0) {
    std::string head = be32(version) + be16(static_cast<std::uint32_t>(tables.size())) + be16(0) + be16(0) + be16(0);
    std::string data;
    std::uint32_t at = base + 12 + 16 * static_cast<std::uint32_t>(tables.size());
    for (const Table& t : tables) {
        head += t.tag + be32(0) + be32(at) + be32(static_cast<std::uint32_t>(t.data.size()));
        std::string padded = t.data;
        padded.resize((padded.size() + 3) & ~std::size_t{3}, '\0');
        data += padded;
        at += static_cast<std::uint32_t>(padded.size());
    }
    return head + data;
}

inline std::string collection(const std::vector<Tables>& faces) {
    std::string out = std::string("ttcf") + be32(0x00010000) + be32(static_cast<std::uint32_t>(faces.size()));
    const std::size_t offsets = out.size();
    out.resize(offsets + 4 * faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        out.replace(offsets + 4 * i, 4, be32(static_cast<std::uint32_t>(out.size())));
        out += sfnt(faces[i], 0x00010000, static_cast<std::uint32_t>(out.size()));
    }
    return out;
}

// One contour of one point at (x, 1): 17 bytes, so the subset must pad it.
inline std::string simple_glyph(std::uint8_t x) {
    return be16(1) + be16(0) + be16(0) + be16(x) + be16(1) + be16(0) + be16(0) + std::string{'\x37'} +
           std::string{static_cast<char>(x)} + std::string{'\x01'};
}

// Components placed with word offsets; every header but the last says more follow.
inline std::string composite_glyph(const std::vector<std::uint16_t>& components) {
    std::string out = be16(0xffff) + be16(0) + be16(0) + be16(10) + be16(10);
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::uint32_t flags = 0x0001 | 0x0002 | (i + 1 < components.size() ? 0x0020 : 0);
        out += be16(flags) + be16(components[i]) + be16(0) + be16(0);
    }
    return out;
}

struct TrueTypeOptions {
    bool long_loca = true;
    std::uint16_t units_per_em = 1000;
    std::uint16_t long_metrics = 0;  // 0: one per glyph
    std::uint32_t glyph_count = 0;   // 0: the number of glyphs given
};

inline std::string head_table(std::uint16_t units_per_em, bool long_loca) {
    std::string head = be32(0x00010000) + be32(0x00010000) + be32(0x12345678) + be32(0x5F0F3CF5) + be16(0x000B) +
                       be16(units_per_em);
    head.resize(50, '\0');
    return head + be16(long_loca ? 1 : 0) + be16(0);
}

// The tables of a TrueType face, in the order a font tool might write them,
// with extra tables the subset must copy or drop. Advance of glyph g: 500 + g,
// left side bearing g.
inline Tables truetype_tables(const std::vector<std::string>& glyphs, const TrueTypeOptions& options = {}) {
    const auto count = static_cast<std::uint32_t>(glyphs.size());
    const std::uint32_t long_metrics = options.long_metrics == 0 ? count : options.long_metrics;
    std::string glyf;
    std::string loca;
    for (const std::string& glyph : glyphs) {
        loca += options.long_loca ? be32(static_cast<std::uint32_t>(glyf.size()))
                                  : be16(static_cast<std::uint32_t>(glyf.size() / 2));
        glyf += glyph;
        if (!options.long_loca && glyf.size() % 2 != 0) glyf.push_back('\0');
    }
    loca += options.long_loca ? be32(static_cast<std::uint32_t>(glyf.size()))
                              : be16(static_cast<std::uint32_t>(glyf.size() / 2));
    std::string hmtx;
    for (std::uint32_t g = 0; g < count; ++g) hmtx += g < long_metrics ? be16(500 + g) + be16(g) : be16(g);
    std::string hhea = be32(0x00010000) + be16(800) + be16(0xff38);
    hhea.resize(34, '\0');
    hhea += be16(long_metrics);
    std::string maxp = be32(0x00010000) + be16(options.glyph_count == 0 ? count : options.glyph_count);
    maxp.resize(32, '\0');
    std::string post = be32(0x00020000) + be32(0xfff40000) + be16(0xff9c) + be16(50) + be32(1);
    post.resize(34, '\0');
    return {{"head", head_table(options.units_per_em, options.long_loca)},
            {"hhea", hhea},
            {"maxp", maxp},
            {"OS/2", std::string(96, '\x02')},
            {"hmtx", hmtx},
            {"cmap", be16(0) + be16(1) + be16(3) + be16(1) + be32(12) + be16(99) + be16(6) + be16(0)},
            {"fpgm", "\xb0\x01"},
            {"prep", "\xb0\x02\x00"},
            {"cvt ", be16(7) + be16(8)},
            {"loca", loca},
            {"glyf", glyf},
            {"kern", be32(0)},
            {"name", be16(0) + be16(0) + be16(6)},
            {"post", post},
            {"GSUB", be32(0x00010000)}};
}

inline std::string truetype_font(const std::vector<std::string>& glyphs, const TrueTypeOptions& options = {}) {
    return sfnt(truetype_tables(glyphs, options));
}

// Replaces the data of one table.
inline Tables with_table(Tables tables, const std::string& tag, std::string data) {
    for (Table& t : tables) {
        if (t.tag == tag) t.data = std::move(data);
    }
    return tables;
}

// A CFF INDEX with 4-byte offsets.
inline std::string cff_index(const std::vector<std::string>& items) {
    if (items.empty()) return be16(0);
    std::string out = be16(static_cast<std::uint32_t>(items.size())) + "\x04";
    std::uint32_t offset = 1;
    out += be32(offset);
    for (const std::string& item : items) out += be32(offset += static_cast<std::uint32_t>(item.size()));
    for (const std::string& item : items) out += item;
    return out;
}

// A DICT integer operand in its five-byte form.
inline std::string cff_int(std::int32_t v) { return std::string("\x1d") + be32(static_cast<std::uint32_t>(v)); }

struct CffOptions {
    std::vector<std::string> charstrings;
    std::vector<std::string> global_subrs;
    std::vector<std::string> local_subrs;  // of every font dict
    bool cid = false;  // CID-keyed with two font dicts: odd glyphs use the second
};

// A name-keyed or CID-keyed CFF table: header, INDEXes, charset (format 0),
// CharStrings, then the Private DICTs each followed by its local subroutines.
inline std::string cff_table(const CffOptions& options) {
    const auto glyphs = static_cast<std::uint32_t>(options.charstrings.size());
    const int fonts = options.cid ? 2 : 1;
    const std::string private_body = std::string("\x8b\x8b\x14") + "\xf8\x88\x15";  // defaultWidthX 0, nominalWidthX 500
    const std::string private_dict =
        private_body + (options.local_subrs.empty() ? "" : cff_int(static_cast<std::int32_t>(private_body.size() + 6)) + "\x13");
    const std::string local = options.local_subrs.empty() ? "" : cff_index(options.local_subrs);
    const std::string strings = options.cid ? cff_index({"Adobe", "Identity", "Test-A", "Test-B"}) : cff_index({"Test Full"});

    std::string charset(1, '\0');  // format 0
    for (std::uint32_t g = 1; g < glyphs; ++g) charset += be16(options.cid ? g + 100 : g);
    std::string fd_select(1, '\0');  // format 0
    for (std::uint32_t g = 0; g < glyphs; ++g) fd_select += static_cast<char>(options.cid ? g % 2 : 0);

    // Offsets are five-byte operands, so the top DICT's size is known up front.
    const auto top = [&](std::uint32_t charset_at, std::uint32_t charstrings_at, std::uint32_t fd_at,
                         std::uint32_t select_at, std::uint32_t private_at) {
        std::string dict;
        if (options.cid) dict += cff_int(391) + cff_int(392) + cff_int(0) + "\x0c\x1e";
        dict += cff_int(391 + (options.cid ? 2 : 0)) + "\x02";  // FullName
        dict += cff_int(charset_at) + "\x0f" + cff_int(charstrings_at) + "\x11";
        if (options.cid) {
            dict += cff_int(fd_at) + "\x0c\x24" + cff_int(select_at) + "\x0c\x25";
        } else {
            dict += cff_int(static_cast<std::int32_t>(private_dict.size())) + cff_int(private_at) + "\x12";
        }
        return dict;
    };
    const auto font_dict = [&](int i, std::uint32_t private_at) {
        return cff_int(393 + i) + "\x0c\x26" + cff_int(static_cast<std::int32_t>(private_dict.size())) +
               cff_int(private_at) + "\x12";
    };
    const std::string header = std::string("\x01\x00\x04\x04", 4) + cff_index({"Test"});
    const std::size_t top_size = cff_index({top(0, 0, 0, 0, 0)}).size();
    std::uint32_t at = static_cast<std::uint32_t>(header.size() + top_size + strings.size() +
                                                  cff_index(options.global_subrs).size());
    const std::uint32_t charset_at = at;
    at += static_cast<std::uint32_t>(charset.size());
    const std::uint32_t select_at = at;
    if (options.cid) at += static_cast<std::uint32_t>(fd_select.size());
    const std::uint32_t charstrings_at = at;
    at += static_cast<std::uint32_t>(cff_index(options.charstrings).size());
    const std::uint32_t fd_at = at;
    std::vector<std::string> font_dicts(static_cast<std::size_t>(fonts), font_dict(0, 0));
    if (options.cid) at += static_cast<std::uint32_t>(cff_index(font_dicts).size());
    const std::uint32_t private_at = at;
    const std::uint32_t private_stride = static_cast<std::uint32_t>(private_dict.size() + local.size());
    for (int i = 0; i < fonts; ++i) font_dicts[static_cast<std::size_t>(i)] = font_dict(i, private_at + i * private_stride);

    std::string out = header + cff_index({top(charset_at, charstrings_at, fd_at, select_at, private_at)}) + strings +
                      cff_index(options.global_subrs) + charset + (options.cid ? fd_select : "") +
                      cff_index(options.charstrings) + (options.cid ? cff_index(font_dicts) : "");
    for (int i = 0; i < fonts; ++i) out += private_dict + local;
    return out;
}

// An OpenType wrapper around a CFF table, with the tables a subset rebuilds.
inline std::string cff_font(const std::string& cff) {
    Tables tables = truetype_tables({"", ""});
    std::erase_if(tables, [](const Table& t) { return t.tag == "glyf" || t.tag == "loca"; });
    tables = with_table(tables, "maxp", be32(0x00005000) + be16(2));
    tables.push_back({"CFF ", cff});
    return sfnt(tables, 0x4F54544F);
}

}  // namespace deckforge::edit::testing
