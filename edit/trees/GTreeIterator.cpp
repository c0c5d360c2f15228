/*
 * Walks a tree depth-first, keeping on a stack the entries whose sub-entries are being walked so
 * that it can climb back to them. Both constructors end in first(), which stands on the first
 * entry that passes the filters; next() and previous() repeat stepForward() or stepBackward()
 * until one passes or the walk ends. The stack has to match the current entry at every stop, so
 * the two change together. A null current entry means the walk is over.
 */
#include "edit/trees/GTreeIterator.h"

#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"

GTreeIterator::GTreeIterator(GTree* tree, uint32 flags)
    : current(nullptr), tree(tree), flags(flags), start(tree ? tree->getRoot() : nullptr), childrenOnly(false)
{
    first();
}

GTreeIterator::GTreeIterator(GTree* tree, GTreeEntry* start, uint32 flags)
    : current(nullptr), tree(tree), flags(flags), start(start), childrenOnly(true)
{
    first();
}

bool GTreeIterator::accepts(GTreeEntry* entry) const
{
    if (!entry)
        return false;
    if (flags & kAskInformer) {
        GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
        if (informer && !informer->isEntryShown(entry))
            return false;
    }
    if ((flags & kFoldersOnly) && !entry->hasFlag(GTreeEntry::kFolder))
        return false;
    if ((flags & kDataOnly) && !entry->getDataObject())
        return false;
    return true;
}

bool GTreeIterator::yields(GTreeEntry* entry) const { return accepts(entry); }

bool GTreeIterator::mayDescend(GTreeEntry* entry) const
{
    if (!entry->hasSubEntries() || !(flags & kDescend))
        return false;
    if ((flags & kExpandedOnly) && !entry->isExpanded())
        return false;
    // With kAskInformer an entry that fails accepts() closes its whole branch, and that covers the
    // folder and data filters too. Without it, a rejected entry is passed over but its sub-entries
    // are still visited.
    return !(flags & kAskInformer) || accepts(entry);
}

GTreeEntry* GTreeIterator::pop()
{
    return static_cast<GTreeEntry*>(stack.pop());
}

GTreeEntry* GTreeIterator::stepForward(GTreeEntry* entry)
{
    if (mayDescend(entry)) {
        stack.push(entry);
        return entry->getFirstSubEntry();
    }
    // A walk from the root ends here when the root is not entered, so siblings of the start entry
    // are not visited.
    if (entry == start)
        return nullptr;
    while (entry) {
        if (GTreeEntry* sibling = entry->nextSibling())
            return sibling;
        entry = pop();
        if (!entry || entry == start)
            return nullptr;
    }
    return nullptr;
}

GTreeEntry* GTreeIterator::stepBackward(GTreeEntry* entry)
{
    if (entry == start)
        return nullptr;
    if (GTreeEntry* sibling = entry->previousSibling()) {
        entry = sibling;
        // The entry just before this one in the walk is the deepest last entry of the previous
        // sibling's branch, hence the way down.
        while (mayDescend(entry)) {
            stack.push(entry);
            entry = entry->getLastSubEntry();
        }
        return entry;
    }
    GTreeEntry* parent = pop();
    // The start entry lies at the bottom of the stack but is not part of a walk over its
    // sub-entries.
    if (!parent || (childrenOnly && parent == start))
        return nullptr;
    return parent;
}

void GTreeIterator::first()
{
    stack.removeAll();
    current = nullptr;
    if (!start)
        return;
    if (childrenOnly) {
        if (!start->hasSubEntries())
            return;
        stack.push(start);
        current = start->getFirstSubEntry();
    } else {
        current = start;
    }
    while (current && !yields(current))
        current = stepForward(current);
}

void GTreeIterator::last()
{
    first();
    GTreeEntry* previousEntry = nullptr;
    while (current) {
        previousEntry = current;
        next();
    }
    // Walk again up to the last entry, so that the stack is the one of that entry.
    first();
    while (current && current != previousEntry)
        next();
}

GTreeEntry* GTreeIterator::next()
{
    // The answer is the entry being left, not the one reached; a loop that wants the new entry
    // reads getCurrent() afterwards.
    GTreeEntry* answer = current;
    if (current) {
        do
            current = stepForward(current);
        while (current && !yields(current));
    }
    return answer;
}

GTreeEntry* GTreeIterator::previous()
{
    GTreeEntry* answer = current;
    if (current) {
        do
            current = stepBackward(current);
        while (current && !yields(current));
    }
    return answer;
}
