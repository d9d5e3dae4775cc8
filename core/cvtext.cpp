#include "core/cvtext.h"

#include "platform/win/files.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

std::unique_ptr<char[]> allocateZeroed(int count)
{
    char* p = new (std::nothrow) char[static_cast<std::size_t>(count)]();
    return std::unique_ptr<char[]>(p);
}

// A null pointer or an empty string.
const char* orEmpty(const char* s)
{
    return s != nullptr ? s : "";
}

bool readWord(HFILE file, std::int16_t& value)
{
    unsigned char bytes[2];
    if (_lread(file, bytes, 2) != 2)
        return false;
    value = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool writeWord(HFILE file, std::int16_t value)
{
    const auto v = static_cast<std::uint16_t>(value);
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    return _lwrite(file, bytes, 2) == 2;
}

} // namespace

cvText::cvText(const char* s, int max) : maxLen_(static_cast<std::int16_t>(max))
{
    if (s != nullptr)
        StTextStr(s, max);
}

cvText::cvText(const cvText& other, int max) : ValidObject(), maxLen_(static_cast<std::int16_t>(max))
{
    if (max == 0 && other.GtMaxTextLen() > 0)
        maxLen_ = other.maxLen_;
    if (other.storedLen_ > 0 && assign(other.text_.get(), other.storedLen_) != 0)
        InvalidateObject();
}

cvText::cvText(const cvText& other) : cvText(other, 0) {}

cvText::cvText(cvText&& other) noexcept
    : ValidObject(other), text_(std::move(other.text_)), maxLen_(other.maxLen_), storedLen_(other.storedLen_)
{
    other.storedLen_ = 0;
}

cvText::cvText(HFILE fileHandle)
{
    std::int16_t max = 0;
    std::int16_t stored = 0;
    if (!readWord(fileHandle, max) || !readWord(fileHandle, stored) || max < 0 || stored < 0 ||
        (max > 0 && stored > max)) {
        InvalidateObject();
        return;
    }
    maxLen_ = max;
    if (stored == 0)
        return;
    // One byte more than stored, always 0, so that a field read from a
    // damaged file is still a terminated string.
    auto bytes = allocateZeroed(stored + 1);
    if (!bytes || _lread(fileHandle, bytes.get(), static_cast<UINT>(stored)) != static_cast<UINT>(stored)) {
        InvalidateObject();
        return;
    }
    text_ = std::move(bytes);
    storedLen_ = stored;
}

cvText::~cvText() = default;

cvText& cvText::operator=(const cvText& other)
{
    if (this == &other)
        return *this;
    if (other.storedLen_ == 0) {
        text_.reset();
        storedLen_ = 0;
        maxLen_ = other.maxLen_;
        return *this;
    }
    auto bytes = allocateZeroed(other.storedLen_ + 1);
    if (!bytes) {
        InvalidateObject();
        return *this;
    }
    std::memcpy(bytes.get(), other.text_.get(), static_cast<std::size_t>(other.storedLen_));
    text_ = std::move(bytes);
    storedLen_ = other.storedLen_;
    maxLen_ = other.maxLen_;
    return *this;
}

cvText& cvText::operator=(cvText&& other) noexcept
{
    if (this != &other) {
        text_ = std::move(other.text_);
        storedLen_ = std::exchange(other.storedLen_, 0);
        maxLen_ = other.maxLen_;
    }
    return *this;
}

int cvText::limit() const
{
    return maxLen_ > 0 ? maxLen_ : largestText;
}

int cvText::assign(const char* s, int count)
{
    // A copy that reaches the maximum ends with a terminator at its last byte.
    const bool cut = count >= limit();
    const int stored = cut ? limit() : count;
    // The hidden byte after the stored ones keeps even a fixed-width copy
    // whose bytes lack a terminator safe to read as a string; the stored
    // bytes themselves stay as given (blocks such as rights strings hold
    // zero and non-zero bytes anywhere).
    auto bytes = allocateZeroed(stored + 1);
    if (!bytes)
        return 1;
    std::memcpy(bytes.get(), s, static_cast<std::size_t>(cut ? stored - 1 : stored));
    text_ = std::move(bytes);
    storedLen_ = static_cast<std::int16_t>(stored);
    return 0;
}

