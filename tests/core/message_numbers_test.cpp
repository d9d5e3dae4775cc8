// The desktop's command and private message numbers are named only in
// core/dtmsgs.h: no sending, posting or handling site and no resource script
// writes one as a number, and no file gives one a local name of its own.
#include "core/dtmsgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(PD_FIXTURES_DIR) / ".." / "..";

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every number the header defines for a command or message.
std::set<long> HeaderNumbers()
{
    std::set<long> numbers;
    const std::string text = ReadAll(kRoot / "core" / "dtmsgs.h");
    const std::regex define(R"(#define\s+(CM|DM)_\w+\s+(\d+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), define); it != std::sregex_iterator(); ++it)
        numbers.insert(std::stol((*it)[2]));
    return numbers;
}

// The text from open (just after a '(') to its closing parenthesis.
std::string Arguments(const std::string& text, std::size_t open)
{
    int depth = 1;
    std::size_t pos = open;
    while (pos < text.size() && depth > 0) {
        if (text[pos] == '(')
            ++depth;
        else if (text[pos] == ')')
            --depth;
        ++pos;
    }
    return text.substr(open, pos - open);
}

bool HoldsNumber(const std::string& text, const std::set<long>& numbers)
{
    static const std::regex literal(R"((^|[^\w.])(\d+)[uUlL]*(?![\w.]))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it)
        if (numbers.count(std::stol((*it)[2])))
            return true;
    return false;
}

// The lines of text where a message or command number is written as a
// number: in the arguments of a call that sends, posts, handles or looks up
// a message, as a case label or compared with a message, or as a local
// constant of message type.
std::vector<int> Offences(const std::string& text, const std::set<long>& numbers)
{
    std::set<int> lines;
    auto lineOf = [&](std::size_t pos) { return 1 + static_cast<int>(std::count(text.begin(), text.begin() + pos, '\n')); };
    static const std::regex call(R"(\b(\w*Message\w*|OnCommand|OnChild|Received)\s*\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        const std::size_t open = static_cast<std::size_t>(it->position() + it->length());
        if (HoldsNumber(Arguments(text, open), numbers))
            lines.insert(lineOf(open));
    }
    static const std::regex others(
        R"(\bcase\s+(\d+)[uU]?\s*:|\b\w*(msg|Msg|message|Message)\w*\s*(?:[!=]=|,)\s*(\d+)[uU]?\b|\bconstexpr\s+UINT\s+\w+\s*=\s*(\d+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), others); it != std::sregex_iterator(); ++it)
        for (int group : {1, 3, 4})
            if ((*it)[group].matched && numbers.count(std::stol((*it)[group])))
                lines.insert(lineOf(static_cast<std::size_t>(it->position())));
    return {lines.begin(), lines.end()};
}

TEST(MessageNumbers, ScannerFindsWhatItLooksFor)
{
    const std::set<long> numbers{1130, 1344};
    const struct {
        const char* text;
        std::vector<int> lines;
    } cases[] = {
        {"SendMessage(window, 1344, 1, reinterpret_cast<LPARAM>(object));", {1}},
        {"PostMessage(w,\n  1130, 0, 0);", {1}},
        {"OnCommand(1130, &cvIconWindow::CMOpen),", {1}},
        {"switch (m.Message) {\ncase 1344:\n}", {2}},
        {"if (msg == 1130)", {1}},
        {"EXPECT_EQ(window.received[0].msg, 1130u);", {1}},
        {"SendMessage(window, 1344u, 0, 0);", {1}},
        {"constexpr UINT kOpen = 1130;", {1}},
        {"SendMessage(window, DM_ADDWINDOWDTL, 1, 0);", {}},
        {"SendMessage(window, WM_USER + 1344.5, 0, 0); LoadString(1344); int x = 1130;", {}},
        {"SendMessage(window, DM_ADDWINDOWDTL, 11300, 0);", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Offences(c.text, numbers), c.lines) << c.text;
}

TEST(MessageNumbers, HeaderIsTheOnlyHome)
{
    const std::set<long> numbers = HeaderNumbers();
    ASSERT_TRUE(numbers.count(DM_ADDWINDOWDTL) && numbers.count(CM_OPEN) && numbers.count(CM_KEYPREVWINDOW));
    // The desktop and the installer, and their tests; the platform and the
    // DMS are other programs' numbers.
    const char* folders[] = {"core",  "objects", "dms",   "windows", "look",         "alias",       "access",
                             "dialogs", "setup", "viewer", "tests/core", "tests/core_desk", "tests/core_global",
                             "tests/objects", "tests/objects_kinds", "tests/dms", "tests/alias", "tests/access",
                             "tests/look", "tests/windows", "tests/dialogs", "tests/setup"};
    std::ostringstream found;
    int scanned = 0;
    for (const char* folder : folders) {
        const fs::path dir = kRoot / folder;
        if (!fs::is_directory(dir))
            continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const fs::path& path = entry.path();
            if (path.filename() == "dtmsgs.h" || path.filename() == "message_numbers_test.cpp" ||
                (path.extension() != ".cpp" && path.extension() != ".h"))
                continue;
            ++scanned;
            for (int line : Offences(ReadAll(path), numbers))
                found << fs::relative(path, kRoot).string() << ":" << line << "\n";
        }
    }
    // Resource scripts name commands only in menus and key tables.
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "resources")) {
        if (entry.path().extension() != ".rc")
            continue;
        ++scanned;
        std::istringstream lines(ReadAll(entry.path()));
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            if (HoldsNumber(line.substr(0, line.find("//")), numbers))
                found << fs::relative(entry.path(), kRoot).string() << ":" << number << "\n";
        }
    }
    EXPECT_GT(scanned, 50);
    EXPECT_EQ(found.str(), "") << "message or command numbers written as numbers";
}

} // namespace
