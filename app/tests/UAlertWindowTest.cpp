// Alerts as the person meets them: the window titled with the application's name, the given buttons
// (the first leftmost, default and focused), the check box "Do not show this message again", the text
// area that wraps at 450 pixels, the skin's "CustomAlert" template, and alerts asked for by other threads,
// which wait for the main thread's answer and give up when the program shuts down. A scripted responder
// stands in for the person.
#include "app/UApplication.h"
#include "core/tests/CmTestWaitUntil.h"
#include "app/alerts/UAlertWindow.h"
#include "app/alerts/UMainThreadRequest.h"
#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "core/containers/CmArray.h"
#include "platform/UAlert.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UTextLayout.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/text/UTextView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the person saw of an alert in its first round.
struct Seen
{
    // Goes up once for each alert window, in its first round only. It stays 0 when the window that
    // came up was not a UAlertWindow.
    int alerts = 0;
    std::string title;
    std::vector<std::string> buttons; // left to right
    std::vector<int32> tags;
    // Button tags start at 1, so 0 here and in focusTag means that no such button was found.
    int32 defaultTag = 0;
    int32 focusTag = 0;
    bool checkBox = false;
    std::string message; // the template's "message" value, or the built-in text
};

// Null when no control has the tag, which the search over tags 1 to 3 relies on. The cast is
// unchecked, so a tag passed here must belong to a UDialogButton.
UDialogButton* buttonAt(UWindow* window, int32 tag)
{
    return static_cast<UDialogButton*>(UModalDialog::findControlByTag(window, tag));
}

// Each test gets a fresh fixture and so an empty `seen`. The responder must be in place before an
// alert is asked for, because the asking call returns only once the alert is answered. The tests
// therefore hand both the action and the question to answered().
class AlertTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test asks for an alert
        // without a presenter to show it.
        ASSERT_NE(nullptr, UAlert::getPresenter()) << "the application shows its own alerts";
    }
    // Runs the alert with a responder that notes what it showed and then acts (press, tick, close).
    template <class Ask> int32 answered(std::function<void(UAlertWindow*)> act, Ask ask)
    {
        // The scope is a local of this function and so outlives ask() below. The responder runs
        // inside that call, which is why capturing `act` and the fixture by reference holds.
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            // Later rounds of the same alert neither record nor act again; a second pass would
            // append every button to the lists twice. From round 5 on the answer turns false.
            if (round > 0)
                return round < 5;
            UAlertWindow* alert = cmCast<UAlertWindow>(window);
            if (!alert)
                return false;
            ++seen.alerts;
            seen.title = alert->getTitle().text();
            // Pairs each button with its left edge, so that the lists follow the places on screen
            // and not the tags. If button 2 stood at 10 and button 1 at 110, the recorded tags
            // would be {2, 1} and a test expecting {1, 2} would fail.
            std::vector<std::pair<int32, UDialogButton*>> row;
            for (int32 tag = 1; tag <= 3; ++tag)
                if (UDialogButton* button = buttonAt(alert, tag))
                    row.push_back({button->getFrame().left, button});
            std::sort(row.begin(), row.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& entry : row) {
                seen.buttons.push_back(entry.second->getTitle().text());
                seen.tags.push_back(entry.second->getTag());
            }
            if (UControl* def = alert->getDefaultButton())
                seen.defaultTag = def->getTag();
            // The focus may be on any kind of view, so the type is checked before the cast. With
            // the focus elsewhere, for example on the check box, focusTag stays 0.
            if (UView* focus = alert->getFocusView())
                if (focus->isTypeOf("UDialogButton"))
                    seen.focusTag = static_cast<UDialogButton*>(focus)->getTag();
            CmArray boxes(0, 2);
            alert->collectViews("UCheckBox", &boxes, true);
            seen.checkBox = boxes.getCount() > 0;
            boxes.removeAll();
            // Comes last because it may press a button or close the window; everything to be noted
            // has been read by then.
            act(alert);
            return true;
        });
        return ask();
    }
    // Does not check for null: the alert must have a button with this tag.
    static void press(UAlertWindow* alert, int32 tag) { buttonAt(alert, tag)->press(); }

    // The lists are appended to, never cleared by answered(). A test that shows several alerts and
    // checks them assigns Seen() before the next one.
    Seen seen;
};

} // namespace