int cvText::StTextStr(const char* s, int count)
{
    if (s == nullptr)
        return 0;
    if (count <= 0) {
        std::size_t len = std::strlen(s);
        count = len + 1 < static_cast<std::size_t>(largestText) ? static_cast<int>(len + 1) : largestText;
    }
    return assign(s, count);
}

int cvText::StTextStr(const cvText& other)
{
    if (this == &other)
        return 0;
    if (other.storedLen_ == 0) {
        text_.reset();
        storedLen_ = 0;
        return 0;
    }
    return assign(other.text_.get(), other.storedLen_);
}

int cvText::ApTextStr(const char* s)
{
    if (s == nullptr)
        return 0;
    if (storedLen_ == 0)
        return StTextStr(s, 0);
    const std::size_t add = std::strlen(s);
    const void* oldEnd = std::memchr(text_.get(), 0, static_cast<std::size_t>(storedLen_));
    std::size_t oldLen = oldEnd != nullptr ? static_cast<std::size_t>(static_cast<const char*>(oldEnd) - text_.get())
                                           : static_cast<std::size_t>(storedLen_);
    // Old bytes that lack a terminator still get room for one.
    const long base = oldEnd != nullptr ? storedLen_ : storedLen_ + 1L;
    const long wanted = base + static_cast<long>(add);
    const int stored = wanted < limit() ? static_cast<int>(wanted) : limit();
    auto bytes = allocateZeroed(stored + 1);
    if (!bytes)
        return 1;
    // The old text as a string, then as much of s as fits before the terminator.
    const std::size_t room = static_cast<std::size_t>(stored) - 1;
    if (oldLen > room)
        oldLen = room;
    std::memcpy(bytes.get(), text_.get(), oldLen);
    std::size_t take = add < room - oldLen ? add : room - oldLen;
    std::memcpy(bytes.get() + oldLen, s, take);
    text_ = std::move(bytes);
    storedLen_ = static_cast<std::int16_t>(stored);
    return 0;
}

int cvText::ApTextStr(const cvText& other)
{
    if (other.storedLen_ == 0)
        return 0;
    // A copy first: other may be this text itself.
    cvText copy(other, 0);
    return ApTextStr(copy.GtTextPtr());
}

char* cvText::GtCopyOfStr() const
{
    if (storedLen_ == 0)
        return nullptr;
    // With the hidden terminator, so that the copy is a string even when the
    // stored bytes end without one.
    char* copy = new (std::nothrow) char[static_cast<std::size_t>(storedLen_) + 1];
    if (copy != nullptr)
        std::memcpy(copy, text_.get(), static_cast<std::size_t>(storedLen_) + 1);
    return copy;
}

int cvText::cvSave(HFILE fileHandle) const
{
    if (!writeWord(fileHandle, maxLen_) || !writeWord(fileHandle, storedLen_))
        return -1;
    if (storedLen_ > 0 &&
        _lwrite(fileHandle, text_.get(), static_cast<UINT>(storedLen_)) != static_cast<UINT>(storedLen_))
        return -1;
    return 0;
}

namespace {

std::strong_ordering compareBytes(const char* a, const char* b)
{
    int c = std::strcmp(orEmpty(a), orEmpty(b));
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

} // namespace

bool operator==(const cvText& a, const cvText& b)
{
    return compareBytes(a.GtTextPtr(), b.GtTextPtr()) == 0;
}

bool operator==(const cvText& a, const char* b)
{
    return compareBytes(a.GtTextPtr(), b) == 0;
}

std::strong_ordering operator<=>(const cvText& a, const cvText& b)
{
    return compareBytes(a.GtTextPtr(), b.GtTextPtr());
}

std::strong_ordering operator<=>(const cvText& a, const char* b)
{
    return compareBytes(a.GtTextPtr(), b);
}
