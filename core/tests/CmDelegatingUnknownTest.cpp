/*
 * Checks a wrapper that holds a component of the test module, passes interface queries on to it,
 * and can save it and create it again from stored data. Stored data names the component's class
 * and carries its state. On restoring, the wrapper first compares the category it was given with
 * that of the class, then creates the component, then hands it the state. The tests share one
 * global test module, so they read the number of living components first and compare later counts
 * with that base. A scope around each wrapper makes its destructor run before such a comparison.
 */
#include "core/CmClassRecord.h"
#include "core/CmDelegatingUnknown.h"
#include "core/CmRef.h"
#include "core/CmUID.h"
#include "core/tests/CmArchiveTestSupport.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/tests/FComponentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A wrapper around a new persistent component of the test module, with a number in its state.
CmRef<CmDelegatingUnknown> delegatingTestWrapper(int32 value, bool persistent = true)
{
    // A null owner is passed below, so wrappers from this helper leave the module's use count
    // alone. With persistent set to false the component uses the plain class, which has no state
    // to store.
    comptest::Setup& test = comptest::setup();
    auto component = new comptest::Component(persistent ? test.factory.persistentClass : test.factory.plainClass,
                                             persistent);
    // Set directly on the component, so a test that later finds this number in a restored one
    // knows that it travelled through the stored form.
    component->value = value;
    return CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(component, nullptr));
}

// The downcast holds only for components made by the test module, and it goes through
// FPersistentInterface because getComponent returns a more general type. Callers check for null
// first when a restore may have failed.
comptest::Component* delegatingTestComponent(CmDelegatingUnknown* wrapper)
{
    return static_cast<comptest::Component*>(static_cast<FPersistentInterface*>(wrapper->getComponent()));
}

} // namespace

TEST(CmDelegatingUnknown, ForwardsQueriesAndCountsInItsOwner)
{
    comptest::Setup& test = comptest::setup();
    int32 alive = comptest::aliveComponents();
    auto component = new comptest::Component(test.factory.persistentClass, true);
    component->addRef(); // the test's own, beside the one the wrapper takes over
    {
        // The wrapper takes over the reference from new instead of adding one, so the component
        // stays at 2: this one and the test's own.
        auto wrapper = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(component, test.module));
        EXPECT_EQ(test.module->getUseCount(), 1);
        void* asked = nullptr;
        EXPECT_EQ(wrapper->queryInterface(FPersistentInterface::iid.bytes(), &asked), kResultOk);
        EXPECT_EQ(asked, static_cast<FPersistentInterface*>(component));
        // Three references: the test's, the wrapper's and the one that the successful query handed
        // out, which the next line gives back.
        EXPECT_EQ(component->count, 3);
        component->release();
        FUID other(9, 9, 9, 9);
        EXPECT_EQ(wrapper->queryInterface(other.bytes(), &asked), kNoInterface);
        // The pointer still held the earlier result before this query, so a failed query must
        // clear it and not just leave it alone.
        EXPECT_EQ(asked, nullptr);
        EXPECT_EQ(wrapper->queryInterface(CmObject::iid.bytes(), &asked), kNoInterface); // as the component

        // Copies share the component with a reference of their own and have no owner.
        auto copy = CmRef<CmObject>::adopt(wrapper->clone());
        // The test, the wrapper and the copy hold one each. The module's use count stays at 1
        // because the copy has no owner to count in.
        EXPECT_EQ(component->count, 3);
        EXPECT_EQ(test.module->getUseCount(), 1);
        EXPECT_FALSE(copy->isEqual(wrapper)); // different owners
        // Copying the ownerless copy gives a second ownerless wrapper of the same component.
        // Equality needs both to match, the component and the owner.
        CmDelegatingUnknown sameOwner(*static_cast<CmDelegatingUnknown*>(copy.get()));
        EXPECT_TRUE(copy->isEqual(&sameOwner));
    }
    EXPECT_EQ(test.module->getUseCount(), 0);
    // All three wrappers are gone and each gave back one reference, so only the test's own is
    // left; releasing it destroys the component.
    EXPECT_EQ(component->count, 1);
    component->release();
    EXPECT_EQ(comptest::aliveComponents(), alive);

    // A wrapper made by its factory has no component until it is restored.
    auto empty = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmDelegatingUnknown"));
    ASSERT_TRUE(empty);
    void* self = nullptr;
    // With a component the same query was refused above, since the component answers it. Without
    // one the wrapper answers for itself.
    EXPECT_EQ(empty->queryInterface(CmObject::iid.bytes(), &self), kResultOk);
    EXPECT_EQ(self, empty.get());
}

