/*
 * Maps a tree of preset banks onto a tree of preset lists and moves device state in and out of
 * them. The top bank opens its list by bank ID when first needed and holds it; sub-banks only
 * borrow their sub-lists, so they must go before that hold does. Presets are matched by comparing
 * binary forms, not object identity. Storing runs through a preset list value, with the handler
 * part supplying the object and the namer part its name. Stores and removals that change the
 * numbering are recorded on the top bank, which then signals its dependants.
 */
#include "studio/presets/PHostPresets.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "edit/presets/FFilePresetList.h"
#include "edit/presets/FPresetFiles.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPool.h"
#include "edit/presets/UPresetListValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FPath.h"
#include "studio/devices/PDeviceNode.h"
#include "studio/presets/FAttribPreset.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

CM_REGISTER_CLASS(PHostPresets, 0);

namespace {

// The object's binary form in a new memory stream; null when writing failed.
CmRef<FMemoryStream> binaryFormOf(CmObject* object)
{
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    bool written;
    {
        // The inner block ends the archive's life before the stream is handed on.
        FBinaryArchive archive(stream, true);
        written = archive.writeObject(object) && archive.getStatus() == kArchiveOk;
    }
    return written ? stream : CmRef<FMemoryStream>();
}

// A null name counts as an empty one, since a string cannot be built from null.
std::string presetNameText(const char* name) { return name ? name : ""; }

// Built with an explicit length, so zero bytes inside the form do not cut the key short.
std::string bytesOf(const FMemoryStream& form)
{
    return std::string(reinterpret_cast<const char*>(form.getData()), size_t(form.getSize()));
}

// Positions still standing among n, counted in a tree of sums: how many stand before a position.
class StandingPositions
{
public:
    explicit StandingPositions(int32 count) : sums(size_t(count) + 1, 0)
    {
        // Builds the tree in one pass: each slot adds its own 1 and passes its finished sum up to
        // the next slot covering it. For a count of 4, slots 1 to 4 end as 1, 2, 1, 4.
        for (int32 i = 1; i <= count; ++i) {
            sums[size_t(i)] += 1;
            const int32 up = i + (i & -i);
            if (up <= count)
                sums[size_t(up)] += sums[size_t(i)];
        }
    }
    // Positions count from 0 and tree slots from 1, hence the + 1. A position may be dropped only
    // once, or the sums go wrong. With 4 positions, drop(0) lowers slots 1, 2 and 4.
    void drop(int32 position)
    {
        for (int32 i = position + 1; i < int32(sums.size()); i += i & -i)
            --sums[size_t(i)];
    }
    int32 standingBefore(int32 position) const
    {
        // Adds up the slots that together cover everything below the position. After drop(0),
        // standingBefore(3) adds slots 3 and 2, 1 + 1 = 2, for positions 1 and 2.
        int32 count = 0;
        for (int32 i = position; i > 0; i -= i & -i)
            count += sums[size_t(i)];
        return count;
    }

private:
    std::vector<int32> sums;
};

CmObject* contextObject(uint32 context)
{
    return reinterpret_cast<CmObject*>(static_cast<uintptr_t>(context));
}

} // namespace

PHostPresets::PHostPresets()
    : handler(this), namer(this), storageType(0), presetList(nullptr), listHeld(false), pendingName(nullptr)
{
}

PHostPresets::PHostPresets(FPresetList* list, PHostPresets* parent)
    : PPresetBank(list && list->getID() ? list->getID() : "", parent), handler(this), namer(this),
      storageType(parent ? parent->storageType : 0), bankID(parent ? parent->bankID : CmCString()),
      presetList(list), listHeld(list && !parent), pendingName(nullptr)
{
    // Each sub-bank made here runs this constructor for its own list, so the whole tree is
    // mirrored by recursion.
    addSubBanks();
}

PHostPresets::PHostPresets(const PHostPresets& other)
    : PPresetBank(other), handler(this), namer(this), storageType(other.storageType), bankID(other.bankID),
      presetList(other.presetList), listHeld(other.listHeld), pendingName(nullptr)
{
    // Balances the releaseList in the destructor, which each bank that holds a list calls once.
    if (listHeld)
        presetList->acquire();
}

PHostPresets::~PHostPresets()
{
    // The sub-banks refer to sub-lists of this bank's list: they go first.
    removeAllChildren();
    if (listHeld)
        presetList->releaseList();
    presetList = nullptr;
}

