// The dependency manager: order of updates, removal during a notification, deferred signals and their
// delivery, cancelling, the process-wide manager behind CmObject's slots, and threads that register,
// signal and remove while the main thread delivers.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmTestWait.h"
#include "core/tests/CmTripwireTestSupport.h"
#include "core/tests/CmWorkGrowth.h"
#include "core/threads/FThread.h"
#include "platform/crashlog/FCrashLog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Every update and changed call as text: "A:S1" (dependant A told code 1 by S), "S!" (S changed).
std::vector<std::string>& depLog()
{
    // Shared by all tests here and without a lock, so a test clears it before comparing, and only
    // one thread at a time may write to it.
    static std::vector<std::string> log;
    return log;
}

// A subject that logs its `changed`. With a manager it announces its own end there; with null its
// destructor body does nothing.
class DepSubject : public CmObject
{
    CM_CLASS_UNREGISTERED(DepSubject, CmObject)
public:
    explicit DepSubject(const char* name = "S", FDependencies* manager = nullptr) : name(name), manager(manager) {}
    ~DepSubject()
    {
        // The destructor idiom: tell the dependants, then drop what is still queued.
        if (manager) {
            // The signal comes first because an update it triggers could defer a new signal for
            // this subject; the cancel then drops that one as well. Both run while the name and
            // the class are still intact.
            manager->signal(this, 2);
            manager->cancelDeferred(this);
        }
    }
    void changed() override { depLog().push_back(name + "!"); }
    std::string name;
    FDependencies* manager;
};

// Logs each update before running its hook, so whatever the hook causes appears after the
// dependant's own entry. The hook may call back into the manager or release objects.
class DepDependant : public CmObject
{
    CM_CLASS_UNREGISTERED(DepDependant, CmObject)
public:
    explicit DepDependant(const char* name, FDependencies* manager = nullptr) : name(name), manager(manager) {}
    ~DepDependant()
    {
        // A null subject means every subject, so no pair in this manager outlives the object.
        if (manager)
            manager->removeDependent(nullptr, this);
    }
    void update(CmObject* subject, int32 code) override
    {
        // The cast gives null for a subject of another class, which is logged as "?".
        const DepSubject* s = cmCast<DepSubject>(subject);
        depLog().push_back(name + ":" + (s ? s->name : std::string("?")) + std::to_string(code));
        if (onUpdate)
            onUpdate(subject, code);
    }
    std::string name;
    FDependencies* manager;
    std::function<void(CmObject*, int32)> onUpdate;
};

typedef std::vector<std::string> DepLog;

// Each test gets a manager of its own. As a fixture member it outlives the locals of the test
// body, so their destructors can still call it. The log is static and has to be cleared
// separately.
struct DependenciesTest : ::testing::Test
{
    CmRef<FDependencies> deps = cmNew<FDependencies>();
    void SetUp() override { depLog().clear(); }
};

} // namespace

TEST_F(DependenciesTest, SignalTellsDependantsInRegistrationOrder)
{
    DepSubject s;
    DepDependant a("A"), b("B");
    EXPECT_TRUE(deps->addDependent(&s, &a));
    EXPECT_TRUE(deps->addDependent(&s, &b));
    EXPECT_TRUE(deps->signal(&s, 1));
    // There is no "S!" here: the manager's signal tells the dependants but does not call
    // `changed`.
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "B:S1"}));
    EXPECT_EQ(deps->countDependents(&s), 2);

    // The same pair twice is told twice.
    depLog().clear();
    // The repeated pair goes to the end and leaves the first one in place, so A is told before and
    // after B.
    EXPECT_TRUE(deps->addDependent(&s, &a));
    deps->signal(&s, 5);
    EXPECT_EQ(depLog(), (DepLog{"A:S5", "B:S5", "A:S5"}));

    DepSubject lonely("L");
    // False means that nobody was there to tell; a null on either side of a registration is
    // refused in the same way.
    EXPECT_FALSE(deps->signal(&lonely, 1));
    EXPECT_FALSE(deps->signal(nullptr, 1));
    EXPECT_FALSE(deps->addDependent(nullptr, &a));
    EXPECT_FALSE(deps->addDependent(&s, nullptr));
    EXPECT_FALSE(deps->removeDependent(nullptr, nullptr));
}

TEST_F(DependenciesTest, ManySubjectsShareBucketsAndStayApart)
{
    // Subjects at nearby and at far addresses land in the same and in different buckets.
    std::vector<DepSubject> subjects(600);
    std::vector<DepDependant*> dependants;
    // Every third subject gets a second dependant with half its index, which already exists by
    // then: subject 3 gets D3 and D1, subject 0 gets D0 twice.
    for (size_t i = 0; i < subjects.size(); ++i) {
        subjects[i].name = "S" + std::to_string(i);
        dependants.push_back(new DepDependant(("D" + std::to_string(i)).c_str()));
        deps->addDependent(&subjects[i], dependants.back());
        if (i % 3 == 0)
            deps->addDependent(&subjects[i], dependants[i / 2]);
    }
    // The step of 37 visits subjects with one and with two dependants. Subject 111, for example,
    // expects "D111:S1111" and then "D55:S1111".
    for (size_t i = 0; i < subjects.size(); i += 37) {
        depLog().clear();
        deps->signal(&subjects[i], 1);
        DepLog expected{"D" + std::to_string(i) + ":S" + std::to_string(i) + "1"};
        if (i % 3 == 0)
            expected.push_back("D" + std::to_string(i / 2) + ":S" + std::to_string(i) + "1");
        EXPECT_EQ(depLog(), expected);
    }
    // A dependant that leaves every subject.
    deps->removeDependent(nullptr, dependants[0]);
    // Subject 0 held D0 twice, so both pairs have to go.
    EXPECT_EQ(deps->countDependents(&subjects[0]), 0);
    EXPECT_EQ(deps->countDependents(&subjects[3]), 2) << "D3 and D1 stay";
    for (DepDependant* d : dependants)
        d->decRef();
}

