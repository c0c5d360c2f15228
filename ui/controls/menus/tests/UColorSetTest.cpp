/*
 * Tests a colour set through its entries, its change signals, its defaults and its two stored
 * forms, binary and attributes. Most tests start from a helper that fills a set with names and
 * colours worked out from the index, so an expected value can be computed by hand. A watcher
 * registered as a dependent counts the signals, and a scope object swaps the default colour
 * scheme. That scheme is consulted while an entry is being added, so its named colours have to be
 * in place before the add or reset that should pick them up. The last test measures copied bytes
 * instead of results.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/tests/StreamTestSupport.h"
#include "ui/controls/menus/UColorSet.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using valuetest::TestArchive;

namespace {

// Counts the change signals of a set, delivered at once.
class SetWatcher : public CmObject
{
    CM_CLASS_UNREGISTERED (SetWatcher, CmObject)
public:
    // Keeps a plain pointer that the destructor uses again to unregister, so a watcher has to be
    // declared after the set it watches and go away before it.
    explicit SetWatcher(UColorSet* set) : set(set) { set->addDependent(this); }
    ~SetWatcher() { set->removeDependent(this); }
    void update(CmObject*, int32 code) override { changes += code == 1; }
    // Signals are queued, so they are flushed before the count is read. The count is never reset:
    // each result is the total since the watcher was made, and tests expect 1, 2, 3 rather than 1
    // each time.
    int32 delivered()
    {
        FDependencies::instance()->deliverDeferred();
        return changes;
    }
    UColorSet* set;
    int32 changes = 0;
};

CmRef<UColorSet> makeSet(const char* name, int32 count)
{
    CmRef<UColorSet> set = CmRef<UColorSet>::adopt(new UColorSet(name));
    for (int32 i = 0; i < count; ++i) {
        CmCString entry;
        // Name and colour both follow from the index: i = 1 gives "c1" and 0x100000 * 2 + 0x10 * 1
        // = 0x200010, the value several tests look for. Position -1 appends, so entry i ends up at
        // index i.
        entry.format("c%d", int(i));
        set->addColor(entry.text(), UColor(uint32(0x100000 * (i + 1) + 0x10 * i)), -1);
    }
    return set;
}

// Installs a default scheme for the test and takes it away again.
struct DefaultScheme
{
    DefaultScheme() : scheme(CmRef<UScheme>::adopt(new UScheme()))
    {
        // Fetched before the new scheme is set, because afterwards getDefault() would no longer
        // give the old one.
        previous = UScheme::getDefault();
        UScheme::setDefault(scheme);
    }
    // The destructor body runs before the members are released, so the default is switched back
    // while the test's scheme is still referenced.
    ~DefaultScheme() { UScheme::setDefault(previous.get()); }
    CmRef<UScheme> scheme;
    CmRef<UScheme> previous;
};

} // namespace

TEST(UColorSetTest, ReadingOutsideTheEntriesGivesWhiteAndTheRangeText)
{
    CmRef<UColorSet> set = makeSet("palette", 3);
    EXPECT_EQ(UColor(UColor::kWhite), set->getColor(-1));
    // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(UColor(UColor::kWhite), set->getColor(3));
    EXPECT_STREQ("Index out of range!", set->getColorName(3).text());
    EXPECT_EQ(0x200010u, set->getColor(1).getRGB());
    EXPECT_EQ(1, set->indexOfColor(UColor(uint32(0x200010))));
    EXPECT_EQ(-1, set->indexOfColor(UColor(uint32(0x123456))));
}

TEST(UColorSetTest, TheLaterOfTwoEqualNamesIsUsed)
{
    CmRef<UColorSet> set = CmRef<UColorSet>::adopt(new UColorSet("s"));
    set->addColor("Red", UColor(uint32(0xFF0000)), -1);
    set->addColor("Red", UColor(uint32(0x800000)), -1);
    // A start value that no search gives, so the checks below show that findColorName writes the
    // index both on a hit and on a miss, where it becomes -1.
    int32 index = -5;
    EXPECT_TRUE(set->findColorName("Red", index));
    EXPECT_EQ(1, index);
    EXPECT_EQ(0x800000u, set->getColorByName("Red").getRGB());
    // Writing by name picks the same entry as reading by name, index 1; the earlier "Red" keeps
    // 0xFF0000.
    set->setColorByName("Red", UColor(uint32(0x00FF00)));
    EXPECT_EQ(0xFF0000u, set->getColor(0).getRGB());
    EXPECT_EQ(0x00FF00u, set->getColor(1).getRGB());
    EXPECT_FALSE(set->findColorName("Blue", index));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(UColor(UColor::kWhite), set->getColorByName("Blue"));
}

TEST(UColorSetTest, AnIndexBeyondTheEntriesAppendsAndTheSchemeKeyTakesThatIndex)
{
    DefaultScheme defaults;
    // The key is made of the set's name, the entry's index and the entry's name. It says 3, the
    // index where the entry lands, and not the 5 that is asked for below.
    defaults.scheme->setNamedColor("ColorSet.palette.3.extra", UColor(uint32(0x0000FF)));
    CmRef<UColorSet> set = makeSet("palette", 3);
    // Three entries exist, so position 5 is cut back to 3. The scheme has a colour under that key,
    // which wins over the 0x111111 passed here.
    set->addColor("extra", UColor(uint32(0x111111)), 5);
    ASSERT_EQ(4, set->countColors());
    EXPECT_STREQ("extra", set->getColorName(3).text());
    EXPECT_EQ(0x0000FFu, set->getColor(3).getRGB());
    // Inserted within the entries, the later ones move up.
    set->addColor("first", UColor(uint32(0x222222)), 0);
    EXPECT_STREQ("first", set->getColorName(0).text());
    EXPECT_STREQ("c0", set->getColorName(1).text());
}

TEST(UColorSetTest, SignalsComeOncePerChangeOrOncePerHold)
{
    CmRef<UColorSet> set = makeSet("palette", 10);
    // Registered only after the ten entries were added, so the count starts with the removal
    // below: one signal for all ten entries, not one for each.
    SetWatcher watcher(set);
    set->removeAllColors();
    EXPECT_EQ(1, watcher.delivered());
    EXPECT_EQ(0, set->countColors());

    set->holdChanges(true);
    set->addColor("a", UColor(uint32(1)), -1);
    set->addColor("b", UColor(uint32(2)), -1);
    set->setColor(0, UColor(uint32(3)));
    set->setName("renamed");
    // Still the 1 from removeAllColors: two adds, a colour change and a rename are being held
    // back. Releasing the hold turns the four into a single signal, which makes 2.
    EXPECT_EQ(1, watcher.delivered());
    set->holdChanges(false);
    EXPECT_EQ(2, watcher.delivered());

    // Out of range: setColor is silent, setColorName still signals.
    set->setColor(7, UColor(uint32(4)));
    EXPECT_EQ(2, watcher.delivered());
    set->setColorName(7, "x");
    EXPECT_EQ(3, watcher.delivered());
    set->removeColor(9);
    EXPECT_EQ(2, set->countColors());
}

TEST(UColorSetTest, ResetToDefaultsRebuildsOrOverwritesTheEntries)
{
    DefaultScheme defaults;
    CmRef<UColorSet> set = makeSet("palette", 3);
    // The defaults are a snapshot of the three entries as they are now; the edits that follow
    // change the entries but not the snapshot.
    set->storeAsDefaults();
    set->setColor(1, UColor(uint32(0x0F0F0F)));
    set->setColorName(2, "renamed");
    SetWatcher watcher(set);
    set->resetToDefaults();
    // One colour and one name are put back, yet the reset counts as a single change.
    EXPECT_EQ(1, watcher.delivered());
    EXPECT_EQ(0x200010u, set->getColor(1).getRGB());
    EXPECT_STREQ("c2", set->getColorName(2).text());
    EXPECT_EQ(0, set->getFlags() & UColorSet::kEntriesChanged);

    // With another count the entries are added again, so the scheme's colours apply.
    defaults.scheme->setNamedColor("ColorSet.palette.0.c0", UColor(uint32(0x00AA00)));
    // Leaves two entries against three defaults, which forces the rebuild. Entry 0 then comes back
    // as 0x00AA00 from the scheme and not as its stored 0x100000.
    set->removeColor(2);
    set->resetToDefaults();
    EXPECT_EQ(3, set->countColors());
    EXPECT_EQ(0x00AA00u, set->getColor(0).getRGB());
    // The total is 1 from the first reset, 1 from removeColor and 1 from the second reset.
    EXPECT_EQ(3, watcher.delivered());
}

TEST(UColorSetTest, LightnessAndSaturationStayWithinTheScale)
{
    CmRef<UColorSet> set = CmRef<UColorSet>::adopt(new UColorSet("s"));
    UColor light;
    light.setHLS(40, 230, 100);
    set->addColor("light", light, -1);
    // 230 + 40 would be 270, so the result stops at 255. The later step down by 300 would give -45
    // and stops at 0.
    set->increaseLightness(40);
    int32 h = 0, l = 0, s = 0;
    set->getColor(0).getHLS(h, l, s);
    EXPECT_EQ(255, l);
    set->decreaseLightness(300);
    set->getColor(0).getHLS(h, l, s);
    EXPECT_EQ(0, l);
}

TEST(UColorSetTest, BinaryFormReadsBack)
{
    CmRef<UColorSet> set = makeSet("palette", 3);
    set->storeAsDefaults();
    // Added after the defaults were stored, so the stream carries four entries but three defaults.
    // The two counts differ on purpose, to show that each list is read back on its own.
    set->addColor("more", UColor(uint32(0xABCDEF)), -1);
    set->setFixedSize(true);
    CmRef<FMemoryStream> stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    {
        // The inner block ends the writer's life before the stream is rewound and handed to a
        // reader.
        TestArchive writer(stream, true);
        EXPECT_TRUE(set->save(writer));
    }
    stream->rewind();
    CmRef<UColorSet> loaded = CmRef<UColorSet>::adopt(new UColorSet());
    {
        TestArchive reader(stream, false);
        EXPECT_TRUE(loaded->load(reader));
    }
    EXPECT_STREQ("palette", loaded->getName().text());
    ASSERT_EQ(4, loaded->countColors());
    EXPECT_EQ(0xABCDEFu, loaded->getColor(3).getRGB());
    EXPECT_STREQ("more", loaded->getColorName(3).text());
    EXPECT_EQ(3, loaded->countDefaults());
    EXPECT_NE(0, loaded->getFlags() & UColorSet::kFixedSize);
    // Shows that the loaded defaults are usable and not merely counted: the reset drops "more" and
    // leaves three entries.
    loaded->resetToDefaults();
    EXPECT_EQ(3, loaded->countColors());
}

TEST(UColorSetTest, ASaveThatDoesNotReachTheStreamWholeFails)
{
    CmRef<UColorSet> set = makeSet("palette", 2);
    set->storeAsDefaults();
    CmRef<FMemoryStream> whole = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    {
        TestArchive writer(whole, true);
        ASSERT_TRUE(set->save(writer));
    }
    // The stream started empty, so the position after saving is the full length of the stored
    // form.
    const int64 size = whole->tell();
    // Cut in the name, in a colour's name, and at the last byte (the fixed-size flag).
    for (int64 room : {int64(2), int64(4 + 8 + 4 + 2), size - 1}) {
        // A room of 18 bytes is 4 + 8 for the set's name, 4 for the entry count and 2 bytes of the
        // first entry. Each cut has to make save return false, even when a single byte is missing.
        streamtest::LimitedStream stream(room);
        TestArchive writer(&stream, true);
        EXPECT_FALSE(set->save(writer)) << room << " of " << size;
    }
    // Counterpart to the cuts: with exactly the needed room the save succeeds, so the failures
    // above come from the missing bytes.
    streamtest::LimitedStream enough(size);
    TestArchive writer(&enough, true);
    EXPECT_TRUE(set->save(writer));
}

TEST(UColorSetTest, ACountBeyondTheStoredBytesReadsOnlyWhatIsThere)
{
    CmRef<UColorSet> set = makeSet("palette", 2);
    CmRef<FMemoryStream> stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    {
        TestArchive writer(stream, true);
        set->save(writer);
    }
    // The entry count (after the name: a length word and "palette" with its zero) claims 2^31 entries.
    stream->seek(4 + 8, 0);
    // Overwrites the count in place; the two stored entries after it are untouched.
    stream->writeUInt32(0x80000000u);
    struct Case
    {
        int64 keep;   // bytes of the stored form kept
        int32 entries;
    };
    // A keep of -1 leaves the form whole, and both entries are read. An entry takes 4 + 3 bytes
    // for "c0" with its zero and 4 for the colour, so 29 bytes hold the first entry and 2 bytes of
    // the second, which is dropped. With 16 bytes the form ends right after the count. Loading
    // returns true in all three cases.
    for (const Case& c : {Case{-1, 2}, Case{4 + 8 + 4 + 4 + 3 + 4 + 2, 1}, Case{4 + 8 + 4, 0}}) {
        // Each case shortens its own copy, so the next one starts from the full form again.
        CmRef<FMemoryStream> copy = CmRef<FMemoryStream>::adopt(new FMemoryStream(*stream));
        if (c.keep >= 0)
            copy->setSize(c.keep);
        copy->rewind();
        CmRef<UColorSet> loaded = CmRef<UColorSet>::adopt(new UColorSet());
        TestArchive reader(copy, false);
        EXPECT_TRUE(loaded->load(reader));
        EXPECT_EQ(c.entries, loaded->countColors()) << c.keep;
    }
}

TEST(UColorSetTest, AttributeFormSkipsIncompleteEntries)
{
    CmRef<UColorSet> set = makeSet("palette", 2);
    set->storeAsDefaults();
    set->setFixedSize(true);
    CmRef<FAttributes> attributes = CmRef<FAttributes>::adopt(new FAttributes());
    EXPECT_TRUE(set->storeAttributes(*attributes));
    // Filed under "Set", the key the entries use, but with a name and no colour. Restoring must
    // pass over it, giving two entries and not three.
    FAttributes* partial = new FAttributes();
    partial->setCString("Name", "nameless colour", true);
    attributes->addSubAttributes("Set", partial);

    CmRef<UColorSet> restored = CmRef<UColorSet>::adopt(new UColorSet());
    EXPECT_TRUE(restored->restoreAttributes(*attributes));
    EXPECT_STREQ("palette", restored->getName().text());
    ASSERT_EQ(2, restored->countColors());
    EXPECT_EQ(0x200010u, restored->getColor(1).getRGB());
    EXPECT_EQ(2, restored->countDefaults());
    EXPECT_NE(0, restored->getFlags() & UColorSet::kFixedSize);

    CmRef<CmObject> made = CmRef<CmObject>::adopt(UColorSet::staticRecord()->createInstance());
    ASSERT_NE(nullptr, made.get());
    EXPECT_TRUE(made->isClass("UColorSet"));
}

// Entries replaced as a whole are dropped at once: a set of stored entries read into a full one, or reset
// to another count of defaults, moves no entry once for each one taken out before it.
TEST(UColorSetTest, ReplacingTheEntriesMovesWorkThatGrowsWithThem)
{
    struct Case
    {
        const char* name;
        // Picks the expected count after the replacement: n when true, 0 when false.
        bool keepsCount; // the entries come back as many as they were
        std::function<void(UColorSet&)> replace;
    };
    const Case cases[] = {
        {"all removed", false, [](UColorSet& set) { set.removeAllColors(); }},
        {"the binary form read into the set it came from", true,
         [](UColorSet& set) {
             CmRef<FMemoryStream> stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
             {
                 TestArchive writer(stream, true);
                 ASSERT_TRUE(set.save(writer));
             }
             stream->rewind();
             TestArchive reader(stream, false);
             EXPECT_TRUE(set.load(reader));
         }},
        {"the attribute form restored into the set it came from", true,
         [](UColorSet& set) {
             CmRef<FAttributes> attributes = CmRef<FAttributes>::adopt(new FAttributes());
             ASSERT_TRUE(set.storeAttributes(*attributes));
             EXPECT_TRUE(set.restoreAttributes(*attributes));
         }},
        {"a reset to defaults of another count", true,
         [](UColorSet& set) {
             // Stores n defaults, then one more entry makes n + 1, so the counts differ and the
             // reset has to rebuild. It ends with n entries again.
             set.storeAsDefaults();
             set.addColor("one more", UColor(uint32(1)), -1);
             set.resetToDefaults();
         }},
    };
    for (const Case& c : cases) {
        std::string shown;
        auto work = [&](int32 n) {
            // Built outside the measured call, so the copying done while filling the set is not
            // counted.
            CmRef<UColorSet> set = makeSet("palette", n);
            const int64 moved = cmBytesCopiedBy([&] { c.replace(*set); });
            EXPECT_EQ(c.keepsCount ? n : 0, set->countColors()) << c.name;
            // Adding n keeps the measure above zero and growing with the size even when a
            // replacement moves nothing.
            return moved + n;
        };
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 400, 10, shown)) << c.name << ": " << shown;
    }
}
