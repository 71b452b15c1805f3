#pragma once
// JSONScanner: the JSON grammar on top of the byte scanner. It reads JSON with the leniencies
// the ad server relies on, which differ from RFC 8259 on purpose:
//   - trailing commas are accepted ({"a":1,} and [1,]);
//   - a value the grammar does not recognise (a slash, "tru", the end of the text) is a success
//     with no value rather than an error; inside a dictionary it removes the key;
//   - numbers are runs of 0-9 e E - . valued by their longest readable leading part, with no
//     plus sign, so 1e+5 reads as 1 followed by an unexpected '+';
//   - strings take every byte but '"' and '\' as it is, control bytes included; each \uXXXX
//     gives exactly one UTF-16 code unit (surrogates are neither paired nor checked).
//
// setData() detects UTF-16 and UTF-32 (either byte order, no byte-order mark) from the zero
// pattern of the first four bytes and then scans a UTF-8 copy; UTF-8 input is scanned in place.
//
// Every scan takes an out value and an out error, either may be null, and returns whether it
// succeeded. The out value is written on success only, except by scanJSONObject(), which always
// writes it (none on failure). The out error is written on failure only, in the domain
// kJSONScannerErrorDomain; a failure inside a container is reported as the outermost
// container's error. A failed container or string puts the position back where it began.
//
// One document per scanner, one thread at a time. Scanners on one thread share their working
// memory, never their state.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "json/DataScanner.h"
#include "json/JSONError.h"
#include "json/JSONValue.h"

namespace json {

inline constexpr const char* kJSONScannerErrorDomain = "JSONScannerErrorDomain";

// Error codes of kJSONScannerErrorDomain.
enum JSONScannerErrorCode : int {
    kJSONScannerDictionaryNotStarted = -1,
    kJSONScannerDictionaryKeyFailed = -2,
    kJSONScannerDictionaryKeyNotTerminated = -3,
    kJSONScannerDictionaryValueFailed = -4,
    kJSONScannerDictionaryPairsNotDelimited = -5,
    kJSONScannerDictionaryNotTerminated = -6,
    kJSONScannerArrayNotStarted = -7,
    kJSONScannerArrayValueFailed = -8,
    kJSONScannerArrayElementsNotDelimited = -9,
    kJSONScannerArrayNotTerminated = -10,
    kJSONScannerStringNotStarted = -11,
    kJSONScannerStringBadUnicodeEscape = -12,
    kJSONScannerStringUnknownEscape = -13,
    kJSONScannerNumberFailed = -14,
    // Our own additions: a string that the text ends before closing, and a string whose bytes
    // are not UTF-8. Inside a container the container's error is reported instead, so callers
    // see these only when they scan a lone string.
    kJSONScannerStringNotTerminated = -15,
    kJSONScannerStringNotUTF8 = -16,
};

// The message that goes with a code of kJSONScannerErrorDomain ("" for an unknown code).
const char* jsonScannerErrorMessage(int code);

class JSONScanner : public DataScanner {
public:
    // How deep dictionaries and arrays may nest. A deeper text fails with its outermost
    // container's error instead of running the stack out.
    static constexpr int kMaxNestingDepth = 512;

    JSONScanner();
    // The scanner over `data` (see setData()). REQUIRES: `data` outlives the scanner.
    explicit JSONScanner(std::string_view data);
    ~JSONScanner() override;

    // Detects the encoding. UTF-8 (and anything unrecognised) is viewed in place; a wide
    // encoding is decoded into a UTF-8 copy that the scanner owns. A buffer that does not decode
    // in its detected wide encoding leaves the scanner as over an empty buffer.
    void setData(std::string_view data) override;

    // Any value: string, number, dictionary, array, true, false, null, or none (success with no
    // value, nothing consumed beyond leading white space).
    bool scanJSONObject(JSONValue* value, JSONError* error);
    // Begins at the '{' itself: no white space is skipped before it.
    bool scanJSONDictionary(JSONValue* value, JSONError* error);
    bool scanJSONArray(JSONValue* value, JSONError* error);
    bool scanJSONStringConstant(JSONValue* value, JSONError* error);
    bool scanJSONNumberConstant(JSONValue* value, JSONError* error);
    // The run up to (not including) the next '"' or '\' or the end, decoded as UTF-8 (none when
    // not UTF-8). False when the run is empty.
    bool scanNotQuoteCharactersIntoString(std::optional<std::u16string>* into);

private:
    // The grammar proper; failures leave their code in `code`, turned into a JSONError only
    // at the public entry points.
    bool scanValue(JSONValue& value, int& code);
    bool scanDictionary(JSONValue& value, int& code);
    bool scanArray(JSONValue& value, int& code);
    bool scanStringConstant(std::u16string& value, int& code);
    // The string's code units, left in buffer[at, at + length) (the buffer grows as needed).
    bool scanStringUnits(std::vector<char16_t>& buffer, std::size_t at, std::size_t& length, int& code);
    bool scanNumberConstant(double& value, int& code);
    bool appendNotQuoteCharacters(std::u16string& out, bool& validUTF8);
    static void report(int code, JSONError* error);
    // scanUTF8String() for the grammar's own words, without measuring them each time.
    template <std::size_t N>
    bool scanWord(const char (&word)[N]) {
        if (static_cast<std::size_t>(end_ - current_) < N - 1 || std::memcmp(current_, word, N - 1) != 0) return false;
        current_ += N - 1;
        return true;
    }

    // The grammar's working memory, one per thread and kept from document to document, so that
    // reading a document does not allocate it anew (see Workspace in the .cpp). Every scan
    // leaves it as it found it: scans run to completion and call out to nothing.
    struct Workspace;
    static Workspace& workspace();

    std::string decoded_;              // the UTF-8 copy of a wide-encoded buffer
    // Elements and pairs of the containers being scanned, innermost last; each container takes
    // its own off the top when it closes, so that it is allocated once at its final size.
    std::vector<JSONValue>& elementStack_;
    std::vector<JSONDictionary::ScannedPair>& pairStack_;
    // The code units of the keys of the dictionaries being scanned, up to keyTop_; each key's
    // string is made only when its dictionary closes, straight into the dictionary.
    std::vector<char16_t>& keyUnits_;
    std::size_t keyTop_ = 0;
    // Code units of the string being scanned, so that each string is allocated once, at its
    // final size.
    std::vector<char16_t>& scratch_;
    std::string_view given_;           // the buffer last given to setData()
    int depth_ = 0;
};

} // namespace json
