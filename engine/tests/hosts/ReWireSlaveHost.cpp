// A small program that runs the ReWire slave the way the application does: the application object makes
// the UI controller in the hidden frame mode, the plug-in list finds the instrument beside the program
// under the program's own name and loads it, the slave opens, the plug-in is attached and the
// application's loop (whose controller timer pumps the ReWire messages) runs until the mixer's "quit"
// sets the controller's quit flag, the end event is set or the time limit passes; then the slave closes
// and the plug-in is removed.
//
//   rewire_slave_host.exe [--end-event NAME] [--timeout MS] [--log FILE]
// --end-event names an event made by whoever runs the host: once it is set, the loop ends without "quit"
// (a slave whose mixer can no longer send "quit"). The time limit (by default minutes) only guards
// against a hang.
// Exit codes: 0 ended by "quit", 2 the slave did not open, 3 ended without "quit" (the end event or the
// time limit), 4 no plug-in, 5 the controller did not start (another instance runs), 6 the end event
// could not be opened.
// With --log, what the test instrument saw (event blocks and process calls) is written to FILE.
#include "app/UApplication.h"
#include "core/FMessage.h"
#include "core/tests/CmTestWait.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "engine/rewire/ReWireSlave.h"
#include "platform/modules/FSharedLibrary.h"
#include "standins/instrument/ZolInstrumentHook.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UTimer.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace rwhost {

// Ends the loop without "quit" when the end event is set (looked at on each tick of the polling timer)
// or the time limit passes, and remembers that it did. The slave's messages are pumped once more first:
// a "quit" the mixer sent before it set the event ends the loop as "quit" does, however late the slave's
// own pump would have come.
class EndWatch : public CmObject
{
    CM_CLASS_UNREGISTERED(EndWatch, CmObject)
public:
    enum { kPoll = 1, kLimit = 2 };

    explicit EndWatch(HANDLE endEvent) : endEvent(endEvent) {}

    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("Timer"))
            return 0;
        const UTimer* timer = static_cast<const UTimer*>(message.getObject("Timer"));
        const bool limit = timer && timer->getArgument() == kLimit;
        if (!limit && !(endEvent && WaitForSingleObject(endEvent, 0) == WAIT_OBJECT_0))
            return 1;
        UController* controller = UController::getInstance();
        if (ReWireSlave* slave = ReWireSlave::getInstance())
            slave->idle();
        if (controller && !controller->isQuitFlagSet()) {
            ended = true;
            controller->quit();
        }
        return 1;
    }
    HANDLE endEvent;
    bool ended = false;
};

void writeLog(const ZolInstrumentHook* hook, const char* file)
{
    FILE* out = fopen(file, "w");
    if (!out || !hook)
        return;
    int32_t count = hook->logCount();
    std::vector<ZolInstrumentLogEntry> entries(count > 0 ? count : 1);
    count = hook->readLog(0, entries.data(), count);
    for (int32_t i = 0; i < count; i++) {
        const ZolInstrumentLogEntry& e = entries[i];
        if (e.kind == kZolLogEvents) {
            std::vector<ZolInstrumentEventCopy> events(e.storedEvents > 0 ? e.storedEvents : 1);
            int32_t got = hook->readEvents(e.firstEvent, events.data(), e.storedEvents);
            fprintf(out, "events %d", e.value);
            for (int32_t j = 0; j < got; j++)
                fprintf(out, " %d:%02x:%d:%d", events[j].frameOffset, events[j].status, events[j].data1, events[j].data2);
            fprintf(out, "\n");
        } else if (e.kind == kZolLogProcess) {
            fprintf(out, "process %d %d %.9g %.9g %.9g %.9g %d %d %d %.9g\n", e.index, e.value, e.time.samplePosition,
                    e.time.quarterPosition, e.time.tempo, e.time.sampleRate, e.time.flags, e.time.sigNumerator,
                    e.time.sigDenominator, e.time.barStartPosition);
        } else if (e.kind == kZolLogDispatch && (e.opcode == 10 || e.opcode == 11 || e.opcode == 12)) {
            fprintf(out, "dispatch %d %d %.9g\n", e.opcode, e.value, e.opt);
        }
    }
    fclose(out);
}

}  // namespace rwhost

int main(int argc, char** argv)
{
    std::string logFile, endEventName;
    DWORD timeout = testwait::kHangGuardMs;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--timeout"))
            timeout = (DWORD)atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--log"))
            logFile = argv[i + 1];
        else if (!strcmp(argv[i], "--end-event"))
            endEventName = argv[i + 1];
    }
    HANDLE endEvent = nullptr;
    if (!endEventName.empty() && !(endEvent = OpenEventA(SYNCHRONIZE, FALSE, endEventName.c_str())))
        return 6;
    // As the application starts: the application object with the controller, the plug-in list with its
    // plug-in, then the slave.
    UApplication* app = new UApplication(UController::kHiddenFrame, "ReWireSlaveHost", 0);
    UController* controller = app->getController();
    if (UController::hasStartupFailed()) {
        app->destroy(1);
        return 5;
    }
    ZolPlugList* list = new ZolPlugList(nullptr, true);
    ZolPlug* plug = list->loadPlugin(0);
    ReWireSlave* slave = ReWireSlave::getInstance();
    const bool slaveMode = slave->open();
    ZolPlugList::setRewireSlaveMode(slaveMode);
    if (!plug || !slaveMode) {
        slave->close();
        ReWireSlave::destroyInstance();
        list->removeAll();
        delete list;
        app->destroy(1);
        return plug ? 2 : 4;
    }
    HMODULE module = (HMODULE)plug->getLibrary()->getHandle();
    ZolInstrumentHookProc hookProc = (ZolInstrumentHookProc)GetProcAddress(module, kZolInstrumentHookName);
    const ZolInstrumentHook* hook = hookProc ? hookProc() : nullptr;
    slave->setPlugin(plug);

    rwhost::EndWatch* watch = new rwhost::EndWatch(endEvent);
    UTimer* pollTimer = controller->addTimer(watch, rwhost::EndWatch::kPoll, ReWireSlave::kPumpInterval);
    UTimer* limitTimer = controller->addTimer(watch, rwhost::EndWatch::kLimit, timeout);
    while (!controller->isQuitFlagSet())
        controller->dispatchNextMessage();
    controller->removeTimer(limitTimer);
    controller->removeTimer(pollTimer);
    const int exitCode = watch->ended ? 3 : 0;
    watch->release();
    slave->close();
    ReWireSlave::destroyInstance();
    // The log lives in the instrument's module, which leaves with the plug-in.
    if (!logFile.empty())
        rwhost::writeLog(hook, logFile.c_str());
    list->removeAll();
    delete list;
    app->destroy(1);
    if (endEvent)
        CloseHandle(endEvent);
    return exitCode;
}
