/*
 * Checks the fetching of texts by number from two string files, and the message boxes built on
 * them. StringFile makes such a file: an index of four-byte offsets, then at each offset a
 * two-byte length and the text. The registered files and the one current text are shared by all
 * string objects, so the fixture resets them around each test, and a fetched pointer is good only
 * until the next fetch, a release or the end of any string object. A replaced message box handler
 * records each box and returns the answer the test has set.
 */
#include "core/dtstring.h"

#include "platform/win/globalmem.h"
#include "platform/win/msgbox.h"
#include "tests/support/temp_drives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Low byte first: 1000 in four bytes is E8 03 00 00.
std::string LittleEndian(unsigned long v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// A string file with the given texts; ids in between get index entries
// beyond the file's end.
std::string StringFile(const std::map<int, std::string>& texts)
{
    // The map is sorted, so its last key is the highest id, and the index needs one entry more
    // than that.
    const int entries = texts.empty() ? 0 : texts.rbegin()->first + 1;
    std::string index, body;
    for (int id = 0; id < entries; ++id) {
        auto t = texts.find(id);
        if (t == texts.end()) {
            index += LittleEndian(0xFFFFFFFF, 4);
            continue;
        }
        // Offsets count from the start of the file, so the index size is added. With texts zero at
        // id 0 and an empty one at id 2 the index takes 12 bytes; id 0 lies at 12 and id 2 at 12 +
        // 2 + 4 = 18.
        index += LittleEndian(4UL * static_cast<unsigned long>(entries) + body.size(), 4);
        body += LittleEndian(t->second.size(), 2) + t->second;
    }
    return index + body;
}

// Copies of what the handler was given, as the pointers need not outlive the call.
struct Box {
    std::string text;
    std::string caption;
    UINT style;
};

// Registers nothing at first, records every message box and answers it.
class Strings : public ::testing::Test {
protected:
    void SetUp() override
    {
        cvStrings::PdResetStrings();
        previous_ = PdSetMessageBoxHandler([this](HWND owner, const char* text, const char* caption, UINT style) {
            EXPECT_EQ(owner, nullptr);
            boxes.push_back({text, caption, style});
            return answer;
        });
    }
    void TearDown() override
    {
        cvStrings::PdResetStrings();
        // The recording handler holds this and must not stay installed after the test.
        PdSetMessageBoxHandler(previous_);
    }

    // Can be called again in one test: the files are overwritten and registered anew. Without a
    // dms text that file is registered but has no bytes. The registration outlasts the temporary
    // object that makes it.
    void Register(const std::string& desk, const std::string& dms = {})
    {
        drives.writeFile("DESK.CTX", desk);
        drives.writeFile("DMS.CTX", dms);
        ASSERT_EQ(cvStrings().cvInitStrings("C:\\DESK.CTX", "C:\\DMS.CTX"), 0);
    }

    static std::optional<std::string> Get(int id)
    {
        cvStrings s;
        const char* t = s.cvGetString(id);
        // The text is copied before s is destroyed, since its destructor frees it. Null becomes
        // nullopt and stays distinct from an empty text.
        return t ? std::optional<std::string>(t) : std::nullopt;
    }

    TempDrives drives;
    std::vector<Box> boxes;
    int answer = IDOK;

private:
    PdMessageBoxHandler previous_;
};

// Sees the one current text's handle.
struct CurrentText : cvStrings {
    // The handle is a protected static member, so a derived type is needed to read it.
    static HGLOBAL handle() { return currenttext; }
};

TEST_F(Strings, LooksUpTextsById)
{
    Register(StringFile({{0, "zero"}, {2, ""}, {5, "line one\nline two"}}), StringFile({{1, "SM"}}));
    EXPECT_EQ(Get(0), "zero");
    EXPECT_EQ(Get(2), "") << "a zero-length text is empty, not null";
    EXPECT_EQ(Get(5), "line one\nline two");
    // Ids 1, 3 and 4 have index entries that point beyond the file. Id 6 is the first past the
    // index of six entries; its entry would lie at byte 24, where the texts begin.
    for (int none : {1, 3, 4, 6, 8191, 8192, -1, 65535})
        EXPECT_EQ(Get(none), std::nullopt) << none;
    cvStrings s;
    EXPECT_STREQ(s.cvGetCorvaneString(1), "SM");
    EXPECT_EQ(s.cvGetCorvaneString(0), nullptr);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Strings, UnregisteredSourceGivesNullWithoutABox)
{
    cvStrings s;
    EXPECT_EQ(s.cvGetString(0), nullptr);
    EXPECT_EQ(s.cvGetCorvaneString(0), nullptr);
    drives.writeFile("DESK.CTX", StringFile({{0, "desk"}}));
    // The box count at the end shows that a source never registered is a quiet null, unlike a
    // registered file that cannot be opened.
    ASSERT_EQ(s.cvInitStrings("C:\\DESK.CTX", nullptr), 0);
    EXPECT_STREQ(s.cvGetString(0), "desk");
    EXPECT_EQ(s.cvGetCorvaneString(0), nullptr) << "a null name leaves that source unregistered";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Strings, OnlyOneCurrentTextAcrossBothFiles)
{
    Register(StringFile({{1, "desk one"}, {2, "desk two"}}), StringFile({{1, "dms one"}}));
    cvStrings s;
    ASSERT_NE(s.cvGetString(1), nullptr);
    HGLOBAL first = CurrentText::handle();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(GlobalSize(first), 0u);

    ASSERT_STREQ(s.cvGetCorvaneString(1), "dms one");
    HGLOBAL second = CurrentText::handle();
    EXPECT_NE(second, first);
    // GlobalSize gives 0 for a handle that is no longer valid, which shows that the memory was
    // freed and not merely forgotten.
    EXPECT_EQ(GlobalSize(first), 0u) << "the first text is freed by the second fetch";

    {
        // This object fetches nothing itself; its destructor alone frees the text that s fetched.
        cvMessage other;
    }
    EXPECT_EQ(CurrentText::handle(), nullptr) << "destroying any string object releases the text";
    EXPECT_EQ(GlobalSize(second), 0u);

    ASSERT_NE(s.cvGetString(2), nullptr);
    s.cvReleaseString();
    EXPECT_EQ(CurrentText::handle(), nullptr);
}

TEST_F(Strings, HostileFilesGiveNull)
{
    const std::string good = StringFile({{0, "ok"}});
    struct Case {
        const char* what;
        std::string bytes;
        int id;
    };
    // In the case with the offset at the last byte the file has five bytes and the offset is 4, so
    // half of the length field is missing. Id 1 of the good file would take its offset from 02 00
    // and the letters ok, which is far beyond the end.
    const Case cases[] = {
        {"empty file", ""s, 0},
        {"index cut short", "\x08\0\0"s, 0},
        {"offset beyond the end", LittleEndian(1000, 4), 0},
        {"offset at the last byte", LittleEndian(4, 4) + "\x05"s, 0},
        {"length beyond the end", LittleEndian(4, 4) + "\xFF\xFF"s + "abc"s, 0},
        {"negative-looking offset", LittleEndian(0x80000000UL, 4), 0},
        {"id past the index", good, 1},
        {"id far past the index", good, 8000},
    };
    for (const Case& c : cases) {
        Register(c.bytes);
        EXPECT_EQ(Get(c.id), std::nullopt) << c.what;
        EXPECT_EQ(CurrentText::handle(), nullptr) << c.what;
    }
    EXPECT_TRUE(boxes.empty());
    // Two texts sharing bytes, and a text that ends exactly at the end of the file, are fine.
    Register(LittleEndian(8, 4) + LittleEndian(8, 4) + "\x03\0abc"s);
    // Both entries hold offset 8, just after the index. Two length bytes and three letters end at
    // 13, the exact file size, so a bounds check one too strict would fail here.
    EXPECT_EQ(Get(0), "abc");
    EXPECT_EQ(Get(1), "abc");
}

TEST_F(Strings, UnopenableFileShowsTheOpenErrorBox)
{
    Register(StringFile({{0, "there"}}));
    // Removed after registration, so the failure comes from the fetch: the file is opened when a
    // text is asked for. Error 2 is the system's code for a file not found.
    std::remove(drives.hostPath("DESK.CTX").c_str());
    EXPECT_EQ(Get(0), std::nullopt);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "String Error");
    EXPECT_EQ(boxes[0].text, "Error 2 opening text file\nC:\\DESK.CTX");
    EXPECT_EQ(boxes[0].style, MB_ICONSTOP);
}

