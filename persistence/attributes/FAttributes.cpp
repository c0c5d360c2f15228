/*
 * Keeps named values in a member list that is made on the first write, and gives them back with
 * checks on kind and range. Objects are saved by letting them fill a container and restored by
 * handing that container back to them. Repeated values sit in list objects held by one member; the
 * list carries its own read position, which sequential readers share until it is rewound. An
 * archived object can stand in a member as a placeholder, and readers turn it into the real object
 * by naming the class they expect. Value sets travel as nested containers, and components reach
 * the same members through the inner interface part, which forwards to its owner.
 */
#include "persistence/attributes/FAttributes.h"

#include "core/CmBuffer.h"
#include "core/CmClassRecord.h"
#include "core/CmDelegatingUnknown.h"
#include "core/CmNumberRange.h"
#include "core/CmString.h"
#include "core/FTypedValue.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmOrderedArray.h"
#include "persistence/attributes/FAttrBuffer.h"
#include "persistence/attributes/FAttrList.h"
#include "persistence/attributes/FAttrMemberList.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FFloatList.h"
#include "persistence/attributes/FIntAttributeSet.h"
#include "persistence/attributes/FIntList.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/attributes/FPersistentInterface.h"
#include "persistence/attributes/FStringList.h"
#include "persistence/attributes/FSubList.h"
#include "persistence/attributes/FXmlObject.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/components/FHostClassRegistry.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

CM_REGISTER_CLASS(FAttributes, 0);

// Archives write the class under its alias; both names create it.
static CmClassRecord gAttributesAliasRecord(FAttributes::classRecord, "Attributes");

// Components ask for these interfaces by exactly these numbers, so a changed digit makes the
// lookup in queryInterface fail for callers built with the old ones.
CM_DEFINE_IID(FAttributesInterface, 0xfa1e32f9, 0xca6d46f5, 0xa982f956, 0xb1191b58);
CM_DEFINE_IID(FPersistentInterface, 0xba1a4637, 0x3c9f46d0, 0xa65dba0e, 0xb85da829);

// Components ask the host for a new empty container by the interface's identifier.
static FHostClassRegistrar gAttributesHostClass(
    [] { registerHostClass(FAttributesInterface::iid.bytes(), &FAttributes::createHostInstance); });

// Stands in for a null set name both when a set is written and when it is read. The name becomes a
// member id and goes into archives, so a changed text would no longer find sets stored under the
// old one.
const char* const FAttributes::kDefaultSetName = "Additional Attributes";

namespace fattributes_detail {

// Turns the ownership number of setMemberObject into flag bits: 1 means the member takes over the
// caller's reference, 2 that it counts one of its own, and other numbers that it holds a plain
// pointer which the object must outlive.
uint16 valueBitsOf(int32 ownership)
{
    return ownership == 1 ? uint16(kAttrOwned) : ownership == 2 ? uint16(kAttrShared) : uint16(0);
}

// The member name of an integer-keyed entry: the id's bytes, lowest first, up to the first zero byte.
void idToName(uint32 id, char name[5])
{
    // The id 0x00434241 gives the bytes 0x41, 0x42, 0x43 and 0, so the name is "ABC". The id 0
    // gives the empty name.
    for (int i = 0; i < 4; ++i)
        name[i] = char((id >> (8 * i)) & 0xFF);
    // An id with four non-zero bytes fills the first four places, so the fifth is needed to end
    // the text.
    name[4] = 0;
}

// The id of a member name: its first four bytes, lowest first; missing bytes count as 0.
uint32 nameToId(const char* name)
{
    uint32 id = 0;
    // The cast to uint8 keeps a character above 0x7F from being sign-extended and setting the
    // higher bytes. "AB" gives 0x41 | 0x42 << 8 = 0x4241. Characters after the fourth do not
    // count, so "ABCDE" and "ABCDF" have the same id; a null name gives 0.
    for (int i = 0; i < 4 && name && name[i]; ++i)
        id |= uint32(uint8(name[i])) << (8 * i);
    return id;
}

// Only null is replaced; an empty name is used as it stands.
const char* setNameOr(const char* name) { return name ? name : FAttributes::kDefaultSetName; }

// The container to search below a member: a nested container or the attributes stored in a placeholder.
FAttributes* subContainerOf(CmObject* object)
{
    // The result is borrowed: no reference is added, and it lives as long as the object it came
    // from.
    if (!object)
        return nullptr;
    if (object->isTypeOf("FAttributes"))
        return static_cast<FAttributes*>(object);
    if (object->isTypeOf("FXmlObject"))
        return static_cast<FXmlObject*>(object)->getAttributes();
    return nullptr;
}

// Splits a path at its first '|': head and rest; both the whole path without one.
void splitPath(const char* path, CmCString& head, CmCString& rest)
{
    // The path "a|b|c" gives the head "a" and the rest "b|c"; further bars stay in the rest, to be
    // split one level down. A path "a" gives "a" for both, so a search may replace the path by the
    // rest without losing the last name.
    const char* bar = path ? std::strchr(path, '|') : nullptr;
    if (bar) {
        head.assign(path, int32(bar - path));
        rest.assign(bar + 1, -1);
    } else {
        head.assign(path, -1);
        rest.assign(path, -1);
    }
}

// Fills a typed value from a number or text member; false for members of other kinds.
bool typedValueOf(const FStringIDAttribute* member, FTypedValue& out)
{
    // The reading follows the member's stored type and does not convert: a text holding digits
    // comes out as a text, not as a number.
    switch (member->getType()) {
    case kAttrInt:
        out.setInt(member->getInt());
        return true;
    case kAttrFloat:
        out.setFloat(member->getFloat());
        return true;
    case kAttrString:
        out.setText(member->getString());
        return true;
    default:
        return false;
    }
}

// A malloc'd copy of a text, as owned typed values free it.
char* duplicateText(const char* text)
{
    // A null text is copied as the empty one, so null comes back only when malloc fails.
    size_t n = text ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) {
        if (n)
            std::memcpy(copy, text, n);
        copy[n] = 0;
    }
    return copy;
}

} // namespace fattributes_detail

