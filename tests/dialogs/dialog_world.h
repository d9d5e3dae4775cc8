// The world of the dialog tests: temporary drives, a desktop string file in
// which every text is its own id, message boxes caught, the program's
// pictures as resources, the icon directory, and the dialogs' own control
// classes registered. Records are compared as the bytes cvSave writes.
#pragma once

#include "core/resetstate.h"
#include "core/dtglob.h"
#include "look/cvbitmap.h"
#include "objects/cvfolder.h"
#include "platform/win/files.h"
#include "tests/core_global/desk_world.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/platform/shell/icon_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class DialogWorld : public DeskWorld {
public:
    DialogWorld()
        : DeskWorld(3700, {{1540, "DOCICON"}, {1541, "FOLDICON"}, {1542, "SRCHICON"}, {1543, "APPLICON"},
                           {1544, "CVDSKTOP"}})
    {
        cvBitmap::StBitmapInstance(Module());
        cvBitmap::StIconDirectory("C:\\DESK\\CVICONS\\");
        drives.writeFile("DESK/CVICONS/letter.ico", Str(iconbytes::IconFile({iconbytes::IconImage(32)})));
        cvBitmapControl::RegisterControlClass(nullptr);
    }
    ~DialogWorld()
    {
        cvBitmap::StBitmapInstance(nullptr);
        cvBitmap::StIconDirectory("");
    }

    // Any non-null handle stands for the program's resource module.
    static HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000)); }
    static std::string Str(const iconbytes::Bytes& b) { return std::string(b.begin(), b.end()); }

    // A program file holding count icons.
    static std::string ProgramWithIcons(int count)
    {
        std::vector<iconbytes::Resource> res;
        for (int i = 1; i <= count; ++i) {
            res.push_back({3, static_cast<unsigned>(i), iconbytes::IconImage(32, i % 2 ? 4 : 8)});
            res.push_back({14, static_cast<unsigned>(i), iconbytes::GroupIcon({{32, static_cast<std::uint16_t>(i)}})});
        }
        return Str(iconbytes::PeFile(res));
    }

    // What the object's cvSave writes.
    template <class Saved, class... Args> std::string Record(const Saved& object, Args... args)
    {
        const HFILE file = _lcreat("C:\\RECORD.BIN", 0);
        EXPECT_NE(file, HFILE_ERROR);
        EXPECT_EQ(const_cast<Saved&>(object).cvSave(file, args...), 0);
        _lclose(file);
        return drives.readFile("RECORD.BIN");
    }

    DialogDriver driver;
};

// The five default formats and an empty main folder for the life of a test.
class DefaultDesktop {
public:
    DefaultDesktop()
    {
        PdResetDesktopState();
        EXPECT_EQ(cvGlobal::cvSetToDefault(), 0);
    }
    ~DefaultDesktop() { PdResetDesktopState(); }
    DefaultDesktop(const DefaultDesktop&) = delete;
    DefaultDesktop& operator=(const DefaultDesktop&) = delete;
};

// Stored text bytes: maximum, stored length with the terminator, bytes.
inline std::string StoredText(const std::string& s, int max = 0)
{
    std::string out;
    auto i16 = [&](int v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    i16(max);
    i16(s.empty() ? 0 : static_cast<int>(s.size()) + 1);
    if (!s.empty())
        out += s + '\0';
    return out;
}
