// The plug-in list: module search beside the program and through the uninstall entry, loading with the
// entry lookup and the guarded opening sequence, removal, idle requests and the host callback.
#include "engine/tests/plugin/ZolPlugTestSupport.h"

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/FMessage.h"
#include "engine/plugin/ZolTimeRecord.h"

#include <cstring>
#include <string>
#include <vector>

namespace zolplug_test {
namespace {

// The argument order differs from the callback's: ptr comes before value here, because most calls
// pass only a pointer. With the default null effect the call belongs to no plug-in, which several
// tests rely on.
int32_t hostCall(int32_t opcode, void* ptr = nullptr, int32_t value = 0, const ZolEffect* effect = nullptr)
{
    // The plug-in passes its own record, which it may write.
    return ZolPlugList::staticHostCallback(const_cast<ZolEffect*>(effect), opcode, 0, value, ptr, 0.0f);
}

// Changes only A to Z. The list reports a folder taken from the uninstall entry in lower case, so
// the expected folders go through this, while the expected module names keep their case.
std::string lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

TEST(ZolPlugListSearch, FindsTheModuleBesideTheProgram)
{
    // The copy must be in place before the list is built, since the search runs in the constructor
    // and its count is checked right after.
    ASSERT_TRUE(placeModuleBesideProgram());
    ZolPlugList list(nullptr, true);
    EXPECT_EQ(ZolPlugList::getInstance(), &list);
    ASSERT_EQ(list.getModuleCount(), 1);
    char name[ZolPlugList::kModuleNameSize] = {};
    list.getModuleName(name, 0);
    EXPECT_EQ(std::string(name), programBaseName() + ".dll");
    EXPECT_EQ(std::string(list.getFolder()), programFolder());
    CmCString expected;
    ZolPlugList::getExpectedModuleName(expected);
    EXPECT_EQ(std::string(expected.text()), programBaseName() + ".dll");

    // With one module only index 0 is valid. One past the end and a negative index must both
    // return without writing to the buffer.
    char untouched[ZolPlugList::kModuleNameSize] = "keep";
    list.getModuleName(untouched, 1);
    list.getModuleName(untouched, -1);
    EXPECT_STREQ(untouched, "keep");

    // The plug-in's name is the module name without ".dll". The name index refers to the module,
    // the list index to the position among the loaded plug-ins; both are 0 for this first load.
    ZolPlug* plug = list.loadPlugin(0);
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(std::string(plug->getName()), programBaseName());
    EXPECT_EQ(plug->getNameIndex(), 0);
    EXPECT_EQ(plug->getListIndex(), 0);
    EXPECT_TRUE(plug->isSuspended());
    EXPECT_EQ(list.getLoadedCount(), 1);
    EXPECT_EQ(list.loadPlugin(1), nullptr);
    EXPECT_EQ(list.loadPlugin(-1), nullptr);
}

TEST(ZolPlugListSearch, NoModuleBesideTheProgram)
{
    ASSERT_TRUE(hideModuleBesideProgram());
    {
        // The inner block ends the list before the module is put back. The checks in it are all
        // EXPECT, because a failing ASSERT would return from the test and skip the restore,
        // leaving later tests without their module.
        ZolPlugList list(nullptr, true);
        EXPECT_EQ(list.getModuleCount(), 0);
        EXPECT_EQ(list.loadPlugin(0), nullptr);
        CmCString expected;
        ZolPlugList::getExpectedModuleName(expected);
        EXPECT_EQ(std::string(expected.text()), programBaseName() + ".dll");
        // The full path the search looked for, as the not-found message names it.
        CmCString path;
        ZolPlugList::getExpectedModulePath(path);
        EXPECT_EQ(std::string(path.text()), programFolder() + programBaseName() + ".dll");
    }
    restoreModuleBesideProgram();
}

TEST(ZolPlugListSearch, InstallFolderOfTheUninstallEntry)
{
    // The name has a space in it, so the unquoted row shows that the entry's path is not cut at
    // the first blank. File names are appended directly, which relies on the returned folder
    // ending in a separator.
    std::string folder = makeTempFolder("ZolPlugList Install");
    ASSERT_TRUE(CopyFileA(instrumentPath().c_str(), (folder + "WexaloTest.dll").c_str(), FALSE));
    // The test never creates this file; the list needs only the folder part of the path. The
    // upper-case extension shows that ".exe" is matched without regard to case.
    std::string uninstaller = folder + "Uninstall.EXE";
    struct Case
    {
        const char* what;
        std::string entry;  // empty: no entry at all
        const char* name;
        bool besideProgram;
        int32_t modules;
        std::string foundName;
        std::string foundFolder;
    } cases[] = {
        {"quoted", "\"" + uninstaller + "\"", "WexaloTest", false, 1, "WexaloTest.dll", lowered(folder)},
        {"quoted with argument", "\"" + uninstaller + "\" /S", "WexaloTest", false, 1, "WexaloTest.dll",
         lowered(folder)},
        {"unquoted", uninstaller, "WexaloTest", false, 1, "WexaloTest.dll", lowered(folder)},
        {"missing file", "\"" + uninstaller + "\"", "NoSuchModule", false, 0, "", ""},
        {"no .exe", "\"" + folder + "Uninstall.bat\"", "WexaloTest", false, 0, "", ""},
        {"no entry", "", "WexaloTest", false, 0, "", ""},
        {"no name", "\"" + uninstaller + "\"", nullptr, false, 0, "", ""},
        {"beside the program first", "\"" + uninstaller + "\"", "WexaloTest", true, 1, programBaseName() + ".dll",
         programFolder()},
    };
    // The module stays beside the program for every row. The rows with besideProgram false
    // therefore also prove that the flag keeps the search away from it, and the last row proves
    // that it wins over the install folder when the flag is set.
    ASSERT_TRUE(placeModuleBesideProgram());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UninstallEntry::remove();
        // The entry is declared before the list and so outlives it. An empty text creates none,
        // and the remove() above has cleared what an earlier row or run may have left.
        std::unique_ptr<UninstallEntry> entry(c.entry.empty() ? nullptr : new UninstallEntry(c.entry));
        ZolPlugList list(c.name, c.besideProgram);
        ASSERT_EQ(list.getModuleCount(), c.modules);
        if (c.modules == 0)
            continue;
        char name[ZolPlugList::kModuleNameSize] = {};
        list.getModuleName(name, 0);
        EXPECT_EQ(std::string(name), c.foundName);
        EXPECT_EQ(std::string(list.getFolder()), c.foundFolder);
        ZolPlug* plug = list.loadPlugin(0);
        ASSERT_NE(plug, nullptr);
        // Cuts the four characters of ".dll": "WexaloTest.dll" has 14, so the first 10 remain,
        // "WexaloTest".
        EXPECT_EQ(std::string(plug->getName()), c.foundName.substr(0, c.foundName.size() - 4));
    }
    UninstallEntry::remove();
    removeFolder(folder);
}

// Each row loads a module with a different set of exported entry names and reads from the module's
// log which one was called. When both spellings exist, "MAIN" is taken before "main"; without a
// known name the load fails and no entry runs.
TEST(ZolPlugListSearch, EntryNamesInLookupOrder)
{
    std::string folder = makeTempFolder("ZolPlugList Entries");
    UninstallEntry entry("\"" + folder + "uninstall.exe\"");
    struct Case
    {
        const char* module;
        const char* entryName;  // null: the load fails
    } cases[] = {
        {"ZolInstrumentEntryUpper", "MAIN"},
        {"ZolInstrumentEntryLower", "main"},
        {"ZolInstrumentEntryUpperLower", "MAIN"},
        {"ZolInstrumentEntryNone", nullptr},
        {"Orbelune", "ZOLPluginMain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        std::string path = folder + c.module + ".dll";
        ASSERT_TRUE(CopyFileA((programFolder() + c.module + ".dll").c_str(), path.c_str(), FALSE));
        {
            // Opens the same file the list will load, so both share one loaded module and the hook
            // sees the list's calls. It is declared before the list and goes after it; once the
            // block ends both references must be gone, which the handle lookup below checks.
            InstrumentModule module(path);
            ASSERT_NE(module.hook, nullptr);
            module.hook->reset();
            ZolPlugList list(c.module, false);
            ASSERT_EQ(list.getModuleCount(), 1);
            ZolPlug* plug = list.loadPlugin(0);
            std::vector<ZolInstrumentLogEntry> entries = entriesOf(readLog(module.hook), kZolLogEntry);
            if (c.entryName) {
                ASSERT_NE(plug, nullptr);
                ASSERT_EQ(entries.size(), 1u);
                EXPECT_STREQ(entries[0].text, c.entryName);
            } else {
                EXPECT_EQ(plug, nullptr);
                EXPECT_TRUE(entries.empty());
                EXPECT_EQ(list.getLoadedCount(), 0);
            }
        }
        // Whatever happened, the list kept no reference to the module.
        EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
    }
    removeFolder(folder);
}

// Adds nothing to the fixture; the separate type only gives these tests their own suite name.
class ZolPlugListLoad : public ZolPlugFixture
{
};

TEST_F(ZolPlugListLoad, OpensWithTheStartValues)
{
    ZolPlug* plug = load("inputs=2;outputs=6;parameters=7");
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(list->getInputCount(0), 2);
    EXPECT_EQ(list->getOutputCount(0), 6);
    EXPECT_EQ(list->getParameterCount(0), 7);
    EXPECT_TRUE(plug->wantsMidi());
    EXPECT_FALSE(plug->needsIdle());

    // An opcode of -1 matches every opcode, so the size check below proves that opening makes
    // these four calls and no others, in this order.
    std::vector<ZolInstrumentLogEntry> calls = entriesOf(log(), kZolLogDispatch, -1, instance(plug));
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].opcode, kZolOpOpen);
    EXPECT_EQ(calls[1].opcode, kZolOpSetSampleRate);
    EXPECT_EQ(calls[1].opt, 44100.0f);
    EXPECT_EQ(calls[2].opcode, kZolOpSetBlockSize);
    EXPECT_EQ(calls[2].value, 1024);
    EXPECT_EQ(calls[3].opcode, kZolOpCanDo);
    EXPECT_STREQ(calls[3].text, "receiveZolMidiEvent");
    ZolInstrumentState s = state(plug);
    EXPECT_EQ(s.sampleRate, 44100.0f);
    EXPECT_EQ(s.blockSize, 1024);

