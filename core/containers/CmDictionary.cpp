/*
 * Copies and empties the linked-list dictionary and searches it in reverse, from a value to its
 * key.
 */
#include "core/containers/CmDictionary.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmDictionary, 0);

CmDictionary::CmDictionary(const CmDictionary& other) { copyFrom(other); }

// Called here because the base destructor no longer reaches this override, which releases keys and
// values along with their associations.
CmDictionary::~CmDictionary() { removeAll(); }

CmDictionary& CmDictionary::assign(const CmDictionary& other)
{
    CmDLinkedList::assign(other);
    return *this;
}

void CmDictionary::removeAll()
{
    while (Node* n = firstNode())
        releaseEntry(static_cast<CmAssociation*>(unlinkNode(n)));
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