namespace fad = fattributes_detail;

// Objects other than placeholders pass through unchanged and are not checked against
// expectedClass, so callers that need the class test it again. No reference is added here; callers
// that hand the object on add their own.
CmObject* resolveArchivedObject(CmObject* object, const char* expectedClass)
{
    if (object && object->isTypeOf("FXmlObject"))
        return static_cast<FXmlObject*>(object)->getObject(expectedClass);
    return object;
}

//------------------------------------------------------------------------------------------------------------
// Life cycle and slots
//------------------------------------------------------------------------------------------------------------

FAttributes::FAttributes(const FAttributes& other) : CmObject(other), members(nullptr), interfacePart(this)
{
    // The copy gets clones of the members, so later changes to one container's list do not show in
    // the other. This differs from storeAttributes, which shares the list. An original without a
    // list gives a copy without one.
    if (!other.members)
        return;
    getMemberList();
    int32 n = other.members->getCount();
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* member = other.memberAt(i);
        // Members with kAttrOwnerBit2 belong to the original container alone and are left behind.
        if (!member || (member->getFlags() & kAttrOwnerBit2))
            continue;
        CmObject* copy = member->clone();
        // A list that refuses the clone has not taken its reference, so it is given back here.
        if (!members->add(copy))
            copy->decRef();
    }
}

// Gives up one reference and does not delete the list, because another container may hold the same
// list after storeAttributes.
FAttributes::~FAttributes()
{
    if (members)
        members->decRef();
}

// The first reference of the new container goes to the caller through the interface. As the
// interface part forwards its counting to the container, releasing the interface frees the
// container.
FInterface* FAttributes::createHostInstance() { return (new FAttributes())->getInterface(); }

tresult CM_COMCALL FAttributes::queryInterface(const FUIDBytes iid, void** obj)
{
    // The interface is a member object, not a base class, so its address has to be given out
    // explicitly; other identifiers are left to CmObject.
    CM_QUERY_INTERFACE(iid, obj, FAttributesInterface, &interfacePart)
    return CmObject::queryInterface(iid, obj);
}

// Makes the target share this container's member list instead of copying it: a member set through
// one of the two shows in the other afterwards. The target's former list is given up, not merged.
bool FAttributes::storeAttributes(FAttributes& target)
{
    FAttrMemberList* list = getMemberList();
    // The new reference is taken before the old one is released. When the target already holds
    // this very list, or is this container, the other order could destroy the list in between.
    list->incRef();
    if (target.members)
        target.members->decRef();
    target.members = list;
    return true;
}

// The same sharing in the other direction: this container drops its own members and takes on the
// source's list.
bool FAttributes::restoreAttributes(FAttributes& source)
{
    return source.storeAttributes(*this);
}

//------------------------------------------------------------------------------------------------------------
// Member-list primitives
//------------------------------------------------------------------------------------------------------------

FAttrMemberList* FAttributes::getMemberList()
{
    // Readers treat a missing list as an empty container and do not create one; writers come
    // through here before they add.
    if (!members)
        members = new FAttrMemberList();
    return members;
}

int32 FAttributes::countMembers() const { return members ? members->getCount() : 0; }

FStringIDAttribute* FAttributes::memberAt(int32 index) const
{
    return members ? static_cast<FStringIDAttribute*>(members->at(index)) : nullptr;
}

int32 FAttributes::indexOfMember(const char* name) const { return members ? members->indexOfMember(name) : -1; }

FStringIDAttribute* FAttributes::findMember(const char* name) const
{
    return members ? members->findMember(name) : nullptr;
}

// The owner bits take effect only when the member is made here. A member that exists keeps the
// bits it was made with, whatever the caller passes.
FStringIDAttribute* FAttributes::findOrAddMember(const char* name, uint8 ownerBits)
{
    FStringIDAttribute* member = findMember(name);
    if (member)
        return member;
    member = new FStringIDAttribute(name, ownerBits);
    if (!getMemberList()->add(member)) {
        // The list did not take the new member, so its one reference is released and the caller
        // sees null.
        member->decRef();
        return nullptr;
    }
    return member;
}

bool FAttributes::setMemberInt(const char* name, int64 value, uint8 ownerBits)
{
    if (FStringIDAttribute* member = findOrAddMember(name, ownerBits))
        member->setInt(value);
    return true;
}

bool FAttributes::setMemberFloat(const char* name, double value, uint8 ownerBits)
{
    if (FStringIDAttribute* member = findOrAddMember(name, ownerBits))
        member->setFloat(value);
    return true;
}

bool FAttributes::setMemberString(const char* name, const char* text, bool share, uint8 ownerBits)
{
    if (FStringIDAttribute* member = findOrAddMember(name, ownerBits))
        member->setString(text, share);
    return true;
}

// A null object removes the member; otherwise the object replaces whatever the member held, of
// whatever kind. With ownership 1 the caller's reference passes to the member, so the caller must
// not release it afterwards, though it may go on using the pointer while the member holds the
// object.
bool FAttributes::setMemberObject(const char* name, CmObject* object, int32 ownership, uint8 ownerBits)
{
    // The code below uses the list directly, so it has to exist even when nothing is added in the
    // end.
    getMemberList();
    uint16 bits = fad::valueBitsOf(ownership);
    if (FStringIDAttribute* existing = findMember(name)) {
        // Setting the object the member already holds is allowed: setHeldObject gives back the
        // duplicate reference, where a plain setObject would not account for it.
        if (object)
            existing->setHeldObject(object, bits);
        else
            members->remove(existing);
        return true;
    }
    if (!object)
        return true;
    auto member = new FStringIDAttribute(name, ownerBits);
    member->setObject(object, bits);
    if (!members->add(member)) {
        // Without the detach, releasing the member would also release the object it had just taken
        // over. A counted reference (ownership 2) was added by the member itself and goes away
        // with it.
        if (bits == kAttrOwned)
            member->detachObject(); // the caller keeps its reference
        member->decRef();
    }
    return true;
}

