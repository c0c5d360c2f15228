#include "core/CmDelegatingUnknown.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "platform/tests/FComponentTestSupport.h"
#include "platform/tests/StandinModuleSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

namespace {

class MatchBase : public CmObject
{
    CM_CLASS_UNREGISTERED(MatchBase, CmObject)
};

class MatchDerived : public MatchBase
{
    CM_CLASS_UNREGISTERED(MatchDerived, MatchBase)
};

CmObject* createPlain(CmObject*, FComponentDescription*) { return new CmObject(); }
CmObject* createDerived(CmObject*, FComponentDescription*) { return new MatchDerived(); }

} // namespace

TEST(FComponentRegistry, LookupsByNameAffinityAndSequence)
{
    FComponentRegistry registry;
    FUID first(0xC1, 0, 0, 1), twin(0xC1, 0, 0, 2);
    registry.registerClass("Lookup", "Twin", 1, &createPlain, &first);
    registry.registerClass("Lookup", "Twin", 1, &createPlain, &twin);
    registry.registerClass("Lookup", "CmObject", 1, &createPlain, nullptr);
    registry.registerClass("Lookup", "MatchBase", 1, &createPlain, nullptr);
    registry.registerClass("Lookup", "MatchDerived", 1, &createDerived, nullptr);

    // Both twins are kept; by name (without regard to case) the first in list order answers.
    EXPECT_EQ(registry.findComponentByName("Lookup", "tWIN")->getClassId(), first);
    EXPECT_EQ(registry.findComponentByName("Lookup", "Nothing"), nullptr);
    EXPECT_EQ(registry.findComponentByName("lookup", "Twin"), nullptr);

    MatchDerived derived;
    MatchBase base;
    CmObject plain;
    EXPECT_STREQ(registry.findComponentMatching(&derived, "Lookup")->getName().getText(), "MatchDerived");
    // Not the own class: the first description naming a class the object is a type of (list order).
    EXPECT_STREQ(registry.findComponentMatching(&base, "Lookup")->getName().getText(), "MatchBase");
    EXPECT_STREQ(registry.findComponentMatching(&plain, "Lookup")->getName().getText(), "CmObject");
    EXPECT_EQ(registry.findComponentMatching(&plain, "Elsewhere"), nullptr);

    FComponentDescription* a = registry.findComponent("Lookup", 0);
    FComponentDescription* b = registry.findComponent("Lookup", 1);
    int32 na = a->getSequenceNumber();
    int32 nb = b->getSequenceNumber();
    EXPECT_EQ(nb, na + 1);
    EXPECT_EQ(a->getSequenceNumber(), na);
    EXPECT_EQ(registry.findComponentBySequence("Lookup", nb), b);

    EXPECT_STREQ(registry.getComponentName("Lookup", 1), "MatchBase");
    EXPECT_EQ(registry.getComponentName("Lookup", 5), nullptr);
    EXPECT_STREQ(registry.getComponentNameById(twin), "Twin");
    EXPECT_EQ(registry.getCardinality("Lookup", 9), 1);
    EXPECT_TRUE(registry.isAvailable(first));
    EXPECT_FALSE(registry.isAvailable(FUID(0xDEAD, 0, 0, 0)));

    // Creation of a class: another class is released and refused.
    auto asDerived = CmRef<CmObject>::adopt(registry.createComponentOfClass("MatchBase", nullptr, "Lookup", 2));
    EXPECT_TRUE(asDerived);
    EXPECT_EQ(registry.createComponentOfClass("MatchBase", nullptr, "Lookup", 0), nullptr);
    EXPECT_EQ(registry.createComponentByNameOfClass("MatchDerived", nullptr, "Lookup", "twin"), nullptr);
    auto byId = CmRef<CmObject>::adopt(registry.createComponentByIdOfClass("CmObject", nullptr, twin));
    EXPECT_TRUE(byId);
    auto matching = CmRef<CmObject>::adopt(registry.createComponentMatching(&derived, "Lookup"));
    EXPECT_TRUE(matching && matching->isClass("MatchDerived"));
}

