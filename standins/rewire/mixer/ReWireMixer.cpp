// Stand-in ReWire mixer application. It loads the device DLL, which creates the shared memory, the
// signals and the message port of one IPC name, marks itself as a running mixer, optionally starts
// a slave program, and then runs a script of steps: start-up messages, blocks with control fields and
// event records, the start signal, the wait for the stop signal, and "quit". Scripted faults send
// what a faulty or hostile mixer would. Everything it sees goes to a text report.
//
//   rewire_mixer.exe --ipc NAME --sig SIGNATURE --script FILE --report FILE
//                    [--device DLL] [--slave "COMMAND LINE"] [--channels K] [--frames F]
//                    [--control-bytes N] [--audio-bytes N] [--event-bytes N]
//
// Script lines: connect MS | disconnected MS | expect ID MS | info FRAMES RATE | infoshort FRAMES RATE |
// send ID SIZEWORD BYTES | control K F | event OFFSET CHANNEL STATUS D1 D2 | fill N OFFSET STEP STATUS D1 D2 |
// eventcount N | block FRAMES REQUESTEDHEX SONGPOS RUNNING TEMPO NUM DEN [MS] | start MS | oversize | drop |
// vanish | startvanish | quit | waitslave MS | signal NAME
// ("disconnected" waits until the panel has let go of the port; "signal" sets the named event NAME, for
// example the one that ends a slave program that can no longer hear "quit").
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace rwmix {

typedef int32_t (*OpenProc)(const char*, const char*, int32_t, int32_t, int32_t);
typedef void (*CloseProc)();
typedef uint8_t* (*ViewProc)();
typedef int32_t (*ConnectedProc)();
typedef int32_t (*SendProc)(const void*, int32_t, int32_t);
typedef int32_t (*ReadProc)(void*, int32_t);
typedef void (*StartProc)();
typedef int32_t (*WaitProc)(int32_t);
typedef void (*DropProc)();

struct DeviceApi
{
    OpenProc open;
    CloseProc close;
    ViewProc control, audio, events;
    ConnectedProc connected;
    SendProc send;
    ReadProc read;
    StartProc start;
    WaitProc waitStop;
    DropProc drop;
};

struct EventRecord
{
    int32_t frameOffset;
    uint8_t reserved0[2];
    uint8_t channel;
    uint8_t reserved1;
    uint8_t status;
    uint8_t reserved2;
    uint8_t data1;
    uint8_t reserved3;
    uint8_t data2;
    uint8_t reserved4[3];
};
static_assert(sizeof(EventRecord) == 16, "event record");

const uint32_t kSignature = 0x524D7367;
const float kSentinel = -12345.0f;
// How long a script step waits for the slave when the script names no time: minutes, a guard against a
// hang (a slave starts and answers slowly on a busy or emulated machine).
const int32_t kStepLimit = 180000;

uint32_t fourCC(const char* s)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v = (v << 8) | (uint8_t)(s[i] ? s[i] : ' ');
    return v;
}

std::string idText(uint32_t id)
{
    char s[5] = {(char)(id >> 24), (char)(id >> 16), (char)(id >> 8), (char)id, 0};
    for (int i = 0; i < 4; i++)
        if (s[i] < 32 || s[i] > 126)
            s[i] = '?';
    return s;
}

