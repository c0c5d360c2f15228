/*
 * Tests a named preset around one object, a counted pointer that enters itself in one shared
 * registry, and a multi-preset whose parts sit behind such registered pointers. A signal from a
 * target travels through the registry to the clients of the pointers on it, and a retarget moves
 * those pointers together. Reference counts, registry size and dependency counts show whether
 * ownership was passed on correctly. The registry is shared by the tests, so its size is compared
 * with a number read beforehand. The last multi-preset test and the last pointer test run whole
 * scenarios at two sizes and compare how far global work counters advanced.
 */
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/presets/FMultiPreset.h"
#include "edit/presets/FPreset.h"
#include "edit/presets/FPresetPointer.h"
#include "edit/tests/ArchiveRoundTrip.h"
#include "edit/tests/PresetTestSupport.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Gives the number of dependents the shared dependency table holds for the object. For a pointer
// target the tests expect 0 or 1 however many pointers there are, because the registry depends on
// the target on behalf of them all.
int32 dependantsOf(CmObject* object) { return FDependencies::instance()->countDependents(object); }

} // namespace

TEST(FPreset, NewPresetIsModifiableAndNotRenamed)
{
    auto value = newTestValue(7);
    // The preset's constructor takes over a reference without adding one, so the test adds one for
    // it to keep its own. The count goes 1, 2 here, stays 2 after construction, and falls to 1
    // when the preset dies.
    value->addRef();
    auto preset = CmRef<FPreset>::adopt(new FPreset(value, "A"));
    EXPECT_STREQ(preset->getName(), "A");
    EXPECT_TRUE(preset->isModifiable());
    EXPECT_FALSE(preset->isRenamed());
    EXPECT_EQ(preset->getObject(), value.get());
    EXPECT_EQ(value->getRefCount(), 2);
    preset = nullptr;
    EXPECT_EQ(value->getRefCount(), 1);
}

TEST(FPreset, SetNameRenamesOnlyModifiablePresets)
{
    FPreset modifiable(nullptr, "A");
    modifiable.setName("B");
    EXPECT_STREQ(modifiable.getName(), "B");
    EXPECT_TRUE(modifiable.isRenamed());

    FPreset readOnly(nullptr, "A");
    // A new preset starts out modifiable. Clearing all flags takes that away, and setName must
    // then leave both the name and the renamed flag as they were.
    readOnly.setFlags(0);
    readOnly.setName("B");
    EXPECT_STREQ(readOnly.getName(), "A");
    EXPECT_FALSE(readOnly.isRenamed());
}

TEST(FPreset, FlagsAndObjectSurviveBothStoredForms)
{
    // All four combinations of the two flags, so that a stored form which drops or forces either
    // one fails in at least one round.
    const uint32 cases[] = {0, FPreset::kModifiable, FPreset::kRenamed, FPreset::kModifiable | FPreset::kRenamed};
    for (uint32 flags : cases) {
        SCOPED_TRACE(flags);
        auto value = newTestValue(int32(flags) + 40);
        value->addRef();
        auto preset = CmRef<FPreset>::adopt(new FPreset(value, "Warm Pad"));
        // Set after construction, because the constructor itself makes the preset modifiable and
        // would hide a lost zero.
        preset->setFlags(flags);

        auto fromXml = cmNew<FPreset>();
        ASSERT_TRUE(roundTripXml(preset, fromXml));
        // The binary form creates the object itself, whereas the XML form fills an existing one.
        // The cast below checks that the right class came back, and fromBinary has to stay in
        // scope because the cast result is a plain pointer.
        auto fromBinary = roundTripBinary(preset);
        auto binary = cmCast<FPreset>(fromBinary);
        ASSERT_NE(binary, nullptr);
        for (FPreset* read : {fromXml.get(), binary}) {
            EXPECT_STREQ(read->getName(), "Warm Pad");
            EXPECT_EQ(read->getFlags(), flags);
            ASSERT_NE(read->getObject(), nullptr);
            // The objects are compared by content, as reading builds a new object instead of
            // finding the one that was stored.
            EXPECT_TRUE(read->getObject()->isEqual(value));
        }
    }
}

