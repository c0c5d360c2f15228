// The progress dialogs: their values and layout by options, the abort flag through Esc, the Abort
// button and the busy pump, the remaining-time estimate on the controller's clock, the modal hold while
// shown, and the handler part that the skin builder asks.
#include "core/CmRef.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/display/UProgressBar.h"
#include "ui/views/display/UProgressDialog.h"
#include "ui/views/text/UTextView.h"
#include "ui/views/tests/ProgressTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace uprogressdialogtest {

// Builds progress dialogs and checks them from outside: a tag leads to a value, the value to the
// view or button showing it, and the handler answers by name for the same objects. Work is
// imitated by calling setProgress while the test moves input.ticks by hand, so estimates and pump
// intervals come out exact. An abort travels from a key or the button's value into the caller's
// bool, which the dialog reaches through a pointer. Shown dialogs share the controller's modal
// hold, so a test closes or releases its dialog before it ends.
class ProgressDialogTest : public progresstest::ProgressFixture
{
protected:
    static std::string text(UProgressDialog* dialog, int32 tag)
    {
        UValue* value = dialog->getValue(tag);
        return value && value->isTypeOf("UStringValue") ? static_cast<UStringValue*>(value)->getText().text()
                                                         : "<none>";
    }
    // The dialog's children of the class, in order.
    static std::vector<UView*> childrenOf(UView* dialog, const char* className)
    {
        // Looks at direct children only; a view nested in a template's content view is not found
        // this way.
        std::vector<UView*> found;
        for (int32 i = 0; i < dialog->countChildren(); ++i)
            if (dialog->getChild(i)->isTypeOf(className))
                found.push_back(dialog->getChild(i));
        return found;
    }
    // The text view that shows the value, or null.
    static UTextView* viewOf(UView* dialog, UValue* value)
    {
        // Compares the value object itself, not its text, so two lines that happen to read the
        // same are still told apart.
        for (UView* view : childrenOf(dialog, "UTextView"))
            if (static_cast<UTextView*>(view)->getValue() == value)
                return static_cast<UTextView*>(view);
        return nullptr;
    }
};

