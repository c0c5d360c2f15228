/*
 * Checks the registry classes against the real Windows registry, below a key that carries the
 * process id. The fixture wipes that key before and after a test, so a test must create what it
 * reads. at() turns short names into paths, while rawRead() and rawKeyExists() ask Windows
 * directly, so that a writer and a reader wrong in the same way can't hide each other. The classes
 * build on one another: FRegistryEntry applies and reverts a text, optionally through
 * FRegistryBackup, which keeps its copies as further values in the same key.
 */
#include "core/CmApplicationTexts.h"
#include "core/CmRef.h"
#include "persistence/registry/FRegistry.h"
#include "persistence/registry/FRegistryBackup.h"
#include "persistence/registry/FRegistryEntry.h"
#include "platform/files/FPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

namespace {

// Every test works below this key of HKEY_CURRENT_USER and removes it again.
// A key of this process's own, so that two runs of the tests can go side by side.
const std::string kRegistryTestKey = "Software\\OrbeluneTests\\Registry" + std::to_string(GetCurrentProcessId());

// The result is ignored, because the key is normally missing when SetUp() calls this.
void registryTestWipe()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kRegistryTestKey.c_str());
}

class FRegistryTest : public ::testing::Test
{
protected:
    // Wiping beforehand matters when an earlier process ended without TearDown() and Windows has
    // since reused its id.
    void SetUp() override { registryTestWipe(); }
    void TearDown() override { registryTestWipe(); }

    // A value path "<test key>\<sub>\<name>"; a key path when name is null.
    static CmRef<FPath> at(const char* sub, const char* name)
    {
        std::string folder = kRegistryTestKey + "\\";
        if (sub && *sub)
            folder += std::string(sub) + "\\";
        // A null name makes a folder path, which stands for the key itself and, where a value is
        // wanted, for its default value.
        if (!name) {
            auto key = cmNew<FPath>();
            key->setFullPath(folder.c_str(), FPath::kFolder);
            return key;
        }
        return cmNew<FPath>(name, folder.c_str(), FPath::kFile);
    }

    // Raw look at what is stored, bypassing the class under test.
    static bool rawRead(const char* sub, const char* name, DWORD& type, std::string& data)
    {
        std::string key = kRegistryTestKey + (sub && *sub ? std::string("\\") + sub : "");
        char buffer[512];
        DWORD size = sizeof buffer;
        // size goes in as the room in buffer and comes out as the bytes stored, including a text's
        // terminating zero: 6 for "hello". A null name reads the default value, and RRF_NOEXPAND
        // returns expandable texts as stored. A value over 512 bytes reads as missing.
        if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, buffer, &size) !=
            ERROR_SUCCESS)
            return false;
        data.assign(buffer, size);
        return true;
    }
    static bool rawKeyExists(const char* sub)
    {
        std::string key = kRegistryTestKey + (sub && *sub ? std::string("\\") + sub : "");
        HKEY handle = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return false;
        RegCloseKey(handle);
        return true;
    }
};

} // namespace

TEST_F(FRegistryTest, SplitPathSeparatesKeyAndValueName)
{
    CmCString key;
    const char* value = "unchanged";
    // In a file path the folder is the key, returned without its closing backslash, and the name
    // is the value. In a folder path the name is the key's last part, and the value comes back
    // null.
    auto valuePath = cmNew<FPath>("Name", "Software\\A\\B\\", FPath::kFile);
    ASSERT_TRUE(FRegistry::splitPath(valuePath, key, &value));
    EXPECT_STREQ(key.getText(), "Software\\A\\B");
    EXPECT_STREQ(value, "Name");

    auto keyPath = cmNew<FPath>("B", "Software\\A\\", FPath::kFolder);
    ASSERT_TRUE(FRegistry::splitPath(keyPath, key, &value));
    EXPECT_STREQ(key.getText(), "Software\\A\\B");
    EXPECT_EQ(value, nullptr);

    EXPECT_FALSE(FRegistry::splitPath(nullptr, key, &value));
    // Without a folder there is no key to open, so a bare name is refused like a null path.
    auto bare = cmNew<FPath>("Name", "", FPath::kFile);
    EXPECT_FALSE(FRegistry::splitPath(bare, key, &value));
}