TEST(FPreset, StoredWithoutObjectReadsBackWithNone)
{
    auto preset = CmRef<FPreset>::adopt(new FPreset(nullptr, "Empty"));
    // The receiving preset starts with another object and name, so the test shows that reading
    // clears an old object and does not merely leave an empty field alone. detach hands the
    // value's reference to the preset.
    auto read = CmRef<FPreset>::adopt(new FPreset(newTestValue(1).detach(), "Old"));
    ASSERT_TRUE(roundTripXml(preset, read));
    EXPECT_EQ(read->getObject(), nullptr);
    EXPECT_STREQ(read->getName(), "Empty");
}

TEST(FPreset, SortsByName)
{
    FPreset a(nullptr, "Alpha");
    FPreset b(nullptr, "Beta");
    EXPECT_LT(a.compare(&b), 0);
    EXPECT_GT(b.compare(&a), 0);
}

TEST(FPresetPointer, RegistryDependsOnceOnEachTarget)
{
    auto value = newTestValue(1);
    FPresetPointerList* registry = presetPointerRegistry();
    // Pointers from elsewhere may already be registered, so the checks below count relative to
    // this number.
    int32 registered = registry->getCount();
    {
        auto first = cmNew<FPresetPointer>(value, nullptr);
        auto second = cmNew<FPresetPointer>(value, nullptr);
        EXPECT_EQ(registry->getCount(), registered + 2);
        // Two pointers share one dependency, while each holds a reference of its own: 1 for the
        // test plus 2 for the pointers makes 3.
        EXPECT_EQ(dependantsOf(value), 1);
        EXPECT_EQ(value->getRefCount(), 3);
        // The dependency must outlast the first pointer, since the second still needs to hear
        // about the target.
        first = nullptr;
        EXPECT_EQ(dependantsOf(value), 1);
        // Clearing the target of the last pointer ends the dependency and also takes the pointer
        // out of the registry, although the pointer object itself lives on.
        second->setTarget(nullptr);
        EXPECT_EQ(dependantsOf(value), 0);
        EXPECT_EQ(registry->getCount(), registered);
    }
    EXPECT_EQ(value->getRefCount(), 1);
}

TEST(FPresetPointer, CopyHoldsItsOwnReferenceAndRegistration)
{
    auto value = newTestValue(1);
    FPresetPointerList* registry = presetPointerRegistry();
    int32 registered = registry->getCount();
    auto pointer = cmNew<FPresetPointer>(value, nullptr);
    // clone returns a reference that the caller owns, so it is adopted and not counted again.
    auto copy = CmRef<CmObject>::adopt(pointer->clone());
    EXPECT_EQ(static_cast<FPresetPointer*>(copy.get())->getTarget(), value.get());
    EXPECT_EQ(registry->getCount(), registered + 2);
    // One reference for the test, one for the pointer and one for its copy. A copy that took over
    // the target without adding a reference would show 2 here and release too often later.
    EXPECT_EQ(value->getRefCount(), 3);
    // The original goes first, so the copy has to stand on its own reference and registration
    // until the next line.
    pointer = nullptr;
    copy = nullptr;
    EXPECT_EQ(value->getRefCount(), 1);
    EXPECT_EQ(registry->getCount(), registered);
    EXPECT_EQ(dependantsOf(value), 0);
}

TEST(FPresetPointer, SwitchingTargetsMovesReferenceAndDependency)
{
    auto a = newTestValue(1);
    auto b = newTestValue(2);
    auto pointer = cmNew<FPresetPointer>(a, nullptr);
    // The pointer gives back its reference to a and takes one on b. As it was the last pointer on
    // a, the dependency on a ends too, and one on b begins.
    pointer->setTarget(b);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 2);
    EXPECT_EQ(dependantsOf(a), 0);
    EXPECT_EQ(dependantsOf(b), 1);
}

