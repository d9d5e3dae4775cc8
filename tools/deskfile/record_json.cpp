/*
 * Turns desktop objects already in memory into nested JSON. WriteContentsList goes through a
 * folder's entries and passes each object to WriteObjectRecord, which writes the fields common to
 * all kinds, the look if the object has its own, and then the part for its kind through
 * WriteKindBody. A subfolder is written with its own fields but without its contents, so the
 * output does not descend the tree; a caller that wants the contents asks for each folder's list
 * separately.
 */
#include "tools/deskfile/record_json.h"

#include "dms/cvserv.h"
#include "look/cvicoinf.h"
#include "look/paintbox.h"
#include "objects/cvapplic.h"
#include "objects/cvcomico.h"
#include "objects/cvdocum.h"
#include "objects/cvfolder.h"
#include "objects/cvsearch.h"
#include "objects/deskserv.h"
#include "objects/fldrdtls.h"
#include "platform/win/gdi.h"

#include <cstring>
#include <memory>

namespace {

void WriteBox(JsonWriter& json, const cvPaintBox& box, const char* key)
{
    coloredbox colours;
    box.GtBoxColors(colours);
    json.BeginObject(key);
    json.Hex("background", colours.background);
    json.Hex("highlight", colours.highlight);
    json.Hex("shadow", colours.shadow);
    json.Hex("frame", colours.frame);
    json.Number("style", box.GtBoxStyle());
    json.EndObject();
}

// Shared by plain folders and searches, so both carry the same "folder" block.
void WriteFolderBody(JsonWriter& json, const cvFolderIcon& folder)
{
    json.BeginObject("folder");
    json.Number("number", folder.GtFolderNum());
    const POINT space = folder.GtFolderSpace(), pos = folder.GtLastOpenPos(), size = folder.GtLastOpenSize();
    json.Number("spaceX", space.x);
    json.Number("spaceY", space.y);
    json.Hex("colour", folder.GtFolderColor());
    json.Number("lastOpenX", pos.x);
    json.Number("lastOpenY", pos.y);
    json.Number("lastOpenCx", size.x);
    json.Number("lastOpenCy", size.y);
    json.Number("scrollX", folder.GtScrollXPos());
    json.Number("scrollY", folder.GtScrollYPos());
    json.Number("openStatus", folder.cvGetOpenStatus());
    json.Text("aliasName", folder.GtAliasName());
    json.EndObject();
}

// The order of the tests matters: a search is also a folder, so testing for a folder first would
// match it and lose its "search" block. An object of none of these kinds, such as a format read as
// a plain cvCommonIcon, adds nothing here.
void WriteKindBody(JsonWriter& json, cvCommonIcon& object)
{
    if (auto* search = dynamic_cast<cvSearchIcon*>(&object)) {
        WriteFolderBody(json, *search);
        json.BeginObject("search");
        // Any nonzero value is written as 1.
        json.Number("profileSearch", search->GtProfSearch() != 0 ? 1 : 0);
        json.Number("displayLook", search->GtDisplayLook());
        // Written as hexadecimal with the size given by the object, so zero bytes inside do not
        // cut it short. A null pointer comes out as null, which differs from the empty text for
        // size zero.
        json.Bytes("criteria", search->GtSearchCriteria(), static_cast<std::size_t>(search->GtSearchCriteriaSize()));
        json.Bytes("commentCriteria", search->GtCommentCriteria(),
                   static_cast<std::size_t>(search->GtCommentCriteriaSize()));
        // Cleared first, so that bytes the getter leaves alone show as 00 and not as whatever was
        // on the stack.
        cvServices::cvscope_t scope{};
        search->cvGetSearchScope(scope);
        json.Bytes("scope", scope.bytes, sizeof scope.bytes);
        json.EndObject();
    } else if (auto* folder = dynamic_cast<cvFolderIcon*>(&object)) {
        WriteFolderBody(json, *folder);
    } else if (auto* document = dynamic_cast<cvDocumentIcon*>(&object)) {
        json.BeginObject("document");
        json.Number("number", document->GtDocNum());
        json.Text("application", document->GtDocApp());
        json.Text("dataset", document->GtDocDataset());
        json.EndObject();
    } else if (auto* app = dynamic_cast<cvUserAppIcon*>(&object)) {
        json.BeginObject("application");
        json.Number("maxItems", app->GtMaxItemsProc());
        json.Text("dataset", app->GtExecDataSet());
        json.Text("application", app->GtExecApp());
        json.Text("command", app->GtExecCommand());
        json.Text("dropCommand", app->GtDropCommand());
        json.Text("workingDir", app->GtWorkingDir());
        json.Text("acceptApps", app->GtAcceptApps());
        json.Number("runMinimized", app->GtRunMinimized());
        json.Number("isDmsApp", app->GtIsCVApp());
        json.Number("docsPerLaunch", app->GtDocsPerLaunch());
        json.EndObject();
    } else if (auto* service = dynamic_cast<cvServiceIcon*>(&object)) {
        json.BeginObject("service");
        json.Number("maxItems", service->GtMaxItemsProc());
        json.Number("menuCommand", service->GtMenuCommand());
        const cvText& extra = service->GtExtraData();
        json.Bytes("extraData", extra.GtTextPtr(), static_cast<std::size_t>(extra.GtTextStrLen()));
        json.EndObject();
    }
}

}  // namespace