void PHostPresets::addSubBanks()
{
    if (!presetList)
        return;
    for (int32 i = 0; i < presetList->countSubLists(); ++i)
        if (FPresetList* sub = presetList->getSubList(i)) {
            auto bank = new PHostPresets(sub, this);
            // A bank that was not accepted as a child has no other owner, so its first reference
            // is given up here.
            if (!addChild(bank))
                bank->release();
        }
}

// Only a bank without a list gets past the test, so sub-banks, which receive theirs on
// construction, never open one. When opening fails the list stays null and the next call tries
// again.
FPresetList* PHostPresets::getPresetList()
{
    // The ID names a folder inside the presets folder: nothing else is ever opened.
    if (!presetList && isSafePresetName(bankID.text()))
        if (FPresetPool* pool = FPresetPool::instance()) {
            presetList = pool->getList(bankID.text(), 2, nullptr);
            listHeld = presetList != nullptr;
            // The sub-banks mirror the list's sub-lists from its opening on.
            addSubBanks();
        }
    return presetList;
}

int32 PHostPresets::countSubBanks()
{
    getPresetList();
    return PPresetBank::countSubBanks();
}

FNode* PHostPresets::getSubBank(int32 index)
{
    getPresetList();
    return PPresetBank::getSubBank(index);
}

int32 PHostPresets::countPresets()
{
    FPresetList* list = getPresetList();
    return list ? list->countPresets() : 0;
}

const char* PHostPresets::getPresetName(int32 local)
{
    FPresetList* list = getPresetList();
    return list ? list->getPresetName(local) : nullptr;
}

bool PHostPresets::removePreset(int32 local)
{
    FPresetList* list = getPresetList();
    if (!list || !list->removePreset(local))
        return false;
    // Noted only after the list has really dropped the preset, so dependants that react already
    // see the new numbering.
    noteNumberingChange(local, -1);
    return true;
}

void PHostPresets::noteNumberingChange(int32 local, int32 delta)
{
    if (delta == 0)
        return;
    PHostPresets* top = this;
    // Sub-banks pass the change to the root of the bank tree, because the numbering runs across
    // all of its banks.
    while (PHostPresets* parentBank = cmCast<PHostPresets>(top->getParent()))
        top = parentBank;
    // Keeps the top bank alive through the signal, whose receivers may release it.
    CmRef<PHostPresets> hold(top);
    // Turns the bank's own number into one for the whole tree: with an offset of 10, local preset
    // 3 is position 13. Both fields must be set before the signal, so that dependants can read
    // them.
    top->changePosition = getGlobalOffset() + local;
    top->changeDelta = delta;
    top->signal(1);
}

const char* PHostPresets::getPresetNameOf(CmObject* data)
{
    int32 local = indexOfPreset(data);
    return local < 0 ? nullptr : getPresetName(local);
}

bool PHostPresets::applyPreset(CmObject* data, PDeviceNode* node)
{
    if (!data || !data->isTypeOf("FAttributes"))
        return false;
    // The three results are kept apart and combined only at the end, so that a refusal by one step
    // does not skip the later ones. The hooks get -1 because only the data is known here, not a
    // preset number.
    const bool before = beforeApplyPreset(-1, node, data);
    const bool restored = node && node->restoreSnapshot(*static_cast<FAttributes*>(data));
    const bool after = afterApplyPreset(-1, node, data);
    return before && restored && after;
}

bool PHostPresets::loadPreset(int32 local, PDeviceNode* node)
{
    if (!node)
        return false;
    CmRef<CmObject> data = CmRef<CmObject>::adopt(getPresetData(local));
    if (!data || !applyPreset(data, node))
        return false;
    // The base class hears of the load only once the node has taken the state and both hooks have
    // agreed.
    return PPresetBank::loadPreset(local, node);
}

CmObject* PHostPresets::getPresetData(int32 local)
{
    FPresetList* list = getPresetList();
    if (!list)
        return nullptr;
    CmObject* object = list->getPresetObject(local);
    if (!object)
        return nullptr;
    // Folder lists read the object anew with a reference for the caller; pool lists lend theirs.
    if (list->getStorageKind() != 2)
        object->addRef();
    // By now the caller's reference exists for either kind of list, so an object of the wrong type
    // has to be released before null is returned.
    if (!object->isTypeOf("FAttributes")) {
        object->release();
        return nullptr;
    }
    return object;
}

