/*
 * Drives the XML attribute archive over memory streams: trees are built in code, written, compared
 * as text and read back, while hand-written documents test what the reader accepts and which error
 * it reports. Objects named in a read document stay placeholders until getObject or a list getter
 * asks for them with a class name, so reading and making are checked as separate steps.
 * XmlArchTestNode is the object stored throughout; its counted link to another node forms the
 * shared objects and chains. The writer is held to the reader's limits on depth and length, and
 * what it refuses must leave the stream as it was.
 */
#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/tests/StreamTestSupport.h"
#include "persistence/tests/XmlTestSupport.h"

#include "core/CmBuffer.h"
#include "core/CmBufferPool.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FIntList.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/attributes/FStringList.h"
#include "persistence/attributes/FSubList.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlReference.h"

#include <cstring>
#include <gtest/gtest.h>

using xmltest::contentsOf;
using xmltest::streamOf;

// An archived object with one value and an optional link to another.
class XmlArchTestNode : public CmObject
{
    // Pairs with the registration below the class: documents name the class as "XmlArchTestNode",
    // and the reader can make a node from that name just because it is registered.
    CM_CLASS(XmlArchTestNode, CmObject)
public:
    XmlArchTestNode() {}
    // The node owns one reference to its link. When the last reference to a node goes, its link is
    // released in turn, so a chain is taken down by nested calls, one per node.
    ~XmlArchTestNode()
    {
        if (link)
            link->release();
    }
    // Writes the value and, if there is one, the link. A null link leaves no member behind, so the
    // restored node ends with a null link too.
    bool storeAttributes(FAttributes& a) override
    {
        // Fails before anything is set; WriteFailures uses this to see the failure come out of
        // writeObject.
        if (failStore)
            return false;
        a.setInt("value", value);
        // In these tests 2 goes with an object whose reference the caller keeps, as the node keeps
        // its link here, and 1 with a freshly made object that is handed over and not released
        // afterwards.
        if (link)
            a.setMemberObject("link", link, 2);
        return true;
    }
    // Asking for the link makes the linked node, which restores itself the same way before this
    // call returns. Restoring a chain of 8 nodes therefore nests 8 deep, which is why the chain
    // tests below have a bound to check.
    bool restoreAttributes(FAttributes& a) override
    {
        value = a.getInt64Value("value");
        // Asked for as CmObject, so a link to an object of another class would be accepted as
        // well. Without a "link" member the answer is null.
        CmObject* linked = a.getObject("link", "CmObject");
        // The new link is fetched before the old one is let go, and the old one must be released
        // here because the assignment below overwrites the sole pointer to it.
        if (link)
            link->release();
        link = linked; // getObject handed us a reference
        return true;
    }
    int64 value = 0;
    // Null or an owned reference. A test that assigns it directly must also supply the reference,
    // by incRef or by giving up the one from new, since the destructor releases it.
    CmObject* link = nullptr;
    bool failStore = false;
};
CM_REGISTER_CLASS(XmlArchTestNode, 0);

namespace {

// Checks the result of the write itself: with expectOk false the write must fail. The stream's
// text is returned in both cases.
std::string writeDocument(FAttributes* attributes, const char* root = "Doc", bool expectOk = true)
{
    auto stream = cmNew<FMemoryStream>();
    FAttrXmlArchive archive(stream, true);
    EXPECT_EQ(archive.writeObject(root, attributes), expectOk);
    return contentsOf(stream);
}

// Outcome of one read. The attributes are set after a failed read too, and hold whatever was read
// up to then.
struct ReadResult
{
    bool ok;
    // 0 after a successful read; the table in ReadingRules shows which faults give 1, 2 and 3.
    int32 error;
    CmRef<FAttributes> attributes;
};

// Makes no expectation of its own, so callers check ok. Archive and stream are gone when it
// returns: the placeholders in the attributes must be able to make their objects without them.
ReadResult readDocument(const std::string& text, const char* root = "Doc")
{
    auto stream = streamOf(text);
    auto attributes = cmNew<FAttributes>();
    FAttrXmlArchive archive(stream, false);
    bool ok = archive.readObject(root, attributes);
    return {ok, archive.getReadError(), attributes};
}

} // namespace