    // The MIDI flag comes from the plug-in's answer to the last opening call: the same load with
    // the answer set to 0 leaves it off. The first plug-in is still loaded, so this one gets list
    // index 1.
    ZolPlug* deaf = load("canDo.receiveZolMidiEvent=0");
    ASSERT_NE(deaf, nullptr);
    EXPECT_FALSE(deaf->wantsMidi());
    EXPECT_EQ(deaf->getListIndex(), 1);
}

// Five places times two kinds of fault gives ten failed loads on one list. None may leave a
// plug-in behind, and the load at the end must get index 0 as if they had never happened.
TEST_F(ZolPlugListLoad, FaultInTheEntryOrOpeningSequenceFailsTheLoad)
{
    const char* points[] = {"entry", "op.0", "op.10", "op.11", "op.51"};
    const char* kinds[] = {"raise", "av"};
    for (const char* point : points)
        for (const char* kind : kinds) {
            SCOPED_TRACE(std::string(point) + " " + kind);
            hook()->clearLog();
            configure((std::string("fault.") + point + "=" + kind).c_str());
            EXPECT_EQ(list->loadPlugin(0), nullptr);
            EXPECT_EQ(list->getLoadedCount(), 0);
            std::vector<ZolInstrumentLogEntry> faults = entriesOf(log(), kZolLogFault);
            // Exactly one fault means the load stopped at the failing point and made no further
            // call that faulted.
            ASSERT_EQ(faults.size(), 1u);
            EXPECT_STREQ(faults[0].text, point);
            // The setting stays in the module between loads, so it has to be cleared or the next
            // round would fault at the earlier point.
            configure((std::string("fault.") + point + "=none").c_str());
        }
    // Here nothing faults; the load has to fail on the missing effect alone.
    configure("nullEffect=1");
    EXPECT_EQ(list->loadPlugin(0), nullptr);
    configure("nullEffect=0");

    // The module still works, and a plug-in loads normally now.
    ZolPlug* plug = list->loadPlugin(0);
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->getListIndex(), 0);
    EXPECT_EQ(list->getLoadedCount(), 1);
}

