#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/CmTextComparisons.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/components/FPluginComponent.h"
#include "platform/files/FNFileSystem.h"
#include "platform/tests/FileTestSupport.h"
#include "platform/tests/ModuleFaultSupport.h"
#include "platform/tests/StandinModuleSupport.h"
#include "core/tests/CmCaseModeScope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using standintest::id;
using standintest::modulePath;

std::string folderOf(FComponentRegistry& registry, const uint32 (&w)[4])
{
    FComponentDescription* description = registry.findComponentById(id(w));
    return description ? description->getFolder().getText() : "<none>";
}

TEST(FModule, LoadsTheFactoryAndUnloadsWithTheUseCount)
{
    FModule tools(modulePath("StandinTools.dll").get());
    CmCString name;
    tools.getName(name);
    EXPECT_STREQ(name.getText(), "StandinTools");
    EXPECT_EQ(tools.getProcAddress("GetPluginFactory"), nullptr);
    FPluginFactoryInterface* factory = tools.getFactory(true);
    ASSERT_NE(factory, nullptr);
    EXPECT_NE(tools.getProcAddress("GetPluginFactory"), nullptr);
    EXPECT_EQ(factory->countClasses(), 5);
    EXPECT_EQ(tools.incUseCount(), 1);
    EXPECT_EQ(tools.incUseCount(), 2);
    EXPECT_EQ(tools.decUseCount(0), 1);
    EXPECT_TRUE(tools.isLoaded());
    EXPECT_EQ(tools.decUseCount(0), 0);
    EXPECT_FALSE(tools.isLoaded());
    EXPECT_EQ(tools.getFactory(false), nullptr);

    // Kept loaded: the count drops to 0 and the library stays.
    FModule kept(modulePath("Sub\\Deep\\StandinKept.dll").get());
    ASSERT_NE(kept.getFactory(true), nullptr);
    FFactoryInfo info = {};
    info.flags = 8;
    kept.setFactoryInfo(info);
    kept.incUseCount();
    EXPECT_EQ(kept.decUseCount(0), 0);
    EXPECT_TRUE(kept.isLoaded());

    // Equal when the paths are.
    FModule again(modulePath("standintools.DLL").get());
    EXPECT_TRUE(tools.isEqual(&again));
    EXPECT_FALSE(tools.isEqual(&kept));
}

TEST(FModule, BrokenModulesDoNotLoad)
{
    const char* broken[] = {"Broken\\StandinNoEntry.dll", "Broken\\StandinNullFactory.dll", "NoSuchModule.dll"};
    for (const char* file : broken) {
        FModule module(modulePath(file).get());
        EXPECT_FALSE(module.load()) << file;
        EXPECT_FALSE(module.isLoaded()) << file;
        EXPECT_EQ(module.getFactory(true), nullptr) << file;
    }
    // A path that is no native path is not loaded.
    FPath foreign("StandinTools.dll", "x:/", FPath::kFile);
    FModule plain(&foreign);
    EXPECT_FALSE(plain.load());
}

// The scanner's keys and folders, as the registry (the scanner "Components") makes them.
TEST(FModuleScanner, CacheKeysRelativeFoldersAndAcceptedFiles)
{
    FComponentRegistry registry;
    CmCString key;
    registry.makeCacheKey(key, modulePath("StandinTools.dll"));
    EXPECT_STREQ(key.getText(), "Components\\StandinTools");
    registry.makeCacheKey(key, modulePath("Sub\\Deep\\StandinKept.dll"));
    EXPECT_STREQ(key.getText(), "Components\\Sub\\Deep\\StandinKept");
    FNPath elsewhere("C:\\Elsewhere\\Other.dll", FPath::kFile);
    registry.makeCacheKey(key, &elsewhere);
    EXPECT_STREQ(key.getText(), "Components\\Other");

    CmCString folder;
    EXPECT_FALSE(registry.getRelativeFolder(modulePath("StandinTools.dll"), folder)); // outside a scan

    struct Case
    {
        const char* name;
        bool accepted;
    } cases[] = {{"a.dll", true}, {"B.DLL", true}, {"c.Dll", true}, {"d.dl", false}, {"e.dll.txt", false},
                 {"f.exe", false}};
    for (const Case& c : cases) {
        FNPath file((std::string("C:\\x\\") + c.name).c_str(), FPath::kFile);
        EXPECT_EQ(registry.acceptFile(&file), c.accepted) << c.name;
    }
    FNPath folderPath("C:\\x\\y.dll", FPath::kFolder);
    EXPECT_FALSE(registry.acceptFile(&folderPath));
}

