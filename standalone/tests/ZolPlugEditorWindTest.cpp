// The plug-in editor window of the running program: its size around the editor and the menu bar, keys
// and wheel steps to the plug-in, idle time, the close box as a ReWire slave, and its end when the
// plug-in is removed.
#include "core/FMessage.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/ZolPlugEditorWind.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace standalone_test;

// One logged call into the plug-in, cut down to the fields that the tests compare.
struct Dispatched {
    int32 opcode, index, value;
    float opt;
};

// Reads the whole log from its first entry and keeps the dispatch entries with this opcode, in log
// order. An empty result means no such call since the log was last cleared.
std::vector<Dispatched> dispatchedOf(const ZolInstrumentHook* hook, int32 opcode)
{
    std::vector<Dispatched> out;
    // One entry more than the count keeps the buffer from being empty when the log is.
    std::vector<ZolInstrumentLogEntry> entries(size_t(hook->logCount()) + 1);
    const int32 count = hook->readLog(0, entries.data(), int32(entries.size()));
    for (int32 i = 0; i < count; ++i)
        if (entries[i].kind == kZolLogDispatch && entries[i].opcode == opcode)
            out.push_back({entries[i].opcode, entries[i].index, entries[i].value, entries[i].opt});
    return out;
}

// Hides the function of the same name in standalone_test, which answers a plain UWindow: a
// declaration in this namespace wins over names brought in by the using directive. Null without an
// application, a plug-in or an editor window. The cast is unchecked and relies on the plug-in's
// window being of this class.
ZolPlugEditorWind* editorWindow()
{
    OrbeluneApplication* application = OrbeluneApplication::getCurrent();
    ZolPlug* plug = application ? application->getPlugin() : nullptr;
    return plug ? static_cast<ZolPlugEditorWind*>(plug->getEditorWindow()) : nullptr;
}

// The driver is a member, so it is there before SetUp runs and goes after TearDown, around each
// program run of a test.
class ZolPlugEditorWindTest : public ProgramFixture
{
protected:
    StandinDriver driver;
};

TEST(ZolPlugEditorWind, ModifiersReachThePlugInInItsOwnNumbering)
{
    struct Row {
        uint8 modifiers;
        float expected;
    };
    // Combined modifiers add up in the plug-in's numbering: Shift 1 and Ctrl 8 give 9, Alt 2 and
    // Meta 4 give 6.
    const Row rows[] = {{0, 0.0f},
                        {UKeyCode::kShift, 1.0f},
                        {UKeyCode::kAlt, 2.0f},
                        {UKeyCode::kCtrl, 8.0f},
                        {UKeyCode::kMeta, 4.0f},
                        {UKeyCode::kShift | UKeyCode::kCtrl, 9.0f},
                        {UKeyCode::kAlt | UKeyCode::kMeta, 6.0f}};
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, ZolPlugEditorWind::pluginModifiers(row.modifiers)) << int(row.modifiers);
}

