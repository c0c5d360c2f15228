/*
 * Holds a preset made of several objects in one of two forms and hides the difference behind
 * partAt and appendPart. In an original the entries are FPresetPointer objects and a part is
 * reached through the pointer's target; in a copy the entries are the cloned parts themselves. The
 * copy flag decides how an entry is cast, so it must be set before entries are added. Change
 * notices from parts gather in update and stay until changed empties them. Both restore paths drop
 * the old parts, then read the flag, then append the new parts.
 */
#include "edit/presets/FMultiPreset.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "edit/presets/FPresetPointer.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <vector>

CM_REGISTER_CLASS(FMultiPreset, 0);

FMultiPreset::FMultiPreset() : copy(false)
{
    entries.setOwnership(1);
}

FMultiPreset::FMultiPreset(const FMultiPreset& other) : CmObject(other), copy(true)
{
    entries.setOwnership(1);
    for (int32 i = 0; i < other.countParts(); ++i)
        if (CmObject* part = other.partAt(i))
            if (CmObject* clone = part->clone())
                entries.add(clone);
}

FMultiPreset::~FMultiPreset()
{
    // A signal put off by update may still be waiting for this object, so it is withdrawn before
    // the parts go.
    if (FDependencies* manager = FDependencies::instance())
        manager->cancelDeferred(this);
    removeAllParts();
}

void FMultiPreset::removeAllParts()
{
    // changedParts holds no references (ownership 0), so it is emptied before the entries let go
    // of the parts it points to.
    changedSet.clear();
    changedParts.removeAll();
    entries.removeAll();
}

CmObject* FMultiPreset::partAt(int32 index) const
{
    CmObject* entry = entries.at(index);
    if (!entry || copy)
        return entry;
    return static_cast<FPresetPointer*>(entry)->getTarget();
}

void FMultiPreset::appendPart(CmObject* part)
{
    if (!part)
        return;
    if (copy)
        entries.add(part);
    else
        addReference(part);
}

void FMultiPreset::addReference(CmObject* part)
{
    if (!part)
        return;
    entries.add(new FPresetPointer(part, this));
    part->release();
}

CmObject* FMultiPreset::getObject(int32 index) const
{
    return partAt(index);
}

void FMultiPreset::replaceObject(int32 index, CmObject* object)
{
    if (!copy)
        if (auto pointer = static_cast<FPresetPointer*>(entries.at(index)))
            pointer->replaceTarget(object, this);
    if (object)
        object->release();
    signal(1);
}

void FMultiPreset::assignFrom(CmObject* other, CmObject* skipClient)
{
    auto source = cmCast<FMultiPreset>(other);
    // Only an original can follow other parts, and parts are paired by index, so both sides must
    // have the same count.
    if (copy || !source || source->countParts() != countParts())
        return;
    for (int32 i = 0; i < countParts(); ++i) {
        auto pointer = static_cast<FPresetPointer*>(entries.at(i));
        pointer->replaceTarget(source->partAt(i), this);
    }
    // The pointers to this object are gathered first, leaving out those with no client and those
    // of skipClient, and are then told together.
    FPresetPointerList* registry = presetPointerRegistry();
    std::vector<FPresetPointer*> pointers;
    for (FPresetPointer* pointer : registry->pointersTo(this))
        if (pointer->getClient() && pointer->getClient() != skipClient)
            pointers.push_back(pointer);
    // Keeps this object alive while the clients run, as one of them may drop the last reference.
    CmRef<FMultiPreset> self(this);
    registry->tellClients(pointers, this, 1);
}

bool FMultiPreset::collectChanged(CmContainer& out)
{
    if (changedParts.isEmpty())
        return false;
    for (int32 i = 0; i < changedParts.getCount(); ++i)
        out.add(changedParts.at(i));
    return true;
}

bool FMultiPreset::isEqual(const CmObject* other) const
{
    if (!other || !cmNameEquals(other->getClassName(), getClassName()))
        return false;
    auto source = static_cast<const FMultiPreset*>(other);
    if (source->countParts() != countParts())
        return false;
    for (int32 i = 0; i < countParts(); ++i) {
        CmObject* mine = partAt(i);
        CmObject* theirs = source->partAt(i);
        // The same pointer on both sides, two nulls included, passes without a deep comparison; a
        // null here beside a part there fails.
        if (mine != theirs && (!mine || !mine->isEqual(theirs)))
            return false;
    }
    return true;
}

void FMultiPreset::update(CmObject* subject, int32 changeCode)
{
    (void)changeCode;
    if (!subject)
        return;
    // Reports of A, B, A leave changedParts as A, B: the set turns down the repeat, and the order
    // of first report is kept.
    if (changedSet.insert(subject).second)
        changedParts.add(subject);
    deferSignal(1);
}

void FMultiPreset::changed()
{
    changedSet.clear();
    changedParts.removeAll();
}

bool FMultiPreset::storeAttributes(FAttributes& attributes)
{
    attributes.setInt("IsCopy", copy ? 1 : 0);
    for (int32 i = 0; i < countParts(); ++i)
        if (CmObject* part = partAt(i))
            attributes.addToObjectList("Objects", part, false);
    return true;
}

bool FMultiPreset::restoreAttributes(FAttributes& attributes)
{
    removeAllParts();
    int64 isCopy = 0;
    if (!attributes.getInt64("IsCopy", isCopy))
        return false;
    copy = isCopy != 0;
    int32 count = attributes.getListCount("Objects");
    for (int32 i = 0; i < count; ++i)
        appendPart(attributes.getNextListObject("Objects", "CmObject"));
    return true;
}

bool FMultiPreset::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeBool(copy);
    stream->writeInt32(countParts());
    for (int32 i = 0; i < countParts(); ++i)
        archive.writeObject(partAt(i));
    return archive.getStatus() == 0;
}

bool FMultiPreset::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    removeAllParts();
    bool isCopy = false;
    int32 count = 0;
    // The old parts are already gone here, so a short read or a negative count leaves the object
    // without parts.
    if (!stream->readBool(&isCopy) || !stream->readInt32(&count) || count < 0)
        return false;
    copy = isCopy;
    // appendPart ignores a null object, so the loaded count can be lower than the stored one.
    for (int32 i = 0; i < count && archive.getStatus() == 0; ++i)
        appendPart(archive.readObject("CmObject"));
    return archive.getStatus() == 0;
}
