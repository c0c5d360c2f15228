/*
 * Lets a component drive one progress dialog through an interface part whose calls act on the
 * owning service's dialog pointer and step flag. A successful open sets both, the other operations
 * answer kNoDialog while the pointer is null, and close or the destructor clears it, closes the
 * dialog and gives up the reference. In step mode the plain range, progress and text calls go to
 * the step bar and step line, while advance and the total calls address the main bar and the
 * information line.
 */
#include "ui/views/display/UProgressService.h"

#include "platform/components/FHostClassRegistry.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/views/display/UProgressBar.h"
#include "ui/views/display/UProgressDialog.h"
#include "ui/views/display/UProgressPump.h"

// {EC01E581-CC4E-4A06-AFD4-AD62BDBDBE15}
const FUID UProgressServiceInterface::iid(0xEC01E581, 0xCC4E4A06, 0xAFD4AD62, 0xBDBDBE15);

namespace {

FHostClassRegistrar gProgressServiceClass([] {
    registerHostClass(UProgressServiceInterface::iid.bytes(), &UProgressService::create);
});

// The text value of that tag set to the text (null empties it).
void uprogressSetText(UProgressDialog* dialog, int32 tag, const char* text)
{
    // A missing tag or a value of another type is passed over silently, so the callers still
    // answer kResultOk.
    if (UValue* value = dialog->getValue(tag))
        if (value->isTypeOf("UStringValue"))
            static_cast<UStringValue*>(value)->setText(text);
}

} // namespace

UProgressService::UProgressService() : part(this) {}

UProgressService::~UProgressService()
{
    // A component that forgot to close its dialog must not leave the application held behind it.
    UProgressDialog* held = dialog;
    dialog = nullptr;
    if (!held)
        return;
    held->close();
    held->decRef();
}

// No addRef here: the reference from construction goes to the caller with the interface.
FInterface* UProgressService::create() { return (new UProgressService())->getInterface(); }

tresult CM_COMCALL UProgressService::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    // Answers with the part, which implements the interface, while the reference is counted on the
    // service. A null obj goes to the base class like an unknown identifier.
    if (obj && FUID::equal(iidBytes, UProgressServiceInterface::iid.bytes())) {
        addRef();
        *obj = &part;
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

int32 UProgressService::rangeTag() const
{
    return stepMode ? UProgressDialog::kStepBarTag : UProgressDialog::kProgressTag;
}

tresult CM_COMCALL UProgressService::Part::open(int32 kind, const char* title, bool* abortFlag)
{
    UController* ui = UController::getInstance();
    if (owner->dialog || (ui && ui->isQuitFlagSet()))
        return kResultFailed;
    switch (kind) {
    case kTimed:
        owner->dialog = new UProgressDialog(title, abortFlag, UProgressDialog::kShowRemainingTime);
        break;
    case kBusy:
        owner->dialog = new UProgressDialog(title, abortFlag, UProgressBar::kBusy);
        break;
    case kMultiStep:
        owner->dialog = new UMultiStepProgressDialog(title, abortFlag, 0);
        break;
    default:
        // Nothing has been created or changed at this point, so a later open with a known kind can
        // still succeed.
        return kResultFalse;
    }
    // setProgress relies on this flag for its downcast, so it may be true only while the dialog is
    // a UMultiStepProgressDialog.
    owner->stepMode = kind == kMultiStep;
    return kResultOk;
}

tresult CM_COMCALL UProgressService::Part::setMinimum(int32 value)
{
    if (!owner->dialog)
        return kNoDialog;
    if (UValue* range = owner->dialog->getValue(owner->rangeTag()))
        range->setMin(value);
    return kResultOk;
}

tresult CM_COMCALL UProgressService::Part::setMaximum(int32 value)
{
    if (!owner->dialog)
        return kNoDialog;
    if (UValue* range = owner->dialog->getValue(owner->rangeTag()))
        range->setMax(value);
    return kResultOk;
}

tresult CM_COMCALL UProgressService::Part::setProgress(int32 value)
{
    if (!owner->dialog)
        return kNoDialog;
    if (owner->stepMode)
        static_cast<UMultiStepProgressDialog*>(owner->dialog)->setStepProgress(value);
    else
        owner->dialog->setProgress(value);
    return kResultOk;
}

tresult CM_COMCALL UProgressService::Part::setText(const char* text)
{
    if (!owner->dialog)
        return kNoDialog;
    uprogressSetText(owner->dialog, owner->stepMode ? UProgressDialog::kStepTag : UProgressDialog::kInfoTag, text);
    // Gives the new text a chance to be painted while the caller keeps the main thread busy.
    pumpBusyMessages();
    return kResultOk;
}

tresult CM_COMCALL UProgressService::Part::setTotalMaximum(int32 value)
{
    if (!owner->dialog)
        return kNoDialog;
    if (!owner->stepMode)
        return kResultFalse;
    if (UValue* progress = owner->dialog->getValue(UProgressDialog::kProgressTag))
        progress->setMax(value);
    return kResultOk;
}

tresult CM_COMCALL UProgressService::Part::advance(int32 delta)
{
    if (!owner->dialog)
        return kNoDialog;
    // Added as unsigned, so an overflow wraps instead of being undefined. A negative delta moves
    // back: 10 with -3 passes 7 to setValue.
    if (UValue* progress = owner->dialog->getValue(UProgressDialog::kProgressTag))
        progress->setValue(int32(uint32(progress->getValue()) + uint32(delta)));
    owner->dialog->updateProgress();
    return kResultOk;
}

tresult CM_COMCALL UProgressService::Part::setTotalText(const char* text)
{
    if (!owner->dialog)
        return kNoDialog;
    if (!owner->stepMode)
        return kResultFalse;
    uprogressSetText(owner->dialog, UProgressDialog::kInfoTag, text);
    pumpBusyMessages();
    return kResultOk;
}

tresult CM_COMCALL UProgressService::Part::show()
{
    if (!owner->dialog)
        return kNoDialog;
    owner->dialog->show();
    return kResultOk;
}

tresult CM_COMCALL UProgressService::Part::close()
{
    UProgressDialog* dialog = owner->dialog;
    if (!dialog)
        return kNoDialog;
    // Forgotten before closing, so a call that arrives from within close meets kNoDialog instead
    // of closing and releasing the dialog a second time.
    owner->dialog = nullptr;
    owner->stepMode = false;
    dialog->close();
    dialog->decRef();
    return kResultOk;
}
