// The component-facing dependency registry: component subjects and dependants, framework subjects seen
// from components, deferred component signals and the references they hold.
#include "core/FDependencies.h"
#include "core/FPlugDependencies.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& plugLog()
{
    static std::vector<std::string> log;
    return log;
}

// A component object: COM entries with a count of its own, no framework object behind it.
class PlugSubject : public FInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (FUID::equal(iid, FInterface::iid.bytes())) {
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

// An interface that answers nothing, not even the base identifier.
class PlugOpaque : public FInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
};

class PlugDependant : public FDependentInterface
{
public:
    explicit PlugDependant(const char* name) : name(name) {}
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    tresult CM_COMCALL update(FInterface* subject, int32 code) override
    {
        lastSubject = subject;
        plugLog().push_back(name + ":" + std::to_string(code));
        return kResultOk;
    }
    std::string name;
    FInterface* lastSubject = nullptr;
};

class PlugFrameworkSubject : public CmObject
{
    CM_CLASS_UNREGISTERED(PlugFrameworkSubject, CmObject)
public:
    void changed() override { plugLog().push_back("F!"); }
};

class PlugFrameworkDependant : public CmObject
{
    CM_CLASS_UNREGISTERED(PlugFrameworkDependant, CmObject)
public:
    void update(CmObject*, int32 code) override { plugLog().push_back("fw:" + std::to_string(code)); }
};

typedef std::vector<std::string> PlugLogLines;

struct PlugDependenciesTest : ::testing::Test
{
    FPlugDependencies* plug = nullptr;
    void SetUp() override
    {
        plugLog().clear();
        plug = FPlugDependencies::getInstance();
    }
    void TearDown() override
    {
        FPlugDependencies::terminate();
        EXPECT_EQ(FPlugDependencies::current(), nullptr);
    }
};

} // namespace

