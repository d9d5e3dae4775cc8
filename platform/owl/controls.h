// The control classes: window objects over the standard controls, made
// either as new child windows (the constructors with a position) or over a
// control of a dialog resource (the constructors with a resource id, which
// attach when the dialog sets itself up).
#pragma once

#include "platform/owl/window.h"
#include "platform/win/dialogs.h"

constexpr classType controlClass = 40;

class TControl : public TWindow {
public:
    // A new control: id, text and position in the parent's client pixels.
    TControl(TWindow* parent, int id, LPCSTR title, int x, int y, int w, int h, TApplication* module = nullptr);
    // The control with this id in the parent dialog's resource.
    TControl(TWindow* parent, int resourceId, TApplication* module = nullptr);

    classType isA() const override { return controlClass; }
    const char* nameOf() const override { return "TControl"; }

    // Makes the control, or attaches to the dialog's control of its id.
    BOOL Create() override;
    // Controls paint themselves; WM_PAINT goes to the control's own class.
    void WMPaint(TMessage& msg) override;

protected:
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
};

// A static text.
class TStatic : public TControl {
public:
    // textLen: the longest text, zero included (0: no limit).
    TStatic(TWindow* parent, int id, LPCSTR title, int x, int y, int w, int h, WORD textLen,
            TApplication* module = nullptr);
    TStatic(TWindow* parent, int resourceId, WORD textLen, TApplication* module = nullptr);
    const char* nameOf() const override { return "TStatic"; }
    LPSTR GetClassName() override;

    // Copies at most maxChars - 1 characters and a zero; returns the count.
    int GetText(LPSTR text, int maxChars);
    void SetText(LPCSTR text);
    int GetTextLen();
    void Clear();

    WORD TextLen = 0;
};

// A single-line or multi-line edit.
class TEdit : public TStatic {
public:
    TEdit(TWindow* parent, int id, LPCSTR text, int x, int y, int w, int h, WORD textLen, BOOL multiline,
          TApplication* module = nullptr);
    TEdit(TWindow* parent, int resourceId, WORD textLen, TApplication* module = nullptr);
    const char* nameOf() const override { return "TEdit"; }
    LPSTR GetClassName() override;
    // Limits the text to TextLen - 1 characters.
    void SetupWindow() override;

    void GetSelection(int& start, int& end);
    void SetSelection(int start, int end);
    void Insert(LPCSTR text);
    void DeleteSelection();
    BOOL IsModified();
    void ClearModify();
    int GetNumLines();
    BOOL CanUndo();
    void Undo();
    void Cut();
    void Copy();
    void Paste();
};

// A push button.
class TButton : public TControl {
public:
    TButton(TWindow* parent, int id, LPCSTR text, int x, int y, int w, int h, BOOL isDefault,
            TApplication* module = nullptr);
    TButton(TWindow* parent, int resourceId, TApplication* module = nullptr);
    const char* nameOf() const override { return "TButton"; }
    LPSTR GetClassName() override;
};

class TGroupBox;

// A check box (automatic: it checks itself when clicked).
class TCheckBox : public TButton {
public:
    TCheckBox(TWindow* parent, int id, LPCSTR title, int x, int y, int w, int h, TGroupBox* group,
              TApplication* module = nullptr);
    TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TApplication* module = nullptr);
    const char* nameOf() const override { return "TCheckBox"; }

    void Check() { SetCheck(BST_CHECKED); }
    void Uncheck() { SetCheck(BST_UNCHECKED); }
    void Toggle();
    WORD GetCheck();
    void SetCheck(WORD state);

    TGroupBox* Group = nullptr;
};

// A radio button (automatic within its WS_GROUP group).
class TRadioButton : public TCheckBox {
public:
    TRadioButton(TWindow* parent, int id, LPCSTR title, int x, int y, int w, int h, TGroupBox* group,
                 TApplication* module = nullptr);
    TRadioButton(TWindow* parent, int resourceId, TGroupBox* group, TApplication* module = nullptr);
    const char* nameOf() const override { return "TRadioButton"; }
};

