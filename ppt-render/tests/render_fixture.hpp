// Shared pieces of the renderer tests: a document context with the
// compiled-in faces only (results do not depend on the machine's fonts), a
// fresh render state, and builders for resolved shapes in points.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdf-typeset/context.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"

namespace deckforge::render::testing {

inline std::int64_t emu(double points) { return std::llround(points * emu_per_point); }

inline Transform frame_pt(double x, double y, double width, double height) {
    Transform transform;
    transform.frame = Rect{emu(x), emu(y), emu(width), emu(height)};
    return transform;
}

inline ResolvedRun text_run(std::string text, std::optional<float> size = 12.0f) {
    ResolvedRun run;
    run.text = std::move(text);
    run.size_pt = size;
    run.latin = "Liberation Sans";
    return run;
}

// `format` gives the paragraph's properties; its runs are replaced.
inline ResolvedParagraph paragraph(std::vector<ResolvedRun> runs, ResolvedParagraph format = {},
                                   std::uint8_t level = 0) {
    ResolvedParagraph out = std::move(format);
    out.level = level;
    out.runs = std::move(runs);
    return out;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = typeset::create_document_context(typeset::HostPlatform::Linux, false);
        ASSERT_TRUE(created.has_value());
        context_.emplace(std::move(*created));
    }

    typeset::DocumentContext& context() { return *context_; }

    RenderState state;

private:
    std::optional<typeset::DocumentContext> context_;
};

template <class T>
std::vector<const T*> items_of(const Items& items) {
    std::vector<const T*> out;
    for (const typeset::DrawItem& item : items) {
        if (const auto* value = std::get_if<T>(&item.value)) out.push_back(value);
    }
    return out;
}

}  // namespace deckforge::render::testing
