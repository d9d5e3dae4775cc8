#include "platform/win/files.h"
#include "platform/win/module.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Restores the real module path after a test that set one.
struct ModulePath {
    explicit ModulePath(const std::string& host) { PdSetModuleFileName(host.c_str()); }
    ~ModulePath() { PdSetModuleFileName(nullptr); }
};

} // namespace

TEST(Module, ProgramPathOnItsDrive)
{
    TempDrives drives;
    ModulePath path(drives.root() + "/PROG/cvdsktop");
    char buf[128];
    EXPECT_EQ(GetModuleFileName(nullptr, buf, sizeof buf), 16);
    EXPECT_STREQ(buf, "C:\\PROG\\cvdsktop");
    EXPECT_EQ(GetModuleFileName(nullptr, buf, 6), 5); // cut to the buffer
    EXPECT_STREQ(buf, "C:\\PR");
}

TEST(Module, ProgramOnNoDriveGetsTheHostRoot)
{
    TempDrives drives;
    ModulePath path("/opt/paperdesk/bin/desktop");
    char buf[128];
    ASSERT_GT(GetModuleFileName(nullptr, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Z:\\opt\\paperdesk\\bin\\desktop");
    EXPECT_EQ(PdDriveRoot(26), "/");
}

TEST(Module, RealExecutable)
{
    TempDrives drives;
    PdMapDrive(26, "/");
    char buf[MAX_PATH];
    ASSERT_GT(GetModuleFileName(nullptr, buf, sizeof buf), 0);
    // The DOS path leads back to this very program.
    std::string host;
    ASSERT_EQ(PdResolvePath(buf, host), 0);
    EXPECT_TRUE(std::filesystem::equivalent(host, "/proc/self/exe"));
}

TEST(Module, WindowsDirectories)
{
    TempDrives drives;
    char buf[64];
    EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    EXPECT_TRUE(std::filesystem::is_directory(drives.hostPath("WINDOWS")));
    EXPECT_EQ(GetWindowsDirectory(buf, 10), 11u); // too small: the size needed
    EXPECT_EQ(GetSystemDirectory(buf, sizeof buf), 17u);
    EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");
    EXPECT_TRUE(std::filesystem::is_directory(drives.hostPath("WINDOWS/SYSTEM")));

    // An existing windows directory in another case is used, not doubled.
    TempDrives other;
    other.writeFile("windows/system.ini", "");
    EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 10u);
    EXPECT_FALSE(std::filesystem::exists(other.hostPath("WINDOWS")));
}
