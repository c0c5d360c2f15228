// Attribute lists, byte-block members, archived-object placeholders, flattening and integer-keyed sets.
#include "core/CmBuffer.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "persistence/attributes/FAttrBuffer.h"
#include "persistence/attributes/FAttrFlattening.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FFloatList.h"
#include "persistence/attributes/FIntAttributeSet.h"
#include "persistence/attributes/FIntList.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/attributes/FStringList.h"
#include "persistence/attributes/FSubList.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlReference.h"
#include "persistence/tests/FAttributeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An object that stores another object as a member, so that object graphs can be flattened.
class AttrListTestNode : public CmObject
{
    // Left unregistered because these nodes are only stored and flattened; no test makes one again
    // from its class name.
    CM_CLASS_UNREGISTERED(AttrListTestNode, CmObject)
public:
    bool storeAttributes(FAttributes& a) override
    {
        a.setInt("id", id);
        // The false leaves ownership where it is. The nodes live on the stack in the cycle test,
        // so a container that released them would destroy objects it does not own.
        if (next)
            a.setObject("next", next, false);
        return true;
    }
    int32 id = 0;
    // A plain pointer without a reference, so two nodes may point at each other without keeping
    // each other alive.
    CmObject* next = nullptr;
};

} // namespace

TEST(FAttrList, NumberListsWrapAround)
{
    FIntList list;
    for (int64 n : {1, 2, 3})
        EXPECT_TRUE(list.append(n));
    int64 value = 0;
    for (int64 expected : {1, 2, 3}) {
        EXPECT_TRUE(list.nextValue(value));
        EXPECT_EQ(value, expected);
    }
    // The end is reported once, and that same call puts the position back to 0, so the next call
    // delivers the first number again.
    EXPECT_FALSE(list.nextValue(value));
    EXPECT_EQ(list.getPosition(), 0);
    EXPECT_TRUE(list.nextValue(value));
    EXPECT_EQ(value, 1);
    auto copy = CmRef<FIntList>::adopt(static_cast<FIntList*>(list.clone()));
    // A clone takes over the reading position as well as the numbers: one value was read since the
    // wrap, so both stand at 1.
    EXPECT_EQ(copy->getPosition(), 1);
    EXPECT_EQ(copy->getCount(), 3);
    EXPECT_EQ(copy->at(2), 3);

    FFloatList reals;
    // With 25 numbers the list has to grow past 10 and again past 20. The last is 24 * 0.5 = 12.0,
    // exact in binary, so comparing for equality is sound.
    for (int i = 0; i < 25; ++i) // grows in steps of 10
        EXPECT_TRUE(reals.append(i * 0.5));
    EXPECT_EQ(reals.getCount(), 25);
    EXPECT_EQ(reals.at(24), 12.0);
    CmObject* none = nullptr;
    EXPECT_FALSE(reals.nextItem(none)); // no objects in a number list
    EXPECT_EQ(reals.nextObject(), nullptr);
}

TEST(FAttrList, StringListsCopyOrRefer)
{
    FStringList referring(false);
    static const char kFirst[] = "first";
    EXPECT_TRUE(referring.addText(kFirst, false));
    EXPECT_FALSE(referring.addText(nullptr, false));
    // Compares addresses: a referring list hands back the caller's own pointer, so the text must
    // outlive the list.
    EXPECT_EQ(referring.textAt(0), kFirst);
    EXPECT_EQ(referring.textAt(1), nullptr); // the count: null, position unmoved
    EXPECT_EQ(referring.getPosition(), 0);
    // Turns the referring list into a copying one in place; from here on the address differs while
    // the text stays equal.
    EXPECT_TRUE(referring.ownTexts());
    EXPECT_TRUE(referring.copiesTexts());
    EXPECT_NE(referring.textAt(0), kFirst);
    EXPECT_STREQ(referring.textAt(0), "first");

    CmRef<FStringList> clone;
    {
        FStringList copying(true);
        char buffer[] = "changes";
        copying.addText(buffer, true);
        // Changing the caller's buffer after the addition shows that the list took its copy at
        // that moment.
        buffer[0] = 'C';
        EXPECT_STREQ(copying.textAt(0), "changes");
        clone = CmRef<FStringList>::adopt(static_cast<FStringList*>(copying.clone()));
    }
    EXPECT_STREQ(clone->textAt(0), "changes"); // survives the list it came from
    CmCString out;
    EXPECT_TRUE(clone->nextString(out));
    EXPECT_STREQ(out.text(), "changes");
    EXPECT_FALSE(clone->nextString(out));
}

