// Menu templates come from resource sets, which may be damaged: a template
// either builds a whole menu whose every item can be read back, or none.
#include "offscreen_app.h"
#include "platform/win/resources.h"
#include "platform/win/user.h"

#include <cstdlib>
#include <cstring>

namespace {

int Walk(HMENU menu, int depth)
{
    const int count = GetMenuItemCount(menu);
    if (count < 0 || depth > 17)
        std::abort();
    int items = count;
    for (int pos = 0; pos < count; ++pos) {
        char text[80];
        const int length = GetMenuString(menu, pos, text, sizeof text, MF_BYPOSITION);
        if (length < 0 || length >= static_cast<int>(sizeof text) || std::strlen(text) != static_cast<std::size_t>(length))
            std::abort();
        (void)GetMenuState(menu, pos, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(menu, pos))
            items += Walk(sub, depth + 1);
        else
            (void)GetMenuItemID(menu, pos);
    }
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    HMENU menu = LoadMenuIndirect(data, size);
    if (!menu)
        return 0;
    // Every item of a template takes at least three bytes.
    if (Walk(menu, 0) > static_cast<int>(size) / 3)
        std::abort();
    if (!DestroyMenu(menu) || IsMenu(menu))
        std::abort();
    return 0;
}
