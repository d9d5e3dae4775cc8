/*
 * Objects that accept dropped icons share this base, which carries the drop limit and the consume
 * flag through copying, aliasing, reading and saving. ReceiveDrops only checks the number of icons
 * through ValidDropReceived; it does nothing with the icons themselves.
 */
#include "objects/servapp.h"

#include "core/dtstring.h"
#include "core/recordio.h"
#include "platform/win/user.h"

cvServOrApp::cvServOrApp(TWindow* parent, std::int32_t id, const char* imageName, const char* name, int maxItems)
    : cvCommonIcon(parent, id, imageName, name), maxitems(static_cast<std::int16_t>(maxItems))
{
}

cvServOrApp::cvServOrApp(std::int32_t id, const cvServOrApp& source)
    : cvCommonIcon(id, source, nullptr, 0), maxitems(source.maxitems), consumes(source.consumes)
{
}

cvServOrApp::cvServOrApp(std::int32_t id, const cvServOrApp& source, const cvCommonIcon& common,
                         const char* aliasListName, int aliasId)
    : cvCommonIcon(id, common, aliasListName, aliasId), maxitems(source.maxitems), consumes(source.consumes)
{
    // The common part came from another object, so the kind is set again to match the body's
    // source.
    StIconType(source.GtIconType());
}

cvServOrApp::cvServOrApp(std::int32_t id, HFILE file, int fileVersion) : cvCommonIcon(id, file, fileVersion)
{
    // The order must match cvSave. When the common part failed, no further bytes are read.
    if (AmIValid() && !(cvReadInt16(file, maxitems) && cvReadInt16(file, consumes)))
        InvalidateObject();
}

cvServOrApp::~cvServOrApp() = default;

int cvServOrApp::GtDoesReceive() { return 1; }

int cvServOrApp::GtDoesConsume() { return consumes; }

void cvServOrApp::OpenIcon() {}

void cvServOrApp::IconInformation() {}

void cvServOrApp::AnimateIcon() {}

int cvServOrApp::IconProperties() { return 0; }

int cvServOrApp::cvSave(HFILE file, int mode)
{
    if (const int result = cvCommonIcon::cvSave(file, mode); result != 0)
        return result;
    if (GtIsIconAlias())
        return 0;
    return cvWriteInt16(file, maxitems) && cvWriteInt16(file, consumes) ? 0 : -1;
}

int cvServOrApp::ReceiveDrops(HWND, const cvDropList& items)
{
    // The sense flips here: 1 for allowed becomes 0 for taken.
    return ValidDropReceived(static_cast<int>(items.size())) ? 0 : -1;
}

int cvServOrApp::ValidDropReceived(int count)
{
    // The limit is inclusive: with maxitems 3, three icons pass and four are refused. A limit of 0
    // refuses every drop of at least one icon.
    if (maxitems == -1 || maxitems >= count)
        return 1;
    cvMessage().cvShowMessage(1600, 1601, MB_TASKMODAL | MB_ICONSTOP);
    return 0;
}

void cvServOrApp::SetKindAndLook(int type, cvIconInfo* look, int lookStatus)
{
    StIconType(type);
    // lookStatus counts only together with a look from the caller; the default look is set with
    // status 0.
    if (look != nullptr)
        StIconLookStatus(lookStatus, look);
    else
        StIconLookStatus(0, DefaultLookOf(type));
}
