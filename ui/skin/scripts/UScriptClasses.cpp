/*
 * Lets scripts construct bitmaps, rectangles and timers and work with them by property and method
 * ids. A creator turns the script's arguments into a native object and returns its script
 * interface; the descriptor tables tie script names to the enum ids that setProperty, getProperty
 * and invoke test. A section cut from a bitmap comes back as a new bitmap object. A timer does
 * nothing until "start" registers it with the UI controller. From then on its ticks arrive in
 * handleMessage, which calls the script function and stops the timer unless the answer asks for
 * more.
 */
#include "ui/skin/scripts/UScriptClasses.h"

#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "platform/components/FModuleCall.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/skin/scripts/FScriptContext.h"

#include <cstring>

namespace {

const UTranslatableText kOnTimerMissing = {"Timer::onTimer not assigned!"};

FScriptInterface* CM_COMCALL createBitmap(FScriptArguments* arguments)
{
    // Stands in for a null argument block: with a count of 0 the defaults below apply and the null
    // values pointer is not read. A call without arguments makes a 1 x 1 bitmap of depth 0.
    FScriptArguments none = {0, nullptr, nullptr};
    const FScriptArguments& given = arguments ? *arguments : none;
    const int32 width = given.count > 0 ? FScriptObject::number(given, 0) : 1;
    const int32 height = given.count > 1 ? FScriptObject::number(given, 1) : 1;
    const int32 depth = given.count > 2 ? FScriptObject::number(given, 2) : 0;
    // adopt takes over the creation reference; the script object holds its own, so the bitmap
    // outlives this local.
    CmRef<UDIBitmap> bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, height), depth));
    return (new USBitmap(bitmap.get()))->getScriptInterface();
}

FScriptInterface* CM_COMCALL createRect(FScriptArguments* arguments)
{
    // Stays all zero unless exactly two or four arguments come: (30, 20) gives 0, 0, 30, 20, while
    // three arguments are ignored.
    URect rect(0, 0, 0, 0);
    if (arguments && arguments->count == 4)
        rect.set(FScriptObject::number(*arguments, 0), FScriptObject::number(*arguments, 1),
                 FScriptObject::number(*arguments, 2), FScriptObject::number(*arguments, 3));
    else if (arguments && arguments->count == 2)
        rect.set(0, 0, FScriptObject::number(*arguments, 0), FScriptObject::number(*arguments, 1));
    return (new USRect(rect))->getScriptInterface();
}

FScriptInterface* CM_COMCALL createTimer(FScriptArguments* arguments)
{
    // Without an argument block the timer has no context, so its first tick stops it without
    // calling anything.
    USTimer* timer = new USTimer(arguments ? FScriptContext::ownerOf(arguments->context) : nullptr);
    if (arguments) {
        // A first argument of 0 keeps the default period, so (0, f) makes a timer of period 100
        // that calls f.
        if (arguments->count > 0 && FScriptObject::number(*arguments, 0) != 0)
            timer->setProperty(USTimer::kPeriod, arguments->values[0]);
        if (arguments->count > 1 && arguments->values[1].getFunction())
            timer->setProperty(USTimer::kOnTimer, arguments->values[1]);
    }
    return timer->getScriptInterface();
}

// The ids in these tables are the ones the class's own methods compare with, so an entry and its
// enum value must change together.
const FScriptPropertyEntry kBitmapProperties[] = {{USBitmap::kWidth, "width", 0}, {USBitmap::kHeight, "height", 0}};
const FScriptMethodEntry kBitmapMethods[] = {{USBitmap::kGetSection, "getSection", 1, 0}};

const FScriptPropertyEntry kRectProperties[] = {{USRect::kLeft, "left", 0},   {USRect::kTop, "top", 0},
                                                {USRect::kRight, "right", 0}, {USRect::kBottom, "bottom", 0},
                                                {USRect::kWidth, "width", 0}, {USRect::kHeight, "height", 0}};