TEST_F(FRegistryTest, StringsRoundTripAndWritingCreatesTheKey)
{
    auto path = at("Deep\\Er", "Text");
    EXPECT_FALSE(rawKeyExists("Deep\\Er"));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, path, "hello"));
    EXPECT_TRUE(rawKeyExists("Deep\\Er"));

    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(rawRead("Deep\\Er", "Text", type, data));
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(data, std::string("hello", 6)); // with its terminating zero

    CmCString out;
    ASSERT_TRUE(FRegistry::readString(FRegistry::kCurrentUser, path, out));
    EXPECT_STREQ(out.getText(), "hello");

    // A null text writes the empty text: one byte, read back as empty.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, path, nullptr));
    // data still has the 6 bytes of "hello" from rawRead(), so it serves as a buffer of that size.
    // The result 1 counts the terminating zero alone.
    EXPECT_EQ(FRegistry::readValue(FRegistry::kCurrentUser, path, &data[0], 6, FRegistry::kText), 1);
    out = "x";
    ASSERT_TRUE(FRegistry::readString(FRegistry::kCurrentUser, path, out));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(FRegistryTest, MissingValuesAndWrongTypesReadAsMissing)
{
    // Outputs start with known values, because a failed read must leave them alone; a caller can
    // preset a default this way.
    CmCString out("kept");
    EXPECT_FALSE(FRegistry::readString(FRegistry::kCurrentUser, at("", "Nothing"), out));
    EXPECT_STREQ(out.getText(), "kept");

    auto text = at("", "Text");
    // Digits in a text don't make it a number for readDWord(): the stored type decides, and this
    // one is REG_SZ.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, text, "1234"));
    uint32 word = 77;
    EXPECT_FALSE(FRegistry::readDWord(FRegistry::kCurrentUser, text, &word));
    EXPECT_EQ(word, 77u);

    auto dword = at("", "Word");
    ASSERT_TRUE(FRegistry::writeDWord(FRegistry::kCurrentUser, dword, 0xCAFE));
    EXPECT_FALSE(FRegistry::readString(FRegistry::kCurrentUser, dword, out));
    ASSERT_TRUE(FRegistry::readDWord(FRegistry::kCurrentUser, dword, &word));
    EXPECT_EQ(word, 0xCAFEu);

    char small[2];
    // "1234" takes 5 bytes with its zero. Room for 2 gives 0 and not a shortened length, room for
    // 16 gives 5, and asking for kBinary gives 0 despite the room.
    EXPECT_EQ(FRegistry::readValue(FRegistry::kCurrentUser, text, small, 2, FRegistry::kAnyType), 0); // too small
    char big[16];
    EXPECT_EQ(FRegistry::readValue(FRegistry::kCurrentUser, text, big, 16, FRegistry::kAnyType), 5);
    EXPECT_EQ(FRegistry::readValue(FRegistry::kCurrentUser, text, big, 16, FRegistry::kBinary), 0);
}

TEST_F(FRegistryTest, BinaryValuesAndMaximumValueSize)
{
    // The blob starts with a zero byte, so handling it as text would lose it at once; hence the
    // explicit length and memcmp().
    const unsigned char bytes[5] = {0, 1, 2, 0xFE, 0xFF};
    auto path = at("Bin", "Blob");
    EXPECT_EQ(FRegistry::writeBinary(FRegistry::kCurrentUser, path, bytes, 5), 5);
    // Ten digits and the zero make 11 bytes, more than the blob's 5. The size is then asked with
    // the blob's path, so getMaxValueSize() has to look at the whole key and not just at the value
    // named.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Bin", "Longer"), "0123456789"));
    // The system may count text values in wide characters: at least the 11 bytes of the longest value.
    EXPECT_GE(FRegistry::getMaxValueSize(FRegistry::kCurrentUser, path), 11);
    EXPECT_EQ(FRegistry::getMaxValueSize(FRegistry::kCurrentUser, at("Nowhere", "X")), 0);

    unsigned char back[8] = {};
    ASSERT_EQ(FRegistry::readBinary(FRegistry::kCurrentUser, path, back, 8), 5);
    EXPECT_EQ(0, memcmp(back, bytes, 5));
    EXPECT_EQ(FRegistry::readBinary(FRegistry::kCurrentUser, at("Bin", "Longer"), back, 8), 0); // REG_SZ
}

