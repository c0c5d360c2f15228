// The find controller's history, options and searches, and the text file controller's view, open and save.
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmTextComparisons.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSelectorRunner.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "platform/tests/FInitializerLookup.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UPanel.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/model/USkinClasses.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/tables/UScrollView.h"
#include "ui/views/text/UTextEditController.h"
#include "ui/views/text/UTextEditorBuffer.h"
#include "ui/views/text/UTextEditorView.h"
#include "ui/views/text/UTextFindConroller.h"
#include "ui/views/text/UTextStreamViewer.h"
#include "core/tests/CmCaseModeScope.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace textfindtest {

// A settings group name of its own for each use.
std::string freshGroup()
{
    // The counter lives as long as the process and is raised before use, and the process id keeps
    // test programs running side by side apart. In process 4120 the first call gives
    // "FindTest4120_1" and the second "FindTest4120_2".
    static int counter = 0;
    return "FindTest" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
}

// The group is looked up by name on each call and not kept. The tests depend on the pool handing
// out the same group for the same name, since the controller is also given just the name.
FDefaults* group(const std::string& name) { return FDefaultPool::instance()->getDefaults(name.c_str(), 0, true); }

// Reads the entries through the controller's "history" value, which is what a find window shows.
// The list behind getHistory() is a separate object, which the tests compare after closing. The
// cast is unchecked, so "history" has to stay a UStringListValue.
std::vector<std::string> historyOf(UTextFindConroller& controller)
{
    auto* value = static_cast<UStringListValue*>(controller.getObjectByName("history"));
    std::vector<std::string> out;
    for (int32 i = 0; i < value->getCount(); ++i)
        out.push_back(value->getStringAt(i));
    return out;
}

// Copies the texts so that two histories can be compared as plain vectors. The list may hold
// nothing but CmString, because each element is cast without a check.
std::vector<std::string> textsOf(CmLinkedList* list)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < list->getCount(); ++i)
        out.push_back(static_cast<CmString*>(list->at(i))->getText());
    return out;
}

// The user types into a value: the value's target hears of it.
void userSets(UTextFindConroller& controller, const char* name, const char* text)
{
    // The tests check the effects right after this call, so the controller has to react before
    // setString returns.
    static_cast<UValue*>(controller.getObjectByName(name))->setString(text);
}
// A press is the value 1, and it is not set back to 0 here. The text file test presses "openFile"
// twice this way and expects a dialog both times.
void userPresses(CmObject* value) { static_cast<UValue*>(value)->setIntValue(1); }

// The control below the view bound to the value, depth first.
UControl* controlOf(UView* view, CmObject* value)
{
    // A null view ends the loop at once and gives nullptr. The view passed in is not tested
    // itself, just what lies below it.
    for (int32 i = 0; view && i < view->countChildren(); ++i) {
        UView* child = view->getChild(i);
        // The type test has to come before the cast. Values are compared by identity, so a control
        // bound to another value with equal content does not match.
        if (child->isTypeOf("UControl") && static_cast<UControl*>(child)->getValueObject() == value)
            return static_cast<UControl*>(child);
        // A child is tested before its own children, so an outer control wins over an inner one
        // bound to the same value. The combo box and the edit inside it are such a pair.
        if (UControl* found = controlOf(child, value))
            return found;
    }
    return nullptr;
}

// The combo box control class, registered by its start-up hook when the tests did not run it yet.
void registerComboBox()
{
    // Returning early keeps the hook from registering the class a second time.
    if (UControlClass::isRegistered("combobox"))
        return;
    FInitializer* hook = fstartup_test::findInitializer("UComboBox");
    // A failed ASSERT leaves just this helper, not the calling test. It also requires the helper
    // to return void.
    ASSERT_NE(hook, nullptr);
    EXPECT_TRUE(hook->getFunction()());
}

// Builds a path but creates no file. The same name gives the same path again within one process,
// so each file of a test needs a name of its own.
std::string findTempFile(const char* name)
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends the folder with a backslash, so the name follows directly: "ViewerCopy" in
    // process 4120 becomes "ViewerCopy4120.txt" in the temporary folder.
    return std::string(folder) + name + std::to_string(GetCurrentProcessId()) + ".txt";
}

