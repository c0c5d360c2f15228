// The binary and attribute forms of identifier objects.
#include "core/CmRef.h"
#include "core/CmUID.h"
#include "core/tests/CmArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(CmUIDArchive, BinaryFormIsTheHexOfTheMemoryBytes)
{
    CmUID id(0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0);
    auto stream = cmNew<FMemoryStream>();
    {
        archtest::TestArchive out(stream, true);
        EXPECT_TRUE(id.save(out));
    }
    std::string bytes(reinterpret_cast<const char*>(stream->getData()), size_t(stream->getSize()));
    // The length comes first, low byte first: 0x21 is 33, for 32 hex digits and the closing zero.
    // With the 4 length bytes that makes 37, given explicitly because the literal holds zero
    // bytes.
    EXPECT_EQ(bytes, std::string("\x21\0\0\0AA54359BE90449449034D05B61F454F0\0", 37));
    // Saving left the stream at its end, so reading has to start over.
    stream->rewind();
    archtest::TestArchive in(stream, false);
    CmUID back;
    EXPECT_TRUE(back.load(in));
    EXPECT_TRUE(back.isEqual(&id));
    // Nothing left to read: the load reports it.
    EXPECT_FALSE(back.load(in));
}

TEST(CmUIDArchive, AttributeFormIsTheFieldOrderText)
{
    CmUID id(0x9B3554AA, 0x04E94449, 0x9034D05B, 0x61F454F0);
    auto attributes = cmNew<FAttributes>();
    EXPECT_TRUE(id.storeAttributes(*attributes));
    EXPECT_STREQ(attributes->getCString("GUID"), "9B3554AA04E944499034D05B61F454F0");
    CmUID back;
    EXPECT_TRUE(back.restoreAttributes(*attributes));
    EXPECT_TRUE(back.isEqual(&id));

    // Neither an absent member nor a text of the wrong length may change the identifier, which the
    // last check confirms.
    auto missing = cmNew<FAttributes>();
    EXPECT_FALSE(back.restoreAttributes(*missing));
    missing->setCString("GUID", "too short", true);
    EXPECT_FALSE(back.restoreAttributes(*missing));
    EXPECT_TRUE(back.isEqual(&id));
}
