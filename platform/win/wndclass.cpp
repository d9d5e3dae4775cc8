/*
 * Keeps the table of window classes and serves the values stored with classes and windows.
 * Registration copies the caller's structure and names into an entry of its own, and window
 * records point to that entry, so a class cannot go while a window uses it. The word, long and
 * pointer accessors at the end share GetValue and SetValue: the sign of the offset chooses between
 * extra bytes and a named field, the template arguments choose width and owner.
 */
#include <QString>
#include <cstring>

#include "platform/win/wndrecord.h"

namespace pdwin {
namespace {

constexpr int maxExtraBytes = 4096;

// Entries are held by pointer so that their addresses stay the same when the vector grows; window
// records and callers of FindClass keep such addresses.
std::vector<std::unique_ptr<WindowClass>>& classes()
{
    static std::vector<std::unique_ptr<WindowClass>> all;
    return all;
}

ATOM nextAtom()
{
    // Windows, too, numbers its string atoms from 0xC000. The values fit in 16 bits, so an atom
    // can be passed in place of a name pointer.
    static ATOM atom = 0xC000;
    return atom++;
}

bool sameName(const std::string& a, LPCSTR b)
{
    return QString::fromLatin1(a.c_str()).compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0;
}

} // namespace

WindowClass* FindClass(LPCSTR name)
{
    if (!name)
        return nullptr;
    // A "pointer" that fits in 16 bits is an atom and must not be read as a string, so this test
    // comes before any comparison of names.
    if (IS_INTRESOURCE(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        for (auto& c : classes())
            if (c->atom == atom)
                return c.get();
        return nullptr;
    }
    for (auto& c : classes())
        if (sameName(c->name, name))
            return c.get();
    return nullptr;
}

static ATOM registerClass(const WNDCLASS& wc, PdWidgetFactory factory)
{
    // The order matters: the name's first character is read only once the name is known to be a
    // real pointer.
    if (!wc.lpfnWndProc || !wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName)
        return 0;
    // Negative sizes must be refused before the cast to size_t below, which would turn them into
    // huge ones.
    if (wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > maxExtraBytes || wc.cbWndExtra > maxExtraBytes)
        return 0;
    // A name can be registered once, whatever its case; the second attempt returns 0 and leaves
    // the first class as it is.
    if (FindClass(wc.lpszClassName))
        return 0;
    auto c = std::make_unique<WindowClass>();
    c->wc = wc;
    c->name = wc.lpszClassName;
    // A menu named by a string is copied to menuName and one named by a number stays in wc, so
    // just one of the two is set. The caller's string may go away after the call.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        c->menuName = wc.lpszMenuName;
        c->wc.lpszMenuName = nullptr;
    }
    c->wc.lpszClassName = nullptr;
    c->classExtra.assign(static_cast<std::size_t>(wc.cbClsExtra), 0);
    c->factory = std::move(factory);
    c->atom = nextAtom();
    // Read before the move, which leaves c empty.
    const ATOM atom = c->atom;
    classes().push_back(std::move(c));
    return atom;
}

} // namespace pdwin

using namespace pdwin;

ATOM RegisterClass(const WNDCLASS* wc)
{
    return wc ? registerClass(*wc, {}) : 0;
}

