// A small program that runs the ReWire slave the way the application does: the application object makes
// the UI controller in the hidden frame mode, the plug-in list finds the instrument beside the program
// under the program's own name and loads it, the slave opens, the plug-in is attached and the
// application's loop (whose controller timer pumps the ReWire messages) runs until the mixer's "quit"
// sets the controller's quit flag or a time limit passes; then the slave closes and the plug-in is
// removed.
//
//   rewire_slave_host.exe [--timeout MS] [--log FILE]
// Exit codes: 0 ended by "quit", 2 the slave did not open, 3 time limit, 4 no plug-in, 5 the controller
// did not start (another instance runs).
// With --log, what the test instrument saw (event blocks and process calls) is written to FILE.
#include "app/UApplication.h"
#include "core/FMessage.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "engine/rewire/ReWireSlave.h"
#include "platform/modules/FSharedLibrary.h"
#include "standins/instrument/ZolInstrumentHook.h"
#include "ui/platform/input/UController.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace rwhost {

// Ends the loop when the time limit passes, and remembers that it did.
class TimeLimit : public CmObject
{
    CM_CLASS_UNREGISTERED(TimeLimit, CmObject)
public:
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("Timer"))
            return 0;
        passed = true;
        if (UController* controller = UController::getInstance())
            controller->quit();
        return 1;
    }
    bool passed = false;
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
    std::string logFile;
    DWORD timeout = 60000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--timeout"))
            timeout = (DWORD)atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--log"))
            logFile = argv[i + 1];
    }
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

    rwhost::TimeLimit* limit = new rwhost::TimeLimit();
    UTimer* limitTimer = controller->addTimer(limit, 0, timeout);
    while (!controller->isQuitFlagSet())
        controller->dispatchNextMessage();
    controller->removeTimer(limitTimer);
    const int exitCode = limit->passed ? 3 : 0;
    limit->release();
    slave->close();
    ReWireSlave::destroyInstance();
    // The log lives in the instrument's module, which leaves with the plug-in.
    if (!logFile.empty())
        rwhost::writeLog(hook, logFile.c_str());
    list->removeAll();
    delete list;
    app->destroy(1);
    return exitCode;
}
