/*
 * Presents a folder of preset files as a preset list, with its sub-folders as sub-lists. The
 * folder is read lazily: accessors call scanIfNeeded before they use the entries, which scanFolder
 * fills and sorts. An entry holds the path of its file, and the preset object is read from that
 * file on request. Presets are added, renamed and removed on disk first, and the entries follow
 * only when that succeeded. A process-wide registry finds registered lists by ID.
 */
#include "edit/presets/FFilePresetList.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "edit/presets/FPreset.h"
#include "edit/presets/FPresetFiles.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/files/FFileIterator.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <algorithm>

CM_REGISTER_CLASS(FFilePresetList, 0);

namespace file_preset_list {
CmArray& registry()
{
    static CmArray lists(0, 10); // ownership 0: no references
    return lists;
}
} // namespace file_preset_list

// The text starts the document's element name, so spaces become underscores: "Drum Kit" gives
// "Drum_Kit", and documentElement makes "Drum_KitPreset" of it.
CmCString presetDocumentPrefixOf(const char* id)
{
    CmCString out(id ? id : "");
    out.replace(' ', '_');
    return out;
}

// The registry takes no reference, so someone else must keep the list alive; the destructor takes
// it out again. Registering a list twice has no effect.
void FFilePresetList::registerList(FFilePresetList* list)
{
    if (list && !file_preset_list::registry().containsIdentical(list))
        file_preset_list::registry().add(list);
}

void FFilePresetList::unregisterList(FPresetList* list)
{
    CmArray& lists = file_preset_list::registry();
    int32 index = lists.findIdentical(list);
    if (index >= 0)
        lists.removeAt(index);
}

FFilePresetList* FFilePresetList::findRegistered(const char* id)
{
    CmArray& lists = file_preset_list::registry();
    for (int32 i = 0; i < lists.getCount(); ++i) {
        auto list = static_cast<FFilePresetList*>(lists.at(i));
        if (CmCString(list->getID()) == (id ? id : ""))
            return list;
    }
    return nullptr;
}

FFilePresetList::FFilePresetList() : folder(nullptr), scanned(true) {}

// Takes over the caller's reference to the folder. The ID must be set before the prefix, which is
// derived from it when none is passed. An empty prefix counts as passed and leaves the element
// name at "Preset".
FFilePresetList::FFilePresetList(FPath* adopted, const char* prefixText) : folder(adopted), scanned(false)
{
    if (folder)
        setID(folder->getName().text());
    prefix = prefixText ? CmCString(prefixText) : presetDocumentPrefixOf(getID());
}

FFilePresetList::FFilePresetList(const FFilePresetList& other)
    : FPresetList(other), folder(other.folder), scanned(other.scanned), prefix(other.prefix)
{
    if (folder)
        folder->addRef();
}

FFilePresetList::~FFilePresetList()
{
    unregisterList(this);
    if (folder)
        folder->release();
}

CmCString FFilePresetList::documentElement() const
{
    CmCString element(prefix);
    element.append("Preset");
    return element;
}

void FFilePresetList::scanFolder()
{
    // Set before reading, so a list without a folder or an iterator stays empty and is not scanned
    // again at each access.
    scanned = true;
    if (!folder)
        return;
    FNFileSystem* files = FNFileSystem::instance();
    auto iterator = CmRef<FFileIterator>::adopt(files->newIterator(folder, 0));
    while (iterator) {
        FPath* entry = iterator->next();
        if (!entry)
            break;
        if (entry->isFolder()) {
            // Reads one level only: the sub-list gets its own copy of the path, as entry belongs
            // to the iteration, and scans itself when it is first asked.
            auto sub = new FFilePresetList(static_cast<FPath*>(entry->clone()), prefix.text());
            if (!subLists.add(sub))
                sub->release();
            continue;
        }
        entry->updateFileType(false);
        if (!entry->getFileType().matches(getPresetFileType()))
            continue;
        CmCString base;
        entry->getBaseName(base, true);
        auto preset = new FPreset(entry->clone(), base.text());
        if (!presets.add(preset))
            preset->release();
    }
    presets.sort();
}

int32 FFilePresetList::countPresets()
{
    scanIfNeeded();
    return FPresetList::countPresets();
}

const char* FFilePresetList::getPresetName(int32 index)
{
    scanIfNeeded();
    return FPresetList::getPresetName(index);
}

CmObject* FFilePresetList::getPresetObject(int32 index)
{
    scanIfNeeded();
    FPreset* preset = presetAt(index);
    auto path = preset ? cmCast<FPath>(preset->getObject()) : nullptr;
    if (!path)
        return nullptr;
    auto attributes = cmNew<FAttributes>();
    CmCString element = documentElement();
    if (!readPresetDocument(path, element.text(), attributes))
        return nullptr;
    return attributes->getObject("Preset", "CmObject");
}