TEST_F(ZolPlugListLoad, FailedLoadGivesTheModuleBack)
{
    configure("fault.op.11=av");
    EXPECT_EQ(list->loadPlugin(0), nullptr);
    std::string path = besideModulePath();
    // Drops the test's own reference. If the failed load had kept one, the module would still be
    // mapped and the lookup below would find it.
    module.reset();
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
    // The fixture expects to hold an open module, so it gets one again from the path saved before
    // the reset.
    module.reset(new InstrumentModule(path));
}

TEST_F(ZolPlugListLoad, RemovalRenumbersAndClosesEditor)
{
    ZolPlug* first = load();
    ZolPlug* second = load();
    ZolPlug* third = load();
    ASSERT_TRUE(first && second && third);
    // The instance numbers and the effect pointer are taken now because the wrappers cannot be
    // asked once they are removed. The pointer serves later only as a value to pass to the
    // callback.
    int32_t firstInstance = instance(first);
    int32_t secondInstance = instance(second);
    const ZolEffect* secondEffect = second->getEffect();

    // An open editor of the second plug-in is closed before the plug-in.
    HWND frame = CreateWindowExA(0, "STATIC", "editor", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    // These two calls together stand for an open editor. The first plug-in had neither, so its
    // removal sends only the close, while this one gets the editor's close before it.
    second->dispatch(kZolOpEditorOpen, 0, 0, frame);
    second->setEditorHandle(frame);

    hook()->clearLog();
    EXPECT_TRUE(list->removePlugin(first));
    EXPECT_EQ(list->getLoadedCount(), 2);
    EXPECT_EQ(list->getPlugin(0), second);
    EXPECT_EQ(list->getPlugin(1), third);
    EXPECT_EQ(second->getListIndex(), 0);
    EXPECT_EQ(third->getListIndex(), 1);
    EXPECT_EQ(dispatchedOpcodes(log(), firstInstance), std::vector<int32_t>({kZolOpClose}));
    // A plug-in that is no longer in the list and a null pointer are both refused. The wrapper
    // behind the first pointer is already gone, so the pointer can only be compared, not used.
    EXPECT_FALSE(list->removePlugin(first));
    EXPECT_FALSE(list->removePlugin(nullptr));

    EXPECT_TRUE(list->removePlugin(second));
    EXPECT_EQ(dispatchedOpcodes(log(), secondInstance), std::vector<int32_t>({kZolOpEditorClose, kZolOpClose}));
    EXPECT_FALSE(IsWindow(frame));
    // The host callback no longer knows the removed plug-in's effect.
    EXPECT_EQ(hostCall(kZolHostWantsMidi, nullptr, 0, secondEffect), 0);

    list->removeAll();
    EXPECT_EQ(list->getLoadedCount(), 0);
    EXPECT_EQ(list->getPlugin(0), nullptr);
}

// The window object of an open editor hears "closeEditor" while its plug-in still answers, and may close
// the editor itself: nothing is closed twice.
class EditorWindowStandIn : public CmObject
{
    CM_CLASS_UNREGISTERED(EditorWindowStandIn, CmObject)
public:
    explicit EditorWindowStandIn(ZolPlug* p) : plugin(p) {}
    // Closes the editor as a real window would, then clears both the window and the handle. That
    // clearing is what leaves the list nothing to close, so the log shows one editor close and not
    // two.
    int32 handleMessage(FMessage& message) override
    {
        heard.push_back(message.getName());
        pluginAnswered = plugin->getEffect() != nullptr;
        plugin->dispatch(kZolOpEditorClose);
        plugin->setEditorWindow(nullptr);
        plugin->setEditorHandle(nullptr);
        return 1;
    }
    // Not owned; it must still be alive when the message arrives, which holds because the list
    // sends it before the plug-in goes.
    ZolPlug* plugin;
    std::vector<std::string> heard;
    bool pluginAnswered = false;
};

TEST_F(ZolPlugListLoad, TheEditorWindowClosesTheEditorBeforeThePlugInGoes)
{
    ZolPlug* plug = load();
    ASSERT_NE(nullptr, plug);
    const int32_t instanceNumber = instance(plug);
    EditorWindowStandIn* window = new EditorWindowStandIn(plug);
    plug->setEditorWindow(window);
    hook()->clearLog();
    EXPECT_TRUE(list->removePlugin(plug));
    EXPECT_EQ(std::vector<std::string>({"closeEditor"}), window->heard);
    EXPECT_TRUE(window->pluginAnswered);
    EXPECT_EQ(dispatchedOpcodes(log(), instanceNumber), std::vector<int32_t>({kZolOpEditorClose, kZolOpClose}));
    // Released last, since the fields it recorded are read after the removal.
    window->release();
}

TEST_F(ZolPlugListLoad, IdleRequestsReachLaterPlugins)
{
    // The first plug-in asks for idle calls while it opens, before it is in the list.
    ZolPlug* first = load("host14.at=0");
    ASSERT_NE(first, nullptr);
    // The request came while the wrapper was not yet findable, so it was kept on the list instead.
    // The flag does not reach back to the first plug-in but marks those loaded later, even one
    // that never asks itself.
    EXPECT_TRUE(list->needsIdle());
    EXPECT_FALSE(first->needsIdle());
    ZolPlug* second = load("host14.at=never");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->needsIdle());

    // The idle pass sends "Idle" to its receivers.
    hook()->clearLog();
    FMessage idle("Idle"), other("Idler");
    // The message counts as handled by both wrappers, but only the second passes it on to its
    // plug-in. "Idler" shows that the whole name is compared, not just its beginning.
    EXPECT_EQ(first->handleMessage(idle), 1);
    EXPECT_EQ(second->handleMessage(idle), 1);
    EXPECT_EQ(second->handleMessage(other), 0);
    EXPECT_TRUE(dispatchedOpcodes(log(), instance(first)).empty());
    EXPECT_EQ(dispatchedOpcodes(log(), instance(second)), std::vector<int32_t>({kZolOpIdle}));
    EXPECT_EQ(state(second).idleCalls, 1);
    second->idle();
    EXPECT_EQ(state(second).idleCalls, 2);

    // Asked from inside the entry, the request reaches the plug-in being loaded.
    delete list;
    // The old list already carries the idle flag and would mark any new plug-in, which would prove
    // nothing about the request made inside the entry.
    list = new ZolPlugList(nullptr, true);
    ZolPlug* early = load("host14.at=entry");
    ASSERT_NE(early, nullptr);
    EXPECT_TRUE(early->needsIdle());
}

