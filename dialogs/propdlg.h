// cvPropertyDialog: what the property dialogs of documents, searches,
// services and applications share: caption and button texts by string id,
// the description edit, the picture control with its Change Icon button
// (only for users with the right to change pictures), the help button,
// and storing description and picture into the object on OK.
#pragma once

#include "dialogs/propdlg_ids.h"
#include "look/cvbitmap.h"
#include "platform/owl/dialog.h"

#include <initializer_list>
#include <string>
#include <utility>

class cvCommonIcon;

class cvPropertyDialog : public TDialog {
public:
    // The longest description.
    static constexpr int descriptionSize = 128;

    void SetupWindow() override;
    const TResponseTable& GetResponseTable() const override;
    void ChangeIconButton(TMessage& msg);
    void HelpButton(TMessage& msg);

    cvBitmapControl& GtImageControl() { return *image; }

protected:
    cvPropertyDialog(TWindow* parent, const char* resource, cvCommonIcon& object, int captionId, int helpContext,
                     int imageId);

    // Sets control texts from string ids.
    void SetTexts(std::initializer_list<std::pair<int, int>> controlAndId);
    // The text of a control, at most maxChars characters.
    std::string ItemText(int id, int maxChars = 256) const;
    // Gives the image control its picture before Change Icon runs.
    virtual void PrepareImage() {}
    // Description (unless keepEmpty and the edit is empty) and picture.
    void StoreCommon(bool keepWhenEmpty = false);

    cvCommonIcon& object;
    cvBitmapControl* image;

private:
    int captionid;
    int helpcontext;
};

// 0 after OK, -1 otherwise: the objects' IconProperties answer.
inline int cvPropertyResult(int dialogResult) { return dialogResult == IDOK ? 0 : -1; }
