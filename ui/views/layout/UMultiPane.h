// A view that holds any number of panes and shows one of them, the active pane, as its only child, with a
// row of tabs titled by the panes to switch between them; a linked value can follow and drive the choice.
#pragma once

#include "ui/views/layout/UPaneSet.h"
#include "ui/views/layout/UTabRow.h"
#include "ui/views/layout/UView.h"

class UValue;

class UMultiPane : public UView
{
    CM_CLASS_UNREGISTERED(UMultiPane, UView)
public:
    enum Style : int32 {
        kTabsTop = 1,       // the tab row at the top, the content below it
        kTabsBottom = 2,    // the content ends above the tab row at the bottom
        kHideTabs = 4,
        kHideFrame = 8,     // no frame around the content; the tab row spans the whole width
        kSkipResize = 16,   // sizeToFit is the plain view's
        kRespectValue = 32  // the value chooses the pane on attaching; the first pane added is not shown
    };
    enum Flag : uint16 { kFlagSkipResize = 1, kFlagHideTabs = 2, kFlagHideFrame = 4, kFlagRespectValue = 8 };

    UMultiPane();
    UMultiPane(const URect& frame, int32 style);
    // Shares the panes and the value of the other view, each with a reference of its own.
    UMultiPane(const UMultiPane& other);
    ~UMultiPane();

    // Shows the pane at the index as the only child (none for an index without pane), tells it
    // "SetActivePane", and tells a linked value.
    virtual void setActivePane(int32 index);
    int32 getActiveIndex() const { return activeIndex; }
    int32 getPaneCount() const { return panes.getCount(); }
    UView* getPane(int32 index) const { return panes.getPane(index); }
    void setTabWidth(int32 width) { fixedTabWidth = width; }
    int32 getTabWidth() const { return tabWidth; }
    const URect& getTabBar() const { return tabBar; }
    // In frame coordinates, without the overlap.
    URect& getTabRect(int32 index, URect& out) const;
    void setValueObject(UValue* value);
    UValue* getValueObject() const { return panes.getValue(); }
    uint16 getPaneFlags() const { return paneFlags; }
    // The tab width and the tab bar; only while attached and with tabs.
    void layoutTabs();

    void update(CmObject* subject, int32 changeCode) override;
    // The frame around the content and the tabs, in frame coordinates.
    bool drawBackground(const URect& updateRect) override;
    const UBrush& getBackgroundBrush() const override;
    // Ctrl+Tab shows the next pane, Ctrl+Shift+Tab the previous one; with no pane nothing happens.
    bool onKeyDown(UKeyCode key) override;
    // Adds a pane (the list takes over the caller's reference); true.
    bool addView(UView* pane) override;
    // Takes the pane out of the list (the caller gets the reference back); false.
    bool removeView(UView* pane) override;
    bool sizeChanged(const URect& oldSize) override;
    // Every pane, shown or not.
    const CmArray* viewsFollowingSize() const override;
    void sizeToFit(int32 extraWidth, int32 extraHeight) override;
    void syncSize() override;
    // A click on a tab shows its pane (frame coordinates); nothing while the value is disabled.
    bool onMouseDownInFrame(const UPoint& where) override;
    bool attached(UView* parent = nullptr) override;

private:
    // The tab width and bar; after a pane added at the end only that pane's title is measured.
    void placeTabs(bool appended);
    int32 metric(int32 index) const;
    void invalidateInParent();

    UPaneSet panes; // the shown pane's reference is the child list's
    int32 style;
    uint16 paneFlags;
    int32 tabWidth;
    int32 fixedTabWidth;
    URect tabBar;
    int32 activeIndex;
    UTabTitles titles; // what the last layout measured; a pane added at the end is measured alone
};
