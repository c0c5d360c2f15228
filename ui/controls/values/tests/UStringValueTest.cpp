/*
 * Tests values that hold one text and values that choose a text from a list. The first part
 * follows a text through setting, typing, copying, attributes and a stream, counting signals to a
 * watcher apart from updates to a target. The list part checks that the range and the selected
 * index keep in step with the entries, with -1 for an empty list. Much of it concerns stored data:
 * a stream load appends entries while attributes replace them, and counts, ranges or classes that
 * do not fit the texts must not be taken as they stand. The last case covers a list of recent
 * texts with a maximum length.
 */
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace valuetest;

namespace {

// Collects the texts by index so that a whole list can be compared at once. The index stays below
// getCount(), because getStringAt returns null past the end and a std::string must not be built
// from null.
std::vector<std::string> entries(UStringListValue* list)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < list->getCount(); ++i)
        out.push_back(list->getStringAt(i));
    return out;
}

// Ended by a null pointer, as the list constructor is given no count. The texts are not in
// alphabetical order, so a list that sorted them would fail the cases below.
const char* kBetaAlpha[] = {"beta", "alpha", nullptr};

} // namespace

TEST(UStringValueTest, TheTextSignalsOnRealChangesAndUserEditsAlwaysTellTheTarget)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UStringValue> value = CmRef<UStringValue>::adopt(new UStringValue("alpha"));
    value->setTarget(target, 0, false);
    Watcher watcher(value);
    // As a number, a text value is 1 while it has text and 0 when it is empty.
    EXPECT_EQ(1, value->getValue());
    EXPECT_EQ(3, value->getType());
    value->setText("alpha");
    EXPECT_EQ(0, watcher.delivered());
    // A user edit tells the target even when the text is the same; the watcher hears nothing, as
    // its count below shows.
    value->setTextAndUpdateTarget("alpha");
    EXPECT_EQ(1, target->updates());
    value->setString("beta");
    EXPECT_EQ(1, watcher.delivered());
    EXPECT_EQ(2, target->updates());
    *value = "";
    EXPECT_EQ(0, value->getValue());

    CmRef<UStringValue> other = CmRef<UStringValue>::adopt(new UStringValue("gamma"));
    value->copyValueFrom(other);
    EXPECT_EQ("gamma", shown(value));
    CmRef<UValue> onOff = CmRef<UValue>::adopt(new UValue());
    // A plain value as the source leaves the text alone instead of turning its number into text.
    value->copyValueFrom(onOff);
    EXPECT_EQ("gamma", shown(value));
}

TEST(UStringValueTest, StoredTextsComeBack)
{
    CmRef<UStringValue> value = CmRef<UStringValue>::adopt(new UStringValue("alpha"));
    Watcher watcher(value);
    CmRef<FAttributes> empty = CmRef<FAttributes>::adopt(new FAttributes());
    // With nothing stored, restoring returns false and keeps the text, but still sends one signal.
    EXPECT_FALSE(value->restoreAttributes(*empty));
    EXPECT_EQ("alpha", shown(value));
    EXPECT_EQ(1, watcher.delivered());

    CmRef<FAttributes> stored = CmRef<FAttributes>::adopt(new FAttributes());
    value->storeAttributes(*stored);
    CmRef<UStringValue> copy = CmRef<UStringValue>::adopt(new UStringValue());
    EXPECT_TRUE(copy->restoreAttributes(*stored));
    EXPECT_EQ("alpha", shown(copy));

    CmRef<FMemoryStream> stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    {
        TestArchive writer(stream, true);
        EXPECT_TRUE(value->save(writer));
    }
    stream->rewind();
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UStringValue> loaded = CmRef<UStringValue>::adopt(new UStringValue());
    // Attached before loading, because load itself tells the target, once.
    loaded->setTarget(target, 0, false);
    TestArchive reader(stream, false);
    EXPECT_TRUE(loaded->load(reader));
    EXPECT_EQ("alpha", shown(loaded));
    EXPECT_EQ(1, target->updates());
}

