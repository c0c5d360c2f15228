// Value sets and ordered arrays filled from stored input, whose items may come in any order: the elements
// their arrays move grow at most as n log n, and the set read is the one that setting the items one by
// one makes (members, order, the winner among items of one name).
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmOrderedArray.h"
#include "core/tests/CmArchiveTestSupport.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttrBinaryArchive.h"
#include "persistence/attributes/FAttrMemberList.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FIntAttributeSet.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string keyOf(int32 i)
{
    char name[16];
    std::snprintf(name, sizeof name, "k%07d", int(i));
    return name;
}

// A four-byte member name for integer-keyed sets, unique for i below 26^4.
std::string idNameOf(int32 i)
{
    std::string name(4, 'a');
    for (int32 k = 3; k >= 0; --k, i /= 26)
        name[size_t(k)] = char('a' + i % 26);
    return name;
}

// 0..n-1 from the last (the worst order for insertion one at a time) or shuffled.
std::vector<int32> orderOf(bool reverse, int32 n)
{
    std::vector<int32> order;
    for (int32 i = 0; i < n; ++i)
        order.push_back(reverse ? n - 1 - i : i);
    if (!reverse) {
        uint32 seed = 2024;
        for (int32 i = n - 1; i > 0; --i) {
            seed = seed * 1103515245u + 12345u;
            std::swap(order[size_t(i)], order[(seed >> 8) % uint32(i + 1)]);
        }
    }
    return order;
}

// A settings group whose "Values" hold the numbers of the order under the names `nameOf` gives.
CmRef<FAttributes> groupOf(const std::vector<int32>& order, std::string (*nameOf)(int32))
{
    auto values = cmNew<FAttributes>();
    for (int32 i : order)
        values->setMemberInt(nameOf(i).c_str(), i);
    auto group = cmNew<FAttributes>();
    group->setCString("Group", "Defaults", true);
    values->incRef();
    group->setMemberObject("Values", values.get(), 1);
    return group;
}

// Writes and reads back through the XML attribute form.
CmRef<FAttributes> throughXml(FAttributes* group)
{
    auto stream = cmNew<FMemoryStream>();
    {
        FAttrXmlArchive writer(stream, true);
        EXPECT_TRUE(writer.writeObject("Doc", group));
    }
    stream->rewind();
    auto read = cmNew<FAttributes>();
    FAttrXmlArchive reader(stream, false);
    EXPECT_TRUE(reader.readObject("Doc", read.get()));
    return read;
}

CmRef<FAttributes> throughBinary(FAttributes* group)
{
    auto stream = cmNew<FMemoryStream>();
    {
        FAttrBinaryArchive writer(stream, true);
        EXPECT_TRUE(writer.write(group));
    }
    stream->rewind();
    auto read = cmNew<FAttributes>();
    FAttrBinaryArchive reader(stream, false);
    EXPECT_TRUE(reader.read(read.get()));
    return read;
}

// Each entry as "name=type:value", in the set's order.
template <class Set, class Name> std::vector<std::string> entriesOf(const Set& set, Name name)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < set.countEntries(); ++i) {
        auto entry = set.entryAt(i);
        std::string value = entry->getType() == kAttrObject ? std::to_string(uintptr_t(entry->getObject()))
                                                            : std::string(entry->getString() ? entry->getString() : "");
        if (entry->getType() == kAttrInt)
            value = std::to_string(entry->getInt());
        else if (entry->getType() == kAttrFloat)
            value = std::to_string(entry->getFloat());
        out.push_back(name(entry) + "=" + std::to_string(entry->getFlags()) + ":" + value);
    }
    return out;
}

std::string nameOfEntry(const FStringIDAttribute* entry) { return entry->getID(); }

std::string nameOfIntEntry(const FIntIDAttribute* entry) { return std::to_string(entry->getID()); }

// The members of a set as stored input may hold them: names more than once, of every kind.
CmRef<FAttributes> mixedMembers(std::vector<CmRef<CmString>>& objects)
{
    auto values = cmNew<FAttributes>();
    FAttrMemberList* members = values->getMemberList();
    auto add = [&](const char* name, const std::function<void(FStringIDAttribute&)>& set) {
        auto member = new FStringIDAttribute(name, 0);
        set(*member);
        members->add(member);
    };
    objects.push_back(cmNew<CmString>("first object"));
    objects.push_back(cmNew<CmString>("second object"));
    CmString* first = objects[0].get();
    CmString* second = objects[1].get();
    add("zeta", [](FStringIDAttribute& m) { m.setInt(1); });
    add("alpha", [](FStringIDAttribute& m) { m.setString("a", false); });
    add("zetaXYZ", [](FStringIDAttribute& m) { m.setFloat(2.5); });
    add("zeta", [](FStringIDAttribute& m) { m.setString("later", false); });
    add("mid", [](FStringIDAttribute& m) { m.setPointer(nullptr); }); // makes no entry
    add("obj", [&](FStringIDAttribute& m) { m.setObject(first, kAttrShared); });
    add("mid", [](FStringIDAttribute& m) { m.setInt(7); });
    add("obj", [&](FStringIDAttribute& m) { m.setObject(second, kAttrShared); });
    add("keep", [](FStringIDAttribute& m) { m.setInt(99); });
    add("alpha", [](FStringIDAttribute& m) { m.setFloat(0.25); });
    add("none", [](FStringIDAttribute& m) { m.setObject(nullptr, kAttrShared); }); // no object: no entry
    add("Zeta", [](FStringIDAttribute& m) { m.setInt(3); });
    return values;
}

