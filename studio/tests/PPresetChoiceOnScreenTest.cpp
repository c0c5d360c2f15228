// A person picks a preset through the device's preset control on the screen, over the real preset folder:
// the control shows the current preset, a click opens the browser below it with the current preset
// selected, a filter typed into its field leaves the matching presets, a click on one recalls it into the
// instrument, a double click on the current one closes the browser, and the next browser keeps the filter.
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "edit/presets/FPresetPool.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "studio/presets/PHostPresets.h"
#include "studio/presets/PPresetChoice.h"
#include "studio/presets/PPresetChoiceInformer.h"
#include "studio/tests/support/NodeTestSupport.h"
#include "studio/tests/support/ScopedSettingsFolder.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs one on-screen session with a preset control against presets stored on disk. The fixture
// swaps in a small skin and creates a "Synth" folder; the test stores three presets there through
// a bank and builds the panel with a node that hands out that bank. Presses and the filter then
// act on the control and its browser, and the outcome is read back from the node's parameter and
// the tree rows. Skin, filter text and double-click state are shared between tests, so SetUp sets
// them and TearDown restores the skin and clears the filter.
const char* const kSkin =
    "<skin>"
    "<template name='PopupPresetBrowser' size='0,0,230,300'>"
    "<edit name='filter' size='2,2,226,20' attach='left top right'/>"
    "<view name='tree' size='2,24,226,274' attach='all'/>"
    "</template>"
    "<template name='SynthPanel' size='0,0,240,60'>"
    "<control name='Presets' class='PresetChoice' size='10,10,160,20'/>"
    "</template>"
    "</skin>";

// An instrument with two parameters that always offers its presets in the browser.
class SynthNode : public ParameterTestNode
{
    // Kind 2 makes the control open the browser even for a small bank; three presets of kind 0
    // would get a menu instead. The index passed to getPresetChoice is ignored because there is
    // just one choice. The bank is held as a plain pointer, so this member does not keep it alive.
    CM_CLASS_UNREGISTERED(SynthNode, ParameterTestNode)
public:
    explicit SynthNode(PPresetBank* bank) : ParameterTestNode("synth", 2), bank(bank) {}
    int32 countPresetChoices() override { return 1; }
    PPresetBank* getPresetChoice(int32) override { return bank; }
    int32 getPresetChoiceKind() override { return 2; }
    PPresetBank* bank;
};

class OnScreenPresetChoice : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        gesturetest::GestureFixture::SetUp();
        // Made before the preset folder is looked up and released last in TearDown, so the whole
        // test runs within its lifetime.
        settings.reset(new ScopedSettingsFolder("preset-choice"));
        ASSERT_FALSE(settings->path().empty());
        auto presets = CmRef<FPath>::adopt(FPresetPool::newUserFolder());
        ASSERT_TRUE(presets);
        FNFileSystem* files = FNFileSystem::instance();
        files->createFolder(presets);
        // The folder name must equal the bank ID the test sets, "Synth". The cast is needed
        // because newUserFolder hands back the path as an FPath.
        auto synth = CmRef<FNPath>::adopt(new FNPath("Synth", *static_cast<FNPath*>(presets.get()), FPath::kFolder));
        ASSERT_TRUE(files->createFolder(synth));
        PPresetChoiceInformer::setFilterText("");
        // The reference keeps the earlier skin while the test's own is installed, so TearDown can
        // put it back.
        previousSkin = UIWizard::getInstance()->peekDescription();
        UIWizard::getInstance()->setDescription(nullptr);
        ASSERT_TRUE(UIWizard::getInstance()->loadDescriptionText(kSkin));
        UController::setDoubleClickState(-1);
    }
    void TearDown() override
    {
        // Still null when an assertion stopped the test before the window was shown; then there is
        // nothing to close.
        if (native)
            uctest::closeOnScreen(window.get(), native);
        // Delivers what closing the window may have posted while the skin and the settings folder
        // are still in place.
        FMessenger::instance()->dispatchPosted();
        uctest::pumpMessages(2);
        PPresetChoiceInformer::setFilterText("");
        UIWizard::getInstance()->setDescription(previousSkin);
        previousSkin = nullptr;
        gesturetest::GestureFixture::TearDown();
        settings.reset();
    }
    std::string shownText(PPresetChoice* choice)
    {
        // Backs the returned characters, which are copied into the std::string before this buffer
        // goes away.
        CmCString text;
        return choice->getDisplayText(text).text();
    }
    // Reads the names from the open browser in row order, so a filter shows up as missing names.
    // With no browser open the list is empty.
    std::vector<std::string> rows(PPresetChoice* choice)
    {
        std::vector<std::string> names;
        GTreeViewer* viewer = choice->getTreeViewer();
        for (int32 i = 0; viewer && i < viewer->getRowCount(); ++i) {
            GTreeRow row(i, nullptr);
            if (viewer->locateRow(row) && row.entry)
                names.push_back(choice->getInformer()->getEntryName(row.entry->getDataObject()));
        }
        return names;
    }
    // Turns a name into the bank's global index, the number the preset choice value holds, so the
    // test does not depend on the order of the bank. The first match wins; -1 means no such
    // preset.
    int32 indexOf(PPresetBank* bank, const char* name)
    {
        for (int32 i = 0; i < bank->countPresets(); ++i)
            if (std::string(bank->getPresetName(i)) == name)
                return bank->getGlobalIndex(i);
        return -1;
    }

    std::unique_ptr<ScopedSettingsFolder> settings;
    CmRef<UIDescription> previousSkin;
    HWND native = nullptr;
};

} // namespace

