// Profile files and DOS path text come from users and shared directories.
#include "platform/win/dosdrives.h"
#include "platform/win/dosruntime.h"
#include "platform/win/profile_file.h"

#include <algorithm>
#include <cstddef>
#include <string>

// Parses the input as a profile, looks up each key it lists, then edits the profile and turns it
// back into text. The start of the same input then serves as a DOS path to qualify, split and
// rejoin.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pdwin::ProfileFile profile;
    profile.parse(bytes);
    for (const auto& section : profile.sectionNames())
        for (const auto& key : profile.keyNames(section))
            (void)profile.value(section, key);
    profile.setValue("a", "b", "c");
    profile.removeKey("a", "x");
    profile.removeSection("b");
    (void)profile.text();

    const std::string path(bytes.substr(0, 400).data(), std::min<std::size_t>(size, 400));
    // Going through c_str() ends the text at the first zero byte: "ab\0cd" becomes "ab".
    const std::string text(path.c_str());
    std::string full;
    PdQualifyPath(text.c_str(), full);
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT], out[_MAX_PATH];
    _splitpath(text.c_str(), drive, dir, fname, ext);
    _makepath(out, drive, dir, fname, ext);
    return 0;
}
