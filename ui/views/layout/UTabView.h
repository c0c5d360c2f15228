// A row of tabs at the top of the view that selects an index. The panes are kept only for their titles and
// never shown; the index lives in the view and in a linked value, which other views can follow.
#pragma once

#include "ui/views/layout/UPaneSet.h"
#include "ui/views/layout/UTabRow.h"
#include "ui/views/layout/UView.h"

class UValue;

class UTabView : public UView
{
    CM_CLASS_UNREGISTERED(UTabView, UView)
public:
    enum Style : int32 { kSkipResize = 16, kRespectValue = 32 };
    enum Flag : uint16 { kFlagSkipResize = 1, kFlagRespectValue = 8 };

    UTabView();
    UTabView(const URect& frame, int32 style);
    // Shares the panes and the value of the other view, each with a reference of its own.
    UTabView(const UTabView& other);
    ~UTabView();

    // Stores the index and tells a linked value; nothing else.
    virtual void setActivePane(int32 index);
    int32 getActiveIndex() const { return activeIndex; }
    int32 getPaneCount() const { return panes.getCount(); }
    void setTabWidth(int32 width) { fixedTabWidth = width; }
    int32 getTabWidth() const { return tabWidth; }
    URect& getTabRect(int32 index, URect& out) const;
    // With kRespectValue the view takes the value's index, otherwise the value takes the view's.
    void setValueObject(UValue* value);
    UValue* getValueObject() const { return panes.getValue(); }
    // Only while attached: the tab width for the size rectangle's width and the bar across the top.
    void layoutTabs();

    void update(CmObject* subject, int32 changeCode) override;
    void draw(const URect& updateRect) override;
    bool onMouseDown(const UPoint& where) override;
    // Keeps the pane for its title (the list takes over the caller's reference); true.
    bool addView(UView* pane) override;
    // Takes the pane out of the list (the caller gets the reference back); true.
    bool removeView(UView* pane) override;
    bool attached(UView* parent = nullptr) override;

private:
    // The tab width and bar; after a pane added at the end only that pane's title is measured.
    void placeTabs(bool appended);
    UPaneSet panes;
    int32 style;
    uint16 paneFlags;
    int32 tabWidth;
    int32 fixedTabWidth;
    URect tabBar;
    int32 activeIndex;
    UTabTitles titles; // what the last layout measured; a pane added at the end is measured alone
};
