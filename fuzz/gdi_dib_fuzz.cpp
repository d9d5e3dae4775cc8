// The checked DIB entry points: a packed DIB (header, colour table, bits)
// made into a bitmap and drawn stretched.
#include "platform/win/gdi.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t infoSize = PdDibInfoSize(data, size, DIB_RGB_COLORS);
    if (infoSize == 0 || infoSize > size)
        return 0;
    HBITMAP bitmap = PdCreateDIBitmapChecked(nullptr, data, infoSize, data + infoSize, size - infoSize, DIB_RGB_COLORS);
    if (bitmap) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP target = CreateBitmap(16, 16, 1, 24, nullptr);
        HBITMAP old = SelectObject(dc, target);
        PdStretchDIBitsChecked(dc, 0, 0, 16, 16, 0, 0, 7, 5, data + infoSize, size - infoSize, data, infoSize,
                               DIB_RGB_COLORS, SRCCOPY);
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    return 0;
}
