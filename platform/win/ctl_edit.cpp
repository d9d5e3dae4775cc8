// The "EDIT" class: single-line edits (QLineEdit) and multi-line edits
// (QPlainTextEdit). Selections travel as in Windows 3.1: EM_SETSEL takes
// the start in the low and the end in the high word of lParam, EM_GETSEL
// answers them the same way.
#include "platform/win/control_internal.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QValidator>

#include <algorithm>
#include <cstring>

namespace pdwin {

namespace {

// Serves both as the starting limit and as the most that EM_LIMITTEXT can set.
constexpr int kDefaultLimit = 30000;

// Converts typed letters for ES_UPPERCASE and ES_LOWERCASE.
class CaseValidator : public QValidator {
public:
    CaseValidator(bool upper, QObject* parent) : QValidator(parent), toUpper(upper) {}
    // QLineEdit takes over the changed input, which is how the letters are converted. It always
    // answers Acceptable, so no key is refused.
    State validate(QString& input, int&) const override
    {
        input = toUpper ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    bool toUpper;
};

// What has to last between messages. It lives in the widget, because EditProc builds a new
// EditAccess for each message.
struct EditState {
    // Answered by EM_GETMODIFY; raised by TextChanged, cleared by WM_SETTEXT.
    bool modified = false;
    // True while WM_SETTEXT writes the text, so that TextChanged can tell this from an edit.
    bool settingText = false;
    int limit = kDefaultLimit;
};

class LineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    EditState state;
};

class MultiEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    EditState state;
};

// What both kinds of edit answer, over either widget.
class EditAccess {
public:
    // At most one of the two pointers is set. The other methods take multi for granted when line
    // is null, so Valid() must be checked before any of them is used.
    explicit EditAccess(QWidget* w) : line(dynamic_cast<LineEdit*>(w)), multi(dynamic_cast<MultiEdit*>(w)) {}
    bool Valid() const { return line || multi; }
    // Lines of a multi-line edit end in CR LF, as on Windows.
    QString Text() const { return line ? line->text() : multi->toPlainText().replace('\n', "\r\n"); }
    void SetText(const QString& t)
    {
        if (line)
            line->setText(t);
        else
            multi->setPlainText(QString(t).replace("\r\n", "\n"));
    }
    // Without a selection both values are the caret position.
    void Selection(int& start, int& end) const
    {
        if (line) {
            start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            end = line->hasSelectedText() ? start + static_cast<int>(line->selectedText().size()) : start;
        } else {
            QTextCursor c = multi->textCursor();
            start = c.selectionStart();
            end = c.selectionEnd();
        }
    }
    // A negative end means the end of the text: in a single line of 5 characters, Select(2, -1)
    // selects 3 characters from position 2, and Select(0, -1) selects everything.
    void Select(int start, int end)
    {
        int length = static_cast<int>(Text().size());
        // This test must come before the clamping, which would turn -1 into 0. Setting end as well
        // keeps it from being read as "to the end", so the selection collapses to where it began.
        if (start < 0) {  // -1 removes the selection
            int at = 0, dummy = 0;
            Selection(at, dummy);
            start = end = at;
        }
        start = std::clamp(start, 0, length);
        end = std::clamp(end < 0 ? length : end, 0, length);
        if (line) {
            line->setSelection(start, end - start);
        } else {
            // textCursor() returns a copy, so nothing changes on screen until setTextCursor. The
            // first setPosition places the anchor, the second extends the selection from it.
            QTextCursor c = multi->textCursor();
            c.setPosition(start);
            c.setPosition(end, QTextCursor::KeepAnchor);
            multi->setTextCursor(c);
        }
    }
    // Without a selection the text goes in at the caret; an empty string just deletes the
    // selection, which is how WM_CLEAR uses it. The change comes back through TextChanged like a
    // typed one.
    void ReplaceSelection(const QString& t)
    {
        if (line)
            line->insert(t);
        else
            multi->insertPlainText(t);
    }
    EditState& State() { return line ? line->state : multi->state; }
    LineEdit* line;
    MultiEdit* multi;
};

// Runs on every textChanged of either widget. modified is raised before the owner is told, so
// EM_GETMODIFY is already right inside an EN_CHANGE handler. Text set by WM_SETTEXT notifies too
// but does not count as a modification.
void TextChanged(HWND hwnd, EditState& state)
{
    if (!state.settingText)
        state.modified = true;
    Notify(hwnd, EN_UPDATE);
    Notify(hwnd, EN_CHANGE);
}

QWidget* MakeEdit(HWND hwnd, const CREATESTRUCT& cs, QWidget* parent)
{
    QWidget* w;
    Qt::Alignment align = (cs.style & ES_RIGHT) ? Qt::AlignRight : (cs.style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    if (cs.style & ES_MULTILINE) {
        auto* m = new MultiEdit(parent);
        // The first text is set before textChanged is connected, so it neither marks the edit as
        // modified nor notifies the owner. The single-line branch keeps the same order.
        m->setPlainText(FromAnsi(cs.lpszName).replace("\r\n", "\n"));
        m->setReadOnly(cs.style & ES_READONLY);
        // Horizontal scrolling and wrapping exclude each other: with ES_AUTOHSCROLL long lines run
        // on, otherwise they wrap at the widget's width.
        m->setLineWrapMode((cs.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        m->setVerticalScrollBarPolicy((cs.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m->setHorizontalScrollBarPolicy((cs.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [hwnd, m] { TextChanged(hwnd, m->state); });
        w = m;
    } else {
        auto* l = new LineEdit(parent);
        l->setMaxLength(kDefaultLimit);
        l->setText(FromAnsi(cs.lpszName));
        l->setAlignment(align | Qt::AlignVCenter);
        l->setReadOnly(cs.style & ES_READONLY);
        l->setFrame(cs.style & WS_BORDER);
        if (cs.style & ES_PASSWORD)
            l->setEchoMode(QLineEdit::Password);
        if (cs.style & (ES_UPPERCASE | ES_LOWERCASE))
            l->setValidator(new CaseValidator(cs.style & ES_UPPERCASE, l));
        QObject::connect(l, &QLineEdit::textChanged, l, [hwnd, l] { TextChanged(hwnd, l->state); });
        w = l;
    }
    w->setFocusPolicy((cs.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    return w;
}

int LineIndexOfChar(const EditAccess& e, int charIndex)
{
    if (e.line)
        return 0;
    return e.multi->document()->findBlock(std::max(charIndex, 0)).blockNumber();
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QWidget* w = PdWidgetFromHwnd(hwnd);
    EditAccess e(w);
    LRESULT result = 0;
    // Must come before e.State(), which would follow a null pointer for any other widget.
    if (!w || !e.Valid())
        return DefWindowProc(hwnd, msg, wParam, lParam);
    if (HandleFontMessage(w, msg, wParam, result))
        return result;
    EditState& state = e.State();
    switch (msg) {
    case WM_SETTEXT: {
        // textChanged is emitted inside SetText, so the flag has to be up before that call and
        // down after it.
        state.settingText = true;
        QString text = FromAnsi(reinterpret_cast<LPCSTR>(lParam));
        if (e.line && text.size() > e.line->maxLength())
            e.line->setMaxLength(static_cast<int>(text.size()));  // the program may set more than a user may type
        e.SetText(text);
        state.settingText = false;
        state.modified = false;
        DefWindowProc(hwnd, msg, wParam, lParam);
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyOut(ToAnsi(e.Text()), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(ToAnsi(e.Text()).size());
    case WM_SETFOCUS:
        Notify(hwnd, EN_SETFOCUS);
        break;
    case WM_KILLFOCUS:
        Notify(hwnd, EN_KILLFOCUS);
        break;
    case WM_GETDLGCODE:
        // A multi-line edit also claims the remaining keys, so the dialog does not take Enter for
        // its default button.
        if (e.multi)
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case EM_LIMITTEXT: {
        state.limit = wParam == 0 ? kDefaultLimit : static_cast<int>(std::min<WPARAM>(wParam, kDefaultLimit));
        if (e.line)
            e.line->setMaxLength(std::max(state.limit, static_cast<int>(e.line->text().size())));
        return 0;
    }
    case EM_GETSEL: {
        int start = 0, end = 0;
        e.Selection(start, end);
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
    }
    case EM_SETSEL: {
        // The low word is signed: 0xFFFF becomes -1 and removes the selection. An end of 0x7FFF or
        // more becomes -1, which Select takes as the end of the text, so start 0 with end 0xFFFF
        // selects everything.
        auto start = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        WORD endWord = HIWORD(static_cast<DWORD>(lParam));
        int end = endWord >= 0x7FFF ? -1 : endWord;
        e.Select(start, end);
        return TRUE;
    }
    case EM_REPLACESEL:
        e.ReplaceSelection(FromAnsi(reinterpret_cast<LPCSTR>(lParam)));
        return 0;
    case EM_GETMODIFY:
        return state.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        state.modified = wParam != 0;
        return 0;
    case EM_CANUNDO:
        return e.line ? e.line->isUndoAvailable() : e.multi->document()->isUndoAvailable();
    case EM_GETLINECOUNT:
        // A line here is a text block; rows that come from wrapping are not counted.
        return e.line ? 1 : e.multi->document()->blockCount();
    case EM_LINELENGTH: {
        if (e.line)
            return static_cast<LRESULT>(e.Text().size());
        // wParam is a character position, not a line number. A negative one stands for the line
        // where the selection starts.
        auto index = static_cast<int>(static_cast<LONG>(wParam));
        int start = 0, end = 0;
        e.Selection(start, end);
        QTextBlock block = e.multi->document()->findBlockByNumber(LineIndexOfChar(e, index < 0 ? start : index));
        // A block's length includes its separator. For "ab", newline, "cde" and index 4 the block
        // is "cde" with length 4, so the answer is 3.
        return block.isValid() ? block.length() - 1 : 0;
    }
    case EM_GETLINE: {
        // The buffer's first word holds its size; the line is not zero-ended.
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
            return 0;
        WORD size = 0;
        // The size must be read before the text overwrites the same bytes. memcpy avoids relying
        // on the buffer's alignment.
        std::memcpy(&size, buffer, sizeof size);
        QString text = e.line ? e.Text() : e.multi->document()->findBlockByNumber(static_cast<int>(wParam)).text();
        std::string ansi = ToAnsi(text);
        // With room for 4 bytes the line "abcdef" yields "abcd" and the answer 4. A line that does
        // not exist yields 0.
        std::size_t n = std::min<std::size_t>(ansi.size(), size);
        std::memcpy(buffer, ansi.data(), n);
        return static_cast<LRESULT>(n);
    }
    case EM_SETPASSWORDCHAR:
        // Only whether wParam is zero matters; the character shown is Qt's choice.
        if (e.line)
            e.line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
    case EM_SETREADONLY:
        if (e.line)
            e.line->setReadOnly(wParam != 0);
        else
            e.multi->setReadOnly(wParam != 0);
        return TRUE;
    case WM_CUT:
        e.line ? e.line->cut() : e.multi->cut();
        return 0;
    case WM_COPY:
        e.line ? e.line->copy() : e.multi->copy();
        return 0;
    case WM_PASTE:
        e.line ? e.line->paste() : e.multi->paste();
        return 0;
    case WM_CLEAR:
        e.ReplaceSelection(QString());
        return 0;
    case WM_UNDO:
        e.line ? e.line->undo() : e.multi->undo();
        return TRUE;
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

// Pairs MakeEdit, which builds one of the two widgets, with EditProc, which answers for both.
void RegisterEditClass()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = EditProc;
    wc.lpszClassName = "EDIT";
    PdRegisterWidgetClass(wc, MakeEdit);
}

} // namespace pdwin