std::string contentOf(const std::string& path)
{
    // Binary mode keeps "\r\n" as two bytes, which the byte for byte comparisons need. A file that
    // cannot be opened reads as an empty string, so a missing copy shows up as a mismatch with the
    // expected text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file dialogs answer this path (none: cancelled) and record their titles.
struct DialogAnswer
{
    // Path and titles are static because the runner is a plain function with no object to carry
    // them. They outlive a test, so the fixture clears both in SetUp.
    static std::string& path()
    {
        static std::string chosen;
        return chosen;
    }
    static std::vector<std::string>& titles()
    {
        static std::vector<std::string> seen;
        return seen;
    }
    static int32 run(const FFileSelectorRequest& request, CmLinkedList& chosen)
    {
        // The title is recorded before the path is looked at, so a cancelled dialog is listed too.
        // A null title is kept as an empty string.
        titles().push_back(request.title ? request.title : "");
        if (path().empty())
            return 0;
        // The new path object goes to the caller's list, and nothing here deletes it.
        chosen.append(new FNPath(path().c_str(), FPath::kFile));
        return 1;
    }
};

// Puts DialogAnswer in place of the file dialogs for the length of a test and deletes the test's
// files afterwards.
class UTextEditControllerTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the runner and the files are
        // handled while its environment stands.
        ControllerFixture::SetUp();
        previous = setFileSelectorRunner(&DialogAnswer::run);
        DialogAnswer::path().clear();
        DialogAnswer::titles().clear();
    }
    void TearDown() override
    {
        // The runner found in SetUp comes back, so later tests do not get the answers of this one.
        setFileSelectorRunner(previous);
        // The result of DeleteFileA is ignored, so a listed path whose file was not written does
        // no harm.
        for (const std::string& file : files)
            DeleteFileA(file.c_str());
        ControllerFixture::TearDown();
    }
    std::string writeFile(const char* name, const std::string& text)
    {
        std::string path = findTempFile(name);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        files.push_back(path);
        return path;
    }

    FFileSelectorRunner previous = nullptr;
    // Paths to delete in TearDown. writeFile adds its own, and a test adds those that the code
    // under test is going to write.
    std::vector<std::string> files;
};

// The alert hook is a plain function, so it reaches the running fixture's list through this
// pointer. It is set from SetUp to TearDown and null otherwise. recordFindAlert does not check it,
// so the hook may be installed just for that span.
std::vector<std::string>* gFindAlerts = nullptr;
void recordFindAlert(const char* message) { gFindAlerts->push_back(message ? message : ""); }

// An editor with its native control in a shown window, and a find window with a field for the text and a
// control for "findNext", as the find window's template binds them.
class UTextFindWithEditorTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // Set before the hook goes in, because an alert arriving in between would be written
        // through a null pointer.
        gFindAlerts = &alerts;
        previousAlert = UAlert::setShowHook(&recordFindAlert);
        window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(40, 40, 440, 340), 0, "editor"));
        window->show();
        buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
        // The buffer is made first because the view is built on it. The plain pointer serves the
        // tests while the window is open and is not used after TearDown has closed it.
        editor = new UTextEditorView(URect(10, 10, 310, 210), buffer.get(), 0);
        window->addView(editor);
    }
    void TearDown() override
    {
        // Tests that do not call openFindWindow leave findWindow null, among them those that go
        // through openDialog. Otherwise the panel leaves the desktop's plane before its reference
        // is dropped.
        if (findWindow)
            UDesktop::getInstance()->getPlane(UDesktop::kPanelPlane)->removeView(findWindow.get());
        findWindow = nullptr;
        window->close();
        window = nullptr;
        buffer = nullptr;
        // The reverse of SetUp: the previous hook returns first, and then the list it wrote to is
        // given up.
        UAlert::setShowHook(previousAlert);
        gFindAlerts = nullptr;
        ControllerFixture::TearDown();
    }
    // Call this once the controller exists and before the texts whose effect on the focus is
    // checked. The controller has to outlive its use by the panel.
    void openFindWindow(UTextFindConroller& controller)
    {
        findWindow = CmRef<UPanel>::adopt(new UPanel(URect(0, 0, 320, 90), 0, "Find"));
        findWindow->setController(&controller);
        field = new UTextEdit(URect(10, 10, 210, 30), 0, static_cast<UValue*>(controller.getObjectByName("findText")), nullptr, 0);
        // This is a text edit and not a button, so a controller that is to focus it has to find it
        // by its bound value and not by its class.
        next = new UTextEdit(URect(230, 10, 310, 30), 0, static_cast<UValue*>(controller.getObjectByName("findNext")), nullptr, 0);
        findWindow->addView(field);
        findWindow->addView(next);
        UDesktop::getInstance()->getPlane(UDesktop::kPanelPlane)->addView(findWindow.get());
        // Starting on the field lets a test tell a focus that moved to "next" from one that
        // stayed.
        findWindow->setFocusView(field);
    }

    UAlert::ShowHook previousAlert = nullptr;
    // Messages of the alerts shown during the test, oldest first. A search that finds nothing adds
    // one.
    std::vector<std::string> alerts;
    CmRef<UDocWindow> window;
    CmRef<UTextEditorBuffer> buffer;
    UTextEditorView* editor = nullptr;
    CmRef<UPanel> findWindow;
    UTextEdit* field = nullptr;
    UTextEdit* next = nullptr;
};

} // namespace textfindtest

