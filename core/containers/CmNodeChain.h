// Walks along a chain of list nodes, shared by the object lists: nodes with `next` and `object`, or
// intrusive links with `next` that are the elements themselves.
// The searches by equality ask each element's own `isEqual` with the argument; a null argument finds
// nothing.
#pragma once

#include "core/CmObject.h"

#include <type_traits>

struct CmNodeChain
{
    // The element a node stands for.
    template <class Node>
    static auto element(const Node* n) -> decltype(n->object)
    {
        return n->object;
    }
    template <class Node>
    static typename std::enable_if<std::is_base_of<CmObject, Node>::value, Node*>::type element(const Node* n)
    {
        return const_cast<Node*>(n);
    }

    // Whether a container is an intrusive list: its elements are links that stand in it.
    static bool isIntrusiveList(const CmObject& container)
    {
        return container.isTypeOf("CmILinkedList") || container.isTypeOf("CmIDLinkedList");
    }

    // The node at the index, or null when the index is outside 0..count-1.
    template <class Node>
    static Node* nodeAt(Node* head, int32 count, int32 index)
    {
        if (index < 0 || index >= count)
            return nullptr;
        Node* n = head;
        while (index-- > 0)
            n = n->next;
        return n;
    }

    template <class Node>
    static auto findEqual(const Node* head, const CmObject* object) -> decltype(element(head))
    {
        if (!object)
            return nullptr;
        for (const Node* n = head; n; n = n->next)
            if (element(n)->isEqual(object))
                return element(n);
        return nullptr;
    }

    template <class Node>
    static int32 countEqual(const Node* head, const CmObject* object)
    {
        if (!object)
            return 0;
        int32 count = 0;
        for (const Node* n = head; n; n = n->next)
            if (element(n)->isEqual(object))
                ++count;
        return count;
    }

    // Index of the first equal element, or -1.
    template <class Node>
    static int32 indexOfEqual(const Node* head, const CmObject* object)
    {
        if (!object)
            return -1;
        int32 i = 0;
        for (const Node* n = head; n; n = n->next, ++i)
            if (element(n)->isEqual(object))
                return i;
        return -1;
    }

    // Index of the node holding exactly this object, or -1.
    template <class Node>
    static int32 indexOfIdentical(const Node* head, const CmObject* object)
    {
        if (!object)
            return -1;
        int32 i = 0;
        for (const Node* n = head; n; n = n->next, ++i)
            if (element(n) == object)
                return i;
        return -1;
    }
};
