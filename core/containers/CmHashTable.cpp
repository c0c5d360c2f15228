/*
 * Keeps objects in an array of singly linked chains, picked by each object's own hash, so that a
 * search by equality walks one chain. This needs equal objects to hash alike, and a stored
 * object's hash to stay as it was. `size` is the number of buckets and `count` the number of
 * elements; both must follow every change of `buckets`. Insertion never adds buckets to a table
 * that has some: their number changes through `rehash` or `assign`. The iterator stands on a
 * bucket index and a node, and goes through the buckets in order.
 */
#include "core/containers/CmHashTable.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmNodeSteps.h"

#include <new>

CM_REGISTER_CLASS(CmHashTable, 0);

//------------------------------------------------------------------------------------------------------------
// Buckets
//------------------------------------------------------------------------------------------------------------

bool CmHashTable::Bucket::append(CmObject* object)
{
    Node* node = new Node{nullptr, object};
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    ++count;
    return true;
}

bool CmHashTable::Bucket::removeIdentical(const CmObject* object, bool release)
{
    if (!object || !head)
        return false;
    Node* previous = nullptr;
    for (Node* node = head; node; previous = node, node = node->next) {
        if (node->object != object)
            continue;
        if (previous)
            previous->next = node->next;
        else
            head = node->next;
        // The tail has to step back with the last node, or the next `append` would write through a
        // freed one; for a sole node both ends become null.
        if (tail == node)
            tail = previous;
        --count;
        if (release)
            node->object->decRef();
        delete node;
        return true;
    }
    return false;
}

bool CmHashTable::Bucket::removeEqual(const CmObject* object, bool release)
{
    // The first equal element is found, then unlinked by its address, so one call removes one
    // element at most.
    CmObject* found = find(object);
    return found && removeIdentical(found, release);
}

void CmHashTable::Bucket::clear(const CmContainer* releaser)
{
    // The chain is detached before anything is released, so a release that leads back to this
    // bucket finds it empty. A null releaser frees the nodes alone and leaves the objects'
    // references as they are.
    Node* node = head;
    head = tail = nullptr;
    count = 0;
    while (node) {
        Node* next = node->next;
        if (releaser)
            releaser->releaseElement(node->object);
        delete node;
        node = next;
    }
}

// Searches count the nodes they step past before the answer as node steps (cmNodeSteps): a table whose
// elements crowd into few buckets shows there as work that grows with the square of its count.
CmObject* CmHashTable::Bucket::find(const CmObject* object) const
{
    if (!object)
        return nullptr;
    int32 steps = 0;
    CmObject* found = nullptr;
    for (Node* node = head; node && !found; node = node->next, ++steps)
        if (node->object->isEqual(object))
            found = node->object;
    // An element in the third node, or a miss in a chain of three, ends with steps at 3 and counts
    // 2; an answer in the first node counts nothing.
    if (steps > 1)
        cmCountNodeSteps(steps - 1);
    return found;
}

bool CmHashTable::Bucket::containsIdentical(const CmObject* object) const
{
    int32 steps = 0;
    bool found = false;
    for (Node* node = head; node && !found; node = node->next, ++steps)
        found = node->object == object;
    if (steps > 1)
        cmCountNodeSteps(steps - 1);
    return found;
}

//------------------------------------------------------------------------------------------------------------
// Table
//------------------------------------------------------------------------------------------------------------

CmHashTable::Bucket* CmHashTable::allocateBuckets(int32 n)
{
    // Null for a count below 1, a block whose byte size would overflow, or a failed allocation.
    // The callers then keep `size` at 0, so loops over the buckets do not run.
    if (n < 1 || size_t(n) > SIZE_MAX / sizeof(Bucket))
        return nullptr;
    Bucket* block = new (std::nothrow) Bucket[n];
    if (block)
        for (int32 i = 0; i < n; ++i)
            block[i] = Bucket{0, nullptr, nullptr};
    return block;
}

