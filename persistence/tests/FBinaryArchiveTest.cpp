/*
 * Drives FBinaryArchive through whole round trips: objects are written to a memory stream, the
 * bytes are compared or altered, and a second archive reads them back. The format under test is
 * positional: a class or object met again is stored as the stream offset of its first appearance,
 * so changed bytes must keep their length for later references to hold. Reading hands the caller a
 * reference of its own, which the tests either adopt into a CmRef or drop by hand. Damaged input,
 * refused classes and failing loads or saves are judged by the returned pointer, the status code
 * and the stream position. The last tests repeat the round trip through files in the settings
 * folder.
 */
#include "persistence/tests/ObjectArchiveTestSupport.h"
#include "platform/tests/FileTestSupport.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmHashTable.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/objects/FBinaryArchive.h"
#include "platform/files/FFolderLocations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Shared by the tests that need a finished stream to read from, including the file tests derived
// from it.
class BinaryArchiveTest : public objarchivetest::LeakCheckedTest
{
protected:
    // Puts all objects through one archive, so repeated classes, and repeated objects when
    // allowReference is true, come out as references to what stands earlier in the same stream.
    // The list holds plain pointers, so the caller must keep the objects alive during the call.
    // The stream is returned rewound, ready for a reader, and the writing archive is gone by then
    // along with any references it held.
    CmRef<FMemoryStream> written(std::initializer_list<CmObject*> objects, bool allowReference = true)
    {
        auto stream = cmNew<FMemoryStream>();
        FBinaryArchive archive(stream, true);
        for (CmObject* object : objects)
            EXPECT_TRUE(archive.writeObjectData(object, allowReference));
        stream->rewind();
        return stream;
    }
};

// Builds the bytes expected for one class definition: a 32-bit marker, the counted class name and
// a 16-bit version. Marker -2 introduces a base class and -1 the class of the object itself, which
// ends the chain.
std::string definition(int32 marker, const CmClassRecord* record)
{
    return le32(uint32(marker)) + countedText(record->getClassName()) + le16(record->getVersion());
}

} // namespace

