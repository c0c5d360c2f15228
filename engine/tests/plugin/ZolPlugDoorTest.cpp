// The wrapper's one door: a fault in any call the program makes into the plug-in (each dispatcher request
// it sends, processing, the parameters, the memory it hands out) is caught inside the door, whichever way
// the plug-in faults. The call answers its failure with the caller's own scopes ended normally, the
// plug-in is marked faulted once, nothing reaches it again, and its dependants hear of it once, on the
// thread that delivers posted messages, where the person is told once.
#include "engine/tests/plugin/ZolPlugProgramsTestSupport.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "ui/platform/input/UForeignWindows.h"

#include <functional>
#include <string>

namespace zolplug_test {
namespace {

class ZolPlugDoor : public ZolPlugFixture
{
};

// Marks the end of the caller's scope in which the call into the plug-in was made.
struct ScopeEnd
{
    bool& ended;
    ~ScopeEnd() { ended = true; }
};

ZolEventBlockOf<4>& noteOnBlock()
{
    static ZolEventBlockOf<4> block;
    static ZolMidiEvent note;
    note.type = kZolEventTypeMidi;
    note.recordSize = kZolMidiEventRecordSize;
    note.status = 0x90;
    note.data1 = 60;
    note.data2 = 100;
    block.block()->count = 1;
    block.block()->events[0] = &note;
    return block;
}

// Every call the program makes into the plug-in through the wrapper, each answering true when the caller
// sees its failure (a call that has nothing to answer: true).
struct DoorCall
{
    const char* point; // the instrument's fault point it reaches
    std::function<bool(ZolPlug*)> failed;
};

const std::vector<DoorCall>& doorCalls()
{
    static float left[64], right[64];
    static float* outputs[2] = {left, right};
    static const Bytes program = [] {
        Bytes b;
        putTag(b, "CcnK");
        putWord(b, 48 + 4 * 2);
        putTag(b, "FxCk");
        putWord(b, 1);
        putWord(b, 0x5A6F496E);
        putWord(b, 1);
        putWord(b, 2);
        putName(b, "Door");
        putFloat(b, 0.25f);
        putFloat(b, 0.75f);
        return b;
    }();
    static const Bytes bank = [] {
        Bytes b;
        putTag(b, "CcnK");
        putWord(b, 148 + uint32_t(program.size()));
        putTag(b, "FxBk");
        putWord(b, 1);
        putWord(b, 0x5A6F496E);
        putWord(b, 1);
        putWord(b, 1);
        b.resize(b.size() + 128, 0);
        b.insert(b.end(), program.begin(), program.end());
        return b;
    }();
    auto ask = [](int32 opcode, int32 index = 0, int32 value = 0, void* ptr = nullptr) {
        return [=](ZolPlug* plug) {
            int32 answer = 0;
            return !plug->request(answer, opcode, index, value, ptr);
        };
    };
    static const std::vector<DoorCall> calls = {
        {"op.2", [](ZolPlug* p) { return !p->setProgram(1); }},
        {"op.3", ask(kZolOpGetProgram)},
        {"op.4", [](ZolPlug* p) { return p->setProgramName(0, "Renamed") == 0; }},
        {"op.5", [](ZolPlug* p) { CmCString name; return p->getProgramName(name) < 0; }},
        {"op.10", ask(kZolOpSetSampleRate)},
        {"op.11", ask(kZolOpSetBlockSize, 0, 256)},
        {"op.12", [](ZolPlug* p) { p->resume(); return p->isSuspended(); }},
        {"op.13", [](ZolPlug* p) {
             ZolRect* rect = nullptr;
             int32 answer = 0;
             return !p->request(answer, kZolOpEditorGetRect, 0, 0, &rect) && !rect;
         }},
        {"op.14", ask(kZolOpEditorOpen)},
        {"op.15", ask(kZolOpEditorClose)},
        {"op.19", ask(kZolOpEditorIdle)},
        {"op.23", [](ZolPlug* p) { int32 r = 0; writeProgramOf(p, &r); return r == -1; }},
        {"op.24", [](ZolPlug* p) {
             // A chunk program of two parameters.
             Bytes b;
             putTag(b, "CcnK");
             putWord(b, 52 + 4);
             putTag(b, "FPCh");
             putWord(b, 1);
             putWord(b, 0x5A6F496E);
             putWord(b, 1);
             putWord(b, 2);
             putName(b, "Chunk");
             putWord(b, 4);
             putWord(b, 0);
             return readProgramFrom(p, b) == -1;
         }},
        {"op.25", [](ZolPlug* p) { return !p->processEvents(noteOnBlock().block()); }},
        {"op.34", ask(kZolOpGetOutputProperties, 0, 0, nullptr)},
        {"op.48", ask(kZolOpGetEffectName)},
        {"op.50", ask(kZolOpVendorSpecific, kZolVendorIndex, kZolVendorHasHelp)},
        {"op.51", [](ZolPlug* p) { return !p->supports(kZolCanReceiveMidiEvent); }},
        {"op.53", ask(kZolOpIdle)},
        {"op.59", ask(kZolOpEditorKeyDown, 'a', 65)},
        {"op.67", [](ZolPlug* p) { return readProgramFrom(p, program) == -1; }},
        {"op.68", [](ZolPlug* p) { return readProgramFrom(p, program) == -1; }},
        {"op.75", [](ZolPlug* p) { return readBankFrom(p, bank) == -1; }},
        {"op.76", [](ZolPlug* p) { return readProgramFrom(p, program) == -1; }},
        {"process", [](ZolPlug* p) { return !p->process(nullptr, outputs, 2, 64); }},
        {"setParameter", [](ZolPlug* p) { return !p->setParameter(0, 0.5f); }},
        {"getParameter", [](ZolPlug* p) { float v = 0.0f; return !p->getParameter(0, v); }},
    };
    return calls;
}

TEST_F(ZolPlugDoor, AFaultInAnyCallEndsInsideTheDoorAndTheWrapperCallsNothingMore)
{
    for (const DoorCall& call : doorCalls()) {
        for (const char* kind : {"av", "raise"}) {
            SCOPED_TRACE(std::string(call.point) + " " + kind);
            hook()->reset();
            // Chunk programs for the chunk request, parameter programs for the others; two outputs that
            // the process call overwrites.
            const bool chunks = std::string(call.point) == "op.23" || std::string(call.point) == "op.24";
            ZolPlug* plug = load(chunks ? "flags=48;programs=2;parameters=2;outputs=2"
                                        : "flags=16;programs=2;parameters=2;outputs=2");
            ASSERT_NE(plug, nullptr);
            ChangeListener listener;
            plug->addDependent(&listener);
            configure(zolInstrumentFault(call.point, kind).c_str());

            bool scopeEnded = false;
            bool failed = false;
            {
                ScopeEnd end{scopeEnded};
                failed = call.failed(plug);
            }
            EXPECT_TRUE(scopeEnded);
            EXPECT_TRUE(failed) << "the caller sees the failure";
            EXPECT_TRUE(plug->isFaulted());
            ASSERT_EQ(entriesOf(log(), kZolLogFault).size(), 1u) << "the plug-in did fault";
            EXPECT_EQ(list->getChunkFile(), nullptr);

            // Nothing reaches the plug-in again, whichever call is made; each answers its failure.
            hook()->clearLog();
            for (const DoorCall& again : doorCalls())
                EXPECT_TRUE(again.failed(plug)) << again.point;
            plug->idle();
            EXPECT_EQ(hook()->logCount(), 0);

            // Told once, on the thread that delivers posted messages.
            EXPECT_TRUE(listener.codes.empty());
            FMessenger::instance()->dispatchPosted();
            FMessenger::instance()->dispatchPosted();
            EXPECT_EQ(listener.codes, std::vector<int32>({ZolPlug::kFaulted}));
            CmCString text;
            ASSERT_TRUE(plug->takeFaultMessage(text));
            EXPECT_EQ(std::string(text.text()), "The plug-in \"" + std::string(plug->getName()) +
                                                    "\" stopped with a fault. It is not called again: the program "
                                                    "plays silence until it is started again.");
            EXPECT_FALSE(plug->takeFaultMessage(text));
            plug->removeDependent(&listener);
            EXPECT_TRUE(list->removePlugin(plug));
        }
    }
}

// The plug-in's removal (the editor's close and the close request) goes through the door too: a fault
// there ends the removal normally, the wrapper outlives it for whoever holds it, and the fault can be
// told afterwards.
TEST_F(ZolPlugDoor, AFaultWhileThePluginIsRemovedEndsTheRemovalNormally)
{
    HWND frame = CreateWindowExA(0, "STATIC", "editor", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    for (const char* point : {"op.15", "op.1"}) {
        for (const char* kind : {"av", "raise"}) {
            SCOPED_TRACE(std::string(point) + " " + kind);
            hook()->reset();
            ZolPlug* plug = load();
            ASSERT_NE(plug, nullptr);
            plug->setEditorHandle(CreateWindowExA(0, "STATIC", "child", WS_CHILD, 0, 0, 10, 10, frame, nullptr,
                                                  nullptr, nullptr));
            const int32_t id = instance(plug);
            configure(zolInstrumentFault(point, kind).c_str());
            CmRef<ZolPlug> held(plug);
            EXPECT_TRUE(list->removePlugin(plug));
            EXPECT_EQ(list->getLoadedCount(), 0);
            EXPECT_TRUE(held->isFaulted());
            EXPECT_EQ(entriesOf(log(), kZolLogFault).size(), 1u);
            // After a fault in the editor's close, no close request follows.
            const std::vector<int32_t> calls = dispatchedOpcodes(log(), id);
            EXPECT_EQ(calls.back(), std::string(point) == "op.15" ? kZolOpEditorClose : kZolOpClose);
            CmCString text;
            EXPECT_TRUE(held->takeFaultMessage(text));
        }
    }
    DestroyWindow(frame);
}

// The system's messages for the editor's windows go through the door: the message loop hands those of the
// editor's window and the windows inside it to the wrapper, which dispatches them while the plug-in runs;
// once it faulted, its windows get the system's default procedure and the editor is hidden, and nothing
// is dispatched to them any more.
TEST_F(ZolPlugDoor, TheEditorsWindowMessagesGoThroughTheDoor)
{
    HWND frame = CreateWindowExA(0, "STATIC", "editor", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    ZolPlug* plug = load();
    ASSERT_NE(plug, nullptr);
    HWND child = CreateWindowExA(0, "STATIC", "child", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, frame, nullptr, nullptr,
                                 nullptr);
    HWND inner = CreateWindowExA(0, "STATIC", "inner", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child, nullptr, nullptr,
                                 nullptr);
    plug->setEditorHandle(child);
    auto setText = [](HWND window, const char* text) {
        MSG message = {};
        message.hwnd = window;
        message.message = WM_SETTEXT;
        message.lParam = reinterpret_cast<LPARAM>(text);
        return uDeliverForeign(message);
    };
    auto textOf = [](HWND window) {
        char text[32] = "";
        GetWindowTextA(window, text, sizeof text);
        return std::string(text);
    };
    EXPECT_TRUE(setText(inner, "taken"));
    EXPECT_EQ(textOf(inner), "taken");
    EXPECT_FALSE(setText(frame, "mine")) << "the program's own windows are dispatched by the loop";

    configure(zolInstrumentFault("op.19", "raise").c_str());
    plug->dispatch(kZolOpEditorIdle);
    ASSERT_TRUE(plug->isFaulted());
    FMessenger::instance()->dispatchPosted();
    EXPECT_FALSE(IsWindowVisible(child));
    for (HWND window : {child, inner})
        EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProcA));
    EXPECT_TRUE(setText(inner, "again"));
    EXPECT_EQ(textOf(inner), "taken");

    EXPECT_TRUE(list->removePlugin(plug));
    EXPECT_FALSE(IsWindow(child)) << "the editor's window went with the plug-in";
    EXPECT_FALSE(setText(child, "gone"));
    DestroyWindow(frame);
}

// A program the plug-in does not select is no fault: the selection answers false, the plug-in goes on.
TEST_F(ZolPlugDoor, AProgramThePluginDoesNotSelectIsReportedWithoutAFault)
{
    ZolPlug* plug = load("programs=4;program.refuse=2");
    ASSERT_NE(plug, nullptr);
    EXPECT_TRUE(plug->setProgram(1));
    EXPECT_FALSE(plug->setProgram(2));
    EXPECT_EQ(plug->getProgram(), 1);
    EXPECT_FALSE(plug->isFaulted());
    EXPECT_TRUE(plug->setProgram(3));
}

} // namespace
} // namespace zolplug_test