TEST_F(PlugDependenciesTest, RegistryIdentityAndKeys)
{
    EXPECT_EQ(FPlugDependencies::getInstance(), plug);
    EXPECT_EQ(FPlugDependencies::current(), plug);
    EXPECT_EQ(FPlugDependencies::hostGetter(), static_cast<FInterface*>(plug));
    void* obj = nullptr;
    EXPECT_EQ(plug->queryInterface(FPlugDependenciesInterface::iid.bytes(), &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<FPlugDependenciesInterface*>(plug));
    EXPECT_EQ(plug->queryInterface(FDependentInterface::iid.bytes(), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(plug->addRef(), 1u);
    EXPECT_EQ(plug->release(), 1u);

    PlugSubject component;
    PlugFrameworkSubject framework;
    PlugOpaque opaque;
    EXPECT_EQ(FPlugDependencies::subjectKey(&component), &component);
    EXPECT_EQ(component.count, 1) << "the key holds no reference";
    EXPECT_EQ(FPlugDependencies::subjectKey(&framework), static_cast<CmObject*>(&framework));
    EXPECT_EQ(FPlugDependencies::subjectKey(&opaque), nullptr);
    EXPECT_EQ(FPlugDependencies::subjectKey(nullptr), nullptr);

    PlugDependant d("D");
    EXPECT_EQ(plug->addDependent(&opaque, &d), kResultFalse);
    EXPECT_EQ(plug->removeDependent(&opaque, &d), kResultFalse);
    EXPECT_EQ(plug->signal(&opaque, 1), kResultFalse);
    EXPECT_EQ(plug->deferSignal(&opaque, 1), kResultFalse);
}

TEST_F(PlugDependenciesTest, ComponentSubjectSignalsAndDeferredSignals)
{
    PlugSubject subject;
    PlugDependant a("A"), b("B");
    EXPECT_EQ(plug->addDependent(&subject, &a), kResultOk);
    EXPECT_EQ(plug->addDependent(&subject, &b), kResultOk);
    EXPECT_EQ(plug->signal(&subject, 4), kResultOk);
    EXPECT_EQ(plugLog(), (PlugLogLines{"A:4", "B:4"}));
    EXPECT_EQ(a.lastSubject, &subject);

    plugLog().clear();
    EXPECT_EQ(plug->deferSignal(&subject, 1), kResultOk);
    EXPECT_EQ(plug->deferSignal(&subject, 1), kResultOk);
    EXPECT_EQ(plug->deferSignal(&subject, 2), kResultOk);
    EXPECT_EQ(plug->queuedCount(), 2);
    EXPECT_EQ(subject.count, 3) << "each waiting signal holds a reference";
    EXPECT_TRUE(plugLog().empty());
    // The framework manager's delivery pass runs the component queue too.
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ(plugLog(), (PlugLogLines{"A:1", "B:1", "A:2", "B:2"}));
    EXPECT_EQ(subject.count, 1);

    // Removing the last dependant drops the waiting signals and their references.
    plugLog().clear();
    plug->deferSignal(&subject, 5);
    EXPECT_EQ(plug->removeDependent(&subject, &a), kResultOk);
    EXPECT_EQ(plug->queuedCount(), 1);
    EXPECT_EQ(plug->removeDependent(&subject, &b), kResultOk);
    EXPECT_EQ(plug->queuedCount(), 0);
    EXPECT_EQ(subject.count, 1);
    EXPECT_FALSE(plug->hasDependents(&subject));
    // Without dependants nothing is queued.
    plug->deferSignal(&subject, 5);
    EXPECT_EQ(plug->queuedCount(), 0);
    EXPECT_EQ(subject.count, 1);

    // A waiting signal dropped with the registry gives its reference back.
    plug->addDependent(&subject, &a);
    plug->deferSignal(&subject, 6);
    EXPECT_EQ(subject.count, 2);
    FPlugDependencies::terminate();
    EXPECT_EQ(subject.count, 1);
    plug = FPlugDependencies::getInstance();
}

TEST_F(PlugDependenciesTest, FrameworkSubjectsReachBothKindsOfDependants)
{
    PlugFrameworkSubject subject;
    PlugFrameworkDependant fw;
    PlugDependant component("C");
    subject.addDependent(&fw);
    plug->addDependent(&subject, &component);

    // A component signalling a framework object: the framework dependants, the component ones, changed.
    EXPECT_EQ(plug->signal(&subject, 1), kResultOk);
    EXPECT_EQ(plugLog(), (PlugLogLines{"fw:1", "C:1", "F!"}));
    EXPECT_EQ(component.lastSubject, static_cast<FInterface*>(static_cast<CmObject*>(&subject)));

    // Deferred through the framework queue, once per pair.
    plugLog().clear();
    plug->deferSignal(&subject, 3);
    subject.deferSignal(3);
    EXPECT_EQ(plug->queuedCount(), 0);
    EXPECT_TRUE(FDependencies::instance()->isQueued(&subject, 3));
    FDependencies::instance()->deliverDeferred(&subject);
    EXPECT_EQ(plugLog(), (PlugLogLines{"fw:3", "C:3", "F!"}));

    // Only a component dependant: deferred signals still wait for delivery.
    plugLog().clear();
    subject.removeDependent(&fw);
    subject.deferSignal(7);
    EXPECT_TRUE(plugLog().empty());
    FDependencies::instance()->deliverDeferred(&subject);
    EXPECT_EQ(plugLog(), (PlugLogLines{"C:7", "F!"}));

    plug->removeDependent(&subject, &component);
    plugLog().clear();
    subject.deferSignal(7);
    EXPECT_EQ(plugLog(), (PlugLogLines{"F!"})) << "no dependant left: changed at once";
}

namespace {

// A framework subject made in storage the test owns, so that a later one can be made at its address.
class PlugGoneSubject : public CmObject
{
    CM_CLASS_UNREGISTERED(PlugGoneSubject, CmObject)
public:
    explicit PlugGoneSubject(const char* name) : name(name) {}
    void changed() override { plugLog().push_back(name + "!"); }
    std::string name;
};

struct PlugGoneSlot
{
    alignas(PlugGoneSubject) unsigned char bytes[sizeof(PlugGoneSubject)];
    PlugGoneSubject* make(const char* name) { return new (bytes) PlugGoneSubject(name); }
    // Ends the object without freeing its storage.
    static void end(PlugGoneSubject* object) { object->destroy(0); }
};

} // namespace

// A framework subject that goes with component dependants or signals left takes them with it: a later
// object made at its address tells nobody through the stale key.
TEST_F(PlugDependenciesTest, AFrameworkSubjectThatGoesLeavesNoComponentDependantsAtItsAddress)
{
    struct Road
    {
        const char* road;
        // Registers `c` on the subject that is about to go, and queues what the road queues.
        void (*arm)(FPlugDependencies*, PlugGoneSubject*, PlugDependant*);
    };
    const Road roads[] = {
        {"a component dependant registered",
         [](FPlugDependencies* plug, PlugGoneSubject* gone, PlugDependant* c) { plug->addDependent(gone, c); }},
        {"registered twice",
         [](FPlugDependencies* plug, PlugGoneSubject* gone, PlugDependant* c) {
             plug->addDependent(gone, c);
             plug->addDependent(gone, c);
         }},
        {"a deferred signal waits for the component dependant",
         [](FPlugDependencies* plug, PlugGoneSubject* gone, PlugDependant* c) {
             plug->addDependent(gone, c);
             plug->deferSignal(gone, 4);
         }},
    };
    PlugDependant c("C"), other("O");
    PlugGoneSubject stays("T");
    plug->addDependent(&stays, &other);
    for (const Road& road : roads) {
        SCOPED_TRACE(road.road);
        plugLog().clear();
        PlugGoneSlot slot;
        PlugGoneSubject* gone = slot.make("G");
        road.arm(plug, gone, &c);
        PlugGoneSlot::end(gone);
        PlugGoneSubject* next = slot.make("N");
        EXPECT_FALSE(plug->hasDependents(next));
        EXPECT_FALSE(plug->isRegistered(next, &c));
        EXPECT_FALSE(FDependencies::instance()->isQueued(next, 4));
        FDependencies::instance()->deliverDeferred();
        next->signal(1);
        EXPECT_EQ(plugLog(), (PlugLogLines{"N!"})) << "nothing told through the stale key";
        EXPECT_TRUE(plug->isRegistered(&stays, &other)) << "other keys stay";
        PlugGoneSlot::end(next);
    }
    plug->removeDependent(&stays, &other);
}

// Component dependants of one subject that leave one at a time, and a notification that asks of each
// whether it still stands, cost each a step that does not grow with the others; those that stay are told
// in registration order, and waiting signals of many subjects are found and dropped per subject.
TEST_F(PlugDependenciesTest, EachDependantAndSignalIsReachedWithoutAWalkOverTheOthers)
{
    enum Road { kFrontToBack, kBackToFront, kTold, kManySubjectsWaiting };
    struct Case
    {
        const char* name;
        Road road;
    };
    const Case cases[] = {
        {"leaving front to back", kFrontToBack},
        {"leaving back to front", kBackToFront},
        {"told, each asked whether it stands", kTold},
        {"many subjects defer, then lose their dependant", kManySubjectsWaiting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto work = [&](int32 n) -> int64_t {
            std::vector<std::unique_ptr<PlugDependant>> d;
            for (int32 i = 0; i < n; ++i)
                d.emplace_back(new PlugDependant(("D" + std::to_string(i)).c_str()));
            std::vector<PlugSubject> subjects(c.road == kManySubjectsWaiting ? size_t(n) : 1);
            for (int32 i = 0; i < n; ++i)
                plug->addDependent(&subjects[subjects.size() > 1 ? size_t(i) : 0], d[size_t(i)].get());
            plug->addDependent(&subjects[0], d[0].get()); // twice: the first registration leaves first
            plugLog().clear();
            const int64 before = cmElementVisits();
            if (c.road == kTold) {
                plug->signal(&subjects[0], 1);
            } else if (c.road == kManySubjectsWaiting) {
                for (int32 i = 0; i < n; ++i) {
                    plug->deferSignal(&subjects[size_t(i)], 1);
                    plug->deferSignal(&subjects[size_t(i)], 1);
                }
                for (int32 i = n - 1; i > 0; --i)
                    plug->removeDependent(&subjects[size_t(i)], d[size_t(i)].get());
            } else {
                for (int32 k = 0; k < n; ++k) {
                    const int32 i = c.road == kFrontToBack ? k : n - 1 - k;
                    if (i % 10)
                        plug->removeDependent(&subjects[0], d[size_t(i)].get());
                }
            }
            const int64 visits = cmElementVisits() - before;

            PlugLogLines expected;
            if (c.road == kTold) {
                for (int32 i = 0; i < n; ++i)
                    expected.push_back("D" + std::to_string(i) + ":1");
                expected.push_back("D0:1");
            } else if (c.road == kManySubjectsWaiting) {
                EXPECT_EQ(plug->queuedCount(), 1) << "each subject's one signal went with its last dependant";
                for (size_t i = 1; i < subjects.size(); ++i)
                    EXPECT_EQ(subjects[i].count, 1) << "its reference was given back";
                FDependencies::instance()->deliverDeferred();
                expected = {"D0:1", "D0:1"};
            } else {
                plug->signal(&subjects[0], 1);
                for (int32 i = 0; i < n; i += 10)
                    expected.push_back("D" + std::to_string(i) + ":1");
                expected.push_back("D0:1");
            }
            EXPECT_EQ(plugLog(), expected) << "n " << n;
            // The first registration of D0 leaves; the later one is told after the others.
            plugLog().clear();
            plug->removeDependent(&subjects[0], d[0].get());
            plug->signal(&subjects[0], 2);
            EXPECT_EQ(plugLog().back(), "D0:2");
            for (int32 i = 0; i < n; ++i)
                plug->removeDependent(&subjects[subjects.size() > 1 ? size_t(i) : 0], d[size_t(i)].get());
            EXPECT_FALSE(plug->hasDependents(&subjects[0]));
            return visits;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
    }
}
