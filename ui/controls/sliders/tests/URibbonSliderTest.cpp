/*
 * Checks that a slider whose track comes from a film strip picks the right frame for its value,
 * draws its handle where told and shares its pictures with a copy. SetUp() builds a strip with one
 * plain colour per frame, so a single pixel tells which frame was drawn. ribbon() puts a slider
 * over a fresh value into the fixture, and drawnFrameColor() paints its track and reads that
 * pixel. The sliders share the one strip, so SetUp() must run before ribbon().
 */
#include "core/CmRef.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/sliders/URibbonSlider.h"
#include "ui/controls/tests/BitmapControlTestSupport.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/bitmaps/UFilmStrip.h"

#include <gtest/gtest.h>

namespace ribbonslidertest {

// Indexed by frame number: SetUp() paints row y with entry y / 10, so row 25 gets entry 2. The
// colours must differ, or a pixel could not name its frame.
const uint32 kFrameColors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

class URibbonSliderTest : public bitmaptest::BitmapControlFixture
{
protected:
    void SetUp() override
    {
        BitmapControlFixture::SetUp();
        // Four frames of 20 x 10 stacked from top to bottom, one colour each.
        auto pictures = drawtest::patternBitmap(20, 40, [](int32, int32 y) { return kFrameColors[y / 10]; });
        strip = CmRef<UFilmStrip>::adopt(new UFilmStrip(pictures, 4, 0, 0, 0));
    }
    URibbonSlider* ribbon(float position, int32 loops, UBitmap* handle = nullptr)
    {
        value = CmRef<UFloatValue>::adopt(new UFloatValue(0.0f, 1.0f));
        value->setNormalized(position);
        return place(new URibbonSlider(frameAt(20, 10), USlider::kHorizontal, value, strip, loops, handle));
    }
    uint32 drawnFrameColor(URibbonSlider* s)
    {
        // Clearing first keeps the colour left by an earlier slider from passing for this one's
        // track.
        canvas.clear(drawtest::kWhite);
        UDrawPort port(s);
        URect local;
        s->drawTrack(port, s->getLocalRect(local), false);
        return at(5, 5);
    }

    CmRef<UFilmStrip> strip;
    CmRef<UFloatValue> value;
};

} // namespace ribbonslidertest

using namespace ribbonslidertest;

TEST_F(URibbonSliderTest, SixteenLoopsRunThroughEveryFrameSixteenTimes)
{
    for (int32 loop = 0; loop < 16; ++loop)
        for (int32 frame = 0; frame < 4; ++frame) {
            // The middle of the frame's stretch of the loop.
            const float position = (float(loop) + (float(frame) + 0.5f) / 4.0f) / 16.0f;
            // For loop 2 and frame 1 the position is 2.375 / 16. Sixteen loops turn it back into
            // 2.375, and the fraction 0.375 lies in the second quarter of the strip, frame 1.
            URibbonSlider* s = ribbon(position, 16);
            EXPECT_EQ(kFrameColors[frame], drawnFrameColor(s)) << "loop " << loop << " frame " << frame;
        }
}

TEST_F(URibbonSliderTest, NoLoopsRunTheStripOnceOverTheRange)
{
    const struct
    {
        int32 loops;
        float position;
        float stripPosition;
        uint32 color;
    } cases[] = {
        {0, 0.0f, 0.0f, kFrameColors[0]},
        {0, 1.0f, 1.0f, kFrameColors[3]},
        {-3, 2.0f / 3.0f, 2.0f / 3.0f, kFrameColors[2]},
        {1, 1.0f / 3.0f, 1.0f / 3.0f, kFrameColors[1]},
        {2, 0.75f, 0.5f, kFrameColors[2]}, // nearest of 1.5: frame 2
    };
    // Loop counts 0 and -3 act like 1, and position 1.0 stays on the last frame instead of
    // wrapping to the first.
    for (const auto& c : cases) {
        URibbonSlider* s = ribbon(c.position, c.loops);
        EXPECT_NEAR(c.stripPosition, s->getStripPosition(c.position), 1e-6) << c.loops << " at " << c.position;
        EXPECT_EQ(c.color, drawnFrameColor(s)) << c.loops << " at " << c.position;
    }
}

TEST_F(URibbonSliderTest, TheHandleIsDrawnAtTheHandleRectangle)
{
    auto handle = drawtest::solidBitmap(4, 10, 0x00FFFF);
    URibbonSlider* s = ribbon(0.5f, 16, handle);
    UDrawPort port(s);
    s->drawHandle(port, URect(6, 0, 10, 10), false);
    // The ink lies 10 further right and down than the rectangle passed in, which is in the
    // slider's own coordinates: 6 to 10 across becomes 16 to 20.
    EXPECT_EQ(URect(16, 10, 20, 20), canvas.inked());
    // Without a handle nothing is drawn.
    canvas.clear(drawtest::kWhite);
    URibbonSlider* bare = ribbon(0.5f, 16);
    UDrawPort barePort(bare);
    bare->drawHandle(barePort, URect(6, 0, 10, 10), false);
    EXPECT_EQ(0, canvas.countInked());
}

TEST_F(URibbonSliderTest, ACopyHoldsTheStripAndTheHandle)
{
    auto handle = drawtest::solidBitmap(4, 10, 0x00FFFF);
    URibbonSlider* s = ribbon(0.5f, 16, handle);
    // Counted after the slider exists, so the differences below come from the copy alone.
    const int32 stripRefs = strip->getRefCount(), handleRefs = handle->getRefCount();
    CmRef<URibbonSlider> copy = CmRef<URibbonSlider>::adopt(cmCast<URibbonSlider>(s->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(stripRefs + 1, strip->getRefCount());
    EXPECT_EQ(handleRefs + 1, handle->getRefCount());
    EXPECT_EQ(16, copy->getLoops());
    copy = nullptr;
    EXPECT_EQ(stripRefs, strip->getRefCount());
    EXPECT_EQ(handleRefs, handle->getRefCount());
}