// Returns a borrowed pointer, or null when the member is missing, holds no object or holds one of
// another class. A null className accepts objects of whatever class. The list methods rely on the
// class test here before they cast.
CmObject* FAttributes::getMemberObject(const char* name, const char* className) const
{
    FStringIDAttribute* member = findMember(name);
    CmObject* object = member ? member->getObject() : nullptr;
    if (!object || (className && !object->isTypeOf(className)))
        return nullptr;
    return object;
}

// The member is fetched without a class test because a placeholder would fail it; the expected
// class is passed on for making the object.
CmObject* FAttributes::resolvedMemberObject(const char* name, const char* expectedClass) const
{
    return resolveArchivedObject(getMemberObject(name, nullptr), expectedClass);
}

//------------------------------------------------------------------------------------------------------------
// Integers, doubles, texts
//------------------------------------------------------------------------------------------------------------

bool FAttributes::setInt(const char* name, int64 value) { return setMemberInt(name, value, 0); }

// Works for texts and doubles too, through readInt64: a member "42" reads as 42 and 2.9 as 2,
// while an object or a missing member gives false.
bool FAttributes::getInt64(const char* name, int64& out) const
{
    FStringIDAttribute* member = findMember(name);
    return member && member->readInt64(out);
}

// A result of 0 can mean a stored 0, a missing member or one that is no number; callers that must
// tell these apart use getInt64.
int64 FAttributes::getInt64Value(const char* name) const
{
    int64 value = 0;
    return getInt64(name, value) ? value : 0;
}

// A stored number that the type cannot hold is refused, never cut to its low bits.
#define FATTRIBUTES_NARROW_GETTER(Name, Type)                                                                \
    bool FAttributes::Name(const char* name, Type& out) const                                               \
    {                                                                                                        \
        int64 value = 0;                                                                                     \
        if (!getInt64(name, value) || !cmFitsIn<Type>(value))                                                \
            return false;                                                                                    \
        out = static_cast<Type>(value);                                                                      \
        return true;                                                                                         \
    }

// With 300 stored, getUInt8 returns false and leaves out as it was, while getInt16 gives 300; a
// stored -1 is refused by the unsigned getters. The range of getLong and getULong follows the
// platform's long.
FATTRIBUTES_NARROW_GETTER(getInt8, int8)
FATTRIBUTES_NARROW_GETTER(getUInt8, uint8)
FATTRIBUTES_NARROW_GETTER(getInt16, int16)
FATTRIBUTES_NARROW_GETTER(getUInt16, uint16)
FATTRIBUTES_NARROW_GETTER(getInt32, int32)
FATTRIBUTES_NARROW_GETTER(getUInt32, uint32)
FATTRIBUTES_NARROW_GETTER(getLong, long)
FATTRIBUTES_NARROW_GETTER(getULong, unsigned long)

#undef FATTRIBUTES_NARROW_GETTER

bool FAttributes::getBool(const char* name, bool& out) const
{
    int64 value = 0;
    if (!getInt64(name, value))
        return false;
    // Only numbers above zero count as true: -1 gives false, and so does 0.5, which readInt64
    // first truncates to 0. The return value tells whether there was a number, not what it was.
    out = value > 0;
    return true;
}

bool FAttributes::setFloat(const char* name, double value) { return setMemberFloat(name, value, 0); }

bool FAttributes::getFloat(const char* name, double& out) const
{
    FStringIDAttribute* member = findMember(name);
    return member && member->readFloat(out);
}

bool FAttributes::getFloat32(const char* name, float& out) const
{
    double value = 0.0;
    // The range is checked while the value is still a double, because converting one beyond the
    // float range is undefined. A stored 1e39 is refused; 0.1 passes and is rounded to the nearest
    // float.
    if (!getFloat(name, value) || value > double(FLT_MAX) || value < -double(FLT_MAX))
        return false;
    out = float(value);
    return true;
}

// As with getInt64Value, 0.0 also stands for a missing or unreadable member.
double FAttributes::getFloatValue(const char* name) const
{
    double value = 0.0;
    return getFloat(name, value) ? value : 0.0;
}

// The flag turns round on the way down: copy false means share true, and the member then points at
// the characters of the caller's string, which must stay unchanged and outlive the member.
bool FAttributes::setString(const char* name, const CmCString& text, bool copy)
{
    return setMemberString(name, text.text(), !copy, 0);
}

bool FAttributes::setCString(const char* name, const char* text, bool copy)
{
    return setMemberString(name, text, !copy, 0);
}

bool FAttributes::getString(const char* name, CmCString& out) const
{
    FStringIDAttribute* member = findMember(name);
    if (!member)
        return false;
    // Numbers are refused here, not written out as text. A CmString object counts as text because
    // getString of the value reads through it.
    bool isText = member->getType() == kAttrString ||
                  (member->getType() == kAttrObject && member->getObject() &&
                   member->getObject()->isTypeOf("CmString"));
    if (!isText)
        return false;
    const char* text = member->getString();
    // A shared member may point at the characters of out itself, for example after setString with
    // copy false. Assigning a string from its own characters is avoided; out already has the right
    // text then.
    if (text != out.text())
        out.assign(text, -1);
    return true;
}

// The pointer is borrowed from the member, so it must not be used after the member is changed or
// removed.
const char* FAttributes::getCString(const char* name) const
{
    FStringIDAttribute* member = findMember(name);
    return member ? member->getString() : nullptr;
}

//------------------------------------------------------------------------------------------------------------
// Lists
//------------------------------------------------------------------------------------------------------------

bool FAttributes::addToIntList(const char* name, int64 value)
{
    // A member of another kind under this name counts as no list, and setMemberObject then
    // replaces it with the new one. The member takes over the first reference of the list, so the
    // pointer stays usable for the append below.
    auto list = static_cast<FIntList*>(getMemberObject(name, "FIntList"));
    if (!list) {
        list = new FIntList();
        setMemberObject(name, list, 1);
    }
    return list->append(value);
}

bool FAttributes::getIntListItem(const char* name, int64& out)
{
    // Reading moves the position kept in the list, so two readers of the same member take values
    // from each other. resetList starts again at the first item.
    auto list = static_cast<FIntList*>(getMemberObject(name, "FIntList"));
    return list && list->nextValue(out);
}

