/*
 * Checks which rectangles a bar scale hands to its drawing callback, and how it follows its value
 * and an optional maximum. Each test places a scale in the fixture's window; its draws run through
 * recordPart, which appends to lists at namespace scope, and the test compares these with the
 * expected parts, order included. The lists outlive a test, so they have to be emptied before a
 * drawing that is to be compared. Where a change of the maximum should cause a redraw, the test
 * delivers the deferred notifications itself before it looks.
 */
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "ui/controls/sliders/UBarScale.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Call
{
    // 0 is an empty stretch, 1 the bar or the maximum's marker, 2 the background.
    int32 part;
    URect rect;
    bool operator==(const Call& o) const { return part == o.part && rect == o.rect; }
};

std::vector<Call> calls;
UBarScale* lastControl = nullptr;
// The control behind each recorded call. SetUp does not empty this list, so a test that reads it
// has to clear it first.
std::vector<UBarScale*> callers;

int32 recordPart(int32 part, UBarScale* control, UDrawPort* port, const URect& rect)
{
    EXPECT_NE(nullptr, port);
    lastControl = control;
    callers.push_back(control);
    calls.push_back(Call{part, rect});
    return 0;
}

// GoogleTest finds this through the argument's namespace and uses it in failure messages instead
// of dumping the bytes of a Call.
void PrintTo(const Call& c, std::ostream* os)
{
    *os << "part " << c.part << " (" << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
        << c.rect.bottom << ")";
}

class UBarScaleTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        GestureFixture::SetUp();
        calls.clear();
        lastControl = nullptr;
    }
    // The window shows and draws at once, so redraws reach the callback.
    void drawAtOnce()
    {
        window->suspendUpdates(false);
        window->setFlag(UView::kVisible, true);
    }

    // A scale of the size over a 0..100 value at the position, placed in the window.
    UBarScale* makeScale(int32 w, int32 h, int32 style, int32 position, CmObject* maximum = nullptr)
    {
        CmRef<UIntValue> v = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        v->setIntValue(position);
        return place(new UBarScale(URect(10, 10, 10 + w, 10 + h), style, recordPart, v, maximum));
    }
    // Draws the whole control once and returns a copy of the calls, so a later draw cannot change
    // what the test holds.
    std::vector<Call> drawn(UBarScale* scale)
    {
        calls.clear();
        URect local;
        scale->draw(scale->getLocalRect(local));
        return calls;
    }
};

struct DrawCase
{
    const char* name;
    int32 w, h, style, position;
    std::vector<Call> expected;
};

