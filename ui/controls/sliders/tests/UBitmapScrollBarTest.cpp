/*
 * Checks a scroll bar assembled from a collection of pictures: its geometry, its drawing and its
 * mouse and wheel handling. Each picture has a flat colour with a letter of its own, so a line
 * read along the bar becomes a string of letters that can be compared with the expected runs. Bars
 * of length 200 with arrows have a track of 168 pixels from 16 to 184, and most of the numbers
 * follow from that. Gestures are played as timed moments; the target of the value shows each step,
 * and the window's controller logs the messages about scrolling.
 */
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/sliders/UBitmapScrollBar.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/tests/BitmapControlTestSupport.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/platform/input/UController.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using bitmaptest::runs;
using gesturetest::Moment;

namespace bitmapscrollbartest {

// The pictures' colours and the letters that stand for them in traces.
const std::pair<uint32, char> kColors[] = {
    {0xFF0000, 'u'}, // first arrow
    {0x800000, 'U'}, // first arrow pressed
    {0x00FF00, 'd'}, // second arrow
    {0x008000, 'D'}, // second arrow pressed
    {0x0000FF, 't'}, // track
    {0xFFFF00, 'm'}, // thumb middle
    {0xFF00FF, 'c'}, // thumb cap at the start
    {0x00FFFF, 'e'}, // thumb cap at the end
    {0x808080, 'k'}, // track caps
};

// An unknown letter gives black, which is not in the table, so a mistyped picture shows up as '?'
// in a trace.
uint32 colorOf(char letter)
{
    for (const auto& c : kColors)
        if (c.second == letter)
            return c.first;
    return 0;
}

// A picture of the size in one colour, or split in two colours along its length (the arrows' normal and
// pressed pictures).
CmRef<UDIBitmap> picture(int32 w, int32 h, char first, char second = 0, bool splitAcross = false)
{
    // By default the second colour fills the lower half, as the vertical arrows need; with
    // splitAcross it fills the right half, as the horizontal ones need.
    return drawtest::patternBitmap(w, h, [=](int32 x, int32 y) {
        const bool inSecond = second && (splitAcross ? x >= w / 2 : y >= h / 2);
        return colorOf(inSecond ? second : first);
    });
}

// Pictures 0 to 11 for bars 16 thick with 16-pixel arrows, thumb caps of 2 (and 12 to 15 with caps).
CmRef<UBitmapCollection> collection(bool trackCaps = false)
{
    // The bar finds its pictures by index, so the order matters: two arrows, the track, the
    // thumb's middle and its two caps for a vertical bar, then the same six for a horizontal one.
    // Track caps follow as a vertical and a horizontal pair. An arrow picture is 32 long because
    // it holds the normal and the pressed state, 16 each.
    auto bitmaps = CmRef<UBitmapCollection>::adopt(new UBitmapCollection());
    const CmRef<UDIBitmap> pictures[] = {
        picture(16, 32, 'u', 'U'), picture(16, 32, 'd', 'D'), picture(16, 8, 't'), picture(16, 4, 'm'),
        picture(16, 2, 'c'),       picture(16, 2, 'e'),       picture(32, 16, 'u', 'U', true),
        picture(32, 16, 'd', 'D', true), picture(8, 16, 't'), picture(4, 16, 'm'), picture(2, 16, 'c'),
        picture(2, 16, 'e')};
    for (const auto& p : pictures)
        bitmaps->add(p.get());
    if (trackCaps) {
        bitmaps->add(picture(16, 3, 'k'));
        bitmaps->add(picture(16, 3, 'k'));
        bitmaps->add(picture(3, 16, 'k'));
        bitmaps->add(picture(3, 16, 'k'));
    }
    return bitmaps;
}

// A target that runs a check on every update it gets.
class WatchingTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(WatchingTarget, CmObject)
public:
    void update(CmObject*, int32) override
    {
        // Calling an empty std::function would throw, so a target without a check ignores its
        // updates.
        if (onUpdate)
            onUpdate();
    }
    // Runs inside the gesture, at the moment the value reports a change, so it can read the canvas
    // and the controller while the button is still held.
    std::function<void()> onUpdate;
};

