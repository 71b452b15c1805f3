/*
 * Builds a DeviceIdentity from uname and three text files, giving each field a fixed fallback when
 * its source is missing or unusable. current() reads the system paths once and caches the result
 * in a function-local static, unless setOverride has stored a replacement; both share deviceMutex.
 * The raw machine id is passed only to the HMAC.
 */
#include "platform/foundation/Device.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/GLibPtr.h"

#include <sys/utsname.h>

#include <mutex>

namespace platform {
namespace {

std::mutex deviceMutex;
std::optional<DeviceIdentity> deviceOverride;

std::string trim(const std::string& text) {
    // Empty or whitespace-only text gives an empty string, which callers treat as absent.
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

// One KEY=value entry of os-release, quotes removed.
std::string osReleaseValue(const std::string& contents, const std::string& key) {
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(start, end - start);
        // rfind at position 0 is a prefix test; the appended "=" keeps key NAME from matching a
        // line such as NAME_X=. The first matching line wins.
        if (line.rfind(key + "=", 0) == 0) {
            std::string value = trim(line.substr(key.size() + 1));
            // Strips one pair of matching quotes: "Debian" becomes Debian, but a value opened with
            // a double quote and closed with a single one stays as is.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return value;
        }
        start = end + 1;
    }
    return "";
}

} // namespace

std::string Device::identifierForMachineId(const std::string& machineId) {
    static const char key[] = "tollywump device identifier v1";
    // HMAC-SHA1 over the machine id, keyed without the key's terminating NUL; the hex digest is
    // copied out and then freed, and the same id always yields the same identifier.
    GCharPtr digest(g_compute_hmac_for_string(G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(key), sizeof key - 1,
                                              machineId.c_str(), static_cast<gssize>(machineId.size())));
    return digest.get();
}

DeviceIdentity Device::read(const std::string& machineIdPath, const std::string& osReleasePath,
                            const std::string& productNamePath) {
    DeviceIdentity identity;
    utsname names{};
    std::string kernelRelease;
    if (uname(&names) == 0) {
        identity.machine = names.machine;
        kernelRelease = names.release;
    }
    std::string osRelease = FileSystem::readFile(osReleasePath).value_or("");
    identity.systemName = osReleaseValue(osRelease, "NAME");
    // Each field falls back separately: without os-release the name is "Linux" and the version the
    // kernel release.
    if (identity.systemName.empty()) identity.systemName = "Linux";
    identity.systemVersion = osReleaseValue(osRelease, "VERSION_ID");
    if (identity.systemVersion.empty()) identity.systemVersion = kernelRelease;
    identity.model = trim(FileSystem::readFile(productNamePath).value_or(""));
    // A product name containing a parenthesis or semicolon is replaced, just like an empty one.
    if (identity.model.empty() || identity.model.find_first_of("();") != std::string::npos) identity.model = "Linux PC";
    std::string machineId = trim(FileSystem::readFile(machineIdPath).value_or(""));
    if (!machineId.empty()) identity.uniqueIdentifier = identifierForMachineId(machineId);
    return identity;
}

DeviceIdentity Device::current() {
    std::lock_guard lock(deviceMutex);
    if (deviceOverride) return *deviceOverride;
    // Read on the first call made without an override and never reread; a later override takes
    // precedence but leaves it in place.
    static const DeviceIdentity system = read("/etc/machine-id", "/etc/os-release", "/sys/class/dmi/id/product_name");
    return system;
}

void Device::setOverride(std::optional<DeviceIdentity> identity) {
    std::lock_guard lock(deviceMutex);
    deviceOverride = std::move(identity);
}

} // namespace platform
