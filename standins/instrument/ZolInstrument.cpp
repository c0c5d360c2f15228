/*
 * An instrument plug-in for tests that answers its host as a configuration tells it to and logs
 * the calls in both directions. An entry function creates an Instrument and returns the effect
 * record inside it; the record's function pointers lead to static functions that find the object
 * again through fromEffect. Dispatcher calls are logged and passed to dispatch, while audio calls
 * go to process, which lets the synth render. The programs hold the sound settings, and syncSynth
 * must follow each change to the current one. Configured values are mostly copied out of a short
 * ConfigAccess scope before the host or the synth is called.
 */
#include "standins/instrument/ZolInstrument.h"

#include "standins/instrument/ZolInstrumentState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zolinst {

namespace {

const int32_t kRecordMark = 0x5A6F496E; // "ZoIn" in reserved0 marks our records

// Has to keep eight entries, because the constructor indexes it with every p below 8.
const char* const kProgramNames[] = {"Init", "Soft Sine", "Bright Saw", "Hollow Square",
                                     "Slow Pad", "Pluck", "Low Drone", "High Lead"};
const char* const kParameterNames[kSynthParameterCount] = {"Volume", "Wave", "Attack", "Release", "Tune"};

const char kChunkMagic[4] = {'Z', 'i', 'C', 'k'};
// The four magic bytes and four 32-bit numbers: 4 + 4 * 4 = 20.
const int32_t kChunkHeaderSize = 20;

// strncpy also fills the rest with zeros, so out must really have size bytes, however short the
// text. A null text gives an empty string.
void copyText(char* out, size_t size, const char* text)
{
    if (!out || size == 0)
        return;
    std::strncpy(out, text ? text : "", size - 1);
    out[size - 1] = 0;
}

void putInt(uint8_t* out, int32_t v) { std::memcpy(out, &v, 4); }

// Goes through memcpy because a chunk pointer from the host need not be aligned for an int32_t.
int32_t getInt(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// What a host call on another thread needs; the thread gets a pointer to it, so it must outlive
// the thread.
struct HostCallArgs
{
    Instrument* inst;
    int32_t opcode;
    int32_t value;
};

} // namespace

// Fills the record the host will see, then the programs, then the synth, and registers the object
// when these are complete.
Instrument::Instrument(ZolHostCallback hostCallback)
    : instanceNumber(nextInstanceNumber()), host(hostCallback)
{
    std::memset(&record, 0, sizeof(record));
    std::memset(&rect, 0, sizeof(rect));
    Instrument* self = this;
    record.reserved0 = kRecordMark;
    // The object's own address is stored as bytes in the record, where fromEffect reads it back.
    // The object must therefore stay where it was created; a copy would still lead to the first
    // one.
    std::memcpy(record.reserved40, &self, sizeof(self));
    record.dispatcher = dispatchProc;
    record.processAccumulating = accumulateProc;
    record.processOverwriting = overwriteProc;
    record.setParameter = setParameterProc;
    record.getParameter = getParameterProc;
    {
        ConfigAccess cfg;
        record.programCount = cfg->programs;
        record.parameterCount = cfg->parameters;
        record.inputCount = cfg->inputs;
        record.outputCount = cfg->outputs;
        record.flags = cfg->flags;
        record.pluginId = cfg->pluginId;
        record.version = cfg->version;
    }

    // Default programs: the first eight have their own sounds, the rest are copies of "Init".
    int32_t count = std::max(record.programCount, 1);
    // At least one program exists even when the configuration says 0, so programs[current] is
    // valid from the start. The record still shows the configured number.
    programs.resize(count);
    for (int32_t p = 0; p < count; p++)
    {
        Program& prog = programs[p];
        char name[kZolProgramNameSize];
        if (p < 8)
            copyText(name, sizeof(name), kProgramNames[p]);
        else
            std::snprintf(name, sizeof(name), "Program %d", (int)(p + 1));
        std::memcpy(prog.name, name, sizeof(prog.name));
        prog.values.resize(std::max(record.parameterCount, 0));
        for (int32_t i = 0; i < record.parameterCount; i++)
            prog.values[i] = ZolSynth::defaultValue(i);
        if (p > 0 && p < 8)
        {
            // The waves repeat every three programs: programs 1, 2 and 3 get 0.125, 0.5 and 0.875,
            // and program 4 starts again at 0.125. Programs 4 to 7 also get the longer attack.
            // Each value is set only if the configuration has that parameter.
            static const float waves[3] = {0.125f, 0.5f, 0.875f};
            if (record.parameterCount > kParamWave)
                prog.values[kParamWave] = waves[(p - 1) % 3];
            if (record.parameterCount > kParamAttack && p >= 4)
                prog.values[kParamAttack] = 0.25f;
        }
    }
    syncSynth();
    registerInstrument(this);
}

// Answers null for a null record or one without the mark, and the callers then log or answer
// without an object. The address is trusted once the mark matches.
Instrument* Instrument::fromEffect(ZolEffect* effect)
{
    if (!effect || effect->reserved0 != kRecordMark)
        return nullptr;
    Instrument* inst;
    std::memcpy(&inst, effect->reserved40, sizeof(inst));
    return inst;
}

void Instrument::describe(ZolInstrumentState& out) const
{
    std::memset(&out, 0, sizeof(out));
    out.instance = instanceNumber;
    out.currentProgram = current;
    out.activeVoices = synth.activeVoices();
    out.suspended = suspended ? 1 : 0;
    out.sampleRate = sampleRate;
    out.blockSize = blockSize;
    out.idleCalls = idleCalls;
    out.editorIdleCalls = editorIdleCalls;
    // Window handles and pointers are logged and described as their low 32 bits.
    out.editorWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(editor));
    out.closed = closed ? 1 : 0;
}