TEST_F(DependenciesTest, RemovalDuringANotificationIsHonoured)
{
    DepSubject s;
    DepDependant a("A"), b("B"), c("C");
    deps->addDependent(&s, &a);
    deps->addDependent(&s, &b);
    deps->addDependent(&s, &c);
    // A removes B; C registers D (not told in this pass); D is told the next time.
    DepDependant d("D");
    // Runs while B is still waiting for its turn, so the removal has to reach into the
    // notification under way. D is registered too late to join it.
    a.onUpdate = [&](CmObject*, int32) {
        deps->removeDependent(&s, &b);
        deps->addDependent(&s, &d);
    };
    deps->signal(&s, 1);
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "C:S1"}));
    // Without this the next signal would register D a second time.
    a.onUpdate = nullptr;
    depLog().clear();
    deps->signal(&s, 1);
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "C:S1", "D:S1"}));

    // A nested signal from inside an update runs a notification of its own.
    depLog().clear();
    DepSubject t("T");
    // B left S but is a dependant of T, so only the nested signal can reach it.
    deps->addDependent(&t, &b);
    c.onUpdate = [&](CmObject* subject, int32) {
        if (subject == &s)
            deps->signal(&t, 7);
    };
    deps->signal(&s, 1);
    // The nested notification is finished before the outer one goes on, which puts B:T7 between C
    // and D.
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "C:S1", "B:T7", "D:S1"}));
}

// Dependants that leave while a notification runs are skipped by it at a cost that does not grow with
// the number it tells: no removal walks the notification's dependants.
TEST_F(DependenciesTest, LeavingDuringANotificationCostsNoWalkOfItsDependants)
{
    // One way of leaving during a notification, with the number of dependants that should still be
    // told.
    struct Case
    {
        const char* leaving;
        // Arms the dependants; answers how many the notification tells.
        std::function<int32(std::vector<std::unique_ptr<DepDependant>>&, DepSubject&)> arm;
    };
    FDependencies* const manager = deps.get();
    const Case cases[] = {
        {"each dependant leaves while it is told",
         [manager](std::vector<std::unique_ptr<DepDependant>>& d, DepSubject& s) {
             for (auto& dependant : d) {
                 DepDependant* self = dependant.get();
                 // The pointers are captured by value because the hook runs long after the loop
                 // variables are gone; the subject is captured by reference and outlives the
                 // signal.
                 self->onUpdate = [manager, self, &s](CmObject*, int32) { manager->removeDependent(&s, self); };
             }
             return int32(d.size());
         }},
        {"each told dependant takes the one after it out",
         [manager](std::vector<std::unique_ptr<DepDependant>>& d, DepSubject& s) {
             for (size_t i = 0; i + 1 < d.size(); ++i) {
                 DepDependant* next = d[i + 1].get();
                 d[i]->onUpdate = [manager, next, &s](CmObject*, int32) { manager->removeDependent(&s, next); };
             }
             // Each one told removes its successor, so every second is skipped: of 5 dependants,
             // numbers 0, 2 and 4 are told, and (5 + 1) / 2 = 3.
             return int32((d.size() + 1) / 2);
         }},
    };
    for (const Case& c : cases) {
        const auto work = [&](int32 n) -> int64_t {
            DepSubject s;
            std::vector<std::unique_ptr<DepDependant>> dependants;
            for (int32 i = 0; i < n; ++i) {
                dependants.emplace_back(new DepDependant("D"));
                deps->addDependent(&s, dependants.back().get());
            }
            const int32 told = c.arm(dependants, s);
            depLog().clear();
            // Counting starts after registration, so only the notification and the removals inside
            // it are measured.
            const int64 before = cmElementVisits();
            deps->signal(&s, 1);
            const int64 visits = cmElementVisits() - before;
            EXPECT_EQ(int32(depLog().size()), told) << c.leaving;
            // These dependants have no manager to leave by themselves, so the remaining pairs are
            // dropped before the objects are freed.
            deps->removeDependent(&s, nullptr);
            return visits;
        };
        std::string shown;
        // Compares 300 with 3000 dependants. The bound is 2 * 10 * log2(3000) / log2(300), about
        // 28, while quadratic work would grow about a hundredfold. The larger count must not
        // exceed kMaxNotified, or fewer would be told than expected.
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << c.leaving << ": " << shown;
    }
}

