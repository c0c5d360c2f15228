/*
 * Gives containers their default searches, copying and element release, built on the virtual
 * iterator, `add` and `remove`. Each search makes an iterator, walks it and deletes it, so its
 * cost grows with the elements passed. Copying first takes a snapshot of the source, then hands
 * each element to `addCopyOf`, where the ownership mode decides between the element and a clone.
 * The same mode decides whether a reference is taken or dropped. Releases nested too deeply on one
 * thread are queued for the outermost one.
 */
#include "core/containers/CmContainer.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmLinkedList.h"

#include "core/containers/CmNodeSteps.h"

#include <atomic>
#include <new>
#include <vector>

CM_REGISTER_CLASS_NOFACTORY(CmContainer, 0);

int32 CmContainer::getSize() const { return size; }
int32 CmContainer::getCount() const { return size; }
bool CmContainer::isEmpty() const { return size == 0; }

CmObject* CmContainer::at(int32 index) const
{
    if (index < 0 || index >= getSize())
        return nullptr;
    // Reaches the index by stepping from the front: index 2 takes three calls of `next`.
    CmIterator* it = newIterator();
    CmObject* found = nullptr;
    for (int32 i = 0; !it->done(); ++i) {
        CmObject* e = it->next();
        if (i == index) {
            found = e;
            break;
        }
    }
    delete it;
    return found;
}

CmObject* CmContainer::find(const CmObject* object) const
{
    if (!object)
        return nullptr;
    CmIterator* it = newIterator();
    CmObject* found = nullptr;
    while (!it->done()) {
        CmObject* e = it->next();
        // The argument's own `isEqual` is asked, with the stored element as its parameter;
        // `selectEqual` asks the other way round.
        if (object->isEqual(e)) {
            found = e;
            break;
        }
    }
    delete it;
    return found;
}

// The qualified call bypasses an overridden `find`, so a class that changes how `find` matches has
// to override this as well to keep both in agreement.
bool CmContainer::contains(const CmObject* object) const { return CmContainer::find(object) != nullptr; }

bool CmContainer::containsIdentical(const CmObject* object) const
{
    if (!object)
        return false;
    CmIterator* it = newIterator();
    bool found = false;
    int32 steps = 0;
    while (!found && !it->done()) {
        // Compares addresses, so an equal but different object does not count.
        found = it->next() == object;
        ++steps;
    }
    delete it;
    cmCountElementVisits(steps);
    return found;
}

int32 CmContainer::occurrences(const CmObject* object) const
{
    if (!object)
        return 0;
    CmIterator* it = newIterator();
    int32 n = 0;
    while (!it->done())
        if (object->isEqual(it->next()))
            ++n;
    delete it;
    return n;
}

int32 CmContainer::indexOf(const CmObject* object) const
{
    if (!object)
        return -1;
    CmIterator* it = newIterator();
    int32 found = -1;
    for (int32 i = 0; !it->done(); ++i)
        if (object->isEqual(it->next())) {
            found = i;
            break;
        }
    delete it;
    return found;
}

bool CmContainer::addCopyOf(CmObject* element, const CmContainer&)
{
    if (ownership != kOwnsElements)
        return add(element);
    CmObject* copy = element ? element->clone() : nullptr;
    if (add(copy))
        return true;
    // `add` did not take the clone, so the reference held here is given up.
    if (copy)
        copy->decRef();
    return false;
}

namespace {

// The elements of a container front to back, so that a container can be copied into itself.
std::vector<CmObject*> cmContainerSnapshot(const CmContainer& source)
{
    std::vector<CmObject*> elements;
    // A negative count is clamped to 0, since the cast to `size_t` would turn it into a huge
    // request.
    elements.reserve(size_t(source.getCount() > 0 ? source.getCount() : 0));
    CmIterator* it = source.newIterator();
    while (!it->done())
        elements.push_back(it->next());
    delete it;
    return elements;
}

} // namespace

void CmContainer::copyFrom(const CmContainer& source)
{
    // The mode has to be set before the loop because `addCopyOf` reads it for each element.
    // Elements already here are not removed first.
    ownership = source.ownership;
    for (CmObject* e : cmContainerSnapshot(source))
        addCopyOf(e, source);
}

bool CmContainer::addAll(const CmContainer& source)
{
    // Unlike `copyFrom`, this keeps the container's own mode: an owning container clones even what
    // it takes from a refer-only source. The result is true even when single elements are refused.
    for (CmObject* e : cmContainerSnapshot(source))
        addCopyOf(e, source);
    return true;
}

bool CmContainer::removeAllOf(const CmContainer& source)
{
    for (CmObject* e : cmContainerSnapshot(source))
        remove(e);
    return true;
}

void CmContainer::forEach(CmElementFunction function, void* data) const
{
    CmIterator* it = newIterator();
    // The walk goes on while the function returns true; the first false ends it.
    while (!it->done())
        if (!function(it->next(), data))
            break;
    delete it;
}

void CmContainer::forEachMethod(CmElementMethod method, void* data) const
{
    CmIterator* it = newIterator();
    while (!it->done())
        if (!(it->next()->*method)(data))
            break;
    delete it;
}

