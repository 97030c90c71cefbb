// Flate (deflate) decoding.
//
// Checked:   the zlib header and Adler-32 trailer on the first attempt; every
//            deflate block, by zlib.
// Tolerated: data without a zlib header (inflated again as raw deflate), and
//            bytes after the end of the deflate stream, which are ignored.
// Bounded:   output is taken from zlib in fixed steps and refused as soon as
//            it would pass the limit, so a small bomb never becomes a large
//            allocation.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "filters/bounded_output.hpp"
#include "filters/decoders.hpp"

namespace deckforge::pdf::filters {
namespace {

constexpr std::string_view kFilterName = "FlateDecode";
// Output is pulled from zlib this many bytes at a time so the limit is
// checked while inflating, not after.
constexpr std::size_t kInflateStep = 65536;
// zlib's window bits for the zlib format; negated they select raw deflate.
constexpr int kWindowBits = 15;

Error corrupt() { return Error::decode(std::string(kFilterName), "corrupt deflate stream"); }
Error truncated() { return Error::decode(std::string(kFilterName), "truncated deflate stream"); }

// Owns a z_stream set up for inflating, so every exit path ends it.
class Inflater {
public:
    explicit Inflater(int window_bits) { ready_ = inflateInit2(&stream_, window_bits) == Z_OK; }
    ~Inflater() {
        if (ready_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ready() const { return ready_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ready_ = false;
};

Result<std::string> inflate_with(std::string_view input, int window_bits, OutputLimit limit) {
    Inflater inflater(window_bits);
    if (!inflater.ready()) return std::unexpected(corrupt());
    z_stream& stream = inflater.stream();

    const auto step = std::make_unique<unsigned char[]>(kInflateStep);
    BoundedOutput out(limit);
    std::size_t consumed = 0;
    while (true) {
        // zlib counts input in 32-bit units; feed large inputs in pieces.
        if (stream.avail_in == 0 && consumed < input.size()) {
            const std::size_t piece = std::min<std::size_t>(input.size() - consumed, UINT_MAX);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + consumed));
            stream.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        stream.next_out = step.get();
        stream.avail_out = static_cast<uInt>(kInflateStep);
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = kInflateStep - stream.avail_out;
        if (produced > 0 &&
            !out.append(std::string_view(reinterpret_cast<const char*>(step.get()), produced))) {
            return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
        }
        switch (status) {
        case Z_STREAM_END: return std::move(out).take();
        case Z_OK: break;
        case Z_BUF_ERROR:
            // There was room in the output, so zlib is waiting for input that
            // does not exist.
            if (stream.avail_in == 0 && consumed == input.size()) return std::unexpected(truncated());
            return std::unexpected(corrupt());
        default: return std::unexpected(corrupt());
        }
    }
}

}  // namespace

Result<std::string> flate_decode(std::string_view input, OutputLimit limit) {
    auto zlib_format = inflate_with(input, kWindowBits, limit);
    if (zlib_format || zlib_format.error().kind() == ErrorKind::LimitExceeded) return zlib_format;
    // Some writers leave out the zlib header; try the bare deflate data.
    // When that fails too, the zlib attempt's complaint is the one to show,
    // unless the data did inflate and merely outgrew the limit.
    auto raw = inflate_with(input, -kWindowBits, limit);
    if (raw || raw.error().kind() == ErrorKind::LimitExceeded) return raw;
    return zlib_format;
}

}  // namespace deckforge::pdf::filters
