// Runs the resource compiler on a script from the test fixtures and hands
// back its output: the raw resource set, or the messages of a failure.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace pdtest {

struct RcRun {
    int status = -1;
    std::string messages;
    std::vector<unsigned char> set;
};

inline RcRun RunResourceCompiler(const std::filesystem::path& script)
{
    char dirTemplate[] = "/tmp/pdrc_test_XXXXXX";
    RcRun run;
    if (!mkdtemp(dirTemplate))
        return run;
    std::filesystem::path out = std::filesystem::path(dirTemplate) / "set.bin";
    std::string command = std::string("'") + PD_BIN_DIR + "/pdrc' --blob '" + script.string() + "' '" + out.string()
                          + "' 2>&1";
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
            run.messages.append(buffer, n);
        int status = pclose(p);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream in(out, std::ios::binary);
    run.set.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dirTemplate);
    return run;
}

// Writes text as a script in a fresh temporary directory and compiles it.
inline RcRun RunResourceCompilerOnText(const std::string& name, const std::string& text)
{
    char dirTemplate[] = "/tmp/pdrc_src_XXXXXX";
    if (!mkdtemp(dirTemplate))
        return {};
    std::filesystem::path script = std::filesystem::path(dirTemplate) / name;
    std::ofstream(script) << text;
    RcRun run = RunResourceCompiler(script);
    std::filesystem::remove_all(dirTemplate);
    return run;
}

inline std::filesystem::path DialogFixture(const char* name)
{
    return std::filesystem::path(PD_FIXTURES_DIR) / "dialogs" / name;
}

} // namespace pdtest