TEST(CmDelegatingUnknown, AttributeFormRecreatesTheComponent)
{
    int32 alive = comptest::aliveComponents();
    auto attributes = cmNew<FAttributes>();
    {
        auto wrapper = delegatingTestWrapper(42);
        EXPECT_TRUE(wrapper->storeAttributes(*attributes));
    }
    // The original is destroyed before anything is restored, so the 42 found further down can only
    // come from the attributes.
    EXPECT_EQ(comptest::aliveComponents(), alive);
    // Room for 32 hex digits and the terminator.
    char guid[33];
    comptest::setup().factory.persistentClass.toString(guid);
    EXPECT_STREQ(attributes->getCString("GUID"), guid);
    ASSERT_NE(attributes->getAttributes("ObjData"), nullptr);
    EXPECT_EQ(attributes->getAttributes("ObjData")->getInt64Value("value"), 42);

    // The category must be the one the test class is registered under, otherwise restoreAttributes
    // refuses to create anything.
    auto restored = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown("Test Modules"));
    EXPECT_TRUE(restored->restoreAttributes(*attributes));
    ASSERT_NE(restored->getComponent(), nullptr);
    EXPECT_EQ(delegatingTestComponent(restored)->value, 42);
    EXPECT_EQ(comptest::aliveComponents(), alive + 1);
    // Restoring again replaces the component.
    EXPECT_TRUE(restored->restoreAttributes(*attributes));
    // Still one more than the base: the second restore created a component and released the first.
    // A leak would show here as alive + 2.
    EXPECT_EQ(comptest::aliveComponents(), alive + 1);

    // A copy expects the same category.
    auto copy = CmRef<CmDelegatingUnknown>::adopt(static_cast<CmDelegatingUnknown*>(restored->clone()));
    EXPECT_STREQ(copy->getExpectedCategory(), "Test Modules");
}

// A class identifier in stored data is not enough to start a component. The wrapper must have been
// given the matching category by the code that made it.
TEST(CmDelegatingUnknown, StoredDataStartsOnlyComponentsItsOwnerExpects)
{
    int32 alive = comptest::aliveComponents();
    auto attributes = cmNew<FAttributes>();
    auto archived = cmNew<FAttributes>();
    {
        auto wrapper = delegatingTestWrapper(42);
        EXPECT_TRUE(wrapper->storeAttributes(*attributes));
        archived->setObject("wrapped", wrapper, false);
        // Flattening turns the wrapped object into plain attributes while the wrapper still
        // exists. The later count of living components shows that the archived set keeps no
        // component alive.
        EXPECT_TRUE(archived->flattenObjects());
    }
    struct Case
    {
        const char* expected; // null: a wrapper made by the class registry
        bool restores;
    } cases[] = {
        {nullptr, false}, {"", false}, {"Other Modules", false}, {"Test Modules", true},
    };
    // The same attributes serve all four cases, so the expected category is the only thing that
    // differs between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "made by the class registry");
        CmRef<CmDelegatingUnknown> wrapper =
            c.expected ? CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(c.expected))
                       : CmRef<CmDelegatingUnknown>::adopt(static_cast<CmDelegatingUnknown*>(
                             CmClassRegistry::instance()->createObject("CmDelegatingUnknown")));
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(wrapper->restoreAttributes(*attributes), c.restores);
        EXPECT_EQ(comptest::aliveComponents(), alive + (c.restores ? 1 : 0)); // nothing else was started
        if (c.restores) {
            ASSERT_NE(wrapper->getComponent(), nullptr);
            EXPECT_EQ(delegatingTestComponent(wrapper)->value, 42);
            // A refused class leaves the component in place.
            auto other = cmNew<FAttributes>();
            // Well formed, but no registered class has this identifier. The restore must fail
            // before it touches the present component, which keeps its 42.
            other->setCString("GUID", "0123456789ABCDEF0123456789ABCDEF", true);
            EXPECT_FALSE(wrapper->restoreAttributes(*other));
            EXPECT_EQ(delegatingTestComponent(wrapper)->value, 42);
        }
    }
    EXPECT_EQ(comptest::aliveComponents(), alive);

    // An archived wrapper in stored data (a settings file, a document) starts nothing when read...
    CmRef<FAttributes> stored(archived->getInstanceAttributes("wrapped"));
    ASSERT_TRUE(stored);
    // The wrapper is made by class name here and so expects no category. Its restore fails, and
    // the caller gets null instead of an empty wrapper.
    CmObject* made = archived->getObject("wrapped", "CmDelegatingUnknown");
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(comptest::aliveComponents(), alive);
    // ...while its owner, knowing the category, restores it from the same data.
    auto owned = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown("Test Modules"));
    EXPECT_TRUE(owned->restoreAttributes(*stored));
    ASSERT_NE(owned->getComponent(), nullptr);
    EXPECT_EQ(delegatingTestComponent(owned)->value, 42);
}

