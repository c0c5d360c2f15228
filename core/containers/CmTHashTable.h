// Hash table of plain values: a fixed number of buckets, each a singly linked chain in insertion order.
// The owner supplies the hash function (item, bucket count) -> bucket index before the first insertion;
// the traits decide item equality. The table never rehashes.
#pragma once

#include "core/containers/CmTContainer.h"

// One link of a chain, holding its own copy of the item; `add` makes it, `removeFromBucket` and
// `removeAll` free it.
template <class T> struct CmTHashNode
{
    CmTHashNode* next;
    T item;
};

// `head` and `tail` are null exactly when `count` is 0. Insertion and removal keep the three in
// step, because the iterator skips a bucket by its `count` and then follows its pointers.
template <class T> struct CmTHashBucket
{
    int32 count;
    CmTHashNode<T>* head;
    CmTHashNode<T>* tail;
};

template <class T, class Traits> class CmTHashTable;

// Walks the buckets in order and each chain from its head.
template <class T, class Traits = CmTTraits<T>> class CmTHashIterator : public CmTIterator<T, Traits>
{
public:
    typedef CmTHashNode<T> Node;

    explicit CmTHashIterator(const CmTHashTable<T, Traits>* table)
    : CmTIterator<T, Traits>(table), table(table), bucket(0), node(nullptr)
    {
        first();
    }

    bool done() const override { return node == nullptr; }
    T* current() const override { return node ? &node->item : this->container->getSpare(); }
    T* next() override
    {
        if (!node)
            return this->container->getSpare();
        T* e = &node->item;
        node = node->next;
        // The chain is finished, so move to the next bucket that holds something. With counts 2,
        // 0, 1 the step after the second item goes from bucket 0 to bucket 2; after the last item
        // `bucket` equals the size and `node` is null.
        if (!node) {
            while (++bucket < table->size && table->buckets[bucket].count == 0)
                ;
            node = bucket < table->size ? table->buckets[bucket].head : nullptr;
        }
        return e;
    }
    // An exhausted iterator has no position to step back from, so a backward walk starts with
    // `last`.
    T* previous() override
    {
        if (!node)
            return this->container->getSpare();
        T* e = &node->item;
        Node* head = table->buckets[bucket].head;
        if (node == head) {
            while (--bucket >= 0 && table->buckets[bucket].count == 0)
                ;
            node = bucket >= 0 ? table->buckets[bucket].tail : nullptr;
        } else {
            // The links lead forward, so the predecessor is found by walking from the head; `node`
            // is not the head here, so the loop meets it.
            Node* n = head;
            while (n->next != node)
                n = n->next;
            node = n;
        }
        return e;
    }
    void first() override
    {
        bucket = 0;
        while (bucket < table->size && table->buckets[bucket].count == 0)
            ++bucket;
        node = bucket < table->size ? table->buckets[bucket].head : nullptr;
    }
    void last() override
    {
        // Without buckets this gives -1, which leaves the iterator exhausted.
        bucket = table->size - 1;
        while (bucket >= 0 && table->buckets[bucket].count == 0)
            --bucket;
        node = bucket >= 0 ? table->buckets[bucket].tail : nullptr;
    }

private:
    friend class CmTHashTable<T, Traits>;

    const CmTHashTable<T, Traits>* table;
    int32 bucket;
    Node* node;
};