class UBitmapScrollBarTest : public bitmaptest::BitmapControlFixture
{
protected:
    void SetUp() override
    {
        BitmapControlFixture::SetUp();
        bitmaps = collection();
        log = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&messages));
        // The controller collects what the bar tells the window, such as "VerticalScroll" and
        // "ScrollDone".
        window->setController(log.get());
    }
    void TearDown() override
    {
        // Detached while the log still exists, before the base fixture takes the window down.
        window->setController(nullptr);
        BitmapControlFixture::TearDown();
    }
    // A scroll value 0..max at the position with the page size and steps 1 and 10.
    CmRef<UScrollValue> scrollValue(int32 max, int32 position, int32 page)
    {
        auto v = CmRef<UScrollValue>::adopt(new UScrollValue());
        v->setMax(max);
        v->setValue(position);
        v->setPageSize(page);
        v->setLineStep(1);
        v->setPageStep(10);
        return v;
    }
    // A vertical bar of 16 x 200 (or a horizontal one of 200 x 16) over the value.
    UBitmapScrollBar* bar(UValue* v, bool vertical = true, int32 length = 200, int32 style = 0, bool stretch = true,
                          int32 minimumMiddle = 2, UBitmapCollection* pictures = nullptr)
    {
        // The frame is deliberately 40 thick, more than the arrow pictures; the bar narrows itself
        // to their 16.
        const URect frame = vertical ? frameAt(40, length) : frameAt(length, 40);
        UBitmapScrollBar* b = place(new UBitmapScrollBar(frame, pictures ? pictures : bitmaps.get(),
                                                         style | (vertical ? UBitmapScrollBar::kVertical : 0), v,
                                                         stretch, minimumMiddle, 4));
        // Without this call the bar would keep the steps its constructor worked out from the
        // range. Over a value that is not a scroll value the call leaves those steps as they are.
        b->update(b->getValueObject(), 1); // the steps of a scroll value
        return b;
    }
    std::string traceAlong(UBitmapScrollBar* b, int32 from, int32 to)
    {
        std::string out;
        for (int32 i = from; i <= to; ++i) {
            // Reads along the middle of the 16-pixel thickness; both ends of the range are
            // included.
            const uint32 pixel = b->isVertical() ? at(8, i) : at(i, 8);
            char letter = pixel == drawtest::kWhite ? '.' : '?';
            for (const auto& c : kColors)
                if (c.first == pixel)
                    letter = c.second;
            out += letter;
        }
        return out;
    }

    CmRef<UBitmapCollection> bitmaps;
    std::vector<std::string> messages;
    CmRef<uctest::LogReceiver> log;
};

} // namespace bitmapscrollbartest

using namespace bitmapscrollbartest;

// The arrow length is 16, half of the 32-pixel picture, and the track is what remains: 200 - 2 *
// 16 = 168.
TEST_F(UBitmapScrollBarTest, TheBarTakesItsThicknessAndArrowsFromTheArrowPictures)
{
    auto v = scrollValue(100, 0, 20);
    UBitmapScrollBar* vertical = bar(v);
    EXPECT_EQ(16, vertical->getFrame().getWidth());
    EXPECT_EQ(16, vertical->getThickness());
    EXPECT_EQ(16, vertical->getArrowLength());
    EXPECT_EQ(168, vertical->getTrackLength());
    EXPECT_EQ(URect(0, 0, 16, 200), vertical->getSize());
    UBitmapScrollBar* horizontal = bar(v, false);
    EXPECT_EQ(16, horizontal->getFrame().getHeight());
    EXPECT_EQ(16, horizontal->getArrowLength());
    EXPECT_EQ(URect(0, 0, 200, 16), horizontal->getSize());
    // Without arrows the track is the whole bar.
    UBitmapScrollBar* bare = bar(v, true, 200, UBitmapScrollBar::kNoArrows);
    EXPECT_EQ(0, bare->getArrowLength());
    EXPECT_EQ(200, bare->getTrackLength());
    // More than 12 pictures give the track caps.
    EXPECT_FALSE(vertical->getStyle() & UBitmapScrollBar::kTrackCaps);
    auto withCaps = collection(true);
    EXPECT_TRUE(bar(v, true, 200, 0, true, 2, withCaps)->getStyle() & UBitmapScrollBar::kTrackCaps);
}

