// Where one export spends its time, phase by phase, for the benchmarks.
// Measuring costs two clock reads per phase, so it is always on.
#pragma once

#include <chrono>

namespace deckforge::typeset {

// Wall-clock seconds per phase. Image decoding during layout counts as
// image work, not layout.
struct ExportTimings {
    double font_setup = 0.0;
    double layout = 0.0;
    double subsetting = 0.0;
    double images = 0.0;
    double save = 0.0;
};

// Adds the time from construction to destruction to one phase.
class PhaseTimer {
public:
    explicit PhaseTimer(double& phase) : phase_(phase), start_(std::chrono::steady_clock::now()) {}
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;
    ~PhaseTimer() { phase_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    double& phase_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace deckforge::typeset
