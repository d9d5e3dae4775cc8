/*
 * Parses the token list of a resource script by recursive descent and encodes each resource as
 * bytes. Run calls Statement until the End token; a statement reads a name and a type word, then
 * hands over to Dialog, Menu, Accelerators or Picture, whose bytes are stored with the name and
 * source place. They all advance the one shared position through Next and decide on the current
 * token alone. The first fault throws ScriptError, so no partial list comes back. Defined names
 * were replaced by the lexer, which is why an expression treats a leftover identifier other than
 * NOT as an unknown name.
 */
#include "tools/rc/script_parser.h"

#include "platform/win/dialogs.h"
#include "platform/win/resource_format.h"

#include <algorithm>
#include <cctype>

namespace pdrc {

namespace {


// These are the Windows RT_ numbers. Cursor and icon use 12 and 14, the group types, and not 1 and
// 3, which stand for single images.
constexpr std::uint16_t kTypeCursor = 12;  // stored as the group form
constexpr std::uint16_t kTypeBitmap = 2;
constexpr std::uint16_t kTypeMenu = 4;
constexpr std::uint16_t kTypeDialog = 5;
constexpr std::uint16_t kTypeAccelerator = 9;
constexpr std::uint16_t kTypeIcon = 14;  // stored as the group form

// Keywords, resource names and built-in classes are compared in capitals, which makes their case
// in the script irrelevant.
std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Bits an expression sets and bits it clears with NOT.
struct StyleBits {
    std::uint32_t set = 0;
    std::uint32_t cleared = 0;
    // Clearing comes last, so a bit both set and cleared ends up off. With defaults 0x3, set 0x4
    // and cleared 0x1 the result is 0x7 & ~0x1 = 0x6.
    std::uint32_t Apply(std::uint32_t defaults) const { return (defaults | set) & ~cleared; }
};

// Good for a single run: Run moves the resources out, and pos is not set back.
class Parser {
public:
    Parser(const std::vector<Token>& t, const FileLoader& l) : tokens(t), loadFile(l) {}

    std::vector<Resource> Run()
    {
        while (Peek().kind != TokenKind::End)
            Statement();
        return std::move(resources);
    }

private:
    const Token& Peek(std::size_t ahead = 0) const
    {
        // Clamping to the last index lets callers look at the end of the input repeatedly. It
        // needs a list that ends in an End token, as ScriptLexer::Read leaves it; on an empty list
        // size() - 1 would wrap round.
        std::size_t i = std::min(pos + ahead, tokens.size() - 1);
        return tokens[i];
    }
    const Token& Next()
    {
        // The reference points into the token list, which does not change during the parse, so
        // callers may keep using it after further calls. The last token is returned but not
        // stepped over.
        const Token& t = Peek();
        if (pos < tokens.size() - 1)
            ++pos;
        return t;
    }
    [[noreturn]] void Fail(const std::string& what) const { throw ScriptError(Peek().where, what); }

    // word must be given in capitals, since only the token's text is raised. A quoted text does
    // not match, so "END" in quotes is not taken for the keyword.
    bool IsWord(const Token& t, const char* word) const
    {
        return t.kind == TokenKind::Ident && Upper(t.text) == word;
    }
    bool IsPunct(const Token& t, char c) const { return t.kind == TokenKind::Punct && t.text.size() == 1 && t.text[0] == c; }
    bool AcceptPunct(char c)
    {
        if (!IsPunct(Peek(), c))
            return false;
        Next();
        return true;
    }
    void ExpectPunct(char c)
    {
        if (!AcceptPunct(c))
            Fail(std::string("expected '") + c + "'");
    }
    void ExpectComma() { ExpectPunct(','); }
    void ExpectBegin()
    {
        if (IsWord(Peek(), "BEGIN") || IsPunct(Peek(), '{')) {
            Next();
            return;
        }
        Fail("expected BEGIN");
    }
    bool AcceptEnd()
    {
        if (IsWord(Peek(), "END") || IsPunct(Peek(), '}')) {
            Next();
            return true;
        }
        // Gives an unclosed block its own message, before the caller's loop tries to read the End
        // token as an item.
        if (Peek().kind == TokenKind::End)
            Fail("missing END");
        return false;
    }
    std::string ExpectString()
    {
        if (Peek().kind != TokenKind::String)
            Fail("expected a quoted text");
        return Next().text;
    }