TEST(FPresetPointer, RetargetMovesEveryPointerAndTellsTheOtherClients)
{
    auto a = newTestValue(1);
    auto b = newTestValue(2);
    auto skipped = cmNew<PresetTestClient>();
    auto told = cmNew<PresetTestClient>();
    auto first = cmNew<FPresetPointer>(a, skipped);
    auto second = cmNew<FPresetPointer>(a, told);
    auto other = newTestValue(3);
    auto unrelated = cmNew<FPresetPointer>(other, told);

    // Moves the pointers on a to b and tells their clients, except the one passed last. That lets
    // a client which caused the change avoid hearing its own news.
    presetPointerRegistry()->retarget(a, b, skipped);

    EXPECT_EQ(first->getTarget(), b.get());
    EXPECT_EQ(second->getTarget(), b.get());
    EXPECT_EQ(unrelated->getTarget(), other.get());
    EXPECT_EQ(a->getRefCount(), 1);
    // The test's own reference plus one for each of the two moved pointers; a has lost both of its
    // pointer references.
    EXPECT_EQ(b->getRefCount(), 3);
    EXPECT_TRUE(skipped->heard.empty());
    // This client belongs to two pointers but hears once, because its other pointer has a
    // different target and was not moved.
    ASSERT_EQ(told->heard.size(), 1u);
    EXPECT_EQ(told->heard[0].subject, b.get());
    EXPECT_EQ(told->heard[0].code, 1);
    EXPECT_EQ(dependantsOf(a), 0);
    EXPECT_EQ(dependantsOf(b), 1);
}

TEST(FPresetPointer, ReplaceTargetFollowsAReplacedObject)
{
    auto a = newTestValue(1);
    auto b = newTestValue(2);
    auto client = cmNew<PresetTestClient>();
    auto pointer = cmNew<FPresetPointer>(a, client);
    auto follower = cmNew<FPresetPointer>(a, nullptr);
    // Replacing through one pointer acts on the whole group: the follower, which was never named
    // in the call, ends on b as well. The client is passed as the one to skip and so stays silent.
    pointer->replaceTarget(b, client);
    EXPECT_EQ(pointer->getTarget(), b.get());
    EXPECT_EQ(follower->getTarget(), b.get());
    EXPECT_TRUE(client->heard.empty());
}

TEST(FPresetPointer, ChangesOfTheTargetReachTheClients)
{
    auto value = newTestValue(1);
    auto client = cmNew<PresetTestClient>();
    auto pointer = cmNew<FPresetPointer>(value, client);
    // A pointer without a client sits on the same target, so passing on the signal has to cope
    // with a null client beside a real one.
    auto silent = cmNew<FPresetPointer>(value, nullptr);
    value->signal(1);
    ASSERT_EQ(client->heard.size(), 1u);
    EXPECT_EQ(client->heard[0].subject, value.get());
}

TEST(FPresetPointer, TargetSurvivesAttributes)
{
    // The pointer adds its own reference, which keeps the value alive once the temporary is gone
    // at the end of this statement.
    auto pointer = cmNew<FPresetPointer>(newTestValue(9), nullptr);
    auto read = cmNew<FPresetPointer>();
    ASSERT_TRUE(roundTripXml(pointer, read));
    ASSERT_NE(read->getTarget(), nullptr);
    EXPECT_TRUE(read->getTarget()->isEqual(pointer->getTarget()));
    // The pointer must be the sole owner of what it read. A count of 2 would mean that restoring
    // kept the reference from creation, and the value would never be freed.
    EXPECT_EQ(read->getTarget()->getRefCount(), 1);
}

namespace {

// Builds a multi-preset with one part per number, in the given order. Each part is detached from
// its temporary holder, so its creation reference passes to the multi-preset.
CmRef<FMultiPreset> newMulti(std::initializer_list<int32> values)
{
    auto multi = cmNew<FMultiPreset>();
    for (int32 v : values)
        multi->addReference(newTestValue(v).detach());
    return multi;
}

} // namespace

TEST(FMultiPreset, CopyIsEqualAndSharesNoPart)
{
    auto multi = newMulti({1, 2, 3});
    auto copy = CmRef<FMultiPreset>::adopt(static_cast<FMultiPreset*>(multi->clone()));
    EXPECT_TRUE(copy->isCopy());
    EXPECT_TRUE(copy->isEqual(multi));
    EXPECT_TRUE(multi->isEqual(copy));
    // Equal content but different addresses: clone copies each part, so editing one side cannot
    // reach the other.
    for (int32 i = 0; i < 3; ++i)
        EXPECT_NE(copy->getObject(i), multi->getObject(i));
    // Changing the middle part from 2 to 20 in the copy must break equality, which shows that the
    // comparison goes into the parts and past the first one.
    static_cast<PresetTestValue*>(copy->getObject(1))->value = 20;
    EXPECT_FALSE(copy->isEqual(multi));
    // The shorter one matches the first two parts, so a comparison that stops at the end of the
    // shorter list would wrongly call them equal.
    EXPECT_FALSE(newMulti({1, 2})->isEqual(multi));
}

