/*
 * These tests check a stream proxy that exposes a window of another stream, with positions counted
 * from the window's start. Most build a 200-byte target, put a proxy over part of it and compare
 * the returned positions, counts and bytes with the matching place in the target. The proxy moves
 * the target when it reads and writes, so an expected byte is found at window start plus proxy
 * position.
 */
#include "persistence/tests/FilterTestSupport.h"
#include "persistence/tests/StreamTestSupport.h"

#include "core/CmRef.h"
#include "persistence/streams/FStreamProxy.h"

#include <gtest/gtest.h>

using filtertest::counting;

namespace {

// The tests expect char(108) at offset 108 and char(193) at offset 193, so a byte's value tells
// where in the target it came from.
CmRef<FMemoryStream> target200()
{
    auto target = cmNew<FMemoryStream>();
    std::string bytes = counting(200);
    target->write(bytes.data(), 200);
    return target;
}

} // namespace

TEST(FStreamProxy, WindowLimitsPositionsAndTransfers)
{
    auto target = target200();
    auto proxy = cmNew<FStreamProxy>(target, 100, 10, 1);
    EXPECT_EQ(proxy->seek(0, 2), 10);
    EXPECT_EQ(proxy->seek(20, 0), 10);
    EXPECT_EQ(proxy->seek(8, 0), 8);
    char buffer[4];
    // The window covers target bytes 100 to 109. From position 8 two bytes are left, 108 and 109,
    // so a read of four comes back short.
    EXPECT_EQ(proxy->read(buffer, 4), 2);
    EXPECT_EQ(buffer[0], char(108));
    EXPECT_EQ(proxy->read(buffer, 4), 0); // at the end of the window
    EXPECT_EQ(proxy->seek(-5, 0), 0);
    EXPECT_EQ(proxy->seek(-3, 2), 7);
    EXPECT_EQ(proxy->seek(0, 9), 0); // unknown modes go to the start
    EXPECT_EQ(proxy->write("ab", 2), 2);
    EXPECT_EQ(target->getData()[100], 'a');
    EXPECT_EQ(proxy->tell(), 2);
    EXPECT_EQ(proxy->getMode(), 1);
    proxy->rewind();
    EXPECT_EQ(proxy->tell(), 0);
}

TEST(FStreamProxy, SeeksStayInsideTheWindow)
{
    auto target = target200();
    FStreamProxy late(target, 190, 5, 0);
    char buffer[4];
    EXPECT_EQ(late.seek(100, 0), 5);
    EXPECT_EQ(late.read(buffer, 1), 0);
    // Mode 1 counts from the current position: 5 - 100 lies before the window and is clamped to 0,
    // not refused. The next read therefore delivers bytes 190 to 193.
    EXPECT_EQ(late.seek(-100, 1), 0);
    EXPECT_EQ(late.read(buffer, 4), 4);
    EXPECT_EQ(buffer[3], char(193));
}

TEST(FStreamProxy, WindowWithoutEndReachesTheTargetsEnd)
{
    auto target = target200();
    auto proxy = cmNew<FStreamProxy>(target, 30, 0, 0);
    EXPECT_EQ(proxy->seek(0, 2), 170);
    // A length of 0 leaves the window open, so the end is the target's: 200 - 180 = 20, which lies
    // before the start at 30 and becomes 0. With -300 the sum is already negative in the target,
    // and that gives -1.
    EXPECT_EQ(proxy->seek(-180, 2), 0); // before the window start
    EXPECT_EQ(proxy->seek(-300, 2), -1); // the target answered a negative position
    std::string rest(200, '\0');
    proxy->seek(160, 0);
    EXPECT_EQ(proxy->read(&rest[0], 200), 10);

    auto orphan = cmNew<FStreamProxy>();
    char b;
    EXPECT_EQ(orphan->read(&b, 1), -1);
    EXPECT_EQ(orphan->write(&b, 1), -1);
    EXPECT_EQ(orphan->seek(0, 0), -1);
    EXPECT_EQ(orphan->tell(), -1);
}

TEST(FStreamProxy, TakesTheTargetsByteOrderAndFileType)
{
    auto target = target200();
    target->byteOrder = 1;
    FFileType type("Test", "TEST", "tst", nullptr, nullptr, nullptr);
    target->setFileType(type);
    auto proxy = cmNew<FStreamProxy>(target, 0, 4, 0);
    EXPECT_EQ(proxy->byteOrder, 1);
    EXPECT_TRUE(proxy->getFileType().matches(type));
    int32 before = target->getRefCount();
    // The clone arrives with a reference that adopt takes over, so no extra addRef is needed.
    auto copy = CmRef<FStreamProxy>::adopt(static_cast<FStreamProxy*>(proxy->clone()));
    EXPECT_EQ(target->getRefCount(), before); // proxies only point to their target
    EXPECT_EQ(copy->getWindowStart(), 0);
}