// What setting the members one by one through the set's own setters makes.
template <class Set, class KeyOf> void fillOneByOne(FAttributes& values, Set& set, KeyOf keyOf, bool keepExisting)
{
    for (int32 i = 0; i < values.countMembers(); ++i) {
        FStringIDAttribute* member = values.memberAt(i);
        auto key = keyOf(member->getID());
        if (keepExisting && set.find(key))
            continue;
        if (member->getType() == kAttrInt)
            set.setInt(key, member->getInt(), 0);
        else if (member->getType() == kAttrFloat)
            set.setFloat(key, member->getFloat(), 0);
        else if (member->getType() == kAttrString)
            set.setString(key, member->getString(), false, 0);
        else if (member->getType() == kAttrObject && member->getObject()) {
            member->getObject()->incRef();
            set.setObject(key, member->getObject(), 1, 0);
        }
    }
}

uint32 idOf(const char* name)
{
    uint32 id = 0;
    for (int i = 0; i < 4 && name[i]; ++i)
        id |= uint32(uint8(name[i])) << (8 * i);
    return id;
}

} // namespace

// Every road that fills a value set or an ordered array from stored items, in reverse and shuffled
// order: the moves of the read grow at most as n log n (filling one by one moved n²/2 in reverse).
TEST(FSortedFill, FillingFromStoredItemsGrowsAtMostNLogN)
{
    struct Road
    {
        const char* name;
        // Reads the stored items in the order given; answers the count read.
        std::function<int32(const std::vector<int32>&, int64&)> read;
    } roads[] = {
        {"settings group, XML form",
         [](const std::vector<int32>& order, int64& moves) {
             CmRef<FAttributes> read = throughXml(groupOf(order, keyOf).get());
             FDefaults group;
             const int64 before = cmSlotMoves();
             group.restoreAttributes(*read);
             moves = cmSlotMoves() - before;
             EXPECT_EQ(group.getIntValue(keyOf(order[0]).c_str()), order[0]);
             return group.getValues().countEntries();
         }},
        {"value set, binary attribute form",
         [](const std::vector<int32>& order, int64& moves) {
             CmRef<FAttributes> read = throughBinary(groupOf(order, keyOf).get());
             FAttributeSet set;
             const int64 before = cmSlotMoves();
             EXPECT_TRUE(read->getAttributeSet(set, "Values", false));
             moves = cmSlotMoves() - before;
             return set.countEntries();
         }},
        {"integer-keyed set, XML form",
         [](const std::vector<int32>& order, int64& moves) {
             CmRef<FAttributes> read = throughXml(groupOf(order, idNameOf).get());
             FIntAttributeSet set;
             const int64 before = cmSlotMoves();
             EXPECT_TRUE(read->getIntAttributeSet(set, "Values", false));
             moves = cmSlotMoves() - before;
             return set.countEntries();
         }},
        {"value set, archive form",
         [](const std::vector<int32>& order, int64& moves) {
             auto stream = cmNew<FMemoryStream>();
             {
                 archtest::TestArchive out(stream, true);
                 stream->writeInt32(int32(order.size()));
                 for (int32 i : order) {
                     FStringIDAttribute entry(keyOf(i).c_str(), 0);
                     entry.setInt(i);
                     EXPECT_TRUE(entry.save(out));
                 }
             }
             stream->rewind();
             archtest::TestArchive in(stream, false);
             FAttributeSet set;
             const int64 before = cmSlotMoves();
             EXPECT_TRUE(set.load(in));
             moves = cmSlotMoves() - before;
             return set.countEntries();
         }},
        {"ordered array, binary archive",
         [](const std::vector<int32>& order, int64& moves) {
             auto stream = cmNew<FMemoryStream>();
             {
                 CmArray items(0, 10);
                 items.setOwnership(CmContainer::kOwnsElements);
                 for (int32 i : order)
                     items.add(new CmString(keyOf(i).c_str()));
                 FBinaryArchive out(stream, true);
                 EXPECT_TRUE(items.CmContainer::save(out)); // the ordered array's form
             }
             stream->rewind();
             FBinaryArchive in(stream, false);
             CmOrderedArray array;
             const int64 before = cmSlotMoves();
             EXPECT_TRUE(array.load(in));
             moves = cmSlotMoves() - before;
             EXPECT_EQ(array.getOwnership(), CmContainer::kOwnsElements);
             return array.getCount();
         }},
        {"ordered array, attribute form",
         [](const std::vector<int32>& order, int64& moves) {
             std::vector<CmRef<CmString>> held; // the list refers to the objects; both arrays only refer
             auto attributes = cmNew<FAttributes>();
             {
                 CmArray items(0, 10);
                 for (int32 i : order) {
                     held.push_back(cmNew<CmString>(keyOf(i).c_str()));
                     items.add(held.back().get());
                 }
                 EXPECT_TRUE(items.CmContainer::storeAttributes(*attributes));
             }
             CmOrderedArray array;
             const int64 before = cmSlotMoves();
             EXPECT_TRUE(array.restoreAttributes(*attributes));
             moves = cmSlotMoves() - before;
             EXPECT_STREQ(static_cast<CmString*>(array.at(0))->text(), keyOf(0).c_str());
             return array.getCount();
         }},
    };
    for (const Road& road : roads)
        for (bool reverse : {true, false}) {
            std::string shown;
            EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
                [&](int32 count) -> int64_t {
                    int64 moves = 0;
                    EXPECT_EQ(road.read(orderOf(reverse, count), moves), count) << road.name;
                    return moves + count;
                },
                2000, 10, shown))
                << road.name << (reverse ? ", reverse: " : ", shuffled: ") << shown;
        }
}

