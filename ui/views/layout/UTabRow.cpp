/*
 * Measures, places, hit-tests and draws a row of equally wide tabs, one per pane. The width from
 * measureTabWidth has to be passed unchanged to the other functions, since each works out tab
 * positions from it alone. Drawing steps along from the first tab's rectangle, so it agrees with
 * findTab when that rectangle is the one getTabRect gives for index 0.
 */
#include "ui/views/layout/UTabRow.h"

#include "core/CmCString.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UTextLayout.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

#include <algorithm>
#include <cstring>

namespace {

// Fonts that measure alike.
bool utabSameFont(const UFont& a, const UFont& b)
{
    // The face names may be null: two nulls match, one null does not, and strcmp runs only on two
    // real strings. Colour is not compared.
    const char* faceA = a.getFaceName();
    const char* faceB = b.getFaceName();
    return a.getSize() == b.getSize() && a.getStyle() == b.getStyle() && a.getScale() == b.getScale() &&
           a.getFamilyWord() == b.getFamilyWord() && a.getLogFontRecord() == b.getLogFontRecord() &&
           (faceA == faceB || (faceA && faceB && std::strcmp(faceA, faceB) == 0));
}

} // namespace

int32 UTabRow::measureTabWidth(const CmArray& panes, int32 fixedWidth, int32 available, UScheme* scheme,
                               UTabTitles* titles)
{
    // A fixed width is returned as it is, without being cut to the available room and without
    // touching the stored titles.
    if (fixedWidth > 0)
        return fixedWidth;
    UFont font;
    if (scheme)
        font = scheme->getFont(UScheme::kFontTab);
    // The active tab is drawn bold, so every title is measured bold and the width need not change
    // when another tab is chosen.
    font.addStyle(UFont::kBold);
    int32 width = 0;
    int32 from = 0;
    // Only panes added after the last call are measured, which relies on the first measured titles
    // being unchanged. Fewer panes than before, or another font, starts again from the first.
    if (titles && titles->known && titles->measured <= panes.getCount() && utabSameFont(titles->font, font)) {
        width = titles->widest;
        from = titles->measured;
    }
    cmCountElementVisits(panes.getCount() - from);
    for (int32 i = from; i < panes.getCount(); ++i) {
        const UView* pane = static_cast<const UView*>(panes.at(i));
        width = std::max(width, UDrawPort::measureStringWidth(font, pane->getTitle().text()));
    }
    if (titles) {
        // The widest title is stored before padding and shrinking, so a later call can go on from
        // it with another available width.
        titles->widest = width;
        titles->measured = panes.getCount();
        titles->font = font;
        titles->known = true;
    }
    if (width != 0)
        width += 18;
    const int32 count = panes.getCount();
    // Four tabs of 100 in 300 pixels shrink to 75 each. The count test also guards the division,
    // whose remainder stays unused at the end of the row.
    if (count > 0 && count * width > available)
        width = available / count;
    return width;
}

URect& UTabRow::getTabRect(const URect& bar, int32 tabWidth, int32 index, URect& out)
{
    // With the bar at 10 and a width of 75, index 2 covers 160 to 235.
    const int32 left = bar.left + index * tabWidth;
    return out.set(left, bar.top, left + tabWidth, bar.bottom);
}

int32 UTabRow::findTab(const URect& bar, int32 tabWidth, int32 count, const UPoint& point)
{
    for (int32 i = 0; i < count; ++i) {
        URect tab;
        if (getTabRect(bar, tabWidth, i, tab).pointInside(point))
            return i;
    }
    // The point is outside all tabs, or there are none.
    return -1;
}

void UTabRow::drawTabs(UDrawPort& port, const CmArray& panes, int32 active, const URect& first, int32 tabWidth,
                       int32 activePart, int32 otherPart, UScheme* scheme)
{
    UFont font;
    if (scheme) {
        font = scheme->getFont(UScheme::kFontTab);
        font.setColor(scheme->getColor(UScheme::kColorLabelColor));
    }
    URect savedClip;
    port.getClipRect(savedClip);
    URect tab(first);
    for (int32 i = 0; i < panes.getCount(); ++i) {
        URect clip(tab);
        // Each clip is cut from the caller's saved one, not from the previous tab's, which would
        // leave nothing to draw in for the next tab.
        clip.bound(savedClip);
        port.setClipRect(clip);
        if (scheme)
            scheme->drawPart(port, tab, i == active ? activePart : otherPart);
        UFont tabFont(font);
        tabFont.setStyle(i == active ? UFont::kBold : 0);
        // The font is set before the title is measured, because the port is asked for the width
        // and bold text is wider.
        port.setFont(tabFont);
        CmCString title(static_cast<const UView*>(panes.at(i))->getTitle());
        if (port.getStringWidth(title.text()) <= tab.getWidth()) {
            port.drawStringInRect(title.text(), tab, 0, 0);
        } else {
            // Only a title too wide for its tab is shortened, to fit a slightly smaller rectangle.
            URect inside(tab);
            inside.inset(2, 0, 2, 0);
            shortenTextToWidth(&port, title, inside, 1);
            port.drawStringInRect(title.text(), inside, 1, 0);
        }
        tab.offset(tabWidth, 0);
    }
    port.setClipRect(savedClip);
}
