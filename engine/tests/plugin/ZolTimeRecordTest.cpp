// The process-wide time record: start values, tempo rules and the per-block update as the plug-in reads
// it through host opcode 7.
#include "engine/tests/plugin/ZolPlugTestSupport.h"

#include "engine/plugin/ZolTimeRecord.h"

namespace zolplug_test {
namespace {

// The time record is shared by the whole process, so each test saves it at the start and puts it
// back at the end. Otherwise the tempo or signature set by one test would reach the next.
class ZolTimeRecordTest : public ZolPlugFixture
{
protected:
    void SetUp() override
    {
        ZolPlugFixture::SetUp();
        saved = *zolTimeRecord();
    }
    void TearDown() override
    {
        *zolTimeRecord() = saved;
        ZolPlugFixture::TearDown();
    }
    ZolTimeInfo saved;
};

TEST_F(ZolTimeRecordTest, OneRecordWithItsStartValues)
{
    ZolTimeInfo* record = zolTimeRecord();
    // Each call must hand out the same record, not a new one.
    EXPECT_EQ(record, zolTimeRecord());
    *record = ZolTimeInfo::initial();
    EXPECT_EQ(record->sampleRate, 48000.0);
    EXPECT_EQ(record->tempo, 120.0);
    EXPECT_EQ(record->sigNumerator, 4);
    EXPECT_EQ(record->sigDenominator, 4);
    EXPECT_EQ(record->reserved72[0], 0);
    EXPECT_EQ(record->reserved72[1], 30);
    EXPECT_EQ(record->reserved72[2], 0);
    EXPECT_EQ(record->flags, 0);
}

TEST_F(ZolTimeRecordTest, TempoRules)
{
    ZolTimeInfo* record = zolTimeRecord();
    *record = ZolTimeInfo::initial();
    // Both numbers lie just below their limits, so the old rate and tempo stay. The time signature
    // is taken all the same: the values are judged one by one, not as a set.
    setTimeInfo(15999.0, 9.99, 3, 4);
    EXPECT_EQ(record->sampleRate, 48000.0);
    EXPECT_EQ(record->tempo, 120.0);
    EXPECT_EQ(record->sigNumerator, 3);
    EXPECT_EQ(record->sigDenominator, 4);
    // 16000 and 10 are accepted, so the limits themselves are allowed.
    setTimeInfo(16000.0, 10.0, 6, 8);
    EXPECT_EQ(record->sampleRate, 16000.0);
    EXPECT_EQ(record->tempo, 10.0);
    EXPECT_EQ(record->sigNumerator, 6);
    EXPECT_EQ(record->sigDenominator, 8);
}

TEST_F(ZolTimeRecordTest, PluginReadsTheUpdatedRecord)
{
    ZolTimeInfo* record = zolTimeRecord();
    *record = ZolTimeInfo::initial();
    ZolPlug* plug = load("outputs=1;marker=1");
    ASSERT_NE(plug, nullptr);
    plug->resume();
    struct Case
    {
        double position, systemTime;
        int32_t numerator, denominator;
        // At 48000 frames a second, 96000 frames are 2 seconds, or 4 quarters at tempo 120, where
        // the second 4/4 bar starts. 168000 frames are 3.5 seconds, or 7 quarters; a 6/8 bar lasts
        // 3 quarters, so the current one began at 6.
        double quarter, barStart;
        // The values differ only in bit 0x100, which is set when a system time is given; -1.0
        // means none.
        int32_t flags;
    } cases[] = {
        {96000.0, -1.0, 4, 4, 4.0, 4.0, 0x2E00},
        {96000.0, 1234.5, 4, 4, 4.0, 4.0, 0x2F00},
        {168000.0, -1.0, 6, 8, 7.0, 6.0, 0x2E00},
    };
    float out[8];
    float* outs[1] = {out};
    for (const Case& c : cases) {
        setTimeInfo(48000.0, 120.0, c.numerator, c.denominator);
        record->update(c.position, c.systemTime, -1.0, false);
        hook()->clearLog();
        plug->processOverwriting(nullptr, outs, 8);
        std::vector<ZolInstrumentLogEntry> blocks = entriesOf(log(), kZolLogProcess);
        ASSERT_EQ(blocks.size(), 1u);
        // The logged result is the record's own address, cut to 32 bits, so the plug-in was given
        // the shared record and not a copy.
        EXPECT_EQ(blocks[0].result, int32_t(reinterpret_cast<uintptr_t>(record)));
        EXPECT_EQ(blocks[0].time.samplePosition, c.position);
        EXPECT_EQ(blocks[0].time.quarterPosition, c.quarter);
        EXPECT_EQ(blocks[0].time.barStartPosition, c.barStart);
        EXPECT_EQ(blocks[0].time.flags, c.flags);
        if (c.systemTime != -1.0) {
            EXPECT_EQ(blocks[0].time.systemTime, c.systemTime);
        }
    }
}

} // namespace
} // namespace zolplug_test
