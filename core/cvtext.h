// cvText: the desktop's string class. An owned heap text with an optional
// maximum length (terminator included; 0 = unlimited).
//
// The stored length counts the terminator; an empty text holds no bytes at
// all (null pointer, stored length 0). Stored bytes end with a 0 byte when
// the caller's bytes do; a hidden 0 byte after them keeps every text safe to
// read as a string.
// A null text and a text of length 0 compare equal, and are less than any
// other text. Comparison is byte-wise and case-sensitive.
//
// Persistent form, the text field of every desktop file (little-endian):
//   16-bit maximum length, 16-bit stored length n, then n bytes (none when
//   n is 0).
#pragma once

#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <compare>
#include <memory>

class cvText : public virtual ValidObject {
public:
    // The longest text the persistent form can hold, terminator included.
    static constexpr int largestText = 0x7FFF;

    // maximum = max; then, when s is not null, StTextStr(s, max): with a
    // maximum, s is a fixed-width buffer of at least max bytes (such as a
    // criteria block) and max bytes are copied. For a plain string under a
    // maximum write cvText t(nullptr, max); t.StTextStr(s);
    cvText(const char* s = nullptr, int max = 0);
    // maximum = max, or the other's maximum when max is 0 and the other has
    // one; then the other's stored bytes, limited to that maximum.
    cvText(const cvText& other, int max);
    cvText(const cvText& other);
    cvText(cvText&& other) noexcept;
    // Reads the persistent form at the file's current position. A short read,
    // a negative length, a stored length above the maximum or a failed
    // allocation leaves the object invalid (test AmIValid).
    explicit cvText(HFILE fileHandle);
    ~cvText() override;

    // Takes over the other's maximum and bytes.
    cvText& operator=(const cvText& other);
    cvText& operator=(cvText&& other) noexcept;

    // Replaces the text. Null s: no change. count 0 copies the string with
    // its terminator; a non-zero count copies exactly count bytes of a
    // fixed-width buffer that holds at least count bytes. A copy that reaches
    // the maximum takes its first maximum - 1 bytes and a terminator. 0 on
    // success, 1 when memory runs out (old text kept).
    int StTextStr(const char* s, int count = 0);
    // Replaces the text with the other's, limited to this text's maximum.
    int StTextStr(const cvText& other);
    // Appends s (null: no change). The stored length grows by the string
    // length of s, limited to the maximum: when cut, as much of s as fits.
    // 0 on success, 1 when memory runs out (old text kept).
    int ApTextStr(const char* s);
    int ApTextStr(const cvText& other);

    // The stored bytes (null when empty); not a copy.
    char* GtTextPtr() { return text_.get(); }
    const char* GtTextPtr() const { return text_.get(); }
    // Stored length, terminator included; 0 when empty.
    int GtTextStrLen() const { return storedLen_; }
    // The maximum when one is set; otherwise minus the stored length.
    int GtMaxTextLen() const { return maxLen_ != 0 ? maxLen_ : -storedLen_; }
    // A new copy of the stored bytes for the caller to free with delete[];
    // null when empty or when memory runs out.
    char* GtCopyOfStr() const;

    // Writes the persistent form: 0, or -1 when a write is short.
    int cvSave(HFILE fileHandle) const;

    friend bool operator==(const cvText& a, const cvText& b);
    friend bool operator==(const cvText& a, const char* b);
    friend std::strong_ordering operator<=>(const cvText& a, const cvText& b);
    friend std::strong_ordering operator<=>(const cvText& a, const char* b);

private:
    // The largest stored length allowed: the maximum, or the persistent form's limit.
    int limit() const;
    // Replaces the bytes by count bytes of s, cut to the limit.
    int assign(const char* s, int count);

    std::unique_ptr<char[]> text_;
    std::int16_t maxLen_ = 0;
    std::int16_t storedLen_ = 0;
};
