/*
 * Puts the COM-style interface in front of an FAttributeSet, which the object either creates and
 * deletes itself or borrows from its caller. Most calls go straight to the set, with null checks
 * on the output pointers and without owner bits. Byte blocks are stored as CmBuffer objects, and
 * interfaces that are not framework objects are wrapped in a CmDelegatingUnknown, so that both fit
 * into the set's object values. Texts and bytes handed out are the set's own storage, not copies.
 */
#include "persistence/attributes/FAttributeSetObject.h"

#include "core/CmBuffer.h"
#include "core/CmDelegatingUnknown.h"
#include "core/containers/CmOrderedArray.h"
#include "persistence/attributes/FAttributeValue.h"
#include "platform/components/FHostClassRegistry.h"

#include <new>

// Both identifiers stand for the same interface: queryInterface answers either with the same
// pointer, and the host registration below uses one creation function for both.
CM_DEFINE_IID(FAttributeSetInterface, 0xedbe024b, 0x94eb4191, 0x9a0ce1e3, 0x9e98018f);
const FUID FAttributeSetInterface::iid2(0x7eb175d7, 0x6c6d43b4, 0xad946475, 0x746484dc);

// Components ask the host for a new empty set by either identifier.
static FHostClassRegistrar gAttributeSetHostClass([] {
    registerHostClass(FAttributeSetInterface::iid.bytes(), &FAttributeSetObject::createHostInstance);
    registerHostClass(FAttributeSetInterface::iid2.bytes(), &FAttributeSetObject::createHostInstance);
});

FAttributeSetObject::FAttributeSetObject() : set(new FAttributeSet()), ownsSet(true) {}

FAttributeSetObject::FAttributeSetObject(FAttributeSet* set) : set(set), ownsSet(false) {}

FAttributeSetObject::~FAttributeSetObject()
{
    // A wrapped set belongs to the caller and must not be deleted here.
    if (ownsSet)
        delete set;
}

FInterface* FAttributeSetObject::createHostInstance()
{
    auto object = new (std::nothrow) FAttributeSetObject();
    // The cast picks the FAttributeSetInterface base, so the host receives the same pointer that
    // queryInterface gives for these identifiers.
    return object ? static_cast<FAttributeSetInterface*>(object) : nullptr;
}

