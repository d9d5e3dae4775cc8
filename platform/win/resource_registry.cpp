/*
 * Keeps the program's resources in one process-wide list and finds them by type and name.
 * PdRegisterResources parses a whole compiled set and adds its entries only if all of it is well
 * formed. Lookups turn the caller's names into the same key form as the stored ones and search
 * from the newest entry back. The FindResource family hands out entries as handles and their bytes
 * as copies in global memory, while FindResourceData gives a direct view of the stored bytes. Both
 * views and handles last until PdClearResources.
 */
#include "platform/win/resource_registry.h"

#include "platform/win/globalmem.h"
#include "platform/win/le_bytes.h"
#include "platform/win/resource_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// Either the number or the text counts, as isNumber says. The other must keep its default value,
// because the comparison covers all three fields.
struct ResourceKey {
    bool isNumber = true;
    WORD number = 0;
    std::string text;  // upper-cased

    bool operator==(const ResourceKey&) const = default;
};

struct ResourceEntry {
    ResourceKey type;
    ResourceKey name;
    std::vector<std::uint8_t> data;
};

// Entries never move once registered, so an HRSRC can point at one.
std::vector<std::unique_ptr<ResourceEntry>>& Registry()
{
    static std::vector<std::unique_ptr<ResourceEntry>> entries;
    return entries;
}

std::string Upper(std::string s)
{
    // The unsigned char parameter keeps letters above 127 from reaching toupper as negative
    // values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// A name as the program passes it: a number, "#123", or a text.
std::optional<ResourceKey> KeyFromName(LPCSTR name)
{
    ResourceKey key;
    if (IS_INTRESOURCE(name)) {
        key.number = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
        return key;
    }
    std::string text = name;
    // "#123" is the number 123. "#12a" is no valid name rather than a text, while a lone "#" is a
    // text.
    if (text.size() > 1 && text[0] == '#') {
        unsigned long value = 0;
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i])))
                return std::nullopt;
            value = value * 10 + static_cast<unsigned long>(text[i] - '0');
            // Checked after each digit, so long input cannot overflow value: "#65536" stops at its
            // last digit.
            if (value > 0xFFFF)
                return std::nullopt;
        }
        key.number = static_cast<WORD>(value);
        return key;
    }
    if (text.empty())
        return std::nullopt;
    key.isNumber = false;
    key.text = Upper(text);
    return key;
}

// Reads a set from front to back, with at as the position of the next byte. A read past the end
// gives no value; Key may have moved at by then, so the caller has to give up after a failure.
class SetReader {
public:
    explicit SetReader(std::span<const std::uint8_t> b) : bytes(b) {}

    std::optional<ResourceKey> Key()
    {
        auto kind = pdwin::ReadU8(bytes, at);
        if (!kind)
            return std::nullopt;
        ++at;
        ResourceKey key;
        if (*kind == pdwin::kIdNumber) {
            auto n = pdwin::ReadU16(bytes, at);
            if (!n)
                return std::nullopt;
            at += 2;
            key.number = *n;
            return key;
        }
        if (*kind != pdwin::kIdText)
            return std::nullopt;
        auto length = pdwin::ReadU16(bytes, at);
        // An empty text is refused, as KeyFromName refuses one.
        if (!length || *length == 0)
            return std::nullopt;
        at += 2;
        auto text = pdwin::Slice(bytes, at, *length);
        if (!text)
            return std::nullopt;
        at += *length;
        key.isNumber = false;
        key.text = Upper(std::string(text->begin(), text->end()));
        // A name passed as a C string ends at its first zero byte, so such a key could never be
        // found.
        if (key.text.find('\0') != std::string::npos)
            return std::nullopt;
        return key;
    }

    std::optional<std::uint32_t> U32()
    {
        auto v = pdwin::ReadU32(bytes, at);
        if (v)
            at += 4;
        return v;
    }

    std::optional<std::span<const std::uint8_t>> Bytes(std::uint32_t length)
    {
        auto s = pdwin::Slice(bytes, at, length);
        if (s)
            at += length;
        return s;
    }

    bool AtEnd() const { return at == bytes.size(); }
    std::uint64_t at = 0;

private:
    std::span<const std::uint8_t> bytes;
};

