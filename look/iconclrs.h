// cvIconColorsDlg: sets the colours and box style of a look for one display
// state at a time, picked from 48 fixed colours, 16 custom colours (kept for
// the program run) and "Transparent", with a live sample on which a click
// picks the part to colour. cvColorButton is one colour box, cvSampleBox
// the sample.
#pragma once

#include "look/cvicoinf.h"
#include "look/lookdlg_ids.h"
#include "look/paintbox.h"
#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

#include <string>

// The fixed colours of boxes 201-248, in reading order.
extern const COLORREF RGBarr[48];
// The custom colours of boxes 249-264: white at program start.
extern COLORREF cvCustomClrArr[16];

// The nearest of the sixteen colours of the standard VGA palette, as a
// frame or caption colour must be one.
COLORREF cvSolidColor(COLORREF colour);

// The parts of a look the dialog colours, in list order.
enum cvColourPart { cvPartBackground, cvPartHighlight, cvPartShadow, cvPartFrame, cvPartCaptionBg, cvPartCaptionText };

class cvColorButton : public TControl {
public:
    // The control with this id in the parent dialog's resource.
    cvColorButton(TWindow* parent, int resourceId, COLORREF colour, const char* caption = nullptr);

    const char* nameOf() const override { return "cvColorButton"; }
    LPSTR GetClassName() override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    void WMPaint(TMessage& msg) override;
    // Selects the box and tells the dialog its id.
    void WMLButtonDown(TMessage& msg) override;

    void StSelect(int selected);
    void StBoxColors(COLORREF colour);
    int GtSelect() const { return selected; }

    static BOOL RegisterControlClass(HINSTANCE instance);

private:
    void Repaint();

    cvPaintBox box;
    std::string caption;
    int selected = 0;
};

class cvSampleBox : public TControl {
public:
    cvSampleBox(TWindow* parent, int resourceId);

    const char* nameOf() const override { return "cvSampleBox"; }
    LPSTR GetClassName() override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    void WMPaint(TMessage& msg) override;
    // Tells the dialog which part was clicked (high word of the notification).
    void WMLButtonDown(TMessage& msg) override;

    void StSamplePtr(const cvIconInfo* look) { sample = look; }
    void StSampleActive(int active) { showactive = active; }
    void ReDisplay();

    // Paints a look's box of one state as the sample shows it, W x H.
    static void PaintSample(HDC dc, const cvIconInfo& look, int active, int width, int height);
    // The part under (x, y) of a W x H sample; textWidth is the width the
    // caption word is measured by.
    static int HitTest(int x, int y, int width, int height, int textWidth);

    static BOOL RegisterControlClass(HINSTANCE instance);

private:
    const cvIconInfo* sample = nullptr;
    int showactive = 0;
};

class cvIconColorsDlg : public TDialog {
public:
    // look: the caller's look, changed only by OK; displayState: the state
    // shown (1 active, 0 inactive), shared with the caller and left at the
    // last state shown.
    cvIconColorsDlg(TWindow* parent, cvIconInfo& look, int& displayState, const char* kindName,
                    TApplication* module = nullptr);

    void SetupWindow() override;
    void Ok(TMessage& msg) override;
    void DefChildProc(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;

    void StyleChange(TMessage& msg);
    void PartSelect(TMessage& msg);
    void BoxChange(TMessage& msg);
    void DefaultColor(TMessage& msg);
    void CustomColor(TMessage& msg);
    void ColorFormatHelp(TMessage& msg);

    const cvIconInfo& GtWorkingLook() const { return working; }
    int GtCurrentPart() const { return part; }
    // The marked colour box (201-265), or -1.
    int GtMarkedBox() const { return markedbox; }

private:
    void LoadColours(int state);
    void StoreColours(int state);
    void ShowState(int state);
    void MarkBoxFor(COLORREF colour);
    void MarkBox(int id);
    void PickPart(int newPart);
    void PickBox(int id);
    void Refresh();

    int& displaystate;
    cvIconInfo working;
    cvIconInfo& callerlook;
    std::string kindname;
    cvSampleBox* samplebox;
    cvColorButton* boxes[65];
    COLORREF colours[6] = {};
    int markedbox = -1;
    int part = cvPartCaptionText;
    int style = cvBoxRaised;
};
