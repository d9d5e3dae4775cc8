/*
 * Holds the user groups with their rights and stores them as a 16-bit count followed by each
 * group's code and rights string. cvRead and the constructor taking a file must consume exactly
 * what the two cvSave methods write, in the same order. The description and the flag for following
 * the defaults are not stored.
 */
#include "access/cvaccess.h"

#include "core/recordio.h"
#include "platform/win/files.h"

cvGroupAccess::cvGroupAccess(const cvText& code, const cvText& rights, std::int16_t usesDefault)
    : code(code), usesdefault(usesDefault), rights(rights, cvRightsLength)
{
}

cvGroupAccess::cvGroupAccess(HFILE file)
{
    if (file <= 0 || file == HFILE_ERROR) {
        InvalidateObject();
        return;
    }
    cvText storedCode(file);
    if (!storedCode.AmIValid()) {
        InvalidateObject();
        return;
    }
    cvText storedRights(file);
    // A rights string longer than 20 bytes is no string this program wrote.
    if (!storedRights.AmIValid() || storedRights.GtTextStrLen() > cvRightsLength) {
        InvalidateObject();
        return;
    }
    code = storedCode;
    rights = cvText(storedRights, cvRightsLength);
}

// Groups compare by code alone, whatever their rights; other must be a group too.
int cvGroupAccess::isEqual(const Object& other) const { return code == static_cast<const cvGroupAccess&>(other).code; }

int cvGroupAccess::isLessThan(const Object& other) const
{
    return code < static_cast<const cvGroupAccess&>(other).code;
}

int cvGroupAccess::cvSave(HFILE file) const
{
    if (file <= 0 || file == HFILE_ERROR)
        return -1;
    return code.cvSave(file) == 0 && rights.cvSave(file) == 0 ? 0 : -1;
}

void cvAccessArray::cvRead(HFILE file)
{
    flush(TShouldDelete::Delete);
    if (file == HFILE_ERROR)
        return;
    std::int16_t count = 0;
    if (!cvReadInt16(file, count))
        return;
    for (int i = 0; i < count; ++i) {
        auto* group = new cvGroupAccess(file);
        // Reading stops at the first bad group and keeps those before it; the rejected one was not
        // added, so it has to be deleted here.
        if (!group->AmIValid()) {
            delete group;
            return;
        }
        add(*group);
    }
}

int cvAccessArray::cvSave(HFILE file) const
{
    if (file == HFILE_ERROR)
        return -1;
    if (!cvWriteInt16(file, getItemsInContainer()))
        return -1;
    for (int i = 0; i < getItemsInContainer(); ++i)
        if (GtGroup(i)->cvSave(file) != 0)
            return -1;
    return 0;
}

cvGroupAccess* cvAccessArray::FindGroup(const cvText& code) const
{
    // The group found still belongs to the array, so the pointer lasts only until the group is
    // removed.
    for (int i = 0; i < getItemsInContainer(); ++i)
        if (GtGroup(i)->GtCode() == code)
            return GtGroup(i);
    return nullptr;
}