// Two runs of the program: the first reads every module, the second takes what the cache holds.
TEST(FModuleScanner, ClassInformationCacheAcrossTwoRuns)
{
    standintest::clearModuleCache();
    std::set<std::string> firstModules;
    {
        standintest::ClassLog log;
        FComponentRegistry run;
        EXPECT_EQ(run.countComponents(STANDIN_TOOL_CATEGORY), 4);
        EXPECT_EQ(run.countComponents(STANDIN_TOOL_CATEGORY), 4); // scanned once
        EXPECT_EQ(run.scan(), 0);
        EXPECT_EQ(run.countComponents(STANDIN_FILTER_CATEGORY), 4);
        EXPECT_EQ(run.countComponents(STANDIN_SERVICE_CATEGORY), 2);
        for (int32 i = 0; i < run.countModules(); ++i) {
            CmCString name;
            run.getModule(i)->getName(name);
            firstModules.insert(name.getText());
        }
        EXPECT_EQ(firstModules, (std::set<std::string>{"StandinTools", "StandinMore", "StandinKept",
                                                       "StandinUncached", "StandinLyingCount"}));
        EXPECT_TRUE(log.restored.empty());
        EXPECT_TRUE(log.wasStored("Tool A"));
        EXPECT_FALSE(log.wasStored("More Duplicate")); // the tools module is met first and wins
        EXPECT_TRUE(log.wasStored("More Third"));

        // What the descriptions tell.
        FComponentDescription* toolA = run.findComponentById(id(kStandinToolAWords));
        FComponentDescription* toolB = run.findComponentById(id(kStandinToolBWords));
        ASSERT_TRUE(toolA && toolB);
        EXPECT_EQ(toolA->getCardinality(), 1);
        EXPECT_EQ(toolB->getCardinality(), 0x7FFFFFFF);
        EXPECT_STREQ(toolA->getVendor().getText(), STANDIN_VENDOR);
        EXPECT_STREQ(toolA->getUrl().getText(), STANDIN_URL);
        EXPECT_STREQ(toolA->getEmail().getText(), STANDIN_EMAIL);
        EXPECT_STREQ(toolB->getVendor().getText(), STANDIN_CLASS_VENDOR);
        EXPECT_STREQ(toolB->getUrl().getText(), "");
        EXPECT_STREQ(toolB->getEmail().getText(), "");
        EXPECT_STREQ(toolA->getVersion().getText(), "1.2.3");
        EXPECT_STREQ(toolA->getModuleName().getText(), "StandinTools.dll");
        EXPECT_EQ(folderOf(run, kStandinToolAWords), "");
        EXPECT_EQ(folderOf(run, kStandinKeptWords), "Sub\\Deep");
        EXPECT_EQ(folderOf(run, kStandinMoreThirdWords), "Sub");

        // Modules are unloaded once read, unless they ask to stay.
        EXPECT_FALSE(run.findModule("StandinTools")->isLoaded());
        EXPECT_TRUE(run.findModule("StandinKept")->isLoaded());
        EXPECT_EQ(run.findModule("StandinBroken"), nullptr);
        EXPECT_EQ(run.indexOfModule("standintools"), -1); // the default case mode

        // The cache groups.
        FDefaultPool* pool = FDefaultPool::instance();
        FDefaults* more = pool->getDefaults("Components\\Sub\\StandinMore", 1, false);
        ASSERT_NE(more, nullptr);
        int32 value = 0;
        EXPECT_TRUE(more->getInt("NumClasses", &value));
        EXPECT_EQ(value, 3);
        EXPECT_STREQ(more->getString("Class 00 - Name"), "More First");
        EXPECT_EQ(more->getString("Class 01 - Name"), nullptr);
        EXPECT_STREQ(more->getString("Class 02 - Name"), "More Third");
        EXPECT_STREQ(more->getString("Vendor"), STANDIN_VENDOR);
        EXPECT_TRUE(more->getInt("LastModified", &value));
        EXPECT_NE(value, 0);
        FDefaults* tools = pool->getDefaults("Components\\StandinTools", 1, false);
        ASSERT_NE(tools, nullptr);
        char cid[33];
        id(kStandinToolBWords).toString(cid);
        EXPECT_STREQ(tools->getString("Class 01 - CID"), cid);
        EXPECT_TRUE(tools->getInt("Class 01 - Cardinality", &value));
        EXPECT_EQ(value, 3);
        EXPECT_STREQ(tools->getString("Class 04 - Category"), "Service");
        FDefaults* uncached = pool->getDefaults("Components\\Sub\\StandinUncached", 1, false);
        ASSERT_NE(uncached, nullptr);
        EXPECT_TRUE(uncached->getInt("NumClasses", &value));
        EXPECT_EQ(value, -1);
        EXPECT_EQ(uncached->getString("Class 00 - CID"), nullptr);
    }
    {
        standintest::ClassLog log;
        int32 entries = standintest::factoryEntries();
        FComponentRegistry run;
        EXPECT_EQ(run.countComponents(STANDIN_TOOL_CATEGORY), 4);
        EXPECT_TRUE(log.wasRestored("Tool A"));
        EXPECT_TRUE(log.wasRestored("Refusing Service"));
        EXPECT_TRUE(log.wasRestored("Kept Filter"));
        EXPECT_FALSE(log.wasStored("Tool A"));
        // The module whose second class was skipped and the uncached module are read again.
        EXPECT_TRUE(log.wasStored("More First"));
        EXPECT_TRUE(log.wasStored("More Third"));
        EXPECT_TRUE(log.wasStored("Uncached Filter"));
        EXPECT_GE(standintest::factoryEntries() - entries, 2);
        // From the cache, without loading: a kept module is not loaded either.
        EXPECT_FALSE(run.findModule("StandinKept")->isLoaded());
        EXPECT_STREQ(run.findComponentById(id(kStandinToolAWords))->getUrl().getText(), STANDIN_URL);
        EXPECT_EQ(folderOf(run, kStandinKeptWords), "Sub\\Deep");
    }
}

