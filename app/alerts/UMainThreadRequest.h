// Alerts and modal dialogs asked for by threads other than the main thread: the request is posted to the
// main thread, which shows the alert (or runs the dialog) in a later delivery pass, and the asking thread
// waits for the answer. A request that cannot be posted, and one still waiting when the program shuts
// down, answers 0 at once; the main thread then skips it.
#pragma once

#include "core/CmObject.h"
#include "core/threads/FEvent.h"
#include "core/threads/FLock.h"

class UModalDialog;

// The shared state of one request: posted to the main thread (it is the message's receiver) and held
// by the message and by the asking thread.
class UMainThreadRequest : public CmObject
{
    CM_CLASS_UNREGISTERED(UMainThreadRequest, CmObject)
public:
    UMainThreadRequest();
    UMainThreadRequest(const UMainThreadRequest&) = delete;
    UMainThreadRequest& operator=(const UMainThreadRequest&) = delete;
    ~UMainThreadRequest();

    // "alert" (with "params", a UAlertRequest) and "runModal" (with "dlg", a UModalDialog): carried out
    // unless the asking thread gave up; the event is set afterwards. 1; 0 for any other message.
    int32 handleMessage(FMessage& message) override;

    // Posts the message to the main thread and waits for the answer; 0 when the post failed or the
    // program shut down first.
    int32 postAndWait(FMessage* message);

    // UAlert's relay: the alert shown on the main thread and its answer.
    static int32 relayAlert(int32 kind, const char* text, const char* button1, const char* button2,
                            const char* button3, bool* option);
    // How often a waiting thread looks whether the program shuts down (ms).
    enum : uint32 { kPollInterval = 50 };
    // Requests that wait (and those posted later) answer 0 from now on; false lets them wait again.
    static void setShuttingDown(bool state);
    static bool isShuttingDown();

private:
    enum State : int32 { kPosted, kRunning, kDone, kAbandoned };
    // Marks the request running unless it was given up; true when the main thread may go on.
    bool begin();
    void finish(int32 answer);

    FEvent done;
    FLock lock;
    int32 state;
    int32 result;
};

// One alert request: its kind (UAlert::kAsk or kShow), texts and option pointer (written by the main
// thread while the asking thread waits). Owned by the message that carries it.
class UAlertRequest : public CmObject
{
    CM_CLASS_UNREGISTERED(UAlertRequest, CmObject)
public:
    UAlertRequest(int32 kind, const char* text, const char* button1, const char* button2, const char* button3,
                  bool* option);

    int32 kind;
    const char* text;
    const char* button1;
    const char* button2;
    const char* button3;
    bool* option;
};

// Runs the dialog modally on the main thread and returns when it was closed; nothing for null. On the
// main thread the dialog runs at once.
void runModalInMainThread(UModalDialog* dialog);