void Instrument::destroyAtUnload()
{
    // The editor's window class goes with its last window, before the window procedure is unmapped.
    closeEditor();
    // The object ends itself here, so the caller must not use it or its record afterwards.
    delete this;
}

// An index outside the current program's values reads as 0 instead of failing.
float Instrument::parameterValue(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(programs[current].values.size()))
        return 0.0f;
    return programs[current].values[index];
}

// Stores the value as given, without limiting its range, and ignores an unknown index. The editor
// is not redrawn here; the dirty flag waits for the next editor idle call.
void Instrument::setParameterValue(int32_t index, float value)
{
    if (index < 0 || index >= static_cast<int32_t>(programs[current].values.size()))
        return;
    programs[current].values[index] = value;
    editorDirty = true;
    syncSynth();
}

// Parameters beyond the named ones are numbered from 1, so index 5 gives "Param 6".
std::string Instrument::parameterName(int32_t index)
{
    if (index >= 0 && index < kSynthParameterCount)
        return kParameterNames[index];
    char text[32];
    std::snprintf(text, sizeof(text), "Param %d", (int)(index + 1));
    return text;
}

// Hands the synth the values of the current program. Whoever changes current or its values must
// call this, or the synth keeps the settings from before.
void Instrument::syncSynth()
{
    const std::vector<float>& v = programs[current].values;
    synth.setParameters(v.data(), static_cast<int32_t>(v.size()));
}

// Asks for a fault by the name of the place, such as "process" or "op.5", and raises it there with
// this instance's number.
void Instrument::checkFault(const char* point)
{
    int32_t kind = takeFault(point);
    if (kind != kFaultNone)
        raiseFault(kind, point, instanceNumber);
}

// Every field but the result is filled before the host is called, and the entry is appended after
// it returns. Calls that the host makes back into the plug-in meanwhile are therefore appended
// ahead of it.
int32_t Instrument::callHost(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt)
{
    ZolInstrumentLogEntry e = makeEntry(kZolLogHostCall, instanceNumber);
    e.opcode = opcode;
    e.index = index;
    e.value = value;
    e.ptr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ptr));
    e.opt = opt;
    // Here the text is the question, so it is taken before the call; for the vendor, product and
    // path requests below it is the host's answer and can be read only afterwards.
    if (opcode == kZolHostCanDo)
        setEntryText(e, static_cast<const char*>(ptr));
    // Without a host callback the call is still logged, with a result of 0.
    e.result = host ? host(&record, opcode, index, value, ptr, opt) : 0;
    e.completed = 1;
    if ((opcode == kZolHostVendorName || opcode == kZolHostProductName || opcode == kZolHostChunkFilePath) && ptr)
        setEntryText(e, static_cast<const char*>(ptr));
    appendLog(e);
    return e.result;
}

