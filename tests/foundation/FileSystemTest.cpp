/*
 * Exercises FileSystem's path helpers, directory creation and atomic writes, each test in its own
 * mkdtemp directory that TearDown removes. Atomic writes are checked for byte-exact round trips
 * and for leaving no temporary file beside the target. They must fail when the parent is missing,
 * keep the old contents when the process dies inside the write hook, and handle file modes as the
 * last test shows. TearDown also clears the write hook so it cannot reach the next test.
 */
#include "platform/foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

using platform::FileSystem;

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/fs-test.XXXXXX";
        // mkdtemp fills in the XXXXXX of pattern in place and returns it; the path is copied into
        // directory before pattern goes out of scope.
        directory = mkdtemp(pattern);
    }
    void TearDown() override {
        FileSystem::setAtomicWriteHookForTesting(nullptr);
        std::string command = "rm -rf '" + directory + "'";
        (void)!system(command.c_str());
    }
    std::string path(const std::string& name) const { return FileSystem::joinPath(directory, name); }

    std::string directory;
};

TEST_F(FileSystemTest, DocumentsDirectoryFollowsXdgDataHomeAndTheOverride) {
    setenv("XDG_DATA_HOME", "/data/home", 1);
    // The app's directory name is appended to XDG_DATA_HOME; without the variable it goes under
    // .local/share in the home directory glib reports.
    EXPECT_EQ(FileSystem::documentsDirectory(), "/data/home/tollywump");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileSystem::documentsDirectory(), std::string(g_get_home_dir()) + "/.local/share/tollywump");
    // The override wins over the environment and is reset to nullopt so later tests see the
    // default again.
    FileSystem::setDocumentsDirectoryOverride(directory);
    EXPECT_EQ(FileSystem::documentsDirectory(), directory);
    FileSystem::setDocumentsDirectoryOverride(std::nullopt);
}

TEST_F(FileSystemTest, CreatesDirectoriesWithParents) {
    std::string nested = path("tapvert/localization_cache/20090605");
    EXPECT_TRUE(FileSystem::createDirectories(nested));
    EXPECT_TRUE(FileSystem::isDirectory(nested));
    EXPECT_TRUE(FileSystem::createDirectories(nested)) << "an existing directory is fine";
    ASSERT_TRUE(FileSystem::writeFileAtomically(path("plain"), "x"));
    // A regular file in the way makes creation fail rather than count as an existing directory.
    EXPECT_FALSE(FileSystem::createDirectories(path("plain/below"))) << "a file is in the way";
}

TEST_F(FileSystemTest, WritesAtomicallyAndReadsBack) {
    std::string target = path("location.txt");
    EXPECT_FALSE(FileSystem::readFile(target));
    EXPECT_FALSE(FileSystem::modificationDate(target));
    // Four bytes including a NUL and 0xFF, built with an explicit length so the NUL is kept;
    // readFile must return all four.
    std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(FileSystem::writeFileAtomically(target, binary));
    EXPECT_EQ(FileSystem::readFile(target), binary);
    EXPECT_TRUE(FileSystem::modificationDate(target));
    ASSERT_TRUE(FileSystem::writeFileAtomically(target, "second"));
    EXPECT_EQ(FileSystem::readFile(target), "second");
    // Only the target remains after two writes, so each temporary file was renamed onto it.
    EXPECT_EQ(FileSystem::listDirectory(directory), std::vector<std::string>{"location.txt"}) << "no temporaries left";
    EXPECT_FALSE(FileSystem::writeFileAtomically(path("missing/dir/file"), "x"));
}

TEST_F(FileSystemTest, ACrashBetweenWriteAndRenameLeavesTheOldContents) {
    std::string target = path("cache.txt");
    ASSERT_TRUE(FileSystem::writeFileAtomically(target, "old contents"));
    // The crash runs in a forked child so that _exit cannot end the test process. The hook exits
    // with 3, and the parent checks that code to know the child died inside the write and not
    // after finishing it with 0.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileSystem::setAtomicWriteHookForTesting([](const std::string&) { _exit(3); });
        FileSystem::writeFileAtomically(target, "new contents that never land");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3) << "the child died inside the window";
    // The child never got past the hook, so the target still holds its first contents.
    EXPECT_EQ(FileSystem::readFile(target), "old contents");
}

TEST_F(FileSystemTest, ANewFileTakesTheModeAskedForAndAReplacedFileKeepsItsOwn) {
    auto permissions = [](const std::string& file) {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? int(status.st_mode & 0777) : -1;
    };
    // With umask 022, a new file at the default mode reads back as 0644, while an asked-for 0600
    // stays 0600. The previous mask is restored at the end.
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(FileSystem::writeFileAtomically(path("private"), "a", 0600));
    EXPECT_EQ(permissions(path("private")), 0600);
    ASSERT_TRUE(FileSystem::writeFileAtomically(path("shared"), "a"));
    EXPECT_EQ(permissions(path("shared")), 0644);
    // Replacing an existing file keeps its mode of 0640 instead of applying the default again.
    ASSERT_EQ(::chmod(path("shared").c_str(), 0640), 0);
    ASSERT_TRUE(FileSystem::writeFileAtomically(path("shared"), "b"));
    EXPECT_EQ(permissions(path("shared")), 0640) << "the user's choice is kept";
    ::umask(oldMask);
}
