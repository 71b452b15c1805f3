#include "json/JSONValue.h"

#include <algorithm>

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

JSONValue JSONValue::null() { return JSONValue(Storage(std::in_place_index<1>, NullTag{})); }
JSONValue JSONValue::fromBool(bool value) { return JSONValue(Storage(std::in_place_index<2>, value)); }
JSONValue JSONValue::fromNumber(double value) { return JSONValue(Storage(std::in_place_index<3>, value)); }
JSONValue JSONValue::fromString(std::u16string value) {
    return JSONValue(Storage(std::in_place_index<4>, std::make_shared<const std::u16string>(std::move(value))));
}
JSONValue JSONValue::fromUTF8(std::string_view value) {
    if (auto utf16 = utf16FromUTF8(value)) return fromString(std::move(*utf16));
    std::u16string lossy;
    for (unsigned char c : value) lossy.push_back(c < 0x80 ? c : 0xFFFD);
    return fromString(std::move(lossy));
}
JSONValue JSONValue::fromArray(JSONArray value) {
    return JSONValue(Storage(std::in_place_index<5>, std::make_shared<const JSONArray>(std::move(value))));
}
JSONValue JSONValue::fromDictionary(JSONDictionary value) {
    return JSONValue(Storage(std::in_place_index<6>, std::make_shared<const JSONDictionary>(std::move(value))));
}
JSONValue JSONValue::fromData(std::string bytes) {
    return JSONValue(Storage(std::in_place_index<7>, std::make_shared<const std::string>(std::move(bytes))));
}

bool JSONValue::boolean() const { return isBoolean() && std::get<2>(storage_); }
double JSONValue::number() const { return isNumber() ? std::get<3>(storage_) : 0.0; }
const std::u16string& JSONValue::string() const { return isString() ? *std::get<4>(storage_) : emptyString(); }
std::string JSONValue::stringUTF8() const { return utf8FromUTF16Lossy(string()); }
const JSONArray& JSONValue::array() const { return isArray() ? *std::get<5>(storage_) : emptyArray(); }
const JSONDictionary& JSONValue::dictionary() const { return isDictionary() ? *std::get<6>(storage_) : emptyDictionary(); }
const std::string& JSONValue::data() const { return isData() ? *std::get<7>(storage_) : emptyData(); }

std::optional<bool> JSONValue::asBoolean() const {
    if (!isBoolean()) return std::nullopt;
    return std::get<2>(storage_);
}
std::optional<double> JSONValue::asNumber() const {
    if (!isNumber()) return std::nullopt;
    return std::get<3>(storage_);
}
const std::u16string* JSONValue::asString() const { return isString() ? std::get<4>(storage_).get() : nullptr; }
const JSONArray* JSONValue::asArray() const { return isArray() ? std::get<5>(storage_).get() : nullptr; }
const JSONDictionary* JSONValue::asDictionary() const { return isDictionary() ? std::get<6>(storage_).get() : nullptr; }
const std::string* JSONValue::asData() const { return isData() ? std::get<7>(storage_).get() : nullptr; }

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
    case Kind::String: return string() == other.string();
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

JSONDictionary::JSONDictionary(std::vector<Entry> pairs) : entries_(std::move(pairs)) { normalize(); }

JSONDictionary::JSONDictionary(std::initializer_list<std::pair<std::string_view, JSONValue>> pairs) {
    entries_.reserve(pairs.size());
    for (const auto& [key, value] : pairs) entries_.emplace_back(keyFromUTF8(key), value);
    normalize();
}

void JSONDictionary::normalize() {
    auto keyLess = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    // Documents usually list keys once; sort only when needed, stably so that "last one wins".
    bool strictlyAscending = true;
    for (std::size_t i = 1; i < entries_.size() && strictlyAscending; ++i) {
        strictlyAscending = entries_[i - 1].first < entries_[i].first;
    }
    if (!strictlyAscending) std::stable_sort(entries_.begin(), entries_.end(), keyLess);

    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size();) {
        std::size_t last = i;
        while (last + 1 < entries_.size() && entries_[last + 1].first == entries_[i].first) ++last;
        if (entries_[last].second.hasValue()) {
            if (out != last) entries_[out] = std::move(entries_[last]);
            ++out;
        }
        i = last + 1;
    }
    entries_.resize(out);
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
