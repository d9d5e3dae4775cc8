// Records as bytes for the kinds' tests: a builder for hand-made records of
// older file versions, and a scratch file on the temporary drive C: that an
// object is written to and read back from.
#pragma once

#include "platform/win/files.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class RecordBytes {
public:
    RecordBytes& i16(int v)
    {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
        return *this;
    }
    RecordBytes& i32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    // A stored text: maximum, stored length (terminator counted), bytes.
    RecordBytes& text(const std::string& s, int max = 0)
    {
        i16(max);
        if (s.empty())
            return i16(0);
        i16(static_cast<int>(s.size()) + 1);
        bytes += s;
        bytes += '\0';
        return *this;
    }
    RecordBytes& raw(const std::string& s)
    {
        bytes += s;
        return *this;
    }
    // The common part of an object with its kind's default look and no
    // alias binding, in the form of file version 100 or 110.
    RecordBytes& common(int version, int type, const std::string& caption, const std::string& image = "APPLICON")
    {
        text(image).i16(1);
        if (version >= 110)
            i16(0);  // icon number
        text(caption).i16(type).i16(0);
        if (version >= 110)
            i16(0);  // alias id
        return *this;
    }

    std::string bytes;
};

// A file on the temporary drive C:, open for reading and writing.
class ScratchFile {
public:
    explicit ScratchFile(const char* path = "C:\\RECORD.BIN") : file(_lcreat(path, 0)) { EXPECT_NE(file, HFILE_ERROR); }
    ~ScratchFile() { _lclose(file); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the content with bytes and goes back to the start.
    void Fill(const std::string& bytes)
    {
        _llseek(file, 0, FILE_BEGIN);
        _lwrite(file, bytes.data(), 0);
        if (!bytes.empty())
            _lwrite(file, bytes.data(), static_cast<UINT>(bytes.size()));
        _llseek(file, 0, FILE_BEGIN);
    }
    // Empties the file.
    void Clear() { Fill(""); }
    // The whole content; the position is left at the start.
    std::string Content()
    {
        const LONG size = _llseek(file, 0, FILE_END);
        std::string out(static_cast<std::size_t>(size), '\0');
        _llseek(file, 0, FILE_BEGIN);
        if (size > 0)
            _lread(file, out.data(), static_cast<UINT>(size));
        _llseek(file, 0, FILE_BEGIN);
        return out;
    }
    // The position within the file.
    LONG Position() { return _llseek(file, 0, FILE_CURRENT); }

    TempDrives drives;  // made first: the file lives on its drive C:
    HFILE file;
};
