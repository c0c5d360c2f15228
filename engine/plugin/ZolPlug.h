// One loaded Zol plug-in: owns the module, keeps the effect record its entry answered and turns the
// dispatcher's numeric requests into typed operations (processing, programs, outputs and speakers,
// sample rate, block size, suspend and resume, capabilities, idle), plus the program and bank files.
// The plug-in list loads, opens and removes wrappers; the destructor never talks to the plug-in. While it
// lives, a wrapper is an idle receiver of the UI controller (when there is one).
//
// The wrapper is the one door into the plug-in: every call into it, on any thread (its entry, the
// dispatcher for every request, processing, the parameters, reading the memory it hands out, and the
// system's messages for its editor's windows: those the message loop takes and those their destruction
// sends), runs under the crash guard inside the door. A structured exception (an access violation, a raised code) or
// a C++ exception that leaves the plug-in ends the call inside the door: the caller's own scopes end
// normally and the call answers its failure. The first fault marks the plug-in faulted (from any
// thread); from then on nothing calls it again and every call answers its failure at once. On the
// thread that delivers posted messages the wrapper's dependants hear kFaulted once, and the person is
// told once (takeFaultMessage).
#pragma once

#include "core/CmObject.h"
#include "engine/plugin/ZolInterface.h"

#include <type_traits>

class CmCString;
class FFileType;
class FNPath;
class FSharedLibrary;
class FStreamer;
class FMemoryStream;
struct tagMSG;

class ZolPlug : public CmObject
{
    CM_CLASS_UNREGISTERED(ZolPlug, CmObject)
public:
    enum { kNameSize = 256 };
    // The change code the wrapper's dependants hear, on the main thread, once the plug-in faulted.
    enum : int32 { kFaulted = 0x5A46 };

    ZolPlug();
    ZolPlug(const ZolPlug&) = delete;
    ZolPlug& operator=(const ZolPlug&) = delete;
    ~ZolPlug();

    // The dispatcher's answer in `answer`; false (answer 0) when the plug-in was not called (no effect, or
    // it faulted before) or faulted in this call.
    [[nodiscard]] bool request(int32& answer, int32 opcode, int32 index = 0, int32 value = 0, void* ptr = nullptr,
                               float opt = 0.0f);
    // The dispatcher's answer; 0 when the plug-in was not called or faulted.
    int32 dispatch(int32 opcode, int32 index = 0, int32 value = 0, void* ptr = nullptr, float opt = 0.0f);

    // Counts and flags of the effect record (0 without an effect).
    int32 getInputCount() const { return effect ? effect->inputCount : 0; }
    int32 getOutputCount() const { return effect ? effect->outputCount : 0; }
    int32 getProgramCount() const { return effect ? effect->programCount : 0; }
    int32 getParameterCount() const { return effect ? effect->parameterCount : 0; }
    bool canOverwrite() const
    {
        return effect && (effect->flags & kZolFlagCanOverwrite) != 0 && effect->processOverwriting;
    }
    bool hasProgramChunks() const { return effect && (effect->flags & kZolFlagProgramChunks) != 0; }
    bool hasEffect() const { return effect != nullptr; }

    // Processing, called on the audio thread. Buffers are arrays of `frames`-sample float pointers. Each
    // answers false when the plug-in was not called or faulted.
    bool processOverwriting(float** inputs, float** outputs, int32 frames);
    bool processAccumulating(float** inputs, float** outputs, int32 frames);
    // One block: overwriting when the plug-in offers it; otherwise the first outputCount outputs are
    // cleared and the plug-in accumulates into them.
    bool process(float** inputs, float** outputs, int32 outputCount, int32 frames);
    // The block's MIDI events (opcode 25).
    bool processEvents(ZolEventBlock* events);

    // Parameters, as program files use them.
    bool setParameter(int32 index, float value);
    bool getParameter(int32 index, float& value);
    // Copies count bytes from memory the plug-in handed out (which may end before its claim).
    bool readPluginMemory(void* to, const void* from, int32 count);

