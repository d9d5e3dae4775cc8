/*
 * Compares datasets by name and looks them up in a sorted array; the comparisons rely on other
 * being a dataset item.
 */
#include "objects/dsetarr.h"

cvDatasetItem::cvDatasetItem(const char* datasetName) : name(datasetName)
{
    if (!name.AmIValid())
        InvalidateObject();
}

int cvDatasetItem::isEqual(const Object& other) const
{
    return name == static_cast<const cvDatasetItem&>(other).name;
}

int cvDatasetItem::isLessThan(const Object& other) const
{
    return name < static_cast<const cvDatasetItem&>(other).name;
}

int cvDatasetArray::Find(const char* name) const
{
    for (int i = lowerBound(); i < lowerBound() + getItemsInContainer(); ++i) {
        const cvDatasetItem* item = GtDataset(i);
        if (item == nullptr)
            break;
        // With A, C and E stored, looking for D passes A and C and stops at E with -1.
        if (item->GtDatasetName() < name)
            continue;
        return item->GtDatasetName() == name ? i : -1;
    }
    return -1;
}

cvDatasetItem* cvDatasetArray::GtDataset(int index) const
{
    Object* o = at(index);
    if (o == nullptr || o->isA() != cvDatasetItemClass)
        return nullptr;
    return static_cast<cvDatasetItem*>(o);
}
