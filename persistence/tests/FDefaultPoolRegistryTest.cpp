/*
 * Writes settings into the Windows registry in the form an older store used, then checks what a
 * settings pool makes of them. The helpers turn records into bytes through an archive and put
 * them, beside plain texts and numbers, below a key that the pool's own key builder names. A test
 * prepares that key, calls importRegistryDefaults with a version and compares the resulting
 * groups. The vendor and application names behind the key path are process-wide, so the fixture
 * sets them before a key is built and puts them back at the end. Auto-save state takes a second
 * step: it is imported first and reaches the objects at restoreAutoSavers.
 */
#include <gtest/gtest.h>

#include "persistence/tests/ObjectArchiveTestSupport.h"

#include "core/CmApplicationTexts.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/settings/FDefaultsRegistryValue.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FFolderLocations.h"

#include <windows.h>

#include <string>
#include <vector>

using objarchivetest::ArcTestBase;
using objarchivetest::liveObjects;

namespace {

typedef std::vector<uint8> RegImportBytes;

// Copies the bytes out, so the result stays valid after the stream is gone.
RegImportBytes regImportBytesOf(FMemoryStream& stream)
{
    return RegImportBytes(stream.getData(), stream.getData() + stream.getSize());
}

// A record as the older store wrote it into a REG_BINARY value.
RegImportBytes regImportRecord(FDefaultsRegistryValue* record)
{
    FMemoryStream stream;
    {
        // The inner scope ends the archive before the bytes are copied, so whatever it does at its
        // end is already in the stream.
        FBinaryArchive archive(&stream, true);
        // An ASSERT would not compile here, because it returns without a value and this function
        // has one to return.
        EXPECT_TRUE(archive.writeObject(record));
    }
    // The function uses up the caller's reference, so a record must not be touched after it was
    // passed in.
    record->decRef();
    return regImportBytesOf(stream);
}

RegImportBytes regImportObjectRecord(CmObject* object)
{
    auto record = new FDefaultsRegistryValue();
    // The import files a value under its registry name, not under the name inside the record; the
    // corruption test also searches for this text to find its way in the bytes.
    record->setName("ignored");
    // The record takes over the object's reference, so dropping the record in regImportRecord
    // frees the object as well. The live object counts below depend on it.
    record->setObject(object);
    return regImportRecord(record);
}

// An auto-save object whose binary state is one number.
class RegImportSaver : public CmObject
{
    CM_CLASS_UNREGISTERED(RegImportSaver, CmObject)
public:
    explicit RegImportSaver(int32 value = 0) : value(value) {}
    bool load(FArchive& archive) override
    {
        // Reading into a local leaves the member untouched when the stream is too short, which is
        // how an object keeps its own state after a failed load.
        int32 read = 0;
        if (!archive.getStream()->readInt32(&read))
            return false;
        value = read;
        return true;
    }
    bool save(FArchive& archive) override { return archive.getStream()->writeInt32(value); }
    int32 value;
};

// Differs from its base by class name, and the class name is what the saved state is filed under.
// One pool can therefore hold both objects, each with a value of its own below AutoSavers.
class RegImportOtherSaver : public RegImportSaver
{
    CM_CLASS_UNREGISTERED(RegImportOtherSaver, RegImportSaver)
public:
    explicit RegImportOtherSaver(int32 value = 0) : RegImportSaver(value) {}
};

// Every test sets a vendor and application name of its own, so the store's registry form lies below
// HKEY_CURRENT_USER\Software\OrbeluneTests\RegistryImport; the tree is removed afterwards.
class DefaultPoolRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousVendor = FFolderLocations::getVendorName();
        previousName = CmApplicationTexts::name();
        FFolderLocations::setVendorName("OrbeluneTests");
        CmApplicationTexts::name() = application().c_str();
        // Clears what a run that ended before TearDown may have left, since process ids are
        // reused.
        wipe();
    }
    void TearDown() override
    {
        wipe();
        FFolderLocations::setVendorName(previousVendor.getText());
        CmApplicationTexts::name() = previousName;
    }
    // An application name of this process's own, so that two runs of the tests can go side by side.
    static std::string application() { return "RegistryImport" + std::to_string(GetCurrentProcessId()); }
    // The path is spelled out here, so it does not depend on the names in force, and it takes the
    // keys of all versions at once. The result is ignored because a missing tree is the normal
    // case in SetUp.
    static void wipe() { RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\OrbeluneTests\\" + application()).c_str()); }

    // Key below the store's key of the version ("" for the store's key itself).
    static std::string keyOf(int32 version, const std::string& sub)
    {
        CmCString key;
        FDefaultPool::buildRegistryKey(version, key);
        // Version 3 with "Window" gives the application's key followed by Defaults(3)\Window; an
        // empty sub adds no trailing backslash.
        return std::string(key.getText()) + (sub.empty() ? "" : "\\" + sub);
    }
    // Creates the key together with any missing parents, so writing to a deep subkey is enough to
    // make the whole path. A null name addresses the key's default value, and size counts bytes.
    static void put(const std::string& key, const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(handle);
    }
    static void putText(const std::string& key, const char* name, const std::string& text)
    {
        // The size takes in the closing zero: the text "2" is stored as two bytes.
        put(key, name, REG_SZ, text.c_str(), DWORD(text.size() + 1));
    }
    static void putBinary(const std::string& key, const char* name, const RegImportBytes& bytes)
    {
        put(key, name, REG_BINARY, bytes.data(), DWORD(bytes.size()));
    }
    static void putDWord(const std::string& key, const char* name, DWORD value)
    {
        put(key, name, REG_DWORD, &value, sizeof value);
    }
    // The store's key of the version, its default value naming the version.
    static void makeStore(int32 version) { putText(keyOf(version, ""), nullptr, std::to_string(version)); }

    // Joins name and version, so that one comparison covers the names, the versions and the order
    // of the list.
    static std::vector<std::string> groupNames(const FDefaultPool& pool)
    {
        std::vector<std::string> names;
        for (int32 i = 0; i < pool.getGroups().getCount(); ++i) {
            auto group = static_cast<FDefaults*>(pool.getGroups().at(i));
            names.push_back(std::string(group->getName().text()) + "/" + std::to_string(group->getVersion()));
        }
        return names;
    }

    CmCString previousVendor;
    CmCString previousName;
};

} // namespace