using namespace textfindtest;

// The history shows at most 31 stored searches, the last search first; the options come from the group.
TEST(UTextFindConrollerTest, StartsFromTheStoredHistoryAndOptions)
{
    // The group has to be filled before the controller is made, since the controller takes its
    // starting state from it.
    const std::string name = freshGroup();
    auto stored = new CmLinkedList();
    // The list deletes its strings itself, so the ones created in the loop need no further care.
    stored->setOwnership(CmContainer::kOwnsElements);
    for (int i = 0; i < 40; ++i)
        stored->append(new CmString(("search " + std::to_string(i)).c_str()));
    group(name)->setObject("FindHistory", stored);
    group(name)->setInt("Match Case", 1);

    auto buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), name.c_str()));
    std::vector<std::string> shown = historyOf(*controller);
    // Of the 40 stored searches, "search 0" to "search 30" are shown, which makes 31. The other
    // nine stay in the stored list.
    ASSERT_EQ(shown.size(), 31u);
    EXPECT_EQ(shown.front(), "search 0");
    EXPECT_EQ(shown.back(), "search 30");
    EXPECT_EQ(static_cast<UStringValue*>(controller->getObjectByName("findText"))->getText(), "search 0");
    EXPECT_EQ(static_cast<UValue*>(controller->getObjectByName("matchCase"))->getValue(), 1);
    // "Match Whole Word" was not stored in this group, so the option starts as 0.
    EXPECT_EQ(static_cast<UValue*>(controller->getObjectByName("matchWholeWord"))->getValue(), 0);
    // The controller works on the very list of the group and not on a copy.
    EXPECT_EQ(controller->getHistory(), stored);
    EXPECT_STREQ(controller->getClassName(), "UTextFindConroller");
}

TEST(UTextFindConrollerTest, WithoutHistoryTheGroupGetsAnEmptyOne)
{
    const std::string name = freshGroup();
    // The constructor has to accept a null buffer as well.
    auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(nullptr, name.c_str()));
    // Comparing the pointers shows that the new list was put into the group, and not just made for
    // the controller.
    EXPECT_EQ(group(name)->getObject("FindHistory", "CmLinkedList"), controller->getHistory());
    EXPECT_EQ(controller->getHistory()->getCount(), 0);
    EXPECT_TRUE(static_cast<UStringValue*>(controller->getObjectByName("findText"))->getText().isEmpty());
    EXPECT_TRUE(historyOf(*controller).empty());
}

// Each search runs in the buffer's view with the options and moves its text to the top of the history;
// closing stores the history and the options in the group.
TEST(UTextFindConrollerTest, SearchesRememberTheirTextAndClosingStoresIt)
{
    const std::string name = freshGroup();
    auto buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    buffer->setText("alpha beta gamma");
    // The view stands in no window. Being built on the buffer is enough for the controller to
    // reach it.
    auto view = CmRef<UTextEditorView>::adopt(new UTextEditorView(URect(0, 0, 200, 100), buffer.get(), 0));
    auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), name.c_str()));

    userSets(*controller, "findText", "beta");
    // Setting the text searches at once, with no button pressed. Neither option is set yet, hence
    // the 0 below.
    EXPECT_EQ(view->getFindText(), "beta");
    EXPECT_EQ(view->getFindOptions(), 0);
    static_cast<UValue*>(controller->getObjectByName("matchCase"))->setIntValue(1);
    static_cast<UValue*>(controller->getObjectByName("matchWholeWord"))->setIntValue(1);
    // Options count from the next search on: this one carries both flags, while the search for
    // "beta" above ran with none.
    userSets(*controller, "findText", "gamma");
    EXPECT_EQ(view->getFindOptions(), UTextEditorView::kMatchCase | UTextEditorView::kMatchWholeWord);
    userSets(*controller, "findText", "beta");
    userSets(*controller, "findText", "");
    EXPECT_EQ(view->getFindText(), "beta") << "an empty text searches nothing";
    // After "beta" and "gamma" the history reads gamma, beta. The second "beta" moves to the top,
    // and the empty text adds no entry.
    EXPECT_EQ(historyOf(*controller), (std::vector<std::string>{"beta", "gamma"}));

    userSets(*controller, "findText", "alpha");
    // Clears the view's own find text behind the controller's back. If "alpha" is there again
    // after the press, the button has really searched.
    view->find("", 0);
    userPresses(controller->getObjectByName("findNext"));
    EXPECT_EQ(view->getFindText(), "alpha");
    // "alpha" was searched twice, by typing and by the button, yet stands in the history once.
    EXPECT_EQ(historyOf(*controller), (std::vector<std::string>{"alpha", "beta", "gamma"}));

    userPresses(controller->getObjectByName("close"));
    EXPECT_EQ(textsOf(controller->getHistory()), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(group(name)->getIntValue("Match Case"), 1);
    EXPECT_EQ(group(name)->getIntValue("Match Whole Word"), 1);

    // The next find window starts where this one ended.
    auto next = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), name.c_str()));
    EXPECT_EQ(historyOf(*next), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(static_cast<UStringValue*>(next->getObjectByName("findText"))->getText(), "alpha");
}

// A search takes every entry equal to its text out of the history (in the case mode in force), stored
// repeats and entries added from outside too, and stands first; other entries keep their order.
TEST(UTextFindConrollerTest, ASearchTakesItsEqualsOutOfTheHistory)
{
    CmCaseModeScope scope;
    struct Case
    {
        bool caseSensitive;
        std::vector<const char*> stored;
        const char* added; // by another party to the history value after the first search, or null
        std::vector<const char*> searches;
        std::vector<std::string> history;
    };
    // In the third row the history goes from a, b to c, a, b, then b, c, a, then C, b, c, a and at
    // last c, C, b, a. In the fourth "C" replaces "c", and the final "c" changes nothing because
    // it equals the text in the field. In the last row "X" comes in from outside after the first
    // search, and the final "x" takes out both "x" and "X".
    const Case cases[] = {
        {true, {"Beta", "beta", "alpha", "beta"}, nullptr, {"beta"}, {"beta", "Beta", "alpha"}},
        // Without regard to case the find field keeps "Beta" (the last search) when "beta" is typed.
        {false, {"Beta", "beta", "alpha", "beta"}, nullptr, {"beta"}, {"Beta", "alpha"}},
        {true, {"a", "b"}, nullptr, {"c", "b", "C", "c"}, {"c", "C", "b", "a"}},
        {false, {"a", "b"}, nullptr, {"c", "b", "C", "c"}, {"C", "b", "a"}},
        {true, {"a", "b"}, "x", {"y", "x"}, {"x", "y", "a", "b"}},
        {false, {}, "X", {"x", "y", "x"}, {"x", "y"}},
    };
    for (const Case& c : cases) {
        // Set before the controller is made, so that its whole life runs in one case mode.
        CmStringBuffer::setCaseSensitiveDefault(c.caseSensitive);
        const std::string name = freshGroup();
        auto stored = new CmLinkedList();
        stored->setOwnership(CmContainer::kOwnsElements);
        for (const char* text : c.stored)
            stored->append(new CmString(text));
        group(name)->setObject("FindHistory", stored);
        auto buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
        buffer->setText("a b c x y beta");
        auto view = CmRef<UTextEditorView>::adopt(new UTextEditorView(URect(0, 0, 200, 100), buffer.get(), 0));
        auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), name.c_str()));
        auto* history = static_cast<UStringListValue*>(controller->getObjectByName("history"));
        for (size_t i = 0; i < c.searches.size(); ++i) {
            userSets(*controller, "findText", c.searches[i]);
            // The press makes sure a search runs even if the typed text equals the one in the
            // field. In the second row "beta" counts as equal to "Beta", so the press searches
            // "Beta" and clears out the repeats. Elsewhere it repeats the search just made, which
            // must not change the order.
            userPresses(controller->getObjectByName("findNext"));
            // The entry goes straight into the value, past the controller, so the controller
            // cannot rely on its own record of what the history holds.
            if (c.added && i == 0)
                history->addString(c.added);
        }
        EXPECT_EQ(historyOf(*controller), c.history) << (c.caseSensitive ? "case-sensitive " : "") << c.searches[0];
        // The maximum is the index of the last entry, so it has to shrink as repeats are taken
        // out: three entries give 2.
        EXPECT_EQ(history->getMax(), int32(c.history.size()) - 1);
    }
}

