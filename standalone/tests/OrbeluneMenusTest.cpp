// The File and Help menus of the running program: their items by what the plug-in offers, the keys, the
// web items by their stored addresses, the About item, the one Preferences command and its dialog.
#include "app/commands/GCommand.h"
#include "app/links/GHTMLBrowser.h"
#include "core/CmCString.h"
#include "core/containers/CmLinkedList.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/menus/UMenuItem.h"
#include "core/FMessage.h"
#include "engine/audio/OrbeluneSettings.h"
#include "persistence/settings/FDefaultPool.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSelectorRunner.h"
#include "platform/files/FNPath.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMmeMidiSystem.h"
#include "studio/tests/support/ScriptedMidiSystem.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace standalone_test;

// Pages the browser was asked to open, kept from the system's browser.
class LinkRecorder : public GURLHandler
{
public:
    bool open(const char* url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

// The items of a menu as "title|tag|enabled|key", separators as "-".
std::vector<std::string> itemsOf(UMenu* menu)
{
    std::vector<std::string> out;
    for (int32 i = 0; menu && i < menu->getItemCount(); ++i) {
        UMenuItem* item = menu->getItemAt(i);
        if (item->isSeparator()) {
            out.push_back("-");
            continue;
        }
        UKeyCode key;
        std::string keyText;
        if (item->getKey(key))
            keyText = std::to_string(int(key.character)) + "," + std::to_string(int(key.keyCode)) + "," +
                      std::to_string(int(key.modifiers));
        out.push_back(std::string(item->getTitle().text()) + "|" + std::to_string(item->getTag()) + "|" +
                      (item->isEnabled() ? "on" : "off") + "|" + keyText);
    }
    return out;
}

UMenuBar* menuBar() { return UController::getInstance()->getMenuBar(); }

// The person in the file dialogs: what each was asked (kind and title), answered with the next path of
// the list ("" cancels).
struct FileDialogs {
    std::vector<std::string> asked;
    std::vector<std::string> answers;
};
FileDialogs fileDialogs;

int32 answerFileDialog(const FFileSelectorRequest& request, CmLinkedList& chosen)
{
    fileDialogs.asked.push_back(std::to_string(request.kind) + " " + (request.title ? request.title : ""));
    std::string answer;
    if (!fileDialogs.answers.empty()) {
        answer = fileDialogs.answers.front();
        fileDialogs.answers.erase(fileDialogs.answers.begin());
    }
    if (answer.empty())
        return 0;
    chosen.append(new FNPath(answer.c_str(), FPath::kFile));
    return 1;
}

// The dispatcher calls of the opcode the instrument was asked since its log was cleared, and the
// MIDI events it was handed.
int32 dispatchCount(const ZolInstrumentHook* hook, int32 opcode)
{
    std::vector<ZolInstrumentLogEntry> entries(size_t(hook->logCount()) + 1);
    const int32 count = hook->readLog(0, entries.data(), int32(entries.size()));
    int32 found = 0;
    for (int32 i = 0; i < count; ++i)
        if (entries[i].kind == kZolLogDispatch && entries[i].opcode == opcode)
            ++found;
    return found;
}

int32 fileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return int32(data.nFileSizeLow);
}

// The vendor requests the instrument was asked, as their four characters.
std::vector<std::string> vendorRequests(const ZolInstrumentHook* hook)
{
    std::vector<std::string> out;
    std::vector<ZolInstrumentLogEntry> entries(size_t(hook->logCount()) + 1);
    const int32 count = hook->readLog(0, entries.data(), int32(entries.size()));
    for (int32 i = 0; i < count; ++i)
        if (entries[i].kind == kZolLogDispatch && entries[i].opcode == kZolOpVendorSpecific) {
            const uint32 v = uint32(entries[i].value);
            out.push_back(std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)});
        }
    return out;
}

