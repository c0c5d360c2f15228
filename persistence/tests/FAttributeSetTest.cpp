/*
 * Checks a name-keyed attribute set at two levels: the plain container, and the reference-counted
 * object that exposes it through an interface. The container tests store values, read them back,
 * copy them and pass them through a memory stream, looking at order, ownership and which entries
 * survive. The third argument of the setters decides ownership: for objects, 1 hands the object
 * over and 2 shares it by reference count. Live-object counts and reference counts serve as
 * evidence, so the order of setting, replacing and releasing matters in each test.
 */
#include "core/CmBuffer.h"
#include "core/CmDelegatingUnknown.h"
#include "core/CmRef.h"
#include "core/containers/CmOrderedArray.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeSetObject.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/tests/FAttributeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names come back in index order, so comparing this list with an expected one checks the sort
// order and the entry count at once.
std::vector<std::string> attributeSetNames(const FAttributeSet& set)
{
    std::vector<std::string> names;
    for (int32 i = 0; i < set.countEntries(); ++i)
        names.push_back(set.entryAt(i)->getID());
    return names;
}

} // namespace

TEST(FAttributeSet, NeverUsedSetHasNoArray)
{
    FAttributeSet set;
    EXPECT_EQ(set.find("x"), nullptr);
    EXPECT_EQ(set.indexOf("x"), -1);
    // 99 is a marker: a failed lookup must leave the caller's variable as it was, not zero it.
    int64 number = 99;
    EXPECT_FALSE(set.getInt("x", number));
    EXPECT_EQ(number, 99);
    EXPECT_EQ(set.getFloatValue("x"), 0.0);
    EXPECT_EQ(set.getObject("x"), nullptr);
    EXPECT_EQ(set.peekArray(), nullptr);
    // Setting a null object succeeds and creates the array but adds no entry, so afterwards the
    // array exists with a count of 0.
    EXPECT_TRUE(set.setObject("x", nullptr, 1));
    ASSERT_NE(set.peekArray(), nullptr);
    EXPECT_EQ(set.countEntries(), 0);
}

TEST(FAttributeSet, SortedCaseSensitiveNames)
{
    FAttributeSet set;
    set.setInt("a", 1);
    set.setInt("B", 2);
    set.setInt("A", 3);
    set.setFloat("b", 4.5);
    // Capitals sort before small letters whatever the insertion order, which puts "a" at index 2,
    // after "A" and "B".
    EXPECT_EQ(attributeSetNames(set), (std::vector<std::string>{"A", "B", "a", "b"}));
    int64 number = 0;
    EXPECT_TRUE(set.getInt("A", number));
    EXPECT_EQ(number, 3);
    double real = 0;
    EXPECT_TRUE(set.getFloat("b", real));
    EXPECT_EQ(real, 4.5);
    EXPECT_EQ(set.indexOf("a"), 2);

    // A name changes kind freely; it stays one entry.
    set.setString("a", "text");
    EXPECT_EQ(set.countEntries(), 4);
    EXPECT_STREQ(set.find("a")->getString(), "text");
    EXPECT_EQ(set.find("a")->getType(), kAttrString);
}