CmHashTable::CmHashTable(int32 n) : count(0), buckets(nullptr)
{
    // Insertion needs a bucket: a table is never without one.
    if (n < 1)
        n = 1;
    if ((buckets = allocateBuckets(n)) != nullptr)
        size = n;
}

// One bucket per source element, which keeps chains near one element when the hashes spread well;
// an empty source still gets one bucket.
CmHashTable::CmHashTable(const CmContainer& source) : CmHashTable(source.getCount())
{
    copyFrom(source);
}

CmHashTable::CmHashTable(const CmHashTable& other) : CmContainer(other), count(0), buckets(nullptr)
{
    int32 n = other.size > 0 ? other.size : 1;
    if ((buckets = allocateBuckets(n)) != nullptr)
        size = n;
    copyFrom(other);
}

CmHashTable::~CmHashTable()
{
    // The elements are released through the buckets, so this must come before the block is freed.
    removeAll();
    freeBuckets();
}

void CmHashTable::freeBuckets()
{
    delete[] buckets;
    buckets = nullptr;
    size = 0;
}

CmHashTable& CmHashTable::assign(const CmHashTable& other)
{
    if (&other == this)
        return *this;
    // The old elements go while the mode they were inserted under still stands; `copyFrom`
    // replaces it with the source's. The self-check above keeps a table from emptying its own
    // source.
    removeAll();
    freeBuckets();
    count = 0;
    int32 n = other.size > 0 ? other.size : 1;
    if ((buckets = allocateBuckets(n)) != nullptr)
        size = n;
    copyFrom(other);
    return *this;
}

int32 CmHashTable::bucketIndexOf(const CmObject* object) const
{
    // The object's hash is given the bucket count but may answer beyond it. With 10 buckets a hash
    // of 4 is used as it is, 37 goes to bucket 7, and -1, read as 4294967295, to bucket 5. Callers
    // make sure that `size` is not 0, which would divide by zero.
    uint32 h = uint32(object->hash(size));
    return int32(h < uint32(size) ? h : h % uint32(size));
}

bool CmHashTable::insertElement(CmObject* object)
{
    if (!object)
        return false;
    if (!buckets) {
        // A table whose block could not be had tries again with one bucket.
        if ((buckets = allocateBuckets(1)) == nullptr)
            return false;
        size = 1;
    }
    buckets[bucketIndexOf(object)].append(object);
    ++count;
    return true;
}

bool CmHashTable::add(CmObject* object)
{
    if (!insertElement(object))
        return false;
    retainElement(object);
    return true;
}

bool CmHashTable::unlinkIdentical(const CmObject* object)
{
    if (!object)
        return false;
    // Every bucket is scanned for the address instead of hashing the object, so the cost grows
    // with the whole table. The reference stays with the caller.
    for (int32 i = 0; i < size; ++i)
        if (buckets[i].removeIdentical(object, false)) {
            --count;
            return true;
        }
    return false;
}

bool CmHashTable::removeCurrent(CmIterator& iterator)
{
    // Fetched before unlinking frees its node. The call does not move the iterator.
    CmObject* object = iterator.current();
    if (!unlinkIdentical(object))
        return false;
    releaseElement(object);
    return true;
}

bool CmHashTable::remove(const CmObject* object)
{
    if (!object || !buckets)
        return false;
    // `removeEqual` does the releasing itself when `releases()` says so, hence no `releaseElement`
    // here.
    if (!buckets[bucketIndexOf(object)].removeEqual(object, releases()))
        return false;
    --count;
    return true;
}

bool CmHashTable::removeAt(int32 index)
{
    CmObject* object = at(index);
    if (!unlinkIdentical(object))
        return false;
    releaseElement(object);
    return true;
}

void CmHashTable::removeAll()
{
    for (int32 i = 0; i < size; ++i)
        buckets[i].clear(this);
    count = 0;
}

