// A reference to an object that a recalled preset may replace: every registered pointer follows the
// replacement, and its client hears of it and of the target's changes.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

#include <map>
#include <unordered_map>
#include <vector>

class FArchive;

class FPresetPointer : public CmObject
{
    CM_CLASS(FPresetPointer, CmObject)
public:
    FPresetPointer() : target(nullptr), client(nullptr) {}
    // Takes a reference of its own to the target (registered when there is one).
    FPresetPointer(CmObject* target, CmObject* client);
    FPresetPointer(const FPresetPointer& other);
    ~FPresetPointer();

    CmObject* getTarget() const { return target; }
    CmObject* getClient() const { return client; }
    void setTarget(CmObject* object);
    void setTargetAndClient(CmObject* object, CmObject* newClient);
    void setClient(CmObject* newClient) { client = newClient; }
    // A multi-preset target takes the object's parts; any other target is replaced by the object in
    // every registered pointer.
    void replaceTarget(CmObject* object, CmObject* skipClient);

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The target alone through the archive's object writer and reader.
    bool saveTarget(FArchive& archive);
    bool loadTarget(FArchive& archive);

private:
    friend class FPresetPointerList;
    CmObject* target; // one reference held
    CmObject* client; // no reference
};

// Pointers held without references (ownership 0); a dependant of each object its pointers target. Beside
// the list, an index files each pointer under its target in list order and keeps the node before it, so
// that the pointers to a target are found, and a pointer is found or taken out, without a walk.
class FPresetPointerList : public CmLinkedList
{
    CM_CLASS(FPresetPointerList, CmLinkedList)
public:
    FPresetPointerList() : nextOrder(0) {}
    FPresetPointerList(const FPresetPointerList& other);
    ~FPresetPointerList();

    // Becomes a dependant of the pointer's target unless another pointer here already targets it; a
    // pointer here is filed under its target anew.
    void watch(FPresetPointer* pointer);
    // Stops depending on the pointer's target unless another pointer here still targets it.
    void unwatch(FPresetPointer* pointer);
    void addPointer(FPresetPointer* pointer);
    void removePointer(FPresetPointer* pointer);
    // Every pointer to `old` takes `replacement`; the clients other than skipClient hear update
    // (replacement, 1) when there is a replacement.
    void retarget(CmObject* old, CmObject* replacement, CmObject* skipClient);
    // Calls `update` on the client of each pointer to the subject.
    void update(CmObject* subject, int32 changeCode) override;

    // The one road to the clients: update (told, code) to the client of each pointer that is still here
    // and still targets `told` when its turn comes; pointer and client held while the client hears.
    void tellClients(const std::vector<FPresetPointer*>& pointers, CmObject* told, int32 code);

    // Whether another pointer here than `except` targets the object.
    bool isTargetedByOther(const CmObject* object, const FPresetPointer* except) const;
    // The pointers here that target the object, in list order.
    std::vector<FPresetPointer*> pointersTo(const CmObject* object) const;

    // The list's own changes keep the index: a pointer stands here once; other objects are refused.
    bool add(CmObject* object) override;
    bool remove(const CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override { return remove(iterator.current()); }
    bool removeAt(int32 index) override { return remove(at(index)); }
    void removeAll() override;
    bool containsIdentical(const CmObject* object) const override { return slots.count(object) != 0; }

private:
    struct Slot
    {
        uint64 order;     // place in the list, rising from head to tail
        Node* before;     // the node before the pointer's, null at the head
        CmObject* target; // the target it is filed under
    };
    // Appends and files the pointer.
    bool link(FPresetPointer* pointer);
    // Takes the pointer out of the list and the index; false when it is not here.
    bool unlink(const CmObject* pointer);
    void file(FPresetPointer* pointer, Slot& slot);
    void unfile(const Slot& slot);

    std::unordered_map<const CmObject*, Slot> slots;
    std::unordered_map<const CmObject*, std::map<uint64, FPresetPointer*>> byTarget;
    uint64 nextOrder;
};

// The single process-wide registry of pointers with a target.
FPresetPointerList* presetPointerRegistry();
