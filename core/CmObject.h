// The root of every framework class: a reference-counted object with 25 virtual operations whose order
// is part of the binary contract (slots 0 to 2 are a COM IUnknown).
#pragma once

#include "core/FInterface.h"

#include <type_traits>

class CmClassRecord;
class FArchive;
class FAttributes;
class FMessage;

class CmObject : public FInterface
{
public:
    CmObject() : refCount(1) {}
    CmObject(const CmObject&) : FInterface(), refCount(1) {}
    CmObject& operator=(const CmObject&) { return *this; }

    // Slot 0-2: COM entries.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override;
    uint32 CM_COMCALL release() override;

    // Slot 3-8: per-class boilerplate (see CM_CLASS).
    virtual const CmClassRecord* getClassRecord() const;
    virtual bool isClass(const char* name) const;
    virtual const char* getClassName() const;
    virtual bool isTypeOf(const char* name) const;
    virtual CmObject* clone() const;
    virtual CmObject* destroy(uint32 flags);

    // Slot 9-11: identity.
    virtual bool isEqual(const CmObject* other) const;
    virtual int32 compare(const CmObject* other) const;
    virtual int32 hash(int32 tableSize) const;

    // Slot 12-13: reference counting.
    virtual int32 incRef();
    virtual int32 decRef();

    // Slot 14-19: change notification.
    virtual void addDependent(CmObject* dependant);
    virtual void removeDependent(CmObject* dependant);
    virtual void signal(int32 changeCode);
    virtual void deferSignal(int32 changeCode);
    virtual void changed();
    virtual void update(CmObject* subject, int32 changeCode);

    // Slot 20-23: persistence.
    virtual bool load(FArchive& archive);
    virtual bool save(FArchive& archive);
    virtual bool storeAttributes(FAttributes& attributes);
    virtual bool restoreAttributes(FAttributes& attributes);

    // Slot 24: messages.
    virtual int32 handleMessage(FMessage& message);

    int32 getRefCount() const { return refCount; }
    // Adds a reference unless the count already reached 0 (the object is on its way out); true when
    // one was added. For holders that only know the object from a registration it cancels when it goes.
    bool tryIncRef();

    // The zero identifier: asks an interface for the framework object behind it.
    static const FUID iid;

    // Record support used by CM_CLASS.
    static const CmClassRecord* staticRecord();
    static const char* staticClassName() { return "CmObject"; }

    // Not virtual: objects go through `destroy` (slot 8), which runs the most derived destructor. Drops
    // what the dependency manager and the component registry still keep at the object's address.
    ~CmObject();

private:
    volatile int32 refCount;
};

// Exact class-name test (case matters).
bool cmNameEquals(const char* a, const char* b);

// Casts by class name; neither adds nor releases a reference.
CmObject* castObject(const char* className, const CmObject* object);
CmObject* castInterface(FInterface* unknown, const char* className);

template <class T> T* cmCast(const CmObject* object)
{
    return static_cast<T*>(castObject(T::staticClassName(), object));
}

template <class T> T* cmCastInterface(FInterface* unknown)
{
    return static_cast<T*>(castInterface(unknown, T::staticClassName()));
}

// Copy by the copy constructor, where the class has one and is concrete.
template <class T> CmObject* cmCloneOf(const T* self)
{
    if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>)
        return new T(*self);
    else
        return nullptr;
}

typedef CmObject* (*CmFactory)();

template <class T> CmObject* cmCreateInstance() { return new T(); }

template <class T> constexpr CmFactory cmFactoryOf()
{
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        return &cmCreateInstance<T>;
    else
        return nullptr;
}

// Per-class boilerplate. Each framework class names itself and its base in one line:
//   class CmArray : public CmContainer { CM_CLASS (CmArray, CmContainer) ... };    // registers a record
//   class Helper : public CmObject { CM_CLASS_UNREGISTERED (Helper, CmObject) ... }; // base's record
// and a registering class defines its record in its source file with CM_REGISTER_CLASS. A class that
// stands for its base to the outside (CM_CLASS_AS_BASE) answers the base's record and name as well.
#define CM_CLASS_BOILERPLATE(Name, Base)                                                                     \
    CM_CLASS_BOILERPLATE_COMMON(Name, Base)                                                                  \
    bool isClass(const char* name) const override { return cmNameEquals(name, #Name); }                      \
    const char* getClassName() const override { return #Name; }

#define CM_CLASS_BOILERPLATE_COMMON(Name, Base)                                                              \
public:                                                                                                      \
    typedef Base Inherited;                                                                                  \
    static const char* staticClassName() { return #Name; }                                                   \
    bool isTypeOf(const char* name) const override                                                           \
    {                                                                                                        \
        return cmNameEquals(name, #Name) || Base::isTypeOf(name);                                            \
    }                                                                                                        \
    CmObject* clone() const override { return cmCloneOf<Name>(this); }                                       \
    CmObject* destroy(uint32 flags) override                                                                 \
    {                                                                                                        \
        /* The answer is the object's address, taken before its memory may go: never read through. */        \
        const uintptr_t self = reinterpret_cast<uintptr_t>(static_cast<CmObject*>(this));                    \
        if (flags & 1)                                                                                       \
            delete this;                                                                                     \
        else                                                                                                 \
            this->~Name();                                                                                   \
        return reinterpret_cast<CmObject*>(self);                                                            \
    }

#define CM_CLASS(Name, Base)                                                                                 \
    CM_CLASS_BOILERPLATE(Name, Base)                                                                         \
    static CmClassRecord classRecord;                                                                        \
    static const CmClassRecord* staticRecord() { return &classRecord; }                                      \
    const CmClassRecord* getClassRecord() const override { return &classRecord; }                            \
                                                                                                             \
private:

#define CM_CLASS_UNREGISTERED(Name, Base)                                                                    \
    CM_CLASS_BOILERPLATE(Name, Base)                                                                         \
    static const CmClassRecord* staticRecord() { return Base::staticRecord(); }                              \
    const CmClassRecord* getClassRecord() const override { return Base::staticRecord(); }                    \
                                                                                                             \
private:

#define CM_CLASS_AS_BASE(Name, Base)                                                                         \
    CM_CLASS_BOILERPLATE_COMMON(Name, Base)                                                                  \
    bool isClass(const char* name) const override { return Base::isClass(name); }                            \
    const char* getClassName() const override { return Base::getClassName(); }                               \
    static const CmClassRecord* staticRecord() { return Base::staticRecord(); }                              \
    const CmClassRecord* getClassRecord() const override { return Base::staticRecord(); }                    \
                                                                                                             \
private:
