/*
 * Compresses a byte string with zlib's deflate at level 6 into a buffer sized by deflateBound,
 * then trims it to the bytes produced. Input and output are offered in pieces of at most UINT_MAX
 * bytes, so inputs longer than 32 bits can still be counted. An empty string is returned when
 * initialisation fails.
 */
#include <zlib.h>

#include <climits>

#include "pdf-core/document.hpp"

namespace deckforge::pdf {

std::string flate_encode(std::string_view bytes) {
    std::string out;
    z_stream stream{};
    if (deflateInit(&stream, 6) != Z_OK) return out;
    out.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    // Fed in pieces: zlib counts in 32-bit units.
    std::size_t remaining_in = bytes.size();
    std::size_t remaining_out = out.size();
    int status = Z_OK;
    while (status == Z_OK) {
        const auto in_piece = static_cast<uInt>(std::min<std::size_t>(remaining_in, UINT_MAX));
        const auto out_piece = static_cast<uInt>(std::min<std::size_t>(remaining_out, UINT_MAX));
        stream.avail_in = in_piece;
        stream.avail_out = out_piece;
        // Z_FINISH is passed only once the rest of the input fits in one piece; deflate then
        // reports Z_STREAM_END, which ends the loop.
        status = deflate(&stream, in_piece == remaining_in ? Z_FINISH : Z_NO_FLUSH);
        remaining_in -= in_piece - stream.avail_in;
        remaining_out -= out_piece - stream.avail_out;
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace deckforge::pdf
