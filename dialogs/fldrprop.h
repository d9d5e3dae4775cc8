// cvFolderPropDlg: a folder's properties (resource "FOLDERPROPS"): its name,
// the spacing of its icons, its background colour, its picture and the
// alias list whose objects it shows. Nothing reaches the folder before OK.
// cvFolderBackground is the dialog's colour sample.
#pragma once

#include "look/cvbitmap.h"
#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

#include <string>

class cvFolderIcon;

// Runs the dialog over owner on folder: 0 after OK, -1 otherwise. addFlag
// goes with each object of a newly chosen alias list to the folder's open
// window (message 1344).
int cvFolderProperties(TWindow* owner, cvFolderIcon& folder, int addFlag);

class cvFolderBackground : public TControl {
public:
    cvFolderBackground(TWindow* parent, int resourceId, COLORREF colour);

    const char* nameOf() const override { return "cvFolderBackground"; }
    LPSTR GetClassName() override;
    void Paint(HDC dc, PAINTSTRUCT& ps) override;
    void WMPaint(TMessage& msg) override;
    void WMLButtonDblClk(TMessage& msg);
    const TResponseTable& GetResponseTable() const override;

    void StSampleColor(COLORREF colour);
    COLORREF GtSampleColor() const { return samplecolor; }
    static BOOL RegisterControlClass(HINSTANCE instance);

private:
    COLORREF samplecolor;
};

class cvFolderPropDlg : public TDialog {
public:
    cvFolderPropDlg(TWindow* parent, const char* resource, cvFolderIcon& folder, int addFlag);

    void SetupWindow() override;
    void Ok(TMessage& msg) override;
    const TResponseTable& GetResponseTable() const override;
    void EdHorSpace(TMessage& msg);
    void EdVerSpace(TMessage& msg);
    void WMVScroll(TMessage& msg) override;
    void NewBackgroundColor(TMessage& msg);
    void ChangeBackgroundColor(TMessage& msg);
    void DefaultBgColor(TMessage& msg);
    void cvChangeFolderIcon(TMessage& msg);
    void FldrPropHelp(TMessage& msg);

    COLORREF GtEditedColor() const { return colour; }

private:
    void FillAliasLists();
    // The alias list chosen: empty for none or the blank entry.
    std::string ChosenList();

    cvFolderIcon& folder;
    int addflag;
    COLORREF colour;
    int spacex, spacey;
    TScrollBar* horspin;
    TScrollBar* verspin;
    TComboBox* aliaslists;
    cvBitmapControl* image;
    cvFolderBackground* sample;
};
