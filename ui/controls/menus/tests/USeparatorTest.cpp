/*
 * Checks that a separator draws a light line and a dark line side by side along the longer side of
 * its frame and leaves the next pixel across white. The fixture points the window at a memory
 * canvas and installs a known scheme, so that exact colours can be compared.
 */
#include "core/CmRef.h"
#include "ui/controls/menus/USeparator.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/tests/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class USeparatorTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        GestureFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        window->setDrawDevice(canvas.device.get());
    }
    void TearDown() override
    {
        // The canvas is a member of the fixture, so the window lets go of its device while that
        // still exists.
        window->setDrawDevice(nullptr);
        UScheme::setCurrent(nullptr);
        GestureFixture::TearDown();
    }

    CmRef<UScheme> scheme;
    drawtest::Canvas canvas{240, 240};
};

const uint32 kFrameTop = 0xF0F0F0;
const uint32 kFrameBottom = 0x202020;

} // namespace

TEST_F(USeparatorTest, TheLineRunsAlongTheLongerSide)
{
    struct Case
    {
        URect frame;
        bool horizontal;
    };
    // Frames of 200 by 2, 2 by 200 and 50 by 50; the square settles that a tie gives a horizontal
    // line.
    const Case cases[] = {
        {URect(10, 20, 210, 22), true},
        {URect(10, 20, 12, 220), false},
        {URect(10, 20, 60, 70), true},
    };
    for (const Case& c : cases) {
        canvas.clear(drawtest::kWhite);
        USeparator* separator = place(new USeparator(c.frame));
        URect local;
        EXPECT_TRUE(separator->drawBackground(separator->getLocalRect(local)));
        const int32 x = c.frame.left, y = c.frame.top;
        if (c.horizontal) {
            EXPECT_EQ(kFrameTop, canvas.pixel(x, y));
            EXPECT_EQ(kFrameTop, canvas.pixel(c.frame.right - 1, y));
            EXPECT_EQ(kFrameBottom, canvas.pixel(x + 5, y + 1));
            EXPECT_EQ(drawtest::kWhite, canvas.pixel(x, y + 2));
        } else {
            EXPECT_EQ(kFrameTop, canvas.pixel(x, y));
            EXPECT_EQ(kFrameTop, canvas.pixel(x, c.frame.bottom - 1));
            EXPECT_EQ(kFrameBottom, canvas.pixel(x + 1, y + 5));
            EXPECT_EQ(drawtest::kWhite, canvas.pixel(x + 2, y));
        }
        window->removeView(separator);
        separator->release();
    }
}
