// A tree informer for trees of mixed objects: it asks its delegate informers, in the order they were
// added, each of which knows some kinds of object. What no delegate answers gets the tree informer's
// defaults (a model's name).
#pragma once

#include "core/containers/CmLinkedList.h"
#include "edit/trees/GTreeInformer.h"

class GTreeObjectsInformer : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(GTreeObjectsInformer, GTreeInformer)
public:
    GTreeObjectsInformer();
    GTreeObjectsInformer(GTree* tree, uint32 options);
    // The delegates are cloned.
    GTreeObjectsInformer(const GTreeObjectsInformer& other);
    ~GTreeObjectsInformer();

    // Appends the delegate (the caller's reference passes to the list); false for null.
    virtual bool addInformer(GTreeInformer* informer);
    int32 countInformers() const { return delegates.getCount(); }

    const char* getEntryName(CmObject* object) override;
    bool renameEntry(GTreeEntry* entry, const char* newName) override;
    // The first delegate answer above 0 with that delegate's icon; else 0 (models have no icon).
    int32 getIcon(CmObject* object, int32 state, UBitmap*& out) override;
    bool getEntryIcon(GTreeEntry* entry, int32 state, UBitmap*& out) override;
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    bool setupColumns(CmObject* object, UColumnList* columns, int32 which) override;
    bool entryClicked(GTreeEntry* entry, const URect& cell, int32 column, GTreeViewerBase* viewer,
                      int32 clickFlags) override;
    bool editEntry(GTreeEntry* entry, int32 column, UValue* value, const URect& cell) override;
    bool hasSubEntries(CmObject* object, GTreeEntry* parent) override;
    // Always true.
    bool isEntryShown(GTreeEntry* entry) override;
    // Every delegate adds what it knows, in order.
    bool fillSubEntries(CmObject* object, CmContainer& list, uint8* outFlags) override;
    // 1 when a delegate counts any, else 0.
    int32 countSubEntries(CmObject* object, bool foldersOnly) override;
    // True when a delegate consents; false without delegates.
    bool canRename(CmObject* object) override;

private:
    GTreeInformer* delegateAt(int32 index) const { return static_cast<GTreeInformer*>(delegates.at(index)); }
    // The first delegate for which the question answers true.
    template <class F> bool anyDelegate(F&& ask) const
    {
        for (int32 i = 0; i < delegates.getCount(); ++i)
            if (ask(delegateAt(i)))
                return true;
        return false;
    }

    CmLinkedList delegates; // owning
};
