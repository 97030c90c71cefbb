#include "errors.hpp"
#include "handle_type.hpp"
#include "handles.hpp"
#include "messages.hpp"
#include "pdf_export.hpp"
#include "ppt-core/rich_export.hpp"
#include "ppt-core/text_export.hpp"
#include "pyref.hpp"

namespace deckforge::py {

namespace {

const SharedPresentation& shared_of(PyObject* self) { return payload_of<SharedPresentation>(self); }
const SlideData& slides_of(PyObject* self) { return *shared_of(self).slide_data; }

PyObject* presentation_repr_py(PyObject* self) {
    return guarded([&]() -> PyObject* {
        const SlideData& data = slides_of(self);
        return new_str(presentation_repr(data.slides.size(), data.slide_size.cx, data.slide_size.cy));
    });
}

PyObject* get_slide_count(PyObject* self, void*) { return PyLong_FromSize_t(slides_of(self).slides.size()); }

PyObject* get_slide_size(PyObject* self, void*) {
    const SlideSize size = slides_of(self).slide_size;
    return Py_BuildValue("(LL)", static_cast<long long>(size.cx), static_cast<long long>(size.cy));
}

PyObject* get_slide_size_points(PyObject* self, void*) {
    const SlideSize size = slides_of(self).slide_size;
    return Py_BuildValue("(dd)", static_cast<double>(size.cx) / 12700.0, static_cast<double>(size.cy) / 12700.0);
}

PyObject* method_slides(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        const auto& shared = shared_of(self);
        const std::size_t count = shared.slide_data->slides.size();
        Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(count)));
        if (!list) return nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            PyObject* slide = new_slide(shared.slide_data, i);
            if (slide == nullptr) return nullptr;
            PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), slide);
        }
        return list.release();
    });
}

// IndexError for any index outside 0 .. count - 1, negative and beyond 64
// bits included, naming the index as Python prints it.
PyObject* raise_slide_index_error(PyObject* index_object, std::size_t count) {
    Ref index = Ref::steal(PyNumber_Long(index_object));  // a bool prints as its number
    Ref text = index ? Ref::steal(PyObject_Str(index.get())) : Ref();
    Py_ssize_t size = 0;
    const char* digits = text ? PyUnicode_AsUTF8AndSize(text.get(), &size) : nullptr;
    if (digits == nullptr) return nullptr;
    const std::string message = slide_index_error(std::string_view(digits, static_cast<std::size_t>(size)), count);
    PyErr_SetString(PyExc_IndexError, message.c_str());
    return nullptr;
}

PyObject* method_slide(PyObject* self, PyObject* index_object) {
    return guarded([&]() -> PyObject* {
        if (!PyLong_Check(index_object)) return argument_type_error("slide", "index", "int", index_object);
        int overflow = 0;
        const long long index = PyLong_AsLongLongAndOverflow(index_object, &overflow);
        if (index == -1 && PyErr_Occurred()) return nullptr;
        const auto& shared = shared_of(self);
        const std::size_t count = shared.slide_data->slides.size();
        if (overflow != 0 || index < 0 || static_cast<unsigned long long>(index) >= count) {
            return raise_slide_index_error(index_object, count);
        }
        return new_slide(shared.slide_data, static_cast<std::size_t>(index));
    });
}

PyObject* method_media_names(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        const MediaMap& media = *shared_of(self).media;
        Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(media.size())));
        if (!list) return nullptr;
        Py_ssize_t at = 0;
        for (const auto& [name, bytes] : media) {
            PyObject* text = new_str(name);
            if (text == nullptr) return nullptr;
            PyList_SetItem(list.get(), at++, text);
        }
        return list.release();
    });
}

PyObject* method_image_bytes(PyObject* self, PyObject* name_object) {
    return guarded([&]() -> PyObject* {
        if (!PyUnicode_Check(name_object)) return argument_type_error("image_bytes", "media_name", "str", name_object);
        Py_ssize_t size = 0;
        const char* name = PyUnicode_AsUTF8AndSize(name_object, &size);
        if (name == nullptr) return nullptr;
        const MediaMap& media = *shared_of(self).media;
        const auto found = media.find(std::string_view(name, static_cast<std::size_t>(size)));
        if (found == media.end()) Py_RETURN_NONE;
        return PyBytes_FromStringAndSize(found->second.data(), static_cast<Py_ssize_t>(found->second.size()));
    });
}

using TextExport = std::string (*)(const SharedPresentation&);

// A text export with its keyword-only `rich` switch: the default form, or
// the rich one.
PyObject* text_export(const char* method, PyObject* self, PyObject* args, PyObject* kwargs, TextExport plain,
                      TextExport rich) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"rich", nullptr};
        const std::string format = std::string("|$p:") + method;
        int rich_wanted = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), const_cast<char**>(keywords), &rich_wanted)) {
            return nullptr;
        }
        // The handle's model is shared and immutable: other threads may run
        // while the text is built.
        const SharedPresentation shared = shared_of(self);
        std::string text;
        {
            GilRelease release;
            text = (rich_wanted != 0 ? rich : plain)(shared);
        }
        return new_str(text);
    });
}