TEST_F(ZolPlugListLoad, WantsMidiFollowsTheLoadedPlugin)
{
    // Host opcode 6 with value 0 before the plug-in answers a later request (suspend/resume).
    ZolPlug* plug = load("host6.at=12;host6.value=0");
    ASSERT_NE(plug, nullptr);
    // Starts true from the answer given while opening. Resume sends opcode 12, during which the
    // plug-in calls the host with value 0 and the flag falls.
    EXPECT_TRUE(plug->wantsMidi());
    plug->resume();
    EXPECT_FALSE(plug->wantsMidi());
    configure("host6.value=1");
    // Suspend sends opcode 12 too, so changing only the value is enough to turn the flag on again.
    // The last step then needs it true to show a change made from another thread.
    plug->suspend();
    EXPECT_TRUE(plug->wantsMidi());
    // From another thread as well.
    configure("hostCalls.thread=1;host6.value=0");
    plug->resume();
    EXPECT_FALSE(plug->wantsMidi());
}

class ZolPlugListHost : public ZolPlugFixture
{
};

TEST_F(ZolPlugListHost, Answers)
{
    ZolPlug* plug = load();
    ASSERT_NE(plug, nullptr);
    struct Case
    {
        int32_t opcode;
        int32_t answer;
    } plain[] = {{-1, 0},  {0, 0},   {1, 2400}, {2, 0},  {13, 0}, {24, 1}, {34, 1000},
                 {38, 1}, {47, 0},  {49, 0},    {100, 0}};
    // Every opcode is asked both without and with an effect, so the answers in the table are shown
    // not to depend on a plug-in. The rows -1 and 100 cover numbers that get 0.
    for (const Case& c : plain) {
        SCOPED_TRACE(c.opcode);
        EXPECT_EQ(hostCall(c.opcode), c.answer);
        EXPECT_EQ(hostCall(c.opcode, nullptr, 0, plug->getEffect()), c.answer);
    }
    // The answer is the address of the time record narrowed to 32 bits, so the expected value is
    // narrowed the same way.
    EXPECT_EQ(hostCall(kZolHostGetTimeInfo), int32_t(reinterpret_cast<uintptr_t>(zolTimeRecord())));

    char text[64];
    // The fill shows how much is written: "Ravelmont" is 9 characters and its terminator the tenth
    // byte, so text[10] must still be 'x'.
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(hostCall(kZolHostVendorName, text), 1);
    EXPECT_EQ(std::memcmp(text, "Ravelmont", 10), 0);
    EXPECT_EQ(text[10], 'x');
    EXPECT_EQ(hostCall(kZolHostProductName, text), 1);
    EXPECT_EQ(std::memcmp(text, "Zol SL Slave", 13), 0);
    EXPECT_EQ(hostCall(kZolHostVendorName), 0);
    EXPECT_EQ(hostCall(kZolHostProductName), 0);

    struct CanDo
    {
        const char* text;
        int32_t answer;
    } canDo[] = {{"sendZolEvents", 1},        {"sendZolMidiEvent", 1},        {"receiveZolEvents", 1},
                 {"receiveZolMidiEvent", 1},  {"", 1},                        {"receiveZolMidiEvents", 0},
                 {"ReceiveZolMidiEvent", 0},  {"RavelmontRewireSlaveMode", 0}, {"receiveZolMidi", 0}};
    // Names must match exactly: one letter too many, a different first letter case and a shortened
    // name all get 0.
    for (const CanDo& c : canDo) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hostCall(kZolHostCanDo, const_cast<char*>(c.text)), c.answer);
    }
    EXPECT_EQ(hostCall(kZolHostCanDo), 0);
    ZolPlugList::setRewireSlaveMode(true);
    EXPECT_EQ(hostCall(kZolHostCanDo, const_cast<char*>("RavelmontRewireSlaveMode")), 1);
    // The mode is static and outlives this test's list, so it is switched off again for the tests
    // that follow.
    ZolPlugList::setRewireSlaveMode(false);

    // Per-plug-in flags, set only for the calling plug-in.
    EXPECT_EQ(hostCall(kZolHostWantsMidi, nullptr, 0, plug->getEffect()), 0);
    EXPECT_FALSE(plug->wantsMidi());
    EXPECT_EQ(hostCall(kZolHostWantsMidi, nullptr, 5, plug->getEffect()), 0);
    EXPECT_TRUE(plug->wantsMidi());
    EXPECT_EQ(hostCall(kZolHostWantsMidi, nullptr, 0, nullptr), 0);
    EXPECT_TRUE(plug->wantsMidi());
    EXPECT_FALSE(list->needsIdle());
    // Without an effect the idle request lands on the list and not on the plug-in already loaded;
    // with its effect it marks that plug-in.
    EXPECT_EQ(hostCall(kZolHostNeedsIdle, nullptr, 0, nullptr), 0);
    EXPECT_TRUE(list->needsIdle());
    EXPECT_FALSE(plug->needsIdle());
    EXPECT_EQ(hostCall(kZolHostNeedsIdle, nullptr, 0, plug->getEffect()), 0);
    EXPECT_TRUE(plug->needsIdle());
}