// Makes the host calls configured for this moment, which is a dispatcher opcode, kMomentEntry or
// kMomentProcess. If both are set for the same moment, the idle request goes first.
void Instrument::momentCalls(int32_t moment)
{
    int32_t at14, at6, value6;
    bool ownThread;
    {
        ConfigAccess cfg;
        at14 = cfg->host14At;
        at6 = cfg->host6At;
        value6 = cfg->host6Value;
        ownThread = cfg->hostCallsThread;
    }
    HostCallArgs calls[2];
    int32_t n = 0;
    if (at14 == moment)
        calls[n++] = {this, kZolHostNeedsIdle, 0};
    if (at6 == moment)
        calls[n++] = {this, kZolHostWantsMidi, value6};
    for (int32_t i = 0; i < n; i++)
    {
        if (!ownThread)
        {
            callHost(calls[i].opcode, 0, calls[i].value, nullptr, 0.0f);
            continue;
        }
        struct Runner
        {
            static DWORD WINAPI run(void* p)
            {
                HostCallArgs* a = static_cast<HostCallArgs*>(p);
                a->inst->callHost(a->opcode, 0, a->value, nullptr, 0.0f);
                return 0;
            }
        };
        // The call comes from a thread of its own, but this one waits for it, which keeps the
        // order of the calls and keeps the calls array alive while the thread reads it. If no
        // thread can be made, that call is left out.
        HANDLE t = CreateThread(nullptr, 0, Runner::run, &calls[i], 0, nullptr);
        if (t)
        {
            WaitForSingleObject(t, INFINITE);
            CloseHandle(t);
        }
    }
}

// Dispatcher.

int32_t ZOL_CALL Instrument::dispatchProc(ZolEffect* e, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                          float opt)
{
    Instrument* inst = fromEffect(e);
    // A record that fromEffect does not know is still logged, under instance 0, and answered with
    // 0.
    ZolInstrumentLogEntry entry = makeEntry(kZolLogDispatch, inst ? inst->instanceNumber : 0);
    entry.opcode = opcode;
    entry.index = index;
    entry.value = value;
    entry.ptr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ptr));
    entry.opt = opt;
    if ((opcode == kZolOpSetProgramName || opcode == kZolOpCanDo) && ptr)
        setEntryText(entry, static_cast<const char*>(ptr));
    if (opcode == kZolOpSetChunk && ptr && value > 0)
    {
        // The data itself is not kept; its size and hash are enough to compare it with what
        // getChunk logged.
        entry.dataSize = value;
        entry.dataHash = hashBytes(ptr, value);
    }
    if ((opcode == kZolOpBeginLoadBank || opcode == kZolOpBeginLoadProgram) && ptr)
    {
        const ZolChunkInfo* info = static_cast<const ZolChunkInfo*>(ptr);
        entry.words[0] = info->formatVersion;
        entry.words[1] = info->pluginId;
        entry.words[2] = info->pluginVersion;
        entry.words[3] = info->count;
        // Stays 1 only while every byte of zero16 is 0; one other byte turns it to 0 for good.
        entry.zeroTail = 1;
        for (uint8_t b : info->zero16)
            entry.zeroTail = entry.zeroTail && b == 0;
    }
    if (opcode == kZolOpProcessEvents)
    {
        // The block's own entry follows the dispatcher's.
        LogRef ref = appendLog(entry);
        // Both entries are written before dispatch runs, so the events are in the log even if
        // handling them faults.
        ZolInstrumentLogEntry events = makeEntry(kZolLogEvents, entry.instance);
        appendEventBlock(events, static_cast<const ZolEventBlock*>(ptr));
        entry.result = inst ? inst->dispatch(opcode, index, value, ptr, opt, entry) : 0;
        entry.completed = 1;
        updateLog(ref, entry);
        return entry.result;
    }
    // Appended before the work and updated after it. If dispatch does not come back, the entry
    // remains without its completed mark, which shows where it stopped.
    LogRef ref = appendLog(entry);
    entry.result = inst ? inst->dispatch(opcode, index, value, ptr, opt, entry) : 0;
    entry.completed = 1;
    updateLog(ref, entry);
    return entry.result;
}

