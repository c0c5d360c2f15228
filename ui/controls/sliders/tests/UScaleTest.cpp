/*
 * Checks a scale, which turns item numbers into offsets and back and holds a zoom factor, and the
 * zoom value, which maps such a factor to a position from 0 to 10000. The scale stores entries for
 * items given a size of their own and counts the default size, 20 at the start, for the others.
 * Scale and zoom value drive each other: setting the scale moves the value, and an edit of the
 * value reaches the scale, which is its target. entriesOf() lists the stored entries so that tests
 * can compare them whole.
 */
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UScale.h"
#include "ui/controls/values/UZoomValue.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace valuetest;

namespace {

std::vector<std::pair<int32, int32>> entriesOf(const UScale& scale)
{
    std::vector<std::pair<int32, int32>> out;
    for (int32 i = 0; i < scale.getEntryCount(); ++i)
        out.emplace_back(scale.getEntryItem(i), scale.getEntrySize(i));
    return out;
}

} // namespace

TEST(UScaleTest, OffsetsAndItemsFollowTheSizes)
{
    CmRef<UScale> plain = CmRef<UScale>::adopt(new UScale(1.0, 0.5, 2.0));
    int32 offset = -1;
    int32 item = -1;
    plain->getItemOffset(5, &offset);
    EXPECT_EQ(100, offset);
    plain->getItemOffset(0, &offset);
    EXPECT_EQ(0, offset);
    EXPECT_FALSE(plain->findItem(99, &item));
    EXPECT_EQ(4, item);
    plain->findItem(100, &item);
    EXPECT_EQ(5, item);

    CmRef<UScale> scale = CmRef<UScale>::adopt(new UScale(1.0, 0.5, 2.0));
    // An entry's size already counts in the offset of its own item: item 3 lies at 20 + 20 + 50 =
    // 90 and item 4 at 110. That is why offset 45 still finds item 2.
    scale->setItemSize(3, 50);
    struct OffsetCase
    {
        int32 item, offset;
    };
    for (const OffsetCase& c : {OffsetCase{2, 40}, OffsetCase{3, 90}, OffsetCase{4, 110}}) {
        scale->getItemOffset(c.item, &offset);
        EXPECT_EQ(c.offset, offset) << c.item;
    }
    struct FindCase
    {
        int32 offset, item;
        bool inside;
    };
    // The result is true for the offsets before 90, where the entry ends, and false for 95 beyond
    // it, just as for 99 in the scale without entries above.
    for (const FindCase& c : {FindCase{45, 2, true}, FindCase{95, 3, false}, FindCase{10, 0, true}, FindCase{39, 1, true}}) {
        EXPECT_EQ(c.inside, scale->findItem(c.offset, &item)) << c.offset;
        EXPECT_EQ(c.item, item) << c.offset;
    }
}

TEST(UScaleTest, NewEntriesPushTheFollowingItemsAndRemovalsPullThem)
{
    CmRef<UScale> scale = CmRef<UScale>::adopt(new UScale(1.0, 0.5, 2.0));
    Watcher watcher(scale);
    scale->setItemSize(5, 30);
    // A new entry at 3 pushes the one at 5 to 6. Setting 3 again below finds the entry there,
    // replaces its size and pushes nothing.
    scale->setItemSize(3, 50);
    EXPECT_EQ((std::vector<std::pair<int32, int32>>{{3, 50}, {6, 30}}), entriesOf(*scale));
    scale->setItemSize(3, 60);
    EXPECT_EQ((std::vector<std::pair<int32, int32>>{{3, 60}, {6, 30}}), entriesOf(*scale));
    EXPECT_GE(watcher.delivered(), 1);

    CmRef<UScale> other = CmRef<UScale>::adopt(new UScale(1.0, 0.5, 2.0));
    other->setItemSize(5, 40);
    // Removing item 4 pulls the entry from 5 down to 4, so the second removal of 4 hits the entry
    // itself.
    other->removeItem(4);
    EXPECT_EQ((std::vector<std::pair<int32, int32>>{{4, 40}}), entriesOf(*other));
    other->removeItem(4);
    EXPECT_TRUE(entriesOf(*other).empty());

    CmRef<CmObject> copy = CmRef<CmObject>::adopt(scale->clone());
    EXPECT_TRUE(scale->isEqual(copy));
    scale->removeAllEntries();
    EXPECT_FALSE(scale->isEqual(copy));
}

