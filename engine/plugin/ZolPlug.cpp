/*
 * Wraps one loaded plug-in module and the effect record it answers. Requests, audio blocks,
 * parameter access and reads of the module's memory run inside enterCall, which turns a crash or
 * an exception into a lasting fault mark; from then on further calls are refused and report
 * failure. The thread that sets the mark posts a message to the wrapper, whose handler on the main
 * thread takes the editor window out of service and signals listeners, and the text for the user
 * can then be fetched once. Processing has its own order: suspend, set block size and rate,
 * resume.
 */
#include "engine/plugin/ZolPlug.h"

#include "core/CmCString.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/CmTranslation.h"
#include "core/threads/CmGuard.h"
#include "platform/modules/FSharedLibrary.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UForeignWindows.h"

#include <windows.h>

#include <cstring>

namespace zolplug_detail {

// Channels of each speaker arrangement by position; later positions take the last name.
struct SpeakerLayout
{
    int32 count;
    const char* names[6];
};

// Indexed directly by the ZolSpeakerArrangement value, so the rows must keep the enum's order:
// value 11 picks L R Ls Rs with count 4. Names past the count are null.
const SpeakerLayout kSpeakerLayouts[16] = {
    {1, {"M"}},
    {2, {"L", "R"}},
    {2, {"Ls", "Rs"}},
    {2, {"Lc", "Rc"}},
    {2, {"Sl", "Sr"}},
    {2, {"C", "Lfe"}},
    {3, {"L", "R", "C"}},
    {3, {"L", "R", "S"}},
    {4, {"L", "R", "C", "Lfe"}},
    {4, {"L", "R", "Lfe", "S"}},
    {4, {"L", "R", "C", "S"}},
    {4, {"L", "R", "Ls", "Rs"}},
    {5, {"L", "R", "C", "Lfe", "S"}},
    {5, {"L", "R", "Lfe", "Ls", "Rs"}},
    {5, {"L", "R", "C", "Ls", "Rs"}},
    {6, {"L", "R", "C", "Lfe", "Ls", "Rs"}},
};

void deliverToPlugin(void* plug, MSG& message) { static_cast<ZolPlug*>(plug)->deliverWindowMessage(message); }

// Swaps in the system's default window procedure, so later messages no longer run the plug-in's
// code. TRUE keeps EnumChildWindows going to the next window.
BOOL CALLBACK disarmWindow(HWND window, LPARAM)
{
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
    return TRUE;
}

const UTranslatableText kPluginFaulted = {
    "The plug-in \"%s\" stopped with a fault. It is not called again: the program plays silence until it is "
    "started again."};

} // namespace zolplug_detail

ZolPlug::ZolPlug()
: library(nullptr), effect(nullptr), nameIndex(0), listIndex(0), editorWindow(nullptr), editorHandle(nullptr),
  wantsMidiFlag(0), needsIdleFlag(0), suspended(1), faulted(0), faultCode(0), faultTold(false)
{
    name[0] = 0;
    // Every idle pass of the UI controller reaches the wrapper as "Idle"; a wrapper made without a
    // controller simply gets none.
    if (UController* controller = UController::getInstance())
        controller->addIdleReceiver(this);
}

// The idle list, posted messages and the window hook all hold a pointer to this object, so they
// are undone before it goes; the module is unloaded last.
ZolPlug::~ZolPlug()
{
    if (UController* controller = UController::getInstance())
        controller->removeIdleReceiver(this);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (editorHandle)
        uSetForeignWindow(static_cast<HWND>(editorHandle), nullptr, nullptr);
    if (library) {
        library->free();
        delete library;
    }
}

// True means the function ran to its end. Otherwise the plug-in is marked faulted, and the next
// call is turned away before any of its code runs.
bool ZolPlug::enterCall(void (*function)(void*), void* context)
{
    if (faulted)
        return false;
    uint32 code = 0;
    bool returned = false;
    try {
        returned = cmGuardedCall(function, context, nullptr, &code);
    } catch (...) {
        // A C++ exception carries no fault code, so it is recorded as 0.
        code = 0;
    }
    if (!returned)
        markFaulted(code);
    return returned;
}

