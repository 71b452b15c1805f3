// Feeds arbitrary bytes to the JSON reader. Besides the sanitizers' checks it holds the codec to
// two promises: whatever reads also writes (or is refused with the serializer's exception), and
// what is written reads back as an equal value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/JSONDeserializer.h"
#include "json/JSONSerializer.h"

namespace {

// Every dictionary holds each key once, in ascending order of code units.
void checkKeyOrder(const json::JSONValue& value) {
    if (const json::JSONArray* elements = value.asArray()) {
        for (const json::JSONValue& element : *elements) checkKeyOrder(element);
    } else if (const json::JSONDictionary* dictionary = value.asDictionary()) {
        const std::u16string* previous = nullptr;
        for (const auto& [key, element] : *dictionary) {
            if (previous && !(*previous < key)) __builtin_trap();
            previous = &key;
            checkKeyOrder(element);
        }
    }
}

void checkRoundTrip(const json::JSONValue& value) {
    if (!value.hasValue()) return;
    std::string text;
    try {
        text = json::JSONSerializer::serializeObject(value);
    } catch (const json::JSONSerializerException&) {
        return;  // a lone surrogate or an infinite number: refused, not written wrongly
    }
    // A top-level string that opens with NUL characters can be written as bytes that the
    // reader's encoding detection takes for UTF-16 or UTF-32 ("\"\0x\0...", "\"\0\0\0..."):
    // such a text cannot round-trip. No dictionary or array text can look like that.
    if (text.size() >= 4 && text[1] == 0 && text[3] == 0) return;
    json::JSONError error;
    const json::JSONValue back = json::JSONDeserializer::deserialize(text, &error);
    if (!(back == value)) __builtin_trap();
    if (json::JSONSerializer::serializeObject(back) != text) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    json::JSONError error;
    const json::JSONValue any = json::JSONDeserializer::deserialize(bytes, &error);
    if (any.hasValue() && !error.domain.empty()) __builtin_trap();  // a value and an error at once
    checkKeyOrder(any);
    checkRoundTrip(any);

    json::JSONError dictionaryError;
    const json::JSONValue dictionary = json::JSONDeserializer::deserializeAsDictionary(bytes, &dictionaryError);
    if (dictionary.hasValue() != dictionaryError.domain.empty()) __builtin_trap();  // exactly one of them
    if (dictionary.hasValue() && !dictionary.isDictionary()) __builtin_trap();
    checkRoundTrip(dictionary);
    return 0;
}
