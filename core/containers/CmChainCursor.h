// Where the last access by index into a chain ended: the index and its node, so that a loop over the
// indices steps from the one before instead of from the head. Index and node share one word, so readers
// on two threads never pair one's index with the other's node. Every change to the chain corrects the
// cursor or forgets it; a forgotten cursor carries a count of changes instead of a node, so a reader that
// walked across a change does not put back a spot from before it.
// Accesses the cursor does not serve (steps back in a singly linked chain, jumps between far places) add up
// their steps; once they come to the count of nodes, a table of the nodes is made, which answers every
// access until the next change. So reads cost at most twice the walks they replace, and a change costs
// nothing more than forgetting.
#pragma once

#include "core/CmTypes.h"
#include "core/containers/CmNodeSteps.h"

#include <atomic>
#include <cstdint>
#include <new>

class CmChainCursor
{
public:
    CmChainCursor() : word(0), farSteps(0), table(nullptr), changes(0) {}
    // A copy starts with no cursor: the nodes are not shared.
    CmChainCursor(const CmChainCursor&) : word(0), farSteps(0), table(nullptr), changes(0) {}
    CmChainCursor& operator=(const CmChainCursor&) = delete;
    ~CmChainCursor() { delete[] table.load(std::memory_order_relaxed); }

    // The node at the index of a chain of `size` nodes (0 <= index < size), reached from the nearest of
    // head, tail (doubly linked only) and the cursor (back from it doubly linked only). Counts the steps.
    template <class Node, bool kDoubly>
    Node* nodeAt(Node* head, Node* tail, int32 size, int32 index) const
    {
        if (index == 0)
            return head;
        if (index == size - 1)
            return tail;
        if (void* const* t = table.load(std::memory_order_acquire))
            return static_cast<Node*>(t[index]);
        uint64 seen = word.load(std::memory_order_relaxed);
        Node* from = head;
        int32 at = 0;
        int32 cost = index;
        if (Node* c = nodeOf<Node>(seen)) {
            int32 ci = indexOf(seen);
            int32 distance = ci <= index ? index - ci : (kDoubly ? ci - index : cost);
            if (ci < size && distance < cost) {
                from = c;
                at = ci;
                cost = distance;
            }
        }
        if (kDoubly && size - 1 - index < cost) {
            from = tail;
            at = size - 1;
            cost = size - 1 - index;
        }
        if (cost > kNear && farSteps.fetch_add(cost, std::memory_order_relaxed) + cost >= size)
            if (void* const* t = tableOf(head, size))
                return static_cast<Node*>(t[index]);
        if (cost > 0)
            cmCountNodeSteps(cost);
        Node* n = from;
        Node* before = nullptr;
        if (at <= index) {
            for (; at < index; ++at) {
                before = n;
                n = n->next;
            }
        } else {
            if constexpr (kDoubly)
                for (; at > index; --at)
                    n = n->previous;
        }
        // A singly linked chain keeps its cursor one node behind: removing or inserting at the index reaches
        // the node before without a walk from the head.
        if (!kDoubly && before)
            remember(seen, index - 1, before);
        else if (cost > 0)
            remember(seen, index, n);
        return n;
    }

    // A walk from the head found `n` at the index: later accesses near it start there.
    template <class Node>
    void found(int32 index, const Node* n) const
    {
        remember(word.load(std::memory_order_relaxed), index, n);
    }

    // `n` was linked between `before` and `following` (null at either end).
    template <class Node>
    void linked(const Node* before, const Node* following)
    {
        uint64 w = word.load(std::memory_order_relaxed);
        const Node* c = nodeOf<Node>(w);
        if (!c)
            return forget();
        if (!before || following == c)
            return place(indexOf(w) + 1, c);
        if (before == c || !following || c->next == before)
            return place(indexOf(w), c);
        forget();
    }
    // `n` was unlinked from between `before` and `following` (null at either end).
    template <class Node>
    void unlinked(const Node* n, const Node* before, const Node* following)
    {
        uint64 w = word.load(std::memory_order_relaxed);
        const Node* c = nodeOf<Node>(w);
        if (!c)
            return forget();
        int32 ci = indexOf(w);
        if (n == c)
            return before ? place(ci - 1, before) : forget();
        if (!before || following == c)
            return place(ci - 1, c);
        if (before == c || !following || c->next == before)
            return place(ci, c);
        forget();
    }
    // The chain changed in a way the cursor cannot follow.
    void forget()
    {
        changed();
        word.store(uint64(changes) << 32, std::memory_order_relaxed);
    }

private:
    static_assert(sizeof(void*) == 4, "a node and an index share one 64-bit word");

    static int32 indexOf(uint64 w) { return int32(uint32(w >> 32)); }
    template <class Node>
    static Node* nodeOf(uint64 w)
    {
        return reinterpret_cast<Node*>(uintptr_t(uint32(w)));
    }
    static uint64 pack(int32 index, const void* n) { return (uint64(uint32(index)) << 32) | uint32(uintptr_t(n)); }

    // Readers put their spot back only over the word they started from: a change meanwhile wins.
    void remember(uint64 seen, int32 index, const void* n) const
    {
        word.compare_exchange_strong(seen, pack(index, n), std::memory_order_relaxed);
    }
    void place(int32 index, const void* n)
    {
        changed();
        word.store(pack(index, n), std::memory_order_relaxed);
    }
    // Writers only: the table and the far steps belong to the chain as it was.
    void changed()
    {
        ++changes;
        farSteps.store(0, std::memory_order_relaxed);
        if (void** t = table.load(std::memory_order_relaxed)) {
            table.store(nullptr, std::memory_order_relaxed);
            delete[] t;
        }
    }
    // The table of the chain's nodes, made by one walk (counted); null when no memory can be had. Of two
    // readers making it at once, the first to publish wins.
    template <class Node>
    void* const* tableOf(Node* head, int32 size) const
    {
        void** made = new (std::nothrow) void*[size_t(size)];
        if (!made)
            return nullptr;
        cmCountNodeSteps(size - 1);
        Node* n = head;
        for (int32 i = 0; i < size; ++i, n = n->next)
            made[i] = n;
        void** expected = nullptr;
        if (table.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire))
            return made;
        delete[] made;
        return expected;
    }

    // Walks this short are left to the cursor and the ends.
    static constexpr int32 kNear = 8;

    mutable std::atomic<uint64> word;
    // Steps of the walks the cursor did not serve since the last change.
    mutable std::atomic<int32> farSteps;
    mutable std::atomic<void**> table;
    // Changes made by writers; a forgotten cursor carries it where the index stands.
    uint32 changes;
};
