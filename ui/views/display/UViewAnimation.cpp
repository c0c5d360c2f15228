/*
 * Runs animations from a controller timer: start creates it, each of its messages leads to one
 * step, and a step that answers false stops it, tells the target and signals change 1. The timer
 * pointer doubles as the running state, so start creates no second timer and messages that come
 * after a stop are ignored. The progress bar animation moves its block in step but turns it round
 * in draw, where the bar's rectangle is known.
 */
#include "ui/views/display/UViewAnimation.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UTimer.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

UAnimation::UAnimation(CmObject* target, uint32 interval)
    : interval(interval), target(target), timer(nullptr), flags(0)
{
}

UAnimation::UAnimation(const UAnimation& other)
    : UAnimatedBitmap::Drawer(other), interval(other.interval), target(other.target), timer(nullptr), flags(other.flags)
{
}

UAnimation::~UAnimation()
{
    if (timer)
        timer->stop();
    timer = nullptr;
}

bool UAnimation::draw(UDrawDevice*, const URect&, const URect&) { return false; }

bool UAnimation::drawBitmap(UPhysicalDrawDevice* device, const URect& source, const URect& destination)
{
    return draw(device, source, destination);
}

bool UAnimation::prepare() { return true; }

bool UAnimation::step() { return false; }

void UAnimation::start()
{
    // Comes before the running test, so calling start on a running animation withdraws an earlier
    // requestStop.
    flags = uint16(flags & ~kStopRequested);
    if (timer || !prepare())
        return;
    if (UController* controller = UController::getInstance())
        timer = controller->addTimer(this, 0, interval);
}

void UAnimation::stop()
{
    flags = uint16(flags | kStopRequested);
    if (timer) {
        UTimer* running = timer;
        // Cleared before the timer stops, so a call that comes back meanwhile sees the animation
        // as stopped.
        timer = nullptr;
        running->stop();
    }
}

void UAnimation::requestStop() { flags = uint16(flags | kStopRequested); }

void UAnimation::redraw(bool now)
{
    UView* view = cmCast<UView>(target);
    if (!view)
        return;
    view->invalidate();
    if (now)
        if (UWindow* window = view->getWindow())
            window->redraw(true);
}

int32 UAnimation::handleMessage(FMessage& message)
{
    if (!message.isNamed("Timer") || !timer || message.getObject("Timer") != timer)
        return 0;
    // The target may let the animation go when it hears that it is done.
    CmRef<UAnimation> self(this);
    if (step())
        return 1;
    // Tested again because step itself may have called stop.
    if (timer) {
        UTimer* running = timer;
        timer = nullptr;
        running->stop();
    }
    if (target) {
        CmRef<FMessage> done = CmRef<FMessage>::adopt(new FMessage("AnimationDone"));
        done->setObject("Animation", this, false);
        target->handleMessage(*done);
    }
    signal(1);
    return 1;
}

UProgressBarAnimation::UProgressBarAnimation(CmObject* target, uint32 interval)
    : UAnimation(target, interval), position(0), stepSize(10), forwards(true)
{
}

bool UProgressBarAnimation::step()
{
    position += forwards ? stepSize : -stepSize;
    redraw(true);
    return true;
}

bool UProgressBarAnimation::draw(UDrawDevice* device, const URect&, const URect& rect)
{
    UDrawPort* port = cmCast<UDrawPort>(device);
    if (!port)
        return false;
    // position is the block's right edge going forwards and its left edge going backwards, so a
    // turn shifts it by one block width to keep the block in place. In a bar of 0..300 the block
    // at position 400 covers 300..400; after the turn position is 300 and it still covers
    // 300..400.
    if (position >= rect.right + kBlockWidth) {
        forwards = false;
        position -= kBlockWidth;
    } else if (position <= rect.left - kBlockWidth) {
        forwards = true;
        position += kBlockWidth;
    }
    URect block(rect);
    if (forwards) {
        block.left = position - kBlockWidth;
        block.right = position;
    } else {
        block.left = position;
        block.right = position + kBlockWidth;
    }
    UScheme* scheme = UScheme::getDialogScheme();
    if (!scheme)
        scheme = UScheme::getCurrent();
    if (!scheme)
        return true;
    // The empty bar goes first, as it paints over the block of the previous step.
    scheme->drawProgressBar(*port, rect, 0.0f, nullptr);
    scheme->drawProgressBar(*port, block, 1.0f, nullptr);
    return true;
}
