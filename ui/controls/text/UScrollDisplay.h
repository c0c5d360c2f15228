// The ticker: a value's text slides sideways through the control. Two copies of the text stand side by
// side in a content view inside a scroll view, and a timer moves the horizontal scroll position; when the
// second copy reaches the place of the first, the position jumps back to the start, which looks the same.
// Mode 0 scrolls on and on; mode 1 scrolls the text in once, three times as far every tenth of the
// interval, and stops. A click starts or stops the scrolling, a drag moves the text by hand.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UBrush;
class UFont;
class UScrollDisplayDef;
class UScrollValue;
class UScrollView;
class UTimer;

class UScrollDisplay : public UControl
{
    CM_CLASS_UNREGISTERED (UScrollDisplay, UControl)
public:
    enum : int32 { kDefaultSpacing = 10, kDefaultStep = 1, kDefaultInterval = 150 };
    // Bits the display always adds to the scroll view's style: no background, no blitting.
    enum : int32 { kScrollStyleAdded = 0x880 };
    enum : int32 { kContinuous = 0, kScrollInOnce = 1 };

    UScrollDisplay();
    // A null value binds a new empty text value; the definition's reference is taken over (null: the
    // default one); the mode value is shared (null: a new 0..1 value). Starts scrolling.
    UScrollDisplay(const URect& frame, UValue* value, int32 scrollStyle, UScrollDisplayDef* definition,
                   UValue* modeValue, const char* title);
    // A display of its own over the same value, definition, mode value and settings, scrolling from the
    // start as the original did when it was made.
    UScrollDisplay(const UScrollDisplay& other);
    ~UScrollDisplay();

    // Starts (with the mode's interval) or stops the timer.
    void setRunning(bool on);
    bool isRunning() const { return running; }
    // Restarts a running timer with the new interval.
    void setInterval(int32 milliseconds);
    int32 getInterval() const { return interval; }
    // Sets the mode value and restarts an existing timer with the mode's interval.
    void setScrollMode(int32 mode);
    int32 getScrollMode() const;
    void setStep(int32 pixels) { step = pixels; }
    int32 getStep() const { return step; }
    // Counts from the next layout.
    void setSpacing(int32 pixels) { spacing = pixels; }
    int32 getSpacing() const { return spacing; }
    // The copies that are text displays take the font; then the copies are laid out again.
    void setFont(const UFont& font);
    void setBackgroundBrush(const UBrush& brush);

    // The first copy at 0, the second at the larger of its width + spacing and the display's width.
    void layoutTexts();
    // One tick: the position moves on by the step (three steps in mode 1) or goes back to 0; mode 1 stops there.
    void timerStep();

    UScrollDisplayDef* getDefinition() const { return definition; }
    UValue* getModeValue() const { return modeValue; }
    UScrollValue* getPositionValue() const { return positionValue; }
    UScrollView* getScrollView() const { return scrollView; }
    UControl* getFirstCopy() const { return firstCopy; }
    UControl* getSecondCopy() const { return secondCopy; }
    UTimer* getTimer() const { return timer; }

    bool offersValue() const override { return false; }
    // "Timer" steps the text; nothing else is taken (the wheel goes on).
    int32 handleMessage(FMessage& message) override;
    void update(CmObject* subject, int32 changeCode) override;
    bool redrawRect(const URect& rect) override;
    // A click toggles the scrolling; a drag moves the text, wrapping between the copies.
    bool onMouseDown(const UPoint& where) override;

protected:
    void build(UValue* givenValue, int32 scrollStyle, UScrollDisplayDef* givenDefinition, UValue* givenMode);
    void stopTimer();
    bool isScrollInOnce() const { return getScrollMode() == kScrollInOnce; }
    // The position at which mode 1 starts: the first copy's width + spacing - the display's width.
    int32 scrollInStart() const;
    // The drag position p wrapped into 0 .. limit - 1; 0 without a distance between the copies.
    static int32 wrapPosition(int32 p, int32 limit);

    int32 spacing;
    int32 step;
    int32 interval;
    bool running;
    int32 builtStyle;
    UValue* modeValue;
    UScrollView* scrollView;
    UScrollValue* positionValue;
    UControl* firstCopy;
    UControl* secondCopy;
    UTimer* timer;
    UScrollDisplayDef* definition;
};
