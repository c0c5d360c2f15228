// A named, ordered collection of presets with nested sub-lists, reached through one set of index-based
// operations whatever its storage (inside the pool file, in a file of its own, or a folder on disk).
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"

#include <vector>

class CmContainer;
class FPreset;

class FPresetList : public CmObject
{
    CM_CLASS(FPresetList, CmObject)
public:
    FPresetList();
    explicit FPresetList(const char* id);
    // A deep copy of the tree; the presets share their data objects with the source.
    FPresetList(const FPresetList& other);
    // The ID, then clones of the other list's presets and sub-lists.
    FPresetList& operator=(const FPresetList& other);
    ~FPresetList();

    const char* getID() const { return id.text(); }
    void setID(const char* text) { id = text ? text : ""; }

    virtual int32 countPresets();
    virtual const char* getPresetName(int32 index);
    // Pool lists: the stored object (no reference for the caller); folder lists: a new reference.
    virtual CmObject* getPresetObject(int32 index);
    virtual bool renamePreset(int32 index, const char* name);
    virtual bool isPresetModifiable(int32 index);
    virtual bool isPresetRenamed(int32 index);
    virtual void clearPresetRenamed(int32 index);
    // Adopts the caller's reference to the object; the new preset's index, or -1.
    virtual int32 addPreset(CmObject* object, const char* name, bool modifiable, int32 index);
    virtual bool removePreset(int32 index);
    // Removes the presets at the indexes (ascending) that `removePreset` would remove, in one pass; the
    // indexes removed, ascending.
    virtual std::vector<int32> removePresets(const std::vector<int32>& indexes);
    virtual bool removeReadOnlyPresets();
    virtual bool collectPresetObjects(CmContainer& out);
    virtual void acquire();
    virtual void releaseList();
    virtual int32 countSubLists();
    virtual FPresetList* getSubList(int32 index);
    virtual FPresetList* findSubList(const char* id);
    virtual FPresetList* addSubList(const char* id);
    // 0 inside the pool file, 1 a file of its own, 2 a folder.
    virtual int32 getStorageKind();

    // The other list's presets move here (appended), its sub-lists merge by ID or move over whole.
    void mergeFrom(FPresetList& other);
    void removeAllEntries();

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

protected:
    FPreset* presetAt(int32 index) const;

    CmCString id;
    CmArray presets;  // ownership 1
    CmArray subLists; // ownership 1
};

// A pool list kept in a file of its own beside the pool file.
class FPresetListOwnFile : public FPresetList
{
    CM_CLASS(FPresetListOwnFile, FPresetList)
public:
    FPresetListOwnFile() {}
    explicit FPresetListOwnFile(const char* id) : FPresetList(id) {}
    FPresetListOwnFile(const FPresetListOwnFile& other) : FPresetList(other) {}
    ~FPresetListOwnFile() {}

    int32 getStorageKind() override { return 1; }
};
