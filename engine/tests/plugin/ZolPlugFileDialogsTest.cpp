// The program and bank file commands that ask the user for the file: what the file dialog is asked, the
// folder remembered per file type, cancelling, files that cannot be created or opened, and the chosen
// file's path for the plug-in while it is read or written. A scripted dialog answers for the user.
#include "engine/tests/plugin/ZolPlugProgramsTestSupport.h"

#include "core/tests/CmTestFiles.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/files/FFileSelectorRunner.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNPath.h"
#include "platform/UAlert.h"

#include <functional>
#include <string>
#include <vector>

namespace zolplug_test {
namespace {

// Names the defaults group that holds the remembered folders. The fixture removes the whole group
// before and after a test, so a folder remembered by one test cannot become the start folder of
// the next.
const char* const kDefaultPaths = "Default Paths";

// One dialog request, copied into strings so that a test can examine it after the dialog call has
// returned.
struct DialogAsked
{
    int32 kind;
    std::string title;
    // Stays empty, like the extension, unless exactly one file type was offered.
    std::string description; // of the one offered type
    std::string extension;
    std::string start;       // "<none>" without a start folder
};

// The user's next answers: a path, or "" to cancel.
struct DialogScript
{
    // Grows by one entry per dialog, whereas answers are used up from the front.
    std::vector<DialogAsked> asked;
    std::vector<std::string> answers;
};

// The runner is installed as a plain function without a context argument, so script and record
// live in this static, shared by scriptedDialog and the tests. It outlives a test, which is why
// SetUp resets it.
DialogScript& dialogs()
{
    static DialogScript s;
    return s;
}

// Takes the place of the real file dialog: records the request, then takes the next scripted
// answer. It returns 1 with the path appended to the chosen list, or 0 with the list untouched
// when the answer is a cancel.
int32 scriptedDialog(const FFileSelectorRequest& request, CmLinkedList& chosen)
{
    DialogAsked a;
    a.kind = request.kind;
    a.title = request.title ? request.title : "<null>";
    // With no type or several, description and extension remain empty, so a test that expects
    // "fxp" or "fxb" fails instead of looking at just the first type.
    if (request.fileTypes && request.fileTypes->getCount() == 1) {
        const FFileType* type = static_cast<const FFileType*>(request.fileTypes->at(0));
        a.description = type->getDescription().getText();
        a.extension = type->getExtension().getText();
    }
    a.start = "<none>";
    if (request.startPath) {
        CmCString text;
        request.startPath->getFullPath(text);
        a.start = text.getText();
    }
    dialogs().asked.push_back(a);
    std::string answer;
    // An exhausted script leaves the answer empty, which counts as a cancel, so an unexpected
    // extra dialog neither blocks the test nor reads from an empty vector.
    if (!dialogs().answers.empty()) {
        answer = dialogs().answers.front();
        dialogs().answers.erase(dialogs().answers.begin());
    }
    if (answer.empty())
        return 0;
    chosen.append(new FNPath(answer.c_str(), FPath::kFile));
    return 1;
}

// What the person was told.
std::vector<std::string>& alerts()
{
    // Filled by recordAlert. Tests clear it before a command and then compare the whole list, so a
    // surplus message fails as surely as a missing one.
    static std::vector<std::string> shown;
    return shown;
}

void recordAlert(const char* message) { alerts().push_back(message ? message : "<null>"); }

std::string rememberedFolder(const char* key)
{
    FDefaults* group = FDefaultPool::instance()->getDefaults(kDefaultPaths, 0, true);
    const char* text = group ? group->getString(key) : nullptr;
    return text ? text : "<none>";
}

// Converts the file's contents to Bytes so they compare directly with what writeProgramOf and
// writeBankOf return.
Bytes dialogFileBytes(const std::string& path)
{
    const std::string bytes = testfiles::readAllOr(path, "");
    return Bytes(bytes.begin(), bytes.end());
}

// Puts the scripted dialog and the alert recorder in place of the real ones and gives each test
// its own Programs and Banks folders, with no folder remembered beforehand.
class ZolPlugFileDialogs : public ZolPlugFixture
{
protected:
    void SetUp() override
    {
        ZolPlugFixture::SetUp();
        // The tests append names such as "Programs" straight to this string without adding a
        // separator.
        folder = makeTempFolder("ZolPlugFileDialogs");
        CreateDirectoryA((folder + "Programs").c_str(), nullptr);
        CreateDirectoryA((folder + "Banks").c_str(), nullptr);
        previous = setFileSelectorRunner(&scriptedDialog);
        previousAlert = UAlert::setShowHook(&recordAlert);
        alerts().clear();
        dialogs() = DialogScript();
        FDefaultPool::instance()->removeDefaults(kDefaultPaths, 0);
    }
    void TearDown() override
    {
        // Drops what the test made the program remember, since those paths point into the
        // temporary folder that is deleted below.
        FDefaultPool::instance()->removeDefaults(kDefaultPaths, 0);
        setFileSelectorRunner(previous);
        UAlert::setShowHook(previousAlert);
        // The subfolders go before their parent because Windows does not remove a directory that
        // still has entries.
        for (const char* sub : {"Programs\\", "Banks\\"})
            removeFolder(folder + sub);
        removeFolder(folder);
        ZolPlugFixture::TearDown();
    }

