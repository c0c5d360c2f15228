// The process-wide preset store: the lists kept in the pool file "RAMPresets.xml" or in files of their
// own ("<ID>.pxml") in the user's "Presets" folder, and the folder lists handed out to their users.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "ui/skin/model/UINameIndex.h"

#include <vector>

class FPath;
class FPresetList;

class FPresetPool : public CmObject
{
    CM_CLASS(FPresetPool, CmObject)
public:
    FPresetPool();
    FPresetPool(const FPresetPool&) = delete;
    ~FPresetPool();

    static FPresetPool* instance();

    // Kind 0 or 1: a pool list (found whatever its kind, else made). Any other kind: the folder list of
    // that ID, with one reference for the caller (given back with releaseList), on the folder named by
    // the ID in "Presets" of the folder or of the user's settings folder; null when the ID is not one
    // path component.
    FPresetList* getList(const char* id, int32 kind, const FPath* folder);
    FPresetList* findOrCreateList(const char* id, bool ownFile);
    // A skin's preset: appended to the pool list of that ID, which adopts the caller's reference. The
    // skin descriptions hand their presets here.
    static void takeSkinPreset(const char* listId, CmObject* preset, const char* name, bool modifiable);
    int32 countLists() const { return lists.getCount(); }
    FPresetList* getListAt(int32 index) const;

    // Reads the pool file and the own-file lists of the folder, each by the ID stored in it; true when
    // anything was read.
    [[nodiscard]] bool loadFrom(const FPath& folder);
    // Writes the pool file and the own-file lists into the folder (made when missing); each file
    // replaces the old one only when it is whole. A list's own file is named by its ID, or, for an ID
    // that is no safe file name, by the ID with each unsafe character as "%XX"; a name another list took
    // in this save gets a number. Once a list is stored, the other files of this folder it was read from
    // (a file named otherwise, or an own file merged into a list of the pool file) are removed, so that
    // the next start reads each list once. False when a write failed.
    [[nodiscard]] bool saveTo(const FPath& folder);
    // Reads the user's presets. At the first start the program's "Presets" folder is copied there first;
    // a copy that stops halfway (a file held open by another program) is undone, the person is told, and
    // the next start completes it: the files the user's folder is missing are copied, and the program's
    // pool files it does not hold yet are taken into the pool, which saves them there at the end.
    void startupLoad();
    // Saves into the user's folder; presets that could not be saved are told.
    void exitSave();
    static void addLoadListener(void (*listener)());
    void removeFolderList(FPresetList* list);

    // The folder "Presets" in the user's settings folder (a new path for the caller).
    static FPath* newUserFolder();

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(FArchive& archive) override;

private:
    struct ReadFile
    {
        FPresetList* list; // one of lists
        CmCString folder;
        CmCString name;
    };

    [[nodiscard]] bool readOwnFileList(FPath* file);
    // Removes the files the stored lists were read from in the folder, except those just written.
    void removeMergedFiles(const CmCString& folder, bool poolStored, const std::vector<FPresetList*>& stored,
                           const std::vector<CmCString>& written);

    // Appends a list and files it by its ID.
    bool addList(FPresetList* list);

    CmArray lists; // ownership 1
    UINameIndex listsById; // the lists by ID
    std::vector<ReadFile> readFiles; // the own files each list was read from
    // The copy of the program's presets while it is not complete: files that could not be copied at this
    // start, and the program's pool files the pool could not take in.
    bool copyUnderWay = false;
    int32 copyFailures = 0;
    std::vector<CmCString> copyPending;
};