class OrbeluneMenusTest : public ProgramFixture
{
protected:
    static void select(int32 tag)
    {
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        OrbeluneApplication::getCurrent()->handleMessage(message);
    }
    static void storeAddress(const char* key, const char* address)
    {
        OrbeluneSettings::getStore()->setString(OrbeluneApplication::kSettingsGroup, key, address);
    }
    // A run of the program that stores the three web addresses.
    bool runStoringAddresses(const char* home, const char* forum, const char* updates)
    {
        LoopScript script;
        script.add("store the addresses", [=] {
            storeAddress(OrbeluneApplication::kHomePageKey, home);
            storeAddress(OrbeluneApplication::kForumKey, forum);
            storeAddress(OrbeluneApplication::kUpdatesKey, updates);
        });
        return runProgram(script);
    }

    StandinDriver driver;
};

TEST_F(OrbeluneMenusTest, TheItemsFollowWhatThePlugInOffers)
{
    struct Row {
        const char* instrument;
        bool addressesStored; // otherwise a first start, without settings
        std::vector<std::string> file;
        std::vector<std::string> help;
    };
    const std::vector<std::string> fileItems = {
        "Preferences...|1001|on|0,40,4", "-", "Save Program...|1002|on|83,163,4", "Load Program...|1003|on|79,159,4",
        "Save Bank...|1004|on|"};
    const std::vector<std::string> fileEnd = {"Load Bank...|1006|on|", "-", "Reset MIDI|1008|on|82,162,4", "-",
                                              "Quit|7|on|81,161,4"};
    std::vector<std::string> plainFile = fileItems, bankFile = fileItems;
    plainFile.insert(plainFile.end(), fileEnd.begin(), fileEnd.end());
    bankFile.push_back("Save as Default Bank|1005|on|");
    bankFile.insert(bankFile.end(), fileEnd.begin(), fileEnd.end());
    // Enabled whatever addresses are stored, none at all on a first start.
    const std::vector<std::string> links = {"Ravelmont Home Page|1010|on|", "Users Forum|1011|on|",
                                            "Product Updates|1012|on|"};
    std::vector<std::string> fullHelp = {"Help...|1013|on|", "-"};
    fullHelp.insert(fullHelp.end(), links.begin(), links.end());
    fullHelp.push_back("-");
    fullHelp.push_back("About standalone_tests|16|on|");
    const Row rows[] = {
        {"vendor=0", false, plainFile, links},
        {"vendor=0", true, plainFile, links},
        {"vendor=1", true, bankFile, fullHelp},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.instrument) + (row.addressesStored ? ", addresses stored" : ", first start"));
        setInstrumentConfig(row.instrument);
        if (row.addressesStored) {
            // The address of the home page only; the others empty or not a web page.
            ASSERT_TRUE(runStoringAddresses("https://example.org/", "", "file:///C:/windows/system32/calc.exe"));
        } else {
            forgetSettings();
        }
        LoopScript check;
        check.add("menus", [&row] {
            ASSERT_NE(nullptr, menuBar());
            UMenu* file = OrbeluneApplication::getCurrent()->getFileMenu();
            UMenu* help = menuBar()->getHelpMenu();
            ASSERT_NE(nullptr, help);
            EXPECT_EQ(row.file, itemsOf(file));
            EXPECT_EQ(row.help, itemsOf(help));
            EXPECT_STREQ("Help", help->getName().text());
            if (!row.addressesStored) {
                for (const char* key : {OrbeluneApplication::kHomePageKey, OrbeluneApplication::kForumKey,
                                        OrbeluneApplication::kUpdatesKey}) {
                    EXPECT_EQ(nullptr, OrbeluneSettings::getStore()->readText(OrbeluneApplication::kSettingsGroup, key, 256))
                        << key;
                }
            }
            // The menus never ask whether an item can be chosen: every item stays as it is.
            EXPECT_TRUE(file->getFlags() & 0x40);
            EXPECT_TRUE(help->getFlags() & 0x40);
            file->canSelect();
            help->canSelect();
            EXPECT_EQ(row.file, itemsOf(file));
            EXPECT_EQ(row.help, itemsOf(help));
            EXPECT_STREQ("preferences item", file->findItemByTag(1001)->getName().text());
            EXPECT_STREQ("quit item", file->findItemByTag(7)->getName().text());
            // The editor window carries the menu bar.
            UWindow* editor = static_cast<UWindow*>(OrbeluneApplication::getCurrent()->getPlugin()->getEditorWindow());
            EXPECT_EQ(menuBar(), editor->getMenuBar());
        });
        ASSERT_TRUE(runProgram(check));
    }
}

