// The dialog controller: the dialog it builds around a skin template (button row, help button, default
// button, size limits, title, scheme), the modal run answered by a scripted person, and the search for
// controls by tag.
#include "app/help/UHelpViewer.h"
#include "app/help/UOnlineHelp.h"
#include "core/CmRef.h"
#include "platform/files/FNPath.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/plugins/UDialogController.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <string>

namespace dialogcontrollertest {

// These do-nothing functions fill the six slots that OnlineHelpScope passes to
// UHelpViewer::install, with quietShow used for three of them. Help calls made while a test dialog
// runs therefore open nothing on screen.
uint32 quietStart() { return 1; }
void quietEnd(uint32) {}
void quietClose() {}
void quietShow(HWND__*, const char*) {}

// Online help exists (with a viewer that shows nothing) for the length of the scope.
class OnlineHelpScope
{
public:
    // The quiet viewer goes in before the help is touched, so loading the help map cannot reach
    // the viewer that was installed before. The calls it replaces are kept for the destructor.
    OnlineHelpScope()
    {
        previous = UHelpViewer::install({&quietStart, &quietEnd, &quietClose, &quietShow, &quietShow, &quietShow});
        char temp[MAX_PATH] = {};
        // GetTempPathA ends its path with a backslash, so the folder name is appended directly.
        // The process id keeps the name apart from that of another test process running at the
        // same time.
        GetTempPathA(MAX_PATH, temp);
        const std::string folder = std::string(temp) + "no-help-" + std::to_string(GetCurrentProcessId());
        // No map (so the load fails), but the help exists.
        EXPECT_FALSE(UOnlineHelp::loadHelpMap(FNPath(folder.c_str(), FPath::kFolder)));
    }
    // Undoes the constructor in reverse: the help instance is released while the quiet calls are
    // still installed, and only then do the earlier calls return.
    ~OnlineHelpScope()
    {
        UOnlineHelp::releaseInstance();
        UHelpViewer::install(previous);
    }

private:
    UHelpViewerCalls previous;
};

// A controller with named values, an optional default tag and optional own buttons.
class TestDialogController : public UDialogController
{
public:
    explicit TestDialogController(const char* name, UScheme* scheme = nullptr) : UDialogController(name, scheme) {}

    // Answers from `values` and returns null for a name that was not added. The pointer is
    // borrowed, since the map keeps its reference. `name` must not be null, because the lookup
    // builds a std::string from it.
    CmObject* getObjectByName(const char* name) override
    {
        auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.get();
    }
    // One condition name can be true, and only while `ownButtons` is set. With the flag off the
    // name is not even compared.
    bool testCondition(const char* name) override { return ownButtons && std::string(name) == "hasOwnButtons"; }
    int32 getDefaultButtonTag() override { return defaultTag; }

    // A value of the name that targets this controller with the tag.
    UValue* addValue(const char* name, int32 tag)
    {
        // adopt takes over the reference the new object starts with, and the map then holds its
        // own. The returned pointer stays good as long as the map entry does; adding the same name
        // again replaces that entry and drops its reference to the old value.
        auto value = CmRef<UValue>::adopt(new UIntValue(0, 1));
        value->setTarget(this, tag, false);
        values[name] = value;
        return value.get();
    }

    std::map<std::string, CmRef<UValue>> values;
    // Tag 1 is the one `run` looks up as OK, and -1 the one it looks up as Cancel.
    int32 defaultTag = 1;
    bool ownButtons = false;
};

// What the dialog showed in the first round of the scripted person.
struct ControllerSeen
{
    // Counts every round, while the other fields are filled in round 0 alone. After a run, 0 means
    // that no dialog asked for an answer, and 1 that the first action ended it.
    int rounds = 0;
    bool dialogKnown = false; // the controller answered the running dialog
    std::string title;
    std::string settingsName;
    int32 width = 0, height = 0;
    int32 margin = 0, buttonHeight = 0, buttonWidth = 0;
    bool ok = false, cancel = false, help = false;
    std::string defaultButton; // its title, "" for none
    // Stays at its default when the dialog holds no UBaseView, as with a template that does not
    // exist.
    URect view;      // the template's view in the dialog
    // The tests read `left` and `top` as the least width and height.
    URect limits;    // the dialog's size limits
    // Both scheme pointers are kept for comparing addresses; no reference is taken.
    UScheme* viewScheme = nullptr;
    UScheme* dialogScheme = nullptr;
};

// The templates differ in just the attributes under test: `buttons`, `help` and size. In 'tagged',
// 'apply' sits two views deep while 'first' is a direct child, so a search that looked only at the
// top level would miss 'apply'.
const char* const kControllerSkin =
    "<skin><templates>"
    "<template name='plain' size='0,0,120,40'><view size='0,0,120,40'/></template>"
    "<template name='narrow' help='narrow help' size='0,0,20,20'><view size='0,0,20,20'/></template>"
    "<template name='okOnly' buttons='ok' size='0,0,300,40'/>"
    "<template name='okCancel' buttons='ok|cancel' help='dialog help' size='0,0,300,40'/>"
    "<template name='cancelOnly' buttons='cancel' size='0,0,300,40'/>"
    "<template name='tagged' buttons='ok|cancel' size='0,0,300,80'>"
    "<view size='0,0,300,80'><view size='0,0,300,80'><button name='apply' title='Apply' size='10,10,60,20'/>"
    "</view></view><button name='first' title='First' size='100,10,60,20'/></template>"
    "</templates></skin>";

} // namespace dialogcontrollertest

