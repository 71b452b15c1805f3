#include "json/JSONValue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <tuple>

#include "json/NodeArena.h"
#include "json/Unicode.h"

namespace json {

namespace {

const std::u16string& emptyString() {
    static const std::u16string empty;
    return empty;
}
const JSONArray& emptyArray() {
    static const JSONArray empty;
    return empty;
}
const JSONDictionary& emptyDictionary() {
    static const JSONDictionary empty;
    return empty;
}
const std::string& emptyData() {
    static const std::string empty;
    return empty;
}

std::u16string keyFromUTF8(std::string_view utf8Key) {
    if (auto key = utf16FromUTF8(utf8Key)) return std::move(*key);
    // Not UTF-8: no key of ours can equal it, but keep the lookup well defined.
    std::u16string lossy;
    for (unsigned char c : utf8Key) lossy.push_back(c < 0x80 ? c : 0xFFFD);
    return lossy;
}

bool lessByKey(const JSONDictionary::Entry& entry, std::u16string_view key) {
    return std::u16string_view(entry.first) < key;
}

} // namespace

// ---- JSONValue ----

template <typename Payload>
struct JSONValue::PayloadNode : JSONValue::Node {
    explicit PayloadNode(Payload&& value) : payload(std::move(value)) {}
    const Payload payload;

    static PayloadNode* create(Payload&& value) {
        static_assert(sizeof(PayloadNode) <= NodeArena::kMaxArenaSize);
        std::uint32_t offset = 0;
        void* memory = NodeArena::allocate(sizeof(PayloadNode), offset);
        auto* node = new (memory) PayloadNode(std::move(value));  // moving a payload never throws
        node->blockOffset = offset;
        return node;
    }
    static void destroy(Node* base) noexcept {
        auto* node = static_cast<PayloadNode*>(base);
        const std::uint32_t offset = node->blockOffset;
        node->~PayloadNode();
        NodeArena::deallocate(node, offset);
    }
};

// A string's node. A read string keeps its code units right after the node, in the same arena
// piece: a document's strings then cost no heap allocation each, and the std::u16string that
// string() hands out is made only for the strings someone asks for. A string given as a
// std::u16string, or too long for a piece, keeps that std::u16string after the node instead.
struct JSONValue::StringNode : JSONValue::Node {
    std::uint32_t inlineLength = 0;
    bool unitsInline = false;
    // The std::u16string form. For inline units it is made on the first request, by whichever
    // thread asks first, and freed with the node; otherwise it is the string kept in the piece.
    mutable std::atomic<std::u16string*> whole{nullptr};

    static constexpr std::size_t kMaxInlineLength = (NodeArena::kMaxArenaSize - 32) / sizeof(char16_t);

    static JSONValue::StringNode* createInline(const char16_t* units, std::size_t length) {
        static_assert(sizeof(StringNode) <= 32);
        std::uint32_t offset = 0;
        void* memory = NodeArena::allocate(sizeof(StringNode) + length * sizeof(char16_t), offset);
        auto* node = new (memory) StringNode;
        node->blockOffset = offset;
        node->unitsInline = true;
        node->inlineLength = static_cast<std::uint32_t>(length);
        char16_t* const into = reinterpret_cast<char16_t*>(node + 1);
        if (length <= 8) {
            // Most strings are short: a copy in line costs less than a call.
            for (std::size_t i = 0; i < length; ++i) into[i] = units[i];
        } else {
            std::memcpy(into, units, length * sizeof(char16_t));
        }
        return node;
    }
    static JSONValue::StringNode* createHolding(std::u16string&& value) {
        static_assert(sizeof(StringNode) % alignof(std::u16string) == 0);
        std::uint32_t offset = 0;
        void* memory = NodeArena::allocate(sizeof(StringNode) + sizeof(std::u16string), offset);
        auto* node = new (memory) StringNode;
        node->blockOffset = offset;
        node->whole.store(new (node + 1) std::u16string(std::move(value)), std::memory_order_relaxed);
        return node;
    }
    static void destroy(Node* base) noexcept {
        auto* node = static_cast<StringNode*>(base);
        const std::uint32_t offset = node->blockOffset;
        std::u16string* whole = node->whole.load(std::memory_order_acquire);
        if (node->unitsInline) delete whole;
        else whole->~basic_string();
        node->~StringNode();
        NodeArena::deallocate(node, offset);
    }