TEST_F(DefaultPoolRegistry, KeyNamesVendorApplicationAndVersion)
{
    struct Case
    {
        int32 version;
        const char* key; // below "Software\\OrbeluneTests\\<application>\\"
    } cases[] = {
        {0, "Defaults"},
        {-1, "Defaults"},
        {3, "Defaults(3)"},
        {1234567, "Defaults(1234567)"},
    };
    for (const Case& c : cases) {
        // The leftover text shows that the builder replaces what the string held and does not
        // append to it.
        CmCString key("left over");
        FDefaultPool::buildRegistryKey(c.version, key);
        EXPECT_EQ(std::string(key.getText()), "Software\\OrbeluneTests\\" + application() + "\\" + c.key) << c.version;
    }
}

TEST_F(DefaultPoolRegistry, KeyThatDoesNotNameTheVersionImportsNothing)
{
    // Each case prepares the key of version 3 (or nothing) and puts a group below it.
    struct Case
    {
        const char* what;
        int32 storedKeyVersion; // the key written (the key's name), -2 for none
        DWORD type;
        const char* text;
    } cases[] = {
        {"no key", -2, REG_SZ, nullptr},
        {"another number", 3, REG_SZ, "2"},
        {"not a number", 3, REG_SZ, "three"},
        {"empty text", 3, REG_SZ, ""},
        {"no default value", 3, REG_NONE, nullptr},
        {"number as DWORD", 3, REG_DWORD, nullptr},
        {"the key of another version", 2, REG_SZ, "3"},
    };
    for (const Case& c : cases) {
        wipe();
        if (c.storedKeyVersion != -2) {
            std::string key = keyOf(c.storedKeyVersion, "");
            // This creates the version's key along the way, so the cases without a default text
            // still have a key with an importable group below it.
            putText(keyOf(c.storedKeyVersion, "Group"), "value", "text");
            if (c.type == REG_SZ)
                putText(key, nullptr, c.text);
            else if (c.type == REG_DWORD)
                putDWord(key, nullptr, 3);
        }
        FDefaultPool pool;
        // The refusal has to be complete: the answer is false, the registry version stays at -1
        // and the waiting group is not taken. In the last case the text says 3, but the key is
        // Defaults(2), so the key looked for does not exist.
        EXPECT_FALSE(pool.importRegistryDefaults(3)) << c.what;
        EXPECT_EQ(pool.getRegistryVersion(), -1) << c.what;
        EXPECT_TRUE(groupNames(pool).empty()) << c.what;
    }
}

