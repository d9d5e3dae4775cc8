/*
 * Fetches numbered texts from two registered string files and shows message boxes built from them.
 * Registration only parses a file name into a static record; a fetch reopens the file from that
 * record, looks up the index entry and reads the text into a locked global block. The records and
 * the block's handle are shared by all cvStrings and cvMessage objects, so a fetch or a destructor
 * on one object can free a text obtained through another.
 */
#include "core/dtstring.h"

#include "platform/win/globalmem.h"
#include "platform/win/user.h"

#include <cstdio>
#include <cstring>
#include <new>

OFSTRUCT cvStrings::dtOpenBuff{};
OFSTRUCT cvStrings::cvOpenBuff{};
// Handle of the block with the current text, which stays locked because callers hold a pointer
// into it; null means there is none.
HGLOBAL cvStrings::currenttext = nullptr;

namespace {

// The failure boxes of the string files are the only texts here that cannot
// come from a string file.
constexpr const char* stringErrorCaption = "String Error";

void ShowOpenError(int errorCode, const char* name)
{
    char text[64 + sizeof(OFSTRUCT::szPathName)];
    std::snprintf(text, sizeof text, "Error %d opening text file\n%.*s", errorCode,
                  static_cast<int>(sizeof(OFSTRUCT::szPathName)), name != nullptr ? name : "");
    MessageBox(nullptr, text, stringErrorCaption, MB_ICONSTOP);
}

void ShowMemoryError()
{
    MessageBox(nullptr, "Memory allocation failure", stringErrorCaption, MB_ICONSTOP);
}

bool ReadExactly(HFILE file, void* buffer, UINT count)
{
    // A short read fails the comparison, and so does an error, which _lread reports as
    // HFILE_ERROR.
    return _lread(file, buffer, count) == count;
}

// Closes the string file however the look-up ends.
class StringFileHandle {
public:
    explicit StringFileHandle(HFILE h) : h_(h) {}
    ~StringFileHandle()
    {
        if (h_ != HFILE_ERROR)
            _lclose(h_);
    }
    // A copy would close the same file handle twice.
    StringFileHandle(const StringFileHandle&) = delete;
    StringFileHandle& operator=(const StringFileHandle&) = delete;
    HFILE get() const { return h_; }

private:
    HFILE h_;
};

} // namespace

cvStrings::~cvStrings()
{
    cvReleaseString();
}

int cvStrings::cvInitStrings(const char* deskFile, const char* dmsFile)
{
    int result = 0;
    // Both names are tried even when the first one fails, so one bad name does not keep the other
    // file from being registered.
    if (deskFile != nullptr && OpenStringFile(deskFile, dtOpenBuff) != 0)
        result = -1;
    if (dmsFile != nullptr && OpenStringFile(dmsFile, cvOpenBuff) != 0)
        result = -1;
    return result;
}

int cvStrings::OpenStringFile(const char* name, OFSTRUCT& source)
{
    // Parsed into a scratch record so that a failure leaves the source as it was.
    OFSTRUCT parsed{};
    if (OpenFile(name, &parsed, OF_PARSE) == HFILE_ERROR) {
        ShowOpenError(parsed.nErrCode, name);
        return -1;
    }
    source = parsed;
    return 0;
}

char* cvStrings::cvGetString(int id)
{
    return GetString(id, dtOpenBuff);
}

std::string cvStrings::cvGetStringCopy(int id)
{
    const char* text = cvGetString(id);
    // The copy has to come before the release, which frees the memory that text points to.
    std::string copy = text != nullptr ? text : "";
    cvReleaseString();
    return copy;
}

char* cvStrings::cvGetCorvaneString(int id)
{
    return GetString(id, cvOpenBuff);
}

void cvStrings::cvReleaseString()
{
    if (currenttext == nullptr)
        return;
    GlobalUnlock(currenttext);
    GlobalFree(currenttext);
    currenttext = nullptr;
}

void cvStrings::PdResetStrings()
{
    cvStrings().cvReleaseString();
    dtOpenBuff = OFSTRUCT{};
    cvOpenBuff = OFSTRUCT{};
}