TEST(FComponentRegistry, AvailableFlagFromTheSettings)
{
    FDefaultPool::instance()->setInt("Components\\Category Flagged\\Available", "Off", 0);
    FComponentRegistry registry;
    FUID off(0xF1A6, 0, 0, 1);
    registry.registerClass("Flagged", "Off", 1, &createPlain, &off);
    registry.registerClass("Flagged", "On", 1, &createPlain, nullptr);
    EXPECT_FALSE(registry.isAvailable(off));
    EXPECT_TRUE(registry.findComponentByName("Flagged", "On")->isAvailable());
    // Found and created like any other; the creation marks it available.
    EXPECT_EQ(registry.countComponents("Flagged"), 2);
    auto made = CmRef<CmObject>::adopt(registry.createComponentById(nullptr, off));
    EXPECT_TRUE(made);
    EXPECT_TRUE(registry.isAvailable(off));
}

namespace {

CmObject* adaptFilter(CmObject* wrapper, FComponentDescription* description)
{
    if (!description || description->getName() == "Lying Filter")
        return nullptr;
    auto host = new CmLinkedList(); // a host object that holds the wrapper
    host->setOwnership(CmContainer::kSharesElements);
    host->append(wrapper);
    return host;
}

const FUID kWrappedIid(0x3A3A3A3A, 1, 2, 3);

class WrappedComponent : public FInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (FUID::equal(iid, kWrappedIid.bytes()) || FUID::equal(iid, FInterface::iid.bytes())) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return uint32(++count); }
    uint32 CM_COMCALL release() override { return uint32(--count); }
    int32 count = 1;
};

CmObject* adaptWrapped(CmObject* wrapper, FComponentDescription* description)
{
    EXPECT_EQ(description, nullptr);
    wrapper->addRef();
    return wrapper;
}

} // namespace

// Instances of the stand-in modules through the registry and the adapters.
TEST(FComponentRegistry, ModuleInstancesAndAdapters)
{
    static bool adapted = FComponentRegistry::registerWrapper(STANDIN_FILTER_CATEGORY, &adaptFilter);
    ASSERT_TRUE(adapted);
    FComponentRegistry registry;
    ASSERT_EQ(registry.countComponents(STANDIN_FILTER_CATEGORY), 4);
    FModuleBase* tools = registry.findModule("StandinTools");
    ASSERT_NE(tools, nullptr);

    // No adapter for the category: the wrapper itself; it holds the module loaded while it lives.
    auto tool = CmRef<CmObject>::adopt(registry.createComponentByName(nullptr, STANDIN_TOOL_CATEGORY, "tool a"));
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->isClass("CmDelegatingUnknown"));
    EXPECT_TRUE(tools->isLoaded());
    EXPECT_EQ(tools->getUseCount(), 1);
    void* probe = nullptr;
    ASSERT_EQ(tool->queryInterface(standintest::id(kStandinProbeWords).bytes(), &probe), kResultOk);
    EXPECT_EQ(static_cast<StandinProbeInterface*>(probe)->getClassWord(), kStandinToolAWords[0]);
    static_cast<StandinProbeInterface*>(probe)->release();
    tool = nullptr;
    EXPECT_FALSE(tools->isLoaded());

    // The category's adapter makes the host object; an adapter that declines leaves nothing.
    auto filter = CmRef<CmObject>::adopt(registry.createComponentByName(nullptr, STANDIN_FILTER_CATEGORY, "Filter"));
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isClass("CmLinkedList"));
    EXPECT_EQ(tools->getUseCount(), 1);
    filter = nullptr;
    EXPECT_EQ(tools->getUseCount(), 0);
    EXPECT_EQ(registry.createComponentByName(nullptr, STANDIN_FILTER_CATEGORY, "Lying Filter"), nullptr);

    // Raw instances do not count in the module.
    FInterface* raw = registry.createPluginComponent(standintest::id(kStandinToolBWords), false);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(castInterface(raw, "CmObject"), nullptr);
    raw->release();

    // An interface that a component hands in becomes a host object through the interface adapters.
    static bool interfaceAdapted = FComponentRegistry::registerInterfaceWrapper(kWrappedIid, &adaptWrapped);
    ASSERT_TRUE(interfaceAdapted);
    WrappedComponent component;
    CmObject* host = FComponentRegistry::wrapInterface(&component);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(component.count, 1); // the caller's reference went to the host object
    host->release();
    EXPECT_EQ(component.count, 0);
    FInterface* other = FComponentRegistry::instance()->getInterface();
    EXPECT_EQ(FComponentRegistry::wrapInterface(other), nullptr);
}

