// The objects the user selected in one viewer. A selection only refers to its objects (it never takes or
// gives references, so owners take objects out before they go), knows the viewer it belongs to, tells that
// viewer and its other dependants of every change (change code 1), and can hold those notices back while
// a tool rebuilds it. Its kind value tells tools which selections they work on.
#pragma once

#include "core/CmRef.h"
#include "core/containers/CmContainer.h"
#include "edit/selection/GIdentityList.h"

class GViewer;

class GSelection : public CmContainer
{
    CM_CLASS(GSelection, CmContainer)
public:
    enum Flags : uint32 { kSignalling = 0x1 };

    explicit GSelection(GViewer* owner = nullptr);
    // The same owner and flags, no objects.
    GSelection(const GSelection& other);
    ~GSelection() {}

    // Every notice of the selection reaches the owner as update(selection, 1).
    void changed() override;
    // Removal by index is not offered.
    bool removeAt(int32) override { return false; }

    //--- Slots after those of CmContainer.
    // A new iterator over the selected objects for the caller to delete.
    virtual CmIterator* getIterator() const { return newIterator(); }
    // The kind bits that tools compare with the kind they work on.
    virtual int32 isMultiple() const = 0;
    // Switching on sends one notice at once; switching to the state it has does nothing.
    virtual void setSignalling(bool on);
    // Called by a viewer just before it empties the selection for a new tool.
    virtual void reservedHookA() {}
    virtual void reservedHookB() {}

    GViewer* getOwner() const { return owner; }
    void setOwner(GViewer* viewer) { owner = viewer; }
    bool isSignalling() const { return (flags & kSignalling) != 0; }

protected:
    // A deferred notice (code 1) while signalling is on.
    void noteChange();

    GViewer* owner;
    uint32 flags;
};

// Holds a selection's notices back for a scope, then puts its signalling back as it was: switched on only
// when it was on (which sends the one notice of the batch), so an owner that holds them back itself keeps
// them held. The selection is held for the scope.
class GSelectionQuiet
{
public:
    explicit GSelectionQuiet(GSelection* selection);
    ~GSelectionQuiet() { end(); }
    // Puts the signalling back now; the scope's end then does nothing.
    void end();

private:
    GSelectionQuiet(const GSelectionQuiet&) = delete;
    GSelectionQuiet& operator=(const GSelectionQuiet&) = delete;

    CmRef<GSelection> selection;
    bool wasSignalling;
};

// The selection every viewer makes for itself: the objects in the order they were added, each at most once
// (by identity).
class GSelectionList : public GSelection
{
    CM_CLASS(GSelectionList, GSelection)
public:
    explicit GSelectionList(GViewer* owner = nullptr);
    // The same owner and flags and the same objects.
    GSelectionList(const GSelectionList& other);
    ~GSelectionList();

    // False, and nothing changes, for an object already selected.
    bool add(CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override;
    bool remove(const CmObject* object) override;
    void removeAll() override;
    // That very object, never an equal one.
    bool contains(const CmObject* object) const override;
    CmIterator* newIterator() const override;
    int32 isMultiple() const override { return 1; }

private:
    GIdentityList list;
};