TEST(FAttrList, ObjectListClones)
{
    // Declared first, so it notes the count before any object of this test exists and, as a local,
    // is destroyed after all the others.
    attrtest::LeakCheck leaks;
    auto shared = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(1));
    FObjectList referring(false);
    referring.append(shared);
    auto referringCopy = CmRef<CmObject>::adopt(referring.clone());
    EXPECT_EQ(static_cast<FObjectList*>(referringCopy.get())->at(0), shared.get());
    // Neither the referring list nor its clone takes a reference: the count is still the one held
    // by the local variable.
    EXPECT_EQ(shared->getRefCount(), 1);

    FObjectList owning(true);
    owning.append(new ArchTestCounted(2));
    {
        auto owningCopy = CmRef<FObjectList>::adopt(static_cast<FObjectList*>(owning.clone()));
        EXPECT_NE(owningCopy->at(0), owning.at(0));
        EXPECT_TRUE(owningCopy->at(0)->isEqual(owning.at(0)));
        // Three objects live here: the shared one, the one in the owning list and the clone's own
        // copy of it.
        EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 3);
    }
    CmObject* item = nullptr;
    EXPECT_TRUE(owning.nextItem(item));
    // nextItem lends the object without adding a reference, so the caller must not release it.
    EXPECT_EQ(item->getRefCount(), 1);
    EXPECT_FALSE(owning.nextItem(item));

    FSubList subs;
    auto a = new FAttributes();
    a->setInt("n", 1);
    subs.append(a);
    auto subsCopy = CmRef<FSubList>::adopt(static_cast<FSubList*>(subs.clone()));
    // Cloning copies the contained attributes too, so a change in one list's containers does not
    // show in the other's.
    EXPECT_NE(subsCopy->at(0), a);
    EXPECT_EQ(subsCopy->at(0)->getInt64Value("n"), 1);
    EXPECT_STREQ(subs.getClassName(), "FSubList");
    EXPECT_TRUE(subs.isTypeOf("FAttrList"));
    // The name and isTypeOf know the list's own class while the class record is that of CmObject,
    // so telling these lists apart has to go by name.
    EXPECT_EQ(subs.getClassRecord(), CmObject::staticRecord());
}

TEST(FAttrList, ByteBlockRefersToTheCallersBytes)
{
    const char bytes[] = "raw";
    FAttrBuffer block(bytes, 3);
    auto copy = CmRef<FAttrBuffer>::adopt(static_cast<FAttrBuffer*>(block.clone()));
    // The clone shares the pointer and copies no bytes, so both blocks are valid only as long as
    // the caller's array.
    EXPECT_EQ(copy->getData(), bytes);
    EXPECT_EQ(copy->getSize(), 3u);
}

