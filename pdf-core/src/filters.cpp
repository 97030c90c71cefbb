// Building and running a stream's filter chain.
//
// Checked:   /Filter is a name or an array of names; /DecodeParms is absent,
//            null, a dictionary or an array of dictionaries and nulls; every
//            name is one we know. All of this before any data is decoded.
// Tolerated: a /DecodeParms array shorter or longer than the filter list
//            (missing entries mean no parameters, extra ones are ignored).
// Bounded:   each stage by the decompressed-stream limit, inside its decoder.
#include "filters.hpp"

#include <array>
#include <utility>
#include <vector>

#include "filters/decoders.hpp"

namespace deckforge::pdf {
namespace {

enum class FilterKind : std::uint8_t { Flate, Lzw, AsciiHex, Ascii85, RunLength, ImageCodec };

struct FilterName {
    std::string_view name;
    FilterKind kind;
    std::string_view canonical;
};

// Full names and their abbreviations. Image codecs are recognised so the
// chain can stop at them; their pixels are the caller's business.
constexpr std::array kFilterNames{
    FilterName{"FlateDecode", FilterKind::Flate, "FlateDecode"},
    FilterName{"Fl", FilterKind::Flate, "FlateDecode"},
    FilterName{"LZWDecode", FilterKind::Lzw, "LZWDecode"},
    FilterName{"LZW", FilterKind::Lzw, "LZWDecode"},
    FilterName{"ASCIIHexDecode", FilterKind::AsciiHex, "ASCIIHexDecode"},
    FilterName{"AHx", FilterKind::AsciiHex, "ASCIIHexDecode"},
    FilterName{"ASCII85Decode", FilterKind::Ascii85, "ASCII85Decode"},
    FilterName{"A85", FilterKind::Ascii85, "ASCII85Decode"},
    FilterName{"RunLengthDecode", FilterKind::RunLength, "RunLengthDecode"},
    FilterName{"RL", FilterKind::RunLength, "RunLengthDecode"},
    FilterName{"DCTDecode", FilterKind::ImageCodec, "DCTDecode"},
    FilterName{"DCT", FilterKind::ImageCodec, "DCTDecode"},
    FilterName{"JPXDecode", FilterKind::ImageCodec, "JPXDecode"},
    FilterName{"CCITTFaxDecode", FilterKind::ImageCodec, "CCITTFaxDecode"},
    FilterName{"CCF", FilterKind::ImageCodec, "CCITTFaxDecode"},
    FilterName{"JBIG2Decode", FilterKind::ImageCodec, "JBIG2Decode"},
};

struct ChainEntry {
    FilterKind kind;
    std::string_view canonical;
    const Dictionary* params;  // null when the filter has none
};

Error stream_error(const char* message) { return Error::filter("stream", message); }

// Names are compared as raw bytes: a name that is not valid UTF-8 can never
// equal one of the table's ASCII names.
const FilterName* find_filter(std::string_view name) {
    for (const FilterName& entry : kFilterNames) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

Result<std::vector<ChainEntry>> build_chain(const Object& filter, const Object* decode_parms) {
    std::vector<const Name*> names;
    if (const auto* name = filter.get_if<Name>()) {
        names.push_back(name);
    } else if (const auto* array = filter.get_if<Array>()) {
        names.reserve(array->size());
        for (const Object& element : *array) {
            const auto* element_name = element.get_if<Name>();
            if (element_name == nullptr) return std::unexpected(stream_error("/Filter array entry not a name"));
            names.push_back(element_name);
        }
    } else {
        return std::unexpected(stream_error("/Filter is not a name or array"));
    }

    std::vector<const Dictionary*> params(names.size(), nullptr);
    if (decode_parms != nullptr && decode_parms->kind() != ObjectKind::Null) {
        if (const auto* dict = decode_parms->get_if<Dictionary>()) {
            if (!params.empty()) params[0] = dict;
        } else if (const auto* array = decode_parms->get_if<Array>()) {
            for (std::size_t i = 0; i < array->size(); ++i) {
                const Object& element = (*array)[i];
                const auto* dict = element.get_if<Dictionary>();
                if (dict == nullptr && element.kind() != ObjectKind::Null) {
                    return std::unexpected(stream_error("/DecodeParms entry not dict/null"));
                }
                if (i < params.size()) params[i] = dict;
            }
        } else {
            return std::unexpected(stream_error("/DecodeParms not dict/array/null"));
        }
    }

    std::vector<ChainEntry> chain;
    chain.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const FilterName* known = find_filter(names[i]->bytes);
        if (known == nullptr) return std::unexpected(stream_error("unknown /Filter name"));
        chain.push_back(ChainEntry{known->kind, known->canonical, params[i]});
    }
    return chain;
}

// Early change is what writers do unless they say otherwise.
bool early_change(const Dictionary* params) {
    if (params == nullptr) return true;
    const Object* value = params->find("EarlyChange");
    const auto* integer = value != nullptr ? value->get_if<std::int64_t>() : nullptr;
    return integer == nullptr || *integer != 0;
}

Result<std::string> run_filter(const ChainEntry& entry, std::string_view input, filters::OutputLimit limit) {
    switch (entry.kind) {
    case FilterKind::Flate: return filters::flate_decode(input, limit);
    case FilterKind::Lzw: return filters::lzw_decode(input, early_change(entry.params), limit);
    case FilterKind::AsciiHex: return filters::ascii_hex_decode(input, limit);
    case FilterKind::Ascii85: return filters::ascii85_decode(input, limit);
    case FilterKind::RunLength: return filters::run_length_decode(input, limit);
    case FilterKind::ImageCodec: break;
    }
    return std::string(input);  // not reached: image codecs end the chain first
}

}  // namespace

Result<DecodedStream> decode_stream(const Dictionary& dict, std::string_view data, const ReaderLimits& limits,
                                    std::uint64_t* produced) {
    const auto count = [&](std::size_t bytes) {
        if (produced != nullptr) *produced += bytes;
    };
    const Object* filter = dict.find("Filter");
    if (filter == nullptr) {
        count(data.size());
        return DecodedStream{std::string(data), std::nullopt};
    }
    auto chain = build_chain(*filter, dict.find("DecodeParms"));
    if (!chain) return std::unexpected(std::move(chain.error()));

    // The first stage reads the caller's bytes; later ones own their input,
    // which is dropped as soon as the next stage has run.
    std::string current;
    bool owned = false;
    const auto finish = [&](std::optional<std::string> image_codec) {
        if (!owned) {
            current.assign(data);
            count(data.size());
        }
        return DecodedStream{std::move(current), std::move(image_codec)};
    };
    for (const ChainEntry& entry : *chain) {
        if (entry.kind == FilterKind::ImageCodec) return finish(std::string(entry.canonical));
        auto decoded = run_filter(entry, owned ? std::string_view(current) : data,
                                  filters::OutputLimit{limits.decompressed_stream, produced});
        if (!decoded) return std::unexpected(std::move(decoded.error()));
        // A predictor's output is no larger than its input, which is counted already.
        if (entry.params != nullptr) {
            decoded = filters::apply_predictor(std::move(*decoded), *entry.params, entry.canonical,
                                               limits.decompressed_stream);
            if (!decoded) return std::unexpected(std::move(decoded.error()));
        }
        current = std::move(*decoded);
        owned = true;
    }
    return finish(std::nullopt);
}

}  // namespace deckforge::pdf