TEST(FAttributeSet, ObjectOwnership)
{
    attrtest::LeakCheck leaks;
    FAttributeSet set;
    set.setObject("owned", new ArchTestCounted(1), 1);
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 1);
    // Null under an existing name removes the entry and, as the set owned the object, destroys it
    // too.
    set.setObject("owned", nullptr, 1);
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before);
    EXPECT_EQ(set.find("owned"), nullptr);

    auto shared = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(2));
    set.setObject("shared", shared, 2);
    // One reference is held by the local variable and one by the set; adopting the new object
    // added none.
    EXPECT_EQ(shared->getRefCount(), 2);
    set.remove("shared");
    EXPECT_EQ(shared->getRefCount(), 1);

    // Replacing an owned object by a number releases it; the set's destruction releases the rest.
    set.setObject("replaced", new ArchTestCounted(3), 1);
    set.setFloat("replaced", 1.0);
    // Only the shared object 2 is still alive here: object 1 went with the null, and object 3 when
    // the number took its place.
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 1);
    {
        FAttributeSet scoped;
        scoped.setObject("owned", new ArchTestCounted(4), 1);
        scoped.setObject("shared", shared, 2);
        EXPECT_EQ(shared->getRefCount(), 2);
    }
    EXPECT_EQ(shared->getRefCount(), 1);
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 1);

    auto nested = cmNew<FAttributes>();
    set.setObject("attrs", nested, 2);
    // The optional second argument filters by class; an object of another class is answered as
    // null even though the entry exists.
    EXPECT_EQ(set.getObject("attrs", "CmString"), nullptr);
    EXPECT_EQ(set.getObject("attrs"), nested.get());
    EXPECT_EQ(set.getObject("attrs", "FAttributes"), nested.get());

    // Interfaces: only a shared one is counted; the framework object behind one is found.
    attrtest::ComObject com;
    set.setInterface("com", &com, 2);
    EXPECT_EQ(com.count, 2);
    EXPECT_EQ(set.find("com")->getFlags() & kAttrOwnerBit1, kAttrOwnerBit1);
    // The component is a local declared after the set, so it is destroyed first. Clearing the
    // entry now keeps the set from releasing a dead object later.
    set.setInterface("com", nullptr, 2);
    EXPECT_EQ(com.count, 1);
    set.setInterface("framework", nested->getInterface(), 0);
    EXPECT_EQ(set.getObject("framework"), nested.get());
}

TEST(FAttributeSet, CopiesAndAssignment)
{
    attrtest::LeakCheck leaks;
    FAttributeSet set;
    set.setInt("kept", 1);
    // On a number the owner bits don't express ownership; they mark the entry as transient, and
    // copying leaves it out.
    set.setInt("transient", 2, 2); // owner bits 2: 0x80
    set.setObject("object", new ArchTestCounted(5), 1);
    FAttributeSet copy(set);
    EXPECT_EQ(attributeSetNames(copy), (std::vector<std::string>{"kept", "object"}));
    EXPECT_NE(copy.getObject("object"), set.getObject("object")); // owned objects are cloned
    // The original and its clone make two. Each set owns its own object, so neither destructor
    // touches the other's.
    EXPECT_EQ(ArchTestCounted::alive(), leaks.before + 2);

    FAttributeSet assigned;
    assigned.setInt("old", 0);
    assigned = set;
    EXPECT_EQ(attributeSetNames(assigned), (std::vector<std::string>{"kept", "object"}));
    // Self-assignment must keep both entries; clearing the target before reading the source would
    // empty it.
    assigned = assigned;
    EXPECT_EQ(assigned.countEntries(), 2);

    FAttributeSet emptyWithArray;
    // Asking for the array creates it. A copy keeps the difference between an empty array and no
    // array, and assigning from a set without one drops the target's array.
    emptyWithArray.getArray();
    FAttributeSet copyOfEmpty(emptyWithArray);
    EXPECT_NE(copyOfEmpty.peekArray(), nullptr);
    FAttributeSet none;
    assigned = none;
    EXPECT_EQ(assigned.peekArray(), nullptr);
    FAttributeSet copyOfNone(none);
    EXPECT_EQ(copyOfNone.peekArray(), nullptr);
}

TEST(FAttributeSet, BinaryFormSkipsTransientEntries)
{
    FAttributeSet set;
    set.setInt("number", 12);
    set.setString("text", "value");
    // A raw pointer gets an owner bit without being asked, which keeps an address out of the
    // stream, where it would mean nothing to a later reader.
    set.setPointer("pointer", &set);
    set.setFloat("transient", 1.0, 1);
    EXPECT_EQ(set.find("pointer")->getFlags() & kAttrOwnerBit1, kAttrOwnerBit1);
    auto stream = cmNew<FMemoryStream>();
    {
        archtest::TestArchive out(stream, true);
        EXPECT_TRUE(set.save(out));
    }
    // Four entries were set, but the count leaves out "pointer" and "transient". It must match
    // what follows, as the reader relies on it.
    EXPECT_EQ(stream->getData()[0], 2); // two entries written
    stream->rewind();
    archtest::TestArchive in(stream, false);
    FAttributeSet back;
    // Loading replaces the contents instead of merging, so this entry must be gone afterwards.
    back.setInt("replaced", 1);
    EXPECT_TRUE(back.load(in));
    EXPECT_EQ(attributeSetNames(back), (std::vector<std::string>{"number", "text"}));
    EXPECT_STREQ(back.find("text")->getString(), "value");
}

