// Window layouts, window factories and the window manager: the stored form of layouts (stacking entries
// that name no state are left out), capture and restore of document windows through their factories
// (recorded order, closing the managed windows a layout lacks, scaling to a smaller screen), the
// numbered layout commands, and the settings file, which a file that does not read never replaces.
#include "app/commands/GAction.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "app/tests/WindowLayoutTestSupport.h"
#include "app/windows/UNewLayoutDialog.h"
#include "app/windows/UWindowFactory.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "core/tests/CmTestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

using layouttest::KindFactory;
using layouttest::KindWindow;
using layouttest::WindowLayoutFile;
using layouttest::WindowLayouts;
using layouttest::positionOf;

TEST_F(WindowLayouts, FactoriesRegisterAsTheyAreMadeAndTheFirstOfAnIdWins)
{
    UWindowManager* manager = UWindowManager::getInstance();
    EXPECT_EQ(2, manager->countFactories());
    // Making the factory is enough to register it. It shares the id of the score factory, which
    // was there first and goes on being found.
    auto shadow = CmRef<KindFactory>::adopt(new KindFactory("Score"));
    EXPECT_EQ(score.get(), manager->findFactoryById("Score"));
    // With the first one gone the lookup reaches the second, which shows that a factory with a
    // taken id is kept behind the other and not refused.
    manager->removeFactory(score);
    EXPECT_EQ(shadow.get(), manager->findFactoryById("Score"));
    // Ids are compared with regard to case.
    EXPECT_EQ(nullptr, manager->findFactoryById("score"));
    KindWindow* window = open("Mixer", 0, 0);
    EXPECT_EQ(mixer.get(), manager->findFactoryForWindow(window));
    // The manager outlives this local factory's scope within the test, so the factory is taken out
    // by hand.
    manager->removeFactory(shadow);
}

TEST_F(WindowLayouts, TheStoredFormKeepsStatesOrderAndOnlyTheKeysThatHoldSomething)
{
    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout("Mixing"));
    // The numbers are the stacking order, each an index into the stored states: state 1 is in
    // front of state 0.
    auto stored = storedLayout({1, 0});
    layout->restoreAttributes(*stored);
    ASSERT_EQ(2, layout->countStates()); // the item of another class is left out
    EXPECT_EQ((std::vector<int32>{1, 0}), layout->getZOrder());
    EXPECT_STREQ("Stored", layout->getName().text());
    // The layout is written and read once more into a fresh one. Width, height and the lock are
    // not written while they hold nothing, and the second read has to arrive at 0 and unlocked
    // without them.
    auto written = CmRef<FAttributes>::adopt(new FAttributes());
    layout->storeAttributes(*written);
    EXPECT_FALSE(written->findMember("ScreenWidth"));
    EXPECT_FALSE(written->findMember("ScreenHeight"));
    EXPECT_FALSE(written->findMember("Locked"));
    EXPECT_EQ(-1, written->getInt64Value("ID"));
    auto again = CmRef<UWindowLayout>::adopt(new UWindowLayout());
    again->restoreAttributes(*written);
    EXPECT_EQ(2, again->countStates());
    EXPECT_EQ("Mixer", std::string(again->getState(1)->getFactoryId().text()));
    EXPECT_EQ((std::vector<int32>{1, 0}), again->getZOrder());
    EXPECT_EQ(0, again->getScreenWidth());
    EXPECT_FALSE(again->isLocked());
}

TEST_F(WindowLayouts, StackingEntriesThatNameNoStateAreLeftOut)
{
    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout());
    // With two states only 0 and 1 are valid. 7 and 2 lie past the end and -1 before the start, so
    // they go; 1 and 0 are kept where they first appear, and the later 1 and 0 are repeats. That
    // leaves 1, 0.
    auto stored = storedLayout({7, -1, 1, 2, 0, 1, 0});
    layout->restoreAttributes(*stored);
    EXPECT_EQ((std::vector<int32>{1, 0}), layout->getZOrder());
    // Restoring it asks only real states for windows.
    EXPECT_TRUE(layout->restore(0));
}