TEST_F(DefaultPoolRegistry, GroupsAndTheirValuesComeFromSubkeys)
{
    int32 liveBefore = liveObjects();
    makeStore(3);
    const std::string window = keyOf(3, "Window");
    putText(window, nullptr, "7");
    putText(window, "Title", "Main window");
    putBinary(window, "Shape", regImportObjectRecord(new ArcTestBase(42)));
    putBinary(window, "Label", regImportObjectRecord(new CmString("label text")));
    putText(keyOf(3, "Window\\Placement"), "Monitor", "second");
    putText(keyOf(3, "Window\\Placement\\Deep"), "Level", "three");
    putText(keyOf(3, "Paths"), "Last", "C:\\Temp");
    putDWord(keyOf(3, "Paths"), nullptr, 9); // a group version that is no text counts as 0
    putDWord(keyOf(3, "Numbers"), "Count", 5);
    // AutoSavers is a reserved subkey that holds object states, so even a plain text below it
    // makes no group.
    putText(keyOf(3, "AutoSavers"), "Whatever", "not a group");

    FDefaultPool pool;
    EXPECT_TRUE(pool.importRegistryDefaults(3));
    EXPECT_EQ(pool.getRegistryVersion(), 3);
    // Groups come out in name order, not in the order written, and a nested key becomes a group
    // named by its path below the store's key. Numbers is absent because a DWORD is no usable
    // value.
    EXPECT_EQ(groupNames(pool),
              (std::vector<std::string>{"Paths/0", "Window/7", "Window\\Placement/0", "Window\\Placement\\Deep/0"}));

    // The version has to match the imported one: asking for another would discard the group.
    FDefaults* group = pool.getDefaults("Window", 7, false);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->getString("Title"), "Main window");
    auto shape = static_cast<ArcTestBase*>(group->getObject("Shape", "ArcTestBase"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->value, 42);
    EXPECT_EQ(shape->getRefCount(), 1) << "the group holds the only reference";
    // A string object that came in as an object record is answered by the text getter too.
    EXPECT_STREQ(group->getString("Label"), "label text");
    // Title, Shape and Label; the default value went into the group's version and is no entry.
    EXPECT_EQ(group->getValues().countEntries(), 3);
    EXPECT_STREQ(pool.getDefaults("Window\\Placement", 0, false)->getString("Monitor"), "second");
    EXPECT_STREQ(pool.getDefaults("Window\\Placement\\Deep", 0, false)->getString("Level"), "three");
    EXPECT_STREQ(pool.getDefaults("Paths", 0, false)->getString("Last"), "C:\\Temp");

    pool.close();
    EXPECT_EQ(liveObjects(), liveBefore);
}

