// Dialogs built from skin templates: the standard dialog run from a template (buttons, title, style, size
// limits, scheme, the controller's apply) and the common dialog built from the skin's "CommonDialog"
// template (its style, values, input view and transparent colour), each answered by a scripted person.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/dialogs/UStandardDialog.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

namespace dialogtemplatetest {

// A controller object with the handler interface: it answers "modal apply" (refusing when asked) and
// records the current scheme while its template is built.
class TemplateController : public CmObject, public UHandler
{
    CM_CLASS_UNREGISTERED(TemplateController, CmObject)
public:
    // Answers 1 to accept, -1 to refuse and 0 for a message it does not know. The count goes up
    // before the refusal is looked at, so refused attempts are counted too.
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("modal apply")) {
            ++applies;
            return refuse ? -1 : 1;
        }
        return 0;
    }
    // The handler interface and CmRef share the one count of CmObject, so a reference taken
    // through either side keeps the same object alive.
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }
    CmObject* getObjectByName(const char*) override { return nullptr; }
    // The scheme has to be noted at this moment, because runTemplate has put the earlier one back
    // by the time the test can look. The pointer is only compared, so no reference is taken.
    void templateBuilt(UView*, UIElement*) override { schemeWhileBuilt = UScheme::getCurrent(); }

    bool refuse = false;
    int applies = 0;
    UScheme* schemeWhileBuilt = nullptr;
};

// Hands the key straight to the dialog's handler, so these tests need neither the keyboard focus
// of the system nor its input queue.
void press(UModalDialog* dialog, uint8 key) { dialog->onKeyDown(UKeyCode(0, key)); }

// What the person saw in the first round.
struct Seen
{
    // Counts each call of the responder. A value of 1 means that the first action ended the
    // dialog, and 0 that no dialog ran.
    int rounds = 0;
    std::string title;
    std::string settingsName;
    bool ok = false, cancel = false;
    uint32 style = 0;
    URect limits;
};

// Runs `ask` with a person who looks at the dialog and then acts.
template <class Ask> Seen answered(std::function<void(UModalDialog*)> act, Ask ask)
{
    Seen seen;
    // The scope must live until ask() has returned, since the responder is called from inside the
    // modal loop that ask() starts.
    uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
        ++seen.rounds;
        // Later rounds only give the dialog time to end. From round 5 on the answer is false, so a
        // dialog that ignores its key is not answered without limit.
        if (round > 0)
            return round < 5;
        UModalDialog* dialog = static_cast<UModalDialog*>(window);
        // Texts are copied into strings, because the dialog may be gone when the caller reads the
        // result.
        seen.title = dialog->getTitle().text();
        seen.settingsName = dialog->getSettingsName().text();
        // OK carries tag 1 and Cancel tag -1. A null result means that the template did not ask
        // for that button.
        seen.ok = UModalDialog::findControlByTag(dialog, 1) != nullptr;
        seen.cancel = UModalDialog::findControlByTag(dialog, -1) != nullptr;
        seen.style = dialog->getStyle();
        dialog->getSizeLimits(seen.limits);
        // Acting comes last, as it may end the dialog. Everything that is to be compared has been
        // read by then.
        act(dialog);
        return true;
    });
    ask();
    return seen;
}

// The colour key of a layered window, or -1.
int64 colorKeyOf(UWindow* window)
{
    HWND handle = window->getWindowHandle();
    // Only a layered window can have a colour key, so the style is tested before the attributes
    // are asked for.
    if (!(GetWindowLongA(handle, GWL_EXSTYLE) & WS_EX_LAYERED))
        return -1;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // A layered window may use nothing but an alpha value. The LWA_COLORKEY flag tells whether the
    // returned key counts, which matters because a key of 0 is also the colour black.
    if (!GetLayeredWindowAttributes(handle, &key, &alpha, &flags) || !(flags & LWA_COLORKEY))
        return -1;
    // A COLORREF is an unsigned 32-bit number. Widened to 64 bits it can never be -1, so that
    // value stays free to mean "no key".
    return int64(key);
}

// "ask" sets title, buttons and limits. "tell" leaves them all out and so shows the defaults: the
// template's name as title and OK alone. "styled" has a style of its own, to be weighed against
// one given by the caller.
const char* const kStandardSkin =
    "<skin><templates>"
    "<template name='ask' title='Ask title' buttons='ok|cancel' help='ask help' sizelimit='200,50,900,400'"
    " size='0,0,240,60'><view size='0,0,240,60'/></template>"
    "<template name='tell' size='0,0,240,60'><view size='0,0,240,60'/></template>"
    "<template name='styled' title='Styled' style='dialogstyle|sizable' buttons='cancel' size='0,0,240,60'/>"
    "</templates></skin>";

} // namespace dialogtemplatetest

