// What the studio library fills a little at a time (a system-exclusive message assembled byte by byte,
// the port registry's listeners) copies each byte a bounded number of times: the bytes copied for n and
// 10 n additions grow at most as n log n.
#include "core/containers/CmGrowth.h"
#include "core/tests/CmWorkGrowth.h"
#include "studio/events/PSysexChunk.h"
#include "studio/ports/PPortRegistry.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class QuietListener : public PPortListener
{
public:
    void portChanged(PPort*, int32) override {}
};

} // namespace

TEST(PStudioGrowth, FillingOneAtATimeCopiesEachByteBoundedTimes)
{
    struct Case
    {
        const char* road;
        std::function<int64_t(int32 n)> bytesCopied;
    } cases[] = {
        {"PSysexChunk::appendByte", [](int32 n) {
             PSysexChunk* chunk = new PSysexChunk();
             const int64 before = cmBytesCopied();
             for (int32 i = 0; i < n; ++i)
                 EXPECT_TRUE(chunk->appendByte(uint8(i & 0x7F)));
             const int64 copied = cmBytesCopied() - before;
             EXPECT_EQ(chunk->getByteCount(), uint32(n));
             EXPECT_EQ(chunk->byteAt(uint32(n - 1)), uint8((n - 1) & 0x7F));
             chunk->release();
             return copied;
         }},
        {"PPortRegistry::addListener", [](int32 n) {
             PPortRegistry registry;
             QuietListener listener;
             const int64 before = cmBytesCopied();
             for (int32 i = 0; i < n; ++i)
                 registry.addListener(&listener);
             const int64 copied = cmBytesCopied() - before;
             registry.removeListener(&listener);
             return copied;
         }},
    };
    const int32 n = 5000; // ten times as many bytes stay within a message's limit
    for (const auto& c : cases) {
        const int64_t small = c.bytesCopied(n);
        const int64_t large = c.bytesCopied(10 * n);
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(small, large, n, 10)) << c.road << ": " << small << " -> " << large;
    }
}