bool FAttributes::getIntListItem32(const char* name, int32& out)
{
    auto list = static_cast<FIntList*>(getMemberObject(name, "FIntList"));
    return list && list->nextValue32(out);
}

bool FAttributes::getIntListItem16(const char* name, int16& out)
{
    auto list = static_cast<FIntList*>(getMemberObject(name, "FIntList"));
    return list && list->nextValue16(out);
}

bool FAttributes::addToFloatList(const char* name, double value)
{
    auto list = static_cast<FFloatList*>(getMemberObject(name, "FFloatList"));
    if (!list) {
        list = new FFloatList();
        setMemberObject(name, list, 1);
    }
    return list->append(value);
}

bool FAttributes::getFloatListItem(const char* name, double& out)
{
    auto list = static_cast<FFloatList*>(getMemberObject(name, "FFloatList"));
    return list && list->nextValue(out);
}

bool FAttributes::addToStringList(const char* name, const char* text, bool copy)
{
    // Null is refused before a list is made, so a failed call does not create or replace a member.
    if (!text)
        return false;
    auto list = static_cast<FStringList*>(getMemberObject(name, "FStringList"));
    if (!list) {
        list = new FStringList(copy);
        setMemberObject(name, list, 1);
    } else if (list->copiesTexts() != copy) {
        return false;
    }
    return list->addText(text, copy);
}

bool FAttributes::getStringListItem(const char* name, CmCString& out)
{
    auto list = static_cast<FStringList*>(getMemberObject(name, "FStringList"));
    return list && list->nextString(out);
}

bool FAttributes::addToObjectList(const char* name, CmObject* object, bool owned)
{
    // Ownership is likewise one choice for the whole list, made by the first call. When false
    // comes back the object was not taken, and the caller still has the reference it meant to hand
    // over.
    auto list = static_cast<FObjectList*>(getMemberObject(name, "FObjectList"));
    if (!list) {
        list = new FObjectList(owned);
        setMemberObject(name, list, 1);
    } else if (list->ownsObjects() != owned) {
        return false;
    }
    return list->append(object);
}

CmObject* FAttributes::getNextListObject(const char* name, const char* className)
{
    auto list = static_cast<FAttrList*>(getMemberObject(name, "FAttrList"));
    CmObject* item = nullptr;
    // The item is read last, so a null className does not move the position. An item that turns
    // out to be of another class has been passed over by then: null does not prove that the list
    // is at its end.
    if (!className || !list || !list->nextItem(item))
        return nullptr;
    CmObject* object = resolveArchivedObject(item, className);
    if (!object || !object->isTypeOf(className))
        return nullptr;
    // The caller gets a reference of its own and has to release it.
    object->incRef();
    return object;
}

// Adds up to limit objects of the class, starting at the first item whatever the position was, and
// leaves the list rewound. The return value counts what the container accepted.
int32 FAttributes::addListObjectsTo(CmContainer& target, const char* name, const char* className, int32 limit)
{
    resetList(name);
    int32 added = 0;
    // The count of items bounds the loop because a null object may just be an item of another
    // class. With four items, the second of another class, and a limit of 2, the first and third
    // are added and the fourth is not read.
    for (int32 i = getListCount(name); i > 0 && added < limit; --i) {
        CmObject* object = getNextListObject(name, className);
        if (!object)
            continue;
        // The reference from getNextListObject passes to a container that takes over what it is
        // given; in the other cases it has to be released below.
        bool taken = target.add(object);
        if (!taken || target.getOwnership() == CmContainer::kSharesElements)
            object->decRef(); // refused, or the container holds a reference of its own
        if (taken)
            ++added;
    }
    resetList(name);
    return added;
}

int32 FAttributes::getListCount(const char* name) const
{
    auto list = static_cast<FAttrList*>(getMemberObject(name, "FAttrList"));
    return list ? list->getCount() : 0;
}

bool FAttributes::resetList(const char* name)
{
    auto list = static_cast<FAttrList*>(getMemberObject(name, "FAttrList"));
    if (!list)
        return false;
    list->setPosition(0);
    return true;
}

// Sets the lists of this container and of the containers nested in it back to their first item, so
// that a restore can read them from the start again.
void FAttributes::rewindLists()
{
    int32 n = countMembers();
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* member = memberAt(i);
        if (member->getType() != kAttrObject)
            continue;
        CmObject* object = member->getObject();
        if (!object)
            continue;
        if (object->isTypeOf("FAttributes")) {
            static_cast<FAttributes*>(object)->rewindLists();
        } else if (object->isTypeOf("FSubList")) {
            auto list = static_cast<FSubList*>(object);
            list->setPosition(0);
            // The list's containers are reached by index, which leaves its own position at the
            // start; the FAttrList branch below does not enter the items.
            for (int32 k = 0; k < list->getCount(); ++k)
                if (FAttributes* sub = list->at(k))
                    sub->rewindLists();
        } else if (object->isTypeOf("FAttrList")) {
            static_cast<FAttrList*>(object)->setPosition(0);
        }
    }
}

//------------------------------------------------------------------------------------------------------------
// Objects and nested containers
//------------------------------------------------------------------------------------------------------------

bool FAttributes::setObject(const char* name, CmObject* object, bool owned)
{
    // Null is accepted and changes nothing here, so an existing member stays; setOrRemoveObject
    // passes null on and thereby removes the member.
    if (!object)
        return true;
    return setMemberObject(name, object, owned ? 1 : 0);
}

bool FAttributes::setOrRemoveObject(const char* name, CmObject* object, bool owned)
{
    return setMemberObject(name, object, owned ? 1 : 0);
}

// The class name is needed for making an object from a placeholder as well as for checking it. The
// object comes back with a reference that the caller releases.
CmObject* FAttributes::getObject(const char* name, const char* className)
{
    if (!className)
        return nullptr;
    CmObject* object = resolvedMemberObject(name, className);
    if (!object || !object->isTypeOf(className))
        return nullptr;
    object->incRef();
    return object;
}

