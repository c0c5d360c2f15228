// What the multi-pane and the tab view share: the width of their tabs, each tab's rectangle, the tab under a
// point and the drawing of a row of tabs titled by the panes.
#pragma once

#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"

class CmArray;
class UDrawPort;
class UScheme;

// The widest title a tabbed view measured, of its first panes in the bold tab font: panes added at the end
// are measured alone.
struct UTabTitles
{
    int32 widest = 0;
    int32 measured = 0; // the panes measured, from the first
    UFont font;
    bool known = false;
};

struct UTabRow
{
    // Scheme metrics and parts of tabbed views.
    enum : int32 { kTabHeight = 12, kTabOverlap = 14 };
    enum : int32 {
        kPartFrameTabsTop = 11, kPartFrameTabsBelow = 12, kPartTopTab = 13, kPartTopTabBack = 14,
        kPartBottomTab = 15, kPartBottomTabBack = 16
    };

    // The fixed width when above 0; else the widest pane title in the bold tab font plus 18 (0 stays 0),
    // cut to available / pane count when the tabs would be wider than available.
    // With titles, what was measured in the same font stands for the panes it counts: only those after them
    // are measured; titles then knows every pane.
    static int32 measureTabWidth(const CmArray& panes, int32 fixedWidth, int32 available, UScheme* scheme,
                                 UTabTitles* titles = nullptr);
    // The tab at the index: the bar's height, one tab width wide, the tabs side by side from the bar's left.
    static URect& getTabRect(const URect& bar, int32 tabWidth, int32 index, URect& out);
    // The first of the count tabs whose rectangle holds the point; -1 for none.
    static int32 findTab(const URect& bar, int32 tabWidth, int32 count, const UPoint& point);
    // One tab per pane from the first rectangle rightwards, clipped to each tab in turn: the scheme part for
    // the active tab or the others, the title bold on the active tab, centred when it fits, else shortened
    // in its middle and drawn left-aligned inside the tab less 2 pixels on each side.
    static void drawTabs(UDrawPort& port, const CmArray& panes, int32 active, const URect& first, int32 tabWidth,
                         int32 activePart, int32 otherPart, UScheme* scheme);
};