struct Mixer
{
    DeviceApi api = {};
    FILE* report = nullptr;
    int32_t channels = 2, frames = 512;
    int32_t controlBytes = 128, audioBytes = 0, eventBytes = 2048 * 16;
    HANDLE slave = nullptr;
    std::vector<uint32_t> seen;  // ids of messages received
    // The block being prepared.
    std::vector<EventRecord> events;
    int32_t eventCountOverride = -1;
    int32_t blockIndex = 0;

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        vfprintf(report, format, args);
        va_end(args);
        fflush(report);
    }

    void pump()
    {
        uint8_t buffer[8192];
        for (;;) {
            int32_t size = api.read(buffer, sizeof buffer);
            if (size <= 0)
                break;
            uint32_t header[3] = {};
            memcpy(header, buffer, size >= 12 ? 12 : size);
            log("msg %s %u %d\n", idText(header[1]).c_str(), header[2], size);
            if (header[0] == kSignature)
                seen.push_back(header[1]);
        }
    }

    bool waitFor(uint32_t id, int32_t timeout)
    {
        DWORD until = GetTickCount() + (DWORD)timeout;
        for (;;) {
            pump();
            for (size_t i = 0; i < seen.size(); i++)
                if (seen[i] == id) {
                    seen.erase(seen.begin() + i);
                    return true;
                }
            if ((int32_t)(until - GetTickCount()) <= 0)
                return false;
            Sleep(5);
        }
    }

    void sendMessage(uint32_t id, uint32_t sizeWord, int32_t bytes, const void* payload, int32_t payloadBytes)
    {
        std::vector<uint8_t> m(bytes > 12 ? bytes : 12, 0);
        uint32_t header[3] = {kSignature, id, sizeWord};
        memcpy(m.data(), header, 12);
        int32_t room = (int32_t)m.size() - 12;
        if (payload && payloadBytes > 0)
            memcpy(m.data() + 12, payload, payloadBytes < room ? payloadBytes : room);
        int32_t ok = api.send(m.data(), bytes, bytes > 8192);
        log("sent %s %u %d %d\n", idText(id).c_str(), sizeWord, bytes, ok);
    }

    uint8_t* control() { return api.control(); }
    void setWord(int offset, int32_t value) { memcpy(control() + offset, &value, 4); }
    int32_t word(int offset) { return *(volatile int32_t*)(control() + offset); }

    // Runs one block: control fields, event records, a sentinel in the audio buffer, the start
    // signal and the wait for the stop signal; then the served set and the rendered samples.
    void runBlock(int32_t blockFrames, uint32_t requestedLow, int32_t songPosition, int32_t running, uint32_t tempo,
                  int32_t numerator, int32_t denominator, int32_t timeout, bool touch)
    {
        if (touch) {
            for (int i = 0; i < 16; i++)
                setWord(24 + 4 * i, 0);
            setWord(24, (int32_t)requestedLow);
            int32_t count = eventCountOverride >= 0 ? eventCountOverride : (int32_t)events.size();
            int32_t capacity = eventBytes / 16;
            for (size_t i = 0; i < events.size() && (int32_t)i < capacity; i++)
                memcpy(api.events() + 16 * i, &events[i], 16);
            setWord(88, count);
            setWord(92, songPosition);
            setWord(96, blockFrames);
            setWord(100, running);
            setWord(104, (int32_t)tempo);
            setWord(108, numerator);
            setWord(112, denominator);
            float* audio = (float*)api.audio();
            for (int32_t i = 0; i < audioBytes / 4; i++)
                audio[i] = kSentinel;
        }
        api.start();
        int32_t stopped = api.waitStop(timeout);
        char served[128] = {};
        for (int i = 0; i < 8; i++)
            snprintf(served + strlen(served), sizeof served - strlen(served), "%s%08x", i ? "," : "", (uint32_t)word(56 + 4 * i));
        log("block %d stopped=%d served=%s\n", blockIndex, stopped, served);
        if (stopped && touch) {
            float* audio = (float*)api.audio();
            int32_t shown = blockFrames < frames ? blockFrames : frames;
            if (shown < 0)
                shown = 0;
            for (int32_t c = 0; c < channels && (int64_t)(c + 1) * frames * 4 <= audioBytes; c++) {
                std::string line = "audio " + std::to_string(blockIndex) + " " + std::to_string(c);
                for (int32_t i = 0; i < shown; i++) {
                    char v[32];
                    snprintf(v, sizeof v, " %.9g", audio[(size_t)c * frames + i]);
                    line += v;
                }
                // Whatever lies beyond the block inside the channel's run must be untouched.
                bool tailClean = true;
                for (int32_t i = shown; i < frames; i++)
                    if (audio[(size_t)c * frames + i] != kSentinel)
                        tailClean = false;
                log("%s\ntail %d %d %d\n", line.c_str(), blockIndex, c, tailClean ? 1 : 0);
            }
        }
        blockIndex++;
        events.clear();
        eventCountOverride = -1;
        pump();
    }

    int waitSlave(int32_t timeout)
    {
        if (!slave) {
            log("slave none\n");
            return 0;
        }
        DWORD until = GetTickCount() + (DWORD)timeout;
        while (WaitForSingleObject(slave, 10) == WAIT_TIMEOUT) {
            pump();
            if ((int32_t)(until - GetTickCount()) <= 0) {
                TerminateProcess(slave, 99);
                WaitForSingleObject(slave, kStepLimit);
                log("slave killed\n");
                return 1;
            }
        }
        pump();
        DWORD code = 0;
        GetExitCodeProcess(slave, &code);
        log("slave exit=%lu\n", (unsigned long)code);
        CloseHandle(slave);
        slave = nullptr;
        return 0;
    }
};

