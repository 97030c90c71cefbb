// Where the inference engine library (OpenVINO's C API, libopenvino_c) is
// opened from. It is not linked: the first model load opens it with dlopen,
// so reading decks never needs it installed.
#pragma once

#include <filesystem>

namespace deckforge::paddle {

// Makes the first model load open the engine library from `dir` alone (the
// `libs` directory of the Python package `openvino`). Without it the library
// is looked up by its soname: the extension module's RUNPATH, then
// LD_LIBRARY_PATH and the system directories. No effect once the library is
// open; an empty path restores the soname lookup.
void set_openvino_library_dir(std::filesystem::path dir);

}  // namespace deckforge::paddle
