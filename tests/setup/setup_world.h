// The installer's world in tests: temporary drives with an installation
// source in C:\SRC (the installer "started" from there), a string file in
// which every text is its own id, and message boxes caught and answered.
#pragma once

#include "core/dtstring.h"
#include "platform/win/module.h"
#include "platform/win/user.h"
#include "setup/initdesk.h"
#include "setup/setupvars.h"
#include "tests/core_global/desk_world.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SetupWorld {
public:
    // The source's files and the bytes cv.lbl counts for them.
    static constexpr const char* programFiles[] = {"CVDSKTOP.EXE", "CVDSKTOP.CTX", "CVDSKTOP.HLP", "corvane.ctx",
                                                   "SC59VW.DLL"};

    explicit SetupWorld(const std::string& sourceDir = "SRC")
    {
        cvResetSetupState();
        cvSetupPause = 1;
        drives.writeFile(sourceDir + "/initdesk.ctx", DeskWorld::StringFile(400, {}));
        PdSetModuleFileName(drives.hostPath("SRC/initdesk").c_str());
        previous = PdSetMessageBoxHandler([this](HWND, const char* text, const char* caption, UINT style) {
            boxes.push_back({caption, text, style});
            return answers.empty() ? IDOK : Next();
        });
    }
    ~SetupWorld()
    {
        PdSetMessageBoxHandler(previous);
        PdSetModuleFileName(nullptr);
        cvStrings::PdResetStrings();
        cvResetSetupState();
        cvSetupPause = 2000;
    }
    SetupWorld(const SetupWorld&) = delete;
    SetupWorld& operator=(const SetupWorld&) = delete;

    // A source in C:\SRC: the program files (one of them big enough to take
    // many blocks), an INI file, two icons, the data, and cv.lbl.
    void Source(long bigBytes = 20000)
    {
        long total = 0;
        for (const char* name : programFiles) {
            const std::string content = std::string(name) == "CVDSKTOP.EXE" ? Bytes(bigBytes) : std::string(name);
            drives.writeFile(std::string("SRC/") + name, content);
            total += static_cast<long>(content.size());
        }
        drives.writeFile("SRC/OTHER.INI", "[x]\n");
        total += 4;
        drives.writeFile("SRC/README.TXT", "not copied");
        for (const char* icon : {"cvicons/letter.ico", "cvicons/report.bmp", "data/DESKDATA.TXT"}) {
            drives.writeFile(std::string("SRC/") + icon, icon);
            total += static_cast<long>(std::string(icon).size());
        }
        drives.writeFile("SRC/cv.lbl", "[Size]\ntotalprogs=" + std::to_string(total) + "\n");
    }

    static std::string Bytes(long n)
    {
        std::string s(static_cast<std::size_t>(n), '\0');
        for (long i = 0; i < n; ++i)
            s[static_cast<std::size_t>(i)] = static_cast<char>('a' + i % 23);
        return s;
    }

    // The texts of the boxes shown so far.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const CaughtBox& b : boxes)
            out.push_back(b.text);
        return out;
    }

    TempDrives drives;
    std::vector<CaughtBox> boxes;
    // The buttons the next boxes are answered with (then IDOK).
    std::vector<int> answers;

private:
    int Next()
    {
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }

    PdMessageBoxHandler previous;
};
