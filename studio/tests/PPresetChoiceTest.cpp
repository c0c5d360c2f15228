// The device preset control: the current preset's name, the menu for a small bank and the browser for a
// large one, the menu's checked current preset and a chosen preset loaded into the node, where the browser
// opens on the screen, presses during a rename or on a disabled value, and the node making the control
// for its skin element.
#include "app/menus/UNativeMenu.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "studio/devices/PPresetChoiceValue.h"
#include "studio/presets/PPresetChoice.h"
#include "studio/tests/support/PresetBankTestSupport.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/text/UTextEditCell.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using presetbanktest::BankNode;
using presetbanktest::TestBank;

namespace {

std::vector<std::string> numbered(int32 count)
{
    std::vector<std::string> names;
    for (int32 i = 0; i < count; ++i)
        names.push_back("P" + std::to_string(i));
    return names;
}

// Answers every popup menu with the item at the position (none for -1) and notes what it showed.
class MenuChoice
{
public:
    explicit MenuChoice(int32 position) : position(position)
    {
        previous = UNativeMenu::setTrackResponder([this](HMENU handle, const UPoint& where) {
            ++shown;
            this->where = where;
            checked.clear();
            for (int32 i = 0; i < GetMenuItemCount(handle); ++i)
                if (GetMenuState(handle, UINT(i), MF_BYPOSITION) & MF_CHECKED)
                    checked.push_back(i);
            preselected = int32(GetMenuDefaultItem(handle, TRUE, 0));
            return this->position < 0 ? 0 : int32(GetMenuItemID(handle, this->position));
        });
    }
    ~MenuChoice() { UNativeMenu::setTrackResponder(previous); }

    int32 position;
    int32 shown = 0;
    UPoint where;
    std::vector<int32> checked;
    int32 preselected = -1;

private:
    UNativeMenu::TrackResponder previous;
};

class PresetChoiceTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        gesturetest::GestureFixture::SetUp();
        previousSkin = UIWizard::getInstance()->peekDescription();
        UIWizard::getInstance()->setDescription(nullptr);
        UController::setDoubleClickState(-1);
    }
    void TearDown() override
    {
        UIWizard::getInstance()->setDescription(previousSkin);
        previousSkin = nullptr;
        gesturetest::GestureFixture::TearDown();
    }
    PPresetChoice* makeChoice(PDeviceNode* node, int32 style = 0)
    {
        return place(new PPresetChoice(URect(10, 20, 170, 40), style, node));
    }
    std::string shownText(PPresetChoice* choice)
    {
        CmCString text;
        return choice->getDisplayText(text).text();
    }

    CmRef<UIDescription> previousSkin;
};

} // namespace

TEST_F(PresetChoiceTest, TheControlShowsTheCurrentPresetAndNothingWithoutPresets)
{
    auto top = CmRef<TestBank>::adopt(new TestBank("Top", {"Init", "Warm Pad", "Lead"}));
    top->current = 1;
    auto node = CmRef<BankNode>::adopt(new BankNode(top));
    PPresetChoice* choice = makeChoice(node);
    EXPECT_EQ(node->getPresetChoiceValue(), choice->getValueObject());
    EXPECT_EQ("Warm Pad", shownText(choice));
    node->getPresetChoiceValue()->setValue(2);
    EXPECT_EQ("Lead", shownText(choice));
    for (const char* name : {"PPresetChoice", "UValueBox", "UTextDisplay", "UControl"})
        EXPECT_TRUE(choice->isTypeOf(name)) << name;

    // A node without a bank: an empty text; nothing offered.
    auto bare = CmRef<BankNode>::adopt(new BankNode(nullptr));
    PPresetChoice* empty = makeChoice(bare);
    ASSERT_NE(nullptr, empty->getValueObject());
    EXPECT_TRUE(empty->getValueObject()->isTypeOf("UStringValue"));
    EXPECT_EQ("", shownText(empty));
    EXPECT_FALSE(empty->doPresetChoice());
    EXPECT_EQ(nullptr, empty->getInformer());
}