    std::u16string_view view() const {
        if (unitsInline) return {reinterpret_cast<const char16_t*>(this + 1), inlineLength};
        return *whole.load(std::memory_order_relaxed);  // set before the node was shared
    }
    const std::u16string& materialized() const {
        if (std::u16string* made = whole.load(std::memory_order_acquire)) return *made;
        auto fresh = std::make_unique<std::u16string>(view());
        std::u16string* expected = nullptr;
        if (whole.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
            return *fresh.release();
        }
        return *expected;  // another thread made it first
    }
};

template <typename Payload>
const Payload& JSONValue::payload() const {
    return static_cast<const PayloadNode<Payload>*>(node_)->payload;
}

template <typename Payload>
JSONValue JSONValue::make(Kind kind, Payload&& payload) {
    JSONValue value;
    value.node_ = PayloadNode<Payload>::create(std::move(payload));
    value.kind_ = kind;
    return value;
}

namespace {

} // namespace

namespace {

// What the thread's current walk has already asked for.
thread_local const char* prefetchedFrom = nullptr;
thread_local const char* prefetchedTo = nullptr;

constexpr std::ptrdiff_t kLine = 64;
constexpr std::ptrdiff_t kNodeAndFirstElements = 2 * kLine;
constexpr std::ptrdiff_t kMostAtOnce = 16 * 1024;
constexpr std::size_t kElementsAhead = 16;

// Asks for the memory from `from` to `to` unless it is too much to ask for at once; true when it
// was asked for, now or just before.
[[gnu::always_inline]] inline bool prefetchLines(const char* from, const char* to) {
    if (to <= from || to - from > kMostAtOnce) return false;
    if (from >= prefetchedFrom && to <= prefetchedTo) return true;
    for (const char* line = from; line < to; line += kLine) __builtin_prefetch(line);
    prefetchedFrom = from;
    prefetchedTo = to;
    return true;
}

} // namespace

inline const JSONValue& valueIn(const JSONValue& element) { return element; }
inline const JSONValue& valueIn(const JSONDictionary::Entry& entry) { return entry.second; }

// A walk waits on memory at every node: a node's address is known only once its parent has
// arrived. But a read tree lies in memory in the order it was read: each container's subtree,
// then its node, then its element storage. So the memory from the lowest of a container's
// element nodes up to its own node is its whole subtree but for the first element's, and is
// asked for at once when it is small (askForSubtree() is then true); in a large container, the
// memory between one element's node and the next one's is mostly that next element's subtree,
// asked for one element ahead (askForNext()).
template <typename Element>
[[gnu::always_inline]] inline bool JSONValue::askForSubtree(const Node* own, const Element* elements,
                                                            std::size_t count) noexcept {
    const char* lowest = reinterpret_cast<const char*>(own);
    for (std::size_t i = 0; i < count && i < kElementsAhead; ++i) {
        const JSONValue& element = valueIn(elements[i]);
        if (!element.isShared()) continue;
        const char* node = reinterpret_cast<const char*>(element.node_);
        __builtin_prefetch(node);
        if (node < lowest) lowest = node;
    }
    return count <= kElementsAhead && prefetchLines(lowest, reinterpret_cast<const char*>(own));
}

template <typename Element>
[[gnu::always_inline]] inline void JSONValue::askForNext(const Element* elements, std::size_t count,
                                                         std::size_t index) noexcept {
    if (index + kElementsAhead < count) valueIn(elements[index + kElementsAhead]).prefetch();
    if (index + 1 < count) {
        const JSONValue& current = valueIn(elements[index]);
        const JSONValue& next = valueIn(elements[index + 1]);
        if (current.isShared() && next.isShared()) {
            prefetchLines(reinterpret_cast<const char*>(current.node_) + kNodeAndFirstElements,
                          reinterpret_cast<const char*>(next.node_) + kNodeAndFirstElements);
        }
    }
}

JSONValue::ContentsPrefetch::ContentsPrefetch(const JSONValue& container) noexcept {
    if (container.kind_ == Kind::Array) {
        const JSONArray& elements = container.payload<JSONArray>();
        elements_ = elements.data();
        count_ = elements.size();
        whole_ = askForSubtree(container.node_, elements.data(), count_);
    } else if (container.kind_ == Kind::Dictionary) {
        const JSONDictionary::Entries& entries = container.payload<JSONDictionary>().entries();
        elements_ = entries.data();
        count_ = entries.size();
        dictionary_ = true;
        whole_ = askForSubtree(container.node_, entries.data(), count_);
    }
}

void JSONValue::ContentsPrefetch::askAhead(std::size_t index) noexcept {
    if (dictionary_) askForNext(static_cast<const JSONDictionary::Entry*>(elements_), count_, index);
    else askForNext(static_cast<const JSONValue*>(elements_), count_, index);
}

// Frees the elements of a container whose last reference went, leaving none in their place.
template <typename Element>
void JSONValue::releaseElements(const Node* node, const Element* elements, std::size_t count) noexcept {
    const bool whole = askForSubtree(node, elements, count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!whole) askForNext(elements, count, i);
        auto& value = const_cast<JSONValue&>(valueIn(elements[i]));  // the elements themselves are not const
        if (!value.isShared()) continue;
        value.release();
        value.kind_ = Kind::None;
    }
}

