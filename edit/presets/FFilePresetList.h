// A preset list that mirrors a folder: one file per preset (its base name is the preset's name, its path
// the preset's object), sub-folders as sub-lists. The folder is read once, at the first operation that
// needs it; presets are written and removed file by file.
#pragma once

#include "edit/presets/FPresetList.h"

class FPath;

class FFilePresetList : public FPresetList
{
    CM_CLASS(FFilePresetList, FPresetList)
public:
    FFilePresetList();
    // Adopts the caller's reference to the folder; the ID is the folder's name, the prefix the given
    // text or else the ID with blanks turned into '_'.
    FFilePresetList(FPath* folder, const char* prefix);
    FFilePresetList(const FFilePresetList& other);
    ~FFilePresetList();

    FPath* getFolder() const { return folder; }
    const char* getDocumentPrefix() const { return prefix.text(); }
    bool isScanned() const { return scanned; }

    int32 countPresets() override;
    const char* getPresetName(int32 index) override;
    CmObject* getPresetObject(int32 index) override;
    bool renamePreset(int32 index, const char* name) override;
    bool isPresetModifiable(int32 index) override;
    bool isPresetRenamed(int32 index) override;
    void clearPresetRenamed(int32 index) override;
    int32 addPreset(CmObject* object, const char* name, bool modifiable, int32 index) override;
    bool removePreset(int32 index) override;
    // Each file deleted in turn, last first; the presets whose files went leave the list in one pass.
    std::vector<int32> removePresets(const std::vector<int32>& indexes) override;
    void acquire() override;
    void releaseList() override;
    bool collectPresetObjects(CmContainer& out) override;
    int32 countSubLists() override;
    FPresetList* getSubList(int32 index) override;
    FPresetList* findSubList(const char* id) override;
    FPresetList* addSubList(const char* id) override;
    int32 getStorageKind() override { return 2; }

    void scanFolder();

    // The registry of folder lists in use (no references held), searched by ID.
    static void registerList(FFilePresetList* list);
    static void unregisterList(FPresetList* list);
    static FFilePresetList* findRegistered(const char* id);

private:
    void scanIfNeeded()
    {
        if (!scanned)
            scanFolder();
    }
    CmCString documentElement() const;
    // Deletes the file of the preset at the index when the preset may be removed; the list keeps it.
    bool deletePresetFile(int32 index);

    FPath* folder; // one reference
    bool scanned;
    CmCString prefix;
};

// The ID with every blank turned into '_'.
CmCString presetDocumentPrefixOf(const char* id);