TEST_F(PresetChoiceTest, ASmallBankGetsTheMenuAndALargeOneTheBrowser)
{
    struct Case
    {
        int32 presets;
        bool subBank;
        int32 kind;
        bool menu;
    } cases[] = {{30, false, 0, true}, {31, false, 0, false}, {2, true, 0, false}, {2, false, 2, false},
                 {30, false, 1, true}, {0, true, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.presets) + (c.subBank ? " with a sub-bank" : "") + " kind " + std::to_string(c.kind));
        auto top = CmRef<TestBank>::adopt(new TestBank("Top", numbered(c.presets)));
        if (c.subBank)
            top->addBank("Sub", {"S"});
        auto node = CmRef<BankNode>::adopt(new BankNode(top));
        node->kind = c.kind;
        PPresetChoice* choice = makeChoice(node);
        MenuChoice person(-1); // chooses nothing
        const bool answer = choice->doPresetChoice();
        EXPECT_EQ(c.menu ? 1 : 0, person.shown);
        // A cancelled menu answers false; the browser (here without a skin template) answers true.
        EXPECT_EQ(!c.menu, answer);
        EXPECT_TRUE(top->loads.empty());
    }
}

TEST_F(PresetChoiceTest, TheMenuChecksTheCurrentPresetAndTheChosenOneIsLoaded)
{
    auto top = CmRef<TestBank>::adopt(new TestBank("Top", {"Init", "Warm Pad", "Lead", "Bass"}));
    top->current = 1;
    auto node = CmRef<BankNode>::adopt(new BankNode(top));
    PPresetChoice* choice = makeChoice(node);
    {
        MenuChoice person(2); // the third item
        EXPECT_TRUE(choice->doPresetChoice());
        EXPECT_EQ(1, person.shown);
        EXPECT_EQ((std::vector<int32>{1}), person.checked);
        EXPECT_EQ(1, person.preselected);
        // At the control's bottom-left corner.
        UPoint corner(choice->getSize().left, choice->getSize().bottom);
        choice->localToScreen(corner);
        EXPECT_EQ(corner.h, person.where.h);
        EXPECT_EQ(corner.v, person.where.v);
    }
    EXPECT_EQ(top->getGlobalIndex(2), node->getPresetChoiceValue()->getValue());
    ASSERT_FALSE(top->loads.empty());
    EXPECT_EQ(2, top->loads.back().local);
    EXPECT_EQ(node.get(), top->loads.back().node);
    EXPECT_EQ("Lead", shownText(choice));

    // No current preset among the items: nothing checked or preselected; nothing chosen answers false.
    auto second = CmRef<TestBank>::adopt(new TestBank("Second", {"A", "B"}));
    auto secondNode = CmRef<BankNode>::adopt(new BankNode(second));
    ASSERT_TRUE(static_cast<PPresetChoiceValue*>(secondNode->getPresetChoiceValue())->setBank(second, 7));
    PPresetChoice* secondChoice = makeChoice(secondNode);
    MenuChoice nobody(-1);
    EXPECT_FALSE(secondChoice->doPresetChoice());
    EXPECT_EQ(1, nobody.shown);
    EXPECT_TRUE(nobody.checked.empty());
    EXPECT_EQ(-1, nobody.preselected);
}

TEST_F(PresetChoiceTest, TheBrowserOpensBelowThePressOrAboveItWhenTheRoomBelowIsShort)
{
    const URect screen(0, 0, 1280, 1000);
    struct Case
    {
        int32 y;
        URect frame;
    } cases[] = {
        {750, URect(100, 232, 330, 732)},  // room 250: half the screen, its bottom 18 above the point
        {600, URect(100, 600, 330, 1000)}, // room 400: as high as the room, below
        {100, URect(100, 100, 330, 600)},  // room 900: at most half the screen
        {700, URect(100, 700, 330, 1000)}, // room 300: just enough
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(c.frame, PPresetChoice::browserFrame(UPoint(100, c.y), screen));
    }
    // A screen that does not start at 0.
    EXPECT_EQ(URect(10, 40, 240, 140), PPresetChoice::browserFrame(UPoint(10, 40), URect(0, 20, 800, 220)));
}