bool loadDevice(const char* path, DeviceApi& api)
{
    HMODULE m = LoadLibraryA(path);
    if (!m)
        return false;
    api.open = (OpenProc)GetProcAddress(m, "RwdOpen");
    api.close = (CloseProc)GetProcAddress(m, "RwdClose");
    api.control = (ViewProc)GetProcAddress(m, "RwdControl");
    api.audio = (ViewProc)GetProcAddress(m, "RwdAudio");
    api.events = (ViewProc)GetProcAddress(m, "RwdEvents");
    api.connected = (ConnectedProc)GetProcAddress(m, "RwdPanelConnected");
    api.send = (SendProc)GetProcAddress(m, "RwdSend");
    api.read = (ReadProc)GetProcAddress(m, "RwdRead");
    api.start = (StartProc)GetProcAddress(m, "RwdStartBlock");
    api.waitStop = (WaitProc)GetProcAddress(m, "RwdWaitStop");
    api.drop = (DropProc)GetProcAddress(m, "RwdDropConnection");
    return api.open && api.close && api.control && api.audio && api.events && api.connected && api.send && api.read &&
           api.start && api.waitStop && api.drop;
}

struct Options
{
    std::string ipc, sig, scriptFile, reportFile, device, slaveCommand;
};

// The options of the command line; the sizes go to the mixer.
void readOptions(int argc, char** argv, Options& options, Mixer& mixer)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--ipc") options.ipc = v;
        else if (k == "--sig") options.sig = v;
        else if (k == "--script") options.scriptFile = v;
        else if (k == "--report") options.reportFile = v;
        else if (k == "--device") options.device = v;
        else if (k == "--slave") options.slaveCommand = v;
        else if (k == "--channels") mixer.channels = atoi(v.c_str());
        else if (k == "--frames") mixer.frames = atoi(v.c_str());
        else if (k == "--control-bytes") mixer.controlBytes = atoi(v.c_str());
        else if (k == "--audio-bytes") mixer.audioBytes = atoi(v.c_str());
        else if (k == "--event-bytes") mixer.eventBytes = atoi(v.c_str());
    }
}

// The device DLL beside this program.
std::string defaultDevicePath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    *(strrchr(path, '\\') + 1) = 0;
    return std::string(path) + "WexaloReWire.dll";
}

bool startSlave(Mixer& mixer, const std::string& command)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        mixer.log("slave not started %lu\n", GetLastError());
        return false;
    }
    CloseHandle(pi.hThread);
    mixer.slave = pi.hProcess;
    mixer.log("slave started pid=%lu\n", (unsigned long)pi.dwProcessId);
    return true;
}