TEST_F(ProgressDialogTest, ValuesAndLayoutFollowTheOptionsAndTheAbortFlag)
{
    struct Case
    {
        const char* name;
        bool multiStep;
        uint32 options;
        bool withFlag;
        std::vector<const char*> names;
        // Tells whether a view shows the "time" value. The value itself is expected in each case,
        // even where no line is laid out for it.
        bool timeLine;
    };
    const std::vector<Case> cases = {
        {"plain", false, 0, false, {"title", "info", "time", "abort", "progress"}, false},
        {"remaining time", false, 0x10, false, {"title", "info", "time", "abort", "progress"}, true},
        {"with an abort flag", false, 0, true, {"title", "info", "time", "abort", "progress"}, false},
        {"busy", false, 0x4, true, {"title", "info", "time", "abort", "progress"}, false},
        {"several steps", true, 0, false, {"info", "progress", "step", "progressstepbar", "abort", "time"}, false},
        {"several steps, timed, abortable", true, 0x10, true,
         {"info", "progress", "step", "progressstepbar", "abort", "time"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts true so that the check below can only pass if the constructor writes false
        // through the pointer.
        bool flag = true;
        bool* abort = c.withFlag ? &flag : nullptr;
        CmRef<UProgressDialog> dialog = CmRef<UProgressDialog>::adopt(
            c.multiStep ? new UMultiStepProgressDialog("Work", abort, c.options)
                        : new UProgressDialog("Work", abort, c.options));
        if (c.withFlag) {
            EXPECT_FALSE(flag) << "the caller's flag starts false";
        }
        // Metric 0 serves as the margin on both sides: the frames below run from m to w - m, and
        // the button keeps the same distance from the bottom.
        const int32 m = dialog->getMetric(0);
        const int32 w = dialog->getWidth();
        EXPECT_EQ(UProgressDialog::kWidth, w);
        EXPECT_EQ(c.multiStep ? int32(UMultiStepProgressDialog::kStepHeight) : int32(UProgressDialog::kHeight),
                  dialog->getHeight());

        UHandler* handler = dialog->getHandler();
        for (const char* name : c.names)
            EXPECT_NE(nullptr, handler->getObjectByName(name)) << name;
        // The dialog with several steps has no "title" object, while the plain one must have it;
        // one comparison covers both directions.
        EXPECT_EQ(c.multiStep, handler->getObjectByName("title") == nullptr);
        EXPECT_EQ(nullptr, handler->getObjectByName("other"));
        // The name and the tag must lead to the same object, since a button bound by either one
        // has to reach the same abort flag.
        EXPECT_EQ(dialog->getValue(UProgressDialog::kAbortTag), handler->getObjectByName("abort"));
        // "canCancel" depends on whether a flag was given, not on what it holds: the flag is false
        // here and the answer is still true.
        EXPECT_EQ(c.withFlag, handler->testCondition("canCancel"));
        EXPECT_FALSE(handler->testCondition("other"));
        if (!c.multiStep) {
            EXPECT_EQ("Work", text(dialog.get(), UProgressDialog::kTitleTag));
        }

        UTextView* info = viewOf(dialog.get(), dialog->getValue(UProgressDialog::kInfoTag));
        // The frame is read through this pointer next, so a missing view has to end the test here.
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(URect(m, 30, w - m, 50), info->getFrame());
        EXPECT_EQ(0x2001, info->getStyle());

        UProgressBar* bar = dialog->getBar();
        ASSERT_NE(nullptr, bar);
        EXPECT_EQ(URect(m, 50, w - m, 75), bar->getFrame());
        // 0x10 belongs to the dialog and is kept from the bar, and 0x1 is added by the layout in
        // code. Options 0x4 give the bar 0x5, options 0x10 give it 0x1.
        EXPECT_EQ((c.options & ~0x10u) | 0x1u, bar->getStyle());
        EXPECT_EQ(dialog->getValue(UProgressDialog::kProgressTag), bar->getValueObject());
        EXPECT_EQ(100, bar->getValueObject()->getMax());

        UTextView* time = viewOf(dialog.get(), dialog->getValue(UProgressDialog::kTimeTag));
        // Only option 0x10 lays out the line. Without it viewOf finds no text view holding the
        // value and returns null.
        EXPECT_EQ(c.timeLine, time != nullptr);
        if (time) {
            EXPECT_EQ(URect(m, 85, w - m, 105), time->getFrame());
        }

        if (c.multiStep) {
            // The cast is valid because c.multiStep also chose the class that was constructed
            // above.
            auto* steps = static_cast<UMultiStepProgressDialog*>(dialog.get());
            UTextView* step = viewOf(dialog.get(), dialog->getValue(UProgressDialog::kStepTag));
            ASSERT_NE(nullptr, step);
            EXPECT_EQ(URect(m, 110, w - m, 130), step->getFrame());
            ASSERT_NE(nullptr, steps->getStepBar());
            EXPECT_EQ(URect(m, 130, w - m, 155), steps->getStepBar()->getFrame());
            EXPECT_EQ(dialog->getValue(UProgressDialog::kStepBarTag), steps->getStepBar()->getValueObject());
        }

        UControl* abortButton = dialog->getAbortControl();
        EXPECT_EQ(c.withFlag, abortButton != nullptr);
        if (abortButton) {
            const int32 bottom = dialog->getHeight() - m;
            // Placed from the lower right corner, 100 wide and metric 1 high, so it follows the
            // dialog's height, which differs between the two classes.
            EXPECT_EQ(URect(w - m - 100, bottom - dialog->getMetric(1), w - m, bottom), abortButton->getFrame());
            EXPECT_EQ(dialog->getValue(UProgressDialog::kAbortTag), abortButton->getValueObject());
            EXPECT_EQ(dialog.get(), static_cast<UView*>(abortButton->getParent()));
        }
    }
}

TEST_F(ProgressDialogTest, WithoutATitleTheDialogIsCalledProgress)
{
    // A null title is allowed and replaced by "Progress", both in the window's title and in the
    // value behind the title line.
    auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog(nullptr, nullptr, 0));
    EXPECT_EQ("Progress", std::string(dialog->getTitle().text()));
    EXPECT_EQ("Progress", text(dialog.get(), UProgressDialog::kTitleTag));
}

TEST_F(ProgressDialogTest, EscAndTheAbortButtonSetTheFlagOtherKeysAreOnlyTaken)
{
    struct Case
    {
        const char* name;
        bool withFlag;
        // The lambdas below capture nothing, so they convert to this plain function pointer; what
        // they need comes in as the dialog.
        void (*act)(UProgressDialog*);
        bool aborts;
    };
    const std::vector<Case> cases = {
        {"Esc", true, [](UProgressDialog* d) { EXPECT_TRUE(d->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc, 0))); }, true},
        {"Return", true, [](UProgressDialog* d) { EXPECT_TRUE(d->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn, 0))); },
         false},
        {"a letter", true, [](UProgressDialog* d) { EXPECT_TRUE(d->onKeyDown(UKeyCode('a', 0, 0))); }, false},
        {"the Abort button", true,
         [](UProgressDialog* d) { d->getValue(UProgressDialog::kAbortTag)->setIntValue(1); }, true},
        {"Esc without a flag", false,
         [](UProgressDialog* d) { EXPECT_TRUE(d->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc, 0))); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool flag = false;
        // Without a flag the local bool is never handed over and stays false anyway; for that case
        // wasAborted() is the check that counts.
        auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Work", c.withFlag ? &flag : nullptr, 0));
        c.act(dialog.get());
        EXPECT_EQ(c.aborts, flag);
        EXPECT_EQ(c.aborts, dialog->wasAborted());
    }
}

