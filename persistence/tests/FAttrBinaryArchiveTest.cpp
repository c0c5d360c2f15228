/*
 * Checks that the binary form of attribute containers reads back what was written, keeps a shared
 * object single, and refuses texts, nesting and counts beyond its limits. Most tests go through
 * two helpers, one turning a container into bytes and one reading bytes into a container; both
 * must use the same byte order. A small registered class with a link supplies shared objects and
 * long chains, and its objects are made again when getObject asks for them. The forged streams are
 * put together by hand from count, name length, name, type and tag, so a change of the layout has
 * to be followed there.
 */
#include "core/CmClassRecord.h"
#include "persistence/tests/StreamTestSupport.h"
#include "persistence/tests/XmlTestSupport.h"

#include "core/CmBuffer.h"
#include "core/CmCString.h"
#include "persistence/attributes/FAttrBinaryArchive.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FXmlInstance.h"

#include <cstring>
#include <gtest/gtest.h>

using xmltest::contentsOf;
using xmltest::streamOf;

// An archived object with one value and an optional link to another.
class BinArchTestItem : public CmObject
{
    CM_CLASS(BinArchTestItem, CmObject)
public:
    BinArchTestItem() {}
    ~BinArchTestItem()
    {
        // The link holds one reference of its own, given up here; releasing the head of a chain
        // therefore releases the objects behind it in turn.
        if (link)
            link->release();
    }
    bool storeAttributes(FAttributes& a) override
    {
        a.setInt("v", value);
        // Mode 2 leaves this object its own reference. Mode 1, used in these tests for freshly
        // made objects, would hand over the reference that the destructor still releases.
        if (link)
            a.setMemberObject("link", link, 2);
        return true;
    }
    bool restoreAttributes(FAttributes& a) override
    {
        value = a.getInt64Value("v");
        // Fetched before the old link is released, so that an object reachable only through the
        // old link cannot vanish in between. The last object of a chain has no such member and
        // gets null, which ends the walks along the links.
        CmObject* linked = a.getObject("link", "CmObject");
        if (link)
            link->release();
        link = linked; // getObject handed us a reference
        return true;
    }
    int64 value = 0;
    // Owns one reference when not null. Whoever assigns it hands a reference over, as the chain
    // test does with new objects.
    CmObject* link = nullptr;
};
// The stream names classes by text, so getObject can make this object again only if its name is
// registered.
CM_REGISTER_CLASS(BinArchTestItem, 0);

namespace {

// Returns what the stream holds even when the write was refused, so a caller can check that a
// refusal left nothing behind.
std::string writeBinary(FAttributes* attributes, bool expectOk = true, uint16 byteOrder = 0)
{
    auto stream = cmNew<FMemoryStream>();
    stream->byteOrder = byteOrder;
    FAttrBinaryArchive archive(stream, true);
    EXPECT_EQ(archive.write(attributes), expectOk);
    return contentsOf(stream);
}

// The byte order is not taken from the caller's bytes here: it must be the one they were written
// with, and it is set before the archive starts reading.
bool readBinary(const std::string& bytes, FAttributes* into, uint16 byteOrder = 0)
{
    auto stream = streamOf(bytes);
    stream->byteOrder = byteOrder;
    FAttrBinaryArchive archive(stream, false);
    return archive.read(into);
}

} // namespace

TEST(FAttrBinaryArchive, EmptyAndValueMembers)
{
    auto empty = cmNew<FAttributes>();
    // An empty container is nothing but its member count, a four-byte zero.
    EXPECT_EQ(writeBinary(empty), std::string(4, '\0'));
    auto back = cmNew<FAttributes>();
    EXPECT_TRUE(readBinary(std::string(4, '\0'), back));
    EXPECT_EQ(back->countMembers(), 0);

    // The round trip shows that writer and reader agree within each order; it does not pin down
    // the bytes themselves.
    for (uint16 order : {(uint16)0, (uint16)1}) {
        auto attributes = cmNew<FAttributes>();
        attributes->setInt("i", -5);
        attributes->setFloat("d", 2.5);
        attributes->setCString("t", "text", true);
        // An empty text does not survive: after reading, the container has no member of this name.
        attributes->setCString("none", "", true);
        attributes->addToIntList("il", 7);
        attributes->addToFloatList("fl", 0.5);
        attributes->addToStringList("sl", "s", true);
        auto nested = cmNew<FAttributes>();
        nested->setInt("n", 1);
        attributes->setMemberObject("nested", nested, 2);
        attributes->setMemberObject("bytes", new CmBuffer("abc", 3), 1);
        std::string bytes = writeBinary(attributes, true, order);
        auto read = cmNew<FAttributes>();
        ASSERT_TRUE(readBinary(bytes, read, order)) << order;
        EXPECT_EQ(read->getInt64Value("i"), -5);
        EXPECT_EQ(read->getFloatValue("d"), 2.5);
        EXPECT_STREQ(read->getCString("t"), "text");
        EXPECT_FALSE(read->hasMember("none"));
        EXPECT_EQ(read->getListCount("il"), 1);
        EXPECT_EQ(read->getListCount("fl"), 1);
        EXPECT_EQ(read->getListCount("sl"), 1);
        EXPECT_EQ(read->getAttributes("nested")->getInt64Value("n"), 1);
        EXPECT_EQ(read->getBinarySize("bytes"), 3u);
    }
}

