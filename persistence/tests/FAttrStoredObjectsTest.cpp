// Objects that stored attribute documents name: only the class a reader asks for is ever made, and the
// identities written for objects are numbers of the document, never addresses.
#include "persistence/tests/XmlTestSupport.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "core/FTypedValue.h"
#include "persistence/attributes/FAttrBinaryArchive.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeSetObject.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlReference.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/tests/FAttributeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using xmltest::contentsOf;
using xmltest::streamOf;

// Counts how often it is made and restored, so that a test sees an object that was made and dropped.
class StoredObjectProbe : public CmObject
{
    CM_CLASS(StoredObjectProbe, CmObject)
public:
    StoredObjectProbe() { ++made(); }
    static int32& made()
    {
        static int32 count = 0;
        return count;
    }
    static int32& restored()
    {
        static int32 count = 0;
        return count;
    }
    bool storeAttributes(FAttributes& a) override { return a.setInt("v", value); }
    bool restoreAttributes(FAttributes& a) override
    {
        ++restored();
        value = a.getInt64Value("v");
        return true;
    }
    int64 value = 0;
};
CM_REGISTER_CLASS(StoredObjectProbe, 0);

class StoredObjectProbeChild : public StoredObjectProbe
{
    CM_CLASS(StoredObjectProbeChild, StoredObjectProbe)
public:
    StoredObjectProbeChild() {}
};
CM_REGISTER_CLASS(StoredObjectProbeChild, 0);

namespace {

// Counts of the probe since the scope began.
struct ProbeCounts
{
    int32 made0 = StoredObjectProbe::made();
    int32 restored0 = StoredObjectProbe::restored();
    int32 made() const { return StoredObjectProbe::made() - made0; }
    int32 restored() const { return StoredObjectProbe::restored() - restored0; }
};

FXmlInstance* storedPlaceholder(const char* className, int64 value, uint64 id = 7)
{
    auto stored = new FAttributes();
    stored->setInt("v", value);
    return new FXmlInstance(id, className, stored);
}

} // namespace