class ChangedModuleTest : public filetest::ScratchFolder
{
};

// A module whose file changed since its cache was written is read again.
TEST_F(ChangedModuleTest, ChangedFileIsReadAgain)
{
    std::string copy = at("StandinCopy.dll");
    ASSERT_TRUE(CopyFileA(modulePath("StandinTools.dll")->getFullPathText().getText(), copy.c_str(), FALSE));
    CmRef<FNPath> folder = cmNew<FNPath>(root.c_str(), FPath::kFolder);
    auto runOnce = [&](standintest::ClassLog& log) {
        FComponentRegistry run;
        EXPECT_EQ(run.scanFolder(folder, nullptr), 1);
        EXPECT_EQ(run.countModules(), 1);
        EXPECT_EQ(folderOf(run, kStandinToolAWords), "");
    };
    FDefaultPool::instance()->removeDefaults("Components\\StandinCopy", 1);
    {
        standintest::ClassLog log;
        runOnce(log);
        EXPECT_TRUE(log.wasStored("Tool A"));
    }
    {
        standintest::ClassLog log;
        runOnce(log);
        EXPECT_TRUE(log.wasRestored("Tool A"));
        EXPECT_FALSE(log.wasStored("Tool A"));
    }
    // An older time counts as a change as well.
    HANDLE h = CreateFileA(copy.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME written;
    GetFileTime(h, nullptr, nullptr, &written);
    ULARGE_INTEGER t;
    t.LowPart = written.dwLowDateTime;
    t.HighPart = written.dwHighDateTime;
    t.QuadPart -= 3600ull * 10000000ull;
    written.dwLowDateTime = t.LowPart;
    written.dwHighDateTime = t.HighPart;
    SetFileTime(h, nullptr, nullptr, &written);
    CloseHandle(h);
    {
        standintest::ClassLog log;
        runOnce(log);
        EXPECT_TRUE(log.wasStored("Tool A"));
        EXPECT_FALSE(log.wasRestored("Tool A"));
    }
    FDefaultPool::instance()->removeDefaults("Components\\StandinCopy", 1);
}

// Incomplete cache groups are refused as a whole and read from the module again.
TEST(FModuleScanner, IncompleteCacheGroupRegistersNothing)
{
    struct Case
    {
        const char* key;
        const char* value; // null removes the key
    } cases[] = {{"Class 01 - Category", nullptr}, {"Class 00 - CID", "not an identifier"},
                 {"Class 02 - CID", "0123456789ABCDEF0123456789ABCDEZ"}, {"NumClasses", nullptr},
                 {"Class 03 - Cardinality", nullptr}};
    for (const Case& c : cases) {
        // A cache that reads back whole from a first registry.
        FDefaultPool::instance()->removeDefaults("Components\\StandinTools", 1);
        {
            FComponentRegistry first;
            first.addModuleFile(modulePath("StandinTools.dll"));
        }
        FDefaults* group = FDefaultPool::instance()->getDefaults("Components\\StandinTools", 1, false);
        ASSERT_NE(group, nullptr);
        if (c.value)
            group->setString(c.key, c.value);
        else
            group->remove(c.key);
        FComponentRegistry run;
        auto module = CmRef<FModuleBase>::adopt(run.createModule(modulePath("StandinTools.dll")));
        EXPECT_FALSE(run.restoreClassInfo(group, module)) << c.key;
        EXPECT_EQ(run.findComponentById(id(kStandinToolAWords)), nullptr) << c.key;
        // The scan then drops the group and reads the module.
        standintest::ClassLog log;
        EXPECT_TRUE(run.addModuleFile(modulePath("StandinTools.dll"))) << c.key;
        EXPECT_TRUE(log.wasStored("Tool A")) << c.key;
    }
}

// A class count in the cache beyond what a module may offer is refused before it sizes anything; the
// group is dropped and the module read again.
TEST(FModuleScanner, AbsurdCachedClassCountIsRefused)
{
    const int32 counts[] = {100000000, FComponentRegistry::kMaxModuleClasses + 1, 0x7FFFFFFF};
    for (int32 count : counts) {
        FDefaultPool::instance()->removeDefaults("Components\\StandinTools", 1);
        {
            FComponentRegistry first;
            first.addModuleFile(modulePath("StandinTools.dll"));
        }
        FDefaults* group = FDefaultPool::instance()->getDefaults("Components\\StandinTools", 1, false);
        ASSERT_NE(group, nullptr);
        group->setInt("NumClasses", count);
        FComponentRegistry run;
        auto module = CmRef<FModuleBase>::adopt(run.createModule(modulePath("StandinTools.dll")));
        EXPECT_FALSE(run.restoreClassInfo(group, module)) << count;
        standintest::ClassLog log;
        EXPECT_TRUE(run.addModuleFile(modulePath("StandinTools.dll"))) << count;
        EXPECT_TRUE(log.wasStored("Tool A")) << count;
        int32 stored = 0;
        group = FDefaultPool::instance()->getDefaults("Components\\StandinTools", 1, false);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->getInt("NumClasses", &stored));
        EXPECT_EQ(stored, 5) << count;
    }
}