TEST(FMultiPreset, AssignFromNeedsTheSameNumberOfParts)
{
    auto multi = newMulti({1, 2});
    // Kept as a bare address for comparison. If an assignment were carried out, part 0 would be
    // another object.
    CmObject* before = multi->getObject(0);
    // A clone is used so that the source is marked as a copy like a valid one, and the number of
    // parts, 3 against 2, is what rules it out.
    auto bigger = CmRef<FMultiPreset>::adopt(static_cast<FMultiPreset*>(newMulti({5, 6, 7})->clone()));
    multi->assignFrom(bigger, nullptr);
    EXPECT_EQ(multi->getObject(0), before);
    // An object that is no multi-preset at all must also leave the parts alone.
    multi->assignFrom(newTestValue(3), nullptr);
    EXPECT_EQ(multi->getObject(0), before);
}

TEST(FMultiPreset, RecallingACopyReplacesThePartsAndTellsTheClients)
{
    auto multi = newMulti({1, 2});
    auto client = cmNew<PresetTestClient>();
    auto skipped = cmNew<PresetTestClient>();
    auto toMulti = cmNew<FPresetPointer>(multi, client);
    auto toMultiSkipped = cmNew<FPresetPointer>(multi, skipped);
    // A value that shows the first part follows its replacement.
    auto partClient = cmNew<PresetTestClient>();
    auto toPart = cmNew<FPresetPointer>(multi->getObject(0), partClient);

    auto stored = CmRef<FMultiPreset>::adopt(static_cast<FMultiPreset*>(newMulti({10, 20})->clone()));
    // The replacement is a copy, so multi stays the object its clients know and takes over the
    // stored parts in place of its own. The checks below compare addresses: afterwards both share
    // the same part objects.
    toMulti->replaceTarget(stored, skipped);

    EXPECT_EQ(multi->getObject(0), stored->getObject(0));
    EXPECT_EQ(multi->getObject(1), stored->getObject(1));
    // Nobody touched this pointer directly. Replacing a part goes through the registry, so outside
    // pointers to the old part move along and their clients are told.
    EXPECT_EQ(toPart->getTarget(), stored->getObject(0));
    ASSERT_EQ(partClient->heard.size(), 1u);
    EXPECT_EQ(partClient->heard[0].subject, stored->getObject(0));
    // Two parts were replaced, but a client of the whole hears a single notice, with multi and not
    // the stored copy as its subject.
    ASSERT_EQ(client->heard.size(), 1u);
    EXPECT_EQ(client->heard[0].subject, multi.get());
    EXPECT_TRUE(skipped->heard.empty());
}

TEST(FMultiPreset, ChangedPartsAreCollectedUntilTheDeferredSignal)
{
    auto multi = newMulti({1, 2});
    auto watcher = cmNew<PresetTestClient>();
    multi->addDependent(watcher);
    CmObject* part = multi->getObject(1);
    // Signalled twice on purpose: the part must be collected once, and the watcher must hear
    // nothing before the deferred signal is delivered.
    part->signal(1);
    part->signal(1);
    CmLinkedList collected;
    ASSERT_TRUE(multi->collectChanged(collected));
    EXPECT_EQ(collected.getCount(), 1);
    EXPECT_EQ(collected.at(0), part);
    EXPECT_TRUE(watcher->heard.empty());

    // Delivery turns the gathered changes into one notice from multi itself and leaves nothing to
    // collect, so a later change starts a new round.
    FDependencies::instance()->deliverDeferred(multi);
    ASSERT_EQ(watcher->heard.size(), 1u);
    EXPECT_EQ(watcher->heard[0].subject, multi.get());
    CmLinkedList after;
    EXPECT_FALSE(multi->collectChanged(after));
    // The watcher is destroyed before multi, as locals go in reverse order, so its dependency is
    // taken back while both still exist.
    multi->removeDependent(watcher);
}

TEST(FMultiPreset, PartsSurviveBothStoredForms)
{
    auto multi = newMulti({4, 5, 6});
    auto fromXml = cmNew<FMultiPreset>();
    ASSERT_TRUE(roundTripXml(multi, fromXml));
    // The copy mark is stored along with the parts. An original has to come back as an original
    // here, and a copy as a copy further down.
    EXPECT_FALSE(fromXml->isCopy());
    EXPECT_TRUE(fromXml->isEqual(multi));
    auto fromBinary = roundTripBinary(multi);
    ASSERT_NE(cmCast<FMultiPreset>(fromBinary), nullptr);
    EXPECT_TRUE(fromBinary->isEqual(multi));

    auto copy = CmRef<CmObject>::adopt(multi->clone());
    auto copyRead = cmNew<FMultiPreset>();
    ASSERT_TRUE(roundTripXml(copy, copyRead));
    EXPECT_TRUE(copyRead->isCopy());
    EXPECT_TRUE(copyRead->isEqual(multi));
}