// Many searches, each new text or one searched a little before: remembering each does not walk the
// whole history, and closing stores it in order.
TEST(UTextFindConrollerTest, RememberingASearchDoesNotWalkTheWholeHistory)
{
    // Returns the work that n new searches, their repeats and the final close cost. n has to be a
    // multiple of ten for the check of the first entry to hold.
    auto work = [](int32_t n) {
        const std::string name = freshGroup();
        auto buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
        buffer->setText("text");
        auto view = CmRef<UTextEditorView>::adopt(new UTextEditorView(URect(0, 0, 200, 100), buffer.get(), 0));
        auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), name.c_str()));
        // The counters keep running, so their state is taken here and subtracted at the end.
        // Making the buffer, view and controller is thus left out of the sum.
        const int64_t steps = cmNodeSteps(), visits = cmElementVisits(), comparisons = cmTextComparisons();
        for (int32_t i = 0; i < n; ++i) {
            userSets(*controller, "findText", ("search " + std::to_string(i)).c_str());
            // After each tenth new text the one before it is searched again. At i = 9 "search 8"
            // moves from second place to the top, above "search 9".
            if (i % 10 == 9)
                userSets(*controller, "findText", ("search " + std::to_string(i - 1)).c_str());
        }
        // Closing comes before the final reading, so the cost of storing the history is measured
        // too.
        userPresses(controller->getObjectByName("close"));
        const int64_t work =
            cmNodeSteps() - steps + cmElementVisits() - visits + cmTextComparisons() - comparisons;
        const std::vector<std::string> stored = textsOf(controller->getHistory());
        // The repeats add no entries, so n texts leave n entries. This also shows that closing
        // stores the whole history and not just the 31 entries a new controller shows.
        EXPECT_EQ(stored.size(), size_t(n));
        // The last step repeats the text before the newest: with n = 200 the loop ends at i = 199
        // and then searches "search 198".
        EXPECT_EQ(stored.front(), "search " + std::to_string(n - 2));
        EXPECT_EQ(stored.back(), "search 0");
        return work;
    };
    std::string shown;
    // The bound is on growth and not on a fixed count. A walk through the whole history for each
    // search would make the work grow with the square of n.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;
}

TEST(UTextFindConrollerTest, ABufferWithoutViewIsNotSearched)
{
    auto buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), freshGroup().c_str()));
    userSets(*controller, "findText", "word");
    // With no view to search in, the text is not remembered either.
    EXPECT_TRUE(historyOf(*controller).empty());
}

TEST(UTextFindConrollerTest, KnowsItsBufferAndFocusesTheFindFieldWhenWindowized)
{
    auto buffer = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    auto other = CmRef<UTextEditorBuffer>::adopt(new UTextEditorBuffer());
    auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), freshGroup().c_str()));
    struct Case
    {
        // The message asks whether the controller belongs to this model. Its own buffer answers 1,
        // while another buffer and a null model answer 0.
        CmObject* model;
        int32 answer;
    } cases[] = {{buffer.get(), 1}, {other.get(), 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        FMessage compare("ModelCompare");
        compare.setObject("Model", c.model, false);
        EXPECT_EQ(controller->handleMessage(compare), c.answer);
    }

    auto panel = CmRef<UPanel>::adopt(new UPanel(URect(0, 0, 300, 100), 0, "Find"));
    auto* value = static_cast<UValue*>(controller->getObjectByName("findText"));
    // Bound to another value and added before the find field, so a controller that simply focused
    // the first control would fail.
    UTextEdit* other1 = new UTextEdit(URect(0, 40, 100, 60), 0, static_cast<UValue*>(controller->getObjectByName("matchCase")), nullptr, 0);
    UTextEdit* field = new UTextEdit(URect(0, 0, 100, 20), 0, value, nullptr, 0);
    panel->addView(other1);
    panel->addView(field);
    FMessage windowized("Windowized");
    windowized.setObject("Window", panel.get(), false);
    EXPECT_EQ(controller->handleMessage(windowized), 1);
    EXPECT_EQ(panel->getFocusView(), field);
    // Without a "Window" there is nothing to focus, but the message still counts as handled.
    FMessage alone("Windowized");
    EXPECT_EQ(controller->handleMessage(alone), 1);
    // A message the controller does not know has to answer 0.
    FMessage unknown("Something");
    EXPECT_EQ(controller->handleMessage(unknown), 0);
}

