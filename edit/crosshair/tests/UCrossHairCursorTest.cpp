#include "app/commands/GAction.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "edit/crosshair/GCrossHairCursorPreference.h"
#include "edit/crosshair/UCrossHairCursor.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/menus/UColorCell.h"
#include "ui/controls/menus/UColorSelector.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

const uint32 kBackground = 0x808080;
const uint32 kMask = 0x00FF00;
const uint32 kLine = 0xFF0000;

// A cursor over a view that draws into a canvas; the settings go back to their first values afterwards.
class CrossHairCanvas : public ::testing::Test
{
protected:
    CrossHairCanvas() : canvas(64, 64), window(CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 64, 64), 0)))
    {
        window->setDrawDevice(canvas.device.get());
        view = new UView(URect(0, 0, 64, 64));
        window->addView(view);
        canvas.clear(kBackground);
        UCrossHairCursor::resetSettings();
        UCrossHairCursor::setMaskColor(kMask);
        UCrossHairCursor::setLineColor(kLine);
        UCrossHairCursor::setLineStyle(0);
    }
    ~CrossHairCanvas()
    {
        UCrossHairCursor::resetSettings();
        window->setDrawDevice(nullptr);
    }

    CmRef<UCrossHairCursor> makeCursor(int32 style)
    {
        auto cursor = CmRef<UCrossHairCursor>::adopt(new UCrossHairCursor(view, style));
        cursor->applyPreferences();
        return cursor;
    }

    drawtest::Canvas canvas;
    CmRef<UWindow> window;
    UView* view;
};

// The toggle command as the command system asks it.
int32 askToggle(GCrossHairCursorPreference& item, const char* message, const char* name)
{
    auto action = CmRef<GAction>::adopt(new GAction("Preferences", name));
    FMessage ask(message);
    ask.setObject("Action", action.get(), false);
    return item.handleMessage(ask);
}

BOOL WINAPI chooseGreen(CHOOSECOLORA* info)
{
    info->rgbResult = RGB(0, 0xC0, 0);
    return TRUE;
}

} // namespace

TEST_F(CrossHairCanvas, TheLinesLieInTheMiddleOfMaskBandsAcrossTheVisibleArea)
{
    auto cursor = makeCursor(0);
    EXPECT_EQ(2, cursor->getMaskWidth());
    cursor->moveTo(UPoint(20, 30));
    cursor->show();
    URect areas[2];
    cursor->getAreas(areas);
    EXPECT_EQ(URect(18, 0, 24, 64), areas[0]);
    EXPECT_EQ(URect(0, 28, 64, 34), areas[1]);
    EXPECT_TRUE(cursor->areasIntersect(URect(60, 30, 62, 31)));
    EXPECT_FALSE(cursor->areasIntersect(URect(40, 0, 50, 10)));

    cursor->draw(nullptr);
    // The mask is 2 w - 1 = 3 pixels wide with the line in its middle.
    EXPECT_EQ(kBackground, canvas.pixel(18, 5));
    EXPECT_EQ(kMask, canvas.pixel(19, 5));
    EXPECT_EQ(kLine, canvas.pixel(20, 5));
    EXPECT_EQ(kMask, canvas.pixel(21, 5));
    EXPECT_EQ(kBackground, canvas.pixel(22, 5));
    EXPECT_EQ(kBackground, canvas.pixel(45, 28));
    EXPECT_EQ(kMask, canvas.pixel(45, 29));
    EXPECT_EQ(kLine, canvas.pixel(45, 30));
    EXPECT_EQ(kMask, canvas.pixel(45, 31));
    EXPECT_EQ(kBackground, canvas.pixel(45, 32));

    // An update rectangle away from both strips draws nothing; a hidden cursor draws nothing.
    canvas.clear(kBackground);
    URect away(40, 0, 50, 10);
    cursor->draw(&away);
    EXPECT_EQ(kBackground, canvas.pixel(20, 5));
    cursor->hide();
    EXPECT_FALSE(cursor->isShown());
    cursor->draw(nullptr);
    EXPECT_EQ(kBackground, canvas.pixel(20, 5));
}

