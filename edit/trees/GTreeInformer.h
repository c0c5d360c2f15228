// The data source of a tree model: it knows the data model behind the entries, names them, fills an
// entry's sub-entries on demand, orders them, and consents to inserting, moving and removing data. It
// holds its tree and is the tree's informer while it lives.
#pragma once

#include "core/CmObject.h"

class CmContainer;
class GTree;
class GTreeEntry;

class GTreeInformer : public CmObject
{
    CM_CLASS(GTreeInformer, CmObject)
public:
    enum Flags : uint32 {
        kNoMoving = 0x2,    // entries may not be moved
        kMouseOption = 0x4, // consulted by the viewers' mouse handling
        kSubclassBit = 0x20
    };
    // Filling answers: the tree's sort state inverted, the informer's order kept.
    enum FillFlags : uint8 { kInvertSort = 0x01, kKeepOrder = 0x02 };

    // Holds the tree and becomes its informer when it has none.
    GTreeInformer(GTree* tree, uint32 flags);
    GTreeInformer(const GTreeInformer& other);
    ~GTreeInformer();

    GTree* getTree() const { return tree; }
    uint32 getInformerFlags() const { return informerFlags; }
    void setInformerFlags(uint32 value) { informerFlags = value; }

    // Adds the entries selected in the viewers shown over the tree; true when any was added.
    virtual bool entriesChanged(CmContainer& list, int32, int32);
    // The entries over a data object (or the entry itself) are brought up to date: with refill their
    // sub-entries are dropped and filled again, otherwise they move to their sorted place.
    virtual void entryChanged(CmObject* entryOrData, bool refill, bool deep);
    // A model's name; null for anything else.
    virtual const char* getEntryName(CmObject* data);
    virtual bool hasSubEntries(CmObject* data, GTreeEntry* parent);
    virtual bool isEntryShown(GTreeEntry* entry);
    // Adds the data objects below the object to the list, each with one reference for the list.
    virtual bool fillSubEntries(CmObject* data, CmContainer& list, uint8* outFlags);
    // Asked before fillSubEntries, with the entry itself.
    virtual bool reservedQueryA(GTreeEntry* entry, CmContainer& list, uint8* outFlags);
    // -1 when unknown.
    virtual int32 countSubEntries(CmObject* data, bool foldersOnly);
    // Consent to insert objects below the parent.
    virtual bool reservedQueryB(CmContainer& objects, GTreeEntry* parent);
    // Removes the objects from the data model.
    virtual bool reservedQueryC(CmContainer& objects, CmObject* parentData);
    // Moves the objects in the data model.
    virtual bool reservedQueryD(CmContainer& objects, CmObject* oldParentData, CmObject* newParentData);
    // Accepts a drop or a move of the object (null: anything) onto the target.
    virtual bool reservedQueryE(CmObject* object, CmObject* target);
    // Consent to remove the data object.
    virtual bool reservedQueryF(CmObject* data, bool isSubEntry);
    // Folders first, then names without regard to case.
    virtual int32 compareEntries(GTreeEntry* a, GTreeEntry* b);

    // The first data object of that class at or above the entry.
    CmObject* findDataOfClass(GTreeEntry* entry, const char* className) const;

private:
    GTree* tree;
    uint32 informerFlags;
};
