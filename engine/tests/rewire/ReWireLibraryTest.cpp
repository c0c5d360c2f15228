/*
 * Drives the ReWire loader against real library files and checks its result codes, reference count
 * and open state. Tests choose the library by pointing the program folder at the normal, a
 * variant, an empty or a damaged one. A successful open holds one reference and a successful close
 * gives it back. This state belongs to the whole process, so the fixture resets it after each of
 * its tests; the registration test also clears the registry key it uses.
 */
#include "engine/rewire/ReWireLibrary.h"
#include "engine/tests/rewire/RwTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace rwlib_test {

// The result ends in a backslash, as programFolder() does, so a file name can be appended
// directly.
std::string variantFolder(const char* name) { return rwtest::programFolder() + "rewire-variants\\" + name + "\\"; }

// Every test leaves ReWire closed, the library unloaded and the program's folder in place.
class ReWireLibraryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The entries are cleared first because they point into the library that the loop below
        // unloads. They are cleared directly instead of through closeReWire(), which the
        // "closefails" library refuses.
        if (isReWireOpen())
            clearReWireEntries();
        // A loop, because a test that stopped early may have left more than one reference.
        while (getReWireLibraryRefCount() > 0)
            releaseReWireLibrary();
        setReWireProgramFolder(nullptr);
        EXPECT_EQ(nullptr, getReWireModule());
    }
};