TEST_F(WindowLayouts, ARepeatedStackingEntryIsDroppedAndTheFrontWindowEndsActive)
{
    open("Score", 10, 20);
    open("Mixer", 200, 40);
    auto captured = CmRef<UWindowLayout>::adopt(new UWindowLayout("Two"));
    ASSERT_TRUE(captured->capture(0));
    auto stored = CmRef<FAttributes>::adopt(new FAttributes());
    captured->storeAttributes(*stored);
    // The captured order has to go first, because addToIntList appends: the list would otherwise
    // begin with the captured entries and not be the repeated 0, 0 the test needs.
    stored->removeMember("Z-Order");
    for (int32 position : {0, 0})
        stored->addToIntList("Z-Order", position);
    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout());
    layout->restoreAttributes(*stored);
    EXPECT_EQ((std::vector<int32>{0}), layout->getZOrder());
    ASSERT_TRUE(layout->restore(0));
    // The created list holds what the factory made during the restore; the windows put up by open
    // are not in it.
    ASSERT_EQ(1u, mixer->created.size());
    // State 0 is the mixer window, opened last and so front-most. With the repeat dropped it is
    // the one entry of the order, and it has to end active.
    EXPECT_EQ(1, mixer->created[0]->shownActive);
}

TEST_F(WindowLayouts, AWindowStoredOnAScreenThatIsGoneComesBackOnAMonitor)
{
    open("Score", 10, 20);
    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout("Gone"));
    ASSERT_TRUE(layout->capture(0));
    ASSERT_EQ(1, layout->countStates());
    // The test edits the captured state in place, so each round restores the same layout with
    // another stored position.
    FAttributes* state = layout->getState(0)->getAttributes();
    // The first place lies far to the left of the usual screens, the second far to the right and
    // below, and the third is where the window was captured.
    for (UPoint stored : {UPoint(-30000, 40), UPoint(40000, 30000), UPoint(10, 20)}) {
        SCOPED_TRACE(std::to_string(stored.h) + "," + std::to_string(stored.v));
        state->setObject("Position", new UPoint(stored), true);
        ASSERT_TRUE(layout->restore(0));
        // The latest window the factory made is the one to look at, since the list also keeps
        // those of the earlier rounds.
        UPoint at = positionOf(score->created.back());
        // A rectangle of one by one at the window's corner, so the question is about the corner
        // and not about some other part of the window.
        URect probe(at.h, at.v, at.h + 1, at.v + 1);
        EXPECT_TRUE(UDesktop::moveOntoMonitorAt(at, probe, 0));
        if (stored == UPoint(10, 20)) {
            EXPECT_EQ(stored, at); // a place on a monitor is kept
        }
    }
}

TEST_F(WindowLayouts, ARestoreBringsBackTheRecordedWindowsInTheirOrderAndAsksTheOthersToClose)
{
    open("Score", 10, 20);
    open("Mixer", 200, 40);
    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout("Two"));
    ASSERT_TRUE(layout->capture(0));
    ASSERT_EQ(2, layout->countStates());
    // The order holds indexes into the states, front-most first. A fresh capture numbers the
    // states in that same order, hence 0, 1.
    EXPECT_EQ((std::vector<int32>{0, 1}), layout->getZOrder());
    URect frame;
    CmCString id;
    // Front-most first: the mixer window opened last is in front.
    ASSERT_TRUE(layout->getStateFrame(0, frame, id));
    EXPECT_STREQ("Mixer", id.text());
    EXPECT_EQ(200, frame.left);
    // The score factory goes; a new mixer window is open that the layout lacks.
    UWindowManager::getInstance()->removeFactory(score);
    // The layout records one mixer window, so this one has no place in it and has to be asked to
    // close.
    KindWindow* extra = open("Mixer", 5, 5);
    EXPECT_TRUE(layout->restore(0));
    ASSERT_EQ(1u, mixer->created.size());
    UPoint at;
    mixer->created[0]->getPosition(at);
    EXPECT_EQ(UPoint(200, 40), at);
    // The test counts requests and not closed windows, and does not depend on how often the window
    // is asked.
    EXPECT_GT(extra->closeRequests, 0);
}