    // ---- expressions: numbers and defined names joined by | + - & ~ NOT ( ) ----
    std::int64_t Primary(StyleBits* bits)
    {
        const Token& t = Peek();
        if (t.kind == TokenKind::Number)
            return Next().number;
        if (AcceptPunct('(')) {
            std::int64_t v = Expression(bits);
            ExpectPunct(')');
            return v;
        }
        // A sign binds to one operand, so -1 + 3 is 2. It passes nullptr, so a NOT inside brackets
        // behind a sign is a plain complement and leaves the cleared bits alone.
        if (AcceptPunct('-'))
            return -Primary(nullptr);
        if (AcceptPunct('~'))
            return ~Primary(nullptr);
        if (t.kind == TokenKind::Ident)
            Fail("unknown name " + t.text);
        Fail("expected a number");
    }
    // With bits, "NOT x" records x as cleared instead of giving a value.
    std::int64_t Term(StyleBits* bits)
    {
        // NOT covers a single operand: in NOT A | B only A is cleared. The 0 returned for it adds
        // nothing when joined with |.
        if (IsWord(Peek(), "NOT")) {
            Next();
            std::int64_t v = Primary(nullptr);
            if (!bits)
                return ~v;
            bits->cleared |= static_cast<std::uint32_t>(v);
            return 0;
        }
        return Primary(bits);
    }
    std::int64_t Expression(StyleBits* bits = nullptr)
    {
        // Operators apply strictly from left to right without precedence: 1 | 1 + 1 is (1 | 1) + 1
        // = 2, and brackets are needed for any other grouping. The first token that is no operator
        // ends the loop and is left for the caller.
        std::int64_t v = Term(bits);
        while (true) {
            if (AcceptPunct('|'))
                v |= Term(bits);
            else if (AcceptPunct('+'))
                v += Term(bits);
            else if (AcceptPunct('-'))
                v -= Term(bits);
            else if (AcceptPunct('&'))
                v &= Term(bits);
            else
                return v;
        }
    }
    StyleBits Style()
    {
        StyleBits bits;
        // Expression records the cleared bits through the pointer while it runs and returns the
        // bits to set, so WS_TABSTOP | NOT WS_BORDER leaves one bit in each field.
        bits.set = static_cast<std::uint32_t>(Expression(&bits));
        return bits;
    }
    std::uint16_t Word()
    {
        // Saved before the expression is read, so that a range error points at its start and not
        // at the token after it.
        Location where = Peek().where;
        std::int64_t v = Expression();
        // Signed and unsigned spellings of 16 bits are both accepted: -1 is stored as 65535.
        if (v < -32768 || v > 65535)
            throw ScriptError(where, "number out of the 16-bit range");
        return static_cast<std::uint16_t>(v);
    }
    std::int16_t Coordinate()
    {
        Location where = Peek().where;
        std::int64_t v = Expression();
        // Narrower than Word at the top: 40000 is refused because it would turn into -25536 in the
        // signed field.
        if (v < -32768 || v > 32767)
            throw ScriptError(where, "dialog coordinate out of range");
        return static_cast<std::int16_t>(v);
    }

    // A resource name: a number, a defined name (already a number), a quoted
    // text or a plain word.
    ResourceId Name()
    {
        const Token& t = Peek();
        ResourceId id;
        // Word reads a whole expression, so 100 + 1 names resource 101. isNumber is not set in
        // this branch, which relies on the value ResourceId starts with; the type numbers in
        // Statement do the same.
        if (t.kind == TokenKind::Number) {
            id.number = Word();
            return id;
        }
        if (t.kind == TokenKind::String || t.kind == TokenKind::Ident) {
            id.isNumber = false;
            // Text names are kept in capitals. The ICON control raises the name it refers to in
            // the same way, and the two must stay alike to match.
            id.text = Upper(Next().text);
            if (id.text.empty())
                Fail("empty resource name");
            return id;
        }
        Fail("expected a resource name");
    }

    // These words are accepted in any number and order and dropped; nothing of them reaches the
    // output.
    void SkipMemoryOptions()
    {
        static const char* const options[] = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "DISCARDABLE", "PURE", "IMPURE"};
        while (Peek().kind == TokenKind::Ident
               && std::any_of(std::begin(options), std::end(options), [&](const char* o) { return IsWord(Peek(), o); }))
            Next();
    }

