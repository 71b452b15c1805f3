#pragma once
// Bundle: the application's resources (pictures and sounds) in one directory, which the
// program chooses at start. Names are plain file names: a name with a path separator, or
// "." / "..", is never looked up, so no resource lookup leaves the directory.
// Main thread only.

#include "platform/graphics/Image.h"

#include <map>
#include <optional>
#include <string>

namespace platform {

class Bundle {
public:
    static Bundle& main();

    void setResourceDirectory(const std::string& directory);
    const std::string& resourceDirectory() const { return directory_; }

    // The path of "name.type" (just "name" when `type` is empty), if that file exists.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
    // The picture of that full file name, decoded once and cached; null when missing or
    // undecodable (logged).
    Image imageNamed(const std::string& name);

private:
    std::string directory_;
    std::map<std::string, Image> images_;
};

} // namespace platform
