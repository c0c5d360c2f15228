/*
 * Shows the progress of work that runs on the main thread and estimates the time it still needs.
 * The operation calls the setters, which write into a tagged value list; the bars and text views
 * are built over those values. Setting a text also pumps messages, while setting a position
 * recomputes the estimate through the virtual updateProgress, so the multi-step dialog can weigh
 * in its second bar. An abort request, by button or Esc, only sets the caller's flag, which the
 * operation has to poll. Options and values must be in place before any content is built, because
 * both the template and the coded layout read them.
 */
#include "ui/views/display/UProgressDialog.h"

#include "core/CmTranslation.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/display/UProgressBar.h"
#include "ui/views/display/UProgressIntValue.h"
#include "ui/views/display/UProgressPump.h"
#include "ui/views/text/UTextView.h"

#include <windows.h>

#include <cstdio>

namespace {

const int32 kInfoTextStyle = 0x2001;
const int32 kTimeTextStyle = 1;
// The same bit as UProgressBar::kFramed.
const uint32 kBarFramed = 0x1;

const char* uprogressTitle(const char* title) { return title ? title : CmTranslation::translate("Progress"); }

const char* const kProgressTemplate = "ProgressDialog";
// Window styles of a built template that ask for the scheme's transparent colour.
const uint32 kTransparentStyles = 0x10008200;

// The skin's "ProgressDialog" template, or null.
UITemplateElement* uprogressTemplate()
{
    // Each link may be missing, and the type is checked before the cast, so callers get either a
    // real template element or null.
    UIWizard* skin = UIWizard::getCurrent();
    UIDescription* description = skin ? skin->peekDescription() : nullptr;
    UIElement* element = description ? description->findTemplate(kProgressTemplate) : nullptr;
    return element && element->isType(UITemplateElement::kType) ? static_cast<UITemplateElement*>(element) : nullptr;
}

// The template's window style, else the fixed dialog style.
uint32 uprogressStyle()
{
    // Runs in the constructor's initialiser list: the window style has to be known before the
    // window is made, long before buildFromTemplate creates the view.
    UITemplateElement* element = uprogressTemplate();
    return element ? uint32(element->getStyle()) : UModalDialog::kNoCloseBoxStyle;
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// UProgressDialog
//------------------------------------------------------------------------------------------------------------

UProgressDialog::UProgressDialog(const URect& frame, const char* title, bool* flag)
    : UModalDialog(frame, uprogressStyle(), uprogressTitle(title)), handler(this), abortFlag(flag)
{
    if (abortFlag)
        *abortFlag = false;
}

UProgressDialog::UProgressDialog(const char* title, bool* flag, uint32 dialogOptions)
    : UProgressDialog(URect(0, 0, kWidth, kHeight), title, flag)
{
    // The delegated constructor leaves options at 0. They are set before any building, since
    // viewCreated, addBar and the layout read them.
    options = dialogOptions;
    values.addStringValue(nullptr, kTitleTag, "title")->setText(getTitle().text());
    values.addStringValue(nullptr, kInfoTag, "info");
    values.addStringValue(nullptr, kTimeTag, "time");
    // The dialog itself is the listener here, so a press of the button arrives in update.
    values.addBoolValue(this, kAbortTag, "abort");
    values.add(new UProgressIntValue(), nullptr, kProgressTag, "progress");
    // The coded layout is the fallback. A template brings its own abort control, which viewCreated
    // picks up.
    if (!buildFromTemplate()) {
        layOutMain();
        if (abortFlag)
            addAbortButton();
    }
    centerOnScreen();
}

bool UProgressDialog::buildFromTemplate()
{
    if (!uprogressTemplate())
        return false;
    // While the view is being built, the handler resolves value names and viewCreated records the
    // bar and the abort control.
    UView* view = UIWizard::getCurrent()->createView(kProgressTemplate, &handler, nullptr);
    if (!view)
        return false;
    if (view->isTypeOf("UBaseView") && (static_cast<UBaseView*>(view)->getWindowStyle() & kTransparentStyles))
        setTransparentSchemeColor("windowTransparency");
    // Layout stays off while the view is added and the dialog takes its size; the earlier state is
    // then restored rather than simply switched on.
    const bool wasSuspended = hasFlag(kLayoutSuspended);
    setLayoutSuspended(true);
    addView(view);
    sizeToFit(0, 0);
    setLayoutSuspended(wasSuspended);
    if (options & kShowRemainingTime) {
        startTime = UInputSource::get().getTickCount();
        lastShownSeconds = kNothingShown;
    }
    return true;
}

UProgressDialog::~UProgressDialog() { endHold(); }

void UProgressDialog::endHold()
{
    if (!holding)
        return;
    // Cleared first, so that close followed by the destructor ends the hold just once.
    holding = false;
    if (UController* ui = UController::getInstance())
        ui->endApplicationHold(this);
}

void UProgressDialog::addTextView(const URect& frame, int32 style, int32 tag)
{
    addView(new UTextView(frame, nullptr, style, values.findValue(tag)));
}

UProgressBar* UProgressDialog::addBar(const URect& frame, int32 tag)
{
    UValue* value = values.findValue(tag);
    if (value)
        value->setMax(100);
    // The remaining-time bit belongs to the dialog, not to the bar, so it is masked out; coded
    // bars are always framed.
    UProgressBar* made = new UProgressBar(frame, value, (options & ~uint32(kShowRemainingTime)) | kBarFramed);
    addView(made);
    return made;
}

void UProgressDialog::layOutMain()
{
    const int32 m = getMetric(0);
    const int32 w = getWidth();
    addTextView(URect(m, 30, w - m, 50), kInfoTextStyle, kInfoTag);
    bar = addBar(URect(m, 50, w - m, 75), kProgressTag);
    if (options & kShowRemainingTime) {
        addTextView(URect(m, 85, w - m, 105), kTimeTextStyle, kTimeTag);
        startTime = UInputSource::get().getTickCount();
        lastShownSeconds = kNothingShown;
    }
}

void UProgressDialog::addAbortButton()
{
    const int32 m = getMetric(0);
    const int32 right = getWidth() - m;
    const int32 bottom = getHeight() - m;
    // Placed from the bottom right corner inwards: 100 wide, one margin away from both edges.
    URect frame(right - kAbortWidth, bottom - getMetric(1), right, bottom);
    UScheme* scheme = getScheme();
    UView* button = scheme ? scheme->createControl(0, frame, 0, values.findValue(kAbortTag),
                                                   CmTranslation::translate("Abort"))
                           : nullptr;
    // Without a scheme there is no button and abortControl stays null; Esc still works when there
    // is a flag.
    if (!button)
        return;
    addView(button);
    if (button->isTypeOf("UControl"))
        abortControl = static_cast<UControl*>(button);
}

void UProgressDialog::setAbortFlag(bool* flag)
{
    // Only the change from no flag to a flag brings up the button. Taking the flag away leaves the
    // button visible, but update and onKeyDown then do nothing with a request. The new flag keeps
    // its current content, unlike in the constructor.
    if (!abortFlag && flag) {
        if (abortControl)
            abortControl->show();
        else
            addAbortButton();
    }
    abortFlag = flag;
}

void UProgressDialog::setText(int32 tag, const char* text)
{
    // An unknown tag or a value that holds no string is ignored.
    if (UValue* value = values.findValue(tag))
        if (value->isTypeOf("UStringValue"))
            static_cast<UStringValue*>(value)->setText(text);
}

void UProgressDialog::setInfo(const char* text)
{
    setText(kInfoTag, text);
    // The caller is busy on the main thread, so messages are handled here to let the new text
    // appear and Abort respond.
    pumpBusyMessages();
}

void UProgressDialog::setMinimum(int32 value)
{
    if (UValue* progress = values.findValue(kProgressTag))
        progress->setMin(value);
}

void UProgressDialog::setMaximum(int32 value)
{
    if (UValue* progress = values.findValue(kProgressTag))
        progress->setMax(value);
}

void UProgressDialog::setProgress(int32 value)
{
    if (UValue* progress = values.findValue(kProgressTag))
        progress->setValue(value);
    // Virtual: in the multi-step dialog this also takes the step bar into account.
    updateProgress();
}

void UProgressDialog::setBarStyle(uint32 bits)
{
    if (bar)
        bar->setStyle(bits);
}

void UProgressDialog::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    // Any notification from the abort value counts as a request and ends here, even without a
    // flag.
    if (value && value->getTag() == kAbortTag) {
        if (abortFlag) {
            *abortFlag = true;
            aborted = true;
        }
        return;
    }
    UModalDialog::update(subject, code);
}

bool UProgressDialog::onKeyDown(UKeyCode key)
{
    if (key.keyCode == UKeyCode::kKeyEsc && abortFlag) {
        *abortFlag = true;
        aborted = true;
    }
    return true;
}

void UProgressDialog::show()
{
    // A second call must not take the application hold again, as endHold gives it back only once.
    if (isVisible())
        return;
    if (HWND handle = getWindowHandle())
        ShowWindow(handle, SW_SHOW);
    UWindow::show();
    if (UController* ui = UController::getInstance()) {
        ui->beginApplicationHold(this);
        holding = true;
    }
    pumpBusyMessages();
}

void UProgressDialog::close()
{
    // The hold ends while the window still exists; the destructor covers a dialog that was never
    // closed.
    endHold();
    UWindow::close();
}

void UProgressDialog::updateProgress()
{
    UValue* progress = values.findValue(kProgressTag);
    updateRemainingTime(progress ? progress->getNormalized() : 0.0f);
}

void UProgressDialog::updateRemainingTime(float fraction)
{
    const uint32 now = UInputSource::get().getTickCount();
    // Written as a negation so that NaN also restarts the clock; it also keeps the division below
    // away from 0.
    if (!(fraction > 0.0f)) {
        startTime = now;
        return;
    }
    if (fraction > 1.0f)
        fraction = 1.0f;
    // The unsigned difference stays right when the tick counter wraps around between the two
    // readings.
    const double elapsed = (now - startTime) / 1000.0;
    if (elapsed < 0.5)
        return;
    // Assumes the rest goes at the average speed so far: 10 s at fraction 0.25 gives 40 s in
    // total, so 30 s remain.
    uint32 seconds = uint32(elapsed / fraction - elapsed + 0.5);
    // Early estimates are coarse, so 127 s shows as 120 at fraction 0.005 and as 125 at 0.02. Up
    // to 60 s nothing is rounded.
    if (seconds > 60) {
        if (fraction < 0.01f)
            seconds -= seconds % 10;
        else if (fraction < 0.03f)
            seconds -= seconds % 5;
    }
    if (seconds == lastShownSeconds)
        return;
    // Shorter estimates show at once, while growth must exceed 5 s or 1 %, whichever is larger:
    // after 40, 45 is held back and 46 is shown. kNothingShown is the largest uint32, so the first
    // estimate skips this test.
    if (seconds > lastShownSeconds) {
        const uint32 tolerance = seconds / 100 > 5 ? seconds / 100 : 5;
        if (seconds - lastShownSeconds <= tolerance)
            return;
    }
    lastShownSeconds = seconds;
    // 3725 s becomes 1 hour 02 minutes, with the seconds dropped; 125 s becomes 2 minutes 05 sec.
    const uint32 hours = seconds / 3600;
    const uint32 minutes = (seconds % 3600) / 60;
    const uint32 rest = seconds % 60;
    const char* estimated = CmTranslation::translate("Estimated Time Remaining:");
    char text[256];
    if (hours > 0)
        snprintf(text, sizeof text, "%s %d%s %02d%s", estimated, int32(hours), CmTranslation::translate("hour"),
                 int32(minutes), CmTranslation::translate("minutes"));
    else if (minutes > 0)
        snprintf(text, sizeof text, "%s %d%s %02d%s", estimated, int32(minutes), CmTranslation::translate("minutes"),
                 int32(rest), CmTranslation::translate("sec"));
    else
        snprintf(text, sizeof text, "%s %d%s", estimated, int32(rest), CmTranslation::translate("sec"));
    setText(kTimeTag, text);
}

CmObject* UProgressDialog::HandlerPart::asObject() { return owner; }

CmObject* UProgressDialog::HandlerPart::getObjectByName(const char* name)
{
    // The names given to the value list in the constructor are the ones a template can refer to,
    // so renaming one breaks its binding.
    return owner->values.getObjectByName(name);
}

bool UProgressDialog::HandlerPart::testCondition(const char* name)
{
    return name && CmCString(name) == "canCancel" && owner->abortFlag != nullptr;
}

UView* UProgressDialog::HandlerPart::viewCreated(UView* view, UIElement* element)
{
    // Called from within createView, while the owner is still being constructed; it may use only
    // members that are already set.
    if (!view || !element)
        return view;
    if (element->getName() == "progress" && view->isTypeOf("UProgressBar")) {
        owner->bar = static_cast<UProgressBar*>(view);
        // Replaces whatever style the template gave the bar.
        owner->bar->setStyle(owner->options);
    } else if (element->getName() == "abort" && view->isTypeOf("UControl")) {
        owner->abortControl = static_cast<UControl*>(view);
        // Hidden rather than removed, so that setAbortFlag can show it later.
        if (!owner->abortFlag)
            view->hide();
    }
    return view;
}

//------------------------------------------------------------------------------------------------------------
// UMultiStepProgressDialog
//------------------------------------------------------------------------------------------------------------

UMultiStepProgressDialog::UMultiStepProgressDialog(const char* title, bool* flag, uint32 dialogOptions)
    : UProgressDialog(URect(0, 0, kWidth, kStepHeight), title, flag)
{
    // This constructor goes through the protected one, so no template content is built and the
    // layout is always the coded one. The values come first because the text views and bars look
    // them up by tag.
    options = dialogOptions;
    values.addStringValue(nullptr, kInfoTag, "info");
    values.add(new UProgressIntValue(), nullptr, kProgressTag, "progress");
    values.addStringValue(nullptr, kStepTag, "step");
    values.add(new UProgressIntValue(), nullptr, kStepBarTag, "progressstepbar");
    values.addBoolValue(this, kAbortTag, "abort");
    values.addStringValue(nullptr, kTimeTag, "time");
    layOutMain();
    const int32 m = getMetric(0);
    const int32 w = getWidth();
    // Starts at 110, below the remaining-time line that layOutMain ends at 105, so the place stays
    // free whether or not that line is shown.
    addTextView(URect(m, 110, w - m, 130), kTimeTextStyle, kStepTag);
    stepBar = addBar(URect(m, 130, w - m, 155), kStepBarTag);
    if (abortFlag)
        addAbortButton();
    centerOnScreen();
}

void UMultiStepProgressDialog::setStepText(const char* text)
{
    setText(kStepTag, text);
    pumpBusyMessages();
}

void UMultiStepProgressDialog::setStepMinimum(int32 value)
{
    if (UValue* step = values.findValue(kStepBarTag))
        step->setMin(value);
}

void UMultiStepProgressDialog::setStepMaximum(int32 value)
{
    if (UValue* step = values.findValue(kStepBarTag))
        step->setMax(value);
}

void UMultiStepProgressDialog::setStepProgress(int32 value)
{
    if (UValue* step = values.findValue(kStepBarTag))
        step->setValue(value);
    updateProgress();
}

int32 UMultiStepProgressDialog::getStepProgress()
{
    UValue* step = values.findValue(kStepBarTag);
    return step ? step->getValue() : 0;
}

void UMultiStepProgressDialog::updateProgress()
{
    UValue* step = values.findValue(kStepBarTag);
    UValue* progress = values.findValue(kProgressTag);
    const double s = step ? step->getValue() : 0;
    // A maximum of 0 would divide by zero, so 1 stands in for it.
    const double n = step && step->getMax() != 0 ? step->getMax() : 1.0;
    const double p = progress ? progress->getNormalized() : 0.0;
    // The step value counts finished steps and the main bar adds the part done of the current one:
    // step 1 of 4 with the main bar half full gives (1 + 0.5) / 4 = 0.375.
    updateRemainingTime(float((s + p) / n));
}