TEST(FAttrBinaryArchive, SharedObjectsAreOneInstance)
{
    auto item = cmNew<BinArchTestItem>();
    item->value = 9;
    auto attributes = cmNew<FAttributes>();
    attributes->setMemberObject("a", item, 2);
    attributes->setMemberObject("b", item, 2);
    std::string bytes = writeBinary(attributes);
    auto read = cmNew<FAttributes>();
    ASSERT_TRUE(readBinary(bytes, read));
    // getObject hands out a reference, so the result is adopted, not counted once more; a plain
    // assignment would leak it.
    CmRef<CmObject> a = CmRef<CmObject>::adopt(read->getObject("a", "CmObject"));
    CmRef<CmObject> b = CmRef<CmObject>::adopt(read->getObject("b", "CmObject"));
    ASSERT_TRUE(a);
    // Compares pointers, not contents: both members must lead to one object, not to two equal
    // ones.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(static_cast<BinArchTestItem*>(a.get())->value, 9);
}

TEST(FAttrBinaryArchive, TextLimitHoldsOnBothSides)
{
    // One limit for texts in both forms: the longest text reads back from each, one more is refused.
    EXPECT_EQ(int32(FAttrBinaryArchive::kMaxTextLength), int32(FXmlParser::kMaxValueLength));
    auto attributes = cmNew<FAttributes>();
    const std::string longest(FAttrBinaryArchive::kMaxTextLength, 'x');
    attributes->setCString("t", longest.c_str(), true);
    attributes->addToStringList("l", longest.c_str(), true);
    std::string ok = writeBinary(attributes);
    auto read = cmNew<FAttributes>();
    ASSERT_TRUE(readBinary(ok, read));
    EXPECT_EQ(read->getCString("t"), longest);
    CmCString item;
    EXPECT_TRUE(read->getStringListItem("l", item));
    EXPECT_EQ(std::string(item.text()), longest);
    {
        // The container read from the binary form goes through XML and back to binary. Equal bytes
        // at the end show that neither form lost, changed or reordered anything.
        auto xml = cmNew<FMemoryStream>();
        {
            FAttrXmlArchive writer(xml, true);
            ASSERT_TRUE(writer.writeObject("Doc", read));
        }
        xml->rewind();
        auto again = cmNew<FAttributes>();
        FAttrXmlArchive reader(xml, false);
        ASSERT_TRUE(reader.readObject("Doc", again));
        EXPECT_EQ(again->getCString("t"), longest);
        EXPECT_EQ(std::string(writeBinary(again)), ok);
    }
    // The list goes first so that the single text alone can cause the refusal; afterwards the text
    // is made short again so that only the list item can.
    attributes->removeMember("l");
    attributes->setCString("t", std::string(FAttrBinaryArchive::kMaxTextLength + 1, 'x').c_str(), true);
    EXPECT_EQ(writeBinary(attributes, false), "");
    attributes->setCString("t", "x", true);
    attributes->addToStringList("l", std::string(FAttrBinaryArchive::kMaxTextLength + 1, 'x').c_str(), true);
    EXPECT_EQ(writeBinary(attributes, false), "");

    // A stream that claims a longer text fails.
    std::string forged = ok;
    int32 length = FAttrBinaryArchive::kMaxTextLength + 1;
    // The length sits at offset 12: bytes 0 to 3 hold the count, 4 to 7 the name length, 8 and 9
    // the name with its zero, 10 and 11 the type. This needs "t" to be the first member written.
    std::memcpy(&forged[4 + 4 + 2 + 2], &length, 4); // count, name "t" (length 2 with zero), type
    forged += "x";
    EXPECT_FALSE(readBinary(forged, read));
}

