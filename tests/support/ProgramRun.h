#pragma once
// Runs one of our programs to its end and reads what it printed, for tests of command-line
// tools whose output is "name: value" lines.

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramOutput {
    int exitStatus = -1; // -1 when the program did not exit normally or could not start
    std::vector<std::string> lines;
    std::multimap<std::string, std::string> fields; // every "name: value" line, in order

    std::vector<std::string> values(const std::string& name) const;
    // The last value under `name`, or "" when there is none.
    std::string value(const std::string& name) const;
};

// Runs `argv` with `environment` as its whole environment, plus PATH and the sanitizer
// settings of this process (so a sanitized program keeps its leak suppressions). Standard
// error is dropped. A program that cannot start fails the current test.
ProgramOutput runProgram(const std::vector<std::string>& argv, std::vector<std::string> environment);

} // namespace testsupport