TEST_F(FRegistryTest, NumbersAreStoredAsTexts)
{
    auto path = at("", "Number");
    // Stored as decimal text, which readDWord() would refuse, so writeNumber() has to be paired
    // with readNumber().
    ASSERT_TRUE(FRegistry::writeNumber(FRegistry::kCurrentUser, path, -42));
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(rawRead("", "Number", type, data));
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_STREQ(data.c_str(), "-42");
    int32 number = 0;
    ASSERT_TRUE(FRegistry::readNumber(FRegistry::kCurrentUser, path, &number));
    EXPECT_EQ(number, -42);

    // The text has six decimals. 2.5 comes through that unrounded, so the comparison after reading
    // can be strict.
    ASSERT_TRUE(FRegistry::writeFloat(FRegistry::kCurrentUser, path, 2.5));
    ASSERT_TRUE(rawRead("", "Number", type, data));
    EXPECT_STREQ(data.c_str(), "2.500000");
    double real = 0;
    ASSERT_TRUE(FRegistry::readDouble(FRegistry::kCurrentUser, path, &real));
    EXPECT_DOUBLE_EQ(real, 2.5);

    // A text that is no number: the read still succeeds; the integer keeps its value, the double is 0.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, path, "abc"));
    // Success says only that a text was there, not that it was a number. Callers of readNumber()
    // need to preset the variable: 9 stays 9 here, while readDouble() turns its 9 into 0.
    number = 9;
    EXPECT_TRUE(FRegistry::readNumber(FRegistry::kCurrentUser, path, &number));
    EXPECT_EQ(number, 9);
    real = 9;
    EXPECT_TRUE(FRegistry::readDouble(FRegistry::kCurrentUser, path, &real));
    EXPECT_EQ(real, 0.0);
    EXPECT_FALSE(FRegistry::readNumber(FRegistry::kCurrentUser, at("", "Missing"), &number));
}

TEST_F(FRegistryTest, DefaultValueOfAKeyPath)
{
    auto key = at("WithDefault", nullptr);
    // The key path has no value name, so the text lands in the key's default value, which
    // rawRead() finds with a null name.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, key, "3"));
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(rawRead("WithDefault", nullptr, type, data));
    EXPECT_STREQ(data.c_str(), "3");
    int32 version = 0;
    ASSERT_TRUE(FRegistry::readNumber(FRegistry::kCurrentUser, key, &version));
    EXPECT_EQ(version, 3);
    // Takes away the default value only; the key stays, unlike after removeKey() with a key path.
    ASSERT_TRUE(FRegistry::removeValue(FRegistry::kCurrentUser, key));
    EXPECT_FALSE(rawRead("WithDefault", nullptr, type, data));
    EXPECT_TRUE(rawKeyExists("WithDefault"));
}

TEST_F(FRegistryTest, RootIndexOutsideTheHivesIsRefused)
{
    auto path = at("", "Value");
    char buffer[8] = {};
    CmCString out;
    uint32 word = 0;
    int32 number = 0;
    // Indexes above and below the accepted range. The calls answer false or 0, except
    // isKeyEmpty(), which answers true as it does for a key that doesn't exist.
    for (int32 root : {3, 4, -1}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(FRegistry::writeValue(root, path, "x", 2, FRegistry::kText), 0);
        EXPECT_FALSE(FRegistry::writeString(root, path, "x"));
        EXPECT_FALSE(FRegistry::writeDWord(root, path, 1));
        EXPECT_FALSE(FRegistry::writeNumber(root, path, 1));
        EXPECT_EQ(FRegistry::readValue(root, path, buffer, 8, FRegistry::kAnyType), 0);
        EXPECT_FALSE(FRegistry::readString(root, path, out));
        EXPECT_FALSE(FRegistry::readDWord(root, path, &word));
        EXPECT_FALSE(FRegistry::readNumber(root, path, &number));
        EXPECT_EQ(FRegistry::getMaxValueSize(root, path), 0);
        EXPECT_FALSE(FRegistry::removeValue(root, path));
        EXPECT_FALSE(FRegistry::removeKey(root, at("", nullptr)));
        EXPECT_EQ(FRegistry::countEntries(root, at("", nullptr), true), 0);
        EXPECT_TRUE(FRegistry::isKeyEmpty(root, at("", nullptr)));
    }
    // SetUp() removed the test key, so its absence shows that none of the refused writes ended up
    // in HKEY_CURRENT_USER.
    EXPECT_FALSE(rawKeyExists(""));
}

