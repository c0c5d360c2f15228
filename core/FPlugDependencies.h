// The component-facing dependency registry: lets outside components, which only have COM-style
// interfaces, register dependants, signal and defer signals. Subjects are keyed by the framework object
// behind their interface, or else by their IUnknown pointer; component dependants implement
// `FDependentInterface`. Signals of framework subjects go through the dependency manager, which tells
// this registry's dependants as well.
#pragma once

#include "core/FInterface.h"
#include "core/threads/FLock.h"

#include <unordered_map>
#include <vector>

class CmObject;

// A component dependant: told with the subject's key and the change code.
class FDependentInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL update(FInterface* subject, int32 changeCode) = 0;
    static const FUID iid;

protected:
    ~FDependentInterface() {}
};

// The registry's face to components. Slots 3 to 6 answer 0, or 1 when the subject leads to no key.
class FPlugDependenciesInterface : public FInterface
{
public:
    virtual tresult CM_COMCALL addDependent(FInterface* subject, FDependentInterface* dependant) = 0;
    virtual tresult CM_COMCALL removeDependent(FInterface* subject, FDependentInterface* dependant) = 0;
    virtual tresult CM_COMCALL signal(FInterface* subject, int32 changeCode) = 0;
    virtual tresult CM_COMCALL deferSignal(FInterface* subject, int32 changeCode) = 0;
    static const FUID iid;

protected:
    ~FPlugDependenciesInterface() {}
};

class FPlugDependencies : public FPlugDependenciesInterface
{
public:
    // Made on first use; `terminate` destroys it at shut-down.
    static FPlugDependencies* getInstance();
    // The registry when it exists, without making it.
    static FPlugDependencies* current();
    static void terminate();
    // The interface that the host hands to a component asking for the registry's identifier.
    static FInterface* hostGetter();

    // The framework object behind the interface, else its IUnknown pointer (no reference kept); 0.
    static void* subjectKey(FInterface* subject);
    // Called by every framework object's end: the registry, if it exists and holds pairs, drops the
    // pairs keyed by the object and its waiting signals without telling anyone. One atomic read while
    // nothing is registered.
    static void objectGone(const CmObject* object);

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    tresult CM_COMCALL addDependent(FInterface* subject, FDependentInterface* dependant) override;
    tresult CM_COMCALL removeDependent(FInterface* subject, FDependentInterface* dependant) override;
    tresult CM_COMCALL signal(FInterface* subject, int32 changeCode) override;
    tresult CM_COMCALL deferSignal(FInterface* subject, int32 changeCode) override;

    // Delivers the waiting component signals, oldest first.
    void deliverDeferred();
    // Tells the key's component dependants; true when there was any.
    bool notify(void* key, int32 changeCode);
    bool hasDependents(const void* key);
    // The pair stands in the registry now.
    bool isRegistered(const void* key, const FDependentInterface* dependant);
    int32 queuedCount();

    enum { kMaxNotified = 5000 };

private:
    FPlugDependencies();
    ~FPlugDependencies();
    FPlugDependencies(const FPlugDependencies&) = delete;
    FPlugDependencies& operator=(const FPlugDependencies&) = delete;

    // One registration of (key, dependant); linked into the key's registrations (registration order)
    // and into those of the same pair, so that a removal reaches the first of the pair without a walk.
    struct Node
    {
        void* key;
        FDependentInterface* dependant;
        Node* prev;
        Node* next;
        Node* nextOfPair;
    };
    // A waiting signal: in the queue (arrival order) and among its key's entries (the same order).
    struct Waiting
    {
        Waiting* prev;
        Waiting* next;
        Waiting* nextOfKey;
        FInterface* subject; // holds one reference
        int32 code;
    };
    // What the registry keeps for one key; erased when nothing is left.
    struct Keyed
    {
        Node* first = nullptr;
        Node* last = nullptr;
        Waiting* firstWaiting = nullptr;
        Waiting* lastWaiting = nullptr;
    };
    struct PairKey
    {
        const void* key;
        const FDependentInterface* dependant;
        bool operator==(const PairKey& other) const { return key == other.key && dependant == other.dependant; }
    };
    struct PairHash
    {
        size_t operator()(const PairKey& pair) const;
    };
    struct PairChain
    {
        Node* first;
        Node* last;
    };

    Keyed* keyedOf(const void* key);
    void pruneKey(const void* key);
    void unlinkWaiting(Waiting* w);
    // Lock held: every pair and waiting signal of the key goes; the signals' references are handed out.
    void dropKey(const void* key, std::vector<FInterface*>* references);

    FLock lock;
    std::unordered_map<const void*, Keyed> keys;
    std::unordered_map<PairKey, PairChain, PairHash> pairs;
    Waiting* queueHead;
    Waiting* queueTail;
    int32 queueLength;
    int32 pairCount; // read without the lock by `objectGone`
};