TEST(CmDelegatingUnknown, FailuresAnswerFalse)
{
    int32 alive = comptest::aliveComponents();
    {
        auto plain = delegatingTestWrapper(1, false);
        auto attributes = cmNew<FAttributes>();
        EXPECT_FALSE(plain->storeAttributes(*attributes));
        // A component that cannot store state is refused before anything is written, so not even
        // the identifier is left behind.
        EXPECT_EQ(attributes->countMembers(), 0);
        auto stream = cmNew<FMemoryStream>();
        archtest::TestArchive out(stream, true);
        EXPECT_FALSE(plain->save(out));

        auto failing = delegatingTestWrapper(2);
        // The failure now comes from the component itself, after the identifier was written. The
        // half-filled attributes are kept on purpose as input for a restore below.
        delegatingTestComponent(failing)->failStore = true;
        EXPECT_FALSE(failing->storeAttributes(*attributes));
        EXPECT_TRUE(attributes->hasMember("GUID")); // written before the state failed
        EXPECT_FALSE(attributes->hasMember("ObjData"));
        EXPECT_FALSE(failing->save(out));

        // Restoring: no identifier, an unknown class, no state.
        auto target = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown("Test Modules"));
        EXPECT_FALSE(target->restoreAttributes(*cmNew<FAttributes>()));
        auto unknown = cmNew<FAttributes>();
        unknown->setCString("GUID", "0123456789ABCDEF0123456789ABCDEF", true);
        EXPECT_FALSE(target->restoreAttributes(*unknown));
        EXPECT_EQ(target->getComponent(), nullptr);
        // The identifier is valid, so the component is created before the missing state is
        // noticed. A false result therefore does not mean that getComponent returns null.
        EXPECT_FALSE(target->restoreAttributes(*attributes)); // "ObjData" missing
        EXPECT_NE(target->getComponent(), nullptr);          // the new component stays
        // Replaces the text with a number under the same name: an identifier of the wrong type
        // counts as a failure too.
        unknown->setInt("GUID", 5);
        EXPECT_FALSE(target->restoreAttributes(*unknown));
    }
    EXPECT_EQ(comptest::aliveComponents(), alive);
}