int32_t Instrument::dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt,
                             ZolInstrumentLogEntry& entry)
{
    // After kZolOpClose each opcode answers 0, with no host calls and no faults, though
    // dispatchProc still logs it.
    if (closed)
        return 0;
    // The order matters: configured host calls come first, then a fault planned for this opcode,
    // and the opcode's own work last. A fault thus strikes after the host was called but before
    // any state has changed.
    momentCalls(opcode);
    char point[16];
    std::snprintf(point, sizeof(point), "op.%d", (int)opcode);
    checkFault(point);

    switch (opcode)
    {
    case kZolOpOpen:
        open();
        return 0;
    // The object is not deleted here: it stays readable through describe, and late calls meet the
    // closed flag. destroyAtUnload frees it.
    case kZolOpClose:
        closeEditor();
        synth.reset();
        closed = true;
        return 0;
    case kZolOpSetProgram:
        selectProgram(value);
        return 0;
    case kZolOpGetProgram:
        return current;
    case kZolOpSetProgramName:
        // The program to rename is given by index and need not be the current one.
        if (index < 0 || index >= static_cast<int32_t>(programs.size()) || !ptr)
            return 0;
        copyText(programs[index].name, kZolProgramNameSize, static_cast<const char*>(ptr));
        editorDirty = true;
        return 1;
    case kZolOpGetProgramName:
        return getProgramName(static_cast<char*>(ptr), entry);
    case kZolOpSetSampleRate:
        // A rate of zero or less is ignored and the previous one stays in force.
        if (opt > 0.0f)
        {
            sampleRate = opt;
            synth.setSampleRate(opt);
        }
        return 0;
    case kZolOpSetBlockSize:
        blockSize = value;
        return 0;
    // A value of 0 suspends and resets the synth; any other value resumes. process does not look
    // at the flag.
    case kZolOpSuspendResume:
        if (value == 0)
            synth.reset();
        suspended = value == 0;
        return 0;
    case kZolOpEditorGetRect:
        return editorRect(static_cast<ZolRect**>(ptr));
    case kZolOpEditorOpen:
        return openEditor(static_cast<HWND>(ptr)) ? 1 : 0;
    case kZolOpEditorClose:
        closeEditor();
        return 0;
    case kZolOpEditorIdle:
        editorIdleCalls++;
        // Changes made elsewhere only set editorDirty; the repaint is asked for here, and the flag
        // is not cleared at this place.
        if (editor && editorDirty)
            InvalidateRect(editor, nullptr, FALSE);
        return 0;
    case kZolOpGetChunk:
        return getChunk(index, static_cast<void**>(ptr), entry);
    case kZolOpSetChunk:
        // The host is asked for the file path before the chunk is checked, so the request is made
        // even for a chunk that is then refused.
        askChunkFilePath(entry);
        return setChunk(index, ptr, value);
    case kZolOpProcessEvents:
        queueEvents(static_cast<const ZolEventBlock*>(ptr));
        return 1;
    case kZolOpGetOutputProperties:
        return outputProperties(index, static_cast<ZolOutputProperties*>(ptr), entry);
    case kZolOpGetEffectName:
        return getEffectName(static_cast<char*>(ptr), entry);
    case kZolOpVendorSpecific:
        return vendorRequest(index, value, opt);
    case kZolOpCanDo:
        return canDo(static_cast<const char*>(ptr));
    case kZolOpIdle:
        idleCalls++;
        return 0;
    case kZolOpEditorKeyDown:
    {
        ConfigAccess cfg;
        return cfg->keyAnswer;
    }
    case kZolOpBeginSetProgram:
    case kZolOpEndSetProgram:
        return 0;
    case kZolOpBeginLoadBank:
    case kZolOpBeginLoadProgram:
        return beginLoad(opcode, entry);
    default:
        return 0;
    }
}

