// Module initialisation and the module-level functions of deckforge._core.
#include <string>

#include "errors.hpp"
#include "handles.hpp"
#include "ocr.hpp"
#include "ppt-core/ppt_core.hpp"
#include "pyref.hpp"

namespace deckforge::py {

bool convert_path(const char* function, PyObject* argument, std::string& path) {
    Ref converted = Ref::steal(PyOS_FSPath(argument));
    if (!converted || !PyUnicode_Check(converted.get())) {
        if (!converted && !PyErr_ExceptionMatches(PyExc_TypeError)) return false;
        PyErr_Clear();
        argument_type_error(function, "path", "str or os.PathLike returning str", argument);
        return false;
    }
    Ref encoded = Ref::steal(PyUnicode_EncodeFSDefault(converted.get()));
    if (!encoded) return false;
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(encoded.get(), &data, &size) != 0) return false;
    path.assign(data, static_cast<std::size_t>(size));
    if (path.find('\0') != std::string::npos) {
        const std::string message = std::string(function) + "() argument 'path' contains an embedded null byte";
        PyErr_SetString(PyExc_ValueError, message.c_str());
        return false;
    }
    return true;
}

namespace {

constexpr const char* kVersion = "0.4.0";

PyObject* wrap_model(CoreResult<PresentationModel>& model) {
    if (!model) return raise_core_error(model.error());
    return new_presentation(share_model(std::move(*model)));
}

PyObject* module_version(PyObject*, PyObject*) { return PyUnicode_FromString(kVersion); }

PyObject* module_open(PyObject*, PyObject* argument) {
    return guarded([&]() -> PyObject* {
        std::string path;
        if (!convert_path("open", argument, path)) return nullptr;
        CoreResult<std::string> bytes = std::unexpected(CoreError::invalid_argument("not read"));
        CoreResult<PresentationModel> model = std::unexpected(CoreError::invalid_argument("not loaded"));
        {
            GilRelease release;
            bytes = read_whole_file(path);
            if (bytes) model = load_presentation(*bytes);
        }
        if (!bytes) return raise_core_error(bytes.error(), path);
        return wrap_model(model);
    });
}

PyObject* module_open_bytes(PyObject*, PyObject* argument) {
    return guarded([&]() -> PyObject* {
        const std::optional<std::string_view> bytes = bytes_argument("open_bytes", argument);
        if (!bytes) return nullptr;
        CoreResult<PresentationModel> model = std::unexpected(CoreError::invalid_argument("not loaded"));
        {
            GilRelease release;
            model = load_presentation(*bytes);
        }
        return wrap_model(model);
    });
}

PyMethodDef module_functions[] = {
    {"version", module_version, METH_NOARGS, "version()\n--\n\n包版本。"},
    {"open", module_open, METH_O, "open(path)\n--\n\n从磁盘路径解析一个 `.pptx`。解析在释放 GIL 下进行。"},
    {"open_bytes", module_open_bytes, METH_O,
     "open_bytes(data)\n--\n\n从内存字节解析一个 `.pptx`。解析在释放 GIL 下进行。"},
    {"ocr_image", module_ocr_image, METH_O,
     "ocr_image(data)\n--\n\n对一张图片的编码字节(PNG / JPEG / TIFF / BMP)做本地 OCR,返回 `list[dict]`,每项含\n"
     "`text` / `bbox` / `confidence`。复用进程级缓存引擎,推理在释放 GIL 下进行(本地、离线、确定性)。"},
    {nullptr, nullptr, 0, nullptr},
};

int add_type(PyObject* module, const char* name, PyObject* type) {
    if (type == nullptr) return -1;
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, type) != 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

int module_exec(PyObject* module) {
    return guarded([&]() -> int {
        if (PyModule_AddStringConstant(module, "__version__", kVersion) != 0) return -1;
        if (PyModule_AddFunctions(module, module_functions) != 0) return -1;
        if (add_type(module, "Presentation", reinterpret_cast<PyObject*>(presentation_type())) != 0) return -1;
        if (add_type(module, "Slide", reinterpret_cast<PyObject*>(slide_type())) != 0) return -1;
        if (!ensure_exception_types()) return -1;
        std::size_t count = 0;
        const ExceptionExport* exports = exception_exports(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (add_type(module, exports[i].name, exports[i].type) != 0) return -1;
        }
        return 0;
    });
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
    {0, nullptr},
};

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "_core",
    "",
    0,
    nullptr,
    module_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

}  // namespace deckforge::py

PyMODINIT_FUNC PyInit__core() { return PyModuleDef_Init(&deckforge::py::module_definition); }
