// The colour theme menu and its messages, and the theme editor: one panel at a time, its list of items
// with the add row, renaming, removing and adding items through the text question, live colour changes,
// and the notice when edits of an unreadable stored theme cannot be kept.
#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/presets/UPresetOptionMenu.h"
#include "edit/presets/UPresetView.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/UAlert.h"
#include "ui/controls/menus/UColorSelector.h"
#include "ui/controls/menus/UComboBox.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UColorTheme.h"
#include "ui/skin/schemes/UColorThemeManager.h"
#include "ui/skin/schemes/UColorThemePanel.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/ColorThemeTestSupport.h"
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace themeeditortest {

// Answers the next text question with the text (Return), or cancels it (Esc) for null.
class TextAnswer
{
public:
    // Acts in round 0 alone, so a question is answered once; the return value turns false from
    // round 20, which puts a bound on the rounds. The lambda captures this, so the object must
    // stay where it was built while the scope lives.
    explicit TextAnswer(const char* text)
        : scope([this, text](UWindow* window, int32 round) {
              if (round == 0) {
                  // Records the title, by which the tests tell a rename question from an add
                  // question.
                  asked.push_back(window->getTitle().text());
                  auto combo = static_cast<UComboBox*>(uctest::findViewOfClass(window, "UComboBox"));
                  // The text is entered before the key is sent, because Return takes what the
                  // field holds at that moment. An empty string counts as a text and is confirmed;
                  // null leaves the field alone and sends Esc.
                  if (combo && text)
                      combo->getValueObject()->setStringEx(text, true);
                  window->onKeyDown(UKeyCode(0, text ? UKeyCode::kKeyReturn : UKeyCode::kKeyEsc));
              }
              return round < 20;
          })
    {
    }
    // Declared before scope on purpose: members are built in this order and destroyed in reverse,
    // so the list exists for as long as the responder can write to it.
    std::vector<std::string> asked;

private:
    uctest::ModalResponderScope scope;
};

// Shared by the whole process, so a test sets it to 0 before it installs countAlert.
int32 alerts = 0;
void countAlert(const char*) { ++alerts; }

std::string presetName;
// Stands in for the preset name question: it hands back presetName and reports that the question
// was confirmed, so no window opens.
bool answerPresetName(const char*, const char*, CmCString& text)
{
    text = presetName.c_str();
    return true;
}

} // namespace themeeditortest

namespace tet = themeeditortest;

class UColorThemeEditorTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        themes.reset(new themetest::ThemeManagerScope());
        // Keeps a reference to the default scheme while another takes its place, so that TearDown
        // can put it back.
        savedScheme = UScheme::getDefault();
        // A scheme of the test's own becomes the default, so applied themes recolour this one and
        // leave the former default as it was.
        scheme.assignAdopt(new UScheme());
        scheme->initColors();
        UScheme::setDefault(scheme.get());
        // The process id keeps test processes that run at the same time out of each other's
        // settings group.
        name = "EditorTheme" + std::to_string(GetCurrentProcessId());
        // Clears leftovers of an earlier run before selectTheme, which would otherwise load them
        // into the theme.
        FDefaultPool::instance()->removeDefaults(("UColorTheme\\" + name).c_str(), 0);
        themes->manager->selectTheme(name.c_str());
        theme = themes->manager->getCurrentTheme();
        // The order of these two calls fixes the rows of the editor's list: "scheme.windowback" is
        // row 0, "knob" row 1, and the add row follows.
        theme->findItem("scheme.windowback", true)->setChannels(1.f, 0.f, 0.f);
        theme->findItem("knob", true)->setChannels(0.f, 1.f, 0.f);
    }
    void TearDown() override
    {
        // Closes editors until none is found. This relies on close taking the window out of the
        // desktop's search at once; otherwise the loop would not end.
        if (UDesktop* desktop = UDesktop::getInstance())
            while (UWindow* open = desktop->findWindowForModel("UColorThemePanel", nullptr))
                open->close();
        FDefaultPool::instance()->removeDefaults(("UColorTheme\\" + name).c_str(), 0);
        themes.reset();
        UScheme::setDefault(savedScheme.get());
        uctest::ControllerFixture::TearDown();
    }
    // Opens the editor the way the program does, through the manager, then finds the window by its
    // model name. Returns null if no editor came up; the cast rests on the name alone.
    UColorThemePanel* openPanel()
    {
        themes->manager->openEditor();
        UWindow* window = UDesktop::getInstance()->findWindowForModel("UColorThemePanel", nullptr);
        return window ? static_cast<UColorThemePanel*>(window) : nullptr;
    }
    // The tests call the list's definition directly instead of sending mouse events through the
    // window. The panel must be open, and the result must not outlive it.
    UColorThemeMatrixDef* definitionOf(UColorThemePanel* panel)
    {
        return static_cast<UColorThemeMatrixDef*>(panel->getThemeView()->getList()->getDef());
    }

    std::unique_ptr<themetest::ThemeManagerScope> themes;
    std::string name;
    // A plain pointer to the manager's current theme. A test that selects another theme has to
    // fetch it again.
    UColorTheme* theme = nullptr;
    CmRef<UScheme> savedScheme;
    CmRef<UScheme> scheme;
};