bool FFilePresetList::renamePreset(int32 index, const char* name)
{
    scanIfNeeded();
    FPreset* preset = presetAt(index);
    auto path = preset ? cmCast<FPath>(preset->getObject()) : nullptr;
    if (!path || !preset->isModifiable() || !folder)
        return false;
    CmCString extension;
    CmCString fileName(name ? name : "");
    // The extension is kept, and its dot has to be added: "Cold.abc" renamed to "Warm" becomes
    // "Warm.abc".
    if (path->getExtension(extension) && !extension.isEmpty())
        fileName.append(".").append(extension.text());
    // The new name must be one file in this list's folder.
    auto target = CmRef<FNPath>::adopt(newPresetPathInside(*folder, fileName.text(), FPath::kFile, nullptr));
    if (!target || !isSafePresetName(name))
        return false;
    if (!FNFileSystem::instance()->rename(path, fileName.text()))
        return false;
    // Reached only when the file has its new name. No sort follows, so index still means this
    // preset.
    preset->setName(name);
    return true;
}

bool FFilePresetList::isPresetModifiable(int32 index)
{
    scanIfNeeded();
    return FPresetList::isPresetModifiable(index);
}

bool FFilePresetList::isPresetRenamed(int32 index)
{
    scanIfNeeded();
    return FPresetList::isPresetRenamed(index);
}

void FFilePresetList::clearPresetRenamed(int32 index)
{
    scanIfNeeded();
    FPresetList::clearPresetRenamed(index);
}

// Returns the index of the new preset or -1. The last argument is ignored, since sorting decides
// the position. A file that already exists is not overwritten but makes the call fail.
int32 FFilePresetList::addPreset(CmObject* object, const char* name, bool modifiable, int32)
{
    // The caller's reference: the object is written, not kept.
    CmRef<CmObject> held = CmRef<CmObject>::adopt(object);
    if (isEmptyText(name) || !folder)
        return -1;
    auto path = CmRef<FNPath>::adopt(newPresetPathInside(*folder, name, FPath::kFile, &getPresetFileType()));
    if (!path)
        return -1;
    // A list's folder is never made by adding to it.
    FNFileSystem* files = FNFileSystem::instance();
    if (files->exists(path) || !files->folderExists(folder))
        return -1;
    // Must come before the file is written: a first scan after that would list the new file, and
    // the add below would list it a second time.
    scanIfNeeded();
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("Can Modify", modifiable ? 1 : 0);
    attributes->setObject("Preset", object, false);
    CmCString element = documentElement();
    if (!writePresetDocument(path, element.text(), attributes, false))
        return -1;
    CmCString base;
    path->getBaseName(base, true);
    // The preset takes over one reference and the local path releases its own on return, so a
    // second one is needed.
    path->addRef();
    auto preset = new FPreset(path.get(), base.text());
    if (!modifiable)
        preset->setFlags(0);
    if (!presets.add(preset)) {
        preset->release();
        return -1;
    }
    presets.sort();
    return presets.findIdentical(preset);
}

// Deletes the file but leaves the entry. Callers must have scanned before, and take the entry out
// themselves when this returns true.
bool FFilePresetList::deletePresetFile(int32 index)
{
    FPreset* preset = presetAt(index);
    auto path = preset ? cmCast<FPath>(preset->getObject()) : nullptr;
    return path && preset->isModifiable() && FNFileSystem::instance()->deleteFile(path);
}

bool FFilePresetList::removePreset(int32 index)
{
    scanIfNeeded();
    return deletePresetFile(index) && presets.removeAt(index);
}

// The indexes must be ascending. Entries stay in place while the files are deleted, so the
// positions remain valid; one pass at the end drops those whose file is gone. Given 1, 3, 4 with 3
// not modifiable, removed collects 4, 1 and is reversed to 1, 4, which the pass needs and the
// caller gets.
std::vector<int32> FFilePresetList::removePresets(const std::vector<int32>& indexes)
{
    scanIfNeeded();
    std::vector<int32> removed;
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        if (deletePresetFile(*it))
            removed.push_back(*it);
    std::reverse(removed.begin(), removed.end());
    size_t next = 0;
    int32 index = 0;
    presets.removeWhere([&](CmObject*) {
        const int32 at = index++;
        while (next < removed.size() && removed[next] < at)
            ++next;
        return next < removed.size() && removed[next] == at;
    });
    return removed;
}

void FFilePresetList::acquire()
{
    addRef();
}

void FFilePresetList::releaseList()
{
    // Checked before the release, after which the object may be gone. A count of 1 means this call
    // ends the list; the destructor then finds nothing left to unregister.
    if (getRefCount() == 1)
        unregisterList(this);
    release();
}

bool FFilePresetList::collectPresetObjects(CmContainer&)
{
    return false;
}

int32 FFilePresetList::countSubLists()
{
    scanIfNeeded();
    return FPresetList::countSubLists();
}

FPresetList* FFilePresetList::getSubList(int32 index)
{
    scanIfNeeded();
    return FPresetList::getSubList(index);
}

FPresetList* FFilePresetList::findSubList(const char* id)
{
    scanIfNeeded();
    return FPresetList::findSubList(id);
}

FPresetList* FFilePresetList::addSubList(const char* id)
{
    scanIfNeeded();
    if (!folder)
        return nullptr;
    // The new list takes over this reference, so releasing the list when it cannot be added gives
    // up the path too.
    FNPath* path = newPresetPathInside(*folder, id, FPath::kFolder, nullptr);
    if (!path)
        return nullptr;
    // The prefix of this list, as a sub-list found in its folder gets: the presets written into the new
    // sub-list are read by that one after the next start.
    auto list = new FFilePresetList(path, prefix.text());
    if (!subLists.add(list)) {
        list->release();
        return nullptr;
    }
    return list;
}