TEST(UTextEditControllerViewTest, TheEditViewIsAViewerInAScrollView)
{
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    // The length is in bytes: three letters and a line feed, twice, make 8.
    stream->write("one\ntwo\n", 8);
    // Writing leaves the position behind the text, so the stream goes back to the start for the
    // viewer to read it.
    stream->rewind();
    auto controller = CmRef<UTextEditController>::adopt(new UTextEditController(stream.get()));
    UIViewElement element;
    element.setName("editView");
    element.setRect(URect(10, 20, 310, 220));
    // The caller takes over the created view, so it is adopted here. createView decides by the
    // element's name what to build.
    auto view = CmRef<UView>::adopt(controller->createView(&element, nullptr));
    ASSERT_TRUE(view && view->isTypeOf("UScrollView"));
    EXPECT_EQ(view->getFrame(), URect(10, 20, 310, 220));
    // createView returns the scroll view around it, so the viewer itself is asked of the
    // controller.
    UTextStreamViewer* viewer = controller->getViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getStream(), stream.get());
    // The line feed at the end closes the second line and does not begin a third.
    EXPECT_EQ(viewer->countLines(), 2);

    element.setName("otherView");
    // An element name the controller does not know gives no view.
    EXPECT_EQ(controller->createView(&element, nullptr), nullptr);
    EXPECT_EQ(controller->getCount(), 2);
    EXPECT_EQ(controller->getNameOfTag(0), std::string("openFile"));
    EXPECT_EQ(controller->getNameOfTag(1), std::string("saveFile"));
}

// Open shows the chosen file and names the window after it; save copies the shown text byte for byte.
TEST_F(UTextEditControllerTest, OpensAndSavesThroughTheFileDialogs)
{
    // Mixes all three line ends and adds the bytes 1 and 255, so a save that converted line ends
    // or characters would show.
    const std::string text = "first line\r\nsecond\rthird\n\x01\xff end";
    const std::string source = writeFile("ViewerSource", text);
    auto controller = CmRef<UTextEditController>::adopt(new UTextEditController());
    UIViewElement element;
    element.setName("editView");
    element.setRect(URect(0, 0, 200, 100));
    auto view = CmRef<UView>::adopt(controller->createView(&element, nullptr));
    auto panel = CmRef<UPanel>::adopt(new UPanel(URect(0, 0, 300, 200), 0, "Before"));
    // The controller names the window it belongs to, so the panel has to know it before the
    // messages and presses below.
    panel->setController(controller.get());
    UDesktop::getInstance()->getPlane(UDesktop::kPanelPlane)->addView(panel.get());

    FMessage before("Before Open");
    EXPECT_EQ(controller->handleMessage(before), 1);
    // No file is open yet, so the title given to the panel gives way to "Untitled".
    EXPECT_EQ(panel->getTitle(), "Untitled");

    // The answer has to be in place before the press, because the dialog runs within it.
    DialogAnswer::path() = source;
    userPresses(controller->getObjectByName("openFile"));
    ASSERT_NE(controller->getStream(), nullptr);
    EXPECT_EQ(controller->getViewer()->getStream(), controller->getStream());
    // "\r\n" is one line end, and a lone "\r" or "\n" is one too: "first line", "second", "third"
    // and the rest make 4.
    EXPECT_EQ(controller->getViewer()->countLines(), 4);
    EXPECT_EQ(panel->getTitle(), FNPath(source.c_str(), FPath::kFile).getName());

    const std::string copy = findTempFile("ViewerCopy");
    // Listed before the save, so TearDown deletes the copy even if a check fails in between.
    files.push_back(copy);
    DialogAnswer::path() = copy;
    userPresses(controller->getObjectByName("saveFile"));
    EXPECT_EQ(contentOf(copy), text);
    EXPECT_EQ(contentOf(source), text);
    EXPECT_EQ(panel->getTitle(), FNPath(copy.c_str(), FPath::kFile).getName());

    // Saving onto the shown file leaves it whole.
    DialogAnswer::path() = source;
    // The target already holds the text. A save that emptied its target before reading from the
    // same file would leave nothing to copy.
    userPresses(controller->getObjectByName("saveFile"));
    EXPECT_EQ(contentOf(source), text);

    // A cancelled dialog changes nothing.
    DialogAnswer::path().clear();
    // A plain pointer for comparison: after the cancelled dialog the controller must still hold
    // this same stream.
    FStream* shown = controller->getStream();
    userPresses(controller->getObjectByName("openFile"));
    EXPECT_EQ(controller->getStream(), shown);
    // Four presses, four dialogs. The last title shows that the cancelled dialog did run and was
    // not skipped.
    EXPECT_EQ(DialogAnswer::titles(), (std::vector<std::string>{"Open File", "Save File", "Save File", "Open File"}));
    controller->setStream(nullptr);
    // The desktop outlives the test, so the panel has to be taken off its plane.
    UDesktop::getInstance()->getPlane(UDesktop::kPanelPlane)->removeView(panel.get());
}

TEST(UTextEditControllerTextFileType, IsPlainText)
{
    const FFileType& type = UTextEditController::textFileType();
    EXPECT_EQ(type.getDescription(), "Text File");
    EXPECT_EQ(type.getExtension(), "txt");
    EXPECT_EQ(type.getUnixExtension(), "txt");
    EXPECT_EQ(type.getTypeCode(), FFileType::codeOf("TXT"));
    // The type carries no MIME type; it is told by its extension and type code.
    EXPECT_TRUE(type.getMimeType().isEmpty());
}