TEST(UStringListValueTest, ANewListSelectsItsFirstEntry)
{
    CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(kBetaAlpha));
    EXPECT_EQ(3, list->getMode());
    EXPECT_EQ(0, list->getMin());
    EXPECT_EQ(1, list->getMax());
    EXPECT_EQ(0, list->getValue());
    EXPECT_EQ("beta", shown(list));

    // Without entries both ends are -1 and the shown text is empty.
    CmRef<UStringListValue> empty = CmRef<UStringListValue>::adopt(new UStringListValue());
    EXPECT_EQ(-1, empty->getMin());
    EXPECT_EQ(-1, empty->getMax());
    EXPECT_EQ("", shown(empty));
}

TEST(UStringListValueTest, EntriesGoWhereTheOperationsSay)
{
    CmRef<UStringListValue> sorted = CmRef<UStringListValue>::adopt(new UStringListValue());
    // The second beta is kept, so sorted adding does not drop duplicates.
    for (const char* t : {"gamma", "alpha", "beta", "beta"})
        sorted->addStringSorted(t);
    EXPECT_EQ((std::vector<std::string>{"alpha", "beta", "beta", "gamma"}), entries(sorted));

    CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(kBetaAlpha));
    // Prepending shifts the entries up by one, and the selected index moves from 0 to 1 with them,
    // so beta stays selected.
    list->prependString("delta");
    EXPECT_EQ((std::vector<std::string>{"delta", "beta", "alpha"}), entries(list));
    EXPECT_EQ(1, list->getValue());
    EXPECT_EQ("beta", shown(list));

    // An insert position may equal the count: 3 appends to three entries, while 5 and -1 are
    // refused and leave the list as it was.
    EXPECT_FALSE(list->insertString(5, "epsilon"));
    EXPECT_FALSE(list->insertString(-1, "epsilon"));
    EXPECT_TRUE(list->insertString(3, "omega"));
    EXPECT_EQ((std::vector<std::string>{"delta", "beta", "alpha", "omega"}), entries(list));

    EXPECT_TRUE(list->setStringAt(0, "zeta"));
    // Replacing needs an existing entry, so with four entries index 4 is refused.
    EXPECT_FALSE(list->setStringAt(4, "zeta"));
    EXPECT_EQ(nullptr, list->getStringAt(4));
    EXPECT_TRUE(list->containsString("zeta"));
    EXPECT_EQ(2, list->indexOfString("alpha"));

    // After the first removal three entries are left, so index 3 is gone and the second call
    // fails.
    EXPECT_TRUE(list->removeString(3));
    EXPECT_FALSE(list->removeString(3));
    EXPECT_EQ(2, list->getMax());

    // The selection goes with the entries: both ends and the value fall back to -1.
    list->removeAllStrings();
    EXPECT_EQ(-1, list->getMin());
    EXPECT_EQ(-1, list->getMax());
    EXPECT_EQ(-1, list->getValue());
    EXPECT_EQ("", shown(list));
}

TEST(UStringListValueTest, TypedTextSelectsAnExistingEntry)
{
    CmRef<RecordingTarget> target = CmRef<RecordingTarget>::adopt(new RecordingTarget());
    CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(kBetaAlpha));
    list->setTarget(target, 0, false);
    list->setString("alpha");
    EXPECT_EQ(1, list->getValue());
    EXPECT_EQ(1, target->updates());
    // A text that is not in the list leaves the selection as it is, and the target is not told.
    list->setString("zeta");
    EXPECT_EQ(1, list->getValue());
    EXPECT_EQ(1, target->updates());
    // alpha is selected already, so the target hears nothing; beta then moves the value to 0 and
    // tells it once more.
    list->selectStringKeepingValue("alpha");
    EXPECT_EQ(1, target->updates());
    list->selectStringKeepingValue("beta");
    EXPECT_EQ(0, list->getValue());
    EXPECT_EQ(2, target->updates());
}

