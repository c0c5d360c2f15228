// The memory-fill technique of the use-after-free tests: an object made as `Tripwired<Base>` is not given
// back to the heap when its last reference goes. Its destructor runs, its storage is filled, and a
// tripwire object is put in its place, whose every virtual call only counts a touch (and answers as
// an object of no class would). A use of the object after its end then shows as a count, where stale
// memory would otherwise pass unnoticed. The storage goes back to the heap when the tripwire set that
// was open at the end goes.
#pragma once

#include "core/CmObject.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

class CmTripwire : public CmObject
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        touch();
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return touch(), 1; }
    uint32 CM_COMCALL release() override { return touch(), 1; }
    const CmClassRecord* getClassRecord() const override { return touch(), nullptr; }
    bool isClass(const char*) const override { return touch(), false; }
    const char* getClassName() const override { return touch(), "CmTripwire"; }
    bool isTypeOf(const char*) const override { return touch(), false; }
    CmObject* clone() const override { return touch(), nullptr; }
    CmObject* destroy(uint32) override { return touch(), this; }
    bool isEqual(const CmObject*) const override { return touch(), false; }
    int32 compare(const CmObject*) const override { return touch(), 1; }
    int32 hash(int32) const override { return touch(), 0; }
    int32 incRef() override { return touch(), 1; }
    int32 decRef() override { return touch(), 1; }
    void addDependent(CmObject*) override { touch(); }
    void removeDependent(CmObject*) override { touch(); }
    void signal(int32) override { touch(); }
    void deferSignal(int32) override { touch(); }
    void changed() override { touch(); }
    void update(CmObject*, int32) override { touch(); }
    bool load(FArchive&) override { return touch(), false; }
    bool save(FArchive&) override { return touch(), false; }
    bool storeAttributes(FAttributes&) override { return touch(), false; }
    bool restoreAttributes(FAttributes&) override { return touch(), false; }
    int32 handleMessage(FMessage&) override { return touch(), 0; }

    // Touches of any tripwire since the open set began, and the storage it frees when it goes.
    static int32& touches()
    {
        static int32 count = 0;
        return count;
    }
    static std::vector<void*>& blocks()
    {
        static std::vector<void*> list;
        return list;
    }

private:
    static void touch() { ++touches(); }
};

// While it lives, ended tripwired objects keep their storage; it counts from 0 and frees the storage.
class CmTripwireSet
{
public:
    CmTripwireSet() { CmTripwire::touches() = 0; }
    ~CmTripwireSet()
    {
        for (void* block : CmTripwire::blocks())
            ::operator delete(block);
        CmTripwire::blocks().clear();
    }
    CmTripwireSet(const CmTripwireSet&) = delete;
    CmTripwireSet& operator=(const CmTripwireSet&) = delete;

    int32 touches() const { return CmTripwire::touches(); }
    int32 ended() const { return int32(CmTripwire::blocks().size()); }
};

template <class Base> class Tripwired : public Base
{
    static_assert(sizeof(Base) >= sizeof(CmTripwire), "a tripwire fits in the object's storage");

public:
    template <class... Args> explicit Tripwired(Args&&... args) : Base(std::forward<Args>(args)...) {}

    CmObject* destroy(uint32) override
    {
        void* storage = this;
        this->~Tripwired();
        std::memset(storage, 0xFD, sizeof(Tripwired));
        CmTripwire::blocks().push_back(storage);
        return new (storage) CmTripwire();
    }
};