// A selection of fewer than 50 characters is the text to find; a longer one leaves the last search.
TEST_F(UTextFindWithEditorTest, AShortSelectionStartsTheFindField)
{
    // Ten times ten letters give 100 characters, enough for selections on both sides of the limit.
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "abcdefghij";
    buffer->setText(text.c_str());
    // The selections are made in the editor, so it takes over the buffer's new text first.
    editor->syncFromValue();
    const std::string name = freshGroup();
    auto stored = new CmLinkedList();
    stored->setOwnership(CmContainer::kOwnsElements);
    stored->append(new CmString("last search"));
    group(name)->setObject("FindHistory", stored);
    struct Case
    {
        int32 start, end;
        // The end is exclusive: 2 to 12 gives the ten characters "cdefghijab". 0 to 49 is the
        // longest selection that counts. 0 to 60 is too long and 5 to 5 is empty, so both fall
        // back on the stored search.
        std::string expected;
    } cases[] = {{2, 12, "cdefghijab"}, {0, 49, text.substr(0, 49)}, {0, 60, "last search"}, {5, 5, "last search"}};
    for (const Case& c : cases) {
        editor->setSelection(c.start, c.end);
        // The starting text is chosen when the controller is made, so each case sets its selection
        // first and then makes a new one. No search runs, so "last search" stays on top for the
        // next case.
        auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), name.c_str()));
        EXPECT_EQ(static_cast<UStringValue*>(controller->getObjectByName("findText"))->getText(), c.expected.c_str())
            << c.start << "-" << c.end;
    }
}

// A text typed and found moves the focus to the find button, so that Return finds the next one; the
// button itself and a text not found leave the focus where it is.
TEST_F(UTextFindWithEditorTest, AFoundTextFocusesTheFindButton)
{
    buffer->setText("one needle two needle");
    editor->syncFromValue();
    auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), freshGroup().c_str()));
    openFindWindow(*controller);
    EXPECT_EQ(controller->getWindow(), findWindow.get());

    userSets(*controller, "findText", "haystack");
    EXPECT_EQ(findWindow->getFocusView(), field);
    // The text is not in the buffer, so the user is told once. The count is checked before the
    // button searches for it again.
    EXPECT_EQ(alerts.size(), 1u);

    userPresses(controller->getObjectByName("findNext"));
    EXPECT_EQ(findWindow->getFocusView(), field) << "the button searches without moving the focus";

    userSets(*controller, "findText", "needle");
    EXPECT_EQ(findWindow->getFocusView(), next);
    int32 start = 0, end = 0;
    ASSERT_TRUE(editor->getSelection(start, end));
    // "needle" has 6 characters. Just the length is checked, so either of the two places in the
    // text will do.
    EXPECT_EQ(end - start, 6);
}