// The line step is the range divided by the track length, rounded down but at least 1, and the
// page step is five times that: 1000 / 168 gives 5 and 25, while 100 / 168 would give 0 and
// becomes 1 and 5. A bar of 32 consists of arrows alone, so its track of 0 is raised to 1 to avoid
// a division by zero.
TEST_F(UBitmapScrollBarTest, TheConstructorsStepsComeFromTheRangeOverTheTrack)
{
    struct Case
    {
        int32 max, length;
        int32 line, page;
    } cases[] = {
        {1000, 200, 5, 25}, // 1000 / 168
        {100, 200, 1, 5},
        {100, 32, 100, 500}, // a track of exactly 0 counts as 1
    };
    for (const Case& c : cases) {
        auto v = CmRef<UIntValue>::adopt(new UIntValue(0, c.max));
        UBitmapScrollBar* b = place(new UBitmapScrollBar(frameAt(16, c.length), bitmaps, UBitmapScrollBar::kVertical,
                                                         v, true, 2, 4));
        EXPECT_EQ(c.line, b->getLineStep()) << c.max << " over " << c.length;
        EXPECT_EQ(c.page, b->getPageStep()) << c.max << " over " << c.length;
    }
    // A bar made without a value holds a scroll value of its own.
    UBitmapScrollBar* own = place(new UBitmapScrollBar(frameAt(16, 200), bitmaps, UBitmapScrollBar::kVertical,
                                                       nullptr, true, 2, 4));
    EXPECT_TRUE(own->getValueObject()->isTypeOf("UScrollValue"));
    // One reference means that the bar is the only holder of the value it made for itself.
    EXPECT_EQ(1, own->getValueObject()->getRefCount());
}

// Changing the steps of a scroll value reaches the bar through update, which copies them. An
// integer value has no steps to copy, so the bar over it keeps 1000 / 168 = 5 and five times that.
TEST_F(UBitmapScrollBarTest, TheStepsFollowAScrollValueButNotAnotherValue)
{
    auto v = scrollValue(1000, 0, 20);
    UBitmapScrollBar* b = bar(v);
    EXPECT_EQ(1, b->getLineStep());
    EXPECT_EQ(10, b->getPageStep());
    v->setLineStep(7);
    v->setPageStep(70);
    b->update(v, 1);
    EXPECT_EQ(7, b->getLineStep());
    EXPECT_EQ(70, b->getPageStep());

    auto plain = CmRef<UIntValue>::adopt(new UIntValue(0, 1000));
    UBitmapScrollBar* other = bar(plain);
    EXPECT_EQ(5, other->getLineStep());
    EXPECT_EQ(25, other->getPageStep());
}

