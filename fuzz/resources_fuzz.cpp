// A resource set is the program's compiled resources; a damaged or foreign
// one must be refused whole, and every resource of one that is accepted must
// load (or be refused) the way the program loads it.
#include "offscreen_app.h"
#include "platform/win/resource_registry.h"
#include "platform/win/dialogs.h"
#include "platform/win/gdi.h"
#include "platform/win/resources.h"
#include "platform/win/user.h"

#include <cstdlib>
#include <cstring>

namespace {

LRESULT QuietProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

void LoadEvery(LPCSTR name)
{
    for (LPCSTR type : {RT_MENU, RT_DIALOG, RT_ACCELERATOR, RT_BITMAP, RT_RCDATA}) {
        HRSRC found = FindResource(nullptr, name, type);
        if (!found)
            continue;
        const DWORD size = SizeofResource(nullptr, found);
        HGLOBAL loaded = LoadResource(nullptr, found);
        if (!loaded)
            std::abort();
        if (size && !LockResource(loaded))
            std::abort();
        FreeResource(loaded);
    }
    if (HMENU menu = LoadMenu(nullptr, name))
        DestroyMenu(menu);
    if (HACCEL accel = LoadAccelerators(nullptr, name))
        DestroyAcceleratorTable(accel);
    if (HBITMAP bitmap = LoadBitmap(nullptr, name))
        DeleteObject(bitmap);
    if (HWND dlg = CreateDialogParam(nullptr, name, nullptr, QuietProc, 0)) {
        DestroyWindow(dlg);
        RunDeferredDeletes();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    PdClearResources();
    if (!PdRegisterResources(data, size)) {
        if (FindResource(nullptr, MAKEINTRESOURCE(1), RT_MENU))
            std::abort();  // a refused set left something behind
        return 0;
    }
    for (LPCSTR name : {MAKEINTRESOURCE(1), MAKEINTRESOURCE(2), static_cast<LPCSTR>("A"), static_cast<LPCSTR>("#3")})
        LoadEvery(name);
    return 0;
}