TEST_F(BinaryArchiveTest, FirstObjectWritesItsClassChainOnce)
{
    auto leaf = cmNew<ArcTestLeaf>(5);
    auto second = cmNew<ArcTestLeaf>(6);
    auto stream = written({leaf, second});
    const CmClassRecord* leafRecord = ArcTestLeaf::staticRecord();
    // Base definitions come before the object's own class, nearest base first. Their combined
    // length is therefore the offset of the -1 marker, and later objects of the class refer to
    // that position.
    std::string expected = definition(-2, ArcTestBase::staticRecord()) + definition(-2, CmObject::staticRecord());
    uint32 leafOffset = uint32(expected.size());
    expected += definition(-1, leafRecord) + le32(8) + le32(5) + le32(0x11223344);
    // The second leaf carries no definition, just the offset with the top bit set, then the data
    // size 8 and its two 32-bit values. The top bit is what separates a class reference from an
    // object reference.
    expected += le32(leafOffset | 0x80000000u) + le32(8) + le32(6) + le32(0x11223344);
    EXPECT_EQ(bytesOf(*stream), expected);

    FBinaryArchive reader(stream, false);
    auto a = CmRef<CmObject>::adopt(reader.readObject("CmObject"));
    auto b = CmRef<CmObject>::adopt(reader.readObject("ArcTestBase"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(static_cast<ArcTestLeaf*>(a.get())->value, 5);
    EXPECT_EQ(static_cast<ArcTestLeaf*>(b.get())->value, 6);
    EXPECT_EQ(static_cast<ArcTestLeaf*>(b.get())->loadedTag, 3); // the stored version during load
    // The tag holds a stored version only while an object is loading and is back to 0 here. Class
    // tags stay available by name after the read: 7 for the base and 3 for the leaf, with 0 for a
    // name the stream never defined.
    EXPECT_EQ(reader.getTag(), 0);
    EXPECT_EQ(reader.getClassTag("ArcTestBase"), 7);
    EXPECT_EQ(reader.getClassTag("ArcTestLeaf"), 3);
    EXPECT_EQ(reader.getClassTag("Nothing"), 0);
    EXPECT_EQ(reader.getStatus(), 0);
}

TEST_F(BinaryArchiveTest, SecondWritingOfAnObjectRefersToTheFirst)
{
    auto leaf = cmNew<ArcTestLeaf>(9);
    auto stream = written({leaf, leaf});
    std::string bytes = bytesOf(*stream);
    // An object reference is the offset of the object's size field, not of its class marker. That
    // field begins 4 + 8 bytes before the closing 4-byte reference, so in a stream of N bytes it
    // sits at N - 16.
    int32 sizeField = int32(bytes.size()) - 12 - 4; // after the record: data 8 bytes, then the reference
    EXPECT_EQ(bytes.substr(bytes.size() - 4), le32(uint32(sizeField)));

    FBinaryArchive reader(stream, false);
    CmObject* first = reader.readObject("CmObject");
    CmObject* again = reader.readObject("ArcTestLeaf");
    EXPECT_EQ(first, again);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRefCount(), 3); // two for the caller, one for the archive while it reads
    // Both reads gave the caller a reference even though they returned the same pointer, so both
    // must be dropped. The archive's own reference goes when the reader is destroyed.
    first->decRef();
    again->decRef();

    // Without references the object is written in full each time.
    auto plain = written({leaf, leaf}, false);
    FBinaryArchive plainReader(plain, false);
    auto x = CmRef<CmObject>::adopt(plainReader.readObjectData("CmObject", false));
    auto y = CmRef<CmObject>::adopt(plainReader.readObjectData("CmObject", false));
    EXPECT_NE(x.get(), y.get());
}

// Writing n objects, each once and then again as a reference, finds what was written before with a bounded
// number of comparisons per object; the references read back as the objects.
TEST_F(BinaryArchiveTest, WritingManyObjectsLooksUpWhatWasWrittenInBoundedWork)
{
    // Returns the work for n leaves. The first round writes every leaf in full; the second finds
    // each one already written and stores a reference, so the lookup is exercised with up to n
    // objects on record.
    auto work = [](int32_t n) {
        std::vector<CmRef<ArcTestLeaf>> leaves;
        for (int32_t i = 0; i < n; ++i)
            leaves.push_back(cmNew<ArcTestLeaf>(i));
        auto stream = cmNew<FMemoryStream>();
        int64_t visits = 0;
        {
            FBinaryArchive archive(stream, true);
            // The counter keeps running across calls, so the difference is taken around the
            // writing alone; making the leaves and reading them back are not charged.
            const int64_t before = cmElementVisits();
            for (int32_t round = 0; round < 2; ++round)
                for (auto& leaf : leaves)
                    EXPECT_TRUE(archive.writeObjectData(leaf, true));
            visits = cmElementVisits() - before;
        }
        stream->rewind();
        FBinaryArchive reader(stream, false);
        std::vector<CmRef<CmObject>> read;
        for (int32_t i = 0; i < 2 * n; ++i)
            read.push_back(CmRef<CmObject>::adopt(reader.readObject("ArcTestLeaf")));
        for (int32_t i = 0; i < n; ++i) {
            // The second round repeats the order of the first, so with n = 300 entries 0 and 300
            // must be the very same object, not two equal copies.
            EXPECT_EQ(read[size_t(i)].get(), read[size_t(n + i)].get());
            EXPECT_EQ(static_cast<ArcTestLeaf*>(read[size_t(i)].get())->value, i);
        }
        // Adding n keeps the reported work above zero even if no element visits were counted.
        return visits + n;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

TEST_F(BinaryArchiveTest, NullObjectsAndClassHeaders)
{
    auto stream = cmNew<FMemoryStream>();
    {
        FBinaryArchive writer(stream, true);
        EXPECT_TRUE(writer.writeObject(nullptr));
        EXPECT_TRUE(writer.writeClassHeader(ArcTestLeaf::staticRecord()));
    }
    // A null object is a bare zero marker with no class or size after it. The class header that
    // follows therefore starts at offset 4.
    EXPECT_EQ(bytesOf(*stream).substr(0, 4), le32(0));
    stream->rewind();
    FBinaryArchive reader(stream, false);
    EXPECT_EQ(reader.readObject("CmObject"), nullptr);
    EXPECT_EQ(reader.getStatus(), 0);
    EXPECT_EQ(reader.readClassHeader(), ArcTestLeaf::staticRecord());
    // Unlike a finished object read, reading a class header leaves the stored version in the tag,
    // here the leaf's 3, for the caller to use on the data it reads next.
    EXPECT_EQ(reader.getTag(), 3);
}

TEST_F(BinaryArchiveTest, UnknownClassIsSkippedWhole)
{
    auto unknown = cmNew<ArcTestLeaf>(1);
    auto known = cmNew<ArcTestBase>(2);
    auto stream = written({unknown, known, unknown});
    std::string bytes = bytesOf(*stream);
    size_t at = bytes.find("ArcTestLeaf");
    ASSERT_NE(at, std::string::npos);
    // Index 10 is the last letter of the 11-letter name. Replacing one letter keeps every later
    // offset valid, so the class name is the sole thing wrong with the stream.
    bytes[at + 10] = 'X'; // a class no record carries
    auto patched = streamOf(bytes);

    FBinaryArchive reader(patched, false);
    EXPECT_EQ(reader.readObject("CmObject"), nullptr);
    // An unknown class is not an error: the result is null with status 0, and the stored size lets
    // the reader step over the data. A caller must look at the status to tell a failure from a
    // skipped or null object.
    EXPECT_EQ(reader.getStatus(), 0);
    auto second = CmRef<CmObject>::adopt(reader.readObject("CmObject"));
    ASSERT_TRUE(second);
    EXPECT_EQ(static_cast<ArcTestBase*>(second.get())->value, 2);
    EXPECT_EQ(reader.readObject("CmObject"), nullptr); // a reference to the skipped object
    // The three records are the skipped leaf, the base and a reference back to the leaf. Ending
    // exactly at the stream's end shows that each was consumed in full.
    EXPECT_EQ(patched->tell(), patched->getSize());
}

TEST_F(BinaryArchiveTest, ClassDefinedInsideSkippedDataIsReadWhereItStands)
{
    auto holder = cmNew<ArcTestNode>(1);
    auto inner = cmNew<ArcTestLeaf>(2);
    // The inner leaf is the first of its class, so the definition of ArcTestLeaf lies inside the
    // holder's data. The later leaf refers back into that region, which the reader steps over once
    // the holder's class is unknown.
    holder->add(inner);
    auto later = cmNew<ArcTestLeaf>(3);
    auto stream = written({holder, later});
    std::string bytes = bytesOf(*stream);
    size_t at = bytes.find("ArcTestNode");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 10] = 'X';
    auto patched = streamOf(bytes);

    FBinaryArchive reader(patched, false);
    EXPECT_EQ(reader.readObject("CmObject"), nullptr);
    auto found = CmRef<CmObject>::adopt(reader.readObject("CmObject"));
    ASSERT_TRUE(found);
    // The reader had not seen this definition when it reached the reference, so it has to go back
    // to the offset, read the class there and then return to the later leaf's data.
    EXPECT_TRUE(found->isClass("ArcTestLeaf"));
    EXPECT_EQ(static_cast<ArcTestLeaf*>(found.get())->value, 3);
    EXPECT_EQ(reader.getStatus(), 0);
}

TEST_F(BinaryArchiveTest, LoadThatReadsLessOrFails)
{
    auto a = cmNew<ArcTestLeaf>(1);
    auto b = cmNew<ArcTestBase>(2);
    auto stream = written({a, b});
    {
        switches().shortLoad = true;
        FBinaryArchive reader(stream, false);
        auto first = CmRef<CmObject>::adopt(reader.readObject("CmObject"));
        auto second = CmRef<CmObject>::adopt(reader.readObject("CmObject"));
        ASSERT_TRUE(first && second);
        // The position after an object comes from its stored size, not from how much its load
        // consumed. Without that, the unread rest of the first leaf would be taken for the second
        // record's marker.
        EXPECT_EQ(static_cast<ArcTestBase*>(second.get())->value, 2); // positioned after the first's data
    }
    switches().shortLoad = false;
    stream->rewind();
    {
        switches().failLoad = true;
        FBinaryArchive reader(stream, false);
        EXPECT_EQ(reader.readObject("CmObject"), nullptr);
        EXPECT_EQ(reader.getStatus(), kArchiveLoadFailed);
        // The failed object's data was skipped: the second record (class reference, size, value) follows.
        EXPECT_EQ(stream->tell(), stream->getSize() - 12);
    }
}

TEST_F(BinaryArchiveTest, FailedSaveStopsTheWriter)
{
    auto stream = cmNew<FMemoryStream>();
    FBinaryArchive writer(stream, true);
    auto a = cmNew<ArcTestBase>(1);
    switches().failSave = true;
    EXPECT_FALSE(writer.writeObject(a));
    // The writer reports a failed save with the same code that reading uses for broken input.
    EXPECT_EQ(writer.getStatus(), kArchiveReadFailed);
    switches().failSave = false;
    // The size is taken after the failure, since what counts is that later calls add nothing. Even
    // a null object, which would need just four bytes, is refused once the status is set.
    int64 size = stream->getSize();
    EXPECT_FALSE(writer.writeObject(a));
    EXPECT_FALSE(writer.writeObject(nullptr));
    EXPECT_EQ(stream->getSize(), size);
}

TEST_F(BinaryArchiveTest, ExpectedClassIsChecked)
{
    auto base = cmNew<ArcTestBase>(1);
    auto stream = written({base, base});
    FBinaryArchive reader(stream, false);
    EXPECT_EQ(reader.readObject("ArcTestLeaf"), nullptr);
    EXPECT_EQ(reader.getStatus(), kArchiveClassMismatch);

    stream->rewind();
    FBinaryArchive second(stream, false);
    auto first = CmRef<CmObject>::adopt(second.readObject("CmObject"));
    // The count is compared around the failing read because the record is a reference to this
    // existing object. A refused reference must not leave an extra count behind, or the object
    // would never be freed.
    int32 count = first->getRefCount();
    EXPECT_EQ(second.readObject("ArcTestLeaf"), nullptr); // a reference of the wrong class
    EXPECT_EQ(second.getStatus(), kArchiveClassMismatch);
    EXPECT_EQ(first->getRefCount(), count);
}

// An object of a class the caller does not take is passed over without being made; the next one reads.
TEST_F(BinaryArchiveTest, ObjectOfAnotherClassThanExpectedIsNeverMade)
{
    auto base = cmNew<ArcTestBase>(1);
    auto leaf = cmNew<ArcTestLeaf>(7);
    // None of these is ArcTestBase or one of its bases. ArcTestNode derives from it, which shows
    // that the check runs one way: a derived class may stand for its base, but a base object is
    // not accepted where the derived class is expected.
    for (const char* expected : {"CmString", "ArcTestNode", "FAttributes"}) {
        SCOPED_TRACE(expected);
        auto stream = written({base, leaf});
        FBinaryArchive reader(stream, false);
        int made = madeObjects();
        EXPECT_EQ(reader.readObject(expected), nullptr);
        EXPECT_EQ(reader.getStatus(), kArchiveClassMismatch);
        EXPECT_EQ(madeObjects(), made);
        // The refused record was passed over completely, so after the status is cleared the same
        // reader stands at the leaf and can go on.
        reader.resetStatus();
        auto next = CmRef<CmObject>::adopt(reader.readObject("ArcTestLeaf"));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(static_cast<ArcTestLeaf*>(next.get())->value, 7);
    }
}

TEST_F(BinaryArchiveTest, CorruptReferencesFailWithArchiveCodes)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int32 status;
    };
    std::string leafDef = definition(-1, ArcTestLeaf::staticRecord());
    // Offsets in these streams point nowhere useful: 40 lies past a 4-byte stream, 0x80000010
    // means offset 16 in an 8-byte one, and 0x80000000 means offset 0, which is the marker itself.
    // Markers -1 and -2 also have the top bit set, so they must be recognised before a value is
    // treated as a class reference. The size 0xFFFFFFF0 is -16 when read as signed.
    std::vector<Case> cases = {
        {"reference to an object never written", le32(40), kArchiveReadFailed},
        {"class back reference to nothing", le32(0x80000010u) + le32(0), kArchiveReadFailed},
        {"class back reference forward", le32(0x80000000u) + le32(0), kArchiveReadFailed},
        {"marker cut off", std::string("\x01\x02", 2), kArchiveReadFailed},
        {"base class name missing", le32(uint32(-2)) + le32(0xFFFFFF00u), kArchiveClassMismatch},
        {"class name missing", le32(uint32(-1)) + le32(0), kArchiveReadFailed},
        {"negative object size", leafDef + le32(0xFFFFFFF0u) + le32(1) + le32(2), kArchiveReadFailed},
    };
    for (const Case& c : cases) {
        auto stream = streamOf(c.bytes);
        FBinaryArchive reader(stream, false);
        EXPECT_EQ(reader.readObject("CmObject"), nullptr) << c.what;
        EXPECT_EQ(reader.getStatus(), c.status) << c.what;
    }
}