TEST(FAttrXmlArchive, ValueMembersWriteAndReadBack)
{
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("a", 5);
    attributes->setFloat("b", 0.5);
    // Covers the characters that cannot stand as they are in a quoted value: "<" and the quote
    // become references, and the single byte E9 is written as "&eacute;" and must come back as one
    // byte.
    attributes->setCString("c", "x<y \"q\" \xE9", true);
    // The smallest int64 has no positive counterpart, so code that negates the number before
    // writing or after parsing its digits would overflow here.
    attributes->setInt("big", INT64_MIN);
    std::string text = writeDocument(attributes);
    // The whole text is compared, which fixes member order, the indent of three spaces, CRLF line
    // ends and the closing line break. A change to any of them changes the file format.
    EXPECT_EQ(text, "<Doc>\r\n"
                    "   <int name=\"a\" value=\"5\"/>\r\n"
                    "   <float name=\"b\" value=\"0.5\"/>\r\n"
                    "   <string name=\"c\" value=\"x&lt;y &quot;q&quot; &eacute;\"/>\r\n"
                    "   <int name=\"big\" value=\"-9223372036854775808\"/>\r\n"
                    "</Doc>\r\n");
    ReadResult r = readDocument(text);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.attributes->countMembers(), 4);
    EXPECT_STREQ(r.attributes->memberAt(0)->getID(), "a");
    EXPECT_EQ(r.attributes->getInt64Value("a"), 5);
    EXPECT_EQ(r.attributes->getFloatValue("b"), 0.5);
    EXPECT_STREQ(r.attributes->getCString("c"), "x<y \"q\" \xE9");
    EXPECT_EQ(r.attributes->getInt64Value("big"), INT64_MIN);
}

