// Files beside the program too large to hold: the program starts as it does without them. A translation
// file is told like a damaged one and the program's own translation serves; a help map is not read; and
// the program lets go of each at once, so that it can be renamed and deleted while the program runs.
// These run in a copy of the test program in a folder of its own (the entry standalone_tests_own_folder):
// files beside the test programs' shared folder would reach every other test program started meanwhile.
#include "app/UTranslationReader.h"
#include "app/UTranslator.h"
#include "app/help/UOnlineHelp.h"
#include "core/CmTranslation.h"
#include "engine/plugin/ZolPlug.h"
#include "platform/tests/OwnProgramFolder.h"
#include "platform/tests/SparseFile.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "studio/midi/PMmeMidiSystem.h"
#include "studio/tests/support/ScriptedMidiSystem.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace standalone_test;

// The folder of the test program and the one above it.
std::string programFolder()
{
    const std::string beside = besideProgram("");
    return beside.substr(0, beside.size() - 1);
}

std::string folderAbove()
{
    const std::string folder = programFolder();
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The translator that one start loads: a new one for each, so that each start reads the file beside the
// program (the process's own translator loads once per process). It serves the program through the
// functions by which the program's translator serves it.
UTranslator* startTranslator = nullptr;

const char* startTranslate(const char* key) { return startTranslator->translate(key); }
const char* startFindKey(const char* text) { return startTranslator->findKey(text); }
bool startLoadText(const char* text, int32 length, bool takeLanguageNames)
{
    return startTranslator->loadText(text, length, takeLanguageNames);
}
void startLoad() { startTranslator->load(); }

const CmTranslationFunctions kStartTranslation = {startTranslate, startFindKey, startLoadText, startLoad};

class StartTranslatorScope
{
public:
    explicit StartTranslatorScope(UTranslator& translator) : previous(CmTranslation::install(&kStartTranslation))
    {
        startTranslator = &translator;
    }
    ~StartTranslatorScope()
    {
        CmTranslation::install(previous);
        startTranslator = nullptr;
    }

private:
    const CmTranslationFunctions* previous;
};

std::vector<std::string>& translationBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

class TranslationBoxScope
{
public:
    TranslationBoxScope()
        : previous(UTranslationReader::setErrorHook([](const char* report) { translationBoxes().push_back(report); }))
    {
        translationBoxes().clear();
    }
    ~TranslationBoxScope() { UTranslationReader::setErrorHook(previous); }

private:
    UTranslationReader::ErrorHook previous;
};

// The stand-in driver lies in the test programs' folder above this one: loaded from there first, the
// driver's hooks and the program's registry entry reach the same module.
HMODULE loadDriverFromAbove()
{
    if (HMODULE loaded = GetModuleHandleA("DrexStandin.dll"))
        return loaded;
    return LoadLibraryA((folderAbove() + "DrexStandin.dll").c_str());
}

// The "Help" folder beside the program, there for the test's time.
class HelpFolder
{
public:
    HelpFolder() : path(besideProgram("Help")), made(CreateDirectoryA(path.c_str(), nullptr) != 0) {}
    ~HelpFolder()
    {
        if (made)
            RemoveDirectoryA(path.c_str());
    }
    HelpFolder(const HelpFolder&) = delete;
    HelpFolder& operator=(const HelpFolder&) = delete;

private:
    std::string path;
    bool made;
};

class OrbeluneLargeFilesTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        installMidi(&midiSystem);
        const std::string refused = ownfolder::refusal("standalone_tests_own_folder");
        ASSERT_TRUE(refused.empty()) << refused;
    }

    HMODULE driverModule = loadDriverFromAbove();
    ScriptedMidiSystem midiSystem{{{"Keys"}}};
    StandinDriver driver;
};

TEST_F(OrbeluneLargeFilesTest, FilesTooLargeToHoldBesideTheProgramAreLeftAsDamagedOnesAndTheProgramStarts)
{
    ASSERT_NE(nullptr, driverModule);
    ASSERT_TRUE(driver.configure(""));
    struct Row {
        const char* what;
        const char* file; // beside the program
        bool translation;
    };
    const Row rows[] = {
        {"a translation file of 2 GB", "translation.xml", true},
        {"a help map of 2 GB", "Help\\help map.txt", false},
    };
    HelpFolder helpFolder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        alerts.messages.clear();
        filetest::SparseFile file(besideProgram(row.file), filetest::SparseFile::kTwoGigabytes);
        ASSERT_TRUE(file.isMade()) << "sparse, " << file.onDisk() << " bytes on disk";
        UTranslator translator;
        StartTranslatorScope translating(translator);
        TranslationBoxScope boxes;
        LoopScript script;
        script.add("started", [&file] {
            OrbeluneApplication* application = OrbeluneApplication::getCurrent();
            ASSERT_NE(nullptr, application->getPlugin());
            EXPECT_NE(nullptr, application->getPlugin()->getEditorWindow()) << "the editor window is up";
            UOnlineHelp* help = UOnlineHelp::getInstance();
            ASSERT_NE(nullptr, help);
            EXPECT_EQ(0, help->countHelpFiles()) << "no help map was read";
            EXPECT_TRUE(file.isFree()) << "the program holds the file no longer";
        });
        bool ended = false;
        EXPECT_NO_THROW(ended = runProgram(script));
        EXPECT_TRUE(ended) << script.stuckAt;
        EXPECT_EQ(std::vector<std::string>{"started"}, script.done);
        EXPECT_TRUE(alerts.messages.empty()) << testing::PrintToString(alerts.messages);

        // A translation file is told once, like a damaged one, and what serves is the program's own
        // translation, as without the file.
        UTranslator own;
        (void)own.loadResourceText(nullptr, "translation.xml", true);
        EXPECT_EQ(own.countLanguages(), translator.countLanguages());
        if (row.translation) {
            EXPECT_EQ(1u, translationBoxes().size());
            for (const std::string& box : translationBoxes()) {
                EXPECT_EQ(0u, box.find("An error occurred while parsing translation:\n")) << box;
                EXPECT_NE(std::string::npos, box.find("translation.xml")) << box;
            }
        } else {
            EXPECT_TRUE(translationBoxes().empty()) << testing::PrintToString(translationBoxes());
        }
        EXPECT_TRUE(file.isFree());
        EXPECT_TRUE(file.remove()) << "the file can be deleted";
    }
}

} // namespace
