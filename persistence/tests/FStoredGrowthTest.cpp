// Stored lists, value sets and start tags filled one item at a time: the elements their arrays move grow
// at most as n log n from n items to ten times as many.
#include "core/CmString.h"
#include "core/containers/CmOrderedArray.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FFloatList.h"
#include "persistence/attributes/FIntList.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/tests/XmlTestSupport.h"
#include "persistence/xml/FXmlAttribute.h"
#include "persistence/xml/FXmlParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// One container kind to measure. Its fill builds a fresh container on each call, so the run of n
// and the run of 10 * n share no state.
struct StoredGrowthCase
{
    const char* kind;
    std::function<int64_t(int32 n)> fill; // elements moved while filling n, -1 when an item was refused
};

// Zero padding makes text order equal number order: v0000009 comes before v0000010, where unpadded
// v10 would sort before v9. The value set therefore receives its names in ascending order.
std::string nameOf(int32 i)
{
    char name[16];
    std::snprintf(name, sizeof name, "v%07d", int(i));
    return name;
}

// Keeps the attributes of the one start tag it meets: their count, first and last name and value.
class AttributeCounter : public FXmlParser
{
public:
    explicit AttributeCounter(FStream* stream) : FXmlParser(stream, true) {}
    bool startElement(const char*, CmArray* attributes, bool, void*) override
    {
        count = attributes->getCount();
        // An empty tag has no first or last item, and count - 1 would be -1. The texts are copied
        // into strings here, so the checks after parse() don't depend on the attribute objects
        // still existing.
        if (count > 0) {
            first = static_cast<FXmlAttribute*>(attributes->at(0))->name.text();
            last = static_cast<FXmlAttribute*>(attributes->at(count - 1))->name.text();
            lastValue = static_cast<FXmlAttribute*>(attributes->at(count - 1))->value.text();
        }
        return true;
    }
    int32 count = 0;
    std::string first, last, lastValue;
};

} // namespace

TEST(FStoredGrowth, ListsAndValueSetsMoveEachItemBoundedTimes)
{
    const StoredGrowthCase cases[] = {
        {"FIntList", [](int32 n) {
             FIntList list;
             return cmElementsMoved(
                 n, [&] { return list.getItems().getSize(); }, [&] { return list.getCount(); },
                 [&](int32 i) { return list.append(i); });
         }},
        {"FFloatList", [](int32 n) {
             FFloatList list;
             return cmElementsMoved(
                 n, [&] { return list.getItems().getSize(); }, [&] { return list.getCount(); },
                 [&](int32 i) { return list.append(i * 0.5); });
         }},
        {"FObjectList", [](int32 n) {
             FObjectList list(true);
             return cmElementsMoved(
                 n, [&] { return list.getItems().getSize(); }, [&] { return list.getCount(); },
                 [&](int32) { return list.append(new CmString("item")); });
         }},
        {"FAttributeSet", [](int32 n) {
             FAttributeSet set;
             // Each name is new, so every call adds an entry; a repeated name would replace a
             // value and leave the count as it was.
             return cmElementsMoved(
                 n, [&] { return set.getArray()->getSize(); }, [&] { return set.countEntries(); },
                 [&](int32 i) { return set.setInt(nameOf(i).c_str(), i); });
         }},
    };
    // From 2000 to 20000 items, n log n work grows about 13 times (10 * log 20000 / log 2000),
    // while quadratic work would grow about 100 times, so the two are easy to tell apart.
    const int32 n = 2000;
    for (const StoredGrowthCase& c : cases) {
        const int64_t small = c.fill(n);
        const int64_t large = c.fill(10 * n);
        // A refused item gives -1, which must stop the test before the growth check, where it
        // would pass for very little work.
        ASSERT_GE(small, 0) << c.kind;
        ASSERT_GE(large, 0) << c.kind;
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(small, large, n, 10)) << c.kind << ": " << small << " -> " << large;
    }
}

TEST(FStoredGrowth, StartTagWithManyAttributesArrivesWholeAndInOrder)
{
    // This test measures no moves; it checks that nothing is lost or reordered at either size. For
    // 12500 the last attribute is v0012499='12499'.
    for (int32 n : {12500, 100000}) {
        std::string text = "<tag";
        for (int32 i = 0; i < n; ++i)
            text += " " + nameOf(i) + "='" + std::to_string(i) + "'";
        // Closing the tag in place makes the text one complete element, so the counter's fields
        // describe this tag alone.
        text += "/>";
        auto stream = xmltest::streamOf(text);
        AttributeCounter parser(stream);
        EXPECT_TRUE(parser.parse(nullptr)) << n;
        EXPECT_EQ(parser.count, n);
        EXPECT_EQ(parser.first, nameOf(0));
        EXPECT_EQ(parser.last, nameOf(n - 1));
        EXPECT_EQ(parser.lastValue, std::to_string(n - 1));
    }
}