    // Programs. setProgram answers false for an index outside 0 .. programCount-1, when the plug-in
    // faulted, and when it did not select the program (its current program, asked afterwards, is
    // another).
    bool setProgram(int32 index);
    int32 getProgram();
    int32 setProgramName(int32 index, const char* name);
    // The current program's name without white space at both ends, and its length; -1 (out unchanged)
    // when the plug-in has none.
    int32 getProgramName(CmCString& out);

    // Outputs, as the plug-in describes them (opcode 34).
    bool getOutputName(CmCString& out, int32 index);
    bool isStereoOutput(int32 index);
    int32 getOutputChannelCount(int32 index);
    // The short name of the channel at `position` of output `index` into out (at least 4 bytes).
    bool getSpeakerName(int32 index, int32 position, char* out);

    void resume();
    void suspend();
    // Processing start, as the audio engine and the ReWire slave run it: a running plug-in is suspended,
    // takes the block size and sample rate, and resumes. A call that fails is passed over (after a fault
    // nothing is called and the plug-in plays silence); the stop is suspend.
    void startProcessing(int32 frames, float rate);
    bool isSuspended() const { return suspended != 0; }
    bool supports(const char* text);
    int32 setSampleRate(float rate);
    int32 setBlockSize(int32 frames);

    // One idle pass: opcode 53 when the plug-in asked for idle calls.
    void idle();
    // "Idle" (sent to every idle receiver in each idle pass) reaches `idle`; "PluginFaulted" (posted by
    // markFaulted) signals kFaulted. Answers 1 for these, 0 for any other message.
    int32 handleMessage(FMessage& message) override;

    // Called by the door when a call into the plug-in raised: the plug-in is never called again. The first
    // fault keeps the exception's code (0 for a C++ exception) and posts "PluginFaulted" to the wrapper.
    // Safe on any thread; makes no heap call but the one post.
    void markFaulted(uint32 code);
    bool isFaulted() const { return faulted != 0; }
    uint32 getFaultCode() const { return faultCode; }
    // On the main thread, once the plug-in faulted: the first call answers true with the text the person
    // is told ("The plug-in "<name>" stopped with a fault. ..."); every other call answers false. Whoever
    // tells the person of a failure the fault caused takes it, so that the fault is told once.
    bool takeFaultMessage(CmCString& text);

    // Program and bank files. The readers and writers use the streamer big-endian (its byte order is
    // restored afterwards). Writers answer the chunk size for chunk programs and banks, the number of
    // values or programs written otherwise, and -1 when the stream failed, a call into the plug-in
    // failed or, for a bank, the plug-in did not select one of its programs (the bank stops there).
    // Readers answer 1 applied, 0 not applied, -1 when the stream cannot be read to its end or its bytes
    // held, or a call into the plug-in failed (a bank is then read past); the stream is read whole first,
    // and a damaged or lying file is refused before the plug-in sees any of it (a bank as a whole when any
    // of its programs is). A chunk program or bank that the plug-in itself refuses answers 1 (the plug-in
    // had its say); one that the host's own checks refuse answers 0.
    [[nodiscard]] int32 writeProgram(FStreamer& stream);
    [[nodiscard]] int32 writeBank(FStreamer& stream);
    [[nodiscard]] int32 readProgram(FStreamer& stream);
    [[nodiscard]] int32 readBank(FStreamer& stream);
    // The files themselves, at a path the caller chose: 1 done, 0 refused (or a bank of a plug-in
    // without programs), -1 the file could not be opened, created or completely written, or the
    // plug-in failed while it was read or written. While a file
    // is read or written, host opcode 48 answers its path. A save writes a new file beside the target
    // (FFileReplacement) that replaces the target only once it is complete, so a failed save leaves an
    // existing file as it was and no partial file behind; one that a save ended by force left there goes
    // with the next save of the target, and no other file beside it is touched.
    [[nodiscard]] int32 saveProgramFile(const FNPath& path);
    [[nodiscard]] int32 loadProgramFile(const FNPath& path);
    [[nodiscard]] int32 saveBankFile(const FNPath& path);
    [[nodiscard]] int32 loadBankFile(const FNPath& path);
    // The same at a path the user chooses in the native file system's file dialog, which starts in the
    // folder last used for the file type; 0 when the user cancels. A file that could not be opened,
    // created or completely written, and a file the reader refused, are told to the person here (with
    // the plug-in's fault when it faulted in the operation): the answer says what was told.
    [[nodiscard]] int32 saveProgramFile();
    [[nodiscard]] int32 loadProgramFile();
    [[nodiscard]] int32 saveBankFile();
    [[nodiscard]] int32 loadBankFile();
    // "Zol Effect Program" (fxp) and "Zol Effect Bank" (fxb); not in the file-type registry.
    static const FFileType& getProgramFileType();
    static const FFileType& getBankFileType();

