// Program and bank files on disk: saving through a new file that replaces the target only when it is
// complete, loading, the file's path for the plug-in while it is read or written, and failures.
#include "engine/tests/plugin/ZolPlugProgramsTestSupport.h"

#include "core/CmCString.h"
#include "engine/tests/support/EngineTestChild.h"
#include "persistence/archive/FFileReplacement.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNPath.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace zolplug_test {
namespace {

Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Names of the files in a folder.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(data.cFileName);
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    return names;
}

class ZolPlugFiles : public ZolPlugFixture
{
protected:
    void SetUp() override
    {
        ZolPlugFixture::SetUp();
        folder = makeTempFolder("ZolPlugFiles");
    }
    void TearDown() override
    {
        removeFolder(folder);
        ZolPlugFixture::TearDown();
    }
    FNPath pathOf(const char* name) { return FNPath((folder + name).c_str(), FPath::kFile); }

    std::string folder;
};

TEST(ZolPlugFileTypes, ProgramAndBank)
{
    const FFileType& program = ZolPlug::getProgramFileType();
    const FFileType& bank = ZolPlug::getBankFileType();
    EXPECT_STREQ(program.getDescription().getText(), "Zol Effect Program");
    EXPECT_EQ(program.getTypeCode(), FFileType::codeOf("AFxP"));
    EXPECT_STREQ(program.getExtension().getText(), "fxp");
    EXPECT_STREQ(program.getUnixExtension().getText(), "fxp");
    EXPECT_EQ(_stricmp(program.getMimeType().getText(), "application/x-vnd.Ravelmont-zol-effect-program"), 0);
    EXPECT_STREQ(bank.getDescription().getText(), "Zol Effect Bank");
    EXPECT_EQ(bank.getTypeCode(), FFileType::codeOf("AFxB"));
    EXPECT_STREQ(bank.getExtension().getText(), "fxb");
    EXPECT_STREQ(bank.getUnixExtension().getText(), "fxb");
    EXPECT_EQ(_stricmp(bank.getMimeType().getText(), "application/x-vnd.Ravelmont-zol-effect-bank"), 0);
}

TEST_F(ZolPlugFiles, SaveAndLoadWithThePathForThePlugin)
{
    ZolPlug* plug = load("flags=48;programs=3;parameters=2");
    ASSERT_NE(plug, nullptr);
    struct Case
    {
        const char* name;
        bool bank;
    } cases[] = {{"Lead.fxp", false}, {"All Sounds.fxb", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FNPath path = pathOf(c.name);
        std::string native = folder + c.name;
        hook()->clearLog();
        EXPECT_EQ(c.bank ? plug->saveBankFile(path) : plug->saveProgramFile(path), 1);
        // Only the target itself is left in the folder.
        for (const std::string& name : filesIn(folder))
            EXPECT_TRUE(name == "Lead.fxp" || name == "All Sounds.fxb") << name;
        Bytes saved = fileBytes(native);
        EXPECT_EQ(saved, c.bank ? writeBankOf(plug) : writeProgramOf(plug));
        std::vector<ZolInstrumentLogEntry> asked = entriesOf(log(), kZolLogHostCall, kZolHostChunkFilePath);
        ASSERT_GE(asked.size(), 1u);
        EXPECT_EQ(asked[0].result, 1);
        EXPECT_STREQ(asked[0].text, native.c_str());

        hook()->clearLog();
        EXPECT_EQ(c.bank ? plug->loadBankFile(path) : plug->loadProgramFile(path), 1);
        EXPECT_EQ(entriesOf(log(), kZolLogDispatch, kZolOpSetChunk).size(), 1u);
        asked = entriesOf(log(), kZolLogHostCall, kZolHostChunkFilePath);
        ASSERT_GE(asked.size(), 1u);
        for (const ZolInstrumentLogEntry& a : asked)
            EXPECT_STREQ(a.text, native.c_str());
        // Outside a file operation the plug-in learns no path.
        EXPECT_EQ(list->getChunkFile(), nullptr);
    }
}

TEST_F(ZolPlugFiles, SaveReplacesAnExistingFile)
{
    ZolPlug* plug = load("flags=16;programs=2;parameters=3");
    ASSERT_NE(plug, nullptr);
    std::string native = folder + "Pad.fxp";
    writeFileBytes(native, Bytes(1000, 0xAB));
    EXPECT_EQ(plug->saveProgramFile(pathOf("Pad.fxp")), 1);
    EXPECT_EQ(fileBytes(native), writeProgramOf(plug));
    EXPECT_EQ(filesIn(folder), std::vector<std::string>({"Pad.fxp"}));
}

TEST_F(ZolPlugFiles, FailedSaveKeepsTheExistingFile)
{
    ZolPlug* plug = load("flags=16;programs=2;parameters=3");
    ASSERT_NE(plug, nullptr);
    Bytes old(100, 0x5A);
    std::string native = folder + "Keep.fxb";
    writeFileBytes(native, old);
    // A target that cannot be replaced (held open by another program): the new file is written, then
    // given up.
    HANDLE held = CreateFileA(native.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(plug->saveBankFile(pathOf("Keep.fxb")), -1);
    CloseHandle(held);
    EXPECT_EQ(fileBytes(native), old);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>({"Keep.fxb"}));

    // A name the file system refuses.
    EXPECT_EQ(plug->saveProgramFile(pathOf("CON")), -1);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>({"Keep.fxb"}));
}

