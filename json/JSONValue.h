#pragma once
// The values the JSON codec reads and writes.
//
// A JSONValue is a small handle (copy it freely) to one of:
//   - none       : "no value at all", what a default-constructed JSONValue holds. The reader
//                  gives it for a document with nothing it recognises (for example "tru"); it is
//                  distinct from null.
//   - null       : the one null; every null compares equal to JSONValue::null().
//   - boolean    : true or false, kept apart from numbers (a boolean never equals a number).
//   - number     : a double, integers included.
//   - string     : UTF-16 code units, lone surrogates and NULs kept as read. They are kept in the
//                  value's node; stringView() reads them there, string() makes a std::u16string
//                  of them on first request and keeps it with the node.
//   - array      : JSONArray, an ordered std::vector of JSONValue (its storage comes from
//                  NodeArena, as the value's own node does).
//   - dictionary : JSONDictionary, string keys to values, kept in ascending order of the keys'
//                  UTF-16 code units (the order the serializer writes them in).
//   - data       : a byte buffer (UTF-8 text); the serializer writes it as a string, the reader
//                  never makes one.
//
// Strings, arrays, dictionaries and data are shared and immutable once inside a JSONValue:
// copying a JSONValue never copies them, and a value may be read from several threads at once.
// JSONArray and JSONDictionary are ordinary mutable containers while you build them.
//
// Reading is lenient by design: an accessor of the wrong kind gives an empty or zero result,
// and lookups of a missing key or index give none, so that
//     value["markup"]["v"][0]["t"].stringUTF8()
// never fails. Use the is...()/as...() forms where the kind matters.

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/NodeArena.h"

namespace json {

class JSONValue;
class JSONDictionary;
using JSONArray = std::vector<JSONValue, NodeAllocator<JSONValue>>;

class JSONValue {
public:
    enum class Kind { None, Null, Boolean, Number, String, Array, Dictionary, Data };

