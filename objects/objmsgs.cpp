/*
 * Object pointers travel through SendMessage as integers, with one shared pair of casts for both
 * directions. Each sender has a matching reader, and the two must name the same type because
 * nothing checks it at run time. SendMessage returns only after the receiver has handled the
 * message, which is what lets a sender lend a pointer for just the call.
 */
#include "objects/objmsgs.h"

#include "core/dtmsgs.h"
#include "platform/win/user.h"

namespace {

// T may be const, as for the search scope; the integer loses that, so the reader has to name const
// again.
template <class T>
LPARAM AsLParam(T* pointer)
{
    return reinterpret_cast<LPARAM>(pointer);
}

template <class T>
T* FromLParam(LPARAM lParam)
{
    return reinterpret_cast<T*>(lParam);
}

} // namespace

LRESULT SendAddWindowDtl(HWND window, BOOL show, cvCommonIcon* object)
{
    return SendMessage(window, DM_ADDWINDOWDTL, show ? 1 : 0, AsLParam(object));
}

cvCommonIcon* AddWindowDtlObject(LPARAM lParam) { return FromLParam<cvCommonIcon>(lParam); }

LRESULT SendCreateAFolder(HWND mainWindow, cvFolderIcon* folder)
{
    return SendMessage(mainWindow, DM_CREATEAFOLDER, 0, AsLParam(folder));
}

cvFolderIcon* CreateAFolderFolder(LPARAM lParam) { return FromLParam<cvFolderIcon>(lParam); }

LRESULT SendSetNewFolderPtr(HWND window, cvFolderIcon* folder)
{
    return SendMessage(window, DM_SETNEWFOLDERPTR, 0, AsLParam(folder));
}

cvFolderIcon* SetNewFolderPtrFolder(LPARAM lParam) { return FromLParam<cvFolderIcon>(lParam); }

LRESULT SendRemoteDeselect(HWND window, cvVisibleIcon* icon)
{
    return SendMessage(window, DM_REMOTEDESELECT, 0, AsLParam(icon));
}

cvVisibleIcon* RemoteDeselectIcon(LPARAM lParam) { return FromLParam<cvVisibleIcon>(lParam); }

LRESULT SendRunSearch(HWND window, BOOL profile, const cvServices::cvscope_t* scopeAfter)
{
    return SendMessage(window, profile ? CM_PROFILESEARCH : CM_FULLTEXTSEARCH, 1, AsLParam(scopeAfter));
}

const cvServices::cvscope_t* RunSearchScopeAfter(WPARAM wParam, LPARAM lParam)
{
    // wParam is tested before the cast, so a menu command's lParam is never taken for a pointer.
    return wParam == 1 ? FromLParam<const cvServices::cvscope_t>(lParam) : nullptr;
}
