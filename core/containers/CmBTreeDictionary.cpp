#include "core/containers/CmBTreeDictionary.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmAssociationEntries.h"

#include <vector>

CM_REGISTER_CLASS(CmBTreeDictionary, 0);

CmBTreeDictionary::CmBTreeDictionary(const CmBTreeDictionary& other) : CmBTree(other.getOrder()) { copyFrom(other); }

CmBTreeDictionary::~CmBTreeDictionary() { CmBTreeDictionary::removeAll(); }

CmBTreeDictionary& CmBTreeDictionary::assign(const CmBTreeDictionary& other)
{
    CmBTree::assign(other);
    return *this;
}

CmAssociation* CmBTreeDictionary::findAssociation(const CmObject* key) const
{
    if (!key)
        return nullptr;
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    return static_cast<CmAssociation*>(CmBTree::find(&probe));
}

bool CmBTreeDictionary::add(CmObject* object)
{
    CmAssociation* association = cmCast<CmAssociation>(object);
    if (!association || !association->getKey() || findAssociation(association->getKey()))
        return false;
    if (!CmBTree::add(association))
        return false;
    retainElement(association->getKey());
    retainElement(association->getValue());
    return true;
}

bool CmBTreeDictionary::insert(CmObject* key, CmObject* value)
{
    if (!key || findAssociation(key))
        return false;
    CmAssociation* association = new CmAssociation(key, value);
    if (!CmBTree::add(association)) {
        association->decRef();
        return false;
    }
    if (ownership == kSharesElements) {
        association->decRef(); // the tree counted one of its own
        retainElement(key);
        retainElement(value);
    }
    return true;
}

bool CmBTreeDictionary::addCopyOf(CmObject* element, const CmContainer&) { return CmAssociationEntries::addCopy(*this, element); }

void CmBTreeDictionary::releaseEntry(CmAssociation* association) { CmAssociationEntries::release(*this, association); }

bool CmBTreeDictionary::removeEntry(CmAssociation* association)
{
    if (!association || !unlinkIdentical(association))
        return false;
    releaseEntry(association);
    return true;
}

bool CmBTreeDictionary::remove(const CmObject* key) { return removeEntry(findAssociation(key)); }

bool CmBTreeDictionary::removeCurrent(CmIterator& iterator)
{
    return removeEntry(cmCast<CmAssociation>(iterator.current()));
}

bool CmBTreeDictionary::removeAt(int32 index) { return removeEntry(cmCast<CmAssociation>(at(index))); }

void CmBTreeDictionary::removeAll()
{
    // Unlink everything first, then release: releasing may run destructors that look at the tree.
    std::vector<CmAssociation*> entries;
    entries.reserve(size_t(size));
    CmBTreeIterator it(this);
    while (!it.done())
        entries.push_back(static_cast<CmAssociation*>(it.next()));
    int16 mode = ownership;
    ownership = kReferOnly;
    CmBTree::removeAll();
    ownership = mode;
    for (CmAssociation* a : entries)
        releaseEntry(a);
}

CmObject* CmBTreeDictionary::find(const CmObject* key) const
{
    CmAssociation* association = findAssociation(key);
    return association ? association->getKey() : nullptr;
}

bool CmBTreeDictionary::contains(const CmObject* key) const { return findAssociation(key) != nullptr; }

int32 CmBTreeDictionary::occurrences(const CmObject* key) const
{
    if (!key)
        return 0;
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    return CmBTree::occurrences(&probe);
}

CmObject* CmBTreeDictionary::lookup(const CmObject* key) const
{
    CmAssociation* association = findAssociation(key);
    return association ? association->getValue() : nullptr;
}

bool CmBTreeDictionary::replaceValue(const CmObject* key, CmObject* value)
{
    CmAssociation* association = findAssociation(key);
    if (!association)
        return false;
    CmAssociationEntries::replaceValue(*this, association, value);
    return true;
}