TEST_F(CrossHairCanvas, AVerticalOnlyCursorNeverTouchesTheHorizontalBandAndDottedLinesHaveGaps)
{
    UCrossHairCursor::setLineStyle(1);
    auto cursor = makeCursor(UCrossHairCursor::kVerticalOnly);
    cursor->moveTo(UPoint(20, 30));
    cursor->show();
    URect areas[2];
    cursor->getAreas(areas);
    EXPECT_TRUE(areas[1].isEmpty());
    cursor->draw(nullptr);
    EXPECT_EQ(kBackground, canvas.pixel(45, 30));
    EXPECT_EQ(kBackground, canvas.pixel(45, 29));
    bool line = false, gap = false;
    for (int32 y = 0; y < 64; ++y) {
        line = line || canvas.pixel(20, y) == kLine;
        gap = gap || canvas.pixel(20, y) == kMask;
    }
    EXPECT_TRUE(line);
    EXPECT_TRUE(gap);
}

TEST_F(CrossHairCanvas, MovingKeepsTheShownStateAndIgnoresTheSamePoint)
{
    auto cursor = makeCursor(0);
    cursor->moveTo(UPoint(20, 30));
    EXPECT_FALSE(cursor->isShown());
    cursor->show();
    cursor->show();
    cursor->moveTo(UPoint(40, 30));
    EXPECT_TRUE(cursor->isShown());
    EXPECT_EQ(UPoint(40, 30), cursor->getPosition());
    EXPECT_EQ(0, cursor->getKeepLines());
    cursor->moveTo(UPoint(40, 30));
    EXPECT_EQ(UPoint(40, 30), cursor->getPosition());

    // The companion view shows a cursor of its own while the mouse is over it.
    UCrossHairView* plain = new UCrossHairView(URect(0, 0, 64, 64));
    window->addView(plain);
    plain->onMouseEnter(UPoint(10, 12));
    ASSERT_NE(nullptr, plain->getHost().getCursor());
    EXPECT_TRUE(plain->getHost().getCursor()->isShown());
    EXPECT_EQ(UPoint(10, 12), plain->getHost().getCursor()->getPosition());
    plain->onMouseMove(UPoint(11, 12));
    EXPECT_EQ(UPoint(11, 12), plain->getHost().getCursor()->getPosition());
    plain->onMouseLeave(UPoint(80, 80));
    EXPECT_FALSE(plain->getHost().getCursor()->isShown());
}

TEST(UMaskWidthValue, ShowsTheDrawnWidthAndReadsItBack)
{
    UMaskWidthValue value;
    struct Case
    {
        const char* typed;
        int32 value;
        const char* shown;
    };
    const Case cases[] = {{"4", 2, "3"}, {"1", 1, "1"}, {"5", 3, "5"}, {"9", 3, "5"}, {"0", 1, "1"}, {"3", 2, "3"}};
    for (const Case& c : cases) {
        value.setString(c.typed);
        EXPECT_EQ(c.value, value.getValue()) << c.typed;
        CmCString shown;
        value.toString(shown);
        EXPECT_STREQ(c.shown, shown.text());
    }
}