// A group box.
class TGroupBox : public TControl {
public:
    TGroupBox(TWindow* parent, int id, LPCSTR text, int x, int y, int w, int h, TApplication* module = nullptr);
    TGroupBox(TWindow* parent, int resourceId, TApplication* module = nullptr);
    const char* nameOf() const override { return "TGroupBox"; }
    LPSTR GetClassName() override;
};

// A list box. Indexes count from 0; failures answer a negative value (LB_ERR).
class TListBox : public TControl {
public:
    TListBox(TWindow* parent, int id, int x, int y, int w, int h, TApplication* module = nullptr);
    TListBox(TWindow* parent, int resourceId, TApplication* module = nullptr);
    const char* nameOf() const override { return "TListBox"; }
    LPSTR GetClassName() override;

    int AddString(LPCSTR text);
    int InsertString(LPCSTR text, int index);
    int DeleteString(int index);
    void ClearList();
    int GetCount();
    int FindString(LPCSTR prefix, int searchIndex);
    int FindExactString(LPCSTR text, int searchIndex);
    // Copies the item's text into text, which holds GetStringLen + 1 bytes.
    int GetString(LPSTR text, int index);
    int GetStringLen(int index);
    // Copies at most maxChars - 1 characters of the selected item.
    int GetSelString(LPSTR text, int maxChars);
    int SetSelString(LPCSTR prefix, int searchIndex);
    int GetSelIndex();
    int SetSelIndex(int index);
    DWORD GetItemData(int index);
    int SetItemData(int index, DWORD data);
    // Multiple-selection lists.
    int GetSelCount();
    int GetSelIndexes(int* indexes, int maxCount);
    int SetSel(int index, BOOL select);

protected:
    // The list box message for an operation, or the combo box's one.
    enum class Op { Add, Insert, Delete, Reset, Count, Find, FindExact, Text, TextLen, SelectString, GetCur, SetCur,
                    GetData, SetData };
    virtual UINT MessageFor(Op op) const;
};

// A combo box: a list with an edit (CBS_SIMPLE, CBS_DROPDOWN) or a list
// that drops down (CBS_DROPDOWNLIST).
class TComboBox : public TListBox {
public:
    TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, WORD textLen,
              TApplication* module = nullptr);
    TComboBox(TWindow* parent, int resourceId, WORD textLen, TApplication* module = nullptr);
    const char* nameOf() const override { return "TComboBox"; }
    LPSTR GetClassName() override;
    void SetupWindow() override;

    int GetText(LPSTR text, int maxChars);
    void SetText(LPCSTR text);
    int GetTextLen();
    void Clear();
    void ShowList();
    void HideList();
    void SetEditSel(int start, int end);

    WORD TextLen = 0;

protected:
    UINT MessageFor(Op op) const override;
};

// A scroll bar. Its parent dialog hands it the scroll notifications; the
// SB handlers move the position by LineMagnitude and PageMagnitude within
// the range.
class TScrollBar : public TControl {
public:
    TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, BOOL isHScrollBar, TApplication* module = nullptr);
    TScrollBar(TWindow* parent, int resourceId, TApplication* module = nullptr);
    const char* nameOf() const override { return "TScrollBar"; }
    LPSTR GetClassName() override;

    void GetRange(int& low, int& high);
    void SetRange(int low, int high);
    int GetPosition();
    // Clamped to the range.
    void SetPosition(int position);
    // Moves by delta; returns the change made.
    int DeltaPos(int delta);

    // The notification with its SB_ code and position.
    void HandleScroll(WORD code, int position);
    virtual void SBLineUp();
    virtual void SBLineDown();
    virtual void SBPageUp();
    virtual void SBPageDown();
    virtual void SBThumbPosition(int position);
    virtual void SBThumbTrack(int position);
    virtual void SBTop();
    virtual void SBBottom();

    int LineMagnitude = 1;
    int PageMagnitude = 10;
};
