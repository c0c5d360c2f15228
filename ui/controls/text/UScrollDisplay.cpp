/*
 * Moves a text sideways by raising the horizontal position of a scroll view on each timer tick.
 * build creates the two text copies, the position value and the scroll view, layoutTexts places
 * the copies, and setRunning adds the timer whose messages lead to timerStep. The left edge of the
 * second copy is the length of one round, which both timerStep and the mouse drag read. A change
 * of the text or of the mode value comes in through update, which repositions the text and starts
 * the timer anew.
 */
#include "ui/controls/text/UScrollDisplay.h"

#include "core/FMessage.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/text/UScrollDisplayDef.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UTimer.h"
#include "ui/views/tables/UScrollView.h"

#include <algorithm>

namespace scroll_display {

// A provisional maximum, used until layoutTexts has measured the text and sets the real one.
const int32 kPositionMax = 0x7fffffff;
const int32 kHeaderHeight = 16;

} // namespace scroll_display

UScrollDisplay::UScrollDisplay()
    : spacing(kDefaultSpacing), step(kDefaultStep), interval(kDefaultInterval), running(false), builtStyle(0),
      modeValue(nullptr), scrollView(nullptr), positionValue(nullptr), firstCopy(nullptr), secondCopy(nullptr),
      timer(nullptr), definition(nullptr)
{
}

UScrollDisplay::UScrollDisplay(const URect& frame, UValue* given, int32 scrollStyle, UScrollDisplayDef* def,
                               UValue* mode, const char* titleText)
    : UControl(frame, titleText, given), spacing(kDefaultSpacing), step(kDefaultStep), interval(kDefaultInterval),
      running(false), builtStyle(scrollStyle), modeValue(nullptr), scrollView(nullptr), positionValue(nullptr),
      firstCopy(nullptr), secondCopy(nullptr), timer(nullptr), definition(nullptr)
{
    // build takes over one reference to the mode value and the destructor releases it, so a shared
    // value needs an extra one here. The definition gets none, because the caller hands its own
    // over.
    if (mode)
        mode->incRef();
    build(given, scrollStyle, def, mode);
}

UScrollDisplay::UScrollDisplay(const UScrollDisplay& other)
    : UControl(other), spacing(other.spacing), step(other.step), interval(other.interval), running(false),
      builtStyle(other.builtStyle), modeValue(nullptr), scrollView(nullptr), positionValue(nullptr),
      firstCopy(nullptr), secondCopy(nullptr), timer(nullptr), definition(nullptr)
{
    // A default-constructed original has no definition and no parts, so there is nothing to build.
    if (!other.definition)
        return;
    // The original keeps its references; build needs one of its own to the definition and to the
    // mode value.
    other.definition->incRef();
    if (other.modeValue)
        other.modeValue->incRef();
    build(value, other.builtStyle, other.definition, other.modeValue);
}

UScrollDisplay::~UScrollDisplay()
{
    running = false;
    // The timer goes first, so that no tick arrives while the values are being released.
    stopTimer();
    if (definition)
        definition->decRef();
    definition = nullptr;
    if (positionValue)
        positionValue->decRef();
    positionValue = nullptr;
    if (modeValue) {
        modeValue->removeDependent(this);
        modeValue->decRef();
    }
    modeValue = nullptr;
    // The scroll view and the copies go with the view tree.
}

void UScrollDisplay::build(UValue* given, int32 scrollStyle, UScrollDisplayDef* def, UValue* mode)
{
    definition = def ? def : new UScrollDisplayDef();
    modeValue = mode ? mode : new UIntValue(0, 1);
    modeValue->addDependent(this);
    if (!given) {
        UStringValue* text = new UStringValue();
        setValueObject(text);
        text->decRef();
    }

    const URect whole(0, 0, frame.getWidth(), frame.getHeight());
    // Both copies show the same value and so the same text, which the jump back to 0 relies on.
    firstCopy = definition->createTextView(whole, value);
    secondCopy = definition->createTextView(whole, value);
    UView* content = new UView(whole);
    if (firstCopy)
        content->addView(firstCopy);
    if (secondCopy)
        content->addView(secondCopy);

    positionValue = new UScrollValue();
    positionValue->setMax(scroll_display::kPositionMax);
    // The style word widened with its sign, as the scroll view's style is 64 bits wide.
    const uint64 style = uint64(int64(scrollStyle | kScrollStyleAdded));
    scrollView = new UScrollView(whole, style, 0, content, scroll_display::kHeaderHeight);
    scrollView->setHorizontalValue(positionValue);
    addView(scrollView);

    // Needs the copies, the scroll view and the position value, so it follows their creation; it
    // also puts the real maximum in place before mode 1 sets its start position.
    layoutTexts();
    setRunning(true);
    if (isScrollInOnce())
        positionValue->setValue(scrollInStart());
}

//------------------------------------------------------------------------------------------------------------
// Settings
//------------------------------------------------------------------------------------------------------------

void UScrollDisplay::stopTimer()
{
    if (!timer)
        return;
    if (UController* controller = UController::getInstance())
        controller->removeTimer(timer);
    timer = nullptr;
}

void UScrollDisplay::setRunning(bool on)
{
    running = on;
    // Removing the old timer first leaves the display with one timer at most, even when it is
    // already running.
    stopTimer();
    if (!on)
        return;
    // With the default interval of 150, mode 1 ticks every 15 milliseconds.
    if (UController* controller = UController::getInstance())
        timer = controller->addTimer(this, 0, uint32(isScrollInOnce() ? interval / 10 : interval));
}

void UScrollDisplay::setInterval(int32 milliseconds)
{
    interval = milliseconds;
    if (!running)
        return;
    // The interval is handed over only when a timer is added, so a running one has to be replaced.
    setRunning(false);
    setRunning(true);
}