// The copied record is thrown away; it only proves that the whole structure can be read. An
// unreadable one also marks the wrapper faulted, whereas a plain null answer does not.
ZolEffect* ZolPlug::callEntry(ZolMainEntry entry, ZolHostCallback host)
{
    ZolEffect* answered = nullptr;
    if (!entry || !enter([&answered, entry, host] { answered = entry(host); }))
        return nullptr;
    // The record lies in the plug-in's memory: one that cannot be read fails the entry.
    ZolEffect record;
    if (answered && !readPluginMemory(&record, answered, int32(sizeof record)))
        return nullptr;
    return answered;
}

// The result tells whether the call came back, and answer holds what the plug-in said, which may
// well be 0 or negative. After a failure answer is 0.
bool ZolPlug::request(int32& answer, int32 opcode, int32 index, int32 value, void* ptr, float opt)
{
    answer = 0;
    ZolEffect* e = effect;
    int32 result = 0;
    if (!e || !enter([&result, e, opcode, index, value, ptr, opt] {
            result = e->dispatcher(e, opcode, index, value, ptr, opt);
        }))
        return false;
    answer = result;
    return true;
}

// A failed call looks the same as an answer of 0 here; callers that must tell them apart use
// request.
int32 ZolPlug::dispatch(int32 opcode, int32 index, int32 value, void* ptr, float opt)
{
    int32 answer = 0;
    (void)request(answer, opcode, index, value, ptr, opt);
    return answer;
}

bool ZolPlug::processOverwriting(float** inputs, float** outputs, int32 frames)
{
    ZolEffect* e = effect;
    return e && e->processOverwriting &&
           enter([e, inputs, outputs, frames] { e->processOverwriting(e, inputs, outputs, frames); });
}

bool ZolPlug::processAccumulating(float** inputs, float** outputs, int32 frames)
{
    ZolEffect* e = effect;
    return e && e->processAccumulating &&
           enter([e, inputs, outputs, frames] { e->processAccumulating(e, inputs, outputs, frames); });
}

bool ZolPlug::process(float** inputs, float** outputs, int32 outputCount, int32 frames)
{
    if (!effect || faulted)
        return false;
    if (canOverwrite())
        return processOverwriting(inputs, outputs, frames);
    // The accumulating call adds to what the buffers hold, so old samples must be cleared first:
    // 512 frames clear 2048 bytes per output. A negative frame count clears nothing.
    for (int32 o = 0; o < outputCount; ++o)
        std::memset(outputs[o], 0, sizeof(float) * size_t(frames > 0 ? frames : 0));
    return processAccumulating(inputs, outputs, frames);
}

bool ZolPlug::processEvents(ZolEventBlock* events)
{
    int32 answer = 0;
    return request(answer, kZolOpProcessEvents, 0, 0, events, 0.0f);
}

bool ZolPlug::setParameter(int32 index, float value)
{
    ZolEffect* e = effect;
    return e && e->setParameter && enter([e, index, value] { e->setParameter(e, index, value); });
}

// On failure value keeps what the caller put there.
bool ZolPlug::getParameter(int32 index, float& value)
{
    ZolEffect* e = effect;
    float answer = 0.0f;
    if (!e || !e->getParameter || !enter([&answer, e, index] { answer = e->getParameter(e, index); }))
        return false;
    value = answer;
    return true;
}

// A bad address ends as a plug-in fault rather than a host crash. A null source fails without a
// fault, and a count of zero or less succeeds untouched. Once faulted, even readable memory is
// refused.
bool ZolPlug::readPluginMemory(void* to, const void* from, int32 count)
{
    if (count <= 0)
        return true;
    return from && enter([to, from, count] { std::memcpy(to, from, size_t(count)); });
}