TEST_F(WindowLayouts, ARestoredWindowIsScaledToASmallerScreenOnly)
{
    auto state = CmRef<UWindowState>::adopt(new UWindowState("Score"));
    KindWindow* window = open("Score", 400, 300);
    // The state records the window at 400, 300 before anything is scaled; scaleWindow is given
    // this state together with the window.
    ASSERT_TRUE(state->store(score, window, 0));
    // Each factor is the present screen size divided by the recorded one: 1280 / 1600 is 0.8,
    // which takes 400 to 320, and 1024 / 1200 takes 300 to 256.
    UWindowLayout::scaleWindow(window, state, 1280.0 / 1600, 1024.0 / 1200);
    UPoint at;
    window->getPosition(at);
    EXPECT_EQ(UPoint(320, 256), at);
    // A minimized window keeps its place.
    state->getAttributes()->setInt("Minimized", 1);
    // The factors differ from 1 so that a window wrongly scaled would show another place.
    UWindowLayout::scaleWindow(window, state, 0.5, 0.5);
    window->getPosition(at);
    EXPECT_EQ(UPoint(320, 256), at);
}

TEST_F(WindowLayouts, NumberedLayoutCommandsActivateOnlyWhenInitializedAndEnabled)
{
    UWindowManager* manager = UWindowManager::getInstance();
    auto action = CmRef<GAction>::adopt(new GAction("Window Layout", "Layout 2"));
    auto interpret = CmRef<FMessage>::adopt(new FMessage("Interpret"));
    // The message is given the action with false and the test keeps its own reference, so the
    // action has to live as long as the message uses it.
    interpret->setObject("Action", action, false);
    // The three answers differ: -1 before initialize, 0 once initialized but with workspaces not
    // enabled, and 1 when the command is taken.
    EXPECT_EQ(-1, manager->handleMessage(*interpret));
    UWindowManager::initialize();
    EXPECT_EQ(0, manager->handleMessage(*interpret));
    manager->enableWorkspaces();
    open("Score", 0, 0);
    manager->newLayout();
    manager->newLayout();
    // The current layout is cleared so that an index of 1 afterwards can come from the command
    // alone and not from newLayout.
    manager->setCurrentLayout(nullptr);
    EXPECT_EQ(1, manager->handleMessage(*interpret));
    // The names count from 1 and the indexes from 0, so Layout 2 is index 1.
    EXPECT_EQ(1, manager->getCurrentLayoutIndex());
    // No number, a text that is no number, a number below the first, and one beyond the two
    // layouts. Each is still answered with 1 as a command of this category, but no layout becomes
    // current.
    for (const char* name : {"Layout", "Layout x", "Layout 0", "Layout 9"}) {
        manager->setCurrentLayout(nullptr);
        auto other = CmRef<GAction>::adopt(new GAction("Window Layout", name));
        interpret->setObject("Action", other, false);
        EXPECT_EQ(1, manager->handleMessage(*interpret)) << name;
        EXPECT_EQ(-1, manager->getCurrentLayoutIndex()) << name;
    }
    // Menu tags 4 and up name the layouts by index.
    auto select = CmRef<FMessage>::adopt(new FMessage("MenuSelect"));
    // The index is the tag less 4, so tag 4 is the first layout. The loop above left no current
    // layout, so index 0 has to come from this message.
    select->setInt("Tag", 4);
    EXPECT_EQ(1, manager->handleMessage(*select));
    EXPECT_EQ(0, manager->getCurrentLayoutIndex());
    manager->disableWorkspaces();
    EXPECT_EQ(-1, manager->handleMessage(*select));
}