// A save into folders that do not exist yet makes them, as the creation of any file does, and still
// writes through a new file that leaves nothing else behind.
TEST_F(ZolPlugFiles, SaveIntoFoldersThatDoNotExistYetMakesThem)
{
    ZolPlug* plug = load("flags=16;programs=2;parameters=3");
    ASSERT_NE(plug, nullptr);
    struct Case
    {
        const char* subFolder;
        bool bank;
    } cases[] = {{"New\\", false}, {"New Bank\\Deeper\\", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subFolder);
        const std::string target = folder + c.subFolder + (c.bank ? "Made.fxb" : "Made.fxp");
        FNPath path(target.c_str(), FPath::kFile);
        EXPECT_EQ(c.bank ? plug->saveBankFile(path) : plug->saveProgramFile(path), 1);
        EXPECT_EQ(filesIn(folder + c.subFolder), std::vector<std::string>({c.bank ? "Made.fxb" : "Made.fxp"}));
        EXPECT_EQ(c.bank ? plug->loadBankFile(path) : plug->loadProgramFile(path), 1);
    }
}

TEST_F(ZolPlugFiles, ChunkShorterThanItsClaimFailsTheSaveAndKeepsTheExistingFile)
{
    // The plug-in claims 4096 bytes of chunk where its memory ends after 16.
    ZolPlug* plug = load("flags=48;programs=2;parameters=3;chunk=overlong");
    ASSERT_NE(plug, nullptr);
    Bytes old(100, 0x5A);
    for (const char* name : {"Keep.fxp", "Keep.fxb"}) {
        SCOPED_TRACE(name);
        writeFileBytes(folder + name, old);
        const bool bank = name[6] == 'b';
        EXPECT_EQ(bank ? plug->saveBankFile(pathOf(name)) : plug->saveProgramFile(pathOf(name)), -1);
        EXPECT_EQ(fileBytes(folder + name), old);
    }
    EXPECT_EQ(filesIn(folder), std::vector<std::string>({"Keep.fxb", "Keep.fxp"}));
}

// A plug-in that faulted is called by nobody: its program and bank files fail and keep what was there.
TEST_F(ZolPlugFiles, AFaultedPluginsFilesFailWithoutCallingIt)
{
    ZolPlug* plug = load("flags=16;programs=2;parameters=3");
    ASSERT_NE(plug, nullptr);
    ASSERT_EQ(plug->saveProgramFile(pathOf("Pad.fxp")), 1);
    ASSERT_EQ(plug->saveBankFile(pathOf("Pad.fxb")), 1);
    const Bytes program = fileBytes(folder + "Pad.fxp");
    const Bytes bank = fileBytes(folder + "Pad.fxb");
    plug->markFaulted(0xC0000005u);
    EXPECT_EQ(plug->saveProgramFile(pathOf("Pad.fxp")), -1);
    EXPECT_EQ(plug->saveBankFile(pathOf("Pad.fxb")), -1);
    EXPECT_EQ(plug->loadProgramFile(pathOf("Pad.fxp")), -1);
    EXPECT_EQ(plug->loadBankFile(pathOf("Pad.fxb")), -1);
    EXPECT_EQ(fileBytes(folder + "Pad.fxp"), program);
    EXPECT_EQ(fileBytes(folder + "Pad.fxb"), bank);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>({"Pad.fxb", "Pad.fxp"}));
}