std::optional<std::vector<std::unique_ptr<ResourceEntry>>> ParseSet(std::span<const std::uint8_t> bytes)
{
    // 10 bytes are the fixed head: 4 of magic, 2 of version and 4 of count. The size test also
    // keeps the subtraction in the count check below from wrapping.
    if (bytes.size() < 10 || std::memcmp(bytes.data(), pdwin::kMagic, 4) != 0)
        return std::nullopt;
    if (pdwin::ReadU16(bytes, 4) != pdwin::kVersion)
        return std::nullopt;
    SetReader r(bytes);
    r.at = 6;
    auto count = r.U32();
    // Each entry takes at least 3 + 3 + 4 bytes; a count beyond that is a lie.
    if (!count || *count > (bytes.size() - 10) / 10)
        return std::nullopt;
    std::vector<std::unique_ptr<ResourceEntry>> entries;
    entries.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto entry = std::make_unique<ResourceEntry>();
        auto type = r.Key();
        // Each part is read only if the one before it succeeded, so the single test of data covers
        // all four.
        auto name = type ? r.Key() : std::nullopt;
        auto size = name ? r.U32() : std::nullopt;
        auto data = size ? r.Bytes(*size) : std::nullopt;
        if (!data)
            return std::nullopt;
        entry->type = *type;
        entry->name = *name;
        entry->data.assign(data->begin(), data->end());
        entries.push_back(std::move(entry));
    }
    // Bytes left over after the last entry make the whole set invalid.
    if (!r.AtEnd())
        return std::nullopt;
    return entries;
}

const ResourceEntry* Find(LPCSTR name, LPCSTR type)
{
    if (!name || !type)
        return nullptr;
    auto nameKey = KeyFromName(name);
    auto typeKey = KeyFromName(type);
    if (!nameKey || !typeKey)
        return nullptr;
    const auto& entries = Registry();
    // Going backwards lets a set registered later replace entries of the same type and name from
    // an earlier one.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if ((*it)->type == *typeKey && (*it)->name == *nameKey)
            return it->get();
    return nullptr;
}

// Compares addresses without following the handle, so a value that is no entry's address gives
// null instead of a bad read.
const ResourceEntry* FromHandle(HRSRC resource)
{
    for (const auto& e : Registry())
        if (reinterpret_cast<HRSRC>(e.get()) == resource)
            return e.get();
    return nullptr;
}

} // namespace

BOOL PdRegisterResources(const void* data, std::size_t size)
{
    if (!data)
        return FALSE;
    // The entries hold copies of the bytes, so the caller's data is not needed after this returns.
    // Nothing reaches the registry if parsing fails.
    auto parsed = ParseSet({static_cast<const std::uint8_t*>(data), size});
    if (!parsed)
        return FALSE;
    auto& entries = Registry();
    for (auto& e : *parsed)
        entries.push_back(std::move(e));
    return TRUE;
}

void PdClearResources()
{
    // Destroys the entries, which ends every HRSRC and every span from FindResourceData. Blocks
    // from LoadResource are copies and stay valid.
    Registry().clear();
}

HRSRC FindResource(HINSTANCE, LPCSTR name, LPCSTR type)
{
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(Find(name, type)));
}

DWORD SizeofResource(HINSTANCE, HRSRC resource)
{
    const ResourceEntry* e = FromHandle(resource);
    return e ? static_cast<DWORD>(e->data.size()) : 0;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource)
{
    const ResourceEntry* e = FromHandle(resource);
    if (!e)
        return nullptr;
    // At least one byte is asked for, so that an empty resource still gives a block and null keeps
    // meaning failure.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(std::max<std::size_t>(e->data.size(), 1)));
    if (!mem)
        return nullptr;
    if (void* p = GlobalLock(mem)) {
        if (!e->data.empty())
            std::memcpy(p, e->data.data(), e->data.size());
        GlobalUnlock(mem);
        return mem;
    }
    GlobalFree(mem);
    return nullptr;
}

void* LockResource(HGLOBAL loaded)
{
    return loaded ? GlobalLock(loaded) : nullptr;
}

BOOL FreeResource(HGLOBAL loaded)
{
    if (!loaded)
        return FALSE;
    // GlobalFree returns null on success.
    return GlobalFree(loaded) == nullptr;
}

namespace pdwin {

// Gives a view into the registry without copying. It is empty both for a resource that is not
// found and for one without data.
std::span<const std::uint8_t> FindResourceData(LPCSTR name, LPCSTR type)
{
    const ResourceEntry* e = Find(name, type);
    if (!e)
        return {};
    return {e->data.data(), e->data.size()};
}

} // namespace pdwin
