// Run-time class records and the process-wide class registry that finds them by name.
#pragma once

#include "core/CmObject.h"

class CmClassRecord
{
public:
    CmClassRecord(const char* className, const CmClassRecord* parent, CmFactory factory, uint16 instanceSize,
                  uint16 version = 0);
    // Alias record: archives write the alias for objects of the target class; reading it creates them.
    CmClassRecord(CmClassRecord& target, const char* alias);
    // Search key; not registered.
    explicit CmClassRecord(const char* key);

    const char* getClassName() const { return className; }
    const char* getArchiveName() const { return archiveName; }
    const CmClassRecord* getParent() const { return parent; }
    uint16 getInstanceSize() const { return instanceSize; }
    uint16 getVersion() const { return version; }
    CmFactory getFactory() const { return factory; }

    bool nameEquals(const char* name) const;
    bool operator==(const CmClassRecord& other) const;
    bool isTypeOf(const char* name) const;
    // Whether the objects this record makes are of the class: the record's own chain, for an alias the
    // chain of the class it names. Asked before making an object that outside data names; a reader that
    // names no class (null) takes nothing.
    bool makesTypeOf(const char* name) const;
    CmObject* createInstance() const;

private:
    const char* className;
    const char* archiveName;
    const CmClassRecord* parent;
    uint16 instanceSize;
    uint16 version;
    CmFactory factory;
    const CmClassRecord* aliasTarget; // the record an alias names; null for other records
};

template <class T, class Traits> class CmTBTree;

// Order of the registry's records: by class name, as unsigned bytes (a prefix orders first). A null
// record orders before anything and equals nothing.
struct CmClassRecordOrder
{
    static int32 compare(const CmClassRecord* a, const CmClassRecord* b);
    static bool equals(const CmClassRecord* a, const CmClassRecord* b);
};

class CmClassRegistry
{
public:
    CmClassRegistry();
    ~CmClassRegistry();

    // The process-wide registry; null before the first registration and after its destruction.
    static CmClassRegistry* instance();

    CmClassRecord* findRecord(const char* className) const;
    CmObject* createObject(const char* className) const;
    // An object of the named class only when the class is the expected one or derives from it: a class
    // that is not, or any class when none is expected (null), is never made. Null when nothing fits or
    // nothing can be made.
    CmObject* createObjectOfClass(const char* className, const char* expectedClass) const;
    void addRecord(CmClassRecord* record);
    void removeRecord(CmClassRecord* record);

    int32 countRecords() const;

private:
    friend class CmClassRecord;
    CmTBTree<CmClassRecord*, CmClassRecordOrder>* tree;
};

// Defines the static record of a class declared with CM_CLASS.
#define CM_REGISTER_CLASS(Name, version)                                                                     \
    CmClassRecord Name::classRecord(#Name, Name::Inherited::staticRecord(), cmFactoryOf<Name>(),             \
                                    uint16(sizeof(Name)), version)

// The same for a class that cannot be created by name.
#define CM_REGISTER_CLASS_NOFACTORY(Name, version)                                                           \
    CmClassRecord Name::classRecord(#Name, Name::Inherited::staticRecord(), nullptr, uint16(sizeof(Name)),   \
                                    version)