const FScriptMethodEntry kRectMethods[] = {{USRect::kSet, "set", 4, 0}};

const FScriptPropertyEntry kTimerProperties[] = {{USTimer::kPeriod, "period", 0}, {USTimer::kOnTimer, "onTimer", 0}};
const FScriptMethodEntry kTimerMethods[] = {{USTimer::kStart, "start", 0, 0}, {USTimer::kKill, "kill", 0, 0}};

} // namespace

// The counts are written by hand and must equal the lengths of the arrays that follow them, such
// as 6 for the properties of "Rect".
const FScriptClassDescriptor USBitmap::descriptor = {"Bitmap", &createBitmap, 2, kBitmapProperties, 1, kBitmapMethods};
const FScriptClassDescriptor USRect::descriptor = {"Rect", &createRect, 6, kRectProperties, 1, kRectMethods};
const FScriptClassDescriptor USTimer::descriptor = {"Timer", &createTimer, 2, kTimerProperties, 2, kTimerMethods};

//------------------------------------------------------------------------------------------------------------
// Bitmap
//------------------------------------------------------------------------------------------------------------

USBitmap::USBitmap(UBitmap* bitmap) : bitmap(bitmap) {}

// Defined here because the header only forward-declares UBitmap, and releasing the reference needs
// the full type.
USBitmap::~USBitmap() {}

// Width and height are read-only, so any write is refused.
tresult USBitmap::setProperty(int32, const FTypedValue&) { return kResultFalse; }

tresult USBitmap::getProperty(int32 id, FTypedValue& value)
{
    if (!bitmap)
        return kResultFalse;
    if (id == kWidth)
        value.setInt(bitmap->getWidth());
    else if (id == kHeight)
        value.setInt(bitmap->getHeight());
    else
        return kResultFalse;
    return kResultOk;
}

tresult USBitmap::invoke(int32 method, FScriptArguments& arguments, FTypedValue& result)
{
    if (method != kGetSection || !bitmap)
        return kResultFalse;
    // The cast relies on object() returning only objects of the descriptor passed in. A missing or
    // empty rectangle is refused before anything is copied.
    USRect* rect = static_cast<USRect*>(object(arguments, 0, USRect::descriptor));
    if (!rect || rect->getRect().isEmpty())
        return kResultFalse;
    // The copy's reference is adopted here and dropped on return; the new script object keeps its
    // own.
    CmRef<UBitmap> section = CmRef<UBitmap>::adopt(bitmap->copyRect(rect->getRect()));
    if (!section)
        return kResultFalse;
    setNewObject(result, new USBitmap(section.get()));
    return kResultOk;
}

//------------------------------------------------------------------------------------------------------------
// Rect
//------------------------------------------------------------------------------------------------------------

tresult USRect::setProperty(int32 id, const FTypedValue& value)
{
    const int32 v = number(value);
    switch (id) {
    case kLeft:
        rect.left = v;
        break;
    case kTop:
        rect.top = v;
        break;
    case kRight:
        rect.right = v;
        break;
    case kBottom:
        rect.bottom = v;
        break;
    // Size is not stored: a new width moves the right edge and leaves the left one. With left 10,
    // width 30 sets right to 40; moving left to 20 afterwards shrinks the width to 20.
    case kWidth:
        rect.right = rect.left + v;
        break;
    case kHeight:
        rect.bottom = rect.top + v;
        break;
    // An unknown id changes nothing and still reports success, unlike in USBitmap.
    default:
        break;
    }
    return kResultOk;
}