TEST(GCrossHairCursorPreference, ThePageValuesCarryTheSettingsBothWays)
{
    UCrossHairCursor::resetSettings();
    auto item = CmRef<GCrossHairCursorPreference>::adopt(new GCrossHairCursorPreference());
    CmCString path;
    EXPECT_TRUE(item->getPagePath(path));
    EXPECT_STREQ("Cross Hair Cursor", path.text());
    EXPECT_EQ(nullptr, item->getObjectByName("other"));
    UValue* enabled = cmCast<UValue>(item->getObjectByName("enabled"));
    UMaskWidthValue* width = cmCast<UMaskWidthValue>(item->getObjectByName("maskWidth"));
    UColorValue* mask = cmCast<UColorValue>(item->getObjectByName("maskColor"));
    UColorValue* line = cmCast<UColorValue>(item->getObjectByName("lineColor"));
    UIntValue* style = cmCast<UIntValue>(item->getObjectByName("lineStyle"));
    ASSERT_TRUE(enabled && width && mask && line && style);
    EXPECT_EQ(width, item->getObjectByName("maskWidth"));
    EXPECT_EQ(item.get(), static_cast<CmObject*>(width->getTarget()));

    // Before any settings are read the mask is white; the page's defaults differ.
    item->showSettings();
    UColor color;
    ASSERT_TRUE(mask->getColor(color));
    EXPECT_EQ(0xFFFFFFu, color.getRGB());
    EXPECT_EQ(1, style->getValue());
    item->updateValues();
    mask->getColor(color);
    EXPECT_EQ(0xAAFFAAu, color.getRGB());
    EXPECT_EQ(1, style->getValue());
    EXPECT_EQ(2, width->getValue());
    enabled->setValue(1);
    item->applyValues();
    EXPECT_TRUE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(0xAAFFAAu, UCrossHairCursor::getMaskColor());
    EXPECT_EQ(1, UCrossHairCursor::getLineStyle());

    // The attributes, and stored numbers that are out of range.
    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    item->storeAttributes(*attributes);
    EXPECT_EQ(0xAAFFAA, attributes->getInt64Value("UserMaskColor"));
    EXPECT_EQ(1, attributes->getInt64Value("Enabled"));
    attributes->setInt("MaskWidth", 40);
    attributes->setInt("UserLineColor", 0x1234567);
    attributes->setInt("Enabled", 0);
    item->restoreAttributes(*attributes);
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(2, UCrossHairCursor::getMaskWidthSetting());
    EXPECT_EQ(0u, UCrossHairCursor::getLineColor());
    EXPECT_EQ(0, enabled->getValue());

    // The settings store group.
    FDefaultPool::instance()->removeDefaults(GCrossHairCursorPreference::kSettingsGroup, 0);
    UCrossHairCursor::setMaskWidthSetting(3);
    EXPECT_TRUE(item->saveSettings());
    FDefaults* group = FDefaultPool::instance()->getDefaults(GCrossHairCursorPreference::kSettingsGroup, 0, false);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(3, group->getIntValue("Mask Width"));
    EXPECT_EQ(0xAAFFAA, group->getIntValue("Mask Color"));
    // A width beyond the page's is kept within it; any number but 0 shows the cursor; a colour beyond 24
    // bits is refused.
    group->setInt("Mask Width", 7);
    group->setInt("Show Cursor", 2);
    group->setInt("Line Color", 0x1000000);
    UCrossHairCursor::resetSettings();
    item->loadSettings();
    EXPECT_TRUE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(3, UCrossHairCursor::getMaskWidthSetting());
    EXPECT_EQ(0u, UCrossHairCursor::getLineColor());
    EXPECT_EQ(nullptr, group->getValues().find("Line Color"));
    group->setInt("Mask Width", -4);
    item->loadSettings();
    EXPECT_EQ(1, UCrossHairCursor::getMaskWidthSetting());
    EXPECT_EQ(0xAAFFAAu, UCrossHairCursor::getMaskColor());
    EXPECT_EQ(1, enabled->getValue());
    FDefaultPool::instance()->removeDefaults(GCrossHairCursorPreference::kSettingsGroup, 0);
    UCrossHairCursor::resetSettings();
}

TEST(GCrossHairCursorPreference, TheToggleCommandSwitchesTheCursorAndColourCellsChooseColours)
{
    UCrossHairCursor::resetSettings();
    auto item = CmRef<GCrossHairCursorPreference>::adopt(new GCrossHairCursorPreference());
    UValue* enabled = cmCast<UValue>(item->getObjectByName("enabled"));
    EXPECT_EQ(1, askToggle(*item, "CanInterpret", GCrossHairCursorPreference::kCommandName));
    EXPECT_FALSE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(1, askToggle(*item, "Interpret", GCrossHairCursorPreference::kCommandName));
    EXPECT_TRUE(UCrossHairCursor::isEnabled());
    EXPECT_EQ(1, enabled->getValue());
    EXPECT_EQ(1, askToggle(*item, "CanInterpret", GCrossHairCursorPreference::kCommandName));
    EXPECT_EQ(0, askToggle(*item, "Interpret", "Something Else"));
    EXPECT_TRUE(UCrossHairCursor::isEnabled());

    UColorSelector::ChooseColorFunction previous = UColorSelector::setChooseColorFunction(&chooseGreen);
    UColorValue* mask = cmCast<UColorValue>(item->getObjectByName("maskColor"));
    auto cell = CmRef<UColorCell>::adopt(new UColorCell(URect(0, 0, 20, 20), mask, 0, 0));
    FMessage selected("ColorCell Selected");
    selected.setObject("ColorCell", cell.get(), false);
    EXPECT_EQ(1, item->handleMessage(selected));
    UColor color;
    ASSERT_TRUE(mask->getColor(color));
    EXPECT_EQ(0x00C000u, color.getRGB());
    FMessage empty("ColorCell Selected");
    EXPECT_EQ(1, item->handleMessage(empty));
    UColorSelector::setChooseColorFunction(previous);
    UCrossHairCursor::resetSettings();
}
