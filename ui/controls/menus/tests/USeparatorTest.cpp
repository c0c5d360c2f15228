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
        window->setDrawDevice(nullptr);
        UScheme::setCurrent(nullptr);
        GestureFixture::TearDown();
    }

    CmRef<UScheme> scheme;
    drawtest::Canvas canvas{240, 240};
};

// Records the rectangles it is asked to invalidate.
class RecordingSeparator : public USeparator
{
public:
    explicit RecordingSeparator(const URect& frame) : USeparator(frame) {}
    bool invalidateRect(const URect& rect) override
    {
        invalidated.push_back(rect);
        return USeparator::invalidateRect(rect);
    }
    std::vector<URect> invalidated;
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

TEST_F(USeparatorTest, AResizeWithRedrawRepaintsTheWholeSeparator)
{
    struct Case
    {
        bool redraw;
        size_t wholeInvalidations;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        RecordingSeparator* separator = place(new RecordingSeparator(URect(10, 10, 110, 12)));
        EXPECT_TRUE(separator->setFrame(URect(10, 10, 150, 12), c.redraw));
        size_t whole = 0;
        for (const URect& rect : separator->invalidated)
            whole += rect == URect(0, 0, 140, 2);
        EXPECT_EQ(c.wholeInvalidations, whole) << c.redraw;
        window->removeView(separator);
        separator->release();
    }
}