    void Statement()
    {
        Location where = Peek().where;
        // Tested before Name(), which would otherwise take STRINGTABLE for a resource name.
        if (IsWord(Peek(), "STRINGTABLE"))
            Fail("STRINGTABLE is not supported; texts live in the string files");
        ResourceId name = Name();
        const Token& kind = Peek();
        if (kind.kind != TokenKind::Ident)
            Fail("expected a resource type after the name");
        std::string type = Upper(Next().text);
        Resource r;
        r.name = name;
        r.where = where;
        if (type == "DIALOG") {
            r.type.number = kTypeDialog;
            // Dialog skips the memory options itself; the other kinds need the call here, ahead of
            // their body.
            r.data = Dialog();
        } else if (type == "MENU") {
            r.type.number = kTypeMenu;
            SkipMemoryOptions();
            r.data = Menu();
        } else if (type == "ACCELERATORS") {
            r.type.number = kTypeAccelerator;
            SkipMemoryOptions();
            r.data = Accelerators();
        } else if (type == "ICON" || type == "CURSOR" || type == "BITMAP") {
            SkipMemoryOptions();
            r.type.number = type == "ICON" ? kTypeIcon : type == "CURSOR" ? kTypeCursor : kTypeBitmap;
            r.data = Picture(type);
        } else {
            throw ScriptError(kind.where, "unknown resource type " + type);
        }
        resources.push_back(std::move(r));
    }

