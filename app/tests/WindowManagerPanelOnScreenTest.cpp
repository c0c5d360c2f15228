// The organizer panel drawn on the screen: the active workspace's number on light blue and a locked
// workspace's box crossed in blue.
#include "app/tests/WindowLayoutTestSupport.h"
#include "app/windows/UWindowLayoutListDef.h"
#include "app/windows/UWindowManager.h"
#include "app/windows/UWindowManagerPanel.h"
#include "core/CmRef.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Keeps the high byte of each channel, so a red of 0xFF00 becomes 0xFF and lands in bits 16 to 23.
// Pixels from the screen go through uctest::rgbOf to be comparable with this.
uint32 rgbOfNamed(UColor::Named index)
{
    UColor c(index);
    return (uint32(c.getRed() >> 8) << 16) | (uint32(c.getGreen() >> 8) << 8) | uint32(c.getBlue() >> 8);
}

// The screen's pixel at a point of the list's rows.
uint32 listPixel(UMatrixView* list, UPoint at)
{
    // The point is passed by value, so the conversion changes this copy alone. GetPixel needs
    // screen coordinates here because the device context is that of the whole screen.
    list->getMatrixClient()->localToScreen(at);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, at.h, at.v);
    ReleaseDC(nullptr, screen);
    return uctest::rgbOf(c);
}

class OnScreenOrganizer : public layouttest::WindowLayouts
{
};

} // namespace

TEST_F(OnScreenOrganizer, TheActiveWorkspaceIsMarkedAndALockedOneCrossed)
{
    UIWizard skin;
    ASSERT_TRUE(skin.loadDescriptionText(UWindowManagerPanel::getBuiltInTemplateText()));
    UIWizard* previous = UIWizard::setCurrent(&skin);
    UWindowManager* manager = UWindowManager::getInstance();
    // These calls leave row 0 active and unlocked and row 1 inactive and locked, so each mark has
    // a row without it to compare with.
    manager->setWorkspaces(nullptr);
    manager->newWorkspace(false);
    manager->activateWorkspace(0);
    manager->toggleWorkspaceLock(1);

    manager->openPanel();
    auto panel = static_cast<UWindowManagerPanel*>(
        controller()->getDesktop()->findWindowForModel("UWindowManagerPanel", nullptr));
    ASSERT_NE(nullptr, panel);
    // The messages from opening the panel are handled first. The second round after redraw lets
    // the painting reach the screen before a pixel is read.
    uctest::pumpMessages();
    panel->redraw(false);
    uctest::pumpMessages();

    UMatrixView* list = panel->getWorkspaceList();
    ASSERT_NE(nullptr, list);
    // getCellRect wants a column's visible position, so the column constant is converted before it
    // is used.
    auto cell = [list](int32 column, int32 row) {
        URect r;
        list->getCellRect(list->getColumnList()->getVisiblePosition(column), row, r);
        return r;
    };
    const URect number = cell(UWindowLayoutListDef::kNumberColumn, 0);
    // Two units in from the left edge at half height picks up the colour behind the number.
    const uint32 activeMark = listPixel(list, UPoint(number.left + 2, (number.top + number.bottom) / 2));
    const URect otherNumber = cell(UWindowLayoutListDef::kNumberColumn, 1);
    const uint32 otherMark = listPixel(list, UPoint(otherNumber.left + 2, (otherNumber.top + otherNumber.bottom) / 2));
    // The box is a square at the left of the inset cell, its width set from its height. With left
    // 10, top 0 and bottom 12 the right edge becomes 22 and the centre (16, 6), the point where
    // the strokes of a cross meet.
    auto boxCentre = [](const URect& lockCell) {
        URect box(lockCell);
        box.inset(UWindowLayoutListDef::kLockInset);
        box.right = box.left + box.getHeight();
        return UPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    };
    const uint32 lockedCross = listPixel(list, boxCentre(cell(UWindowLayoutListDef::kLockedColumn, 1)));
    const uint32 unlockedBox = listPixel(list, boxCentre(cell(UWindowLayoutListDef::kLockedColumn, 0)));
    // All four pixels are taken by now; they can only be read while the panel is showing.
    panel->close();
    UIWizard::setCurrent(previous);

    EXPECT_EQ(rgbOfNamed(UColor::kLightBlue), activeMark);
    EXPECT_NE(rgbOfNamed(UColor::kLightBlue), otherMark);
    EXPECT_EQ(rgbOfNamed(UColor::kBlue), lockedCross);
    EXPECT_NE(rgbOfNamed(UColor::kBlue), unlockedBox);
}