// A set read from members equals the set the members make one by one: names given more than once (the
// last wins, or with keepExisting the set's own entry and then the first), members that make no entry,
// objects, and entries the set held before.
TEST(FSortedFill, ReadSetEqualsTheOneByOneFill)
{
    std::vector<CmRef<CmString>> objects;
    CmRef<FAttributes> values = mixedMembers(objects);
    auto group = cmNew<FAttributes>();
    values->incRef();
    group->setMemberObject("Values", values.get(), 1);
    const int32 refs[2] = {objects[0]->getRefCount(), objects[1]->getRefCount()};
    for (bool keepExisting : {false, true}) {
        FAttributeSet read, expected;
        for (FAttributeSet* set : {&read, &expected}) {
            set->setInt("keep", 1, 2); // held before, with owner bits
            set->setString("beta", "b");
        }
        EXPECT_TRUE(group->getAttributeSet(read, "Values", keepExisting));
        fillOneByOne(*values, expected, [](const char* id) { return id; }, keepExisting);
        EXPECT_EQ(entriesOf(read, nameOfEntry), entriesOf(expected, nameOfEntry)) << keepExisting;

        FIntAttributeSet readById, expectedById; // "zeta" and "zetaXYZ" are one id
        expectedById.setInt(idOf("keep"), 1, 2);
        readById.setInt(idOf("keep"), 1, 2);
        EXPECT_TRUE(group->getIntAttributeSet(readById, "Values", keepExisting));
        fillOneByOne(*values, expectedById, idOf, keepExisting);
        EXPECT_EQ(entriesOf(readById, nameOfIntEntry), entriesOf(expectedById, nameOfIntEntry)) << keepExisting;
    }
    EXPECT_EQ(objects[0]->getRefCount(), refs[0]) << "the references the sets took are given back";
    EXPECT_EQ(objects[1]->getRefCount(), refs[1]);
}

// The archive form: a name read twice keeps the later value, in its sorted place; the set written and
// read back through the settings group's XML form is the set it was.
TEST(FSortedFill, StoredSetsComeBackAsTheyWere)
{
    auto stream = cmNew<FMemoryStream>();
    const std::vector<std::pair<std::string, int32>> stored = {{"b", 1}, {"a", 2}, {"c", 3}, {"b", 4}, {"a", 5}, {"d", 6}};
    {
        archtest::TestArchive out(stream, true);
        stream->writeInt32(int32(stored.size()));
        for (const auto& item : stored) {
            FStringIDAttribute entry(item.first.c_str(), 0);
            entry.setInt(item.second);
            EXPECT_TRUE(entry.save(out));
        }
    }
    stream->rewind();
    archtest::TestArchive in(stream, false);
    FAttributeSet read, expected;
    read.setInt("old", 1);
    EXPECT_TRUE(read.load(in));
    for (const auto& item : stored) { // what the load did with each item in turn
        expected.remove(item.first.c_str());
        expected.setInt(item.first.c_str(), item.second);
    }
    EXPECT_EQ(entriesOf(read, nameOfEntry), entriesOf(expected, nameOfEntry));
    EXPECT_EQ(entriesOf(read, nameOfEntry), (std::vector<std::string>{"a=1:5", "b=1:4", "c=1:3", "d=1:6"}));

    FDefaults group("Defaults");
    for (int32 i : orderOf(false, 300))
        group.setInt(keyOf(i).c_str(), i);
    group.setString("text", "with <markup> & quotes'\"");
    group.setFloat("float", 0.125);
    auto attributes = cmNew<FAttributes>();
    EXPECT_TRUE(group.storeAttributes(*attributes));
    CmRef<FAttributes> back = throughXml(attributes.get());
    FDefaults again;
    EXPECT_TRUE(again.restoreAttributes(*back));
    EXPECT_EQ(entriesOf(again.getValues(), nameOfEntry), entriesOf(group.getValues(), nameOfEntry));
}