TEST_F(OrbeluneMenusTest, TheCommandsReachThePlugInTheBrowserAndTheSetup)
{
    setInstrumentConfig("vendor=1;vendor.SAbo=1");
    ASSERT_TRUE(runStoringAddresses("https://example.org/home", "http://example.org/forum",
                                    "file:///C:/windows/system32/calc.exe"));
    LoopScript commands;
    LinkRecorder links;
    commands.add("choose", [this, &links] {
        // The program's browser, kept from the system's.
        GHTMLBrowser* browser = GHTMLBrowser::getInstance();
        ASSERT_NE(nullptr, browser);
        EXPECT_EQ(GHTMLBrowser::kHtmlFileBrowser, browser->getMode());
        browser->setURLHandler(&links);
        instrument()->clearLog();
        for (int32 tag : {1013, 1005, 16, 1010, 1011, 1012})
            select(tag);
        EXPECT_EQ(std::vector<std::string>({"SHel", "SADB", "SAbo"}), vendorRequests(instrument()));
        // Only web addresses open; the third is refused.
        EXPECT_EQ(std::vector<std::string>({"https://example.org/home", "http://example.org/forum"}), links.opened);
        browser->setURLHandler(nullptr);

        // Preferences: one dialog, brought to the front by a second command; the key command's name is
        // the one the application answers.
        OrbeluneApplication* application = OrbeluneApplication::getCurrent();
        select(1001);
        OrbeluneSetupDialog* dialog = application->getSetupDialog();
        ASSERT_NE(nullptr, dialog);
        GCommand command("File", "Preferences");
        command.execute(0);
        EXPECT_EQ(dialog, application->getSetupDialog());
        dialog->close();
    });
    commands.add("a new dialog after the old one closed", [] {
        OrbeluneApplication* application = OrbeluneApplication::getCurrent();
        EXPECT_EQ(nullptr, application->getSetupDialog());
        GCommand command("File", "Preferences");
        command.execute(0);
        EXPECT_NE(nullptr, application->getSetupDialog());
    }, [] { return OrbeluneApplication::getCurrent()->getSetupDialog() == nullptr; });
    ASSERT_TRUE(runProgram(commands)) << commands.stuckAt;
    EXPECT_EQ(2u, commands.done.size());
}

