/*
 * Copies and empties the hash dictionary; a copy starts with the source's bucket count.
 */
#include "core/containers/CmHashDictionary.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmHashDictionary, 0);

CmHashDictionary::CmHashDictionary(const CmHashDictionary& other) : CmDictionaryBase(other.size)
{
    copyFrom(other);
}

CmHashDictionary::~CmHashDictionary() { removeAll(); }

CmHashDictionary& CmHashDictionary::assign(const CmHashDictionary& other)
{
    if (&other == this)
        return *this;
    // Emptied under the old ownership mode, before `copyFrom` takes the other's.
    removeAll();
    delete[] buckets;
    buckets = allocateBuckets(other.size > 0 ? other.size : 1);
    size = buckets ? (other.size > 0 ? other.size : 1) : 0;
    count = 0;
    copyFrom(other);
    return *this;
}

void CmHashDictionary::removeAll()
{
    for (int32 i = 0; i < size; ++i) {
        while (Node* node = buckets[i].head) {
            // Read out first, since `removeIdentical` frees the node; with false it leaves the
            // association's reference for `releaseEntry` to drop.
            auto association = static_cast<CmAssociation*>(node->object);
            buckets[i].removeIdentical(association, false);
            --count;
            releaseEntry(association);
        }
    }
    count = 0;
}