// Gives the stored attributes of a placeholder without making its object. The result is borrowed,
// and a member that holds anything but a placeholder gives null.
FAttributes* FAttributes::getInstanceAttributes(const char* name) const
{
    auto placeholder = static_cast<FXmlObject*>(getMemberObject(name, "FXmlObject"));
    return placeholder ? placeholder->getAttributes() : nullptr;
}

FAttributes* FAttributes::getAttributes(const char* name) const
{
    return static_cast<FAttributes*>(getMemberObject(name, "FAttributes"));
}

// On success the list takes over the caller's reference to the container; on failure the caller
// keeps it and has to release it, as appendObject does.
bool FAttributes::addSubAttributes(const char* name, FAttributes* attributes)
{
    if (!attributes)
        return false;
    auto list = static_cast<FSubList*>(getMemberObject(name, "FSubList"));
    if (!list) {
        list = new FSubList();
        setMemberObject(name, list, 1);
    }
    return list->append(attributes);
}

// Unlike getAttributes, the result carries a reference that the caller must release. Null means
// the end of the list or no such list.
FAttributes* FAttributes::getNextSubAttributes(const char* name)
{
    auto list = static_cast<FSubList*>(getMemberObject(name, "FSubList"));
    return list ? static_cast<FAttributes*>(list->nextObject()) : nullptr;
}

bool FAttributes::storeObject(const char* name, CmObject* object)
{
    if (!object)
        return false;
    // The object writes into a fresh container first, so when it refuses, the member stored under
    // the name before stays untouched.
    auto attributes = new FAttributes();
    if (!object->storeAttributes(*attributes)) {
        attributes->decRef();
        return false;
    }
    return setMemberObject(name, attributes, 1);
}

bool FAttributes::restoreObject(const char* name, CmObject* object)
{
    FAttributes* attributes = getAttributes(name);
    return attributes && object && object->restoreAttributes(*attributes);
}

bool FAttributes::appendObject(const char* name, CmObject* object, bool flatten)
{
    if (!object)
        return false;
    auto attributes = new FAttributes();
    if (!object->storeAttributes(*attributes)) {
        attributes->decRef();
        return false;
    }
    // Flattening happens before the container joins the list, while nobody else can see it.
    if (flatten)
        attributes->flattenObjects();
    if (!addSubAttributes(name, attributes))
        attributes->decRef();
    return true;
}

bool FAttributes::restoreNextObject(const char* name, CmObject* object)
{
    FAttributes* attributes = getNextSubAttributes(name);
    if (!attributes)
        return false;
    // The list has moved on by now, so an entry that cannot be restored is passed over and the
    // next call gets the one after it.
    bool restored = object && object->restoreAttributes(*attributes);
    attributes->decRef();
    return restored;
}

//------------------------------------------------------------------------------------------------------------
// Byte blocks
//------------------------------------------------------------------------------------------------------------

bool FAttributes::setBinary(const char* name, const void* data, uint32 size, bool copy)
{
    CmObject* block = nullptr;
    // No data with size 0 is a valid empty block. No data with a size above 0 leaves the block
    // null, and setMemberObject below then removes a member already stored under the name.
    if (data || size == 0) {
        if (copy) {
            auto buffer = new CmBuffer(data, size);
            // A buffer that could not get its memory shows by its size; it is dropped so that no
            // short block is stored.
            if (buffer->getSize() == size) {
                buffer->getBlock().setFill(size);
                block = buffer;
            } else {
                buffer->decRef();
            }
        } else {
            block = new FAttrBuffer(data, size);
        }
    }
    // A block that cannot be had (or bytes that are not there) leaves the member missing.
    setMemberObject(name, block, 1);
    return true;
}

const void* FAttributes::getBinaryData(const char* name) const
{
    // No class is asked for because a block may be held by three classes, tested in turn below;
    // getBinarySize must know the same three. The pointer is borrowed from the member.
    CmObject* object = getMemberObject(name, nullptr);
    if (!object)
        return nullptr;
    if (object->isTypeOf("FMemoryStream"))
        return static_cast<FMemoryStream*>(object)->getData();
    if (object->isTypeOf("CmBuffer"))
        return static_cast<CmBuffer*>(object)->getData();
    if (object->isTypeOf("FAttrBuffer"))
        return static_cast<FAttrBuffer*>(object)->getData();
    return nullptr;
}

uint32 FAttributes::getBinarySize(const char* name) const
{
    CmObject* object = getMemberObject(name, nullptr);
    if (!object)
        return 0;
    if (object->isTypeOf("FMemoryStream"))
        return uint32(static_cast<FMemoryStream*>(object)->getSize());
    if (object->isTypeOf("CmBuffer"))
        return static_cast<CmBuffer*>(object)->getSize();
    if (object->isTypeOf("FAttrBuffer"))
        return static_cast<FAttrBuffer*>(object)->getSize();
    return 0;
}

