/*
 * Reads a file whole and takes one icon, or the number of icons, out of its bytes; the count or
 * error mark travels in the icon handle itself. The bytes are tried as an icon file first and then
 * as a program with icon resources. Bytes that both parsers refuse, like a file that cannot be
 * read, give PdNotAnIconFile(), while null means the icon itself was missing or could not be
 * decoded.
 */
#include "platform/win/shellapi.h"

#include "platform/win/exe_icons.h"
#include "platform/win/files.h"
#include "platform/win/iconfile.h"
#include "platform/win/metrics.h"

#include <vector>

namespace {

// Larger files are not read whole; no icon file or program of the system
// comes near this.
constexpr LONG kMaxIconSourceBytes = 64L * 1024 * 1024;

constexpr UINT kCountIcons = static_cast<UINT>(-1);

HICON CountAsHandle(std::size_t count)
{
    return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(count));
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(LPCSTR path)
{
    const HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR)
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    // Seeking to the end gives the size; without the seek back to the start the read would find
    // nothing.
    const LONG size = _llseek(file, 0, FILE_END);
    if (size != HFILE_ERROR && size <= kMaxIconSourceBytes && _llseek(file, 0, FILE_BEGIN) == 0) {
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
        // An empty file gives an empty buffer; a short read gives no bytes at all.
        if (size == 0 || _lread(file, buffer.data(), static_cast<UINT>(size)) == static_cast<UINT>(size))
            bytes = std::move(buffer);
    }
    _lclose(file);
    return bytes;
}

} // namespace

HICON PdExtractIconFromBytes(const void* data, std::size_t size, UINT index)
{
    // A null pointer makes an empty span, whatever size says.
    const pdwin::ByteSpan bytes(static_cast<const std::uint8_t*>(data), data ? size : 0);
    const int want = GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32;

    if (const auto dir = pdwin::ParseIconFile(bytes); dir && dir->kind == pdwin::IconKind::Icon) {
        // An icon file is one icon, however many images it holds.
        if (index == kCountIcons)
            return CountAsHandle(1);
        if (index != 0)
            return nullptr;
        const auto img = pdwin::DecodeBestIconFileImage(bytes, want, want);
        return img ? PdCreateIconFromDecoded(*img) : nullptr;
    }
    const auto res = pdwin::ReadExeIconResources(bytes);
    if (!res)
        return PdNotAnIconFile();
    if (index == kCountIcons)
        return CountAsHandle(res->groups.size());
    const auto img = pdwin::DecodeExeIcon(*res, index, want, want);
    return img ? PdCreateIconFromDecoded(*img) : nullptr;
}

HICON ExtractIcon(HINSTANCE, LPCSTR path, UINT index)
{
    if (!path)
        return PdNotAnIconFile();
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return PdNotAnIconFile();
    return PdExtractIconFromBytes(bytes->data(), bytes->size(), index);
}
