// What the studio library fills a little at a time (a system-exclusive message assembled byte by byte,
// the port registry's listeners) copies each byte a bounded number of times: the bytes copied for n and
// 10 n additions grow at most as n log n.
#include "core/tests/CmWorkGrowth.h"
#include "studio/events/PSysexChunk.h"
#include "studio/ports/PPortRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
             const int64_t copied = cmBytesCopiedBy([&] {
                 for (int32 i = 0; i < n; ++i)
                     EXPECT_TRUE(chunk->appendByte(uint8(i & 0x7F)));
             });
             EXPECT_EQ(chunk->getByteCount(), uint32(n));
             EXPECT_EQ(chunk->byteAt(uint32(n - 1)), uint8((n - 1) & 0x7F));
             chunk->release();
             return copied;
         }},
        {"PPortRegistry::addListener", [](int32 n) {
             PPortRegistry registry;
             QuietListener listener;
             const int64_t copied = cmBytesCopiedBy([&] {
                 for (int32 i = 0; i < n; ++i)
                     registry.addListener(&listener);
             });
             registry.removeListener(&listener);
             return copied;
         }},
    };
    for (const auto& c : cases) { // 5000 bytes, and ten times as many, stay within a message's limit
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(c.bytesCopied, 5000, 10, shown)) << c.road << ": " << shown;
    }
}