using namespace dialogtemplatetest;

class DialogTemplateTest : public uctest::ControllerFixture
{
};

TEST_F(DialogTemplateTest, AStandardDialogFromATemplateTakesItsButtonsTitleStyleAndLimits)
{
    UIWizardSkinScope skin(kStandardSkin);
    struct Case
    {
        const char* name;
        const char* templateName;
        const char* title;
        // Null makes the dialog keep its settings under the template's name, "ask". A given name
        // such as "askWindow" takes its place.
        const char* windowName;
        uint8 key;
        // The expected result of runTemplate. Esc gives false where there is a Cancel button, but
        // true in "tell", which has only OK.
        bool answer;
        bool cancel;
        const char* shownTitle;
        const char* settingsName;
    };
    const Case cases[] = {
        {"Return", "ask", nullptr, nullptr, UKeyCode::kKeyReturn, true, true, "Ask title", "ask"},
        {"Esc", "ask", nullptr, "askWindow", UKeyCode::kKeyEsc, false, true, "Ask title", "askWindow"},
        {"a given title", "ask", "Given", nullptr, UKeyCode::kKeyReturn, true, true, "Given", "ask"},
        {"no Cancel flag, Esc", "tell", nullptr, nullptr, UKeyCode::kKeyEsc, true, false, "tell", "tell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of what is expected, so a run that never assigns the result fails
        // the check.
        bool answer = !c.answer;
        const Seen seen = answered([&](UModalDialog* d) { press(d, c.key); }, [&] {
            answer = UStandardDialog::runTemplate(c.templateName, nullptr, 0, c.title, nullptr, c.windowName);
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seen.rounds, 1);
        EXPECT_EQ(seen.title, c.shownTitle);
        EXPECT_EQ(seen.settingsName, c.settingsName);
        EXPECT_TRUE(seen.ok);
        EXPECT_EQ(seen.cancel, c.cancel);
        // Only "ask" has a sizelimit attribute. Its '200,50,900,400' comes back as the left, top,
        // right and bottom of the rectangle.
        if (std::string(c.templateName) == "ask") {
            EXPECT_EQ(seen.limits, URect(200, 50, 900, 400)) << "the template's size limits";
        }
    }

    // The template's style serves when none is given; a given one stays.
    Seen seen = answered([](UModalDialog* d) { press(d, UKeyCode::kKeyEsc); },
                         [] { EXPECT_FALSE(UStandardDialog::runTemplate("styled", nullptr, 0, nullptr)); });
    EXPECT_EQ(seen.title, "Styled");
    // Bit 0x1 stands for sizable here. The caller passed style 0, so it can only have come from
    // the template.
    EXPECT_TRUE(seen.style & 0x1) << "sizable from the template";
    EXPECT_TRUE(seen.cancel);
    // 0x8 is not zero, so the template's style is left aside as a whole. If the two were merged,
    // the sizable bit would be set here as well.
    seen = answered([](UModalDialog* d) { press(d, UKeyCode::kKeyEsc); },
                    [] { UStandardDialog::runTemplate("styled", nullptr, 0x8, nullptr); });
    EXPECT_FALSE(seen.style & 0x1) << "the given style";
}

TEST_F(DialogTemplateTest, AStandardDialogFromATemplateAsksTheControllerBeforeOk)
{
    UIWizardSkinScope skin(kStandardSkin);
    auto controller = CmRef<TemplateController>::adopt(new TemplateController());
    // The refusal must be set before the dialog runs. The scripted person lifts it between the two
    // presses of Return.
    controller->refuse = true;
    bool answer = true;
    Seen seen = answered(
        [&](UModalDialog* d) {
            press(d, UKeyCode::kKeyReturn); // refused: the dialog stays
            controller->refuse = false;
            press(d, UKeyCode::kKeyReturn);
        },
        [&] { answer = UStandardDialog::runTemplate("ask", controller.get(), 0, nullptr); });
    EXPECT_TRUE(answer);
    // Both presses fall in the same round. The first asks the controller and gets -1, the second
    // asks again and gets 1, which makes two questions but only one round.
    EXPECT_EQ(controller->applies, 2);
    EXPECT_EQ(seen.rounds, 1);
}

TEST_F(DialogTemplateTest, RunTemplateBuildsInTheGivenSchemeAndPutsTheCurrentOneBack)
{
    UIWizardSkinScope skin(kStandardSkin);
    auto before = CmRef<UScheme>::adopt(new UScheme());
    auto given = CmRef<UScheme>::adopt(new UScheme());
    auto dialogScheme = CmRef<UScheme>::adopt(new UScheme());
    // Three different schemes are in play, so comparing pointers tells which one was current
    // during the build: the given one, the dialog scheme or the one from before.
    USchemeSwitch current(USchemeSwitch::kCurrentScheme, before.get());
    USchemeSwitch dialogs(USchemeSwitch::kDialogScheme, dialogScheme.get());
    auto controller = CmRef<TemplateController>::adopt(new TemplateController());

    struct Case
    {
        const char* name;
        const char* templateName;
        UScheme* scheme;
        // The scheme the controller should find while its template is built. Null means that the
        // build must not happen, as with a template the skin does not have.
        UScheme* whileBuilt;
        bool answer;
    };
    const Case cases[] = {
        {"the given scheme", "tell", given.get(), given.get(), true},
        {"the dialog scheme", "tell", nullptr, dialogScheme.get(), true},
        {"no template: false", "missing", given.get(), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One controller serves all the cases, so the scheme noted in the case before has to be
        // cleared first. Otherwise the "missing" case would still see the old pointer.
        controller->schemeWhileBuilt = nullptr;
        bool answer = !c.answer;
        const Seen seen = answered([](UModalDialog* d) { press(d, UKeyCode::kKeyReturn); }, [&] {
            answer = UStandardDialog::runTemplate(c.templateName, controller.get(), 0, nullptr, nullptr, nullptr,
                                                  c.scheme);
        });
        EXPECT_EQ(answer, c.answer);
        // Without a template no dialog opens, so the scripted person is never called and the count
        // stays 0.
        EXPECT_EQ(seen.rounds, c.answer ? 1 : 0);
        EXPECT_EQ(controller->schemeWhileBuilt, c.whileBuilt);
        EXPECT_EQ(UScheme::getCurrent(), before.get()) << "the current scheme comes back";
    }
}

TEST_F(DialogTemplateTest, TheCommonDialogStyleComesFromTheSkinsTemplate)
{
    const uint32 given = 0x1;
    struct Case
    {
        const char* name;
        const char* skin; // null: no description
        uint32 style;
    };
    // In the first three cases the caller's bits stay and the common bits are added. In the last
    // one the template's style replaces them: 0x400F2 does not contain the given 0x1.
    const Case cases[] = {
        {"no skin", nullptr, given | UCommonDialog::kCommonStyleBits},
        {"no template", "<skin><templates><template name='other' style='sizable'/></templates></skin>",
         given | UCommonDialog::kCommonStyleBits},
        {"a template without style", "<skin><templates><template name='CommonDialog'/></templates></skin>",
         given | UCommonDialog::kCommonStyleBits},
        {"a template with style",
         "<skin><templates><template name='CommonDialog' style='dialogstyle|title'/></templates></skin>",
         0x400F2 | 0x40 | UCommonDialog::kTemplateStyleBit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWizardSkinScope skin(c.skin ? c.skin : "<skin/>");
        // The scope is always given a skin text, so the case without any description starts from
        // an empty skin and then takes the description away.
        if (!c.skin)
            UIWizard::getInstance()->setDescription(nullptr);
        EXPECT_EQ(UCommonDialog::getCommonDialogStyle(given), c.style);
    }
}

// With the skin's template the dialog shows the template's view over its values; the text typed into the
// "userinput" value comes back when confirmed. Without it the framework's field asks.
TEST_F(DialogTemplateTest, AskStringAsksThroughTheSkinsTemplateWhenThereIsOne)
{
    // The names tie the views to the dialog's values: the label shows "prompt" and the edit works
    // on "userinput". Renaming one here would cut that tie.
    const char* const skinText =
        "<skin><templates><template name='CommonDialog' size='0,0,300,60'>"
        "<label name='prompt' size='10,5,280,20'/>"
        "<edit name='userinput' size='10,30,280,20'/>"
        "</template></templates></skin>";
    struct Case
    {
        const char* name;
        bool withTemplate;
        bool password;
        uint8 key;
        bool confirmed;
        // The caller's text after the dialog. Esc must leave it at "start" even though the person
        // had already changed the input.
        const char* result;
    };
    const Case cases[] = {
        {"template, Return", true, false, UKeyCode::kKeyReturn, true, "typed"},
        {"template, password, Return", true, true, UKeyCode::kKeyReturn, true, "typed"},
        {"template, Esc", true, false, UKeyCode::kKeyEsc, false, "start"},
        {"no template, Return", false, false, UKeyCode::kKeyReturn, true, "typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWizardSkinScope skin(c.withTemplate ? skinText : "<skin/>");
        std::string prompt, title, initial;
        // Starts at -1 so that a responder which never got as far as reading the value is told
        // apart from one that did.
        int32 type = -1;
        bool templateShown = false;
        bool inputIsField = false;
        bool inputFocused = false;
        const Seen seen = answered(
            [&](UModalDialog* d) {
                UCommonDialog* dialog = static_cast<UCommonDialog*>(d);
                templateShown = dialog->getTemplateView() != nullptr;
                UView* input = dialog->getInputView();
                // A failed ASSERT leaves only this lambda, not the test. The key is then not
                // pressed, and the responder's limit on rounds takes over.
                ASSERT_NE(input, nullptr);
                inputIsField = input->isTypeOf("UDialogTextField");
                inputFocused = dialog->getFocusView() == input;
                // The result is used without a null check, so each name asked for must be one of
                // the dialog's values.
                auto valueOf = [dialog](const char* name) {
                    return static_cast<UValue*>(dialog->getValues().getObjectByName(name));
                };
                CmCString text;
                valueOf("prompt")->toString(text);
                prompt = text.text();
                valueOf("title")->toString(text);
                title = text.text();
                type = valueOf("type")->getValue();
                // The framework's own field exists only when no template supplied the input view.
                // The text is then set in the field itself. With a template it goes through the
                // "userinput" value, from which the confirmed text is taken.
                if (UDialogTextField* field = dialog->getInputField()) {
                    initial = field->getText().text();
                    field->setText("typed");
                } else {
                    UValue* value = valueOf("userinput");
                    value->toString(text);
                    initial = text.text();
                    value->setString("typed");
                }
                // The text is changed before the key is pressed, because Return reads the input as
                // it ends the dialog.
                press(d, c.key);
            },
            [&] {
                // These checks run inside the call, since the text lives only here. The responder
                // has already finished by the time askString returns.
                CmCString text("start");
                EXPECT_EQ(UCommonDialog::askString("Ask", "Prompt", "Label", text, c.password), c.confirmed);
                EXPECT_STREQ(text.text(), c.result);
            });
        EXPECT_EQ(seen.rounds, 1);
        EXPECT_EQ(templateShown, c.withTemplate);
        EXPECT_EQ(inputIsField, !c.withTemplate) << "the view made for \"userinput\"";
        EXPECT_TRUE(inputFocused) << "the input view has the focus";
        EXPECT_EQ(initial, "start");
        EXPECT_EQ(prompt, "Prompt");
        EXPECT_EQ(title, "Ask");
        EXPECT_EQ(type, c.password ? int32(UCommonDialog::kPasswordInput) : int32(UCommonDialog::kTextInput));
        EXPECT_TRUE(seen.ok);
        EXPECT_TRUE(seen.cancel);
    }
}

// A skinned template makes the scheme's "windowTransparency" the dialog's colour key.
TEST_F(DialogTemplateTest, ASkinnedCommonDialogTakesTheSchemesTransparentColour)
{
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->setNamedColor("windowTransparency", UColor(0xFF00FFu));
    // The dialog scheme must be in place before the dialog is made, since the colour key is set
    // while it is constructed.
    USchemeSwitch dialogs(USchemeSwitch::kDialogScheme, scheme.get());
    struct Case
    {
        const char* style;
        int64 key;
    };
    // Magenta has equal red and blue parts, so 0xFF00FF is the same number as a UColor value and
    // as a COLORREF. Only "skinstyle" applies the key. A plain "dialogstyle" leaves the window
    // without one.
    const Case cases[] = {{"skinstyle", int64(RGB(0xFF, 0x00, 0xFF))}, {"dialogstyle", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        UIWizardSkinScope skin(std::string("<skin><templates><template name='CommonDialog' style='") + c.style +
                               "' size='0,0,200,50'/></templates></skin>");
        // The dialog is built but never run, as its window already exists after construction. It
        // asks for a width of 350, while the template's view is 200 wide.
        auto dialog = CmRef<UCommonDialog>::adopt(new UCommonDialog(URect(0, 0, 350, 90), "T", 0, 2, "P"));
        ASSERT_NE(dialog->getTemplateView(), nullptr);
        EXPECT_EQ(colorKeyOf(dialog.get()), c.key);
        EXPECT_EQ(dialog->getWidth(), 200) << "fitted to the template's view";
    }
}
