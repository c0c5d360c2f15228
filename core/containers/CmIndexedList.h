// A list of objects in the order they joined, with an index beside it from each object to the nodes that
// hold it: whether an object is listed, adding one and taking out its first or every occurrence cost work
// in proportion to that object's own occurrences, whatever the length of the list. The same object may
// stand more than once. The elements are counted by the ownership mode as in any list, and the list tells
// the walks running over it of every element that joins or leaves (`cmForEachStillListed` over `list()`).
#pragma once

#include "core/containers/CmDLinkedList.h"

#include <unordered_map>
#include <vector>

class CmIndexedList
{
public:
    CmIndexedList() {}
    CmIndexedList(const CmIndexedList&) = delete;
    CmIndexedList& operator=(const CmIndexedList&) = delete;
    ~CmIndexedList();

    // Set before the first insertion.
    void setOwnership(int16 mode) { chain.setOwnership(mode); }

    // At the end; false for null.
    bool append(CmObject* object);
    // The first occurrence; false when the object is not listed.
    bool removeFirstOf(const CmObject* object);
    // Every occurrence; how many went.
    int32 removeEveryOf(const CmObject* object);
    // The list is empty before the first element is released.
    void removeAll();

    bool containsIdentical(const CmObject* object) const { return occurrencesOf(object) > 0; }
    // How often that very object stands in the list.
    int32 occurrencesOf(const CmObject* object) const;
    int32 getCount() const { return chain.getCount(); }
    bool isEmpty() const { return chain.isEmpty(); }
    // The elements in order, for walks and iterators; changed only through this list.
    const CmContainer& list() const { return chain; }

private:
    class Chain : public CmDLinkedList
    {
    public:
        // The node of the element appended; null when refused.
        Node* appendNode(CmObject* object) { return append(object) ? tail : nullptr; }
        // Unlinks and frees the node; its element, not released.
        CmObject* unlink(Node* node) { return unlinkNode(node); }
    };

    Chain chain;
    // The nodes of each element in list order.
    std::unordered_map<const CmObject*, std::vector<Chain::Node*>> places;
};