TEST_F(PresetChoiceTest, ADoubleClickRenamesAndPressesDuringTheRenameOrOnADisabledValueOfferNothing)
{
    auto top = CmRef<TestBank>::adopt(new TestBank("Top", {"Init", "Warm Pad"}));
    auto node = CmRef<BankNode>::adopt(new BankNode(top));
    PPresetChoice* choice = makeChoice(node, PPresetChoice::kRenameStyle);
    MenuChoice person(-1);
    // A double click with the rename style: the box takes the focus for its own text editing.
    UPoint screen(5, 5);
    choice->localToScreen(screen);
    UController::setMouseDown(screen, 1);
    UController::setDoubleClickState(2);
    EXPECT_TRUE(choice->onMouseDown(UPoint(5, 5)));
    UController::setDoubleClickState(-1);
    EXPECT_EQ(0, person.shown);
    EXPECT_EQ(choice, controller()->getFocusView());
    // What the person types into the box renames the current preset.
    choice->getCell().setText("Warmer");
    EXPECT_EQ("Warmer", top->names[0]);
    EXPECT_EQ("Warmer", shownText(choice));
    // While it renames, a press is not the control's.
    EXPECT_FALSE(choice->onMouseDown(UPoint(5, 5)));
    EXPECT_EQ(0, person.shown);
    // The rename ends when the focus moves on; then a plain click offers the menu.
    UView* elsewhere = place(new UView(URect(300, 300, 320, 320)));
    elsewhere->setFocusable(true);
    controller()->setFocusView(elsewhere);
    EXPECT_EQ(elsewhere, controller()->getFocusView());
    EXPECT_TRUE(click(choice, UPoint(5, 5)));
    EXPECT_EQ(1, person.shown);
    // A disabled preset value takes the press and does nothing.
    node->getPresetChoiceValue()->setEnabled(false);
    EXPECT_TRUE(click(choice, UPoint(5, 5)));
    EXPECT_EQ(1, person.shown);
    // Without the rename style a double click offers the menu too.
    node->getPresetChoiceValue()->setEnabled(true);
    PPresetChoice* plain = makeChoice(node);
    screen = UPoint(5, 5);
    plain->localToScreen(screen);
    UController::setMouseDown(screen, 1);
    UController::setDoubleClickState(2);
    EXPECT_TRUE(plain->onMouseDown(UPoint(5, 5)));
    UController::setDoubleClickState(-1);
    EXPECT_EQ(2, person.shown);
    EXPECT_NE(plain, controller()->getFocusView());
}

TEST_F(PresetChoiceTest, ANodeMakesTheControlForItsPresetsElement)
{
    ASSERT_TRUE(UIWizard::getInstance()->loadDescriptionText(
        "<skin><template name='Panel' size='0,0,200,60'>"
        "<control name='Presets' class='PresetChoice' size='4,4,160,20'/>"
        "<control name='Other' class='PresetChoice' size='4,30,160,20'/>"
        "</template></skin>"));
    auto top = CmRef<TestBank>::adopt(new TestBank("Top", {"Init", "Warm Pad"}));
    top->current = 1;
    auto node = CmRef<BankNode>::adopt(new BankNode(top));
    auto panel = CmRef<UView>::adopt(UIWizard::getInstance()->createView("Panel", node.get(), nullptr));
    ASSERT_TRUE(panel);
    std::vector<PPresetChoice*> made;
    for (int32 i = 0; i < panel->countChildren(); ++i)
        if (UView* v = panel->getChild(i))
            if (v->isTypeOf("PPresetChoice"))
                made.push_back(static_cast<PPresetChoice*>(v));
    ASSERT_EQ(1u, made.size()); // only the element named "Presets"
    EXPECT_EQ(node.get(), made[0]->getOwner());
    EXPECT_EQ(URect(4, 4, 164, 24), made[0]->getFrame());
    EXPECT_EQ("Warm Pad", shownText(made[0]));
}
