// A group of an extended custom view: a row or column (the group's style "vertical") of the views of the
// group's shown items and of its child groups' views, all of the common cross size. Sizable items give
// and take space when items appear or disappear; otherwise the group, and with it the window, grows and
// shrinks. With the settings' "separators" the user drags the border between two neighbours. The
// topmost group gives the window size limits from what the items need and can use.
//
// Size limits travel as a rectangle: left and top the minimum width and height, right and bottom the
// maximum width and height; all 0 means none, 0x7FFFFFFF unbounded.
#pragma once

#include "core/containers/CmLinkedList.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/URowColumn.h"

#include <set>
#include <unordered_map>

class FMessage;
class UCustomSettingsGroup;
class UExtCustomSettingsItem;
class UITemplateElement;

class UCustomGroupView : public URowColumn
{
    CM_CLASS_UNREGISTERED(UCustomGroupView, URowColumn)
public:
    enum : int32 { kUnbounded = 0x7FFFFFFF };
    static const char* const kUpdateSizeLimits; // "updateSizeLimits"

    // Holds a reference to the group and becomes its view.
    UCustomGroupView(UCustomSettingsGroup* group, bool separators);
    UCustomGroupView(const UCustomGroupView&) = delete;
    // Cancels the messages posted to it; the group forgets the view and is released.
    ~UCustomGroupView();

    // "updateSizeLimits": updateSizeLimits, 1; else 0.
    int32 handleMessage(FMessage& message) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;
    // A press on a separator drags it while a button is held.
    bool onMouseDown(const UPoint& where) override;
    // A child group view asking for a frame: the group takes the common cross size and the summed length
    // and asks its own parent, up to the custom view and the window.
    bool resizeChild(UView* child, const URect& frame, bool redraw) override;

    // While the groups are built: the item joins the group's list and its view (when it has one) the
    // group's children.
    void addItemView(UExtCustomSettingsItem* item);
    // The item joins the group at the index (appended out of range); its view, when it has one, takes
    // room from the first sizable item that can give it all, else the group grows.
    void insertItem(UExtCustomSettingsItem* item, int32 index);
    // The item leaves the group; the room of its view goes to the first sizable item, else the group
    // shrinks.
    void removeItem(UExtCustomSettingsItem* item);
    // The topmost group's limits (plus its offset in the window and the window's margin around it) become
    // the window's size limits; a window that can no longer be maximized is restored at its minimum size.
    void updateSizeLimits();
    // The limits of the children in order (children without limits are skipped); all 0 without children.
    void computeSizeLimits(URect& out);
    // A child group view's own limits; an item view's from its template (sizable items only), else its size.
    void itemSizeLimits(UView* child, URect& out);
    // The two neighbours whose border lies within 5 pixels of the point; sets the size cursor (true) or the
    // default one (false).
    bool findSeparator(const UPoint& where, UView** first = nullptr, UView** second = nullptr);

    // Adds the offsets field by field; a sum of 0x7FFFFFFF or more stays 0x7FFFFFFF.
    static void addLimitsClamped(URect& limits, int32 dLeft, int32 dTop, int32 dRight, int32 dBottom);
    // Grows the view and its ancestors up to the custom view, then the window, by the amounts.
    static void growViewChain(UView* view, int32 dw, int32 dh);
    // The frame kept within the limits by moving its right and bottom edges; all-zero limits leave it.
    static void constrainFrame(URect& frame, const URect& limits);

    UCustomSettingsGroup* getGroup() const { return group; }
    const CmLinkedList& getItems() const { return items; }
    bool isVertical() const;
    bool hasSeparators() const { return separators; }

private:
    int32 along(const URect& r) const { return isVertical() ? r.getHeight() : r.getWidth(); }
    int32 across(const URect& r) const { return isVertical() ? r.getWidth() : r.getHeight(); }
    // The child's frame with its length along the axis set.
    URect withLength(const URect& r, int32 length) const;
    // The frame a view needs for its content: a group view's children's lengths added along its axis and
    // the largest across; any other view's frame.
    static URect naturalFrame(UView* view);
    // The item of this group whose view the child is, or null. An item's view is set before it joins;
    // one found under a view it no longer has, or a view two items joined with, has the list walked.
    UExtCustomSettingsItem* itemOfView(UView* child) const;
    // Files the item under the view it joins with.
    void fileByView(UExtCustomSettingsItem* item);
    // The template that shows the item: its own, else its alternative; null for neither.
    static UITemplateElement* templateOf(UExtCustomSettingsItem* item);
    // The smallest size the item's template allows.
    static URect& templateMinimum(UITemplateElement* element, URect& out);
    // The first sizable child that can take the change along the axis; the change, else 0.
    int32 adjustSizable(int32 delta);
    // The group's length along the axis changes by delta (through the parent's resizeChild, else its frame).
    void growGroup(int32 delta);
    // How far a separator drag step moves the shared edge: the distance, limited so that the first view
    // (growing by it) and the second (shrinking by it) keep their lengths within their limits; a view
    // already outside its limits is not moved further out, nor forced back in.
    static int32 separatorStep(int32 distance, int32 firstLength, int32 secondLength, const URect& firstLimits,
                               const URect& secondLimits, bool column);
    // constrainFrame across the axis only (the frame's width in a column, its height in a row).
    static void constrainAcross(URect& frame, const URect& limits, bool column);

    UCustomSettingsGroup* group; // one reference
    CmLinkedList items;          // references to the items of the group, in their order
    std::set<const CmObject*> members; // the items of the list, so that adding one does not walk it
    std::unordered_map<const UView*, UExtCustomSettingsItem*> byView; // the items by the view they joined with
    bool viewsShared = false; // two items joined with one view: the first in the list is the one
    bool separators;
};