// The thumb's length is the page times the track over the range plus the page: 20 * 168 / 120 =
// 28. The remaining 140 pixels are shared out over the range, so 50 of 100 starts at 16 + 70 = 86.
// The smallest thumb is two caps of 2 and a middle of 2, hence 16 to 22. For an empty range the
// result is the whole bar, arrows included, and hasThumb tells it apart from a real thumb.
TEST_F(UBitmapScrollBarTest, TheThumbShowsThePageAndThePosition)
{
    struct Case
    {
        const char* name;
        int32 max, position, page;
        URect thumb;
        bool hasThumb;
    } cases[] = {
        // Track 168 from 16: a page of 20 of 0..100 gives 28 pixels, at 50 from pixel 86.
        {"the middle", 100, 50, 20, URect(0, 86, 16, 114), true},
        {"the start", 100, 0, 20, URect(0, 16, 16, 44), true},
        {"the end", 100, 100, 20, URect(0, 156, 16, 184), true},
        {"at least the caps and the minimum middle", 100000, 0, 1, URect(0, 16, 16, 22), true},
        {"an empty range fills the track", 0, 0, 20, URect(0, 0, 16, 200), false},
        // A scroll value without a page size (-1) counts as a page of 1: 1 * 168 / (1 + 1).
        {"no page size", 1, 1, -1, URect(0, 100, 16, 184), true},
        {"a page of 0", 1, 0, 0, URect(0, 16, 16, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = scrollValue(c.max, c.position, c.page);
        UBitmapScrollBar* b = bar(v);
        EXPECT_EQ(c.thumb, b->computeThumb());
        EXPECT_EQ(c.hasThumb, b->hasThumb());
    }
    // Without a scroll value the page is 1.
    auto plain = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    plain->setValue(1);
    EXPECT_EQ(URect(0, 100, 16, 184), bar(plain)->computeThumb());
}

// Ranges as wide as int32 show a thumb where the value stands; nothing wraps.
TEST_F(UBitmapScrollBarTest, TheWholeInt32RangeShowsItsThumb)
{
    const int32 lowest = std::numeric_limits<int32>::min(), highest = std::numeric_limits<int32>::max();
    struct Case
    {
        const char* name;
        int32 min, max, position;
        int32 top; // of the thumb, 16 + 162 * (position - min) / (max - min) rounded
    } cases[] = {
        {"-1 to INT32_MAX at the start", -1, highest, -1, 16},
        {"-1 to INT32_MAX at the end", -1, highest, highest, 178},
        {"the whole range in the middle", lowest, highest, 0, 97},
        {"the whole range at the end", lowest, highest, highest, 178},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = CmRef<UIntValue>::adopt(new UIntValue(c.min, c.max));
        v->setValue(c.position);
        UBitmapScrollBar* b = bar(v);
        const URect thumb = b->computeThumb();
        EXPECT_TRUE(b->hasThumb());
        EXPECT_EQ(c.top, thumb.top);
        // A range that wrapped to a negative number would show up here as a step of zero or less.
        EXPECT_GT(b->getLineStep(), 0);
        EXPECT_GT(b->getPageStep(), 0);
    }
}

// The thumb would need 300 + 2 + 2 = 304 pixels, but a bar of 201 has a track of only 169.
TEST_F(UBitmapScrollBarTest, WithoutRoomForTheThumbTheTrackIsWhole)
{
    // A minimum middle longer than the track: no thumb, the thumb length the track's made even.
    auto v = scrollValue(100, 30, 20);
    UBitmapScrollBar* b = bar(v, true, 201, 0, true, 300);
    const URect whole = b->computeThumb();
    EXPECT_FALSE(b->hasThumb());
    EXPECT_EQ(URect(0, 0, 16, 201), whole);
    EXPECT_EQ(170, b->getThumbLength()); // 169 + 1
}

// The runs add up to the bar's length: the track before the thumb covers 16 to 86, the thumb 28
// pixels with its caps, and the track after it 114 to 184.
TEST_F(UBitmapScrollBarTest, TheBarDrawsArrowsTrackAndThumb)
{
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* vertical = bar(v);
    drawWhole(vertical);
    EXPECT_EQ(runs({{'u', 16}, {'t', 70}, {'c', 2}, {'m', 24}, {'e', 2}, {'t', 70}, {'d', 16}}),
              traceAlong(vertical, 0, 199));

    // The canvas is shared by the drawings of a test, so it is cleared lest pixels of the vertical
    // bar be read as part of the horizontal one.
    canvas.clear(drawtest::kWhite);
    UBitmapScrollBar* horizontal = bar(v, false);
    drawWhole(horizontal);
    EXPECT_EQ(runs({{'u', 16}, {'t', 70}, {'c', 2}, {'m', 24}, {'e', 2}, {'t', 70}, {'d', 16}}),
              traceAlong(horizontal, 0, 199));

    // A disabled value shows the whole track and no thumb.
    canvas.clear(drawtest::kWhite);
    UBitmapScrollBar* disabled = bar(v);
    v->setEnabled(false);
    drawWhole(disabled);
    EXPECT_EQ(runs({{'u', 16}, {'t', 168}, {'d', 16}}), traceAlong(disabled, 0, 199));
}

// With caps the runs of track differ on the two sides of the thumb, 67 and 68 pixels, because the
// caps overlap their neighbours differently. A track drawn in one piece gives the same trace as
// one drawn in two, since the thumb is painted over it.
TEST_F(UBitmapScrollBarTest, TrackCapsEndTheTrackAndAOnePieceTrackLiesUnderTheThumb)
{
    auto v = scrollValue(100, 50, 20);
    auto withCaps = collection(true);
    UBitmapScrollBar* capped = bar(v, true, 200, 0, true, 2, withCaps);
    drawWhole(capped);
    // The top cap at 16..18; the bottom cap at 181 (the shrunk track's bottom minus one), its first row
    // covered by the track after the thumb, its last by the second arrow.
    EXPECT_EQ(runs({{'u', 16}, {'k', 3}, {'t', 67}, {'c', 2}, {'m', 24}, {'e', 2}, {'t', 68}, {'k', 2}, {'d', 16}}),
              traceAlong(capped, 0, 199));

    canvas.clear(drawtest::kWhite);
    UBitmapScrollBar* onePiece = bar(v, true, 200, UBitmapScrollBar::kTrackOnePiece);
    drawWhole(onePiece);
    EXPECT_EQ(runs({{'u', 16}, {'t', 70}, {'c', 2}, {'m', 24}, {'e', 2}, {'t', 70}, {'d', 16}}),
              traceAlong(onePiece, 0, 199));
}

// Without stretching, a piece is repeated at its own size. The 70 rows before the thumb hold eight
// copies of 8 rows and 6 rows of a ninth.
TEST_F(UBitmapScrollBarTest, TiledPiecesRepeatAndTheLastCopyIsCut)
{
    // A track picture whose rows tell their index.
    auto striped = CmRef<UBitmapCollection>::adopt(new UBitmapCollection());
    // Only the vertical track is replaced; the other members are the same bitmaps the fixture's
    // collection holds.
    for (int32 i = 0; i < 12; ++i) {
        UBitmap* member = bitmaps->getAt(i);
        if (i == UBitmapScrollBar::kVerticalTrack)
            striped->add(drawtest::patternBitmap(16, 8, [](int32, int32 y) { return uint32(0x100000 * (y + 1)); }));
        else
            striped->add(member);
    }
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v, true, 200, 0, false, 2, striped);
    drawWhole(b);
    // Before the thumb, rows 16..85: eight whole copies, then six rows of the picture's top.
    for (int32 y = 16; y < 86; ++y)
        EXPECT_EQ(uint32(0x100000 * ((y - 16) % 8 + 1)), at(8, y)) << y;
    // After it, from 114, the copies start again.
    EXPECT_EQ(0x100000u, at(8, 114));
    // Row 121 is the eighth of the copy that starts at 114, and 8 * 0x100000 is 0x800000.
    EXPECT_EQ(0x800000u, at(8, 121));
}

// Two arrows of 16 need 32 pixels, so in a bar of 20 each gets half, 10 pixels.
TEST_F(UBitmapScrollBarTest, ABarShorterThanItsArrowsShowsOnlyTheTwoHalves)
{
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v, true, 20);
    drawWhole(b);
    EXPECT_TRUE(b->hasHalfArrows());
    EXPECT_EQ(runs({{'u', 10}, {'d', 10}}), traceAlong(b, 0, 19));
    // Such a bar has no thumb either: a press on a half sets the middle of the range.
    v->setValue(30);
    EXPECT_TRUE(click(b, UPoint(8, 3)));
    EXPECT_EQ(50, v->getValue());
}

