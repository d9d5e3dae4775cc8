// Every string id that the programs' code names has a text in the string file
// the program reads: the desktop's folders against CVDSKTOP.CTX, the setup
// program's against initdesk.ctx.
//
// Convention for code that fetches texts (so that this check sees the ids):
//   1. literal ids in the calls:  cvGetString(1500), cvGetStringCopy(1500),
//      cvShowMessage(1510, 1511, ...)
//   2. or a named constant of the same file in those calls:
//        constexpr int confirmCaption = 1510;  ...  cvGetString(confirmCaption)
//   3. any constant whose name ends in Caption, Text, Label, Title or
//      StringId is taken as a string id wherever it is used:
//        constexpr int noDeskDirText = 3003;
//   4. tables of ids carry the marker comment "// string ids" on each line;
//      every number on the line before the marker is taken:
//        {-51, 3051, 3061},  // string ids
//   5. names from a string file's id header (IDS_...) have a text by
//      construction: the source defines them with it.
// Ids computed at run time (200 + popup number) are outside this check.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The string ids that one source file names, by the convention above.
std::set<int> IdsInSource(const std::string& code)
{
    std::set<int> ids;
    std::map<std::string, int> constants;
    static const std::regex constant(R"((?:constexpr|const)\s+(?:int|UINT|WORD|short)\s+(\w+)\s*=\s*(\d+)\s*;)");
    for (std::sregex_iterator m(code.begin(), code.end(), constant), end; m != end; ++m) {
        const std::string name = (*m)[1];
        const int value = std::stoi((*m)[2]);
        constants[name] = value;
        static const std::regex named(R"((Caption|Text|Label|Title|StringId)$)");
        if (std::regex_search(name, named))
            ids.insert(value);
    }
    auto resolve = [&](const std::string& arg) -> std::optional<int> {
        if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0])))
            return std::stoi(arg);
        auto c = constants.find(arg);
        return c != constants.end() ? std::optional<int>(c->second) : std::nullopt;
    };
    static const std::regex get(R"(cvGetString(?:Copy)?\s*\(\s*(\w+)\s*\))");
    for (std::sregex_iterator m(code.begin(), code.end(), get), end; m != end; ++m)
        if (auto id = resolve((*m)[1]))
            ids.insert(*id);
    static const std::regex show(R"(cvShowMessage\s*\(\s*(\w+)\s*,\s*(\w+)\s*,)");
    for (std::sregex_iterator m(code.begin(), code.end(), show), end; m != end; ++m)
        for (int g : {1, 2})
            if (auto id = resolve((*m)[g]))
                ids.insert(*id);
    std::istringstream lines(code);
    for (std::string line; std::getline(lines, line);) {
        const auto marker = line.find("// string ids");
        if (marker == std::string::npos)
            continue;
        const std::string before = line.substr(0, marker);
        static const std::regex number(R"((?:^|[^\w-])(\d+)\b)");
        for (std::sregex_iterator m(before.begin(), before.end(), number), end; m != end; ++m)
            ids.insert(std::stoi((*m)[1]));
    }
    return ids;
}

// id -> the first file that names it, for every C++ file below the folders.
std::map<int, std::string> IdsInFolders(const std::vector<std::string>& folders)
{
    const fs::path root = fs::path(PD_FIXTURES_DIR).parent_path().parent_path();
    std::map<int, std::string> found;
    for (const std::string& folder : folders) {
        if (!fs::exists(root / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            for (int id : IdsInSource(ReadAll(entry.path())))
                found.emplace(id, fs::relative(entry.path(), root).string());
        }
    }
    return found;
}

// The ids present in a compiled string file (index entry and text inside it).
std::set<int> IdsInStringFile(const std::string& bytes)
{
    auto word = [&](std::size_t at, int size) {
        std::uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    std::set<int> ids;
    const std::size_t first = bytes.size() >= 4 ? word(0, 4) : 0;
    for (std::size_t id = 0; 4 * id + 4 <= bytes.size() && 4 * id < first; ++id) {
        const std::uint32_t offset = word(4 * id, 4);
        if (offset + 2ULL <= bytes.size() && offset + 2ULL + word(offset, 2) <= bytes.size())
            ids.insert(static_cast<int>(id));
    }
    return ids;
}

void ExpectEveryIdHasText(const std::string& file, const std::vector<std::string>& folders)
{
    const std::string bytes = ReadAll(fs::path(PD_BIN_DIR) / file);
    ASSERT_FALSE(bytes.empty()) << PD_BIN_DIR "/" << file << " is missing: build the string files first";
    const std::set<int> present = IdsInStringFile(bytes);
    for (const auto& [id, where] : IdsInFolders(folders))
        EXPECT_TRUE(present.count(id)) << "string id " << id << " (named in " << where << ") has no text in " << file;
}

TEST(StringIds, TheScannerFollowsTheConvention)
{
    const std::string code = R"(
        constexpr int confirmCaption = 1510;
        constexpr int removeText = 1511;
        constexpr int boxSize = 128;
        constexpr int countLimit = 4000;
        const char* t = s.cvGetString( 1500 );
        m.cvShowMessage(confirmCaption, 3016, MB_OK);
        m.cvShowMessage(caption, textId, MB_OK);
        s.cvGetString(boxSize);
        s.cvGetString(200 + popup);
        s.cvGetCorvaneString(3630);
        constexpr Row rows[] = {
            {-51, 3051, 3061},  // string ids
            {-52, 9999, 0},
        };
    )";
    EXPECT_EQ(IdsInSource(code), (std::set<int>{128, 1500, 1510, 1511, 3016, 3051, 3061}));
}

TEST(StringIds, TheStringFileReaderSeesOnlyIdsWithTexts)
{
    // ids 0 and 2 present, 1 without text, 3 pointing beyond the end.
    std::string file;
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            file.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    le(16, 4), le(0xFFFFFFFF, 4), le(18, 4), le(1000, 4), le(0, 2), le(1, 2), file += "x";
    EXPECT_EQ(IdsInStringFile(file), (std::set<int>{0, 2}));
}

TEST(StringIds, DesktopCodeNamesOnlyIdsWithTexts)
{
    ExpectEveryIdHasText("CVDSKTOP.CTX", {"core", "objects", "dms", "windows", "look", "alias", "access", "dialogs"});
}

TEST(StringIds, SetupCodeNamesOnlyIdsWithTexts)
{
    ExpectEveryIdHasText("initdesk.ctx", {"setup"});
}

} // namespace
