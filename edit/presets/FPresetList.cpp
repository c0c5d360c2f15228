/*
 * Keeps an ordered array of presets and an array of nested lists under one ID, and gives access to
 * presets by index. presetAt does the range test for the methods that take an index, which answer
 * its null with null or false or do nothing. Renaming and removing by index require a modifiable
 * preset; merging does not ask for it. The attribute form recurses through the sub-lists, while
 * the stream form holds the ID and the modifiable presets alone. Indexes shift when presets are
 * inserted or removed, so a caller must not keep them across such calls.
 */
#include "edit/presets/FPresetList.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "edit/presets/FPreset.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "ui/skin/model/UINameIndex.h"

CM_REGISTER_CLASS(FPresetList, 0);
CM_REGISTER_CLASS(FPresetListOwnFile, 0);

FPresetList::FPresetList() : presets(0, 10), subLists(0, 10)
{
    // Ownership 1 makes the arrays release their elements on removal. A successful add takes over
    // the caller's reference, which is why a failed one is followed by a release in the methods
    // below.
    presets.setOwnership(1);
    subLists.setOwnership(1);
}

FPresetList::FPresetList(const char* text) : FPresetList()
{
    setID(text);
}

FPresetList::FPresetList(const FPresetList& other) : CmObject(other), id(other.id), presets(0, 10), subLists(0, 10)
{
    presets.setOwnership(1);
    subLists.setOwnership(1);
    presets.addAll(other.presets);
    subLists.addAll(other.subLists);
}

FPresetList& FPresetList::operator=(const FPresetList& other)
{
    // Without this test removeAllEntries would empty the source before it is read.
    if (this == &other)
        return *this;
    id = other.id;
    removeAllEntries();
    presets.addAll(other.presets);
    subLists.addAll(other.subLists);
    return *this;
}

FPresetList::~FPresetList()
{
    removeAllEntries();
}

FPreset* FPresetList::presetAt(int32 index) const
{
    if (index < 0 || index >= presets.getCount())
        return nullptr;
    return static_cast<FPreset*>(presets.at(index));
}

int32 FPresetList::countPresets() { return presets.getCount(); }

const char* FPresetList::getPresetName(int32 index)
{
    FPreset* preset = presetAt(index);
    return preset ? preset->getName() : nullptr;
}

CmObject* FPresetList::getPresetObject(int32 index)
{
    FPreset* preset = presetAt(index);
    return preset ? preset->getObject() : nullptr;
}

bool FPresetList::renamePreset(int32 index, const char* name)
{
    FPreset* preset = presetAt(index);
    if (!preset || !preset->isModifiable())
        return false;
    preset->setName(name);
    return true;
}

bool FPresetList::isPresetModifiable(int32 index)
{
    FPreset* preset = presetAt(index);
    return preset && preset->isModifiable();
}

bool FPresetList::isPresetRenamed(int32 index)
{
    FPreset* preset = presetAt(index);
    return preset && preset->isRenamed();
}

void FPresetList::clearPresetRenamed(int32 index)
{
    if (FPreset* preset = presetAt(index))
        preset->setFlags(preset->getFlags() & ~uint32(FPreset::kRenamed));
}

int32 FPresetList::addPreset(CmObject* object, const char* name, bool modifiable, int32 index)
{
    auto preset = new FPreset(object, name);
    if (!modifiable)
        preset->setFlags(0);
    int32 count = presets.getCount();
    // With 3 presets, index 3 goes through insertAt and lands at the end, while -1 or 4 is
    // appended and also returns 3.
    if (index < 0 || index > count) {
        if (!presets.add(preset)) {
            // The preset has adopted the object, so this also drops the reference the caller
            // handed in.
            preset->release();
            return -1;
        }
        return presets.getCount() - 1;
    }
    if (!presets.insertAt(index, preset)) {
        preset->release();
        return -1;
    }
    return index;
}

bool FPresetList::removePreset(int32 index)
{
    FPreset* preset = presetAt(index);
    return preset && preset->isModifiable() && presets.removeAt(index);
}

// Removes many presets in one walk by moving through the indexes and the presets side by side, so
// the indexes must be ascending. The counter follows the positions from before the removal. For
// {1, 3} with preset 3 read-only, preset 1 goes, preset 3 stays and the result is {1}.
std::vector<int32> FPresetList::removePresets(const std::vector<int32>& indexes)
{
    std::vector<int32> removed;
    size_t next = 0;
    int32 index = 0;
    presets.removeWhere([&](CmObject* preset) {
        // Indexes already passed are stepped over, so a repeat such as {1, 1} or a negative index
        // does not block the ones after it.
        while (next < indexes.size() && indexes[next] < index)
            ++next;
        const bool gone =
            next < indexes.size() && indexes[next] == index && static_cast<FPreset*>(preset)->isModifiable();
        if (gone)
            removed.push_back(index);
        ++index;
        return gone;
    });
    return removed;
}

bool FPresetList::removeReadOnlyPresets()
{
    return presets.removeWhere(
               [](CmObject* preset) { return !static_cast<FPreset*>(preset)->isModifiable(); }) > 0;
}

bool FPresetList::collectPresetObjects(CmContainer& out)
{
    for (int32 i = 0; i < presets.getCount(); ++i)
        if (CmObject* object = presetAt(i)->getObject())
            out.add(object);
    return true;
}

void FPresetList::acquire() {}

void FPresetList::releaseList() {}

int32 FPresetList::countSubLists() { return subLists.getCount(); }