    JSONValue() noexcept : kind_(Kind::None), number_(0) {}  // none
    // A copy shares the string or container (one more reference, no deep copy); a move leaves
    // none behind.
    JSONValue(const JSONValue& other) noexcept : kind_(other.kind_) {
        std::memcpy(bits_, other.bits_, sizeof bits_);
        if (isShared()) retain();
    }
    JSONValue(JSONValue&& other) noexcept : kind_(other.kind_) {
        std::memcpy(bits_, other.bits_, sizeof bits_);
        other.kind_ = Kind::None;
    }
    JSONValue& operator=(const JSONValue& other) noexcept {
        JSONValue copy(other);
        swap(copy);
        return *this;
    }
    JSONValue& operator=(JSONValue&& other) noexcept {
        JSONValue moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~JSONValue() {
        if (isShared()) release();
    }
    void swap(JSONValue& other) noexcept {
        std::swap(kind_, other.kind_);
        unsigned char bits[sizeof bits_];
        std::memcpy(bits, bits_, sizeof bits_);
        std::memcpy(bits_, other.bits_, sizeof bits_);
        std::memcpy(other.bits_, bits, sizeof bits_);
    }

    static JSONValue null();
    static JSONValue fromBool(bool value);
    static JSONValue fromNumber(double value);
    static JSONValue fromString(std::u16string value);
    // REQUIRES: valid UTF-8 (invalid sequences become U+FFFD).
    static JSONValue fromUTF8(std::string_view value);
    static JSONValue fromArray(JSONArray value);
    static JSONValue fromDictionary(JSONDictionary value);
    static JSONValue fromData(std::string bytes);

    Kind kind() const { return kind_; }
    bool hasValue() const { return kind() != Kind::None; }
    bool isNone() const { return kind() == Kind::None; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isDictionary() const { return kind() == Kind::Dictionary; }
    bool isData() const { return kind() == Kind::Data; }

    // Lenient accessors: the value when it is of that kind, else false / 0.0 / empty.
    bool boolean() const;
    double number() const;
    // The code units where they lie: no allocation. Valid while a value sharing the node lives.
    std::u16string_view stringView() const;
    // The same as a std::u16string, made on the first request and kept (so the first call on a
    // read string allocates; prefer stringView() where a view serves).
    const std::u16string& string() const;
    std::string stringUTF8() const;  // lone surrogates become U+FFFD
    const JSONArray& array() const;
    const JSONDictionary& dictionary() const;
    const std::string& data() const;

    // Strict accessors: none / null pointer when the value is of another kind.
    std::optional<bool> asBoolean() const;
    std::optional<double> asNumber() const;
    const std::u16string* asString() const;
    const JSONArray* asArray() const;
    const JSONDictionary* asDictionary() const;
    const std::string* asData() const;

    // Dictionary lookup; none when this is not a dictionary or has no such key.
    const JSONValue& operator[](std::string_view utf8Key) const;
    const JSONValue& operator[](std::u16string_view key) const;
    const JSONValue& operator[](const char* utf8Key) const { return (*this)[std::string_view(utf8Key)]; }
    // Array element; none when this is not an array or the index is out of range.
    const JSONValue& operator[](std::size_t index) const;
    const JSONValue& operator[](int index) const;

    // Deep equality: same kind and equal contents (numbers by ==, so NaN != NaN).
    bool operator==(const JSONValue& other) const;

    // The kind's name, for messages: "none", "null", "boolean", "number", "string", "array",
    // "dictionary", "data".
    static const char* kindName(Kind kind);

    // The one value every missing lookup refers to.
    static const JSONValue& noneValue();

    // A hint that the value's shared contents will be read soon, for walks over large trees;
    // changes nothing.
    void prefetch() const noexcept {
        if (isShared()) __builtin_prefetch(node_);
    }

    // Visiting every element of a large read tree (writing it, freeing it) waits on memory at
    // each node. Made before a container's elements are visited, and told the index of each
    // one before it is visited, this asks for their memory ahead. A hint only: it changes
    // nothing, and does nothing for a value that is not a container. REQUIRES: the container
    // outlives it.
    class ContentsPrefetch {
    public:
        explicit ContentsPrefetch(const JSONValue& container) noexcept;
        void before(std::size_t index) noexcept {
            if (!whole_) askAhead(index);
        }

    private:
        void askAhead(std::size_t index) noexcept;
        const void* elements_ = nullptr;  // the array's values or the dictionary's entries
        std::size_t count_ = 0;
        bool dictionary_ = false;
        bool whole_ = true;  // the whole subtree has been asked for
    };

private:
    // Strings, arrays, dictionaries and data live in a reference-counted node of their own
    // (defined in the .cpp) cut from a NodeArena block; copies share it. Counting is atomic:
    // values cross threads.
    struct Node {
        std::atomic<std::uint32_t> references{1};
        std::uint32_t blockOffset = 0;  // where NodeArena finds the node's block
    };
    template <typename Payload>
    struct PayloadNode;
    struct StringNode;
    friend class JSONScanner;
    // A string of the `length` code units at `units`, copied into the node.
    static JSONValue fromUnits(const char16_t* units, std::size_t length);
    // For the reader: a container's node cut before its element storage is, so that the node
    // and its first elements lie together and a walk over the tree fetches them at once. The
    // memory goes back unless a value takes it.
    class ReservedNode {
    public:
        ReservedNode();
        ~ReservedNode();
        ReservedNode(const ReservedNode&) = delete;
        ReservedNode& operator=(const ReservedNode&) = delete;

    private:
        friend class JSONValue;
        void* memory_;
        std::uint32_t offset_ = 0;
    };
    static JSONValue fromArray(ReservedNode& node, JSONArray value) noexcept;
    static JSONValue fromDictionary(ReservedNode& node, JSONDictionary value) noexcept;
    template <typename Payload>
    static JSONValue adopt(Kind kind, ReservedNode& node, Payload&& payload) noexcept;

    bool isShared() const { return kind_ >= Kind::String; }
    void retain() const noexcept { node_->references.fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept;
    template <typename Element>
    static void releaseElements(const Node* node, const Element* elements, std::size_t count) noexcept;
    template <typename Element>
    static bool askForSubtree(const Node* own, const Element* elements, std::size_t count) noexcept;
    template <typename Element>
    static void askForNext(const Element* elements, std::size_t count, std::size_t index) noexcept;
    template <typename Payload>
    const Payload& payload() const;
    template <typename Payload>
    static JSONValue make(Kind kind, Payload&& payload);

    Kind kind_;
    union {
        double number_;  // a number; a boolean as 0 or 1
        Node* node_;     // the shared kinds
        unsigned char bits_[sizeof(double) > sizeof(Node*) ? sizeof(double) : sizeof(Node*)];
    };
};

// String keys to values, kept sorted by key (UTF-16 code units, ascending) and unique.
class JSONDictionary {
public:
    using Entry = std::pair<std::u16string, JSONValue>;
    using Entries = std::vector<Entry, NodeAllocator<Entry>>;
    using const_iterator = Entries::const_iterator;

    JSONDictionary() = default;
    // Builds from pairs in any order. As when reading a document, a later pair with an equal key
    // replaces the earlier one, and a pair whose value is none removes the key.
    explicit JSONDictionary(std::vector<Entry> pairs);
    // The same from entries() of another dictionary (a template, so that a braced list still
    // means the form above).
    template <std::same_as<Entries> Pairs>
    explicit JSONDictionary(Pairs pairs) {
        assignPairs(pairs.data(), pairs.size());
    }
    // Convenience for code that builds dictionaries: UTF-8 keys, same rules as above.
    JSONDictionary(std::initializer_list<std::pair<std::string_view, JSONValue>> pairs);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const Entries& entries() const { return entries_; }

    // Null when the key is absent. A key present with the null value gives a pointer to null.
    const JSONValue* find(std::u16string_view key) const;
    const JSONValue* find(std::string_view utf8Key) const;
    const JSONValue* find(const char* utf8Key) const { return find(std::string_view(utf8Key)); }
    bool contains(std::u16string_view key) const { return find(key) != nullptr; }
    bool contains(std::string_view utf8Key) const { return find(utf8Key) != nullptr; }
    bool contains(const char* utf8Key) const { return find(utf8Key) != nullptr; }
    // The value under the key, or none.
    const JSONValue& operator[](std::u16string_view key) const;
    const JSONValue& operator[](std::string_view utf8Key) const;
    const JSONValue& operator[](const char* utf8Key) const { return (*this)[std::string_view(utf8Key)]; }

    // Sets or replaces the value under the key; a none value removes the key.
    void set(std::u16string key, JSONValue value);
    void set(std::string_view utf8Key, JSONValue value);
    void remove(std::u16string_view key);

    bool operator==(const JSONDictionary& other) const { return entries_ == other.entries_; }

private:
    friend class JSONScanner;
    // A key as the reader holds it until its dictionary closes: where its code units lie in
    // the reader's buffer of keys, which has at least eight units readable from each key.
    struct ScannedKey {
        std::size_t offset;
        std::size_t length;
    };
    using ScannedPair = std::pair<ScannedKey, JSONValue>;
    // Takes the `count` pairs at `pairs` (moving them out) in key order, keeping the last pair
    // of each key and dropping the ones whose value is none.
    void assignPairs(Entry* pairs, std::size_t count);
    // The same for the reader's pairs: each key's string is made once, in its place.
    void assignScanned(const char16_t* keyUnits, ScannedPair* pairs, std::size_t count);
    template <typename Pair, typename KeyOf, typename Make>
    void assignInKeyOrder(Pair* pairs, std::size_t count, KeyOf keyOf, Make make);

    Entries entries_;
};

} // namespace json