// With 16 programs, index 16 is refused without a call. Otherwise the plug-in is asked back
// afterwards, and the change counts only if it reports the same number.
bool ZolPlug::setProgram(int32 index)
{
    int32 answer = 0;
    if (!effect || index < 0 || index >= effect->programCount || !request(answer, kZolOpSetProgram, 0, index))
        return false;
    int32 current = -1;
    return request(current, kZolOpGetProgram) && current == index;
}

int32 ZolPlug::getProgram() { return dispatch(kZolOpGetProgram); }

int32 ZolPlug::setProgramName(int32 index, const char* text)
{
    return dispatch(kZolOpSetProgramName, index, 0, const_cast<char*>(text));
}

// Returns the trimmed length, or -1 for no name, in which case out is left alone.
int32 ZolPlug::getProgramName(CmCString& out)
{
    char buffer[kZolProgramNameBufferSize];
    std::memset(buffer, 0, sizeof(buffer));
    // Without an effect the answer is 0 and the name empty; a call that fails gives no name.
    int32 answer = 0;
    if ((effect && !request(answer, kZolOpGetProgramName, 0, 0, buffer)) || answer < 0)
        return -1;
    // The plug-in may have filled all 128 bytes, so the end is forced.
    buffer[sizeof(buffer) - 1] = 0;
    out = buffer;
    out.trim();
    return out.length();
}

int32 ZolPlug::getOutputProperties(int32 index, ZolOutputProperties& properties)
{
    // Several callers ignore the answer and read the flags straight away. Zeroing makes a silent
    // or failed plug-in read as an unlabelled mono output.
    std::memset(&properties, 0, sizeof(properties));
    int32 answer = dispatch(kZolOpGetOutputProperties, index, 0, &properties);
    properties.label[sizeof(properties.label) - 1] = 0;
    return answer;
}

bool ZolPlug::getOutputName(CmCString& out, int32 index)
{
    ZolOutputProperties properties;
    if (getOutputProperties(index, properties) != 0 && properties.label[0] != 0)
        out = properties.label;
    else
        out.format("Out %d", index);
    return true;
}

bool ZolPlug::isStereoOutput(int32 index)
{
    ZolOutputProperties properties;
    getOutputProperties(index, properties);
    return (properties.flags & kZolOutputStereo) != 0;
}

// A valid arrangement outranks the stereo flag: arrangement 15 gives 6 channels, and a number
// outside the table gives 1.
int32 ZolPlug::getOutputChannelCount(int32 index)
{
    ZolOutputProperties properties;
    getOutputProperties(index, properties);
    if (properties.flags & kZolOutputArrangementValid) {
        int32 type = properties.speakerArrangement;
        return type >= 0 && type <= 15 ? zolplug_detail::kSpeakerLayouts[type].count : 1;
    }
    return (properties.flags & kZolOutputStereo) ? 2 : 1;
}

// out needs room for four bytes, the longest name being "Lfe" with its terminator.
bool ZolPlug::getSpeakerName(int32 index, int32 position, char* out)
{
    ZolOutputProperties properties;
    getOutputProperties(index, properties);
    const char* text = nullptr;
    if (properties.flags & kZolOutputArrangementValid) {
        int32 type = properties.speakerArrangement;
        if (type >= 0 && type <= 15) {
            const zolplug_detail::SpeakerLayout& layout = zolplug_detail::kSpeakerLayouts[type];
            // Clamps to the layout: for L R C, position 5 gives C and position -1 gives L.
            int32 at = position < 0 ? 0 : (position < layout.count ? position : layout.count - 1);
            text = layout.names[at];
        }
    } else if (properties.flags & kZolOutputStereo)
        text = position == 0 ? "L" : "R";
    else
        text = "M";
    if (text)
        std::strcpy(out, text);
    return true;
}

// The state changes only if the call came back, so a failed resume still counts as suspended.
void ZolPlug::resume()
{
    if (!suspended)
        return;
    int32 answer = 0;
    if (request(answer, kZolOpSuspendResume, 0, 1))
        suspended = 0;
}

void ZolPlug::suspend()
{
    if (suspended)
        return;
    // A plug-in that faulted plays nothing: it counts as switched off.
    int32 answer = 0;
    (void)request(answer, kZolOpSuspendResume, 0, 0);
    suspended = 1;
}

