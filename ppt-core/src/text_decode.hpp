// Decoding part bytes to text.
#pragma once

#include <string>
#include <string_view>

namespace deckforge {

// A part's bytes as UTF-8 text: a view of the original bytes when they are
// valid UTF-8 (the common case, no copy), otherwise an owned copy in which
// each maximal invalid subsequence is replaced by U+FFFD. Bytes that start
// with a UTF-16 byte-order mark are transcoded from UTF-16.
class PartText {
public:
    static PartText decode(std::string_view bytes);

    std::string_view view() const { return owned_ ? std::string_view(storage_) : borrowed_; }

private:
    std::string_view borrowed_;
    std::string storage_;
    bool owned_ = false;
};

// Appends one Unicode scalar value as UTF-8.
void append_utf8(std::string& out, char32_t c);

// Length of the valid UTF-8 prefix of `bytes`.
std::size_t valid_utf8_prefix(std::string_view bytes);

}  // namespace deckforge
