// pdrc: the resource compiler.
//   pdrc [-I dir]... [-d depfile] [--blob] script.rc output
// Writes a C++ source that registers the script's resources when the
// program starts, or with --blob the raw resource set. Faults are reported
// as "file:line: error: text" with exit status 1.
#include "tools/rc/resource_set.h"
#include "tools/rc/script_lexer.h"
#include "tools/rc/script_parser.h"
#include "tools/rc/symbols.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxPictureBytes = 4 * 1024 * 1024;

// Builds the C++ source: the set as an array of decimal bytes, 16 to a row, and a constant whose
// initializer calls PdRegisterResources. That initializer is what makes the registration happen at
// program start.
std::string CppSource(const std::vector<std::uint8_t>& set, const fs::path& script)
{
    std::ostringstream out;
    out << "// Made by pdrc from " << script.filename().string() << "; change the script, not this file.\n"
        << "#include \"platform/win/resources.h\"\n\nnamespace {\n\nconst unsigned char resourceSet[] = {";
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (i % 16 == 0)
            out << "\n   ";
        // Without the cast the stream would write the byte as a character and not as a number.
        out << ' ' << static_cast<unsigned>(set[i]) << ',';
    }
    out << "\n};\n\n[[maybe_unused]] const BOOL registered = PdRegisterResources(resourceSet, sizeof resourceSet);\n\n"
        << "} // namespace\n";
    return out.str();
}

std::string DepPath(const fs::path& p)
{
    std::string s = p.string(), out;
    for (char c : s) {
        if (c == ' ')
            out += '\\';
        out += c;
    }
    return out;
}

// Leaves a file with the same contents untouched and reports success. Its time stamp then stays
// old, so a build that goes by time stamps does not recompile what depends on it.
bool WriteIfChanged(const fs::path& path, const std::string& bytes)
{
    std::ifstream old(path, std::ios::binary);
    if (old) {
        // The extra parentheses keep this from being read as a function declaration.
        std::string current((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (current == bytes)
            return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> includeDirs;
    fs::path depFile, script, output;
    bool blob = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-I" && i + 1 < argc)
            includeDirs.emplace_back(argv[++i]);
        else if (a.rfind("-I", 0) == 0 && a.size() > 2)
            includeDirs.emplace_back(a.substr(2));
        else if (a == "-d" && i + 1 < argc)
            depFile = argv[++i];
        else if (a == "--blob")
            blob = true;
        else if (script.empty())
            script = a;
        else if (output.empty())
            output = a;
        else
            script.clear(), i = argc;
    }
    // A third plain argument also ends up here, because the loop clears script and stops when it
    // meets one.
    if (script.empty() || output.empty()) {
        std::cerr << "usage: pdrc [-I dir]... [-d depfile] [--blob] script.rc output\n";
        return 2;
    }

    // A set, so a picture used by several resources is listed once in the dependency file.
    std::set<fs::path> pictures;
    try {
        pdrc::ScriptLexer lexer(includeDirs, pdrc::BuiltinSymbols());
        lexer.Read(script);
        // Finds a file named in the script. The directory of the file holding the statement is
        // tried first, then the -I directories in their given order, and the first regular file
        // wins.
        auto loadFile = [&](const std::string& name, const pdrc::Location& where) {
            std::vector<fs::path> dirs{fs::path(where.file).parent_path()};
            dirs.insert(dirs.end(), includeDirs.begin(), includeDirs.end());
            for (const fs::path& dir : dirs) {
                // An absolute name replaces dir in this join, so it is found as it stands.
                fs::path candidate = dir / name;
                std::error_code ec;
                if (!fs::is_regular_file(candidate, ec))
                    continue;
                // Exactly 4 MiB still passes. If the size cannot be read, file_size gives the
                // largest possible value, so that case is refused here too.
                if (fs::file_size(candidate, ec) > kMaxPictureBytes)
                    throw pdrc::ScriptError(where, name + " is too large");
                std::ifstream in(candidate, std::ios::binary);
                std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (!in.eof() && in.fail())
                    throw pdrc::ScriptError(where, "cannot read " + name);
                pictures.insert(fs::absolute(candidate));
                return bytes;
            }
            throw pdrc::ScriptError(where, "cannot find file " + name);
        };
        std::vector<pdrc::Resource> resources = pdrc::ParseScript(lexer.Tokens(), loadFile);
        std::vector<std::uint8_t> set = pdrc::EncodeResourceSet(resources);
        std::string bytes = blob ? std::string(set.begin(), set.end()) : CppSource(set, script);
        // The output is touched only after the whole script has been parsed and encoded, so a
        // script error leaves the earlier output in place.
        if (!WriteIfChanged(output, bytes)) {
            std::cerr << "pdrc: cannot write " << output.string() << "\n";
            return 1;
        }
        // Writes one make rule: the output depends on each file the lexer read and each picture
        // loaded, one to a line with a backslash continuing it.
        if (!depFile.empty()) {
            std::ostringstream deps;
            deps << DepPath(output) << ":";
            for (const fs::path& p : lexer.FilesRead())
                deps << " \\\n  " << DepPath(p);
            for (const fs::path& p : pictures)
                deps << " \\\n  " << DepPath(p);
            deps << "\n";
            if (!WriteIfChanged(depFile, deps.str())) {
                std::cerr << "pdrc: cannot write " << depFile.string() << "\n";
                return 1;
            }
        }
    } catch (const pdrc::ScriptError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