TEST(CmDelegatingUnknown, BinaryFormCarriesTheClass)
{
    int32 alive = comptest::aliveComponents();
    auto stream = cmNew<FMemoryStream>();
    {
        auto wrapper = delegatingTestWrapper(7);
        archtest::TestArchive out(stream, true);
        EXPECT_TRUE(wrapper->save(out));
    }
    char hex[33];
    CmUID(comptest::setup().factory.persistentClass.bytes()).toHex(hex);
    // The identifier stands in the stream as 32 hex characters starting at byte 4, without a
    // terminator, hence the explicit length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->getData()) + 4, 32), hex);
    stream->writeInt32(0x7E57); // what follows the wrapper
    stream->rewind();
    {
        archtest::TestArchive in(stream, false);
        auto loaded = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown("Test Modules"));
        EXPECT_TRUE(loaded->load(in));
        ASSERT_NE(loaded->getComponent(), nullptr);
        // The state must reach the new component once, not once on creation and again on loading.
        EXPECT_EQ(delegatingTestComponent(loaded)->restores, 1);
        EXPECT_EQ(comptest::aliveComponents(), alive + 1);
    }
    EXPECT_EQ(comptest::aliveComponents(), alive);
    // A wrapper that expects no category (or another one) starts nothing; the reader can go on after it.
    for (const char* expected : {(const char*)nullptr, "Other Modules"}) {
        // Each round reads the same bytes from the start, with a new archive because the previous
        // one keeps its failed status.
        stream->rewind();
        archtest::TestArchive in(stream, false);
        auto loaded = CmRef<CmDelegatingUnknown>::adopt(expected ? new CmDelegatingUnknown(expected)
                                                                 : new CmDelegatingUnknown());
        EXPECT_FALSE(loaded->load(in));
        EXPECT_EQ(loaded->getComponent(), nullptr);
        // The refusal is reported through the archive's status as well as the result, though the
        // wrapper's data has been read to its end.
        EXPECT_EQ(in.getStatus(), kArchiveLoadFailed);
        EXPECT_EQ(comptest::aliveComponents(), alive);
        int32 next = 0;
        // Read from the stream itself, not through the failed archive. Getting the marker back
        // shows that the refused load consumed the wrapper's bytes exactly, no more and no fewer.
        EXPECT_TRUE(stream->readInt32(&next));
        EXPECT_EQ(next, 0x7E57);
    }

    // An interface value of an attribute is written through a temporary wrapper.
    auto values = cmNew<FMemoryStream>();
    {
        auto wrapper = delegatingTestWrapper(3);
        FAttributeValue value;
        // The value gets the bare component, not the wrapper around it, so save has to supply a
        // wrapper to record the class.
        value.setInterface(wrapper->getComponent(), kAttrShared);
        archtest::TestArchive out(values, true);
        EXPECT_TRUE(value.save(out));
    }
    // Also covers the temporary wrapper: had it kept its reference to the component, the count
    // would stay one too high.
    EXPECT_EQ(comptest::aliveComponents(), alive);
    values->rewind();
    {
        // Read back, no owner says which component it expects: none is started and the value stays empty.
        archtest::TestArchive in(values, false);
        FAttributeValue back;
        EXPECT_FALSE(back.load(in));
        EXPECT_EQ(back.getInterface(), nullptr);
        EXPECT_EQ(comptest::aliveComponents(), alive);
    }

    // A value set (a message read from a stream) leaves such a value out and keeps the others.
    auto setBytes = cmNew<FMemoryStream>();
    {
        auto wrapper = delegatingTestWrapper(4);
        FAttributeSet set;
        set.setInterface("component", wrapper->getComponent(), 2);
        set.setInt("number", 9);
        archtest::TestArchive out(setBytes, true);
        EXPECT_TRUE(set.save(out));
    }
    setBytes->rewind();
    {
        archtest::TestArchive in(setBytes, false);
        FAttributeSet back;
        // Unlike the single value above, the set reports success although one member could not be
        // restored, so callers must look for the member itself.
        EXPECT_TRUE(back.load(in));
        // The name is missing altogether; it is not kept with an empty value.
        EXPECT_EQ(back.find("component"), nullptr);
        int64 number = 0;
        EXPECT_TRUE(back.getInt("number", number));
        EXPECT_EQ(number, 9);
    }
    EXPECT_EQ(comptest::aliveComponents(), alive);
}
