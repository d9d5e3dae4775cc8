// The list of the DMS's datasets, read once after the desktop and offered by
// the dialogs that let the user pick a dataset.
#pragma once

#include "core/cvtext.h"
#include "platform/owl/containers.h"
#include "platform/owl/validobject.h"

inline constexpr classType cvDatasetItemClass = firstUserClass + 40;

// One dataset, named by its DMS name.
class cvDatasetItem : public Sortable, public virtual ValidObject {
public:
    explicit cvDatasetItem(const char* name);

    classType isA() const override { return cvDatasetItemClass; }
    const char* nameOf() const override { return "cvDatasetItem"; }
    int isEqual(const Object& other) const override;
    int isLessThan(const Object& other) const override;

    const cvText& GtDatasetName() const { return name; }

private:
    cvText name;
};

// The datasets in name order; owns its items.
class cvDatasetArray : public SortedArray {
public:
    // Room for five items, growing one at a time.
    cvDatasetArray() : SortedArray(4, 0, 1) {}

    // The index of the item with that name, or -1. Scans in order and stops
    // at the first item not less than the name.
    int Find(const char* name) const;
    // The item at index, or null.
    cvDatasetItem* GtDataset(int index) const;
};
