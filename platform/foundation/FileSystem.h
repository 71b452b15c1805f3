#pragma once
// The few file operations the app and the ad library need, with the documents directory
// ($XDG_DATA_HOME/tollywump, by default ~/.local/share/tollywump) that holds their caches.
// Writes are atomic: the new content is written beside the target, flushed, then renamed
// over it, so a crash leaves either the old file or the new one, never half of one.
// Any thread.

#include "platform/foundation/Date.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileSystem {
public:
    static std::string documentsDirectory();
    // Tests point the documents directory elsewhere; nullopt restores the default.
    static void setDocumentsDirectoryOverride(std::optional<std::string> path);

    static std::string joinPath(const std::string& directory, const std::string& name);
    // Creates the directory and its missing parents; true when it exists afterwards.
    static bool createDirectories(const std::string& path);
    static bool fileExists(const std::string& path);
    static bool isDirectory(const std::string& path);
    static std::optional<Date> modificationDate(const std::string& path);
    static std::optional<std::string> readFile(const std::string& path);
    // A new file gets `mode` (less the umask); a replaced file keeps its own permissions.
    static bool writeFileAtomically(const std::string& path, std::string_view contents, int mode = 0644);
    static bool removeFile(const std::string& path);
    // Plain names (no "." or ".."), in no particular order; empty when unreadable.
    static std::vector<std::string> listDirectory(const std::string& path);

    // Called between writing the temporary file and renaming it (tests simulate a crash there).
    static void setAtomicWriteHookForTesting(std::function<void(const std::string& temporaryPath)> hook);
};

} // namespace platform