int32_t Instrument::getProgramName(char* out, ZolInstrumentLogEntry& entry)
{
    int32_t answer;
    {
        ConfigAccess cfg;
        answer = cfg->programNameAnswer;
    }
    // A negative configured answer leaves the host's buffer untouched. From 0 upwards the name is
    // written and the answer returned as configured.
    if (answer >= 0 && out)
    {
        copyText(out, kZolProgramNameBufferSize, programs[current].name);
        setEntryText(entry, programs[current].name);
    }
    return answer;
}

int32_t Instrument::editorRect(ZolRect** out)
{
    bool offered;
    int32_t width, height;
    {
        ConfigAccess cfg;
        offered = cfg->editor;
        width = cfg->editorWidth;
        height = cfg->editorHeight;
    }
    if (!offered || !out)
        return 0;
    // Without a configured height there are 16 pixels plus 20 for each parameter, so five
    // parameters give 116.
    if (height <= 0)
        height = 16 + 20 * std::max(record.parameterCount, 1);
    // The host receives a pointer to this member, so it stays valid after the call; the next
    // request writes the same rectangle again.
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(height);
    rect.right = static_cast<int16_t>(width);
    *out = &rect;
    return 1;
}

void Instrument::queueEvents(const ZolEventBlock* block)
{
    // A null block queues nothing, and null or non-MIDI events are skipped. The fields are copied
    // into a SynthEvent, so the queue does not point into the host's block.
    for (int32_t i = 0; block && i < block->count; i++)
    {
        const ZolMidiEvent* ev = block->events[i];
        if (ev && ev->type == kZolEventTypeMidi)
            synth.queueEvent(SynthEvent{ev->frameOffset, ev->status, ev->data1, ev->data2});
    }
}

int32_t Instrument::getEffectName(char* out, ZolInstrumentLogEntry& entry)
{
    std::string name;
    int32_t answer;
    {
        ConfigAccess cfg;
        name = cfg->effectName;
        answer = cfg->effectNameAnswer;
    }
    // The name is written only for an answer of exactly 1; other answers go back with the buffer
    // untouched.
    if (answer == 1 && out)
    {
        copyText(out, 32, name.c_str());
        setEntryText(entry, out);
    }
    return answer;
}

int32_t Instrument::canDo(const char* text)
{
    if (!text)
        return 0;
    // The access stays open until the return because the iterator points into the configuration. A
    // text that is not listed answers 0.
    ConfigAccess cfg;
    auto it = cfg->canDo.find(text);
    return it == cfg->canDo.end() ? 0 : it->second;
}

int32_t Instrument::beginLoad(int32_t opcode, ZolInstrumentLogEntry& entry)
{
    int32_t answer;
    {
        ConfigAccess cfg;
        answer = opcode == kZolOpBeginLoadBank ? cfg->answer75 : cfg->answer76;
    }
    askChunkFilePath(entry);
    return answer;
}

// Runs before the entry function returns, so the host gets these calls with a record it has not
// been handed yet.
void Instrument::entryCalls()
{
    callHost(kZolHostVersion, 0, 0, nullptr, 0.0f);
    momentCalls(kMomentEntry);
}

void Instrument::open()
{
    char text[kZolChunkFilePathSize];
    // Clearing before each request keeps an old answer out of the log: a host that writes nothing
    // leaves an empty text.
    std::memset(text, 0, 64);
    callHost(kZolHostVendorName, 0, 0, text, 0.0f);
    std::memset(text, 0, 64);
    callHost(kZolHostProductName, 0, 0, text, 0.0f);
    std::vector<std::string> asks;
    {
        ConfigAccess cfg;
        asks = cfg->hostCanDo;
    }
    for (const std::string& s : asks)
    {
        // callHost takes a writable pointer, so each question is copied into a buffer of its own
        // and given its closing zero.
        std::vector<char> buffer(s.begin(), s.end());
        buffer.push_back(0);
        callHost(kZolHostCanDo, 0, 0, buffer.data(), 0.0f);
    }
}