TEST_F(Strings, BadNameLeavesTheSourceAsItWas)
{
    Register(StringFile({{0, "first"}}));
    cvStrings s;
    // The failed call reports at once, with a box and -1, and the file registered before stays in
    // use. The error number is left open; only the text around it is checked.
    EXPECT_EQ(s.cvInitStrings("Q:\\NO\\DRIVE.CTX", nullptr), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "String Error");
    EXPECT_EQ(boxes[0].text.rfind("Error ", 0), 0u);
    EXPECT_NE(boxes[0].text.find("opening text file\nQ:\\NO\\DRIVE.CTX"), std::string::npos);
    EXPECT_STREQ(s.cvGetString(0), "first");
}

TEST_F(Strings, MessageBoxesByIdFollowTheLineBreakRule)
{
    Register(StringFile({{10, "Caption"}, {11, "Cannot save\nthe desktop.\n\nTry again."}, {12, ""}}));
    cvMessage m;
    answer = IDYES;
    EXPECT_EQ(m.cvShowMessage(10, 11, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL), IDYES);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Caption");
    EXPECT_EQ(boxes[0].text, "Cannot save the desktop.\n\nTry again.");
    EXPECT_EQ(boxes[0].style, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
    // Showing a box by ids leaves no current text behind.
    EXPECT_EQ(CurrentText::handle(), nullptr);

    EXPECT_EQ(m.cvShowMessage(99, 11, MB_OK), IDYES);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "") << "a missing caption counts as empty";

    // Id 12 is an empty text and 99 a missing one. Both give IDCANCEL without asking the handler,
    // whose answer would have been IDYES.
    for (int emptyText : {12, 99}) {
        EXPECT_EQ(m.cvShowMessage(10, emptyText, MB_OK), IDCANCEL);
        EXPECT_EQ(boxes.size(), 2u) << "no box for an empty text";
    }
    EXPECT_EQ(m.cvShowMessage("Direct", nullptr, MB_OK), IDCANCEL);
    EXPECT_EQ(m.cvShowMessage("Direct", "a\nb", MB_OK), IDYES);
    EXPECT_EQ(boxes.back().text, "a b");
}

TEST(MessageLayout, SingleBreaksBecomeBlanksParagraphsStay)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Breaks are taken in pairs from the left: a pair stays, a single one left over becomes a
    // blank. Three therefore give a pair and a blank, four give two pairs.
    const Case cases[] = {
        {"A\nB", "A B"},     {"A\n\nB", "A\n\nB"}, {"A\n\n\nB", "A\n\n B"}, {"A\n\n\n\nB", "A\n\n\n\nB"},
        {"\nA\n", " A "},    {"plain", "plain"},   {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cvLayoutMessageText(c.in), c.out) << c.in;
    EXPECT_EQ(cvLayoutMessageText(nullptr), "");
}

} // namespace
