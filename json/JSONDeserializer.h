#pragma once
// JSONDeserializer: what the rest of the system calls to read a JSON document from a buffer of
// bytes (UTF-8, or UTF-16/UTF-32 without a byte-order mark). Stateless: each call scans with a
// fresh JSONScanner, so documents may be read on several threads at once. Never throws.
//
//   JSONError error;
//   JSONValue answer = JSONDeserializer::deserializeAsDictionary(body, &error);
//   if (!answer.isDictionary()) { ... error.code, error.localizedDescription() ... }

#include <string_view>

#include "json/JSONError.h"
#include "json/JSONValue.h"

namespace json {

inline constexpr const char* kJSONDeserializerErrorDomain = "JSONDeserializerErrorDomain";
// The deserializer's own error: the buffer is empty (carries no message).
inline constexpr int kJSONDeserializerEmptyBuffer = -1;

class JSONDeserializer {
public:
    static JSONDeserializer deserializer() { return {}; }

    // The dictionary the text begins with, at its very first byte (leading white space fails
    // with -1 in kJSONScannerErrorDomain). Text after the closing '}' is not looked at.
    // On failure: none, and `error` (when given) says why.
    static JSONValue deserializeAsDictionary(std::string_view data, JSONError* error);

    // Any value, after leading white space. A text with no recognisable value (for example
    // "tru") gives none without an error. Text after the value is not looked at.
    static JSONValue deserialize(std::string_view data, JSONError* error);
};

} // namespace json
