/*
 * Runs a program synchronously with an environment built by the caller and collects its standard
 * output as lines. Each line that has ": " is also stored as a name and value pair in a multimap,
 * so repeated names keep every value in the order printed. values() and value() read that
 * multimap.
 */
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <sys/wait.h>

#include <sstream>

namespace testsupport {

std::vector<std::string> ProgramOutput::values(const std::string& name) const {
    std::vector<std::string> found;
    // equal_range on a multimap yields equal keys in insertion order, so the values come out in
    // printed order.
    auto [begin, end] = fields.equal_range(name);
    for (auto it = begin; it != end; ++it) found.push_back(it->second);
    return found;
}

std::string ProgramOutput::value(const std::string& name) const {
    auto all = values(name);
    // The last one, so a name printed several times reports its final value.
    return all.empty() ? std::string() : all.back();
}

ProgramOutput runProgram(const std::vector<std::string>& argv, std::vector<std::string> environment) {
    // Only variables set in this process are copied; any the caller already put in environment
    // stay as well.
    for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = g_getenv(name)) environment.push_back(std::string(name) + "=" + value);
    // Copied because the pointer lists need mutable char*, and argv is const.
    std::vector<std::string> words = argv;
    auto pointers = [](std::vector<std::string>& list) {
        std::vector<char*> result;
        for (auto& word : list) result.push_back(word.data());
        result.push_back(nullptr);
        return result;
    };
    auto argvPointers = pointers(words);
    auto environmentPointers = pointers(environment);

    ProgramOutput run;
    char* out = nullptr;
    int waitStatus = 0;
    GError* error = nullptr;
    // Standard error goes to /dev/null and only standard output is captured.
    if (!g_spawn_sync(nullptr, argvPointers.data(), environmentPointers.data(), G_SPAWN_STDERR_TO_DEV_NULL, nullptr,
                      nullptr, &out, nullptr, &waitStatus, &error)) {
        // A non-fatal test failure; the empty result comes back with exitStatus -1.
        ADD_FAILURE() << "cannot run " << argv.front() << ": " << error->message;
        g_error_free(error);
        return run;
    }
    std::istringstream text(out ? out : "");
    g_free(out);
    // A program ended by a signal reports -1.
    run.exitStatus = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    for (std::string line; std::getline(text, line);) {
        run.lines.push_back(line);
        // Split at the first ": " only, so "seed: 12: x" gives name "seed" and value "12: x"; a
        // line without ": " is kept in lines alone.
        if (size_t colon = line.find(": "); colon != std::string::npos)
            run.fields.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
    return run;
}

} // namespace testsupport
