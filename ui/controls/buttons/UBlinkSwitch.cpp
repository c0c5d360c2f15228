/*
 * Blinks a switch by toggling its active look from idle messages. update is the one place that
 * decides whether to blink: it compares both values on change code 1, then registers or removes
 * the switch as an idle receiver, with kBlinking mirroring that registration. handleMessage only
 * picks the phase and redraws.
 */
#include "ui/controls/buttons/UBlinkSwitch.h"

#include "core/FMessage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/drawing/URect.h"

UBlinkSwitch::UBlinkSwitch(const URect& frame, UBitmap* strip, UValue* given, UValue* blink)
    : USwitch(frame, given, strip, kToggle | kActOnPress), blinkValue(blink)
{
    if (blinkValue) {
        blinkValue->addDependent(this);
        // Dependants hear only later changes, so the present state is evaluated by hand.
        update(blinkValue, 1);
    }
}

UBlinkSwitch::UBlinkSwitch(const UBlinkSwitch& other) : USwitch(other), blinkValue(other.blinkValue)
{
    // Flags taken over from the source would claim a registration the copy does not have, and
    // update would then never add it.
    setFlag(kBlinking, false);
    setFlag(kActiveLook, false);
    if (blinkValue) {
        blinkValue->addDependent(this);
        update(blinkValue, 1);
    }
}

UBlinkSwitch::~UBlinkSwitch()
{
    // An idle receiver left registered would be called after its destruction.
    if (isBlinking())
        if (UController* controller = UController::getInstance())
            controller->removeIdleReceiver(this);
    setFlag(kBlinking, false);
    if (blinkValue)
        blinkValue->removeDependent(this);
    blinkValue = nullptr;
}

void UBlinkSwitch::stopBlinking()
{
    setFlag(kBlinking, false);
    if (UController* controller = UController::getInstance())
        controller->removeIdleReceiver(this);
}

void UBlinkSwitch::update(CmObject* subject, int32 changeCode)
{
    // The blink value is being destroyed, so the pointer is dropped before anything can read it
    // again.
    if (blinkValue && subject == blinkValue && changeCode == 2) {
        if (isBlinking())
            stopBlinking();
        blinkValue->removeDependent(this);
        blinkValue = nullptr;
        return;
    }
    if (blinkValue && changeCode == 1) {
        // On means away from the minimum: with both ranges starting at 0, value 1 and blink value
        // 0 blink, while 1 and 1 do not.
        const bool should = value->getValue() != value->getMin() && blinkValue->getValue() == blinkValue->getMin();
        if (should && !isBlinking()) {
            // The flag is set only once registered, so without a controller the next change tries
            // again.
            if (UController* controller = UController::getInstance()) {
                controller->addIdleReceiver(this);
                setFlag(kBlinking, true);
            }
        } else if (!should && isBlinking()) {
            stopBlinking();
            // Blinking may stop during the lit half, so the look is cleared and redrawn.
            setFlag(kActiveLook, false);
            URect local;
            redrawRect(getLocalRect(local));
        }
    }
    USwitch::update(subject, changeCode);
}

int32 UBlinkSwitch::handleMessage(FMessage& message)
{
    if (message.isNamed("Idle")) {
        // The phase comes from the tick count alone, so all such switches blink in step: tick 1250
        // gives 250, still dark, and 1300 gives 300, lit.
        const uint32 phase = UInputSource::get().getTickCount() % kBlinkPeriod;
        const bool pressed = phase > kBlinkDarkUntil;
        // Idle passes come far more often than the look changes, so only a change redraws.
        if (pressed != hasFlag(kActiveLook)) {
            setFlag(kActiveLook, pressed);
            URect local;
            redrawRect(getLocalRect(local));
        }
        return 1;
    }
    return USwitch::handleMessage(message);
}
