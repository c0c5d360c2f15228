#include "core/CmDelegatingUnknown.h"
#include "core/CmRef.h"
#include "core/CmUID.h"
#include "core/tests/CmArchiveTestSupport.h"
#include "persistence/attributes/FAttributeValue.h"
#include "platform/tests/FComponentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A wrapper around a new persistent component of the test module, with a number in its state.
CmRef<CmDelegatingUnknown> delegatingTestWrapper(int32 value, bool persistent = true)
{
    comptest::Setup& test = comptest::setup();
    auto component = new comptest::Component(persistent ? test.factory.persistentClass : test.factory.plainClass,
                                             persistent);
    component->value = value;
    return CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(component, nullptr));
}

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
        auto wrapper = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown(component, test.module));
        EXPECT_EQ(test.module->getUseCount(), 1);
        void* asked = nullptr;
        EXPECT_EQ(wrapper->queryInterface(FPersistentInterface::iid.bytes(), &asked), kResultOk);
        EXPECT_EQ(asked, static_cast<FPersistentInterface*>(component));
        EXPECT_EQ(component->count, 3);
        component->release();
        FUID other(9, 9, 9, 9);
        EXPECT_EQ(wrapper->queryInterface(other.bytes(), &asked), kNoInterface);
        EXPECT_EQ(asked, nullptr);
        EXPECT_EQ(wrapper->queryInterface(CmObject::iid.bytes(), &asked), kNoInterface); // as the component

        // Copies share the component with a reference of their own and have no owner.
        auto copy = CmRef<CmObject>::adopt(wrapper->clone());
        EXPECT_EQ(component->count, 3);
        EXPECT_EQ(test.module->getUseCount(), 1);
        EXPECT_FALSE(copy->isEqual(wrapper)); // different owners
        CmDelegatingUnknown sameOwner(*static_cast<CmDelegatingUnknown*>(copy.get()));
        EXPECT_TRUE(copy->isEqual(&sameOwner));
    }
    EXPECT_EQ(test.module->getUseCount(), 0);
    EXPECT_EQ(component->count, 1);
    component->release();
    EXPECT_EQ(comptest::aliveComponents(), alive);

    // A wrapper made by its factory has no component until it is restored.
    auto empty = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmDelegatingUnknown"));
    ASSERT_TRUE(empty);
    void* self = nullptr;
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
    EXPECT_EQ(comptest::aliveComponents(), alive);
    char guid[33];
    comptest::setup().factory.persistentClass.toString(guid);
    EXPECT_STREQ(attributes->getCString("GUID"), guid);
    ASSERT_NE(attributes->getAttributes("ObjData"), nullptr);
    EXPECT_EQ(attributes->getAttributes("ObjData")->getInt64Value("value"), 42);

    auto restored = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown());
    EXPECT_TRUE(restored->restoreAttributes(*attributes));
    ASSERT_NE(restored->getComponent(), nullptr);
    EXPECT_EQ(delegatingTestComponent(restored)->value, 42);
    EXPECT_EQ(comptest::aliveComponents(), alive + 1);
    // Restoring again replaces the component.
    EXPECT_TRUE(restored->restoreAttributes(*attributes));
    EXPECT_EQ(comptest::aliveComponents(), alive + 1);

    // An object restored from an archived placeholder goes through the class registry.
    auto archived = cmNew<FAttributes>();
    archived->setObject("wrapped", restored, false);
    EXPECT_TRUE(archived->flattenObjects());
    CmObject* made = archived->getObject("wrapped", "CmDelegatingUnknown");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(delegatingTestComponent(static_cast<CmDelegatingUnknown*>(made))->value, 42);
    made->decRef();
}

TEST(CmDelegatingUnknown, FailuresAnswerFalse)
{
    int32 alive = comptest::aliveComponents();
    {
        auto plain = delegatingTestWrapper(1, false);
        auto attributes = cmNew<FAttributes>();
        EXPECT_FALSE(plain->storeAttributes(*attributes));
        EXPECT_EQ(attributes->countMembers(), 0);
        auto stream = cmNew<FMemoryStream>();
        archtest::TestArchive out(stream, true);
        EXPECT_FALSE(plain->save(out));

        auto failing = delegatingTestWrapper(2);
        delegatingTestComponent(failing)->failStore = true;
        EXPECT_FALSE(failing->storeAttributes(*attributes));
        EXPECT_TRUE(attributes->hasMember("GUID")); // written before the state failed
        EXPECT_FALSE(attributes->hasMember("ObjData"));
        EXPECT_FALSE(failing->save(out));

        // Restoring: no identifier, an unknown class, no state.
        auto target = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown());
        EXPECT_FALSE(target->restoreAttributes(*cmNew<FAttributes>()));
        auto unknown = cmNew<FAttributes>();
        unknown->setCString("GUID", "0123456789ABCDEF0123456789ABCDEF", true);
        EXPECT_FALSE(target->restoreAttributes(*unknown));
        EXPECT_EQ(target->getComponent(), nullptr);
        EXPECT_FALSE(target->restoreAttributes(*attributes)); // "ObjData" missing
        EXPECT_NE(target->getComponent(), nullptr);          // the new component stays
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
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream->getData()) + 4, 32), hex);
    stream->rewind();
    {
        archtest::TestArchive in(stream, false);
        auto loaded = CmRef<CmDelegatingUnknown>::adopt(new CmDelegatingUnknown());
        EXPECT_TRUE(loaded->load(in));
        ASSERT_NE(loaded->getComponent(), nullptr);
        EXPECT_EQ(delegatingTestComponent(loaded)->restores, 1);
        EXPECT_EQ(comptest::aliveComponents(), alive + 1);
    }
    EXPECT_EQ(comptest::aliveComponents(), alive);

    // An interface value of an attribute is written through a temporary wrapper.
    auto values = cmNew<FMemoryStream>();
    {
        auto wrapper = delegatingTestWrapper(3);
        FAttributeValue value;
        value.setInterface(wrapper->getComponent(), kAttrShared);
        archtest::TestArchive out(values, true);
        EXPECT_TRUE(value.save(out));
    }
    EXPECT_EQ(comptest::aliveComponents(), alive);
    values->rewind();
    {
        archtest::TestArchive in(values, false);
        FAttributeValue back;
        EXPECT_TRUE(back.load(in));
        EXPECT_EQ(back.getType(), kAttrInterface);
        ASSERT_NE(back.getInterface(), nullptr);
        EXPECT_EQ(comptest::aliveComponents(), alive + 1);
    }
    EXPECT_EQ(comptest::aliveComponents(), alive);
}
