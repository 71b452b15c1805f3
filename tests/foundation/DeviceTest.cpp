/*
 * Checks Device::read against machine-id, os-release and product files written into a temporary
 * directory, and checks the process-wide override behind Device::current. The identifier is
 * compared with identifierForMachineId, not with a fixed string. The tests pin its length, that
 * the raw id never appears in it, and that ids differing in one character give different
 * identifiers.
 */
#include "platform/foundation/Device.h"
#include "platform/foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

using namespace platform;

TEST(DeviceTest, IdentifierIsAnAppSpecificHashOfTheMachineId) {
    char pattern[] = "/tmp/device-test.XXXXXX";
    std::string directory = mkdtemp(pattern);
    std::string machineId = FileSystem::joinPath(directory, "machine-id");
    std::string osRelease = FileSystem::joinPath(directory, "os-release");
    ASSERT_TRUE(FileSystem::writeFileAtomically(machineId, "0123456789abcdef0123456789abcdef\n"));
    ASSERT_TRUE(FileSystem::writeFileAtomically(osRelease, "PRETTY_NAME=\"Debian 12\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"));

    // No file exists at the third path, and the model expected then is "Linux PC".
    DeviceIdentity identity = Device::read(machineId, osRelease, FileSystem::joinPath(directory, "no-product"));
    ASSERT_TRUE(identity.uniqueIdentifier);
    EXPECT_EQ(identity.uniqueIdentifier->size(), 40u);
    EXPECT_EQ(identity.uniqueIdentifier->find("0123456789abcdef"), std::string::npos) << "the raw id never shows";
    // The file holds the id plus a newline, yet the result equals the hash of the bare id, so read
    // trims the text before hashing.
    EXPECT_EQ(identity.uniqueIdentifier, Device::identifierForMachineId("0123456789abcdef0123456789abcdef"));
    EXPECT_NE(identity.uniqueIdentifier, Device::identifierForMachineId("0123456789abcdef0123456789abcdee"));
    EXPECT_EQ(identity.systemName, "Debian GNU/Linux");
    EXPECT_EQ(identity.systemVersion, "12");
    EXPECT_EQ(identity.model, "Linux PC");
    utsname names{};
    uname(&names);
    EXPECT_EQ(identity.machine, names.machine);

    DeviceIdentity withoutId = Device::read(FileSystem::joinPath(directory, "absent"), osRelease, "/nonexistent");
    EXPECT_FALSE(withoutId.uniqueIdentifier) << "no machine id, no identifier";
    // An id of only whitespace trims to nothing and gives no identifier, the same as a missing
    // file.
    ASSERT_TRUE(FileSystem::writeFileAtomically(machineId, "  \n"));
    EXPECT_FALSE(Device::read(machineId, osRelease, "/nonexistent").uniqueIdentifier) << "an empty id counts as none";
    // The mkdtemp directory is removed through the shell; (void)! discards system's result without
    // an unused-result warning.
    std::string command = "rm -rf '" + directory + "'";
    (void)!system(command.c_str());
}

TEST(DeviceTest, OverrideReplacesTheSystemAnswer) {
    // The override is process-wide, so it is cleared again before the test ends.
    Device::setOverride(DeviceIdentity{"M", "S", "1.2", "arm", std::nullopt});
    EXPECT_EQ(Device::current().model, "M");
    EXPECT_FALSE(Device::current().uniqueIdentifier);
    Device::setOverride(std::nullopt);
    // With the override cleared, current answers from the system again, which gives a non-empty
    // machine name here.
    EXPECT_FALSE(Device::current().machine.empty());
}
