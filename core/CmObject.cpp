/*
 * Gives the root class its default behaviour: interface queries, class-name tests and casts,
 * identity by address, atomic reference counting, and change notification passed to the dependency
 * manager. A new object starts with one reference, and the decRef that takes the count from 1 to 0
 * ends it through the virtual destroy. The destructor then reports the address to three
 * registries, so none of them keeps an entry for it. Loading, saving and message handling are
 * neutral answers for derived classes to override.
 */
#include "core/CmObject.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessenger.h"
#include "core/FPlugDependencies.h"

#include <cstring>

const FUID CmObject::iid;
const FUID FInterface::iid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

static CmObject* createPlainObject() { return new CmObject(); }

static CmClassRecord& objectRecord()
{
    // Made on first call, so a static initialiser elsewhere that asks for the record early still
    // finds it built.
    static CmClassRecord record("CmObject", nullptr, &createPlainObject, uint16(sizeof(CmObject)), 0);
    return record;
}

// Registered during static initialisation like every other record.
static const CmClassRecord* const kObjectRecordRegistered = &objectRecord();

const CmClassRecord* CmObject::staticRecord() { return &objectRecord(); }

bool cmNameEquals(const char* a, const char* b)
{
    // Two nulls count as equal here; one null against a string does not, and strcmp is never given
    // a null.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return std::strcmp(a, b) == 0;
}

tresult CM_COMCALL CmObject::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    // This answer adds no reference, and castInterface relies on that: it returns the pointer
    // without releasing anything.
    if (FUID::equal(iidBytes, CmObject::iid.bytes())) {
        *obj = this;
        return kResultOk;
    }
    // Here COM's usual rule holds: the caller receives a reference and must release it.
    if (FUID::equal(iidBytes, FInterface::iid.bytes())) {
        addRef();
        *obj = static_cast<FInterface*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CM_COMCALL CmObject::addRef() { return uint32(incRef()); }
uint32 CM_COMCALL CmObject::release() { return uint32(decRef()); }

const CmClassRecord* CmObject::getClassRecord() const { return &objectRecord(); }
bool CmObject::isClass(const char* name) const { return cmNameEquals(name, "CmObject"); }
const char* CmObject::getClassName() const { return "CmObject"; }
bool CmObject::isTypeOf(const char* name) const { return cmNameEquals(name, "CmObject"); }
CmObject* CmObject::clone() const { return new CmObject(); }

CmObject* CmObject::destroy(uint32 flags)
{
    // The answer is the object's address, taken before its memory may go: never read through.
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    // Bit 0 set destroys the object and frees its memory; clear runs only the destructor and
    // leaves the storage to the caller.
    if (flags & 1)
        delete this;
    else
        this->~CmObject();
    return reinterpret_cast<CmObject*>(self);
}

CmObject::~CmObject()
{
    FDependencies::objectGone(this);
    FPlugDependencies::objectGone(this);
    FMessenger::objectGone(this);
}

bool CmObject::isEqual(const CmObject* other) const { return other == this; }

int32 CmObject::compare(const CmObject* other) const
{
    if (other == this)
        return 0;
    // Orders by address: an object at 0x2000 compared with one at 0x1000 gives 1, the reverse
    // gives -1.
    return reinterpret_cast<uintptr_t>(other) < reinterpret_cast<uintptr_t>(this) ? 1 : -1;
}

int32 CmObject::hash(int32 tableSize) const
{
    // The address as a signed value widened to 64 bits, shifted right by 4 (the upper word logically).
    int64 widened = int64(int32(reinterpret_cast<uintptr_t>(this)));
    // With the address 0x00401230 and a table of 100, the shift gives 0x40123 (262435) and the
    // slot is 35. tableSize must not be 0, as it is the divisor.
    uint64 shifted = uint64(widened) >> 4;
    return int32(shifted % uint64(uint32(tableSize)));
}

int32 CmObject::incRef() { return __atomic_add_fetch(&refCount, 1, __ATOMIC_SEQ_CST); }

bool CmObject::tryIncRef()
{
    int32 count = __atomic_load_n(&refCount, __ATOMIC_SEQ_CST);
    // A failed exchange reloads count, so the loop tests again for 0 before it retries. A plain
    // increment could revive an object whose destruction has begun.
    while (count > 0)
        if (__atomic_compare_exchange_n(&refCount, &count, count + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return true;
    return false;
}

int32 CmObject::decRef()
{
    // The answer comes from this local value, because once the count is lowered another thread may
    // release the last reference and free the object.
    int32 before = __atomic_fetch_sub(&refCount, 1, __ATOMIC_SEQ_CST);
    if (before == 1) {
        destroy(1);
        return 0;
    }
    return before - 1;
}

// Slots 14 to 17 hand their work to the process-wide dependency manager; once it is gone (at exit) they
// behave as without one.
void CmObject::addDependent(CmObject* dependant)
{
    if (FDependencies* manager = FDependencies::instance())
        manager->addDependent(this, dependant);
}

void CmObject::removeDependent(CmObject* dependant)
{
    if (FDependencies* manager = FDependencies::instance())
        manager->removeDependent(this, dependant);
}

void CmObject::signal(int32 changeCode)
{
    // Held through its dependants and its own `changed`: a dependant may drop the last reference. Not an
    // object that tells of its own end (code 2), nor one already on its way out.
    const CmRef<CmObject> self = changeCode == 2 ? nullptr : CmRef<CmObject>::ifStanding(this);
    if (FDependencies* manager = FDependencies::instance())
        manager->signal(this, changeCode);
    changed();
}

void CmObject::deferSignal(int32 changeCode)
{
    // With a manager, changed() is not called from here; without one it runs at once, since nobody
    // would deliver the signal later.
    if (FDependencies* manager = FDependencies::instance())
        manager->deferSignal(this, changeCode);
    else
        changed();
}
void CmObject::changed() {}
void CmObject::update(CmObject*, int32) {}
bool CmObject::load(FArchive&) { return true; }
bool CmObject::save(FArchive&) { return true; }
bool CmObject::storeAttributes(FAttributes&) { return false; }
bool CmObject::restoreAttributes(FAttributes&) { return false; }
int32 CmObject::handleMessage(FMessage&) { return 0; }

CmObject* castObject(const char* className, const CmObject* object)
{
    if (object && object->isTypeOf(className))
        return const_cast<CmObject*>(object);
    return nullptr;
}

CmObject* castInterface(FInterface* unknown, const char* className)
{
    if (!unknown)
        return nullptr;
    void* obj = nullptr;
    if (unknown->queryInterface(CmObject::iid.bytes(), &obj) != kResultOk || !obj)
        return nullptr;
    // The cast from void* is valid only because queryInterface stored a CmObject pointer for this
    // identifier.
    CmObject* object = static_cast<CmObject*>(obj);
    return object->isTypeOf(className) ? object : nullptr;
}
