// facebench: the fixed cost of one export's font set-up, best of N runs.
//   facebench [RUNS]
// Prints JSON: the whole create_document_context with system fonts, and
// its parts: system enumeration (fontconfig's cache), registering the
// compiled-in faces, and the resolver's tables. Nothing is kept between
// runs, as nothing is kept between exports.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "pdf-typeset/context.hpp"

using namespace deckforge::typeset;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Best {
    double value = std::numeric_limits<double>::infinity();
    void add(double ms) { value = std::min(value, ms); }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    // The first call lets fontconfig load its configuration and cache,
    // which it keeps for the process; every later export finds them warm.
    if (!create_document_context(build_platform(), true)) return 1;

    Best whole, system, compiled, resolver;
    std::size_t faces = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        auto context = create_document_context(build_platform(), true);
        whole.add(ms_since(start));
        if (!context) return 1;
        faces = context->resolver().database().faces().size();

        start = Clock::now();
        FaceDatabase database;
        database.load_system_fonts();
        system.add(ms_since(start));

        start = Clock::now();
        FaceDatabase compiled_only;
        compiled_only.register_compiled_in_faces();
        compiled.add(ms_since(start));

        // The resolver registers the compiled-in faces itself; its own share
        // is what remains.
        start = Clock::now();
        auto created = FontResolver::create(std::move(database), build_platform());
        resolver.add(ms_since(start));
        if (!created) return 1;
    }
    std::printf(
        "{\"runs\": %d, \"faces\": %zu, \"setup_ms\": %.3f, \"system_enumeration_ms\": %.3f, "
        "\"compiled_in_faces_ms\": %.3f, \"resolver_ms\": %.3f}\n",
        runs, faces, whole.value, system.value, compiled.value, std::max(0.0, resolver.value - compiled.value));
    return 0;
}
