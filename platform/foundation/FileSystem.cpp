/*
 * Static file helpers plus two process-wide settings, the documents directory override and the
 * atomic write hook, both guarded by stateMutex. writeFileAtomically writes a unique temporary
 * file beside the target, copies the target's permissions, flushes, runs the test hook, then
 * renames over the target, unlinking the temporary on any failure. The remaining calls wrap stat,
 * unlink, opendir and GLib.
 */
#include "platform/foundation/FileSystem.h"

#include "platform/foundation/GLibPtr.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex stateMutex;
std::optional<std::string> documentsOverride;
std::function<void(const std::string&)> atomicWriteHook;

bool writeAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    size_t left = contents.size();
    // write may take fewer bytes than asked, so the loop continues until all are written; EINTR
    // retries and any other error gives up.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

std::string FileSystem::documentsDirectory() {
    {
        std::lock_guard lock(stateMutex);
        if (documentsOverride) return *documentsOverride;
    }
    // g_get_user_data_dir() caches its answer; tests change XDG_DATA_HOME, so read it directly.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An empty XDG_DATA_HOME counts as unset.
    std::string base = (dataHome && *dataHome) ? dataHome : joinPath(g_get_home_dir(), ".local/share");
    return joinPath(base, "tollywump");
}

void FileSystem::setDocumentsDirectoryOverride(std::optional<std::string> path) {
    std::lock_guard lock(stateMutex);
    documentsOverride = std::move(path);
}

std::string FileSystem::joinPath(const std::string& directory, const std::string& name) {
    // An empty directory yields the bare name, and a trailing slash is not doubled: "a/" and "b"
    // give "a/b".
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

bool FileSystem::createDirectories(const std::string& path) {
    return g_mkdir_with_parents(path.c_str(), 0755) == 0 && isDirectory(path);
}

bool FileSystem::fileExists(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0;
}

bool FileSystem::isDirectory(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<Date> FileSystem::modificationDate(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Nanoseconds become a fraction: 5 s and 250000000 ns give 5.25.
    return Date{static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9};
}

std::optional<std::string> FileSystem::readFile(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
    // Owned only after success; the string copies length bytes, embedded NULs included, before
    // GCharPtr frees them.
    GCharPtr owned(contents);
    return std::string(contents, length);
}

bool FileSystem::writeFileAtomically(const std::string& path, std::string_view contents, int mode) {
    // g_mkstemp_full replaces XXXXXX in place, so temporary names the created file; the same
    // directory keeps the later rename within one filesystem.
    std::string temporary = path + ".XXXXXX";
    int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // Whoever narrowed or widened the file's permissions meant it: the new content keeps them.
    struct stat existing;
    bool ok = true;
    // Masking with 07777 keeps permission, setuid, setgid and sticky bits and drops the file-type
    // bits; without a target the mode passed to g_mkstemp_full stays.
    if (::stat(path.c_str(), &existing) == 0) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && writeAll(fd, contents) && ::fsync(fd) == 0;
    // close runs even after a failed write, and its own failure fails the write too.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Copied under the lock and called outside it, so a hook may reset the hook without
    // deadlocking.
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(stateMutex);
        hook = atomicWriteHook;
    }
    if (hook) hook(temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool FileSystem::removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::vector<std::string> FileSystem::listDirectory(const std::string& path) {
    std::vector<std::string> names;
    DIR* directory = ::opendir(path.c_str());
    if (!directory) return names;
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(directory);
    return names;
}

void FileSystem::setAtomicWriteHookForTesting(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(stateMutex);
    atomicWriteHook = std::move(hook);
}

} // namespace platform
