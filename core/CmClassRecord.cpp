#include "core/CmClassRecord.h"

#include <cstring>
#include <vector>

namespace {

CmClassRegistry* gClassRegistry = nullptr;

// Unsigned byte-wise order of two texts; a prefix orders first.
int compareNames(const char* a, const char* b)
{
    return std::strcmp(a, b); // strcmp compares as unsigned char
}

} // namespace

// Interim store until the template B-tree lands: a vector kept in name order.
template <class T> class CmTBTree
{
public:
    std::vector<T> items;
};

CmClassRecord::CmClassRecord(const char* name, const CmClassRecord* parentRecord, CmFactory factoryFunction,
                             uint16 size, uint16 classVersion)
: className(name), archiveName(name), parent(parentRecord), instanceSize(size), version(classVersion),
  factory(factoryFunction)
{
    if (!gClassRegistry)
        new (std::nothrow) CmClassRegistry();
    if (gClassRegistry)
        gClassRegistry->addRecord(this);
}

CmClassRecord::CmClassRecord(CmClassRecord& target, const char* alias)
: className(alias), archiveName(alias), parent(nullptr), instanceSize(0), version(0), factory(target.factory)
{
    target.archiveName = alias;
    if (!gClassRegistry)
        new (std::nothrow) CmClassRegistry();
    if (gClassRegistry)
        gClassRegistry->addRecord(this);
}

CmClassRecord::CmClassRecord(const char* key)
: className(key), archiveName(key), parent(nullptr), instanceSize(0), version(0), factory(nullptr)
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

CmObject* CmClassRecord::createInstance() const { return factory ? factory() : nullptr; }

CmClassRegistry::CmClassRegistry() : tree(new CmTBTree<CmClassRecord*>()) { gClassRegistry = this; }

CmClassRegistry::~CmClassRegistry()
{
    delete tree;
    if (gClassRegistry == this)
        gClassRegistry = nullptr;
}

CmClassRegistry* CmClassRegistry::instance() { return gClassRegistry; }

CmClassRecord* CmClassRegistry::findRecord(const char* className) const
{
    if (!className)
        return nullptr;
    for (CmClassRecord* r : tree->items)
        if (compareNames(r->getClassName(), className) == 0)
            return r;
    return nullptr;
}

CmObject* CmClassRegistry::createObject(const char* className) const
{
    CmClassRecord* record = findRecord(className);
    return record ? record->createInstance() : nullptr;
}

void CmClassRegistry::addRecord(CmClassRecord* record)
{
    auto& v = tree->items;
    size_t i = 0;
    while (i < v.size() && compareNames(v[i]->getClassName(), record->getClassName()) <= 0)
        ++i;
    v.insert(v.begin() + i, record);
}

void CmClassRegistry::removeRecord(CmClassRecord* record)
{
    auto& v = tree->items;
    for (size_t i = 0; i < v.size(); ++i)
        if (compareNames(v[i]->getClassName(), record->getClassName()) == 0) {
            v.erase(v.begin() + i);
            return;
        }
}

int32 CmClassRegistry::countRecords() const { return int32(tree->items.size()); }
