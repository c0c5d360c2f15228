/*
 * Finds classes by name at run time and makes objects of them. Records enter a name-ordered tree
 * from their own constructors, and the first one to do so creates the registry, so static records
 * can be initialized in any order. A lookup builds a temporary key record, and creation then calls
 * the factory of the record found.
 */
#include "core/CmClassRecord.h"

#include "core/containers/CmTBTree.h"

#include <cstring>

namespace {

// Initialized with a constant, so it is already null before the first static record's constructor
// runs.
CmClassRegistry* gClassRegistry = nullptr;

} // namespace

int32 CmClassRecordOrder::compare(const CmClassRecord* a, const CmClassRecord* b)
{
    if (!a || !b)
        return -1;
    return std::strcmp(a->getClassName(), b->getClassName()); // compares as unsigned bytes
}

bool CmClassRecordOrder::equals(const CmClassRecord* a, const CmClassRecord* b)
{
    return a && b && std::strcmp(a->getClassName(), b->getClassName()) == 0;
}

CmClassRecord::CmClassRecord(const char* name, const CmClassRecord* parentRecord, CmFactory factoryFunction,
                             uint16 size, uint16 classVersion)
: className(name), archiveName(name), parent(parentRecord), instanceSize(size), version(classVersion),
  factory(factoryFunction), aliasTarget(nullptr)
{
    // The registry's constructor stores itself in gClassRegistry, so the result of new is not
    // needed. Without memory the pointer stays null and the record stays unregistered.
    if (!gClassRegistry)
        new (std::nothrow) CmClassRegistry();
    if (gClassRegistry)
        gClassRegistry->addRecord(this);
}

CmClassRecord::CmClassRecord(CmClassRecord& target, const char* alias)
: className(alias), archiveName(alias), parent(nullptr), instanceSize(0), version(0), factory(target.factory),
  aliasTarget(&target)
{
    // Only the archive name changes; the target remains registered under its class name.
    target.archiveName = alias;
    if (!gClassRegistry)
        new (std::nothrow) CmClassRegistry();
    if (gClassRegistry)
        gClassRegistry->addRecord(this);
}

// Keeps just the pointer, so the name must outlive the key.
CmClassRecord::CmClassRecord(const char* key)
: className(key), archiveName(key), parent(nullptr), instanceSize(0), version(0), factory(nullptr),
  aliasTarget(nullptr)
{
}

bool CmClassRecord::nameEquals(const char* name) const { return cmNameEquals(className, name); }

bool CmClassRecord::operator==(const CmClassRecord& other) const { return cmNameEquals(className, other.className); }

bool CmClassRecord::isTypeOf(const char* name) const
{
    for (const CmClassRecord* r = this; r; r = r->parent)
        if (cmNameEquals(r->className, name))
            return true;
    return false;
}

bool CmClassRecord::makesTypeOf(const char* name) const
{
    // An alias has no parent of its own, so its chain would match nothing but the alias name; the
    // target's chain is asked instead.
    return name && (aliasTarget ? aliasTarget : this)->isTypeOf(name);
}

CmObject* CmClassRecord::createInstance() const { return factory ? factory() : nullptr; }

CmClassRegistry::CmClassRegistry() : tree(new CmTBTree<CmClassRecord*, CmClassRecordOrder>(3))
{
    gClassRegistry = this;
}

CmClassRegistry::~CmClassRegistry()
{
    delete tree;
    // A registry that a later one has replaced must not clear the newer pointer.
    if (gClassRegistry == this)
        gClassRegistry = nullptr;
}

CmClassRegistry* CmClassRegistry::instance() { return gClassRegistry; }

CmClassRecord* CmClassRegistry::findRecord(const char* className) const
{
    if (!className)
        return nullptr;
    CmClassRecord key(className);
    return *tree->find(&key); // the spare element holds null
}

CmObject* CmClassRegistry::createObject(const char* className) const
{
    CmClassRecord* record = findRecord(className);
    return record ? record->createInstance() : nullptr;
}

CmObject* CmClassRegistry::createObjectOfClass(const char* className, const char* expectedClass) const
{
    CmClassRecord* record = findRecord(className);
    // Checked before the factory runs: "CmBuffer" is refused where "CmBitSet" is expected, because
    // its chain leads to CmObject without passing that class.
    if (!record || !record->makesTypeOf(expectedClass))
        return nullptr;
    CmObject* object = record->createInstance();
    if (object && expectedClass && !object->isTypeOf(expectedClass)) {
        object->decRef(); // a factory that makes another class than its record's
        return nullptr;
    }
    return object;
}

void CmClassRegistry::addRecord(CmClassRecord* record)
{
    if (record)
        tree->add(record);
}

void CmClassRegistry::removeRecord(CmClassRecord* record)
{
    if (record)
        tree->remove(record);
}

int32 CmClassRegistry::countRecords() const { return tree->getCount(); }