TEST(FXmlInstance, MakesItsObjectOnce)
{
    attrtest::LeakCheck leaks;
    auto stored = new FAttributes();
    stored->setInt("value", 12);
    auto instance = cmNew<FXmlInstance>(uint64(1), "ArchTestCounted", stored);
    EXPECT_EQ(instance->getAttributes(), stored);
    EXPECT_EQ(instance->getObject(), nullptr) << "made only for a reader that names the class";
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before);
    // The first request that names a class makes the object from the stored attributes; later
    // requests, named or not, get the same one.
    CmObject* object = instance->getObject("ArchTestCounted");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<ArchTestCounted*>(object)->value, 12);
    EXPECT_EQ(instance->getObject("ArchTestCounted"), object);
    EXPECT_EQ(instance->getObject(), object) << "made, it answers any reader";
    // Once the object is made the stored attributes are given up, so the pointer kept in stored
    // must not be used from here on.
    EXPECT_EQ(instance->getAttributes(), nullptr);
    auto copy = CmRef<FXmlInstance>::adopt(static_cast<FXmlInstance*>(instance->clone()));
    EXPECT_EQ(copy->getObject(), object);
    // One reference belongs to the placeholder and one to its copy. The getObject calls on the
    // placeholder added none.
    EXPECT_EQ(object->getRefCount(), 2);

    // Unknown classes and failing restores give null, and the placeholder stays as it was read (it is
    // written back unchanged).
    auto unknownStored = new FAttributes();
    auto unknown = cmNew<FXmlInstance>(uint64(2), "NoSuchClass", unknownStored);
    EXPECT_EQ(unknown->getObject("CmObject"), nullptr);
    EXPECT_EQ(unknown->getAttributes(), unknownStored);
    auto refusing = new FAttributes();
    // The value -1 is what this test class refuses to restore, so the making fails after the class
    // was found.
    refusing->setInt("value", -1);
    auto failing = cmNew<FXmlInstance>(uint64(3), "ArchTestCounted", refusing);
    EXPECT_EQ(failing->getObject("ArchTestCounted"), nullptr);
    EXPECT_EQ(failing->getAttributes(), refusing);
    // Just the object made above is alive: the one whose restore failed has been destroyed again.
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 1);

    // References stand for their target.
    auto reference = cmNew<FXmlReference>(uint64(1));
    EXPECT_EQ(reference->getObject(), nullptr);
    reference->setTarget(instance);
    EXPECT_EQ(reference->getObject(), object);
    EXPECT_TRUE(reference->isEqual(instance));
    // Instance and reference share the identifier 1 and must hash alike, or a lookup with one
    // could not find the other.
    EXPECT_EQ(reference->hash(50), instance->hash(50));
    // The result is the difference of the identifiers, not just its sign: 0x10000005 - 3 =
    // 0x10000002.
    EXPECT_EQ(cmNew<FXmlReference>(uint64(0x10000005))->compare(cmNew<FXmlReference>(uint64(3))), 0x10000002);

    // A container answers the made object in place of the placeholder.
    auto a = cmNew<FAttributes>();
    a->setMemberObject("archived", instance, 2);
    CmObject* got = a->getObject("archived", "ArchTestCounted");
    EXPECT_EQ(got, object);
    // Unlike the placeholder's own getObject, the container's adds a reference for the caller,
    // which is given back here.
    got->decRef();
}

TEST(FAttributesFlatten, ObjectsBecomePlaceholders)
{
    attrtest::LeakCheck leaks;
    auto shared = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(4));
    auto a = cmNew<FAttributes>();
    char text[] = "borrowed";
    char bytes[] = "bytes";
    a->setCString("text", text, false);
    a->setBinary("block", bytes, 5, false);
    // One object is put in four places: two members, a list and a nested container. The first one
    // met becomes the instance, the others become references to it, so the order of the members
    // decides which is which.
    a->setMemberObject("first", shared, 2);
    a->setMemberObject("second", shared, 0);
    a->addToObjectList("list", shared, false);
    a->addToStringList("strings", text, false);
    auto nested = new FAttributes();
    nested->setMemberObject("inner", shared, 0);
    a->setObject("nested", nested, true);
    EXPECT_TRUE(a->flattenObjects());

    // The caller's bytes, texts and objects may go now.
    text[0] = bytes[0] = 'X';
    EXPECT_STREQ(a->getCString("text"), "borrowed");
    EXPECT_FALSE(a->findMember("text")->isSharedText());
    // The borrowed bytes now sit in a memory stream the container owns, which is why the change to
    // the caller's array does not reach them.
    EXPECT_TRUE(a->getMemberObject("block", "FMemoryStream"));
    EXPECT_EQ(std::memcmp(a->getBinaryData("block"), "bytes", 5), 0);
    auto strings = static_cast<FStringList*>(a->getMemberObject("strings", "FStringList"));
    EXPECT_TRUE(strings->copiesTexts());
    EXPECT_STREQ(strings->textAt(0), "borrowed");

    auto first = static_cast<FXmlObject*>(a->getMemberObject("first", "FXmlInstance"));
    auto second = static_cast<FXmlObject*>(a->getMemberObject("second", "FXmlReference"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The common identifier is what ties the reference to the instance when the flattened tree is
    // read or written.
    EXPECT_EQ(first->getID(), second->getID());
    EXPECT_EQ(first->getAttributes()->getInt64Value("value"), 4);
    auto list = static_cast<FObjectList*>(a->getMemberObject("list", "FObjectList"));
    // The list was created without ownership, but the placeholders in it belong to no one else, so
    // after flattening it owns them.
    EXPECT_TRUE(list->ownsObjects());
    EXPECT_TRUE(list->at(0)->isClass("FXmlReference"));
    // The nested container was flattened in place: the pointer from before the call still leads to
    // it.
    EXPECT_TRUE(nested->getMemberObject("inner", "FXmlReference"));
    EXPECT_EQ(shared->getRefCount(), 1); // nothing holds the live object any more
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 1);

    // The placeholder makes a new object of the same content.
    CmObject* made = a->getObject("first", "CmObject");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, shared.get());
    EXPECT_TRUE(made->isEqual(shared));
    made->decRef();
}

