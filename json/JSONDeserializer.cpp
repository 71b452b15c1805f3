/*
 * Both entry points reject an empty buffer with the deserializer's own message-less error, then
 * scan once with a fresh JSONScanner.
 */
#include "json/JSONDeserializer.h"

#include "json/JSONScanner.h"

namespace json {

JSONValue JSONDeserializer::deserializeAsDictionary(std::string_view data, JSONError* error) {
    if (data.empty()) {
        if (error) *error = JSONError::withoutMessage(kJSONDeserializerErrorDomain, kJSONDeserializerEmptyBuffer);
        return {};
    }
    JSONScanner scanner(data);
    JSONValue dictionary;
    // On failure the scanner has already filled `error`.
    if (!scanner.scanJSONDictionary(&dictionary, error)) return {};
    return dictionary;
}

JSONValue JSONDeserializer::deserialize(std::string_view data, JSONError* error) {
    if (data.empty()) {
        if (error) *error = JSONError::withoutMessage(kJSONDeserializerErrorDomain, kJSONDeserializerEmptyBuffer);
        return {};
    }
    JSONScanner scanner(data);
    JSONValue value;
    // The result is not checked: on failure scanJSONObject sets value to none and reports through
    // `error`.
    scanner.scanJSONObject(&value, error);
    return value;
}

} // namespace json