TEST_F(WindowLayoutFile, LayoutsLastThroughTheSettingsFileAndAnUnreadableFileChangesNothing)
{
    UWindowManager* manager = UWindowManager::getInstance();
    open("Score", 30, 40);
    manager->newLayout();
    // The flag is saved as true and then set to false, and the layout is removed, before the file
    // is read. What is found after loading can therefore come from the file alone.
    manager->setUseLayoutIds(true);
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::saveLayouts());
    manager->removeLayout(0);
    manager->setUseLayoutIds(false);
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::loadLayouts());
    ASSERT_EQ(1, manager->getLayoutCount());
    EXPECT_STREQ("Layout 1", manager->getLayoutName(0));
    EXPECT_TRUE(manager->hasFlag(UWindowManager::kUseLayoutIds));
    EXPECT_EQ(1, manager->getLayout(0)->countStates());

    // A file that does not read: the layouts stay, and the next save leaves the file alone.
    ASSERT_TRUE(keytest::writeFile(userPath("Window Layouts.xml"), "<Layouts><Layouts"));
    // The hook takes the alert in place of a message box, which would wait for a person and stall
    // the run. The earlier hook is put back right after the load.
    UAlert::ShowHook previous = UAlert::setShowHook([](const char*) {});
    EXPECT_EQ(FSettingsResult::kFailed, UWindowManager::loadLayouts());
    UAlert::setShowHook(previous);
    EXPECT_EQ(1, manager->getLayoutCount());
    // With the modified mark cleared there is nothing to save, although the load before it failed.
    manager->clearModified();
    EXPECT_EQ(FSettingsResult::kNothingToDo, UWindowManager::saveLayouts());
    // The text that did not read is found unchanged under a second name, so its content is not
    // lost.
    EXPECT_EQ("<Layouts><Layouts", keytest::readFile(userPath("Window Layouts_unreadable.xml")));
}

TEST_F(WindowLayoutFile, WithoutAFileThereIsNothingToReadAndAFileThatCannotBeWrittenFails)
{
    UWindowManager* manager = UWindowManager::getInstance();
    // A missing file is told apart from one that fails to read: the result is kNothingToDo and not
    // kFailed.
    EXPECT_EQ(FSettingsResult::kNothingToDo, UWindowManager::loadLayouts()) << "a first start";
    open("Score", 30, 40);
    manager->newLayout();
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::saveLayouts());
    const std::string written = keytest::readFile(userPath("Window Layouts.xml"));
    // Another program holds the file open: it cannot be replaced.
    {
        // The file is held for this block only. It has to be let go before the text is read again
        // below.
        testfiles::HeldOpen held(userFolder + "\\Window Layouts.xml");
        ASSERT_TRUE(held.held());
        // A further layout gives the save something to write; otherwise it could end with nothing
        // to do and never reach the held file.
        manager->newLayout();
        EXPECT_EQ(FSettingsResult::kFailed, UWindowManager::saveLayouts());
    }
    EXPECT_EQ(written, keytest::readFile(userPath("Window Layouts.xml"))) << "the previous file stays";
}

namespace {

// Answers every layout name dialog: with a name, types it and presses OK; without, presses Cancel. The
// labels the dialogs showed are kept.
class NameAnswer
{
public:
    // Null and an empty text mean different things: null presses Cancel, while an empty text
    // clears the field and presses OK.
    explicit NameAnswer(const char* name)
        : typed(name ? name : ""), confirm(name != nullptr),
          scope([this](UWindow* window, int32) {
              auto dialog = cmCast<UNewLayoutDialog>(window);
              // Another kind of window is not answered: the responder returns false and leaves its
              // labels out.
              if (!dialog)
                  return false;
              // The label is taken before a button is pressed, since the press ends the dialog. It
              // is kept for Cancel as well as for OK.
              labels.push_back(dialog->getNameField()->getTitle().text());
              if (confirm)
                  dialog->getNameField()->setDisplayText(typed.c_str());
              // In these dialogs the OK button has tag 1 and the Cancel button tag -1.
              if (UDialogButton* button = UModalDialog::findControlByTag(window, confirm ? 1 : -1))
                  button->press();
              return true;
          })
    {
    }
    std::string typed;
    bool confirm;
    std::vector<std::string> labels;
    // Has to stay the last member. Its responder uses the other members through this, so they must
    // be made before it and destroyed after it. For the same reason a NameAnswer must not be
    // copied or moved.
    uctest::ModalResponderScope scope;
};

} // namespace

