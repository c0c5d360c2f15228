#include "core/CmListWalks.h"

#include "core/containers/CmNodeSteps.h"

#include <utility>

CmListWalks::~CmListWalks()
{
    for (CmListWalk* w = walks; w; w = w->next) {
        w->standing.clear();
        w->list = nullptr;
        w->search = nullptr;
    }
}

void CmListWalks::tellJoined(const void* element)
{
    for (CmListWalk* w = walks; w; w = w->next) {
        auto found = w->standing.find(w->keyOf ? w->keyOf(element) : element);
        if (found != w->standing.end())
            ++found->second;
    }
}

void CmListWalks::tellLeft(const void* element)
{
    for (CmListWalk* w = walks; w; w = w->next) {
        auto found = w->standing.find(w->keyOf ? w->keyOf(element) : element);
        if (found != w->standing.end() && found->second > 0)
            --found->second;
    }
}

void CmListWalks::tellCleared()
{
    for (CmListWalk* w = walks; w; w = w->next)
        for (auto& entry : w->standing)
            entry.second = 0;
}

CmListWalk::CmListWalk(CmListWalks* walks, std::vector<const void*> begun, std::function<bool(const void*)> searchBy,
                       std::function<const void*(const void*)> key)
: list(walks), next(nullptr), elements(std::move(begun)), search(std::move(searchBy)), keyOf(std::move(key))
{
    if (!list || !list->tells())
        return;
    standing.reserve(elements.size());
    for (const void* element : elements)
        ++standing[element];
    next = list->walks;
    list->walks = this;
}

CmListWalk::~CmListWalk()
{
    if (!list || !list->tells())
        return;
    for (CmListWalk** link = &list->walks; *link; link = &(*link)->next)
        if (*link == this) {
            *link = next;
            return;
        }
}

bool CmListWalk::stillListed(const void* element) const
{
    if (list && list->tells()) {
        cmCountSearchSteps(1);
        auto found = standing.find(element);
        return found != standing.end() && found->second > 0;
    }
    return search && search(element);
}
