// Hashed container of objects: a fixed number of buckets (chosen at construction or by `rehash`), each a
// singly linked list in insertion order; an element lives in the bucket of its own `hash`, equality is by
// each stored element's `isEqual`. Duplicates are allowed. The table never grows its bucket count by itself
// and always keeps at least one bucket.
#pragma once

#include "core/containers/CmContainer.h"

class CmHashTableIterator;

class CmHashTable : public CmContainer
{
    CM_CLASS(CmHashTable, CmContainer)
public:
    // A count below 1 gives one bucket.
    explicit CmHashTable(int32 buckets = 10);
    // One bucket per element of the container (at least one), then `copyFrom`.
    explicit CmHashTable(const CmContainer& source);
    // The other's bucket count, then `copyFrom` (clones in mode 1).
    CmHashTable(const CmHashTable& other);
    ~CmHashTable();

    static CmObject* create() { return new CmHashTable(10); }

    // The number of buckets.
    int32 getSize() const override { return size; }
    int32 getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    bool add(CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override;
    bool remove(const CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    // The element at a position of the iteration order, bounded by the element count.
    CmObject* at(int32 index) const override;
    CmObject* find(const CmObject* object) const override;
    bool contains(const CmObject* object) const override;
    bool containsIdentical(const CmObject* object) const override;
    int32 occurrences(const CmObject* object) const override;
    CmIterator* newIterator() const override;

    CmHashTable& assign(const CmHashTable& other);
    // Spreads the elements over n buckets (below 1: one); false, with nothing changed, when the block
    // cannot be had.
    bool rehash(int32 n);

    // One bucket: its nodes from head to tail.
    struct Node
    {
        Node* next;
        CmObject* object;
    };
    struct Bucket
    {
        int32 count;
        Node* head;
        Node* tail;

        bool append(CmObject* object);
        bool removeIdentical(const CmObject* object, bool release);
        bool removeEqual(const CmObject* object, bool release);
        // Unlinks every node, then releases their elements through the container's mode (none when null).
        void clear(const CmContainer* releaser);
        CmObject* find(const CmObject* object) const;
        bool contains(const CmObject* object) const { return find(object) != nullptr; }
        bool containsIdentical(const CmObject* object) const;
    };

protected:
    friend class CmHashTableIterator;

    int32 bucketIndexOf(const CmObject* object) const;
    bool releases() const { return ownership == kOwnsElements || ownership == kSharesElements; }
    // Unlinks the element (that very object) from the first bucket that holds it, without releasing it.
    bool unlinkIdentical(const CmObject* object);
    // Stores an element without counting it.
    bool insertElement(CmObject* object);
    static Bucket* allocateBuckets(int32 n);
    void freeBuckets();

    int32 count;
    Bucket* buckets;
};

class CmHashTableIterator : public CmIterator
{
public:
    explicit CmHashTableIterator(const CmHashTable* table);

    bool done() const override { return node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return node ? node->object : nullptr; }
    void first() override;
    void last() override;

private:
    // From `from` on, the first bucket that is not empty (head); done past the last.
    void forwardFrom(int32 from);
    // From `from` down, the first bucket that is not empty (tail); done below 0.
    void backwardFrom(int32 from);

    const CmHashTable* table;
    int32 bucket;
    CmHashTable::Node* node;
};
