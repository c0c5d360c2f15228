// The File and Help menus of the running program: their items by what the plug-in offers, the keys, the
// web items by their stored addresses, the About item, the one Preferences command and its dialog.
#include "app/commands/GCommand.h"
#include "app/links/GHTMLBrowser.h"
#include "core/CmCString.h"
#include "core/tests/CmTestFiles.h"
#include "core/containers/CmLinkedList.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/menus/UMenuItem.h"
#include "core/FMessage.h"
#include "engine/audio/OrbeluneSettings.h"
#include "persistence/archive/FFileReplacement.h"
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

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace standalone_test;

// Pages the browser was asked to open, kept from the system's browser.
class LinkRecorder : public GURLHandler
{
public:
    // Keeps the addresses in the order they were asked for and reports success, so the caller
    // takes the page as opened.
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
    // A null menu gives an empty list, so a missing menu shows up as a difference in the
    // comparison and not as a crash.
    std::vector<std::string> out;
    for (int32 i = 0; menu && i < menu->getItemCount(); ++i) {
        UMenuItem* item = menu->getItemAt(i);
        if (item->isSeparator()) {
            out.push_back("-");
            continue;
        }
        // An item without a key ends in a bare "|". With one, the last field holds character, key
        // code and modifiers: "Quit|7|on|81,161,4" is an enabled item of tag 7 with character 81,
        // key code 161 and modifiers 4.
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
    // Grows by one entry for each dialog, cancelled ones included; the answers are used up from
    // the front, so they must be listed in the order in which the commands are chosen.
    std::vector<std::string> asked;
    std::vector<std::string> answers;
};
// Global because the dialog function is a plain function without a context of its own. It outlives
// a test, so a test that uses it sets it back to empty first.
FileDialogs fileDialogs;

// Returns how many paths were chosen, 0 or 1. A list that has run out counts as cancelling, so a
// dialog that the test did not expect writes and reads nothing, yet still shows in what was asked.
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
    // One entry more than the log holds, so that the buffer has storage even for an empty log.
    // Only the entries that readLog() reports as filled are looked at.
    std::vector<ZolInstrumentLogEntry> entries(size_t(hook->logCount()) + 1);
    const int32 count = hook->readLog(0, entries.data(), int32(entries.size()));
    int32 found = 0;
    for (int32 i = 0; i < count; ++i)
        if (entries[i].kind == kZolLogDispatch && entries[i].opcode == opcode)
            ++found;
    return found;
}

// Gives -1 for a path whose attributes cannot be read, which keeps a missing file apart from an
// empty one (0). Only the low half of the size is used, enough for the small files written here.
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
            // The request is packed with its first character in the highest byte: 0x5348656C gives
            // "SHel". The unsigned copy keeps the shifts free of the sign.
            const uint32 v = uint32(entries[i].value);
            out.push_back(std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)});
        }
    return out;
}

// The tests set up the instrument first and then run the program with a script; the steps work on
// the application while it is running. What a step finds is read from the instrument's log, the
// recorded dialogs and the alerts.
class OrbeluneMenusTest : public ProgramFixture
{
protected:
    // Hands the application the menu's message directly. The item itself is not asked, so a
    // command runs here whether or not its item is enabled.
    static void select(int32 tag)
    {
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        OrbeluneApplication::getCurrent()->handleMessage(message);
    }
    static void storeAddress(const char* key, const char* address)
    {
        // Called from within a step, while the program runs and its settings store is there.
        OrbeluneSettings::getStore()->setString(OrbeluneApplication::kSettingsGroup, key, address);
    }
    // A run of the program that stores the three web addresses.
    bool runStoringAddresses(const char* home, const char* forum, const char* updates)
    {
        LoopScript script;
        // The addresses are captured as pointers, not copied as text, so they must last until the
        // run is over; the callers pass literals.
        script.add("store the addresses", [=] {
            storeAddress(OrbeluneApplication::kHomePageKey, home);
            storeAddress(OrbeluneApplication::kForumKey, forum);
            storeAddress(OrbeluneApplication::kUpdatesKey, updates);
        });
        return runProgram(script);
    }
    // A path in the temporary folder, named for this process: "orbelune-<stem>-<process><extension>".
    static std::string tempPath(const std::string& stem, const std::string& extension)
    {
        // GetTempPathA() ends its path with a backslash, so the name follows at once. For process
        // 1234, tempPath("saved", ".fxb") ends in "orbelune-saved-1234.fxb". An extension of "\\"
        // makes the path of a folder, ready to have file names added.
        char folder[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, folder);
        return std::string(folder) + "orbelune-" + stem + "-" + std::to_string(GetCurrentProcessId()) + extension;
    }
    // Runs the program with a script of one step, and removes the files afterwards whatever the run came to.
    void runStepRemoving(LoopScript& script, const std::vector<std::string>& files)
    {
        // The files go before the result is asserted, because a failed ASSERT leaves this function
        // at once. A file that the step never came to write makes DeleteFileA() fail, which does
        // no harm. The ASSERT ends only this helper: the calling test goes on behind it.
        const bool ended = runProgram(script);
        for (const std::string& file : files)
            DeleteFileA(file.c_str());
        ASSERT_TRUE(ended) << script.stuckAt;
        EXPECT_EQ(1u, script.done.size());
    }