TEST_F(ZolPlugListHost, ChunkFilePath)
{
    // The 16 extra bytes lie behind the size the callback may fill and reveal a write past it.
    static char block[kZolChunkFilePathSize + 16];
    std::memset(block, 'x', sizeof(block));
    EXPECT_EQ(hostCall(kZolHostChunkFilePath, block), 0);
    EXPECT_EQ(block[0], 'x');

    list->setChunkFile("C:\\Sounds\\Pad.fxp");
    EXPECT_EQ(hostCall(kZolHostChunkFilePath), 0);
    EXPECT_EQ(hostCall(kZolHostChunkFilePath, block), 1);
    EXPECT_STREQ(block, "C:\\Sounds\\Pad.fxp");
    // The path has 17 characters, so index 17 is its terminator. The rest of the buffer up to its
    // full size is cleared as well, and the byte after it stays untouched.
    for (int32_t i = 17; i < kZolChunkFilePathSize; i++)
        ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(block[kZolChunkFilePathSize], 'x');

    // A path of 260 characters or more is answered as the empty text.
    std::string longPath = "C:\\" + std::string(257, 'a');
    list->setChunkFile(longPath.c_str());
    std::memset(block, 'x', sizeof(block));
    EXPECT_EQ(hostCall(kZolHostChunkFilePath, block), 1);
    EXPECT_EQ(block[0], 0);
    // Leaves 259 characters, which with the terminator make 260: the longest path that is still
    // answered in full.
    longPath.pop_back();
    list->setChunkFile(longPath.c_str());
    EXPECT_EQ(hostCall(kZolHostChunkFilePath, block), 1);
    EXPECT_EQ(std::string(block), longPath);
    list->setChunkFile(nullptr);
}

