// One effect of the test instrument: its effect record, programs, parameters, chunks, editor and sound.
#pragma once

#include "standins/instrument/ZolInstrumentHook.h"
#include "standins/instrument/ZolSynth.h"

#include <windows.h>

#include <string>
#include <vector>

namespace zolinst {

class Instrument
{
public:
    explicit Instrument(ZolHostCallback host);

    ZolEffect* effect() { return &record; }
    int32_t number() const { return instanceNumber; }
    static Instrument* fromEffect(ZolEffect* effect);

    void describe(ZolInstrumentState& out) const;
    // Host calls made while the main entry runs.
    void entryCalls();
    // The module is unloaded: the editor window goes, the object is freed.
    void destroyAtUnload();

    // Parameters of the current program, for the editor.
    int32_t parameterCount() const { return record.parameterCount; }
    float parameterValue(int32_t index) const;
    void setParameterValue(int32_t index, float value);
    static std::string parameterName(int32_t index);

    // The editor's child window procedure reaches the instrument through these.
    HWND editorWindow() const { return editor; }
    void editorDestroyed() { editor = nullptr; }
    void paintEditor(HDC dc);

private:
    struct Program
    {
        char name[kZolProgramNameSize];
        std::vector<float> values;
    };

    static int32_t ZOL_CALL dispatchProc(ZolEffect* e, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                         float opt);
    static void ZOL_CALL accumulateProc(ZolEffect* e, float** inputs, float** outputs, int32_t frames);
    static void ZOL_CALL overwriteProc(ZolEffect* e, float** inputs, float** outputs, int32_t frames);
    static void ZOL_CALL setParameterProc(ZolEffect* e, int32_t index, float value);
    static float ZOL_CALL getParameterProc(ZolEffect* e, int32_t index);

    int32_t dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt,
                     ZolInstrumentLogEntry& entry);
    // The longer dispatcher requests: the current program's name, the editor's rectangle, the MIDI events
    // of a block for the synth, the effect's name, a "can do" question, and the start of a bank or program
    // load (which asks the host for the chunk file path).
    int32_t getProgramName(char* out, ZolInstrumentLogEntry& entry);
    int32_t editorRect(ZolRect** out);
    void queueEvents(const ZolEventBlock* block);
    int32_t getEffectName(char* out, ZolInstrumentLogEntry& entry);
    int32_t canDo(const char* text);
    int32_t beginLoad(int32_t opcode, ZolInstrumentLogEntry& entry);
    void process(float** inputs, float** outputs, int32_t frames, bool overwrite);

    int32_t callHost(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt);
    // Host calls 14 and 6 that the switches tie to this moment.
    void momentCalls(int32_t moment);
    void checkFault(const char* point);

    void open();
    void selectProgram(int32_t index);
    void syncSynth();
    int32_t getChunk(int32_t kind, void** data, ZolInstrumentLogEntry& entry);
    int32_t setChunk(int32_t kind, const void* data, int32_t size);
    int32_t askChunkFilePath(ZolInstrumentLogEntry& entry);
    int32_t outputProperties(int32_t index, ZolOutputProperties* props, ZolInstrumentLogEntry& entry);
    int32_t vendorRequest(int32_t index, int32_t value, float opt);
    bool openEditor(HWND parent);
    void closeEditor();

    ZolEffect record;
    int32_t instanceNumber;
    ZolHostCallback host;
    std::vector<Program> programs;
    int32_t current = 0;
    ZolSynth synth;
    float sampleRate = 44100.0f;
    int32_t blockSize = 0;
    bool suspended = true;
    bool closed = false;
    int32_t idleCalls = 0;
    int32_t editorIdleCalls = 0;
    ZolRect rect;
    HWND editor = nullptr;
    bool editorDirty = false;
    std::vector<uint8_t> chunk;
};

} // namespace zolinst
