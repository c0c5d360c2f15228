// The objects a writer of the attribute archives has written whole, found by identity, so that each later
// mention is written as a reference; checking a mention costs log n however many objects were written.
// It holds no references: the objects are those of the tree being written. Each keeps the depth at which
// a reader restores it: how many objects stand around it, itself included.
#pragma once

#include "core/containers/CmCountedLess.h"

#include <map>

class CmObject;

class FAttrWrittenSet
{
public:
    bool contains(const CmObject* object) const { return objects.count(object) != 0; }
    void add(const CmObject* object, int32 depth = 0) { objects.emplace(object, depth); }
    // 0 for an object not written.
    int32 depthOf(const CmObject* object) const
    {
        auto found = objects.find(object);
        return found != objects.end() ? found->second : 0;
    }

private:
    std::map<const CmObject*, int32, CmCountedLess<const CmObject*>> objects;
};
