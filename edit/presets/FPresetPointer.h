// A reference to an object that a recalled preset may replace: every registered pointer follows the
// replacement, and its client hears of it and of the target's changes.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"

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

// Pointers held without references (ownership 0); a dependant of each object its pointers target.
class FPresetPointerList : public CmLinkedList
{
    CM_CLASS(FPresetPointerList, CmLinkedList)
public:
    FPresetPointerList() {}
    FPresetPointerList(const FPresetPointerList& other) : CmLinkedList(other) { setOwnership(0); }
    ~FPresetPointerList();

    // Becomes a dependant of the pointer's target unless another pointer here already targets it.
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
};

// The single process-wide registry of pointers with a target.
FPresetPointerList* presetPointerRegistry();
