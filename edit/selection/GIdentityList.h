// A doubly linked list of objects in the order they came, each at most once (by identity), beside an index
// of the node of each: adding, taking out and asking for an object take the same work however long the
// list is. Changes go through the operations below; the list's own node operations are not offered.
#pragma once

#include "core/containers/CmDLinkedList.h"

#include <unordered_map>

class GIdentityList : public CmDLinkedList
{
public:
    GIdentityList() {}
    ~GIdentityList();

    // Appends; false for null or an object already listed.
    bool add(CmObject* object) override;
    // At the front; false for null or an object already listed.
    bool addFirst(CmObject* object);
    // That very object; released by the mode.
    bool remove(const CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override { return remove(iterator.current()); }
    bool removeAt(int32 index) override { return remove(at(index)); }
    void removeAll() override;
    bool containsIdentical(const CmObject* object) const override { return object && nodes.count(object) != 0; }

private:
    GIdentityList(const GIdentityList&) = delete;
    GIdentityList& operator=(const GIdentityList&) = delete;

    std::unordered_map<const CmObject*, Node*> nodes;
};