TEST_F(FRegistryTest, CountingAndEnumeratingValuesAndSubkeys)
{
    // These writes give Enum two values and two subkeys, since missing keys are created on the
    // way. Counting stays at one level: x and y belong to the subkeys and don't add to Enum's
    // values.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Enum", "One"), "1"));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Enum", "Two"), "2"));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Enum\\SubA", "x"), "x"));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Enum\\SubB", "y"), "y"));
    auto key = at("Enum", nullptr);
    // The last argument picks the kind: true for values, false for subkeys. enumerate() takes the
    // same flag.
    EXPECT_EQ(FRegistry::countEntries(FRegistry::kCurrentUser, key, true), 2);
    EXPECT_EQ(FRegistry::countEntries(FRegistry::kCurrentUser, key, false), 2);
    EXPECT_EQ(FRegistry::countEntries(FRegistry::kCurrentUser, at("Missing", nullptr), false), 0);

    // Sets, because the registry promises no order of enumeration.
    std::set<std::string> values, keys;
    FPath out;
    // The index runs up from 0 until enumerate() answers false, which is the end signal. Adding or
    // removing values inside such a loop would shift the indexes.
    for (uint32 i = 0; FRegistry::enumerate(out, FRegistry::kCurrentUser, key, i, true); ++i) {
        EXPECT_TRUE(out.isFile());
        values.insert(out.getNameText().getText());
        EXPECT_STREQ(out.getFolderText().getText(), (kRegistryTestKey + "\\Enum\\").c_str());
    }
    for (uint32 i = 0; FRegistry::enumerate(out, FRegistry::kCurrentUser, key, i, false); ++i) {
        EXPECT_TRUE(out.isFolder());
        keys.insert(out.getNameText().getText());
        // The enumerated path names the subkey: its values are reachable through it.
        EXPECT_EQ(FRegistry::countEntries(FRegistry::kCurrentUser, &out, true), 1);
    }
    EXPECT_EQ(values, (std::set<std::string>{"One", "Two"}));
    EXPECT_EQ(keys, (std::set<std::string>{"SubA", "SubB"}));
    EXPECT_FALSE(FRegistry::enumerate(out, FRegistry::kCurrentUser, key, 5, true));
}

TEST_F(FRegistryTest, KeyEmptiness)
{
    EXPECT_TRUE(FRegistry::isKeyEmpty(FRegistry::kCurrentUser, at("Absent", nullptr)));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("E", "One"), "1"));
    // One value without a subkey still counts as empty; a second value, or a subkey as in F below,
    // ends that. So a true answer doesn't mean that removing the key loses nothing.
    EXPECT_TRUE(FRegistry::isKeyEmpty(FRegistry::kCurrentUser, at("E", nullptr)));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("E", "Two"), "2"));
    EXPECT_FALSE(FRegistry::isKeyEmpty(FRegistry::kCurrentUser, at("E", nullptr)));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("F\\Child", "v"), "v"));
    EXPECT_FALSE(FRegistry::isKeyEmpty(FRegistry::kCurrentUser, at("F", nullptr)));
}

TEST_F(FRegistryTest, RemovingValuesAndWholeKeyTrees)
{
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Tree", "top"), "t"));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Tree\\A", "a"), "a"));
    // Deeper is created on the way and holds no value itself, so the removal also has to get
    // through a key that has only a subkey.
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Tree\\A\\Deeper\\Still", "d"), "d"));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Tree\\B", "b"), "b"));
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Other", "o"), "o"));

    // A value path through removeKey removes the value only.
    EXPECT_TRUE(FRegistry::removeKey(FRegistry::kCurrentUser, at("Tree", "top")));
    EXPECT_TRUE(rawKeyExists("Tree"));
    EXPECT_FALSE(FRegistry::removeValue(FRegistry::kCurrentUser, at("Tree", "top")));

    EXPECT_TRUE(FRegistry::removeKey(FRegistry::kCurrentUser, at("Tree", nullptr)));
    EXPECT_FALSE(rawKeyExists("Tree"));
    EXPECT_TRUE(rawKeyExists("Other"));
    EXPECT_FALSE(FRegistry::removeKey(FRegistry::kCurrentUser, at("Tree", nullptr)));
}