using namespace dialogcontrollertest;

// A test sets up a TestDialogController, hands it to `run`, and compares the ControllerSeen that
// comes back. Readings are taken while the dialog is up, because the controller no longer knows
// the dialog once the modal run is over.
class DialogControllerTest : public uctest::ControllerFixture
{
protected:
    // Runs the controller's dialog; the person looks at it, then does what `act` says (nothing: Esc).
    ControllerSeen run(UDialogController& controller, uint32 style = 0, const char* title = nullptr,
             std::function<void(UModalDialog*)> act = nullptr)
    {
        ControllerSeen seen;
        // The responder writes into `seen` by reference, so `seen` is declared first and outlives
        // the scope. Only round 0 looks and acts. If that did not end the dialog, rounds 1 to 4
        // answer true without further input and round 5 onwards answers false, which bounds the
        // wait.
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            ++seen.rounds;
            if (round > 0)
                return round < 5;
            UModalDialog* dialog = static_cast<UModalDialog*>(window);
            seen.dialogKnown = controller.getDialog() == dialog;
            seen.title = dialog->getTitle().text();
            seen.settingsName = dialog->getSettingsName().text();
            seen.width = dialog->getWidth();
            seen.height = dialog->getHeight();
            // The metrics come from the dialog itself, so expected sizes are worked out from the
            // scheme in force and not from fixed numbers.
            seen.margin = dialog->getMetric(UScheme::kMetricMargin);
            seen.buttonHeight = dialog->getMetric(UScheme::kMetricButtonHeight);
            seen.buttonWidth = dialog->getMetric(UScheme::kMetricButtonWidth);
            seen.ok = UModalDialog::findControlByTag(dialog, 1) != nullptr;
            seen.cancel = UModalDialog::findControlByTag(dialog, -1) != nullptr;
            seen.help = uctest::findViewOfClass(dialog, "UHelpButton") != nullptr;
            if (UView* button = dialog->getDefaultButton())
                seen.defaultButton = button->getTitle().text();
            if (UView* view = uctest::findViewOfClass(dialog, "UBaseView")) {
                seen.view = view->getFrame();
                seen.viewScheme = view->getScheme();
            }
            dialog->getSizeLimits(seen.limits);
            seen.dialogScheme = UScheme::getDialogScheme();
            // The action comes after all the readings, because it may end the dialog. An empty
            // `act` falls back to Esc.
            if (act)
                act(dialog);
            else
                dialog->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc));
            return true;
        });
        // The responder runs inside this call, so `seen` is complete when it returns.
        controller.runDialog(style, title);
        return seen;
    }

    UIWizardSkinScope skin{kControllerSkin};
};

TEST_F(DialogControllerTest, TheTemplateFlagsMakeTheButtonRowAndTheHelpButton)
{
    // The help button depends on this scope: ANarrowDialogWidensForItsButtons runs the same
    // 'narrow' template without it and expects no button.
    OnlineHelpScope help;
    struct Case
    {
        const char* name;
        bool room; // the dialog grew by a button row
        bool ok, cancel, helpButton;
        int32 viewHeight;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, 40},     // no flags, no help key: the fitted size
        {"narrow", true, false, false, true, 20},      // a help key alone: room and the help button
        {"okOnly", true, true, false, false, 40},
        {"okCancel", true, true, true, true, 40},
        {"cancelOnly", true, false, false, false, 40}, // room for Cancel, but only an OK flag adds buttons
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = CmRef<TestDialogController>::adopt(new TestDialogController(c.name));
        const ControllerSeen seen = run(*controller);
        EXPECT_EQ(seen.rounds, 1) << "Esc ends the dialog at once";
        EXPECT_EQ(seen.ok, c.ok);
        EXPECT_EQ(seen.cancel, c.cancel);
        EXPECT_EQ(seen.help, c.helpButton);
        // The expected height is derived from the view's real bottom edge. With a bottom of 50, a
        // margin of 10 and a button height of 20, a dialog without a row is 60 high, and one with
        // a row is 60 + 20 + 2 * 10 = 100.
        const int32 m = seen.margin;
        const int32 fitted = seen.view.bottom + m; // the view at its place, the margin below
        EXPECT_EQ(seen.height, c.room ? fitted + seen.buttonHeight + 2 * m : fitted);
        EXPECT_EQ(seen.view.getHeight(), c.viewHeight) << "the view keeps its size";
    }
}

