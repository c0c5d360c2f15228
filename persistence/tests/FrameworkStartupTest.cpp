// The framework's start-up sequence with the registrations of the real program. The hook lists run once
// per process, so the whole sequence is one test; no other test of this program runs the hook lists.
#include <gtest/gtest.h>

#include "core/CmDate.h"
#include "core/CmHostInterfaceIds.h"
#include "core/CmTime.h"
#include "core/FPlugDependencies.h"
#include "core/threads/FAllocator.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/settings/FDefaultsFileInterface.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlParserInterface.h"
#include "persistence/xml/FXmlWriterInterface.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FFileType.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPathInterface.h"
#include "platform/startup/FFrameworkStartup.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FPostInitializer.h"
#include "platform/startup/FPreInitializer.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The hooks are plain functions without a context argument, so their log has to be reachable
// globally. As a local static it is built on first use, whatever the order in which other static
// objects are set up.
std::vector<std::string>& startupCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Limits the restorer's entries to the start-up under test, as the restorer stays registered with
// the pool afterwards.
bool gStartupRecording = false;

// Logs the descriptions of two file types, or "missing" for one not found, which shows whether the
// types are already registered when pre-initializers run.
bool startupPreInitializer()
{
    const FFileType* xml = findFileType("xml");
    const FFileType* archive = findFileType("rrf");
    startupCalls().push_back(std::string("pre, types ") + (archive ? archive->getDescription().getText() : "missing") +
                             ", " + (xml ? xml->getDescription().getText() : "missing"));
    return true;
}
// Passing false asks for the group without creating it. A null result thus means that the store
// was not read before the initializers.
bool startupInitializer()
{
    bool loaded = FDefaultPool::instance()->getDefaults("StartupTest", 0, false) != nullptr;
    startupCalls().push_back(loaded ? "init, store loaded" : "init, store empty");
    return true;
}
bool startupPostInitializer()
{
    startupCalls().push_back("post");
    return true;
}
// Would log "application, restored" if the pool were already loaded. The test expects the plain
// word, which places the restore after the application's own start.
bool startupApplication()
{
    startupCalls().push_back(FDefaultPool::instance()->isLoaded() ? "application, restored" : "application");
    return true;
}
void startupRestorer()
{
    if (gStartupRecording)
        startupCalls().push_back("restore");
}
bool startupFailingPreInitializer()
{
    startupCalls().push_back("failing pre");
    return false;
}
bool startupLateInitializer()
{
    startupCalls().push_back("late init");
    return true;
}

} // namespace