TEST_F(FRegistryTest, LongSubkeyNamesAreEnumeratedAndRemoved)
{
    // Subkey names of 128 characters and more (the registry allows 255; Wine's narrow-character calls
    // take paths up to 260 characters), each holding a subkey of its own, so that the tree is taken apart
    // name by name.
    std::set<std::string> names;
    // The letter depends on the length: 127 % 26 is 23, giving 'x', 128 gives 'y' and 200 gives
    // 's'. With different letters, a shortened name can't pass for one of the others.
    for (size_t length : {127u, 128u, 200u}) {
        std::string name(length, char('a' + length % 26));
        names.insert(name);
        std::string inner = "Long\\" + name + "\\Inner";
        ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at(inner.c_str(), "v"), "v")) << length;
    }
    std::string valueName(200, 'v');
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Long", valueName.c_str()), "x"));

    auto key = at("Long", nullptr);
    std::set<std::string> keys;
    FPath out;
    for (uint32 i = 0; FRegistry::enumerate(out, FRegistry::kCurrentUser, key, i, false); ++i)
        keys.insert(out.getNameText().getText());
    EXPECT_EQ(keys, names);
    // Long has this one value, so it must be at index 0.
    ASSERT_TRUE(FRegistry::enumerate(out, FRegistry::kCurrentUser, key, 0, true));
    EXPECT_EQ(std::string(out.getNameText().getText()), valueName);

    EXPECT_TRUE(FRegistry::removeKey(FRegistry::kCurrentUser, key));
    EXPECT_FALSE(rawKeyExists("Long"));
}

TEST_F(FRegistryTest, BackupPathsFollowTheSuffixRule)
{
    FRegistryBackup backup("orb");
    // A value's backup sits beside it, named by suffix, dot and value name. The path comes with a
    // reference for the caller, hence adopt().
    auto value = CmRef<FPath>::adopt(backup.makeBackupPath(at("K", "Size")));
    EXPECT_STREQ(value->getNameText().getText(), "orb.Size");
    EXPECT_TRUE(value->isFile());
    // A key path stands for the default value, which has no name to append, so its backup is a
    // value called just "orb" inside that key. The result is a file path although a folder path
    // went in.
    auto key = CmRef<FPath>::adopt(backup.makeBackupPath(at("K", nullptr)));
    EXPECT_STREQ(key->getNameText().getText(), "orb");
    EXPECT_TRUE(key->isFile());
    EXPECT_STREQ(key->getFolderText().getText(), (kRegistryTestKey + "\\K\\").c_str());
    EXPECT_EQ(backup.makeBackupPath(nullptr), nullptr);

    // The application name is shared by the whole process, so it is put back at the end. The
    // checks in between are EXPECT, which don't leave the test early.
    CmCString saved = CmApplicationTexts::name();
    CmApplicationTexts::name() = "Orbi";
    EXPECT_STREQ(FRegistryBackup(nullptr).getSuffix().getText(), "Orbi.bak");
    EXPECT_STREQ(FRegistryBackup("").getSuffix().getText(), "Orbi.bak");
    auto created = CmRef<CmObject>::adopt(FRegistryBackup::create());
    EXPECT_STREQ(static_cast<FRegistryBackup*>(created.get())->getSuffix().getText(), "Orbi.bak");
    CmApplicationTexts::name() = saved;
}

