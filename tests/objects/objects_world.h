// A small world for the object and folder tests: temporary drives, the five
// default looks installed as format objects, fresh folder counters and
// settings, a file to write records into and read them back from, and a
// window that records the program's private messages it is sent.
#pragma once

#include "core/cvdiskio.h"
#include "core/deskset.h"
#include "core/dtglob.h"
#include "core/globvars.h"
#include "core/resetstate.h"
#include "look/cvicoinf.h"
#include "objects/cvcomico.h"
#include "objects/cvfolder.h"
#include "platform/win/files.h"
#include "platform/win/user.h"
#include "tests/support/temp_drives.h"
#include "tests/support/plain_formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct SentMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A top-level window that keeps every message from WM_USER on.
class RecordingWindow {
public:
    RecordingWindow()
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc;
            wc.lpfnWndProc = &RecordingWindow::Procedure;
            wc.lpszClassName = "ObjectsTestRecorder";
            registered = RegisterClass(&wc) != 0;
        }
        hwnd = CreateWindow("ObjectsTestRecorder", "recorder", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
        Windows().push_back(this);
    }
    ~RecordingWindow()
    {
        std::erase(Windows(), this);
        DestroyWindow(hwnd);
    }
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    std::vector<SentMessage> Received(UINT msg) const
    {
        std::vector<SentMessage> out;
        for (const SentMessage& m : messages)
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }

    HWND hwnd = nullptr;
    std::vector<SentMessage> messages;

private:
    static std::vector<RecordingWindow*>& Windows()
    {
        static std::vector<RecordingWindow*> all;
        return all;
    }
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg >= WM_USER)
            for (RecordingWindow* w : Windows())
                if (w->hwnd == hwnd)
                    w->messages.push_back({msg, wParam, lParam});
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

class ObjectsWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdResetDesktopState();
        InstallPlainFormats();
    }
    void TearDown() override { PdResetDesktopState(); }

    // The default look of a kind.
    static cvIconInfo* DefaultLook(int kind) { return cvGlobal::GetGlobalFormat(kind)->GtFormatPtr(); }

    // A new look of its own with that cell size.
    static cvIconInfo* LookOfSize(int w, int h)
    {
        auto* look = new cvIconInfo;
        look->StIconBoxDim(POINT{w, h});
        return look;
    }

    // Writes with save into C:\REC.BIN and gives the bytes written.
    template <typename Save>
    std::string Written(Save save, int expectResult = 0)
    {
        HFILE file = _lcreat("C:\\REC.BIN", 0);
        EXPECT_NE(file, HFILE_ERROR);
        EXPECT_EQ(save(file), expectResult);
        _lclose(file);
        return drives.readFile("REC.BIN");
    }

    // Puts bytes into C:\IN.BIN and opens it for reading.
    HFILE OpenBytes(const std::string& bytes)
    {
        drives.writeFile("IN.BIN", bytes);
        HFILE file = _lopen("C:\\IN.BIN", OF_READ);
        EXPECT_NE(file, HFILE_ERROR);
        return file;
    }

    TempDrives drives;
};

// Little-endian record bytes made by hand, for old versions and damage.
class Bytes {
public:
    Bytes& Word(int v)
    {
        s_ += static_cast<char>(v & 0xFF);
        s_ += static_cast<char>((v >> 8) & 0xFF);
        return *this;
    }
    Bytes& Long(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s_ += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    // A stored cvText: maximum 0, length with the terminator, the bytes.
    Bytes& Text(const std::string& t)
    {
        Word(0);
        if (t.empty())
            return Word(0);
        Word(static_cast<int>(t.size() + 1));
        s_ += t;
        s_ += '\0';
        return *this;
    }
    Bytes& Raw(const std::string& raw)
    {
        s_ += raw;
        return *this;
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};