// The registry as a component sees it, through the host class registry.
TEST(FComponentRegistry, InterfaceForComponents)
{
    // (Its host class registration is checked with the others in the host class registry's test.)
    FComponentRegistryInterface* registry = FComponentRegistry::instance()->getInterface();
    void* same = nullptr;
    EXPECT_EQ(registry->queryInterface(FInterface::iid.bytes(), &same), kResultOk);
    EXPECT_EQ(same, registry);
    EXPECT_EQ(registry->queryInterface(FUID(0x1234, 5, 6, 7).bytes(), &same), kNoInterface);
    EXPECT_EQ(same, nullptr);
    EXPECT_EQ(registry->addRef(), 1u);
    EXPECT_EQ(registry->release(), 1u);

    EXPECT_EQ(registry->countComponents(STANDIN_TOOL_CATEGORY), 4);
    EXPECT_STREQ(registry->getComponentName(STANDIN_TOOL_CATEGORY, 0), "More First");
    EXPECT_EQ(registry->getComponentName(STANDIN_TOOL_CATEGORY, 4), nullptr);
    FInterface* instance = registry->createPluginInstance(STANDIN_TOOL_CATEGORY, "TOOL B");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(registry->releaseInstance(instance), 0u);
    EXPECT_EQ(registry->createPluginInstance("Registry Test", "Alpha"), nullptr); // no module class
    comptest::Factory stranger;
    EXPECT_EQ(registry->registerFactoryClasses(&stranger, nullptr), kInvalidArgument);
}

namespace {

// Lists module files without taking their classes: the module asks for that itself.
class ListingRegistry : public FComponentRegistry
{
public:
    bool restoreClassInfo(FDefaults*, FModuleBase*) override { return false; }
    bool storeClassInfo(FDefaults*, FModuleBase*) override { return true; }
};

} // namespace

TEST(FComponentRegistry, ModuleRegistersItsOwnClassesWithTheirLocations)
{
    ListingRegistry registry;
    ASSERT_TRUE(registry.addModuleFile(standintest::modulePath("StandinTools.dll")));
    FDefaultPool::instance()->removeDefaults("Components\\StandinTools", 1);
    EXPECT_EQ(registry.findComponentById(standintest::id(kStandinToolAWords)), nullptr);
    auto module = static_cast<FModule*>(registry.findModule("StandinTools"));
    FPluginFactoryInterface* factory = module->getFactory(true);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(registry.getInterface()->registerFactoryClasses(factory, factory), kResultOk);
    FComponentDescription* toolA = registry.findComponentById(standintest::id(kStandinToolAWords));
    ASSERT_NE(toolA, nullptr);
    EXPECT_STREQ(toolA->getModulePath()->getFullPathText().getText(), "C:\\Standin\\Tool A.bin");
    EXPECT_STREQ(toolA->getModuleName().getText(), "Tool A.bin");
    EXPECT_STREQ(toolA->getFolder().getText(), "Standin Folder\\" STANDIN_TOOL_CATEGORY);
    // Asked again, every class is known: nothing is added.
    int32 before = registry.countComponents(STANDIN_TOOL_CATEGORY);
    EXPECT_EQ(registry.getInterface()->registerFactoryClasses(factory, nullptr), kResultOk);
    EXPECT_EQ(registry.countComponents(STANDIN_TOOL_CATEGORY), before);
}

