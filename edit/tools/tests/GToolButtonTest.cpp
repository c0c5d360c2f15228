/*
 * Checks what a tool's button shows and how presses turn into tool switches or option choices. The
 * fixture supplies a draw tool with two options, only the first of which has an icon, and a
 * scripted responder answers the option menu so that no test waits for a user. The last test works
 * one level higher: a popup posts a message, the messenger delivers it, and the controller moves
 * its tool index and the unit's current tool together.
 */
#include "app/menus/UNativeMenu.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "edit/controllers/GEditController.h"
#include "edit/controllers/GEditUnitController.h"
#include "edit/tools/GEditTools.h"
#include "edit/tools/GSelectTool.h"
#include "edit/tools/GTool.h"
#include "edit/tools/GToolButton.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Answers the option menu with the entry at an index (-1: none) and notes the entries and their checks.
class ChooseEntry
{
public:
    explicit ChooseEntry(int32 index) : index(index)
    {
        // The responder captures this object, so it must not stay installed beyond its lifetime;
        // the one it replaces is kept for the destructor to put back.
        previous = UNativeMenu::setTrackResponder([this](HMENU handle, const UPoint&) {
            ++opened;
            titles.clear();
            checked.clear();
            // Zero stands for no choice. An index of -1 matches no position, so the menu then ends
            // without a command.
            int32 chosen = 0;
            for (int i = 0; i < GetMenuItemCount(handle); ++i) {
                char buffer[128] = {};
                MENUITEMINFOA info = {};
                // Windows reads the structure's size first and rejects the call if it is not set.
                info.cbSize = sizeof(info);
                info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING;
                info.dwTypeData = buffer;
                // One byte less than the buffer, so the zero-filled last byte still ends the text.
                info.cch = sizeof(buffer) - 1;
                // TRUE makes the second argument a position instead of a command ID.
                GetMenuItemInfoA(handle, UINT(i), TRUE, &info);
                std::string title;
                // Drops the ampersands that mark access keys, so "&Fine" compares equal to "Fine".
                for (const char* c = buffer; *c; ++c)
                    if (*c != '&')
                        title += *c;
                titles.push_back(title);
                checked.push_back((info.fState & MFS_CHECKED) != 0);
                if (i == this->index)
                    chosen = int32(info.wID);
            }
            return chosen;
        });
    }
    ~ChooseEntry() { UNativeMenu::setTrackResponder(previous); }

    int32 index;
    int opened = 0;
    std::vector<std::string> titles;
    std::vector<bool> checked;

private:
    UNativeMenu::TrackResponder previous;
};

// Notes the tools it hears of.
class ToolWatcher : public CmObject
{
    CM_CLASS_UNREGISTERED(ToolWatcher, CmObject)
public:
    void update(CmObject* subject, int32 code) override
    {
        // The watcher is also the target of the button's value, whose own changes arrive here too;
        // only those with a tool as subject count.
        if (subject && subject->isTypeOf("GTool"))
            heard.push_back(code);
    }
    std::vector<int32> heard;
};

class ToolButtons : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        own = CmRef<UBitmap>::adopt(new UBitmap(UPoint(8, 8)));
        fine = CmRef<UBitmap>::adopt(new UBitmap(UPoint(8, 8)));
        tool = CmRef<GDrawTool>::adopt(new GDrawTool());
        // The IDs 1 and 2 differ from the positions 0 and 1, so a mix-up of the two shows in the
        // tests.
        tool->addOption("Fine", 1, fine, nullptr);
        tool->addOption("Coarse", 2, nullptr, nullptr);
    }
    GToolButton* makeButton()
    {
        // The button takes over one reference and releases it when it goes; without this one the
        // fixture's own would be used up.
        tool->addRef();
        return new GToolButton(URect(0, 0, 30, 30), nullptr, tool, 0, 0);
    }

    CmRef<UBitmap> own, fine;
    CmRef<GDrawTool> tool;
};

} // namespace

TEST(GToolButton, AButtonIsCutFromAStateBitmapOfFourStates)
{
    // The height holds the four states: 101 / 4 gives 25, and the odd row is left over.
    auto bitmap = CmRef<UBitmap>::adopt(new UBitmap(UPoint(25, 101)));
    URect size;
    GToolButton::getButtonSize(bitmap, size);
    EXPECT_EQ(URect(0, 0, 25, 25), size);
    GToolButton::getButtonSize(nullptr, size);
    EXPECT_EQ(URect(0, 0, 30, 30), size);
}

TEST_F(ToolButtons, TheButtonShowsTheCurrentOptionsIconElseTheTools)
{
    auto button = CmRef<GToolButton>::adopt(makeButton());
    // One reference is the fixture's, the other the button's.
    EXPECT_EQ(2, tool->getRefCount());
    EXPECT_EQ(fine.get(), button->getIcon());
    EXPECT_STREQ("Draw", button->getTitle().text());
    // The second option has no icon: the tool's own (none without a skin).
    tool->selectOptionAt(1);
    EXPECT_EQ(tool->getIcon(), button->getIcon());
    tool->selectOptionAt(0);
    EXPECT_EQ(fine.get(), button->getIcon());
    button = nullptr;
    EXPECT_EQ(1, tool->getRefCount());
}

