/*
 * Serves everything under "/static/": load() resolves CONTENT_DIR/static once and paints the
 * pictures into a path-keyed map. respond() answers from that map first, then from the fixed
 * text-as-image path, then with a file read from the resolved directory. Paths are checked both
 * before and after symlinks are resolved, so only regular files inside that directory are read;
 * anything else is a 404.
 */
#include "tools/devserver/StaticContent.h"

#include "tools/devserver/IconPainter.h"
#include "tools/devserver/QueryString.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace devserver {

namespace {

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Given nullptr, realpath allocates its result with malloc; an empty string means the path does
// not exist or could not be resolved.
std::string resolvedPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Only plain segments: a request must never reach outside the content directory.
bool isSafeRelativePath(const std::string& path)
{
    // The path arrives already percent-decoded, so "%2E%2E" is refused just like ".."; empty
    // segments such as those in "a//b" pass.
    if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
        return false;
    std::stringstream segments(path);
    std::string segment;
    while (std::getline(segments, segment, '/')) {
        if (segment == "." || segment == "..")
            return false;
    }
    return true;
}

} // namespace

std::string StaticContent::contentTypeFor(const std::string& path)
{
    if (endsWith(path, ".png"))
        return "image/png";
    if (endsWith(path, ".gif"))
        return "image/gif";
    if (endsWith(path, ".html"))
        return "text/html; charset=utf-8";
    if (endsWith(path, ".json"))
        return "application/json";
    if (endsWith(path, ".js"))
        return "text/javascript; charset=utf-8";
    if (endsWith(path, ".css"))
        return "text/css; charset=utf-8";
    if (endsWith(path, ".strings"))
        return "text/plain; charset=utf-8";
    // Anything unrecognised, including a name with no extension, is sent as opaque bytes.
    return "application/octet-stream";
}

bool StaticContent::load(const std::string& contentDir, std::string& error)
{
    root_ = resolvedPath(contentDir + "/static");
    if (root_.empty()) {
        error = "no static content in " + contentDir + " (see --content-dir)";
        return false;
    }
    // Painted once here; after this respond() only reads images_, so it needs no lock.
    images_ = IconPainter::paintAll();
    return true;
}

std::optional<DevResponse> StaticContent::respond(const std::string& rawPath) const
{
    static const std::string prefix = "/static/";
    // The prefix is checked on the raw path and decoding comes after, so painted images and files
    // are looked up by their decoded names.
    if (rawPath.rfind(prefix, 0) != 0)
        return std::nullopt;
    std::string path = QueryString::decode(rawPath);

    // A painted image takes precedence over a file on disk with the same path.
    if (auto it = images_.find(path); it != images_.end()) {
        DevResponse response;
        response.contentType = "image/png";
        response.body = it->second;
        return response;
    }
    if (path == notAnImagePath) {
        DevResponse response = DevResponse::text(200, "This is text, although the path says it is a picture.\n");
        response.contentType = "image/png";
        return response;
    }

    std::string relative = path.substr(prefix.size());
    if (!isSafeRelativePath(relative))
        return DevResponse::notFound(rawPath);
    // The segment check above cannot see symlinks, so the resolved path must still lie under
    // root_; a symlink leading outside it, a directory or a missing file all give a 404.
    std::string file = resolvedPath(root_ + "/" + relative);
    struct stat info {};
    if (file.empty() || file.rfind(root_ + "/", 0) != 0 || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return DevResponse::notFound(rawPath);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    DevResponse response;
    // The type comes from the resolved name, so a symlink is served by the extension of its
    // target.
    response.contentType = contentTypeFor(file);
    response.body = content.str();
    return response;
}

} // namespace devserver
