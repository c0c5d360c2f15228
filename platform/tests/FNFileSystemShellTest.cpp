/*
 * Checks how documents, Explorer windows and programs are started, and how Windows device messages
 * become volume messages. ShellTest swaps the process-wide shell calls for two recorders, so its
 * tests read the exact texts passed on and nothing is really started. ProgramStarts leaves the
 * calls alone and starts real programs to look at the handles and ids they give back.
 * VolumeMessages sends WM_DEVICECHANGE to the hidden device window and then dispatches the posted
 * messages by hand. The recorded calls are shared by the whole process, so each ShellTest clears
 * them first and puts the previous calls back at its end.
 */
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/tests/CmTestWaitUntil.h"
#include "platform/files/FNProcessPath.h"
#include "platform/files/FNShell.h"
#include "platform/tests/FileTestSupport.h"

#include <cstring>
#include <dbt.h>

#include <string>
#include <vector>

namespace {

struct ShellCall
{
    std::string verb, file, parameters;
    // Null parameters are stored as an empty text, so this flag alone tells null from "".
    bool hasParameters;
};

std::vector<ShellCall>& shellCalls()
{
    static std::vector<ShellCall> calls;
    return calls;
}

// ShellExecute reports success with a value above 32, so 42 counts as success and 2 as a failure.
intptr_t gShellAnswer = 42;
std::vector<std::string> gStarted;

intptr_t recordExecute(const char* verb, const char* file, const char* parameters, const char*, int32)
{
    // A std::string must not be built from a null pointer, hence the test on each text.
    shellCalls().push_back({verb ? verb : "", file ? file : "", parameters ? parameters : "", parameters != nullptr});
    return gShellAnswer;
}

bool recordStart(const char* program, char* commandLine, void*)
{
    // The '|' cannot occur in a Windows file name, so it clearly parts the program from its
    // command line.
    gStarted.push_back(std::string(program) + "|" + commandLine);
    // Success is reported while the third argument stays unfilled, so a launch under test gets no
    // process handle or id from here.
    return true;
}

class ShellTest : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        // install hands back the calls it replaces; they must be kept for TearDown.
        previous = FNShell::install({&recordExecute, &recordStart});
        shellCalls().clear();
        gStarted.clear();
        // One test sets this to a failure value, so it is reset for the next one.
        gShellAnswer = 42;
    }
    void TearDown() override
    {
        // Without this, later tests in the same process, such as ProgramStarts, would reach the
        // recorders instead of starting programs.
        FNShell::install(previous);
        ScratchFolder::TearDown();
    }
    FNShellCalls previous;
};

TEST_F(ShellTest, OpenThroughTheShellWithSeparateArguments)
{
    FNFileSystem* fs = FNFileSystem::instance();
    CmRef<FNPath> document = path("with blanks.txt");
    // With no program the document itself is the file to open, and the parameters stay null.
    EXPECT_TRUE(fs->shellOpen(nullptr, document));
    // With a program the roles change: the program is the file and the document its parameter,
    // quoted because of the blank in its name.
    EXPECT_TRUE(fs->shellOpen("C:\\Programs\\viewer.exe", document));
    gShellAnswer = 2; // file not found
    EXPECT_FALSE(fs->shellOpen("", document));
    // Asserted, since the lines below index into the list; the failed third open was passed on
    // too.
    ASSERT_EQ(shellCalls().size(), 3u);
    EXPECT_EQ(shellCalls()[0].verb, "open");
    EXPECT_EQ(shellCalls()[0].file, at("with blanks.txt"));
    EXPECT_FALSE(shellCalls()[0].hasParameters);
    EXPECT_EQ(shellCalls()[1].file, "C:\\Programs\\viewer.exe");
    EXPECT_EQ(shellCalls()[1].parameters, "\"" + at("with blanks.txt") + "\"");
}

TEST_F(ShellTest, ExplorerSelectsFilesAndOpensFolders)
{
    FNFileSystem* fs = FNFileSystem::instance();
    writeFile("shown.txt", "x");
    CreateDirectoryA(at("Shown Folder").c_str(), nullptr);
    fs->showInExplorer(path("shown.txt"));
    fs->showInExplorer(path("Shown Folder", FPath::kFolder));
    fs->showInExplorer(path("missing.txt")); // nothing for an item that does not exist
    ASSERT_EQ(shellCalls().size(), 2u);
    EXPECT_EQ(shellCalls()[0].file, "explorer.exe");
    // After "/select," Explorer shows the item marked in its parent folder; a folder's bare path
    // opens the folder itself.
    EXPECT_EQ(shellCalls()[0].parameters, "/select,\"" + at("shown.txt") + "\"");
    EXPECT_EQ(shellCalls()[1].parameters, "\"" + at("Shown Folder") + "\"");
}