TEST(FAttributesFlatten, CyclesEndInReferences)
{
    AttrListTestNode one, two;
    one.id = 1;
    two.id = 2;
    one.next = &two;
    two.next = &one;
    auto a = cmNew<FAttributes>();
    a->setObject("start", &one, false);
    EXPECT_TRUE(a->flattenObjects());
    auto start = static_cast<FXmlInstance*>(a->getMemberObject("start", "FXmlInstance"));
    ASSERT_NE(start, nullptr);
    FAttributes* oneState = start->getAttributes();
    auto next = static_cast<FXmlInstance*>(oneState->getMemberObject("next", "FXmlInstance"));
    ASSERT_NE(next, nullptr);
    // Object one must be known under its identifier before its members are followed. Otherwise the
    // walk from one to two and back to one would never end; here it stops with a reference to
    // start.
    auto back = static_cast<FXmlObject*>(next->getAttributes()->getMemberObject("next", "FXmlReference"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getID(), start->getID());

    // An object that cannot store itself makes flattening fail.
    auto failing = cmNew<FAttributes>();
    CmObject plain; // stores nothing: storeAttributes answers false
    failing->setObject("plain", &plain, false);
    EXPECT_FALSE(failing->flattenObjects());
    FAttrFlattening flattening;
    EXPECT_EQ(makeInstance(nullptr, flattening), nullptr);
}

TEST(FIntAttributeSet, SortedByUnsignedId)
{
    attrtest::LeakCheck leaks;
    FIntAttributeSet set;
    // An empty set answers with null, -1 and no array, so callers have to check before they use
    // the result.
    EXPECT_EQ(set.find(1), nullptr);
    EXPECT_EQ(set.indexOf(1), -1);
    EXPECT_EQ(set.peekArray(), nullptr);
    // Put in first but expected last: as an unsigned number it is the largest, while as a signed
    // one it would be -1 and sort to the front. The order is 1, 3, 5, 0xFFFFFFFF, hence index 2
    // for 5.
    set.setInt(0xFFFFFFFF, 1);
    set.setInt(1, 2);
    set.setFloat(5, 0.5);
    set.setString(3, "three", false);
    EXPECT_EQ(set.countEntries(), 4);
    EXPECT_EQ(set.entryAt(0)->getID(), 1u);
    EXPECT_EQ(set.entryAt(3)->getID(), 0xFFFFFFFFu);
    EXPECT_EQ(set.indexOf(5), 2);
    // Setting an identifier that exists replaces its value in place; the count stays at four.
    set.setInt(1, 20);
    EXPECT_EQ(set.find(1)->getInt(), 20);
    EXPECT_EQ(set.countEntries(), 4);

    set.setObject(9, new ArchTestCounted(1), 1);
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 1);
    // Setting null removes the entry and releases the object it owned; for an identifier not in
    // the set, as with 10 below, it adds nothing.
    set.setObject(9, nullptr, 1);
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before);
    EXPECT_EQ(set.find(9), nullptr);
    set.setObject(10, nullptr, 1);
    EXPECT_EQ(set.find(10), nullptr);
    // Left in the set on purpose: the set is destroyed before the leak check and has to release
    // what it still owns.
    set.setObject(11, new ArchTestCounted(2), 1);
}
