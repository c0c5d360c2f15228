// Program and bank files on disk: saving through a new file that replaces the target only when it is
// complete, loading, the file's path for the plug-in while it is read or written, and failures.
#include "engine/tests/plugin/ZolPlugProgramsTestSupport.h"

#include "platform/files/FFileType.h"
#include "platform/files/FNPath.h"

#include <fstream>
#include <iterator>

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

    // A folder that does not exist: nothing is created.
    FNPath missing((folder + "No Such Folder\\Keep.fxb").c_str(), FPath::kFile);
    EXPECT_EQ(plug->saveBankFile(missing), -1);
    EXPECT_EQ(GetFileAttributesA((folder + "No Such Folder").c_str()), INVALID_FILE_ATTRIBUTES);
    // A name the file system refuses.
    EXPECT_EQ(plug->saveProgramFile(pathOf("CON")), -1);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>({"Keep.fxb"}));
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

} // namespace
} // namespace zolplug_test
