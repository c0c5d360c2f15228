#include "edit/presets/FPresetPointer.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "edit/presets/FMultiPreset.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "platform/startup/FTerminator.h"

#include <vector>

CM_REGISTER_CLASS(FPresetPointer, 0);
CM_REGISTER_CLASS(FPresetPointerList, 0);

namespace preset_pointer {
FPresetPointerList* registry = nullptr;

bool releaseRegistry()
{
    if (registry) {
        registry->removeAll();
        registry->release();
        registry = nullptr;
    }
    return true;
}

FTerminator terminator(&releaseRegistry, "FPresetPointerList");
} // namespace preset_pointer

FPresetPointerList* presetPointerRegistry()
{
    if (!preset_pointer::registry)
        preset_pointer::registry = new FPresetPointerList();
    return preset_pointer::registry;
}

//------------------------------------------------------------------------------------------------------------
// FPresetPointer
//------------------------------------------------------------------------------------------------------------

FPresetPointer::FPresetPointer(CmObject* object, CmObject* newClient) : target(nullptr), client(newClient)
{
    setTarget(object);
}

FPresetPointer::FPresetPointer(const FPresetPointer& other) : CmObject(other), target(nullptr), client(other.client)
{
    setTarget(other.target);
}

FPresetPointer::~FPresetPointer()
{
    setTarget(nullptr);
}

void FPresetPointer::setTarget(CmObject* object)
{
    if (object == target)
        return;
    FPresetPointerList* registry = presetPointerRegistry();
    if (!target) {
        target = object;
        object->addRef();
        registry->addPointer(this);
        return;
    }
    CmObject* old = target;
    if (!object) {
        registry->removePointer(this);
        target = nullptr;
        old->release();
        return;
    }
    registry->unwatch(this);
    target = object;
    object->addRef();
    old->release();
    registry->watch(this);
}

void FPresetPointer::setTargetAndClient(CmObject* object, CmObject* newClient)
{
    client = newClient;
    setTarget(object);
}

void FPresetPointer::replaceTarget(CmObject* object, CmObject* skipClient)
{
    if (auto multi = cmCast<FMultiPreset>(target)) {
        multi->assignFrom(object, skipClient);
        return;
    }
    if (target)
        presetPointerRegistry()->retarget(target, object, skipClient);
    else
        setTarget(object);
}

bool FPresetPointer::storeAttributes(FAttributes& attributes)
{
    attributes.setObject("Preset", target, false);
    return true;
}

bool FPresetPointer::restoreAttributes(FAttributes& attributes)
{
    auto object = CmRef<CmObject>::adopt(attributes.getObject("Preset", "CmObject"));
    if (object)
        setTarget(object);
    return true;
}

bool FPresetPointer::saveTarget(FArchive& archive)
{
    archive.writeObject(target);
    return archive.getStatus() == 0;
}

bool FPresetPointer::loadTarget(FArchive& archive)
{
    auto object = CmRef<CmObject>::adopt(archive.readObject("CmObject"));
    setTarget(object);
    return archive.getStatus() == 0;
}

//------------------------------------------------------------------------------------------------------------
// FPresetPointerList
//------------------------------------------------------------------------------------------------------------

FPresetPointerList::~FPresetPointerList()
{
    // The dependencies on the targets go with the list.
    std::vector<CmObject*> targets;
    CmLinkedListIterator it(this);
    while (!it.done()) {
        CmObject* object = static_cast<FPresetPointer*>(it.next())->target;
        bool seen = false;
        for (CmObject* t : targets)
            seen = seen || t == object;
        if (object && !seen)
            targets.push_back(object);
    }
    for (CmObject* object : targets)
        object->removeDependent(this);
}

bool FPresetPointerList::isTargetedByOther(const CmObject* object, const FPresetPointer* except) const
{
    CmLinkedListIterator it(this);
    while (!it.done()) {
        auto pointer = static_cast<const FPresetPointer*>(it.next());
        if (pointer != except && pointer->target == object)
            return true;
    }
    return false;
}

void FPresetPointerList::watch(FPresetPointer* pointer)
{
    if (pointer && pointer->target && !isTargetedByOther(pointer->target, pointer))
        pointer->target->addDependent(this);
}

void FPresetPointerList::unwatch(FPresetPointer* pointer)
{
    if (pointer && pointer->target && !isTargetedByOther(pointer->target, pointer))
        pointer->target->removeDependent(this);
}

void FPresetPointerList::addPointer(FPresetPointer* pointer)
{
    watch(pointer);
    append(pointer);
}

void FPresetPointerList::removePointer(FPresetPointer* pointer)
{
    if (!containsIdentical(pointer))
        return;
    removeObject(pointer);
    unwatch(pointer);
}

void FPresetPointerList::retarget(CmObject* old, CmObject* replacement, CmObject* skipClient)
{
    std::vector<FPresetPointer*> told;
    bool watchedBefore = replacement && isTargetedByOther(replacement, nullptr);
    if (old) {
        old->removeDependent(this);
        bool emptied = false;
        CmLinkedListIterator it(this);
        while (!it.done()) {
            auto pointer = static_cast<FPresetPointer*>(it.next());
            if (pointer->target != old)
                continue;
            if (replacement)
                replacement->addRef();
            pointer->target = replacement;
            old->release();
            emptied = !replacement;
            if (pointer->client && pointer->client != skipClient)
                told.push_back(pointer);
        }
        // A pointer left without a target is no longer registered; the others keep their order.
        if (emptied) {
            std::vector<CmObject*> kept;
            CmLinkedListIterator walk(this);
            while (!walk.done())
                if (CmObject* pointer = walk.next(); static_cast<FPresetPointer*>(pointer)->target)
                    kept.push_back(pointer);
            removeAll();
            for (CmObject* pointer : kept)
                append(pointer);
        }
    }
    if (!replacement)
        return;
    CmRef<CmObject> replacementHold(replacement);
    tellClients(told, replacement, 1);
    if (!watchedBefore && isTargetedByOther(replacement, nullptr))
        replacement->addDependent(this);
}

void FPresetPointerList::update(CmObject* subject, int32 changeCode)
{
    std::vector<FPresetPointer*> pointers;
    CmLinkedListIterator it(this);
    while (!it.done()) {
        auto pointer = static_cast<FPresetPointer*>(it.next());
        if (pointer->target == subject && pointer->client)
            pointers.push_back(pointer);
    }
    tellClients(pointers, subject, changeCode);
}

void FPresetPointerList::tellClients(const std::vector<FPresetPointer*>& pointers, CmObject* told, int32 code)
{
    CmRef<FPresetPointerList> self(this);
    for (FPresetPointer* pointer : pointers) {
        if (!containsIdentical(pointer))
            continue; // it went with its client
        const CmRef<FPresetPointer> pointerHold = CmRef<FPresetPointer>::ifStanding(pointer);
        const CmRef<CmObject> client = pointerHold ? CmRef<CmObject>::ifStanding(pointer->client) : nullptr;
        if (client && pointer->target == told)
            client->update(told, code);
    }
}
