// The desktop's help file: it reads whole, and every help context that the
// desktop's code passes has a topic.
#include "platform/win/helpfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The contexts of the desktop's dialogs are numbers from 2000 to 2099 that
// the code writes on a line about help, or gives a property dialog.
std::set<std::uint32_t> ContextsInCode(std::string& where)
{
    const std::filesystem::path root = std::filesystem::path(PD_FIXTURES_DIR) / ".." / "..";
    const std::regex number(R"(\b(20\d\d)\b)");
    std::set<std::uint32_t> found;
    for (const char* folder : {"core", "objects", "dms", "windows", "look", "alias", "access", "dialogs"}) {
        if (!std::filesystem::exists(root / folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            std::istringstream lines(ReadAll(entry.path()));
            std::string line;
            while (std::getline(lines, line)) {
                std::string lower = line;
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (lower.find("help") == std::string::npos && line.find("cvPropertyDialog(") == std::string::npos)
                    continue;
                for (std::sregex_iterator m(line.begin(), line.end(), number), end; m != end; ++m) {
                    found.insert(static_cast<std::uint32_t>(std::stoul((*m)[1])));
                    where += entry.path().filename().string() + ": " + (*m)[1].str() + "\n";
                }
            }
        }
    }
    return found;
}

TEST(DesktopHelp, EveryContextInTheCodeHasATopic)
{
    const auto parsed = pdwin::ParseHelpFile(ReadAll(std::string(PD_BIN_DIR) + "/CVDSKTOP.HLP"));
    ASSERT_TRUE(parsed.file.has_value()) << parsed.error;
    const pdwin::HelpFile& help = *parsed.file;
    ASSERT_NE(help.Find(help.contents), nullptr);
    std::string where;
    const std::set<std::uint32_t> contexts = ContextsInCode(where);
    // The scan must see the contexts it is meant to see.
    EXPECT_TRUE(contexts.count(2028) && contexts.count(2026) && contexts.count(2035)) << where;
    for (const std::uint32_t context : contexts)
        EXPECT_NE(help.Find(context), nullptr) << "no topic for help context " << context << "\n" << where;
}

}  // namespace