    // State kept for the list, the audio engine and the editor window. The record is read-only to
    // everyone else: the plug-in is called through the door only.
    const ZolEffect* getEffect() const { return effect; }
    FSharedLibrary* getLibrary() const { return library; }
    const char* getName() const { return name; }
    int32 getNameIndex() const { return nameIndex; }
    int32 getListIndex() const { return listIndex; }
    bool wantsMidi() const { return wantsMidiFlag != 0; }
    bool needsIdle() const { return needsIdleFlag != 0; }
    void setWantsMidi(bool state) { wantsMidiFlag = state ? 1 : 0; }
    void setNeedsIdle(bool state) { needsIdleFlag = state ? 1 : 0; }
    CmObject* getEditorWindow() const { return editorWindow; }
    void setEditorWindow(CmObject* window) { editorWindow = window; }
    void* getEditorHandle() const { return editorHandle; }
    // The native window the editor opens in (null: none). The message loop hands every message for it and
    // the plug-in's windows inside it to deliverWindowMessage.
    void setEditorHandle(void* handle);
    // Destroys the editor's native window, the plug-in's windows in it with them, through the door, and
    // forgets it.
    void destroyEditorHandle();
    // A message of the system's for one of the editor's windows, translated and dispatched through the
    // door; false when the plug-in was not called (a paint request is then taken as done) or faulted.
    bool deliverWindowMessage(tagMSG& message);

private:
    // The bank at the start of the stream, which holds the file whole.
    int32 readWholeBank(FMemoryStream& stream);
    friend class ZolPlugList;

    // The door: runs the call into the plug-in under the guard unless the plug-in faulted before; false
    // when it did not run or raised (the plug-in is marked faulted then). The call holds nothing that
    // needs ending: the guard leaves its frame behind.
    template <class F> bool enter(F&& call)
    {
        typedef typename std::remove_reference<F>::type Callable;
        return enterCall([](void* p) { (*static_cast<Callable*>(p))(); }, &call);
    }
    bool enterCall(void (*function)(void*), void* context);
    // The module's entry, through the door; the effect record it answers, null when it answered none or
    // faulted.
    ZolEffect* callEntry(ZolMainEntry entry, ZolHostCallback host);
    // After a fault, on the main thread: the editor's windows get the system's default procedure, so that
    // no message of the system's reaches the plug-in's code, and the editor is hidden.
    void disarmEditor();
    // Opcode 34 into a zeroed record; the plug-in's answer.
    int32 getOutputProperties(int32 index, ZolOutputProperties& properties);

    FSharedLibrary* library;
    ZolEffect* effect;
    int32 nameIndex;
    int32 listIndex;
    CmObject* editorWindow;
    void* editorHandle;
    char name[kNameSize];
    volatile uint8 wantsMidiFlag;
    volatile uint8 needsIdleFlag;
    uint8 suspended;
    volatile long faulted;
    volatile uint32 faultCode;
    bool faultTold;
};