TEST(FModuleScanner, BrokenModulesFailAndAreNotTriedAgain)
{
    modulefault::Fixture fault; // the faulting module's report
    std::string faulting = modulefault::modulePath();
    faulting.replace(faulting.rfind('\\') + 1, std::string::npos, "StandinFaulting.dll");
    const std::string broken[] = {standintest::componentsFolder() + "\\Broken\\StandinNoEntry.dll",
                                  standintest::componentsFolder() + "\\Broken\\StandinNullFactory.dll", faulting};
    for (const std::string& file : broken) {
        CmRef<FNPath> path = cmNew<FNPath>(file.c_str(), FPath::kFile);
        FComponentRegistry run;
        EXPECT_FALSE(run.addModuleFile(path)) << file;
        EXPECT_EQ(run.countModules(), 0) << file;
        int32 entries = standintest::factoryEntries();
        auto module = CmRef<FModuleBase>::adopt(run.createModule(path));
        FDefaults* group = FDefaultPool::instance()->getDefaults("Components\\Probe", 1, true);
        EXPECT_FALSE(run.storeClassInfo(group, module)) << file;
        EXPECT_EQ(standintest::factoryEntries(), entries) << file; // remembered as failed: not loaded again
    }
    FDefaultPool::instance()->removeDefaults("Components\\Probe", 1);

    // A module that counts more classes than it describes: the undescribed records stay zero.
    FComponentRegistry run;
    EXPECT_TRUE(run.addModuleFile(modulePath("Broken\\StandinLyingCount.dll")));
    EXPECT_NE(run.findComponentById(id(kStandinLyingWords)), nullptr);
    FComponentDescription* blank = run.findComponentById(FUID());
    ASSERT_NE(blank, nullptr);
    EXPECT_STREQ(blank->getName().getText(), "");
}

class FaultingModuleTest : public filetest::ScratchFolder
{
};