void Instrument::selectProgram(int32_t index)
{
    int32_t refused;
    {
        ConfigAccess cfg;
        refused = cfg->refusedProgram;
    }
    // A refused or unknown program changes nothing and reports no error; the host can notice it by
    // asking for the current program.
    if (index < 0 || index >= static_cast<int32_t>(programs.size()) || index == refused)
        return;
    current = index;
    editorDirty = true;
    syncSynth();
}

int32_t Instrument::askChunkFilePath(ZolInstrumentLogEntry& entry)
{
    (void)entry;
    // The path is not used further: callHost copies the host's answer into its log entry, and the
    // buffer ends here.
    std::vector<char> path(kZolChunkFilePathSize, 0);
    return callHost(kZolHostChunkFilePath, 0, 0, path.data(), 0.0f);
}

namespace {

// The last kOverlongData bytes of a readable page that an unreadable page follows, made once for the
// process: whoever reads past them faults.
const int32_t kOverlongData = 16;
// The size that getChunk claims in this mode, although just 16 bytes can be read.
const int32_t kOverlongClaim = 4096;

uint8_t* overlongChunkData()
{
    // Runs once, and a failure is remembered as null as well. With pages of 4096 bytes the data
    // starts at base + 4080, and its 16 bytes end exactly where the unreadable page begins.
    static uint8_t* data = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const DWORD page = info.dwPageSize;
        uint8_t* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD previous = 0;
        if (!base || !VirtualProtect(base + page, page, PAGE_NOACCESS, &previous))
            return static_cast<uint8_t*>(nullptr);
        return base + page - kOverlongData;
    }();
    return data;
}

} // namespace

// Chunk: "ZiCk", kind, parameter count, number of programs, current program; then per program its
// 28-byte name and its parameter values (native byte order).
int32_t Instrument::getChunk(int32_t kind, void** data, ZolInstrumentLogEntry& entry)
{
    askChunkFilePath(entry);
    int32_t mode;
    {
        ConfigAccess cfg;
        mode = cfg->chunkMode;
    }
    // A bank holds the programs from 0 on; any other kind holds just the current one.
    int32_t first = kind == kZolChunkBank ? 0 : current;
    int32_t count = kind == kZolChunkBank ? static_cast<int32_t>(programs.size()) : 1;
    int32_t params = static_cast<int32_t>(programs[current].values.size());
    int32_t perProgram = kZolProgramNameSize + 4 * params;
    // With five parameters a program takes 28 + 20 = 48 bytes, so a bank of eight takes 20 + 384 =
    // 404. The member owns the bytes, and the pointer given to the host lasts until the next
    // getChunk.
    chunk.assign(kChunkHeaderSize + count * perProgram, 0);
    uint8_t* out = chunk.data();
    std::memcpy(out, kChunkMagic, 4);
    putInt(out + 4, kind == kZolChunkBank ? kZolChunkBank : kZolChunkProgram);
    putInt(out + 8, params);
    putInt(out + 12, count);
    putInt(out + 16, current);
    out += kChunkHeaderSize;
    for (int32_t p = first; p < first + count; p++, out += perProgram)
    {
        std::memcpy(out, programs[p].name, kZolProgramNameSize);
        std::memcpy(out + kZolProgramNameSize, programs[p].values.data(), 4 * params);
    }
    int32_t size = static_cast<int32_t>(chunk.size());
    if (data)
        *data = mode == kChunkNullData ? nullptr : chunk.data();
    if (mode == kChunkOverlong)
    {
        uint8_t* shortData = overlongChunkData();
        // The 16 bytes cover the magic, kind, parameter count and number of programs; the header
        // is 20 bytes long, so the source has enough.
        if (shortData)
            std::memcpy(shortData, chunk.data(), kOverlongData);
        if (data)
            *data = shortData;
    }
    // The log keeps the true size and hash, even when the mode makes the host see a different size
    // or pointer.
    entry.dataSize = size;
    entry.dataHash = hashBytes(chunk.data(), size);
    switch (mode)
    {
    case kChunkNegative: return -5;
    case kChunkZero: return 0;
    case kChunkOverlong: return kOverlongClaim;
    default: return size;
    }
}