// The script lines that talk through the message port; false for another command.
bool runMessageCommand(Mixer& mixer, const std::string& c, const char* args)
{
    if (c == "connect" || c == "disconnected") {
        // Until the panel holds the port, or has let go of it (after a fault).
        const bool wanted = c == "connect";
        int timeout = kStepLimit;
        sscanf(args, "%d", &timeout);
        DWORD until = GetTickCount() + timeout;
        while ((mixer.api.connected() != 0) != wanted && (int32_t)(until - GetTickCount()) > 0)
            Sleep(5);
        mixer.log("%s %d\n", wanted ? "connected" : "disconnected", (mixer.api.connected() != 0) == wanted ? 1 : 0);
    } else if (c == "expect") {
        char id[8] = {};
        int timeout = kStepLimit;
        sscanf(args, "%4s %d", id, &timeout);
        mixer.log("expect %s %d\n", id, mixer.waitFor(fourCC(id), timeout) ? 1 : 0);
    } else if (c == "info" || c == "infoshort") {
        int32_t maxFrames = 512;
        float rate = 44100.0f;
        sscanf(args, "%d %f", &maxFrames, &rate);
        uint8_t payload[8];
        memcpy(payload, &maxFrames, 4);
        memcpy(payload + 4, &rate, 4);
        if (c == "info")
            mixer.sendMessage(fourCC("AInf"), 20, 20, payload, 8);
        else
            mixer.sendMessage(fourCC("AInf"), 16, 16, payload, 4);
    } else if (c == "send") {
        char id[8] = {};
        unsigned sizeWord = 12;
        int bytes = 12;
        sscanf(args, "%4s %u %d", id, &sizeWord, &bytes);
        mixer.sendMessage(fourCC(id), sizeWord, bytes, nullptr, 0);
    } else if (c == "oversize") {
        mixer.sendMessage(fourCC("junk"), 9000, 9000, nullptr, 0);
    } else if (c == "quit") {
        mixer.sendMessage(fourCC("quit"), 12, 12, nullptr, 0);
    } else {
        return false;
    }
    return true;
}

// The script lines that prepare and run blocks; false for another command.
bool runBlockCommand(Mixer& mixer, const std::string& c, const char* args)
{
    if (c == "control") {
        int k = 0, f = 0;
        sscanf(args, "%d %d", &k, &f);
        mixer.setWord(12, k);
        mixer.setWord(16, f);
    } else if (c == "event") {
        EventRecord e = {};
        int offset = 0, channel = 0, status = 0, d1 = 0, d2 = 0;
        sscanf(args, "%d %d %i %d %d", &offset, &channel, &status, &d1, &d2);
        e.frameOffset = offset;
        e.channel = (uint8_t)channel;
        e.status = (uint8_t)status;
        e.data1 = (uint8_t)d1;
        e.data2 = (uint8_t)d2;
        mixer.events.push_back(e);
    } else if (c == "fill") {
        int n = 0, offset = 0, step = 0, status = 0, d1 = 0, d2 = 0;
        sscanf(args, "%d %d %d %i %d %d", &n, &offset, &step, &status, &d1, &d2);
        for (int i = 0; i < n; i++) {
            EventRecord e = {};
            e.frameOffset = offset + i * step;
            e.status = (uint8_t)status;
            e.data1 = (uint8_t)(d1 + i % 32);
            e.data2 = (uint8_t)d2;
            mixer.events.push_back(e);
        }
    } else if (c == "eventcount") {
        sscanf(args, "%d", &mixer.eventCountOverride);
    } else if (c == "block") {
        int32_t blockFrames = 0, songPosition = 0, running = 1, numerator = 4, denominator = 4, timeout = kStepLimit;
        unsigned requested = 0, tempo = 120000;
        sscanf(args, "%d %x %d %d %u %d %d %d", &blockFrames, &requested, &songPosition, &running, &tempo, &numerator,
               &denominator, &timeout);
        mixer.runBlock(blockFrames, requested, songPosition, running, tempo, numerator, denominator, timeout, true);
    } else if (c == "start") {
        int timeout = kStepLimit;
        sscanf(args, "%d", &timeout);
        mixer.runBlock(0, 0, 0, 0, 0, 0, 0, timeout, false);
    } else {
        return false;
    }
    return true;
}

