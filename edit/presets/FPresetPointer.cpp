/*
 * Keeps references to replaceable objects in step. A pointer with a target enters a process-wide
 * list, which can swap a target in all the pointers to it and passes a target's changes on to
 * their clients. A target changes through setTarget or retarget, and both have to keep the held
 * reference, the index by target and the list's dependency on the target in agreement. That
 * dependency is shared: the first pointer to an object adds it and the last one to leave removes
 * it. Clients may change pointers while they are being told, so the telling runs over a copied
 * list.
 */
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
    // The list holds bare addresses, so the pointer has to leave it before its memory goes.
    // Without a target, setTarget returns before it touches the registry.
    setTarget(nullptr);
}

void FPresetPointer::setTarget(CmObject* object)
{
    CmObject* old = target;
    // Also catches null to null, so the object is not null in the branch for a missing old target.
    if (object == old)
        return;
    FPresetPointerList* registry = presetPointerRegistry();
    if (!old) {
        target = object;
        object->addRef();
        registry->addPointer(this);
        return;
    }
    if (!object) {
        // Comes before the target is cleared: removePointer still reads it to decide whether the
        // dependency ends.
        registry->removePointer(this);
        target = nullptr;
        old->release();
        return;
    }
    // The order matters: unwatch has to see the old target, and watch the new one, under which it
    // then files the pointer. The pointer keeps its place in the list.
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
    // A multi-preset stays the target and only its contents change, so other pointers to it need
    // no retargeting.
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
    // Without a stored object the present target stays, unlike in loadTarget, where a null result
    // clears it.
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

FPresetPointerList::FPresetPointerList(const FPresetPointerList& other) : CmLinkedList(other), nextOrder(0)
{
    // The base copied the pointers without the index.
    setOwnership(0);
    // The pointers are set aside first, because emptying the base list frees the nodes being
    // walked; adding them again builds the index in the same order.
    std::vector<CmObject*> copied;
    CmLinkedListIterator it(this);
    while (!it.done())
        copied.push_back(it.next());
    CmLinkedList::removeAll();
    for (CmObject* object : copied)
        add(object);
}

FPresetPointerList::~FPresetPointerList()
{
    // The dependencies on the targets go with the list.
    std::vector<CmObject*> targets;
    // Collected before removeAll empties the index. An entry here has at least one pointer, since
    // unfile drops empty ones, so begin() is valid.
    for (const auto& filed : byTarget)
        if (CmObject* object = filed.second.begin()->second->target)
            targets.push_back(object);
    removeAll();
    for (CmObject* object : targets)
        object->removeDependent(this);
}

void FPresetPointerList::file(FPresetPointer* pointer, Slot& slot)
{
    // The slot remembers the key it was filed under, so that unfile still finds the entry once the
    // pointer's own target has changed.
    slot.target = pointer->target;
    byTarget[slot.target].emplace(slot.order, pointer);
}

void FPresetPointerList::unfile(const Slot& slot)
{
    auto filed = byTarget.find(slot.target);
    if (filed == byTarget.end())
        return;
    filed->second.erase(slot.order);
    if (filed->second.empty())
        byTarget.erase(filed);
}

bool FPresetPointerList::link(FPresetPointer* pointer)
{
    if (!pointer || slots.count(pointer))
        return false;
    // Read before append moves the tail; in an empty list it is null, which marks the head.
    Node* before = tail;
    if (!append(pointer))
        return false;
    Slot& slot = slots[pointer];
    // Numbers are not reused: after 0, 1, 2 and the removal of 1, the next pointer gets 3 and
    // still sorts last.
    slot.order = nextOrder++;
    slot.before = before;
    file(pointer, slot);
    return true;
}

bool FPresetPointerList::unlink(const CmObject* pointer)
{
    // Until it is found, the argument serves only as a lookup key and is not dereferenced.
    auto found = slots.find(pointer);
    if (found == slots.end())
        return false;
    Node* before = found->second.before;
    Node* n = before ? before->next : head;
    // The next pointer's slot names the node about to be freed. With A, B, C and B taken out, C's
    // `before` becomes A's node.
    if (Node* following = n->next)
        slots[following->object].before = before;
    // Needs the slot, so it runs before the slot is erased.
    unfile(found->second);
    slots.erase(found);
    releaseElement(unlinkAndFree(n, before));
    return true;
}

bool FPresetPointerList::add(CmObject* object)
{
    return link(cmCast<FPresetPointer>(object));
}

bool FPresetPointerList::remove(const CmObject* object)
{
    return unlink(object);
}

void FPresetPointerList::removeAll()
{
    slots.clear();
    byTarget.clear();
    CmLinkedList::removeAll();
}

bool FPresetPointerList::isTargetedByOther(const CmObject* object, const FPresetPointer* except) const
{
    auto filed = byTarget.find(object);
    if (filed == byTarget.end())
        return false;
    // A pointer is filed once per target, so two entries always include another one. With A alone,
    // the answer is false for `except` A and true for B or null.
    return filed->second.size() > 1 || filed->second.begin()->second != except;
}

std::vector<FPresetPointer*> FPresetPointerList::pointersTo(const CmObject* object) const
{
    // A copy, so that callers can refile or unlink pointers while they go through it.
    std::vector<FPresetPointer*> pointers;
    auto filed = byTarget.find(object);
    if (filed != byTarget.end())
        for (const auto& entry : filed->second)
            pointers.push_back(entry.second);
    return pointers;
}

void FPresetPointerList::watch(FPresetPointer* pointer)
{
    if (!pointer)
        return;
    // A pointer on its way in through addPointer has no slot yet; only the dependency is handled
    // for it here, and link files it afterwards.
    auto found = slots.find(pointer);
    if (found != slots.end() && found->second.target != pointer->target) {
        unfile(found->second);
        file(pointer, found->second);
    }
    if (pointer->target && !isTargetedByOther(pointer->target, pointer))
        pointer->target->addDependent(this);
}

void FPresetPointerList::unwatch(FPresetPointer* pointer)
{
    // Has to run while the pointer still has the target it is leaving.
    if (pointer && pointer->target && !isTargetedByOther(pointer->target, pointer))
        pointer->target->removeDependent(this);
}

void FPresetPointerList::addPointer(FPresetPointer* pointer)
{
    watch(pointer);
    link(pointer);
}

void FPresetPointerList::removePointer(FPresetPointer* pointer)
{
    // Once unlinked, the pointer no longer counts, and unwatch ends the dependency if no other
    // pointer is filed under the target.
    if (!unlink(pointer))
        return;
    unwatch(pointer);
}

void FPresetPointerList::retarget(CmObject* old, CmObject* replacement, CmObject* skipClient)
{
    std::vector<FPresetPointer*> told;
    // Asked before the loop, which files the moved pointers under the replacement and would make
    // the answer true regardless.
    bool watchedBefore = replacement && isTargetedByOther(replacement, nullptr);
    if (old) {
        old->removeDependent(this);
        for (FPresetPointer* pointer : pointersTo(old)) {
            if (replacement)
                replacement->addRef();
            pointer->target = replacement;
            // A pointer left without a target is no longer registered; the others keep their order.
            if (replacement) {
                // The order number is kept, so a moved pointer takes its list position among those
                // already filed under the replacement.
                Slot& slot = slots[pointer];
                unfile(slot);
                file(pointer, slot);
            } else {
                unlink(pointer);
            }
            // Each pointer gives up its own reference. The last release may destroy `old`, which
            // is not dereferenced after the loop.
            old->release();
            if (pointer->client && pointer->client != skipClient)
                told.push_back(pointer);
        }
    }
    if (!replacement)
        return;
    // A client may drop the last pointer to the replacement while it is told; this reference keeps
    // the object valid for the remaining calls and the check below.
    CmRef<CmObject> replacementHold(replacement);
    tellClients(told, replacement, 1);
    // Asked again because the clients may have moved all the pointers elsewhere in the meantime,
    // leaving nothing to watch for.
    if (!watchedBefore && isTargetedByOther(replacement, nullptr))
        replacement->addDependent(this);
}

void FPresetPointerList::update(CmObject* subject, int32 changeCode)
{
    std::vector<FPresetPointer*> pointers;
    for (FPresetPointer* pointer : pointersTo(subject))
        if (pointer->client)
            pointers.push_back(pointer);
    tellClients(pointers, subject, changeCode);
}

void FPresetPointerList::tellClients(const std::vector<FPresetPointer*>& pointers, CmObject* told, int32 code)
{
    // A client's reaction may release the list itself, which the loop still uses.
    CmRef<FPresetPointerList> self(this);
    for (FPresetPointer* pointer : pointers) {
        // Looks up the address alone, so it works even for a pointer destroyed by an earlier
        // client's reaction.
        if (!containsIdentical(pointer))
            continue; // it went with its client
        const CmRef<FPresetPointer> pointerHold = CmRef<FPresetPointer>::ifStanding(pointer);
        const CmRef<CmObject> client = pointerHold ? CmRef<CmObject>::ifStanding(pointer->client) : nullptr;
        if (client && pointer->target == told)
            client->update(told, code);
    }
}
