// The time information's start values, tempo rules and per-block update.
#include "engine/plugin/ZolInterface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the time information the plug-in interface carries: its start state, which rates and
// tempos setTempo accepts, and what update derives from a sample position. Both table tests build
// a new initial() for each row, so no row sees another's leftovers. The update rows call setTempo
// first, because the quarter position depends on rate and tempo and the bar start on the
// signature.
TEST(ZolTimeInfo, StartValues)
{
    ZolTimeInfo t = ZolTimeInfo::initial();
    EXPECT_EQ(t.samplePosition, 0.0);
    EXPECT_EQ(t.sampleRate, 48000.0);
    EXPECT_EQ(t.systemTime, 0.0);
    EXPECT_EQ(t.quarterPosition, 0.0);
    EXPECT_EQ(t.tempo, 120.0);
    EXPECT_EQ(t.barStartPosition, 0.0);
    EXPECT_EQ(t.reserved48[0], 0.0);
    EXPECT_EQ(t.reserved48[1], 0.0);
    EXPECT_EQ(t.sigNumerator, 4);
    EXPECT_EQ(t.sigDenominator, 4);
    EXPECT_EQ(t.reserved72[0], 0);
    EXPECT_EQ(t.reserved72[1], 30);
    EXPECT_EQ(t.reserved72[2], 0);
    EXPECT_EQ(t.flags, 0);
}

TEST(ZolTimeInfo, SetTempoTakesOnlyPlausibleRateAndTempo)
{
    struct Case
    {
        double rate, tempo;
        int32_t num, den;
        double expectRate, expectTempo;
    };
    // The second row sits on the lowest accepted values and the third just below them; a refused
    // value leaves the initial 48000 or 120. NaN must be refused too, though it fails every
    // ordered comparison. The signature is taken unchecked, even 0/0.
    const Case cases[] = {
        {44100.0, 90.0, 3, 4, 44100.0, 90.0},
        {16000.0, 10.0, 7, 8, 16000.0, 10.0},
        {15999.9, 9.99, 6, 8, 48000.0, 120.0},
        {0.0, -1.0, 0, 0, 48000.0, 120.0},
        {NAN, NAN, 5, 4, 48000.0, 120.0},
    };
    for (const Case& c : cases)
    {
        ZolTimeInfo t = ZolTimeInfo::initial();
        t.setTempo(c.rate, c.tempo, c.num, c.den);
        EXPECT_EQ(t.sampleRate, c.expectRate) << c.rate;
        EXPECT_EQ(t.tempo, c.expectTempo) << c.tempo;
        EXPECT_EQ(t.sigNumerator, c.num);
        EXPECT_EQ(t.sigDenominator, c.den);
    }
}

TEST(ZolTimeInfo, UpdateDerivesPositionsAndFlags)
{
    struct Case
    {
        const char* what;
        int32_t num, den;
        double position, systemTime, quarter;
        bool running;
        double expectQuarter, expectBar;
        int32_t expectFlags;
    };
    // 96000 samples at 48000 Hz last 2 s, which is 4 quarters at 120 beats a minute. A 6/8 bar has
    // 6 * 4 / 8 = 3 quarters, so the bar around quarter 4 starts at 3. A quarter position of -1
    // asks for this derivation, while a given 7.5 in 3/4 puts the bar start at 6. In the flags, a
    // time stamp adds 0x100 and running adds 2.
    const Case cases[] = {
        {"one bar in", 4, 4, 96000.0, -1.0, -1.0, false, 4.0, 4.0, 0x2E00},
        {"with a time stamp", 4, 4, 96000.0, 7.25, -1.0, false, 4.0, 4.0, 0x2F00},
        {"running", 4, 4, 120000.0, -1.0, -1.0, true, 5.0, 4.0, 0x2E02},
        {"6/8 is three quarters a bar", 6, 8, 96000.0, -1.0, -1.0, false, 4.0, 3.0, 0x2E00},
        {"given quarter position", 3, 4, 0.0, -1.0, 7.5, true, 7.5, 6.0, 0x2E02},
        {"no bar length", 0, 4, 96000.0, -1.0, -1.0, false, 4.0, 0.0, 0x2E00},
        {"endless bar", 4, 0, 96000.0, -1.0, -1.0, false, 4.0, 0.0, 0x2E00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZolTimeInfo t = ZolTimeInfo::initial();
        t.setTempo(48000.0, 120.0, c.num, c.den);
        // A marker value: a row with time stamp -1 must leave it standing, which shows that update
        // did not write the field.
        t.systemTime = 99.0;
        t.update(c.position, c.systemTime, c.quarter, c.running);
        EXPECT_EQ(t.samplePosition, c.position);
        EXPECT_EQ(t.quarterPosition, c.expectQuarter);
        EXPECT_EQ(t.barStartPosition, c.expectBar);
        EXPECT_EQ(t.flags, c.expectFlags);
        EXPECT_EQ(t.systemTime, c.systemTime == -1.0 ? 99.0 : c.systemTime);
        EXPECT_EQ(t.tempo, 120.0);
        EXPECT_EQ(t.sigNumerator, c.num);
    }
}

} // namespace