TEST_F(AlertTest, AMessageAloneShowsOneOkButtonTitledWithTheApplication)
{
    const int32 answer = answered([](UAlertWindow* a) { press(a, 1); }, [] { return UAlert::show("Saved."); });
    EXPECT_EQ(1, answer);
    EXPECT_EQ(1, seen.alerts);
    EXPECT_EQ(std::string(UApplication::getInstance()->getName().text()), seen.title);
    EXPECT_EQ((std::vector<std::string>{"OK"}), seen.buttons);
    EXPECT_FALSE(seen.checkBox);
}

TEST_F(AlertTest, TheGivenButtonsStandInOrderAndAnswerTheirNumber)
{
    struct Case
    {
        // 0 stands for closing the window without pressing a button, and the alert is then
        // expected to answer 0.
        int32 pressed;
        int32 answer;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{0, 0}}) {
        SCOPED_TRACE(c.pressed);
        seen = Seen();
        const int32 answer = answered(
            [&](UAlertWindow* a) {
                // WM_CLOSE is posted rather than sent, so it is handled by the message loop after
                // the responder has returned, not in the middle of it.
                if (c.pressed)
                    press(a, c.pressed);
                else
                    PostMessageA(a->getWindowHandle(), WM_CLOSE, 0, 0); // the close box
            },
            [] { return UAlert::ask("Replace the preset?", "Overwrite", "Keep Both", "Cancel", nullptr); });
        EXPECT_EQ(c.answer, answer);
        EXPECT_EQ((std::vector<std::string>{"Overwrite", "Keep Both", "Cancel"}), seen.buttons);
        EXPECT_EQ((std::vector<int32>{1, 2, 3}), seen.tags) << "button 1 is leftmost";
        EXPECT_EQ(1, seen.defaultTag);
        EXPECT_EQ(1, seen.focusTag);
    }
}

TEST_F(AlertTest, TheOptionIsShownAsACheckBoxAndWrittenBack)
{
    for (bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        seen = Seen();
        // Starts as true so that both passes prove something: with no tick it must come back
        // false, which shows that the box starts unticked and that its state is written back even
        // when the second button, "Cancel", ends the alert.
        bool dontShow = true;
        const int32 answer = answered(
            [&](UAlertWindow* a) {
                CmArray boxes(0, 2);
                a->collectViews("UCheckBox", &boxes, true);
                if (tick && boxes.getCount() == 1)
                    static_cast<UCheckBox*>(boxes.at(0))->getValueObject()->setIntValue(1);
                boxes.removeAll();
                press(a, 2);
            },
            [&] { return UAlert::ask("Delete it?", "Delete", "Cancel", nullptr, &dontShow); });
        EXPECT_EQ(2, answer);
        EXPECT_TRUE(seen.checkBox);
        EXPECT_EQ(tick, dontShow);
    }
}