TEST_F(BinaryArchiveTest, AddObjectReferenceReleasesWithTheArchive)
{
    auto leaf = cmNew<ArcTestLeaf>(1);
    auto stream = written({leaf});
    CmObject* read;
    {
        FBinaryArchive reader(stream, false);
        read = reader.readObject("CmObject");
        ASSERT_NE(read, nullptr);
        // The archive takes over a reference with addObjectReference, so one is added for it
        // first. The count is then 3: the caller's, the one the archive holds from reading, and
        // this one. Destroying the reader drops two, which leaves the 1 checked below.
        read->incRef();
        EXPECT_TRUE(reader.addObjectReference(read));
        // The leaf did not come from this reader, so it is refused and no reference to it changes
        // hands.
        EXPECT_FALSE(reader.addObjectReference(leaf));
    }
    EXPECT_EQ(read->getRefCount(), 1);
    read->decRef();
    FBinaryArchive writer(stream, true);
    EXPECT_FALSE(writer.addObjectReference(leaf));
    EXPECT_EQ(writer.getClassTag("ArcTestLeaf"), 0);
}

TEST_F(BinaryArchiveTest, DeepNestingIsRefused)
{
    // Nodes nested far deeper than any real graph: refused, not a stack overflow.
    std::string nodeDef = definition(-2, ArcTestBase::staticRecord()) + definition(-2, CmObject::staticRecord()) +
                          definition(-1, ArcTestNode::staticRecord());
    // The offset of the node's -1 marker, found by taking its definition off the end of the chain;
    // every nested node refers to it.
    uint32 nodeOffset = uint32(nodeDef.size() - definition(-1, ArcTestNode::staticRecord()).size());
    // Each level stores value 0 and a child count of 1, so the next record in the stream is read
    // as its child, 5000 levels down. Any non-zero status is accepted as a refusal.
    std::string bytes = nodeDef + le32(8) + le32(0) + le32(1);
    for (int i = 0; i < 5000; ++i)
        bytes += le32(nodeOffset | 0x80000000u) + le32(8) + le32(0) + le32(1);
    auto stream = streamOf(bytes);
    FBinaryArchive reader(stream, false);
    EXPECT_EQ(reader.readObject("CmObject"), nullptr);
    EXPECT_NE(reader.getStatus(), 0);
}

