#include "core/FMessage.h"
#include "core/FMessenger.h"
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
    bool hasParameters;
};

std::vector<ShellCall>& shellCalls()
{
    static std::vector<ShellCall> calls;
    return calls;
}

intptr_t gShellAnswer = 42;
std::vector<std::string> gStarted;

intptr_t recordExecute(const char* verb, const char* file, const char* parameters, const char*, int32)
{
    shellCalls().push_back({verb ? verb : "", file ? file : "", parameters ? parameters : "", parameters != nullptr});
    return gShellAnswer;
}

bool recordStart(const char* program, char* commandLine, void*)
{
    gStarted.push_back(std::string(program) + "|" + commandLine);
    return true;
}

class ShellTest : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        previous = FNShell::install({&recordExecute, &recordStart});
        shellCalls().clear();
        gStarted.clear();
        gShellAnswer = 42;
    }
    void TearDown() override
    {
        FNShell::install(previous);
        ScratchFolder::TearDown();
    }
    FNShellCalls previous;
};

TEST_F(ShellTest, OpenThroughTheShellWithSeparateArguments)
{
    FNFileSystem* fs = FNFileSystem::instance();
    CmRef<FNPath> document = path("with blanks.txt");
    EXPECT_TRUE(fs->shellOpen(nullptr, document));
    EXPECT_TRUE(fs->shellOpen("C:\\Programs\\viewer.exe", document));
    gShellAnswer = 2; // file not found
    EXPECT_FALSE(fs->shellOpen("", document));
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
    EXPECT_EQ(shellCalls()[0].parameters, "/select,\"" + at("shown.txt") + "\"");
    EXPECT_EQ(shellCalls()[1].parameters, "\"" + at("Shown Folder") + "\"");
}

TEST_F(ShellTest, LaunchQuotesTheProgram)
{
    FNProcessPath program(*path("Tool Folder\\tool.exe"));
    EXPECT_TRUE(program.launch("-x \"a b\""));
    EXPECT_TRUE(program.launch(nullptr));
    ASSERT_EQ(gStarted.size(), 2u);
    std::string exe = at("Tool Folder\\tool.exe");
    EXPECT_EQ(gStarted[0], exe + "|\"" + exe + "\" -x \"a b\"");
    EXPECT_EQ(gStarted[1], exe + "|\"" + exe + "\"");
    EXPECT_FALSE(program.isRunning()); // no process of its own
    EXPECT_TRUE(program.activateOrLaunch("again"));
    EXPECT_EQ(gStarted.size(), 3u);
}

// Receives the volume messages.
class VolumeListener : public CmObject
{
public:
    int32 handleMessage(FMessage& message) override
    {
        CmObject* root = message.getObject("kRootPath");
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
    return SendMessageA(static_cast<HWND>(FNFileSystem::getDeviceWindow()), WM_DEVICECHANGE, event,
                        reinterpret_cast<LPARAM>(&volume));
}

TEST(VolumeMessages, MediaChangesReachEveryListener)
{
    FNFileSystem* fs = FNFileSystem::instance();
    VolumeListener first, second;
    EXPECT_EQ(FNFileSystem::getDeviceWindow(), nullptr);
    fs->addVolumeListener(&first);
    HWND window = static_cast<HWND>(FNFileSystem::getDeviceWindow());
    ASSERT_NE(window, nullptr);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    EXPECT_STREQ(className, "RavelmontDevWnd");
    EXPECT_FALSE(IsWindowVisible(window));
    fs->addVolumeListener(&second);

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
        FMessenger::instance()->dispatchPosted();
        std::vector<std::string> expected;
        if (c.expected)
            expected.push_back(c.expected);
        EXPECT_EQ(first.seen, expected) << c.event << " " << c.flags;
        EXPECT_EQ(second.seen, expected) << c.event << " " << c.flags;
    }
    EXPECT_FALSE(fs->postVolumeMessage("VolOther", nullptr));

    fs->removeVolumeListener(&first);
    EXPECT_TRUE(IsWindow(window));
    fs->removeVolumeListener(&second);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FNFileSystem::getDeviceWindow(), nullptr);
}

} // namespace