TEST(FMultiPreset, RestoringWithoutIsCopyFailsAndLeavesItEmpty)
{
    // It starts with one part, so the final count of 0 shows that a failed restore drops the old
    // parts and does not keep the one it was offered.
    auto multi = newMulti({1});
    auto attributes = cmNew<FAttributes>();
    attributes->addToObjectList("Objects", newTestValue(2).detach(), true);
    EXPECT_FALSE(multi->restoreAttributes(*attributes));
    EXPECT_EQ(multi->countParts(), 0);
}

namespace {

// Builds a multi-preset in which part i has the value i, so that a value read back also proves the
// position it was read from.
CmRef<FMultiPreset> multiOf(int32 count)
{
    auto multi = cmNew<FMultiPreset>();
    for (int32 i = 0; i < count; ++i)
        multi->addReference(newTestValue(i).detach());
    return multi;
}

// Gives -1 for a missing part. The values made by multiOf start at 0, so the two cannot be mixed
// up.
int32 valueOf(CmObject* part) { return part ? static_cast<PresetTestValue*>(part)->value : -1; }

// A road of work over a number of items.
struct GrowthCase
{
    // Shown when the measurement fails, since the scenarios of one test share a single assertion.
    const char* road;
    std::function<void(int32 count)> run;
};

// Runs a road over n items and over ten times as many, and expects the work `counted` tells to grow at most
// as n log n.
void expectWorkGrowsAtMostNLogN(const char* road, int32 n, const std::function<void(int32 count)>& run, int64 (*counted)())
{
    // The measuring helper fills this with its findings, which go into the failure message.
    std::string shown;
    // The counters run on for the whole process, so the work is the difference around one run.
    // Adding count gives a scenario without any counted steps a linear base: 300 and 3000, not 0
    // and 0.
    const auto work = [&](int32 count) {
        const int64 before = counted();
        run(count);
        return int64_t(counted() - before + count);
    };
    // From 300 to 3000 items, n log n grows about 14 times while n squared grows 100 times, so a
    // hidden walk per item stands out clearly. Counted steps are used because, unlike time, they
    // do not vary with the machine's load.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, n, 10, shown)) << road << ": " << shown;
}

} // namespace

// Walks over a multi-preset's parts, and over the pointers registered for them, reach each part without
// stepping through the list nodes before it: for n parts and for ten times as many.
TEST(FMultiPreset, WalksOverThePartsStepThroughNoListNode)
{
    // Each scenario also checks its results, as a walk that skipped parts would look cheap. A
    // failed ASSERT inside a lambda leaves that lambda alone, and the remaining scenarios still
    // run.
    const GrowthCase cases[] = {
        {"add, copy and compare", [](int32 count) {
             auto multi = multiOf(count);
             auto copy = CmRef<FMultiPreset>::adopt(static_cast<FMultiPreset*>(multi->clone()));
             ASSERT_EQ(copy->countParts(), count);
             EXPECT_TRUE(copy->isEqual(multi));
             EXPECT_TRUE(multi->isEqual(copy));
             EXPECT_EQ(valueOf(copy->getObject(count - 1)), count - 1);
         }},
        {"both stored forms", [](int32 count) {
             auto multi = multiOf(count);
             auto fromXml = cmNew<FMultiPreset>();
             ASSERT_TRUE(roundTripXml(multi, fromXml));
             EXPECT_TRUE(fromXml->isEqual(multi));
             auto fromBinary = roundTripBinary(multi);
             ASSERT_NE(cmCast<FMultiPreset>(fromBinary), nullptr);
             EXPECT_TRUE(fromBinary->isEqual(multi));
         }},
        {"recall a copy", [](int32 count) {
             auto multi = multiOf(count);
             auto copy = CmRef<FMultiPreset>::adopt(static_cast<FMultiPreset*>(multi->clone()));
             multi->assignFrom(copy, nullptr);
             // First, middle and last part: with 300 parts these are 0, 150 and 299.
             for (int32 i : {0, count / 2, count - 1})
                 EXPECT_EQ(multi->getObject(i), copy->getObject(i));
         }},
        {"a part replaced by nothing leaves the registry", [](int32 count) {
             auto multi = multiOf(count);
             FPresetPointerList* registry = presetPointerRegistry();
             const int32 registered = registry->getCount();
             // Retargeting to null empties the slot but does not close the gap. With 300 parts,
             // slot 150 becomes null and slot 151 still holds the value 151, while one pointer
             // leaves the registry.
             registry->retarget(multi->getObject(count / 2), nullptr, nullptr);
             EXPECT_EQ(registry->getCount(), registered - 1);
             EXPECT_EQ(multi->getObject(count / 2), nullptr);
             EXPECT_EQ(valueOf(multi->getObject(count / 2 + 1)), count / 2 + 1);
         }},
    };
    for (const GrowthCase& c : cases)
        expectWorkGrowsAtMostNLogN(c.road, 300, c.run, &cmNodeSteps);
}