bool FAttributes::copyBinary(const char* name, void* destination, uint32 count) const
{
    const void* data = getBinaryData(name);
    // A request beyond the stored size is refused as a whole, with no partial copy: of a 16-byte
    // block, 20 bytes fail while 8 copy the first 8. With a count of 0 the destination may be
    // null.
    if (!data || count > getBinarySize(name) || (count && !destination))
        return false;
    if (count)
        std::memcpy(destination, data, count);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Housekeeping and paths
//------------------------------------------------------------------------------------------------------------

bool FAttributes::removeMember(const char* name)
{
    int32 index = indexOfMember(name);
    // An index of 0 or more implies that the list exists, so it needs no test of its own.
    return index >= 0 && members->removeAt(index);
}

bool FAttributes::hasMember(const char* name) const { return indexOfMember(name) >= 0; }

// Empties the list but keeps it, so a container that shares it through storeAttributes loses its
// members too.
bool FAttributes::removeAll()
{
    if (members)
        members->removeAll();
    return true;
}

// Searches depth first in member order and returns a borrowed container. For "a|b", the member "a"
// equals the head, so the path becomes "b", and the search inside "a" finds the container "b".
// Containers that do not match are searched as well, so a plain "b" is also found below other
// names. Null means no match.
FAttributes* FAttributes::findAttributesByPath(const char* path)
{
    CmCString head, rest;
    fad::splitPath(path, head, rest);
    CmCString current(path);
    int32 n = countMembers();
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* member = memberAt(i);
        if (member->getType() != kAttrObject)
            continue;
        CmObject* object = member->getObject();
        FAttributes* sub = fad::subContainerOf(object);
        const CmCString& name = member->getIDString();
        // This test comes before the path is shortened: a name that equals the whole remaining
        // path is the target itself, not a step towards it.
        if (sub && name.compare(current, kCaseDefault) == 0)
            return sub;
        if (name.compare(head, kCaseDefault) == 0)
            current = rest;
        if (sub) {
            if (FAttributes* hit = sub->findAttributesByPath(current.text()))
                return hit;
        } else if (object && object->isTypeOf("FSubList")) {
            // The containers in a list have no names of their own: with "items|b" the member
            // "items" uses up the head, and the first container with a "b" inside gives the hit.
            // The list is left at its first item, so a search in the middle of a
            // getNextSubAttributes loop starts that loop over.
            auto list = static_cast<FSubList*>(object);
            list->setPosition(0);
            FAttributes* hit = nullptr;
            for (int32 k = 0; k < list->getCount() && !hit; ++k)
                if (FAttributes* item = list->at(k))
                    hit = item->findAttributesByPath(current.text());
            list->setPosition(0);
            if (hit)
                return hit;
        }
    }
    return nullptr;
}

// Walks the members as findAttributesByPath does, but the target is a member that is no object.
// For "a|size" the member "a" shortens the path to "size", which then matches inside it. A path
// that ends at an object gives no hit by itself; the search goes on below and beyond it.
bool FAttributes::findValue(const char* path, FTypedValue& out, bool& found)
{
    CmCString head, rest;
    fad::splitPath(path, head, rest);
    CmCString current(path);
    int32 n = countMembers();
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* member = memberAt(i);
        const CmCString& name = member->getIDString();
        if (member->getType() != kAttrObject) {
            if (name.compare(current, kCaseDefault) == 0) {
                // Numbers and texts fill the value (texts point at the member's characters); a
                // match of another kind leaves it untouched.
                fad::typedValueOf(member, out);
                found = true;
                return true;
            }
            continue;
        }
        CmObject* object = member->getObject();
        FAttributes* sub = fad::subContainerOf(object);
        // Object members reach this point only as steps of the path, so the shortened path applies
        // to what is inside them.
        if (name.compare(head, kCaseDefault) == 0)
            current = rest;
        if (sub) {
            if (sub->findValue(current.text(), out, found))
                return true;
        } else if (object && object->isTypeOf("FSubList")) {
            auto list = static_cast<FSubList*>(object);
            list->setPosition(0);
            bool hit = false;
            for (int32 k = 0; k < list->getCount() && !hit; ++k)
                if (FAttributes* item = list->at(k))
                    hit = item->findValue(current.text(), out, found);
            list->setPosition(0);
            if (hit)
                return true;
        }
    }
    return false;
}

bool FAttributes::findValueByPath(const char* path, FTypedValue& out)
{
    bool found = false;
    return findValue(path, out, found) && found;
}

//------------------------------------------------------------------------------------------------------------
// Value sets
//------------------------------------------------------------------------------------------------------------

namespace fattributes_detail {

// One entry of a value set as a member of a nested container; false for entries that are skipped.
void writeEntry(FAttributes& nested, const char* name, const FAttributeValue* entry)
{
    switch (entry->getType()) {
    case kAttrInt:
        nested.setMemberInt(name, entry->getInt());
        break;
    case kAttrFloat:
        nested.setMemberFloat(name, entry->getFloat());
        break;
    case kAttrString:
        // The text is shared, not copied: the nested container points at the characters of the
        // set's entry, which must stay as they are for as long as the container is used.
        nested.setMemberString(name, entry->getString(), true);
        break;
    case kAttrObject:
        // Ownership 0 holds the object as a plain pointer without a reference, so the set has to
        // keep it alive.
        nested.setMemberObject(name, entry->getObject(), 0);
        break;
    default:
        break;
    }
}

bool skippedInSets(const FAttributeValue* entry)
{
    // Interface values carry kAttrOwnerBit1 and so drop out with the first test; raw pointers mean
    // nothing outside the running program.
    return (entry->getFlags() & kAttrOwnerBit1) || entry->getType() == kAttrPointer;
}

// One member put into the set's entry of its key: the entry (null while the set has none) is made from
// `made` when the member makes one (`fresh` then tells so), else given the member's value as the set's
// setters give it. Members of other kinds and members without an object change nothing.
template <class Entry> Entry* applyMember(Entry* entry, Entry* made, FStringIDAttribute* member, bool& fresh)
{
    const uint16 type = member->getType();
    CmObject* object = type == kAttrObject ? member->getObject() : nullptr;
    // Leaving early can return a null entry. The caller's spare entry is then unused, fresh stays
    // false and readMembers releases the spare.
    if (type != kAttrInt && type != kAttrFloat && type != kAttrString && !object)
        return entry;
    if (!entry) {
        entry = made;
        fresh = true;
        if (object) {
            // The reference added here is the one kAttrOwned hands to the entry, so the nested
            // container's own hold on the object is not affected.
            object->incRef();
            entry->setObject(object, kAttrOwned);
            return entry;
        }
    } else if (object) {
        // An entry may already hold this same object; setHeldObject then gives the added reference
        // back, so the count stays right.
        object->incRef();
        entry->setHeldObject(object, kAttrOwned);
        return entry;
    }
    // Numbers are set and the text is copied, so the set does not depend on the nested container
    // afterwards.
    if (type == kAttrInt)
        entry->setInt(member->getInt());
    else if (type == kAttrFloat)
        entry->setFloat(member->getFloat());
    else
        entry->setString(member->getString(), false);
    return entry;
}

// Copies the members of a nested container into a value set under the keys `keyOf` makes of their names;
// with `keepExisting` the set's own entries win and of members of one key the first, else the last. Object
// members are counted for the set as they stand: an archived object stays a placeholder until a reader
// asks for it with its class. The members are taken in the set's order of their keys (stably), so each
// key is looked up once and the new entries go in as one batch.
template <class Set, class KeyOf>
void readMembers(FAttributes& nested, Set& set, KeyOf keyOf, bool keepExisting)
{
    using Entry = std::remove_pointer_t<decltype(set.entryAt(0))>;
    struct Keyed
    {
        // Serves first for sorting and comparing and may then become the set's new entry, so no
        // second object is made for a new key.
        Entry* key; // an entry of the member's key, the new entry when the key needs one
        FStringIDAttribute* member;
    };
    const int32 n = nested.countMembers();
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(n > 0 ? n : 0));
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* member = nested.memberAt(i);
        keyed.push_back({new Entry(keyOf(member->getID()), 0), member});
    }
    // The sort has to be stable: members of one key must stay in container order, or first and
    // last below would lose their meaning.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key->compare(b.key) < 0; });
    std::vector<CmObject*> made;
    for (size_t first = 0, last = 0; first < keyed.size(); first = last) {
        Entry* entry = set.find(keyed[first].key->getID());
        bool fresh = false;
        // Goes through the run of members with one key. As integer keys, "ABCDE" and "ABCDF" both
        // give the id of "ABCD": with keepExisting the first makes the entry and the second is
        // skipped, otherwise the second overwrites it. An entry that the set had before blocks the
        // whole run under keepExisting.
        for (last = first; last < keyed.size() && keyed[last].key->compare(keyed[first].key) == 0; ++last)
            if (!keepExisting || !entry)
                entry = applyMember(entry, keyed[first].key, keyed[last].member, fresh);
        if (fresh)
            made.push_back(entry);
        // Releases the key objects of the run, except the first when it has become the new entry.
        for (size_t k = first; k < last; ++k)
            if (!fresh || k != first)
                keyed[k].key->decRef();
    }
    // On success the set's array takes over the references of the new entries; a refused batch
    // leaves them here to be released. Entries the set had before were changed in place and are
    // not part of it.
    if (!made.empty() && !set.getArray()->addBatch(made.data(), int32(made.size())))
        for (CmObject* entry : made)
            entry->decRef();
}

} // namespace fattributes_detail