TEST_F(DialogControllerTest, ANarrowDialogWidensForItsButtons)
{
    // One button (the help key's, even without online help) needs 2 margins and a button width.
    auto controller = CmRef<TestDialogController>::adopt(new TestDialogController("narrow"));
    const ControllerSeen seen = run(*controller);
    EXPECT_FALSE(seen.help) << "no online help, no help button";
    // With a margin of 10 and a button width of 80, the dialog would be 100 wide around a view of
    // 20.
    EXPECT_EQ(seen.width, 2 * seen.margin + seen.buttonWidth);
    EXPECT_EQ(seen.view.getWidth(), 20) << "the view keeps its width";
    EXPECT_EQ(seen.view.getHeight(), 20);
}

TEST_F(DialogControllerTest, TheDefaultButtonIsOkUnlessTheControllerNamesAnotherTag)
{
    struct Case
    {
        const char* name;
        const char* templateName;
        int32 defaultTag;
        bool ownButtons;
        const char* expected; // title of the default button, or "" for none
    };
    // Tag 7 is carried by 'apply' and tag 1 by 'first'. Tag 9 matches neither, so the standard OK
    // button takes over. The 'plain' template has no buttons at all, which leaves nothing to fall
    // back on.
    const Case cases[] = {
        {"tag 1 with standard buttons", "tagged", 1, false, "OK"},
        {"a tag of the subclass, nested deep", "tagged", 7, false, "Apply"},
        {"a tag no control carries", "tagged", 9, false, "OK"},
        {"tag 1 without standard buttons", "plain", 1, false, ""},
        {"no default", "plain", -1, false, ""},
        {"own buttons: the control tagged 1", "tagged", 1, true, "First"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = CmRef<TestDialogController>::adopt(new TestDialogController(c.templateName));
        // Both values are added in every case. In 'plain' no control asks for them, so they change
        // nothing there.
        controller->addValue("apply", 7);
        controller->addValue("first", 1);
        // The settings must be in place before `run`, because the dialog is built and finished
        // within that call.
        controller->defaultTag = c.defaultTag;
        controller->ownButtons = c.ownButtons;
        const ControllerSeen seen = run(*controller);
        // With own buttons, 'first' carries tag 1 and yet `ok` is expected to be false: the lookup
        // on the dialog finds the standard button but not a control inside the template's view.
        // The default button, by contrast, is found there.
        EXPECT_EQ(seen.ok, !c.ownButtons && std::string(c.templateName) == "tagged");
        EXPECT_EQ(seen.defaultButton, c.expected);
    }
}

TEST_F(DialogControllerTest, OkAndCancelEndTheDialogAndTheControllerForgetsIt)
{
    struct Case
    {
        const char* name;
        std::function<void(UModalDialog*)> act;
    };
    const Case cases[] = {
        {"Return presses OK", [](UModalDialog* d) { d->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn)); }},
        {"Cancel pressed", [](UModalDialog* d) { UModalDialog::findControlByTag(d, -1)->press(); }},
        {"closeDialog", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The local is not called `controller`, because that would hide the fixture's
        // controller(), which is needed below to ask whether a modal run is still going.
        auto dialogController = CmRef<TestDialogController>::adopt(new TestDialogController("okCancel"));
        TestDialogController* raw = dialogController.get();
        // A null `act` in the table stands for closeDialog. That action needs the controller of
        // this round, which does not exist when the table is built, so the lambda is made here.
        // Passing the empty function on would press Esc instead.
        const ControllerSeen seen =
            run(*raw, 0, nullptr, c.act ? c.act : [raw](UModalDialog*) { raw->closeDialog(); });
        EXPECT_TRUE(seen.dialogKnown) << "the running dialog is known";
        EXPECT_EQ(seen.rounds, 1) << "the dialog ended at once";
        EXPECT_EQ(raw->getDialog(), nullptr) << "the released dialog is forgotten";
        raw->closeDialog(); // no dialog: nothing
        EXPECT_FALSE(controller()->isModalRunning());
    }
}