TEST_F(ToolButtons, APressOnTheSelectedToolsButtonOpensItsOptions)
{
    auto button = CmRef<GToolButton>::adopt(makeButton());
    auto watcher = CmRef<ToolWatcher>::adopt(new ToolWatcher());
    button->getValueObject()->setTarget(watcher, 0, false);
    {
        // Not selected yet: an ordinary switch press selects it.
        ChooseEntry choose(1);
        // The press only moves the value to its maximum, which is the selected state; the menu
        // stays shut.
        button->onMouseDown(UPoint(5, 5));
        EXPECT_EQ(0, choose.opened);
        EXPECT_EQ(button->getValueObject()->getMax(), button->getValueObject()->getValue());
    }
    // The press above may have left entries; from here on only option choices are to be counted.
    watcher->heard.clear();
    {
        // Choosing the current option changes nothing and reports nothing.
        ChooseEntry choose(0);
        EXPECT_TRUE(button->onMouseDown(UPoint(5, 5)));
        EXPECT_EQ(1, choose.opened);
        EXPECT_EQ(std::vector<std::string>({"Fine", "Coarse"}), choose.titles);
        EXPECT_EQ(std::vector<bool>({true, false}), choose.checked);
        // This is the option's ID, while the menu was answered with position 0.
        EXPECT_EQ(1, tool->getCurrentOption());
        EXPECT_TRUE(watcher->heard.empty());
    }
    {
        ChooseEntry choose(1);
        EXPECT_TRUE(button->onMouseDown(UPoint(5, 5)));
        EXPECT_EQ(2, tool->getCurrentOption());
        EXPECT_EQ(std::vector<int32>({1}), watcher->heard);
    }
    // The watcher is declared after the button and so loses its reference first; the value must
    // not still point to it then.
    button->getValueObject()->setTarget(nullptr, 0, false);
}

TEST_F(ToolButtons, TheToolBoxSelectsThroughItsControllerAndStaysEmptyWithoutASkin)
{
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    GEditUnitController* unit = new GEditUnitController();
    unit->addTool(new GSelectTool());
    unit->addTool(new GDrawTool());
    GDrawTool* second = new GDrawTool();
    unit->addTool(second);
    GLineTool* hidden = new GLineTool();
    // Adds the bit to the flags the tool already has.
    hidden->setFlags(hidden->getFlags() | GTool::kHidden);
    unit->addTool(hidden);
    controller->addUnitController(unit);
    CmLinkedList visible, all;
    EXPECT_TRUE(controller->collectTools(visible, false));
    controller->collectTools(all, true);
    // Four tools are added but the full list holds three, and two without the hidden one, so one
    // addition makes no entry of its own.
    EXPECT_EQ(2, visible.getCount());
    EXPECT_EQ(3, all.getCount());
    EXPECT_EQ(0, controller->getToolIndex()->getValue());
    // The maximum is the last position, 3 - 1, and counts the hidden tool.
    EXPECT_EQ(2, controller->getToolIndex()->getMax());
    EXPECT_EQ(all.at(0), unit->getCurrentTool());

    GToolPopup* popup = new GToolPopup(controller, false);
    EXPECT_EQ(0, popup->countChildren());
    // A switched button posts "Select Tool" with its position; a tool's change reaches the controller.
    auto button = CmRef<UValue>::adopt(new UValue());
    // The tag carries the tool's position, which the popup puts into its message.
    button->setTag(1);
    popup->update(button, 1);
    // The message is only posted so far, so the first tool is still current until the messenger
    // dispatches it.
    EXPECT_EQ(all.at(0), unit->getCurrentTool());
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(1, controller->getToolIndex()->getValue());
    EXPECT_EQ(all.at(1), unit->getCurrentTool());
    popup->release();

    FMessage select("Select Tool");
    select.setInt("Index", 2);
    // Hidden tools are left out of the visible list but can still be selected by position. The
    // answer 1 means that the message was handled.
    EXPECT_EQ(1, controller->handleMessage(select));
    EXPECT_EQ(hidden, unit->getCurrentTool());

    // An index outside the tool list selects nothing (a negative one no more than one past the end).
    for (int64 index : {int64(-1), int64(-5), int64(3)}) {
        FMessage outside("Select Tool");
        outside.setInt("Index", index);
        // The message counts as handled even when its index is refused; index and tool both stay
        // as they were.
        EXPECT_EQ(1, controller->handleMessage(outside));
        EXPECT_EQ(2, controller->getToolIndex()->getValue()) << index;
        EXPECT_EQ(hidden, unit->getCurrentTool()) << index;
    }
    controller->setToolIndex(0);
    EXPECT_EQ(all.at(0), unit->getCurrentTool());
}