TEST(FAttributeSet, LoadGoesOnAfterAnEntryThatFails)
{
    attrtest::LeakCheck leaks;
    FAttributeSet set;
    // The name sorts first, so the failing entry is read before the good one and shows that
    // loading carries on past it.
    set.setObject("a bad one", new ArchTestCounted(-1), 1); // refuses to load
    set.setInt("b good", 3);
    auto stream = cmNew<FMemoryStream>();
    {
        archtest::TestArchive out(stream, true);
        EXPECT_TRUE(set.save(out));
    }
    stream->rewind();
    archtest::TestArchive in(stream, false);
    FAttributeSet back;
    EXPECT_TRUE(back.load(in));
    EXPECT_EQ(attributeSetNames(back), (std::vector<std::string>{"b good"}));
    // The failed entry must not leave the archive in an error state, or the caller would take the
    // whole load as failed.
    EXPECT_EQ(in.getStatus(), kArchiveOk);

    // A stream that ends early is a failure.
    auto truncated = cmNew<FMemoryStream>();
    // Announces three entries and supplies none.
    truncated->writeInt32(3);
    truncated->rewind();
    archtest::TestArchive shortIn(truncated, false);
    EXPECT_FALSE(back.load(shortIn));
}

TEST(FAttributeSetObject, ThroughTheInterface)
{
    attrtest::LeakCheck leaks;
    FInterface* made = FAttributeSetObject::createHostInstance();
    ASSERT_NE(made, nullptr);
    FAttributeSetInterface* set = nullptr;
    ASSERT_EQ(made->queryInterface(FAttributeSetInterface::iid2.bytes(), reinterpret_cast<void**>(&set)),
              kResultOk);
    made->release();
    ASSERT_NE(set, nullptr);
    CmObject* object = castInterface(set, "CmObject");
    ASSERT_NE(object, nullptr);
    // Creation gave one reference, the query added a second and the release dropped the first. The
    // cast to the object adds none, so `object` must not be released separately.
    EXPECT_EQ(object->getRefCount(), 1);

    EXPECT_TRUE(set->isEmpty());
    EXPECT_TRUE(set->setInt("i", 40));
    EXPECT_TRUE(set->setFloat("f", 2.5));
    EXPECT_TRUE(set->setString("s", "17 apples"));
    int64 number = 0;
    EXPECT_TRUE(set->getInt("i", &number));
    EXPECT_EQ(number, 40);
    EXPECT_FALSE(set->getInt("missing", &number));
    // Text converts by its leading number, so "17 apples" reads as 17; a missing name reads as 0.
    EXPECT_EQ(set->getIntValue("s"), 17);
    EXPECT_EQ(set->getIntValue("missing"), 0);
    double real = 0;
    EXPECT_TRUE(set->getFloat("f", &real));
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(set->getFloatValue("missing"), 0.0);
    EXPECT_STREQ(set->getString("s"), "17 apples");
    EXPECT_EQ(set->getString("missing"), nullptr);
    EXPECT_TRUE(set->contains("f"));
    EXPECT_TRUE(set->remove("f"));
    EXPECT_FALSE(set->remove("f"));
    EXPECT_FALSE(set->contains("f"));
    EXPECT_FALSE(set->isEmpty());

    // Byte blocks stay owned by the set.
    EXPECT_FALSE(set->setBinary("b", "abc", 0));
    EXPECT_FALSE(set->setBinary("b", nullptr, 3));
    EXPECT_FALSE(set->contains("b"));
    EXPECT_TRUE(set->setBinary("b", "abc", 3));
    // The requested size must equal the stored one: asking for 4 bytes of a 3-byte block gives
    // null.
    EXPECT_EQ(set->getBinaryData("b", 4), nullptr);
    const void* data = set->getBinaryData("b", 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), 3), "abc");
    const void* out = nullptr;
    uint32 size = 0;
    EXPECT_TRUE(set->getBinary("b", &out, &size));
    // The same address comes back from both getters, so callers see the set's own block and not a
    // fresh copy.
    EXPECT_EQ(out, data);
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(set->getBinary("i", &out, &size));
    EXPECT_FALSE(set->getBinary("b", nullptr, &size));

    // A framework object is kept as a plain pointer; a plain component is wrapped with a reference.
    auto counted = CmRef<ArchTestCounted>::adopt(new ArchTestCounted(3));
    EXPECT_TRUE(set->setObject("framework", counted));
    // The count stays at 1, so the caller must keep the object alive for as long as the set may
    // use it.
    EXPECT_EQ(counted->getRefCount(), 1);
    EXPECT_EQ(set->getObject("framework"), counted.get());
    attrtest::ComObject com;
    EXPECT_TRUE(set->setObject("component", &com));
    EXPECT_EQ(com.count, 2);
    CmObject* wrapper = set->getObject("component");
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->isClass("CmDelegatingUnknown"));
    // Removing the entry destroys the wrapper, which gives back its reference and takes the count
    // from 2 to 1.
    EXPECT_TRUE(set->remove("component"));
    EXPECT_EQ(com.count, 1);

    // copyTo carries numbers and texts (a number spelled as text stays text); answers the entry count.
    auto target = CmRef<FAttributeSetObject>::adopt(new FAttributeSetObject());
    // The answer counts the source's entries, not those transferred: "i", "s", "b" and "framework"
    // make 4, yet only "i" and "s" arrive.
    EXPECT_EQ(set->copyTo(target->getInterface()), 4);
    EXPECT_EQ(target->getSet()->find("s")->getType(), kAttrString);
    EXPECT_EQ(target->getSet()->find("i")->getInt(), 40);
    EXPECT_EQ(target->getSet()->find("b"), nullptr);
    EXPECT_EQ(target->getSet()->find("framework"), nullptr);

    // This was the last reference, so the set goes while `counted`, which it points to without a
    // reference, still exists.
    EXPECT_EQ(set->release(), 0u);
}