    // Loads the named file through the callback and checks its kind. A bitmap loses its file
    // header, while icon and cursor files are returned whole. The place of the file name serves
    // the loader and the format errors alike.
    std::vector<std::uint8_t> Picture(const std::string& type)
    {
        Location where = Peek().where;
        if (Peek().kind != TokenKind::String)
            Fail("expected the file name in quotes");
        std::string file = Next().text;
        std::vector<std::uint8_t> bytes = loadFile(file, where);
        auto u16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8)); };
        if (type == "BITMAP") {
            // The size test stands first so that the byte reads after it stay within the data. The
            // file must hold the 14-byte header removed below and at least 12 bytes more.
            if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M')
                throw ScriptError(where, file + " is not a bitmap file");
            bytes.erase(bytes.begin(), bytes.begin() + 14);
            return bytes;
        }
        unsigned wanted = type == "ICON" ? 1 : 2;
        // An icon or cursor file opens with three 16-bit fields, low byte first: zero, the kind (1
        // icon, 2 cursor) and the number of images. The minimum of 22 bytes covers these and one
        // directory entry of 16 bytes.
        if (bytes.size() < 6 + 16 || u16(0) != 0 || u16(2) != wanted || u16(4) == 0)
            throw ScriptError(where, file + " is not " + (wanted == 1 ? "an icon" : "a cursor") + " file");
        return bytes;
    }

    // ---- menus ----
    std::vector<std::uint8_t> Menu()
    {
        ByteWriter w;
        w.U16(0);
        w.U16(0);
        ExpectBegin();
        MenuItems(w, 0);
        return w.bytes;
    }
    std::uint16_t MenuOptions()
    {
        std::uint16_t flags = 0;
        while (true) {
            // One comma is swallowed before each look but not required, so "GRAYED, CHECKED" and
            // "GRAYED CHECKED" give the same flags. The first word that is no option ends the list
            // and is left for MenuItems to read as the next item or END.
            AcceptPunct(',');
            const Token& t = Peek();
            if (IsWord(t, "GRAYED"))
                flags |= pdwin::kMenuGrayed;
            else if (IsWord(t, "INACTIVE"))
                flags |= pdwin::kMenuInactive;
            else if (IsWord(t, "CHECKED"))
                flags |= pdwin::kMenuChecked;
            else if (IsWord(t, "MENUBARBREAK"))
                flags |= pdwin::kMenuBarBreak;
            else if (IsWord(t, "MENUBREAK"))
                flags |= pdwin::kMenuBreak;
            else if (IsWord(t, "HELP"))
                flags |= pdwin::kMenuHelp;
            else
                return flags;
            Next();
        }
    }
    void MenuItems(ByteWriter& w, int depth)
    {
        // depth counts the pop-ups around this list: eight are accepted, a ninth fails, which also
        // bounds the recursion.
        if (depth > 8)
            Fail("menu nested too deeply");
        // Each item is written once the next is known, so the last at its
        // level can carry MF_END.
        std::vector<std::pair<std::uint16_t, std::size_t>> flagOffsets;
        Location endWhere = Peek().where;
        while (!AcceptEnd()) {
            const Token& t = Peek();
            if (IsWord(t, "POPUP")) {
                Next();
                std::string text = ExpectString();
                std::uint16_t flags = static_cast<std::uint16_t>(MenuOptions() | pdwin::kMenuPopup);
                // The offset is an absolute position in w, so it stays right while the nested call
                // appends its own items behind it.
                flagOffsets.push_back({flags, w.bytes.size()});
                w.U16(flags);
                w.Text(text, t.where);
                ExpectBegin();
                MenuItems(w, depth + 1);
            } else if (IsWord(t, "MENUITEM")) {
                Next();
                if (IsWord(Peek(), "SEPARATOR")) {
                    Next();
                    flagOffsets.push_back({pdwin::kMenuSeparator, w.bytes.size()});
                    w.U16(pdwin::kMenuSeparator);
                    // A separator is laid out like a normal item, with id 0 and an empty text. A
                    // pop-up, by contrast, has no id word between flags and text.
                    w.U16(0);
                    w.Text("", t.where);
                    continue;
                }
                std::string text = ExpectString();
                ExpectComma();
                std::uint16_t id = Word();
                std::uint16_t flags = MenuOptions();
                flagOffsets.push_back({flags, w.bytes.size()});
                w.U16(flags);
                w.U16(id);
                w.Text(text, t.where);
            } else {
                Fail("expected POPUP, MENUITEM or END");
            }
            endWhere = Peek().where;
        }
        // An empty list has no item to carry the end flag. The error uses endWhere because
        // AcceptEnd has already consumed END, and Peek would name the token after the block.
        if (flagOffsets.empty())
            throw ScriptError(endWhere, "empty menu or pop-up");
        // Items were written as they were read; now the flags of the last one are changed in
        // place. The pair is a copy, so the new word has to be stored back, low byte first: 0x0190
        // goes out as 90 01. This order must match the one ByteWriter::U16 uses.
        auto [flags, at] = flagOffsets.back();
        flags |= pdwin::kMenuEnd;
        w.bytes[at] = static_cast<std::uint8_t>(flags);
        w.bytes[at + 1] = static_cast<std::uint8_t>(flags >> 8);
    }

    // ---- accelerators ----
    std::vector<std::uint8_t> Accelerators()
    {
        ByteWriter w;
        ExpectBegin();
        // Holds the offset of the newest entry's flags byte, since which entry is last is known
        // only at END. An entry is one byte and two words, so three entries have their flags at 0,
        // 5 and 10.
        std::size_t lastFlags = 0;
        bool any = false;
        while (!AcceptEnd()) {
            Location where = Peek().where;
            std::uint16_t key = 0;
            bool fromText = false;
            if (Peek().kind == TokenKind::String) {
                std::string text = Next().text;
                fromText = true;
                // A caret and one character give a control code: ^C or ^c becomes 'C' - '@' = 67 -
                // 64 = 3, and the range @ to _ yields 0 to 31. A lone caret falls to the next
                // branch and means itself.
                if (text.size() == 2 && text[0] == '^') {
                    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
                    if (c < '@' || c > '_')
                        throw ScriptError(where, "bad control character " + text);
                    key = static_cast<std::uint16_t>(c - '@');
                } else if (text.size() == 1) {
                    key = static_cast<unsigned char>(text[0]);
                } else {
                    throw ScriptError(where, "accelerator text must be one character or ^X");
                }
            } else {
                key = Word();
            }
            ExpectComma();
            std::uint16_t command = Word();
            std::uint8_t flags = 0;
            bool ascii = false;
            while (AcceptPunct(',')) {
                const Token& o = Peek();
                if (IsWord(o, "VIRTKEY"))
                    flags |= pdwin::kAccVirtKey;
                else if (IsWord(o, "ASCII"))
                    ascii = true;
                else if (IsWord(o, "NOINVERT"))
                    flags |= pdwin::kAccNoInvert;
                else if (IsWord(o, "SHIFT"))
                    flags |= pdwin::kAccShift;
                else if (IsWord(o, "CONTROL"))
                    flags |= pdwin::kAccControl;
                else if (IsWord(o, "ALT"))
                    flags |= pdwin::kAccAlt;
                else
                    Fail("unknown accelerator option " + o.text);
                Next();
            }
            // The conflicts are tested after all options are read because a script may list them
            // in any order. ASCII sets no flag of its own and matters only here; ALT is accepted
            // without VIRTKEY.
            if (ascii && (flags & pdwin::kAccVirtKey))
                throw ScriptError(where, "accelerator both ASCII and VIRTKEY");
            if (!(flags & pdwin::kAccVirtKey) && (flags & (pdwin::kAccShift | pdwin::kAccControl)))
                throw ScriptError(where, "SHIFT and CONTROL need VIRTKEY");
            // The virtual-key code of a letter equals its capital, so "a" with VIRTKEY becomes 65.
            // A key given as a number is left as it is.
            if ((flags & pdwin::kAccVirtKey) && fromText)
                key = static_cast<std::uint16_t>(std::toupper(key));
            lastFlags = w.bytes.size();
            any = true;
            w.U8(flags);
            w.U16(key);
            w.U16(command);
        }
        if (!any)
            Fail("empty accelerator table");
        w.bytes[lastFlags] |= pdwin::kAccLast;
        return w.bytes;
    }

    // ---- dialogs ----
    struct Control {
        // Dialog also uses a Control for its own frame, where just these four fields matter.
        std::int16_t x = 0, y = 0, cx = 0, cy = 0;
        std::uint16_t id = 0;
        std::uint32_t style = 0;
        std::uint8_t builtinClass = 0;  // 0: className holds the class
        std::string className;
        std::string text;
        bool textIsNumber = false;
        std::uint16_t textNumber = 0;
        Location where;
    };

    // Without a match out is left alone, so builtinClass keeps its 0 and the CONTROL statement
    // stores the class name instead.
    static bool BuiltinClass(const std::string& name, std::uint8_t& out)
    {
        static const std::pair<const char*, std::uint8_t> classes[] = {
            {"BUTTON", pdwin::kClassButton}, {"EDIT", pdwin::kClassEdit}, {"STATIC", pdwin::kClassStatic},
            {"LISTBOX", pdwin::kClassListBox}, {"SCROLLBAR", pdwin::kClassScrollBar}, {"COMBOBOX", pdwin::kClassComboBox}};
        for (auto [n, c] : classes)
            if (Upper(name) == n) {
                out = c;
                return true;
            }
        return false;
    }

    void Geometry(Control& c, bool sizeOptional = false)
    {
        c.x = Coordinate();
        ExpectComma();
        c.y = Coordinate();
        // Without a comma after y both sizes stay 0. A comma commits the script to both of them,
        // so an ICON can be given a style only after cx and cy.
        if (sizeOptional && !IsPunct(Peek(), ','))
            return;
        ExpectComma();
        c.cx = Coordinate();
        ExpectComma();
        c.cy = Coordinate();
    }
    std::uint32_t OptionalStyle(std::uint32_t defaults)
    {
        if (!AcceptPunct(','))
            return defaults;
        // The script's style is added to the defaults and does not replace them; a default goes
        // away only through NOT, such as NOT WS_TABSTOP on a PUSHBUTTON.
        return Style().Apply(defaults);
    }

    Control ControlStatement()
    {
        Control c;
        c.where = Peek().where;
        std::string word = Upper(Next().text);
        constexpr std::uint32_t base = WS_CHILD | WS_VISIBLE;
        struct TextControl {
            const char* word;
            std::uint8_t cls;
            std::uint32_t style;
        };
        // These statements share the order text, id, geometry, optional style and differ only in
        // class and default style, so another of this form needs a row and no code.
        static const TextControl textControls[] = {
            {"PUSHBUTTON", pdwin::kClassButton, BS_PUSHBUTTON | WS_TABSTOP},
            {"DEFPUSHBUTTON", pdwin::kClassButton, BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"CHECKBOX", pdwin::kClassButton, BS_CHECKBOX | WS_TABSTOP},
            {"AUTOCHECKBOX", pdwin::kClassButton, BS_AUTOCHECKBOX | WS_TABSTOP},
            {"STATE3", pdwin::kClassButton, BS_3STATE | WS_TABSTOP},
            {"RADIOBUTTON", pdwin::kClassButton, BS_RADIOBUTTON},
            {"AUTORADIOBUTTON", pdwin::kClassButton, BS_AUTORADIOBUTTON},
            {"GROUPBOX", pdwin::kClassButton, BS_GROUPBOX},
            {"LTEXT", pdwin::kClassStatic, SS_LEFT | WS_GROUP},
            {"RTEXT", pdwin::kClassStatic, SS_RIGHT | WS_GROUP},
            {"CTEXT", pdwin::kClassStatic, SS_CENTER | WS_GROUP},
        };
        for (const TextControl& tc : textControls) {
            if (word != tc.word)
                continue;
            c.text = ExpectString();
            ExpectComma();
            c.id = Word();
            ExpectComma();
            Geometry(c);
            c.builtinClass = tc.cls;
            c.style = OptionalStyle(base | tc.style);
            return c;
        }
        struct IdControl {
            const char* word;
            std::uint8_t cls;
            std::uint32_t style;
        };
        // The same scheme for controls without a text: the id comes straight after the keyword.
        static const IdControl idControls[] = {
            {"EDITTEXT", pdwin::kClassEdit, ES_LEFT | WS_BORDER | WS_TABSTOP},
            {"LISTBOX", pdwin::kClassListBox, LBS_NOTIFY | WS_BORDER | WS_VSCROLL},
            {"COMBOBOX", pdwin::kClassComboBox, CBS_SIMPLE | WS_TABSTOP},
            {"SCROLLBAR", pdwin::kClassScrollBar, SBS_HORZ},
        };
        for (const IdControl& ic : idControls) {
            if (word != ic.word)
                continue;
            c.id = Word();
            ExpectComma();
            Geometry(c);
            c.builtinClass = ic.cls;
            c.style = OptionalStyle(base | ic.style);
            return c;
        }
        if (word == "ICON") {
            if (Peek().kind == TokenKind::Number) {
                c.textIsNumber = true;
                c.textNumber = Word();
            } else if (Peek().kind == TokenKind::String || Peek().kind == TokenKind::Ident) {
                c.text = Upper(Next().text);
            } else {
                Fail("expected an icon name");
            }
            ExpectComma();
            c.id = Word();
            ExpectComma();
            Geometry(c, true);
            c.builtinClass = pdwin::kClassStatic;
            c.style = OptionalStyle(base | SS_ICON);
            return c;
        }
        if (word == "CONTROL") {
            if (Peek().kind == TokenKind::Number) {
                c.textIsNumber = true;
                c.textNumber = Word();
            } else {
                c.text = ExpectString();
            }
            ExpectComma();
            c.id = Word();
            ExpectComma();
            if (Peek().kind != TokenKind::String && Peek().kind != TokenKind::Ident)
                Fail("expected a control class");
            std::string cls = Next().text;
            if (!BuiltinClass(cls, c.builtinClass))
                c.className = cls;
            ExpectComma();
            // CONTROL requires its style and has it ahead of the geometry. Only base serves as
            // default here, so a CONTROL of class BUTTON has WS_TABSTOP only if the script asks
            // for it, while NOT WS_VISIBLE still works.
            StyleBits bits = Style();
            ExpectComma();
            Geometry(c);
            c.style = bits.Apply(base);
            return c;
        }
        throw ScriptError(c.where, "unknown control " + word);
    }

    std::vector<std::uint8_t> Dialog()
    {
        SkipMemoryOptions();
        Control frame;
        Geometry(frame);
        std::uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        std::string caption, className, face;
        ResourceId menu;
        bool hasMenu = false, hasFont = false;
        std::uint16_t pointSize = 0;
        // The clauses may come in any order, and a repeated one overrides the earlier. The first
        // other word ends the loop and must be BEGIN or an opening brace.
        while (true) {
            const Token& t = Peek();
            if (IsWord(t, "STYLE")) {
                Next();
                // Applied to 0, so a STYLE clause replaces the default frame style as a whole,
                // unlike the styles of controls.
                style = Style().Apply(0);
            } else if (IsWord(t, "CAPTION")) {
                Next();
                caption = ExpectString();
            } else if (IsWord(t, "FONT")) {
                Next();
                pointSize = Word();
                ExpectComma();
                face = ExpectString();
                hasFont = true;
            } else if (IsWord(t, "CLASS")) {
                Next();
                if (Peek().kind != TokenKind::String && Peek().kind != TokenKind::Ident)
                    Fail("expected a class name");
                className = Next().text;
            } else if (IsWord(t, "MENU")) {
                Next();
                menu = Name();
                hasMenu = true;
            } else {
                break;
            }
        }
        // Added after all clauses are read, so a STYLE that follows CAPTION or FONT cannot drop
        // these bits. An empty caption adds none.
        if (!caption.empty())
            style |= WS_CAPTION;
        if (hasFont)
            style |= DS_SETFONT;
        ExpectBegin();
        std::vector<Control> controls;
        while (!AcceptEnd()) {
            if (Peek().kind != TokenKind::Ident)
                Fail("expected a control statement");
            controls.push_back(ControlStatement());
            // The count goes out as a single byte, so a 256th control is an error. The check
            // follows the push so that the message can name that control's place.
            if (controls.size() > 255)
                throw ScriptError(controls.back().where, "more than 255 controls in one dialog");
        }
        // Writing starts only now because the style and the control count precede the controls in
        // the output.
        ByteWriter w;
        Location where = controls.empty() ? Peek().where : controls.front().where;
        w.U32(style);
        w.U8(static_cast<std::uint8_t>(controls.size()));
        w.U16(static_cast<std::uint16_t>(frame.x));
        w.U16(static_cast<std::uint16_t>(frame.y));
        w.U16(static_cast<std::uint16_t>(frame.cx));
        w.U16(static_cast<std::uint16_t>(frame.cy));
        // The menu field has three forms: a single 0 for none, 0xFF followed by a 16-bit number,
        // or the name as text.
        if (!hasMenu) {
            w.U8(0);
        } else if (menu.isNumber) {
            w.U8(0xFF);
            w.U16(menu.number);
        } else {
            w.Text(menu.text, where);
        }
        w.Text(className, where);
        w.Text(caption, where);
        // Size and face are present only if FONT was given, the same condition that added
        // DS_SETFONT above.
        if (hasFont) {
            w.U16(pointSize);
            w.Text(face, where);
        }
        for (const Control& c : controls) {
            w.U16(static_cast<std::uint16_t>(c.x));
            w.U16(static_cast<std::uint16_t>(c.y));
            w.U16(static_cast<std::uint16_t>(c.cx));
            w.U16(static_cast<std::uint16_t>(c.cy));
            w.U16(c.id);
            w.U32(c.style);
            // A built-in class is one byte in the place where a class name would otherwise begin.
            // A name therefore must not be empty or start with a byte of 0x80 or above.
            if (c.builtinClass) {
                w.U8(c.builtinClass);
            } else {
                if (c.className.empty())
                    throw ScriptError(c.where, "empty control class");
                if (static_cast<unsigned char>(c.className[0]) >= 0x80)
                    throw ScriptError(c.where, "control class may not begin with a byte of 0x80 or above");
                w.Text(c.className, c.where);
            }
            if (c.textIsNumber) {
                w.U8(0xFF);
                w.U16(c.textNumber);
            } else {
                // A leading 0xFF announces a number, as written just above, so a text starting
                // with that byte would be read as one.
                if (!c.text.empty() && static_cast<unsigned char>(c.text[0]) == 0xFF)
                    throw ScriptError(c.where, "control text may not begin with byte 0xFF");
                w.Text(c.text, c.where);
            }
            // The record of each control closes with a zero byte, whichever form its class and
            // text took.
            w.U8(0);
        }
        return w.bytes;
    }

    // Both are references to the caller's objects, which must outlive the parser.
    const std::vector<Token>& tokens;
    const FileLoader& loadFile;
    std::size_t pos = 0;
    std::vector<Resource> resources;
};

} // namespace

// The Parser lives only within this call, so the references it holds stay valid. The resources
// come back in script order.
std::vector<Resource> ParseScript(const std::vector<Token>& tokens, const FileLoader& loadFile)
{
    return Parser(tokens, loadFile).Run();
}

} // namespace pdrc