TEST_F(UColorThemeEditorTest, TheMenuOpensTheEditorAndAppliesPresetsOfTheCurrentTheme)
{
    FPresetList* list = theme->getPresetList();
    ASSERT_NE(list, nullptr);
    auto green = new FAttributes();
    // A throwaway theme that serves to produce the stored form of one green item; it is never
    // registered with the manager.
    UColorTheme sample("sample");
    sample.findItem("scheme.windowback", true)->setChannels(0.f, 1.f, 0.f);
    sample.storeAttributes(*green);
    list->addPreset(green, "Green", true, -1);

    auto menu = CmRef<UMenu>::adopt(themes->manager->buildMenu());
    EXPECT_STREQ(menu->getTitle().text(), "Color Theme");
    ASSERT_GE(menu->getItemCount(), 3);
    EXPECT_STREQ(menu->getItemAt(0)->getTitle().text(), "Edit Theme...");
    EXPECT_EQ(menu->getItemAt(0)->getTag(), UColorThemeManager::kEditThemeTag);
    UMenuItem* preset = menu->findItemByTitle("Green");
    ASSERT_NE(preset, nullptr);

    // Choosing the preset applies it to the current theme and the default scheme.
    preset->select();
    UColor color;
    theme->findItem("scheme.windowback", false)->getColor(color);
    // Channels 0, 1, 0 of the preset become 0x00FF00 and replace the red from SetUp.
    EXPECT_EQ(themetest::rgbOf(color), 0x00FF00u);
    // The id "scheme.windowback" is also a key of the scheme, so choosing the preset must reach
    // the default scheme and not just the theme's item.
    EXPECT_EQ(themetest::rgbOf(UScheme::getDefault()->getColor(UScheme::kColorWindowBack)), 0x00FF00u);

    // "Edit Theme..." opens one editor; a second time activates it.
    menu->getItemAt(0)->select();
    UDesktop* desktop = UDesktop::getInstance();
    UWindow* first = desktop->findWindowForModel("UColorThemePanel", nullptr);
    ASSERT_NE(first, nullptr);
    // Counted while the editor is open, so an equal count after the second request means that no
    // further window appeared.
    const int32 windows = desktop->countWindows();
    // Sends the menu's tag to the manager directly. It returns 1 for a message it handles and 0
    // for one it does not know.
    FMessage message("MenuSelect");
    message.setInt("Tag", UColorThemeManager::kEditThemeTag);
    EXPECT_EQ(themes->manager->handleMessage(message), 1);
    EXPECT_EQ(desktop->countWindows(), windows);
    FMessage other("Something");
    EXPECT_EQ(themes->manager->handleMessage(other), 0);

    // Switching themes closes the editor.
    themes->manager->selectTheme(name.c_str());
    // Selecting the name already in use counts as a switch too, and the editor is gone at once,
    // with no flush of messages in between.
    EXPECT_EQ(desktop->findWindowForModel("UColorThemePanel", nullptr), nullptr);
    list->removeAllEntries();
}