// Dependants that leave one subject one at a time, in any order and by any road, cost each a step that
// does not grow with the subject's other dependants; the ones that stay are told in registration order.
TEST_F(DependenciesTest, LeavingOneByOneCostsNoWalkOfTheOthers)
{
    // The roads by which a dependant leaves; the next enumeration gives the order in which they do
    // it.
    enum How { kByPair, kFromEverySubject, kObjectGoes, kWhileTold };
    enum Order { kFrontToBack, kBackToFront, kEveryOtherFirst };
    struct Case
    {
        const char* name;
        How how;
        Order order;
    };
    const Case cases[] = {
        {"by pair, front to back", kByPair, kFrontToBack},
        {"by pair, back to front", kByPair, kBackToFront},
        {"by pair, every other first", kByPair, kEveryOtherFirst},
        {"from every subject, back to front", kFromEverySubject, kBackToFront},
        {"the objects go, front to back", kObjectGoes, kFrontToBack},
        {"the objects go, every other first", kObjectGoes, kEveryOtherFirst},
        {"each leaves while it is told", kWhileTold, kFrontToBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects that go drop their pairs from the process-wide manager only.
        FDependencies* const manager = c.how == kObjectGoes ? FDependencies::instance() : deps.get();
        ASSERT_NE(manager, nullptr);
        // Builds n dependants, lets nine of ten leave by the chosen road, then checks who is left.
        // Only the leaving is counted.
        const auto work = [&](int32 n) -> int64_t {
            DepSubject s;
            DepSubject other("T");
            std::vector<DepDependant*> d;
            for (int32 i = 0; i < n; ++i) {
                d.push_back(new DepDependant(("D" + std::to_string(i)).c_str()));
                manager->addDependent(&s, d.back());
                // Every third is also registered with T, which shows whether a road removes one
                // pair or all of them.
                if (i % 3 == 0)
                    manager->addDependent(&other, d.back());
            }
            manager->addDependent(&s, d[0]); // told twice, at the end
            // Every tenth stays.
            std::vector<int32> leaving;
            // The multiples of ten are left out: for n = 300, 270 leave and 30 stay.
            for (int32 i = 0; i < n; ++i)
                if (i % 10)
                    leaving.push_back(i);
            if (c.order == kBackToFront)
                std::reverse(leaving.begin(), leaving.end());
            // Moves the odd indices to the front, so that later removals find gaps on both sides;
            // the order within each half is kept.
            if (c.order == kEveryOtherFirst)
                std::stable_partition(leaving.begin(), leaving.end(), [](int32 i) { return i % 2 == 1; });
            const int64 before = cmElementVisits();
            // Here the removals happen inside the signal. The loop below then has no branch for
            // this road and changes nothing.
            if (c.how == kWhileTold) {
                for (int32 i : leaving) {
                    DepDependant* self = d[size_t(i)];
                    self->onUpdate = [manager, self, &s](CmObject*, int32) { manager->removeDependent(&s, self); };
                }
                manager->signal(&s, 1);
            }
            for (int32 i : leaving) {
                // A reference into the vector, so that clearing it for a destroyed object keeps
                // the cleanup loop from releasing it twice.
                DepDependant*& gone = d[size_t(i)];
                if (c.how == kByPair)
                    manager->removeDependent(&s, gone);
                else if (c.how == kFromEverySubject)
                    manager->removeDependent(nullptr, gone);
                else if (c.how == kObjectGoes) {
                    gone->decRef();
                    gone = nullptr;
                }
            }
            const int64 visits = cmElementVisits() - before;

            depLog().clear();
            manager->signal(&s, 1);
            DepLog expected;
            for (int32 i = 0; i < n; i += 10)
                expected.push_back("D" + std::to_string(i) + ":S1");
            // D0 was registered again behind all the others, so its second entry comes last.
            expected.push_back("D0:S1");
            EXPECT_EQ(depLog(), expected) << "n " << n;
            const bool leftEverything = c.how == kFromEverySubject || c.how == kObjectGoes;
            // Whoever leaves everything leaves T too, so only the multiples of 30 remain there: 10
            // for n = 300. Otherwise all multiples of 3 remain, which is 100.
            EXPECT_EQ(manager->countDependents(&other), leftEverything ? (n + 29) / 30 : (n + 2) / 3)
                << "pairs with another subject stay unless the dependant left everything";
            // The manager may be the process-wide one, which outlives this function, so it must
            // not keep pairs of the local subjects.
            manager->removeDependent(&s, nullptr);
            manager->removeDependent(&other, nullptr);
            for (DepDependant* left : d)
                if (left)
                    left->decRef();
            EXPECT_FALSE(manager->hasDependents(&s));
            return visits;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
    }
}

// One dependant of many subjects, which go or let it go one at a time: each costs a step that does not
// grow with the dependant's other subjects.
TEST_F(DependenciesTest, SubjectsLeavingOneDependantOneByOneCostNoWalkOfTheOthers)
{
    struct Case
    {
        const char* name;
        bool subjectsGo; // else each subject removes the pair
    };
    const Case cases[] = {{"the pair is removed", false}, {"the subject goes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A destroyed object drops its pairs from the process-wide manager, so that case cannot
        // use the fixture's own.
        FDependencies* const manager = c.subjectsGo ? FDependencies::instance() : deps.get();
        ASSERT_NE(manager, nullptr);
        const auto work = [&](int32 n) -> int64_t {
            DepDependant a("A");
            std::vector<DepSubject*> subjects;
            for (int32 i = 0; i < n; ++i) {
                subjects.push_back(new DepSubject(("S" + std::to_string(i)).c_str()));
                manager->addDependent(subjects.back(), &a);
            }
            const int64 before = cmElementVisits();
            // Goes from the last subject down to the second; subject 0 stays to prove that the
            // dependant is still reachable.
            for (int32 i = n - 1; i > 0; --i) {
                if (c.subjectsGo)
                    subjects[size_t(i)]->decRef();
                else {
                    manager->removeDependent(subjects[size_t(i)], &a);
                    subjects[size_t(i)]->decRef();
                }
            }
            const int64 visits = cmElementVisits() - before;
            depLog().clear();
            manager->signal(subjects[0], 1);
            // Name "S0" followed by code 1.
            EXPECT_EQ(depLog(), (DepLog{"A:S01"}));
            manager->removeDependent(nullptr, &a);
            subjects[0]->decRef();
            return visits;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
    }
}

// A dependant's update that releases what the walk touches afterwards: the subject (told to the later
// dependants, then its `changed` in a delivery), the dependant itself, or a later dependant. What was
// released goes once the walk is over or once it leaves; nothing of it is touched after its end.
TEST_F(DependenciesTest, AnUpdateThatReleasesWhatTheWalkTouchesAfterwardsLeavesNothingFreedTouched)
{
    // Which object the first dependant's update releases while the walk is still running.
    enum Victim { kSubject, kItself, kLaterDependant };
    struct Case
    {
        const char* name;
        Victim victim;
        bool deferred;
        DepLog told;
    };
    const Case cases[] = {
        // The subject's own end tells its dependants once the walk is over.
        {"the subject, signalled", kSubject, false, {"A:S1", "B:S1", "A:S2", "B:S2"}},
        {"the subject, delivered", kSubject, true, {"A:S1", "B:S1", "S!", "A:S2", "B:S2"}},
        {"the dependant itself", kItself, false, {"A:S1", "A after", "B:S1"}},
        {"a later dependant", kLaterDependant, true, {"A:S1", "S!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        depLog().clear();
        // Counts the ends of the watched objects and any touches after them; new for each case.
        CmTripwireSet tripwires;
        auto subject = new Tripwired<DepSubject>("S", deps.get());
        auto a = new Tripwired<DepDependant>("A", deps.get());
        auto b = new Tripwired<DepDependant>("B", deps.get());
        // A comes first, so its hook runs while B has yet to be told.
        deps->addDependent(subject, a);
        deps->addDependent(subject, b);
        CmObject* victim = c.victim == kSubject ? static_cast<CmObject*>(subject) : c.victim == kItself ? a : b;
        DepDependant* self = a;
        // Releases the victim's last reference in the middle of the walk. For the subject and for
        // A itself, the running walk has to keep the object alive until it is done with it.
        a->onUpdate = [&](CmObject*, int32) {
            CmObject* going = victim;
            // Cleared before the release, because the end of the subject signals code 2 and so
            // enters this hook again; the second entry must find nothing to release.
            victim = nullptr;
            if (!going)
                return;
            going->decRef(); // its owner lets go of it
            // Reads a member after the release, which works only if the object being told lives
            // until its update returns.
            if (going == self)
                depLog().push_back(self->name + " after"); // the update goes on in its own object
        };
        if (c.deferred) {
            deps->deferSignal(subject, 1);
            deps->deliverDeferred();
        } else {
            deps->signal(subject, 1);
        }
        EXPECT_EQ(victim, nullptr) << "the release came";
        EXPECT_EQ(depLog(), c.told);
        EXPECT_EQ(tripwires.ended(), 1) << "the released object is gone once the walk is over";
        EXPECT_EQ(tripwires.touches(), 0) << "nothing touched it after its end";
        // victim is null by now, so the released object is worked out again. Its pointer is only
        // compared, never followed.
        const CmObject* released = c.victim == kSubject ? static_cast<CmObject*>(subject) : c.victim == kItself ? a : b;
        for (CmObject* left : {static_cast<CmObject*>(subject), static_cast<CmObject*>(a), static_cast<CmObject*>(b)})
            if (left != released)
                left->decRef();
        EXPECT_EQ(tripwires.ended(), 3);
        EXPECT_EQ(tripwires.touches(), 0);
    }
}

TEST_F(DependenciesTest, DeferredSignalsAreQueuedOncePerPairAndDeliveredInOrder)
{
    DepSubject s, t("T");
    DepDependant a("A");
    deps->addDependent(&s, &a);
    deps->addDependent(&t, &a);
    // The second signal with code 1 is a duplicate; the same subject with another code is not.
    // That leaves (S, 1), (T, 1) and (S, 4).
    deps->deferSignal(&s, 1);
    deps->deferSignal(&s, 1);
    deps->deferSignal(&t, 1);
    deps->deferSignal(&s, 4);
    EXPECT_EQ(deps->queuedCount(), 3);
    EXPECT_TRUE(deps->isQueued(&s, 4));
    EXPECT_TRUE(depLog().empty());
    deps->deliverDeferred();
    // A delivery, unlike the manager's plain signal, calls `changed` on the subject after each
    // queued code.
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "S!", "A:T1", "T!", "A:S4", "S!"}));
    EXPECT_EQ(deps->queuedCount(), 0);

    // Without dependants: changed at once, nothing queued.
    depLog().clear();
    DepSubject lonely("L");
    deps->deferSignal(&lonely, 1);
    EXPECT_EQ(depLog(), (DepLog{"L!"}));
    EXPECT_EQ(deps->queuedCount(), 0);
    deps->deferSignal(nullptr, 1);

    // One subject only; the others keep waiting.
    depLog().clear();
    deps->deferSignal(&s, 1);
    deps->deferSignal(&t, 2);
    deps->deferSignal(&s, 3);
    // Both signals of S are delivered in their order, past that of T which lies between them.
    deps->deliverDeferred(&s);
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "S!", "A:S3", "S!"}));
    EXPECT_TRUE(deps->isQueued(&t, 2));
    deps->cancelDeferred(&t);
    EXPECT_EQ(deps->queuedCount(), 0);
}