// A picture with a key colour leaves places unpainted, so the bar cannot simply draw over its old
// state; it asks the window for a redraw and nothing reaches the canvas yet. An invisible bar
// refuses the redraw.
TEST_F(UBitmapScrollBarTest, ARedrawDrawsAtOnceUnlessTheTrackHasAKeyColour)
{
    drawAtOnce();
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v);
    URect local;
    EXPECT_TRUE(b->redrawRect(b->getLocalRect(local)));
    EXPECT_EQ(runs({{'u', 16}, {'t', 70}, {'c', 2}}), traceAlong(b, 0, 87));

    canvas.clear(drawtest::kWhite);
    // White does not occur in the track picture; having a key colour at all is what changes the
    // path. The pictures are made anew for each test, so the change does not spread.
    bitmaps->getAt(UBitmapScrollBar::kVerticalTrack)->setTransparentColor(UColor(uint32(0xFFFFFF)));
    EXPECT_TRUE(b->redrawRect(local)); // through the window, which paints the background first
    EXPECT_EQ(0, canvas.countInked());

    b->setFlag(UView::kVisible, false);
    EXPECT_FALSE(b->redrawRect(local));
}

// The value grows by one for each update seen, so it ends at 50 plus the number of ticks. The
// intervals have upper limits with some slack, because the gaps are measured on a timer. However
// many steps are made, the window is told once at the start of the scrolling and once at its end.
TEST_F(UBitmapScrollBarTest, AHeldArrowStepsAtOnceAfterHalfASecondThenEveryTwentyMilliseconds)
{
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v);
    gesturetest::TimedTarget target(input);
    v->setTarget(&target, 1, false);
    play(b, {{0, UPoint(8, 190), true, 0}, {600, UPoint(8, 190), false, 0}});
    // The target is destroyed before the value, which was declared earlier, so it is taken off
    // first.
    v->setTarget(nullptr, 0, false);
    ASSERT_GE(target.ticks.size(), 4u);
    EXPECT_EQ(51 + int32(target.ticks.size()) - 1, v->getValue());
    const uint32 second = target.ticks[1] - target.ticks[0];
    EXPECT_GE(second, 500u);
    EXPECT_LT(second, 520u);
    for (size_t i = 2; i < target.ticks.size(); ++i) {
        EXPECT_GE(target.ticks[i] - target.ticks[i - 1], 20u) << i;
        EXPECT_LT(target.ticks[i] - target.ticks[i - 1], 35u) << i;
    }
    const std::vector<std::string> expected{"VerticalScroll", "ScrollDone"};
    EXPECT_EQ(expected, messages);
}