TEST_F(UColorThemeEditorTest, ThePresetViewStoresAndRecallsTheThemesColours)
{
    FPresetList* list = theme->getPresetList();
    ASSERT_NE(list, nullptr);
    // Starts from an empty list, so the preset stored below is the only one and has index 0.
    list->removeAllEntries();
    UColorThemePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    UColorThemeView* view = panel->getThemeView();
    auto presets = static_cast<UPresetView*>(uctest::findViewOfClass(view, "UPresetView"));
    ASSERT_NE(presets, nullptr);
    UPresetListValue* value = view->getPresetValue();
    ASSERT_NE(value, nullptr);
    // The menu in the preset view and the theme view work on the same value object, so a choice in
    // the menu and setValue below take the same road.
    EXPECT_EQ(presets->getOptionMenu()->getValueObject(), value);
    EXPECT_EQ(value->getList(), list);
    // Below the list, which leaves it the room.
    URect listFrame = view->getList()->getFrame();
    URect presetFrame = presets->getFrame();
    // The list ends exactly kPresetRoom above the bottom of the view, and the preset view must fit
    // wholly into that strip.
    EXPECT_EQ(listFrame.bottom, view->getFrame().getHeight() - UColorThemeView::kPresetRoom);
    EXPECT_GT(presetFrame.top, listFrame.bottom);
    EXPECT_LE(presetFrame.bottom, view->getFrame().getHeight());

    tet::presetName = "Red";
    UPresetListValue::NameAskHook previous = UPresetListValue::setNameAskHook(&tet::answerPresetName);
    // Stored while the background is still the red of SetUp, so the preset holds 0xFF0000.
    EXPECT_TRUE(value->storePreset(nullptr));
    // The former hook goes back right after the one call that needs it, before an ASSERT can leave
    // the test.
    UPresetListValue::setNameAskHook(previous);
    ASSERT_EQ(list->countPresets(), 1);
    EXPECT_STREQ(list->getPresetName(0), "Red");

    // Another colour, then the preset brings the stored one back to the theme and the scheme.
    theme->findItem("scheme.windowback", false)->setChannels(0.f, 0.f, 1.f);
    themes->manager->applyTheme(theme, nullptr);
    // Proves that the scheme really turned blue; without this, finding red after the recall could
    // mean that nothing had ever changed.
    EXPECT_EQ(themetest::rgbOf(UScheme::getDefault()->getColor(UScheme::kColorWindowBack)), 0x0000FFu);
    // Choosing entry 0 applies its data to the theme and then to the scheme, with no applyTheme
    // call from the test.
    value->setValue(0);
    UColor color;
    theme->findItem("scheme.windowback", false)->getColor(color);
    EXPECT_EQ(themetest::rgbOf(color), 0xFF0000u);
    EXPECT_EQ(themetest::rgbOf(UScheme::getDefault()->getColor(UScheme::kColorWindowBack)), 0xFF0000u);
    list->removeAllEntries();
}

TEST_F(UColorThemeEditorTest, TheListRenamesRemovesAndAddsItems)
{
    UColorThemePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->getTitle().text(), "Color Theme");
    UMatrixView* list = panel->getThemeView()->getList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getRowCount(), 3); // two items and the add row
    UColorThemeMatrixDef* definition = definitionOf(panel);
    // An empty cell rectangle will do, since the clicks below are told apart by column and row:
    // column 0 is the swatch, column 1 the name.
    const URect cell;

    {
        // Each answer lives in a block of its own, so its responder is gone before the next
        // question gets another one.
        tet::TextAnswer answer("leds");
        // Row 1 is "knob", which becomes "leds" and keeps its row.
        definition->onCellMouseDown(cell, 1, 1, 0);
        EXPECT_EQ(answer.asked, std::vector<std::string>{"Rename Item"});
    }
    EXPECT_NE(theme->findItem("leds", false), nullptr);
    EXPECT_EQ(theme->findItem("knob", false), nullptr);
    {
        tet::TextAnswer answer("");
        definition->onCellMouseDown(cell, 1, 1, 0); // an empty name removes the item
    }
    EXPECT_EQ(theme->countItems(), 1);
    // One item and the add row remain, so row 1, an item until now, is the add row for the next
    // clicks.
    EXPECT_EQ(list->getRowCount(), 2);
    {
        tet::TextAnswer answer("scheme.windowback"); // exists: no second item
        definition->onCellMouseDown(cell, 1, 1, 0);
        EXPECT_EQ(answer.asked, std::vector<std::string>{"Add Item"});
    }
    EXPECT_EQ(theme->countItems(), 1);
    {
        tet::TextAnswer answer("meter");
        // The new item takes row 1 and pushes the add row down to row 2.
        definition->onCellMouseDown(cell, 1, 1, 0);
    }
    EXPECT_EQ(theme->countItems(), 2);
    EXPECT_EQ(list->getRowCount(), 3);
    {
        tet::TextAnswer answer(nullptr); // cancelled
        definition->onCellMouseDown(cell, 1, 2, 0);
    }
    EXPECT_EQ(theme->countItems(), 2);
    // The swatch of the add row does nothing.
    EXPECT_TRUE(definition->onCellMouseDown(cell, 0, 2, 0));
    EXPECT_EQ(theme->countItems(), 2);
}