TEST_F(FRegistryTest, BackupAndRestoreOfAnExistingValue)
{
    FRegistryBackup backup("bk");
    auto path = at("", "Lang");
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, path, "us"));

    // Writing the same text changes nothing and writes no backup.
    EXPECT_TRUE(backup.backupAndWrite(FRegistry::kCurrentUser, path, "us"));
    DWORD type = 0;
    std::string data;
    EXPECT_FALSE(rawRead("", "bk.Lang", type, data));

    // The second write replaces "de", and that is what the backup holds afterwards: restore() goes
    // back by one change, not to "us".
    ASSERT_TRUE(backup.backupAndWrite(FRegistry::kCurrentUser, path, "de"));
    ASSERT_TRUE(backup.backupAndWrite(FRegistry::kCurrentUser, path, "fr"));
    ASSERT_TRUE(rawRead("", "bk.Lang", type, data));
    EXPECT_STREQ(data.c_str(), "de"); // the first new text, not the value's earlier one

    // Writes the saved text back and deletes the backup, so a second restore() has nothing to work
    // from.
    ASSERT_TRUE(backup.restore(FRegistry::kCurrentUser, path));
    CmCString out;
    ASSERT_TRUE(FRegistry::readString(FRegistry::kCurrentUser, path, out));
    EXPECT_STREQ(out.getText(), "de");
    EXPECT_FALSE(rawRead("", "bk.Lang", type, data));
    EXPECT_FALSE(backup.restore(FRegistry::kCurrentUser, path)); // no backup any more
}

TEST_F(FRegistryTest, RestoreRemovesAValueThatDidNotExist)
{
    FRegistryBackup backup("bk");
    auto path = at("New", nullptr); // the key's default value
    // There is no earlier text to save, so the backup receives the marker "~~~". restore() then
    // deletes the value instead of writing the marker into it.
    ASSERT_TRUE(backup.backupAndWrite(FRegistry::kCurrentUser, path, "made"));
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(rawRead("New", "bk", type, data));
    EXPECT_STREQ(data.c_str(), "~~~");
    ASSERT_TRUE(rawRead("New", nullptr, type, data));
    EXPECT_STREQ(data.c_str(), "made");

    ASSERT_TRUE(backup.restore(FRegistry::kCurrentUser, path));
    EXPECT_FALSE(rawRead("New", nullptr, type, data));
    EXPECT_FALSE(rawRead("New", "bk", type, data));
}

TEST_F(FRegistryTest, EntriesApplyRevertAndTellWhetherApplied)
{
    // detach() gives up the test's own reference on the path, so nothing here may release it.
    FRegistryEntry plain(FRegistry::kCurrentUser, at("Entry", "Plain").detach(), "one");
    EXPECT_FALSE(plain.isApplied());
    EXPECT_FALSE(plain.revert(nullptr));
    ASSERT_TRUE(plain.apply(nullptr));
    EXPECT_TRUE(plain.isApplied());

    FRegistryBackup backup("bk");
    ASSERT_TRUE(FRegistry::writeString(FRegistry::kCurrentUser, at("Entry", "Backed"), "before"));
    FRegistryEntry backed(FRegistry::kCurrentUser, at("Entry", "Backed").detach(), "after");
    // A value exists at the path, but its text is "before": existence alone doesn't count as
    // applied.
    EXPECT_FALSE(backed.isApplied());
    ASSERT_TRUE(backed.apply(&backup));
    EXPECT_TRUE(backed.isApplied());

    auto copy = CmRef<FRegistryEntry>::adopt(static_cast<FRegistryEntry*>(backed.clone()));
    // The copy shares the path object with its source, so changing that path would affect both.
    EXPECT_EQ(copy->getPath(), backed.getPath());
    EXPECT_TRUE(copy->isApplied());

    // Needs the suffix that apply() used, because the name under which "before" was saved is
    // formed from it.
    ASSERT_TRUE(backed.revert(&backup));
    EXPECT_FALSE(backed.isApplied());
    CmCString out;
    ASSERT_TRUE(FRegistry::readString(FRegistry::kCurrentUser, backed.getPath(), out));
    EXPECT_STREQ(out.getText(), "before");

    // An entry from create() was given no path or text here, and asking whether it is applied must
    // still answer false.
    auto empty = CmRef<CmObject>::adopt(FRegistryEntry::create());
    EXPECT_TRUE(empty->isTypeOf("FRegistryEntry"));
    EXPECT_FALSE(static_cast<FRegistryEntry*>(empty.get())->isApplied());
}
