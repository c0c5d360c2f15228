// The container into which every object stores itself: named members (integer, double, text or object)
// in first-set order, found by name case-sensitively (through an index beside the list once it is long:
// FAttrMemberList). Object members give it its shape: nested containers, lists, byte blocks and
// placeholders of archived objects. The member list is reference-counted and may be shared between
// containers (storeAttributes/restoreAttributes).
//
// Texts stored without copying point at the caller's characters: such a container is written at once or
// flattened (flattenObjects) before the caller changes them.
#pragma once

#include "core/CmObject.h"
#include "persistence/attributes/FAttributesInterface.h"

class CmCString;
class CmContainer;
class FAttrFlattening;
class FAttrMemberList;
class FAttributeSet;
class FIntAttributeSet;
class FStringIDAttribute;
class FTypedValue;

class FAttributes : public CmObject
{
    CM_CLASS(FAttributes, CmObject)
public:
    FAttributes() : members(nullptr), interfacePart(this) {}
    // Copies every member not flagged kAttrOwnerBit2: owned objects are cloned, counted ones shared.
    FAttributes(const FAttributes& other);
    ~FAttributes();

    static CmObject* create() { return new FAttributes(); }
    // The creation function offered to components: a new empty container's interface.
    static FInterface* createHostInstance();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    FAttributesInterface* getInterface() { return &interfacePart; }

    // The binary form of the member tree (FAttrBinaryArchive): load reads it with the archive as outer
    // archive, save writes it.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    // The other container gives up its member list and shares this one's (and the reverse).
    bool storeAttributes(FAttributes& target) override;
    bool restoreAttributes(FAttributes& source) override;

    // Member-list primitives. Owner bits (0-3) apply only when the member is created.
    FAttrMemberList* getMemberList();
    FAttrMemberList* peekMemberList() const { return members; }
    int32 countMembers() const;
    FStringIDAttribute* memberAt(int32 index) const;
    FStringIDAttribute* findMember(const char* name) const;
    int32 indexOfMember(const char* name) const;
    bool setMemberInt(const char* name, int64 value, uint8 ownerBits = 0);
    bool setMemberFloat(const char* name, double value, uint8 ownerBits = 0);
    bool setMemberString(const char* name, const char* text, bool share, uint8 ownerBits = 0);
    // ownership 1 takes over the caller's reference, 2 takes one of its own, other values keep a plain
    // pointer. A null object removes an existing member.
    bool setMemberObject(const char* name, CmObject* object, int32 ownership, uint8 ownerBits = 0);
    // The member object when it is of the class (null: any); no reference is added.
    CmObject* getMemberObject(const char* name, const char* className = nullptr) const;

    // Integers. Doubles read as integers truncate toward zero (NaN and doubles beyond 64 bits are refused),
    // texts are read as decimal numbers (beyond 64 bits as the nearest end). A getter of a narrower type
    // refuses a number the type cannot hold: a stored number is never cut to its low bits.
    bool setInt(const char* name, int64 value);
    bool getInt64(const char* name, int64& out) const;
    int64 getInt64Value(const char* name) const;
    bool getInt8(const char* name, int8& out) const;
    bool getUInt8(const char* name, uint8& out) const;
    bool getInt16(const char* name, int16& out) const;
    bool getUInt16(const char* name, uint16& out) const;
    bool getInt32(const char* name, int32& out) const;
    bool getUInt32(const char* name, uint32& out) const;
    bool getLong(const char* name, long& out) const;
    bool getULong(const char* name, unsigned long& out) const;
    // True above 0.
    bool getBool(const char* name, bool& out) const;

    // Doubles: NaN and the infinities are refused, and so is a double a float cannot hold.
    bool setFloat(const char* name, double value);
    bool getFloat(const char* name, double& out) const;
    bool getFloat32(const char* name, float& out) const;
    double getFloatValue(const char* name) const;

    // Texts. copy false keeps a pointer to the caller's characters.
    bool setString(const char* name, const CmCString& text, bool copy);
    bool setCString(const char* name, const char* text, bool copy);
    // A text member or a CmString object; integers and doubles are not converted.
    bool getString(const char* name, CmCString& out) const;
    const char* getCString(const char* name) const;