namespace {

// Containers in a chain, the outermost included.
CmRef<FAttributes> binaryChain(int32 levels)
{
    auto root = cmNew<FAttributes>();
    FAttributes* inner = root.get();
    // Starts at 1 because the root counts as a level: binaryChain(1) is the root alone,
    // binaryChain(3) nests two more containers in it.
    for (int32 i = 1; i < levels; ++i) {
        FAttributes* nested = new FAttributes();
        inner->setMemberObject("n", nested, 1);
        inner = nested;
    }
    inner->setInt("leaf", 1);
    return root;
}

} // namespace

TEST(FAttrBinaryArchive, NestingIsFollowedToItsLimitOnly)
{
    // The writer stops where the reader stops, before anything is written.
    for (int32 levels : {int32(FAttrBinaryArchive::kMaxNesting), FAttrBinaryArchive::kMaxNesting + 1, 140, 5000}) {
        bool fits = levels <= FAttrBinaryArchive::kMaxNesting;
        CmRef<FAttributes> root = binaryChain(levels);
        auto stream = cmNew<FMemoryStream>();
        FAttrBinaryArchive writer(stream, true);
        EXPECT_EQ(writer.write(root), fits) << levels;
        EXPECT_EQ(writer.getWriteError(), fits ? FAttrArchive::kWriteErrorNone : FAttrArchive::kWriteErrorTooDeep);
        if (!fits) {
            // The depth has to be known before the first byte goes out; otherwise the outer levels
            // would already be in the stream.
            EXPECT_EQ(stream->getSize(), 0) << levels;
        }
        auto read = cmNew<FAttributes>();
        // One expectation covers both cases: a chain that fits reads back, and a refused one left
        // an empty stream, which lacks even the member count.
        EXPECT_EQ(readBinary(contentsOf(stream), read), fits) << levels;
    }
    // The reader refuses deeper streams made by hand: one level is a fixed prefix before the inner level.
    std::string one = writeBinary(binaryChain(1));
    std::string two = writeBinary(binaryChain(2));
    // The repetition below relies on this: an inner container's bytes are the same at any depth,
    // and what precedes them holds no total size. If the format gained one, the hand-made streams
    // would no longer be valid.
    ASSERT_EQ(two.substr(two.size() - one.size()), one);
    std::string prefix = two.substr(0, two.size() - one.size());
    for (int32 levels : {int32(FAttrBinaryArchive::kMaxNesting), FAttrBinaryArchive::kMaxNesting + 1, 5000}) {
        std::string bytes;
        // Levels - 1 prefixes and one innermost container make the wanted depth; for 5000 levels
        // that is 4999 prefixes.
        for (int32 i = 1; i < levels; ++i)
            bytes += prefix;
        bytes += one;
        auto read = cmNew<FAttributes>();
        EXPECT_EQ(readBinary(bytes, read), levels <= FAttrBinaryArchive::kMaxNesting) << levels;
    }
}

