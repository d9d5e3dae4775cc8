/*
 * Builds the alias object a folder shows for a list entry. The entry's icon type selects the
 * concrete class, and a shared template then checks the object against that class before copying
 * it. The caller owns the result and has to allow for null.
 */
#include "alias/aliasobj.h"

#include "objects/cvapplic.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/cvsearch.h"
#include "objects/deskserv.h"

#include <memory>
#include <new>

namespace {

template <class Kind>
cvCommonIcon* AliasOf(const cvCommonIcon& source, const cvCommonIcon& common, const char* listName, int aliasId)
{
    const auto* kind = dynamic_cast<const Kind*>(&source);
    if (kind == nullptr)
        return nullptr;
    std::unique_ptr<Kind> copy(new (std::nothrow) Kind(cvFolderIcon::GtNextDtlId(), *kind, common, listName, aliasId));
    // An invalid copy is deleted by the unique_ptr on return, so the caller gets either null or an
    // object that passed its own check.
    if (!copy || !copy->AmIValid())
        return nullptr;
    return copy.release();
}

} // namespace

cvCommonIcon* cvNewAliasObject(const cvCommonIcon& source, const cvCommonIcon& common, const char* listName,
                               int aliasId)
{
    switch (source.GtIconType()) {
    case cvDocumentType:
        return AliasOf<cvDocumentIcon>(source, common, listName, aliasId);
    case cvSearchType:
        return AliasOf<cvSearchIcon>(source, common, listName, aliasId);
    case cvApplicationType:
        return AliasOf<cvUserAppIcon>(source, common, listName, aliasId);
    case cvServiceType:
        return AliasOf<cvServiceIcon>(source, common, listName, aliasId);
    default:
        return nullptr;
    }
}
