/*
 * Writes a PNG picture to a path while refusing anything that is not a regular file or a free
 * name. A symbolic link is followed to the regular file it resolves to. The bytes go to a
 * temporary file beside that target, which is given the target's mode and synced. Only then is it
 * renamed over the target. On any failure the temporary file is removed and `reason` gets a short
 * text.
 */
#include "platform/shell/ScreenshotFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {

namespace {

const char* describeFileType(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string systemReason(int error) { return std::strerror(error); }

// The regular file (or the free name) that `path` leads to, with the mode a new picture there
// should get; nothing, with the reason, when writing there would harm something else.
std::optional<std::string> resolveTarget(const std::string& path, mode_t& mode, std::string& reason) {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; a new file
    // gets 0666 less the mask, e.g. 0644 under 022.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;

    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return path;
        reason = systemReason(errno);
        return std::nullopt;
    }
    if (S_ISREG(info.st_mode)) {
        // An existing file keeps its own permission bits; 07777 drops the file-type bits.
        mode = info.st_mode & 07777;
        return path;
    }
    if (!S_ISLNK(info.st_mode)) {
        reason = std::string("it is ") + describeFileType(info.st_mode);
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    // The resolved path is what gets replaced, so the link itself stays and leads to the new
    // picture; a dangling link fails here with ENOENT.
    if (!::realpath(path.c_str(), resolved)) {
        reason = errno == ENOENT ? "it is a symbolic link to a file that does not exist" : systemReason(errno);
        return std::nullopt;
    }
    if (::stat(resolved, &info) != 0) {
        reason = systemReason(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = std::string("it is a symbolic link to ") + describeFileType(info.st_mode);
        return std::nullopt;
    }
    mode = info.st_mode & 07777;
    return std::string(resolved);
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            // A write interrupted by a signal is retried, and a short write goes on from where it
            // stopped.
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool ScreenshotFile::write(const Image& image, const std::string& path, std::string& reason) {
    mode_t mode = 0;
    auto target = resolveTarget(path, mode, reason);
    if (!target) return false;
    std::vector<uint8_t> bytes = image.pngData();
    if (bytes.empty()) {
        reason = "the screen could not be encoded as PNG";
        return false;
    }

    // The temporary file sits in the target's directory so the rename replaces the file in one
    // step; O_CLOEXEC keeps its descriptor out of child processes.
    std::string temporary = *target + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // errno is taken before close() can overwrite it.
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), target->c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        reason = systemReason(error);
    }
    return ok;
}

} // namespace platform
