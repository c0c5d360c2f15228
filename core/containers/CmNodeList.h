// What the two object lists with nodes (CmLinkedList, CmDLinkedList) share over their chain: a node
// allocated per element, appending and prepending, insertion next to an equal element, replacing, and
// removal by identity with the node freed and the element released by the mode. Singly linked nodes find
// their predecessor by a walk from the head. The template declares no virtual function of its own, so the
// lists keep the slots of CmContainer.
#pragma once

#include "core/containers/CmChainList.h"

#include <new>
#include <vector>

template <class Node>
class CmNodeList : public CmChainList<Node>
{
    typedef CmChainList<Node> Chain;

public:
    bool add(CmObject* object) override { return append(object); }
    // The first node holding the iterator's current element itself.
    bool removeCurrent(CmIterator& iterator) override { return removeObject(iterator.current()); }
    // The first node holding that very object.
    bool remove(const CmObject* object) override { return removeObject(object); }
    // The list is empty before the first element is released.
    void removeAll() override
    {
        this->dropAllNodes([this](Node* n) {
            CmObject* object = n->object;
            delete n;
            this->releaseElement(object);
        });
    }

    // Insertions refuse null and count the new element by the mode.
    bool append(CmObject* object) { return linkAfter(this->tail, object); }
    bool prepend(CmObject* object) { return linkAfter(nullptr, object); }
    // Next to the first element equal to the position.
    bool insertAfter(const CmObject* position, CmObject* object)
    {
        Node* n = this->firstEqualNode(position);
        return n && linkAfter(n, object);
    }
    bool insertBefore(const CmObject* position, CmObject* object)
    {
        Node* before = nullptr;
        return this->firstEqualNode(position, &before) && linkAfter(before, object);
    }
    bool replaceAt(int32 index, CmObject* object)
    {
        Node* n = this->nodeAt(index);
        if (!n || !object)
            return false;
        CmObject* old = n->object;
        // Count the new element before releasing the old one: they may be the same object.
        this->retainElement(object);
        n->object = object;
        this->joinedWalks(object);
        this->leftWalks(old);
        this->releaseElement(old);
        return true;
    }
    // Unlinks the first node holding that very object and releases it by the mode.
    bool removeObject(const CmObject* object)
    {
        Node* before = nullptr;
        Node* n = this->nodeOf(object, &before);
        if (!n)
            return false;
        this->releaseElement(unlinkAndFree(n, before));
        return true;
    }
    // Unlink and hand over the element without releasing it; null when empty.
    CmObject* removeFirst() { return this->head ? unlinkAndFree(this->head, nullptr) : nullptr; }
    CmObject* removeLast()
    {
        if (!this->tail)
            return nullptr;
        Node* before = nullptr;
        if constexpr (Chain::kDoubly) {
            before = this->tail->previous;
        } else {
            bool found;
            before = this->predecessorOf(this->tail, found);
        }
        return unlinkAndFree(this->tail, before);
    }
    CmObject* getFirst() const { return this->head ? this->head->object : nullptr; }
    // Unlinks every node whose element passes the test in one walk, then releases those elements by the
    // mode in list order; answers how many went. The test must leave the list as it is.
    template <class Test>
    int32 removeWhere(Test test)
    {
        std::vector<CmObject*> gone;
        int32 visited = 0;
        Node* before = nullptr;
        for (Node* n = this->head; n; ++visited) {
            Node* following = n->next;
            if (test(n->object))
                gone.push_back(unlinkAndFree(n, before));
            else
                before = n;
            n = following;
        }
        cmCountElementVisits(visited);
        for (CmObject* object : gone)
            this->releaseElement(object);
        return int32(gone.size());
    }

protected:
    CmNodeList() {}
    // A copy starts empty; the list copies the elements.
    CmNodeList(const CmNodeList& other) : Chain(other) {}
    ~CmNodeList() {}

    // Links a new node after `before` (at the head when null).
    bool linkAfter(Node* before, CmObject* object)
    {
        if (!object)
            return false;
        Node* n;
        if constexpr (Chain::kDoubly)
            n = new (std::nothrow) Node{nullptr, object, nullptr};
        else
            n = new (std::nothrow) Node{nullptr, object};
        if (!n)
            return false;
        this->linkNodeAfter(before, n);
        this->retainElement(object);
        return true;
    }
    // Unlinks and frees the node (`before` is its predecessor); answers its object, not released.
    CmObject* unlinkAndFree(Node* n, Node* before)
    {
        this->unchainNode(n, before);
        CmObject* object = n->object;
        delete n;
        return object;
    }
};
