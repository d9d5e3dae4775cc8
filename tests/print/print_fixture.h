// A desk for printing: temporary drives, the desktop's string file, SCC.INI
// naming the built viewer library's directory (drive V:), a print folder of
// its own, a parent window, and the message boxes caught.
#pragma once

#include "tests/support/temp_drives.h"

#include "core/dtstring.h"
#include "dialogs/dtprint.h"
#include "platform/win/dosruntime.h"
#include "platform/win/library.h"
#include "platform/win/module.h"
#include "platform/win/msgbox.h"
#include "platform/win/profile.h"
#include "platform/win/user.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// One message box as the handler saw it. The owner window and the flags are not kept.
struct CaughtBox {
    std::string caption, text;
};

// Much of what a print uses is shared by the process: the drive map, strings, printer choice,
// message box handler. SetUp puts these into a known state and TearDown undoes most of it, so that
// tests do not depend on their order.
class PrintDesk : public testing::Test {
protected:
    void SetUp() override
    {
        char windows[144];
        // Called for its side effect: it makes the Windows directory, without which SetLoadDir
        // below could not write SCC.INI.
        ASSERT_GT(GetWindowsDirectory(windows, sizeof windows), 0u);
        // Drives count from A as 1, so 22 is V:.
        ASSERT_TRUE(PdMapDrive(22, PD_BIN_DIR));
        SetLoadDir("V:\\");
        std::ifstream ctx(PD_BIN_DIR "/CVDSKTOP.CTX", std::ios::binary);
        std::stringstream bytes;
        bytes << ctx.rdbuf();
        drives.writeFile("DESK/CVDSKTOP.CTX", bytes.str());
        // Strings loaded by an earlier test are dropped first, so the ones used come from the copy
        // just written to drive C:.
        cvStrings::PdResetStrings();
        ASSERT_EQ(cvStrings().cvInitStrings("C:\\DESK\\CVDSKTOP.CTX", nullptr), 0);
        prints = drives.hostPath("PRINTS");
        setenv("PAPERDESK_PRINT_DIR", prints.c_str(), 1);
        // The handler answers IDOK at once, so no test waits for a user. It captures this, so
        // TearDown must put the previous handler back before the fixture goes.
        previous = PdSetMessageBoxHandler([this](HWND, const char* text, const char* caption, UINT) {
            boxes.push_back({caption, text});
            return IDOK;
        });
        parent = CreateWindow("STATIC", "Desk", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        DesktopPrint::cvSetPrinter(cvText());
        DesktopPrint::cvReportUnprinted(nullptr);
        // Boxes caught during the setup, such as from the report just above, must not count in the
        // test.
        boxes.clear();
    }
    void TearDown() override
    {
        // The window goes while the handler is still in place, so a box raised now is caught too.
        DestroyWindow(parent);
        PdSetMessageBoxHandler(previous);
        cvStrings::PdResetStrings();
        DesktopPrint::cvSetPrinter(cvText());
        PdMapDrive(22, nullptr);
    }

    void SetLoadDir(const char* dir) { WritePrivateProfileString("SCCVIEWER59", "LoadDir", dir, "SCC.INI"); }
    // The PDF files of the print folder, by name.
    QStringList Printed() const
    {
        return QDir(QString::fromStdString(prints)).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    std::string PrintedPath(const QString& name) const { return prints + "/" + name.toStdString(); }

    TempDrives drives;
    std::string prints;
    HWND parent = nullptr;
    std::vector<CaughtBox> boxes;
    PdMessageBoxHandler previous;
};