// Holding for 700 ms leaves time for many more steps than the two that remain, so the value has to
// stop at the end of its range at either side.
TEST_F(UBitmapScrollBarTest, AHeldArrowStopsAtTheValuesEnd)
{
    auto v = scrollValue(100, 98, 20);
    UBitmapScrollBar* b = bar(v);
    play(b, {{0, UPoint(8, 190), true, 0}, {700, UPoint(8, 190), false, 0}});
    EXPECT_EQ(100, v->getValue());
    auto back = scrollValue(100, 2, 20);
    UBitmapScrollBar* first = bar(back);
    play(first, {{0, UPoint(8, 3), true, 0}, {700, UPoint(8, 3), false, 0}});
    EXPECT_EQ(0, back->getValue());
}

// The release at 515 ms falls between the step at 500 and the one due at 520, so exactly two
// updates are seen. Mouse tracking is suspended during both. After the release the state is back
// to 0, tracking is allowed again and the arrow has its normal picture.
TEST_F(UBitmapScrollBarTest, TheArrowShowsItsPressedPictureWhileHeld)
{
    drawAtOnce();
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v);
    WatchingTarget target;
    std::vector<std::string> seen;
    std::vector<bool> suspended;
    target.onUpdate = [&] {
        // Two pixels at each end are enough to tell which of the two arrows is drawn pressed.
        seen.push_back(traceAlong(b, 0, 1) + traceAlong(b, 198, 199));
        suspended.push_back(controller()->isMouseTrackingSuspended());
    };
    v->setTarget(&target, 1, false);
    play(b, {{0, UPoint(8, 190), true, 0}, {515, UPoint(8, 190), false, 0}});
    v->setTarget(nullptr, 0, false);
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ("uuDD", seen[1]); // drawn pressed by the first pass
    EXPECT_EQ(std::vector<bool>(2, true), suspended);
    EXPECT_FALSE(controller()->isMouseTrackingSuspended());
    EXPECT_EQ(0, b->getTrackingState());
    EXPECT_EQ("uudd", traceAlong(b, 0, 1) + traceAlong(b, 198, 199));
}

