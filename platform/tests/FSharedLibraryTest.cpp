// The shared-library handle against the test instrument module that lies beside the test program.
#include "platform/modules/FSharedLibrary.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

namespace {

const char* const kSharedLibTestModule = "Orbelune.dll";

// The test instrument beside the test program.
std::string sharedLibModulePath()
{
    // GetModuleFileNameA returns the length without the terminator, which bounds the string.
    // Cutting after the last backslash keeps the backslash: C:\bin\tests.exe leads to the module
    // in C:\bin\.
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path, length);
    return text.substr(0, text.find_last_of('\\') + 1) + kSharedLibTestModule;
}

// Copies the module into the temp folder under another name and returns the full path.
// GetTempPathA ends its result with a backslash, so the file name follows directly.
std::string sharedLibTempCopy(const char* name)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    // Named for the process, so that two runs of the tests can go side by side.
    std::string path = std::string(folder) + std::to_string(GetCurrentProcessId()) + "-" + name;
    // FALSE lets the copy replace a file of that name, such as one left by an earlier process with
    // the same identifier.
    CopyFileA(sharedLibModulePath().c_str(), path.c_str(), FALSE);
    return path;
}

class FSharedLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetFileAttributesA(sharedLibModulePath().c_str()), INVALID_FILE_ATTRIBUTES)
            << "the test instrument module is built beside the test program";
        // The two names differ only in the case of the extension. Where the file system ignores
        // case they reach one file; the tests need the two spellings, not two files.
        optCopy = sharedLibTempCopy("FSharedLibraryTest.opt");
        upperCopy = sharedLibTempCopy("FSharedLibraryTest.OPT");
    }
    void TearDown() override
    {
        DeleteFileA(optCopy.c_str());
        DeleteFileA(upperCopy.c_str());
    }

    std::string optCopy, upperCopy;
};

TEST_F(FSharedLibraryTest, NameAndExtensionRules)
{
    // With addExtension set, ".dll" is appended even to a name that already ends in it. Only a
    // name ending in lower-case ".opt" is left as it is, so the ".OPT" spelling gets ".dll" and
    // finds no file.
    struct Case
    {
        std::string name;
        bool addExtension;
        std::string expectedName;
        bool loads;
    } cases[] = {
        {"Orbelune", true, "Orbelune.dll", true},
        {"Orbelune.dll", false, "Orbelune.dll", true},
        {"Orbelune.dll", true, "Orbelune.dll.dll", false},
        {optCopy, true, optCopy, true},
        {optCopy, false, optCopy, true},
        {upperCopy, true, upperCopy + ".dll", false},
        {"NoSuchModuleAnywhere", true, "NoSuchModuleAnywhere.dll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.addExtension ? " +ext" : ""));
        std::unique_ptr<FSharedLibrary> lib(new FSharedLibrary(c.name.c_str(), c.addExtension));
        EXPECT_EQ(std::string(lib->getFileName()), c.expectedName);
        EXPECT_EQ(lib->isLoaded(), c.loads);
        EXPECT_EQ(lib->getSymbol("ZOLPluginMain") != nullptr, c.loads);
        // Runs for the handles that did not load as well, so free() has to accept them.
        lib->free();
    }
}

TEST_F(FSharedLibraryTest, OverlongNameIsCutAndDoesNotLoad)
{
    // The cut applies to the name before the extension is added, so the result is kMaxNameLength
    // letters plus the four characters of ".dll".
    std::string name(3000, 'a');
    FSharedLibrary lib(name.c_str(), true);
    EXPECT_EQ(std::string(lib.getFileName()), std::string(FSharedLibrary::kMaxNameLength, 'a') + ".dll");
    EXPECT_FALSE(lib.isLoaded());

    FSharedLibrary none(nullptr, false);
    EXPECT_FALSE(none.isLoaded());
}

TEST_F(FSharedLibraryTest, SymbolsOfLoadedAndUnloadedModules)
{
    FSharedLibrary lib(kSharedLibTestModule, false);
    ASSERT_TRUE(lib.isLoaded());
    EXPECT_EQ(lib.getSymbol("ZOLPluginMain"),
              reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib.getHandle()), "ZOLPluginMain")));
    EXPECT_EQ(lib.getSymbol("NoSuchExport"), nullptr);
    lib.free();

    // A handle whose module did not load never reaches the loader (the thread's last error stays).
    FSharedLibrary missing("NoSuchModuleAnywhere", true);
    // A marker value: a failed GetProcAddress would replace it, so finding it unchanged shows that
    // no lookup was made.
    SetLastError(12345);
    EXPECT_EQ(missing.getSymbol("ZOLPluginMain"), nullptr);
    EXPECT_EQ(GetLastError(), 12345u);
}

TEST_F(FSharedLibraryTest, FreeGivesBackItsOwnReferenceOnce)
{
    // The counting below needs a module that is not loaded yet. The loader keeps one count for
    // each module, so both handles are equal and hold one reference each.
    ASSERT_EQ(GetModuleHandleA(optCopy.c_str()), nullptr);
    FSharedLibrary first(optCopy.c_str(), false);
    FSharedLibrary second(optCopy.c_str(), false);
    ASSERT_TRUE(first.isLoaded());
    ASSERT_TRUE(second.isLoaded());
    EXPECT_EQ(first.getHandle(), second.getHandle());

    first.free();
    // A second release here would bring the count from one to zero and unload the module under
    // `second`. The module must leave the process only after second.free().
    first.free();  // must not release the reference that `second` holds
    EXPECT_EQ(first.getSymbol("ZOLPluginMain"), nullptr);
    EXPECT_NE(GetModuleHandleA(optCopy.c_str()), nullptr);
    EXPECT_NE(second.getSymbol("ZOLPluginMain"), nullptr);

    second.free();
    EXPECT_EQ(GetModuleHandleA(optCopy.c_str()), nullptr);
}

} // namespace
