// A toggle that acts on press and blinks its pressed look while it is on and a second value (the blink
// value, watched but not held) is off: the look is off for the first half of every 500 ms and on for
// the second. It blinks on the UI controller's idle passes, registered as an idle receiver exactly while
// it blinks.
#pragma once

#include "ui/controls/buttons/USwitch.h"

class UBlinkSwitch : public USwitch
{
    CM_CLASS_UNREGISTERED (UBlinkSwitch, USwitch)
public:
    // The view flag that is set while the switch is an idle receiver.
    enum : uint32 { kBlinking = 0x10000 };
    enum : uint32 { kBlinkPeriod = 500, kBlinkDarkUntil = 250 };

    UBlinkSwitch() : blinkValue(nullptr) {}
    // Toggle, acting on press; blinks at once when it should.
    UBlinkSwitch(const URect& frame, UBitmap* bitmap, UValue* value, UValue* blinkValue);
    // Watches the same blink value.
    UBlinkSwitch(const UBlinkSwitch& other);
    ~UBlinkSwitch();

    void update(CmObject* subject, int32 changeCode) override;
    // "Idle": the pressed look by the tick count; "Wheel" is not taken.
    int32 handleMessage(FMessage& message) override;

    bool isBlinking() const { return hasFlag(kBlinking); }
    UValue* getBlinkValue() const { return blinkValue; }

private:
    void stopBlinking();

    UValue* blinkValue;
};
