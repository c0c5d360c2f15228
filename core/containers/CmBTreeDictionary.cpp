/*
 * Copies, assigns and empties a dictionary whose entries stand in a B-tree; destruction empties it
 * too.
 */
#include "core/containers/CmBTreeDictionary.h"

#include "core/CmClassRecord.h"

#include <vector>

CM_REGISTER_CLASS(CmBTreeDictionary, 0);

CmBTreeDictionary::CmBTreeDictionary(const CmBTreeDictionary& other) : CmDictionaryBase(other.getOrder())
{
    copyFrom(other);
}

CmBTreeDictionary::~CmBTreeDictionary() { CmBTreeDictionary::removeAll(); }

CmBTreeDictionary& CmBTreeDictionary::assign(const CmBTreeDictionary& other)
{
    CmBTree::assign(other);
    return *this;
}

void CmBTreeDictionary::removeAll()
{
    // Unlink everything first, then release: releasing may run destructors that look at the tree.
    std::vector<CmAssociation*> entries;
    entries.reserve(size_t(size));
    CmBTreeIterator it(this);
    while (!it.done())
        entries.push_back(static_cast<CmAssociation*>(it.next()));
    // In refer-only mode the base call drops the nodes without releasing an element, so the
    // associations survive for the loop below. The mode must be back before that loop, as entries
    // are released by it.
    int16 mode = ownership;
    ownership = kReferOnly;
    CmBTree::removeAll();
    ownership = mode;
    for (CmAssociation* a : entries)
        releaseEntry(a);
}
