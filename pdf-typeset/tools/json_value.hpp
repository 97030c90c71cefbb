// A small JSON reader for the page builder's command-line tool: the whole
// document into a value tree, with a depth limit. Numbers are doubles.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace deckforge::typeset::tool {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

struct JsonValue {
    std::variant<std::nullptr_t, bool, double, std::string, JsonArray, JsonObject> value;

    const JsonValue* member(std::string_view key) const {
        const auto* object = std::get_if<JsonObject>(&value);
        if (!object) return nullptr;
        const auto found = object->find(key);
        return found == object->end() ? nullptr : &found->second;
    }
    double number(std::string_view key, double fallback) const {
        const JsonValue* v = member(key);
        const double* d = v ? std::get_if<double>(&v->value) : nullptr;
        return d ? *d : fallback;
    }
    bool flag(std::string_view key, bool fallback) const {
        const JsonValue* v = member(key);
        const bool* b = v ? std::get_if<bool>(&v->value) : nullptr;
        return b ? *b : fallback;
    }
    std::optional<std::string> text(std::string_view key) const {
        const JsonValue* v = member(key);
        const std::string* s = v ? std::get_if<std::string>(&v->value) : nullptr;
        return s ? std::optional<std::string>(*s) : std::nullopt;
    }
    const JsonArray* array(std::string_view key) const {
        const JsonValue* v = member(key);
        return v ? std::get_if<JsonArray>(&v->value) : nullptr;
    }
};

// The parsed document, or a message with the byte offset of the fault.
std::variant<JsonValue, std::string> parse_json(std::string_view text);

}  // namespace deckforge::typeset::tool