CmObject* CmHashTable::at(int32 index) const
{
    if (index < 0 || index >= count)
        return nullptr;
    // Indexes follow the iteration order, bucket by bucket, not the order of insertion, so
    // `rehash` can change an element's index. Each call walks from the start.
    CmHashTableIterator it(this);
    for (int32 i = 0; i < index && !it.done(); ++i)
        it.next();
    return it.current();
}

CmObject* CmHashTable::find(const CmObject* object) const
{
    if (!object || !buckets)
        return nullptr;
    return buckets[bucketIndexOf(object)].find(object);
}

bool CmHashTable::contains(const CmObject* object) const { return find(object) != nullptr; }

bool CmHashTable::containsIdentical(const CmObject* object) const
{
    if (!object || !buckets)
        return false;
    return buckets[bucketIndexOf(object)].containsIdentical(object);
}

int32 CmHashTable::occurrences(const CmObject* object) const
{
    if (!object)
        return 0;
    int32 n = 0;
    for (int32 i = 0; i < size; ++i)
        for (Node* node = buckets[i].head; node; node = node->next)
            if (node->object->isEqual(object))
                ++n;
    return n;
}

CmIterator* CmHashTable::newIterator() const { return new CmHashTableIterator(this); }

bool CmHashTable::rehash(int32 n)
{
    if (n < 1)
        n = 1;
    // The new chains are complete before the old ones go, and a block that cannot be had leaves
    // the table as it was.
    Bucket* block = allocateBuckets(n);
    if (!block)
        return false;
    int32 moved = 0;
    for (int32 i = 0; i < size; ++i)
        for (Node* node = buckets[i].head; node; node = node->next) {
            // Hashed anew for n, since `bucketIndexOf` works with the old `size`. A hash of 7 has
            // bucket 7 of 10 but bucket 2 of 5.
            uint32 h = uint32(node->object->hash(n));
            block[h < uint32(n) ? h : h % uint32(n)].append(node->object);
            ++moved;
        }
    for (int32 i = 0; i < size; ++i)
        buckets[i].clear(nullptr);
    delete[] buckets;
    buckets = block;
    size = n;
    count = moved;
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Iterator
//------------------------------------------------------------------------------------------------------------

CmHashTableIterator::CmHashTableIterator(const CmHashTable* table) : table(table), bucket(0), node(nullptr)
{
    first();
}

void CmHashTableIterator::forwardFrom(int32 from)
{
    for (bucket = from; bucket < table->size; ++bucket)
        if (table->buckets[bucket].count > 0) {
            node = table->buckets[bucket].head;
            return;
        }
    // Past the last filled bucket the null node marks the end; from there `next` and `previous`
    // answer null until `first` or `last` sets a new position.
    node = nullptr;
}

void CmHashTableIterator::backwardFrom(int32 from)
{
    for (bucket = from; bucket >= 0; --bucket)
        if (table->buckets[bucket].count > 0) {
            node = table->buckets[bucket].tail;
            return;
        }
    node = nullptr;
}

void CmHashTableIterator::first() { forwardFrom(0); }

void CmHashTableIterator::last() { backwardFrom(table->size - 1); }

CmObject* CmHashTableIterator::next()
{
    if (!node)
        return nullptr;
    // Answers the element stood on and then moves, so the node is already the following one when
    // the caller gets the object.
    CmObject* object = node->object;
    if (node->next)
        node = node->next;
    else
        forwardFrom(bucket + 1);
    return object;
}

CmObject* CmHashTableIterator::previous()
{
    if (!node)
        return nullptr;
    CmObject* object = node->object;
    CmHashTable::Node* head = table->buckets[bucket].head;
    if (node != head) {
        // Nodes have no backward link, so the one before is sought from the head: in a chain a, b,
        // c, standing on c, the walk stops at b. Going backwards through a long chain therefore
        // costs the square of its length.
        CmHashTable::Node* before = head;
        while (before->next != node)
            before = before->next;
        node = before;
    } else {
        // From a chain's head the walk goes on at the tail of the nearest filled bucket below, or
        // ends when there is none.
        backwardFrom(bucket - 1);
    }
    return object;
}
