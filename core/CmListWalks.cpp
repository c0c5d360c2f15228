#include "core/CmListWalks.h"

#include "core/containers/CmNodeSteps.h"

#include <windows.h>

#include <unordered_map>
#include <utility>

struct CmListWalkRecord
{
    CmListWalks* list;        // null once the list has gone
    CmListWalkRecord* next;   // the list's next walk
    CmListWalkRecord* outer;  // the walk of this thread begun before
    std::vector<const void*> elements;
    std::function<bool(const void*)> search;
    std::function<const void*(const void*)> keyOf;
    // How often each element stands in the list now; kept only over a list that tells.
    std::unordered_map<const void*, int32> standing;

    const void* keyFor(const void* element) const { return keyOf ? keyOf(element) : element; }
    // Off its list's walks.
    void unlink()
    {
        if (!list)
            return;
        for (CmListWalkRecord** link = &list->walks; *link; link = &(*link)->next)
            if (*link == this) {
                *link = next;
                break;
            }
        list = nullptr;
    }
};

namespace {

thread_local CmListWalkRecord* innermost = nullptr;

// One lock for every list's walks: a list may be walked on one thread while another changes or walks it,
// and its chain of walks and their counts must stay whole. Held only inside this file's operations, and
// never while a walk's search runs.
class WalksLock
{
public:
    WalksLock() { EnterCriticalSection(&section()); }
    ~WalksLock() { LeaveCriticalSection(&section()); }
    WalksLock(const WalksLock&) = delete;
    WalksLock& operator=(const WalksLock&) = delete;

private:
    static CRITICAL_SECTION& section()
    {
        // Never destroyed: lists that end at exit still take it.
        static CRITICAL_SECTION* const made = [] {
            auto* cs = new CRITICAL_SECTION;
            InitializeCriticalSection(cs);
            return cs;
        }();
        return *made;
    }
};

} // namespace

CmListWalks::~CmListWalks()
{
    if (!walks)
        return;
    WalksLock held;
    for (CmListWalkRecord* w = walks; w; w = w->next) {
        w->standing.clear();
        w->list = nullptr;
        w->search = nullptr;
    }
}

void CmListWalks::tellJoined(const void* element)
{
    WalksLock held;
    for (CmListWalkRecord* w = walks; w; w = w->next) {
        auto found = w->standing.find(w->keyFor(element));
        if (found != w->standing.end())
            ++found->second;
    }
}

void CmListWalks::tellLeft(const void* element)
{
    WalksLock held;
    for (CmListWalkRecord* w = walks; w; w = w->next) {
        auto found = w->standing.find(w->keyFor(element));
        if (found != w->standing.end() && found->second > 0)
            --found->second;
    }
}

void CmListWalks::tellCleared()
{
    WalksLock held;
    for (CmListWalkRecord* w = walks; w; w = w->next)
        for (auto& entry : w->standing)
            entry.second = 0;
}

CmListWalk::CmListWalk(CmListWalks* walks, std::vector<const void*> begun, std::function<bool(const void*)> search,
                       std::function<const void*(const void*)> keyOf)
: record(new CmListWalkRecord{nullptr, nullptr, innermost, std::move(begun), std::move(search), std::move(keyOf), {}})
{
    innermost = record;
    if (!walks || !walks->tells())
        return;
    record->standing.reserve(record->elements.size());
    for (const void* element : record->elements)
        ++record->standing[element];
    WalksLock held;
    record->list = walks;
    record->next = walks->walks;
    walks->walks = record;
}

CmListWalk::~CmListWalk()
{
    {
        WalksLock held;
        record->unlink();
    }
    // Walks end in the reverse order of their beginning, as a rule.
    for (CmListWalkRecord** link = &innermost; *link; link = &(*link)->outer)
        if (*link == record) {
            *link = record->outer;
            break;
        }
    delete record;
}

const std::vector<const void*>& CmListWalk::begun() const { return record->elements; }

bool CmListWalk::stillListed(const void* element) const
{
    std::function<bool(const void*)> search;
    {
        WalksLock held;
        if (record->list) {
            cmCountElementVisits(1);
            auto found = record->standing.find(element);
            return found != record->standing.end() && found->second > 0;
        }
        search = record->search;
    }
    return search && search(element);
}

CmListWalkRecord* CmListWalk::innermostWalk() { return innermost; }

void CmListWalk::abandonWalksSince(CmListWalkRecord* outer)
{
    // Their CmListWalk objects went with the stack they stood on, and their destructors never run.
    while (innermost && innermost != outer) {
        CmListWalkRecord* abandoned = innermost;
        innermost = abandoned->outer;
        {
            WalksLock held;
            abandoned->unlink();
        }
        delete abandoned;
    }
}
