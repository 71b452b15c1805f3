/*
 * Resolves plain resource names to files in one chosen directory and decodes pictures on demand.
 * pathForResource builds "name.type", refuses names that are not plain, and refuses missing files
 * or directories. imageNamed keys successful decodes by name; changing the directory empties that
 * cache.
 */
#include "platform/ui/core/Bundle.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace {
bool isPlainName(const std::string& name) {
    // Rejects an empty name, "." and "..", any '/', and embedded NUL bytes. For example,
    // "icons/a.png" finds nothing.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}
} // namespace

Bundle& Bundle::main() {
    static Bundle* bundle = new Bundle();
    return *bundle;
}

void Bundle::setResourceDirectory(const std::string& directory) {
    directory_ = directory;
    // Clearing the cache keeps pictures from the old directory from being served.
    images_.clear();
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    // For example, "tap" with "wav" becomes "tap.wav". The check applies to the joined name, so a
    // '/' in the type is refused too.
    std::string fileName = type.empty() ? name : name + "." + type;
    if (!isPlainName(fileName) || directory_.empty()) return std::nullopt;
    std::string path = FileSystem::joinPath(directory_, fileName);
    if (!FileSystem::fileExists(path) || FileSystem::isDirectory(path)) return std::nullopt;
    return path;
}

Image Bundle::imageNamed(const std::string& name) {
    if (auto it = images_.find(name); it != images_.end()) return it->second;
    Image image;
    if (auto path = pathForResource(name, "")) image = Image::fromFile(*path);
    // Failures are not cached, so a later call tries the file again and logs again.
    if (!image) logf("Bundle: no picture named \"%s\" in %s", name.c_str(), directory_.c_str());
    else images_[name] = image;
    return image;
}

} // namespace platform
