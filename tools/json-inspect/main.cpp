// json-inspect: reads one JSON document with the codec and prints what it made of it, on one
// line. See usage() below.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "CanonicalForm.h"
#include "json/JSONDeserializer.h"
#include "json/JSONSerializer.h"

namespace {

// Exit status 0 means the document was read and printed. It is also returned for --help.
constexpr int kExitSuccess = 0;
// Exit status 1 means the text did not read as JSON, or the serializer threw while writing it.
constexpr int kExitFailure = 1;
// Exit status 2 covers bad arguments and input that cannot be read. This lets a script tell a bad
// call apart from a bad document.
constexpr int kExitUsage = 2;

void usage(std::FILE* to) {
    std::fputs("usage: json-inspect [--dictionary] [--serialize] [FILE]\n"
               "Reads FILE (or standard input) as JSON and prints one line:\n"
               "  the value in canonical form, or with --serialize the serializer's text of it\n"
               "  (\"exception MESSAGE\" when it cannot be written); \"error DOMAIN CODE MESSAGE\"\n"
               "  when the text does not read. --dictionary reads a dictionary at the first byte.\n"
               "Exit status: 0 success, 1 error or exception, 2 usage or read error.\n",
               to);
}

// Only a badbit on the input counts as failure; reaching end of input is the normal end. An empty
// file therefore yields empty bytes, and the deserializer decides what they mean.
bool readAll(std::istream& in, std::string& bytes) {
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = std::move(buffer).str();
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    bool asDictionary = false;
    bool serialize = false;
    const char* path = nullptr;
    // "-" is tested before the generic dash check, and that check needs more than one character,
    // so "-" always means standard input. A second path, or "-" given twice, is a usage error.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--dictionary") {
            asDictionary = true;
        } else if (argument == "--serialize") {
            serialize = true;
        } else if (argument == "--help" || argument == "-h") {
            usage(stdout);
            return kExitSuccess;
        } else if (argument == "-") {
            if (path) { usage(stderr); return kExitUsage; }
            path = "-";
        } else if (argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "json-inspect: unknown option %s\n", argument.c_str());
            usage(stderr);
            return kExitUsage;
        } else {
            if (path) { usage(stderr); return kExitUsage; }
            path = argv[i];
        }
    }

    std::string bytes;
    // With no path, or with "-", the tool reads standard input.
    if (!path || std::strcmp(path, "-") == 0) {
        if (!readAll(std::cin, bytes)) {
            std::fprintf(stderr, "json-inspect: cannot read standard input\n");
            return kExitUsage;
        }
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file || !readAll(file, bytes)) {
            std::fprintf(stderr, "json-inspect: cannot read %s: %s\n", path, std::strerror(errno));
            return kExitUsage;
        }
    }

    // Failure is signalled by a non-empty domain, not by the code, so the code starts at 0 and the
    // domain starts empty.
    json::JSONError error;
    error.code = 0;
    const json::JSONValue value = asDictionary ? json::JSONDeserializer::deserializeAsDictionary(bytes, &error)
                                               : json::JSONDeserializer::deserialize(bytes, &error);
    if (!error.domain.empty()) {
        std::string line = "error " + error.domain + " " + std::to_string(error.code);
        // The message is appended only when it is non-empty, so the line can be just "error DOMAIN
        // CODE".
        if (const std::string message = error.localizedDescription(); !message.empty()) line += " " + message;
        std::fprintf(stdout, "%s\n", line.c_str());
        return kExitFailure;
    }

    if (serialize) {
        try {
            const std::string text = json::JSONSerializer::serializeObject(value);
            // The text is written by size rather than with %s, so a NUL byte in the serializer's
            // output does not cut the line short.
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fputc('\n', stdout);
        } catch (const json::JSONSerializerException& exception) {
            std::fprintf(stdout, "exception %s\n", exception.what());
            return kExitFailure;
        }
        return kExitSuccess;
    }
    // Without --serialize, the canonical form of the parsed value is printed.
    std::fprintf(stdout, "%s\n", canonicalForm(value).c_str());
    return kExitSuccess;
}