// The inherited `size` holds the number of buckets and `count` the number of items, so `getCount`
// and `isEmpty` are overridden while `getSize` answers the buckets.
template <class T, class Traits = CmTTraits<T>> class CmTHashTable : public CmTContainer<T, Traits>
{
public:
    typedef CmTContainer<T, Traits> Base;
    typedef CmTIterator<T, Traits> Iterator;
    typedef CmTHashNode<T> Node;
    typedef CmTHashBucket<T> Bucket;
    typedef int32 (*HashFunction)(const T& item, int32 bucketCount);

    // At least one bucket; no buckets (size 0) when the bucket array cannot be had.
    explicit CmTHashTable(int32 bucketCount = 10) : hashFunction(nullptr), count(0), buckets(nullptr)
    {
        if (bucketCount < 1)
            bucketCount = 1;
        // Keeps the array's byte size from wrapping. The trailing parentheses zero the buckets, so
        // the chains start empty.
        if (size_t(bucketCount) <= SIZE_MAX / sizeof(Bucket))
            buckets = new (std::nothrow) Bucket[bucketCount]();
        this->size = buckets ? bucketCount : 0;
    }
    ~CmTHashTable() override
    {
        // A bucket does not free its nodes, so the chains go before the array that leads to them.
        removeAll();
        delete[] buckets;
    }

    // The new table has no hash function, so its `add` answers false until one is set.
    Base* create() const override { return new CmTHashTable(10); }
    int32 getCount() const override { return count; }
    bool isEmpty() const override { return count == 0; }

    // Items already stored are not moved, so another function set later would send lookups to the
    // wrong buckets.
    void setHashFunction(HashFunction function) { hashFunction = function; }
    HashFunction getHashFunction() const { return hashFunction; }

    // Appends to the item's bucket; equal items are not merged.
    bool add(const T& item) override
    {
        Bucket* b = bucketOf(item);
        if (!b)
            return false;
        Node* n = new (std::nothrow) Node{nullptr, item};
        if (!n)
            return false;
        if (b->tail)
            b->tail->next = n;
        else
            b->head = n;
        b->tail = n;
        ++b->count;
        ++count;
        return true;
    }
    // The first equal item of its bucket.
    bool remove(const T& item) override
    {
        Bucket* b = bucketOf(item);
        if (!b)
            return false;
        int32 i = 0;
        for (Node* n = b->head; n; n = n->next, ++i)
            if (Traits::equals(n->item, item)) {
                // Passes the position, since unlinking needs the predecessor. `n` is freed by this
                // call, so the loop must end here.
                removeFromBucket(*b, i);
                --count;
                return true;
            }
        return false;
    }
    // The item at that place in iteration order.
    bool removeAt(int32 index) override
    {
        if (count == 0 || index < 0 || index >= count)
            return false;
        // Skips whole buckets by their count. With counts 2, 0, 3 index 3 becomes 1 after bucket
        // 0, stays 1 after bucket 1 and picks the second item of bucket 2.
        for (int32 bi = 0; bi < this->size; ++bi) {
            Bucket& b = buckets[bi];
            if (index < b.count) {
                removeFromBucket(b, index);
                --count;
                return true;
            }
            index -= b.count;
        }
        return false;
    }
    void removeAll() override
    {
        for (int32 bi = 0; bi < this->size; ++bi) {
            Node* n = buckets[bi].head;
            while (n) {
                Node* following = n->next;
                delete n;
                n = following;
            }
            // Clears count, head and tail together; the array and the hash function stay, so the
            // table can be filled again.
            buckets[bi] = Bucket();
        }
        count = 0;
    }

    T* find(const T& item) const override
    {
        Node* n = findNode(item);
        return n ? &n->item : this->spare;
    }
    // Asks for the node, because `find` answers the spare and not null for a missing item.
    bool contains(const T& item) const override { return findNode(item) != nullptr; }
    Iterator* createIterator() const override { return new CmTHashIterator<T, Traits>(this); }

private:
    friend class CmTHashIterator<T, Traits>;

    // The item's bucket; null without a hash function or buckets, or for an index out of range.
    Bucket* bucketOf(const T& item) const
    {
        if (!hashFunction || this->size <= 0)
            return nullptr;
        int32 index = hashFunction(item, this->size);
        if (index < 0 || index >= this->size)
            return nullptr;
        return buckets + index;
    }
    Node* findNode(const T& item) const
    {
        Bucket* b = bucketOf(item);
        if (!b)
            return nullptr;
        for (Node* n = b->head; n; n = n->next)
            if (Traits::equals(n->item, item))
                return n;
        return nullptr;
    }
    // Unlinks and frees one node and lowers the bucket's count; the caller lowers the table's.
    static bool removeFromBucket(Bucket& b, int32 index)
    {
        if (index < 0 || index >= b.count)
            return false;
        Node* n;
        if (index == 0) {
            n = b.head;
            b.head = n->next;
            if (!b.head)
                b.tail = nullptr;
        } else {
            // Stops at the node before the wanted one: for index 2 the loop runs once, from node 0
            // to node 1.
            Node* before = b.head;
            for (int32 i = 1; i < index; ++i)
                before = before->next;
            n = before->next;
            before->next = n->next;
            if (n == b.tail)
                b.tail = before;
        }
        delete n;
        --b.count;
        return true;
    }

    HashFunction hashFunction;
    int32 count;
    Bucket* buckets;

    CmTHashTable(const CmTHashTable&) = delete;
};
