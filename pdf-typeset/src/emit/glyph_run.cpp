#include "emit/glyph_run.hpp"

#include <cmath>

#include "emit/codes.hpp"
#include "emit/glyph_readings.hpp"
#include "utf8.hpp"

namespace deckforge::typeset {
namespace {

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0.0; }

// Builds the show operators of one run. Numbers are in thousandths of the
// font size, positive to the left, as TJ reads them. A stretch without
// moves is shown with Tj, as plain text is.
class ShowWriter {
public:
    explicit ShowWriter(std::string& out) : out_(out) {}

    void glyph(std::uint16_t id) {
        if (!in_hex_) {
            if (!shown_.empty()) shown_ += ' ';
            shown_ += '<';
            in_hex_ = true;
        }
        append_hex4(shown_, id);
    }
    // A move that rounds away to nothing is left out.
    void move(double thousandths) {
        const std::string written = format_number(thousandths);
        if (written == "0" || written == "-0") return;
        close_hex();
        if (!shown_.empty()) shown_ += ' ';
        shown_ += written;
        moved_ = true;
    }
    void finish() {
        if (shown_.empty()) return;
        close_hex();
        if (moved_) {
            out_ += '[';
            out_ += shown_;
            out_ += "] TJ\n";
        } else {
            out_ += shown_;
            out_ += " Tj\n";
        }
        shown_.clear();
        moved_ = false;
    }

private:
    void close_hex() {
        if (!in_hex_) return;
        shown_ += '>';
        in_hex_ = false;
    }

    std::string& out_;
    std::string shown_;
    bool in_hex_ = false;
    bool moved_ = false;
};

void append_literal_byte(std::string& out, std::uint8_t byte) {
    if (byte == '(' || byte == ')' || byte == '\\') {
        out += '\\';
        out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte > 0x7E) {
        // Octal keeps the stream plain ASCII and line ends unambiguous.
        out += '\\';
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    } else {
        out += static_cast<char>(byte);
    }
}

}  // namespace

void append_glyph_run(std::string& out, const draw::Text& text, const UsedFont& font) {
    // A size of 0 draws nothing; its moves are left at 0 rather than divided by it.
    const double per_point = std::isfinite(text.size) && text.size != 0.0 ? 1000.0 / text.size : 0.0;
    ShowWriter shown(out);
    std::string rise = "0";
    double pending = 0.0;  // thousandths still to move before the next glyph
    for (const PlacedGlyph& placed : text.glyphs) {
        const std::uint16_t glyph = drawn_glyph(font, placed.id);
        // Rise cannot change inside a show operator, so a new rise ends it.
        std::string wanted = format_number(finite_or_zero(placed.y_offset));
        if (wanted == "-0") wanted = "0";
        if (wanted != rise) {
            shown.finish();
            out += wanted;
            out += " Ts\n";
            rise = wanted;
        }
        const double x_offset = finite_or_zero(placed.x_offset) * per_point;
        shown.move(pending - x_offset);
        shown.glyph(glyph);
        // The font moves the pen by its own advance; the shaper's may differ
        // (kerning, justification, letter spacing, marks of no width).
        if (per_point != 0.0) pending = advance(font, glyph, 1000.0) - finite_or_zero(placed.advance) * per_point + x_offset;
    }
    shown.finish();
    if (rise != "0") out += "0 Ts\n";
}

void append_actual_text_begin(std::string& out, std::string_view utf8) {
    out += "/Span <</ActualText (";
    append_literal_byte(out, 0xFE);
    append_literal_byte(out, 0xFF);
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf16Units code = utf16_units(next_code_point(utf8, pos));
        for (std::size_t i = 0; i < code.count; ++i) {
            append_literal_byte(out, static_cast<std::uint8_t>(code.units[i] >> 8));
            append_literal_byte(out, static_cast<std::uint8_t>(code.units[i] & 0xFF));
        }
    }
    out += ")>> BDC\n";
}

}  // namespace deckforge::typeset
