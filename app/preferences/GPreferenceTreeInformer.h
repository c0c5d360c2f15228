// The page tree of the preference editor: pages and the items with a page of their own, named by their
// names. Column 1 is the "Store" column: a cross marks an entry whose preferences a configuration
// stores, and a click there marks or unmarks the entry with everything below it (or with a modifier key
// held, every listed entry of the tree).
#pragma once

#include "edit/trees/GTreeInformer.h"

class GPreferenceTreeInformer : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(GPreferenceTreeInformer, GTreeInformer)
public:
    enum : int32 { kStoreColumn = 1 };

    GPreferenceTreeInformer(GTree* tree, uint32 options);
    ~GPreferenceTreeInformer();

    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    bool entryClicked(GTreeEntry* entry, const URect& cell, int32 column, GTreeViewerBase* viewer,
                      int32 clickFlags) override;
};
