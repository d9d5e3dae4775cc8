// pdstrc SOURCE OUTPUT: compiles a string source (see stringsource.h) into a
// string file (see stringfile.h). On any error it names each bad line as
// file:line, writes no output and exits with 1.
#include "tools/strc/stringfile.h"
#include "tools/strc/stringsource.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: pdstrc SOURCE OUTPUT\n";
        return 2;
    }
    const std::string sourceName = argv[1];
    const std::filesystem::path output = argv[2];

    std::ifstream in(sourceName, std::ios::binary);
    if (!in) {
        std::cerr << "pdstrc: cannot read " << sourceName << "\n";
        return 1;
    }
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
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

    // Written beside the output and renamed over it, so that a failed run
    // never leaves a half-written string file.
    std::filesystem::path temporary = output;
    temporary += ".tmp";
    const std::string bytes = strc::BuildStringFile(parsed.texts);
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << "pdstrc: cannot write " << temporary.string() << "\n";
            std::filesystem::remove(temporary, ec);
            return 1;
        }
    }
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        std::cerr << "pdstrc: cannot write " << output.string() << ": " << ec.message() << "\n";
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return 1;
    }
    return 0;
}