TEST_F(ZolPlugEditorWindTest, TheWindowHoldsTheEditorBelowTheMenuBarAndPassesKeysWheelAndIdle)
{
    // Must come before runProgram, which makes the application. The steps added below are also
    // just stored here and run inside that call.
    setInstrumentConfig("editor.width=320;editor.height=140;key.answer=1");
    LoopScript script;
    script.add("the window", [] {
        ZolPlugEditorWind* window = editorWindow();
        ASSERT_NE(nullptr, window);
        EXPECT_STREQ("Zol Test Synth", window->getTitle().text());
        ZolPlug* plug = window->getPlugin();
        HWND child = static_cast<HWND>(plug->getEditorHandle());
        ASSERT_TRUE(IsWindow(child));
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        EXPECT_STREQ("ZOLPluginWindow", className);
        EXPECT_EQ(window->getWindowHandle(), GetParent(child));
        RECT client;
        GetClientRect(window->getWindowHandle(), &client);
        // The client area excludes the menu bar, so it has to match the configured 320 by 140
        // exactly, although a menu is attached.
        EXPECT_EQ(320, client.right - client.left);
        EXPECT_EQ(140, client.bottom - client.top) << "the editor keeps its full height below the menu bar";
        EXPECT_NE(nullptr, GetMenu(window->getWindowHandle()));
    });
    script.add("keys and wheel", [] {
        ZolPlugEditorWind* window = editorWindow();
        // Drops the calls made while the window opened, so that the counts of exactly one below
        // cover this step alone.
        instrument()->clearLog();
        // Key code and character travel as index and value, and the modifiers as the float option:
        // Ctrl becomes 8.0.
        EXPECT_TRUE(window->onKeyDown(UKeyCode('A', 'A' + UKeyCode::kCharacterBase, UKeyCode::kCtrl)));
        // A wheel message goes out as a vendor-specific call, with the distance and its sign kept
        // in the option: -2 becomes -2.0.
        FMessage wheel("Wheel");
        wheel.setInt("Distance", -2);
        EXPECT_EQ(1, window->handleMessage(wheel));
        const std::vector<Dispatched> keys = dispatchedOf(instrument(), kZolOpEditorKeyDown);
        ASSERT_EQ(1u, keys.size());
        EXPECT_EQ('A', keys[0].index);
        EXPECT_EQ('A' + UKeyCode::kCharacterBase, keys[0].value);
        EXPECT_EQ(8.0f, keys[0].opt);
        const std::vector<Dispatched> vendor = dispatchedOf(instrument(), kZolOpVendorSpecific);
        ASSERT_EQ(1u, vendor.size());
        EXPECT_EQ(kZolVendorIndex, vendor[0].index);
        EXPECT_EQ(kZolVendorWheel, vendor[0].value);
        EXPECT_EQ(-2.0f, vendor[0].opt);
    });
    // The step does nothing itself; its condition is the test. The log was cleared in the step
    // before, so an idle call has to come after that, or the time limit ends the script here.
    script.add("idle", [] {}, [] { return !dispatchedOf(instrument(), kZolOpEditorIdle).empty(); });
    ASSERT_TRUE(runProgram(script)) << script.stuckAt;
}

TEST_F(ZolPlugEditorWindTest, AsAReWireSlaveTheCloseBoxFirstMinimizes)
{
    LoopScript script;
    script.add("close box twice", [this] {
        // The mode is static and outlives this window, hence the reset at the end of the step.
        ZolPlugList::setRewireSlaveMode(true);
        ZolPlugEditorWind* window = editorWindow();
        // The first request is refused without a question and minimizes the window instead.
        EXPECT_FALSE(window->requestClose());
        EXPECT_TRUE(window->isMinimized());
        EXPECT_TRUE(alerts.questions.empty());
        // Now that the window is minimized, the request leads to a question. The recorder answers
        // 2 here; with an empty list it would answer 1.
        alerts.answers = {2};
        EXPECT_FALSE(window->requestClose()) << "Cancel";
        EXPECT_EQ(1u, alerts.questions.size());
        ZolPlugList::setRewireSlaveMode(false);
    });
    ASSERT_TRUE(runProgram(script)) << script.stuckAt;
}

TEST_F(ZolPlugEditorWindTest, RemovingThePlugInClosesItsEditorAndItsWindow)
{
    LoopScript script;
    script.add("remove", [] {
        OrbeluneApplication* application = OrbeluneApplication::getCurrent();
        ZolPlug* plug = application->getPlugin();
        ZolPlugEditorWind* window = editorWindow();
        // Both native handles are fetched before the close, because afterwards the plug-in answers
        // null for its editor.
        HWND native = window->getWindowHandle();
        HWND child = static_cast<HWND>(plug->getEditorHandle());
        instrument()->clearLog();
        // The plug-in list tells the window before it removes the plug-in: the editor closes once, the
        // window goes and the program ends.
        const ZolInstrumentHook* hook = instrument();
        // The extra references keep both objects alive through the close, so that they can still
        // be asked below. They are dropped after the last use.
        plug->incRef();
        window->incRef();
        FMessage close("closeEditor");
        window->handleMessage(close);
        // Exactly one close call: the window's end must not close the editor a second time.
        EXPECT_EQ(1u, dispatchedOf(hook, kZolOpEditorClose).size());
        EXPECT_EQ(nullptr, plug->getEditorWindow());
        EXPECT_EQ(nullptr, plug->getEditorHandle());
        EXPECT_FALSE(IsWindow(child));
        EXPECT_FALSE(IsWindow(native));
        EXPECT_TRUE(UController::getInstance()->isQuitFlagSet());
        window->decRef();
        plug->decRef();
    });
    ASSERT_TRUE(runProgram(script)) << script.stuckAt;
    // Checked after the run, so it also covers the program's way out after the window had gone.
    EXPECT_TRUE(alerts.questions.empty()) << "no editor window: no question";
}

} // namespace