void WriteLookRecord(JsonWriter& json, const cvIconInfo& look, const char* key)
{
    json.BeginObject(key);
    LOGFONT font;
    // The structure is not cleared beforehand, so this call has to set each field written below.
    look.GtTextLf(font);
    json.BeginObject("font");
    json.Number("height", font.lfHeight);
    json.Number("width", font.lfWidth);
    json.Number("escapement", font.lfEscapement);
    json.Number("orientation", font.lfOrientation);
    json.Number("weight", font.lfWeight);
    json.Number("italic", font.lfItalic);
    json.Number("underline", font.lfUnderline);
    json.Number("strikeOut", font.lfStrikeOut);
    json.Number("charSet", font.lfCharSet);
    json.Number("outPrecision", font.lfOutPrecision);
    json.Number("clipPrecision", font.lfClipPrecision);
    json.Number("quality", font.lfQuality);
    json.Number("pitchAndFamily", font.lfPitchAndFamily);
    // The face name is a fixed array, and a name filling it completely has no terminating zero.
    // strnlen stops at the end of the array, while a shorter name such as "Arial" ends at its zero
    // with length 5.
    json.Text("faceName", std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName)));
    json.EndObject();
    json.Hex("normalText", look.GtNormalText());
    json.Hex("normalBackground", look.GtNormalBg());
    json.Hex("highlightText", look.GtHilightText());
    json.Hex("highlightBackground", look.GtHilightBg());
    json.Number("alignText", look.GtAlignText());
    json.Number("textPosition", look.GtIconTextPos());
    const POINT box = look.GtIconBoxDim(), image = look.GtIconImageSize();
    json.Number("boxWidth", box.x);
    json.Number("boxHeight", box.y);
    json.Number("borderWidth", look.GtIconBorderWidth());
    json.Number("imageWidth", image.x);
    json.Number("imageHeight", image.y);
    WriteBox(json, look.GtPaintBox(0), "normalBox");
    WriteBox(json, look.GtPaintBox(1), "activeBox");
    json.EndObject();
}

// Used for entries in a folder, for the main folder and for the formats alike; the key is left
// empty when the record is an array element.
void WriteObjectRecord(JsonWriter& json, cvCommonIcon& object, const char* key)
{
    json.BeginObject(key);
    json.Number("type", object.GtIconType());
    json.Text("name", object.GtIconText());
    json.Text("image", object.GtBmapDisk());
    json.Number("iconNumber", object.GetIconNumber());
    json.Number("lookStatus", object.GtIconLookStatus());
    json.Number("displayMode", object.GtIconDisplayMode());
    json.Text("aliasList", object.GtAliasListName());
    json.Number("aliasId", object.GtAliasId());
    json.BeginArray("animations");
    for (int i = 0; i < object.GtNumAnimations(); ++i) {
        // The name comes as an array that belongs to the caller, so the unique_ptr frees it with
        // delete[] on each turn. It is written without a key, as an array element, and a null name
        // becomes null.
        std::unique_ptr<char[]> name(object.GtAnimageName(i));
        json.Text("", name.get());
    }
    json.EndArray();
    // The look is written only for an object that has its own. For others the "look" member is
    // absent, and "lookStatus" above tells why. The pointer is tested as well, because it is
    // dereferenced on the next line.
    if (object.GtIconLookStatus() == cvOwnLook && object.GtFormatPtr() != nullptr)
        WriteLookRecord(json, *object.GtFormatPtr(), "look");
    WriteKindBody(json, object);
    json.EndObject();
}

// Entries keep the order in which the folder holds them. The position belongs to the entry and the
// rest to the object, so x and y stand beside the "record" object, not inside it.
void WriteContentsList(JsonWriter& json, cvFolderIcon& folder, const char* key)
{
    json.BeginArray(key);
    for (int i = 0; i < folder.GtNumFldrDtls(); ++i) {
        const cvFolderDetails* detail = folder.GtFolderDetail(i);
        json.BeginObject();
        json.Number("x", detail->x);
        json.Number("y", detail->y);
        // An alias shows as -1 here, while its record still gives the object's own type: an alias
        // with icon type 3 has -1 in the entry and 3 in "record".
        json.Number("type", detail->object->GtIsIconAlias() ? -1 : detail->object->GtIconType());
        WriteObjectRecord(json, *detail->object, "record");
        json.EndObject();
    }
    json.EndArray();
}
