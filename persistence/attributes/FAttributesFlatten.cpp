// Flattening: the live objects of an attribute tree become archived-object placeholders, shared texts
// and borrowed byte blocks become copies, so that the tree can be kept or written after they are gone.
#include "persistence/attributes/FAttributes.h"

#include "core/CmAtomic.h"
#include "core/CmClassRecord.h"
#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttrFlattening.h"
#include "persistence/attributes/FAttrBuffer.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/attributes/FStringList.h"
#include "persistence/attributes/FSubList.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlReference.h"
#include "persistence/streams/FMemoryStream.h"

namespace fattributesflatten_detail {

// Shared by flattenings on any thread, so it moves only through atomicIncrement. The cast to
// uint32 in nextIdentifier lets a negative count add as 2^31 or more, which keeps identifiers
// between 2^32 and 2^33 - 1.
volatile int32 gFlattenedObjects = 0;

// Process-wide, above the 32-bit range.
uint64 nextIdentifier() { return (uint64(1) << 32) + uint32(atomicIncrement(gFlattenedObjects)); }

// An FObjectList whose items are all placeholders, or null when one cannot be made.
FObjectList* flattenedList(FObjectList& list, FAttrFlattening& flattening)
{
    // The list owns its placeholders, so releasing it on failure also releases those appended
    // before.
    auto flat = new FObjectList(true);
    for (int32 i = 0; i < list.getCount(); ++i) {
        CmObject* item = list.at(i);
        // Null items are dropped: three items with a null in the middle give a list of two.
        if (!item)
            continue;
        CmObject* placeholder = nullptr;
        // An item that is already a placeholder is reused. It needs a reference of its own because
        // the owning list takes one over.
        if (item->isTypeOf("FXmlObject")) {
            item->incRef();
            placeholder = item;
        } else if (!(placeholder = makeInstance(item, flattening))) {
            flat->decRef();
            return nullptr;
        }
        if (!flat->append(placeholder))
            placeholder->decRef();
    }
    return flat;
}

} // namespace fattributesflatten_detail

namespace faf = fattributesflatten_detail;

FAttrFlattening::~FAttrFlattening()
{
    // Gives back the reference that enter took for each object.
    for (auto& entry : identifiers)
        entry.first->decRef();
}

bool FAttrFlattening::find(CmObject* object, uint64& id) const
{
    auto found = identifiers.find(object);
    if (found == identifiers.end())
        return false;
    id = found->second;
    return true;
}

// Expects an object that find does not know, since emplace would keep an older identifier. The
// added reference keeps the object alive during the pass, so its address cannot come to mean
// another object.
uint64 FAttrFlattening::enter(CmObject* object)
{
    uint64 id = faf::nextIdentifier();
    object->incRef();
    identifiers.emplace(object, id);
    return id;
}

void FAttrFlattening::remove(CmObject* object)
{
    auto found = identifiers.find(object);
    if (found == identifiers.end())
        return;
    // The entry goes before the reference, because decRef may destroy the object that is its key.
    identifiers.erase(found);
    object->decRef();
}

bool FAttributes::flattenObjects()
{
    // One table serves the whole pass, so an object reached by two paths gets one identifier.
    FAttrFlattening flattening;
    return flattenMembers(*this, flattening);
}

// Works in place and depth first: each member keeps its slot and only its value is replaced. After
// false, the members handled before the failure stay flattened.
bool flattenMembers(FAttributes& attributes, FAttrFlattening& flattening)
{
    int32 n = attributes.countMembers();
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* member = attributes.memberAt(i);
        if (member->isSharedText()) {
            // Setting the member to its own text with sharing off replaces the borrowed pointer by
            // a copy.
            member->setString(member->getString(), false);
            continue;
        }
        if (member->getType() != kAttrObject)
            continue;
        CmObject* object = member->getObject();
        if (!object)
            continue;

        // Lists are told apart by class. Those of plain numbers match no branch below and stay as
        // they are, only rewound.
        if (object->isTypeOf("FAttrList")) {
            auto list = static_cast<FAttrList*>(object);
            if (list->getCount() < 1)
                continue;
            list->setPosition(0);
            if (object->isClass("FObjectList")) {
                FObjectList* flat = faf::flattenedList(*static_cast<FObjectList*>(object), flattening);
                if (!flat)
                    return false;
                // The new list's first reference passes to the member, so it is not released here.
                member->setObject(flat, kAttrOwned);
            } else if (object->isClass("FSubList")) {
                auto subs = static_cast<FSubList*>(object);
                for (int32 k = 0; k < subs->getCount(); ++k)
                    if (FAttributes* sub = subs->at(k))
                        flattenMembers(*sub, flattening);
                subs->setPosition(0);
            } else if (object->isClass("FStringList")) {
                static_cast<FStringList*>(object)->ownTexts();
            }
            continue;
        }
        if (object->isClass("CmBuffer") || object->isClass("FMemoryStream"))
            continue;
        if (object->isClass("FAttrBuffer")) {
            auto borrowed = static_cast<FAttrBuffer*>(object);
            auto copy = new FMemoryStream();
            // An empty block skips the write and becomes an empty stream; a short write fails the
            // flattening.
            if (borrowed->getSize() &&
                copy->write(borrowed->getData(), borrowed->getSize()) != int64(borrowed->getSize())) {
                copy->decRef();
                return false;
            }
            // Writing left the position at the end, and a reader must start at the first byte.
            copy->rewind();
            member->setObject(copy, kAttrOwned);
            continue;
        }
        // A nested container is no archived object: it stays where it is and its own members are
        // flattened.
        if (object->isTypeOf("FAttributes")) {
            if (!flattenMembers(*static_cast<FAttributes*>(object), flattening))
                return false;
            continue;
        }
        if (object->isTypeOf("FXmlObject"))
            continue;
        CmObject* placeholder = makeInstance(object, flattening);
        if (!placeholder)
            return false;
        member->setObject(placeholder, kAttrOwned);
    }
    return true;
}

// The first meeting with an object gives an FXmlInstance holding its attributes, later ones an
// FXmlReference with the same identifier. If A stores B and B stores A, A is entered, then B, and
// B's link to A becomes a reference. The caller owns the result; null means a null object or a
// failure.
CmObject* makeInstance(CmObject* object, FAttrFlattening& flattening)
{
    if (!object)
        return nullptr;
    uint64 id = 0;
    if (flattening.find(object, id))
        return new FXmlReference(id);

    // The object is entered before its own attributes are flattened, so that a path back to it (a cycle)
    // ends in a reference instead of recursing without end.
    id = flattening.enter(object);
    auto attributes = new FAttributes();
    bool stored = object->storeAttributes(*attributes) && flattenMembers(*attributes, flattening);
    if (!stored) {
        attributes->decRef();
        // Without this, a later meeting would find the identifier and return a reference to an
        // instance that was never made.
        flattening.remove(object);
        return nullptr;
    }
    const CmClassRecord* record = object->getClassRecord();
    // The archive name from the class record goes first, as this is the name the object is later
    // created by.
    const char* className = record ? record->getArchiveName() : object->getClassName();
    return new FXmlInstance(id, className, attributes);
}