TEST_F(DialogControllerTest, TitleNameSizeLimitsAndSchemes)
{
    // Three separate schemes let a pointer comparison tell which one was used. They are declared
    // before the two switches, so they are released after the switches are gone.
    auto viewScheme = CmRef<UScheme>::adopt(new UScheme());
    auto current = CmRef<UScheme>::adopt(new UScheme());
    auto dialogScheme = CmRef<UScheme>::adopt(new UScheme());
    USchemeSwitch currentSwitch(USchemeSwitch::kCurrentScheme, current.get());
    USchemeSwitch dialogSwitch(USchemeSwitch::kDialogScheme, dialogScheme.get());

    auto controller = CmRef<TestDialogController>::adopt(new TestDialogController("plain", viewScheme.get()));
    ControllerSeen seen = run(*controller);
    EXPECT_EQ(seen.title, "plain") << "the translated template name";
    EXPECT_EQ(seen.settingsName, "plain");
    EXPECT_EQ(seen.viewScheme, viewScheme.get());
    EXPECT_EQ(seen.dialogScheme, current.get()) << "modal dialogs take the current scheme while it runs";
    EXPECT_EQ(UScheme::getDialogScheme(), dialogScheme.get()) << "and the dialog scheme comes back";
    // Without the style bit, the least width lies below the view's own 120.
    EXPECT_LT(seen.limits.left, 120);

    // The same controller runs a second dialog here, so nothing of the first run may linger. The
    // title passed in replaces the template name.
    seen = run(*controller, 0x1, "Own title");
    EXPECT_EQ(seen.title, "Own title");
    EXPECT_EQ(seen.limits.left, 120) << "style bit 0x1: the view's size is the least size";
    EXPECT_EQ(seen.limits.top, 40);
}

TEST_F(DialogControllerTest, WithoutTemplateNameOrTemplateThereIsNoDialogOrAnEmptyOne)
{
    auto unnamed = CmRef<TestDialogController>::adopt(new TestDialogController(nullptr));
    // The responder is not called even once, so Esc plays no part in this result.
    EXPECT_EQ(run(*unnamed).rounds, 0) << "no template name: no dialog";
    EXPECT_EQ(unnamed->createView(), nullptr);
    EXPECT_EQ(unnamed->getTemplate(), nullptr);

    auto missing = CmRef<TestDialogController>::adopt(new TestDialogController("noSuchTemplate"));
    const ControllerSeen seen = run(*missing);
    EXPECT_EQ(seen.rounds, 1) << "a dialog without view still runs";
    EXPECT_FALSE(seen.ok);
    EXPECT_EQ(missing->getDialog(), nullptr);
}

TEST(DialogControllerFindControl, FindsTheFirstControlWithTheTagDepthFirst)
{
    // Makes a value that has a tag but no target, since the search looks at the tag alone.
    auto valueOf = [](int32 tag) {
        auto value = CmRef<UValue>::adopt(new UIntValue(0, 1));
        value->setTag(tag);
        return value;
    };
    auto five = valueOf(5);
    auto six = valueOf(6);
    auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 100, 100), "root"));
    // `branch` and `deeper` are raw pointers because addView takes over the reference each starts
    // with; they go away with `root`.
    UView* branch = new UView(URect(0, 0, 100, 100), "branch");
    UView* deeper = new UView(URect(0, 0, 100, 100), "deeper");
    deeper->addView(new UTextButton(URect(0, 0, 10, 10), 0, five.get(), "deep five"));
    branch->addView(deeper);
    root->addView(branch);
    root->addView(new UTextButton(URect(0, 0, 10, 10), 0, five.get(), "later five"));
    root->addView(new UTextButton(URect(0, 0, 10, 10), 0, six.get(), "six"));

    // The walk goes root, branch, deeper and meets "deep five" there, before root's own direct
    // child "later five". A search level by level would return the other button.
    UControl* found = UDialogController::findControl(root.get(), 5);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getTitle().text(), "deep five") << "a child's descendants come before the next child";
    ASSERT_NE(UDialogController::findControl(root.get(), 6), nullptr);
    // A tag that no control carries and a null root both give null, so callers have one result to
    // test for.
    EXPECT_EQ(UDialogController::findControl(root.get(), 7), nullptr);
    EXPECT_EQ(UDialogController::findControl(nullptr, 5), nullptr);
}