TEST_F(AlertTest, TheTextAreaWrapsAt450Pixels)
{
    // The dialog scheme comes first, then the default one, and a plain UFont if there is neither.
    UScheme* scheme = UScheme::getDialogScheme() ? UScheme::getDialogScheme() : UScheme::getDefault();
    const UFont font = scheme ? scheme->getFont(0) : UFont();
    const int32 m = 8;
    const int32 none[3] = {0, 0, 0};
    // The expected width of the text area before wrapping: the text plus three margins. A text
    // measuring 100 pixels gives 100 + 3 * 8 = 124.
    auto widthOf = [&](const std::string& text) {
        UPoint size;
        UTextLayout::measureText(text.c_str(), font, size);
        return size.h + 3 * m;
    };
    // Grows the text one word at a time until it is just over the wrap width. The assertion after
    // the loop makes sure the last word did not carry it past the wide limit, where the middle
    // range would no longer be tested.
    std::string text;
    while (widthOf(text) <= UAlertWindow::kWrapWidth)
        text += "word ";
    ASSERT_LT(widthOf(text), UAlertWindow::kWideWidth);
    EXPECT_EQ(UAlertWindow::kWrapWidth, UAlertWindow::textRect(text.c_str(), font, m, none).getWidth())
        << "between 451 and 599 the text area is 450 wide";
    std::string wide = text;
    while (widthOf(wide) < UAlertWindow::kWideWidth)
        wide += "word ";
    EXPECT_EQ(widthOf(wide), UAlertWindow::textRect(wide.c_str(), font, m, none).getWidth())
        << "from 600 on it keeps its width";
    EXPECT_EQ(widthOf("short"), UAlertWindow::textRect("short", font, m, none).getWidth());
    // Three widths of 200 make 600, far more than "short" needs, so here the buttons decide the
    // width.
    const int32 buttons[3] = {200, 200, 200};
    EXPECT_EQ(600, UAlertWindow::textRect("short", font, m, buttons).getWidth()) << "wide enough for the buttons";
    const URect rect = UAlertWindow::textRect("short", font, m, none);
    // The text starts to the right of the icon, with one margin on either side of it.
    EXPECT_EQ(2 * m + UAlertWindow::kIconSize, rect.left);
    EXPECT_GE(rect.getHeight(), int32(UAlertWindow::kIconSize));
}

// Every line of the message, as the text view breaks and draws it (one pixel in from its left edge), stands
// inside the border of the frame around it, and every line fits the view's height.
TEST_F(AlertTest, EveryLineOfTheMessageIsShownWhole)
{
    UScheme* scheme = UScheme::getDialogScheme() ? UScheme::getDialogScheme() : UScheme::getDefault();
    const UFont font = scheme ? scheme->getFont(0) : UFont();
    // Words that fill the wrapped text area to within a character, then a short second line.
    auto widthOf = [&](const std::string& text) { return UDrawPort::measureStringWidth(font, text.c_str()); };
    std::string filling = "Wm";
    while (widthOf(filling + " Wm") <= UAlertWindow::kWrapWidth)
        filling += " Wm";
    // Goes from wide letters to narrow ones, adding each while it still fits, so that the gap left
    // at the end of the line is smaller than a full stop. A line this full shows at once if the
    // view loses even a few pixels.
    for (const char* piece : {"W", "m", "e", "l", "."})
        while (widthOf(filling + piece) <= UAlertWindow::kWrapWidth)
            filling += piece;
    filling += " and the end.";
    // Forty sentences of 30 characters, 1200 in all, make enough lines to test the height as well
    // as the width.
    std::string paragraph;
    for (int i = 0; i < 40; ++i)
        paragraph += "Some words of a long message. ";
    const std::string cases[] = {
        "Saved.",
        "Your settings could not be saved. The changes you made to them will be lost when the program ends.",
        "The program file \"Z:\\Some Folder\\Some Other Folder\\A Program With A Long Name.fxp\" could not be written.",
        "First line of two.\nThe second line, which is longer than the first one and has to be broken somewhere "
        "along the way.",
        filling,
        paragraph,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        answered(
            [&](UAlertWindow* alert) {
                CmArray views(0, 2);
                alert->collectViews("UTextView", &views, true);
                // A fatal failure leaves only this lambda, so the button is not pressed then; the
                // later rounds of answered() bring the responder to its false answer.
                ASSERT_EQ(1, views.getCount());
                UTextView* view = static_cast<UTextView*>(views.at(0));
                views.removeAll();
                UView* frame = view->getParent();
                ASSERT_NE(nullptr, frame);
                const URect inside = frame->getSize();
                const URect placed = view->getFrame();
                URect local;
                view->getLocalRect(local);
                // Breaks the text again with the view's own rectangle and font, so that the lines
                // measured below match those on screen.
                UTextLayout layout(text.c_str(), local, view->getFont());
                ASSERT_GT(layout.countLines(), 0);
                for (int32 i = 0; i < layout.countLines(); ++i) {
                    const char* line = layout.getLine(i);
                    const int32 width = UDrawPort::measureStringWidth(view->getFont(), line ? line : "");
                    EXPECT_LE(placed.left + 1 + width, inside.right) << "line " << i << ": " << (line ? line : "");
                }
                // The full height is needed for every line: five lines of 16 pixels need a view at
                // least 80 high, or the last one would be cut.
                EXPECT_LE(layout.countLines() * layout.getLineHeight(), placed.getHeight());
                EXPECT_LE(placed.bottom, inside.bottom);
                press(alert, 1);
            },
            [&] { return UAlert::show(text.c_str()); });
    }
}