TEST_F(DefaultPoolRegistry, UnusableValuesAreSkippedWithoutHarm)
{
    int32 liveBefore = liveObjects();
    makeStore(1);
    const std::string key = keyOf(1, "Mixed");

    // These four records are well formed but still skipped: of the binary records the import takes
    // those that carry an object, and here there is an int, a float, a plain string and a null
    // object.
    auto intRecord = new FDefaultsRegistryValue();
    intRecord->setInt(17);
    auto floatRecord = new FDefaultsRegistryValue();
    floatRecord->setFloat(2.5);
    auto stringRecord = new FDefaultsRegistryValue();
    stringRecord->setString(new CmString("kept as type 3"));
    auto nullRecord = new FDefaultsRegistryValue();
    nullRecord->setObject(nullptr);
    RegImportBytes good = regImportObjectRecord(new ArcTestBase(5));

    // A record whose type is unknown, one whose name claims a huge length, one cut short.
    RegImportBytes badType = good;
    RegImportBytes hugeName = good;
    RegImportBytes cut(good.begin(), good.begin() + good.size() / 2);
    {
        // Locate the record's type field after the (7-character) name "ignored" and corrupt it.
        std::string text(reinterpret_cast<const char*>(good.data()), good.size());
        // In the bytes a name is a four-byte length, the characters and a zero. With the name at
        // position at, the length lies at at - 4 to at - 1 and the type at at + 8, past seven
        // characters and the zero.
        size_t at = text.find("ignored");
        ASSERT_NE(at, std::string::npos);
        // The valid types run from 0 to 3.
        badType[at + 8] = 7; // the type follows the name and its zero
        // Low byte first, these four bytes make 0x7FFFFFFF, the largest positive 32-bit length.
        hugeName[at - 4] = 0xFF;
        hugeName[at - 3] = 0xFF;
        hugeName[at - 2] = 0xFF;
        hugeName[at - 1] = 0x7F;
    }
    putBinary(key, "Int", regImportRecord(intRecord));
    putBinary(key, "Float", regImportRecord(floatRecord));
    putBinary(key, "String", regImportRecord(stringRecord));
    putBinary(key, "Null", regImportRecord(nullRecord));
    putBinary(key, "BadType", badType);
    putBinary(key, "HugeName", hugeName);
    putBinary(key, "Cut", cut);
    putBinary(key, "Garbage", RegImportBytes{0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    putBinary(key, "Empty", RegImportBytes{});
    putBinary(key, "Big", RegImportBytes(200000, 0xFE));
    putDWord(key, "Number", 3);
    // Size 3 leaves the closing zero out, and the registry stores the text that way, so the import
    // has to end it by itself.
    put(key, "Unterminated", REG_SZ, "abc", 3);
    // The registry accepts value names far longer than 140 characters, so the write succeeds and
    // the refusal is the import's own.
    putText(key, std::string(140, 'n').c_str(), "name too long for the import");
    putBinary(key, "Good", good);

    FDefaultPool pool;
    EXPECT_TRUE(pool.importRegistryDefaults(1));
    FDefaults* group = pool.getDefaults("Mixed", 0, false);
    ASSERT_NE(group, nullptr);
    // Unterminated and Good are left; a value that is skipped does not cost the group its other
    // values.
    EXPECT_EQ(group->getValues().countEntries(), 2);
    EXPECT_STREQ(group->getString("Unterminated"), "abc");
    auto kept = static_cast<ArcTestBase*>(group->getObject("Good", "ArcTestBase"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->value, 5);

    pool.close();
    EXPECT_EQ(liveObjects(), liveBefore) << "skipped records release their objects";
}

TEST_F(DefaultPoolRegistry, KeyWithoutUsableValuesMakesNoGroupButItsSubkeysDo)
{
    makeStore(2);
    putDWord(keyOf(2, "Outer"), "Count", 1);
    putBinary(keyOf(2, "Outer"), "Garbage", RegImportBytes{1, 2, 3});
    putText(keyOf(2, "Outer\\Inner"), "Name", "inner");
    FDefaultPool pool;
    EXPECT_TRUE(pool.importRegistryDefaults(2));
    // Outer has nothing to offer and makes no group, yet the import still goes down into its
    // subkeys.
    EXPECT_EQ(groupNames(pool), std::vector<std::string>{"Outer\\Inner/0"});
}

TEST_F(DefaultPoolRegistry, ImportReplacesAGroupOfTheSameNameWithAnotherVersion)
{
    makeStore(4);
    putText(keyOf(4, "Shared"), nullptr, "2");
    putText(keyOf(4, "Shared"), "From", "registry");
    FDefaultPool pool;
    pool.getDefaults("Shared", 0, true)->setString("From", "before");
    pool.getDefaults("Other", 0, true)->setString("Stays", "yes");
    EXPECT_TRUE(pool.importRegistryDefaults(4));
    // The version 0 group gave way to the imported version 2, while Other, which the registry does
    // not know, kept its place.
    EXPECT_EQ(groupNames(pool), (std::vector<std::string>{"Other/0", "Shared/2"}));
    EXPECT_STREQ(pool.getDefaults("Shared", 2, false)->getString("From"), "registry");
}

TEST_F(DefaultPoolRegistry, AutoSaveObjectsLoadFromTheImportedFormFirst)
{
    auto stateOf = [](int32 value) {
        FMemoryStream stream;
        {
            FBinaryArchive archive(&stream, true);
            RegImportSaver(value).save(archive);
        }
        return regImportBytesOf(stream);
    };
    makeStore(5);
    const std::string savers = keyOf(5, "AutoSavers");
    putBinary(savers, "RegImportSaver", stateOf(1234));
    putBinary(savers, "RegImportOtherSaver", RegImportBytes{1, 2}); // too short: load fails, state kept

    // Both objects live on the stack and the pool holds plain pointers to them, so they must stay
    // alive for as long as the pool may use them.
    RegImportSaver saver(1);
    RegImportOtherSaver other(2);
    FDefaultPool pool;
    pool.addAutoSaveObject(&saver);
    pool.addAutoSaveObject(&other);
    EXPECT_TRUE(pool.importRegistryDefaults(5));
    EXPECT_TRUE(groupNames(pool).empty()) << "AutoSavers is no group";
    EXPECT_EQ(saver.value, 1) << "nothing loads before the restore";
    // The answer is true although one of the two objects could not load its state.
    EXPECT_TRUE(pool.restoreAutoSavers());
    EXPECT_EQ(saver.value, 1234);
    EXPECT_EQ(other.value, 2);
    pool.close();
}

TEST_F(DefaultPoolRegistry, WithoutAnImportTheRestoreLeavesTheRegistryAlone)
{
    makeStore(0);
    // Read with the low byte first this is 12345, so a load that should not happen would show up
    // against the 8.
    RegImportBytes state{0x39, 0x30, 0, 0};
    putBinary(keyOf(0, "AutoSavers"), "RegImportSaver", state);
    RegImportSaver saver(8);
    FDefaultPool pool;
    pool.addAutoSaveObject(&saver);
    EXPECT_TRUE(pool.restoreAutoSavers());
    EXPECT_EQ(saver.value, 8);
    pool.close();
}

TEST(FDefaultsRegistryValue, RecordsReadBackByTypeAndCutRecordsNeverRead)
{
    int32 liveBefore = liveObjects();
    // The case number equals the type the record reports: 0 int, 1 object, 2 float, 3 string. The
    // check on getType relies on it.
    auto make = [](int32 which) {
        auto record = new FDefaultsRegistryValue();
        record->setName("name");
        switch (which) {
        case 0: record->setInt(-9); break;
        case 1: record->setObject(new ArcTestBase(77)); break;
        case 2: record->setFloat(0.125); break;
        default: record->setString(new CmString("text")); break;
        }
        return record;
    };
    for (int32 which = 0; which < 4; ++which) {
        RegImportBytes bytes = regImportRecord(make(which));
        {
            FMemoryStream stream(bytes.data(), int32(bytes.size()));
            FBinaryArchive archive(&stream, false);
            // Adopting takes over the reference readObject hands out, so the record is freed when
            // this block ends.
            auto read = CmRef<FDefaultsRegistryValue>::adopt(
                static_cast<FDefaultsRegistryValue*>(archive.readObject("FDefaultsRegistryValue")));
            ASSERT_TRUE(read) << which;
            EXPECT_EQ(read->getType(), which);
            EXPECT_STREQ(read->getName().getText(), "name");
            switch (which) {
            case 0: EXPECT_EQ(read->getInt(), -9); break;
            case 1: EXPECT_EQ(static_cast<ArcTestBase*>(read->getObject())->value, 77); break;
            case 2: EXPECT_EQ(read->getFloat(), 0.125); break;
            default: EXPECT_STREQ(static_cast<CmString*>(read->getObject())->text(), "text"); break;
            }
        }
        // Tries each shorter length, from nothing to one byte less than the whole. A cut record
        // may still yield an object, but then the archive's status has to tell of the failure, and
        // the object must be released here.
        for (size_t length = 0; length < bytes.size(); ++length) {
            RegImportBytes cut(bytes.begin(), bytes.begin() + length);
            FMemoryStream stream(cut.data(), int32(cut.size()));
            FBinaryArchive archive(&stream, false);
            CmObject* read = archive.readObject("FDefaultsRegistryValue");
            EXPECT_TRUE(!read || archive.getStatus() != kArchiveOk) << which << " cut at " << length;
            if (read)
                read->decRef();
        }
    }
    EXPECT_EQ(liveObjects(), liveBefore);
}