tresult CM_COMCALL FAttributeSetObject::queryInterface(const FUIDBytes iid, void** obj)
{
    if (FUID::equal(iid, FAttributeSetInterface::iid.bytes()) ||
        FUID::equal(iid, FAttributeSetInterface::iid2.bytes())) {
        // The pointer handed out carries a reference of its own, which the caller has to release.
        addRef();
        *obj = static_cast<FAttributeSetInterface*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool CM_COMCALL FAttributeSetObject::setInt(const char* name, int64 value) { return set->setInt(name, value, 0); }

bool CM_COMCALL FAttributeSetObject::getInt(const char* name, int64* out)
{
    // The local value keeps the caller's variable unchanged when the name is missing.
    int64 value = 0;
    if (!out || !set->getInt(name, value))
        return false;
    *out = value;
    return true;
}

int64 CM_COMCALL FAttributeSetObject::getIntValue(const char* name)
{
    FStringIDAttribute* entry = set->find(name);
    return entry ? entry->getInt() : 0;
}

bool CM_COMCALL FAttributeSetObject::setFloat(const char* name, double value)
{
    return set->setFloat(name, value, 0);
}

bool CM_COMCALL FAttributeSetObject::getFloat(const char* name, double* out)
{
    double value = 0.0;
    if (!out || !set->getFloat(name, value))
        return false;
    *out = value;
    return true;
}

double CM_COMCALL FAttributeSetObject::getFloatValue(const char* name) { return set->getFloatValue(name); }

bool CM_COMCALL FAttributeSetObject::setString(const char* name, const char* text)
{
    // With share false the text is copied, so the component may free or reuse its characters after
    // the call.
    return set->setString(name, text, false, 0);
}

const char* CM_COMCALL FAttributeSetObject::getString(const char* name)
{
    FStringIDAttribute* entry = set->find(name);
    // The characters belong to the entry, so the pointer is good only until that value is changed
    // or removed.
    return entry ? entry->getString() : nullptr;
}

bool CM_COMCALL FAttributeSetObject::contains(const char* name) { return set->indexOf(name) >= 0; }

bool CM_COMCALL FAttributeSetObject::remove(const char* name) { return set->remove(name); }

bool CM_COMCALL FAttributeSetObject::isEmpty()
{
    CmOrderedArray* array = set->peekArray();
    return !array || array->isEmpty();
}

int32 CM_COMCALL FAttributeSetObject::copyTo(FAttributeSetInterface* target)
{
    // Source and target are visited entry by entry, and the answer counts the source: a set with
    // one integer and one object copies one value and answers 2, and a null target still gets the
    // full count.
    set->getArray();
    int32 n = set->countEntries();
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* entry = set->entryAt(i);
        if (!target || !entry)
            continue;
        const char* name = entry->getID();
        switch (entry->getType()) {
        case kAttrInt:
            target->setInt(name, entry->getInt());
            break;
        case kAttrFloat:
            target->setFloat(name, entry->getFloat());
            break;
        case kAttrString:
            target->setString(name, entry->getString());
            break;
        // Objects, interfaces and raw pointers are left out, which includes byte blocks, since
        // those are stored as objects.
        default:
            break;
        }
    }
    return n;
}

bool CM_COMCALL FAttributeSetObject::setBinary(const char* name, const void* data, uint32 size)
{
    if (!name || !data || size == 0)
        return false;
    auto buffer = new CmBuffer(size);
    // A size other than the one asked for means the buffer did not get its memory; then, or when
    // the append fails, nothing is stored and an older value of that name stays.
    if (buffer->getSize() != size || !buffer->getBlock().append(data, size)) {
        buffer->decRef();
        return false;
    }
    // Ownership 1 hands the reference from new to the set, so there is no decRef here.
    return set->setObject(name, buffer, 1, 0);
}

const void* CM_COMCALL FAttributeSetObject::getBinaryData(const char* name, uint32 minimum)
{
    // Naming the class lets an archived placeholder make its buffer, and it also makes the cast
    // valid, because the set answers null for objects of another class.
    auto buffer = static_cast<CmBuffer*>(set->getObject(name, "CmBuffer"));
    if (!buffer || buffer->getFill() < minimum)
        return nullptr;
    return buffer->getData();
}

// Unlike getBinaryData, this has no lower limit on the size and reports how many bytes are filled.
// The outputs are written only on success.
bool CM_COMCALL FAttributeSetObject::getBinary(const char* name, const void** data, uint32* size)
{
    if (!name || !data || !size)
        return false;
    auto buffer = static_cast<CmBuffer*>(set->getObject(name, "CmBuffer"));
    if (!buffer)
        return false;
    *data = buffer->getData();
    *size = buffer->getFill();
    return true;
}

bool CM_COMCALL FAttributeSetObject::setObject(const char* name, FInterface* object)
{
    // An interface that leads to a CmObject is stored as that object with ownership 0, so the set
    // adds no reference and the object has to outlive the entry. Other interfaces get a reference
    // and go into a wrapper that the set owns.
    if (object) {
        void* found = nullptr;
        if (object->queryInterface(CmObject::iid.bytes(), &found) == kResultOk && found &&
            static_cast<CmObject*>(found)->isTypeOf("CmObject"))
            return set->setObject(name, static_cast<CmObject*>(found), 0, 0);
        object->addRef();
    }
    // A wrapper is also made for a null interface, so passing null here stores an entry and does
    // not remove one.
    return set->setObject(name, new CmDelegatingUnknown(object, nullptr), 1, 0);
}

// A component names no class: an archived object answers only when made before.
CmObject* CM_COMCALL FAttributeSetObject::getObject(const char* name) { return set->getObject(name, nullptr); }