void JSONValue::release() noexcept {
    // The only reference needs no atomic write: no other thread can be copying it.
    if (node_->references.load(std::memory_order_acquire) != 1 &&
        node_->references.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    switch (kind_) {
    case Kind::String: StringNode::destroy(node_); break;
    case Kind::Array: {
        const JSONArray& elements = payload<JSONArray>();
        releaseElements(node_, elements.data(), elements.size());
        PayloadNode<JSONArray>::destroy(node_);
        break;
    }
    case Kind::Dictionary: {
        const JSONDictionary::Entries& entries = payload<JSONDictionary>().entries();
        releaseElements(node_, entries.data(), entries.size());
        PayloadNode<JSONDictionary>::destroy(node_);
        break;
    }
    case Kind::Data: PayloadNode<std::string>::destroy(node_); break;
    default: break;
    }
}

JSONValue JSONValue::null() {
    JSONValue value;
    value.kind_ = Kind::Null;
    return value;
}
JSONValue JSONValue::fromBool(bool value) {
    JSONValue result;
    result.kind_ = Kind::Boolean;
    result.number_ = value ? 1.0 : 0.0;
    return result;
}
JSONValue JSONValue::fromNumber(double value) {
    JSONValue result;
    result.kind_ = Kind::Number;
    result.number_ = value;
    return result;
}
JSONValue JSONValue::fromString(std::u16string value) {
    JSONValue result;
    result.node_ = StringNode::createHolding(std::move(value));
    result.kind_ = Kind::String;
    return result;
}
JSONValue JSONValue::fromUnits(const char16_t* units, std::size_t length) {
    if (length > StringNode::kMaxInlineLength) return fromString(std::u16string(units, length));
    JSONValue result;
    result.node_ = StringNode::createInline(units, length);
    result.kind_ = Kind::String;
    return result;
}
JSONValue JSONValue::fromUTF8(std::string_view value) {
    if (auto utf16 = utf16FromUTF8(value)) return fromString(std::move(*utf16));
    std::u16string lossy;
    for (unsigned char c : value) lossy.push_back(c < 0x80 ? c : 0xFFFD);
    return fromString(std::move(lossy));
}
JSONValue JSONValue::fromArray(JSONArray value) { return make(Kind::Array, std::move(value)); }
JSONValue JSONValue::fromDictionary(JSONDictionary value) { return make(Kind::Dictionary, std::move(value)); }

JSONValue::ReservedNode::ReservedNode() {
    static_assert(sizeof(PayloadNode<JSONArray>) == sizeof(PayloadNode<JSONDictionary>));
    memory_ = NodeArena::allocate(sizeof(PayloadNode<JSONArray>), offset_);
}
JSONValue::ReservedNode::~ReservedNode() {
    if (memory_) NodeArena::deallocate(memory_, offset_);
}

template <typename Payload>
JSONValue JSONValue::adopt(Kind kind, ReservedNode& reserved, Payload&& payload) noexcept {
    JSONValue value;
    auto* node = new (reserved.memory_) PayloadNode<Payload>(std::move(payload));
    node->blockOffset = reserved.offset_;
    reserved.memory_ = nullptr;
    value.node_ = node;
    value.kind_ = kind;
    return value;
}
JSONValue JSONValue::fromArray(ReservedNode& node, JSONArray value) noexcept {
    return adopt(Kind::Array, node, std::move(value));
}
JSONValue JSONValue::fromDictionary(ReservedNode& node, JSONDictionary value) noexcept {
    return adopt(Kind::Dictionary, node, std::move(value));
}
JSONValue JSONValue::fromData(std::string bytes) { return make(Kind::Data, std::move(bytes)); }

bool JSONValue::boolean() const { return isBoolean() && number_ != 0.0; }
double JSONValue::number() const { return isNumber() ? number_ : 0.0; }
std::u16string_view JSONValue::stringView() const {
    return isString() ? static_cast<const StringNode*>(node_)->view() : std::u16string_view();
}
const std::u16string& JSONValue::string() const {
    return isString() ? static_cast<const StringNode*>(node_)->materialized() : emptyString();
}
std::string JSONValue::stringUTF8() const { return utf8FromUTF16Lossy(stringView()); }
const JSONArray& JSONValue::array() const { return isArray() ? payload<JSONArray>() : emptyArray(); }
const JSONDictionary& JSONValue::dictionary() const {
    return isDictionary() ? payload<JSONDictionary>() : emptyDictionary();
}
const std::string& JSONValue::data() const { return isData() ? payload<std::string>() : emptyData(); }

std::optional<bool> JSONValue::asBoolean() const {
    if (!isBoolean()) return std::nullopt;
    return number_ != 0.0;
}
std::optional<double> JSONValue::asNumber() const {
    if (!isNumber()) return std::nullopt;
    return number_;
}
const std::u16string* JSONValue::asString() const { return isString() ? &string() : nullptr; }
const JSONArray* JSONValue::asArray() const { return isArray() ? &payload<JSONArray>() : nullptr; }
const JSONDictionary* JSONValue::asDictionary() const { return isDictionary() ? &payload<JSONDictionary>() : nullptr; }
const std::string* JSONValue::asData() const { return isData() ? &payload<std::string>() : nullptr; }

const JSONValue& JSONValue::operator[](std::string_view utf8Key) const {
    const JSONDictionary* dictionary = asDictionary();
    return dictionary ? (*dictionary)[utf8Key] : noneValue();
}

const JSONValue& JSONValue::operator[](std::u16string_view key) const {
    const JSONDictionary* dictionary = asDictionary();
    return dictionary ? (*dictionary)[key] : noneValue();
}

const JSONValue& JSONValue::operator[](std::size_t index) const {
    const JSONArray* elements = asArray();
    return elements && index < elements->size() ? (*elements)[index] : noneValue();
}

const JSONValue& JSONValue::operator[](int index) const {
    return index < 0 ? noneValue() : (*this)[static_cast<std::size_t>(index)];
}

bool JSONValue::operator==(const JSONValue& other) const {
    if (kind() != other.kind()) return false;
    switch (kind()) {
    case Kind::None:
    case Kind::Null: return true;
    case Kind::Boolean: return boolean() == other.boolean();
    case Kind::Number: return number() == other.number();
    case Kind::String: return stringView() == other.stringView();
    case Kind::Array: return array() == other.array();
    case Kind::Dictionary: return dictionary() == other.dictionary();
    case Kind::Data: return data() == other.data();
    }
    return false;
}

const char* JSONValue::kindName(Kind kind) {
    switch (kind) {
    case Kind::None: return "none";
    case Kind::Null: return "null";
    case Kind::Boolean: return "boolean";
    case Kind::Number: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Dictionary: return "dictionary";
    case Kind::Data: return "data";
    }
    return "none";
}

const JSONValue& JSONValue::noneValue() {
    static const JSONValue none;
    return none;
}

// ---- JSONDictionary ----

JSONDictionary::JSONDictionary(std::vector<Entry> pairs) { assignPairs(pairs.data(), pairs.size()); }

JSONDictionary::JSONDictionary(std::initializer_list<std::pair<std::string_view, JSONValue>> pairs) {
    std::vector<Entry> converted;
    converted.reserve(pairs.size());
    for (const auto& [key, value] : pairs) converted.emplace_back(keyFromUTF8(key), value);
    assignPairs(converted.data(), converted.size());
}

namespace {

// Orders that sorted recent small dictionaries, per thread, found by their set of keys. A
// document repeats the shapes of its objects, keys written in the same order each time, so the
// order that sorted the last dictionary with the same keys is tried (and checked) before
// sorting.
constexpr std::size_t kRememberedSize = 16;
struct RecentOrder {
    std::uint8_t count;  // 0: none yet
    std::uint8_t order[kRememberedSize];
};
constexpr std::size_t kRecentOrders = 64;
thread_local RecentOrder recentOrders[kRecentOrders]{};

// The first eight code units at `units` as one integer, the first the most significant, padded
// with zeros: integers compare as the keys' prefixes do. `eightReadable`: eight units can be read
// at `units` whatever `size` is (units past the end are masked off).
[[gnu::always_inline]] inline unsigned __int128 keyPrefix(const char16_t* units, std::size_t size,
                                                          bool eightReadable) {
    if (!eightReadable && size < 8) {
        unsigned __int128 prefix = 0;
        for (std::size_t unit = 0; unit < 8; ++unit) prefix = prefix << 16 | (unit < size ? units[unit] : 0);
        return prefix;
    }
    std::uint64_t low, high;  // units 0-3 and 4-7, as they lie in memory
    std::memcpy(&low, units, 8);
    std::memcpy(&high, units + 4, 8);
    if (size < 8) {
        high = size <= 4 ? 0 : high & ((std::uint64_t{1} << (16 * (size - 4))) - 1);
        if (size < 4) low &= (std::uint64_t{1} << (16 * size)) - 1;
    }
    // The first unit to the top, each unit's own bytes kept in order.
    auto unitsFirstToTop = [](std::uint64_t units) {
        units = __builtin_bswap64(units);
        return ((units & 0x00FF00FF00FF00FFull) << 8) | ((units >> 8) & 0x00FF00FF00FF00FFull);
    };
    return static_cast<unsigned __int128>(unitsFirstToTop(low)) << 64 | unitsFirstToTop(high);
}

// A key's units, and whether eight of them can be read whatever its length.
struct KeyUnits {
    std::u16string_view units;
    bool eightReadable;
};

} // namespace

template <typename Pair, typename KeyOf, typename Make>
void JSONDictionary::assignInKeyOrder(Pair* pairs, std::size_t count, KeyOf keyOf, Make make) {
    // Sort positions rather than pairs: each pair is then moved once, straight to its place.
    // Each position carries its key's first eight code units packed into one integer, in the
    // keys' own order (a key that ends early is padded with zeros), so that nearly every
    // comparison is one integer comparison; equal prefixes fall back to the keys themselves.
    struct Slot {
        unsigned __int128 prefix;
        std::uint32_t index;
    };
    Slot onStack[64];
    std::vector<Slot> onHeap;
    if (count > 64) onHeap.resize(count);
    Slot* const order = count > 64 ? onHeap.data() : onStack;
    for (std::size_t i = 0; i < count; ++i) {
        const KeyUnits key = keyOf(pairs[i]);
        order[i] = {keyPrefix(key.units.data(), key.units.size(), key.eightReadable), static_cast<std::uint32_t>(i)};
    }
    auto keyLess = [&](const Slot& a, const Slot& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return keyOf(pairs[a.index]).units < keyOf(pairs[b.index]).units;
    };
    auto sameKey = [&](const Slot& a, const Slot& b) {
        return a.prefix == b.prefix && keyOf(pairs[a.index]).units == keyOf(pairs[b.index]).units;
    };
    Entries sorted;
    sorted.reserve(count);
    auto take = [&](std::size_t index) {
        if (pairs[index].second.hasValue()) make(sorted, pairs[index]);
    };

    // The order that sorted the last dictionary with the same keys, if it sorts these.
    RecentOrder* recent = nullptr;
    if (count >= 2 && count <= kRememberedSize) {
        // A sum of the prefixes does not depend on the keys' order.
        std::uint64_t sum = count;
        for (std::size_t i = 0; i < count; ++i) {
            sum += static_cast<std::uint64_t>(order[i].prefix >> 64) * 31 + static_cast<std::uint64_t>(order[i].prefix);
        }
        static_assert(kRecentOrders == 64);
        recent = &recentOrders[(sum * 0x9E3779B97F4A7C15ull) >> 58];
        if (recent->count == count) {
            const std::uint8_t* const tried = recent->order;
            std::size_t i = 1;
            while (i < count && keyLess(order[tried[i - 1]], order[tried[i]])) ++i;
            if (i == count) {  // strictly ascending: no key twice
                for (std::size_t j = 0; j < count; ++j) take(tried[j]);
                entries_ = std::move(sorted);
                return;
            }
        }
    }
    bool unique = true;  // strictly ascending as written
    for (std::size_t i = 1; i < count && unique; ++i) unique = keyLess(order[i - 1], order[i]);
    if (!unique) {
        // Stable, so that of equal keys the last one written stays last.
        if (count <= 32) {
            // Insertion sort: no buffer to allocate for the small dictionaries of a document.
            for (std::size_t i = 1; i < count; ++i) {
                const Slot moving = order[i];
                std::size_t j = i;
                for (; j > 0 && keyLess(moving, order[j - 1]); --j) order[j] = order[j - 1];
                order[j] = moving;
            }
        } else {
            std::stable_sort(order, order + count, keyLess);
        }
        if (recent) {
            recent->count = static_cast<std::uint8_t>(count);
            for (std::size_t i = 0; i < count; ++i) recent->order[i] = static_cast<std::uint8_t>(order[i].index);
        }
    }
    for (std::size_t i = 0; i < count;) {
        std::size_t last = i;
        if (!unique) {
            while (last + 1 < count && sameKey(order[last + 1], order[i])) ++last;
        }
        take(order[last].index);
        i = last + 1;
    }
    entries_ = std::move(sorted);
}

void JSONDictionary::assignPairs(Entry* pairs, std::size_t count) {
    assignInKeyOrder(
        pairs, count,
        // A string holds capacity() + 1 units, so with a capacity of at least 7 (any short string
        // kept in the string object itself, here) eight units can be read at data().
        [](const Entry& pair) { return KeyUnits{pair.first, pair.first.capacity() >= 7}; },
        [](Entries& entries, Entry& pair) { entries.push_back(std::move(pair)); });
}

void JSONDictionary::assignScanned(const char16_t* keyUnits, ScannedPair* pairs, std::size_t count) {
    assignInKeyOrder(
        pairs, count,
        [keyUnits](const ScannedPair& pair) {
            return KeyUnits{{keyUnits + pair.first.offset, pair.first.length}, true};
        },
        [keyUnits](Entries& entries, ScannedPair& pair) {
            entries.emplace_back(std::piecewise_construct,
                                 std::forward_as_tuple(keyUnits + pair.first.offset, pair.first.length),
                                 std::forward_as_tuple(std::move(pair.second)));
        });
}

const JSONValue* JSONDictionary::find(std::u16string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, lessByKey);
    if (it == entries_.end() || std::u16string_view(it->first) != key) return nullptr;
    return &it->second;
}

