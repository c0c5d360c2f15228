/*
 * Checks encryption keys and the store that collects them. Keys are made from bytes, from hex text
 * or at random, and are compared mostly through their hex form. The store is filled from a scratch
 * folder and from the machine's registry, and in both places empty and oversized entries have to
 * be left out. The registry test changes the shared vendor name and writes real registry values,
 * so it removes its key and restores the name at the end.
 */
#include "platform/keys/FKeyStore.h"

#include "platform/tests/FileTestSupport.h"

#include "core/CmRef.h"
#include "persistence/registry/FRegistry.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNPath.h"
#include "platform/keys/FEncryptionKey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An empty key may give no text at all, and a std::string must not be built from a null pointer.
std::string keyHex(const FEncryptionKey& key)
{
    CmCString text;
    key.toHexText(text);
    return text.getText() ? text.getText() : "";
}

TEST(FEncryptionKey, HexTextForms)
{
    const uint8 bytes[] = {0x0a, 0xff, 0x10};
    FEncryptionKey key(bytes, 3);
    EXPECT_EQ(keyHex(key), "0aff10");
    FEncryptionKey upper;
    EXPECT_TRUE(upper.fromHexText("0AFF10"));
    EXPECT_TRUE(upper.isEqual(&key));
    EXPECT_EQ(keyHex(FEncryptionKey()), "");

    struct Case
    {
        const char* text;
        // Number of characters to read; -1 reads to the end of the text.
        int32 length;
        const char* hex;
    };
    const Case cases[] = {
        {"abc", -1, "ab0c"},      // an odd count: the last pair's second character is the text's end
        {"abcd", 3, "abcd"},      // ... or the character after the range
        {"zz12", -1, "0012"},     // no hex number gives 0
        {"7z", -1, "07"},         // a first digit alone gives its value
        {"12", 40, "12"},         // never beyond the text
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        FEncryptionKey made;
        EXPECT_TRUE(made.fromHexText(c.text, c.length)) << c.text;
        EXPECT_EQ(keyHex(made), c.hex) << c.text;
    }
}

TEST(FEncryptionKey, GeneratedKeysAreRandom)
{
    struct Case
    {
        // Requested length in hex digits, two to a byte and rounded up: 7 digits give 4 bytes.
        // Zero and negative requests fall back to 16 bytes.
        int32 digits;
        int32 bytes;
    };
    for (const Case& c : {Case{0, 16}, Case{-3, 16}, Case{32, 16}, Case{40, 20}, Case{7, 4}}) {
        FEncryptionKey first;
        FEncryptionKey second;
        ASSERT_TRUE(first.generate(c.digits)) << c.digits;
        ASSERT_TRUE(second.generate(c.digits)) << c.digits;
        EXPECT_EQ(first.getLength(), c.bytes) << c.digits;
        EXPECT_FALSE(first.isEqual(&second)) << "two keys of " << c.digits << " digits";
    }
    EXPECT_STREQ(FEncryptionKey::keyFileType().getDescription().getText(), "Key File");
}

// Adds nothing to the scratch folder fixture, which supplies root and writeFile; it only names the
// suite.
class KeyStoreTest : public filetest::ScratchFolder
{
};

TEST_F(KeyStoreTest, KeysFromFilesAndReplacement)
{
    writeFile("alpha.key", "secret-a");
    writeFile("beta.KEY", "secret-b");
    writeFile("empty.key", "");
    writeFile("large.key", std::string(4097, 'x'));
    writeFile("limit.key", std::string(4096, 'y'));
    writeFile("other.txt", "not a key");
    FKeyStore store(nullptr);
    EXPECT_STREQ(store.getName().getText(), "Keys");
    FNPath folder(root.c_str(), FPath::kFolder);
    // Takes alpha, beta and limit. The extension matches in either case, 4096 bytes is the largest
    // size accepted, and the key's name is the file name without its extension.
    EXPECT_EQ(store.loadFolder(&folder), 3);
    ASSERT_NE(store.find("alpha"), nullptr);
    // The bytes are raw data without a promised terminator, so the length is given: "secret-a" has
    // 8 characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(store.find("alpha")->getBytes()), 8), "secret-a");
    EXPECT_NE(store.find("beta"), nullptr);
    EXPECT_EQ(store.find("limit")->getLength(), 4096);
    EXPECT_EQ(store.find("large"), nullptr);
    EXPECT_EQ(store.find("empty"), nullptr);
    EXPECT_EQ(store.find("other"), nullptr);

    const uint8 replacement[] = {1, 2, 3};
    // Adding under a name already in use replaces the key, so the count stays at 3.
    EXPECT_TRUE(store.add("alpha", FEncryptionKey(replacement, 3)));
    EXPECT_EQ(store.count(), 3);
    EXPECT_EQ(keyHex(*store.find("alpha")), "010203");
}

TEST(FKeyStore, KeysFromTheMachinesRegistry)
{
    CmCString vendor = FFolderLocations::getVendorName();
    // The store is given only "TestKeys" below; the vendor name supplies the part of the registry
    // path before it and must match the paths written here.
    FFolderLocations::setVendorName("OrbKeyStoreTest");
    FPath key("Software\\OrbKeyStoreTest\\TestKeys", FPath::kFolder);
    const uint8 bytes[] = {9, 8, 7};
    FPath small("one", "Software\\OrbKeyStoreTest\\TestKeys\\", FPath::kFile);
    FPath big("big", "Software\\OrbKeyStoreTest\\TestKeys\\", FPath::kFile);
    FPath none("none", "Software\\OrbKeyStoreTest\\TestKeys\\", FPath::kFile);
    std::string large(4097, 'z');
    // Writing below the local machine's Software key normally needs administrator rights on
    // Windows.
    ASSERT_EQ(FRegistry::writeBinary(FRegistry::kLocalMachine, &small, bytes, 3), 3);
    ASSERT_EQ(FRegistry::writeBinary(FRegistry::kLocalMachine, &big, large.data(), int64(large.size())),
              int64(large.size()));
    ASSERT_EQ(FRegistry::writeBinary(FRegistry::kLocalMachine, &none, bytes, 0), 0);

    FKeyStore store("TestKeys");
    // Only "one" counts: "big" has 4097 bytes, one over the limit, and "none" is empty.
    EXPECT_EQ(store.loadRegistry(), 1);
    ASSERT_NE(store.find("one"), nullptr);
    EXPECT_EQ(keyHex(*store.find("one")), "090807");

    FPath vendorKey("Software\\OrbKeyStoreTest", FPath::kFolder);
    // Removes the vendor's key, under which all three values were written.
    FRegistry::removeKey(FRegistry::kLocalMachine, &vendorKey);
    FFolderLocations::setVendorName(vendor.getText());
}

} // namespace
