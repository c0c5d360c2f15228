/*
 * Fetches the program's window messages and hands each to the views, to foreign windows or to the
 * system. run turns the main loop through dispatchNextMessage, which puts dispatchMessageGuarded
 * under the crash guard; afterwards posted messages and deferred changes go out through
 * deliverPosted. The message being handled lies in UControllerState, shared with nested loops and
 * with the functions that wait for a click. idle does the regular work between messages: pointer
 * tracking, scheduled activation, idle views, receivers and listeners. Timers are kept in a set
 * that tells whether the pointer in a timer message still stands for a live timer.
 */
#include "ui/platform/input/UController.h"

#include "app/UApplication.h"
#include "app/menus/UMenuBar.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmNodeSteps.h"
#include "core/threads/CmGuard.h"
#include "core/threads/FLock.h"
#include "platform/UAlert.h"
#include "platform/crashlog/FCrashLog.h"
#include "platform/crashlog/FException.h"
#include "ui/platform/input/UControllerState.h"
#include "ui/platform/input/UForeignWindows.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/input/UTimer.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <vector>

namespace {

// The window is a native control: an edit field, a button, a scroll bar or a combo box.
bool uloopIsNativeControl(HWND window)
{
    // The zeroed buffer reads as an empty name if the call fails, and then nothing matches. "Edit"
    // is looked for anywhere in the name, so "RichEdit20A" counts too, while the other three must
    // match whole, in upper or lower case.
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return strstr(name, "Edit") || lstrcmpiA(name, "Button") == 0 || lstrcmpiA(name, "Scrollbar") == 0 ||
           lstrcmpiA(name, "Combobox") == 0;
}

// Each object of the list, held (one already in its destruction as null).
template <class T> std::vector<CmRef<T>> uloopHeldCopy(const CmListed<T>& list)
{
    std::vector<CmRef<T>> held;
    held.reserve(size_t(list.count()));
    for (T* object : list)
        held.push_back(cmHold(object));
    return held;
}

} // namespace

// The reference is to the shared message, so a nested loop that fetches another one changes what
// the holder sees.
MSG& UController::getCurrentMessage() { return UControllerState::get().message; }

// Receivers of the posted messages may defer further changes. The second delivery sends those out
// in the same call instead of leaving them for the next message.
void UController::deliverPosted()
{
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferred();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferred();
}

// The inner loop goes on until dispatchNextMessage reports a quit request; an FException is shown
// and the loop resumes. The request then has to pass canQuit and closeAllWindows. If either
// refuses, quitRequested is false again and messages are handled as before.
void UController::run(UApplication* app)
{
    UControllerState& state = UControllerState::get();
    if (desktop)
        desktop->prepareRun();
    application = app;
    if (app)
        app->startup();
    if (menuBar)
        menuBar->attach(nullptr);
    if (frameWindow)
        SetWindowTextA(frameWindow, app ? app->getName().text() : "");

    while (!quitRequested) {
        for (;;) {
            try {
                if (!dispatchNextMessage())
                    break;
            } catch (const FException& exception) {
                UAlert::show(exception.getText());
            }
        }
        // A run entered from inside closeAllWindows leaves here, so the windows are not asked to
        // close a second time while the first round is still going.
        if (state.quitCheckRunning)
            break;
        if (app && !app->canQuit()) {
            quitRequested = false;
            continue;
        }
        state.quitCheckRunning = true;
        quitRequested = !desktop || desktop->closeAllWindows();
        state.quitCheckRunning = false;
    }

    if (frameWindow)
        KillTimer(frameWindow, 1);
    if (menuBar)
        menuBar->detach();
}

// Answers false once a quit is requested. If the guard reports a fault, the result may not have
// been written, so the answer comes from quitRequested itself; tracking suspended by the
// interrupted handler is released, or the mouse would stay dead.
bool UController::dispatchNextMessage()
{
    bool result = true;
    if (!cmGuarded([this, &result] { dispatchMessageGuarded(result); }, &showCrashMessage)) {
        mouseTrackingSuspended = false;
        return !quitRequested;
    }
    return result;
}

