// Modal loops of the UI controller: the nested message loop of a modal window, with the frame window
// disabled while the outermost one runs and the program's other windows while each runs, and the
// responder that stands in for the person in tests.
#include "core/FMessage.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UModalInputBlock.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/views/display/UToolTip.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The system's internal timer message (caret blinking).
const UINT kSystemTimerMessage = 0x118;

// One modal loop: its window and its own running flag, which only endModal for that window clears.
struct UModalRun
{
    UWindow* window;
    bool running;
};

struct UModalLoopState
{
    std::vector<UModalRun*> runs; // innermost last
    bool inModalLoop = false;
    HWND capturedWindow = nullptr;
    UController::ModalResponder responder;
};

UModalLoopState& modalLoopState()
{
    static UModalLoopState state;
    return state;
}

// Input other than timer messages waits in the queue (timers alone would keep a responder from ever
// being asked on a slow machine).
bool umodalInputWaiting()
{
    MSG msg;
    return PeekMessageA(&msg, nullptr, 0, WM_TIMER - 1, PM_NOREMOVE) ||
           PeekMessageA(&msg, nullptr, WM_TIMER + 1, kSystemTimerMessage - 1, PM_NOREMOVE) ||
           PeekMessageA(&msg, nullptr, kSystemTimerMessage + 1, 0xFFFFFFFF, PM_NOREMOVE);
}

// Some modal loop still goes on.
bool umodalAnyRunning(const std::vector<UModalRun*>& runs)
{
    return std::any_of(runs.begin(), runs.end(), [](const UModalRun* run) { return run->running; });
}

} // namespace

bool UController::isInModalLoop() { return modalLoopState().inModalLoop; }

UController::ModalResponder UController::setModalResponder(ModalResponder responder)
{
    ModalResponder previous = modalLoopState().responder;
    modalLoopState().responder = responder;
    return previous;
}

bool UController::hasModalResponder() { return static_cast<bool>(modalLoopState().responder); }

bool UController::beginModal(UWindow* window)
{
    UModalLoopState& loop = modalLoopState();
    setMouseTrackingSuspended(false);
    UToolTipCollection::getInstance()->hideCurrent();

    UWindow* document = desktop ? desktop->getTopDocumentWindow() : nullptr;
    if (document) {
        document->setActiveState(false);
        document->onFocusLost();
    }
    resetCursorForOwner();
    if (UWindow* panel = desktop ? desktop->getTopPanel() : nullptr)
        panel->setActiveState(false);

    bool outermost = !loop.inModalLoop;
    if (outermost && frameWindow) {
        loop.capturedWindow = GetCapture();
        if (loop.capturedWindow)
            ReleaseCapture();
        loop.inModalLoop = true;
        EnableWindow(frameWindow, FALSE);
    }

    bool wasRunning = modalRunning;
    HWND modalHandle = window ? window->getWindowHandle() : nullptr;
    if (window) {
        window->incRef();
        if (desktop)
            desktop->getModalPlane()->addView(window);
        window->show();
        if (modalHandle) {
            ShowWindow(modalHandle, SW_SHOW);
            SetForegroundWindow(modalHandle);
            SetActiveWindow(modalHandle);
            BringWindowToTop(modalHandle);
        }
    }
    // Every other window of the program takes no input while the loop runs.
    std::unique_ptr<UModalInputBlock> block(new UModalInputBlock(modalHandle));
    UModalRun run{window, true};
    loop.runs.push_back(&run);
    modalRunning = true;
    if (window && window->getController()) {
        FMessage message("Window beginModal");
        message.setObject("UWindow", window, false);
        window->getController()->handleMessage(message);
    }

    int32 round = 0;
    while (run.running)
        if (!nestedLoopTurn(window, round, [&run] { return run.running; })) {
            endModal(window);
            break;
        }
    loop.runs.erase(std::find(loop.runs.begin(), loop.runs.end(), &run));
    const bool outerRunning = loop.runs.empty() ? wasRunning : umodalAnyRunning(loop.runs);

    if (window) {
        window->onFocusLost();
        if (desktop)
            desktop->getModalPlane()->removeView(window);
    }
    modalRunning = outerRunning;
    block.reset();
    if (outermost && loop.inModalLoop) {
        if (frameWindow)
            EnableWindow(frameWindow, TRUE);
        loop.inModalLoop = false;
        HWND captured = loop.capturedWindow;
        loop.capturedWindow = nullptr;
        if (captured && IsWindowVisible(captured))
            SetCapture(captured);
    }

    if (UWindow* top = desktop ? desktop->getTopDocumentWindow() : nullptr) {
        top->setActiveState(true);
        setActiveWindow(top, true);
    }
    if (UWindow* panel = desktop ? desktop->getTopPanel() : nullptr)
        panel->setActiveState(true);
    if (window)
        window->decRef();
    return true;
}

bool UController::nestedLoopTurn(UWindow* window, int32& round, const std::function<bool()>& running)
{
    UModalLoopState& loop = modalLoopState();
    if (loop.responder && !umodalInputWaiting()) {
        ModalResponder responder = loop.responder;
        bool goOn = responder(window, round++);
        if (!running())
            return true;
        if (!goOn || round >= kResponderRounds)
            return false;
        if (!umodalInputWaiting())
            return true;
    }
    dispatchNextMessage();
    return true;
}

void UController::endModal(UWindow* window)
{
    std::vector<UModalRun*>& runs = modalLoopState().runs;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        if (!window || (*it)->window == window) {
            (*it)->running = false;
            break;
        }
    // Without a loop of its own (a modal state set by hand) the end clears the state, as it always did.
    modalRunning = !runs.empty() && umodalAnyRunning(runs);
    if (window && activeWindow == window)
        activeWindow = nullptr;
}