char* cvStrings::GetString(int id, OFSTRUCT& source)
{
    // A zero cBytes marks a source that was not registered. This return comes before the release,
    // so the current text survives it; a bad id or a look-up that fails further down has already
    // freed it.
    if (source.cBytes == 0)
        return nullptr;
    cvReleaseString();
    if (id < 0 || id > highestUsableId)
        return nullptr;

    // The recorded path is copied out first: OpenFile rewrites the record.
    char path[sizeof source.szPathName + 1] = {};
    std::memcpy(path, source.szPathName, sizeof source.szPathName);
    StringFileHandle file(OpenFile(path, &source, OF_REOPEN | OF_SHARE_DENY_NONE));
    if (file.get() == HFILE_ERROR) {
        ShowOpenError(source.nErrCode, path);
        return nullptr;
    }
    // Every position is checked against the file's size, so that a damaged
    // or hostile file gives null rather than an over-read or a huge block.
    LONG size = _llseek(file.get(), 0, FILE_END);
    // Id 3 has its entry at byte 12, so the file must hold at least 16 bytes. The highest id,
    // 8191, gives 32764.
    LONG entry = 4 * static_cast<LONG>(id);
    unsigned char word[4];
    if (size == HFILE_ERROR || entry + 4 > size || _llseek(file.get(), entry, FILE_BEGIN) != entry ||
        !ReadExactly(file.get(), word, 4))
        return nullptr;
    DWORD offset = static_cast<DWORD>(word[0]) | (static_cast<DWORD>(word[1]) << 8) |
                   (static_cast<DWORD>(word[2]) << 16) | (static_cast<DWORD>(word[3]) << 24);
    // The offset is compared with the size before the subtraction, which is unsigned and would
    // wrap. In a file of 100 bytes, offset 98 still leaves room for the length word and 99 does
    // not.
    if (offset > static_cast<DWORD>(size) || static_cast<DWORD>(size) - offset < 2 ||
        _llseek(file.get(), static_cast<LONG>(offset), FILE_BEGIN) != static_cast<LONG>(offset) ||
        !ReadExactly(file.get(), word, 2))
        return nullptr;
    UINT length = static_cast<UINT>(word[0]) | (static_cast<UINT>(word[1]) << 8);
    if (length > static_cast<DWORD>(size) - offset - 2)
        return nullptr;

    // The extra zeroed byte terminates the text, which has no terminator in the file. A length of
    // 0 gives an empty string, not null.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 1);
    char* text = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (text == nullptr) {
        if (block != nullptr)
            GlobalFree(block);
        ShowMemoryError();
        return nullptr;
    }
    if (length > 0 && !ReadExactly(file.get(), text, length)) {
        GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }
    currenttext = block;
    return text;
}

int cvMessage::cvShowMessage(int captionId, int textId, unsigned style)
{
    // The caption is copied before the text is fetched: only one fetched
    // text exists at a time.
    std::string caption;
    std::string text;
    try {
        if (const char* c = cvGetString(captionId))
            caption = c;
        if (const char* t = cvGetString(textId))
            text = t;
    } catch (const std::bad_alloc&) {
        cvReleaseString();
        // To the caller, running out of memory looks like a cancelled box.
        return IDCANCEL;
    }
    cvReleaseString();
    return cvShowMessage(caption.c_str(), text.c_str(), style);
}

int cvMessage::cvShowMessage(const char* caption, const char* text, unsigned style)
{
    if (text == nullptr || *text == '\0')
        return IDCANCEL;
    try {
        std::string laidOut = cvLayoutMessageText(text);
        return MessageBox(nullptr, laidOut.c_str(), caption != nullptr ? caption : "", style);
    } catch (const std::bad_alloc&) {
        return IDCANCEL;
    }
}

std::string cvLayoutMessageText(const char* text)
{
    std::string out = text != nullptr ? text : "";
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != '\n')
            continue;
        // Writing / for a break, a/b becomes "a b", while a///b becomes "a// b": the first two are
        // passed over as a pair and the third is then single.
        if (i + 1 < out.size() && out[i + 1] == '\n')
            ++i; // a paragraph break stays, both of its breaks
        else
            out[i] = ' ';
    }
    return out;
}