TEST_F(DependenciesTest, SignalsQueuedDuringDeliveryAreDeliveredInTheSameCall)
{
    DepSubject s;
    DepDependant a("A");
    deps->addDependent(&s, &a);
    // Each update queues the next code until 3, where the condition ends the chain. Without that
    // limit one delivery call would go on for as long as updates kept queueing.
    a.onUpdate = [&](CmObject*, int32 code) {
        if (code < 3)
            deps->deferSignal(&s, code + 1);
    };
    deps->deferSignal(&s, 1);
    deps->deliverDeferred();
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "S!", "A:S2", "S!", "A:S3", "S!"}));
}

TEST_F(DependenciesTest, SubjectInItsOwnNotificationIsSetAside)
{
    DepSubject s, t("T");
    DepDependant a("A");
    deps->addDependent(&s, &a);
    deps->addDependent(&t, &a);
    // While S notifies, A defers for S and T and asks for delivery of everything.
    bool once = true;
    // The delivery asked for here runs inside the notification of S. T is free and is delivered at
    // once, while S is busy and its code 9 has to wait. The flag keeps the later delivery of 9
    // from repeating all this.
    a.onUpdate = [&](CmObject* subject, int32) {
        if (subject == &s && once) {
            once = false;
            deps->deferSignal(&s, 9);
            deps->deferSignal(&t, 8);
            deps->deliverDeferred();
        }
    };
    deps->signal(&s, 1);
    // S9 is missing, and so is "S!", since S was signalled directly and not delivered.
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "A:T8", "T!"}));
    EXPECT_TRUE(deps->isQueued(&s, 9)) << "left for the next call";
    depLog().clear();
    deps->deliverDeferred();
    EXPECT_EQ(depLog(), (DepLog{"A:S9", "S!"}));
}

