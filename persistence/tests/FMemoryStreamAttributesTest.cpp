// The attribute form of memory streams.
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FMemoryStreamAttributes, DataMemberRoundTrip)
{
    auto source = cmNew<FMemoryStream>();
    source->write("\x01\x02\x00\x03", 4);
    auto attributes = cmNew<FAttributes>();
    EXPECT_TRUE(source->storeAttributes(*attributes));
    EXPECT_EQ(attributes->getBinarySize("Data"), 4u);
    EXPECT_EQ(attributes->getBinaryData("Data"), source->getData()); // referred to, not copied

    auto target = cmNew<FMemoryStream>();
    target->write("something longer", 16);
    EXPECT_TRUE(target->restoreAttributes(*attributes));
    EXPECT_EQ(target->getSize(), 4);
    EXPECT_EQ(target->tell(), 0);
    EXPECT_EQ(std::memcmp(target->getData(), "\x01\x02\x00\x03", 4), 0);

    // A stream restores from its own attributes unchanged.
    EXPECT_TRUE(source->restoreAttributes(*attributes));
    EXPECT_EQ(std::memcmp(source->getData(), "\x01\x02\x00\x03", 4), 0);
}

TEST(FMemoryStreamAttributes, EmptyMissingAndLentBlocks)
{
    auto empty = cmNew<FMemoryStream>();
    auto attributes = cmNew<FAttributes>();
    EXPECT_TRUE(empty->storeAttributes(*attributes));
    EXPECT_EQ(attributes->getBinarySize("Data"), 0u);
    auto target = cmNew<FMemoryStream>();
    target->write("abc", 3);
    EXPECT_TRUE(target->restoreAttributes(*attributes));
    EXPECT_EQ(target->getSize(), 0);

    auto none = cmNew<FAttributes>();
    EXPECT_TRUE(target->restoreAttributes(*none)); // no member reads as length 0

    // A lent block that cannot grow to the stored length answers false.
    char lent[2] = {0, 0};
    auto small = cmNew<FMemoryStream>(lent, 2);
    auto big = cmNew<FAttributes>();
    big->setBinary("Data", "0123456789", 10, true);
    EXPECT_FALSE(small->restoreAttributes(*big));
}
