/*
 * Keeps the selected tree entries in the order they were added, next to a hash map that counts how
 * often each one stands in that list. Every change must update both the list and the map, then set
 * size before noteChange is called, so that whoever hears of the change finds all three in
 * agreement. Iterators copy the list when they are made, so later changes to the selection do not
 * disturb a walk already begun.
 */
#include "edit/treeview/GTreeSelection.h"

#include "core/containers/CmIterator.h"
#include "core/containers/CmNodeSteps.h"
#include "edit/treeview/GTreeViewerBase.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"

#include <algorithm>

namespace {

// Walks a snapshot of the selection; with an informer the elements are the entries' display objects.
class TreeSelectionIterator : public CmIterator
{
public:
    // The elements are resolved here, once. The informer matters only when asObjects is set;
    // otherwise the entries themselves are handed out.
    TreeSelectionIterator(const std::vector<GTreeEntry*>& entries, GTreeInformer* informer, bool asObjects)
    {
        for (GTreeEntry* entry : entries) {
            CmObject* element = entry;
            if (asObjects) {
                CmObject* data = entry->getDataObject();
                CmObject* shown = data && informer ? informer->getDisplayObject(data) : nullptr;
                // Without an informer, or when it has no display object, the data object stands
                // in. An entry without data gives a null element, so a null from next() does not
                // prove the end; ask done().
                element = shown ? shown : data;
            }
            elements.push_back(element);
        }
    }
    bool done() const override { return position >= elements.size(); }
    CmObject* next() override { return position < elements.size() ? elements[position++] : nullptr; }
    CmObject* previous() override
    {
        if (position >= elements.size())
            return nullptr;
        CmObject* element = elements[position];
        // Stepping back from the first element sets the position to the size, which ends the walk.
        // With three elements, last() starts at 2, the calls return elements 2, 1 and 0, and the
        // position is then 3.
        position = position == 0 ? elements.size() : position - 1;
        return element;
    }
    CmObject* current() const override { return position < elements.size() ? elements[position] : nullptr; }
    void first() override { position = 0; }
    void last() override { position = elements.empty() ? 0 : elements.size() - 1; }

private:
    std::vector<CmObject*> elements;
    size_t position = 0;
};

} // namespace

GTreeSelection::GTreeSelection(GViewer* owner) : GSelection(owner) {}

bool GTreeSelection::add(CmObject* object)
{
    if (!object || !object->isTypeOf("GTreeEntry"))
        return false;
    GTreeEntry* entry = static_cast<GTreeEntry*>(object);
    // Duplicates are refused only while signalling. Otherwise an entry can be listed twice, which
    // is why the map holds counts.
    if (isSignalling() && containsEntry(entry))
        return false;
    entries.push_back(entry);
    ++listed[entry];
    size = int32(entries.size());
    noteChange();
    return true;
}

bool GTreeSelection::remove(const CmObject* object)
{
    auto found = listed.find(object);
    if (found == listed.end())
        return false;
    if (--found->second == 0)
        listed.erase(found);
    // The map has already shown that the entry is listed, so this search succeeds and the erase is
    // valid. Of duplicates, the earliest goes.
    const auto at = std::find(entries.begin(), entries.end(), object);
    cmCountElementVisits(int32(at - entries.begin()) + 1);
    entries.erase(at);
    size = int32(entries.size());
    noteChange();
    return true;
}

int32 GTreeSelection::removeEntriesWhere(const std::function<bool(GTreeEntry*)>& test)
{
    cmCountElementVisits(int32(entries.size()));
    int32 removed = 0;
    size_t kept = 0;
    for (GTreeEntry* entry : entries) {
        if (!test(entry)) {
            // Survivors move down over the gaps and keep their order: if B is picked from A, B, C,
            // then C lands at index 1 and the resize cuts the list to 2.
            entries[kept++] = entry;
            continue;
        }
        auto found = listed.find(entry);
        if (--found->second == 0)
            listed.erase(found);
        ++removed;
    }
    entries.resize(kept);
    if (removed > 0) {
        size = int32(entries.size());
        noteChange();
    }
    return removed;
}

bool GTreeSelection::removeCurrent(CmIterator& iterator)
{
    CmObject* current = iterator.current();
    for (GTreeEntry* entry : entries)
        if (entry == current || entry->getDataObject() == current)
            return remove(entry);
    return false;
}

void GTreeSelection::removeAll()
{
    if (entries.empty())
        return;
    entries.clear();
    listed.clear();
    size = 0;
    noteChange();
}

bool GTreeSelection::contains(const CmObject* object) const
{
    if (!object)
        return false;
    // The lookup settles entries without a walk; only data objects need the loop below.
    if (listed.count(object))
        return true;
    for (GTreeEntry* entry : entries)
        if (entry->getDataObject() == object)
            return true;
    return false;
}

bool GTreeSelection::containsEntry(const GTreeEntry* entry) const
{
    return entry && listed.count(entry) != 0;
}

CmIterator* GTreeSelection::newIterator() const
{
    GTreeViewerBase* viewer = owner && owner->isTypeOf("GTreeViewerBase") ? static_cast<GTreeViewerBase*>(owner)
                                                                          : nullptr;
    return new TreeSelectionIterator(entries, viewer ? viewer->getInformer() : nullptr, true);
}

CmIterator* GTreeSelection::newEntryIterator() const { return new TreeSelectionIterator(entries, nullptr, false); }