TEST_F(BinaryArchiveTest, ChainOfContainersEachHoldingTheOneBeforeIsReadAndReleased)
{
    // Every container is stored side by side in the array, the one before as a reference: nested one deep,
    // the chain still runs through all of them, and each container going releases the next.
    struct Case
    {
        const char* kind;
        CmContainer* (*make)();
    };
    const Case cases[] = {
        {"CmLinkedList", [] { return static_cast<CmContainer*>(new CmLinkedList()); }},
        {"CmArray", [] { return static_cast<CmContainer*>(new CmArray()); }},
        {"CmHashTable", [] { return static_cast<CmContainer*>(new CmHashTable()); }},
    };
    const int32 length = 20000;
    for (const Case& c : cases) {
        auto array = cmNew<CmArray>();
        array->setOwnership(CmContainer::kSharesElements);
        CmContainer* before = nullptr;
        for (int32 i = 0; i < length; ++i) {
            auto container = CmRef<CmContainer>::adopt(c.make());
            container->setOwnership(CmContainer::kSharesElements);
            // The chain ends in a leaf, held by the first container. That leaf is a temporary that
            // lasts until the end of this statement, so the container has to take its own share of
            // it within add.
            container->add(before ? static_cast<CmObject*>(before) : cmNew<ArcTestLeaf>(7).get());
            array->add(container);
            // A plain pointer is enough here, because the array's share keeps the container alive
            // after the local reference goes.
            before = container;
        }
        auto stream = written({array});
        array.reset(); // the chain goes here, as the one read goes at the end of the round
        FBinaryArchive reader(stream, false);
        auto read = CmRef<CmObject>::adopt(reader.readObject("CmArray"));
        ASSERT_TRUE(read) << c.kind;
        auto readArray = static_cast<CmArray*>(read.get());
        ASSERT_EQ(readArray->getCount(), length) << c.kind;
        int32 held = 0;
        // Starts at the last container, which leads through all the others: index 19999 holds
        // 19998 and so on down to 0, whose element is the leaf. That makes 20000 steps before the
        // loop meets another class.
        CmObject* link = readArray->at(length - 1);
        for (; link && link->isClass(c.kind); link = static_cast<CmContainer*>(link)->at(0))
            ++held;
        EXPECT_EQ(held, length) << c.kind;
        ASSERT_TRUE(link && link->isClass("ArcTestLeaf")) << c.kind;
        EXPECT_EQ(static_cast<ArcTestLeaf*>(link)->value, 7) << c.kind;
    }
}

