// The abstract base of the object containers: the ownership mode, the generic operations that work on any
// container through its iterator, and the callback walks.
//
// Ownership modes:
//   0  the container only refers to its elements;
//   1  it owns them: an insertion takes over the caller's reference, removal and destruction release it,
//      copies insert clones;
//   2  it shares them: every insertion takes a reference of its own, removal and destruction release it.
// Searches ask `isEqual`; removal by object and `containsIdentical` compare pointers.
#pragma once

#include "core/CmListWalks.h"
#include "core/CmObject.h"
#include "core/containers/CmIterator.h"

class CmLinkedList;
class FStream;

// Callbacks of the walks: a plain function taking the element and the data pointer, or a method of the
// element's class taking the data pointer (static_cast a derived class's method to this type).
typedef bool (*CmElementFunction)(CmObject* element, void* data);
typedef bool (CmObject::*CmElementMethod)(void* data);

class CmContainer : public CmObject
{
    CM_CLASS(CmContainer, CmObject)
public:
    enum : int16 { kReferOnly = 0, kOwnsElements = 1, kSharesElements = 2 };

    // Slots 25 to 40, after the slots of CmObject.
    virtual int32 getSize() const;
    virtual int32 getCount() const;
    virtual bool isEmpty() const;
    virtual bool add(CmObject* object) = 0;
    virtual bool removeCurrent(CmIterator& iterator) = 0;
    virtual bool remove(const CmObject* object) = 0;
    virtual bool removeAt(int32 index) = 0;
    virtual void removeAll() = 0;
    virtual CmObject* at(int32 index) const;
    virtual CmObject* find(const CmObject* object) const;
    virtual bool contains(const CmObject* object) const;
    virtual bool containsIdentical(const CmObject* object) const;
    virtual int32 occurrences(const CmObject* object) const;
    virtual int32 indexOf(const CmObject* object) const;
    virtual CmIterator* newIterator() const = 0;
    // Takes the source's mode, then adds its elements after the ones already here (clones in mode 1).
    virtual void copyFrom(const CmContainer& source);

    // Adds the source's elements (clones when this container's mode is 1), keeping this container's mode.
    bool addAll(const CmContainer& source);
    bool removeAllOf(const CmContainer& source);

    void forEach(CmElementFunction function, void* data) const;
    void forEachMethod(CmElementMethod method, void* data) const;
    CmObject* findFirst(CmElementFunction function, void* data) const;
    CmObject* findFirstMethod(CmElementMethod method, void* data) const;
    CmObject* findLast(CmElementFunction function, void* data) const;
    CmObject* findLastMethod(CmElementMethod method, void* data) const;
    // New lists in mode 0 that the caller owns.
    CmLinkedList* selectEqual(const CmObject* object) const;
    CmLinkedList* select(CmElementFunction function, void* data) const;

    // Binary form: int16 mode, int32 count, then the elements through the archive's object writer (with
    // back references). Loading inserts through `add` and sets the mode read once the elements are in.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // Attribute form: "ownership" (when not 0) and the referring object list "obj" of the elements.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The same forms with elements of the class the caller takes (a base class where several are
    // allowed; load and restoreAttributes take any object). Nothing of another class is made: in the
    // binary form such an element ends the reading (false), in the attribute form it is passed over.
    // With newOnly a stored reference back to an object read before is passed over: for containers
    // whose elements stand in one container only.
    bool loadElements(FArchive& archive, const char* elementClass, bool newOnly = false);
    bool restoreElements(FAttributes& attributes, const char* elementClass);
    // The mode alone as int16.
    [[nodiscard]] bool saveOwnership(FStream& stream) const;
    [[nodiscard]] bool loadOwnership(FStream& stream);

    int16 getOwnership() const { return ownership; }
    // Set before the first insertion; the elements already held are not touched.
    void setOwnership(int16 mode) { ownership = mode; }

    void retainElement(CmObject* object) const;
    void releaseElement(CmObject* object) const;

    // The walks running over this container; null for a kind that does not tell them of its changes.
    CmListWalks* listWalks() const { return walks.tells() ? &walks : nullptr; }

protected:
    CmContainer() : size(0), ownership(0) {}
    // A copy starts empty in mode 0; the subclass copies the elements.
    CmContainer(const CmContainer& other) : CmObject(other), size(0), ownership(0) {}
    CmContainer& operator=(const CmContainer&) = delete;
    ~CmContainer() {}

    // Adds what `copyFrom` and `addAll` insert for one element of the source: a clone in mode 1, else the
    // element. A clone that is refused is released again.
    virtual bool addCopyOf(CmObject* element, const CmContainer& source);

    // What the kinds that tell their walks call at each element that joins or leaves, and when all leave.
    void joinedWalks(const CmObject* element) const { walks.joined(element); }
    void leftWalks(const CmObject* element) const { walks.left(element); }

    int32 size;
    int16 ownership;
    mutable CmListWalks walks;
};