// A module that faults while its classes are read, or counts more classes than a module may offer, fails
// alone: nothing of it is registered or cached, the fault is told, and the program goes on.
TEST_F(FaultingModuleTest, ReadingFailsTheModuleAlone)
{
    struct Case
    {
        const char* call;
        bool faults;
    } cases[] = {{"countClasses", true}, {"getClassInfo", true}, {"hugeCount", false}};
    for (const Case& c : cases) {
        modulefault::Fixture fault;
        // A copy of its own per case: a module that failed is not tried again in the run.
        std::string name = std::string("StandinFaultAt-") + c.call;
        ASSERT_TRUE(CopyFileA(modulefault::modulePath().c_str(), at(name + ".dll").c_str(), FALSE));
        std::string key = "Components\\" + name;
        FDefaultPool::instance()->removeDefaults(key.c_str(), 1);
        fault.faultIn(c.call);
        FComponentRegistry run;
        EXPECT_FALSE(run.addModuleFile(path(name + ".dll"))) << c.call;
        EXPECT_EQ(run.countModules(), 0) << c.call;
        EXPECT_EQ(run.findComponentById(id(kStandinFaultToolWords)), nullptr) << c.call;
        FDefaults* group = FDefaultPool::instance()->getDefaults(key.c_str(), 1, false);
        EXPECT_TRUE(!group || !group->getString("Class 00 - CID")) << c.call;
        EXPECT_EQ(modulefault::boxes(), c.faults ? 1 : 0) << c.call;
        // The registry goes on with other modules.
        fault.faultIn("");
        EXPECT_TRUE(run.addModuleFile(modulePath("StandinTools.dll"))) << c.call;
    }
}

// A module that asks the registry to register its factory's classes is read under the same guard and
// bound.
TEST_F(FaultingModuleTest, FactoryClassesOnTheModulesRequest)
{
    modulefault::Fixture fault;
    ASSERT_TRUE(CopyFileA(modulefault::modulePath().c_str(), at("StandinFaultAtOwn.dll").c_str(), FALSE));
    FDefaultPool::instance()->removeDefaults("Components\\StandinFaultAtOwn", 1);
    FComponentRegistry run;
    ASSERT_TRUE(run.addModuleFile(path("StandinFaultAtOwn.dll")));
    auto module = static_cast<FModule*>(run.getModule(0));
    FPluginFactoryInterface* factory = module->getFactory(true);
    ASSERT_NE(factory, nullptr);
    struct Case
    {
        const char* call;
        tresult result;
        int32 boxes;
    } cases[] = {{"countClasses", kResultFailed, 1}, {"getClassInfo", kResultFailed, 2}, {"hugeCount", kResultFailed, 2},
                 {"", kResultOk, 2}};
    for (const Case& c : cases) {
        fault.faultIn(c.call);
        EXPECT_EQ(run.registerFactoryClasses(factory, factory), c.result) << c.call;
        EXPECT_EQ(modulefault::boxes(), c.boxes) << c.call;
    }
    module->unload();
    FDefaultPool::instance()->removeDefaults("Components\\StandinFaultAtOwn", 1);
}

// Instances of a module class whose factory faults are not made; the registry answers none.
TEST(FModuleFault, InstanceOfAFaultingFactoryIsNone)
{
    modulefault::Fixture fault;
    FComponentRegistry run;
    ASSERT_TRUE(run.addModuleFile(cmNew<FNPath>(modulefault::modulePath().c_str(), FPath::kFile)));
    FUID tool = id(kStandinFaultToolWords);
    fault.faultIn("createInstance");
    EXPECT_EQ(run.createPluginComponent(tool, false), nullptr);
    EXPECT_EQ(run.createPluginComponent(tool, true), nullptr);
    EXPECT_EQ(run.createComponentById(nullptr, tool), nullptr);
    EXPECT_EQ(modulefault::boxes(), 3);
    fault.faultIn("");
    CmObject* made = run.createComponentById(nullptr, tool);
    ASSERT_NE(made, nullptr);
    made->release();
}

// A scanner that makes a plain module for any path and keeps its cache groups under a name of its own.
class CountingScanner : public FModuleScanner
{
public:
    CountingScanner() : FModuleScanner("~ScannerGrowthTest") {}
    ~CountingScanner() override
    {
        CmCString key;
        for (const std::string& file : files) {
            CmRef<FPath> path = cmNew<FPath>(file.c_str(), FPath::kFile);
            makeCacheKey(key, path);
            FDefaultPool::instance()->removeDefaults(key.getText(), 1);
        }
    }
    FModuleBase* createModule(FPath* path) override
    {
        files.push_back(path->getFullPathText().getText());
        return new FModuleBase(path);
    }
    bool add(const std::string& file) { return addModuleFile(cmNew<FPath>(file.c_str(), FPath::kFile)); }
    std::vector<std::string> files;
};