tresult USRect::getProperty(int32 id, FTypedValue& value)
{
    switch (id) {
    case kLeft:
        value.setInt(rect.left);
        break;
    case kTop:
        value.setInt(rect.top);
        break;
    case kRight:
        value.setInt(rect.right);
        break;
    case kBottom:
        value.setInt(rect.bottom);
        break;
    // Derived from the edges at each read, so it is negative when right lies before left: 40 to 10
    // gives -30.
    case kWidth:
        value.setInt(rect.right - rect.left);
        break;
    case kHeight:
        value.setInt(rect.bottom - rect.top);
        break;
    default:
        break;
    }
    return kResultOk;
}

tresult USRect::invoke(int32 method, FScriptArguments& arguments, FTypedValue&)
{
    // Further arguments are ignored; with fewer than four the rectangle keeps its value and the
    // call still succeeds.
    if (method == kSet && arguments.count >= 4)
        rect.set(number(arguments, 0), number(arguments, 1), number(arguments, 2), number(arguments, 3));
    return kResultOk;
}

//------------------------------------------------------------------------------------------------------------
// Timer
//------------------------------------------------------------------------------------------------------------

USTimer::USTimer(FScriptContext* context) : context(context), period(kDefaultPeriod), onTimer(nullptr), timer(nullptr)
{
}

// The controller was given a pointer to this object as the timer's target, so the timer must go
// first.
USTimer::~USTimer() { stop(); }

void USTimer::stop()
{
    if (!timer)
        return;
    // The field is cleared before the controller is called, so a nested or repeated stop finds
    // nothing left to remove.
    UTimer* running = timer;
    timer = nullptr;
    if (UController* controller = UController::getInstance())
        controller->removeTimer(running);
}

tresult USTimer::setProperty(int32 id, const FTypedValue& value)
{
    // Zero and non-numbers are ignored. The period is read only when a timer is added, so a
    // running timer keeps its old one until it is stopped and started again.
    if (id == kPeriod) {
        if (isNumber(value) && number(value) != 0)
            period = number(value);
    } else if (id == kOnTimer) {
        // A value without a function clears the callback: a running timer then ends at its next
        // tick, and "start" reports an error.
        onTimer = value.getFunction();
    }
    return kResultOk;
}

tresult USTimer::getProperty(int32 id, FTypedValue& value)
{
    if (id == kPeriod)
        value.setInt(period);
    else if (id == kOnTimer)
        value.setFunction(onTimer);
    return kResultOk;
}

tresult USTimer::invoke(int32 method, FScriptArguments&, FTypedValue& result)
{
    result.setInt(1);
    if (method == kStart) {
        if (!onTimer) {
            if (context && context->getEngineContext())
                context->getEngineContext()->reportError(kOnTimerMissing.getText(), 0);
            // A start while the timer runs adds no second one and leaves the result at 1.
            result.setInt(0);
        } else if (!timer) {
            if (UController* controller = UController::getInstance())
                timer = controller->addTimer(this, 0, uint32(period));
        }
    } else if (method == kKill) {
        stop();
    }
    return kResultOk;
}

int32 USTimer::handleMessage(FMessage& message)
{
    if (!message.isNamed("Timer"))
        return FScriptObject::handleMessage(message);
    // The callback may drop the script's last reference to this timer; this one keeps the object
    // alive until stop() below is done.
    CmRef<USTimer> alive(this);
    bool keepRunning = false;
    if (context && context->getEngineContext() && onTimer) {
        FScriptEngineContext* engine = context->getEngineContext();
        FScriptArguments none = {0, nullptr, engine};
        FTypedValue answer;
        // Preset to failure, so a call that does not complete can't count as a success.
        tresult called = kResultFailed;
        // A fault inside the engine stops the timer.
        if (FModuleCall::run([&] { called = engine->callFunction(0, onTimer, &none, &answer); }) &&
            called == kResultOk)
            keepRunning = answer.getBaseType() == FTypedValue::kInt && answer.getInt() != 0;
    }
    // The callback may have used "kill" itself, in which case stop() finds no timer. If it killed
    // and restarted the timer but returned 0, the new one is stopped too.
    if (!keepRunning)
        stop();
    return 1;
}
