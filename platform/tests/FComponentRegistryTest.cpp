#include "core/CmDelegatingUnknown.h"
#include "platform/tests/FComponentTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int32 gRegistryTestCreated = 0;

class RegistryTestService : public CmObject
{
    CM_CLASS_UNREGISTERED(RegistryTestService, CmObject)
public:
    CmObject* context = nullptr;
    std::string name;
};

CmObject* createRegistryTestService(CmObject* context, FComponentDescription* description)
{
    if (description->getName() == "Refusing")
        return nullptr;
    ++gRegistryTestCreated;
    auto service = new RegistryTestService();
    service->context = context;
    service->name = description->getName().text();
    return service;
}

// Built-in classes of two neighbouring categories, registered once.
void registerRegistryTestServices()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    FComponentRegistry* registry = FComponentRegistry::instance();
    FUID alpha(0xA1, 1, 1, 1), beta(0xB2, 2, 2, 2);
    registry->registerClass("Registry Test", "Beta", 1, &createRegistryTestService, &beta);
    registry->registerClass("Registry Test", "Alpha", 1, &createRegistryTestService, &alpha);
    registry->registerClass("Registry Test", "Refusing", 1, &createRegistryTestService, nullptr);
    registry->registerClass("Registry Tesu", "Neighbour", 1, &createRegistryTestService, nullptr);
    registry->registerClass("Registry Tess", "Before", 1, &createRegistryTestService, nullptr);
}

} // namespace

TEST(FComponentRegistry, CategoriesAreSortedRuns)
{
    registerRegistryTestServices();
    FComponentRegistry* registry = FComponentRegistry::instance();
    EXPECT_EQ(registry->countComponents("Registry Test"), 3);
    EXPECT_EQ(registry->countComponents("registry test"), 0); // the default case mode
    EXPECT_EQ(registry->countComponents("Nothing"), 0);
    EXPECT_STREQ(registry->findComponent("Registry Test", 0)->getName().text(), "Alpha");
    EXPECT_STREQ(registry->findComponent("Registry Test", 1)->getName().text(), "Beta");
    EXPECT_EQ(registry->findComponent("Registry Test", 3), nullptr); // the neighbour is never reached
    EXPECT_EQ(registry->findComponent("Registry Test", -1), nullptr);
    EXPECT_STREQ(registry->findComponent("Registry Tesu", 0)->getName().text(), "Neighbour");
}

TEST(FComponentRegistry, CreatesBuiltInClasses)
{
    registerRegistryTestServices();
    FComponentRegistry* registry = FComponentRegistry::instance();
    CmObject context;
    auto made = CmRef<CmObject>::adopt(registry->createComponent(&context, "Registry Test", 1));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getRefCount(), 1);
    EXPECT_EQ(static_cast<RegistryTestService*>(made.get())->name, "Beta");
    EXPECT_EQ(static_cast<RegistryTestService*>(made.get())->context, &context);

    auto byId = CmRef<CmObject>::adopt(registry->createComponentById(nullptr, FUID(0xA1, 1, 1, 1)));
    ASSERT_TRUE(byId);
    EXPECT_EQ(static_cast<RegistryTestService*>(byId.get())->name, "Alpha");
    EXPECT_EQ(registry->createComponentById(nullptr, FUID(0xDEAD, 0, 0, 0)), nullptr);
    EXPECT_EQ(registry->createComponent(nullptr, "Registry Test", 2), nullptr); // its function refuses
    EXPECT_EQ(registry->createComponent(nullptr, "Registry Test", 7), nullptr);
    // A built-in class is no module class.
    EXPECT_EQ(registry->createPluginComponent(FUID(0xA1, 1, 1, 1), false), nullptr);
}

TEST(FComponentRegistry, ModuleClassesRawAndWrapped)
{
    comptest::Setup& test = comptest::setup();
    FComponentRegistry* registry = FComponentRegistry::instance();
    EXPECT_EQ(registry->countComponents("Test Modules"), 2);
    EXPECT_EQ(registry->findComponent("Test Modules", 1)->getCardinality(), 0x7FFFFFFF);
    EXPECT_EQ(registry->findComponent("Test Modules", 0)->getCardinality(), 1);
    int32 alive = comptest::aliveComponents();

    FInterface* raw = registry->createPluginComponent(test.factory.persistentClass, false);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(comptest::aliveComponents(), alive + 1);
    EXPECT_EQ(test.module->getUseCount(), 0);
    raw->release();
    EXPECT_EQ(comptest::aliveComponents(), alive);

    // A wrapped instance counts in the module's use count; the last one unloads the module.
    FInterface* wrapped = registry->createPluginComponent(test.factory.persistentClass, true);
    ASSERT_NE(wrapped, nullptr);
    CmObject* wrapper = castInterface(wrapped, "CmObject");
    EXPECT_EQ(wrapper, nullptr); // the wrapper answers the component's interfaces only
    EXPECT_EQ(test.module->getUseCount(), 1);
    auto second = CmRef<CmObject>::adopt(registry->createComponentById(nullptr, test.factory.plainClass));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isClass("CmDelegatingUnknown"));
    EXPECT_EQ(test.module->getUseCount(), 2);
    int32 unloads = test.module->unloads;
    wrapped->release();
    EXPECT_EQ(test.module->getUseCount(), 1);
    second = nullptr;
    EXPECT_EQ(test.module->getUseCount(), 0);
    EXPECT_EQ(test.module->unloads, unloads + 1);
    EXPECT_EQ(test.factory.count, 1);
    EXPECT_EQ(comptest::aliveComponents(), alive);

    EXPECT_EQ(registry->createPluginComponent(FUID(0xBAD, 0, 0, 0), true), nullptr);
}