// A scan of n module files takes each once, refusing a file taken before, with a bounded number of
// comparisons per file; the list is walked by index without steps.
TEST(FModuleScanner, TakingEachOfManyModulesComparesABoundedNumberOfModules)
{
    auto work = [](int32_t n) {
        CountingScanner scanner;
        const int64_t before = cmNodeSteps() + cmTextComparisons() + cmElementVisits();
        char file[64];
        for (int32_t i = 0; i < n; ++i) {
            std::snprintf(file, sizeof file, "C:\\Modules\\Folder%d\\Module%06d.dll", i % 7, i);
            EXPECT_TRUE(scanner.add(file)) << file;
            if (i % 5 == 0) {
                EXPECT_FALSE(scanner.add(file)) << "taken before: " << file;
            }
        }
        int32_t named = 0;
        CmCString name;
        for (int32_t i = 0; i < scanner.countModules(); ++i) {
            scanner.getModule(i)->getName(name);
            named += name.isEmpty() ? 0 : 1;
        }
        EXPECT_EQ(named, n);
        return cmNodeSteps() + cmTextComparisons() + cmElementVisits() - before + n;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;

    // A module given back may be taken again; the others stay taken, in the default case mode.
    CmCaseModeScope scope;
    CmStringBuffer::setCaseSensitiveDefault(false);
    CountingScanner scanner;
    ASSERT_TRUE(scanner.add("C:\\Modules\\One.dll"));
    ASSERT_TRUE(scanner.add("C:\\Modules\\Two.dll"));
    auto detached = CmRef<FModuleBase>::adopt(scanner.detachModule(0));
    ASSERT_NE(detached.get(), nullptr);
    EXPECT_TRUE(scanner.add("C:\\MODULES\\one.DLL"));
    EXPECT_FALSE(scanner.add("c:\\modules\\two.dll"));
    EXPECT_EQ(scanner.countModules(), 2);
    EXPECT_EQ(scanner.indexOfModule("Two"), 0);
    CmStringBuffer::setCaseSensitiveDefault(true);
    EXPECT_TRUE(scanner.add("c:\\modules\\two.dll")) << "another file in the case-sensitive mode";
    EXPECT_FALSE(scanner.add("C:\\Modules\\Two.dll"));
}

TEST(FModuleScanner, ModuleListOperations)
{
    FComponentRegistry run;
    CmRef<FNPath> folder = cmNew<FNPath>((standintest::componentsFolder() + "\\Sub").c_str(), FPath::kFolder);
    // Only the files of the given type.
    FFileType other("Other", "othr", "txt", "txt", nullptr);
    EXPECT_EQ(run.scanFolder(folder, &other), 0);
    EXPECT_EQ(run.scanFolder(folder, &run.getModuleFileType()), 3);
    EXPECT_EQ(run.scanFolder(folder, nullptr), 0); // the same files again are refused
    EXPECT_EQ(run.countModules(), 3);
    int32 index = run.indexOfModule("StandinKept");
    ASSERT_GE(index, 0);
    FModuleBase* kept = run.getModule(index);
    auto detached = CmRef<FModuleBase>::adopt(run.detachModule(index));
    EXPECT_EQ(detached.get(), kept);
    EXPECT_EQ(run.countModules(), 2);
    EXPECT_EQ(run.findModule("StandinKept"), nullptr);
    CmRef<FNPath> missing = cmNew<FNPath>("C:\\NoSuchFolder\\Components", FPath::kFolder);
    EXPECT_EQ(run.scanFolder(missing, nullptr), 0);
}

} // namespace

namespace {

// The registry's pre-initializer files the module type with the file types; paths of modules take it.
TEST(FModuleScanner, PreInitializerRegistersTheModuleFileType)
{
    EXPECT_TRUE(FComponentRegistry::preInitialize());
    const FFileType* type = findFileType("dll");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->getDescription().getText(), "Module");
    EXPECT_EQ(type->getTypeCode(), FFileType::codeOf("shlb"));
    EXPECT_TRUE(type->matches(FComponentRegistry::instance()->getModuleFileType()));
}

} // namespace