TEST_F(ProgressDialogTest, EscPressedWhileTheWorkRunsReachesTheFlagThroughThePump)
{
    bool abort = false;
    auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Work", &abort, 0x10));
    dialog->setMaximum(1000);
    dialog->show();
    // Clears what showing the window queued. A pump turn dispatches one message, so a leftover
    // would take the turn meant for the Esc key.
    drainQueue();
    // The limit of 20 ends the loop even if the key never gets through.
    for (int32 done = 1; done <= 20 && !abort; ++done) {
        if (done == 5) {
            // Posted, not sent: SendMessage would call the window procedure directly, and the test
            // would pass without the pump. The second message carries bits 30 and 31, as a real
            // key release does.
            PostMessageA(dialog->getWindowHandle(), WM_KEYDOWN, VK_ESCAPE, 1);
            PostMessageA(dialog->getWindowHandle(), WM_KEYUP, VK_ESCAPE, 1 | (3u << 30));
        }
        input.ticks += 100; // the work's own pace
        dialog->setProgress(done);
    }
    EXPECT_TRUE(abort);
    // A dispatch needs more than 250 ms since the last one, so with steps of 100 ms it falls on
    // every third call: at 3, then at 6. The key posted at 5 is therefore seen at 6, and the loop
    // stops there.
    EXPECT_EQ(6, dialog->getValue(UProgressDialog::kProgressTag)->getValue())
        << "the key waits at most one dispatch interval";
    dialog->close();
}