TEST(FAttrBinaryArchive, ChainsOfObjectsAreWrittenOnlyAsDeepAsTheyRestore)
{
    // Each object's members are one container deeper, so the nesting bound ends a chain.
    struct Case
    {
        int32 length;
        bool fits;
    };
    const int32 longest = FAttrBinaryArchive::kMaxNesting - 1; // the outermost container holds the first
    const Case cases[] = {{8, true}, {longest, true}, {longest + 1, false}};
    for (const Case& c : cases) {
        auto chain = cmNew<FAttributes>();
        BinArchTestItem* last = nullptr;
        for (int32 i = 1; i <= c.length; ++i) {
            auto item = new BinArchTestItem();
            item->value = i;
            if (last)
                last->link = item;
            else
                chain->setMemberObject("head", item, 1);
            last = item;
        }
        // The stream holds attributes written before.
        auto earlier = cmNew<FAttributes>();
        // Something is already in the stream, so a refused write must be shown to keep earlier
        // bytes and not merely to leave an empty stream.
        earlier->setInt("v", 1);
        auto stream = cmNew<FMemoryStream>();
        FAttrBinaryArchive writer(stream, true);
        ASSERT_TRUE(writer.write(earlier)) << c.length;
        const std::string before = contentsOf(stream);

        EXPECT_EQ(writer.write(chain), c.fits) << c.length;
        const std::string after = contentsOf(stream);
        if (!c.fits) {
            EXPECT_EQ(writer.getWriteError(), FAttrArchive::kWriteErrorTooDeep) << c.length;
            EXPECT_TRUE(after == before) << c.length;
            continue;
        }
        ASSERT_EQ(after.compare(0, before.size(), before), 0) << c.length;
        auto read = cmNew<FAttributes>();
        // A read begins at a container's member count, so the earlier container's bytes are cut
        // off first.
        ASSERT_TRUE(readBinary(after.substr(before.size()), read)) << c.length;
        // The count of refusals is shared by all placeholders and may already be above zero, so
        // only its change says something about this chain.
        const int32 refusedBefore = FXmlInstance::countRefusals();
        CmRef<CmObject> head = CmRef<CmObject>::adopt(read->getObject("head", "BinArchTestItem"));
        EXPECT_EQ(FXmlInstance::countRefusals(), refusedBefore) << c.length;
        int32 count = 0;
        // The values were given as 1, 2, 3 and so on from the head, so this checks the order as
        // well as the length. The cast is valid because the chain was built from this class alone.
        for (auto item = static_cast<BinArchTestItem*>(head.get()); item;
             item = static_cast<BinArchTestItem*>(item->link))
            EXPECT_EQ(item->value, ++count) << c.length;
        EXPECT_EQ(count, c.length) << c.length;
    }
}

TEST(FAttrBinaryArchive, TruncatedAndLyingStreamsFail)
{
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("a", 1);
    attributes->setInt("b", 2);
    attributes->setInt("c", 3);
    std::string bytes = writeBinary(attributes);
    // Runs over each proper prefix. Cut at 4, for example, the stream still promises three members
    // but holds none, and the read must fail instead of returning fewer.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        auto read = cmNew<FAttributes>();
        EXPECT_FALSE(readBinary(bytes.substr(0, cut), read)) << cut;
    }

    // Counts and sizes far beyond the data: refused before anything is allocated or looped over.
    struct Forged
    {
        uint16 tag;
    } tags[] = {{2}, {3}, {4}, {5}, {7}, {201}};
    for (const Forged& f : tags) {
        std::string doc;
        // 0x7FFFFFF0 is positive as a signed number, so a test for negative sizes does not catch
        // it; it has to be held against the bytes that are left.
        int32 one = 1, huge = 0x7FFFFFF0, nameLength = 2;
        uint16 type = 2;
        // One member named "x". Appending two bytes of the literal takes its terminating zero
        // along, which the name length of 2 includes.
        doc.append((const char*)&one, 4).append((const char*)&nameLength, 4).append("x", 2);
        doc.append((const char*)&type, 2).append((const char*)&f.tag, 2).append((const char*)&huge, 4);
        auto read = cmNew<FAttributes>();
        EXPECT_FALSE(readBinary(doc, read)) << f.tag;
    }
    // All four bytes are equal, so the count is 0x7F7F7F7F in either byte order.
    std::string hugeCount(4, '\x7F');
    auto read = cmNew<FAttributes>();
    EXPECT_FALSE(readBinary(hugeCount, read));

    // A reference to an identity no instance has.
    std::string doc;
    int32 one = 1, nameLength = 2;
    uint16 type = 2, tag = 21;
    uint64 id = 1234;
    // The header is well formed and the eight-byte identifier is complete; just the instance it
    // names is absent. That fails the whole read, not this member alone.
    doc.append((const char*)&one, 4).append((const char*)&nameLength, 4).append("r", 2);
    doc.append((const char*)&type, 2).append((const char*)&tag, 2).append((const char*)&id, 8);
    EXPECT_FALSE(readBinary(doc, read));
}

TEST(FAttrBinaryArchive, ContainersSaveAndLoadThroughArchives)
{
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("x", 11);
    auto stream = cmNew<FMemoryStream>();
    streamtest::PlainArchive out(stream, true);
    EXPECT_TRUE(attributes->save(out));
    // Writing left the position behind the last byte, so loading must start again from the front.
    stream->rewind();
    streamtest::PlainArchive in(stream, false);
    auto read = cmNew<FAttributes>();
    EXPECT_TRUE(read->load(in));
    EXPECT_EQ(read->getInt64Value("x"), 11);
}