void UController::dispatchMessageGuarded(bool& result)
{
    UControllerState& state = UControllerState::get();
    MSG& msg = state.message;
    // Waits until a message comes, so callers that must not block ask hasPendingInput first.
    GetMessageA(&msg, nullptr, 0, 0);
    // Timer messages come without the user doing anything, so they leave both times untouched.
    if (msg.message != WM_TIMER)
        state.lastMessageTime = msg.time;
    if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
        (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST))
        state.lastInputTime = msg.time;

    bool native = true;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        updateModifiersFromMessage();
        state.keyNotTaken = false;
        HWND target = msg.hwnd;
        // The program's views get the key first if the target is hidden, is the frame or client
        // window, or belongs to a UWindow without being a native control. An edit field inside a
        // UWindow therefore keeps native true and receives its characters through
        // TranslateMessage.
        bool programs = !IsWindowVisible(target);
        if (!programs) {
            bool foreign = target != frameWindow && target != clientWindow && !UWindow::fromHandleOrAncestor(target);
            programs = !uloopIsNativeControl(target) && !foreign;
        }
        if (programs) {
            char character = 0;
            int32 keyCode = 0;
            if (translateKey(msg.lParam, int32(msg.wParam), character, keyCode)) {
                UKeyCode key(character, uint8(keyCode), uint8(modifiers));
                bool taken = msg.message == WM_KEYDOWN ? dispatchKeyDown(key) : dispatchKeyUp(key);
                if (taken) {
                    native = false;
                    break;
                }
            }
            state.keyNotTaken = true;
        }
        if (mouseTrackingSuspended)
            native = false;
        break;
    }
    // Offered to the views whatever the target window is. A key they leave goes on to the system,
    // which needs it for menu letters and Alt+F4.
    case WM_SYSKEYDOWN: {
        updateModifiersFromMessage();
        state.keyNotTaken = false;
        char character = 0;
        int32 keyCode = 0;
        if (translateKey(msg.lParam, int32(msg.wParam), character, keyCode) &&
            dispatchKeyDown(UKeyCode(character, uint8(keyCode), uint8(modifiers))))
            native = false;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // wParam holds the key flags from the moment of the click, which may differ from the keys
        // held by the time the message is handled.
        updateModifiersFromPointer(uint32(msg.wParam));
        // fall through
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        // During an application hold, mouse messages reach just the holding window and what lies
        // inside it, found by climbing the parents of the target. A running modal loop lifts this
        // filter, since its own window must get the mouse.
        if (modalOwner && !modalRunning) {
            bool inside = false;
            for (HWND window = msg.hwnd; window && !inside; window = GetParent(window))
                inside = UWindow::fromHandle(window) == modalOwner;
            native = inside;
        }
        break;
    default:
        break;
    }

    if (native && !uDeliverForeign(msg)) {
        if (frameMode == kMdiFrame && clientWindow && TranslateMDISysAccel(clientWindow, &msg)) {
            DispatchMessageA(&msg);
        } else {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    deliverPosted();
    // The bar leaves the list before its refresh, so a refresh may queue bars again without
    // disturbing the walk.
    while (!menuBarsToRefresh.empty()) {
        UMenuBar* bar = menuBarsToRefresh.front();
        menuBarsToRefresh.erase(menuBarsToRefresh.begin());
        if (bar)
            bar->refresh();
    }
    result = !quitRequested;
}

// The answer of dispatchNextMessage is ignored here: a quit request does not stop the draining,
// and the flag stays set for run to find.
void UController::flushMessages()
{
    if (UControllerState::get().flushSuppressed)
        return;
    while (hasPendingInput())
        dispatchNextMessage();
    deliverPosted();
}

void UController::setFlushSuppressed(bool suppressed) { UControllerState::get().flushSuppressed = suppressed; }

bool UController::dispatchOrDeliver()
{
    if (hasPendingInput())
        return dispatchNextMessage();
    deliverPosted();
    return true;
}

bool UController::hasPendingInput()
{
    MSG peek;
    // The queue status can report input that can no longer be fetched, so the peek has to confirm
    // it before a caller enters the blocking GetMessageA.
    return GetQueueStatus(0xBF) != 0 && PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE);
}

// Takes at most one paint and one timer message and leaves mouse and key messages in the queue.
// Waiting loops such as isDoubleClick depend on this, as they look for the next click there
// themselves.
int32 UController::processPendingMessages()
{
    MSG& msg = UControllerState::get().message;
    idle(true);
    updateModifiers();
    if (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE) && !uDeliverForeign(msg))
        DispatchMessageA(&msg);
    if (PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) && !uDeliverForeign(msg))
        DispatchMessageA(&msg);
    return 1;
}

void UController::dispatchPaintMessages()
{
    MSG& msg = UControllerState::get().message;
    // Windows keeps producing WM_PAINT while a window has an invalid area, so the loop ends when
    // the handlers have validated their windows.
    while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        if (!uDeliverForeign(msg))
            DispatchMessageA(&msg);
}

// One activation can be pending; a later call replaces the plane of an earlier one.
void UController::scheduleActivation(UWindowPlane* plane)
{
    UControllerState& state = UControllerState::get();
    state.activationPending = true;
    state.pendingPlane = plane;
}

