// Accelerator tables and menus come from resource sets, which may be
// damaged: a table loads whole or not at all, and keys translated through it
// reach the window's menu commands without harm. The input is a 16-bit
// length, that many bytes of accelerator table, then a menu template.
#include "offscreen_app.h"
#include "platform/win/resource_format.h"
#include "platform/win/resources.h"
#include "platform/win/user.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int commands = 0;

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND || message == WM_SYSCOMMAND) {
        ++commands;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow()
{
    WNDCLASS wc;
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "PdAccelFuzz";
    if (!RegisterClass(&wc))
        std::abort();
    HWND hwnd = CreateWindow("PdAccelFuzz", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        std::abort();
    return hwnd;
}

// A resource set holding the table as accelerator resource 1.
std::vector<std::uint8_t> TableSet(const unsigned char* table, std::size_t size)
{
    std::vector<std::uint8_t> set = {'P', 'D', 'R', 'S', 1, 0, 1, 0, 0, 0, pdwin::kIdNumber, 9, 0,
                                     pdwin::kIdNumber, 1, 0};
    for (int i = 0; i < 4; ++i)
        set.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    set.insert(set.end(), table, table + size);
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static HWND hwnd = MakeWindow();
    if (size < 2)
        return 0;
    const std::size_t tableSize = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const unsigned char* table = data + 2;
    const unsigned char* menuBytes = table + tableSize;
    const std::size_t menuSize = size - 2 - tableSize;

    PdClearResources();
    const auto set = TableSet(table, tableSize);
    if (!PdRegisterResources(set.data(), set.size()))
        std::abort();
    HACCEL accel = LoadAccelerators(nullptr, MAKEINTRESOURCE(1));
    if (!accel)
        return 0;
    HMENU menu = LoadMenuIndirect(menuBytes, menuSize);
    SetMenu(hwnd, menu);

    commands = 0;
    int translated = 0;
    // Keys drawn from the table itself, so entries can match.
    for (std::size_t at = 0; at + 3 <= tableSize; at += 5) {
        const WPARAM key = table[at + 1] | table[at + 2] << 8;
        for (UINT message : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR}) {
            MSG msg{};
            msg.hwnd = hwnd;
            msg.message = message;
            msg.wParam = key;
            msg.lParam = message == WM_SYSKEYDOWN || message == WM_SYSCHAR ? LPARAM(1) << 29 : 0;
            translated += TranslateAccelerator(hwnd, accel, &msg);
        }
    }
    if (commands > translated)
        std::abort();
    SetMenu(hwnd, nullptr);
    if (menu)
        DestroyMenu(menu);
    if (!DestroyAcceleratorTable(accel))
        std::abort();
    return 0;
}
