// Reading indirect objects of a file whose objects should not overlap: each
// is parsed first only up to the next known object start, so that however
// the objects of a hostile file nest inside one another or fail to close,
// reading all of them costs about one pass over the file, and so does what
// they hold in memory. An object that really does reach past the next start
// (a stream whose data happens to hold "N G obj", a damaged offset) is
// parsed again up to the end of the file, out of a budget of kLongParsePasses
// times the file's size shared by every object; once it is spent, such
// objects keep what their bounded parse gave, usually an error.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "object/parse.hpp"

namespace deckforge::pdf {

class BoundedObjectReader {
public:
    // `starts`: the offsets where objects are known to begin, in any order.
    BoundedObjectReader(std::string_view source, std::vector<std::uint64_t> starts, std::uint64_t max_depth);

    // Runs `parse` (ObjectParser& → Result<T>) on a parser placed at
    // `offset`, as described above. A parse that ran into its bound earns
    // the second attempt: one that failed there with UnexpectedEof, or one
    // that succeeded only at the bound and may have been cut short (a
    // number, a reference, or an object without "endobj").
    template <class Parse>
    auto read(std::size_t offset, Parse&& parse) -> decltype(parse(std::declval<ObjectParser&>())) {
        const std::size_t bound = next_start_after(offset);
        ObjectParser bounded(source_, offset, bound, max_depth_);
        auto parsed = parse(bounded);
        const bool cut = parsed ? bounded.position() >= bound : parsed.error().kind() == ErrorKind::UnexpectedEof;
        if (!cut || bound >= source_.size()) return parsed;
        const std::uint64_t granted = take(source_.size() - offset);
        if (granted == 0) return parsed;
        ObjectParser longer(source_, offset, offset + static_cast<std::size_t>(granted), max_depth_);
        auto again = parse(longer);
        if (!again) return parsed;
        give_back(granted - (longer.position() - offset));
        return again;
    }

private:
    // Parses that reach past the next start may read this many times the
    // file's size in all.
    static constexpr std::uint64_t kLongParsePasses = 2;

    std::size_t next_start_after(std::size_t offset) const;
    // Takes up to `wanted` bytes from the budget; returns what it got.
    std::uint64_t take(std::uint64_t wanted);
    void give_back(std::uint64_t bytes);

    std::string_view source_;
    std::vector<std::uint64_t> starts_;  // sorted, unique
    std::uint64_t max_depth_;
    std::atomic<std::uint64_t> long_parse_budget_;
};

}  // namespace deckforge::pdf