TEST_F(DependenciesTest, RemovingDependantsAndDestroyingSubjectsDropTheirSignals)
{
    DepSubject s;
    DepDependant a("A"), b("B");
    deps->addDependent(&s, &a);
    deps->addDependent(&s, &b);
    deps->deferSignal(&s, 1);
    deps->removeDependent(&s, &a);
    EXPECT_TRUE(deps->isQueued(&s, 1)) << "one dependant is left";
    deps->removeDependent(&s, &b);
    EXPECT_FALSE(deps->isQueued(&s, 1)) << "the last dependant took the signal with it";

    deps->addDependent(&s, &a);
    deps->deferSignal(&s, 1);
    // A null dependant stands for all of them, and the queue of S goes with the last pair.
    deps->removeDependent(&s, nullptr);
    EXPECT_EQ(deps->queuedCount(), 0);
    EXPECT_EQ(deps->countDependents(&s), 0);

    // The destructor idiom: dependants hear code 2, nothing queued is delivered afterwards.
    {
        DepSubject doomed("X", deps.get());
        deps->addDependent(&doomed, &a);
        deps->deferSignal(&doomed, 1);
        deps->deferSignal(&doomed, 3);
    }
    // The destructor sends code 2 at once and cancels codes 1 and 3. A cancelled signal does not
    // call `changed` either.
    EXPECT_EQ(depLog(), (DepLog{"A:X2"}));
    deps->deliverDeferred();
    EXPECT_EQ(depLog(), (DepLog{"A:X2"}));
    deps->removeDependent(nullptr, &a);

    // A dependant destroyed while a signal of its subject waits is not called.
    depLog().clear();
    DepDependant* gone = new DepDependant("G", deps.get());
    deps->addDependent(&s, gone);
    // B keeps S supplied with a dependant; if G were the only one, its leaving would drop the
    // queued signal as well.
    deps->addDependent(&s, &b);
    deps->deferSignal(&s, 1);
    gone->decRef();
    deps->deliverDeferred();
    EXPECT_EQ(depLog(), (DepLog{"B:S1", "S!"}));
}