// The find window of the built-in template: merged into the skin description (whose templates stay), its
// controls bound to the controller's values, titled with the controller's name, a shown panel on the
// desktop with the find field focused; a text typed and found moves the focus to its Find Next button.
TEST_F(UTextFindWithEditorTest, OpenDialogBuildsTheBuiltInFindWindow)
{
    registerComboBox();
    // The template's button height is the default scheme's.
    CmRef<UScheme> savedDefault(UScheme::getDefault());
    // A scheme of the test's own makes the expected button height known, whatever the default
    // scheme says.
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->setMetric(UScheme::kMetricButtonHeight, 23);
    UScheme::setDefault(scheme.get());
    // The skin has no find template, so openDialog has to bring the built-in one. "other" is there
    // to show that the skin's templates survive this.
    UIWizardSkinScope skin("<skin><templates><template name='other' size='0,0,10,10'/></templates></skin>");
    buffer->setText("one needle two needle");
    editor->syncFromValue();
    const std::string name = freshGroup();
    auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), name.c_str()));

    // Without a template name the built-in find window is meant. The null first argument has to be
    // accepted too.
    UWindow* opened = controller->openDialog(nullptr, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isTypeOf("UPanel"));
    EXPECT_EQ(opened->getTitle(), name.c_str());
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(controller->getWindow(), opened);
    EXPECT_TRUE(UDesktop::getInstance()->getPanelPlane()->containsWindow(opened));
    UIDescription* description = UIWizard::getInstance()->peekDescription();
    EXPECT_NE(description->findTemplate("FindTextDialog"), nullptr);
    EXPECT_NE(description->findTemplate("other"), nullptr) << "merged into the skin, not in its place";

    // Each value paired with the class of the control that has to be bound to it, as the template
    // lays them out.
    const struct
    {
        const char* value;
        const char* className;
    } bound[] = {{"findText", "UComboBox"},
                 {"matchCase", "UCheckBox"},
                 {"matchWholeWord", "UCheckBox"},
                 {"findNext", "UTextButton"},
                 {"close", "UTextButton"}};
    for (const auto& b : bound) {
        UControl* control = controlOf(opened, controller->getObjectByName(b.value));
        ASSERT_NE(control, nullptr) << b.value;
        EXPECT_TRUE(control->isTypeOf(b.className)) << b.value << " is a " << control->getClassName();
    }
    // The combo box and its inner edit share this value. controlOf meets the outer one first, so
    // this is the combo box itself.
    UControl* combo = controlOf(opened, controller->getObjectByName("findText"));
    UControl* findNext = controlOf(opened, controller->getObjectByName("findNext"));
    UControl* close = controlOf(opened, controller->getObjectByName("close"));
    // The height comes from the scheme's metric set above and not from a number in the template.
    EXPECT_EQ(findNext->getFrame().getHeight(), 23);
    EXPECT_EQ(close->getFrame().top, findNext->getFrame().bottom + 5);
    // The focused view is the edit inside the combo box, a different control, so the two are
    // compared by their value and not by pointer.
    UView* focus = opened->getFocusView();
    ASSERT_TRUE(focus && focus->isTypeOf("UControl"));
    EXPECT_EQ(static_cast<UControl*>(focus)->getValueObject(), combo->getValueObject())
        << "the find field (the combo box's edit) takes the focus";

    userSets(*controller, "findText", "needle");
    EXPECT_EQ(opened->getFocusView(), findNext);
    int32 start = 0, end = 0;
    ASSERT_TRUE(editor->getSelection(start, end));
    EXPECT_EQ(end - start, 6);
    opened->close();
    // Closing has to clear the controller's window, or it would go on pointing to a closed one.
    EXPECT_EQ(controller->getWindow(), nullptr);
    UScheme::setDefault(savedDefault.get());
}

// A skin's own find template serves instead of the built-in one; a template name of the skin is built as
// it stands; an unknown name opens nothing and merges nothing.
TEST_F(UTextFindWithEditorTest, OpenDialogTakesTheSkinsTemplates)
{
    UIWizardSkinScope skin("<skin><templates>"
                           "<template name='FindTextDialog' size='0,0,100,40'><view title='skin find' size='0,0,100,40'/></template>"
                           "<template name='myFind' size='0,0,100,40'><view title='my find' size='0,0,100,40'/></template>"
                           "</templates></skin>");
    // A null name asks for the standard find template, which this skin supplies itself.
    const struct
    {
        const char* templateName;
        const char* child; // title of the window's view's child, null: no window
    } cases[] = {{nullptr, "skin find"}, {"myFind", "my find"}, {"missing", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateName ? c.templateName : "(built-in)");
        auto controller = CmRef<UTextFindConroller>::adopt(new UTextFindConroller(buffer.get(), freshGroup().c_str()));
        // Here the desktop is passed, where the test of the built-in window passes null. Both have
        // to work.
        UWindow* opened = controller->openDialog(UDesktop::getInstance(), c.templateName);
        if (!c.child) {
            // No window was opened, so there is nothing to close in this case.
            EXPECT_EQ(opened, nullptr);
            continue;
        }
        ASSERT_NE(opened, nullptr);
        // The window holds one view made from the template, and that view holds the template's
        // single child. The child's title tells which template was used.
        ASSERT_EQ(opened->countChildren(), 1);
        UView* view = opened->getChild(0);
        ASSERT_EQ(view->countChildren(), 1);
        EXPECT_STREQ(view->getChild(0)->getTitle().text(), c.child);
        opened->close();
    }
    // Looked up after all three cases, so neither the default name nor the unknown one may have
    // touched the skin's template.
    UIElement* found = UIWizard::getInstance()->peekDescription()->findTemplate("FindTextDialog");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->countChildren(), 1) << "the skin's template was not replaced";
}

// The built-in template is a skin text the description reader takes as it stands.
TEST(UTextFindConrollerTest, TheBuiltInTemplateReads)
{
    auto description = readSkinDescription(UTextFindConroller::getBuiltInTemplateText(), nullptr);
    UIElement* found = description->findTemplate("FindTextDialog");
    ASSERT_NE(found, nullptr);
    // This is the title in the template itself. A window opened from it carries the controller's
    // name instead.
    EXPECT_STREQ(static_cast<UIViewElement*>(found)->getTitle().text(), "Find");
}
