/*
 * Carries changes of a selection to its viewer and dependants. GSelectionList changes its identity
 * list, copies the count into size and calls noteChange, which defers a notice only while
 * signalling is on. GSelectionQuiet switches signalling off and later restores the state it found.
 */
#include "edit/selection/GSelection.h"

#include "core/CmClassRecord.h"
#include "edit/viewer/GViewer.h"

CM_REGISTER_CLASS_NOFACTORY(GSelection, 0);
CM_REGISTER_CLASS(GSelectionList, 0);

GSelection::GSelection(GViewer* viewer) : owner(viewer), flags(kSignalling) {}

GSelection::GSelection(const GSelection& other) : CmContainer(other), owner(other.owner), flags(other.flags) {}

void GSelection::changed()
{
    if (owner)
        owner->update(this, 1);
}

void GSelection::setSignalling(bool on)
{
    if (on == isSignalling())
        return;
    if (!on) {
        flags &= ~uint32(kSignalling);
        return;
    }
    flags |= kSignalling;
    // Changes made while signalling was off are not recorded, so this one notice goes out whether
    // or not there were any.
    signal(1);
}

GSelectionQuiet::GSelectionQuiet(GSelection* quieted)
    : selection(quieted), wasSignalling(quieted && quieted->isSignalling())
{
    if (selection)
        selection->setSignalling(false);
}

void GSelectionQuiet::end()
{
    if (!selection)
        return;
    // Moving the reference out leaves the member null, so a second call, the destructor's
    // included, returns early.
    CmRef<GSelection> held(std::move(selection));
    held->setSignalling(wasSignalling);
}

void GSelection::noteChange()
{
    if (isSignalling())
        deferSignal(1);
}

GSelectionList::GSelectionList(GViewer* viewer) : GSelection(viewer) {}

GSelectionList::GSelectionList(const GSelectionList& other) : GSelection(other)
{
    ownership = other.ownership;
    // The mode is set before the objects go in, so that they are added under the same mode as in
    // the source.
    list.setOwnership(other.list.getOwnership());
    list.addAll(other.list);
    size = list.getCount();
}

GSelectionList::~GSelectionList()
{
    // Refer-only comes first so that emptying the list releases none of the objects.
    list.setOwnership(kReferOnly);
    list.removeAll();
}

bool GSelectionList::add(CmObject* object)
{
    const bool added = list.add(object);
    if (added) {
        size = list.getCount();
        noteChange();
    }
    return added;
}

bool GSelectionList::remove(const CmObject* object)
{
    const bool removed = list.remove(object);
    size = list.getCount();
    noteChange();
    return removed;
}

bool GSelectionList::removeCurrent(CmIterator& iterator)
{
    const bool removed = list.remove(iterator.current());
    size = list.getCount();
    noteChange();
    return removed;
}

void GSelectionList::removeAll()
{
    list.removeAll();
    size = 0;
    noteChange();
}

bool GSelectionList::contains(const CmObject* object) const { return list.containsIdentical(object); }

CmIterator* GSelectionList::newIterator() const { return list.newIterator(); }