TEST_F(DependenciesTest, NotificationTellsAtMostFiveThousand)
{
    DepSubject s;
    std::vector<DepDependant*> many;
    // Two more than the limit, so the log size shows that the notification stops there.
    for (int32 i = 0; i < FDependencies::kMaxNotified + 2; ++i) {
        many.push_back(new DepDependant("N"));
        deps->addDependent(&s, many.back());
    }
    deps->signal(&s, 1);
    EXPECT_EQ(depLog().size(), size_t(FDependencies::kMaxNotified));
    for (DepDependant* d : many)
        d->decRef();
}

TEST_F(DependenciesTest, CloneCopiesPairsAndQueue)
{
    DepSubject s;
    DepDependant a("A");
    deps->addDependent(&s, &a);
    deps->deferSignal(&s, 6);
    // clone returns an object with one reference, which adopt takes over without adding another.
    CmRef<FDependencies> copy = CmRef<FDependencies>::adopt(static_cast<FDependencies*>(deps->clone()));
    EXPECT_TRUE(copy->isClass("FDependencies"));
    EXPECT_EQ(copy->countDependents(&s), 1);
    EXPECT_TRUE(copy->isQueued(&s, 6));
    // The copy has a queue of its own, so emptying it must not touch the original's.
    copy->deliverDeferred();
    EXPECT_EQ(depLog(), (DepLog{"A:S6", "S!"}));
    EXPECT_TRUE(deps->isQueued(&s, 6)) << "the original keeps its queue";
    deps->cancelDeferred(&s);
}

// ---- CmObject's slots and the process-wide manager

TEST(DependenciesProcessWide, ObjectSlotsUseTheManager)
{
    // This test does not use the fixture, so it clears the shared log itself.
    depLog().clear();
    FDependencies* manager = FDependencies::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(FDependencies::instance(), manager);
    DepSubject s;
    DepDependant a("A"), b("B");
    s.addDependent(&a);
    s.addDependent(&b);
    EXPECT_EQ(manager->countDependents(&s), 2);
    s.signal(1);
    // The object's own signal calls `changed` after the dependants, unlike the manager's signal.
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "B:S1", "S!"}));

    depLog().clear();
    s.deferSignal(2);
    s.deferSignal(2);
    EXPECT_TRUE(depLog().empty());
    manager->deliverDeferred(&s);
    EXPECT_EQ(depLog(), (DepLog{"A:S2", "B:S2", "S!"}));

    depLog().clear();
    s.removeDependent(&a);
    s.signal(3);
    EXPECT_EQ(depLog(), (DepLog{"B:S3", "S!"}));
    s.removeDependent(&b);

    // Without dependants signal and deferSignal still call changed at once.
    depLog().clear();
    s.signal(1);
    s.deferSignal(1);
    EXPECT_EQ(depLog(), (DepLog{"S!", "S!"}));
    EXPECT_EQ(manager->countDependents(&s), 0);

    // The manager's own deferSignal slot does nothing.
    CmObject* asObject = manager;
    asObject->deferSignal(1);
}

// ---- objects that go while the process-wide manager still keeps them

namespace {

// Logs its updates and its `changed` like the others; made in storage the test owns, so that a later
// object can be made at the same address and be caught being told or telling through a stale pair.
class GoneRecorder : public CmObject
{
    CM_CLASS_UNREGISTERED(GoneRecorder, CmObject)
public:
    explicit GoneRecorder(const char* name, bool tellsEnd = false) : name(name), tellsEnd(tellsEnd) {}
    ~GoneRecorder()
    {
        // Runs in this class's destructor, where the name and the overrides still work, so
        // dependants and `changed` log the proper name.
        if (tellsEnd)
            signal(2);
    }
    void update(CmObject* subject, int32 code) override
    {
        const GoneRecorder* s = cmCast<GoneRecorder>(subject);
        depLog().push_back(name + ":" + (s ? s->name : std::string("?")) + std::to_string(code));
        if (onUpdate)
            onUpdate();
    }
    void changed() override { depLog().push_back(name + "!"); }
    std::string name;
    bool tellsEnd;
    std::function<void()> onUpdate;
};

// Raw storage for one recorder at a time. It does not end its object by itself: whoever makes one
// must end it before making the next and before the slot goes.
struct GoneSlot
{
    alignas(GoneRecorder) unsigned char bytes[sizeof(GoneRecorder)];
    GoneRecorder* make(const char* name, bool tellsEnd = false) { return new (bytes) GoneRecorder(name, tellsEnd); }
    // Ends the object without freeing its storage.
    static void end(GoneRecorder* object) { object->destroy(0); }
};

// One way of going while still registered, with the log expected from it and from the object made
// afterwards at the same address.
struct GoneRoad
{
    const char* road;
    // Ends an object in the slot while registered, makes "N" in its place and returns it.
    std::function<GoneRecorder*(GoneSlot&)> run;
    DepLog expected;
};

} // namespace

