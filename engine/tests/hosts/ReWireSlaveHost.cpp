// A small program that runs the ReWire slave the way the application does: it loads a Zol plug-in,
// opens the slave, attaches the plug-in and runs a message loop (which pumps the ReWire messages)
// until the mixer sends "quit" or a time limit passes; then it closes the slave.
//
//   rewire_slave_host.exe --instrument DLL [--timeout MS] [--log FILE]
// Exit codes: 0 ended by "quit", 2 the slave did not open, 3 time limit, 4 no plug-in.
// With --log, what the test instrument saw (event blocks and process calls) is written to FILE.
#include "engine/plugin/ZolInterface.h"
#include "engine/rewire/ReWireSlave.h"
#include "standins/instrument/ZolInstrumentHook.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace rwhost {

ZolTimeInfo timeInfo = ZolTimeInfo::initial();

int32_t ZOL_CALL hostCallback(ZolEffect*, int32_t opcode, int32_t, int32_t, void* ptr, float)
{
    switch (opcode) {
    case kZolHostVersion:
        return kZolHostVersionAnswer;
    case kZolHostGetTimeInfo:
        return (int32_t)(intptr_t)&timeInfo;
    case kZolHostCanDo:
        return ptr && (strcmp((const char*)ptr, kZolCanRewireSlaveMode) == 0 ||
                       strcmp((const char*)ptr, kZolCanReceiveMidiEvent) == 0)
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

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
    std::string instrument, logFile;
    DWORD timeout = 60000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--instrument"))
            instrument = argv[i + 1];
        else if (!strcmp(argv[i], "--timeout"))
            timeout = (DWORD)atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--log"))
            logFile = argv[i + 1];
    }
    HMODULE module = LoadLibraryA(instrument.c_str());
    ZolMainEntry entry = module ? (ZolMainEntry)GetProcAddress(module, "ZOLPluginMain") : nullptr;
    ZolInstrumentHookProc hookProc = module ? (ZolInstrumentHookProc)GetProcAddress(module, kZolInstrumentHookName) : nullptr;
    const ZolInstrumentHook* hook = hookProc ? hookProc() : nullptr;
    ZolEffect* effect = entry ? entry(rwhost::hostCallback) : nullptr;
    if (!effect)
        return 4;
    // As the plug-in list leaves it: opened, 44100 Hz, 1024 frames, not yet resumed.
    effect->dispatcher(effect, kZolOpOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, kZolOpSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, kZolOpSetBlockSize, 0, 1024, nullptr, 0.0f);

    ReWireSlave* slave = ReWireSlave::getInstance();
    slave->setTimeInfo(&rwhost::timeInfo);
    if (!slave->open()) {
        slave->close();
        ReWireSlave::destroyInstance();
        return 2;
    }
    slave->setPlugin(effect);

    int exitCode = 0;
    UINT_PTR limit = SetTimer(nullptr, 0, timeout, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == limit) {
            exitCode = 3;
            break;
        }
        DispatchMessageA(&msg);
    }
    KillTimer(nullptr, limit);
    slave->close();
    ReWireSlave::destroyInstance();
    effect->dispatcher(effect, kZolOpClose, 0, 0, nullptr, 0.0f);
    if (!logFile.empty())
        rwhost::writeLog(hook, logFile.c_str());
    return exitCode;
}