TEST_F(WindowLayouts, EachWorkspaceRemembersItsArrangementAndALockedOneKeepsTheLockedOne)
{
    UWindowManager* manager = UWindowManager::getInstance();
    KindWindow* window = open("Score", 10, 10);
    // With null and no layouts to build from, the manager still sets up one workspace, named Main,
    // and makes it active.
    manager->setWorkspaces(nullptr);
    ASSERT_EQ(1, manager->getWorkspaceCount());
    EXPECT_STREQ("Main", manager->getWorkspaceName(0));
    EXPECT_EQ(0, manager->getActiveWorkspaceIndex());

    // A new workspace while one exists is the second, active at once, and leaves the windows as they are.
    EXPECT_EQ(1, manager->newWorkspace(false));
    char second[64];
    // The expected name goes through the same translation as the shown one, so the test holds in
    // any language. The number counts from 1: index 1 is Workspace 2.
    std::snprintf(second, sizeof second, CmTranslation::translate("Workspace %d"), 2);
    EXPECT_STREQ(second, manager->getWorkspaceName(1));
    EXPECT_EQ(1, manager->getActiveWorkspaceIndex());
    EXPECT_EQ(UPoint(10, 10), positionOf(window));
    EXPECT_TRUE(manager->getWorkspace(0)->hasFlag(UWindowLayout::kWorkspace));
    EXPECT_EQ(1, manager->getWorkspace(0)->countStates()) << "Main recorded the window when it was left";

    // The window is moved while the second workspace is active. Leaving that workspace records
    // 300, 200 in it, while Main still has 10, 10.
    window->setPosition(UPoint(300, 200));
    EXPECT_TRUE(manager->activateWorkspace(0));
    // The test leaves open whether the restore moves the open window or has the factory make a new
    // one, and looks at whichever is current.
    EXPECT_EQ(UPoint(10, 10), positionOf(score->created.empty() ? window : score->created.back()));
    EXPECT_FALSE(manager->activateWorkspace(0)) << "the active unlocked workspace: nothing to do";
    EXPECT_TRUE(manager->activateWorkspace(1));
    KindWindow* current = score->created.back();
    EXPECT_EQ(UPoint(300, 200), positionOf(current));

    // Locking the active workspace records it; later moves are not kept.
    EXPECT_TRUE(manager->toggleWorkspaceLock(1));
    EXPECT_TRUE(manager->getWorkspace(1)->isLocked());
    // This move comes after the lock. Leaving the workspace does not record it, so coming back
    // gives 300, 200 again.
    current->setPosition(UPoint(50, 60));
    EXPECT_TRUE(manager->activateWorkspace(0));
    EXPECT_TRUE(manager->activateWorkspace(1));
    EXPECT_EQ(UPoint(300, 200), positionOf(score->created.back()));
    score->created.back()->setPosition(UPoint(70, 80));
    // An unlocked active workspace answers false here, as Main did above; a locked one is put back
    // to its recorded arrangement, which undoes the move to 70, 80.
    EXPECT_TRUE(manager->activateWorkspace(1)) << "the locked active workspace is restored again";
    EXPECT_EQ(UPoint(300, 200), positionOf(score->created.back()));

    EXPECT_FALSE(manager->removeWorkspace(1)) << "not the active one";
    EXPECT_FALSE(manager->activateWorkspace(5));
    // Removing an entry before the active one shifts it down: the active workspace was index 1 and
    // is now index 0.
    EXPECT_TRUE(manager->removeWorkspace(0));
    EXPECT_EQ(1, manager->getWorkspaceCount());
    EXPECT_EQ(0, manager->getActiveWorkspaceIndex());
}