TEST_F(AlertTest, ButtonWidthsFollowTheMarginAndTheLeastWidth)
{
    UScheme* scheme = UScheme::getDialogScheme() ? UScheme::getDialogScheme() : UScheme::getDefault();
    const int32 m = scheme ? scheme->getMetric(0) : UModalDialog::defaultMetric(0);
    const int32 least = scheme ? scheme->getMetric(2) : UModalDialog::defaultMetric(2);
    // The margin is the divisor in the rounding below, so zero has to stop the test here.
    ASSERT_GT(m, 0);
    // The widths lie around the least width, where the result changes over, and include 4 * m, an
    // exact multiple that must not be raised further.
    for (int32 width : {1, least - 1, least, least + 1, 3 * least + m / 2, 4 * m}) {
        SCOPED_TRACE(width);
        // Rounds up to a multiple of the margin: with m = 8, a width of 61 gives 68 / 8 * 8 = 64,
        // and 64 stays 64. The least width is applied afterwards and is not itself rounded.
        const int32 raised = (width + m - 1) / m * m;
        EXPECT_EQ(std::max(raised, least), UAlertWindow::standardButtonWidth(width));
    }
}

TEST_F(AlertTest, TheSkinsCustomAlertTemplateShowsTheMessageAboveTheButtons)
{
    // The skin stays in use until the test ends, so the second alert below gets the built-in
    // window although the template is still there.
    UIWizardSkinScope skin("<skin><templates><template name='CustomAlert' size='0,0,300,80'>"
                           "<label name='message' size='10,10,280,40'/></template></templates></skin>");
    std::string shownMessage;
    bool hasTemplateLabel = false;
    const int32 answer = answered(
        [&](UAlertWindow* a) {
            CmArray labels(0, 2);
            a->collectViews("ULabel", &labels, true);
            // A label in the window is taken as the sign that the template was used; its title is
            // read only if there is one.
            hasTemplateLabel = labels.getCount() > 0;
            if (hasTemplateLabel)
                shownMessage = static_cast<UView*>(labels.at(0))->getTitle().text();
            labels.removeAll();
            press(a, 2);
        },
        [] { return UAlert::ask("From the skin", "Yes", "No", nullptr, nullptr); });
    EXPECT_EQ(2, answer);
    EXPECT_TRUE(hasTemplateLabel);
    EXPECT_EQ("From the skin", shownMessage);
    EXPECT_EQ((std::vector<std::string>{"Yes", "No"}), seen.buttons);
    EXPECT_EQ(1, seen.defaultTag);

    // With an option the built-in window is used.
    seen = Seen();
    bool option = false;
    answered([&](UAlertWindow* a) { press(a, 1); }, [&] { return UAlert::ask("Built in", "Yes", nullptr, nullptr, &option); });
    EXPECT_TRUE(seen.checkBox);
}

