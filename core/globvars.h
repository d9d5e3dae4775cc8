// The five default looks ("formats"), one per object kind: slot k holds the
// default look, image and caption of objects of type k (0 document, 1 folder,
// 2 search, 3 application, 4 service).
#pragma once

class cvCommonIcon;

class cvGlobalVars {
public:
    static constexpr int formatCount = 5;

    cvGlobalVars() = default;
    cvGlobalVars(const cvGlobalVars&) = delete;
    cvGlobalVars& operator=(const cvGlobalVars&) = delete;
    virtual ~cvGlobalVars() = default;

    // The format of that slot; an index outside 1 to 4 means slot 0.
    cvCommonIcon* GetFormats(int index) const { return formats[SlotOf(index)]; }
    // Stores the format without deleting the one it replaces (the global
    // state owns the formats and deletes them itself).
    void SetFormats(int index, cvCommonIcon* object) { formats[SlotOf(index)] = object; }
    // Empties every slot without deleting.
    void ClearFormats();

private:
    static int SlotOf(int index) { return index >= 1 && index < formatCount ? index : 0; }

    cvCommonIcon* formats[formatCount] = {};
};
