// cvIconFormatDlg: edits looks and pictures with a live sample, either the
// default formats of the five object kinds (chosen in a list) or one given
// object's. Saving writes the look and picture into the format object and
// raises the caller's flag. cvSampleIcon is the control showing the sample.
#pragma once

#include "look/cvicoinf.h"
#include "look/lookdlg_ids.h"
#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

#include <memory>
#include <string>
#include <vector>

class cvCommonIcon;

// Runs the dialog on the five default formats; after a save every open
// folder window is sent DM_REDRAWALLICONS. The saved flag.
int cvRunDefaultFormats(TWindow* parent);
// Runs the dialog on one object's look and picture (name: what the kind
// list shows; null for the generic name). After a save of a default format,
// every open folder window is sent DM_REDRAWALLICONS. The saved flag.
int cvRunIconFormat(TWindow* parent, cvCommonIcon& object, const char* name);

class cvSampleIcon : public TControl {
public:
    cvSampleIcon(TWindow* parent, int resourceId);

    const char* nameOf() const override { return "cvSampleIcon"; }
    LPSTR GetClassName() override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    void WMPaint(TMessage& msg) override;

    void StSampleIcon(cvCommonIcon* object) { sample = object; }
    void ReDisplay();

    static BOOL RegisterControlClass(HINSTANCE instance);

private:
    cvCommonIcon* sample = nullptr;
    RECT templaterect{};
    bool haverect = false;
};

class cvIconFormatDlg : public TDialog {
public:
    // single: the object edited in single mode, or null for all kinds.
    cvIconFormatDlg(TWindow* parent, const char* templateName, int& saved, cvCommonIcon* single,
                    const char* displayName, TApplication* module = nullptr);
    ~cvIconFormatDlg() override;

    void SetupWindow() override;
    void WMVScroll(TMessage& msg) override;
    void WMClose(TMessage& msg) override;
    void Cancel(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;

    void ObjectType(TMessage& msg);
    void TextPosition(TMessage& msg);
    void TextOrient(TMessage& msg);
    void AlignLeft(TMessage& msg);
    void AlignHCtr(TMessage& msg);
    void AlignRight(TMessage& msg);
    void AlignTop(TMessage& msg);
    void AlignVCtr(TMessage& msg);
    void AlignBottom(TMessage& msg);
    void ChgDispMode(TMessage& msg);
    void EdBoxHeight(TMessage& msg);
    void EdBoxWidth(TMessage& msg);
    void EdBorderWid(TMessage& msg);
    void EdImageHeight(TMessage& msg);
    void EdImageWidth(TMessage& msg);
    void IconColors(TMessage& msg);
    void FontType(TMessage& msg);
    void ChangeIconImage(TMessage& msg);
    void RestoreDefs(TMessage& msg);
    void SaveButtonUsed(TMessage& msg);
    void CloseTheDialog(TMessage& msg);
    void IconFormatHelp(TMessage& msg);
    void FontHelp(TMessage& msg);

    const cvIconInfo& GtWorkingLook() const { return *working; }
    cvCommonIcon& GtSample() { return *sample; }
    int GtModified() const { return modified; }
    int GtCurrentKind() const { return current; }

    // The font height a size in tenths of a point has on a display.
    static int FontHeight(int tenthsOfPoint, int pixelsPerInch);

private:
    void ShowKind(bool loading);
    void RefreshSample();
    void EditSize(TMessage& msg, int field);
    void SetSize(int field, int value);
    int SizeOf(int field) const;
    void Align(unsigned value);
    void SaveFormat(bool ask);
    cvCommonIcon* FormatObject() const;

    int error = 0;
    int& savedflag;
    int modified = 0;
    std::vector<std::string> positionnames;
    int kindcount = 5;
    std::vector<std::string> kindnames;
    cvIconInfo* working = nullptr;  // owned by the sample
    std::unique_ptr<cvCommonIcon> sample;
    cvCommonIcon* single = nullptr;
    TScrollBar* bars[5] = {};
    cvSampleIcon* samplecontrol = nullptr;
    int displaystate = 0;
    int current = 0;
};
