// A small desktop world for tests of the global state and the document
// services: temporary drives, a desktop string file in which the text of
// every id is the id itself (so a message box shows which ids it was given),
// and the message boxes caught instead of shown.
#pragma once

#include "core/dtstring.h"
#include "platform/win/user.h"
#include "tests/support/temp_drives.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CaughtBox {
    std::string caption, text;
    UINT style = 0;
};

class DeskWorld {
public:
    // ids 0 to highestId are numbered texts unless overridden.
    explicit DeskWorld(int highestId = 3700, const std::map<int, std::string>& overrides = {})
    {
        drives.writeFile("DESK/CVDSKTOP.CTX", StringFile(highestId, overrides));
        cvStrings::PdResetStrings();
        cvStrings().cvInitStrings("C:\\DESK\\CVDSKTOP.CTX", nullptr);
        previous = PdSetMessageBoxHandler([this](HWND, const char* text, const char* caption, UINT style) {
            boxes.push_back({caption, text, style});
            return answer;
        });
    }
    ~DeskWorld()
    {
        PdSetMessageBoxHandler(previous);
        cvStrings::PdResetStrings();
    }
    DeskWorld(const DeskWorld&) = delete;
    DeskWorld& operator=(const DeskWorld&) = delete;

    TempDrives drives;
    std::vector<CaughtBox> boxes;
    int answer = IDOK;

    // Registers a DMS string file holding the given texts.
    void RegisterDmsStrings(const std::map<int, std::string>& texts)
    {
        drives.writeFile("DESK/CORVANE.CTX", StringFile(texts.rbegin()->first, texts));
        cvStrings().cvInitStrings(nullptr, "C:\\DESK\\CORVANE.CTX");
    }

    // A string file of ids 0 to highestId, each text its id unless overridden.
    static std::string StringFile(int highestId, const std::map<int, std::string>& overrides)
    {
        std::string file(4 * (highestId + 1), '\0');
        for (int id = 0; id <= highestId; ++id) {
            const auto found = overrides.find(id);
            const std::string text = found != overrides.end() ? found->second : std::to_string(id);
            PutU32(file, 4 * id, static_cast<std::uint32_t>(file.size()));
            file += static_cast<char>(text.size() & 0xFF);
            file += static_cast<char>(text.size() >> 8);
            file += text;
        }
        return file;
    }

private:
    static void PutU32(std::string& s, std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    PdMessageBoxHandler previous;
};