TEST_F(OnScreenPresetChoice, APersonFindsAndRecallsAPresetThroughTheBrowser)
{
    auto bank = CmRef<PHostPresets>::adopt(new PHostPresets());
    bank->setBankID("Synth");
    ASSERT_NE(nullptr, bank->getPresetList());
    auto node = CmRef<SynthNode>::adopt(new SynthNode(bank));
    const char* names[] = {"Warm Pad", "Glass", "Bass"};
    for (int32 i = 0; i < 3; ++i) {
        // Gives each preset its own parameter value: Warm Pad 11, Glass 22, Bass 33. A recall can
        // then be recognised by the number alone.
        node->parameter(1)->setValue(11 * (i + 1));
        ASSERT_TRUE(bank->storePreset(node, names[i]));
    }
    node->getPresetChoiceValue()->setIntValue(indexOf(bank, "Bass"));
    // The starting point: recalling Glass later must change this 33 to 22.
    ASSERT_EQ(33, node->parameter(1)->getValue());

    // The node makes the control for the element named "Presets". Its size is left, top, width,
    // height, so it covers 10,10 to 170,30 of the panel.
    UView* panel = UIWizard::getInstance()->createView("SynthPanel", node.get(), nullptr);
    ASSERT_NE(nullptr, panel);
    place(panel);
    native = uctest::showOnScreen(window.get(), 40, 40, 240, 60);
    auto choice = static_cast<PPresetChoice*>(uctest::findViewOfClass(panel, "PPresetChoice"));
    ASSERT_NE(nullptr, choice);
    EXPECT_EQ("Bass", shownText(choice));

    // A click opens the browser below the control with the current preset selected.
    EXPECT_TRUE(click(choice, UPoint(5, 5)));
    uctest::pumpMessages(3);
    GTreeViewer* viewer = choice->getTreeViewer();
    ASSERT_NE(nullptr, viewer);
    UWindow* popup = viewer->getWindow();
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(popup->isTypeOf("UPopupWindow"));
    EXPECT_TRUE(IsWindowVisible(popup->getWindowHandle()));
    EXPECT_EQ(window.get(), popup->getParentWindow());
    // The control's bottom-left corner in its own coordinates, converted in place to screen
    // coordinates. The expected frame comes from browserFrame itself, so the check holds on any
    // screen size.
    UPoint below(0, choice->getHeight());
    choice->localToScreen(below);
    EXPECT_EQ(PPresetChoice::browserFrame(below, UDesktop::getScreenRect()), popup->getFrame());
    ASSERT_NE(nullptr, viewer->getCurrentEntry());
    EXPECT_STREQ("Bass", choice->getInformer()->getEntryName(viewer->getCurrentEntry()->getDataObject()));
    EXPECT_EQ(viewer, controller()->getFocusView());
    // Drawn on the screen: the current preset's name on the selection colour.
    choice->getInformer()->getStyle().setColor(GTreeInformerStyle::kSelectedBack, UColor(uint32(0x3050C0)));
    // The new colour must be painted before a screen pixel can show it, hence the invalidate, the
    // redraw and the message pump.
    viewer->invalidate();
    popup->redraw(false);
    uctest::pumpMessages(3);
    URect current;
    ASSERT_TRUE(viewer->getEntryRectOfRow(viewer->getEntryRow(viewer->getCurrentEntry()), current));
    // One pixel inside the row's corner, taken from viewer to screen to the popup's client
    // coordinates, which the pixel is read in.
    UPoint corner(current.left + 1, current.top + 1);
    viewer->localToScreen(corner);
    POINT client = {corner.h, corner.v};
    ScreenToClient(popup->getWindowHandle(), &client);
    EXPECT_EQ(0x3050C0u, uctest::screenPixel(popup->getWindowHandle(), client.x, client.y));

    // The filter typed into the field leaves the matching presets.
    auto filter = static_cast<UTextEdit*>(uctest::findViewOfClass(popup, "UTextEdit"));
    ASSERT_NE(nullptr, filter);
    // Matches "Glass" despite the different case; neither "Warm Pad" nor "Bass" contains it. The
    // rows are read straight afterwards, with no messages pumped between.
    filter->getValueObject()->setString("GLA");
    EXPECT_EQ((std::vector<std::string>{"Glass"}), rows(choice));

    // A click selects it; after the quiet pause it is recalled into the instrument; the browser stays.
    URect rect;
    ASSERT_TRUE(viewer->getEntryRectOfRow(0, rect));
    const UPoint onGlass(rect.right - 6, rect.top + 8);
    EXPECT_TRUE(click(viewer, onGlass));
    FMessage idle("Idle");
    // Puts the clock 20 ticks past the load pause after the last input, so the recall happens
    // without really waiting.
    idle.setInt("CurrentTicks", int64(controller()->getLastInputTime() + PPresetChoiceInformer::kLoadPause + 20));
    choice->getInformer()->handleMessage(idle);
    EXPECT_EQ(indexOf(bank, "Glass"), node->getPresetChoiceValue()->getValue());
    EXPECT_EQ(22, node->parameter(1)->getValue());
    EXPECT_EQ("Glass", shownText(choice));
    EXPECT_EQ(viewer, choice->getTreeViewer());

    // A double click on it (now current) closes the browser.
    UPoint screen = onGlass;
    viewer->localToScreen(screen);
    // The press position and the double-click state are set by hand because onMouseDown is called
    // directly. The state goes back to -1 right after, or later clicks would count as double ones.
    UController::setMouseDown(screen, 1);
    UController::setDoubleClickState(2);
    EXPECT_TRUE(viewer->onMouseDown(onGlass));
    UController::setDoubleClickState(-1);
    // The browser is checked as gone only after posted messages are delivered; the old viewer
    // pointer is not used again and is fetched anew below.
    FMessenger::instance()->dispatchPosted();
    uctest::pumpMessages(3);
    EXPECT_EQ(nullptr, choice->getTreeViewer());

    // The next browser starts with the same filter.
    EXPECT_TRUE(click(choice, UPoint(5, 5)));
    uctest::pumpMessages(3);
    viewer = choice->getTreeViewer();
    ASSERT_NE(nullptr, viewer);
    filter = static_cast<UTextEdit*>(uctest::findViewOfClass(viewer->getWindow(), "UTextEdit"));
    ASSERT_NE(nullptr, filter);
    CmCString text;
    // The text comes from the filter kept outside the closed browser, which is also why the
    // fixture clears it before and after.
    EXPECT_STREQ("GLA", filter->getDisplayText(text).text());
    EXPECT_EQ((std::vector<std::string>{"Glass"}), rows(choice));
    viewer->getWindow()->close();
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(nullptr, choice->getTreeViewer());
}