// At 70 the thumb covers 114 to 142 and the mouse at 150 is still beyond it, so one more page
// follows. The later move from 150 to 164 is 14 pixels, worth 10 values, which gives the final 90.
// The list of values also shows that no page is added once the dragging has begun.
TEST_F(UBitmapScrollBarTest, AHeldTrackPressPagesUntilTheThumbReachesTheMouseThenDragsIt)
{
    // Value 0 of 0..100, page 20: the thumb 16..44, each page 10 moves it 14 pixels. At 80 its end (156)
    // passes the mouse at 150 and the press drags the thumb from where the mouse holds it (22 down).
    auto v = scrollValue(100, 0, 20);
    UBitmapScrollBar* b = bar(v);
    std::vector<int32> values;
    WatchingTarget target;
    target.onUpdate = [&] { values.push_back(v->getValue()); };
    v->setTarget(&target, 1, false);
    play(b, {{0, UPoint(8, 150), true, 0}, {900, UPoint(8, 150), true, 0}, {1000, UPoint(8, 164), true, 0},
             {1100, UPoint(8, 164), false, 0}});
    v->setTarget(nullptr, 0, false);
    const std::vector<int32> expected{10, 20, 30, 40, 50, 60, 70, 80, 90};
    EXPECT_EQ(expected, values);
    const std::vector<std::string> scrolls{"VerticalScroll", "ScrollDone"};
    EXPECT_EQ(scrolls, messages);
}

// The thumb starts at 86, so a press at 30 is on the track before it. A click is short enough for
// a single page of 10.
TEST_F(UBitmapScrollBarTest, ATrackPressAboveTheThumbPagesBack)
{
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v);
    EXPECT_TRUE(click(b, UPoint(8, 30)));
    EXPECT_EQ(40, v->getValue());
}

// The distance between the mouse and the thumb's start is kept during the drag, so the thumb does
// not jump when it is grabbed.
TEST_F(UBitmapScrollBarTest, TheThumbFollowsTheMouseFromWhereItWasGrabbed)
{
    // The thumb at 86..114; grabbed 14 down, moved 28 pixels: 28 * 100 / 140 = 20 values.
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v);
    play(b, {{0, UPoint(8, 100), true, 0}, {40, UPoint(8, 128), true, 0}, {80, UPoint(8, 128), false, 0}});
    EXPECT_EQ(70, v->getValue());
    // At 70 the thumb covers 114 to 142, so 128 grabs it again. The move to 400 lies far beyond
    // the bar and ends at the maximum.
    play(b, {{0, UPoint(8, 128), true, 0}, {40, UPoint(8, 400), true, 0}, {80, UPoint(8, 400), false, 0}});
    EXPECT_EQ(100, v->getValue());
    // A horizontal bar tells the window "HorizontalScroll".
    messages.clear();
    auto h = scrollValue(100, 50, 20);
    UBitmapScrollBar* horizontal = bar(h, false);
    // 28 pixels towards the start are 20 values less, from 50 to 30.
    play(horizontal, {{0, UPoint(100, 8), true, 0}, {40, UPoint(72, 8), true, 0}, {80, UPoint(72, 8), false, 0}});
    EXPECT_EQ(30, h->getValue());
    const std::vector<std::string> expected{"HorizontalScroll", "ScrollDone"};
    EXPECT_EQ(expected, messages);
}

// A minimum middle of 300 leaves no thumb, and then the arrows lose their function as well:
// wherever the press lands, the value becomes (0 + 100) / 2 = 50.
TEST_F(UBitmapScrollBarTest, WithoutAThumbEveryPressSetsTheMiddleOfTheRange)
{
    struct Case
    {
        const char* name;
        int32 max, minimumMiddle;
        UPoint where;
        int32 expected;
    } cases[] = {
        {"a thumb longer than the track, pressed on the arrow", 100, 300, UPoint(8, 3), 50},
        {"a thumb longer than the track, pressed on the track", 100, 300, UPoint(8, 150), 50},
        {"a thumb longer than the track, pressed on the second arrow", 100, 300, UPoint(8, 195), 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = scrollValue(c.max, 10, 20);
        UBitmapScrollBar* b = bar(v, true, 200, 0, true, c.minimumMiddle);
        EXPECT_TRUE(click(b, c.where));
        EXPECT_EQ(c.expected, v->getValue());
    }
}

// The press is reported as handled, but neither a step nor a scroll message follows, not even
// "ScrollDone".
TEST_F(UBitmapScrollBarTest, APressOnADisabledBarIsTakenAndChangesNothing)
{
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v);
    v->setEnabled(false);
    EXPECT_TRUE(click(b, UPoint(8, 190)));
    EXPECT_EQ(50, v->getValue());
    EXPECT_TRUE(messages.empty());
}