CmObject* CmContainer::findFirst(CmElementFunction function, void* data) const
{
    CmIterator* it = newIterator();
    CmObject* found = nullptr;
    while (!found && !it->done()) {
        CmObject* e = it->next();
        if (function(e, data))
            found = e;
    }
    delete it;
    return found;
}

CmObject* CmContainer::findFirstMethod(CmElementMethod method, void* data) const
{
    CmIterator* it = newIterator();
    CmObject* found = nullptr;
    while (!found && !it->done()) {
        CmObject* e = it->next();
        if ((e->*method)(data))
            found = e;
    }
    delete it;
    return found;
}

CmObject* CmContainer::findLast(CmElementFunction function, void* data) const
{
    CmIterator* it = newIterator();
    // `previous` hands out the current element and then steps back, so starting on the last one
    // tests it too. The first match met this way is the last in order.
    it->last();
    CmObject* found = nullptr;
    while (!found && !it->done()) {
        CmObject* e = it->previous();
        if (function(e, data))
            found = e;
    }
    delete it;
    return found;
}

CmObject* CmContainer::findLastMethod(CmElementMethod method, void* data) const
{
    CmIterator* it = newIterator();
    it->last();
    CmObject* found = nullptr;
    while (!found && !it->done()) {
        CmObject* e = it->previous();
        if ((e->*method)(data))
            found = e;
    }
    delete it;
    return found;
}

CmLinkedList* CmContainer::selectEqual(const CmObject* object) const
{
    // The new list is handed to the caller, empty when nothing matches.
    CmLinkedList* list = new CmLinkedList();
    CmIterator* it = newIterator();
    while (!it->done()) {
        CmObject* e = it->next();
        if (e->isEqual(object))
            list->append(e);
    }
    delete it;
    return list;
}

CmLinkedList* CmContainer::select(CmElementFunction function, void* data) const
{
    CmLinkedList* list = new CmLinkedList();
    CmIterator* it = newIterator();
    while (!it->done()) {
        CmObject* e = it->next();
        if (function(e, data))
            list->append(e);
    }
    delete it;
    return list;
}

void CmContainer::retainElement(CmObject* object) const
{
    // Owning mode takes no reference here although `releaseElement` drops one, so an owning
    // container takes over the reference its caller brought.
    if (object && ownership == kSharesElements)
        object->incRef();
}

namespace cmcontainer_detail {

// Element releases under way inside one another on this thread, and the elements whose release waits
// for the outermost one.
thread_local int32 releasing = 0;
thread_local std::vector<CmObject*>* waiting = nullptr;
// Deep enough that ordinary nesting never waits, far short of what the stack holds.
constexpr int32 kDeepReleases = 512;

} // namespace cmcontainer_detail

void CmContainer::releaseElement(CmObject* object) const
{
    namespace ccd = cmcontainer_detail;
    if (!object || (ownership != kOwnsElements && ownership != kSharesElements))
        return;
    // Containers that hold each other in a chain release it one inside the other, and a stored form makes
    // such a chain of any length with one reference per object: past a depth a release waits for the
    // outermost one, which makes the waiting ones in a loop, so the stack does not grow with the chain.
    if (ccd::releasing >= ccd::kDeepReleases && ccd::waiting) {
        // Growing the queue can fail; the release then goes on below, one level deeper, instead of
        // being lost.
        try {
            ccd::waiting->push_back(object);
            return;
        } catch (const std::bad_alloc&) {
            // no room to wait in: released here
        }
    }
    std::vector<CmObject*> queue;
    struct Level
    {
        std::vector<CmObject*>* own;
        // Only the outermost release finds `waiting` null and installs its own queue; inner ones
        // get a null `own` and leave the queue alone. Releases number 1 to 512 nest, and number
        // 513 sees a depth of 512 and waits.
        explicit Level(std::vector<CmObject*>* queue) : own(ccd::waiting ? nullptr : queue)
        {
            ++ccd::releasing;
            if (own)
                ccd::waiting = own;
        }
        ~Level()
        {
            // Runs before `queue` is destroyed, since `level` is declared after it, so `waiting`
            // never points to a dead queue.
            --ccd::releasing;
            if (own)
                ccd::waiting = nullptr;
        }
    } level(&queue);
    object->decRef();
    // Back at depth 1, each waiting release may again nest up to the limit and add to this same
    // queue, so the loop runs until it is empty.
    while (level.own && !queue.empty()) {
        CmObject* next = queue.back();
        // The entry is taken off before `decRef`, which may push new entries and move the vector's
        // storage.
        queue.pop_back();
        next->decRef();
    }
}

namespace {
// Totals for the whole process, added to from any thread. Relaxed order is enough because no other
// data is published through them.
std::atomic<int64> nodeSteps{0};
std::atomic<int64> elementVisits{0};
}

void cmCountNodeSteps(int32 steps) { nodeSteps.fetch_add(steps, std::memory_order_relaxed); }

int64 cmNodeSteps() { return nodeSteps.load(std::memory_order_relaxed); }

void cmCountElementVisits(int32 visited) { elementVisits.fetch_add(visited, std::memory_order_relaxed); }

int64 cmElementVisits() { return elementVisits.load(std::memory_order_relaxed); }