TEST_F(ShellTest, LaunchQuotesTheProgram)
{
    // The blank in the folder name is the point: without quotes the command line would break after
    // "Tool". The file need not exist, as the recorder starts nothing.
    FNProcessPath program(*path("Tool Folder\\tool.exe"));
    EXPECT_TRUE(program.launch("-x \"a b\""));
    EXPECT_TRUE(program.launch(nullptr));
    ASSERT_EQ(gStarted.size(), 2u);
    std::string exe = at("Tool Folder\\tool.exe");
    EXPECT_EQ(gStarted[0], exe + "|\"" + exe + "\" -x \"a b\"");
    // Null arguments leave just the quoted program, with no blank behind it.
    EXPECT_EQ(gStarted[1], exe + "|\"" + exe + "\"");
    EXPECT_FALSE(program.isRunning()); // no process of its own
    // Nothing is running that could be activated, so this becomes a third launch.
    EXPECT_TRUE(program.activateOrLaunch("again"));
    EXPECT_EQ(gStarted.size(), 3u);
}

// A program started through the system's own calls: a Unix program (Wine starts it natively, with no
// Windows process) and a Windows program.
struct StartCase
{
    const char* what;
    bool unixProgram;
    // Both argument texts make the interpreter end at once; the Windows case waits for that end.
    const char* arguments;
};

const StartCase kStartCases[] = {
    {"a Unix program, started by Wine without a Windows process", true, "-c true"},
    {"a Windows program", false, "/c exit 0"},
};

// The program's Windows name: Wine's name of /bin/sh, or the system's command interpreter.
std::string startedProgram(const StartCase& c)
{
    if (!c.unixProgram) {
        char folder[MAX_PATH] = "";
        GetSystemDirectoryA(folder, MAX_PATH);
        return std::string(folder) + "\\cmd.exe";
    }
    // Only Wine's kernel32 exports this function, so it is looked up at run time. On Windows the
    // lookup gives null, the name stays empty and the test stops with its message about Wine.
    typedef WCHAR*(CDECL * ToDosName)(const char*);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ToDosName toDos = kernel ? ToDosName(GetProcAddress(kernel, "wine_get_dos_file_name")) : nullptr;
    WCHAR* wide = toDos ? toDos("/bin/sh") : nullptr;
    if (!wide)
        return "";
    char name[MAX_PATH] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, name, MAX_PATH, nullptr, nullptr);
    // Wine allocates the name on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, wide);
    return name;
}

// Not derived from ShellTest, so no recorder is installed here and the programs really start.
class ProgramStarts : public ::testing::TestWithParam<StartCase>
{
};

// A start that gives no process handle gives nothing else either: a thread handle or id left there is
// another object's number, and closing it closes one of the process's own handles (its desktop, say).
TEST_P(ProgramStarts, GiveHandlesAndIdsOnlyOfAWindowsProcess)
{
    const StartCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const std::string program = startedProgram(c);
    ASSERT_FALSE(program.empty()) << "runs under Wine, which names /bin/sh";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(program.c_str())) << program;
    std::string line = "\"" + program + "\" " + c.arguments;
    // The start call takes a writable command line, as CreateProcess does, so the text is copied
    // into a buffer with its own closing zero.
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back(0);
    PROCESS_INFORMATION started;
    // The pattern makes a field that the call leaves unset show up as non-zero; a zero fill would
    // hide it in the Unix case.
    std::memset(&started, 0xA5, sizeof started);
    ASSERT_TRUE(FNShell::calls().startProcess(program.c_str(), commandLine.data(), &started));
    if (c.unixProgram) {
        EXPECT_EQ(nullptr, started.hProcess);
        EXPECT_EQ(nullptr, started.hThread);
        EXPECT_EQ(0u, started.dwProcessId);
        EXPECT_EQ(0u, started.dwThreadId);
    } else {
        // Asserted, because the wait and both closes below need real handles.
        ASSERT_NE(nullptr, started.hProcess);
        ASSERT_NE(nullptr, started.hThread);
        EXPECT_NE(0u, started.dwProcessId);
        EXPECT_TRUE(testwait::signalled(started.hProcess, "the started program to end"));
        EXPECT_TRUE(CloseHandle(started.hThread));
        EXPECT_TRUE(CloseHandle(started.hProcess));
    }

    // The program file's process keeps an id only of a Windows process; the thread's desktop stays.
    HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
    {
        // The inner block destroys the path object before the desktop is checked, so handles
        // closed by its destructor are covered as well.
        FNProcessPath path(FNPath(program.c_str(), FPath::kFile));
        ASSERT_TRUE(path.launch(c.arguments));
        EXPECT_EQ(c.unixProgram, path.getProcessId() == 0);
    }
    char name[64] = "";
    // Asking for the name fails if the desktop handle was closed by mistake.
    EXPECT_TRUE(GetUserObjectInformationA(desktop, UOI_NAME, name, sizeof name, nullptr))
        << "the thread's desktop handle is open (error " << GetLastError() << ")";
}

