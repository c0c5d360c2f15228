/*
 * Pins down the byte format and failure behaviour of FObjectArchive by writing small object graphs
 * to memory and reading them back. written() turns objects into bytes, and streamOf() feeds bytes,
 * written or built by hand, to a second archive that reads. Classes and objects share one index
 * sequence starting at 1, so the expected bytes depend on what came earlier in the stream.
 * readObject() hands its caller a reference, which must be adopted or released. The failure flags
 * in switches() have to be reset after use.
 */
#include "persistence/tests/ObjectArchiveTestSupport.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/objects/FIndex.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/objects/FPointer.h"
#include "persistence/streams/FStream.h"

#include <gtest/gtest.h>

using objarchivetest::ArcTestBase;
using objarchivetest::ArcTestLeaf;
using objarchivetest::ArcTestNode;
using objarchivetest::bytesOf;
using objarchivetest::countedText;
using objarchivetest::le16;
using objarchivetest::le32;
using objarchivetest::liveObjects;
using objarchivetest::madeObjects;
using objarchivetest::streamOf;
using objarchivetest::switches;

namespace {

class ObjectArchiveTest : public objarchivetest::LeakCheckedTest
{
protected:
    // Uses a new archive per call, so indexes start at 1 again and the results of two calls can't
    // simply be joined.
    static std::string written(std::initializer_list<CmObject*> objects, bool allowReference = true)
    {
        auto stream = cmNew<FMemoryStream>();
        FObjectArchive archive(stream, true);
        for (CmObject* object : objects)
            EXPECT_TRUE(archive.writeObjectData(object, allowReference));
        EXPECT_EQ(archive.getStatus(), 0);
        return bytesOf(*stream);
    }
};

// Builds the record that introduces a class: marker 0xFFFFFFFF, counted name, 16-bit version.
// Later uses of the class are the high bit plus its index, so class 1 becomes 0x80000001, while a
// back reference to an object is the plain index and null is 0.
std::string newClass(const CmClassRecord* record)
{
    return le32(0xFFFFFFFFu) + countedText(record->getClassName()) + le16(record->getVersion());
}

// A leaf's saved data: value, extra.
std::string leafData(int32 value) { return le32(uint32(value)) + le32(0x11223344); }

// Entries may be null, because the result of a failed read is stored as well.
void releaseAll(std::vector<CmObject*>& objects)
{
    for (CmObject* object : objects)
        if (object)
            object->decRef();
    objects.clear();
}

} // namespace