TEST_F(BinaryArchiveTest, MutatedArchivesNeverCrashOrLeak)
{
    // The graph puts the different record forms into one stream: nested nodes, a null child, a
    // leaf and a node that are each reached twice, and a base object.
    auto root = cmNew<ArcTestNode>(1);
    auto shared = cmNew<ArcTestLeaf>(2);
    auto child = cmNew<ArcTestNode>(3);
    child->add(shared);
    child->add(nullptr);
    root->add(child);
    root->add(shared);
    root->add(cmNew<ArcTestBase>(4));
    root->add(child);
    auto stream = written({root, shared, nullptr});
    std::string original = bytesOf(*stream);
    uint32 seed = 20240611;
    for (int round = 0; round < 3000; ++round) {
        auto mutated = streamOf(objarchivetest::mutate(original, seed));
        std::vector<CmObject*> results;
        {
            FBinaryArchive reader(mutated, false);
            // Three objects were written, so the fourth read also tries an unaltered stream at its
            // end. What comes back is not checked, since a changed byte may still give a valid
            // object.
            for (int i = 0; i < 4; ++i)
                results.push_back(reader.readObject("CmObject"));
        }
        // Released after the reader is gone, so every returned pointer has to carry a reference of
        // its own, even when the same object was returned more than once.
        for (CmObject* object : results)
            if (object)
                object->decRef();
    }
}

