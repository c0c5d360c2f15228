// Flattening: the live objects of an attribute tree become archived-object placeholders, shared texts
// and borrowed byte blocks become copies, so that the tree can be kept or written after they are gone.
#include "persistence/attributes/FAttributes.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmHashTable.h"
#include "persistence/attributes/FAttrBuffer.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/attributes/FStringList.h"
#include "persistence/attributes/FSubList.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlReference.h"
#include "persistence/streams/FMemoryStream.h"

namespace fattributesflatten_detail {

// The identity of an object: its address as a signed 32-bit number widened to 64 bits.
uint64 identityOf(const CmObject* object)
{
    return uint64(int64(int32(reinterpret_cast<uintptr_t>(object))));
}

// Adds a placeholder to the registry; the caller keeps its own reference whatever the registry's mode.
void addToRegistry(CmHashTable& registry, CmObject* placeholder)
{
    if (registry.getOwnership() == 1)
        placeholder->incRef();
    if (!registry.add(placeholder) && registry.getOwnership() == 1)
        placeholder->decRef();
}

// An FObjectList whose items are all placeholders, or null when one cannot be made.
FObjectList* flattenedList(FObjectList& list, CmHashTable& registry)
{
    auto flat = new FObjectList(true);
    for (int32 i = 0; i < list.getCount(); ++i) {
        CmObject* item = list.at(i);
        if (!item)
            continue;
        CmObject* placeholder = nullptr;
        if (item->isTypeOf("FXmlObject")) {
            item->incRef();
            placeholder = item;
        } else if (!(placeholder = makeInstance(item, registry))) {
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

bool FAttributes::flattenObjects()
{
    CmHashTable registry(50);
    registry.setOwnership(2);
    return flattenMembers(*this, registry);
}

bool flattenMembers(FAttributes& attributes, CmHashTable& registry)
{
    int32 n = attributes.countMembers();
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* member = attributes.memberAt(i);
        if (member->isSharedText()) {
            member->setString(member->getString(), false);
            continue;
        }
        if (member->getType() != kAttrObject)
            continue;
        CmObject* object = member->getObject();
        if (!object)
            continue;

        if (object->isTypeOf("FAttrList")) {
            auto list = static_cast<FAttrList*>(object);
            if (list->getCount() < 1)
                continue;
            list->setPosition(0);
            if (object->isClass("FObjectList")) {
                FObjectList* flat = faf::flattenedList(*static_cast<FObjectList*>(object), registry);
                if (!flat)
                    return false;
                member->setObject(flat, kAttrOwned);
            } else if (object->isClass("FSubList")) {
                auto subs = static_cast<FSubList*>(object);
                for (int32 k = 0; k < subs->getCount(); ++k)
                    if (FAttributes* sub = subs->at(k))
                        flattenMembers(*sub, registry);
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
            if (borrowed->getSize() &&
                copy->write(borrowed->getData(), borrowed->getSize()) != int64(borrowed->getSize())) {
                copy->decRef();
                return false;
            }
            copy->rewind();
            member->setObject(copy, kAttrOwned);
            continue;
        }
        if (object->isTypeOf("FAttributes")) {
            if (!flattenMembers(*static_cast<FAttributes*>(object), registry))
                return false;
            continue;
        }
        if (object->isTypeOf("FXmlObject"))
            continue;
        CmObject* placeholder = makeInstance(object, registry);
        if (!placeholder)
            return false;
        member->setObject(placeholder, kAttrOwned);
    }
    return true;
}

CmObject* makeInstance(CmObject* object, CmHashTable& registry)
{
    if (!object)
        return nullptr;
    uint64 id = faf::identityOf(object);
    FXmlReference probe(id);
    if (registry.find(&probe))
        return new FXmlReference(id);

    // While the object's own attributes are flattened it stands in the registry as a reference, so that
    // a path back to it (a cycle) ends in a reference instead of recursing without end.
    auto pending = new FXmlReference(id);
    faf::addToRegistry(registry, pending);
    auto attributes = new FAttributes();
    bool stored = object->storeAttributes(*attributes) && flattenMembers(*attributes, registry);
    registry.remove(pending);
    pending->decRef();
    if (!stored) {
        attributes->decRef();
        return nullptr;
    }
    const CmClassRecord* record = object->getClassRecord();
    const char* className = record ? record->getArchiveName() : object->getClassName();
    auto instance = new FXmlInstance(id, className, attributes);
    faf::addToRegistry(registry, instance);
    return instance;
}
