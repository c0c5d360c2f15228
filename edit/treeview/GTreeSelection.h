// The selection of a tree viewer: the selected tree entries in the order they were added (the first is
// the anchor of range selections). Iterated as entries through entryIterator, and as the objects behind
// them (the informer's display objects) through newIterator.
#pragma once

#include "edit/selection/GSelection.h"

#include <functional>
#include <unordered_map>
#include <vector>

class GTreeEntry;

class GTreeSelection : public GSelection
{
    CM_CLASS_UNREGISTERED(GTreeSelection, GSelection)
public:
    explicit GTreeSelection(GViewer* owner = nullptr);
    ~GTreeSelection() {}

    // Refuses null and, while signalling, an entry already selected.
    bool add(CmObject* entry) override;
    bool removeCurrent(CmIterator& iterator) override;
    // That very entry.
    bool remove(const CmObject* entry) override;
    // The entries the test picks, in one pass; the number removed.
    int32 removeEntriesWhere(const std::function<bool(GTreeEntry*)>& test);
    void removeAll() override;
    // An entry in the list is the object or shows it.
    bool contains(const CmObject* object) const override;
    // The display objects of the selected entries (null for an entry without data object).
    CmIterator* newIterator() const override;
    CmIterator* getIterator() const override { return newEntryIterator(); }
    int32 isMultiple() const override { return 1; }

    // The selected entries themselves.
    CmIterator* newEntryIterator() const;
    bool containsEntry(const GTreeEntry* entry) const;
    GTreeEntry* getFirstEntry() const { return entries.empty() ? nullptr : entries.front(); }
    GTreeEntry* getLastEntry() const { return entries.empty() ? nullptr : entries.back(); }
    const std::vector<GTreeEntry*>& getEntries() const { return entries; }

private:
    std::vector<GTreeEntry*> entries; // refers only
    // How often each entry stands in the list, so that an entry is found without a walk.
    std::unordered_map<const CmObject*, int32> listed;
};