TEST(FAttributeSetObject, WrapsAHostSet)
{
    FAttributeSet host;
    {
        // Given a host set, the object works directly on it, so the value set through the
        // interface lands in `host`.
        auto object = CmRef<FAttributeSetObject>::adopt(new FAttributeSetObject(&host));
        object->getInterface()->setInt("x", 1);
    }
    EXPECT_NE(host.find("x"), nullptr); // the wrapper leaves the host's set alone
    FInterface* part = nullptr;
    auto object = CmRef<FAttributeSetObject>::adopt(new FAttributeSetObject());
    // The set answers to this identifier as well as to the `iid2` used in the previous test.
    // Success adds a reference, which the caller must release.
    EXPECT_EQ(object->queryInterface(FAttributeSetInterface::iid.bytes(), reinterpret_cast<void**>(&part)),
              kResultOk);
    EXPECT_EQ(object->getRefCount(), 2);
    part->release();
    FUID other(1, 2, 3, 4);
    EXPECT_EQ(object->queryInterface(other.bytes(), reinterpret_cast<void**>(&part)), kNoInterface);
    // A refused query also clears the output, so the pointer left from the earlier query can't be
    // used by mistake.
    EXPECT_EQ(part, nullptr);
    // No record of its own: CmObject's record and name.
    EXPECT_STREQ(object->getClassName(), "CmObject");
    EXPECT_TRUE(object->isClass("CmObject"));
    EXPECT_EQ(object->getClassRecord(), CmObject::staticRecord());
}
