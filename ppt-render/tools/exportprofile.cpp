// exportprofile: where one deck's PDF export spends its time.
//   exportprofile DECK.pptx [RUNS]
// Loads the deck once, exports it RUNS times (default 5) and prints JSON:
// the slide count, the PDF's size and the phases of the fastest run in
// milliseconds (font set-up, layout, subsetting, image encoding, save).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "ppt-core/ppt_core.hpp"
#include "ppt-render/render.hpp"

using namespace deckforge;

namespace {

double total(const typeset::ExportTimings& t) { return t.font_setup + t.layout + t.subsetting + t.images + t.save; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: exportprofile DECK.pptx [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::ifstream file(argv[1], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "exportprofile: cannot read %s\n", argv[1]);
        return 1;
    }
    auto model = load_presentation(bytes);
    if (!model) {
        std::fprintf(stderr, "exportprofile: %s\n", model.error().display().c_str());
        return 1;
    }
    const SharedPresentation deck = share_model(std::move(*model));

    typeset::ExportTimings best;
    double best_total = std::numeric_limits<double>::infinity();
    std::size_t pdf_bytes = 0;
    for (int run = 0; run < runs; ++run) {
        auto pdf = render::render_presentation(*deck.slide_data, *deck.media, deck.render_context->get(), {});
        if (!pdf) {
            std::fprintf(stderr, "exportprofile: %s\n", pdf.error().display().c_str());
            return 1;
        }
        if (total(pdf->timings) < best_total) {
            best_total = total(pdf->timings);
            best = pdf->timings;
        }
        pdf_bytes = pdf->pdf.size();
    }
    std::printf(
        "{\"slides\": %zu, \"pdf_bytes\": %zu, \"font_setup_ms\": %.4f, \"layout_ms\": %.4f, "
        "\"subsetting_ms\": %.4f, \"images_ms\": %.4f, \"save_ms\": %.4f}\n",
        deck.slide_data->slides.size(), pdf_bytes, best.font_setup * 1e3, best.layout * 1e3, best.subsetting * 1e3,
        best.images * 1e3, best.save * 1e3);
    return 0;
}
