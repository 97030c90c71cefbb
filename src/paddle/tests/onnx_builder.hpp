// Tiny ONNX models written byte by byte, so the engine's behaviour can be
// tested without model files: a protobuf writer for the few fields needed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace deckforge::paddle::testing {

class ProtoWriter {
public:
    ProtoWriter& integer(int field, std::uint64_t value) {
        key(field, 0);
        varint(value);
        return *this;
    }
    ProtoWriter& bytes(int field, std::string_view value) {
        key(field, 2);
        varint(value.size());
        out_.append(value);
        return *this;
    }
    ProtoWriter& message(int field, const ProtoWriter& value) { return bytes(field, value.out_); }
    const std::string& str() const { return out_; }

private:
    void key(int field, int wire_type) { varint(static_cast<std::uint64_t>(field) << 3 | wire_type); }
    void varint(std::uint64_t value) {
        while (value >= 0x80) {
            out_.push_back(static_cast<char>(value | 0x80));
            value >>= 7;
        }
        out_.push_back(static_cast<char>(value));
    }

    std::string out_;
};

// ONNX element types.
inline constexpr int kOnnxFloat = 1;
inline constexpr int kOnnxInt64 = 7;

// A tensor value of rank 4 whose dimensions are named (dynamic).
inline ProtoWriter onnx_value(std::string_view name, int element_type) {
    ProtoWriter shape;
    for (std::string_view dim : {"n", "c", "h", "w"}) shape.message(1, ProtoWriter().bytes(2, dim));
    ProtoWriter tensor_type;
    tensor_type.integer(1, element_type).message(2, shape);
    ProtoWriter value;
    value.bytes(1, name).message(2, ProtoWriter().message(1, tensor_type));
    return value;
}

inline ProtoWriter onnx_node(std::string_view op, std::vector<std::string_view> inputs, std::string_view output) {
    ProtoWriter node;
    for (std::string_view input : inputs) node.bytes(1, input);
    node.bytes(2, output).bytes(4, op);
    return node;
}

inline std::string onnx_model(const ProtoWriter& graph) {
    ProtoWriter opset;
    opset.integer(2, 13);
    ProtoWriter model;
    model.integer(1, 8).bytes(2, "paddle-tests").message(7, graph).message(8, opset);
    return model.str();
}

// y = x, for any element type and shape.
inline std::string identity_model(int element_type) {
    ProtoWriter graph;
    graph.message(1, onnx_node("Identity", {"x"}, "y"))
        .bytes(2, "identity")
        .message(11, onnx_value("x", element_type))
        .message(12, onnx_value("y", element_type));
    return onnx_model(graph);
}

// y = int64(x): a model whose output is not f32.
inline std::string cast_to_int64_model() {
    ProtoWriter to;
    to.bytes(1, "to").integer(3, kOnnxInt64).integer(20, 2);  // an INT attribute
    ProtoWriter node = onnx_node("Cast", {"x"}, "y");
    node.message(5, to);
    ProtoWriter graph;
    graph.message(1, node)
        .bytes(2, "cast")
        .message(11, onnx_value("x", kOnnxFloat))
        .message(12, onnx_value("y", kOnnxInt64));
    return onnx_model(graph);
}

// y = x + c with a constant c of shape [1, 3, 4, 4]: only inputs that
// broadcast against it (height and width 1 or 4) are valid.
inline std::string add_constant_model() {
    std::string raw(48 * sizeof(float), '\0');
    const float one = 1.0F;
    for (std::size_t i = 0; i < 48; ++i) std::memcpy(raw.data() + i * sizeof(float), &one, sizeof(float));
    ProtoWriter constant;
    for (std::uint64_t dim : {1, 3, 4, 4}) constant.integer(1, dim);
    constant.integer(2, kOnnxFloat).bytes(8, "c").bytes(9, raw);
    ProtoWriter graph;
    graph.message(1, onnx_node("Add", {"x", "c"}, "y"))
        .bytes(2, "add")
        .message(5, constant)
        .message(11, onnx_value("x", kOnnxFloat))
        .message(12, onnx_value("y", kOnnxFloat));
    return onnx_model(graph);
}

}  // namespace deckforge::paddle::testing