INSTANTIATE_TEST_SUITE_P(System, ProgramStarts, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // descriptive text with its blanks cannot serve.
                             return std::string(info.param.unixProgram ? "UnixProgram" : "WindowsProgram");
                         });

// Receives the volume messages.
class VolumeListener : public CmObject
{
public:
    int32 handleMessage(FMessage& message) override
    {
        CmObject* root = message.getObject("kRootPath");
        // Kept as the message name and the root path, for example "VolMount E:".
        seen.push_back(std::string(message.getName()) + " " +
                       (root ? static_cast<FPath*>(root)->getFullPathText().getText() : "<none>"));
        return 1;
    }
    std::vector<std::string> seen;
};

LRESULT sendDeviceChange(WPARAM event, DWORD deviceType, DWORD unitMask, WORD flags)
{
    DEV_BROADCAST_VOLUME volume;
    std::memset(&volume, 0, sizeof volume);
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = deviceType;
    volume.dbcv_unitmask = unitMask;
    volume.dbcv_flags = flags;
    // SendMessage returns only after the window has handled the message, so the structure on the
    // stack lives long enough.
    return SendMessageA(static_cast<HWND>(FNFileSystem::getDeviceWindow()), WM_DEVICECHANGE, event,
                        reinterpret_cast<LPARAM>(&volume));
}

TEST(VolumeMessages, MediaChangesReachEveryListener)
{
    FNFileSystem* fs = FNFileSystem::instance();
    VolumeListener first, second;
    // The window exists only while a listener is registered: none before the first, gone after the
    // last.
    EXPECT_EQ(FNFileSystem::getDeviceWindow(), nullptr);
    fs->addVolumeListener(&first);
    HWND window = static_cast<HWND>(FNFileSystem::getDeviceWindow());
    ASSERT_NE(window, nullptr);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    EXPECT_STREQ(className, "RavelmontDevWnd");
    EXPECT_FALSE(IsWindowVisible(window));
    fs->addVolumeListener(&second);

    // Bit 0 of the mask is drive A:, so 1 << 4 is E: and 1 << 6 is G:. With both bits set only E:
    // is reported. Network volumes, volumes without the media flag, ports and mere removal queries
    // give no message.
    struct Case
    {
        WPARAM event;
        DWORD type;
        DWORD mask;
        WORD flags;
        const char* expected; // null: nothing posted
    } cases[] = {{DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 1u << 4, DBTF_MEDIA, "VolMount E:"},
                 {DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_VOLUME, (1u << 4) | (1u << 6), DBTF_MEDIA, "VolUnmount E:"},
                 {DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 1u << 5, DBTF_NET, nullptr},
                 {DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, 1u << 5, 0, nullptr},
                 {DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, 1u << 5, DBTF_MEDIA, nullptr},
                 {DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_VOLUME, 1u << 5, DBTF_MEDIA, nullptr}};
    for (const Case& c : cases) {
        first.seen.clear();
        second.seen.clear();
        sendDeviceChange(c.event, c.type, c.mask, c.flags);
        // The window only posts the volume messages; the listeners see them once they are
        // dispatched here.
        FMessenger::instance()->dispatchPosted();
        std::vector<std::string> expected;
        if (c.expected)
            expected.push_back(c.expected);
        EXPECT_EQ(first.seen, expected) << c.event << " " << c.flags;
        EXPECT_EQ(second.seen, expected) << c.event << " " << c.flags;
    }
    EXPECT_FALSE(fs->postVolumeMessage("VolOther", nullptr));

    // Removing one of two listeners must keep the window, since the other still depends on it.
    fs->removeVolumeListener(&first);
    EXPECT_TRUE(IsWindow(window));
    fs->removeVolumeListener(&second);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FNFileSystem::getDeviceWindow(), nullptr);
}

} // namespace