    // Lists. A list member keeps a read position: reads answer the items in order, report the end once
    // and then start again. A number the narrower read cannot hold ends the reading as the end does.
    bool addToIntList(const char* name, int64 value);
    bool getIntListItem(const char* name, int64& out);
    bool getIntListItem32(const char* name, int32& out);
    bool getIntListItem16(const char* name, int16& out);
    bool addToFloatList(const char* name, double value);
    bool getFloatListItem(const char* name, double& out);
    bool addToStringList(const char* name, const char* text, bool copy);
    bool getStringListItem(const char* name, CmCString& out);
    // An owning list takes over the caller's reference.
    bool addToObjectList(const char* name, CmObject* object, bool owned);
    // The next item when it is of the class the caller takes (a base class where several are allowed),
    // with a new reference for the caller; null at the end, and for an item of another class, whose
    // placeholder makes nothing. Null as class answers null.
    CmObject* getNextListObject(const char* name, const char* className);
    // Adds the list's items that are of the class (a base class where several are allowed) to the
    // container, from the first item on and at most `limit`; an item of another class is passed over and
    // its placeholder makes nothing. The container takes over each new reference. The number added.
    int32 addListObjectsTo(CmContainer& target, const char* name, const char* className, int32 limit);
    int32 getListCount(const char* name) const;
    bool resetList(const char* name);
    void rewindLists();

    // Objects and nested containers.
    bool setObject(const char* name, CmObject* object, bool owned);
    bool setOrRemoveObject(const char* name, CmObject* object, bool owned);
    // The member when it is of the class the caller takes (a base class where several are allowed), with
    // a new reference for the caller; a placeholder of another class makes nothing. Null as class answers
    // null.
    CmObject* getObject(const char* name, const char* className);
    FAttributes* getInstanceAttributes(const char* name) const;
    FAttributes* getAttributes(const char* name) const;
    // The list takes over the caller's reference.
    bool addSubAttributes(const char* name, FAttributes* attributes);
    // With a new reference for the caller.
    FAttributes* getNextSubAttributes(const char* name);
    bool storeObject(const char* name, CmObject* object);
    bool restoreObject(const char* name, CmObject* object);
    bool appendObject(const char* name, CmObject* object, bool flatten);
    bool restoreNextObject(const char* name, CmObject* object);

    // Byte blocks: copy true keeps a copy, false refers to the caller's bytes.
    bool setBinary(const char* name, const void* data, uint32 size, bool copy);
    const void* getBinaryData(const char* name) const;
    uint32 getBinarySize(const char* name) const;
    bool copyBinary(const char* name, void* destination, uint32 count) const;

    // Housekeeping.
    bool removeMember(const char* name);
    bool hasMember(const char* name) const;
    bool removeAll();
    // Replaces the live objects of the tree by placeholders (and shared texts and borrowed bytes by
    // copies), so that the tree outlives them.
    bool flattenObjects();
    // Nested containers by name, depth first; "a|b" names b below a.
    FAttributes* findAttributesByPath(const char* path);
    bool findValueByPath(const char* path, FTypedValue& out);

    // Value sets as nested containers (default name "Additional Attributes"). Archived objects come into
    // the set as their placeholders, made only when a reader asks the set for them with its class.
    bool setAttributeSet(const FAttributeSet& set, const char* name = nullptr);
    bool getAttributeSet(FAttributeSet& set, const char* name = nullptr, bool keepExisting = false);
    bool setIntAttributeSet(const FIntAttributeSet& set, const char* name = nullptr);
    bool getIntAttributeSet(FIntAttributeSet& set, const char* name = nullptr, bool keepExisting = false);

    static const char* const kDefaultSetName;

private:
    class InterfacePart : public FAttributesInterface
    {
    public:
        explicit InterfacePart(FAttributes* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        tresult CM_COMCALL set(const char* name, FTypedValue* value) override;
        tresult CM_COMCALL append(const char* name, FTypedValue* value) override;
        tresult CM_COMCALL setBinary(const char* name, const void* data, uint32 size, bool copy) override;
        tresult CM_COMCALL get(const char* name, FTypedValue* value) override;
        tresult CM_COMCALL getNext(const char* name, FTypedValue* value) override;
        int32 CM_COMCALL getListCount(const char* name) override;
        tresult CM_COMCALL resetList(const char* name) override;
        tresult CM_COMCALL rewindLists() override;
        tresult CM_COMCALL copyBinary(const char* name, void* destination, uint32 count) override;
        uint32 CM_COMCALL getBinarySize(const char* name) override;

    private:
        FAttributes* owner;
    };

    FStringIDAttribute* findOrAddMember(const char* name, uint8 ownerBits);
    CmObject* resolvedMemberObject(const char* name, const char* expectedClass) const;
    bool findValue(const char* path, FTypedValue& out, bool& found);

    FAttrMemberList* members;
    InterfacePart interfacePart;
};

// The object of a member value with archived-object placeholders replaced by the objects they make; a
// placeholder of another class than the expected one makes nothing and answers null, and without an
// expected class (null) a placeholder answers only an object made before.
CmObject* resolveArchivedObject(CmObject* object, const char* expectedClass = nullptr);

// Flattening with what the run has met so far (FAttrFlattening).
bool flattenMembers(FAttributes& attributes, FAttrFlattening& flattening);
// The placeholder for an object: a new instance, or a reference when the run met the object before; null
// on failure.
CmObject* makeInstance(CmObject* object, FAttrFlattening& flattening);
