// cvServOrApp: the base of the objects documents are dropped on, services
// and applications. It adds the limit on how many icons one drop may carry
// and whether a drop takes the dropped icons over.
//
// Base body (after the common part; not written for an alias): maximum
// items int16 (-1 = no limit), consumes drops int16.
#pragma once

#include "objects/cvcomico.h"
#include "platform/win/windef.h"

#include <cstdint>
#include <vector>

class TWindow;
class cvVisibleIcon;

// One icon of a drop: the object and the window that shows it in the folder
// window it was dragged from (the lParam of messages about it).
struct cvDroppedItem {
    cvCommonIcon* object;
    cvVisibleIcon* icon;
};
// The dragged icons in selection order.
using cvDropList = std::vector<cvDroppedItem>;

class cvServOrApp : public cvCommonIcon {
public:
    // A new object with that maximum, consuming no drops.
    cvServOrApp(TWindow* parent, std::int32_t id, const char* imageName, const char* name, int maxItems);
    // A copy of source under a new id.
    cvServOrApp(std::int32_t id, const cvServOrApp& source);
    // The alias form: common part from common, bound to the alias list;
    // body from source.
    cvServOrApp(std::int32_t id, const cvServOrApp& source, const cvCommonIcon& common,
                const char* aliasListName, int aliasId);
    // Reads the common part and the base body. Invalid at a short read.
    cvServOrApp(std::int32_t id, HFILE file, int fileVersion);

    // ---- virtual operations, in order of responsibility ----

    ~cvServOrApp() override;
    // 1: icons can be dropped here.
    int GtDoesReceive() override;
    int GtDoesConsume() override;
    void OpenIcon() override;
    void IconInformation() override;
    void AnimateIcon() override;
    int IconProperties() override;
    // The common part, then (not for an alias) the base body.
    int cvSave(HFILE file, int mode) override;
    // Takes the icons dropped from dragWindow; 0 when they were taken.
    virtual int ReceiveDrops(HWND dragWindow, const cvDropList& items);
    // 1 when a drop of count icons is allowed; otherwise tells the user
    // (caption 1600, text 1601) and answers 0.
    virtual int ValidDropReceived(int count);

    // ---- accessors ----

    int GtMaxItemsProc() const { return maxitems; }
    void StMaxItemsProc(int value) { maxitems = static_cast<std::int16_t>(value); }

protected:
    // Sets the kind and, without a look of the caller's, the kind's default.
    void SetKindAndLook(int type, cvIconInfo* look, int lookStatus);

private:
    std::int16_t maxitems = 0;
    std::int16_t consumes = 0;
};
