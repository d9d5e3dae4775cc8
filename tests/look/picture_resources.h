// Registers the desktop's pictures from resources/pictures as a resource
// set, the way the compiled program holds them.
#pragma once

#include "platform/win/resources.h"
#include "tests/platform/shell/icon_bytes.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

inline std::string PicturesDir() { return std::string(PD_FIXTURES_DIR) + "/../../resources/pictures/"; }

// A file that cannot be opened gives an empty result and no error, so a missing picture only shows
// up later.
inline iconbytes::Bytes ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return iconbytes::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PictureResources {
public:
    PictureResources()
    {
        const std::pair<const char*, const char*> icons[] = {
            {"DOCICON", "docicon.ico"},   {"FOLDICON", "foldicon.ico"}, {"SRCHICON", "srchicon.ico"},
            {"APPLICON", "applicon.ico"}, {"CVDSKTOP", "cvdsktop.ico"}, {"CVICON", "cvicon.ico"},
        };
        // The header is 4 letters, a 16-bit number and a 32-bit count, which puts the count at
        // offset 4 + 2 = 6. It is patched there after the last entry has been added.
        iconbytes::Bytes set = {'P', 'D', 'R', 'S'};
        iconbytes::Add16(set, 1);
        iconbytes::Add32(set, 0);  // count, patched below
        unsigned count = 0;
        // Appends one entry: type, name length, name, data size, data. The lengths come before the
        // bytes they describe, so a reader can step from entry to entry.
        auto add = [&](unsigned type, const std::string& name, const iconbytes::Bytes& data) {
            set.push_back(0);
            iconbytes::Add16(set, type);
            set.push_back(1);
            iconbytes::Add16(set, static_cast<unsigned>(name.size()));
            set.insert(set.end(), name.begin(), name.end());
            iconbytes::Add32(set, static_cast<std::uint32_t>(data.size()));
            set.insert(set.end(), data.begin(), data.end());
            ++count;
        };
        for (auto [name, file] : icons)
            add(14, name, ReadHostFile(PicturesDir() + file));
        add(12, "DOCCURSOR", ReadHostFile(PicturesDir() + "doccursor.cur"));
        iconbytes::Bytes bmp = ReadHostFile(PicturesDir() + "cvicons/report.bmp");
        // A BMP file starts with a 14-byte file header that a bitmap resource does not carry. The
        // size test also leaves the picture out when the file is missing or cut short, where
        // begin() + 14 would run past the end.
        if (bmp.size() > 14)
            add(2, "REPORTBMP", iconbytes::Bytes(bmp.begin() + 14, bmp.end()));
        iconbytes::Put32(set, 6, count);
        // Moved into the member before registering, so the address handed over stays valid until
        // the destructor has cleared the registration.
        bytes_ = std::move(set);
        ok_ = PdRegisterResources(bytes_.data(), bytes_.size());
    }
    ~PictureResources() { PdClearResources(); }
    bool ok() const { return ok_ != 0; }

private:
    iconbytes::Bytes bytes_;
    BOOL ok_ = FALSE;
};