int32 UScrollDisplay::getScrollMode() const { return modeValue ? modeValue->getValue() : kContinuous; }

void UScrollDisplay::setScrollMode(int32 mode)
{
    if (!modeValue)
        return;
    if (mode != modeValue->getValue())
        modeValue->setValue(mode);
    if (!timer)
        return;
    running = false;
    stopTimer();
    setRunning(true);
}

void UScrollDisplay::setFont(const UFont& font)
{
    for (UControl* copy : {firstCopy, secondCopy})
        if (UTextDisplay* display = cmCast<UTextDisplay>(copy))
            display->setFont(font);
    layoutTexts();
}

void UScrollDisplay::setBackgroundBrush(const UBrush& brush)
{
    // The copies do not cover the gap between them, so the area behind them takes the brush as
    // well.
    if (scrollView)
        scrollView->setClientBackground(brush);
    for (UControl* copy : {firstCopy, secondCopy})
        if (UTextDisplay* display = cmCast<UTextDisplay>(copy))
            display->setBackgroundBrush(brush);
}

//------------------------------------------------------------------------------------------------------------
// Layout and scrolling
//------------------------------------------------------------------------------------------------------------

void UScrollDisplay::layoutTexts()
{
    if (!definition || !firstCopy || !secondCopy || !scrollView)
        return;
    const int32 w = definition->getTextWidth(firstCopy);
    const int32 h = getHeight();
    firstCopy->setFrame(URect(0, 0, w, h), true);
    // In a display 200 wide with spacing 10, a text of 300 gives d = 310, and a text of 80 gives d
    // = 200 rather than 90. As d is at least the display's width, the second copy is out of view
    // at position 0, and position d would show the same picture as position 0.
    const int32 d = std::max(w + spacing, getWidth());
    secondCopy->setFrame(URect(d, 0, d + w, h), true);
    if (UView* content = scrollView->getContentView())
        content->setFrame(URect(0, 0, d + w, h), true);
    positionValue->setMax(d + w);
}

int32 UScrollDisplay::scrollInStart() const
{
    const int32 w = definition && firstCopy ? definition->getTextWidth(firstCopy) : 0;
    // For a text of 300, spacing 10 and a width of 200 this is 110: the second copy at 310 then
    // begins exactly at the right edge and slides in from there.
    return w + spacing - getWidth();
}

void UScrollDisplay::timerStep()
{
    if (!positionValue || !secondCopy)
        return;
    // In mode 1 with step 1 the position goes 110, 113 and so on to 308; the next value, 311, is
    // past the second copy's left edge at 310, so the position becomes 0 and the scrolling ends.
    int32 p = positionValue->getValue() + step;
    if (isScrollInOnce())
        p += 2 * step;
    if (p < secondCopy->getFrame().left) {
        positionValue->setValue(p);
        return;
    }
    // The overshoot is dropped, not carried into the next round.
    positionValue->setValue(0);
    if (isScrollInOnce()) {
        running = false;
        stopTimer();
    }
}

int32 UScrollDisplay::handleMessage(FMessage& message)
{
    if (!message.isNamed("Timer"))
        return 0;
    timerStep();
    return 1;
}

void UScrollDisplay::update(CmObject* subject, int32 changeCode)
{
    if (changeCode == 1 && positionValue) {
        if (subject == value) {
            // A new text has a new width, so the copies are placed again before the position
            // returns to 0. Starting the timer here also sets a stopped display scrolling again.
            layoutTexts();
            positionValue->setValue(0);
            setRunning(true);
        } else if (subject == modeValue) {
            if (isScrollInOnce())
                positionValue->setValue(scrollInStart());
            setRunning(true);
        }
    }
    UControl::update(subject, changeCode);
}

bool UScrollDisplay::redrawRect(const URect& rect)
{
    // Deferred drawing only marks the rectangle; otherwise the whole display repaints through its window.
    URect local;
    return redrawThroughWindow(isDrawingDeferred() ? rect : getLocalRect(local), true);
}

//------------------------------------------------------------------------------------------------------------
// Mouse
//------------------------------------------------------------------------------------------------------------

int32 UScrollDisplay::wrapPosition(int32 p, int32 limit)
{
    if (limit <= 0)
        return 0;
    // The remainder keeps the sign of p, so a negative one is raised by the limit: with limit 310,
    // -5 becomes 305 and 315 becomes 5.
    p %= limit;
    return p < 0 ? p + limit : p;
}

bool UScrollDisplay::onMouseDown(const UPoint& where)
{
    UController* controller = UController::getInstance();
    if (!controller || !positionValue || !secondCopy)
        return true;
    if (!controller->isDragStart()) {
        setRunning(!running);
        return true;
    }
    // The timer is stopped during the drag, so that ticks do not move the position against the
    // mouse; the earlier state is restored at the end.
    const bool wasRunning = running;
    running = false;
    stopTimer();
    CmRef<UScrollDisplay> keep(this); // the position's target may release the display
    UMousePress press(this);
    const int32 start = positionValue->getValue();
    const int32 limit = secondCopy->getFrame().left;
    positionValue->beginEdit();
    UPoint mouse(where);
    int32 last = start;
    for (;;) {
        // Measured from the start of the drag each time, so wrapping adds no error. Moving the
        // mouse 20 to the right from position 30 gives 10, and the text follows the mouse.
        const int32 p = wrapPosition(start - (mouse.h - where.h), limit);
        if (p != last) {
            positionValue->setIntValue(p);
            last = p;
        }
        if (!press.stepOn())
            break;
        getMousePosition(mouse);
    }
    // Closes the beginEdit from before the loop, so the whole drag lies within one edit.
    positionValue->endEdit();
    setRunning(wasRunning);
    return true;
}