TEST(UScaleTest, SizesBelowOneAreRefused)
{
    CmRef<UScale> scale = CmRef<UScale>::adopt(new UScale(1.0, 0.5, 2.0));
    for (int32 size : {0, -5}) {
        scale->setDefaultSize(size);
        EXPECT_EQ(20, scale->getDefaultSize()) << size;
    }
    int32 item = -1;
    scale->findItem(1000, &item);
    EXPECT_EQ(50, item);
    // The refused size leaves no entry behind, so the last lookup depends on the default size
    // alone: 1000 / 10 = 100.
    scale->setItemSize(2, -1);
    EXPECT_EQ(0, scale->getEntryCount());
    scale->setDefaultSize(10);
    scale->findItem(1000, &item);
    EXPECT_EQ(100, item);
}

TEST(UScaleTest, TheZoomValueFollowsTheScaleBySquareLawAndBack)
{
    CmRef<UScale> scale = CmRef<UScale>::adopt(new UScale(0.5, 0.0, 1.0));
    UValue* zoom = scale->getZoomValue();
    EXPECT_EQ(scale.get(), zoom->getTarget());
    scale->setScale(0.25);
    // The position is 10000 times the square root of the scale's share of its range: 0.25 of 0 to
    // 1 has the root 0.5, which gives 5000.
    EXPECT_EQ(5000, zoom->getValue());
    scale->setScale(3.0);
    EXPECT_EQ(1.0, scale->getScale());
    zoom->setIntValue(5000);  // a user edit reaches the scale
    EXPECT_DOUBLE_EQ(0.25, scale->getScale());
    zoom->setIntValue(10000);
    EXPECT_DOUBLE_EQ(1.0, scale->getScale());

    // A minimum above the maximum is refused and the range stays 0 to 1. The next range is
    // accepted and lifts the scale from 1.0 to its minimum 2.0, which is position 0.
    scale->setScaleRange(2.0, 1.0);
    EXPECT_EQ(0.0, scale->getMinScale());
    EXPECT_EQ(1.0, scale->getMaxScale());
    scale->setScaleRange(2.0, 4.0);
    EXPECT_EQ(2.0, scale->getScale());
    EXPECT_EQ(0, zoom->getValue());
    EXPECT_EQ(4, scale->toScaled(2));
    // 3 / 2 = 1.5 loses its fraction.
    EXPECT_EQ(1, scale->unscale(3));
    EXPECT_EQ(0, scale->getFlags() & UScale::kChanged);  // the change notification has run
}

TEST(UScaleTest, ZoomEditBracketsReachTheEditReceiver)
{
    CmRef<RecordingTarget> receiver = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UScale> scale = CmRef<UScale>::adopt(new UScale(0.5, 0.0, 1.0));
    UValue* zoom = scale->getZoomValue();
    EXPECT_FALSE(scale->hasZoomEditMessages());
    scale->setZoomEditMessages(true);
    EXPECT_TRUE(scale->hasZoomEditMessages());
    scale->setEditReceiver(receiver);
    zoom->beginEdit();
    zoom->endEdit();
    EXPECT_EQ((std::vector<std::string>{"BeginEdit", "EndEdit"}), receiver->messages);
    FMessage other("BeginEdit");
    EXPECT_EQ(0, scale->handleMessage(other));  // not about the zoom value
}

TEST(UZoomValueTest, PositionAndZoomFollowEachOther)
{
    CmRef<UZoomValue> value = CmRef<UZoomValue>::adopt(new UZoomValue(0.0, 4));
    EXPECT_EQ(1.0, value->getZoom());
    value->setZoom(1.0);
    EXPECT_EQ(0, value->getValue());  // the same zoom: nothing moves
    value->setZoom(4.0);
    EXPECT_EQ(10000, value->getValue());
    value->setValue(5000);
    EXPECT_DOUBLE_EQ(1.0, value->getZoom());
    value->setZoom(9.0);
    EXPECT_EQ(4.0, value->getZoom());
    value->setZoomRange(3.0, 2.0);
    EXPECT_EQ(4.0, value->getMaxZoom());
    // Widening the range keeps the zoom and moves the position instead: the root of 4 / 16 is 0.5,
    // so 10000 becomes 5000.
    value->setZoomRange(0.0, 16.0);
    EXPECT_EQ(4.0, value->getZoom());
    EXPECT_EQ(5000, value->getValue());
    value->setValue(20000);
    EXPECT_EQ(10000, value->getValue());
    EXPECT_EQ(16.0, value->getZoom());
}