bool FAttributes::setAttributeSet(const FAttributeSet& set, const char* name)
{
    FAttributes* nested = nullptr;
    int32 n = set.countEntries();
    for (int32 i = 0; i < n; ++i) {
        FStringIDAttribute* entry = set.entryAt(i);
        if (!entry || fad::skippedInSets(entry))
            continue;
        // The container is made for the first entry that is not skipped, so a set without such
        // entries leaves a member already stored under the name as it was.
        if (!nested)
            nested = new FAttributes();
        fad::writeEntry(*nested, entry->getID(), entry);
    }
    if (nested)
        setMemberObject(fad::setNameOr(name), nested, 1);
    return true;
}

bool FAttributes::setIntAttributeSet(const FIntAttributeSet& set, const char* name)
{
    FAttributes* nested = nullptr;
    int32 n = set.countEntries();
    for (int32 i = 0; i < n; ++i) {
        FIntIDAttribute* entry = set.entryAt(i);
        if (!entry || fad::skippedInSets(entry))
            continue;
        if (!nested)
            nested = new FAttributes();
        // Four id bytes and the closing zero; the name is copied into the member's id, so one
        // short-lived buffer per entry is enough.
        char memberName[5];
        fad::idToName(entry->getID(), memberName);
        fad::writeEntry(*nested, memberName, entry);
    }
    if (nested)
        setMemberObject(fad::setNameOr(name), nested, 1);
    return true;
}

bool FAttributes::getAttributeSet(FAttributeSet& set, const char* name, bool keepExisting)
{
    // Without a nested container under the name the set stays untouched and the result is false;
    // an empty one gives true.
    FAttributes* nested = getAttributes(fad::setNameOr(name));
    if (!nested)
        return false;
    fad::readMembers(*nested, set, [](const char* id) { return id; }, keepExisting);
    return true;
}

