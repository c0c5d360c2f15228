/*
 * Keeps a list and a map from object address to its nodes in step. An object has a map entry only
 * while it is listed, with its nodes in list order. Removals update the map first, then unlink,
 * and release last.
 */
#include "core/containers/CmIndexedList.h"

#include "core/containers/CmNodeSteps.h"

CmIndexedList::~CmIndexedList() { removeAll(); }

bool CmIndexedList::append(CmObject* object)
{
    if (!object)
        return false;
    cmCountElementVisits(1);
    std::vector<Chain::Node*>& nodes = places[object];
    // Asks for room for 1, then 3, then 7 nodes as the vector fills.
    if (nodes.size() == nodes.capacity())
        nodes.reserve(nodes.size() * 2 + 1); // room before the node is linked: nothing fails after it
    Chain::Node* node = chain.appendNode(object);
    if (!node) {
        // The lookup above created an entry for an unlisted object; an empty one must not remain.
        if (nodes.empty())
            places.erase(object);
        return false;
    }
    nodes.push_back(node);
    return true;
}

bool CmIndexedList::removeFirstOf(const CmObject* object)
{
    cmCountElementVisits(1);
    auto found = places.find(object);
    if (found == places.end())
        return false;
    std::vector<Chain::Node*>& nodes = found->second;
    // Nodes are pushed at the back, so the front is the earliest occurrence.
    Chain::Node* node = nodes.front();
    nodes.erase(nodes.begin());
    if (nodes.empty())
        places.erase(found);
    // Released once the list and its index agree: the release may call back into the list.
    chain.releaseElement(chain.unlink(node));
    return true;
}

int32 CmIndexedList::removeEveryOf(const CmObject* object)
{
    cmCountElementVisits(1);
    auto found = places.find(object);
    if (found == places.end())
        return 0;
    std::vector<Chain::Node*> nodes;
    nodes.swap(found->second);
    places.erase(found);
    cmCountElementVisits(int32(nodes.size()));
    std::vector<CmObject*> gone;
    gone.reserve(nodes.size());
    // All occurrences are unlinked before any release, so a callback never meets a half-removed
    // object. An object listed three times is released three times.
    for (Chain::Node* node : nodes)
        gone.push_back(chain.unlink(node));
    for (CmObject* element : gone)
        chain.releaseElement(element);
    return int32(gone.size());
}

void CmIndexedList::removeAll()
{
    // The index goes first, as its node pointers would dangle once the chain frees them.
    places.clear();
    chain.removeAll();
}

int32 CmIndexedList::occurrencesOf(const CmObject* object) const
{
    cmCountElementVisits(1);
    auto found = places.find(object);
    return found == places.end() ? 0 : int32(found->second.size());
}
