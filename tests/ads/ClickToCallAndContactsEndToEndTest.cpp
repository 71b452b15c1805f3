// "call" and "contact" ads in the real program: tollywump --headless against the local ad
// server, pressing the alerts' buttons by their titles, judged by the program's log, what the
// server received and the contacts.vcf it left (read back with python3-vobject).

#include "tests/contacts/VobjectReader.h"
#include "tests/support/DevServerProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

namespace {

// Path to the built program, which each test runs as a separate process.
const std::string kProgram = TOLLYWUMP_BINARY_DIR "/bin/tollywump";
const std::string kAddAlertTitle = "Add Tollywump Pizza to your Address Book?";
// Must match the program's log line character for character, including the two spaces after the
// first sentence.
const std::string kDuplicateLine =
    "Address Tollywump Pizza is already in the address book.  Erasing the old entry before adding the new one.";

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    // The search resumes one past each match, so overlaps count: "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class ClickToCallAndContactsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id plus the test's name give each run its own directory, and remove_all
        // clears anything left from an earlier run.
        directory = fs::temp_directory_path() / ("tollywump-contacts-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Runs tollywump headless against `server` with its documents in the test's directory, in
    // English, with no session bus (so contacts go to the vCard file).
    int run(const testsupport::DevServerProcess& server, const std::string& script) {
        std::ofstream(directory / "test.script") << script;
        // The dummy audio driver, English language settings and a disabled session bus are set
        // here. English makes the alert titles match the script's labels, and with no session bus
        // contacts go to the vCard file. XDG_DATA_HOME puts the program's data under the test
        // directory, where contactsFile looks.
        std::string command = "cd '" + directory.string() +
                              "' && env SDL_AUDIODRIVER=dummy LANGUAGE=en LANG=C.UTF-8 LC_ALL= LC_MESSAGES= "
                              "DBUS_SESSION_BUS_ADDRESS=disabled: XDG_DATA_HOME='" +
                              (directory / "data").string() + "' '" + kProgram + "' --headless --ad-server " +
                              server.baseURL() + " --script test.script 2>stderr.txt";
        int status = std::system(command.c_str());
        // Gives the program's exit status, or -1 if it did not exit normally, for instance when
        // killed by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() { return readFile(directory / "stderr.txt"); }
    fs::path contactsFile() { return directory / "data" / "tollywump" / "contacts.vcf"; }
    static size_t requestsTo(const testsupport::DevServerProcess& server, const std::string& path) {
        size_t count = 0;
        // Counts the logged requests whose path matches exactly.
        for (const auto& request : server.requestLog()) count += request.path == path;
        return count;
    }

    fs::path directory;
};

// The banner's first ad arrives within the first second; the click answer within the next.
const char* kClickTheBanner = "wait 1\ntap 160 456\nwait 1\n";

} // namespace

TEST_F(ClickToCallAndContactsEndToEndTest, CallAsksWithTheNumberReportsAndHandsItOnOrDoesNothing) {
    // The server is started with "--ads call", so the banner's ad is a call ad.
    testsupport::DevServerProcess server({"--ads", "call"});
    ASSERT_TRUE(server.isRunning()) << server.startError();

    ASSERT_EQ(run(server, std::string(kClickTheBanner) + "expect-label Call 5550100?\nscreenshot alert.png\n"
                                                        "tap-label Call\nwait 1\n"),
              0)
        << log();
    EXPECT_EQ(requestsTo(server, "/acquisition"), 1u);
    EXPECT_THAT(log(), HasSubstr("Application: opening URL tel://5550100"));
    EXPECT_TRUE(fs::exists(directory / "alert.png"));

    server.clearRequestLog();
    // Exit status 1 means the script failed. Its sixth line is the expect-label after "wait 1",
    // "tap 160 456", "wait 1", "tap-label Cancel" and "wait 1", and it fails because Cancel closed
    // the alert.
    ASSERT_EQ(run(server, std::string(kClickTheBanner) + "tap-label Cancel\nwait 1\nexpect-label Call 5550100?\n"), 1)
        << "the alert is gone after Cancel";
    EXPECT_THAT(log(), HasSubstr("line 6: no visible view shows \"Call 5550100?\""));
    EXPECT_EQ(requestsTo(server, "/acquisition"), 0u);
    EXPECT_THAT(log(), Not(HasSubstr("opening URL tel:")));
}

TEST_F(ClickToCallAndContactsEndToEndTest, AddWritesOneEntryPerOrganizationAndCancelWritesNothing) {
    testsupport::DevServerProcess server({"--ads", "contact"});
    ASSERT_TRUE(server.isRunning()) << server.startError();

    // Cancel first: nothing written, nothing reported.
    ASSERT_EQ(run(server, std::string(kClickTheBanner) + "expect-label " + kAddAlertTitle + "\ntap-label Cancel\nwait 1\n"), 0)
        << log();
    // Cancel must leave no contacts file and send no report. The log must name the vCard path and
    // give the lack of a session-bus service as the reason.
    EXPECT_FALSE(fs::exists(contactsFile()));
    EXPECT_EQ(requestsTo(server, "/acquisition"), 0u);
    EXPECT_THAT(log(), HasSubstr("Address book: " + contactsFile().string() + " (no address-book service on the session bus)"));

    // Add, and after the next ad (60 s later) Add again.
    server.clearRequestLog();
    // The second click comes after "wait 60", so it lands on the ad that replaced the first one at
    // the refresh.
    ASSERT_EQ(run(server, std::string(kClickTheBanner) + "tap-label Add\nwait 1\nscreenshot after-add.png\n"
                                                        "wait 60\ntap 160 456\nwait 1\ntap-label Add\nwait 1\n"),
              0)
        << log();
    EXPECT_EQ(requestsTo(server, "/acquisition"), 2u);
    // Two adds log four "Added contact" lines and three duplicate lines. So every write after the
    // very first found the entry already there and erased it, which leaves exactly one card in the
    // file.
    EXPECT_EQ(occurrences(log(), "Added contact Tollywump Pizza to the address book."), 4u) << "two adds, each with its picture";
    EXPECT_EQ(occurrences(log(), kDuplicateLine), 3u);
    // The file is read back with python3-vobject into a JSON-like list, so dump() can show it when
    // the count is wrong.
    auto cards = contactstest::readWithVobject(contactsFile().string());
    ASSERT_EQ(cards.size(), 1u) << cards.dump();
    EXPECT_EQ(cards[0]["org"], "Tollywump Pizza");
    EXPECT_EQ(cards[0]["showas"], "COMPANY");
    EXPECT_EQ(cards[0]["tel"][1][0], "Sales");
    // value() falls back to 0 when the card has no photo_bytes key, so a card without a photo
    // fails this check.
    EXPECT_GT(cards[0].value("photo_bytes", 0), 0);
}
