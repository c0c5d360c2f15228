// A depth-first walk over the entries of a tree (an entry before its sub-entries), from the root or over
// the entries below a start entry.
#pragma once

#include "core/CmTypes.h"
#include "core/containers/CmStack.h"

class GTree;
class GTreeEntry;

class GTreeIterator
{
public:
    enum Flags : uint32 {
        kFoldersOnly = 0x02,   // only entries with the folder bit
        kDataOnly = 0x04,      // only entries with a data object
        kDescend = 0x08,       // into sub-entries
        kExpandedOnly = 0x10,  // only into expanded entries
        kAskInformer = 0x20,   // entries the informer hides are skipped with their sub-entries
        kAll = 0x09
    };

    GTreeIterator(GTree* tree, uint32 flags);
    GTreeIterator(GTree* tree, GTreeEntry* start, uint32 flags);

    // The current entry; the walk moves on (back).
    GTreeEntry* next();
    GTreeEntry* previous();
    void first();
    void last();
    bool isDone() const { return current == nullptr; }
    GTreeEntry* getCurrent() const { return current; }
    // Entries whose sub-entries are being walked.
    int32 getDepth() const { return stack.getCount(); }
    // The descend filter: shown by the informer, a folder (0x02), with a data object (0x04).
    bool accepts(GTreeEntry* entry) const;

private:
    GTreeIterator(const GTreeIterator&) = delete;
    GTreeIterator& operator=(const GTreeIterator&) = delete;

    bool yields(GTreeEntry* entry) const;
    bool mayDescend(GTreeEntry* entry) const;
    GTreeEntry* stepForward(GTreeEntry* entry);
    GTreeEntry* stepBackward(GTreeEntry* entry);
    GTreeEntry* pop();

    GTreeEntry* current;
    GTree* tree;
    uint32 flags;
    CmStack stack;
    GTreeEntry* start;
    bool childrenOnly;
};