void UController::runScheduledActivation()
{
    UControllerState& state = UControllerState::get();
    if (!state.activationPending)
        return;
    // Flag and plane are cleared before the window is called, so an activation scheduled from
    // inside those calls survives for the next pass.
    state.activationPending = false;
    UWindow* window = state.pendingPlane ? state.pendingPlane->getFrontWindow() : nullptr;
    state.pendingPlane = nullptr;
    if (window) {
        window->setActiveState(true);
        if (activeWindow != window)
            window->onActivated();
    } else if (frameMode == kMdiFrame && clientWindow) {
        SetActiveWindow(clientWindow);
    }
}

bool UController::idle(bool fromTimer)
{
    UControllerState& state = UControllerState::get();
    UInputSource& input = UInputSource::get();
    if (!mouseTrackingSuspended && !modalOwner && !state.waitCursor) {
        UPoint where = input.getCursorPosition();
        if (where != lastMousePosition) {
            // The pointer as it is now, with the keys held now (whichever program has the keyboard).
            updateModifiers();
            trackMouse(where);
            lastMousePosition = where;
        }
    }
    // An idle call made from inside a view, receiver or listener ends here, because the flag is
    // set during the pass. Pointer tracking above has still been done.
    if (idleSuspended)
        return true;

    runScheduledActivation();

    uint32 ticks = input.getTickCount();
    if (fromTimer) {
        // Paces passes that come from processPendingMessages. With nextIdleTick 1000 and ticks 990
        // the difference is 10, so it sleeps 5, counts ticks as 995 and sets the next to 1005. At
        // 996 it does not sleep. The signed difference holds when the tick counter wraps.
        if (int32(state.nextIdleTick - ticks) > 5) {
            input.sleep(5);
            ticks += 5;
        }
        state.nextIdleTick = ticks + 10;
    }

    // Each call runs under the crash guard: a fault in one view, receiver or listener is reported and the
    // pass goes on, so that the flag and the lock below are always given back.
    // Each list is walked as a held copy of what the pass started with: a call may add or remove entries
    // or release its own object; one that left the list meanwhile is passed over.
    idleSuspended = true;
    {
        const std::vector<CmRef<UView>> views = uloopHeldCopy(idleViews);
        const CmStillListed<UView> listed(idleViews);
        for (const CmRef<UView>& view : views)
            if (view && listed.stands(view.get()))
                cmGuarded([&view, ticks] { view->onIdle(ticks); }, &showCrashMessage);
    }

    idleLock->lock();
    idleDispatching = true;
    if (!idleReceivers.empty()) {
        CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("Idle"));
        // The cast through int32 makes counts from 0x80000000 upwards negative: that value arrives
        // as -2147483648.
        message->setInt("CurrentTicks", int64(int32(ticks)));
        FMessage* idleMessage = message.get();
        const std::vector<CmRef<CmObject>> receivers = uloopHeldCopy(idleReceivers);
        const CmStillListed<CmObject> listed(idleReceivers);
        for (const CmRef<CmObject>& receiver : receivers)
            if (receiver && listed.stands(receiver.get()))
                cmGuarded([&receiver, idleMessage] { receiver->handleMessage(*idleMessage); }, &showCrashMessage);
    }
    const CmStillListed<UIdleListener> listeners(state.idleListeners);
    for (int32 i = 0; i < listeners.count(); ++i)
        if (UIdleListener* listener = listeners.at(i); listeners.stands(listener)) {
            CmRef<UIdleListener> held(listener);
            cmGuarded([listener] { listener->onIdle(); }, &showCrashMessage);
        }
    idleDispatching = false;
    idleLock->unlock();

    // Cleared before the deliveries below, so an idle pass started by one of them runs in full.
    idleSuspended = false;
    if (FMessenger* messenger = FMessenger::instance())
        messenger->dispatchPosted();
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deliverDeferred();

    // While a window holds the application, each pass handles one more message; a pass inside that
    // message does not, so that passes never pile up on the stack.
    static bool holdPumping = false;
    if (state.holdingWindow && !holdPumping) {
        holdPumping = true;
        dispatchNextMessage();
        holdPumping = false;
        // The close box of the hold window just sets holdCancel. The hold ends here, after the
        // window procedure has returned, so the window is not closed underneath its own message.
        if (state.holdingWindow && state.holdCancel)
            enableApplication();
    }
    return true;
}

// The timer's address serves as the timer id. timerId keeps what SetTimer returns, which is 0 on
// failure; the timer then stays listed but does not fire. The caller gives the timer back through
// removeTimer.
UTimer* UController::addTimer(CmObject* target, int32 argument, uint32 interval)
{
    UTimer* timer = new UTimer(target, argument, interval);
    UControllerState::get().timers.insert(timer);
    timer->timerId = SetTimer(frameWindow, reinterpret_cast<UINT_PTR>(timer), interval, nullptr);
    return timer;
}

