#include "pdf_export.hpp"

#include <map>
#include <optional>
#include <string>

#include "errors.hpp"
#include "file_write.hpp"
#include "handle_type.hpp"
#include "pdf_warnings.hpp"
#include "ppt-render/render.hpp"
#include "pyref.hpp"

namespace deckforge::py {

namespace {

using FontMap = std::map<std::string, std::string>;

struct ExportArguments {
    FontMap font_map;
    render::RenderOptions options;
};

std::optional<std::string> utf8_of(PyObject* text) {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (data == nullptr) return std::nullopt;
    return std::string(data, static_cast<std::size_t>(size));
}

// None means no overrides. The map is ordered by key, so the renderer sees
// the same entries in the same order whatever order the dict was built in.
std::optional<FontMap> convert_font_map(const char* function, PyObject* argument) {
    FontMap font_map;
    if (argument == nullptr || argument == Py_None) return font_map;
    if (!PyDict_Check(argument)) {
        argument_type_error(function, "font_map", "dict", argument);
        return std::nullopt;
    }
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(argument, &position, &key, &value)) {
        // Key and value are borrowed; nothing below runs Python code that
        // could change the dict under us.
        if (!PyUnicode_Check(key)) {
            argument_type_error(function, "font_map", "dict[str, str] (a key is not str)", key);
            return std::nullopt;
        }
        if (!PyUnicode_Check(value)) {
            argument_type_error(function, "font_map", "dict[str, str] (a value is not str)", value);
            return std::nullopt;
        }
        std::optional<std::string> family = utf8_of(key);
        if (!family) return std::nullopt;
        std::optional<std::string> override_text = utf8_of(value);
        if (!override_text) return std::nullopt;
        font_map.insert_or_assign(std::move(*family), std::move(*override_text));
    }
    return font_map;
}

// Renders with the interpreter lock released; the export holds its own
// references to the model, so other threads may use the handle meanwhile.
// Returns nothing with an exception set when the export failed.
std::optional<render::RenderedPdf> render_unwarned(PyObject* self, const ExportArguments& arguments) {
    const SharedPresentation shared = payload_of<SharedPresentation>(self);
    CoreResult<render::RenderedPdf> rendered = std::unexpected(CoreError::render("not rendered"));
    {
        GilRelease release;
        rendered = render::render_presentation(*shared.slide_data, *shared.media, shared.render_context->get(),
                                               arguments.font_map, arguments.options);
    }
    if (!rendered) {
        raise_core_error(rendered.error());
        return std::nullopt;
    }
    return std::move(*rendered);
}

// Returns the PDF bytes once the degradations have been warned about, or
// nothing with an exception set.
std::optional<std::string> render(PyObject* self, const ExportArguments& arguments) {
    std::optional<render::RenderedPdf> rendered = render_unwarned(self, arguments);
    if (!rendered) return std::nullopt;
    const std::vector<std::string> messages = degradation_warnings(rendered->degradations);
    // An export that drew everything faithfully never imports `warnings`.
    if (!messages.empty()) {
        Ref warnings = Ref::steal(PyImport_ImportModule("warnings"));
        if (!warnings) return std::nullopt;
        Ref warn = Ref::steal(PyObject_GetAttrString(warnings.get(), "warn"));
        if (!warn) return std::nullopt;
        for (const std::string& message : messages) {
            Ref text = Ref::steal(new_str(message));
            if (!text) return std::nullopt;
            // A filter that turns the warning into an error ends the export:
            // the caller gets the exception and no document.
            Ref result = Ref::steal(PyObject_CallFunctionObjArgs(warn.get(), text.get(), nullptr));
            if (!result) return std::nullopt;
        }
    }
    return std::move(rendered->pdf);
}

// `font_map` and `include_hidden` (a truth value) as given to `method`;
// nothing with an exception set when they are wrong.
std::optional<ExportArguments> convert_export_arguments(const char* method, PyObject* font_map_object,
                                                        int include_hidden) {
    std::optional<FontMap> font_map = convert_font_map(method, font_map_object);
    if (!font_map) return std::nullopt;
    ExportArguments arguments;
    arguments.font_map = std::move(*font_map);
    arguments.options.include_hidden = include_hidden != 0;
    return arguments;
}

// The arguments of a method whose only parameters are the keyword-only
// `font_map` and `include_hidden`.
std::optional<ExportArguments> export_arguments(const char* method, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"font_map", "include_hidden", nullptr};
    const std::string format = std::string("|$Op:") + method;
    PyObject* font_map_object = nullptr;
    int include_hidden = 1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), const_cast<char**>(keywords), &font_map_object,
                                     &include_hidden)) {
        return std::nullopt;
    }
    return convert_export_arguments(method, font_map_object, include_hidden);
}

}  // namespace

PyObject* method_to_pdf(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        const std::optional<ExportArguments> arguments = export_arguments("to_pdf", args, kwargs);
        if (!arguments) return nullptr;
        const std::optional<std::string> pdf = render(self, *arguments);
        if (!pdf) return nullptr;
        return PyBytes_FromStringAndSize(pdf->data(), static_cast<Py_ssize_t>(pdf->size()));
    });
}

PyObject* method_pdf_with_degradations(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        const std::optional<ExportArguments> arguments = export_arguments("_pdf_with_degradations", args, kwargs);
        if (!arguments) return nullptr;
        const std::optional<render::RenderedPdf> rendered = render_unwarned(self, *arguments);
        if (!rendered) return nullptr;
        const std::vector<KindMessage> kinds = degradation_kinds(rendered->degradations);
        Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(kinds.size())));
        if (!list) return nullptr;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            PyObject* pair = Py_BuildValue("(s#s#)", kinds[i].kind.data(), static_cast<Py_ssize_t>(kinds[i].kind.size()),
                                           kinds[i].message.data(), static_cast<Py_ssize_t>(kinds[i].message.size()));
            if (pair == nullptr) return nullptr;
            PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), pair);
        }
        Ref pdf = Ref::steal(
            PyBytes_FromStringAndSize(rendered->pdf.data(), static_cast<Py_ssize_t>(rendered->pdf.size())));
        if (!pdf) return nullptr;
        return PyTuple_Pack(2, pdf.get(), list.get());
    });
}

PyObject* method_save_pdf(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"path", "font_map", "include_hidden", nullptr};
        PyObject* path_object = nullptr;
        PyObject* font_map_object = nullptr;
        int include_hidden = 1;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$Op:save_pdf", const_cast<char**>(keywords), &path_object,
                                         &font_map_object, &include_hidden)) {
            return nullptr;
        }
        std::string path;
        if (!convert_path("save_pdf", path_object, path)) return nullptr;
        const std::optional<ExportArguments> arguments =
            convert_export_arguments("save_pdf", font_map_object, include_hidden);
        if (!arguments) return nullptr;
        const std::optional<std::string> pdf = render(self, *arguments);
        if (!pdf) return nullptr;
        // Written with the lock held: the file appears only after rendering
        // succeeded and every warning was let through.
        if (const CoreResult<void> written = write_whole_file(path, *pdf); !written) {
            return raise_core_error(written.error(), path);
        }
        Py_RETURN_NONE;
    });
}

}  // namespace deckforge::py