TEST(FAttrStoredObjects, PlaceholdersMakeOnlyTheClassAskedFor)
{
    struct Case
    {
        const char* stored;
        const char* asked;
        bool made;
    } cases[] = {
        {"StoredObjectProbe", "ArchTestCounted", false},
        {"StoredObjectProbe", "StoredObjectProbeChild", false},
        {"StoredObjectProbe", "StoredObjectProbe", true},
        {"StoredObjectProbeChild", "StoredObjectProbe", true},
        {"StoredObjectProbe", "CmObject", true},
        {"Attributes", "FAttributes", true}, // the alias makes its class
        {"Attributes", "StoredObjectProbe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " asked as " + (c.asked ? c.asked : "any class"));
        bool probe = std::string(c.stored) != "Attributes";
        // A member, an object-list item and a reference to an instance: three ways to the same question.
        auto a = cmNew<FAttributes>();
        a->setMemberObject("member", storedPlaceholder(c.stored, 5), 1);
        auto list = new FObjectList(true);
        list->append(storedPlaceholder(c.stored, 6));
        a->setMemberObject("list", list, 1);
        auto target = CmRef<FXmlInstance>::adopt(storedPlaceholder(c.stored, 7));
        auto reference = cmNew<FXmlReference>(uint64(7));
        reference->setTarget(target);

        ProbeCounts counts;
        CmRef<CmObject> member = CmRef<CmObject>::adopt(a->getObject("member", c.asked));
        CmRef<CmObject> item = CmRef<CmObject>::adopt(a->getNextListObject("list", c.asked));
        CmObject* referred = reference->getObject(c.asked);
        EXPECT_EQ(bool(member), c.made);
        EXPECT_EQ(bool(item), c.made);
        EXPECT_EQ(referred != nullptr, c.made);
        if (probe) {
            // Nothing of another class is made, not even to be dropped again.
            EXPECT_EQ(counts.made(), c.made ? 3 : 0);
            EXPECT_EQ(counts.restored(), c.made ? 3 : 0);
        }
        if (c.made && probe) {
            EXPECT_EQ(static_cast<StoredObjectProbe*>(member.get())->value, 5);
            EXPECT_EQ(static_cast<StoredObjectProbe*>(referred)->value, 7);
        }
        if (!c.made) {
            // The placeholder stays: asked for what it holds, it makes it.
            EXPECT_NE(a->getInstanceAttributes("member"), nullptr);
            CmRef<CmObject> later = CmRef<CmObject>::adopt(a->getObject("member", "CmObject"));
            EXPECT_TRUE(later);
            // Once made, a question for another class still answers null.
            EXPECT_EQ(a->getObject("member", "ArchTestCounted"), nullptr);
        }
    }
}

namespace {

// Binary-archive bytes: raw attribute-form pieces with object records of the outer archive between them.
struct OuterBytes
{
    CmRef<FMemoryStream> stream = cmNew<FMemoryStream>();
    FBinaryArchive writer{stream, true};
    void int32At(int32 v) { stream->writeInt32(v); }
    void uint16At(uint16 v) { stream->writeUInt16(v); }
    void counted(const char* text) { stream->writeStr(text); }
    void probe(int64 value)
    {
        auto object = cmNew<StoredObjectProbe>();
        object->value = value;
        EXPECT_TRUE(writer.writeObject(object));
        written.push_back(object); // alive, so that the next one is an object of its own
    }
    std::vector<CmRef<StoredObjectProbe>> written;
};

// A block whose first member holds objects written by the outer archive (sub-tag 8: one, 1: a list of
// two) and whose second member is the integer "after" = 5.
CmRef<FMemoryStream> outerObjectsBlock(uint16 tag)
{
    OuterBytes bytes;
    bytes.int32At(2);
    bytes.counted("objects");
    bytes.uint16At(kAttrObject);
    bytes.uint16At(tag);
    if (tag == FAttrBinaryArchive::kTagOuterObjects)
        bytes.int32At(2);
    bytes.probe(1);
    if (tag == FAttrBinaryArchive::kTagOuterObjects)
        bytes.probe(2);
    bytes.counted("after");
    bytes.uint16At(kAttrInt);
    bytes.stream->writeInt64(5);
    bytes.stream->rewind();
    return bytes.stream;
}

} // namespace

// Every road by which a reader reaches a stored object: a reader that names no class gets nothing, and
// nothing is made for it; the placeholder stays, and what follows the object still reads.
TEST(FAttrStoredObjects, NoRoadMakesAnObjectForAReaderThatNamesNoClass)
{
    auto a = cmNew<FAttributes>();
    a->setMemberObject("member", storedPlaceholder("StoredObjectProbe", 5), 1);
    a->addToObjectList("list", storedPlaceholder("StoredObjectProbe", 6), true);
    auto values = new FAttributes();
    values->setMemberObject("value", storedPlaceholder("StoredObjectProbe", 7), 1);
    a->setMemberObject("Values", values, 1);
    auto target = CmRef<FXmlInstance>::adopt(storedPlaceholder("StoredObjectProbe", 8));
    auto reference = cmNew<FXmlReference>(uint64(7));
    reference->setTarget(target);
    FAttributeSet set;
    ASSERT_TRUE(a->getAttributeSet(set, "Values"));
    auto pool = cmNew<FDefaultPool>();
    pool->getDefaults("Group")->getValues().setObject("key", storedPlaceholder("StoredObjectProbe", 9), 1);
    auto setObject = cmNew<FAttributeSetObject>(&set);

    // Two objects written by a binary archive.
    auto archived = cmNew<FMemoryStream>();
    {
        FBinaryArchive writer(archived, true);
        auto first = cmNew<StoredObjectProbe>();
        auto second = cmNew<StoredObjectProbe>(); // alive together: two objects, not one written twice
        first->value = 10;
        second->value = 11;
        ASSERT_TRUE(writer.writeObject(first));
        ASSERT_TRUE(writer.writeObject(second));
    }
    auto documentStream = cmNew<FMemoryStream>();
    {
        FObjectArchive writer(documentStream, true);
        auto object = cmNew<StoredObjectProbe>();
        ASSERT_TRUE(writer.writeObject(object));
    }

    struct Road
    {
        const char* what;
        std::function<bool()> answers; // whether the reader got an object
    } roads[] = {
        {"a member", [&] { return a->getObject("member", nullptr) != nullptr; }},
        {"a list item", [&] { return a->getNextListObject("list", nullptr) != nullptr; }},
        {"a reference", [&] { return reference->getObject(nullptr) != nullptr; }},
        {"a placeholder", [&] { return resolveArchivedObject(target.get()) != nullptr; }},
        {"the class registry", [&] { return CmClassRegistry::instance()->createObjectOfClass("StoredObjectProbe", nullptr) != nullptr; }},
        {"a value set", [&] { return set.getObject("value") != nullptr; }},
        {"the set's component face", [&] { return setObject->getObject("value") != nullptr; }},
        {"the settings' component face", [&] { return static_cast<FDefaultsInterface*>(pool.get())->getObject("Group", "key") != nullptr; }},
        {"the attributes' component face (get)",
         [&] {
             FTypedValue out;
             return a->getInterface()->get("member", &out) == kResultOk;
         }},
        {"the attributes' component face (next)",
         [&] {
             FTypedValue out;
             a->resetList("list");
             return a->getInterface()->getNext("list", &out) == kResultOk;
         }},
        {"a binary archive",
         [&] {
             archived->rewind();
             FBinaryArchive reader(archived, false);
             return reader.readObject(nullptr) != nullptr;
         }},
        {"an object archive",
         [&] {
             documentStream->rewind();
             FObjectArchive reader(documentStream, false);
             return reader.readObject(nullptr) != nullptr;
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        ProbeCounts counts;
        EXPECT_FALSE(road.answers());
        EXPECT_EQ(counts.made(), 0);
    }
    // The archive passed over the object whole: the next one reads.
    archived->rewind();
    {
        FBinaryArchive reader(archived, false);
        EXPECT_EQ(reader.readObject(nullptr), nullptr);
        EXPECT_EQ(reader.getStatus(), kArchiveClassMismatch);
        reader.resetStatus();
        CmRef<CmObject> next = CmRef<CmObject>::adopt(reader.readObject("StoredObjectProbe"));
        EXPECT_TRUE(next);
        EXPECT_EQ(reader.getStatus(), kArchiveOk);
        EXPECT_EQ(archived->tell(), archived->getSize());
    }

    // The placeholders stay, and make their objects for a reader that names the class.
    ProbeCounts counts;
    CmRef<CmObject> member = CmRef<CmObject>::adopt(a->getObject("member", "StoredObjectProbe"));
    EXPECT_TRUE(member);
    EXPECT_TRUE(set.getObject("value", "StoredObjectProbe"));
    EXPECT_EQ(counts.made(), 2);
    // Made once, an object answers also a reader that names no class.
    EXPECT_EQ(set.getObject("value"), set.getObject("value", "StoredObjectProbe"));
}

// Objects an older binary block stored through its outer archive: nobody names their class, so they are
// passed over unmade; the rest of the block reads. An outer form that cannot pass over an object fails.
TEST(FAttrStoredObjects, OlderOuterObjectsArePassedOverUnmade)
{
    for (uint16 tag : {uint16(FAttrBinaryArchive::kTagOuterObject), uint16(FAttrBinaryArchive::kTagOuterObjects)}) {
        SCOPED_TRACE(tag);
        auto stream = outerObjectsBlock(tag);
        ProbeCounts counts;
        FBinaryArchive reader(stream, false);
        auto read = cmNew<FAttributes>();
        EXPECT_TRUE(read->load(reader));
        EXPECT_EQ(counts.made(), 0);
        EXPECT_FALSE(read->hasMember("objects"));
        EXPECT_EQ(read->getInt64Value("after"), 5);
    }
    // The document archive keeps no sizes: it cannot pass over an object, and the block fails.
    auto stream = cmNew<FMemoryStream>();
    stream->writeInt32(1);
    stream->writeStr("objects");
    stream->writeUInt16(kAttrObject);
    stream->writeUInt16(FAttrBinaryArchive::kTagOuterObject);
    {
        FObjectArchive writer(stream, true);
        auto object = cmNew<StoredObjectProbe>();
        ASSERT_TRUE(writer.writeObject(object));
    }
    stream->rewind();
    ProbeCounts counts;
    FObjectArchive reader(stream, false);
    auto read = cmNew<FAttributes>();
    EXPECT_FALSE(read->load(reader));
    EXPECT_EQ(counts.made(), 0);
}

// A list read into a container: items of another class are passed over (their placeholders make
// nothing) and the items after them still read, up to the limit; nothing beyond the limit is made.
TEST(FAttrStoredObjects, ListsReadIntoAContainerTakeTheirClassUpToTheLimit)
{
    auto a = cmNew<FAttributes>();
    a->addToObjectList("list", storedPlaceholder("StoredObjectProbe", 1, 1), true);
    a->addToObjectList("list", storedPlaceholder("ArchTestCounted", 2, 2), true);
    a->addToObjectList("list", new CmString("not a probe"), true);
    a->addToObjectList("list", storedPlaceholder("StoredObjectProbeChild", 3, 3), true);
    a->addToObjectList("list", storedPlaceholder("StoredObjectProbe", 4, 4), true);
    const struct
    {
        int32 limit;
        int32 added;
        int16 ownership;
    } cases[] = {{100, 3, CmContainer::kOwnsElements}, {2, 2, CmContainer::kOwnsElements},
                 {100, 3, CmContainer::kSharesElements}, {0, 0, CmContainer::kOwnsElements}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        auto copy = cmNew<FAttributes>(*a); // placeholders that have made nothing yet
        CmArray target(0, 10);
        target.setOwnership(c.ownership);
        ProbeCounts counts;
        EXPECT_EQ(copy->addListObjectsTo(target, "list", "StoredObjectProbe", c.limit), c.added);
        ASSERT_EQ(target.getCount(), c.added);
        EXPECT_EQ(counts.made(), c.added);
        const int64 values[] = {1, 3, 4};
        for (int32 i = 0; i < target.getCount(); ++i) {
            EXPECT_EQ(static_cast<StoredObjectProbe*>(target.at(i))->value, values[i]);
            // The placeholder's reference and the container's: none left over, none missing.
            EXPECT_EQ(target.at(i)->getRefCount(), 2);
        }
    }
}

TEST(FAttrStoredObjects, RootObjectsMakeOnlyTheClassAskedFor)
{
    auto object = cmNew<StoredObjectProbe>();
    object->value = 3;
    auto stream = cmNew<FMemoryStream>();
    {
        FAttrXmlArchive writer(stream, true);
        writer.setRootReference("root", object);
        ASSERT_TRUE(writer.writeRootObjects("Doc"));
    }
    stream->rewind();
    FAttrXmlArchive reader(stream, false);
    ASSERT_TRUE(reader.readRootObjects("Doc"));
    ProbeCounts counts;
    EXPECT_EQ(reader.getRootObject("root", "ArchTestCounted"), nullptr);
    EXPECT_EQ(counts.made(), 0);
    CmRef<CmObject> root = CmRef<CmObject>::adopt(reader.getRootObject("root", "StoredObjectProbe"));
    ASSERT_TRUE(root);
    EXPECT_EQ(static_cast<StoredObjectProbe*>(root.get())->value, 3);
    EXPECT_EQ(counts.made(), 1);
}

namespace {

// Members of older binary files: objects stored as a class name and a block, one (sub-tag 108) or a list
// (sub-tag 101).
struct OlderBlock
{
    std::string bytes;
    void int32At(int32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void uint16At(uint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); }
    void counted(const char* text)
    {
        int32 n = int32(std::strlen(text) + 1);
        int32At(n);
        bytes.append(text, size_t(n));
    }
    // A block with the member "v".
    void valueBlock(int64 value)
    {
        int32At(1);
        counted("v");
        uint16At(kAttrInt);
        bytes.append(reinterpret_cast<const char*>(&value), 8);
    }
};

} // namespace

TEST(FAttrStoredObjects, OlderBinaryNamedBlocksAreMadeOnlyWhenAsked)
{
    OlderBlock doc;
    doc.int32At(2);
    doc.counted("one");
    doc.uint16At(kAttrObject);
    doc.uint16At(FAttrBinaryArchive::kTagNamedBlock);
    doc.counted("StoredObjectProbe");
    doc.valueBlock(11);
    doc.counted("many");
    doc.uint16At(kAttrObject);
    doc.uint16At(FAttrBinaryArchive::kTagNamedBlocks);
    doc.int32At(3);
    doc.counted("StoredObjectProbe");
    doc.valueBlock(12);
    doc.counted("NoSuchClass"); // left out, as before
    doc.valueBlock(13);
    doc.counted("StoredObjectProbeChild");
    doc.valueBlock(14);

    ProbeCounts counts;
    auto read = cmNew<FAttributes>();
    {
        auto stream = streamOf(doc.bytes);
        FAttrBinaryArchive archive(stream, false);
        ASSERT_TRUE(archive.read(read));
    }
    EXPECT_EQ(counts.made(), 0); // reading makes nothing
    EXPECT_EQ(read->getListCount("many"), 2);

    EXPECT_EQ(read->getObject("one", "ArchTestCounted"), nullptr);
    EXPECT_EQ(read->getNextListObject("many", "ArchTestCounted"), nullptr);
    EXPECT_EQ(counts.made(), 0);

    CmRef<CmObject> one = CmRef<CmObject>::adopt(read->getObject("one", "StoredObjectProbe"));
    ASSERT_TRUE(one);
    EXPECT_EQ(static_cast<StoredObjectProbe*>(one.get())->value, 11);
    CmRef<CmObject> child = CmRef<CmObject>::adopt(read->getNextListObject("many", "StoredObjectProbeChild"));
    ASSERT_TRUE(child);
    EXPECT_EQ(static_cast<StoredObjectProbe*>(child.get())->value, 14);
    EXPECT_EQ(counts.made(), 2);
    EXPECT_EQ(counts.restored(), 2);
}

namespace {

std::string storedWriteXml(FAttributes* tree)
{
    auto stream = cmNew<FMemoryStream>();
    FAttrXmlArchive writer(stream, true);
    EXPECT_TRUE(writer.writeObject("Doc", tree));
    return contentsOf(stream);
}

CmRef<FAttributes> storedReadXml(const std::string& text)
{
    auto stream = streamOf(text);
    FAttrXmlArchive reader(stream, false);
    auto read = cmNew<FAttributes>();
    EXPECT_TRUE(reader.readObject("Doc", read)) << text;
    return read;
}

std::string storedWriteBinary(FAttributes* tree)
{
    auto stream = cmNew<FMemoryStream>();
    FAttrBinaryArchive writer(stream, true);
    EXPECT_TRUE(writer.write(tree));
    return contentsOf(stream);
}

CmRef<FAttributes> storedReadBinary(const std::string& bytes)
{
    auto stream = streamOf(bytes);
    FAttrBinaryArchive reader(stream, false);
    auto read = cmNew<FAttributes>();
    EXPECT_TRUE(reader.read(read));
    return read;
}

int64 storedProbeValue(FAttributes* attributes, const char* name)
{
    CmRef<CmObject> object = CmRef<CmObject>::adopt(attributes->getObject(name, "StoredObjectProbe"));
    return object ? static_cast<StoredObjectProbe*>(object.get())->value : -1;
}

} // namespace

TEST(FAttrStoredObjects, IdentitiesAreNumbersOfTheDocument)
{
    // A live object whose address equals the identifier of a placeholder read back from an earlier run:
    // the two stay two objects, and the live object's second mention stays its own.
    auto live = cmNew<StoredObjectProbe>();
    live->value = 1;
    uint64 address = uint64(int64(int32(reinterpret_cast<uintptr_t>(live.get()))));
    auto tree = cmNew<FAttributes>();
    tree->setMemberObject("earlier", storedPlaceholder("StoredObjectProbe", 2, address), 1);
    tree->setMemberObject("first", live, 2);
    tree->setMemberObject("again", live, 2);

    std::string text = storedWriteXml(tree);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", (long long)int64(address));
    EXPECT_EQ(text.find(digits), std::string::npos) << text; // no address in the file
    EXPECT_NE(text.find("name=\"earlier\" ID=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"first\" ID=\"2\""), std::string::npos) << text;
    EXPECT_NE(text.find("<obj name=\"again\" ID=\"2\"/>"), std::string::npos) << text;

    for (bool xml : {true, false}) {
        SCOPED_TRACE(xml ? "XML form" : "binary form");
        CmRef<FAttributes> read = xml ? storedReadXml(text) : storedReadBinary(storedWriteBinary(tree));
        EXPECT_EQ(storedProbeValue(read, "earlier"), 2);
        EXPECT_EQ(storedProbeValue(read, "first"), 1);
        EXPECT_EQ(storedProbeValue(read, "again"), 1);
        CmRef<CmObject> first = CmRef<CmObject>::adopt(read->getObject("first", "CmObject"));
        CmRef<CmObject> again = CmRef<CmObject>::adopt(read->getObject("again", "CmObject"));
        EXPECT_EQ(first.get(), again.get());
    }

    // Every document numbers afresh, also a second one written by the same archive.
    auto stream = cmNew<FMemoryStream>();
    FAttrXmlArchive writer(stream, true);
    ASSERT_TRUE(writer.writeObject("Doc", tree));
    std::string once = contentsOf(stream);
    ASSERT_TRUE(writer.writeObject("Doc", tree));
    EXPECT_EQ(contentsOf(stream), once + once);
}

TEST(FAttrStoredObjects, FlattenedTreesAreWrittenWithoutAddresses)
{
    // Flattening gives placeholders identifiers of their own (never addresses) and joins a second
    // mention to its instance through them; the archives then number both as one object.
    auto live = cmNew<StoredObjectProbe>();
    live->value = 8;
    auto tree = cmNew<FAttributes>();
    tree->setMemberObject("first", live, 2);
    tree->setMemberObject("again", live, 2);
    ASSERT_TRUE(tree->flattenObjects());
    auto instance = cmCast<FXmlObject>(tree->getMemberObject("first"));
    auto reference = cmCast<FXmlReference>(tree->getMemberObject("again"));
    ASSERT_TRUE(instance && reference);
    EXPECT_EQ(reference->getID(), instance->getID());
    EXPECT_GT(instance->getID(), uint64(0xFFFFFFFFu));

    auto other = cmNew<FAttributes>();
    other->setMemberObject("x", live, 2);
    ASSERT_TRUE(other->flattenObjects());
    EXPECT_NE(cmCast<FXmlObject>(other->getMemberObject("x"))->getID(), instance->getID());

    std::string text = storedWriteXml(tree);
    EXPECT_NE(text.find("name=\"first\" ID=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("<obj name=\"again\" ID=\"1\"/>"), std::string::npos) << text;
    for (bool xml : {true, false}) {
        CmRef<FAttributes> read = xml ? storedReadXml(text) : storedReadBinary(storedWriteBinary(tree));
        CmRef<CmObject> first = CmRef<CmObject>::adopt(read->getObject("first", "CmObject"));
        CmRef<CmObject> again = CmRef<CmObject>::adopt(read->getObject("again", "CmObject"));
        ASSERT_TRUE(first) << xml;
        EXPECT_EQ(first.get(), again.get()) << xml;
        EXPECT_EQ(static_cast<StoredObjectProbe*>(first.get())->value, 8) << xml;
    }
}

TEST(FAttrStoredObjects, DocumentsWithAddressIdentitiesStillRead)
{
    // As documents were written before: identities were addresses, negative ones too.
    const std::string text = "<Doc>\r\n"
                             "   <obj class=\"StoredObjectProbe\" name=\"first\" ID=\"-2097151960\">\r\n"
                             "      <int name=\"v\" value=\"4\"/>\r\n"
                             "   </obj>\r\n"
                             "   <obj name=\"again\" ID=\"-2097151960\"/>\r\n"
                             "   <list name=\"items\" type=\"obj\">\r\n"
                             "      <item value=\"-2097151960\"/>\r\n"
                             "      <obj class=\"StoredObjectProbe\" ID=\"4198512\">\r\n"
                             "         <int name=\"v\" value=\"5\"/>\r\n"
                             "      </obj>\r\n"
                             "   </list>\r\n"
                             "</Doc>\r\n";
    CmRef<FAttributes> read = storedReadXml(text);
    EXPECT_EQ(storedProbeValue(read, "first"), 4);
    CmRef<CmObject> first = CmRef<CmObject>::adopt(read->getObject("first", "CmObject"));
    CmRef<CmObject> again = CmRef<CmObject>::adopt(read->getObject("again", "CmObject"));
    EXPECT_EQ(first.get(), again.get());
    CmRef<CmObject> item = CmRef<CmObject>::adopt(read->getNextListObject("items", "CmObject"));
    EXPECT_EQ(item.get(), first.get());
    item = CmRef<CmObject>::adopt(read->getNextListObject("items", "StoredObjectProbe"));
    ASSERT_TRUE(item);
    EXPECT_EQ(static_cast<StoredObjectProbe*>(item.get())->value, 5);
}

// The settings store's values: a stored object stays a placeholder through the load, is made only for
// its class, and a placeholder nobody asked for is written back as it was read.
TEST(FAttrStoredObjects, SettingsValuesKeepTheirObjectsUnmadeUntilAskedWithTheirClass)
{
    auto object = cmNew<StoredObjectProbe>();
    object->value = 42;
    std::string written;
    {
        auto pool = cmNew<FDefaultPool>();
        object->incRef(); // the group takes over this reference
        pool->getDefaults("Group")->setObject("probe", object.get());
        auto file = cmNew<FAttributes>();
        ASSERT_TRUE(pool->storeAttributes(*file));
        written = storedWriteXml(file);
    }
    ProbeCounts counts;
    auto pool = cmNew<FDefaultPool>();
    CmRef<FAttributes> file = storedReadXml(written);
    ASSERT_TRUE(pool->restoreAttributes(*file));
    EXPECT_EQ(counts.made(), 0) << "the load makes nothing";
    FDefaults* group = pool->getDefaults("Group", 0, false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getObject("probe", "ArchTestCounted"), nullptr);
    EXPECT_EQ(group->getObject("probe", "CmString"), nullptr);
    EXPECT_EQ(group->getString("probe"), nullptr) << "a text getter makes only texts";
    EXPECT_EQ(counts.made(), 0);

    // Written back unmade, the placeholder keeps class and content.
    auto again = cmNew<FAttributes>();
    ASSERT_TRUE(pool->storeAttributes(*again));
    EXPECT_EQ(storedWriteXml(again), written);

    auto probe = static_cast<StoredObjectProbe*>(group->getObject("probe", "StoredObjectProbe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->value, 42);
    EXPECT_EQ(counts.made(), 1);
}