TEST(DependenciesProcessWide, AnObjectThatGoesLeavesNothingAtItsAddress)
{
    FDependencies* manager = FDependencies::instance();
    ASSERT_NE(manager, nullptr);
    // Used by all the roads, so each of them has to leave both without pairs; the loop below
    // checks that.
    GoneRecorder a("A"), s("S");
    const GoneRoad roads[] = {
        {"a subject goes with dependants left; the next one there signals",
         [&](GoneSlot& slot) {
             GoneRecorder* gone = slot.make("G");
             gone->addDependent(&a);
             GoneSlot::end(gone);
             GoneRecorder* next = slot.make("N");
             // The new object has the old one's address. A pair left behind would add "A:N1" to
             // the log.
             next->signal(1);
             return next;
         },
         {"N!"}},
        {"a subject that tells its end still tells it first",
         [&](GoneSlot& slot) {
             GoneRecorder* gone = slot.make("G", true);
             gone->addDependent(&a);
             GoneSlot::end(gone);
             GoneRecorder* next = slot.make("N");
             next->signal(1);
             return next;
         },
         {"A:G2", "G!", "N!"}},
        {"a dependant goes while registered; its subject signals",
         [&](GoneSlot& slot) {
             GoneRecorder* gone = slot.make("G");
             s.addDependent(gone);
             // Registered twice, so both pairs have to go with the object; one left over would log
             // "N:S1".
             s.addDependent(gone);
             GoneSlot::end(gone);
             GoneRecorder* next = slot.make("N");
             s.signal(1);
             return next;
         },
         {"S!"}},
        {"a subject goes with a deferred signal queued",
         [&](GoneSlot& slot) {
             GoneRecorder* gone = slot.make("G");
             gone->addDependent(&a);
             gone->deferSignal(4);
             GoneSlot::end(gone);
             GoneRecorder* next = slot.make("N");
             // The queue is asked with the same address, so a signal left from the old object
             // would be found here.
             EXPECT_FALSE(manager->isQueued(next, 4));
             manager->deliverDeferred(next);
             return next;
         },
         {}},
        {"a dependant goes during a notification that has yet to reach it",
         [&](GoneSlot& slot) {
             GoneRecorder* gone = slot.make("G");
             GoneRecorder* next = nullptr;
             s.addDependent(&a);
             s.addDependent(gone);
             // A is told first and replaces the object whose turn comes next. The walk must notice
             // that the pair is gone instead of calling the new object at that address.
             a.onUpdate = [&] {
                 GoneSlot::end(gone);
                 next = slot.make("N");
             };
             s.signal(1);
             // The hook refers to locals of this function and may not outlive it.
             a.onUpdate = nullptr;
             s.removeDependent(&a);
             return next;
         },
         {"A:S1", "S!"}},
    };
    for (const GoneRoad& road : roads) {
        SCOPED_TRACE(road.road);
        depLog().clear();
        GoneSlot slot;
        GoneRecorder* next = road.run(slot);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(depLog(), road.expected);
        EXPECT_EQ(manager->countDependents(next), 0);
        EXPECT_EQ(manager->countDependents(&s), 0);
        EXPECT_EQ(manager->countDependents(&a), 0);
        GoneSlot::end(next);
    }
}

// ---- threads

namespace {

// A dependant that threads register, signal through and then retire: after `retire` returns it must not
// be called again, nor be inside a call.
class DepWatched : public CmObject
{
    CM_CLASS_UNREGISTERED(DepWatched, CmObject)
public:
    void update(CmObject*, int32) override
    {
        // A call that begins after retirement breaks the promise and is counted.
        if (retired.load())
            lateCalls.fetch_add(1);
        inUpdate.store(true);
        // Gives up the time slice in the middle of the update, which makes it likelier that
        // another thread retires the object right then.
        Sleep(0);
        calls.fetch_add(1);
        inUpdate.store(false);
    }
    void retire(FDependencies* manager)
    {
        // The removal has to wait for an update running on another thread. The flag is set only
        // afterwards, because calls that come before the removal ends are legitimate and would
        // otherwise be counted as late.
        manager->removeDependent(nullptr, this);
        retired.store(true);
        if (inUpdate.load())
            lateCalls.fetch_add(1);
    }
    std::atomic<bool> retired{false}, inUpdate{false};
    std::atomic<int32> calls{0};
    // Static, because the watched objects are destroyed during the run and the count has to
    // survive them.
    static std::atomic<int32> lateCalls;
};
std::atomic<int32> DepWatched::lateCalls{0};

// Repeats the whole life of a dependant on its own thread: register, defer, signal, retire,
// release. Several of these share one subject and one manager.
class DepSignaller : public FThread
{
public:
    DepSignaller(FDependencies* manager, CmObject* shared, int32 rounds) : manager(manager), shared(shared), rounds(rounds) {}
    int32 run() override
    {
        for (int32 i = 0; i < rounds; ++i) {
            DepWatched* w = new DepWatched();
            manager->addDependent(shared, w);
            manager->deferSignal(shared, 1 + i % 3);
            manager->signal(shared, 10);
            // Yields in every other round only, to vary how the threads interleave.
            if (i % 2)
                Sleep(0);
            // Retiring must come before the release, since the main thread or another signaller
            // may be about to call this object.
            w->retire(manager);
            w->decRef();
        }
        return 0;
    }
    FDependencies* manager;
    CmObject* shared;
    int32 rounds;
};

} // namespace

