// The json-inspect program as a person runs it: arguments, standard input or a file, the one
// output line, and the exit status.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    std::string output;
    // The status is -1 when the shell could not be started or the program did not exit normally.
    int status;
};

// Runs the program through the shell with `input` on standard input.
Outcome inspect(const std::string& arguments, const std::string& input) {
    // Tests run in parallel processes: each gets input files of its own.
    const std::string inputPath = testing::TempDir() + "json-inspect-input-" + std::to_string(getpid());
    {
        std::ofstream file(inputPath, std::ios::binary);
        file << input;
    }
    const std::string command =
        std::string(TOLLYWUMP_BINARY_DIR) + "/bin/json-inspect " + arguments + " < " + inputPath + " 2>/dev/null";
    Outcome run{"", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, read);
    const int status = pclose(pipe);
    std::remove(inputPath.c_str());
    // A program ended by a signal is reported as -1, distinct from every exit status.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(JsonInspectTest, PrintsOneLineAndAnExitStatus) {
    struct Case {
        std::string arguments;
        std::string input;
        std::string output;
        int status;
    };
    // Without --serialize 0.1 prints as 0.10000000000000001 and "[1,]" reads as [1]; "tru" prints
    // "(none)" with status 0, read errors give status 1, and bad arguments or an unreadable file
    // give 2 with no output.
    const Case cases[] = {
        {"", "{\"b\":[1.5,true,null],\"a\":\"\\u00e9\\\"\"}", "{\"a\":\"\\u00e9\\\"\",\"b\":[1.5,true,null]}\n", 0},
        {"", "0.1", "0.10000000000000001\n", 0},
        {"", "tru", "(none)\n", 0},
        {"", "", "error JSONDeserializerErrorDomain -1\n", 1},
        {"--dictionary", " {}", "error JSONScannerErrorDomain -1 Could not scan dictionary. Dictionary that does not start with '{' character.\n", 1},
        {"--dictionary", "{\"a\":1}tail", "{\"a\":1}\n", 0},
        {"-", "[1,]", "[1]\n", 0},
        {"--serialize", "{\"b\":\"x/y\",\"a\":[1e2,false]}", "{\"a\":[100,false],\"b\":\"x\\/y\"}\n", 0},
        {"--serialize", "tru", "exception Cannot serialize data of type '(null)'\n", 1},
        {"--serialize", "1e999", "exception Could not serialize object 'inf'\n", 1},
        {"--serialize --dictionary", "[1]", "error JSONScannerErrorDomain -1 Could not scan dictionary. Dictionary that does not start with '{' character.\n", 1},
        {"--bogus", "{}", "", 2},
        {"a b", "{}", "", 2},
        {"/nonexistent/file.json", "", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + " <<< " + c.input);
        const Outcome run = inspect(c.arguments, c.input);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.status, c.status);
    }
}

TEST(JsonInspectTest, ReadsAFile) {
    const std::string path = testing::TempDir() + "json-inspect-file-" + std::to_string(getpid()) + ".json";
    {
        std::ofstream file(path, std::ios::binary);
        // UTF-16LE without a byte-order mark.
        for (char c : std::string("[\"ok\"]")) file << c << '\0';
    }
    // The same UTF-16LE file is rejected when a dictionary is required and read as the array
    // ["ok"] otherwise.
    const Outcome run = inspect("--dictionary " + path, "");
    EXPECT_EQ(run.output, "error JSONScannerErrorDomain -1 Could not scan dictionary. Dictionary that does not start with '{' character.\n");
    const Outcome any = inspect(path, "");
    EXPECT_EQ(any.output, "[\"ok\"]\n");
    EXPECT_EQ(any.status, 0);
    std::remove(path.c_str());
}

} // namespace
