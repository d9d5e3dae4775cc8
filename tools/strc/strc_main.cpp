// pdstrc SOURCE OUTPUT [HEADER]: compiles a string source (see
// stringsource.h) into a string file (see stringfile.h) and, when HEADER is
// given, writes the source's named ids there (see idheader.h). On any error
// it names each bad line as file:line, writes no output and exits with 1.
#include "tools/strc/idheader.h"
#include "tools/strc/stringfile.h"
#include "tools/strc/stringsource.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

namespace {

std::string ReadAll(const std::filesystem::path& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ok = ok && !in.bad();
    return bytes;
}

// Written beside the target and renamed over it, so that a failed run never
// leaves a half-written file.
bool WriteReplacing(const std::filesystem::path& target, const std::string& bytes)
{
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << "pdstrc: cannot write " << temporary.string() << "\n";
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::cerr << "pdstrc: cannot write " << target.string() << ": " << ec.message() << "\n";
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: pdstrc SOURCE OUTPUT [HEADER]\n";
        return 2;
    }
    const std::string sourceName = argv[1];
    const std::filesystem::path output = argv[2];

    bool read = false;
    const std::string source = ReadAll(sourceName, read);
    if (!read) {
        std::cerr << "pdstrc: cannot read " << sourceName << "\n";
        return 1;
    }

    strc::SourceResult parsed = strc::ParseStringSource(source, sourceName);
    if (!parsed.errors.empty()) {
        for (const std::string& e : parsed.errors)
            std::cerr << e << "\n";
        std::error_code ignored;
        std::filesystem::remove(output, ignored);
        return 1;
    }
    if (!WriteReplacing(output, strc::BuildStringFile(parsed.texts)))
        return 1;
    if (argc == 4) {
        const std::filesystem::path header = argv[3];
        const std::string text = strc::BuildIdHeader(parsed.names, strc::GuardFor(header.filename().string()),
                                                      std::filesystem::path(sourceName).filename().string());
        // An unchanged header keeps its time, so that a change of texts alone
        // recompiles nothing.
        bool had = false;
        if (ReadAll(header, had) != text || !had)
            if (!WriteReplacing(header, text))
                return 1;
    }
    return 0;
}
