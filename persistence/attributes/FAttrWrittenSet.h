// The objects a writer of the attribute archives has written whole, found by identity, so that each later
// mention is written as a reference; checking a mention costs log n however many objects were written.
// It holds no references: the objects are those of the tree being written.
#pragma once

#include "core/containers/CmCountedLess.h"

#include <set>

class CmObject;

class FAttrWrittenSet
{
public:
    bool contains(const CmObject* object) const { return objects.count(object) != 0; }
    void add(const CmObject* object) { objects.insert(object); }

private:
    std::set<const CmObject*, CmCountedLess<const CmObject*>> objects;
};
