#include "core/containers/CmHashDictionary.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmAssociationEntries.h"

CM_REGISTER_CLASS(CmHashDictionary, 0);

CmHashDictionary::CmHashDictionary(const CmHashDictionary& other) : CmHashTable(other.size)
{
    copyFrom(other);
}

CmHashDictionary::~CmHashDictionary() { removeAll(); }

CmHashDictionary& CmHashDictionary::assign(const CmHashDictionary& other)
{
    if (&other == this)
        return *this;
    removeAll();
    delete[] buckets;
    buckets = allocateBuckets(other.size > 0 ? other.size : 1);
    size = buckets ? (other.size > 0 ? other.size : 1) : 0;
    count = 0;
    copyFrom(other);
    return *this;
}

CmAssociation* CmHashDictionary::findAssociation(const CmObject* key) const
{
    if (!key || !buckets)
        return nullptr;
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    return static_cast<CmAssociation*>(CmHashTable::find(&probe));
}

bool CmHashDictionary::add(CmObject* object)
{
    CmAssociation* association = cmCast<CmAssociation>(object);
    if (!association || !association->getKey() || findAssociation(association->getKey()))
        return false;
    if (!insertElement(association))
        return false;
    if (ownership == kSharesElements) {
        association->incRef();
        retainElement(association->getKey());
        retainElement(association->getValue());
    }
    return true;
}

bool CmHashDictionary::insert(CmObject* key, CmObject* value)
{
    if (!key || findAssociation(key))
        return false;
    CmAssociation* association = new CmAssociation(key, value);
    if (!insertElement(association)) {
        association->decRef();
        return false;
    }
    retainElement(key);
    retainElement(value);
    return true;
}

bool CmHashDictionary::addCopyOf(CmObject* element, const CmContainer&) { return CmAssociationEntries::addCopy(*this, element); }

void CmHashDictionary::releaseEntry(CmAssociation* association) { CmAssociationEntries::release(*this, association); }

bool CmHashDictionary::removeEntry(CmAssociation* association)
{
    if (!association || !unlinkIdentical(association))
        return false;
    releaseEntry(association);
    return true;
}

bool CmHashDictionary::remove(const CmObject* key) { return removeEntry(findAssociation(key)); }

bool CmHashDictionary::removeCurrent(CmIterator& iterator)
{
    return removeEntry(cmCast<CmAssociation>(iterator.current()));
}

bool CmHashDictionary::removeAt(int32 index) { return removeEntry(cmCast<CmAssociation>(at(index))); }

void CmHashDictionary::removeAll()
{
    for (int32 i = 0; i < size; ++i) {
        while (Node* node = buckets[i].head) {
            auto association = static_cast<CmAssociation*>(node->object);
            buckets[i].removeIdentical(association, false);
            --count;
            releaseEntry(association);
        }
    }
    count = 0;
}

CmObject* CmHashDictionary::find(const CmObject* key) const
{
    CmAssociation* association = findAssociation(key);
    return association ? association->getKey() : nullptr;
}

bool CmHashDictionary::contains(const CmObject* key) const { return findAssociation(key) != nullptr; }

int32 CmHashDictionary::occurrences(const CmObject* key) const
{
    if (!key)
        return 0;
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    return CmHashTable::occurrences(&probe);
}

CmObject* CmHashDictionary::lookup(const CmObject* key) const
{
    CmAssociation* association = findAssociation(key);
    return association ? association->getValue() : nullptr;
}

bool CmHashDictionary::replaceValue(const CmObject* key, CmObject* value)
{
    CmAssociation* association = findAssociation(key);
    if (!association)
        return false;
    CmAssociationEntries::replaceValue(*this, association, value);
    return true;
}