TEST_F(ObjectArchiveTest, WrittenFormOfClassesObjectsAndBackReferences)
{
    auto a = cmNew<ArcTestLeaf>(5);
    auto b = cmNew<ArcTestLeaf>(6);
    std::string leaf = newClass(ArcTestLeaf::staticRecord());
    // In the last case a's class gets index 1 and a itself 2; b reuses class 1 and gets 3, so the
    // later b and a shrink to the bare 3 and 2. With references off, the second a repeats its
    // data, yet its class is still named by index.
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"null", written({nullptr}), le32(0)},
        // The class takes index 1, the object 2: the second writing is the bare index.
        {"same object twice", written({a, a}), leaf + leafData(5) + le32(2)},
        {"same object without references", written({a, a}, false),
         leaf + leafData(5) + le32(0x80000001u) + leafData(5)},
        {"two objects of one class", written({a, b}), leaf + leafData(5) + le32(0x80000001u) + leafData(6)},
        {"indexes run on", written({a, b, b, a}),
         leaf + leafData(5) + le32(0x80000001u) + leafData(6) + le32(3) + le32(2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.name;
}

TEST_F(ObjectArchiveTest, GraphReadsBackWithSharedObjectsAndVersions)
{
    auto root = cmNew<ArcTestNode>(1);
    auto shared = cmNew<ArcTestLeaf>(2);
    auto child = cmNew<ArcTestNode>(3);
    child->add(shared);
    child->add(nullptr);
    root->add(child);
    root->add(shared);
    root->add(cmNew<ArcTestBase>(4));
    // shared is first met inside child, so its data is stored there; under root and at top level
    // it is only a back reference.
    auto stream = streamOf(written({root, shared}));

    FObjectArchive reader(stream, false);
    // Reads must follow the order of writing, because the second is a back reference into the
    // table filled by the first. It still yields a reference of its own, so both results are
    // adopted.
    auto readRoot = CmRef<CmObject>::adopt(reader.readObject("ArcTestNode"));
    auto readShared = CmRef<CmObject>::adopt(reader.readObject("ArcTestLeaf"));
    EXPECT_EQ(reader.getStatus(), 0);
    EXPECT_EQ(reader.getTag(), 0) << "the tag belongs to a load only";
    ASSERT_TRUE(readRoot && readShared);
    auto* node = static_cast<ArcTestNode*>(readRoot.get());
    ASSERT_EQ(node->children.size(), 3u);
    auto* readChild = static_cast<ArcTestNode*>(node->children[0]);
    EXPECT_EQ(readChild->value, 3);
    ASSERT_EQ(readChild->children.size(), 2u);
    EXPECT_EQ(readChild->children[0], readShared.get()) << "one object for both occurrences";
    EXPECT_EQ(readChild->children[1], nullptr);
    EXPECT_EQ(node->children[1], readShared.get());
    EXPECT_TRUE(node->children[2]->isClass("ArcTestBase"));
    EXPECT_EQ(static_cast<ArcTestLeaf*>(readShared.get())->loadedTag, 3) << "the stored class version";
    EXPECT_EQ(static_cast<ArcTestBase*>(node->children[2])->value, 4);
}

TEST_F(ObjectArchiveTest, ClassHeadersAreNumberedWithTheObjects)
{
    auto stream = cmNew<FMemoryStream>();
    {
        FObjectArchive writer(stream, true);
        EXPECT_TRUE(writer.writeClassHeader(ArcTestLeaf::staticRecord()));
        EXPECT_TRUE(writer.writeClassHeader(ArcTestLeaf::staticRecord()));
        // The second header added no entry: the class keeps index 1 and the next free one is 2. A
        // class not yet written answers 0, which is never a valid index.
        EXPECT_EQ(writer.lookupIndex(ArcTestLeaf::staticRecord()), 1);
        EXPECT_EQ(writer.lookupIndex(ArcTestBase::staticRecord()), 0);
        EXPECT_EQ(writer.getNextIndex(), 2);
    }
    EXPECT_EQ(bytesOf(*stream), newClass(ArcTestLeaf::staticRecord()) + le32(0x80000001u));
    stream->rewind();
    FObjectArchive reader(stream, false);
    EXPECT_EQ(reader.readClassHeader(), ArcTestLeaf::staticRecord());
    EXPECT_EQ(reader.readClassHeader(), ArcTestLeaf::staticRecord());
    EXPECT_EQ(reader.getTag(), 0) << "a class header leaves the tag alone";
    EXPECT_EQ(reader.getStatus(), 0);
}

TEST_F(ObjectArchiveTest, CorruptReferencesEndInTheArchiveCodes)
{
    std::string leaf = newClass(ArcTestLeaf::staticRecord()) + leafData(7);
    // A leaf record puts its class at index 1 and the object at 2. So a plain 1 asks for an object
    // where a class sits, and 0x80000002 for a class where an object sits. Records cut short, such
    // as a name of 40 characters with 5 present, end in the stream code, but an empty stream ends
    // in the read code.
    struct Case
    {
        const char* name;
        std::string bytes;
        int32 status;
    } cases[] = {
        {"empty stream", "", kArchiveReadFailed},
        {"unknown class name", le32(0xFFFFFFFFu) + countedText("NoSuchClassAnywhere") + le16(0), kArchiveReadFailed},
        {"null class name", le32(0xFFFFFFFFu) + le32(0) + le16(0), kArchiveReadFailed},
        {"index past the table", le32(5), kArchiveReadFailed},
        {"index of a class", leaf + le32(1), kArchiveReadFailed},
        {"class index past the table", le32(0x80000009u), kArchiveReadFailed},
        {"class index of an object", leaf + le32(0x80000002u), kArchiveReadFailed},
        {"class index 0", le32(0x80000000u), kArchiveReadFailed},
        {"cut class name", le32(0xFFFFFFFFu) + le32(40) + "ArcTe", kArchiveStreamFailed},
        {"cut object data", newClass(ArcTestLeaf::staticRecord()) + le32(7), kArchiveStreamFailed},
        {"lying name length", le32(0xFFFFFFFFu) + le32(0x7FFFFFF0u) + "ArcTestLeaf", kArchiveStreamFailed},
        {"class without factory", newClass(FStream::staticRecord()), kArchiveReadFailed},
    };
    for (const Case& c : cases) {
        auto stream = streamOf(c.bytes);
        FObjectArchive reader(stream, false);
        std::vector<CmObject*> got;
        // The last read is the corrupt one; those before it read the valid prefix.
        for (int i = 0; i < 3; ++i)
            got.push_back(reader.readObject("CmObject"));
        // After a valid leaf the second read fails and the third runs on a failed archive;
        // otherwise the first already fails. Later reads must not replace the code of the first
        // failure.
        EXPECT_EQ(reader.getStatus(), c.status) << c.name;
        EXPECT_EQ(got.back(), nullptr) << c.name;
        releaseAll(got);
    }
}

TEST_F(ObjectArchiveTest, BackReferenceOfTheWrongClassKeepsTheObjectsReferences)
{
    auto leaf = cmNew<ArcTestLeaf>(1);
    auto stream = streamOf(written({leaf, leaf}));
    FObjectArchive reader(stream, false);
    auto first = CmRef<CmObject>::adopt(reader.readObject("CmObject"));
    ASSERT_TRUE(first);
    // Compared with itself and not with a fixed number, since the archive may hold references too.
    // A refused back reference that changed the count would leak the leaf or free it early.
    int32 before = first->getRefCount();
    EXPECT_EQ(reader.readObject("ArcTestNode"), nullptr);
    EXPECT_EQ(reader.getStatus(), kArchiveClassMismatch);
    EXPECT_EQ(first->getRefCount(), before);
}

// An object of a class the caller does not take is never made: neither constructed nor loaded.
TEST_F(ObjectArchiveTest, ObjectOfAnotherClassThanExpectedIsNeverMade)
{
    auto base = cmNew<ArcTestBase>(1);
    auto node = cmNew<ArcTestNode>(2);
    const struct
    {
        CmObject* object;
        const char* expected;
    } cases[] = {{base, "CmString"}, {base, "ArcTestLeaf"}, {node, "ArcTestLeaf"}, {node, "FAttributes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto stream = streamOf(written({c.object, base}));
        FObjectArchive reader(stream, false);
        // Taken after the archive bytes are written, because the objects built for them are
        // already counted; only the read could move it now.
        int made = madeObjects();
        EXPECT_EQ(reader.readObject(c.expected), nullptr);
        EXPECT_EQ(reader.getStatus(), kArchiveClassMismatch);
        EXPECT_EQ(madeObjects(), made);
    }
    // The class asked for, or a base of it, is made.
    auto stream = streamOf(written({node}));
    FObjectArchive reader(stream, false);
    auto read = CmRef<CmObject>::adopt(reader.readObject("ArcTestBase"));
    ASSERT_NE(cmCast<ArcTestNode>(read.get()), nullptr);
    EXPECT_EQ(reader.getStatus(), kArchiveOk);
}

TEST_F(ObjectArchiveTest, FailedSaveIsAnswered)
{
    auto leaf = cmNew<ArcTestLeaf>(5);
    auto node = cmNew<ArcTestNode>(1);
    node->add(leaf);
    for (CmObject* object : {static_cast<CmObject*>(leaf.get()), static_cast<CmObject*>(node.get())}) {
        auto stream = cmNew<FMemoryStream>();
        FObjectArchive archive(stream, true);
        switches().failSave = true;
        EXPECT_FALSE(archive.writeObjectData(object, true)) << object->getClassName();
        // Reset right after the call. EXPECT doesn't leave the function, so the flag can't stay
        // set for later tests.
        switches().failSave = false;
        EXPECT_NE(archive.getStatus(), 0) << object->getClassName();
    }
}

TEST_F(ObjectArchiveTest, FailedLoadLeavesItsIndexEmpty)
{
    auto leaf = cmNew<ArcTestLeaf>(1);
    auto stream = streamOf(written({leaf, leaf}));
    switches().failLoad = true;
    FObjectArchive reader(stream, false);
    EXPECT_EQ(reader.readObject("CmObject"), nullptr);
    EXPECT_EQ(reader.getStatus(), kArchiveLoadFailed);
    // Switched off first, so the second null can't come from the switch: the record is back
    // reference 2, whose entry the failed load left empty.
    switches().failLoad = false;
    EXPECT_EQ(reader.readObject("CmObject"), nullptr) << "the back reference finds nothing";
    EXPECT_EQ(reader.getStatus(), kArchiveLoadFailed) << "the first failure stays";
}

TEST_F(ObjectArchiveTest, BackReferenceOutlivesTheFirstReceiver)
{
    // A receiver that dropped the object already (say, a parent whose load failed) must not leave a
    // dangling entry behind.
    auto leaf = cmNew<ArcTestLeaf>(9);
    auto stream = streamOf(written({leaf, leaf}));
    FObjectArchive reader(stream, false);
    // A raw pointer, since the test gives up its reference by hand before the second read. The
    // object survives because the archive's table holds a reference of its own.
    CmObject* first = reader.readObject("CmObject");
    ASSERT_TRUE(first);
    first->decRef();
    auto again = CmRef<CmObject>::adopt(reader.readObject("ArcTestLeaf"));
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<ArcTestLeaf*>(again.get())->value, 9);
    EXPECT_EQ(reader.getStatus(), 0);
}

TEST_F(ObjectArchiveTest, DeepNestingIsRefused)
{
    // Node, value, one child, again and again, far deeper than any document.
    std::string bytes = newClass(ArcTestNode::staticRecord()) + le32(0) + le32(1);
    // Adds 5000 nodes below the first, each the only child of the one above. The closing null
    // completes the data, so the refusal comes from the depth and not from a cut stream.
    for (int i = 0; i < 5000; ++i)
        bytes += le32(0x80000001u) + le32(0) + le32(1);
    bytes += le32(0);
    auto stream = streamOf(bytes);
    FObjectArchive reader(stream, false);
    EXPECT_EQ(reader.readObject("CmObject"), nullptr);
    EXPECT_NE(reader.getStatus(), 0);
}

TEST_F(ObjectArchiveTest, MutatedArchivesNeverCrashOrLeak)
{
    auto root = cmNew<ArcTestNode>(1);
    auto shared = cmNew<ArcTestLeaf>(2);
    auto child = cmNew<ArcTestNode>(3);
    child->add(shared);
    child->add(nullptr);
    root->add(child);
    root->add(shared);
    root->add(cmNew<ArcTestBase>(4));
    root->add(child);
    std::string original = written({root, shared, nullptr});
    uint32 seed = 20240917;
    for (int round = 0; round < 3000; ++round) {
        auto mutated = streamOf(objarchivetest::mutate(original, seed));
        // Declared outside the reader's block, so the objects are released after the archive is
        // gone and must not depend on it. Nothing is expected of the results, as a mutated stream
        // may still be valid.
        std::vector<CmObject*> results;
        {
            FObjectArchive reader(mutated, false);
            for (int i = 0; i < 4; ++i)
                results.push_back(reader.readObject("CmObject"));
        }
        releaseAll(results);
    }
}

TEST(ObjectArchiveKeys, PointersOrderByAddressAndIndexesCopy)
{
    // Addresses within one array have a defined order, which those of separate variables would
    // not.
    char block[3];
    FPointer low(&block[0]), mid(&block[1]), same(&block[1]), none;
    EXPECT_EQ(mid.compare(&low), 1);
    EXPECT_EQ(low.compare(&mid), -1);
    EXPECT_EQ(mid.compare(&same), 0);
    EXPECT_EQ(none.compare(&low), -1);
    auto copy = CmRef<CmObject>::adopt(mid.clone());
    EXPECT_EQ(static_cast<FPointer*>(copy.get())->pointer, &block[1]);
    EXPECT_TRUE(copy->isTypeOf("FPointer") && copy->isTypeOf("CmObject"));
    auto index = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("FIndex"));
    ASSERT_TRUE(index);
    EXPECT_EQ(static_cast<FIndex*>(index.get())->index, 0);
    FIndex seven(7);
    auto indexCopy = CmRef<CmObject>::adopt(seven.clone());
    EXPECT_EQ(static_cast<FIndex*>(indexCopy.get())->index, 7);
}
