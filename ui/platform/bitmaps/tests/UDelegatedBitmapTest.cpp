/*
 * Checks that a bitmap wrapping another passes size, handle, transparent colour and drawing on to
 * its target, and that an animated bitmap offers a drawing to its drawing object before falling
 * back on the target. Targets are filled with placeColor of each position, so a pixel read back
 * from a Canvas tells which source pixel landed there. Reference counts are read between steps, so
 * the order of statements in the first test matters.
 */
#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDelegatedBitmap.h"

#include <gtest/gtest.h>

using drawtest::Canvas;
using drawtest::patternBitmap;
using drawtest::placeColor;

namespace delegatedtest {

// Answers as told and remembers what it was asked to draw.
class RecordingDrawer : public UAnimatedBitmap::Drawer
{
public:
    explicit RecordingDrawer(bool takes) : takes(takes) {}
    bool drawBitmap(UPhysicalDrawDevice*, const URect& source, const URect& destination) override
    {
        ++calls;
        lastSource = source;
        lastDestination = destination;
        // Nothing is painted even when the answer is true, so ink on the canvas can only come from
        // the target.
        return takes;
    }
    bool takes;
    int32 calls = 0;
    URect lastSource, lastDestination;
};

} // namespace delegatedtest

using namespace delegatedtest;

TEST(UDelegatedBitmap, ForwardsToItsTargetAndRefusesResizing)
{
    auto target = patternBitmap(12, 7, placeColor);
    auto delegated = CmRef<UDelegatedBitmap>::adopt(new UDelegatedBitmap(target.get()));
    // One reference is the local one, the other belongs to the wrapper.
    EXPECT_EQ(target->getRefCount(), 2);
    EXPECT_EQ(delegated->getWidth(), 12);
    EXPECT_EQ(delegated->getHeight(), 7);
    EXPECT_EQ(delegated->getDepth(), 24);
    EXPECT_EQ(delegated->getHandle(), target->getHandle());
    EXPECT_FALSE(delegated->setSize(UPoint(3, 3)));
    EXPECT_EQ(target->getWidth(), 12);

    delegated->setTransparentColor(UColor(0x010203u));
    EXPECT_TRUE(target->hasTransparentColor());
    // Compares pointers, so both must hand out the same colour object, not just equal colours.
    EXPECT_EQ(delegated->getTransparentColor(), target->getTransparentColor());
    delegated->clearTransparentColor();
    EXPECT_FALSE(target->hasTransparentColor());

    Canvas canvas(16, 16);
    EXPECT_TRUE(delegated->draw(canvas.device.get(), URect(2, 2, 6, 6), URect(0, 0, 4, 4), 0));
    EXPECT_EQ(canvas.pixel(0, 0), placeColor(2, 2));
    // The source starts at (2, 2), so canvas (3, 3) shows source (5, 5).
    EXPECT_EQ(canvas.pixel(3, 3), placeColor(5, 5));

    // A copy holds its own reference to the same target; a new target replaces the old one.
    auto copy = CmRef<UDelegatedBitmap>::adopt(static_cast<UDelegatedBitmap*>(delegated->clone()));
    EXPECT_EQ(copy->getTarget(), target.get());
    EXPECT_EQ(target->getRefCount(), 3);
    auto other = patternBitmap(3, 3, placeColor);
    copy->setTarget(other.get());
    EXPECT_EQ(target->getRefCount(), 2);
    EXPECT_EQ(copy->getWidth(), 3);
    // Setting the same target again must leave the count at 2: a leaked reference would give 3, a
    // lost one 1.
    copy->setTarget(other.get());
    EXPECT_EQ(other->getRefCount(), 2);
    delegated.reset();
    EXPECT_EQ(target->getRefCount(), 1);
}

// Without a target every question has an empty answer and drawing draws nothing.
TEST(UDelegatedBitmap, WithoutTargetDrawsNothing)
{
    auto delegated = CmRef<UDelegatedBitmap>::adopt(new UDelegatedBitmap(nullptr));
    EXPECT_EQ(delegated->getHandle(), nullptr);
    EXPECT_EQ(delegated->getWidth(), 0);
    EXPECT_EQ(delegated->getDepth(), 0);
    // Starts non-empty, so the check fails if getBounds leaves its argument untouched.
    URect bounds(1, 1, 2, 2);
    delegated->getBounds(bounds);
    EXPECT_EQ(bounds, URect());
    EXPECT_FALSE(delegated->hasTransparentColor());
    delegated->setTransparentColor(UColor(0x010203u));
    EXPECT_EQ(delegated->getTransparentColor(), nullptr);
    EXPECT_EQ(delegated->copyRect(URect(0, 0, 2, 2)), nullptr);
    Canvas canvas(8, 8);
    EXPECT_FALSE(delegated->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(0, 0, 4, 4), 0));
    // Enters through the device instead of the bitmap's own draw; this path must leave no ink
    // either.
    canvas.device->drawBitmap(delegated.get(), UPoint(0, 0), 0);
    EXPECT_EQ(canvas.countInked(), 0);
}

// The drawing object goes first; the target draws only when the object declines.
TEST(UAnimatedBitmap, DrawingObjectGoesFirst)
{
    struct Case
    {
        const char* name;
        bool withDrawer, drawerTakes, withTarget;
        bool result, targetDrew;
        int32 drawerCalls;
    } cases[] = {
        {"no drawing object", false, false, true, true, true, 0},
        {"object takes the drawing", true, true, true, true, false, 1},
        {"object declines", true, false, true, true, true, 1},
        {"no target", true, true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        auto target = patternBitmap(6, 6, placeColor);
        auto animated = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(c.withTarget ? target.get() : nullptr));
        // Created even when it is not attached, so that its call count can be checked to stay 0.
        auto drawer = CmRef<RecordingDrawer>::adopt(new RecordingDrawer(c.drawerTakes));
        if (c.withDrawer)
            animated->setDrawer(drawer.get());
        Canvas canvas(8, 8);
        EXPECT_EQ(animated->draw(canvas.device.get(), URect(0, 0, 6, 6), URect(1, 1, 7, 7), 0), c.result) << c.name;
        // Without a target the count is 0 although a willing object is attached: draw returns
        // false before asking it.
        EXPECT_EQ(drawer->calls, c.drawerCalls) << c.name;
        // The destination starts at (1, 1), so source pixel (0, 0) appears there only if the
        // target drew.
        EXPECT_EQ(canvas.pixel(1, 1) == placeColor(0, 0), c.targetDrew) << c.name;
        if (c.drawerCalls) {
            EXPECT_EQ(drawer->lastDestination, URect(1, 1, 7, 7)) << c.name;
        }
    }
}