// Gives each test a file name of its own and removes the file before and after. The process id
// keeps test processes running at the same time off each other's file.
class BinaryArchiveFileTest : public BinaryArchiveTest
{
protected:
    void SetUp() override
    {
        BinaryArchiveTest::SetUp();
        name = "binarchive-test-" + std::to_string(GetCurrentProcessId());
        FBinaryArchive::deleteObjectFile(name.c_str());
    }
    void TearDown() override
    {
        FBinaryArchive::deleteObjectFile(name.c_str());
        BinaryArchiveTest::TearDown();
    }
    std::string name;
};

TEST_F(BinaryArchiveFileTest, SavesAndLoadsOneGraphInTheSettingsFolder)
{
    EXPECT_FALSE(FBinaryArchive::objectFileExists(name.c_str()));
    auto node = cmNew<ArcTestNode>(42);
    node->add(cmNew<ArcTestLeaf>(7));
    EXPECT_TRUE(FBinaryArchive::saveObjectToFile(name.c_str(), node));
    EXPECT_TRUE(FBinaryArchive::objectFileExists(name.c_str()));

    CmCString folder;
    ASSERT_TRUE(FFolderLocations::getFolder(FFolderLocations::kSettingsFolder, folder));
    // Callers pass a bare name; the archive adds the settings folder and the .bin extension. The
    // path is built by hand here to check the real place on disk.
    std::string file = std::string(folder.getText()) + "\\" + name + ".bin";
    EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);

    // Loading fills an object the caller has already made instead of returning a new one, so the
    // target must be of the class that was saved.
    auto back = cmNew<ArcTestNode>();
    EXPECT_TRUE(FBinaryArchive::loadObjectFromFile(name.c_str(), back));
    EXPECT_EQ(back->value, 42);
    ASSERT_EQ(back->children.size(), 1u);
    EXPECT_EQ(static_cast<ArcTestLeaf*>(back->children[0])->value, 7);

    EXPECT_TRUE(FBinaryArchive::deleteObjectFile(name.c_str()));
    EXPECT_FALSE(FBinaryArchive::loadObjectFromFile(name.c_str(), back));
    EXPECT_TRUE(FBinaryArchive::getFileType().getExtension() == "bin");
    EXPECT_TRUE(findFileType("bin") != nullptr);
}

TEST_F(BinaryArchiveFileTest, FailedSaveKeepsThePreviousFile)
{
    auto good = cmNew<ArcTestBase>(1234);
    ASSERT_TRUE(FBinaryArchive::saveObjectToFile(name.c_str(), good));
    auto bad = cmNew<ArcTestBase>(99);
    switches().failSave = true;
    // The file already exists with 1234 in it. The failed save of 99 must leave that content as it
    // was, which the load below confirms.
    EXPECT_FALSE(FBinaryArchive::saveObjectToFile(name.c_str(), bad));
    switches().failSave = false;

    auto back = cmNew<ArcTestBase>();
    EXPECT_TRUE(FBinaryArchive::loadObjectFromFile(name.c_str(), back));
    EXPECT_EQ(back->value, 1234);
    CmCString folder;
    FFolderLocations::getFolder(FFolderLocations::kSettingsFolder, folder);
    // The same file name with a leading tilde, in the same folder, must not exist after the failed
    // save.
    std::string temporary = std::string(folder.getText()) + "\\~" + name + ".bin";
    EXPECT_EQ(GetFileAttributesA(temporary.c_str()), INVALID_FILE_ATTRIBUTES); // nothing left behind
}