    StandinDriver driver;
};

// Each row is a start of the program of its own, with the complete item lists that the two menus
// must show, so an item too many or in the wrong place fails as well as a missing one.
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
    // The two File menus differ in one item: "Save as Default Bank" stands between "Save Bank..."
    // and "Load Bank..." when the instrument answers vendor requests. Hence the common head and
    // tail.
    std::vector<std::string> plainFile = fileItems, bankFile = fileItems;
    plainFile.insert(plainFile.end(), fileEnd.begin(), fileEnd.end());
    bankFile.push_back("Save as Default Bank|1005|on|");
    bankFile.insert(bankFile.end(), fileEnd.begin(), fileEnd.end());
    // Enabled whatever addresses are stored, none at all on a first start.
    const std::vector<std::string> links = {"Ravelmont Home Page|1010|on|", "Users Forum|1011|on|",
                                            "Product Updates|1012|on|"};
    // With vendor requests the links stand between "Help..." and the About item, set off by
    // separators; without them the links are the whole menu.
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
        // Set before either run of the row, since the menus are built from what the instrument
        // offers at that start.
        setInstrumentConfig(row.instrument);
        if (row.addressesStored) {
            // The address of the home page only; the others empty or not a web page.
            ASSERT_TRUE(runStoringAddresses("https://example.org/", "", "file:///C:/windows/system32/calc.exe"));
        } else {
            // Settings left by an earlier run or test would make this something other than a first
            // start.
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
            // The links are enabled although nothing is stored. A null text for each key shows
            // that the start did not write addresses of its own either.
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
            // Asked directly here, so that an item switched on or off by the question would show
            // when the lists are compared a second time.
            file->canSelect();
            help->canSelect();
            EXPECT_EQ(row.file, itemsOf(file));
            EXPECT_EQ(row.help, itemsOf(help));
            // The name of an item is apart from its title: the item titled "Preferences..." is
            // found by its tag and is named "preferences item".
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
    // The instrument is set to answer the About request itself, so the About item must end at the
    // instrument; the last test of this file has the opposite setting.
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
        // Put in before any link item is chosen, and taken out again in the same step, because the
        // recorder is a local of the test and must not stay known to the browser.
        browser->setURLHandler(&links);
        // Requests made while the program started are dropped, so the log holds those of the
        // chosen items alone.
        instrument()->clearLog();
        // The first three tags give the vendor requests "SHel", "SADB" and "SAbo" in this order;
        // the last three go to the browser. Of the three stored addresses the one beginning with
        // "file:" must not arrive there, which leaves two.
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
        // The same command by its category and name instead of its tag. Both ways must come to the
        // same dialog, so the pointer is compared with the one from the menu.
        GCommand command("File", "Preferences");
        command.execute(0);
        EXPECT_EQ(dialog, application->getSetupDialog());
        dialog->close();
    });
    // The step comes with a condition, that the application holds no setup dialog any more. The
    // test therefore does not count on the dialog being gone by the time close() returns.
    commands.add("a new dialog after the old one closed", [] {
        OrbeluneApplication* application = OrbeluneApplication::getCurrent();
        EXPECT_EQ(nullptr, application->getSetupDialog());
        GCommand command("File", "Preferences");
        command.execute(0);
        // This dialog is left open, so the program also has to end with one still up.
        EXPECT_NE(nullptr, application->getSetupDialog());
    }, [] { return OrbeluneApplication::getCurrent()->getSetupDialog() == nullptr; });
    ASSERT_TRUE(runProgram(commands)) << commands.stuckAt;
    EXPECT_EQ(2u, commands.done.size());
}