TEST(UStringListValueTest, LoadingAppendsAndBelievesNoMoreEntriesThanTheBytesHold)
{
    CmRef<FMemoryStream> stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    CmRef<UStringListValue> source = CmRef<UStringListValue>::adopt(new UStringListValue(kBetaAlpha));
    {
        TestArchive writer(stream, true);
        EXPECT_TRUE(source->save(writer));
    }
    stream->rewind();
    // One entry is there beforehand, which shows that loading appends instead of replacing.
    const char* first[] = {"one", nullptr};
    CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(first));
    {
        TestArchive reader(stream, false);
        EXPECT_TRUE(list->load(reader));
    }
    EXPECT_EQ((std::vector<std::string>{"one", "beta", "alpha"}), entries(list));
    EXPECT_EQ(2, list->getMax());

    // A stored count far beyond the entries that follow: the two real ones are read and reading stops.
    CmRef<FMemoryStream> forged = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    // The entry count comes first and the texts follow, so this stream claims 2147483647 entries
    // and holds two.
    forged->writeInt32(0x7FFFFFFF);
    forged->writeStr("x");
    forged->writeStr("y");
    forged->rewind();
    CmRef<UStringListValue> victim = CmRef<UStringListValue>::adopt(new UStringListValue());
    {
        TestArchive reader(forged, false);
        victim->load(reader);
    }
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), entries(victim));
}

// A stored minimum and value further apart than int32 reaches name no entry rather than a wrapped one.
TEST(UStringListValueTest, AStoredRangeWiderThanInt32NamesNoWrappedEntry)
{
    CmRef<FAttributes> stored = CmRef<FAttributes>::adopt(new FAttributes());
    // The lowest int32, written as a subtraction because 2147483648 does not fit an int and so
    // cannot simply be negated.
    stored->setInt("Min", -2147483647 - 1);
    stored->setInt("Max", 2147483647);
    stored->setInt("Value", 2147483647);
    // No texts are stored, so the list keeps its two entries and takes on the stored range and
    // value.
    CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(kBetaAlpha));
    EXPECT_TRUE(list->restoreAttributes(*stored));
    // The index is the distance from the minimum, here 2147483647 + 2147483648 = 4294967295. In 32
    // bits that would wrap to -1.
    EXPECT_EQ("", shown(list));
    // At the minimum the distance is 0, which names beta; one higher it names alpha.
    list->setValue(-2147483647 - 1);
    EXPECT_EQ("beta", shown(list));
    list->setValue(-2147483647);
    EXPECT_EQ("alpha", shown(list));
}

TEST(UStringListValueTest, AttributesCarryTheEntries)
{
    CmRef<UStringListValue> source = CmRef<UStringListValue>::adopt(new UStringListValue(kBetaAlpha));
    source->setValue(1);
    CmRef<FAttributes> stored = CmRef<FAttributes>::adopt(new FAttributes());
    source->storeAttributes(*stored);
    // This entry must be gone afterwards: attributes replace the entries, while a stream load adds
    // to them.
    const char* other[] = {"x", nullptr};
    CmRef<UStringListValue> copy = CmRef<UStringListValue>::adopt(new UStringListValue(other));
    EXPECT_TRUE(copy->restoreAttributes(*stored));
    EXPECT_EQ((std::vector<std::string>{"beta", "alpha"}), entries(copy));
    EXPECT_EQ("alpha", shown(copy));

    CmRef<CmObject> clone = CmRef<CmObject>::adopt(source->clone());
    EXPECT_EQ((std::vector<std::string>{"beta", "alpha"}), entries(static_cast<UStringListValue*>(clone.get())));
}

TEST(UStringListValueTest, StoredEntriesOfOtherClassesAreRefusedAndTheRangeFitsTheTexts)
{
    // A forged file: a number among the texts and a maximum past the entries.
    CmRef<CmArray> forged = CmRef<CmArray>::adopt(new CmArray());
    // The array owns its elements, so the objects created below are not released by the test.
    forged->setOwnership(CmContainer::kOwnsElements);
    forged->add(new CmString("a"));
    forged->add(new UIntValue(0, 9));
    forged->add(new CmString("b"));
    CmRef<FAttributes> stored = CmRef<FAttributes>::adopt(new FAttributes());
    stored->setInt("Min", 0);
    stored->setInt("Max", 5);
    stored->setInt("Value", 4);
    stored->setMemberObject("Strings", forged.get(), 2);

    CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(kBetaAlpha));
    // A refused element does not make the restore fail; the texts around it are taken.
    EXPECT_TRUE(list->restoreAttributes(*stored));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), entries(list));
    // The stored maximum of 5 is cut to the last index, 1, and the stored value of 4 ends there
    // too. b was third in the array but takes index 1, as the refused number leaves no gap.
    EXPECT_EQ(1, list->getMax());
    EXPECT_EQ(1, list->getValue());
    EXPECT_EQ("b", shown(list));
    list->setValue(0);
    EXPECT_EQ("a", shown(list));
}