TEST(FComponentRegistry, BuiltInClassesAnswerTheProgramFile)
{
    FComponentRegistry registry;
    registry.registerClass("Built In", "One", 1, &createPlain, nullptr);
    FComponentDescription* one = registry.findComponent("Built In", 0);
    char file[MAX_PATH];
    GetModuleFileNameA(nullptr, file, sizeof file);
    EXPECT_STREQ(one->getModuleName().getText(), "platform_tests.exe");
    EXPECT_EQ(_stricmp(one->getModulePath()->getFullPathText().getText(), file), 0);
    EXPECT_FALSE(one->getVendor().isEmpty());
}

// Registering n classes in scattered order and reaching each by category and index, and some by name, finds
// each place by halving, not by a walk from the first description: for n classes and ten times as many
// the texts compared grow at most as n log n. The descriptions stay sorted runs of their categories.
TEST(FComponentRegistry, ManyClassesAreFiledAndFoundInNLogN)
{
    auto fill = [](int32 count) {
        FComponentRegistry registry;
        std::vector<std::string> names;
        for (int32 i = 0; i < count; ++i) {
            names.push_back("Class " + std::to_string(100000 + (int64(i) * 7919) % count));
            ASSERT_TRUE(registry.registerClass("Work Test", names.back().c_str(), 1, &createRegistryTestService, nullptr));
            if (i % 100 == 0) {
                registry.registerClass("Work Tesa", names.back().c_str(), 1, &createRegistryTestService, nullptr);
                registry.registerClass("Work Tesz", names.back().c_str(), 1, &createRegistryTestService, nullptr);
            }
        }
        std::sort(names.begin(), names.end());
        for (int32 i = 0; i < count; ++i)
            ASSERT_EQ(names[size_t(i)], registry.findComponent("Work Test", i)->getName().text()) << i;
        EXPECT_EQ(nullptr, registry.findComponent("Work Test", count)) << "the neighbour's run is not reached";
        EXPECT_STREQ("Class 100000", registry.findComponent("Work Tesa", 0)->getName().text());
        for (const std::string& name : {names[0], names[size_t(count / 2)]})
            EXPECT_EQ(name, registry.findComponentByName("Work Test", name.c_str())->getName().text());
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN([&](int32 count) { return cmListWorkOf(fill, count); }, 300, 10, shown)) << shown;
}

// Classes registered with identifiers of their own are found by identifier with a bounded number of
// descriptions compared; one that several carry (none, for built-in classes without one) is the first of
// them in the list, as before.
TEST(FComponentRegistry, ClassesAreFoundByTheirIdentifierWithoutAWalk)
{
    auto work = [](int32 count) {
        FComponentRegistry registry;
        auto idOf = [](int32 i) {
            uint32 words[4] = {0x5EED0000u, uint32(i), 0x12345678u, uint32(i) * 2654435761u};
            return FUID(words);
        };
        const int64 before = cmElementVisits();
        for (int32 i = 0; i < count; ++i) {
            const FUID id = idOf(i);
            EXPECT_TRUE(registry.registerClass("Id Test", ("Class " + std::to_string(count - i)).c_str(), 1,
                                               &createRegistryTestService, &id));
        }
        for (int32 i = 0; i < count; ++i) {
            FComponentDescription* found = registry.findComponentById(idOf(i));
            EXPECT_TRUE(found && found->getName() == ("Class " + std::to_string(count - i)).c_str()) << i;
        }
        EXPECT_EQ(registry.findComponentById(idOf(count)), nullptr);
        return cmElementVisits() - before + count;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;

    FComponentRegistry registry;
    registry.registerClass("Shared", "Later", 1, &createRegistryTestService, nullptr);
    registry.registerClass("Shared", "Earlier", 1, &createRegistryTestService, nullptr);
    ASSERT_NE(registry.findComponentById(FUID()), nullptr);
    EXPECT_STREQ(registry.findComponentById(FUID())->getName().text(), "Earlier") << "first in the sorted list";
}
