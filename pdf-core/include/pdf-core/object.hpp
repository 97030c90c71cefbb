// The PDF object model: owned value trees of ten kinds. Objects stored in a
// document are shared by reference counting (ObjectPtr), so lookups hand out
// handles, not copies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pdf-core/error.hpp"

namespace deckforge::pdf {

struct Object;

struct Null {
    friend bool operator==(const Null&, const Null&) = default;
};

// Bytes, written in hexadecimal form when `hex` is set.
struct String {
    std::string bytes;
    bool hex = false;
    friend bool operator==(const String&, const String&) = default;
};

// Name bytes without the leading solidus.
struct Name {
    std::string bytes;
    friend bool operator==(const Name&, const Name&) = default;
};

using Array = std::vector<Object>;

// A map from name bytes to objects; keys are unique and kept in ascending
// bytewise order, which is also the order they are written in.
class Dictionary {
public:
    using Entry = std::pair<std::string, Object>;

    const Object* find(std::string_view key) const;
    Object* find(std::string_view key);
    // Inserts or replaces.
    void set(std::string key, Object value);
    bool erase(std::string_view key);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    std::vector<Entry>::iterator begin() { return entries_.begin(); }
    std::vector<Entry>::iterator end() { return entries_.end(); }

    friend bool operator==(const Dictionary& a, const Dictionary& b);

private:
    std::vector<Entry> entries_;
};

// Stream data not yet read: a range of the document's source bytes.
struct SourceRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    friend bool operator==(const SourceRange&, const SourceRange&) = default;
};

// A source range, an owned buffer or a shared buffer.
using StreamData = std::variant<SourceRange, std::string, std::shared_ptr<const std::string>>;

struct Stream {
    Dictionary dict;
    StreamData data;
    friend bool operator==(const Stream& a, const Stream& b);
};

struct Reference {
    std::uint32_t num = 0;
    std::uint16_t gen = 0;
    friend bool operator==(const Reference&, const Reference&) = default;
    friend auto operator<=>(const Reference&, const Reference&) = default;
};

enum class ObjectKind : std::uint8_t {
    Null,
    Boolean,
    Integer,
    Real,
    String,
    Name,
    Array,
    Dictionary,
    Stream,
    Reference,
};

struct Object {
    // Alternatives in ObjectKind order.
    using Value = std::variant<Null, bool, std::int64_t, double, String, Name, Array, Dictionary, Stream, Reference>;
    Value value;

    Object() = default;
    template <class T>
        requires std::is_constructible_v<Value, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, Object>)
    Object(T&& v) : value(std::forward<T>(v)) {}

    ObjectKind kind() const { return static_cast<ObjectKind>(value.index()); }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&value);
    }
    template <class T>
    T* get_if() {
        return std::get_if<T>(&value);
    }
    // The dictionary of a Dictionary or of a Stream; null otherwise.
    const Dictionary* dictionary() const;

    friend bool operator==(const Object&, const Object&) = default;
};

using ObjectPtr = std::shared_ptr<const Object>;

// The bytes of stream data; a source range is sliced out of `source`.
// Fails with Source "slice past end of source" or "slice length overflow".
Result<std::string_view> stream_bytes(const StreamData& data, std::string_view source);

}  // namespace deckforge::pdf
