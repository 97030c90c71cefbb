// pdfinspect FILE [--save OUT] [--no-repair] [--bench N]
//
// Opens a PDF (repair allowed unless told otherwise) with the limits the page
// builder uses, loads every object its cross-reference lists and prints one
// JSON object describing what it found. Exits 0 when the document opened and
// 1 when it did not, whatever else happened. --bench N adds the best of N
// timings of opening plus loading every object, and of a full save.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "pdf-core/document.hpp"

namespace {

using namespace deckforge::pdf;

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// Appends the whole file to out, which is not cleared first. On failure it stores errno in error
// and returns false, and out keeps whatever was appended before the failing read.
bool read_file(const char* path, std::string& out, int& error) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            // A read interrupted by a signal is retried instead of being reported.
            if (errno == EINTR) continue;
            error = errno;
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        out.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

// Returns true only when every byte was written and the close succeeded. fclose still runs after a
// short write, so the handle is released either way.
bool write_file(const char* path, std::string_view bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// /Root /Pages /Count, when every step resolves.
std::optional<std::int64_t> page_count(const Document& document) {
    // Returns nullopt at the first missing key or wrong type. Root must be a reference to a
    // dictionary, Pages may be a direct dictionary or a reference to one, and Count must be an
    // integer.
    const Object* root = document.trailer().find("Root");
    const auto* root_reference = root != nullptr ? root->get_if<Reference>() : nullptr;
    if (root_reference == nullptr) return std::nullopt;
    const auto catalog = document.resolve(*root_reference);
    if (!catalog || (*catalog)->dictionary() == nullptr) return std::nullopt;
    const Object* pages = (*catalog)->dictionary()->find("Pages");
    if (pages == nullptr) return std::nullopt;
    // A direct /Pages value is copied into a shared object, so that both cases end with an
    // ObjectPtr; a reference replaces it with the resolved object.
    ObjectPtr node = std::make_shared<const Object>(*pages);
    if (const auto* reference = pages->get_if<Reference>()) {
        auto resolved = document.resolve(*reference);
        if (!resolved) return std::nullopt;
        node = *resolved;
    }
    if (node->dictionary() == nullptr) return std::nullopt;
    const Object* count = node->dictionary()->find("Count");
    const auto* value = count != nullptr ? count->get_if<std::int64_t>() : nullptr;
    if (value == nullptr) return std::nullopt;
    return *value;
}

// Returns 1 so that main can return it directly as the exit status.
int usage() {
    std::fputs("usage: pdfinspect FILE [--save OUT] [--no-repair] [--bench N]\n", stderr);
    return 1;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Best of `repeat` runs of opening plus loading every object, and of saving.
std::string bench(const std::shared_ptr<const std::string>& source, bool repair, int repeat) {
    // Each best time starts huge, so the first run always replaces it.
    double best_open = 1e300;
    double best_save = 1e300;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Each run reopens from the same shared bytes, so objects loaded in an earlier run are not
        // reused.
        auto document = Document::open(source, repair, ReaderLimits{});
        if (!document) return "null";
        // Loading every listed object is part of the open timing; the results are discarded.
        for (const auto& [num, entry] : document->xref()) (void)document->get(num);
        best_open = std::min(best_open, milliseconds_since(start));
        const auto save_start = std::chrono::steady_clock::now();
        // The save is timed before its result is checked. A failed open or save makes the whole
        // timing field the JSON null.
        const auto saved = document->save({});
        best_save = std::min(best_save, milliseconds_since(save_start));
        if (!saved) return "null";
    }
    char text[128];
    std::snprintf(text, sizeof text, "{\"open_load_ms\": %.3f, \"save_ms\": %.3f}", best_open, best_save);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const char* input = nullptr;
    const char* save_path = nullptr;
    bool repair = true;
    int bench_repeat = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // When --bench or --save is the last argument, the value check fails and the argument
        // falls to the later branches, which reject it because it starts with "--"; the result is
        // the usage message and exit status 1.
        if (arg == "--bench" && i + 1 < argc) {
            // std::atoi reads a non-numeric value as 0, and std::max raises it and any negative
            // count to 1, so --bench always means at least one run.
            bench_repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--no-repair") {
            repair = false;
        } else if (arg == "--save" && i + 1 < argc) {
            save_path = argv[++i];
        } else if (input == nullptr && !arg.starts_with("--")) {
            input = argv[i];
        } else {
            return usage();
        }
    }
    if (input == nullptr) return usage();

    // The buffer is filled while mutable and then moved into a shared pointer to const, so the
    // document and bench read the same bytes.
    auto source = std::make_shared<std::string>();
    int read_error = 0;
    if (!read_file(input, *source, read_error)) {
        // A read failure is reported in the same JSON shape as an open failure, using an io error
        // built from errno.
        const Error error = Error::io(read_error);
        std::printf("{\"opened\": false, \"error\": {\"code\": %s, \"message\": %s}}\n", json_string(error.code()).c_str(),
                    json_string(error.display()).c_str());
        return 1;
    }
    std::shared_ptr<const std::string> shared_source = std::move(source);
    auto document = Document::open(shared_source, repair, ReaderLimits{});
    if (!document) {
        std::printf("{\"opened\": false, \"error\": {\"code\": %s, \"message\": %s}}\n",
                    json_string(document.error().code()).c_str(), json_string(document.error().display()).c_str());
        return 1;
    }

    // Counts listed objects other than number 0 and free entries, and tallies each failed load
    // under its error code. The map keeps codes sorted, so the output order is stable; two
    // failures with one code appear as that code mapped to 2.
    std::size_t objects = 0;
    std::map<std::string, std::size_t> failures;
    for (const auto& [num, entry] : document->xref()) {
        if (num == 0 || std::holds_alternative<FreeEntry>(entry)) continue;
        ++objects;
        if (auto object = document->get(num); !object) ++failures[std::string(object.error().code())];
    }

    std::string out = "{\"opened\": true, \"version\": \"" + std::to_string(document->version_major()) + "." +
                      std::to_string(document->version_minor()) + "\", \"objects\": " + std::to_string(objects) +
                      ", \"failed_objects\": {";
    // The first flag keeps a comma from preceding the first item of each hand-built list.
    bool first = true;
    for (const auto& [code, count] : failures) {
        out += (first ? "" : ", ") + json_string(code) + ": " + std::to_string(count);
        first = false;
    }
    out += "}, \"pages\": ";
    const auto pages = page_count(*document);
    out += pages ? std::to_string(*pages) : "null";
    out += ", \"warnings\": [";
    first = true;
    for (const auto& warning : document->warnings()) {
        out += (first ? "" : ", ") + std::string("{\"code\": ") + std::to_string(warning.code) +
               ", \"offset\": " + std::to_string(warning.offset) + ", \"message\": " + json_string(warning.message) + "}";
        first = false;
    }
    out += "], \"repair_notes\": [";
    first = true;
    for (const auto& note : document->repair_notes()) {
        out += (first ? "" : ", ") + std::string("{\"kind\": ") + std::to_string(note.kind) +
               ", \"message\": " + json_string(note.message) + "}";
        first = false;
    }
    out += "]";
    // The save runs after the report is built, and only its outcome is added as a "save" field. A
    // save or write failure leaves the exit status at 0, because that depends only on whether the
    // document opened.
    if (save_path != nullptr) {
        const auto saved = document->save({});
        if (!saved) {
            out += ", \"save\": {\"code\": " + json_string(saved.error().code()) +
                   ", \"message\": " + json_string(saved.error().display()) + "}";
        } else if (!write_file(save_path, *saved)) {
            out += ", \"save\": {\"code\": \"io\", \"message\": " + json_string("cannot write " + std::string(save_path)) + "}";
        } else {
            out += ", \"save\": {\"bytes\": " + std::to_string(saved->size()) + "}";
        }
    }
    // Timing runs last, independently of the document above, with the same repair flag.
    if (bench_repeat > 0) out += ", \"timing\": " + bench(shared_source, repair, bench_repeat);
    out += "}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