namespace {

// Delivers posted messages on the main thread until the condition holds; false, failing the test with
// `what`, when only the hang guard ended the wait.
[[nodiscard]] bool deliverUntil(const std::string& what, const std::function<bool()>& done)
{
    // Threads waiting for an alert get on only through this dispatch, so it has to run on the main
    // thread. The short sleep keeps the wait from spinning.
    return testwait::until(what, done, [] {
        FMessenger::instance()->dispatchPosted();
        Sleep(5);
    });
}

} // namespace

TEST_F(AlertTest, AlertsOfOtherThreadsAreShownOnTheMainThreadAndAnswerTheirOwnThread)
{
    // Answers run from 0 to 3, so -1 means that the thread has no answer yet.
    std::atomic<int32> first(-1), second(-1);
    bool option = false;
    std::vector<std::string> shownTexts;
    uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
        UAlertWindow* alert = cmCast<UAlertWindow>(window);
        if (!alert || round > 0)
            return round < 5;
        shownTexts.push_back(alert->getText().text());
        EXPECT_TRUE(UController::isUIThread());
        // Either thread may get its request in first, so the responder tells the alerts apart by
        // their text, and the test checks how many were shown but not their order.
        if (alert->getText() == "first") {
            CmArray boxes(0, 2);
            alert->collectViews("UCheckBox", &boxes, true);
            if (boxes.getCount() == 1)
                static_cast<UCheckBox*>(boxes.at(0))->getValueObject()->setIntValue(1);
            boxes.removeAll();
            buttonAt(alert, 2)->press();
        } else {
            buttonAt(alert, 3)->press();
        }
        return true;
    });
    std::thread a([&] { first = UAlert::ask("first", "A", "B", nullptr, &option); });
    std::thread b([&] { second = UAlert::show("second", "X", "Y", "Z", nullptr); });
    // The messages must be delivered before the joins: joining first would block the very thread
    // both alerts wait for. A failed wait does not leave the test here, because destroying a
    // thread that was not joined ends the process.
    EXPECT_TRUE(deliverUntil("both threads' alerts to be answered", [&] { return first >= 0 && second >= 0; }));
    a.join();
    b.join();
    EXPECT_EQ(2, first.load());
    EXPECT_EQ(3, second.load());
    // A plain bool is enough, since it is read only after the join, when the asking thread has
    // finished.
    EXPECT_TRUE(option) << "the check box was written back to the asking thread's flag";
    EXPECT_EQ(2u, shownTexts.size());
}

TEST_F(AlertTest, AWaitingThreadAnswersZeroWhenTheProgramShutsDownAndLaterOnesAtOnce)
{
    std::atomic<int32> answer(-1);
    std::thread waiting([&] { answer = UAlert::ask("never shown", "OK", nullptr, nullptr, nullptr); });
    // Gives the thread time to post its request and start waiting. Nothing is dispatched
    // meanwhile, so no alert can appear.
    Sleep(200);
    EXPECT_EQ(-1, answer.load()) << "it waits for the main thread";
    // Setting the flag has to wake the waiting thread by itself; otherwise the join that follows
    // would never return.
    UMainThreadRequest::setShuttingDown(true);
    waiting.join();
    EXPECT_EQ(0, answer.load());

    // This thread delivers nothing while it waits for the late one: that one is answered without it.
    std::thread late([&] { answer = UAlert::showFromThread("late", nullptr, nullptr, nullptr, nullptr); });
    late.join();
    EXPECT_EQ(0, answer.load());
    // The flag is shared by the whole process, so leaving it set would make later tests' threads
    // get 0 at once. Clearing it before the dispatch below also shows that the old request is
    // skipped because it was given up, not because of the flag.
    UMainThreadRequest::setShuttingDown(false);

    // The request the first thread gave up is skipped when it is delivered at last.
    int shown = 0;
    // Counts any window that comes up, not just alerts, so that nothing shown by the late delivery
    // goes unnoticed.
    uctest::ModalResponderScope scope([&](UWindow*, int32) {
        ++shown;
        return false;
    });
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(0, shown);
}
