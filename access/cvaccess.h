// Group access rights: per DMS user group (keyed by its access code) a
// rights bit string of at most 20 bytes, right r being bit r - 1, most
// significant bit first. Groups with rights of their own are stored in
// DESKTOP.ACC of the desk-data directory (a 16-bit count, then per group the
// code and the rights as stored texts); the others follow the default
// rights of DESKTOP.DAC.
#pragma once

#include "core/cvtext.h"
#include "platform/owl/containers.h"
#include "platform/owl/validobject.h"
#include "platform/win/windef.h"

#include <cstdint>

inline constexpr classType cvGroupAccessClass = 330;
inline constexpr classType cvAccessArrayClass = 331;
// The longest rights string, in bytes.
inline constexpr int cvRightsLength = 20;

class cvGroupAccess : public Sortable, public virtual ValidObject {
public:
    // A copy of code and of rights (cut to 20 bytes); no description.
    cvGroupAccess(const cvText& code, const cvText& rights, std::int16_t usesDefault);
    // Reads code and rights; invalid when either cannot be read (or the
    // handle is not above 0).
    explicit cvGroupAccess(HFILE file);

    classType isA() const override { return cvGroupAccessClass; }
    const char* nameOf() const override { return "cvGroupAccess"; }
    int isEqual(const Object& other) const override;
    int isLessThan(const Object& other) const override;

    // Writes code and rights: 0, or -1 (also for a handle of 0 or less).
    int cvSave(HFILE file) const;

    const cvText& GtCode() const { return code; }
    const cvText& GtRights() const { return rights; }
    void StRights(const cvText& r) { rights = cvText(r, cvRightsLength); }
    const cvText& GtDescription() const { return description; }
    void StDescription(const char* d) { description.StTextStr(d); }
    std::int16_t GtUsesDefault() const { return usesdefault; }
    void StUsesDefault(std::int16_t u) { usesdefault = u; }

private:
    cvText code;
    cvText description;
    std::int16_t usesdefault = 0;
    cvText rights{nullptr, cvRightsLength};
};

// The groups with rights of their own, sorted by code; owns them.
class cvAccessArray : public SortedArray {
public:
    cvAccessArray(int capacity = 10, int delta = 5) : SortedArray(capacity, 0, delta) {}
    classType isA() const override { return cvAccessArrayClass; }
    const char* nameOf() const override { return "cvAccessArray"; }

    // Empties the array and reads count and groups (nothing for
    // HFILE_ERROR). A short count means no groups; reading stops at the
    // first group that cannot be read, keeping those before it.
    void cvRead(HFILE file);
    // Writes count and groups: 0, or -1 (HFILE_ERROR, a short write).
    int cvSave(HFILE file) const;
    // The group of an access code (exact comparison), or null.
    cvGroupAccess* FindGroup(const cvText& code) const;
    cvGroupAccess* GtGroup(int index) const { return static_cast<cvGroupAccess*>(at(index)); }
};
