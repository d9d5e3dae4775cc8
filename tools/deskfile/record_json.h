// The records of the desktop files as JSON, field by field, from the
// objects the desktop's readers built.
#pragma once

#include "tools/deskfile/json_writer.h"

class cvCommonIcon;
class cvFolderIcon;
class cvIconInfo;

// One object record: the common part and the body of its kind.
void WriteObjectRecord(JsonWriter& json, cvCommonIcon& object, const char* key = "");
// A look record: caption attributes, box and picture sizes, both boxes.
void WriteLookRecord(JsonWriter& json, const cvIconInfo& look, const char* key);
// A folder's contents list: per entry position, type and object record.
void WriteContentsList(JsonWriter& json, cvFolderIcon& folder, const char* key);