int32 PHostPresets::indexOfPreset(CmObject* data)
{
    if (!data)
        return -1;
    // Data that cannot be written has no form to compare and so matches no preset. Otherwise every
    // preset up to the match is read and written out again, which makes this costly on long lists.
    CmRef<FMemoryStream> wanted = binaryFormOf(data);
    if (!wanted)
        return -1;
    for (int32 i = 0; i < countPresets(); ++i) {
        CmRef<CmObject> preset = CmRef<CmObject>::adopt(getPresetData(i));
        if (!preset)
            continue;
        CmRef<FMemoryStream> form = binaryFormOf(preset);
        // Comparing sizes first spares most byte comparisons, and two empty forms match without
        // touching their data pointers.
        if (form && form->getSize() == wanted->getSize() &&
            (wanted->getSize() == 0 ||
             std::memcmp(form->getData(), wanted->getData(), size_t(wanted->getSize())) == 0))
            return i;
    }
    return -1;
}

// Works with places from before any removal and converts each to its present index. With presets
// A, B, A, C and the objects A and C, A takes place 0; C is at place 3, but only two presets still
// stand before it, so index 2 is removed.
bool PHostPresets::removePresets(CmContainer& objects)
{
    if (objects.getCount() == 0)
        return false;
    // The presets still there with each binary form, first first, by their places before any removal.
    const int32 count = countPresets();
    std::unordered_map<std::string, std::deque<int32>> byForm;
    for (int32 i = 0; i < count; ++i) {
        CmRef<CmObject> preset = CmRef<CmObject>::adopt(getPresetData(i));
        if (!preset)
            continue;
        if (CmRef<FMemoryStream> form = binaryFormOf(preset))
            byForm[bytesOf(*form)].push_back(i);
    }
    StandingPositions standing(count);
    // The count the list should have if only this loop changes it. Each removal signals
    // dependants, which may alter the list themselves, and a differing count reveals that.
    int32 expected = count;
    bool allRemoved = true;
    for (int32 i = 0; i < objects.getCount(); ++i) {
        CmObject* object = objects.at(i);
        if (!object || !object->isTypeOf("FAttributes"))
            continue;
        if (countPresets() != expected) {
            // Something else changed the list meanwhile: the rest one search each.
            const int32 local = indexOfPreset(object);
            if (local >= 0 && !removePreset(local))
                allRemoved = false;
            continue;
        }
        CmRef<FMemoryStream> wanted = binaryFormOf(object);
        auto found = wanted ? byForm.find(bytesOf(*wanted)) : byForm.end();
        // An object without a remaining match is passed over and is no failure: given A twice when
        // the bank has one A, the second is skipped and the result stays true.
        if (found == byForm.end() || found->second.empty())
            continue;
        const int32 place = found->second.front();
        if (!removePreset(standing.standingBefore(place))) {
            allRemoved = false; // it stays the first of its form, as a search would find it again
            continue;
        }
        // The queue, the tree and the expected count move together, and only after a successful
        // removal; otherwise later indexes would be off.
        found->second.pop_front();
        standing.drop(place);
        --expected;
    }
    return allRemoved;
}

bool PHostPresets::storePreset(CmObject* data, const char* name)
{
    FPresetList* list = getPresetList();
    if (!data || !list)
        return false;
    auto value = CmRef<UPresetListValue>::adopt(
        new UPresetListValue(uint32(reinterpret_cast<uintptr_t>(data)), list, &handler));
    if (name) {
        // Borrows the caller's string just for the run of the value below and is cleared right
        // after it, so the pointer does not outlive the call.
        pendingName = name;
        value->setNamer(&namer);
    }
    // Where the new preset landed: the first place whose name is not the one there before.
    std::vector<std::string> before;
    for (int32 i = 0; i < list->countPresets(); ++i)
        before.push_back(presetNameText(list->getPresetName(i)));
    value->storePreset(nullptr);
    pendingName = nullptr;
    const int32 after = list->countPresets();
    const int32 added = after - int32(before.size());
    if (added != 0) {
        // Names A, C before and A, B, C after differ first at 1, so one preset added at 1 is
        // noted. When the new preset comes last, the scan stops at the end of the old names. An
        // unchanged count skips all this.
        int32 first = 0;
        while (first < after && size_t(first) < before.size() &&
               before[size_t(first)] == presetNameText(list->getPresetName(first)))
            ++first;
        noteNumberingChange(first, added);
    }
    return true;
}