TEST_F(WindowLayouts, TheDocumentFormKeepsWorkspacesAndAutoInstantiateAddsTheOtherGlobalLayouts)
{
    UWindowManager* manager = UWindowManager::getInstance();
    for (const char* name : {"One", "Two", "Three"})
        manager->getGlobalLayouts().add(new UWindowLayout(name));
    // Turned off for the manager that stores, so its document form holds a single workspace and
    // the others have to be added by the manager that reads it.
    manager->setAutoInstantiate(false);
    manager->setWorkspaces(nullptr);
    // The new name differs from those of the layouts, so the test can tell the stored workspace
    // from one made anew.
    manager->renameWorkspace(0, "Read");
    auto stored = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(manager->storeWorkspaces(*stored));

    // A second manager stands for another run that has layouts of the same names. Its
    // auto-instantiate setting is left as it was made.
    auto other = CmRef<UWindowManager>::adopt(new UWindowManager());
    for (const char* name : {"One", "Two", "Three"})
        other->getGlobalLayouts().add(new UWindowLayout(name));
    auto empty = CmRef<FAttributes>::adopt(new FAttributes());
    // A document without stored workspaces is reported as false, so a caller can tell it from one
    // that was read.
    EXPECT_FALSE(other->restoreWorkspaces(*empty));
    ASSERT_TRUE(other->restoreWorkspaces(*stored));
    std::vector<std::string> names;
    for (int32 i = 0; i < other->getWorkspaceCount(); ++i)
        names.push_back(other->getWorkspaceName(i));
    // Two and Three are added and One is not: the stored workspace stands for it even though it
    // was renamed, so the match cannot go by the workspace's name.
    EXPECT_EQ((std::vector<std::string>{"Read", "Two", "Three"}), names);
    EXPECT_EQ(0, other->getActiveWorkspaceIndex());
    EXPECT_TRUE(other->getWorkspace(1)->hasFlag(UWindowLayout::kWorkspace));
}

// The attribute forms of the layout lists store no more than their restores take: at the limit they read
// back whole, one more fails the store.
TEST_F(WindowLayouts, TheAttributeFormsStoreNoMoreLayoutsThanTheirRestoresTake)
{
    struct Case
    {
        const char* what;
        // How many layouts are added beyond kMaxLayouts, not a total.
        int32 count;
        bool fits;
    };
    const Case cases[] = {{"at the limit", 0, true}, {"one more", 1, false}};
    for (const Case& c : cases) {
        // The manager's global layouts, in its own form and as the layouts of the document form.
        auto manager = cmNew<UWindowManager>();
        for (int32 i = 0; i < UWindowManager::kMaxLayouts + c.count; ++i)
            manager->getGlobalLayouts().add(new UWindowLayout(std::to_string(i).c_str()));
        auto globals = cmNew<FAttributes>();
        // Beyond the limit the store answers false, so the caller learns at once that the form is
        // not whole, and not when it is read back.
        EXPECT_EQ(c.fits, manager->storeAttributes(*globals)) << "global layouts, " << c.what;
        if (c.fits) {
            auto other = cmNew<UWindowManager>();
            other->restoreAttributes(*globals);
            EXPECT_EQ(UWindowManager::kMaxLayouts, other->getGlobalLayouts().getCount());
        }
        // The same global layouts go into the document form as its project layouts, which is why
        // the count is read from getProjectLayouts below.
        auto document = cmNew<FAttributes>();
        EXPECT_EQ(c.fits, manager->storeWorkspaces(*document)) << "layouts of the document form, " << c.what;
        if (c.fits) {
            auto other = cmNew<UWindowManager>();
            ASSERT_TRUE(other->restoreWorkspaces(*document));
            EXPECT_EQ(UWindowManager::kMaxLayouts, other->getProjectLayouts().getCount());
        }
    }
}

