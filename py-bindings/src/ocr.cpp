#include "ocr.hpp"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "errors.hpp"
#include "paddle/ocr_engine.hpp"
#include "ppt-core/ocr.hpp"
#include "pyref.hpp"

namespace deckforge::py {

namespace {

// The process-wide engine: created by the first call and kept for the life
// of the process. Its mutex serialises whole OCR calls. A call that fails
// leaves the engine and the plans it built in place.
struct EngineSlot {
    std::mutex lock;
    std::optional<paddle::OcrEngine> engine;
};

EngineSlot& engine_slot() {
    static EngineSlot slot;
    return slot;
}

// The inference engine's libraries ship in the `libs` folder of the Python
// package `openvino`. Found with the interpreter's own import machinery
// (without importing the package) while the lock is held; until it is found
// the library is looked up through the module's RUNPATH.
void locate_openvino_package() {
    static bool located = false;
    if (located) return;
    Ref util = Ref::steal(PyImport_ImportModule("importlib.util"));
    Ref found = util ? Ref::steal(PyObject_CallMethod(util.get(), "find_spec", "s", "openvino")) : Ref();
    Ref locations = found && found.get() != Py_None
                        ? Ref::steal(PyObject_GetAttrString(found.get(), "submodule_search_locations"))
                        : Ref();
    Ref iterator = locations && locations.get() != Py_None ? Ref::steal(PyObject_GetIter(locations.get())) : Ref();
    Ref first = iterator ? Ref::steal(PyIter_Next(iterator.get())) : Ref();
    Ref encoded = first && PyUnicode_Check(first.get()) ? Ref::steal(PyUnicode_EncodeFSDefault(first.get())) : Ref();
    PyErr_Clear();  // a missing package is reported by the first model load
    if (!encoded) return;
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(encoded.get(), &data, &size) != 0) {
        PyErr_Clear();
        return;
    }
    paddle::set_openvino_library_dir(std::filesystem::path(std::string(data, static_cast<std::size_t>(size))) / "libs");
    located = true;
}

PyObject* line_dict(const OcrLine& line) {
    Ref dict = Ref::steal(PyDict_New());
    if (!dict) return nullptr;
    Ref text = Ref::steal(new_str(line.text));
    Ref bbox = Ref::steal(Py_BuildValue("(dddd)", line.bbox[0], line.bbox[1], line.bbox[2], line.bbox[3]));
    Ref confidence = Ref::steal(PyFloat_FromDouble(line.confidence));
    if (!text || !bbox || !confidence) return nullptr;
    if (PyDict_SetItemString(dict.get(), "text", text.get()) != 0 ||
        PyDict_SetItemString(dict.get(), "bbox", bbox.get()) != 0 ||
        PyDict_SetItemString(dict.get(), "confidence", confidence.get()) != 0) {
        return nullptr;
    }
    return dict.release();
}

}  // namespace

PyObject* module_ocr_image(PyObject*, PyObject* argument) {
    return guarded([&]() -> PyObject* {
        const std::optional<std::string_view> bytes = bytes_argument("ocr_image", argument);
        if (!bytes) return nullptr;
        const std::span<const std::uint8_t> encoded(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
        locate_openvino_package();

        CoreResult<std::vector<OcrLine>> lines = std::unexpected(CoreError::ocr("not run"));
        {
            // The engine lock is taken without the interpreter lock, so
            // threads waiting for their turn do not block Python.
            GilRelease release;
            EngineSlot& slot = engine_slot();
            std::lock_guard guard(slot.lock);
            if (!slot.engine) slot.engine.emplace();
            lines = ocr_bytes(*slot.engine, encoded);
        }
        if (!lines) return raise_core_error(lines.error());
        Ref list = Ref::steal(PyList_New(0));
        if (!list) return nullptr;
        for (const OcrLine& line : *lines) {
            Ref item = Ref::steal(line_dict(line));
            if (!item || PyList_Append(list.get(), item.get()) != 0) return nullptr;
        }
        return list.release();
    });
}

}  // namespace deckforge::py