TEST(FrameworkStartup, RunsTheProgramsRegistrationsInOrder)
{
    // A settings folder of its own, holding a store with one group.
    static int made = 0;
    // Kept so that the last step can put the name back for the tests that follow.
    CmCString previousFolder = FFolderLocations::getApplicationFolderName();
    // The process id separates programs running at the same time, and the counter separates
    // repeated runs within one process.
    FFolderLocations::setApplicationFolderName(
        ("framework-startup-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made)).c_str());
    CmCString folder;
    ASSERT_TRUE(FFolderLocations::getFolder(FFolderLocations::kSettingsFolder, folder));
    {
        // Fills a pool of its own instead of the shared instance. The group can then reach the
        // shared instance only by way of the file, which is what "init, store loaded" relies on.
        FDefaultPool stored;
        stored.getDefaults("StartupTest", 0, true)->setString("from", "file");
        ASSERT_TRUE(saveObjectToFile(FDefaultPool::kFileName, FDefaultPool::kRootName, &stored, false));
    }

    // The hooks have to be registered before initializeFramework runs the lists, each under a name
    // of its own.
    FPreInitializer pre(&startupPreInitializer, "StartupTestPre", 0);
    FInitializer init(&startupInitializer, "StartupTestInit", "FPlugDependencies");
    FPostInitializer post(&startupPostInitializer, "StartupTestPost");
    // A static is initialized once per process, so repeating the test does not add the restorer a
    // second time.
    static bool restorerAdded = FDefaultPool::addRestorer(&startupRestorer);
    ASSERT_TRUE(restorerAdded);
    gStartupRecording = true;
    startupCalls().clear();

    // The dependency registry is offered by its initializer, not before.
    runHostClassRegistrations();
    EXPECT_EQ(getHostClassInstance(FPlugDependenciesInterface::iid.bytes()), nullptr);

    ASSERT_TRUE(initializeFramework());
    EXPECT_EQ(startupCalls(), (std::vector<std::string>{"pre, types Ravelmont Resource File, XML File", "init, store loaded"}));
    EXPECT_FALSE(FDefaultPool::instance()->isLoaded()) << "the store is not restored before the start-up";
    ASSERT_TRUE(startFramework(&startupApplication));
    // The log is not cleared between the two phases, so this list repeats the first two entries
    // and also shows that neither hook ran again.
    EXPECT_EQ(startupCalls(), (std::vector<std::string>{"pre, types Ravelmont Resource File, XML File", "init, store loaded", "post",
                                                       "application", "restore"}));
    EXPECT_TRUE(FDefaultPool::instance()->isLoaded());
    // From here on a restore leaves no entry, which keeps the later check of the failing start-up
    // exact.
    gStartupRecording = false;

    // Every host class of the framework answers its identifier; factories make a new object per request.
    struct HostClass
    {
        const char* what;
        const FUID& iid;
        bool newPerRequest;
    } hostClasses[] = {
        {"XML parser", FXmlParserInterface::iid, true},
        {"XML parser, older identifier", FXmlParserInterface::iid2, true},
        {"XML writer", FXmlWriterInterface::iid, true},
        {"memory stream", FMemoryStreamInterface::iid, true},
        {"native path", FPathInterface::iid, true},
        {"native path, second identifier", FPathInterface::iid2, true},
        {"allocator", FAllocatorInterface::iid, false},
        {"time", CmTimeInterface::iid, true},
        {"date", CmDateInterface::iid, true},
        {"settings store", FDefaultsInterface::iid, false},
        {"settings store, second identifier", FDefaultsInterface::iid2, false},
        {"private settings pool", FDefaultsFileInterface::iid, true},
        {"dependency registry", FPlugDependenciesInterface::iid, false},
        {"alert service", CmHostInterfaceIds::alert(), false},
    };
    for (const HostClass& c : hostClasses) {
        SCOPED_TRACE(c.what);
        // The first object is still held while the second is requested. A new object can therefore
        // not land on the same address, and comparing the pointers reliably tells a factory from a
        // shared instance.
        void* first = nullptr;
        ASSERT_EQ(hostCreateInstance(c.iid.bytes(), &first), 0);
        FInterface* second = getHostClassInstance(c.iid.bytes());
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first != second, c.newPerRequest);
        void* asked = nullptr;
        // The object must also answer the identifier it was requested by. A successful query adds
        // a reference, which is released right away.
        EXPECT_EQ(second->queryInterface(c.iid.bytes(), &asked), kResultOk);
        ASSERT_NE(asked, nullptr);
        static_cast<FInterface*>(asked)->release();
        second->release();
        // For a shared instance both pointers are equal and the release above was its only one
        // here; a factory's first object needs its own.
        if (first != second)
            static_cast<FInterface*>(first)->release();
    }
    // The registry that was absent before initialization must now be the very object that
    // current() returns.
    EXPECT_EQ(getHostClassInstance(FPlugDependenciesInterface::iid.bytes()),
              static_cast<FInterface*>(FPlugDependencies::current()));

    // At exit the store is written; the terminators destroy the dependency registry.
    FDefaultPool::instance()->getDefaults("StartupTest", 0, false)->setString("from", "exit");
    EXPECT_TRUE(exitFramework());
    {
        // Reads the file into a fresh pool, so "exit" can only come from what exitFramework wrote.
        // Had nothing been saved, the value would still be "file".
        FDefaultPool written;
        ASSERT_TRUE(loadObjectFromFile(FDefaultPool::kFileName, FDefaultPool::kRootName, &written));
        FDefaults* group = written.getDefaults("StartupTest", 0, false);
        ASSERT_NE(group, nullptr);
        EXPECT_STREQ(group->getString("from"), "exit");
    }
    terminateFramework();
    EXPECT_EQ(FPlugDependencies::current(), nullptr);

    // A failing pre-initializer abandons the start-up: the initializers registered with it never run.
    startupCalls().clear();
    FPreInitializer failing(&startupFailingPreInitializer, "StartupTestFailing", 0);
    FInitializer late(&startupLateInitializer, "StartupTestLate");
    EXPECT_FALSE(initializeFramework());
    // Running the initializers by hand still succeeds but must not call the late one. Only
    // "failing pre" may be in the log, so the abandoned start-up leaves nothing pending.
    EXPECT_TRUE(runInitializers());
    EXPECT_EQ(startupCalls(), std::vector<std::string>{"failing pre"});

    // Undoes what outlives the test: the group in the shared pool, the folder on disk and the
    // application folder name. The folder is found by the path saved at the beginning.
    FDefaultPool::instance()->removeDefaults("StartupTest", 0);
    FNPath settings(folder.getText(), FPath::kFolder);
    FNFileSystem::instance()->removeFolder(&settings, true);
    FFolderLocations::setApplicationFolderName(previousFolder.getText());
}