TEST(DependenciesThreads, RegisterSignalAndRetireWhileTheMainThreadDelivers)
{
    CmRef<FDependencies> deps = cmNew<FDependencies>();
    DepSubject shared("Shared");
    DepWatched steady;
    // Keeps the subject from running out of dependants. Otherwise a worker's deferSignal would
    // call `changed` at once on its own thread and write to the unlocked log.
    deps->addDependent(&shared, &steady);
    DepWatched::lateCalls = 0;
    std::vector<DepSignaller*> threads;
    for (int32 i = 0; i < 4; ++i) {
        threads.push_back(new DepSignaller(deps.get(), &shared, 150));
        ASSERT_TRUE(threads.back()->start(0, "Signaller"));
    }
    bool allDone = false;
    DWORD started = GetTickCount();
    while (!allDone) {
        deps->deliverDeferred();
        allDone = true;
        // Asks without waiting, and stops asking at the first thread still running, so the main
        // thread soon delivers again.
        for (DepSignaller* t : threads)
            allDone = allDone && t->waitForEnd(0);
        // The difference is unsigned and stays right when the tick counter wraps around.
        ASSERT_LT(GetTickCount() - started, testwait::kHangGuardMs) << "deadlock";
    }
    // Picks up signals queued after the last delivery in the loop and before the threads ended.
    deps->deliverDeferred();
    for (DepSignaller* t : threads)
        delete t;
    EXPECT_EQ(DepWatched::lateCalls.load(), 0);
    EXPECT_EQ(deps->queuedCount(), 0);
    EXPECT_EQ(deps->countDependents(&shared), 1) << "every temporary dependant left";
    // Four threads with 150 rounds make 600 immediate signals; deferred deliveries come on top, so
    // the count may be higher.
    EXPECT_GE(steady.calls.load(), 4 * 150) << "every immediate signal reached the steady dependant";
    deps->removeDependent(&shared, &steady);
}

TEST_F(DependenciesTest, CancelDropsASignalThatADeliveryHasSetAside)
{
    DepSubject s;
    DepDependant a("A");
    deps->addDependent(&s, &a);
    // While S notifies, A defers for S, has it set aside by a delivery, and cancels it.
    bool once = true;
    // S is being notified, so the delivery sets its code 9 aside instead of delivering it. The
    // cancel has to find it there and not only in the ordinary queue.
    a.onUpdate = [&](CmObject*, int32) {
        if (!once)
            return;
        once = false;
        deps->deferSignal(&s, 9);
        deps->deliverDeferred();
        EXPECT_TRUE(deps->isQueued(&s, 9)) << "set aside, still waiting";
        deps->cancelDeferred(&s);
        EXPECT_FALSE(deps->isQueued(&s, 9));
    };
    deps->signal(&s, 1);
    // Would deliver code 9 if the set-aside signal had found its way back into the queue.
    deps->deliverDeferred();
    EXPECT_EQ(depLog(), (DepLog{"A:S1"})) << "nothing of S after the cancel";
    EXPECT_EQ(deps->queuedCount(), 0);
}

TEST_F(DependenciesTest, FaultInADependantLeavesTheManagerConsistent)
{
    // The fault below is deliberate, so its report is suppressed; the former setting is put back
    // at the end.
    bool previous = FCrashLogDetail::isSilenced();
    FCrashLogDetail::setSilenced(true);
    DepSubject s, t("T");
    DepDependant a("A"), b("B");
    deps->addDependent(&s, &a);
    deps->addDependent(&s, &b);
    deps->addDependent(&t, &b);
    a.onUpdate = [&](CmObject*, int32 code) {
        if (code == 1) {
            // Volatile keeps the compiler from seeing a constant address and dropping the write.
            // Addresses this low are never mapped on Windows, so the write raises an access
            // violation.
            volatile uintptr_t nowhere = 12;
            *reinterpret_cast<volatile int*>(nowhere) = 1;
        }
    };
    deps->deferSignal(&s, 1);
    deps->deferSignal(&t, 2);
    deps->deliverDeferred();
    // B is still told, the queue goes on and S's change follows.
    EXPECT_EQ(depLog(), (DepLog{"A:S1", "B:S1", "S!", "B:T2", "T!"}));
    EXPECT_EQ(deps->queuedCount(), 0);
    // No running record was left behind: S signals, is set aside nowhere and can be cancelled.
    depLog().clear();
    // Code 3 does not fault. If S were still taken for a running subject, this signal would be set
    // aside and the log would stay empty.
    deps->deferSignal(&s, 3);
    deps->deliverDeferred();
    EXPECT_EQ(depLog(), (DepLog{"A:S3", "B:S3", "S!"}));
    deps->deferSignal(&s, 4);
    deps->cancelDeferred(&s);
    EXPECT_TRUE(deps->removeDependent(&s, nullptr));
    EXPECT_FALSE(deps->hasDependents(&s));
    FCrashLogDetail::setSilenced(previous);
}