// The bar is asked for first, then the empty parts from the left or the top. A vertical bar grows
// from the bottom: 25 of 100 over 120 pixels is 30, so it covers 90 to 120. A part without length
// is left out, so 0 gives one empty part and 100 the bar alone. In the centred style the bar spans
// the middle and the value: 75 over 100 pixels gives 50 to 75.
TEST_F(UBarScaleTest, DrawsTheBarAndTheEmptyPartsForEachStyle)
{
    const int32 kV = UBarScale::kVertical, kC = UBarScale::kCentred;
    const DrawCase cases[] = {
        {"vertical plain at a quarter", 16, 120, kV, 25, {{1, URect(0, 90, 16, 120)}, {0, URect(0, 0, 16, 90)}}},
        {"vertical plain empty", 16, 120, kV, 0, {{0, URect(0, 0, 16, 120)}}},
        {"vertical plain full", 16, 120, kV, 100, {{1, URect(0, 0, 16, 120)}}},
        {"horizontal plain at 30", 200, 10, 0, 30, {{1, URect(0, 0, 60, 10)}, {0, URect(60, 0, 200, 10)}}},
        {"horizontal plain empty", 200, 10, 0, 0, {{0, URect(0, 0, 200, 10)}}},
        {"centred in the middle", 100, 10, kC, 50, {{0, URect(0, 0, 50, 10)}, {0, URect(50, 0, 100, 10)}}},
        {"centred horizontal above", 100, 10, kC, 75,
         {{1, URect(50, 0, 75, 10)}, {0, URect(0, 0, 50, 10)}, {0, URect(75, 0, 100, 10)}}},
        {"centred horizontal below", 100, 10, kC, 20,
         {{1, URect(20, 0, 50, 10)}, {0, URect(0, 0, 20, 10)}, {0, URect(50, 0, 100, 10)}}},
        {"centred vertical above", 10, 100, kC | kV, 75,
         {{1, URect(0, 25, 10, 50)}, {0, URect(0, 0, 10, 25)}, {0, URect(0, 50, 10, 100)}}},
        {"centred vertical below", 10, 100, kC | kV, 25,
         {{1, URect(0, 50, 10, 75)}, {0, URect(0, 0, 10, 50)}, {0, URect(0, 75, 10, 100)}}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        UBarScale* scale = makeScale(c.w, c.h, c.style, c.position);
        EXPECT_EQ(c.expected, drawn(scale));
        EXPECT_EQ(scale, lastControl);
    }
}

// Both values stand at 75. The centred scale draws 100 - 75 = 25, so its bar runs from 25 to 50;
// the plain one still fills 0 to 75.
TEST_F(UBarScaleTest, AnInvertedValueIsFlippedOnlyInTheCentredStyle)
{
    UBarScale* centred = makeScale(100, 10, UBarScale::kCentred, 75);
    centred->getValueObject()->setMode(4);
    std::vector<Call> expectCentred = {{1, URect(25, 0, 50, 10)}, {0, URect(0, 0, 25, 10)}, {0, URect(50, 0, 100, 10)}};
    EXPECT_EQ(expectCentred, drawn(centred));

    UBarScale* plain = makeScale(100, 10, 0, 75);
    plain->getValueObject()->setMode(4);
    std::vector<Call> expectPlain = {{1, URect(0, 0, 75, 10)}, {0, URect(75, 0, 100, 10)}};
    EXPECT_EQ(expectPlain, drawn(plain));
}

// The marker is two pixels thick and is drawn after the other parts. Vertically a maximum of 50
// over 120 pixels starts at 120 - 60 = 60 and extends down to 62; horizontally 40 gives 48, and
// the marker ends there, 46 to 48. A maximum of 0 and the centred style show none.
TEST_F(UBarScaleTest, TheMarkerShowsAPositiveMaximumOnly)
{
    struct Case
    {
        int32 style, maximum;
        std::vector<Call> marker;
    } cases[] = {
        {UBarScale::kVertical, 0, {}},
        {UBarScale::kVertical, 100, {{1, URect(0, 0, 16, 2)}}},
        {UBarScale::kVertical, 50, {{1, URect(0, 60, 16, 62)}}},
        {0, 40, {{1, URect(46, 0, 48, 120)}}},
        {UBarScale::kCentred | UBarScale::kVertical, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        CmRef<UIntValue> maximum = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
        maximum->setIntValue(c.maximum);
        int32 w = (c.style & UBarScale::kVertical) ? 16 : 120;
        UBarScale* scale = makeScale(w, 120, c.style, 25, maximum);
        std::vector<Call> all = drawn(scale);
        std::vector<Call> markers;
        // At 25 a plain scale draws a bar and one empty part, a centred one a bar and two;
        // whatever follows is the marker. Another position, such as 0, would change these counts.
        if (!(c.style & UBarScale::kCentred))
            markers.assign(all.begin() + 2, all.end());
        else
            markers.assign(all.begin() + 3, all.end());
        EXPECT_EQ(c.marker, markers);
        // The maximum is reported even where no marker is drawn, as in the centred case.
        EXPECT_FLOAT_EQ(c.maximum / 100.0f, scale->getNormalizedMaximum());
    }
}

TEST_F(UBarScaleTest, AChangedMaximumRedrawsAndADestroyedOneIsForgotten)
{
    drawAtOnce();
    UIntValue* maximum = new UIntValue(0, 100);
    maximum->setIntValue(50);
    UBarScale* scale = makeScale(16, 120, UBarScale::kVertical, 25, maximum);
    // Drops the calls made while the scale was placed, so that only the redraw caused by the
    // maximum is compared.
    calls.clear();
    maximum->setIntValue(100);
    FDependencies::instance()->deliverDeferred();
    std::vector<Call> redrawn = {{1, URect(0, 90, 16, 120)}, {0, URect(0, 0, 16, 90)}, {1, URect(0, 0, 16, 2)}};
    EXPECT_EQ(redrawn, calls);

    // This gives up the last reference: the scale watches its maximum without keeping it alive,
    // and afterwards reports null and draws no marker.
    maximum->release();
    EXPECT_EQ(nullptr, scale->getMaximumValue());
    std::vector<Call> withoutMarker = {{1, URect(0, 90, 16, 120)}, {0, URect(0, 0, 16, 90)}};
    EXPECT_EQ(withoutMarker, drawn(scale));
}

TEST_F(UBarScaleTest, ACloneWatchesTheSameMaximumAndOutlivingItIsSafe)
{
    drawAtOnce();
    CmRef<UIntValue> maximum = CmRef<UIntValue>::adopt(new UIntValue(0, 100));
    UBarScale* scale = makeScale(16, 120, UBarScale::kVertical, 25, maximum);
    CmRef<UBarScale> copy = CmRef<UBarScale>::adopt(cmCast<UBarScale>(scale->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(maximum.get(), copy->getMaximumValue());
    EXPECT_EQ(scale->getStyle(), copy->getStyle());
    EXPECT_EQ(scale->getValueObject(), copy->getValueObject());
    copy = nullptr;
    // The released copy no longer watches: a change reaches only the placed scale.
    callers.clear();
    maximum->setIntValue(80);
    FDependencies::instance()->deliverDeferred();
    // One redraw of the placed scale makes three calls: the bar, the empty part and the marker. A
    // call from the released copy would add a different pointer.
    EXPECT_EQ(std::vector<UBarScale*>(3, scale), callers);
}

// The message is answered with 1, which counts as handled, although the value is left at 25.
TEST_F(UBarScaleTest, TheWheelIsTakenAndTheValueStays)
{
    UBarScale* scale = makeScale(16, 120, UBarScale::kVertical, 25);
    FMessage wheel("Wheel");
    EXPECT_EQ(1, scale->handleMessage(wheel));
    EXPECT_EQ(25, scale->getValue());
    EXPECT_FALSE(scale->offersValue());
}

TEST_F(UBarScaleTest, TheBackgroundIsTheWholeFrameAndNothingDrawsWithoutACallback)
{
    UBarScale* scale = makeScale(16, 120, UBarScale::kVertical, 25);
    calls.clear();
    URect local;
    EXPECT_TRUE(scale->drawBackground(scale->getLocalRect(local)));
    std::vector<Call> background = {{2, URect(0, 0, 16, 120)}};
    EXPECT_EQ(background, calls);

    // With neither callback nor value the scale still answers: drawing makes no calls, the
    // background still returns true, and the range reads 0 to 100.
    UBarScale* silent = place(new UBarScale(URect(0, 0, 10, 10), 0, nullptr, nullptr, nullptr));
    calls.clear();
    silent->draw(silent->getLocalRect(local));
    EXPECT_TRUE(silent->drawBackground(local));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(0, silent->getMin());
    EXPECT_EQ(100, silent->getMax());
}

} // namespace
