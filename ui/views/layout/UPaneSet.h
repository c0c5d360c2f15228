// The panes of a tabbed view and the value that follows its active pane, each held with one reference of the
// set's own; the owning view is the value's dependant.
#pragma once

#include "core/containers/CmArray.h"
#include "core/CmTypes.h"

#include <functional>

class CmObject;
class UPoint;
class URect;
class UValue;
class UView;

class UPaneSet
{
public:
    explicit UPaneSet(CmObject* owner);
    // Shares the panes and the value of the other set, each with a reference of its own.
    UPaneSet(const UPaneSet& other, CmObject* owner);
    ~UPaneSet();
    UPaneSet(const UPaneSet&) = delete;
    UPaneSet& operator=(const UPaneSet&) = delete;

    CmArray& getList() { return panes; }
    const CmArray& getList() const { return panes; }
    int32 getCount() const { return panes.getCount(); }
    UView* getPane(int32 index) const;
    // Takes over the caller's reference and lets a linked value reach the new last index.
    void append(UView* pane);
    // Takes the pane out (the caller gets the reference back); true when it was in the set.
    bool remove(UView* pane);

    UValue* getValue() const { return value; }
    // Lets go of the old value and keeps the new one without holding it yet, its maximum raised to the last pane;
    // true when there is a new value. The owner sets it up, then calls holdValue.
    bool replaceValue(UValue* newValue);
    // Takes a reference on the value and makes the owner its dependant.
    void holdValue();

    // The gestures of the owner's tab row, the owner held until they are done (the value's target may release
    // it on the change); `pick` shows the tab at an index and redraws. A press picks the tab under the point
    // (false off every tab; true and nothing while the value is disabled); a step picks the next tab after
    // `active`, or the previous one backward, round the row (nothing without panes).
    bool pressTab(const URect& bar, int32 tabWidth, const UPoint& where, const std::function<void(int32)>& pick);
    void stepTab(int32 active, bool backward, const std::function<void(int32)>& pick);

    // Tells the shown pane, if any, "SetActivePane" with its index on attaching.
    static void tellAttached(UView* shown, int32 index);

private:
    void raiseMax();
    void dropValue();

    CmObject* owner;
    CmArray panes; // by index: the tab row reaches each pane in constant time
    UValue* value;
};