// Drops a reference whether or not the timer is still listed, so call it once per timer. The
// pointer may be dangling afterwards.
void UController::removeTimer(UTimer* timer)
{
    if (!timer)
        return;
    cmCountElementVisits(1);
    UControllerState::get().timers.erase(timer);
    if (timer->timerId) {
        KillTimer(frameWindow, timer->timerId);
        timer->timerId = 0;
    }
    timer->decRef();
}

// Stops and unlists the timers but releases none of them; their holders still call removeTimer,
// which then finds timerId 0 and skips KillTimer.
void UController::stopAllTimers()
{
    std::unordered_set<UTimer*>& timers = UControllerState::get().timers;
    for (UTimer* timer : timers) {
        if (timer->timerId && frameWindow)
            KillTimer(frameWindow, timer->timerId);
        timer->timerId = 0;
    }
    timers.clear();
}

void UController::dispatchTimer(UTimer* timer)
{
    cmCountElementVisits(1);
    // KillTimer does not take back a WM_TIMER already queued, so the pointer may belong to a
    // removed timer. It is looked up by value before anything reads through it.
    if (!UControllerState::get().timers.count(timer) || !timer->target)
        return;
    CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("Timer"));
    message->setObject("Timer", timer, false);
    // Guarded here so that a fault in the target still releases the message. The target may stop the
    // timer or release itself while it answers: both are held until it is done.
    CmRef<UTimer> heldTimer = cmHold(timer);
    CmRef<CmObject> target = cmHold(timer->target);
    if (!target)
        return;
    FMessage* timerMessage = message.get();
    cmGuarded([&target, timerMessage] { target->handleMessage(*timerMessage); }, &showCrashMessage);
}

// Returns the former value, so that a caller can put it back and nested suspensions keep working.
bool UController::setIdleSuspended(bool suspended)
{
    bool previous = idleSuspended;
    idleSuspended = suspended;
    return previous;
}

void UController::addIdleReceiver(CmObject* receiver)
{
    if (!receiver)
        return;
    idleLock->lock();
    idleReceivers.add(receiver);
    idleLock->unlock();
}

void UController::removeIdleReceiver(CmObject* receiver)
{
    idleLock->lock();
    idleReceivers.remove(receiver);
    idleLock->unlock();
}

void UController::setIdleView(UView* view, bool on)
{
    if (on && view && !idleViews.contains(view))
        idleViews.add(view);
    else if (!on)
        idleViews.remove(view);
}

tresult UController::addIdleListener(UIdleListener* listener)
{
    idleLock->lock();
    UControllerState::get().idleListeners.add(listener);
    idleLock->unlock();
    return kResultOk;
}

tresult UController::removeIdleListener(UIdleListener* listener)
{
    idleLock->lock();
    const bool present = UControllerState::get().idleListeners.remove(listener);
    idleLock->unlock();
    return present ? kResultOk : kInvalidArgument;
}

// Null stands for the main menu bar. The pending flag keeps a bar from being queued twice;
// dispatchMessageGuarded empties the queue after the current message.
void UController::requestMenuRefresh(UMenuBar* bar)
{
    if (!bar)
        bar = menuBar;
    if (!bar || (bar->getFlags() & UMenuBar::kRefreshPending))
        return;
    bar->setFlag(UMenuBar::kRefreshPending, true);
    menuBarsToRefresh.push_back(bar);
}

uint32 UController::getLastInputTime() const { return UControllerState::get().lastInputTime; }

// While inMenuLoop is set, the clock replaces the time of the last fetched message, and the stored
// value moves on with it.
uint32 UController::getCurrentTicks()
{
    UControllerState& state = UControllerState::get();
    if (state.inMenuLoop)
        state.lastMessageTime = UInputSource::get().getTickCount();
    return state.lastMessageTime;
}

// The text may come as a plain string or as a CmString object, and the object is asked when there
// is no string. Answers 1 for a message handled here and 0 for others.
int32 UController::handleMessage(FMessage& message)
{
    if (message.isNamed("Notification")) {
        if (message.hasAttribute("Text")) {
            const char* text = message.getString("Text");
            if (!text) {
                CmString* object = cmCast<CmString>(message.getObject("Text"));
                text = object ? object->text() : nullptr;
            }
            UAlert::show(text ? text : "");
        }
        return 1;
    }
    if (message.isNamed("triggerMouseMove")) {
        trackMouse(UInputSource::get().getCursorPosition());
        return 1;
    }
    return 0;
}