// Checks everything before the first write, so a refused chunk leaves the programs as they were.
// The size must match the header exactly, and the parameter count must be this instrument's own.
int32_t Instrument::setChunk(int32_t kind, const void* data, int32_t size)
{
    if (!data || size < kChunkHeaderSize)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (std::memcmp(p, kChunkMagic, 4) != 0)
        return 0;
    int32_t chunkKind = getInt(p + 4);
    int32_t params = getInt(p + 8);
    int32_t count = getInt(p + 12);
    int32_t selected = getInt(p + 16);
    int32_t perProgram = kZolProgramNameSize + 4 * params;
    if (chunkKind != kind || params != record.parameterCount || count < 0 ||
        count > static_cast<int32_t>(programs.size()) || (kind == kZolChunkProgram && count != 1) ||
        size != kChunkHeaderSize + count * perProgram)
        return 0;
    const uint8_t* q = p + kChunkHeaderSize;
    for (int32_t i = 0; i < count; i++, q += perProgram)
    {
        // A single program goes into the current slot, whichever slot it was saved from. A bank
        // with fewer programs than the instrument leaves the later ones alone.
        Program& prog = programs[kind == kZolChunkBank ? i : current];
        std::memcpy(prog.name, q, kZolProgramNameSize);
        // The name comes from outside and may fill all its bytes, so the end is set here.
        prog.name[kZolProgramNameSize - 1] = 0;
        std::memcpy(prog.values.data(), q + kZolProgramNameSize, 4 * params);
    }
    // Only a bank moves the selection, and only to a program that exists.
    if (kind == kZolChunkBank && selected >= 0 && selected < static_cast<int32_t>(programs.size()))
        current = selected;
    editorDirty = true;
    syncSynth();
    return 1;
}

int32_t Instrument::outputProperties(int32_t index, ZolOutputProperties* props, ZolInstrumentLogEntry& entry)
{
    if (index < 0 || index >= record.outputCount || !props)
        return 0;
    int32_t answer, flags, arrangement;
    std::string label;
    {
        ConfigAccess cfg;
        describeOutput(*cfg, record.outputCount, index, answer, flags, arrangement, label);
    }
    // An answer of 0 means no properties, and the host's structure is not touched.
    if (answer == 0)
        return 0;
    copyText(props->label, sizeof(props->label), label.c_str());
    props->flags = flags;
    props->speakerArrangement = arrangement;
    setEntryText(entry, props->label);
    entry.words[0] = flags;
    entry.words[1] = arrangement;
    return answer;
}

int32_t Instrument::vendorRequest(int32_t index, int32_t value, float opt)
{
    if (index != kZolVendorIndex)
        return 0;
    // A request without an entry gets vendorDefault. The wheel moves the volume only if the answer
    // is 1, and the result is held between 0 and 1: from 0.95, a distance of 10 would give 1.05
    // and ends at 1.
    int32_t answer;
    {
        ConfigAccess cfg;
        auto it = cfg->vendor.find(value);
        answer = it == cfg->vendor.end() ? cfg->vendorDefault : it->second;
    }
    // The wheel turns the volume by a hundredth per unit of distance.
    if (value == kZolVendorWheel && answer == 1 && record.parameterCount > kParamVolume)
        setParameterValue(kParamVolume, std::min(1.0f, std::max(0.0f, parameterValue(kParamVolume) + opt / 100.0f)));
    return answer;
}

// Processing.

void ZOL_CALL Instrument::accumulateProc(ZolEffect* e, float** inputs, float** outputs, int32_t frames)
{
    if (Instrument* inst = fromEffect(e))
        inst->process(inputs, outputs, frames, false);
}

void ZOL_CALL Instrument::overwriteProc(ZolEffect* e, float** inputs, float** outputs, int32_t frames)
{
    if (Instrument* inst = fromEffect(e))
        inst->process(inputs, outputs, frames, true);
}