const JSONValue* JSONDictionary::find(std::string_view utf8Key) const {
    // Keys are short and mostly ASCII: compare without converting when the key is ASCII.
    bool ascii = true;
    for (unsigned char c : utf8Key) ascii = ascii && c < 0x80;
    if (!ascii) return find(std::u16string_view(keyFromUTF8(utf8Key)));
    auto asciiLess = [](const Entry& entry, std::string_view key) {
        return std::lexicographical_compare(entry.first.begin(), entry.first.end(), key.begin(), key.end(),
                                            [](char16_t a, char b) { return a < static_cast<unsigned char>(b); });
    };
    auto it = std::lower_bound(entries_.begin(), entries_.end(), utf8Key, asciiLess);
    if (it == entries_.end() || it->first.size() != utf8Key.size()) return nullptr;
    for (std::size_t i = 0; i < utf8Key.size(); ++i) {
        if (it->first[i] != static_cast<unsigned char>(utf8Key[i])) return nullptr;
    }
    return &it->second;
}

const JSONValue& JSONDictionary::operator[](std::u16string_view key) const {
    const JSONValue* value = find(key);
    return value ? *value : JSONValue::noneValue();
}

const JSONValue& JSONDictionary::operator[](std::string_view utf8Key) const {
    const JSONValue* value = find(utf8Key);
    return value ? *value : JSONValue::noneValue();
}

void JSONDictionary::set(std::u16string key, JSONValue value) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), std::u16string_view(key), lessByKey);
    const bool present = it != entries_.end() && it->first == key;
    if (!value.hasValue()) {
        if (present) entries_.erase(it);
    } else if (present) {
        it->second = std::move(value);
    } else {
        entries_.emplace(it, std::move(key), std::move(value));
    }
}

void JSONDictionary::set(std::string_view utf8Key, JSONValue value) { set(keyFromUTF8(utf8Key), std::move(value)); }

void JSONDictionary::remove(std::u16string_view key) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key, lessByKey);
    if (it != entries_.end() && std::u16string_view(it->first) == key) entries_.erase(it);
}

} // namespace json
