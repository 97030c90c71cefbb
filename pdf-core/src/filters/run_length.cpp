// RunLength decoding: a length byte, then a literal run or one repeated byte.
//
// Checked:   a literal run has all its bytes; a repeat run has its byte.
// Tolerated: a missing end-of-data byte (128): the input ending between runs
//            ends the data; bytes after the end-of-data byte are ignored.
// Bounded:   output at the limit, checked before each run is written, so a
//            string of repeat runs (64x expansion) cannot overshoot it.
#include "filters/bounded_output.hpp"
#include "filters/decoders.hpp"

namespace deckforge::pdf::filters {
namespace {

constexpr std::string_view kFilterName = "RunLengthDecode";
constexpr unsigned char kEndOfData = 128;

}  // namespace

Result<std::string> run_length_decode(std::string_view input, OutputLimit limit) {
    BoundedOutput out(limit);
    std::size_t position = 0;
    while (position < input.size()) {
        const auto length = static_cast<unsigned char>(input[position++]);
        if (length == kEndOfData) break;
        bool fits = true;
        if (length < kEndOfData) {
            const std::size_t run = std::size_t{length} + 1;
            if (input.size() - position < run) {
                return std::unexpected(Error::decode(std::string(kFilterName), "truncated literal run"));
            }
            fits = out.append(input.substr(position, run));
            position += run;
        } else {
            if (position == input.size()) {
                return std::unexpected(Error::decode(std::string(kFilterName), "truncated replicate run"));
            }
            fits = out.append_repeated(input[position++], std::size_t{257} - length);
        }
        if (!fits) return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
    }
    return std::move(out).take();
}

}  // namespace deckforge::pdf::filters