// Block size and rate are changed while the plug-in is switched off; resume then starts it with
// the new values.
void ZolPlug::startProcessing(int32 frames, float rate)
{
    suspend();
    setBlockSize(frames);
    setSampleRate(rate);
    resume();
}

bool ZolPlug::supports(const char* text) { return dispatch(kZolOpCanDo, 0, 0, const_cast<char*>(text)) == 1; }

int32 ZolPlug::setSampleRate(float rate) { return dispatch(kZolOpSetSampleRate, 0, 0, nullptr, rate); }

int32 ZolPlug::setBlockSize(int32 frames) { return dispatch(kZolOpSetBlockSize, 0, frames); }

void ZolPlug::idle()
{
    if (needsIdleFlag)
        dispatch(kZolOpIdle);
}

// The old window's hook is released before the new one is set, so messages of one editor window at
// most are routed here. Null just releases.
void ZolPlug::setEditorHandle(void* handle)
{
    if (editorHandle)
        uSetForeignWindow(static_cast<HWND>(editorHandle), nullptr, nullptr);
    editorHandle = handle;
    if (handle)
        uSetForeignWindow(static_cast<HWND>(handle), &zolplug_detail::deliverToPlugin, this);
}

void ZolPlug::destroyEditorHandle()
{
    HWND child = static_cast<HWND>(editorHandle);
    // Cleared before the window is destroyed, so a fault during the destruction finds no editor
    // left to disarm.
    setEditorHandle(nullptr);
    if (!child)
        return;
    // DestroyWindow sends messages straight to the window procedures, which can be the plug-in's,
    // hence the guard. The branch is taken both when that faults and when an earlier fault makes
    // enter refuse.
    if (!enter([child] { DestroyWindow(child); })) {
        // The plug-in's windows take their end without its code.
        EnumChildWindows(child, &zolplug_detail::disarmWindow, 0);
        DestroyWindow(child);
    }
}

bool ZolPlug::deliverWindowMessage(tagMSG& message)
{
    MSG* m = &message;
    if (enter([m] {
            TranslateMessage(m);
            DispatchMessageA(m);
        }))
        return true;
    // Windows keeps producing WM_PAINT while a region is invalid, so an undelivered one must be
    // validated or the message loop would spin on it.
    if (m->message == WM_PAINT)
        ValidateRect(m->hwnd, nullptr);
    return false;
}

// Does nothing without a fault or a window, and may run twice for one fault: from markFaulted on
// the main thread and again from the posted message.
void ZolPlug::disarmEditor()
{
    HWND child = static_cast<HWND>(editorHandle);
    if (!faulted || !child)
        return;
    zolplug_detail::disarmWindow(child, 0);
    EnumChildWindows(child, &zolplug_detail::disarmWindow, 0);
    ShowWindow(child, SW_HIDE);
}

int32 ZolPlug::handleMessage(FMessage& message)
{
    if (message.isNamed("PluginFaulted")) {
        disarmEditor();
        signal(kFaulted);
        return 1;
    }
    if (!message.isNamed("Idle"))
        return 0;
    idle();
    return 1;
}

// Faults can arise on several threads at once; the exchange lets exactly one caller past.
void ZolPlug::markFaulted(uint32 code)
{
    // Only the first fault is told; the main thread hears it through the posted message.
    if (InterlockedCompareExchange(&faulted, 1, 0) != 0)
        return;
    faultCode = code;
    // On the main thread the editor goes at once: a message the person is told of a failure before the
    // posted one arrives runs a loop that would paint it.
    if (UController::isUIThread())
        disarmEditor();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, new FMessage("PluginFaulted"), true);
}

// Gives the text once per wrapper; before a fault and on later calls it returns false and leaves
// text as it was.
bool ZolPlug::takeFaultMessage(CmCString& text)
{
    if (!faulted || faultTold)
        return false;
    faultTold = true;
    text.format(zolplug_detail::kPluginFaulted.getText(), name);
    return true;
}
