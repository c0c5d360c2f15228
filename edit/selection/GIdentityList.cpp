/*
 * Keeps the linked list and its node index in step, so that each listed object has exactly one
 * index entry.
 */
#include "edit/selection/GIdentityList.h"

GIdentityList::~GIdentityList()
{
    nodes.clear();
    CmDLinkedList::removeAll();
}

bool GIdentityList::add(CmObject* object)
{
    if (!object || containsIdentical(object) || !append(object))
        return false;
    // The append has just made the new node the tail, so that is the node to index.
    nodes.emplace(object, tail);
    return true;
}

bool GIdentityList::addFirst(CmObject* object)
{
    if (!object || containsIdentical(object) || !prepend(object))
        return false;
    nodes.emplace(object, head);
    return true;
}

bool GIdentityList::remove(const CmObject* object)
{
    const auto found = object ? nodes.find(object) : nodes.end();
    if (found == nodes.end())
        return false;
    Node* n = found->second;
    // The index entry goes first, because releasing the element may destroy the object that is its
    // key.
    nodes.erase(found);
    releaseElement(unlinkNode(n));
    return true;
}

void GIdentityList::removeAll()
{
    nodes.clear();
    CmDLinkedList::removeAll();
}
