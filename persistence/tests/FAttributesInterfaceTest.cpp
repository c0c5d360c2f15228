// FAttributesInterface as components call it: through the interface pointer only.
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FTypedValue.h"
#include "persistence/tests/FAttributeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A container made the way a component gets one: by the host's creation function.
struct AttributesFromHost
{
    // Creation returns one reference and the query adds another, so the first pointer is released
    // and the interface pointer holds the only one left. The cast to the container adds none, as
    // the count of 1 in the first test shows.
    AttributesFromHost()
    {
        FInterface* made = FAttributes::createHostInstance();
        made->queryInterface(FAttributesInterface::iid.bytes(), reinterpret_cast<void**>(&face));
        made->release();
        object = static_cast<FAttributes*>(castInterface(face, "FAttributes"));
    }
    // Gives back the only reference held here. The container pointer must not be used after this.
    ~AttributesFromHost() { face->release(); }
    FAttributesInterface* face = nullptr;
    // A second view of the same container, not counted, through which the tests look behind the
    // interface.
    FAttributes* object = nullptr;
};

} // namespace

// Interface and container share one reference count, so holding either pointer keeps both alive,
// and a release through the interface can end the container.
TEST(FAttributesInterface, SharesTheContainersCount)
{
    AttributesFromHost host;
    ASSERT_NE(host.face, nullptr);
    ASSERT_NE(host.object, nullptr);
    EXPECT_EQ(host.object->getRefCount(), 1);
    EXPECT_EQ(host.face->addRef(), 2u);
    EXPECT_EQ(host.face->release(), 1u);
    FUID other(1, 2, 3, 4);
    // Starts out non-null so that the check below proves a failed query overwrites it with null.
    void* none = &host;
    EXPECT_EQ(host.face->queryInterface(other.bytes(), &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
}

// Covers the plain kinds through set() and get(), with the result codes for members that can't be
// stored or found.
TEST(FAttributesInterface, SetAndGetValues)
{
    AttributesFromHost host;
    FTypedValue value;
    value.setInt(-5);
    EXPECT_EQ(host.face->set("i", &value), kResultOk);
    value.setFloat(1.25);
    EXPECT_EQ(host.face->set("f", &value), kResultOk);
    char text[] = "copied";
    value.setText(text);
    EXPECT_EQ(host.face->set("s", &value), kResultOk);
    // Changed after the call to show that the member has its own copy of the characters.
    text[0] = 'C';
    FTypedValue empty;
    // A value without content and a null pointer are both refused.
    EXPECT_EQ(host.face->set("e", &empty), kResultFalse);
    EXPECT_EQ(host.face->set("e", nullptr), kResultFalse);

    FTypedValue out;
    // Holds an unrelated number first, so that a get() that leaves the value alone would be
    // noticed.
    out.setInt(99);
    EXPECT_EQ(host.face->get("i", &out), kResultOk);
    EXPECT_EQ(out.getType(), FTypedValue::kInt);
    EXPECT_EQ(out.getInt(), -5);
    EXPECT_EQ(host.face->get("f", &out), kResultOk);
    EXPECT_EQ(out.getFloat(), 1.25);
    EXPECT_EQ(host.face->get("s", &out), kResultOk);
    EXPECT_EQ(out.getType(), FTypedValue::kText); // the member's own characters, not owned
    EXPECT_STREQ(out.getText(), "copied");
    // The returned text is the member's own storage, so it is valid only while the member keeps
    // that text.
    EXPECT_EQ(out.getText(), host.object->getCString("s"));
    EXPECT_EQ(host.face->get("missing", &out), kResultFalse);
    EXPECT_EQ(out.getType(), FTypedValue::kEmpty); // cleared before it is filled
    // A list member has no plain value and comes back as an object.
    host.object->addToIntList("list", 1);
    EXPECT_EQ(host.face->get("list", &out), kResultOk);
    EXPECT_EQ(out.getType(), FTypedValue::kObject);
}

// Follows the reference count of objects handed to set(), first framework objects, then plain COM
// objects, which are wrapped because they don't derive from the framework's object class.
TEST(FAttributesInterface, ObjectsPassOwnership)
{
    attrtest::LeakCheck leaks;
    AttributesFromHost host;

    // An owned framework object: its reference passes to the member.
    auto counted = new ArchTestCounted(1);
    FTypedValue value;
    // The typed value holds the reference until set() takes it and clears the owned mark. Without
    // that, clear() below would release a reference that now belongs to the member.
    value.setOwnedObject(counted);
    EXPECT_EQ(host.face->set("owned", &value), kResultOk);
    EXPECT_FALSE(value.isOwned());
    value.clear();
    EXPECT_EQ(counted->getRefCount(), 1);
    EXPECT_EQ(host.object->getMemberObject("owned"), counted);

    // A plain COM object: wrapped, with a reference of the wrapper's own.
    attrtest::ComObject com;
    value.setObject(&com);
    EXPECT_EQ(host.face->set("component", &value), kResultOk);
    // One reference held by the test and one by the wrapper, as the typed value only pointed at
    // the object.
    EXPECT_EQ(com.count, 2);
    EXPECT_TRUE(host.object->getMemberObject("component", "CmDelegatingUnknown"));
    FTypedValue out;
    EXPECT_EQ(host.face->get("component", &out), kResultOk);
    ASSERT_NE(out.getObject(), nullptr);
    void* asked = nullptr;
    EXPECT_EQ(out.getObject()->queryInterface(FInterface::iid.bytes(), &asked), kResultOk);
    EXPECT_EQ(asked, &com); // the wrapper answers with the component
    // Balances the reference the query above added. Otherwise the count would be 2, not 1, once
    // the member is removed.
    com.release();
    host.object->removeMember("component");
    EXPECT_EQ(com.count, 1);

    // An owned COM reference is taken over by the wrapper.
    com.addRef();
    value.setOwnedObject(&com);
    EXPECT_EQ(host.face->set("component", &value), kResultOk);
    EXPECT_FALSE(value.isOwned());
    // The count stays at 2: the wrapper uses the reference that was handed over and adds none of
    // its own.
    EXPECT_EQ(com.count, 2);
    host.object->removeMember("component");
    EXPECT_EQ(com.count, 1);

    value.setObject(nullptr);
    EXPECT_EQ(host.face->set("null", &value), kResultFalse);
}

// append() creates a list of the kind that fits the first value, and getNext() walks it with a
// position the list remembers between calls. After each transfer the owned mark and the counts
// show who holds the reference.
TEST(FAttributesInterface, AppendAndReadLists)
{
    attrtest::LeakCheck leaks;
    AttributesFromHost host;
    FTypedValue value;
    for (int64 n : {3, 4}) {
        value.setInt(n);
        EXPECT_EQ(host.face->append("ints", &value), kResultOk);
    }
    value.setFloat(0.5);
    EXPECT_EQ(host.face->append("reals", &value), kResultOk);
    char text[] = "line";
    value.setText(text);
    EXPECT_EQ(host.face->append("texts", &value), kResultOk);
    text[0] = 'L'; // the list copied the text

    auto sub = new FAttributes();
    sub->setInt("inside", 1);
    value.setOwnedObject(sub);
    EXPECT_EQ(host.face->append("subs", &value), kResultOk);
    EXPECT_FALSE(value.isOwned());
    auto notOwned = cmNew<FAttributes>();
    // The value passes this container without ownership, so the list has to add a reference, which
    // makes 2.
    value.setObject(notOwned->getInterface());
    EXPECT_EQ(host.face->append("subs", &value), kResultOk);
    EXPECT_EQ(notOwned->getRefCount(), 2); // the list holds one of its own

    auto item = new ArchTestCounted(8);
    value.setOwnedObject(item);
    EXPECT_EQ(host.face->append("objects", &value), kResultOk);
    EXPECT_FALSE(value.isOwned());
    value.setObject(item);
    // The first item made this a list that releases what it holds. An item without a reference to
    // give away would be released once too often, so it is refused.
    EXPECT_EQ(host.face->append("objects", &value), kResultFalse); // the list owns, the value does not
    value.setOwnedObject(new CmString("moved text"));
    EXPECT_EQ(host.face->append("objects", &value), kResultOk);
    attrtest::ComObject com;
    value.setObject(&com);
    // Unlike set(), append() doesn't wrap a plain COM object.
    EXPECT_EQ(host.face->append("objects", &value), kResultFalse);

    EXPECT_EQ(host.face->getListCount("ints"), 2);
    // Two items were taken, and the two refused ones left no trace.
    EXPECT_EQ(host.face->getListCount("objects"), 2);
    EXPECT_EQ(host.face->getListCount("missing"), 0);

    FTypedValue out;
    EXPECT_EQ(host.face->getNext("ints", &out), kResultOk);
    EXPECT_EQ(out.getInt(), 3);
    EXPECT_EQ(host.face->getNext("reals", &out), kResultOk);
    EXPECT_EQ(out.getFloat(), 0.5);
    EXPECT_EQ(host.face->getNext("reals", &out), kResultFalse);
    EXPECT_EQ(host.face->getNext("texts", &out), kResultOk);
    EXPECT_STREQ(out.getText(), "line");
    EXPECT_FALSE(out.isOwned());
    EXPECT_EQ(host.face->getNext("subs", &out), kResultOk);
    // getNext() hands out a counted reference here: the list's and the caller's make 2, and
    // clear() gives the caller's back.
    EXPECT_TRUE(out.isOwned());
    EXPECT_EQ(castInterface(out.getObject(), "FAttributes"), sub);
    EXPECT_EQ(sub->getRefCount(), 2);
    out.clear();
    EXPECT_EQ(sub->getRefCount(), 1);
    EXPECT_EQ(host.face->getNext("objects", &out), kResultOk);
    EXPECT_EQ(out.getType(), FTypedValue::kObject | FTypedValue::kOwned);
    EXPECT_EQ(item->getRefCount(), 2);
    out.clear();
    // A text object hands its characters over and stays in the list, empty.
    EXPECT_EQ(host.face->getNext("objects", &out), kResultOk);
    EXPECT_EQ(out.getType(), FTypedValue::kText | FTypedValue::kOwned);
    EXPECT_STREQ(out.getText(), "moved text");
    EXPECT_EQ(host.face->getNext("objects", &out), kResultFalse);
    EXPECT_EQ(host.face->getNext("missing", &out), kResultFalse);
    host.object->setInt("number", 1);
    EXPECT_EQ(host.face->getNext("number", &out), kResultFalse);

    // After the reset the next read returns 3. rewindLists() must then undo that read, or the last
    // read would return 4.
    EXPECT_EQ(host.face->resetList("ints"), kResultOk);
    EXPECT_EQ(host.face->resetList("number"), kResultFalse);
    host.face->getNext("ints", &out);
    EXPECT_EQ(host.face->rewindLists(), kResultOk);
    EXPECT_EQ(host.face->getNext("ints", &out), kResultOk);
    EXPECT_EQ(out.getInt(), 3);
}

// Blocks of bytes are stored by copy and read back by size.
TEST(FAttributesInterface, ByteBlocks)
{
    AttributesFromHost host;
    const char bytes[] = "0123456789";
    EXPECT_EQ(host.face->setBinary("copy", bytes, 10, true), kResultOk);
    EXPECT_EQ(host.face->getBinarySize("copy"), 10u);
    char out[10] = {};
    EXPECT_EQ(host.face->copyBinary("copy", out, 10), kResultOk);
    EXPECT_EQ(std::memcmp(out, bytes, 10), 0);
    // A request for more bytes than the 10 stored fails as a whole instead of copying part of
    // them.
    EXPECT_EQ(host.face->copyBinary("copy", out, 11), kResultFalse);
    EXPECT_EQ(host.face->copyBinary("missing", out, 1), kResultFalse);
    EXPECT_EQ(host.face->getBinarySize("missing"), 0u);
}

// The member already holds the object when the same pointer comes in with a second reference to
// give away.
TEST(FAttributesInterface, HandingOverTheHeldObjectAgain)
{
    attrtest::LeakCheck leaks;
    auto a = cmNew<FAttributes>();
    auto object = new ArchTestCounted(1);
    a->setObject("x", object, true);
    // Makes the count 2, one for the member and one to hand over. The setter keeps the object and
    // must drop the surplus one. Ignoring the call as a repeat would leave the count at 2 and the
    // object would leak.
    object->incRef();
    a->setObject("x", object, true); // a duplicate reference to what the member holds
    EXPECT_EQ(object->getRefCount(), 1);
}