// A fault of the plug-in in any of its calls while a file is saved or loaded fails the operation, as a
// failure: the target keeps what it held, no other file is left in its folder, the file is not held open,
// the plug-in no longer learns a path, and the fault waits to be told once.
TEST_F(ZolPlugFiles, AFaultWhileAFileIsSavedOrLoadedFailsItAndLeavesTheFilesWhole)
{
    enum Operation { kSaveProgram, kLoadProgram, kSaveBank, kLoadBank };
    struct Row
    {
        const char* plugin;
        Operation operation;
        const char* fault; // the fault point, with the calls that pass before it
    };
    const char* const chunks = "flags=48;programs=3;parameters=2";
    const char* const values = "flags=16;programs=3;parameters=2";
    const Row rows[] = {
        {chunks, kSaveProgram, "op.5"},
        {chunks, kSaveProgram, "op.23"},
        {chunks, kSaveBank, "op.23"},
        {chunks, kLoadProgram, "op.76"},
        {chunks, kLoadProgram, "op.67"},
        {chunks, kLoadProgram, "op.3"},
        {chunks, kLoadProgram, "op.4"},
        {chunks, kLoadProgram, "op.24"},
        {chunks, kLoadProgram, "op.68"},
        {chunks, kLoadBank, "op.75"},
        {chunks, kLoadBank, "op.24"},
        {values, kSaveProgram, "op.5"},
        {values, kSaveProgram, "getParameter;fault.getParameter.skip=1"},
        {values, kSaveBank, "op.3"},
        {values, kSaveBank, "op.2;fault.op.2.skip=1"},
        {values, kSaveBank, "op.5;fault.op.5.skip=2"},
        {values, kSaveBank, "getParameter;fault.getParameter.skip=3"},
        {values, kLoadProgram, "op.76"},
        {values, kLoadProgram, "op.67"},
        {values, kLoadProgram, "op.3"},
        {values, kLoadProgram, "op.4"},
        {values, kLoadProgram, "setParameter;fault.setParameter.skip=1"},
        {values, kLoadProgram, "op.68"},
        {values, kLoadBank, "op.75"},
        {values, kLoadBank, "op.3"},
        {values, kLoadBank, "op.2;fault.op.2.skip=1"},
        {values, kLoadBank, "op.76;fault.op.76.skip=1"},
        {values, kLoadBank, "op.67"},
        {values, kLoadBank, "op.4;fault.op.4.skip=2"},
        {values, kLoadBank, "setParameter;fault.setParameter.skip=2"},
        {values, kLoadBank, "op.68"},
    };
    for (const Row& row : rows) {
        for (const char* kind : {"av", "raise"}) {
            const bool bank = row.operation == kSaveBank || row.operation == kLoadBank;
            const bool save = row.operation == kSaveProgram || row.operation == kSaveBank;
            SCOPED_TRACE(std::string(row.plugin) + (bank ? " bank " : " program ") + (save ? "save " : "load ") +
                         row.fault + " " + kind);
            hook()->reset();
            ZolPlug* plug = load(row.plugin);
            ASSERT_NE(plug, nullptr);
            const char* name = bank ? "Sounds.fxb" : "Sound.fxp";
            const std::string native = folder + name;
            // The target of a save holds an older file; a load reads a file the plug-in saved.
            if (save)
                writeFileBytes(native, Bytes(100, 0x5A));
            else
                ASSERT_EQ(bank ? plug->saveBankFile(pathOf(name)) : plug->saveProgramFile(pathOf(name)), 1);
            const Bytes before = fileBytes(native);
            configure(zolInstrumentFault(row.fault, kind).c_str());

            int32 result = 0;
            switch (row.operation) {
            case kSaveProgram: result = plug->saveProgramFile(pathOf(name)); break;
            case kSaveBank: result = plug->saveBankFile(pathOf(name)); break;
            case kLoadProgram: result = plug->loadProgramFile(pathOf(name)); break;
            case kLoadBank: result = plug->loadBankFile(pathOf(name)); break;
            }
            EXPECT_EQ(result, -1);
            EXPECT_EQ(entriesOf(log(), kZolLogFault).size(), 1u);
            EXPECT_TRUE(plug->isFaulted());
            EXPECT_EQ(fileBytes(native), before);
            EXPECT_EQ(filesIn(folder), std::vector<std::string>({name}));
            EXPECT_EQ(list->getChunkFile(), nullptr);
            HANDLE alone =
                CreateFileA(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(alone, INVALID_HANDLE_VALUE) << "the file is not held open";
            CloseHandle(alone);
            CmCString told;
            EXPECT_TRUE(plug->takeFaultMessage(told));
            DeleteFileA(native.c_str());
            list->removePlugin(plug);
        }
    }
}

// A bank stops at a program the plug-in does not select: a save fails (the program that stayed would be
// written in its place) and keeps the target as it was; a load stops there. No fault either way.
TEST_F(ZolPlugFiles, ABankStopsAtAProgramThePluginDoesNotSelect)
{
    ZolPlug* plug = load("flags=16;programs=3;parameters=2");
    ASSERT_NE(plug, nullptr);
    ASSERT_EQ(plug->saveBankFile(pathOf("Sounds.fxb")), 1);
    const Bytes before = fileBytes(folder + "Sounds.fxb");
    configure("program.refuse=1");
    hook()->clearLog();
    EXPECT_EQ(plug->saveBankFile(pathOf("Sounds.fxb")), -1);
    EXPECT_EQ(fileBytes(folder + "Sounds.fxb"), before);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>({"Sounds.fxb"}));
    EXPECT_TRUE(entriesOf(log(), kZolLogGetParameter).size() == 2u) << "program 0 only was written";

    ASSERT_TRUE(plug->setProgram(2));
    hook()->clearLog();
    EXPECT_EQ(plug->loadBankFile(pathOf("Sounds.fxb")), 0);
    EXPECT_EQ(entriesOf(log(), kZolLogSetParameter).size(), 2u) << "program 0 only was applied";
    EXPECT_FALSE(plug->isFaulted());
    EXPECT_EQ(plug->getProgram(), 2) << "the program selected before is selected again";
}

