#include "handle_type.hpp"
#include "handles.hpp"
#include "messages.hpp"
#include "ppt-core/text_export.hpp"
#include "pyref.hpp"
#include "shape_dicts.hpp"

namespace deckforge::py {

namespace {

struct SlideHandle {
    std::shared_ptr<const SlideData> slide_data;
    std::size_t index;
};

const SlideHandle& handle_of(PyObject* self) { return payload_of<SlideHandle>(self); }
const SlideRecord& record_of(PyObject* self) {
    const SlideHandle& slide = handle_of(self);
    return slide.slide_data->slides[slide.index];
}

PyObject* optional_str(const std::optional<std::string>& value) {
    if (!value) Py_RETURN_NONE;
    return new_str(*value);
}

PyObject* slide_repr_py(PyObject* self) {
    return guarded([&]() -> PyObject* { return new_str(slide_repr(handle_of(self).index, record_of(self).shapes.size())); });
}

PyObject* get_index(PyObject* self, void*) { return PyLong_FromSize_t(handle_of(self).index); }
PyObject* get_layout_name(PyObject* self, void*) {
    return guarded([&] { return optional_str(record_of(self).layout_name); });
}
PyObject* get_master_name(PyObject* self, void*) {
    return guarded([&] { return optional_str(record_of(self).master_name); });
}
PyObject* get_hidden(PyObject* self, void*) { return PyBool_FromLong(record_of(self).hidden ? 1 : 0); }
PyObject* get_notes(PyObject* self, void*) {
    return guarded([&] { return optional_str(record_of(self).notes); });
}

PyObject* get_text(PyObject* self, void*) {
    return guarded([&] { return new_str(slide_text(record_of(self))); });
}

PyObject* method_shapes(PyObject* self, PyObject*) {
    return guarded([&] { return shapes_to_list(record_of(self).shapes); });
}

PyMethodDef slide_methods[] = {
    {"shapes", method_shapes, METH_NOARGS, "shapes($self)\n--\n\n顶层形状,作为 `list[dict]`。"},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef slide_getset[] = {
    {"index", get_index, nullptr, "零基序号。", nullptr},
    {"layout_name", get_layout_name, nullptr, "关联版式名(best-effort)。", nullptr},
    {"master_name", get_master_name, nullptr, "关联母版名(best-effort)。", nullptr},
    {"text", get_text, nullptr, "该 slide 所有文字拼接(便利属性;不含演讲者备注)。", nullptr},
    {"notes", get_notes, nullptr, "演讲者备注文本(无备注则 `None`)。", nullptr},
    {"hidden", get_hidden, nullptr, "放映时隐藏的幻灯片(show=\"0\")为 `True`。", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot slide_slots[] = {
    {Py_tp_doc, const_cast<char*>("一张幻灯片句柄(共享演示文稿数据 + 自身序号)。")},
    {Py_tp_dealloc, reinterpret_cast<void*>(handle_dealloc<SlideHandle>)},
    {Py_tp_repr, reinterpret_cast<void*>(slide_repr_py)},
    {Py_tp_getset, slide_getset},
    {Py_tp_methods, slide_methods},
    {0, nullptr},
};

PyType_Spec slide_spec = handle_spec<SlideHandle>("deckforge._core.Slide", slide_slots);

}  // namespace

PyTypeObject* slide_type() {
    static PyObject* type = nullptr;
    if (type == nullptr) type = PyType_FromSpec(&slide_spec);
    return reinterpret_cast<PyTypeObject*>(type);
}

PyObject* new_slide(std::shared_ptr<const SlideData> slide_data, std::size_t index) {
    return new_handle(slide_type(), SlideHandle{std::move(slide_data), index});
}

}  // namespace deckforge::py