TEST_F(ZolPlugListHost, PluginSeesTheAnswers)
{
    // The plug-in asks the host while it is being loaded, so the mode has to be on only around
    // that load. The later one asks with the mode off and must log 0.
    ZolPlugList::setRewireSlaveMode(true);
    ZolPlug* slave = load();
    ZolPlugList::setRewireSlaveMode(false);
    ZolPlug* plain = load();
    ASSERT_TRUE(slave && plain);
    struct Expect
    {
        ZolPlug* plug;
        int32_t rewireAnswer;
    } expects[] = {{slave, 1}, {plain, 0}};
    for (const Expect& x : expects) {
        std::vector<ZolInstrumentLogEntry> calls = entriesOf(log(), kZolLogHostCall, -1, instance(x.plug));
        // One bit for each expected question: 1 + 2 + 4 + 8 + 16 = 31. Without it a question the
        // plug-in never asked would go unnoticed, since the loop checks only the entries it finds.
        int32_t seen = 0;
        for (const ZolInstrumentLogEntry& c : calls) {
            if (c.opcode == kZolHostVersion) {
                EXPECT_EQ(c.result, 2400);
                seen |= 1;
            } else if (c.opcode == kZolHostVendorName) {
                EXPECT_EQ(c.result, 1);
                EXPECT_STREQ(c.text, "Ravelmont");
                seen |= 2;
            } else if (c.opcode == kZolHostProductName) {
                EXPECT_STREQ(c.text, "Zol SL Slave");
                seen |= 4;
            } else if (c.opcode == kZolHostCanDo && std::strcmp(c.text, "sendZolMidiEvent") == 0) {
                EXPECT_EQ(c.result, 1);
                seen |= 8;
            } else if (c.opcode == kZolHostCanDo && std::strcmp(c.text, "RavelmontRewireSlaveMode") == 0) {
                EXPECT_EQ(c.result, x.rewireAnswer);
                seen |= 16;
            }
        }
        EXPECT_EQ(seen, 31);
    }
}

TEST(ZolPlugListLifetime, CallbackWithoutAList)
{
    // Built without a module name and without the search beside the program, since only the list's
    // lifetime matters here. The version call answers 2400 while it lives and 0 after it is
    // deleted.
    ZolPlugList* list = new ZolPlugList(nullptr, false);
    EXPECT_EQ(ZolPlugList::getInstance(), list);
    EXPECT_EQ(hostCall(kZolHostVersion), 2400);
    delete list;
    // A late call from a plug-in's own thread must not reach the list that is gone.
    EXPECT_EQ(ZolPlugList::getInstance(), nullptr);
    EXPECT_EQ(hostCall(kZolHostVersion), 0);
    EXPECT_EQ(hostCall(kZolHostGetTimeInfo), 0);
}

} // namespace
} // namespace zolplug_test
