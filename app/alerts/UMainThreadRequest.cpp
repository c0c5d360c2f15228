/*
 * Lets a thread that may not show windows have the main thread do it and wait for the outcome. The
 * asking thread packs its arguments into a message, posts it with the request as receiver and
 * sleeps on an event; handleMessage() does the work on the main thread and finish() wakes the
 * sleeper. The state, changed only under the lock, decides who wins when shutdown and delivery
 * meet: a request goes from posted either to running and done, or to abandoned.
 */
#include "app/alerts/UMainThreadRequest.h"

#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "platform/UAlert.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/dialogs/UModalDialog.h"

#include <windows.h>

namespace umainthreadrequest {

volatile LONG gShuttingDown = 0;

} // namespace umainthreadrequest

using namespace umainthreadrequest;

// Keeps the bare pointers without copying the texts. They stay valid because the asking thread is
// blocked in postAndWait() until the alert is done, and an abandoned request is never read.
UAlertRequest::UAlertRequest(int32 requestKind, const char* message, const char* first, const char* second,
                             const char* third, bool* optionOut)
    : kind(requestKind), text(message), button1(first), button2(second), button3(third), option(optionOut)
{
}

UMainThreadRequest::UMainThreadRequest() : state(kPosted), result(0) {}

UMainThreadRequest::~UMainThreadRequest() { done.close(); }

void UMainThreadRequest::setShuttingDown(bool value) { InterlockedExchange(&gShuttingDown, value ? 1 : 0); }

bool UMainThreadRequest::isShuttingDown() { return gShuttingDown != 0; }

bool UMainThreadRequest::begin()
{
    lock.lock();
    const bool go = state == kPosted;
    if (go)
        state = kRunning;
    lock.unlock();
    return go;
}

// The result is stored before the event is set, so the woken thread finds it complete.
void UMainThreadRequest::finish(int32 answer)
{
    lock.lock();
    result = answer;
    state = kDone;
    lock.unlock();
    done.set();
}

int32 UMainThreadRequest::handleMessage(FMessage& message)
{
    const bool alert = message.isNamed("alert");
    if (!alert && !message.isNamed("runModal"))
        return 0;
    // The asking thread may drop its reference as soon as finish() sets the event, so this one
    // keeps the object alive until the function returns.
    CmRef<UMainThreadRequest> self(this);
    if (!begin())
        return 1;
    int32 answer = 0;
    if (alert) {
        if (UAlertRequest* request = cmCast<UAlertRequest>(message.getObject("params"))) {
            if (request->kind == UAlert::kAsk)
                answer = UAlert::ask(request->text, request->button1, request->button2, request->button3,
                                     request->option);
            else if (request->kind == UAlert::kShow)
                answer = UAlert::show(request->text, request->button1, request->button2, request->button3,
                                      request->option);
        }
    } else if (UModalDialog* dialog = cmCast<UModalDialog>(message.getObject("dlg"))) {
        dialog->runModal();
    }
    // Reached even when the message carried no usable object; otherwise the asking thread would go
    // on waiting.
    finish(answer);
    return 1;
}

int32 UMainThreadRequest::postAndWait(FMessage* message)
{
    FMessenger* messenger = FMessenger::instance();
    if (!messenger || isShuttingDown()) {
        message->release();
        return 0;
    }
    // The message keeps the request alive until it is delivered or dropped.
    incRef();
    message->setObject("request", this, true);
    messenger->post(this, message);
    for (;;) {
        if (done.waitFor(kPollInterval))
            break;
        if (isShuttingDown() || !FMessenger::instance()) {
            lock.lock();
            const bool running = state == kRunning;
            // Only a request not yet started can be given up. While one is running the loop keeps
            // waiting, because the main thread may still write through the caller's option
            // pointer.
            if (state == kPosted)
                state = kAbandoned;
            lock.unlock();
            if (!running)
                return 0;
        }
    }
    lock.lock();
    const int32 answer = result;
    lock.unlock();
    return answer;
}

int32 UMainThreadRequest::relayAlert(int32 kind, const char* text, const char* button1, const char* button2,
                                     const char* button3, bool* option)
{
    auto request = CmRef<UMainThreadRequest>::adopt(new UMainThreadRequest());
    FMessage* message = new FMessage("alert");
    message->setObject("params", new UAlertRequest(kind, text, button1, button2, button3, option), true);
    return request->postAndWait(message);
}

void runModalInMainThread(UModalDialog* dialog)
{
    if (!dialog)
        return;
    // Posting from the main thread would make it wait for a delivery that it has to carry out
    // itself.
    if (UController::isUIThread()) {
        dialog->runModal();
        return;
    }
    auto request = CmRef<UMainThreadRequest>::adopt(new UMainThreadRequest());
    FMessage* message = new FMessage("runModal");
    // This reference goes to the message, so the caller's own stays untouched.
    dialog->incRef();
    message->setObject("dlg", dialog, true);
    request->postAndWait(message);
}
