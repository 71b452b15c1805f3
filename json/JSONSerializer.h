#pragma once
// JSONSerializer: writes values as compact JSON text (no white space between tokens) in UTF-8.
// Strings escape only backslash, double quote, slash, and backspace, form feed, line feed,
// carriage return and tab; every other character, other control characters and non-ASCII
// included, is written as it is, and no \u escape is ever produced. Dictionaries are written in
// their own key order; booleans as true/false; numbers in the shortest form that reads back as
// the same double (integers without a fraction, exponents without a plus sign so that our own
// reader takes them back). Data is written as the string its UTF-8 bytes hold.
//
// The one part of the codec that throws: a value it cannot write raises JSONSerializerException
// and no text is produced, even when the value sits deep inside a container. Stateless; any
// thread.

#include <stdexcept>
#include <string>

#include "json/JSONValue.h"

namespace json {

class JSONSerializerException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The kind of exception, the same for every failure: "GenericException".
    const char* name() const noexcept { return "GenericException"; }
};

class JSONSerializer {
public:
    static JSONSerializer serializer() { return {}; }

    // Dispatches on the value's kind. Throws "Cannot serialize data of type '(null)'" for none,
    // and "Could not serialize object '...'" for a number that is not finite, a string holding a
    // lone surrogate (UTF-8 cannot carry it) or data that is not UTF-8.
    static std::string serializeObject(const JSONValue& value);
    static std::string serializeNull(const JSONValue& ignored = {});
    static std::string serializeNumber(double number);
    static std::string serializeBoolean(bool value);
    static std::string serializeString(std::u16string_view string);
    static std::string serializeArray(const JSONArray& array);
    static std::string serializeDictionary(const JSONDictionary& dictionary);
    static std::string serializeData(std::string_view bytes);

    // Appending forms, for callers that build a larger text.
    static void appendObject(const JSONValue& value, std::string& out);
};

} // namespace json