FPresetList* FPresetList::getSubList(int32 index)
{
    if (index < 0 || index >= subLists.getCount())
        return nullptr;
    return static_cast<FPresetList*>(subLists.at(index));
}

FPresetList* FPresetList::findSubList(const char* text)
{
    for (int32 i = 0; i < subLists.getCount(); ++i) {
        cmCountElementVisits(1);
        auto list = static_cast<FPresetList*>(subLists.at(i));
        // A null ID is looked up as the empty one. The first match wins when IDs repeat, and
        // addSubList does not test for a repeat.
        if (list->id == (text ? text : ""))
            return list;
    }
    return nullptr;
}

FPresetList* FPresetList::addSubList(const char* text)
{
    auto list = new FPresetList(text);
    if (!subLists.add(list)) {
        list->release();
        return nullptr;
    }
    return list;
}

int32 FPresetList::getStorageKind() { return 0; }

// Moves the contents out of the other list and leaves it empty. Its presets go behind the ones
// here, with no test for equal names. A sub-list whose ID is present here is merged into that one
// by recursion; the others are taken over whole.
void FPresetList::mergeFrom(FPresetList& other)
{
    if (&other == this)
        return;
    // The presets move: taken out of the other array without releasing them.
    other.presets.setOwnership(0);
    // The references pass to this array; a preset that cannot be added has no owner left and is
    // released.
    for (int32 i = 0; i < other.presets.getCount(); ++i)
        if (!presets.add(other.presets.at(i)))
            other.presets.at(i)->release();
    other.presets.removeAll();
    other.presets.setOwnership(1);

    if (other.subLists.getCount() > 0) {
        // The sub-lists by ID, so that each of the other's finds its own without a walk.
        UINameIndex mine;
        const int32 held = countSubLists();
        for (int32 i = 0; i < held; ++i) {
            auto list = static_cast<FPresetList*>(subLists.at(i));
            mine.add(list->getID(), list);
        }
        for (int32 i = 0; i < other.subLists.getCount(); ++i) {
            auto sub = static_cast<FPresetList*>(other.subLists.at(i));
            cmCountElementVisits(1);
            if (auto same = static_cast<FPresetList*>(mine.find(sub->getID()))) {
                same->mergeFrom(*sub);
            } else {
                // The other array still owns the sub-list and releases it in removeAll below, so
                // this array needs a reference of its own.
                sub->addRef();
                // Indexing the newcomer lets a later sub-list of the other with the same ID merge
                // into it.
                if (subLists.add(sub))
                    mine.add(sub->getID(), sub);
                else
                    sub->release();
            }
        }
    }
    other.subLists.removeAll();
}

void FPresetList::removeAllEntries()
{
    subLists.removeAll();
    presets.removeAll();
}

bool FPresetList::storeAttributes(FAttributes& attributes)
{
    attributes.setCString("ID", id.text(), true);
    bool wrote = false;
    for (int32 i = 0; i < presets.getCount(); ++i) {
        FPreset* preset = presetAt(i);
        // Read-only presets and presets without an object are left out, so a list with only those
        // and no sub-lists returns false.
        if (preset->isModifiable() && preset->getObject() && attributes.appendObject("Presets", preset, false))
            wrote = true;
    }
    for (int32 i = 0; i < subLists.getCount(); ++i)
        attributes.appendObject("SubLists", subLists.at(i), false);
    return wrote || subLists.getCount() > 0;
}

bool FPresetList::restoreAttributes(FAttributes& attributes)
{
    // Emptied before the ID is checked: a failed restore leaves no entries, though the old ID
    // stays.
    removeAllEntries();
    CmCString text;
    if (!attributes.hasMember("ID") || !attributes.getString("ID", text))
        return false;
    id = text;
    while (FAttributes* item = attributes.getNextSubAttributes("Presets")) {
        auto preset = new FPreset();
        preset->restoreAttributes(*item);
        item->release();
        if (!presets.add(preset))
            preset->release();
    }
    while (FAttributes* item = attributes.getNextSubAttributes("SubLists")) {
        auto list = new FPresetList();
        bool ok = list->restoreAttributes(*item);
        item->release();
        // A sub-list that fails to restore is dropped, and the remaining ones are still read.
        if (!ok || !subLists.add(list))
            list->release();
    }
    return true;
}

bool FPresetList::save(FArchive& archive)
{
    if (!id.save(archive))
        return false;
    CmArray stored(0, 10);
    for (int32 i = 0; i < presets.getCount(); ++i)
        if (presetAt(i)->isModifiable())
            stored.add(presetAt(i));
    // The presets were added without references of their own. Ownership is 1 only during the save
    // and back at 0 before removeAll, which would otherwise release presets this list still holds.
    stored.setOwnership(1);
    bool ok = stored.CmContainer::save(archive);
    stored.setOwnership(0);
    stored.removeAll();
    return ok && archive.getStatus() == 0;
}

bool FPresetList::load(FArchive& archive)
{
    removeAllEntries();
    if (!id.load(archive))
        return false;
    CmArray loaded(0, 10);
    if (!loaded.CmContainer::load(archive))
        return false;
    for (int32 i = 0; i < loaded.getCount(); ++i) {
        auto preset = cmCast<FPreset>(loaded.at(i));
        if (!preset)
            continue;
        // This list takes a reference of its own, since the loaded object belongs to the temporary
        // array.
        preset->addRef();
        if (!presets.add(preset))
            preset->release();
    }
    return archive.getStatus() == 0;
}