bool registryHasDevice(const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ReWireStandIn\\Devices", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // The DLL's full path is the value's name. No data is requested, so this checks for existence
    // alone.
    bool found = RegQueryValueExA(key, path.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

// The result is ignored: a key that does not exist is already the wanted state.
void clearRegisteredDevices() { RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\ReWireStandIn\\Devices"); }

}  // namespace rwlib_test

using rwlib_test::ReWireLibraryTest;

TEST(ReWireLibrary, SupportedOperatingSystems)
{
    struct Case
    {
        // Platform 1 needs at least 4.10, and the minor number matters just while the major is 4:
        // 5.0 passes. Platform 2 needs major 4, so 3.51 fails, and 10 must compare as a number.
        // Platform 0 fails even with 9.9.
        uint32 platform, major, minor;
        bool supported;
    } cases[] = {
        {1, 4, 0, false},  // Windows 95
        {1, 4, 10, true},  // Windows 98
        {1, 5, 0, true},   {2, 4, 0, true}, {2, 3, 51, false}, {2, 10, 0, true}, {0, 9, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.supported, isReWireSupportedVersion(c.platform, c.major, c.minor))
            << c.platform << " " << c.major << "." << c.minor;
    EXPECT_TRUE(isReWireSupportedOS());
}

TEST(ReWireLibrary, LoadErrorsBecomeResultCodes)
{
    struct Case
    {
        // Windows error codes on the left, ReWire results on the right. Several errors share one
        // result, and errors outside the groups, such as 5 and 87, become 9.
        uint32 error;
        int32 code;
    } cases[] = {
        {4, 8}, {8, 8}, {14, 8}, {11, 113}, {30, 113}, {31, 113}, {193, 113},
        {1157, 100}, {126, 100}, {2, 100}, {3, 100}, {5, 9}, {87, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, mapReWireLoadError(c.error)) << c.error;
}

TEST_F(ReWireLibraryTest, OpensAndClosesTheLibraryBesideTheProgram)
{
    ASSERT_EQ(1, openReWire());
    EXPECT_TRUE(isReWireOpen());
    EXPECT_EQ(1, getReWireLibraryRefCount());
    char file[MAX_PATH];
    GetModuleFileNameA((HMODULE)getReWireModule(), file, MAX_PATH);
    // Compared without regard to case, since Windows may report the path in another case than the
    // one it was built with.
    EXPECT_STRCASEEQ((rwtest::programFolder() + "ReWire.dll").c_str(), file);
    int32 version[4] = {};
    EXPECT_TRUE(getModuleFileVersion(file, version));
    EXPECT_EQ(1, version[0]);
    EXPECT_EQ(2, version[1]);

    // A second open leaves the first untouched.
    EXPECT_EQ(6, openReWire());
    // A refused open takes no reference, so the single close below is enough to unload the
    // library.
    EXPECT_EQ(1, getReWireLibraryRefCount());

    EXPECT_EQ(1, closeReWire());
    EXPECT_FALSE(isReWireOpen());
    EXPECT_EQ(nullptr, getReWireModule());
    // Entries left in place would point into unloaded code.
    EXPECT_EQ(nullptr, getReWireEntries().comSend);
}

TEST_F(ReWireLibraryTest, LoadIsReferenceCounted)
{
    ASSERT_EQ(1, acquireReWireLibrary());
    void* module = getReWireModule();
    EXPECT_EQ(1, acquireReWireLibrary());
    EXPECT_EQ(2, getReWireLibraryRefCount());
    EXPECT_EQ(module, getReWireModule());
    EXPECT_EQ(1, releaseReWireLibrary());
    // The first release leaves one reference, so the module has to stay loaded at the same
    // address.
    EXPECT_EQ(module, getReWireModule());
    EXPECT_EQ(1, releaseReWireLibrary());
    EXPECT_EQ(nullptr, getReWireModule());
}

TEST_F(ReWireLibraryTest, RefusedLibraries)
{
    struct Case
    {
        const char* variant;
        int32 code;
    } cases[] = {
        {"v2", 9},              // major version 2
        {"noversion", 9},       // no version resource
        {"missingexport", 101}, // RWPComDoesMessageFitImp is missing, although it is never called
        {"openfails", 3},       // the library's own answer passes through
    };
    for (const Case& c : cases) {
        setReWireProgramFolder(rwlib_test::variantFolder(c.variant).c_str());
        // "openfails" gets furthest, since the library itself must be loaded and called to give
        // the 3; even then the load has to be undone.
        EXPECT_EQ(c.code, openReWire()) << c.variant;
        EXPECT_FALSE(isReWireOpen()) << c.variant;
        EXPECT_EQ(nullptr, getReWireModule()) << c.variant;
        // A reference left behind would keep this variant loaded when the next row asks for
        // another one.
        EXPECT_EQ(0, getReWireLibraryRefCount()) << c.variant;
    }
}

TEST_F(ReWireLibraryTest, AFailedCloseKeepsReWireOpen)
{
    setReWireProgramFolder(rwlib_test::variantFolder("closefails").c_str());
    ASSERT_EQ(1, openReWire());
    EXPECT_EQ(4, closeReWire());
    // The library refused with 4, so ReWire still counts as open and the module must stay loaded
    // for a later attempt.
    EXPECT_TRUE(isReWireOpen());
    EXPECT_NE(nullptr, getReWireModule());
}

TEST_F(ReWireLibraryTest, MissingAndDamagedLibraries)
{
    rwtest::TempFolder empty;
    setReWireProgramFolder(empty.path().c_str());
    EXPECT_EQ(100, openReWire());  // neither beside the program nor in the system folder

    rwtest::TempFolder damaged;
    // The file exists, so it is found, but Windows cannot load it; that gives 113 where a missing
    // file gives 100.
    rwtest::writeFile(damaged.file("ReWire.dll"), "MZ this is not a library at all" + std::string(600, '\x01'));
    setReWireProgramFolder(damaged.path().c_str());
    EXPECT_EQ(113, openReWire());
    EXPECT_EQ(nullptr, getReWireModule());
}

TEST_F(ReWireLibraryTest, RegistersTheDeviceDllFromTheProgramFolderOnly)
{
    // Cleared beforehand so that an entry from an earlier run cannot make the registry check pass.
    rwlib_test::clearRegisteredDevices();
    EXPECT_FALSE(registerReWireDevice("WexaloReWire"));  // needs ReWire open
    ASSERT_EQ(1, openReWire());
    const std::string expected = rwtest::programFolder() + "WexaloReWire.dll";
    EXPECT_TRUE(registerReWireDevice("WexaloReWire"));
    EXPECT_TRUE(rwlib_test::registryHasDevice(expected));
    EXPECT_TRUE(registerReWireDevice("WexaloReWire.dll"));  // known already: still registered

    // Covers an unknown name, paths that lead out of the folder or below it, an empty name and a
    // lone dot.
    for (const char* bad : {"NoSuchDevice", "..\\WexaloReWire", "C:\\windows\\system32\\kernel32", "sub/x", "", "."})
        EXPECT_FALSE(registerReWireDevice(bad)) << bad;
    // A DLL that only the system search would find is not taken.
    EXPECT_FALSE(registerReWireDevice("kernel32"));
    rwlib_test::clearRegisteredDevices();
}
