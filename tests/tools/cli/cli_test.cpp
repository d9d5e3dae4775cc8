// Every program explains itself: --help names each command or switch and
// ends with 0, --version answers without a store or a display, and a bad
// argument of a tool gives its usage on stderr with exit status 2.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Ran {
    int status = -1;
    std::string out;
};

// Runs a program of the build without a display; stdout and stderr apart
// (stderr is sent to /dev/null unless wanted).
Ran RunProgram(const std::string& program, const std::string& args, bool stderrToo = false)
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(PD_BIN_DIR) + "/" + program + " " +
                                args + (stderrToo ? " 2>&1" : " 2>/dev/null");
    Ran ran;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return ran;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        ran.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

struct Program {
    const char* name;
    std::vector<std::string> mentions;  // every command or switch
};

const std::vector<Program> programs = {
    {"desktop", {"/deskdata=", "/echodata=", "/user=", "/cvcommand=", "PAPERDESK_DRIVES", "--version"}},
    {"dmsadmin",
     {"create", "dataset add", "dataset list", "group add", "group list", "user add", "user list", "app add",
      "app list", "import", "search profile", "search text", "export", "check", "upgrade", "--version"}},
    {"deskfile", {"dump DIR", "check DIR", "rewrite DIR", "alias FILE", "--version"}},
    {"initdesk", {"program directory", "data directory", "deskdata.ini", "PAPERDESK_DRIVES", "--version"}},
};

TEST(CommandLine, HelpNamesEverythingAndVersionAnswers)
{
    for (const Program& p : programs) {
        const Ran help = RunProgram(p.name, "--help");
        EXPECT_EQ(help.status, 0) << p.name;
        EXPECT_EQ(help.out.rfind("Usage: ", 0) == 0 || help.out.rfind("usage: ", 0) == 0, true) << help.out;
        for (const std::string& m : p.mentions)
            EXPECT_NE(help.out.find(m), std::string::npos) << p.name << " --help does not name " << m;
        const Ran version = RunProgram(p.name, "--version");
        EXPECT_EQ(version.status, 0) << p.name;
        EXPECT_EQ(version.out.rfind(p.name, 0), 0u) << version.out;
    }
}

TEST(CommandLine, ToolsRefuseABadArgumentWithTheirUsage)
{
    for (const char* tool : {"dmsadmin", "deskfile"}) {
        const Ran bad = RunProgram(tool, "--no-such-option", true);
        EXPECT_EQ(bad.status, 2) << tool;
        EXPECT_NE(bad.out.find("usage"), std::string::npos) << bad.out;
        EXPECT_EQ(RunProgram(tool, "--no-such-option").out, "") << "the usage goes to stderr";
    }
}

}  // namespace