bool FAttributes::getIntAttributeSet(FIntAttributeSet& set, const char* name, bool keepExisting)
{
    FAttributes* nested = getAttributes(fad::setNameOr(name));
    if (!nested)
        return false;
    // The names are turned back into ids by their first four bytes, the reverse of idToName in
    // setIntAttributeSet.
    fad::readMembers(*nested, set, [](const char* id) { return fad::nameToId(id); }, keepExisting);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// The interface for components
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL FAttributes::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    // Identity and counting are the container's own: the part has no count, and a component that
    // holds the interface keeps the container alive.
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL FAttributes::InterfacePart::addRef() { return owner->addRef(); }

uint32 CM_COMCALL FAttributes::InterfacePart::release() { return owner->release(); }

tresult CM_COMCALL FAttributes::InterfacePart::set(const char* name, FTypedValue* value)
{
    if (!value)
        return kResultFalse;
    // The low four bits choose the kind; ownership is asked for separately through isOwned.
    switch (value->getType() & 0xF) {
    case FTypedValue::kInt:
        owner->setMemberInt(name, value->getInt(), 0);
        return kResultOk;
    case FTypedValue::kFloat:
        owner->setMemberFloat(name, value->getFloat(), 0);
        return kResultOk;
    case FTypedValue::kText:
        // The text is copied, since the component's characters need not outlive the call.
        owner->setMemberString(name, value->getText(), false, 0);
        return kResultOk;
    case FTypedValue::kObject: {
        FInterface* unknown = value->getObject();
        if (!unknown)
            return kResultFalse;
        bool owned = value->isOwned();
        // A framework object is stored as it is. An owned reference moves to the member, and
        // disown keeps the typed value from releasing it a second time; one that is not owned is
        // held as a plain pointer.
        if (CmObject* object = castInterface(unknown, "CmObject")) {
            owner->setObject(name, object, owned);
            if (owned)
                value->disown();
            return kResultOk;
        }
        // A foreign interface has to be wrapped to become a member. The wrapper needs one
        // reference: the typed value's own when it is owned, else a new one.
        if (owned)
            value->disown();
        else
            unknown->addRef();
        owner->setMemberObject(name, new CmDelegatingUnknown(unknown, nullptr), 1, 0);
        return kResultOk;
    }
    default:
        return kResultFalse;
    }
}

tresult CM_COMCALL FAttributes::InterfacePart::append(const char* name, FTypedValue* value)
{
    if (!value)
        return kResultFalse;
    switch (value->getType() & 0xF) {
    case FTypedValue::kInt:
        return owner->addToIntList(name, value->getInt()) ? kResultOk : kResultFalse;
    case FTypedValue::kFloat:
        return owner->addToFloatList(name, value->getFloat()) ? kResultOk : kResultFalse;
    case FTypedValue::kText:
        // Texts are appended as copies, so a list that was created for shared texts refuses them.
        return owner->addToStringList(name, value->getText(), true) ? kResultOk : kResultFalse;
    case FTypedValue::kObject: {
        CmObject* object = castInterface(value->getObject(), "CmObject");
        if (!object)
            return kResultFalse;
        bool owned = value->isOwned();
        if (object->isTypeOf("FAttributes")) {
            // The list keeps a reference to the container, so one is added when the component does
            // not hand over its own; it is taken back when the list refuses.
            if (!owned)
                object->incRef();
            if (!owner->addSubAttributes(name, static_cast<FAttributes*>(object))) {
                if (!owned)
                    object->decRef();
                return kResultFalse;
            }
            if (owned)
                value->disown();
            return kResultOk;
        }
        // The typed value is disowned only after the list has accepted the object; on failure it
        // still owns and releases its reference.
        if (!owner->addToObjectList(name, object, owned))
            return kResultFalse;
        if (owned)
            value->disown();
        return kResultOk;
    }
    default:
        return kResultFalse;
    }
}

tresult CM_COMCALL FAttributes::InterfacePart::setBinary(const char* name, const void* data, uint32 size,
                                                         bool copy)
{
    owner->setBinary(name, data, size, copy);
    return kResultOk;
}

tresult CM_COMCALL FAttributes::InterfacePart::get(const char* name, FTypedValue* value)
{
    if (!value)
        return kResultFalse;
    // Cleared first, so a failed call leaves the value empty and not with an earlier result.
    value->clear();
    FStringIDAttribute* member = owner->findMember(name);
    if (!member)
        return kResultFalse;
    if (fad::typedValueOf(member, *value))
        return kResultOk;
    if (member->getType() != kAttrObject)
        return kResultFalse;
    // A component names no class: a placeholder answers only an object made before.
    CmObject* object = resolveArchivedObject(member->getObject());
    if (!object)
        return kResultFalse;
    // No reference is added here, unlike in getNext, which hands one over with the object.
    value->setObject(object);
    return kResultOk;
}

// Reads the next item of whichever list the member holds and moves its position. The typed lists
// are asked first, since their items are numbers, texts or containers; what is left goes through
// the general nextItem. A failure leaves the value cleared.
tresult CM_COMCALL FAttributes::InterfacePart::getNext(const char* name, FTypedValue* value)
{
    if (!value)
        return kResultFalse;
    value->clear();
    CmObject* member = owner->getMemberObject(name, nullptr);
    if (!member)
        return kResultFalse;
    if (member->isTypeOf("FIntList")) {
        int64 number = 0;
        if (!static_cast<FIntList*>(member)->nextValue(number))
            return kResultFalse;
        value->setInt(number);
        return kResultOk;
    }
    if (member->isTypeOf("FFloatList")) {
        double number = 0.0;
        if (!static_cast<FFloatList*>(member)->nextValue(number))
            return kResultFalse;
        value->setFloat(number);
        return kResultOk;
    }
    if (member->isTypeOf("FSubList")) {
        CmObject* next = static_cast<FSubList*>(member)->nextObject();
        if (!next)
            return kResultFalse;
        // nextObject already returned a reference, and the typed value takes it over; adding
        // another here would keep the container alive for good.
        value->setOwnedObject(next);
        return kResultOk;
    }
    if (member->isTypeOf("FStringList")) {
        const char* text = static_cast<FStringList*>(member)->nextText();
        if (!text)
            return kResultFalse;
        value->setText(text);
        return kResultOk;
    }
    CmObject* item = nullptr;
    if (!member->isTypeOf("FAttrList") || !static_cast<FAttrList*>(member)->nextItem(item))
        return kResultFalse;
    // A component names no class: a placeholder is made only as a text, else it answers only an object
    // made before.
    CmObject* next = resolveArchivedObject(item, "CmString");
    if (!next)
        next = resolveArchivedObject(item);
    if (!next)
        return kResultFalse;
    // This reference ends up in the typed value, or is released once the characters have been
    // moved out of a text object.
    next->incRef();
    if (next->isTypeOf("CmString")) {
        // The characters move out of the text object, which stays in the list empty.
        char* text = static_cast<CmString*>(next)->detach();
        // An empty text object may have no characters to give; the component then gets an owned
        // empty text and not null.
        value->setOwnedText(text ? text : fad::duplicateText(""));
        next->decRef();
        return kResultOk;
    }
    value->setOwnedObject(next);
    return kResultOk;
}

int32 CM_COMCALL FAttributes::InterfacePart::getListCount(const char* name) { return owner->getListCount(name); }

tresult CM_COMCALL FAttributes::InterfacePart::resetList(const char* name)
{
    // False means that the member is missing or holds no list; an empty list is reset with
    // success.
    return owner->resetList(name) ? kResultOk : kResultFalse;
}

tresult CM_COMCALL FAttributes::InterfacePart::rewindLists()
{
    owner->rewindLists();
    return kResultOk;
}

tresult CM_COMCALL FAttributes::InterfacePart::copyBinary(const char* name, void* destination, uint32 count)
{
    return owner->copyBinary(name, destination, count) ? kResultOk : kResultFalse;
}

uint32 CM_COMCALL FAttributes::InterfacePart::getBinarySize(const char* name) { return owner->getBinarySize(name); }