// The script lines about the connection and the processes; false for another command.
bool runProcessCommand(Mixer& mixer, const std::string& c, const char* args)
{
    if (c == "drop") {
        mixer.api.drop();
        mixer.log("dropped\n");
    } else if (c == "startvanish") {
        // Sets the start signal and ends at once, in the middle of the block.
        mixer.api.start();
        mixer.log("vanished\n");
        fclose(mixer.report);
        ExitProcess(0);
    } else if (c == "vanish") {
        // The mixer ends at once, without "quit" and without closing anything.
        mixer.log("vanished\n");
        fclose(mixer.report);
        ExitProcess(0);
    } else if (c == "waitslave") {
        int timeout = kStepLimit;
        sscanf(args, "%d", &timeout);
        mixer.waitSlave(timeout);
    } else if (c == "signal") {
        char name[260] = {};
        sscanf(args, "%259s", name);
        HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
        mixer.log("signal %s %d\n", name, event && SetEvent(event) ? 1 : 0);
        if (event)
            CloseHandle(event);
    } else {
        return false;
    }
    return true;
}

// Runs the script line by line; blank lines and lines starting with '#' are passed over.
void runScript(Mixer& mixer, FILE* script)
{
    char lineText[512];
    while (fgets(lineText, sizeof lineText, script)) {
        char command[32] = {};
        if (sscanf(lineText, "%31s", command) != 1 || command[0] == '#')
            continue;
        const char* args = strstr(lineText, command) + strlen(command);
        std::string c = command;
        if (!runMessageCommand(mixer, c, args) && !runBlockCommand(mixer, c, args) &&
            !runProcessCommand(mixer, c, args))
            mixer.log("unknown %s\n", command);
    }
}

}  // namespace rwmix

int main(int argc, char** argv)
{
    rwmix::Options options;
    rwmix::Mixer mixer;
    rwmix::readOptions(argc, argv, options, mixer);
    if (options.ipc.empty() || options.sig.empty() || options.scriptFile.empty() || options.reportFile.empty())
        return 2;
    mixer.report = fopen(options.reportFile.c_str(), "w");
    FILE* script = fopen(options.scriptFile.c_str(), "r");
    if (!mixer.report || !script)
        return 3;
    if (options.device.empty())
        options.device = rwmix::defaultDevicePath();
    if (!rwmix::loadDevice(options.device.c_str(), mixer.api)) {
        mixer.log("device not loaded\n");
        return 4;
    }
    if (mixer.audioBytes == 0)
        mixer.audioBytes = mixer.channels * mixer.frames * 4;
    HANDLE running = CreateMutexA(nullptr, FALSE, "ReWireStandInMixerApp");
    if (!mixer.api.open(options.ipc.c_str(), options.sig.c_str(), mixer.controlBytes, mixer.audioBytes,
                        mixer.eventBytes)) {
        mixer.log("device not opened\n");
        return 5;
    }
    if (mixer.controlBytes >= 128) {
        mixer.setWord(12, mixer.channels);
        mixer.setWord(16, mixer.frames);
    }
    if (!options.slaveCommand.empty() && !rwmix::startSlave(mixer, options.slaveCommand))
        return 6;

    rwmix::runScript(mixer, script);
    if (mixer.slave)
        mixer.waitSlave(rwmix::kStepLimit);
    mixer.log("done\n");
    mixer.api.close();
    if (running)
        CloseHandle(running);
    fclose(mixer.report);
    return 0;
}