namespace {

// Elements that walks have visited and list nodes that access by index has stepped over, so far.
int64 searchWork() { return cmElementVisits() + cmNodeSteps(); }

// Leaves out the codes and keeps the order of arrival, so that a whole sequence of notices can be
// compared at once.
std::vector<CmObject*> subjectsHeard(const PresetTestClient& client)
{
    std::vector<CmObject*> subjects;
    for (const PresetTestClient::Heard& h : client.heard)
        subjects.push_back(h.subject);
    return subjects;
}

} // namespace

// The registry finds the pointers to a target, and whether a pointer is still registered, without a walk
// over every registered pointer; a multi-preset finds whether a part changed before without a walk over
// the changed ones: for n items and ten times as many, with the clients told in registry order.
TEST(FPresetPointer, RegistryWorkGrowsWithThePointersConcerned)
{
    // The same kind of scenarios as for the list nodes, measured with element visits included, so
    // a search through an array counts as well.
    const GrowthCase cases[] = {
        {"a multi-preset of n parts built and dropped", [](int32 count) {
             FPresetPointerList* registry = presetPointerRegistry();
             const int32 registered = registry->getCount();
             auto multi = multiOf(count);
             EXPECT_EQ(registry->getCount(), registered + count);
             EXPECT_EQ(dependantsOf(multi->getObject(count - 1)), 1);
             CmObject* part = multi->getObject(0);
             // An extra reference keeps the first part alive after the multi-preset is gone, so
             // that its dependency count can still be asked for. It is given back at the end.
             part->addRef();
             multi = nullptr;
             EXPECT_EQ(registry->getCount(), registered);
             EXPECT_EQ(dependantsOf(part), 0);
             part->release();
         }},
        {"n pointers to one target dropped from the last", [](int32 count) {
             auto value = newTestValue(1);
             std::vector<CmRef<FPresetPointer>> pointers;
             for (int32 i = 0; i < count; ++i)
                 pointers.push_back(cmNew<FPresetPointer>(value, nullptr));
             EXPECT_EQ(dependantsOf(value), 1);
             // Dropping from the last is the dear order for a search that starts at the front,
             // since it would pass all the remaining pointers each time.
             for (auto p = pointers.rbegin(); p != pointers.rend(); ++p) {
                 *p = nullptr;
                 // With 300 pointers the count falls from 301 to 1. The dependency has to stay at
                 // 1 until the very last pointer goes, and then end.
                 EXPECT_EQ(dependantsOf(value), value->getRefCount() > 1 ? 1 : 0);
             }
             EXPECT_EQ(value->getRefCount(), 1);
         }},
        {"a change of the target told to n clients", [](int32 count) {
             auto value = newTestValue(1);
             std::vector<CmRef<PresetTestClient>> clients;
             std::vector<CmRef<FPresetPointer>> pointers;
             for (int32 i = 0; i < count; ++i) {
                 clients.push_back(cmNew<PresetTestClient>());
                 pointers.push_back(cmNew<FPresetPointer>(value, clients.back()));
                 // Every second client also has a pointer to some other value. It must neither
                 // bring that client a second notice nor be visited for the signal: with 300
                 // clients there are 450 pointers, of which 300 matter.
                 if (i % 2)
                     pointers.push_back(cmNew<FPresetPointer>(newTestValue(i), clients.back()));
             }
             value->signal(7);
             for (const CmRef<PresetTestClient>& c : clients) {
                 ASSERT_EQ(c->heard.size(), 1u);
                 EXPECT_EQ(c->heard[0].subject, value.get());
                 EXPECT_EQ(c->heard[0].code, 7);
             }
         }},
        {"n pointers retargeted and their clients told in order", [](int32 count) {
             auto a = newTestValue(1);
             auto b = newTestValue(2);
             auto heard = cmNew<PresetTestClient>();
             auto skipped = cmNew<PresetTestClient>();
             std::vector<CmRef<FPresetPointer>> pointers;
             std::vector<CmRef<PresetTestValue>> others;
             std::vector<CmObject*> expected;
             for (int32 i = 0; i < count; ++i) {
                 // Pointers to a and to b interleave; only those to a move, and those with the skipped
                 // client are not told.
                 pointers.push_back(cmNew<FPresetPointer>(i % 3 == 2 ? b.get() : a.get(), i % 3 == 1 ? skipped.get() : heard.get()));
                 // A notice is due where the pointer stood on a and its client is not skipped,
                 // which is i = 0, 3, 6 and so on. Pointers with remainder 2 were on b already, so
                 // nothing changes for them: 300 pointers give 100 notices.
                 if (i % 3 == 0)
                     expected.push_back(b.get());
             }
             presetPointerRegistry()->retarget(a, b, skipped);
             EXPECT_EQ(subjectsHeard(*heard), expected);
             EXPECT_TRUE(skipped->heard.empty());
             EXPECT_EQ(a->getRefCount(), 1);
             // The pointers that moved and those that were on b from the start all hold b now,
             // plus the test's own reference.
             EXPECT_EQ(b->getRefCount(), 1 + count);
             EXPECT_EQ(dependantsOf(a), 0);
             EXPECT_EQ(dependantsOf(b), 1);
             // Retargeting to null is the way to take a target away from all its pointers at once,
             // giving back every reference and the dependency.
             presetPointerRegistry()->retarget(b, nullptr, nullptr);
             for (const CmRef<FPresetPointer>& p : pointers)
                 EXPECT_EQ(p->getTarget(), nullptr);
             EXPECT_EQ(b->getRefCount(), 1);
             EXPECT_EQ(dependantsOf(b), 0);
         }},
        {"a multi-preset of n parts recalls a copy", [](int32 count) {
             auto multi = multiOf(count);
             auto client = cmNew<PresetTestClient>();
             auto toMulti = cmNew<FPresetPointer>(multi, client);
             auto copy = CmRef<FMultiPreset>::adopt(static_cast<FMultiPreset*>(multiOf(count)->clone()));
             multi->assignFrom(copy, nullptr);
             for (int32 i : {0, count / 2, count - 1})
                 EXPECT_EQ(multi->getObject(i), copy->getObject(i));
             // However many parts are exchanged, the client of the whole hears once.
             EXPECT_EQ(subjectsHeard(*client), std::vector<CmObject*>{multi.get()});
         }},
        {"each of n parts changes twice", [](int32 count) {
             auto multi = multiOf(count);
             auto watcher = cmNew<PresetTestClient>();
             multi->addDependent(watcher);
             // The parts change from last to first, and then all again. The second round must find
             // each part already noted without searching the others.
             for (int32 round = 0; round < 2; ++round)
                 for (int32 i = count - 1; i >= 0; --i)
                     multi->getObject(i)->signal(1);
             CmArray collected;
             ASSERT_TRUE(multi->collectChanged(collected));
             ASSERT_EQ(collected.getCount(), count);
             // Parts are collected in the order of their first change, so with 300 parts entry 0
             // is part 299 and entry 299 is part 0.
             for (int32 i : {0, count / 2, count - 1})
                 EXPECT_EQ(collected.at(i), multi->getObject(count - 1 - i));
             FDependencies::instance()->deliverDeferred(multi);
             // Two signals per part, 600 for 300 parts, end in one notice.
             EXPECT_EQ(subjectsHeard(*watcher), std::vector<CmObject*>{multi.get()});
             CmArray after;
             EXPECT_FALSE(multi->collectChanged(after));
             multi->removeDependent(watcher);
         }},
    };
    for (const GrowthCase& c : cases)
        expectWorkGrowsAtMostNLogN(c.road, 300, c.run, &searchWork);
}