void Instrument::process(float** inputs, float** outputs, int32_t frames, bool overwrite)
{
    ZolInstrumentLogEntry e = makeEntry(kZolLogProcess, instanceNumber);
    e.index = overwrite ? 1 : 0;
    e.value = frames;
    e.ptr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(outputs));
    // Calls the host directly instead of through callHost, so the time request appears as part of
    // this entry and not as one of its own.
    e.result = host ? host(&record, kZolHostGetTimeInfo, 0, 0, nullptr, 0.0f) : 0;
    // The answer is the address of the host's time structure, which is copied because the host may
    // reuse it for the next block.
    if (e.result)
        std::memcpy(&e.time, reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<uint32_t>(e.result))),
                    sizeof(ZolTimeInfo));
    // Completed here means that the time request has returned; the entry is written before the
    // rendering and before a fault can strike.
    e.completed = 1;
    appendLog(e);

    momentCalls(kMomentProcess);
    checkFault("process");
    bool marker;
    {
        ConfigAccess cfg;
        marker = cfg->marker;
    }
    synth.render(inputs, record.inputCount, outputs, record.outputCount, frames, overwrite, marker);
}

void ZOL_CALL Instrument::setParameterProc(ZolEffect* e, int32_t index, float value)
{
    Instrument* inst = fromEffect(e);
    ZolInstrumentLogEntry entry = makeEntry(kZolLogSetParameter, inst ? inst->instanceNumber : 0);
    entry.index = index;
    entry.opt = value;
    // Logged before the fault and the change, so a faulting call still leaves its entry, as does
    // one with an unknown record.
    appendLog(entry);
    if (!inst)
        return;
    inst->checkFault("setParameter");
    inst->setParameterValue(index, value);
}

float ZOL_CALL Instrument::getParameterProc(ZolEffect* e, int32_t index)
{
    Instrument* inst = fromEffect(e);
    if (!inst)
        return 0.0f;
    // The fault comes before the log here, because the entry carries the value that is read; a
    // read that faults leaves no entry.
    inst->checkFault("getParameter");
    ZolInstrumentLogEntry entry = makeEntry(kZolLogGetParameter, inst->instanceNumber);
    entry.index = index;
    entry.opt = inst->parameterValue(index);
    appendLog(entry);
    return entry.opt;
}

// Main entry, shared by every export name.

static ZolEffect* createEffect(ZolHostCallback host, const char* entryName)
{
    bool null;
    {
        ConfigAccess cfg;
        null = cfg->nullEffect;
    }
    // When configured to give no effect, nothing is created, but the entry is logged as instance 0
    // and the host gets null.
    Instrument* inst = null ? nullptr : new Instrument(host);
    ZolInstrumentLogEntry e = makeEntry(kZolLogEntry, inst ? inst->number() : 0);
    e.ptr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(inst ? inst->effect() : nullptr));
    setEntryText(e, entryName);
    appendLog(e);
    if (inst)
        inst->entryCalls();
    // Taken after the entry's host calls, so the host has already been called back when the fault
    // strikes. It is raised even without an instance.
    int32_t fault = takeFault("entry");
    if (fault != kFaultNone)
        raiseFault(fault, "entry", inst ? inst->number() : 0);
    return inst ? inst->effect() : nullptr;
}

} // namespace zolinst

extern "C" {

// The entry functions differ only in the name they log, which shows which export the host chose.
ZolEffect* ZOL_CALL zolInstrumentEntryPrimary(ZolHostCallback host)
{
    return zolinst::createEffect(host, "ZOLPluginMain");
}

ZolEffect* ZOL_CALL zolInstrumentEntryUpper(ZolHostCallback host) { return zolinst::createEffect(host, "MAIN"); }

ZolEffect* ZOL_CALL zolInstrumentEntryLower(ZolHostCallback host) { return zolinst::createEffect(host, "main"); }

const ZolInstrumentHook* ZOL_CALL zolInstrumentTestHook() { return zolinst::testHook(); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    // At detach, reserved is null when the module is unloaded by itself and non-null when the
    // process is ending. In the second case the cleanup is skipped, since the other threads are
    // already gone and may have left shared state half changed.
    if (reason == DLL_PROCESS_ATTACH)
        zolinst::moduleAttach(instance);
    else if (reason == DLL_PROCESS_DETACH && !reserved)
        zolinst::moduleDetach();
    return TRUE;
}

} // extern "C"
