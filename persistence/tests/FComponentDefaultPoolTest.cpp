/*
 * Checks the settings pools a component gets from the host: one shared pool for the whole process,
 * and a new private pool for each request that can also save to and load from files. The helpers
 * request a private pool through its file interface and then ask the same object for its values
 * interface; each of the two pointers holds a reference that the test must release. The file tests
 * run in a settings folder of their own, which the fixture sets up and removes.
 */
#include <gtest/gtest.h>

#include "persistence/tests/FAttributeTestSupport.h"

#include "persistence/settings/FComponentDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

FDefaultsFileInterface* componentPoolRequest()
{
    // Each request runs the registrations, so running them repeatedly in one process has to be
    // harmless.
    runHostClassRegistrations();
    void* made = nullptr;
    // The caller owns the one reference of the new object, or gets null when the host could not
    // make it.
    EXPECT_EQ(hostCreateInstance(FDefaultsFileInterface::iid.bytes(), &made), 0);
    return static_cast<FDefaultsFileInterface*>(made);
}

FDefaultsInterface* componentPoolValues(FDefaultsFileInterface* file)
{
    FDefaultsInterface* values = nullptr;
    EXPECT_EQ(file->queryInterface(FDefaultsInterface::iid.bytes(), reinterpret_cast<void**>(&values)), kResultOk);
    return values;
}

// A settings folder of its own for each test, removed afterwards.
class ComponentPoolFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int made = 0;
        previous = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            ("component-pool-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made)).c_str());
        CmCString folder;
        // Asked for after the name is changed: TearDown removes the folder remembered here, so it
        // has to be the test's own.
        ASSERT_TRUE(FFolderLocations::getFolder(FFolderLocations::kSettingsFolder, folder));
        settingsFolder = folder.text();
    }
    void TearDown() override
    {
        FNPath folder(settingsFolder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previous.text());
    }
    std::string fileText(const char* name) const
    {
        // Binary mode leaves line ends alone, so two files can be compared byte for byte. A
        // missing file gives an empty text.
        std::ifstream in(settingsFolder + "\\" + name + ".xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    CmCString previous;
    std::string settingsFolder;
};

} // namespace

TEST(FComponentDefaultPool, HostHandsOutTheProcessPoolAndNewPrivatePools)
{
    runHostClassRegistrations();
    FInterface* expected = FDefaultPool::instance()->getInterface();
    EXPECT_EQ(getHostClassInstance(FDefaultsInterface::iid.bytes()), expected);
    EXPECT_EQ(getHostClassInstance(FDefaultsInterface::iid2.bytes()), expected);
    // The answer stays 1 whatever was handed out before, so the pointers from the two calls above
    // need no release.
    EXPECT_EQ(expected->release(), 1u) << "the process-wide pool does not count";

    attrtest::LeakCheck leaks;
    FDefaultsFileInterface* first = componentPoolRequest();
    FDefaultsFileInterface* second = componentPoolRequest();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(static_cast<FInterface*>(first), expected);

    // Every entry point counts on the one object; the last release destroys it with its groups.
    FDefaultsInterface* values = componentPoolValues(first);
    ASSERT_NE(values, nullptr);
    // The pool takes over the new object's reference: the live count rises by one here and falls
    // back when the pool goes.
    EXPECT_TRUE(values->setObject("Group", "object", new ArchTestCounted(3)));
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 1);
    FDefaultsFileInterface* again = nullptr;
    ASSERT_EQ(values->queryInterface(FDefaultsFileInterface::iid.bytes(), reinterpret_cast<void**>(&again)),
              kResultOk);
    EXPECT_EQ(again, first);
    CmObject* object = nullptr;
    ASSERT_EQ(first->queryInterface(CmObject::iid.bytes(), reinterpret_cast<void**>(&object)), kResultOk);
    EXPECT_TRUE(object->isTypeOf("FDefaultPool"));
    // The request and the two counted queries make 3. Asking for CmObject added nothing, so this
    // pointer is not released below.
    EXPECT_EQ(object->getRefCount(), 3);
    EXPECT_EQ(again->release(), 2u);
    EXPECT_EQ(values->release(), 1u);
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before);
    EXPECT_EQ(second->release(), 0u);

    // The process-wide pool offers no file interface.
    void* none = nullptr;
    EXPECT_NE(FDefaultPool::instance()->queryInterface(FDefaultsFileInterface::iid.bytes(), &none), kResultOk);
}

TEST_F(ComponentPoolFiles, PrivatePoolSavesAndLoadsItsOwnFiles)
{
    FDefaultsFileInterface* writer = componentPoolRequest();
    FDefaultsInterface* written = componentPoolValues(writer);
    // The groups are made in the order b, A, c, while the file is expected to list A, b, c: sorted
    // by name and not by when they were added.
    EXPECT_TRUE(written->setInt("b", "count", 7));
    EXPECT_TRUE(written->setString("A", "name", "first"));
    EXPECT_TRUE(written->setFloat("c", "gain", 0.5));
    int32 missing = 0;
    EXPECT_FALSE(written->getInt("Empty", "nothing", &missing)) << "asking makes an empty group";
    // A private pool writes without any start-up restore.
    EXPECT_TRUE(writer->save("ComponentSettings", "Component"));
    std::string text = fileText("ComponentSettings");
    EXPECT_NE(text.find("Component"), std::string::npos);
    EXPECT_EQ(text.find("Empty"), std::string::npos) << "empty groups are not written";
    // The quotes are part of the search, so a single letter is found as a whole quoted name and
    // not inside some other word.
    size_t a = text.find("\"A\"");
    size_t b = text.find("\"b\"");
    size_t c = text.find("\"c\"");
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    written->release();
    writer->release();

    // A fresh pool starts without these groups, so the values below can only come from the file.
    FDefaultsFileInterface* reader = componentPoolRequest();
    FDefaultsInterface* read = componentPoolValues(reader);
    EXPECT_FALSE(reader->load("NoSuchComponentSettings", "Component"));
    EXPECT_TRUE(reader->load("ComponentSettings", "Component"));
    int32 count = 0;
    double gain = 0;
    EXPECT_TRUE(read->getInt("b", "count", &count));
    EXPECT_EQ(count, 7);
    EXPECT_STREQ(read->getString("A", "name"), "first");
    EXPECT_TRUE(read->getFloat("c", "gain", &gain));
    // 0.5 has an exact binary form, so it can be compared for equality after the trip through
    // text.
    EXPECT_EQ(gain, 0.5);

    // Saved again under another name, the file holds the same groups in the same order.
    EXPECT_TRUE(reader->save("ComponentSettingsCopy", "Component"));
    // The failed load before, the reads and the new file name must leave no trace in the text.
    EXPECT_EQ(fileText("ComponentSettingsCopy"), text);

    // A component's null or empty file name reads and writes nothing.
    EXPECT_FALSE(reader->load(nullptr, "Component"));
    EXPECT_FALSE(reader->save("", "Component"));
    EXPECT_FALSE(reader->save(nullptr, "Component"));
    read->release();
    reader->release();
}