TEST_F(OrbeluneMenusTest, TheFileItemsSaveAndLoadProgramsAndBanksAndResetMidi)
{
    ScriptedMidiSystem keyboard{{{"Keys"}}};
    PMmeMidiSystem::set(&keyboard);
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    const std::string tag = std::to_string(GetCurrentProcessId());
    const std::string program = std::string(folder) + "orbelune-menus-" + tag + ".fxp";
    const std::string bank = std::string(folder) + "orbelune-menus-" + tag + ".fxb";
    fileDialogs = FileDialogs();
    LoopScript script;
    script.add("the file items", [&] {
        // The person answers the dialogs in place of the system's, which the program installed.
        const FFileSelectorRunner systemDialogs = setFileSelectorRunner(&answerFileDialog);
        EXPECT_NE(nullptr, systemDialogs);
        // Cancelled dialogs write nothing.
        fileDialogs.answers = {"", ""};
        select(OrbeluneApplication::kSaveProgramTag);
        select(OrbeluneApplication::kSaveBankTag);
        EXPECT_EQ(-1, fileSize(program));
        EXPECT_EQ(-1, fileSize(bank));
        fileDialogs.answers = {program, bank};
        select(OrbeluneApplication::kSaveProgramTag);
        select(OrbeluneApplication::kSaveBankTag);
        EXPECT_GT(fileSize(program), 0);
        EXPECT_GT(fileSize(bank), fileSize(program));
        instrument()->clearLog();
        fileDialogs.answers = {program, bank};
        select(OrbeluneApplication::kLoadProgramTag);
        select(OrbeluneApplication::kLoadBankTag);
        EXPECT_EQ(2, dispatchCount(instrument(), kZolOpSetChunk)) << "the program and the bank reached the plug-in";
        const std::string save = std::to_string(kFileSelectSave), open = std::to_string(kFileSelectOpen);
        EXPECT_EQ(std::vector<std::string>({save + " Save standalone_tests Program", save + " Save standalone_tests Bank",
                                            save + " Save standalone_tests Program", save + " Save standalone_tests Bank",
                                            open + " Open Effect Program", open + " Open Effect Bank"}),
                  fileDialogs.asked);

        // Failures are told: a file that is no program, a bank saved into a folder that cannot be made (a
        // file stands in its place).
        const std::string empty = std::string(folder) + "orbelune-menus-" + tag + "-empty.fxp";
        CloseHandle(CreateFileA(empty.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const std::string blocker = std::string(folder) + "orbelune-menus-" + tag + "-blocker";
        CloseHandle(CreateFileA(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        static std::vector<std::string> told;
        told.clear();
        const UAlert::ShowHook previousAlert = UAlert::setShowHook([](const char* text) { told.push_back(text); });
        fileDialogs.answers = {empty, blocker + "\\B.fxb"};
        select(OrbeluneApplication::kLoadProgramTag);
        select(OrbeluneApplication::kSaveBankTag);
        UAlert::setShowHook(previousAlert);
        DeleteFileA(empty.c_str());
        DeleteFileA(blocker.c_str());
        ASSERT_EQ(2u, told.size());
        EXPECT_NE(std::string::npos, told[0].find("is not a program file")) << told[0];
        EXPECT_NE(std::string::npos, told[1].find("could not be written")) << told[1];
        setFileSelectorRunner(systemDialogs);

        // Reset MIDI: the connected keyboard's port sends every channel's reset to the instrument.
        PDevice* mme = PStudio::findDevice("Windows MIDI");
        ASSERT_NE(nullptr, mme);
        PMidiInput* input = OrbeluneMidi::getInstance()->getInput();
        ASSERT_TRUE(input->connect(mme->getOutput(0)));
        instrument()->clearLog();
        select(OrbeluneApplication::kResetMidiTag);
        EXPECT_EQ(1, driver.step(1));
        std::vector<ZolInstrumentLogEntry> entries(size_t(instrument()->logCount()) + 1);
        const int32 count = instrument()->readLog(0, entries.data(), int32(entries.size()));
        int32 events = 0;
        for (int32 i = 0; i < count; ++i)
            if (entries[i].kind == kZolLogEvents)
                events += entries[i].value;
        EXPECT_EQ(112, events) << "seven messages on each of the sixteen channels";
    });
    const bool ended = runProgram(script);
    PMmeMidiSystem::set(nullptr);
    DeleteFileA(program.c_str());
    DeleteFileA(bank.c_str());
    ASSERT_TRUE(ended) << script.stuckAt;
    EXPECT_EQ(1u, script.done.size());
}

// Load Bank on a bank file whose second program chunk does not begin with the program tag: refused as a
// whole and told, and every program of the plug-in stays as it was (none is taken from the file).
TEST_F(OrbeluneMenusTest, ABankWhoseSecondProgramIsDamagedIsRefusedWholeAndTold)
{
    setInstrumentConfig("flags=16;programs=8;parameters=5");
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    const std::string bank = std::string(folder) + "orbelune-damaged-" + std::to_string(GetCurrentProcessId()) + ".fxb";
    fileDialogs = FileDialogs();
    LoopScript script;
    script.add("the damaged bank", [&] {
        ZolPlug* plug = OrbeluneApplication::getCurrent()->getPlugin();
        ASSERT_NE(nullptr, plug);
        const int32 programs = plug->getEffect()->programCount, parameters = plug->getParameterCount();
        ASSERT_EQ(8, programs);
        // Program p holds the values base + p / 10 + i / 100 and its name.
        auto fill = [&](float base, const char* name) {
            for (int32 p = 0; p < programs; ++p) {
                ASSERT_TRUE(plug->setProgram(p));
                for (int32 i = 0; i < parameters; ++i)
                    ASSERT_TRUE(plug->setParameter(i, base + float(p) / 10.0f + float(i) / 100.0f));
                plug->setProgramName(p, (std::string(name) + " " + std::to_string(p)).c_str());
            }
            ASSERT_TRUE(plug->setProgram(3));
        };
        auto programsOf = [&] {
            std::vector<std::string> all;
            const int32 selected = plug->getProgram();
            for (int32 p = 0; p < programs; ++p) {
                EXPECT_TRUE(plug->setProgram(p));
                CmCString name;
                plug->getProgramName(name);
                std::string text = name.text();
                for (int32 i = 0; i < parameters; ++i) {
                    float value = -1.0f;
                    EXPECT_TRUE(plug->getParameter(i, value));
                    text += " " + std::to_string(value);
                }
                all.push_back(text);
            }
            EXPECT_TRUE(plug->setProgram(selected));
            return all;
        };
        const FFileSelectorRunner systemDialogs = setFileSelectorRunner(&answerFileDialog);
        fill(0.1f, "Saved");
        fileDialogs.answers = {bank};
        select(OrbeluneApplication::kSaveBankTag);
        ASSERT_EQ(156 + 8 * (56 + 4 * 5), fileSize(bank));
        // The second program chunk's tag.
        HANDLE file = CreateFileA(bank.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        SetFilePointer(file, 156 + 56 + 4 * 5, nullptr, FILE_BEGIN);
        DWORD written = 0;
        WriteFile(file, "XcnK", 4, &written, nullptr);
        CloseHandle(file);

        fill(0.5f, "Own");
        const std::vector<std::string> own = programsOf();
        static std::vector<std::string> told;
        told.clear();
        const UAlert::ShowHook previousAlert = UAlert::setShowHook([](const char* text) { told.push_back(text); });
        instrument()->clearLog();
        fileDialogs.answers = {bank};
        select(OrbeluneApplication::kLoadBankTag);
        UAlert::setShowHook(previousAlert);
        setFileSelectorRunner(systemDialogs);
        EXPECT_EQ(std::vector<std::string>({"\"" + bank + "\" is not a bank file that standalone_tests can load."}),
                  told);
        EXPECT_EQ(0, dispatchCount(instrument(), kZolOpBeginLoadBank)) << "the plug-in was asked nothing";
        EXPECT_EQ(0, dispatchCount(instrument(), kZolOpSetProgram));
        EXPECT_EQ(3, plug->getProgram());
        EXPECT_EQ(own, programsOf());
    });
    const bool ended = runProgram(script);
    DeleteFileA(bank.c_str());
    ASSERT_TRUE(ended) << script.stuckAt;
    EXPECT_EQ(1u, script.done.size());
}

TEST_F(OrbeluneMenusTest, WithoutThePlugInsAboutBoxTheProgramShowsItsOwn)
{
    setInstrumentConfig("vendor=1;vendor.SAbo=0");
    int32 modalRuns = 0;
    UController::ModalResponder previous = UController::setModalResponder([&modalRuns](UWindow* window, int32) {
        if (window && window->isTypeOf("UAboutDialog"))
            ++modalRuns;
        return false;
    });
    LoopScript script;
    script.add("About", [] {
        FMessage message("MenuSelect");
        message.setInt("Tag", UApplication::kAboutTag);
        OrbeluneApplication::getCurrent()->handleMessage(message);
        EXPECT_EQ(nullptr, OrbeluneApplication::getCurrent()->getSplashWindow());
    });
    EXPECT_TRUE(runProgram(script));
    UController::setModalResponder(previous);
    EXPECT_EQ(1, modalRuns);
}

} // namespace