TEST_F(WindowLayouts, TheNameDialogNamesNewLayoutsAndWorkspacesAndCancelKeepsNothing)
{
    UWindowManager* manager = UWindowManager::getInstance();
    open("Score", 0, 0);
    manager->setWorkspaces(nullptr);
    {
        // Each answer lives in its own block, so its responder is gone before the next one is set
        // up.
        NameAnswer cancel(nullptr);
        // Cancel gives -1 in place of an index, and the counts below show that nothing was added.
        EXPECT_EQ(-1, manager->newWorkspace(true));
        EXPECT_EQ(-1, manager->newLayout(true));
        EXPECT_EQ((std::vector<std::string>{CmTranslation::translate("Workspace Name"),
                                            CmTranslation::translate("Layout Name")}),
                  cancel.labels);
    }
    EXPECT_EQ(1, manager->getWorkspaceCount());
    EXPECT_EQ(0, manager->getLayoutCount());
    {
        NameAnswer named("");
        EXPECT_EQ(0, manager->newLayout(true));
        EXPECT_STREQ("", manager->getLayoutName(0)) << "OK with an empty field gives an empty name";
    }
    {
        NameAnswer renamed("Again");
        // The recapture works on the current layout, the one just made, and with true asks for its
        // name again.
        EXPECT_TRUE(manager->recaptureLayout(true));
        EXPECT_STREQ("Again", manager->getLayoutName(0));
    }
}

TEST_F(WindowLayoutFile, APersonSavesAWorkspaceAndGetsItBackAfterARestart)
{
    UWindowManager* manager = UWindowManager::getInstance();
    // Without this the manager would not take the command sent below.
    manager->enableWorkspaces();
    manager->setWorkspaces(nullptr);
    {
        // Named as a person types it: a name is a text of the layout, never a file name.
        NameAnswer typed("..\\Desk/NUL:");
        auto action = CmRef<GAction>::adopt(new GAction("Workspaces", "New"));
        // The message is local and holds the action without owning it; the reference beside it
        // keeps the action alive.
        FMessage interpret("Interpret");
        interpret.setObject("Action", action.get(), false);
        EXPECT_EQ(1, manager->handleMessage(interpret));
    }
    ASSERT_EQ(2, manager->getWorkspaceCount());
    EXPECT_EQ(1, manager->getActiveWorkspaceIndex());
    // Opened after the workspace was made. That this window comes back at the end shows that
    // adding the workspace to the layouts takes in the present arrangement.
    open("Mixer", 120, 90);
    ASSERT_TRUE(manager->addWorkspaceToLayouts(1));
    ASSERT_EQ(1, manager->getLayoutCount());
    // The layout is an entry of its own in the global list: it does not carry the mark of a
    // workspace.
    EXPECT_FALSE(manager->getLayout(0)->hasFlag(UWindowLayout::kWorkspace));
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::saveLayouts());

    // The folder holds the layouts file and nothing named after the workspace.
    EXPECT_EQ((std::vector<std::string>{"Window Layouts.xml"}), userFiles());

    // The next run: the layouts file comes back and its layouts become the workspaces.
    while (documents()->countChildren() > 0) {
        UView* window = documents()->getWindowAt(0);
        documents()->removeView(window);
        window->release();
    }
    // The pointer held in manager is dead from here on; the new instance has to be fetched again.
    UWindowManager::destroyInstance();
    UWindowManager::initialize();
    // Emptied so that a window found at the end was made after the restart.
    mixer->created.clear();
    UWindowManager* next = UWindowManager::getInstance();
    // The factories registered with the former manager when they were made. The new one does not
    // know them, and without them the layout could not bring back its window.
    next->addFactory(score);
    next->addFactory(mixer);
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::loadLayouts());
    next->setWorkspaces(nullptr);
    ASSERT_EQ(1, next->getWorkspaceCount());
    EXPECT_STREQ("..\\Desk/NUL:", next->getWorkspaceName(0));
    EXPECT_EQ(0, next->getActiveWorkspaceIndex());
    // Setting the workspaces made the first one active; the recorded window is brought back here
    // by activating the layout itself.
    ASSERT_TRUE(next->activateLayout(0));
    ASSERT_FALSE(mixer->created.empty());
    EXPECT_EQ(UPoint(120, 90), positionOf(mixer->created.back()));
}

