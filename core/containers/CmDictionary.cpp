#include "core/containers/CmDictionary.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmAssociationEntries.h"

CM_REGISTER_CLASS(CmDictionary, 0);

CmDictionary::CmDictionary(const CmDictionary& other) : CmDLinkedList() { copyFrom(other); }

CmDictionary::~CmDictionary() { removeAll(); }

CmDictionary& CmDictionary::assign(const CmDictionary& other)
{
    CmDLinkedList::assign(other);
    return *this;
}

CmAssociation* CmDictionary::findAssociation(const CmObject* key) const
{
    if (!key)
        return nullptr;
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    for (Node* n = firstNode(); n; n = n->next)
        if (n->object->isEqual(&probe))
            return static_cast<CmAssociation*>(n->object);
    return nullptr;
}

bool CmDictionary::add(CmObject* object)
{
    CmAssociation* association = cmCast<CmAssociation>(object);
    if (!association || !association->getKey() || findAssociation(association->getKey()))
        return false;
    if (!append(association))
        return false;
    retainElement(association->getKey());
    retainElement(association->getValue());
    return true;
}

bool CmDictionary::insert(CmObject* key, CmObject* value)
{
    if (!key || findAssociation(key))
        return false;
    CmAssociation* association = new CmAssociation(key, value);
    if (!append(association)) {
        association->decRef();
        return false;
    }
    if (ownership == kSharesElements) {
        association->decRef(); // the list counted one of its own
        retainElement(key);
        retainElement(value);
    }
    return true;
}

bool CmDictionary::addCopyOf(CmObject* element, const CmContainer&) { return CmAssociationEntries::addCopy(*this, element); }

void CmDictionary::releaseEntry(CmAssociation* association) { CmAssociationEntries::release(*this, association); }

bool CmDictionary::removeEntry(CmAssociation* association)
{
    for (Node* n = firstNode(); n; n = n->next)
        if (n->object == association) {
            unlinkNode(n);
            releaseEntry(association);
            return true;
        }
    return false;
}

bool CmDictionary::remove(const CmObject* key)
{
    CmAssociation* association = findAssociation(key);
    return association && removeEntry(association);
}

bool CmDictionary::removeCurrent(CmIterator& iterator)
{
    CmAssociation* association = cmCast<CmAssociation>(iterator.current());
    return association && removeEntry(association);
}

bool CmDictionary::removeAt(int32 index)
{
    Node* n = nodeAt(index);
    if (!n)
        return false;
    releaseEntry(static_cast<CmAssociation*>(unlinkNode(n)));
    return true;
}

void CmDictionary::removeAll()
{
    while (Node* n = firstNode())
        releaseEntry(static_cast<CmAssociation*>(unlinkNode(n)));
}

CmObject* CmDictionary::find(const CmObject* key) const
{
    CmAssociation* association = findAssociation(key);
    return association ? association->getKey() : nullptr;
}

bool CmDictionary::contains(const CmObject* key) const { return findAssociation(key) != nullptr; }

int32 CmDictionary::occurrences(const CmObject* key) const
{
    if (!key)
        return 0;
    CmAssociation probe(const_cast<CmObject*>(key), nullptr);
    int32 count = 0;
    for (Node* n = firstNode(); n; n = n->next)
        if (n->object->isEqual(&probe))
            ++count;
    return count;
}

CmObject* CmDictionary::lookup(const CmObject* key) const
{
    CmAssociation* association = findAssociation(key);
    return association ? association->getValue() : nullptr;
}

CmObject* CmDictionary::keyOf(const CmObject* value) const
{
    if (!value)
        return nullptr;
    for (Node* n = firstNode(); n; n = n->next) {
        CmAssociation* association = static_cast<CmAssociation*>(n->object);
        CmObject* stored = association->getValue();
        if (stored && stored->isEqual(value))
            return association->getKey();
    }
    return nullptr;
}

bool CmDictionary::replaceValue(const CmObject* key, CmObject* value)
{
    CmAssociation* association = findAssociation(key);
    if (!association)
        return false;
    CmAssociationEntries::replaceValue(*this, association, value);
    return true;
}
