/*
 * Gives the interface a short turn inside a long operation. Two process-wide tick stamps decide
 * between dispatching one queued message, delivering deferred signals with the pending messages,
 * and doing nothing.
 */
#include "ui/views/display/UProgressPump.h"

#include "core/CmTypes.h"
#include "core/FDependencies.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"

#include <windows.h>

namespace {

const uint32 kDispatchInterval = 250;
const int32 kDeliverInterval = 30;

// Process-wide: every pump shares the pace.
uint32 lastDispatch = 0;
uint32 lastDeliver = 0;

bool uprogressMessageWaiting()
{
    MSG peek;
    return PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

} // namespace

void pumpBusyMessages()
{
    UInputSource& input = UInputSource::get();
    UController* ui = UController::getInstance();
    const uint32 now = input.getTickCount();
    const bool wasSuspended = ui ? ui->setIdleSuspended(true) : false;

    // The unsigned difference holds across a wrap of the tick count: from 0xFFFFFFF0 to 0x00000100
    // it is 272, so a dispatch is due.
    if (now - lastDispatch > kDispatchInterval || GetQueueStatus(QS_MOUSEBUTTON) != 0) {
        // Only a message that is there already: the loop's own dispatch would wait for one.
        if (uprogressMessageWaiting()) {
            if (ui) {
                ui->dispatchNextMessage();
            } else {
                MSG msg;
                if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
        }
        // Stamped even when nothing was queued, and read anew because the dispatched handler may
        // have taken long.
        lastDispatch = input.getTickCount();
    } else if (int32(now - lastDeliver) > kDeliverInterval || int32(now - lastDeliver) < 0) {
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferred();
        if (ui)
            ui->processPendingMessages();
        lastDeliver = input.getTickCount();
    }

    // Puts back the earlier state rather than false, so a nested turn leaves the outer one
    // suspended.
    if (ui)
        ui->setIdleSuspended(wasSuspended);
}