TEST_F(UColorThemeEditorTest, ColourChangesApplyTheThemeOnlyWhenTheColourDiffers)
{
    UColorThemePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    UColorThemeMatrixDef* definition = definitionOf(panel);
    std::vector<std::string> log;
    // Logs the id of the item each call names, or "-" for a call about the whole theme.
    struct Listener : UColorThemeListener
    {
        explicit Listener(std::vector<std::string>& log) : log(log) {}
        void themeChanged(UColorTheme*, UColorThemeItem* item) override { log.push_back(item ? item->getID().text() : "-"); }
        std::vector<std::string>& log;
    } listener(log);
    // The listener stands on the stack, so it has to be removed before the test returns.
    themes->manager->addListener(&listener, 5);

    // The colour dialog: the person picks blue, then picks it again.
    uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
        // Runs inside the dialog's modal loop, while onCellMouseDown below has not yet returned.
        if (round == 0) {
            auto dialog = static_cast<UColorSelectorDialog*>(window);
            UColorSelector* selector = dialog->getSelector();
            selector->setColor(UColor(0x0000FFu));
            selector->setColor(UColor(0x0000FFu));
            selector->setColor(UColor(0xFF0000u)); // the item's own colour: nothing to apply
            return false;
        }
        return false;
    });
    definition->onCellMouseDown(URect(), 0, 0, 0);
    // By now the dialog is over, and the definition must have let go of the item it was editing.
    EXPECT_EQ(definition->getEditedItem(), nullptr);
    // The item starts red. Blue differs and is applied; the second blue equals what the item now
    // holds and is passed over; red differs from that blue and is applied again. Three picks
    // therefore give two entries, and the item ends red.
    EXPECT_EQ(log, (std::vector<std::string>{"scheme.windowback", "scheme.windowback"}));
    UColor color;
    theme->findItem("scheme.windowback", false)->getColor(color);
    EXPECT_EQ(themetest::rgbOf(color), 0xFF0000u);
    themes->manager->removeListener(&listener);
}

TEST_F(UColorThemeEditorTest, EditsOfAThemeWhoseStoredStateCannotBeReadSayTheyAreNotKept)
{
    const std::string group = "UColorTheme\\" + name + "Broken";
    FDefaultPool::instance()->setObject(group.c_str(), "State", new FAttributes(), 0);
    // Passing false asks for a group that exists already, so a null here would mean that the line
    // above did not create it.
    FDefaults* defaults = FDefaultPool::instance()->getDefaults(group.c_str(), 0, false);
    ASSERT_NE(defaults, nullptr);
    // Overwrites the readable object with plain text under the same key, which the theme cannot
    // take as its state.
    defaults->setString("State", "not a theme");
    themes->manager->selectTheme((name + "Broken").c_str());
    // The pointer from SetUp belongs to the theme selected before, so it has to be fetched again.
    theme = themes->manager->getCurrentTheme();
    ASSERT_TRUE(theme->isStoredStateUnreadable());
    theme->findItem("knob", true);

    tet::alerts = 0;
    // Counts notices instead of showing message boxes that would wait for a person.
    UAlert::ShowHook previous = UAlert::setShowHook(&tet::countAlert);
    UColorThemePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    for (const char* text : {"a", "b"}) {
        tet::TextAnswer answer(text);
        // The add row comes right after the items, so its index is countItems(): 1 in the first
        // pass and 2 in the second.
        definitionOf(panel)->onCellMouseDown(URect(), 1, theme->countItems(), 0);
    }
    // Two edits, one notice: the person is told once and not on each change.
    EXPECT_EQ(tet::alerts, 1);
    UAlert::setShowHook(previous);
    // Saving is refused, so the text that could not be read stays stored as it was.
    EXPECT_FALSE(theme->saveState());
    EXPECT_STREQ(FDefaultPool::instance()->getDefaults(group.c_str(), 0, false)->getString("State"), "not a theme");
    // TearDown removes the group without "Broken", so this one has to be cleared here.
    FDefaultPool::instance()->removeDefaults(group.c_str(), 0);
}

TEST_F(UColorThemeEditorTest, AReloadedSkinOrTheCloseButtonClosesTheEditorLater)
{
    UColorThemePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    UIWizard::getInstance()->notifyListeners();
    // The editor is still open right after the notification and closes when the messages are
    // flushed, so it is not destroyed while its own callback is running.
    EXPECT_NE(UDesktop::getInstance()->findWindowForModel("UColorThemePanel", nullptr), nullptr);
    controller()->flushMessages();
    EXPECT_EQ(UDesktop::getInstance()->findWindowForModel("UColorThemePanel", nullptr), nullptr);

    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // The Close button is the panel's own; the preset view's buttons stand inside the theme view.
    UControl* close = nullptr;
    // Looks at the panel's direct children and stops at the first text button, so buttons nested
    // deeper are not considered.
    for (int32 i = 0; i < panel->countChildren() && !close; ++i)
        if (panel->getChild(i)->isTypeOf("UTextButton"))
            close = static_cast<UControl*>(panel->getChild(i));
    ASSERT_NE(close, nullptr);
    EXPECT_STREQ(close->getTitle().text(), "Close");
    // Setting the value does what a click would. The closing waits for the flush here as well,
    // because the button must outlive its own call; after that, panel and close must not be used.
    close->getValueObject()->setIntValue(1);
    controller()->flushMessages();
    EXPECT_EQ(UDesktop::getInstance()->findWindowForModel("UColorThemePanel", nullptr), nullptr);
}