TEST_F(ProgressDialogTest, TheUserCannotCloseIt)
{
    auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Work", nullptr, 0));
    dialog->show();
    EXPECT_FALSE(dialog->canClose());
    EXPECT_FALSE(dialog->requestClose());
    // Sent, so it has been handled when the call returns. The default handling of WM_CLOSE
    // destroys the window, hence the check that it still exists. Only close(), called by the
    // program, ends the dialog.
    SendMessageA(dialog->getWindowHandle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(IsWindow(dialog->getWindowHandle()));
    dialog->close();
}

TEST_F(ProgressDialogTest, ShownItHoldsTheApplicationUntilItCloses)
{
    auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Work", nullptr, 0));
    // The controller may have no frame window; the checks on its enabled state are then left out.
    HWND frame = controller()->getFrameWindow();
    dialog->show();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog.get(), controller()->getModalOwner());
    if (frame) {
        EXPECT_FALSE(IsWindowEnabled(frame));
    }
    dialog->show(); // once only
    EXPECT_EQ(dialog.get(), controller()->getModalOwner());

    // Taken before close(), so that IsWindow can afterwards be asked about the very window that
    // was shown. The single close() must also undo both show() calls.
    HWND handle = dialog->getWindowHandle();
    dialog->close();
    EXPECT_EQ(nullptr, controller()->getModalOwner());
    if (frame) {
        EXPECT_TRUE(IsWindowEnabled(frame));
    }
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(ProgressDialogTest, ADialogThatGoesWhileShownGivesTheApplicationBack)
{
    HWND frame = controller()->getFrameWindow();
    {
        // No close() here: dropping the last reference at the end of the block has to end the
        // modal hold, enable the frame and take the dialog out of the modal plane.
        auto dialog = CmRef<UMultiStepProgressDialog>::adopt(new UMultiStepProgressDialog("Work", nullptr, 0));
        dialog->show();
        ASSERT_EQ(dialog.get(), controller()->getModalOwner());
    }
    EXPECT_EQ(nullptr, controller()->getModalOwner());
    if (frame) {
        EXPECT_TRUE(IsWindowEnabled(frame));
    }
    EXPECT_EQ(0, controller()->getDesktop()->getModalPlane()->countChildren());
}

TEST_F(ProgressDialogTest, ClosedUnshownItLeavesTheApplicationAlone)
{
    auto holder = CmRef<UProgressDialog>::adopt(new UProgressDialog("Holder", nullptr, 0));
    holder->show();
    auto unshown = CmRef<UProgressDialog>::adopt(new UProgressDialog("Work", nullptr, 0));
    // close() on a dialog that was never shown must not touch the hold, which belongs to the other
    // dialog at this moment.
    unshown->close();
    EXPECT_EQ(holder.get(), controller()->getModalOwner()) << "another hold was ended";
    holder->close();
}

TEST_F(ProgressDialogTest, TheFirstAbortFlagBringsTheAbortButton)
{
    auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Work", nullptr, 0));
    EXPECT_EQ(nullptr, dialog->getAbortControl());
    bool first = false;
    bool second = false;
    dialog->setAbortFlag(&first);
    UControl* button = dialog->getAbortControl();
    ASSERT_NE(nullptr, button);
    // Counted after the first flag has brought its button, so that the second flag can be shown to
    // add nothing.
    const int32 children = dialog->countChildren();
    dialog->setAbortFlag(&second);
    EXPECT_EQ(button, dialog->getAbortControl());
    EXPECT_EQ(children, dialog->countChildren()) << "a replaced flag makes no second button";
    EXPECT_EQ(&second, dialog->getAbortFlag());
    // The abort value writes through the pointer held now, so only the second bool changes; the
    // replaced one is no longer touched.
    dialog->getValue(UProgressDialog::kAbortTag)->setIntValue(1);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    dialog->setAbortFlag(nullptr);
    EXPECT_EQ(nullptr, dialog->getAbortFlag());
    EXPECT_FALSE(dialog->getHandler()->testCondition("canCancel"));
}

TEST_F(ProgressDialogTest, TheRemainingTimeFollowsTheClock)
{
    struct Sample
    {
        // Counted from the start of the case, not from the sample before.
        uint32 atMs;      // after the start
        int32 done;       // of 1000
        const char* line; // the "time" line after the sample
    };
    struct Case
    {
        const char* name;
        std::vector<Sample> samples;
    };
    const char* e = "Estimated Time Remaining: ";
    // The estimate is elapsed time * (1000 - done) / done. At 10 s with 5 done that is 1990 s,
    // shown as 33 minutes 10; at 11 s with 20 done it is 539 s, rounded down to 535, shown as 8
    // minutes 55.
    const std::vector<Case> cases = {
        {"nothing before half a second", {{400, 500, ""}}},
        {"below a minute", {{30000, 500, "30sec"}}},
        {"minutes and seconds", {{100000, 500, "1minutes 40sec"}}},
        {"hours and minutes", {{3700000, 500, "1hour 01minutes"}}},
        {"little progress: rounded down to ten seconds", {{10000, 5, "33minutes 10sec"}}},
        {"some progress: rounded down to five seconds", {{11000, 20, "8minutes 55sec"}}},
        {"an estimate that grows by 4 s is not shown, by 6 s it is",
         {{100000, 500, "1minutes 40sec"}, {104000, 500, "1minutes 40sec"}, {106000, 500, "1minutes 46sec"}}},
        {"an estimate that falls is shown", {{100000, 500, "1minutes 40sec"}, {101000, 600, "1minutes 07sec"}}},
        {"progress 0 restarts the clock and shows nothing",
         {{100000, 500, "1minutes 40sec"}, {200000, 0, "1minutes 40sec"}, {230000, 500, "30sec"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Work", nullptr, 0x10));
        dialog->setMaximum(1000);
        const uint32 start = input.ticks;
        for (const Sample& sample : c.samples) {
            input.ticks = start + sample.atMs;
            dialog->setProgress(sample.done);
            // An empty expectation means that the whole line is empty, without the prefix.
            std::string expected = *sample.line ? std::string(e) + sample.line : std::string();
            EXPECT_EQ(expected, text(dialog.get(), UProgressDialog::kTimeTag)) << "at " << sample.atMs;
        }
        // Goes beyond the latest sample of any case (3,700,000 ms), so the next dialog starts at a
        // later time and the clock never runs back between cases.
        input.ticks = start + 10000000;
    }
}

TEST_F(ProgressDialogTest, TheEstimateOfStepsCountsTheStepsDoneAndTheCurrentOne)
{
    auto dialog = CmRef<UMultiStepProgressDialog>::adopt(new UMultiStepProgressDialog("Work", nullptr, 0x10));
    dialog->setStepMaximum(4);
    dialog->setMaximum(100);
    dialog->setProgress(0); // the clock starts
    const uint32 start = input.ticks;
    // No time has passed since the clock started, so this only records half of the current step;
    // the estimate comes with the step change below.
    dialog->setProgress(50);
    input.ticks = start + 3000;
    // Changing the step renews the time line by itself and leaves the current progress at 50 of
    // 100, which is the 0.5 in the sum.
    dialog->setStepProgress(1);
    EXPECT_EQ(1, dialog->getStepProgress());
    // (1 + 0.5) / 4 done after 3 s: 5 s to go.
    EXPECT_EQ("Estimated Time Remaining: 5sec", text(dialog.get(), UProgressDialog::kTimeTag));

    dialog->setStepText("Second");
    EXPECT_EQ("Second", text(dialog.get(), UProgressDialog::kStepTag));
    dialog->setInfo("All");
    EXPECT_EQ("All", text(dialog.get(), UProgressDialog::kInfoTag));
    dialog->setStepMinimum(1);
    EXPECT_EQ(1, dialog->getValue(UProgressDialog::kStepBarTag)->getMin());
}

TEST_F(ProgressDialogTest, ViewsBuiltFromATemplateTakeTheirPlaces)
{
    auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Work", nullptr, 0x4));
    UHandler* handler = dialog->getHandler();
    UIElement progressElement("progress");
    UIElement abortElement("abort");
    UIElement otherElement("other");

    auto templateBar = CmRef<UProgressBar>::adopt(new UProgressBar(URect(0, 0, 100, 20), 0));
    EXPECT_EQ(templateBar.get(), handler->viewCreated(templateBar.get(), &progressElement));
    EXPECT_EQ(templateBar.get(), dialog->getBar());
    // The bar was made with style 0 and takes over the dialog's option 0x4. The 0x1 that the
    // layout in code adds is not set on a template's bar.
    EXPECT_EQ(0x4u, templateBar->getStyle());

    auto templateAbort = CmRef<UControl>::adopt(new UControl(URect(0, 0, 80, 20), "Abort", nullptr));
    EXPECT_EQ(templateAbort.get(), handler->viewCreated(templateAbort.get(), &abortElement));
    EXPECT_EQ(templateAbort.get(), dialog->getAbortControl());
    EXPECT_FALSE(templateAbort->hasFlag(UView::kVisible)) << "hidden until there is a flag";
    bool flag = false;
    dialog->setAbortFlag(&flag);
    // The first flag shows the template's button instead of creating another one.
    EXPECT_TRUE(templateAbort->hasFlag(UView::kVisible));
    EXPECT_EQ(templateAbort.get(), dialog->getAbortControl());

    auto plain = CmRef<UView>::adopt(new UView(URect(0, 0, 10, 10)));
    EXPECT_EQ(plain.get(), handler->viewCreated(plain.get(), &otherElement));
    // The name alone is not enough: a view of another class under "progress" is handed back
    // untouched and the bar found earlier stays in place.
    EXPECT_EQ(plain.get(), handler->viewCreated(plain.get(), &progressElement)) << "not a progress bar";
    EXPECT_EQ(templateBar.get(), dialog->getBar());
    EXPECT_EQ(nullptr, handler->viewCreated(nullptr, &progressElement));
}

TEST_F(ProgressDialogTest, TheSkinsTemplateGivesTheWindowStyleAndTheContent)
{
    UIWizard skin;
    ASSERT_TRUE(skin.loadDescriptionText(
        "<skin><templates><template name='ProgressDialog' style='dialogstyle|noerase' size='0,0,300,90'>"
        "<textview name='info' size='10,10,280,20'/>"
        "<progressbar name='progress' size='10,40,280,20'/>"
        "<button name='abort' title='Stop' size='200,65,80,20'/>"
        "</template></templates></skin>"));
    // The dialog takes its template from the current skin while it is constructed, so the skin
    // must be set first.
    UIWizard* previous = UIWizard::setCurrent(&skin);
    {
        auto dialog = CmRef<UProgressDialog>::adopt(new UProgressDialog("Work", nullptr, 0x4));
        // The window style comes from the template's style attribute. The option 0x4 is not part
        // of it; it turns up in the bar's style below.
        EXPECT_EQ(uint32(0x400F2 | 0x200), dialog->getStyle());
        // The one child is the template's content view. The layout in code would have put several
        // views directly into the dialog.
        ASSERT_EQ(1, dialog->countChildren()) << "no layout by code";
        UView* content = dialog->getChild(0);
        EXPECT_TRUE(content->isTypeOf("UBaseView"));
        EXPECT_EQ(300, dialog->getWidth());
        EXPECT_EQ(90, dialog->getHeight());
        ASSERT_NE(nullptr, dialog->getBar());
        EXPECT_EQ(content, dialog->getBar()->getParent());
        EXPECT_EQ(0x4u, dialog->getBar()->getStyle());
        // The template gives only names; the bar named "progress" has been bound to the dialog's
        // own value, so setProgress reaches it.
        EXPECT_EQ(dialog->getValue(UProgressDialog::kProgressTag), dialog->getBar()->getValueObject());
        ASSERT_NE(nullptr, dialog->getAbortControl());
        EXPECT_FALSE(dialog->getAbortControl()->hasFlag(UView::kVisible)) << "hidden until there is a flag";
        bool flag = false;
        dialog->setAbortFlag(&flag);
        EXPECT_TRUE(dialog->getAbortControl()->hasFlag(UView::kVisible));
        EXPECT_EQ(1, dialog->countChildren()) << "the template's button, no second one";

        // The multi-step dialog takes only the template's style.
        auto steps = CmRef<UMultiStepProgressDialog>::adopt(new UMultiStepProgressDialog("Steps", nullptr, 0));
        EXPECT_EQ(uint32(0x400F2 | 0x200), steps->getStyle());
        // More than one direct child shows that this dialog was still laid out by code, although
        // the same skin is current.
        EXPECT_GT(steps->countChildren(), 1);
    }
    UIWizard::setCurrent(previous);
}

} // namespace uprogressdialogtest