// A notch moves a range of 1000 by 10, or by 2 with Shift, and the distance multiplies it: 3
// notches of 10 take 500 down to 470. Direction depends on the bar and the value: a positive
// distance lowers the value on a vertical bar, raises it on a horizontal one, and an inverted
// value turns it round.
TEST_F(UBitmapScrollBarTest, TheWheelScrollsByStepsOrByAHundredthOfTheRange)
{
    struct Case
    {
        const char* name;
        bool vertical;
        int32 max, mode, modifiers, distance;
        int32 expected;
    } cases[] = {
        {"away from the user moves a vertical bar to its minimum", true, 100, 2, 0, 1, 49},
        {"towards the user", true, 100, 2, 0, -1, 51},
        {"a horizontal bar moves the other way", false, 100, 2, 0, 1, 51},
        {"an inverted value", true, 100, 4, 0, 1, 51},
        {"a no-move notch counts forward", false, 100, 2, 0, 0, 51},
        {"a large range moves by a hundredth", false, 1000, 2, 0, 1, 510},
        {"Shift moves by a five-hundredth", false, 1000, 2, 1, 1, 502},
        {"a large range backwards", true, 1000, 2, 0, 3, 470},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting in the middle of the range leaves room in both directions, so the result is not
        // cut off at an end.
        auto v = scrollValue(c.max, c.max / 2, 20);
        v->setMode(c.mode);
        UBitmapScrollBar* b = bar(v, c.vertical);
        setKeys(c.modifiers);
        FMessage wheel("Wheel");
        wheel.setInt("Distance", c.distance);
        wheel.setInt("Axis", 2); // not read: both wheels move the bar
        EXPECT_EQ(1, b->handleMessage(wheel));
        // The keys are released before the next case, which would otherwise run with Shift still
        // held.
        setKeys(0);
        EXPECT_EQ(c.expected, v->getValue());
    }
}

TEST_F(UBitmapScrollBarTest, TheWheelLeavesADisabledOrOnOffValueAlone)
{
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v);
    v->setEnabled(false);
    FMessage wheel("Wheel");
    wheel.setInt("Distance", 1);
    EXPECT_EQ(1, b->handleMessage(wheel));
    EXPECT_EQ(50, v->getValue());
    // Enabled again, so that the second half of the test depends on the mode alone.
    v->setEnabled(true);
    v->setMode(1);
    EXPECT_EQ(1, b->handleMessage(wheel));
    EXPECT_EQ(50, v->getValue());
}

// The copy takes one reference to the collection, not one per picture, and gives it back when it
// is released. Its steps match without a call to update, so they are copied along with the
// geometry.
TEST_F(UBitmapScrollBarTest, ACopyHoldsTheCollectionAndTheGeometry)
{
    auto v = scrollValue(100, 50, 20);
    UBitmapScrollBar* b = bar(v, true, 200, UBitmapScrollBar::kTrackOnePiece, false, 30);
    const int32 refs = bitmaps->getRefCount();
    CmRef<UBitmapScrollBar> copy = CmRef<UBitmapScrollBar>::adopt(cmCast<UBitmapScrollBar>(b->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(refs + 1, bitmaps->getRefCount());
    EXPECT_EQ(b->getStyle(), copy->getStyle());
    EXPECT_EQ(b->getTrackLength(), copy->getTrackLength());
    EXPECT_EQ(b->getPageStep(), copy->getPageStep());
    // The minimum middle of 30 makes the thumb 34 long: from 134 * 50 / 100 + 16.
    EXPECT_EQ(URect(0, 83, 16, 117), copy->computeThumb());
    copy = nullptr;
    EXPECT_EQ(refs, bitmaps->getRefCount());
}