namespace {

// Makes windows of its kind; the window it makes as the designated one has the layout captured anew, as
// outside code that records the arrangement when a window opens may do.
class LayoutRecapturingFactory : public KindFactory
{
public:
    using KindFactory::KindFactory;
    // The base makes the window first, so the new capture can already include it. The pointer is
    // cleared before the capture, so the recapture happens once, at the first window made after it
    // was set.
    UWindow* createWindow(int32 context) override
    {
        UWindow* made = KindFactory::createWindow(context);
        if (UWindowLayout* target = recapture) {
            recapture = nullptr;
            target->capture(0);
        }
        return made;
    }
    // Not owned: the layout has to live until the factory has used it. Null means that the factory
    // makes windows and nothing more.
    UWindowLayout* recapture = nullptr;
};

} // namespace

// A factory that captures the layout anew while the layout restores: the restore goes on over the
// states and the stacking it began with, and each recorded window is made once.
TEST_F(WindowLayouts, AFactoryThatRecapturesTheLayoutLeavesTheRestoreOverWhatItBeganWith)
{
    struct Case
    {
        const char* name;
        const char* recapturing; // the kind whose window recaptures
    };
    const Case cases[] = {{"at the first state", "Draft"}, {"at the last state", "Notes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draft = CmRef<LayoutRecapturingFactory>::adopt(new LayoutRecapturingFactory("Draft"));
        auto notes = CmRef<LayoutRecapturingFactory>::adopt(new LayoutRecapturingFactory("Notes"));
        // The score factory is shared by both cases, unlike the two made here, so its list is
        // emptied for the count of 1 below.
        score->created.clear();
        open("Draft", 10, 10);
        open("Score", 20, 20);
        open("Notes", 30, 30);
        // Noted before the restore, which changes the stacking of the open windows.
        const std::string front = frontToBack().front();
        auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout("Three"));
        ASSERT_TRUE(layout->capture(0));
        ASSERT_EQ(3, layout->countStates());
        (std::string(c.recapturing) == "Notes" ? notes : draft)->recapture = layout;
        EXPECT_TRUE(layout->restore(0));
        ASSERT_EQ(1u, notes->created.size());
        ASSERT_EQ(1u, score->created.size());
        ASSERT_EQ(1u, draft->created.size());
        // More than 3, since the capture ran in the middle of the restore, with windows already
        // made beside ones that were open before. The restore still makes only the three it began
        // with.
        EXPECT_GT(layout->countStates(), 3) << "the layout holds the new capture";
        // The recorded order: the window made for the front-most window of the capture ends active.
        for (KindFactory* factory : {static_cast<KindFactory*>(draft.get()), static_cast<KindFactory*>(notes.get()),
                                     static_cast<KindFactory*>(score.get())})
            EXPECT_EQ(factory->kind == front ? 1 : 0, factory->created.back()->shownActive) << factory->kind;
        // A factory left behind would win the lookup in the next case, as the first of its id, and
        // the new factory would make nothing.
        UWindowManager::getInstance()->removeFactory(draft);
        UWindowManager::getInstance()->removeFactory(notes);
        // The next case expects a capture of exactly three states, so no window may remain open.
        while (documents()->countChildren() > 0) {
            UView* window = documents()->getWindowAt(0);
            documents()->removeView(window);
            window->release();
        }
    }
}