    std::string folder;
    // Whatever was installed before the test. TearDown puts both hooks back, so later tests in the
    // same process do not run into this fixture's functions.
    FFileSelectorRunner previous = nullptr;
    UAlert::ShowHook previousAlert = nullptr;
};

enum Operation { kSaveProgram, kLoadProgram, kSaveBank, kLoadBank };

// Runs one command and passes on its answer. The tests below expect 1 for success, 0 for a cancel,
// for contents that are refused or for a bank without programs, and -1 when the file cannot be
// read or written.
int32 perform(ZolPlug* plug, Operation operation)
{
    switch (operation) {
    case kSaveProgram:
        return plug->saveProgramFile();
    case kLoadProgram:
        return plug->loadProgramFile();
    case kSaveBank:
        return plug->saveBankFile();
    default:
        return plug->loadBankFile();
    }
}

TEST_F(ZolPlugFileDialogs, ChosenFileIsWrittenAndReadWithItsPathForThePlugin)
{
    ZolPlug* plug = load("flags=48;programs=3;parameters=2");
    ASSERT_NE(plug, nullptr);
    // Appears in the titles of the two save dialogs; the open dialogs have fixed titles.
    std::string name = plug->getName();
    struct Case
    {
        Operation operation;
        int32 kind;
        std::string title;
        const char* description;
        const char* extension;
        const char* file;
        const char* key;
        std::string startBefore; // the remembered folder the dialog starts in
    } cases[] = {
        {kSaveProgram, kFileSelectSave, "Save " + name + " Program", "Effect Program", "fxp", "Programs\\Lead.fxp",
         "Default Path for \".fxp\" Files", "<none>"},
        {kLoadProgram, kFileSelectOpen, "Open Effect Program", "Effect Program", "fxp", "Programs\\Lead.fxp",
         "Default Path for \".fxp\" Files", folder + "Programs"},
        {kSaveBank, kFileSelectSave, "Save " + name + " Bank", "Effect Bank", "fxb", "Banks\\All.fxb",
         "Default Path for \".fxb\" Files", "<none>"},
        {kLoadBank, kFileSelectOpen, "Open Effect Bank", "Effect Bank", "fxb", "Banks\\All.fxb",
         "Default Path for \".fxb\" Files", folder + "Banks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        dialogs() = DialogScript();
        std::string native = folder + c.file;
        dialogs().answers.push_back(native);
        hook()->clearLog();
        EXPECT_EQ(perform(plug, c.operation), 1);
        ASSERT_EQ(dialogs().asked.size(), 1u);
        const DialogAsked& a = dialogs().asked[0];
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.title, c.title);
        EXPECT_EQ(a.description, c.description);
        EXPECT_EQ(a.extension, c.extension);
        EXPECT_EQ(a.start, c.startBefore);
        // The file's folder is remembered for the type.
        EXPECT_EQ(rememberedFolder(c.key), native.substr(0, native.rfind('\\')));

        // While the file was read or written the plug-in learned its path; afterwards no path.
        std::vector<ZolInstrumentLogEntry> asked = entriesOf(log(), kZolLogHostCall, kZolHostChunkFilePath);
        // Without at least one entry the loop below would check nothing and still pass.
        ASSERT_GE(asked.size(), 1u);
        for (const ZolInstrumentLogEntry& e : asked) {
            EXPECT_EQ(e.result, 1);
            EXPECT_STREQ(e.text, native.c_str());
        }
        EXPECT_EQ(list->getChunkFile(), nullptr);
        // A save is checked by writing the same program or bank again and comparing bytes, which
        // works because saving leaves the plug-in's state as it was. A load is checked by the
        // single chunk the plug-in received.
        if (c.operation == kSaveProgram || c.operation == kSaveBank)
            EXPECT_EQ(dialogFileBytes(native), c.operation == kSaveBank ? writeBankOf(plug) : writeProgramOf(plug));
        else
            EXPECT_EQ(entriesOf(log(), kZolLogDispatch, kZolOpSetChunk).size(), 1u);
    }
    EXPECT_TRUE(alerts().empty());
}

// A cancel must end the command right after the dialog: one dialog shown, no file path offered to
// the plug-in, no load begun.
TEST_F(ZolPlugFileDialogs, CancelAnswersZeroAndTouchesNothing)
{
    ZolPlug* plug = load("flags=16;programs=2;parameters=3");
    ASSERT_NE(plug, nullptr);
    for (Operation operation : {kSaveProgram, kLoadProgram, kSaveBank, kLoadBank}) {
        SCOPED_TRACE(int(operation));
        dialogs() = DialogScript();
        dialogs().answers.push_back("");
        hook()->clearLog();
        EXPECT_EQ(perform(plug, operation), 0);
        EXPECT_EQ(dialogs().asked.size(), 1u);
        EXPECT_TRUE(entriesOf(log(), kZolLogHostCall, kZolHostChunkFilePath).empty());
        EXPECT_TRUE(entriesOf(log(), kZolLogDispatch, kZolOpBeginLoadProgram).empty());
    }
    // Checked after the loop, so it covers the four commands together: a cancelled dialog must not
    // change the remembered folder.
    EXPECT_EQ(rememberedFolder("Default Path for \".fxp\" Files"), "<none>");
    EXPECT_EQ(rememberedFolder("Default Path for \".fxb\" Files"), "<none>");
}

// Failures of the file itself answer -1 with one message naming the full path, unlike a cancel,
// which answers 0 and says nothing.
TEST_F(ZolPlugFileDialogs, FilesThatCannotBeCreatedOrOpened)
{
    ZolPlug* plug = load("flags=16;programs=2;parameters=3");
    ASSERT_NE(plug, nullptr);
    struct Case
    {
        Operation operation;
        const char* file;
        const char* told; // with the file's full path
    } cases[] = {
        // A folder that cannot be made: a file of that name stands in its place.
        {kSaveProgram, "Blocker\\P.fxp", "The program file \"%s\" could not be written."},
        {kSaveBank, "Blocker\\B.fxb", "The bank file \"%s\" could not be written."},
        {kLoadProgram, "Programs\\Missing.fxp", "The program file \"%s\" could not be read."},
        {kLoadBank, "Banks\\Missing.fxb", "The bank file \"%s\" could not be read."},
    };
    // The handle is closed at once, so what stands in the way is a plain file where the path needs
    // a directory, not a sharing conflict.
    HANDLE blocker = CreateFileA((folder + "Blocker").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
    CloseHandle(blocker);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The script is not reset between cases. Each command takes the one answer added here, so
        // the queue is empty again for the next.
        dialogs().answers.push_back(folder + c.file);
        hook()->clearLog();
        alerts().clear();
        EXPECT_EQ(perform(plug, c.operation), -1);
        CmCString told;
        told.format(c.told, (folder + c.file).c_str());
        EXPECT_EQ(alerts(), std::vector<std::string>({told.text()}));
        // Holds for the loads as well: trying to open a missing file must not create it.
        EXPECT_EQ(GetFileAttributesA((folder + c.file).c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(list->getChunkFile(), nullptr);
    }
    // Also fails if the blocker was deleted: GetFileAttributesA then returns 0xFFFFFFFF, whose
    // directory bit is set, so the masked value is not 0.
    EXPECT_EQ(GetFileAttributesA((folder + "Blocker").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // A plug-in without programs has no bank to save: no dialog at all.
    ZolPlug* empty = load("flags=16;programs=0;parameters=3;pluginId=1");
    ASSERT_NE(empty, nullptr);
    dialogs() = DialogScript();
    // The answer is there so that a dialog shown by mistake would lead to a real save, which the
    // last check would find on disk.
    dialogs().answers.push_back(folder + "Banks\\Empty.fxb");
    EXPECT_EQ(empty->saveBankFile(), 0);
    EXPECT_TRUE(dialogs().asked.empty());
    EXPECT_EQ(GetFileAttributesA((folder + "Banks\\Empty.fxb").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A file command in which the plug-in faults tells the file's failure and the fault in one message; the
// fault is not told again, and a later command tells its failure alone.
TEST_F(ZolPlugFileDialogs, AFaultInAFileCommandIsToldOnceWithTheFailure)
{
    ZolPlug* plug = load("flags=16;programs=2;parameters=3");
    ASSERT_NE(plug, nullptr);
    const std::string bank = folder + "Banks\\Faulted.fxb";
    // Two programs of three parameters make six values, so skipping four calls puts the fault in
    // the middle of the save rather than at its start.
    configure("fault.getParameter=raise;fault.getParameter.skip=4");
    // One answer per save: the faulted plug-in is still asked to save a second time, and that
    // command shows its dialog too.
    dialogs().answers = {bank, bank};
    EXPECT_EQ(perform(plug, kSaveBank), -1);
    CmCString failed;
    failed.format("The bank file \"%s\" could not be written.", bank.c_str());
    const std::string fault = "The plug-in \"" + std::string(plug->getName()) +
                              "\" stopped with a fault. It is not called again: the program plays silence until it "
                              "is started again.";
    // One alert, with the file's failure first and the fault after a line break. Two separate
    // alerts would make the list two entries long and fail.
    EXPECT_EQ(alerts(), std::vector<std::string>({std::string(failed.text()) + "\n" + fault}));
    CmCString again;
    // The command has already taken the fault message, so nothing is left for another caller to
    // tell.
    EXPECT_FALSE(plug->takeFaultMessage(again));
    alerts().clear();
    EXPECT_EQ(perform(plug, kSaveBank), -1);
    // The plug-in is still faulted, but its message was used up, so the file's failure stands
    // alone.
    EXPECT_EQ(alerts(), std::vector<std::string>({failed.text()}));
    EXPECT_EQ(GetFileAttributesA(bank.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Save Bank at a program the plug-in does not select: no fault, but the save fails, is told and leaves the
// bank it would have replaced as it was.
TEST_F(ZolPlugFileDialogs, ASaveBankThatCannotSelectAProgramIsTold)
{
    ZolPlug* plug = load("flags=16;programs=3;parameters=2");
    ASSERT_NE(plug, nullptr);
    const std::string bank = folder + "Banks\\Refused.fxb";
    dialogs().answers = {bank, bank};
    // Creates the bank that the failing save must leave untouched, hence the refusal is configured
    // after it.
    ASSERT_EQ(perform(plug, kSaveBank), 1);
    const Bytes before = dialogFileBytes(bank);
    // Programs 0, 1 and 2 exist, so the refused one lies in the middle, and the save fails
    // although the first program can be selected.
    configure("program.refuse=1");
    EXPECT_EQ(perform(plug, kSaveBank), -1);
    CmCString failed;
    failed.format("The bank file \"%s\" could not be written.", bank.c_str());
    EXPECT_EQ(alerts(), std::vector<std::string>({failed.text()}));
    EXPECT_EQ(dialogFileBytes(bank), before);
    EXPECT_FALSE(plug->isFaulted());
}

// These files open normally but their contents are refused, so the command answers 0 rather than
// -1, and the message names both the file and the plug-in.
TEST_F(ZolPlugFileDialogs, RefusedFilesAreTold)
{
    ZolPlug* plug = load("flags=48;programs=2;parameters=3");
    ASSERT_NE(plug, nullptr);
    const std::string name = plug->getName();
    // Builds the 28 bytes that programs and banks begin with: seven words, with the size at offset
    // 4, the kind at 8 and the count at 24.
    auto head = [](const char* kind, uint32_t size, uint32_t count) {
        Bytes b;
        putTag(b, "CcnK");
        putWord(b, size);
        putTag(b, kind);
        putWord(b, 1);
        putWord(b, 0x11223344u);
        putWord(b, 1);
        putWord(b, count);
        return b;
    };
    // The chunk length is the largest positive 32-bit signed number, so adding a header size to it
    // in that type would overflow. The file ends right after the length, with no chunk data.
    Bytes hugeChunk = head("FPCh", 0x7FFFFFF0u, 3);
    putName(hugeChunk, "Huge");
    putWord(hugeChunk, 0x7FFFFFFFu);
    // Size 48 suits a program with no values: 28 bytes of head and 28 of name, less the first 8.
    // The count of -1 is what contradicts it.
    Bytes negativeCount = head("FxCk", 48, uint32_t(-1));
    putName(negativeCount, "Negative");
    // Size 148 covers the head and the 128 bytes after it, less the first 8, so the file promises
    // a billion programs and contains none.
    Bytes manyPrograms = head("FxBk", 148, 1000000000u);
    manyPrograms.resize(manyPrograms.size() + 128, 0);
    // The head announces a chunk of 1000 bytes, but 10 follow: the file is 28 + 128 + 4 + 10 = 170
    // bytes long, where its size field implies 1160.
    Bytes truncatedBank = head("FBCh", 152 + 1000, 2);
    truncatedBank.resize(truncatedBank.size() + 128, 0);
    putWord(truncatedBank, 1000);
    truncatedBank.resize(truncatedBank.size() + 10, 0);
    const std::string text = "Not a program at all.\r\n";
    struct Case
    {
        Operation operation;
        const char* file;
        Bytes bytes;
    } cases[] = {
        {kLoadProgram, "Programs\\Empty.fxp", Bytes()},
        {kLoadProgram, "Programs\\Text.fxp", Bytes(text.begin(), text.end())},
        {kLoadProgram, "Programs\\Huge.fxp", hugeChunk},
        {kLoadProgram, "Programs\\Negative.fxp", negativeCount},
        {kLoadBank, "Banks\\Empty.fxb", Bytes()},
        {kLoadBank, "Banks\\Many.fxb", manyPrograms},
        {kLoadBank, "Banks\\Truncated.fxb", truncatedBank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string native = folder + c.file;
        HANDLE h = CreateFileA(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, c.bytes.data(), DWORD(c.bytes.size()), &written, nullptr);
        CloseHandle(h);
        dialogs().answers.push_back(native);
        alerts().clear();
        EXPECT_EQ(perform(plug, c.operation), 0);
        CmCString told;
        told.format(c.operation == kLoadBank ? "\"%s\" is not a bank file that %s can load."
                                             : "\"%s\" is not a program file that %s can load.",
                    native.c_str(), name.c_str());
        EXPECT_EQ(alerts(), std::vector<std::string>({told.text()}));
        DeleteFileA(native.c_str());
    }
}

// Every program of the plug-in as "name: values", the selected program selected again.
std::vector<std::string> programsOf(ZolPlug* plug)
{
    // Names and values are read from the selected program, so the helper has to select each in
    // turn. That sends program changes to the plug-in, so checks that the log holds none must run
    // before this is called.
    const int32 selected = plug->getProgram();
    std::vector<std::string> programs;
    for (int32 p = 0; p < plug->getEffect()->programCount; p++) {
        EXPECT_TRUE(plug->setProgram(p));
        CmCString name;
        plug->getProgramName(name);
        std::string text = std::string(name.text()) + ":";
        for (float value : parametersOf(plug))
            text += " " + std::to_string(value);
        programs.push_back(text);
    }
    // Puts the selection back, so taking a snapshot does not disturb a later check of the current
    // program.
    EXPECT_TRUE(plug->setProgram(selected));
    return programs;
}

// Gives program p the name "<prefix> p" and the values base + p + i / 10.
void fillPrograms(ZolPlug* plug, const char* prefix, float base)
{
    // With base 20, program 5 gets 25.0, 25.1 and 25.2. The last program is left selected, so
    // callers that need another one select it afterwards. A failed ASSERT leaves this helper but
    // not the calling test.
    for (int32 p = 0; p < plug->getEffect()->programCount; p++) {
        ASSERT_TRUE(plug->setProgram(p));
        std::vector<float> values;
        for (int32 i = 0; i < plug->getParameterCount(); i++)
            values.push_back(base + float(p) + float(i) / 10.0f);
        setParameters(plug, values);
        plug->setProgramName(p, (std::string(prefix) + " " + std::to_string(p)).c_str());
    }
}

// Load Bank on a bank whose structure is damaged anywhere, a later program included: refused as a whole
// before the plug-in is asked anything, told as a file the plug-in cannot load, and every program as it
// was.
TEST_F(ZolPlugFileDialogs, ADamagedBankIsRefusedWholeAndTold)
{
    // Both instances use the same configuration, so the writer's bank fits the other one and a
    // refusal can be put down to the damage.
    const char* const config = "flags=16;programs=8;parameters=3";
    ZolPlug* writer = load(config);
    ZolPlug* plug = load(config);
    ASSERT_TRUE(writer && plug);
    // The writer's values run from 0.0 to 7.2 and the other's from 20.0 to 27.2, so no value of
    // one can pass for a value of the other.
    fillPrograms(writer, "File", 0.0f);
    fillPrograms(plug, "Own", 20.0f);
    const Bytes whole = writeBankOf(writer);
    // The bank's head is 28 + 128 = 156 bytes; a program is 28 of head, 28 of name and 3 * 4 of
    // values, 68 together.
    const size_t kHead = 156, kProgram = 68; // a program of three values
    // 156 + 8 * 68 = 700 bytes. The damages below are placed by these sizes, so a different layout
    // must stop the test here instead of damaging the wrong fields.
    ASSERT_EQ(whole.size(), kHead + 8 * kProgram);
    // Programs count from 0: the second program's size field is at programAt(1, 4) = 156 + 68 + 4
    // = 228.
    auto programAt = [&](size_t p, size_t offset) { return kHead + p * kProgram + offset; };
    // Reads the tag back as a word, so that setWordAt can write it over another tag with the bytes
    // in the same order.
    auto tagWord = [](const char* tag) {
        Bytes b;
        putTag(b, tag);
        return wordAt(b, 0);
    };
    // The size field leaves out the first 8 bytes. Cutting at programAt(5, 30) = 526 with fixSize
    // writes 518, so the bank's size agrees with the file and the damage shows only in the
    // programs.
    auto cutTo = [](Bytes& bytes, size_t length, bool fixSize) {
        bytes.resize(length);
        if (fixSize)
            setWordAt(bytes, 4, uint32_t(length - 8));
    };
    const std::string name = plug->getName();
    const std::string path = folder + "Banks\\Damaged.fxb";
    // Replaces the file's previous contents, scripts the dialog to choose it and loads it. It uses
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    auto loadThroughTheDialog = [&](const Bytes& bytes) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(h);
        dialogs().answers.push_back(path);
        alerts().clear();
        return perform(plug, kLoadBank);
    };

    struct Case
    {
        const char* what;
        // Changes one thing in a copy of the whole bank. A sound program here has size 60 and
        // count 3, and the bank has count 8, so a size of 20 or a bank count of 9 is wrong by
        // itself.
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"the second program's tag", [&](Bytes& b) { setWordAt(b, programAt(1, 0), tagWord("XcnK")); }},
        {"the last program's tag", [&](Bytes& b) { setWordAt(b, programAt(7, 0), tagWord("CcnX")); }},
        {"the second program's kind", [&](Bytes& b) { setWordAt(b, programAt(1, 8), tagWord("FxBk")); }},
        {"a program chunk in a bank for parameter programs",
         [&](Bytes& b) { setWordAt(b, programAt(3, 8), tagWord("FPCh")); }},
        {"the last program's size past the end", [&](Bytes& b) { setWordAt(b, programAt(7, 4), 1000); }},
        {"the second program's size below its values", [&](Bytes& b) { setWordAt(b, programAt(1, 4), 20); }},
        {"the second program's count past the bank", [&](Bytes& b) { setWordAt(b, programAt(1, 24), 1000); }},
        {"the second program's count negative", [&](Bytes& b) { setWordAt(b, programAt(1, 24), 0xFFFFFFFFu); }},
        {"the bank's size past the end", [&](Bytes& b) { setWordAt(b, 4, 100000); }},
        {"a count larger than the file holds", [&](Bytes& b) { setWordAt(b, 24, 9); }},
        {"a count far larger than the file holds", [&](Bytes& b) { setWordAt(b, 24, 1000000); }},
        {"cut in the middle of program 5", [&](Bytes& b) { cutTo(b, programAt(5, 30), false); }},
        {"cut in the middle of program 5, its size cut with it", [&](Bytes& b) { cutTo(b, programAt(5, 30), true); }},
        {"cut in the last program's values, its size cut with it",
         [&](Bytes& b) { cutTo(b, programAt(7, kProgram - 2), true); }},
        {"cut after the bank's head, its size cut with it", [&](Bytes& b) { cutTo(b, kHead, true); }},
    };

    // The whole file loads every program from it: the damages below are all that keeps them out.
    plug->setProgram(5);
    // The snapshot to which the plug-in must still be equal after each refused file.
    const std::vector<std::string> own = programsOf(plug);
    EXPECT_EQ(loadThroughTheDialog(whole), 1);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(programsOf(plug), programsOf(writer));
    // The successful load replaced the plug-in's own programs. They are filled in again and
    // compared with the snapshot, since otherwise the loop below would start from the file's
    // values and could not tell a refusal from a load.
    fillPrograms(plug, "Own", 20.0f);
    plug->setProgram(5);
    ASSERT_EQ(programsOf(plug), own);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so damages do not add up.
        Bytes file = whole;
        c.damage(file);
        // Also removes the program changes that programsOf caused at the end of the previous case.
        hook()->clearLog();
        EXPECT_EQ(loadThroughTheDialog(file), 0);
        CmCString told;
        told.format("\"%s\" is not a bank file that %s can load.", path.c_str(), name.c_str());
        EXPECT_EQ(alerts(), std::vector<std::string>({told.text()}));
        // Nothing was asked of the plug-in, let alone applied.
        EXPECT_TRUE(entriesOf(log(), kZolLogDispatch, kZolOpBeginLoadBank).empty());
        // Has to come before programsOf below, which selects programs itself.
        EXPECT_TRUE(entriesOf(log(), kZolLogDispatch, kZolOpSetProgram).empty());
        EXPECT_TRUE(entriesOf(log(), kZolLogSetParameter).empty());
        // Program 5 is neither the first nor the last, so a load that went through the programs
        // and stopped at either end would show here.
        EXPECT_EQ(plug->getProgram(), 5);
        EXPECT_EQ(programsOf(plug), own);
    }
    DeleteFileA(path.c_str());
}

} // namespace
} // namespace zolplug_test