TEST_F(ZolPlugFiles, LoadFailuresAndRefusals)
{
    ZolPlug* plug = load("flags=16;programs=2;parameters=3");
    ZolPlug* other = load("flags=16;programs=2;parameters=3;pluginId=77");
    ASSERT_TRUE(plug && other);
    EXPECT_EQ(plug->loadProgramFile(pathOf("Missing.fxp")), -1);
    EXPECT_EQ(plug->loadBankFile(pathOf("Missing.fxb")), -1);

    ASSERT_EQ(other->saveProgramFile(pathOf("Other.fxp")), 1);
    ASSERT_EQ(other->saveBankFile(pathOf("Other.fxb")), 1);
    std::vector<float> before = parametersOf(plug);
    EXPECT_EQ(plug->loadProgramFile(pathOf("Other.fxp")), 0);
    EXPECT_EQ(plug->loadBankFile(pathOf("Other.fxb")), 0);
    EXPECT_EQ(plug->loadBankFile(pathOf("Other.fxp")), 0);
    EXPECT_EQ(parametersOf(plug), before);

    ZolPlug* empty = load("flags=16;programs=0;parameters=3;pluginId=1");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->saveBankFile(pathOf("Empty.fxb")), 0);
    EXPECT_EQ(GetFileAttributesA((folder + "Empty.fxb").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A save ended by force (the program ended from outside) at a moment its new file stands beside the target:
// the target keeps what it held, and the file left beside it bears a name of the save's own, which the next
// save of the target removes, replacing the target with a whole new file. A child run of this program
// loads the plug-in and does the save alone, ending itself at the plug-in's first call of the write.
struct ForcedEndRow
{
    const char* what;
    const char* plugin;
    bool bank;
    const char* point; // the plug-in's call at which the program ends
};

const ForcedEndRow kForcedEndRows[] = {
    {"ProgramOfValues", "flags=16;programs=3;parameters=2", false, "op.5"}, // its name, before any byte
    {"BankOfValues", "flags=16;programs=3;parameters=2", true, "op.3"},     // the current program, after the head
    {"ProgramChunk", "flags=48;programs=3;parameters=2", false, "op.23"},
    {"BankChunk", "flags=48;programs=3;parameters=2", true, "op.23"},
};

// The child's orders: the row (by its name) and the file to save.
const char* const kForcedEndRowVariable = "ZOLPLUG_FORCED_END_ROW";
const char* const kForcedEndFileVariable = "ZOLPLUG_FORCED_END_FILE";
// The child's exit code when it ended itself at the plug-in's call.
const DWORD kEndedAtTheCall = 3;

LONG CALLBACK endAtTheInstrumentsFault(EXCEPTION_POINTERS* pointers)
{
    if (pointers->ExceptionRecord->ExceptionCode == kZolInstrumentFaultCode)
        TerminateProcess(GetCurrentProcess(), kEndedAtTheCall);
    return EXCEPTION_CONTINUE_SEARCH;
}

std::string saveName(const ForcedEndRow& row) { return row.bank ? "Sounds.fxb" : "Sound.fxp"; }

class ZolPlugForcedEnd : public ZolPlugFixture, public ::testing::WithParamInterface<ForcedEndRow>
{
protected:
    void SetUp() override
    {
        ZolPlugFixture::SetUp();
        folder = makeTempFolder("ZolPlugForcedEnd");
    }
    void TearDown() override
    {
        removeFolder(folder);
        ZolPlugFixture::TearDown();
    }

    std::string folder;
};

TEST_P(ZolPlugForcedEnd, LeavesTheTargetAndAFileTheNextSaveRemoves)
{
    const ForcedEndRow& row = GetParam();
    ZolPlug* plug = load(row.plugin);
    ASSERT_NE(plug, nullptr);
    const std::string name = saveName(row);
    const std::string native = folder + name;
    const FNPath path(native.c_str(), FPath::kFile);
    auto save = [&] { return row.bank ? plug->saveBankFile(path) : plug->saveProgramFile(path); };
    const Bytes old(100, 0x5A);
    writeFileBytes(native, old);

    const enginetest::ChildRun child = enginetest::runThisProgram(
        "ZolPlugForcedEndChild.SavesUntilTheProgramEnds",
        {{kForcedEndRowVariable, row.what}, {kForcedEndFileVariable, native}},
        module->handle);
    ASSERT_TRUE(child.started);
    ASSERT_TRUE(child.ended) << "the child hung:\n" << child.output;
    ASSERT_EQ(child.exitCode, kEndedAtTheCall) << child.output;
    EXPECT_EQ(fileBytes(native), old);
    std::vector<std::string> left = filesIn(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>({name, FFileReplacement::newFileName(name.c_str()).text()}));

    EXPECT_EQ(save(), 1);
    EXPECT_EQ(fileBytes(native), row.bank ? writeBankOf(plug) : writeProgramOf(plug));
    EXPECT_EQ(filesIn(folder), std::vector<std::string>({name}));
}

// Runs only as the child run of ZolPlugForcedEnd: loads the plug-in from the module beside the program,
// which its parent placed and holds, and saves until the plug-in's call ends the program.
TEST(ZolPlugForcedEndChild, SavesUntilTheProgramEnds)
{
    if (!enginetest::isChildRun())
        GTEST_SKIP() << "only as the child run of ZolPlugForcedEnd";
    char text[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA(kForcedEndRowVariable, text, sizeof text), 0u);
    const ForcedEndRow* found = std::find_if(std::begin(kForcedEndRows), std::end(kForcedEndRows),
                                             [&](const ForcedEndRow& each) { return std::strcmp(each.what, text) == 0; });
    ASSERT_NE(found, std::end(kForcedEndRows)) << text;
    const ForcedEndRow& row = *found;
    ASSERT_GT(GetEnvironmentVariableA(kForcedEndFileVariable, text, sizeof text), 0u);
    const FNPath path(text, FPath::kFile);

    InstrumentModule module(besideModulePath());
    ASSERT_NE(module.hook, nullptr);
    std::string why;
    ASSERT_TRUE(enginetest::isTheParentsImage(module.handle, why)) << why;
    module.hook->reset();
    ZolPlugList list(nullptr, true);
    ASSERT_EQ(list.getModuleCount(), 1);
    ASSERT_GE(module.hook->configure(row.plugin), 0);
    ZolPlug* plug = list.loadPlugin(0);
    ASSERT_NE(plug, nullptr);
    ASSERT_GE(module.hook->configure(zolInstrumentFault(row.point, "raise").c_str()), 0);
    AddVectoredExceptionHandler(1, &endAtTheInstrumentsFault);
    const int32 saved = row.bank ? plug->saveBankFile(path) : plug->saveProgramFile(path);
    FAIL() << "the save ran to its end (" << saved << ") without the plug-in's call that ends the program";
}

INSTANTIATE_TEST_SUITE_P(ProgramsAndBanks, ZolPlugForcedEnd, ::testing::ValuesIn(kForcedEndRows),
                         [](const ::testing::TestParamInfo<ForcedEndRow>& info) { return std::string(info.param.what); });

} // namespace
} // namespace zolplug_test