TEST(FAttrXmlArchive, NestedContainersListsAndNumbers)
{
    auto attributes = cmNew<FAttributes>();
    auto inner = cmNew<FAttributes>();
    inner->setInt("deep", 7);
    attributes->setMemberObject("inner", inner, 2);
    attributes->addToIntList("ints", 1);
    attributes->addToIntList("ints", -2);
    attributes->addToFloatList("floats", 0.25);
    attributes->addToStringList("texts", "one & two", true);
    auto item = cmNew<FAttributes>();
    item->setCString("k", "v", true);
    // detach gives up the local reference, so the list becomes the owner of the item and nothing
    // is released twice.
    attributes->addSubAttributes("subs", item.detach());
    attributes->setMemberObject("empty", new FIntList(), 1); // an empty list is not written
    double tricky = 0.1;
    attributes->setFloat("tricky", tricky);

    std::string text = writeDocument(attributes);
    EXPECT_NE(text.find("   <member name=\"inner\">\r\n      <int name=\"deep\" value=\"7\"/>\r\n   </member>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("   <list name=\"ints\" type=\"int\">\r\n      <item value=\"1\"/>\r\n      <item value=\"-2\"/>\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("<list name=\"subs\" type=\"list\">\r\n      <item>\r\n         <string name=\"k\" value=\"v\"/>\r\n      </item>"),
              std::string::npos);
    // Looks for the bare name, so not even an element without items may appear for the empty list.
    EXPECT_EQ(text.find("empty"), std::string::npos);

    ReadResult r = readDocument(text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.attributes->getAttributes("inner")->getInt64Value("deep"), 7);
    EXPECT_EQ(r.attributes->getListCount("ints"), 2);
    int64 value = 0;
    // The getter steps through the list: the first call gives 1, the second -2. The order of these
    // calls matters.
    EXPECT_TRUE(r.attributes->getIntListItem("ints", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(r.attributes->getIntListItem("ints", value));
    EXPECT_EQ(value, -2);
    double real = 0;
    EXPECT_TRUE(r.attributes->getFloatListItem("floats", real));
    EXPECT_EQ(real, 0.25);
    CmCString textItem;
    EXPECT_TRUE(r.attributes->getStringListItem("texts", textItem));
    EXPECT_STREQ(textItem.text(), "one & two");
    // The item comes with a reference for the caller, which adopt takes over without counting
    // another one.
    CmRef<FAttributes> sub = CmRef<FAttributes>::adopt(r.attributes->getNextSubAttributes("subs"));
    ASSERT_TRUE(sub);
    EXPECT_STREQ(sub->getCString("k"), "v");
    EXPECT_EQ(r.attributes->getFloatValue("tricky"), tricky); // "%.50g" keeps every bit
}

TEST(FAttrXmlArchive, BinaryBlocksAsHexLines)
{
    // One byte more than fills a line: 32 bytes give 64 hex digits, and the last byte stands alone
    // on a second line.
    uint8 bytes[33];
    for (int i = 0; i < 33; ++i)
        bytes[i] = (uint8)(i * 37);
    auto attributes = cmNew<FAttributes>();
    attributes->setMemberObject("data", new CmBuffer(bytes, 33), 1);
    attributes->setMemberObject("none", new CmBuffer(), 1);
    std::string text = writeDocument(attributes);
    size_t start = text.find("<bin name=\"data\">\r\n");
    ASSERT_NE(start, std::string::npos);
    size_t first = text.find("\t\t", start);
    size_t second = text.find("\t\t", first + 2);
    // From the tabs to the line end, less the two tabs themselves, leaves the number of digits: 64
    // on the first line and 2 on the second.
    EXPECT_EQ(text.find("\r\n", first) - first - 2, 64u);
    EXPECT_EQ(text.find("\r\n", second) - second - 2, 2u);
    EXPECT_NE(text.find("\t\tA0\r\n   </bin>"), std::string::npos); // 32 * 37 mod 256
    // Unlike an empty list, an empty buffer keeps its element and reads back as a block of size 0.
    EXPECT_NE(text.find("   <bin name=\"none\">\r\n   </bin>\r\n"), std::string::npos);

    ReadResult r = readDocument(text);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.attributes->getBinarySize("data"), 33u);
    EXPECT_EQ(std::memcmp(r.attributes->getBinaryData("data"), bytes, 33), 0);
    EXPECT_EQ(r.attributes->getBinarySize("none"), 0u);

    // Digits pair up across blanks and line breaks, in either case: "A1" gives the first byte, "b"
    // and "2" give B2, and the lone "C" at the end has no partner and is dropped. Two bytes
    // remain.
    ReadResult odd = readDocument("<Doc><bin name=\"x\">\r\n\t\tA1b 2\r\nC</bin></Doc>");
    ASSERT_TRUE(odd.ok);
    ASSERT_EQ(odd.attributes->getBinarySize("x"), 2u);
    EXPECT_EQ(static_cast<const uint8*>(odd.attributes->getBinaryData("x"))[1], 0xB2);
}

TEST(FAttrXmlArchive, SharedObjectsAreWrittenOnceAndReadAsOne)
{
    auto node = cmNew<XmlArchTestNode>();
    node->value = 42;
    auto attributes = cmNew<FAttributes>();
    attributes->setMemberObject("first", node, 2);
    attributes->setMemberObject("second", node, 2);
    std::string text = writeDocument(attributes);
    // Objects are numbered from 1 in each document.
    const char* id = "1";
    // The first mention carries class and content, the second just the same ID, which is how the
    // reader knows that both members are one object.
    EXPECT_NE(text.find(std::string("<obj class=\"XmlArchTestNode\" name=\"first\" ID=\"") + id + "\">"), std::string::npos);
    EXPECT_NE(text.find(std::string("<obj name=\"second\" ID=\"") + id + "\"/>"), std::string::npos);

    ReadResult r = readDocument(text);
    ASSERT_TRUE(r.ok);
    CmRef<CmObject> first = CmRef<CmObject>::adopt(r.attributes->getObject("first", "CmObject"));
    CmRef<CmObject> second = CmRef<CmObject>::adopt(r.attributes->getObject("second", "CmObject"));
    ASSERT_TRUE(first);
    // Pointer equality, not equal values: two nodes that both hold 42 would fail here.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(static_cast<XmlArchTestNode*>(first.get())->value, 42);

    // Written again before anything was made, the placeholders reproduce the document.
    ReadResult again = readDocument(text);
    // A fresh read is used because the objects of the first one have already been made. Here the
    // writer gets untouched placeholders, and numbering from 1 again yields the same text.
    EXPECT_EQ(writeDocument(again.attributes), text);
}

TEST(FAttrXmlArchive, DeepObjectsAreDeferredAfterTheMembers)
{
    auto attributes = cmNew<FAttributes>();
    // Walks down without owning: each new container is handed to its parent with 1, so the root
    // keeps the whole tree alive. Seven containers are nested below the root before the node is
    // added.
    FAttributes* level = attributes;
    for (int i = 1; i < 8; ++i) {
        FAttributes* nested = new FAttributes();
        level->setMemberObject("m", nested, 1);
        level = nested;
    }
    auto node = cmNew<XmlArchTestNode>();
    node->value = 8;
    level->setMemberObject("deep", node, 2);
    std::string text = writeDocument(attributes);
    size_t reference = text.find("<obj name=\"deep\" ID=");
    // In the deferred form ID follows class directly, because the name stays with the reference
    // inside the members. The blank line before it separates the deferred objects from the root's
    // own members.
    size_t closing = text.find("</member>\r\n\r\n   <obj class=\"XmlArchTestNode\" ID=");
    ASSERT_NE(reference, std::string::npos);
    ASSERT_NE(closing, std::string::npos) << text;
    // The reference comes before the object it names, so the reader has to resolve it after the
    // object has been read.
    EXPECT_LT(reference, closing);
    EXPECT_NE(text.find("   </obj>\r\n\r\n</Doc>\r\n"), std::string::npos);

    ReadResult r = readDocument(text);
    ASSERT_TRUE(r.ok);
    FAttributes* walk = r.attributes;
    for (int i = 1; i < 8; ++i)
        walk = walk->getAttributes("m");
    CmRef<CmObject> deep = CmRef<CmObject>::adopt(walk->getObject("deep", "CmObject"));
    ASSERT_TRUE(deep);
    EXPECT_EQ(static_cast<XmlArchTestNode*>(deep.get())->value, 8);
}

TEST(FAttrXmlArchive, ObjectListsAndCycles)
{
    auto a = cmNew<XmlArchTestNode>();
    auto b = cmNew<XmlArchTestNode>();
    a->value = 1;
    b->value = 2;
    // The raw pointer becomes an owned link through the incRef below; without that, a's destructor
    // would release a reference belonging to the local b.
    a->link = b.get();
    b->incRef();
    auto attributes = cmNew<FAttributes>();
    attributes->addToObjectList("objs", a, false);
    attributes->addToObjectList("objs", b, false);
    std::string text = writeDocument(attributes);
    ReadResult r = readDocument(text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.attributes->getListCount("objs"), 2);
    CmRef<CmObject> ra = CmRef<CmObject>::adopt(r.attributes->getNextListObject("objs", "CmObject"));
    CmRef<CmObject> rb = CmRef<CmObject>::adopt(r.attributes->getNextListObject("objs", "CmObject"));
    ASSERT_TRUE(ra && rb);
    // b is reached twice, through a's link and as the second list item; both must lead to the same
    // object.
    EXPECT_EQ(static_cast<XmlArchTestNode*>(ra.get())->link, rb.get());
    // Undoes the link by hand. It is cleared before the release, or a's destructor would release b
    // once more.
    a->link = nullptr;
    b->release();
}

namespace {

// A document whose member "head" refers to the first of `length` stored objects, each linking to the
// next, all written side by side as the writer defers objects.
std::string linkedObjectsDocument(int32 length)
{
    // "head" refers forward to object 1. For a length of 2, object 1 holds a link to ID 2 and
    // object 2 holds none, so the chain ends in a null link.
    std::string text = "<Doc>\r\n   <obj name=\"head\" ID=\"1\"/>\r\n";
    for (int32 i = 1; i <= length; ++i) {
        const std::string id = std::to_string(i);
        text += "   <obj class=\"XmlArchTestNode\" ID=\"" + id + "\">\r\n      <int name=\"value\" value=\"" + id +
                "\"/>\r\n";
        if (i < length)
            text += "      <obj name=\"link\" ID=\"" + std::to_string(i + 1) + "\"/>\r\n";
        text += "   </obj>\r\n";
    }
    return text + "</Doc>\r\n";
}

} // namespace

TEST(FAttrXmlArchive, ChainsOfStoredObjectsRestoreUpToTheBound)
{
    struct Case
    {
        const char* what;
        int32 length;
        bool restored;
    };
    const Case cases[] = {
        {"a short chain", 8, true},
        {"as deep as restoring goes", FXmlInstance::kMaxRestoring, true},
        {"one deeper", FXmlInstance::kMaxRestoring + 1, false},
        {"far deeper than the stack holds", 20000, false},
    };
    // Each read document also goes with its placeholders: a chain of them must go without recursion.
    for (const Case& c : cases) {
        // Reading succeeds at any of these lengths, even 20000, since it makes placeholders and no
        // nodes. The bound takes effect later, when the head is asked for.
        ReadResult r = readDocument(linkedObjectsDocument(c.length));
        ASSERT_TRUE(r.ok) << c.what;
        // The counter runs on across documents and tests, so it is compared with its value just
        // before the request and not with zero.
        const int32 refusedBefore = FXmlInstance::countRefusals();
        CmRef<CmObject> head = CmRef<CmObject>::adopt(r.attributes->getObject("head", "XmlArchTestNode"));
        EXPECT_EQ(FXmlInstance::countRefusals() != refusedBefore, !c.restored) << c.what;
        // A chain that is too deep gives no head at all rather than a chain cut short at the
        // bound.
        if (!c.restored) {
            EXPECT_FALSE(head) << c.what;
            continue;
        }
        ASSERT_TRUE(head) << c.what;
        int32 count = 0;
        // The walk takes no references; head keeps the nodes alive. Values run from 1 in link
        // order, so a skipped or swapped node shows up at its place.
        for (auto node = static_cast<XmlArchTestNode*>(head.get()); node;
             node = static_cast<XmlArchTestNode*>(node->link))
            EXPECT_EQ(node->value, ++count) << c.what;
        EXPECT_EQ(count, c.length) << c.what;
    }
}

namespace {

// `length` linked objects valued from 1, the first of them the member "head".
CmRef<FAttributes> linkedObjects(int32 length)
{
    // The attributes own the first node and each node owns the next through its link, using the
    // reference from new; last is a plain pointer. With a length of 0 there is no "head" member.
    auto attributes = cmNew<FAttributes>();
    XmlArchTestNode* last = nullptr;
    for (int32 i = 1; i <= length; ++i) {
        auto node = new XmlArchTestNode();
        node->value = i;
        if (last)
            last->link = node;
        else
            attributes->setMemberObject("head", node, 1);
        last = node;
    }
    return attributes;
}

} // namespace

TEST(FAttrXmlArchive, WriterRefusesChainsDeeperThanTheReaderRestores)
{
    struct Case
    {
        const char* what;
        int32 length;
        bool fits;
    };
    const Case cases[] = {
        {"a short chain", 8, true},
        {"as deep as restoring goes", FXmlInstance::kMaxRestoring, true},
        {"one deeper", FXmlInstance::kMaxRestoring + 1, false},
    };
    for (const Case& c : cases) {
        // The stream holds a document written before.
        auto earlier = cmNew<FAttributes>();
        earlier->setInt("value", 1);
        auto stream = cmNew<FMemoryStream>();
        FAttrXmlArchive writer(stream, true);
        ASSERT_TRUE(writer.writeObject("Doc", earlier)) << c.what;
        // Taken after the first document so that a refused write can be shown to leave earlier
        // content alone, not merely to write nothing to an empty stream.
        const std::string before = contentsOf(stream);

        CmRef<FAttributes> chain = linkedObjects(c.length);
        EXPECT_EQ(writer.writeObject("Doc", chain), c.fits) << c.what;
        const std::string after = contentsOf(stream);
        if (!c.fits) {
            EXPECT_EQ(writer.getWriteError(), FAttrArchive::kWriteErrorTooDeep) << c.what;
            EXPECT_STRNE(writer.getWriteErrorText(), "") << c.what;
            EXPECT_TRUE(after == before) << c.what;
            continue;
        }
        EXPECT_EQ(writer.getWriteError(), FAttrArchive::kWriteErrorNone) << c.what;
        ASSERT_EQ(after.compare(0, before.size(), before), 0) << c.what;
        // The second document is appended to the first, so the earlier text is cut off before
        // reading.
        ReadResult r = readDocument(after.substr(before.size()));
        ASSERT_TRUE(r.ok) << c.what;
        const int32 refusedBefore = FXmlInstance::countRefusals();
        CmRef<CmObject> head = CmRef<CmObject>::adopt(r.attributes->getObject("head", "XmlArchTestNode"));
        // Ties the two limits together: the longest chain the writer accepts must restore without
        // one refusal. If the writer's bound rose above kMaxRestoring, the document would be
        // written but its head could not be made.
        EXPECT_EQ(FXmlInstance::countRefusals(), refusedBefore) << c.what;
        int32 count = 0;
        for (auto node = static_cast<XmlArchTestNode*>(head.get()); node;
             node = static_cast<XmlArchTestNode*>(node->link))
            EXPECT_EQ(node->value, ++count) << c.what;
        EXPECT_EQ(count, c.length) << c.what;
    }
    CmBufferPool::instance().trim(0);
}

TEST(FAttrXmlArchive, RootObjectsDocument)
{
    auto shared = cmNew<XmlArchTestNode>();
    shared->value = 3;
    auto stored = cmNew<XmlArchTestNode>();
    stored->value = 4;
    stored->link = shared.get();
    shared->incRef();
    auto stream = cmNew<FMemoryStream>();
    {
        FAttrXmlArchive archive(stream, true);
        // Two ways to store a root: "shared" is fetched later as an object the reader makes, while
        // the content of "stored" is restored into an object the caller supplies.
        archive.setRootReference("shared", shared);
        archive.setRootObject("stored", stored);
        EXPECT_TRUE(archive.writeRootObjects("Pool"));
    }
    std::string text = contentsOf(stream);
    // Position 0, so the document must start with exactly this text.
    EXPECT_EQ(text.find("<Pool>\r\n   <rootObjects>\r\n      <root name=\"shared\" ID="), 0u);
    stream->rewind();
    FAttrXmlArchive reader(stream, false);
    ASSERT_TRUE(reader.readRootObjects("Pool"));
    CmRef<CmObject> again = CmRef<CmObject>::adopt(reader.getRootObject("shared", "XmlArchTestNode"));
    ASSERT_TRUE(again);
    EXPECT_EQ(static_cast<XmlArchTestNode*>(again.get())->value, 3);
    // The object has been made by now, and a request for a class it does not belong to still
    // answers null.
    EXPECT_EQ(reader.getRootObject("shared", "FAttributes"), nullptr);
    // Lives on the stack and is filled in place. Its link arrives with a reference of its own,
    // which the destructor gives back.
    XmlArchTestNode restored;
    EXPECT_TRUE(reader.restoreRootObject("stored", &restored));
    EXPECT_EQ(restored.value, 4);
    // The link inside "stored" and the root "shared" are one object in the document, so the reader
    // must give the same pointer for both.
    EXPECT_EQ(restored.link, again.get());
    EXPECT_FALSE(reader.restoreRootObject("missing", &restored));

    // A "root" element in an object document has no receiver.
    EXPECT_FALSE(readDocument("<Doc><root name=\"x\" ID=\"5\"/></Doc>").ok);
}

TEST(FAttrXmlArchive, ReadingRules)
{
    // Error 1 stands for a wrong root or an unknown element directly below it, 2 for a fault
    // further in or an entry without a usable name, ID or item form, and 3 for data that ends
    // early or holds no document. A reference to an ID that no object has, and a list of unknown
    // type, are not errors.
    struct Case
    {
        const char* text;
        bool ok;
        int32 error;
    } cases[] = {
        {"<Doc><int name=\"a\" value=\"1\"/></Doc>", true, 0},
        {"<Other/>", false, 1},
        {"<Doc><unknown/></Doc>", false, 1},
        {"<Doc><member name=\"m\"><unknown/></member></Doc>", false, 2},
        {"<Doc><list name=\"l\" type=\"list\"><item value=\"1\"/></list></Doc>", false, 2},
        {"<Doc><list name=\"l\" type=\"int\"><item><int name=\"x\" value=\"1\"/></item></list></Doc>", false, 2},
        {"<Doc><list name=\"l\" type=\"odd\"><item value=\"1\"/></list></Doc>", true, 0},
        {"<Doc><list name=\"l\" type=\"odd\"><item><int name=\"x\" value=\"1\"/></item></list></Doc>", true, 0},
        {"<Doc><obj name=\"x\" ID=\"0\"/></Doc>", false, 2},
        {"<Doc><obj name=\"x\" ID=\"77\"/></Doc>", true, 0},
        {"<Doc><obj ID=\"77\"/></Doc>", false, 2},
        {"<Doc><member><int name=\"a\" value=\"1\"/></member></Doc>", false, 2},
        {"<Doc><bin value=\"1\"/></Doc>", false, 2},
        {"<Doc><list name=\"l\" type=\"obj\"><item value=\"0\"/></list></Doc>", false, 2},
        // The data ends inside open elements, or holds no document at all.
        {"<Doc><int name=\"a\" value=\"1\"/>", false, 3},
        {"<Doc><member name=\"m\"><int name=\"a\" value=\"1\"/></member>", false, 3},
        {"<Do", false, 3},
        {"", false, 3},
        {"\x01\xFF\x7F garbage", false, 3},
    };
    for (const Case& c : cases) {
        ReadResult r = readDocument(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
    // The document reads, but a list of unknown type leaves no member behind.
    ReadResult odd = readDocument("<Doc><list name=\"l\" type=\"odd\"><item value=\"1\"/></list></Doc>");
    EXPECT_FALSE(odd.attributes->hasMember("l"));
    // What the items of a list of an unknown type hold stays out of the container around it.
    ReadResult oddItems =
        readDocument("<Doc><list name=\"l\" type=\"odd\"><item><int name=\"x\" value=\"1\"/></item></list></Doc>");
    EXPECT_EQ(oddItems.attributes->countMembers(), 0);
    ReadResult unresolved = readDocument("<Doc><obj name=\"x\" ID=\"77\"/></Doc>");
    // The unresolved reference stays in the tree with a null target, so code that walks the
    // members must expect one.
    FXmlReference* reference = cmCast<FXmlReference>(unresolved.attributes->getMemberObject("x"));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->getTarget(), nullptr);
    // Leading blanks and trailing text around the number are ignored, and a value beyond the range
    // stops at the nearest limit instead of wrapping around.
    ReadResult saturated = readDocument("<Doc><int name=\"a\" value=\" -99999999999999999999x\"/></Doc>");
    EXPECT_EQ(saturated.attributes->getInt64Value("a"), INT64_MIN);
}

// An entry of another kind between the items of a list (a file of another version, or damaged) is passed
// over with what it holds; the items around it are kept, and the members after the list too.
TEST(FAttrXmlArchive, EntriesOfAnotherKindInListsArePassedOver)
{
    // Several of these could be mistaken for content: the int has a value like an item of the
    // integer list, and the unknown element encloses an item of its own. Neither may be counted.
    const char* const odd[] = {
        "<string name=\"x\" value=\"y\"/>",
        "<int name=\"x\" value=\"1\"/>",
        "<float name=\"x\" value=\"1\"/>",
        "<list name=\"x\" type=\"int\"/>",
        "<list/>",
        "<list name=\"x\" type=\"list\"><item><int name=\"deep\" value=\"2\"/></item></list>",
        "<member name=\"x\"><list name=\"y\" type=\"list\"><item/></list></member>",
        "<bin name=\"x\">00FF</bin>",
        "<unknown><item value=\"9\"/></unknown>",
        "<string name=\"x\" value=\"y\"></string>",
    };
    for (const char* entry : odd) {
        SCOPED_TRACE(entry);
        // The entry goes between the items of three lists and before the single object of the
        // fourth, so each list must go on reading after it.
        std::string doc = std::string("<Doc><list name=\"subs\" type=\"list\"><item><int name=\"v\" value=\"1\"/></item>") +
                          entry + "<item><int name=\"v\" value=\"2\"/></item></list>" +
                          "<list name=\"ints\" type=\"int\"><item value=\"1\"/>" + entry + "<item value=\"2\"/></list>" +
                          "<list name=\"texts\" type=\"string\"><item value=\"a\"/>" + entry +
                          "<item value=\"b\"/></list>" + "<list name=\"objs\" type=\"obj\">" + entry +
                          "<obj ID=\"5\" class=\"XmlArchTestNode\"><int name=\"value\" value=\"3\"/></obj></list>" +
                          "<int name=\"after\" value=\"7\"/></Doc>";
        ReadResult r = readDocument(doc);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.attributes->getListCount("subs"), 2);
        for (int64 expected = 1; expected <= 2; ++expected) {
            CmRef<FAttributes> item = CmRef<FAttributes>::adopt(r.attributes->getNextSubAttributes("subs"));
            ASSERT_NE(item, nullptr);
            // An entry that spilled into the neighbouring item would raise this above 1.
            EXPECT_EQ(item->countMembers(), 1);
            EXPECT_EQ(item->getInt64Value("v"), expected);
        }
        EXPECT_EQ(r.attributes->getListCount("ints"), 2);
        EXPECT_EQ(r.attributes->getListCount("texts"), 2);
        EXPECT_EQ(r.attributes->getListCount("objs"), 1);
        // Four lists and "after". A sixth member would mean that something inside the entry had
        // escaped into the container around the list.
        EXPECT_EQ(r.attributes->countMembers(), 5);
        EXPECT_EQ(r.attributes->getInt64Value("after"), 7);
    }
}

TEST(FAttrXmlArchive, WriteFailures)
{
    auto attributes = cmNew<FAttributes>();
    attributes->setInt("a", 1);
    auto failing = cmNew<XmlArchTestNode>();
    failing->failStore = true;
    attributes->setMemberObject("f", failing, 2);
    writeDocument(attributes, "Doc", false);

    auto plain = cmNew<FAttributes>();
    // 5000 characters against the limit of 100 given to the stream: the failure has to come up
    // from the stream through writeObject.
    plain->setCString("text", std::string(5000, 'x').c_str(), true);
    auto full = cmNew<streamtest::LimitedStream>(100);
    FAttrXmlArchive archive(full, true);
    EXPECT_FALSE(archive.writeObject("Doc", plain));
    CmBufferPool::instance().trim(0);
}

namespace {

// A chain of containers inside each other, `levels` of them below the given root, the innermost holding
// a text; also as sub-list items when asked.
CmRef<FAttributes> nestedChain(int32 levels, bool asSubLists)
{
    // With 0 levels the leaf sits in the root itself. As sub-lists, a level costs two open
    // elements, the list and its item; as members it costs one.
    auto root = cmNew<FAttributes>();
    FAttributes* inner = root.get();
    for (int32 i = 0; i < levels; ++i) {
        FAttributes* nested = new FAttributes();
        if (asSubLists)
            inner->addSubAttributes("l", nested);
        else
            inner->setMemberObject("n", nested, 1);
        inner = nested;
    }
    inner->setCString("leaf", "end", true);
    return root;
}

} // namespace

TEST(FAttrXmlArchive, WriterRefusesWhatTheReaderRefusesBeforeWriting)
{
    struct Case
    {
        const char* what;
        std::string text;
        int32 levels;
        bool asSubLists;
        bool fits;
    };
    // The limit applies to the value as written, not as held in memory. If it were 1000, 200
    // ampersands would just fit as "&amp;" (200 * 5 = 1000) and 201 would not; 126 bytes of E9
    // would make 1008 characters and be refused.
    const int32 maxLength = FXmlParser::kMaxValueLength;
    const int32 maxMembers = FXmlParser::kMaxNesting - 1;      // the root element is open as well
    // If kMaxNesting were 9, the root and 4 sub-lists would open 1 + 4 * 2 = 9 elements, and a
    // fifth would need 11. Rounding down covers an even limit, where one level is left over.
    const int32 maxSubLists = (FXmlParser::kMaxNesting - 1) / 2; // a list and an item element each
    const Case cases[] = {
        {"longest plain text", std::string(maxLength, 'a'), 0, false, true},
        {"one character more", std::string(maxLength + 1, 'a'), 0, false, false},
        {"bytes written as references", std::string(maxLength / 8 + 1, '\xE9'), 0, false, false}, // "&eacute;"
        {"markup characters at the limit", std::string(maxLength / 5, '&'), 0, false, true},
        {"one markup character more", std::string(maxLength / 5 + 1, '&'), 0, false, false},
        {"deepest members", "x", maxMembers, false, true},
        {"one member deeper", "x", maxMembers + 1, false, false},
        {"140 members deep", "x", 140, false, false},
        {"deepest sub-lists", "x", maxSubLists, true, true},
        {"one sub-list deeper", "x", maxSubLists + 1, true, false},
    };
    for (const Case& c : cases) {
        CmRef<FAttributes> tree = nestedChain(c.levels, c.asSubLists);
        // Set on the root whatever the depth, so that the length cases work with 0 levels and the
        // text is found again without walking down.
        tree->setCString("text", c.text.c_str(), true);
        auto stream = cmNew<FMemoryStream>();
        FAttrXmlArchive writer(stream, true);
        EXPECT_EQ(writer.writeObject("Doc", tree), c.fits) << c.what;
        ReadResult back = readDocument(contentsOf(stream));
        if (c.fits) {
            // What is written reads back whole.
            EXPECT_TRUE(back.ok) << c.what;
            EXPECT_STREQ(back.attributes->getCString("text"), c.text.c_str()) << c.what;
            EXPECT_EQ(writer.getWriteError(), FAttrArchive::kWriteErrorNone) << c.what;
        } else {
            // What would not read is not written at all, and the error says why.
            EXPECT_EQ(stream->getSize(), 0) << c.what;
            // Works because a refused case breaks one limit at a time: the deep ones carry a text
            // of one character, and the long ones have no levels. A case breaking both would need
            // its expected error spelled out.
            EXPECT_EQ(writer.getWriteError(), c.levels > 0 ? FAttrArchive::kWriteErrorTooDeep
                                                          : FAttrArchive::kWriteErrorTooLong) << c.what;
            EXPECT_STRNE(writer.getWriteErrorText(), "") << c.what;
        }
    }
    CmBufferPool::instance().trim(0);
}