TEST_F(OrbeluneMenusTest, TheFileItemsSaveAndLoadProgramsAndBanksAndResetMidi)
{
    // Installed before the run so that the program finds the keyboard's port when it starts, and
    // taken out after it, before this local object goes away.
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
        // A runner that is not null shows that the program had put in the system's dialogs by now.
        // That is why the exchange is made inside the step: one made before the run would have
        // been overwritten by the start.
        EXPECT_NE(nullptr, systemDialogs);
        // Cancelled dialogs write nothing.
        fileDialogs.answers = {"", ""};
        select(OrbeluneApplication::kSaveProgramTag);
        select(OrbeluneApplication::kSaveBankTag);
        // -1 means that there is no file at all, so an empty file left by a cancelled save would
        // fail too.
        EXPECT_EQ(-1, fileSize(program));
        EXPECT_EQ(-1, fileSize(bank));
        // The first answer goes to the program's dialog and the second to the bank's, in the order
        // of the two commands below.
        fileDialogs.answers = {program, bank};
        select(OrbeluneApplication::kSaveProgramTag);
        select(OrbeluneApplication::kSaveBankTag);
        EXPECT_GT(fileSize(program), 0);
        // This test sets no instrument configuration, so the sizes are compared with each other
        // and not worked out from a number of programs and parameters.
        EXPECT_GT(fileSize(bank), fileSize(program));
        // Cleared after the saves, so that the two chunks counted below can only come from the
        // loads.
        instrument()->clearLog();
        fileDialogs.answers = {program, bank};
        select(OrbeluneApplication::kLoadProgramTag);
        select(OrbeluneApplication::kLoadBankTag);
        EXPECT_EQ(2, dispatchCount(instrument(), kZolOpSetChunk)) << "the program and the bank reached the plug-in";
        // Six dialogs in all: two cancelled saves, two saves that were carried out, two loads. The
        // cancelled ones appear with the same titles as the others.
        const std::string save = std::to_string(kFileSelectSave), open = std::to_string(kFileSelectOpen);
        EXPECT_EQ(std::vector<std::string>({save + " Save standalone_tests Program", save + " Save standalone_tests Bank",
                                            save + " Save standalone_tests Program", save + " Save standalone_tests Bank",
                                            open + " Open Effect Program", open + " Open Effect Bank"}),
                  fileDialogs.asked);

        // Failures are told: a file that is no program, a bank saved into a folder that cannot be made (a
        // file stands in its place).
        const std::string empty = std::string(folder) + "orbelune-menus-" + tag + "-empty.fxp";
        // A file of no bytes, which cannot hold a program's header. The handle is closed at once,
        // since it shares the file with nobody while it is open.
        CloseHandle(CreateFileA(empty.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        // With a plain file of this name in place, a folder of the same name cannot be made, so a
        // bank "inside" it has nowhere to go.
        const std::string blocker = std::string(folder) + "orbelune-menus-" + tag + "-blocker";
        CloseHandle(CreateFileA(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        // The hook below captures nothing, so what it writes to must be static. The list therefore
        // outlives the step and is emptied before use.
        static std::vector<std::string> told;
        told.clear();
        const UAlert::ShowHook previousAlert = UAlert::setShowHook([](const char* text) { told.push_back(text); });
        fileDialogs.answers = {empty, blocker + "\\B.fxb"};
        select(OrbeluneApplication::kLoadProgramTag);
        select(OrbeluneApplication::kSaveBankTag);
        // Put back before the checks, as a failed ASSERT leaves the step at that point.
        UAlert::setShowHook(previousAlert);
        DeleteFileA(empty.c_str());
        DeleteFileA(blocker.c_str());
        // An ASSERT, because the two lines after it index the list: the load's message comes first
        // and the save's second.
        ASSERT_EQ(2u, told.size());
        EXPECT_NE(std::string::npos, told[0].find("is not a program file")) << told[0];
        EXPECT_NE(std::string::npos, told[1].find("could not be written")) << told[1];
        setFileSelectorRunner(systemDialogs);

        // Reset MIDI: the connected keyboard's port sends every channel's reset to the instrument.
        PDevice* mme = PStudio::findDevice("Windows MIDI");
        ASSERT_NE(nullptr, mme);
        PMidiInput* input = OrbeluneMidi::getInstance()->getInput();
        ASSERT_TRUE(input->connect(mme->getOutput(0)));
        // Connecting may already have had its effect on the instrument; from here on the log holds
        // what the reset causes.
        instrument()->clearLog();
        select(OrbeluneApplication::kResetMidiTag);
        // The log is read only after the driver has been stepped by hand, so that the instrument
        // has had its turn to be handed the events.
        EXPECT_EQ(1, driver.step(1));
        std::vector<ZolInstrumentLogEntry> entries(size_t(instrument()->logCount()) + 1);
        const int32 count = instrument()->readLog(0, entries.data(), int32(entries.size()));
        // One log entry can stand for several events and carries their number as its value, so the
        // values are added up and not the entries: 7 messages on 16 channels make 112.
        int32 events = 0;
        for (int32 i = 0; i < count; ++i)
            if (entries[i].kind == kZolLogEvents)
                events += entries[i].value;
        EXPECT_EQ(112, events) << "seven messages on each of the sixteen channels";
    });
    const bool ended = runProgram(script);
    // Done before the result is asserted, like the removal of the files, so that a failed run
    // leaves neither the pointer to the local keyboard nor the files behind.
    PMmeMidiSystem::set(nullptr);
    DeleteFileA(program.c_str());
    DeleteFileA(bank.c_str());
    ASSERT_TRUE(ended) << script.stuckAt;
    EXPECT_EQ(1u, script.done.size());
}

// The bytes of a file, and whole new bytes for it.
std::string bytesOf(const std::string& path) { return testfiles::readAllOr(path, "<missing>"); }

// CREATE_ALWAYS cuts an existing file down to nothing first, so no tail of longer earlier bytes
// remains. It fails on a read-only file. The ASSERT leaves only this function, and the caller goes
// on.
void writeBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Big-endian words, as the program and bank files hold them.
void putWord(std::string& bytes, uint32 word)
{
    // The highest byte goes first: the word 1 is appended as 00 00 00 01.
    for (int32 shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(char(uint8(word >> shift)));
}

void setWordAt(std::string& bytes, size_t offset, uint32 word)
{
    // Four bytes are exchanged for four, so the length and all later offsets stay as they are.
    // This needs at least four bytes from the offset on.
    std::string four;
    putWord(four, word);
    bytes.replace(offset, 4, four);
}

uint32 wordAt(const std::string& bytes, size_t offset)
{
    uint32 word = 0;
    // Each byte is made unsigned before it is joined in. As a signed char, 0x80 would widen to
    // 0xFFFFFF80 and spoil the higher bytes. The four bytes must lie within the text.
    for (size_t i = 0; i < 4; ++i)
        word = (word << 8) | uint8(bytes[offset + i]);
    return word;
}

// A program of parameter values ("FxCk") of the plug-in, named and holding the values.
std::string valuesProgram(const ZolEffect& plugin, const std::string& name, const std::vector<float>& values)
{
    std::string bytes = "CcnK";
    // The size leaves out the tag and the size word itself. The fixed part is 56 bytes, seven
    // words and a name of 28, so 48 are counted; three values give a size of 60 in a chunk of 68
    // bytes.
    putWord(bytes, uint32(48 + 4 * values.size()));
    bytes += "FxCk";
    putWord(bytes, 1);
    putWord(bytes, uint32(plugin.pluginId));
    putWord(bytes, uint32(plugin.version));
    putWord(bytes, uint32(values.size()));
    // The name overwrites the start of a field of zeros, which stays 28 bytes long as long as the
    // name is no longer than that. A longer name would push the values out of their place.
    std::string field(28, '\0');
    field.replace(0, name.size(), name);
    bytes += field;
    for (float value : values) {
        uint32 word = 0;
        // The value's bits are taken as they are, not converted to a whole number: 0.25f becomes
        // the word 0x3E800000.
        std::memcpy(&word, &value, 4);
        putWord(bytes, word);
    }
    return bytes;
}

// Every program of the plug-in as its name and values, the selected program selected again.
std::vector<std::string> programsOf(ZolPlug* plug)
{
    std::vector<std::string> all;
    // Names and values are read by selecting one program after another, so the selection moves
    // while this runs and is put back at the end. Counts of what the instrument was asked must be
    // taken before calling it.
    const int32 selected = plug->getProgram();
    for (int32 p = 0; p < plug->getEffect()->programCount; ++p) {
        EXPECT_TRUE(plug->setProgram(p));
        CmCString name;
        plug->getProgramName(name);
        std::string text = name.text();
        for (int32 i = 0; i < plug->getParameterCount(); ++i) {
            // Stands in the text as -1.000000 if the value cannot be read. The checks are EXPECTs
            // because an ASSERT cannot be used in a function that returns a value.
            float value = -1.0f;
            EXPECT_TRUE(plug->getParameter(i, value));
            text += " " + std::to_string(value);
        }
        all.push_back(text);
    }
    EXPECT_TRUE(plug->setProgram(selected));
    return all;
}

float filledValue(float base, int32 program, int32 parameter)
{
    // For base 0.5, program 3 and parameter 4 this is 0.5 + 0.3 + 0.04 = 0.84. With fewer than ten
    // parameters no two places of one fill share a value, so a value that landed in the wrong
    // program or parameter is noticed.
    return base + float(program) / 10.0f + float(parameter) / 100.0f;
}

// Gives program p the name "<name> p" and parameter i the value filledValue(base, p, i), and selects
// program 3.
void fillPrograms(ZolPlug* plug, float base, const char* name)
{
    // The program is selected first, since setParameter() names no program, while setProgramName()
    // is told which one. A failed ASSERT leaves this function but not the step that called it.
    for (int32 p = 0; p < plug->getEffect()->programCount; ++p) {
        ASSERT_TRUE(plug->setProgram(p));
        for (int32 i = 0; i < plug->getParameterCount(); ++i)
            ASSERT_TRUE(plug->setParameter(i, filledValue(base, p, i)));
        plug->setProgramName(p, (std::string(name) + " " + std::to_string(p)).c_str());
    }
    // Neither the first nor the last of the eight programs that the tests configure, so a load
    // that moves the selection or writes to program 0 instead shows. It needs an instrument of at
    // least four programs.
    ASSERT_TRUE(plug->setProgram(3));
}

// Load Bank on a bank file whose second program chunk does not begin with the program tag: refused as a
// whole and told, and every program of the plug-in stays as it was (none is taken from the file).
TEST_F(OrbeluneMenusTest, ABankWhoseSecondProgramIsDamagedIsRefusedWholeAndTold)
{
    // With this configuration the bank is saved as one chunk of parameter values per program.
    // Those chunks have a fixed size, which is what lets the test work out where the second
    // begins.
    setInstrumentConfig("flags=16;programs=8;parameters=5");
    const std::string bank = tempPath("damaged", ".fxb");
    fileDialogs = FileDialogs();
    LoopScript script;
    script.add("the damaged bank", [&] {
        ZolPlug* plug = OrbeluneApplication::getCurrent()->getPlugin();
        ASSERT_NE(nullptr, plug);
        ASSERT_EQ(8, plug->getEffect()->programCount);
        const FFileSelectorRunner systemDialogs = setFileSelectorRunner(&answerFileDialog);
        fillPrograms(plug, 0.1f, "Saved");
        fileDialogs.answers = {bank};
        select(OrbeluneApplication::kSaveBankTag);
        // A header of 156 bytes and 8 programs of 56 + 4 * 5 = 76 bytes each: 764. The offset used
        // for the damage below rests on this layout, hence the ASSERT.
        ASSERT_EQ(156 + 8 * (56 + 4 * 5), fileSize(bank));
        // The second program chunk's tag.
        HANDLE file = CreateFileA(bank.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        // 156 + 76 = 232, just behind the first program. That one stays intact, so a loader that
        // applied programs while still reading would already have changed program 0 when it met
        // the damage.
        SetFilePointer(file, 156 + 56 + 4 * 5, nullptr, FILE_BEGIN);
        DWORD written = 0;
        WriteFile(file, "XcnK", 4, &written, nullptr);
        CloseHandle(file);

        // Filled anew after the save, so that the plug-in differs from the file in the name and in
        // all values of each program, and a program taken from the file could not pass unseen.
        fillPrograms(plug, 0.5f, "Own");
        const std::vector<std::string> own = programsOf(plug);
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
        // Both counts come before programsOf(), which selects programs itself and would add to the
        // log.
        EXPECT_EQ(0, dispatchCount(instrument(), kZolOpBeginLoadBank)) << "the plug-in was asked nothing";
        EXPECT_EQ(0, dispatchCount(instrument(), kZolOpSetProgram));
        EXPECT_EQ(3, plug->getProgram());
        EXPECT_EQ(own, programsOf(plug));
    });
    runStepRemoving(script, {bank});
}

// Load Program and Load Bank of the File menu, over files that the host's own checks refuse (told, and
// nothing applied) and files that it takes (nothing told, applied), with an instrument of program chunks.
TEST_F(OrbeluneMenusTest, TheFileMenuTellsEveryFileTheHostRefusesAndTakesWhatItAccepts)
{
    setInstrumentConfig("flags=48;programs=8;parameters=5");
    // The "saved" pair is written by the program through the menu; the "load" pair is written
    // afresh by the test for each case, from bytes derived from the first.
    const std::string savedBank = tempPath("saved", ".fxb"), savedProgram = tempPath("saved", ".fxp");
    const std::string bankFile = tempPath("load", ".fxb"), programFile = tempPath("load", ".fxp");
    fileDialogs = FileDialogs();
    LoopScript script;
    script.add("the loads", [&] {
        ZolPlug* plug = OrbeluneApplication::getCurrent()->getPlugin();
        ASSERT_NE(nullptr, plug);
        const ZolEffect& effect = *plug->getEffect();
        const uint32 ownId = uint32(effect.pluginId);
        const FFileSelectorRunner systemDialogs = setFileSelectorRunner(&answerFileDialog);
        // The instrument's own bank and program (program 3, the selected one), saved through the menu.
        fillPrograms(plug, 0.1f, "Saved");
        // What the plug-in must hold again once its own bank is loaded. Taken before the programs
        // are filled with other values.
        const std::vector<std::string> saved = programsOf(plug);
        fileDialogs.answers = {savedBank, savedProgram};
        select(OrbeluneApplication::kSaveBankTag);
        select(OrbeluneApplication::kSaveProgramTag);
        const std::string bank = bytesOf(savedBank), program = bytesOf(savedProgram);
        // At offset 8 stands the kind of the file. The edits below use offsets of the chunk form,
        // so the test stops if the host saved another one.
        ASSERT_EQ(std::string("FBCh"), bank.substr(8, 4));
        ASSERT_EQ(std::string("FPCh"), program.substr(8, 4));
        fillPrograms(plug, 0.5f, "Own");
        const std::vector<std::string> own = programsOf(plug);

        std::string otherBank = bank, manyPrograms = bank, shortChunk = bank, otherProgram = program;
        // The plug-in's id stands at offset 16, behind tag, size, kind and format version. The
        // exclusive or flips one bit in each of its bytes, so the result differs from the own id
        // whatever that is.
        setWordAt(otherBank, 16, ownId ^ 0x01010101u);
        // Offset 24 holds the number of programs: 16 here, against the 8 of the instrument.
        setWordAt(manyPrograms, 24, 16);
        // Behind the bank's header of 156 bytes comes the length of the data. Lowered by 4 while
        // the data itself stays, it no longer agrees with the bytes in the file.
        setWordAt(shortChunk, 156, wordAt(bank, 156) - 4);
        setWordAt(otherProgram, 16, ownId ^ 0x01010101u);
        // A bank of parameter values of four programs of three values each.
        std::string fewer = "CcnK";
        // A place for the size, which is filled in once the programs have been appended.
        putWord(fewer, 0);
        fewer += "FxBk";
        putWord(fewer, 1);
        putWord(fewer, ownId);
        putWord(fewer, uint32(effect.version));
        putWord(fewer, 4);
        fewer += std::string(128, '\0');
        // A bank of fewer programs and values changes only what it names. Program 2 becomes "File
        // 2 0.900000 0.800000 0.200000 0.730000 0.740000": three values from the file, the last
        // two its own, 0.5 + 0.2 + 0.03 and 0.5 + 0.2 + 0.04. Programs 4 to 7 keep everything.
        std::vector<std::string> fewerTaken = own;
        for (int32 p = 0; p < 4; ++p) {
            const std::vector<float> values = {0.9f, 0.8f, float(p) / 10.0f};
            fewer += valuesProgram(effect, "File " + std::to_string(p), values);
            std::string text = "File " + std::to_string(p);
            for (int32 i = 0; i < 5; ++i)
                text += " " + std::to_string(i < 3 ? values[size_t(i)] : filledValue(0.5f, p, i));
            fewerTaken[size_t(p)] = text;
        }
        // Again without tag and size word: 156 + 4 * (56 + 4 * 3) = 428 bytes, so the word is 420.
        setWordAt(fewer, 4, uint32(fewer.size() - 8));
        const std::vector<float> three = {0.25f, 0.75f, 0.125f};
        // A single program goes to the selected one, program 3. Its last two values are not in the
        // file and stay at 0.83 and 0.84.
        std::vector<std::string> threeTaken = own;
        threeTaken[3] = "Three " + std::to_string(three[0]) + " " + std::to_string(three[1]) + " " +
                        std::to_string(three[2]) + " " + std::to_string(filledValue(0.5f, 3, 3)) + " " +
                        std::to_string(filledValue(0.5f, 3, 4));
        // The saved program file was written with program 3 selected and is loaded with program 3
        // selected, so only this entry changes.
        std::vector<std::string> programTaken = own;
        programTaken[3] = saved[3];

        const std::string notABank = "\"" + bankFile + "\" is not a bank file that standalone_tests can load.";
        const std::string notAProgram =
            "\"" + programFile + "\" is not a program file that standalone_tests can load.";
        // One file to load: its bytes, which of the two commands loads it, the message expected,
        // and the names and values of all programs afterwards.
        struct Case
        {
            const char* what;
            std::string bytes;
            bool bank;
            std::string told; // empty: nothing
            std::vector<std::string> programs;
        } cases[] = {
            {"a chunk bank of another plug-in", otherBank, true, notABank, own},
            {"a chunk bank that names sixteen programs", manyPrograms, true, notABank, own},
            {"a chunk bank whose data is 4 bytes less than its size holds", shortChunk, true, notABank, own},
            {"a chunk program of another plug-in", otherProgram, false, notAProgram, own},
            {"the instrument's own chunk bank", bank, true, "", saved},
            {"the instrument's own chunk program", program, false, "", programTaken},
            {"a bank of fewer programs than the instrument has", fewer, true, "", fewerTaken},
            {"a program of fewer values than the instrument has parameters",
             valuesProgram(effect, "Three", three), false, "", threeTaken},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Done again for each case, since a case that is accepted changes programs. It also
            // selects program 3, where the program files are to go.
            fillPrograms(plug, 0.5f, "Own");
            const std::string& file = c.bank ? bankFile : programFile;
            writeBytes(file, c.bytes);
            alerts.messages.clear();
            instrument()->clearLog();
            fileDialogs.answers = {file};
            select(c.bank ? OrbeluneApplication::kLoadBankTag : OrbeluneApplication::kLoadProgramTag);
            // The list is compared as a whole: a refused file is told exactly once, and an
            // accepted one not at all.
            EXPECT_EQ(c.told.empty() ? std::vector<std::string>() : std::vector<std::string>({c.told}),
                      alerts.messages);
            // A refusal must come from the host's own checks, before the instrument is handed the
            // chunk. Read before programsOf() adds to the log.
            if (!c.told.empty()) {
                EXPECT_EQ(0, dispatchCount(instrument(), kZolOpSetChunk)) << "nothing reached the plug-in";
            }
            EXPECT_EQ(c.programs, programsOf(plug));
        }
        setFileSelectorRunner(systemDialogs);
    });
    runStepRemoving(script, {savedBank, savedProgram, bankFile, programFile});
}

// Save Bank of the File menu over a bank beside which stands something of a name alike, or of the name of
// the save's own new file: the save goes ahead, nothing is told, the bank holds the new bytes, and what
// stood beside it stays as it was; only what a save ended by force left there goes.
TEST_F(OrbeluneMenusTest, SaveBankRemovesNoFileBesideTheBankThatItDidNotMake)
{
    setInstrumentConfig("flags=16;programs=8;parameters=5");
    // The path ends in a backslash, so file names are simply added to it. The process number keeps
    // it apart from the folder of another test program running at the same time.
    const std::string folder = tempPath("beside", "\\");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string target = folder + "bank.fxb";
    const std::string reference = folder + "reference.fxb";
    // The name is asked of the code that makes the file, so that these rows meet the save's own
    // new file whatever it is called.
    const std::string newFile = folder + FFileReplacement::newFileName("bank.fxb").text();
    const std::string persons = "the person's own bank";
    enum Kind { kFile, kReadOnly, kFolder };
    // What stands beside the bank before the save, and whether the save is to clear it away. The
    // table lies outside the step because the clearing up after the run goes through it as well.
    struct Row
    {
        const char* what;
        std::string at;
        Kind kind;
        bool goes;
    } rows[] = {
        {"a person's file of the name with a tilde", folder + "~bank.fxb", kFile, false},
        {"a read-only file of the name with a tilde", folder + "~bank.fxb", kReadOnly, false},
        {"a folder of the name with a tilde", folder + "~bank.fxb", kFolder, false},
        {"a read-only file of the new file's name", newFile, kReadOnly, false},
        {"a folder of the new file's name", newFile, kFolder, false},
        {"what a save ended by force left", newFile, kFile, true},
    };
    fileDialogs = FileDialogs();
    LoopScript script;
    script.add("the saves", [&] {
        ZolPlug* plug = OrbeluneApplication::getCurrent()->getPlugin();
        ASSERT_NE(nullptr, plug);
        const FFileSelectorRunner systemDialogs = setFileSelectorRunner(&answerFileDialog);
        fillPrograms(plug, 0.1f, "Saved");
        fileDialogs.answers = {reference};
        select(OrbeluneApplication::kSaveBankTag);
        // The programs are not changed after this save, so each later save must give exactly these
        // bytes.
        const std::string whole = bytesOf(reference);
        ASSERT_EQ(size_t(156 + 8 * (56 + 4 * 5)), whole.size());
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // The target exists already with other bytes, so each row is a replacement, and a save
            // that did nothing would be noticed.
            writeBytes(target, "an older bank");
            if (row.kind == kFolder) {
                ASSERT_TRUE(CreateDirectoryA(row.at.c_str(), nullptr));
            } else {
                writeBytes(row.at, persons);
                if (row.kind == kReadOnly)
                    SetFileAttributesA(row.at.c_str(), FILE_ATTRIBUTE_READONLY);
            }
            alerts.messages.clear();
            fileDialogs.answers = {target};
            select(OrbeluneApplication::kSaveBankTag);
            EXPECT_EQ(std::vector<std::string>(), alerts.messages);
            EXPECT_EQ(whole, bytesOf(target));
            // INVALID_FILE_ATTRIBUTES says that nothing stands there any more. It has all its bits
            // set, so the tests of single bits below do not show that the thing still exists; the
            // content and the listing of the folder do.
            const DWORD attributes = GetFileAttributesA(row.at.c_str());
            if (row.goes) {
                EXPECT_EQ(INVALID_FILE_ATTRIBUTES, attributes);
            } else if (row.kind == kFolder) {
                EXPECT_NE(0u, attributes & FILE_ATTRIBUTE_DIRECTORY);
            } else {
                EXPECT_EQ(persons, bytesOf(row.at));
                EXPECT_EQ(row.kind == kReadOnly, (attributes & FILE_ATTRIBUTE_READONLY) != 0);
            }
            // Nothing else beside the bank.
            std::vector<std::string> beside = {"bank.fxb", "reference.fxb"};
            // Cutting off the folder's path leaves the bare name, as the listing has it.
            if (!row.goes)
                beside.push_back(row.at.substr(folder.size()));
            std::sort(beside.begin(), beside.end());
            // The folder is named without its closing backslash. The comparison also catches a new
            // file that the save left behind.
            EXPECT_EQ(beside, testfiles::namesIn(folder.substr(0, folder.size() - 1)));
            // DeleteFileA() refuses a read-only file, so the attribute goes first. Of the two
            // removals the one that fits a file or a folder takes effect and the other fails
            // without harm. The next row may need the same name free.
            SetFileAttributesA(row.at.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(row.at.c_str());
            RemoveDirectoryA(row.at.c_str());
        }
        setFileSelectorRunner(systemDialogs);
    });
    runStepRemoving(script, {target, reference});
    // A step left early by a failed check skips its own clearing up, so each place is cleared once
    // more here. The folder goes last, as RemoveDirectoryA() takes only an empty one.
    for (const Row& row : rows) {
        SetFileAttributesA(row.at.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(row.at.c_str());
        RemoveDirectoryA(row.at.c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

TEST_F(OrbeluneMenusTest, WithoutThePlugInsAboutBoxTheProgramShowsItsOwn)
{
    // The instrument still takes vendor requests but does not answer the one for its About box,
    // which leaves the program to show its own dialog.
    setInstrumentConfig("vendor=1;vendor.SAbo=0");
    int32 modalRuns = 0;
    UController::ModalResponder previous = UController::setModalResponder([&modalRuns](UWindow* window, int32) {
        // Only the About dialog is counted, so another modal window does not change the result,
        // and a call without a window is passed over.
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
    // An EXPECT, so that the test goes on after a failed run and puts the responder back; the one
    // set here refers to a local counter.
    EXPECT_TRUE(runProgram(script));
    UController::setModalResponder(previous);
    EXPECT_EQ(1, modalRuns);
}

} // namespace