ATOM PdRegisterWidgetClass(const WNDCLASS& wc, PdWidgetFactory factory)
{
    // An empty factory is what RegisterClass passes for an ordinary class, so a widget class must
    // bring one.
    if (!factory)
        return 0;
    WNDCLASS global = wc;
    global.style |= CS_GLOBALCLASS;
    return registerClass(global, std::move(factory));
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    WindowClass* c = FindClass(className);
    if (!c)
        return FALSE;
    // Each window holds a pointer to its class, which erasing the entry would leave dangling.
    for (auto& [key, rec] : AllRecords())
        if (rec->cls == c)
            return FALSE;
    auto& all = classes();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->get() == c) {
            all.erase(it);
            return TRUE;
        }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, LPWNDCLASS wc)
{
    WindowClass* c = FindClass(className);
    if (!c || !wc)
        return FALSE;
    *wc = c->wc;
    // Both names point into the class entry, so they are valid only while the class stays
    // registered.
    wc->lpszClassName = c->name.c_str();
    if (!c->menuName.empty())
        wc->lpszMenuName = c->menuName.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int maxCount)
{
    WindowRecord* r = Record(hwnd);
    if (!r || !buf || maxCount <= 0)
        return 0;
    // maxCount includes the final zero: "Button" with a maxCount of 4 gives "But" and returns 3.
    const std::size_t n = std::min(r->cls->name.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buf, r->cls->name.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

namespace {

template <typename T>
bool readExtra(const std::vector<unsigned char>& bytes, int offset, T& out)
{
    // The whole value must fit: in four extra bytes a WORD can start at 0, 1 or 2, but not at 3.
    // The negative test comes first because the cast would hide the sign.
    if (offset < 0 || static_cast<std::size_t>(offset) + sizeof(T) > bytes.size())
        return false;
    // Put together byte by byte, lowest first, so that any offset works without regard to
    // alignment: the bytes 34 12 (hexadecimal) read as 0x1234.
    std::make_unsigned_t<T> v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<std::make_unsigned_t<T>>(bytes[static_cast<std::size_t>(offset) + i]) << (8 * i);
    out = static_cast<T>(v);
    return true;
}

template <typename T>
T writeExtra(std::vector<unsigned char>& bytes, int offset, T value)
{
    T old{};
    // Fetches the old value to return and checks the range in one go; out of range, nothing is
    // written and the result is 0.
    if (!readExtra(bytes, offset, old))
        return 0;
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[static_cast<std::size_t>(offset) + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    return old;
}

LONG_PTR classField(WindowClass& c, int offset)
{
    switch (offset) {
    case GCW_HBRBACKGROUND: return reinterpret_cast<LONG_PTR>(c.wc.hbrBackground);
    case GCW_HCURSOR: return reinterpret_cast<LONG_PTR>(c.wc.hCursor);
    case GCW_HICON: return reinterpret_cast<LONG_PTR>(c.wc.hIcon);
    case GCW_HMODULE: return reinterpret_cast<LONG_PTR>(c.wc.hInstance);
    case GCW_CBWNDEXTRA: return c.wc.cbWndExtra;
    case GCW_CBCLSEXTRA: return c.wc.cbClsExtra;
    case GCL_WNDPROC: return reinterpret_cast<LONG_PTR>(c.wc.lpfnWndProc);
    case GCW_STYLE: return static_cast<LONG_PTR>(c.wc.style);
    case GCL_MENUNAME:
        return c.menuName.empty() ? reinterpret_cast<LONG_PTR>(c.wc.lpszMenuName)
                                  : reinterpret_cast<LONG_PTR>(c.menuName.c_str());
    default: return 0;
    }
}

// Returns the previous value. The extra sizes, the module and the menu name can be read but not
// set: they give 0 and stay as they are.
LONG_PTR setClassField(WindowClass& c, int offset, LONG_PTR v)
{
    const LONG_PTR old = classField(c, offset);
    switch (offset) {
    case GCW_HBRBACKGROUND: c.wc.hbrBackground = reinterpret_cast<HBRUSH>(v); break;
    case GCW_HCURSOR: c.wc.hCursor = reinterpret_cast<HCURSOR>(v); break;
    case GCW_HICON: c.wc.hIcon = reinterpret_cast<HICON>(v); break;
    case GCW_STYLE: c.wc.style = static_cast<UINT>(v); break;
    case GCL_WNDPROC:
        // A null procedure is ignored, so the class keeps one to call; the old one is still
        // returned.
        if (v)
            c.wc.lpfnWndProc = reinterpret_cast<WNDPROC>(v);
        break;
    default: return 0;
    }
    return old;
}

LONG_PTR windowField(WindowRecord& r, int offset)
{
    switch (offset) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(r.proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(r.instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(r.isChild() ? r.parent : r.owner);
    case GWL_ID: return r.id;
    // Goes through LONG so that the top bit becomes the sign: a WS_POPUP style reads as negative
    // at any width of LONG_PTR.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(r.style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(r.exStyle);
    case GWL_USERDATA: return r.userData;
    default: return 0;
    }
}

LONG_PTR setWindowField(WindowRecord& r, int offset, LONG_PTR v)
{
    const LONG_PTR old = windowField(r, offset);
    switch (offset) {
    case GWL_WNDPROC:
        if (v)
            r.proc = reinterpret_cast<WNDPROC>(v);
        break;
    case GWL_HINSTANCE: r.instance = reinterpret_cast<HINSTANCE>(v); break;
    case GWL_ID: r.id = static_cast<int>(v); break;
    case GWL_STYLE: {
        // These bits mirror the window's state and kind, so a new style cannot change them:
        // setting 0 on a visible window leaves WS_VISIBLE on.
        const DWORD keep = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_CHILD | WS_POPUP;
        r.style = (r.style & keep) | (static_cast<DWORD>(v) & ~keep);
        break;
    }
    case GWL_EXSTYLE: r.exStyle = static_cast<DWORD>(v); break;
    case GWL_USERDATA: r.userData = v; break;
    case GWL_HWNDPARENT:
        // Only the owner can be set here; a child's parent stays, and the call returns it.
        if (!r.isChild())
            r.owner = reinterpret_cast<HWND>(v);
        break;
    default: return 0;
    }
    return old;
}

// Where a window's or its class's value lives: the extra bytes for an offset
// of 0 or more, a named field for a negative one. One reader and one writer
// serve every width.
enum class Owner { Window, Class };

// T matters only for the extra bytes; a named field comes back at full LONG_PTR width. An unknown
// window or an offset out of range reads as 0.
template <class T, Owner owner>
LONG_PTR GetValue(HWND hwnd, int offset)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return 0;
    if (offset >= 0) {
        T v = 0;
        return readExtra(owner == Owner::Class ? r->cls->classExtra : r->extra, offset, v) ? v : 0;
    }
    return owner == Owner::Class ? classField(*r->cls, offset) : windowField(*r, offset);
}

template <class T, Owner owner>
LONG_PTR SetValue(HWND hwnd, int offset, LONG_PTR value)
{
    WindowRecord* r = Record(hwnd);
    if (!r)
        return 0;
    if (offset >= 0)
        return writeExtra(owner == Owner::Class ? r->cls->classExtra : r->extra, offset, static_cast<T>(value));
    return owner == Owner::Class ? setClassField(*r->cls, offset, value) : setWindowField(*r, offset, value);
}

} // namespace

WORD GetClassWord(HWND hwnd, int offset) { return static_cast<WORD>(GetValue<WORD, Owner::Class>(hwnd, offset)); }
WORD SetClassWord(HWND hwnd, int offset, WORD value)
{
    return static_cast<WORD>(SetValue<WORD, Owner::Class>(hwnd, offset, value));
}
// The result is a LONG_PTR so that handles and procedures from the named fields arrive whole;
// values from extra bytes are still LONG-sized.
LONG_PTR GetClassLong(HWND hwnd, int offset) { return GetValue<LONG, Owner::Class>(hwnd, offset); }
LONG_PTR SetClassLong(HWND hwnd, int offset, LONG_PTR value) { return SetValue<LONG, Owner::Class>(hwnd, offset, value); }

WORD GetWindowWord(HWND hwnd, int offset) { return static_cast<WORD>(GetValue<WORD, Owner::Window>(hwnd, offset)); }
WORD SetWindowWord(HWND hwnd, int offset, WORD value)
{
    return static_cast<WORD>(SetValue<WORD, Owner::Window>(hwnd, offset, value));
}
LONG_PTR GetWindowLong(HWND hwnd, int offset) { return GetValue<LONG, Owner::Window>(hwnd, offset); }
LONG_PTR SetWindowLong(HWND hwnd, int offset, LONG_PTR value) { return SetValue<LONG, Owner::Window>(hwnd, offset, value); }
// A pointer kept in extra bytes needs this pair and sizeof(LONG_PTR) bytes of room at its offset;
// the Long pair stores only a LONG there.
LONG_PTR GetWindowLongPtr(HWND hwnd, int offset) { return GetValue<LONG_PTR, Owner::Window>(hwnd, offset); }
LONG_PTR SetWindowLongPtr(HWND hwnd, int offset, LONG_PTR value)
{
    return SetValue<LONG_PTR, Owner::Window>(hwnd, offset, value);
}
