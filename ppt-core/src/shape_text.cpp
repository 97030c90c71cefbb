#include "shape_text.hpp"

#include <variant>

namespace deckforge {

void append_joined(std::string& out, bool& first, std::string_view separator, std::string_view piece) {
    if (!first) out += separator;
    out += piece;
    first = false;
}

const TextBody* text_body_of(const Shape& shape) {
    if (const auto* text = std::get_if<TextShape>(&shape.value)) return &text->text_body;
    if (const auto* autoshape = std::get_if<AutoShape>(&shape.value)) {
        return autoshape->text_body ? &*autoshape->text_body : nullptr;
    }
    return nullptr;
}

// Paragraphs with no text at all are dropped; a paragraph holding only a
// line break still counts.
std::string cell_text(const TableCell& cell) {
    std::string text;
    bool first = true;
    for (const auto& paragraph : cell.paragraphs) {
        std::string piece = paragraph_text(paragraph);
        if (!piece.empty()) append_joined(text, first, " ", piece);
    }
    return text;
}

// Cells covered by a merge carry no text of their own.
std::string table_text(const Table& table) {
    std::string text;
    bool first_row = true;
    for (const auto& row : table.rows) {
        std::string line;
        bool first_cell = true;
        for (const auto& cell : row.cells) {
            if (!cell.merged) append_joined(line, first_cell, " | ", cell_text(cell));
        }
        append_joined(text, first_row, "\n", line);
    }
    return text;
}

}  // namespace deckforge