// The entries come back from a file; a stored entry of another class is not made.
TEST(UStringListValueTest, EntriesReadBackFromAFileAndOnlyTextsAreMade)
{
    CmRef<UStringListValue> source = CmRef<UStringListValue>::adopt(new UStringListValue(kBetaAlpha));
    source->setValue(1);
    auto stored = cmNew<FAttributes>();
    ASSERT_TRUE(source->storeAttributes(*stored));
    auto stream = cmNew<FMemoryStream>();
    {
        FAttrXmlArchive writer(stream, true);
        ASSERT_TRUE(writer.writeObject("Value", stored));
    }
    std::string text(reinterpret_cast<const char*>(stream->getData()), size_t(stream->getSize()));
    // A forged file: the second text's class is changed to another registered class.
    const size_t second = text.find("class=\"CmString\"", text.find("class=\"CmString\"") + 1);
    // Checked first, because replace throws when the position is npos.
    ASSERT_NE(second, std::string::npos);
    std::string forged = text;
    // 16 is the length of the replaced text, quotes included; the new text is one character
    // longer.
    forged.replace(second, 16, "class=\"UIntValue\"");
    const struct
    {
        const std::string* file;
        std::vector<std::string> entries;
    } cases[] = {{&text, {"beta", "alpha"}}, {&forged, {"beta"}}};
    for (const auto& c : cases) {
        auto in = cmNew<FMemoryStream>();
        in->write(c.file->data(), int64(c.file->size()));
        in->rewind();
        auto read = cmNew<FAttributes>();
        FAttrXmlArchive reader(in, false);
        ASSERT_TRUE(reader.readObject("Value", read));
        // Made without texts, so the entries compared below come from the file.
        CmRef<UStringListValue> list = CmRef<UStringListValue>::adopt(new UStringListValue(nullptr));
        EXPECT_TRUE(list->restoreAttributes(*read));
        EXPECT_EQ(c.entries, entries(list));
        // The maximum follows the texts actually read: 1 for two of them, 0 for one.
        EXPECT_EQ(int32(c.entries.size()) - 1, list->getMax());
    }
}

TEST(URecentStringListValueTest, KeepsTheNewestTextsOnceUpToTheMaximum)
{
    CmRef<URecentStringListValue> recent = CmRef<URecentStringListValue>::adopt(new URecentStringListValue(3));
    UStringListInterface* list = nullptr;
    ASSERT_EQ(kResultOk, recent->queryInterface(UStringListInterface::iid.bytes(), reinterpret_cast<void**>(&list)));
    // Newly added texts go to the front, so the list runs from newest to oldest.
    for (const char* t : {"alpha", "beta", "gamma"})
        list->addString(t);
    EXPECT_EQ((std::vector<std::string>{"gamma", "beta", "alpha"}), entries(recent));
    // A fourth text exceeds the maximum of 3, and the oldest, alpha, drops out.
    list->addString("delta");
    EXPECT_EQ((std::vector<std::string>{"delta", "gamma", "beta"}), entries(recent));
    // beta is in the list already: it moves to the front instead of appearing twice, and nothing
    // drops out.
    list->addString("beta");
    EXPECT_EQ((std::vector<std::string>{"beta", "delta", "gamma"}), entries(recent));
    list->release();

    CmRef<FAttributes> stored = CmRef<FAttributes>::adopt(new FAttributes());
    recent->storeAttributes(*stored);
    // Lowering the maximum trims the list at once and keeps the newest text.
    recent->setMaxRecent(1);
    EXPECT_EQ((std::vector<std::string>{"beta"}), entries(recent));
    // The maximum is stored along with the texts, so restoring raises it from 1 to 3 again.
    EXPECT_TRUE(recent->restoreAttributes(*stored));
    EXPECT_EQ(3, recent->getMaxRecent());
}
