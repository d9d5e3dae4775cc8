// Dialog templates come from resource sets, which may be damaged: parsing
// must stay in bounds, and a dialog made from any template that parses must
// be created and destroyed cleanly.
#include "offscreen_app.h"
#include "platform/win/dialogs.h"
#include "platform/win/dlgtemplate.h"
#include "platform/win/user.h"

#include <cstdlib>

namespace {

LRESULT QuietProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const auto parsed = pdwin::ParseDialogTemplate(data, size);
    if (!parsed)
        return 0;
    for (const auto& item : parsed->items)
        if (item.className.empty())
            std::abort();
    if (HWND dlg = CreateDialogIndirectParam(nullptr, data, size, nullptr, QuietProc, 0)) {
        for (const auto& item : parsed->items)
            if (HWND ctl = GetDlgItem(dlg, item.id)) {
                char text[64];
                GetWindowText(ctl, text, sizeof text);
            }
        DestroyWindow(dlg);
        RunDeferredDeletes();
        if (IsWindow(dlg))
            std::abort();
    }
    return 0;
}