PyObject* method_to_text(PyObject* self, PyObject* args, PyObject* kwargs) {
    return text_export(
        "to_text", self, args, kwargs,
        [](const SharedPresentation& shared) { return presentation_text(shared.slide_data->slides); },
        [](const SharedPresentation& shared) {
            return rich_presentation_text(*shared.slide_data, *shared.graphic_parts);
        });
}

PyObject* method_to_markdown(PyObject* self, PyObject* args, PyObject* kwargs) {
    return text_export(
        "to_markdown", self, args, kwargs,
        [](const SharedPresentation& shared) { return presentation_markdown(shared.slide_data->slides); },
        [](const SharedPresentation& shared) {
            return rich_presentation_markdown(*shared.slide_data, *shared.graphic_parts);
        });
}

PyGetSetDef presentation_getset[] = {
    {"slide_count", get_slide_count, nullptr, "幻灯片数量。", nullptr},
    {"slide_size", get_slide_size, nullptr, "画布尺寸 `(cx, cy)`(EMU)。", nullptr},
    {"slide_size_points", get_slide_size_points, nullptr, "画布尺寸 `(w, h)`(磅)。", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef presentation_methods[] = {
    {"slides", method_slides, METH_NOARGS, "slides($self)\n--\n\n所有幻灯片句柄。"},
    {"slide", method_slide, METH_O, "slide($self, index)\n--\n\n按序号取一张幻灯片(越界抛 `IndexError`)。"},
    {"media_names", method_media_names, METH_NOARGS,
     "media_names($self)\n--\n\n内嵌图片的裸文件名列表(media map 的键,确定性有序)。"},
    {"image_bytes", method_image_bytes, METH_O,
     "image_bytes($self, media_name)\n--\n\n取某张内嵌图片的原始字节;不存在返回 `None`。把字节交给 `ocr_image` "
     "即可端到端 OCR。"},
    {"to_text", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(method_to_text)),
     METH_VARARGS | METH_KEYWORDS,
     "to_text($self, *, rich=False)\n--\n\n整份演示文稿的纯文本(各 slide 以 `--- slide N ---` 分隔,含演讲者备注)。"
     "\n`rich=True` 时另加:标题占位符的文字置于每页之首,图表的标题与缓存数据表,SmartArt 的节点文字,\n"
     "图片行(替代文字与媒体名);备注只取备注正文占位符。"},
    {"to_markdown", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(method_to_markdown)),
     METH_VARARGS | METH_KEYWORDS,
     "to_markdown($self, *, rich=False)\n--\n\n整份演示文稿的 Markdown(每页一节;表格用 GFM,含合并单元格时退回 HTML "
     "`<table>`)。\n`rich=True` 时另加:标题占位符作为每页标题,图表的标题与数据表,SmartArt 的节点列表,\n"
     "图片 `![替代文字](媒体名)`;备注只取备注正文占位符;并转义文本,使 CommonMark 渲染器按原文显示。"},
    {"to_pdf", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(method_to_pdf)),
     METH_VARARGS | METH_KEYWORDS,
     "to_pdf($self, *, font_map=None, include_hidden=True)\n--\n\n导出忠实 PDF 字节:每 slide 一页、页面尺寸 = 画布尺寸(EMU → pt)、形状\n"
     "绝对定位。`font_map` 把请求字体族映射到字体\n文件路径或替代族名,叠加在内置替换表之上。降级(字体替换 / "
     "预设退化 / 图片\n丢弃等)以 `warnings.warn` 逐种类上浮一次。"},
    {"_pdf_with_degradations",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(method_pdf_with_degradations)),
     METH_VARARGS | METH_KEYWORDS,
     "_pdf_with_degradations($self, *, font_map=None, include_hidden=True)\n--\n\n与 `to_pdf` 相同,但不发警告:返回 `(pdf 字节, [(种类, 说明), ...])`,"
     "每种降级一项。"},
    {"save_pdf", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(method_save_pdf)),
     METH_VARARGS | METH_KEYWORDS,
     "save_pdf($self, path, *, font_map=None, include_hidden=True)\n--\n\n导出 PDF 并写到 `path`(`to_pdf` 的落盘便捷)。"},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot presentation_slots[] = {
    {Py_tp_doc, const_cast<char*>("一个已解析的演示文稿句柄(底层数据通过引用计数共享)。")},
    {Py_tp_dealloc, reinterpret_cast<void*>(handle_dealloc<SharedPresentation>)},
    {Py_tp_repr, reinterpret_cast<void*>(presentation_repr_py)},
    {Py_tp_getset, presentation_getset},
    {Py_tp_methods, presentation_methods},
    {0, nullptr},
};

PyType_Spec presentation_spec = handle_spec<SharedPresentation>("deckforge._core.Presentation", presentation_slots);

}  // namespace

PyTypeObject* presentation_type() {
    static PyObject* type = nullptr;
    if (type == nullptr) type = PyType_FromSpec(&presentation_spec);
    return reinterpret_cast<PyTypeObject*>(type);
}

PyObject* new_presentation(SharedPresentation shared) { return new_handle(presentation_type(), std::move(shared)); }

}  // namespace deckforge::py