bool PHostPresets::replacePreset(int32 local, CmObject* data, const char* name)
{
    // Nothing is stored when the removal fails. The new preset lands where the list puts it, which
    // need not be the old number, and removal and storing each note their own change of numbering.
    return removePreset(local) && storePreset(data, name);
}

PPresetBank* PHostPresets::createSubBank(const char* name)
{
    FPresetList* list = getPresetList();
    FPresetList* sub = list ? list->addSubList(name) : nullptr;
    if (!sub)
        return nullptr;
    // A folder list's sub-list is a folder that its presets need: made here, or presets stored into the
    // new bank would go nowhere.
    if (FFilePresetList* folderList = cmCast<FFilePresetList>(sub))
        if (FPath* folder = folderList->getFolder())
            if (!FNFileSystem::instance()->exists(folder) && !FNFileSystem::instance()->createFolder(folder))
                return nullptr;
    auto bank = new PHostPresets(sub, this);
    if (!addChild(bank)) {
        bank->release();
        return nullptr;
    }
    return bank;
}

void PHostPresets::openStoredList() { getPresetList(); }

bool PHostPresets::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The record's version, which load checks against kMaxRecordVersion. Name, storage type and
    // bank ID follow in the order load reads them.
    stream->writeInt32(0);
    getName().save(archive);
    stream->writeInt32(storageType);
    bankID.save(archive);
    return archive.getStatus() == kArchiveOk;
}

bool PHostPresets::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32 version = 0;
    if (!stream || !stream->readInt32(&version) || version > kMaxRecordVersion)
        return false;
    CmCString text;
    int32 type = 0;
    CmCString id;
    // A record that does not read whole changes nothing.
    if (!text.load(archive) || !stream->readInt32(&type) || !id.load(archive))
        return false;
    setName(text.text());
    storageType = type;
    bankID = id;
    // Comes after the bank ID is set, since opening looks the list up by that ID.
    openStoredList();
    return true;
}

bool PHostPresets::storeAttributes(FAttributes& attributes)
{
    attributes.setCString("Bank Name", getName().text(), true);
    attributes.setInt("Storage Type", storageType);
    attributes.setCString("Bank ID", bankID.text(), true);
    return true;
}

bool PHostPresets::restoreAttributes(FAttributes& attributes)
{
    CmCString text;
    // The same text buffer serves both strings, so the return value decides, not the content:
    // without a stored bank ID the name left in the buffer must not become the ID.
    setName(attributes.getString("Bank Name", text) ? text.text() : "");
    attributes.getInt32("Storage Type", storageType);
    bankID = attributes.getString("Bank ID", text) ? text : CmCString();
    openStoredList();
    return true;
}

//--- handler and namer

tresult CM_COMCALL PHostPresets::HandlerPart::queryInterface(const FUIDBytes iid, void** obj)
{
    // The part lives inside the bank, so queries and reference counts go to the bank; a reference
    // to the part keeps the whole bank alive.
    return owner->queryInterface(iid, obj);
}
uint32 CM_COMCALL PHostPresets::HandlerPart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL PHostPresets::HandlerPart::release() { return owner->release(); }

// A device node yields a new preset filled from its state, while an attribute set is handed back
// as it is. In both cases the caller receives a reference to release; any other object gives null.
CmObject* CM_COMCALL PHostPresets::HandlerPart::createPresetObject(uint32 context)
{
    CmObject* object = contextObject(context);
    if (!object)
        return nullptr;
    if (object->isTypeOf("PDeviceNode")) {
        auto preset = new FAttribPreset();
        // A snapshot that could not be stored is discarded, so no half-filled preset gets out.
        if (!static_cast<PDeviceNode*>(object)->storeSnapshot(*preset, nullptr)) {
            preset->release();
            return nullptr;
        }
        return preset;
    }
    if (object->isTypeOf("FAttributes")) {
        object->addRef();
        return object;
    }
    return nullptr;
}

tresult CM_COMCALL PHostPresets::NamerPart::queryInterface(const FUIDBytes iid, void** obj)
{
    return owner->queryInterface(iid, obj);
}
uint32 CM_COMCALL PHostPresets::NamerPart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL PHostPresets::NamerPart::release() { return owner->release(); }

bool CM_COMCALL PHostPresets::NamerPart::getPresetName(CmObject*, CmCString& name)
{
    // A name is pending only while storePreset runs with one; at other times the answer is false
    // and the caller's string is left alone.
    if (!owner->pendingName)
        return false;
    name = owner->pendingName;
    return true;
}
