#pragma once
// What the ad library may say about this machine: model, system name and version, the
// hardware name from uname, and a unique identifier. The identifier is an application-specific
// hash of /etc/machine-id (the raw id never leaves the process); there is none when that file
// is missing or empty. Read once; tests replace it with setOverride(). Any thread.

#include <optional>
#include <string>

namespace platform {

struct DeviceIdentity {
    std::string model;          // e.g. "Linux PC" or the DMI product name
    std::string systemName;     // os-release NAME, e.g. "Debian GNU/Linux"
    std::string systemVersion;  // os-release VERSION_ID, else the kernel release
    std::string machine;        // uname machine, e.g. "x86_64"
    std::optional<std::string> uniqueIdentifier; // 40 lower-case hex digits
};

class Device {
public:
    static DeviceIdentity current();
    // Reads from the given files; used by current() with the system's paths.
    static DeviceIdentity read(const std::string& machineIdPath, const std::string& osReleasePath,
                               const std::string& productNamePath);
    // The identifier derived from a machine id (exposed for tests).
    static std::string identifierForMachineId(const std::string& machineId);
    static void setOverride(std::optional<DeviceIdentity> identity);
};

} // namespace platform
