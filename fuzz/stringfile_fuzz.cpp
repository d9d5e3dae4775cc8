// String files and text fields of desktop files are read from shared
// directories: every look-up and every read text must stay in bounds.
#include "core/cvtext.h"
#include "core/dtstring.h"
#include "platform/win/dosdrives.h"
#include "platform/win/files.h"
#include "platform/win/user.h"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace {

// A private drive C: for the run, and message boxes answered at once.
bool Setup()
{
    char pattern[] = "/tmp/pd-stringfuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir || !PdMapDrive(3, dir))
        std::abort();
    PdSetMessageBoxHandler([](HWND, const char*, const char*, UINT) { return IDOK; });
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static const bool ready = Setup();
    (void)ready;

    const HFILE out = _lcreat("C:\\FUZZ.CTX", 0);
    if (out == HFILE_ERROR)
        std::abort();
    _lwrite(out, reinterpret_cast<const char*>(data), static_cast<UINT>(size));
    _lclose(out);

    cvStrings::PdResetStrings();
    cvStrings strings;
    strings.cvInitStrings("C:\\FUZZ.CTX", "C:\\FUZZ.CTX");
    for (int id = 0; id < 40; ++id) {
        if (const char* text = strings.cvGetString(id))
            (void)std::string(text);
        if (const char* text = strings.cvGetCorvaneString(id))
            (void)std::string(text);
    }
    strings.cvReleaseString();

    const HFILE in = _lopen("C:\\FUZZ.CTX", OF_READ);
    if (in == HFILE_ERROR)
        std::abort();
    for (int i = 0; i < 64; ++i) {
        cvText text(in);
        if (!text.AmIValid())
            break;
        if (text.GtTextPtr())
            (void)std::string(text.GtTextPtr());
    }
    _lclose(in);
    return 0;
}
