// Preset banks: the global numbering over a bank tree, and the host presets over lists of the preset
// store: loading into a node, storing and finding by content, stored records, and bank IDs that are no
// single name.
#include "core/CmRef.h"
#include "core/GModel.h"
#include "core/containers/CmArray.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/presets/FFilePresetList.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPool.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/tests/PresetTempFolder.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "studio/devices/PPresetChoiceValue.h"
#include "studio/presets/FAttribPreset.h"
#include "studio/presets/PHostPresets.h"
#include "studio/tests/support/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A bank with a fixed number of presets named "<bank><n>".
class CountedBank : public PPresetBank
{
    CM_CLASS_UNREGISTERED(CountedBank, PPresetBank)
public:
    // A bank with a parent attaches itself, so the tests build a tree just by constructing banks
    // and hold on to the top one alone.
    CountedBank(const char* name, int32 count, PPresetBank* parent) : PPresetBank(name, parent), count(count)
    {
        if (parent)
            parent->addChild(this);
    }
    ~CountedBank() {}
    int32 getStorageKind() override { return 0; }
    int32 countPresets() override { return count; }
    // The text lives in a member so that the returned pointer outlasts the call. The next call
    // overwrites it, so a caller must use or copy it first. Bank "A" with local 2 gives "A2".
    const char* getPresetName(int32 local) override
    {
        text = std::string(getName().text()) + std::to_string(local);
        return text.c_str();
    }
    int32 getCurrentPresetIndex(PDeviceNode*) override { return 0; }
    int32 count;
    std::string text;
};

// A node with two parameters and a preset value, whose before and after hooks answer as told and count.
class PresetTestNode : public ParameterTestNode
{
    CM_CLASS_UNREGISTERED(PresetTestNode, ParameterTestNode)
public:
    PresetTestNode() : ParameterTestNode("synth", 2), choice(new UIntValue(-1, 1000)) {}
    // The node owns choice through its creation reference. getPresetChoiceValue lends the pointer
    // without adding one, so a caller must not release it.
    ~PresetTestNode() { choice->release(); }
    // The answer can be switched to false, which lets a test see whether applyPreset still goes on
    // to its later steps.
    bool reservedQueryF(int32, CmObject*, PPresetBank*) override
    {
        ++before;
        return beforeAnswer;
    }
    // This hook answers true in every case, so a failed apply comes from the before hook or from
    // the data.
    bool reservedQueryG(int32, CmObject*, PPresetBank*) override
    {
        ++after;
        return true;
    }
    UValue* getPresetChoiceValue() override { return choice; }
    UIntValue* choice;
    bool beforeAnswer = true;
    int32 before = 0;
    int32 after = 0;
};

// "Value" is the one attribute set, so two snapshots made with the same number have equal content.
// The searches by content below rely on that.
CmRef<FAttribPreset> snapshotWith(int32 value)
{
    auto preset = CmRef<FAttribPreset>::adopt(new FAttribPreset());
    preset->setInt("Value", value);
    return preset;
}

// A pool list (kept in memory) with presets holding the given values.
CmRef<FPresetList> poolListOf(const char* id, const std::vector<int32>& values)
{
    // The presets are named p0, p1 and so on by position. detach hands each snapshot's reference
    // to the list, the argument true makes the preset removable, and -1 appends it.
    auto list = CmRef<FPresetList>::adopt(new FPresetList(id));
    for (size_t i = 0; i < values.size(); ++i)
        list->addPreset(snapshotWith(values[i]).detach(), ("p" + std::to_string(i)).c_str(), true, -1);
    return list;
}

// The hook is a plain function and cannot capture a test's variables, so the count sits in a
// static that both sides reach through this pointer. It outlives a test, which therefore has to
// zero it first.
int32* askCount()
{
    static int32 count = 0;
    return &count;
}
bool askedForName(const char*, const char*, CmCString&)
{
    ++*askCount();
    return false; // the person cancels
}

} // namespace

TEST(PPresetBankNumbering, PresetsAreNumberedInPreOrderOverTheBankTree)
{
    auto top = CmRef<CountedBank>::adopt(new CountedBank("T", 2, nullptr));
    auto a = new CountedBank("A", 3, top);
    auto a1 = new CountedBank("A1", 1, a);
    // A child that is no bank must not disturb the numbering: B still starts at 6 with this node
    // in the tree.
    auto plain = new FNode("not a bank", a);
    a->addChild(plain);
    auto b = new CountedBank("B", 2, top);
    EXPECT_EQ(top->countAllPresets(), 8);

    struct Case
    {
        int32 global;
        PPresetBank* bank;
        int32 local;
    };
    // T holds 0 and 1, A holds 2 to 4, A1 holds 5 and B holds 6 and 7. A bank's own presets come
    // first, then those of its sub-banks, then the next sibling's. The numbers 8 and -1 lie just
    // outside.
    const Case cases[] = {{0, top, 0}, {1, top, 1}, {2, a, 0},       {4, a, 2},       {5, a1, 0},
                          {6, b, 0},   {7, b, 1},   {8, nullptr, 0}, {-1, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        // No case expects 99, so the check below also proves that getPresetAt writes the local
        // index, as 0, when it finds no bank.
        int32 local = 99;
        EXPECT_EQ(top->getPresetAt(c.global, local), c.bank);
        EXPECT_EQ(local, c.local);
        // The way back must give the same number: local 2 in A is 2 + 2 = 4. Rows without a bank
        // have nothing to convert.
        if (c.bank) {
            EXPECT_EQ(c.bank->getGlobalIndex(c.local), c.global);
        }
    }
    EXPECT_EQ(b->getGlobalOffset(), 6);
    EXPECT_EQ(a1->getGlobalOffset(), 5);
    // A has the local indices 0 to 2. Plain addition would turn 3 into 5, which is A1's preset, so
    // the range has to be checked.
    EXPECT_EQ(a->getGlobalIndex(3), -1);
    // Both start at -1 so that the zeros below must have been written by the call.
    int32 position = -1, delta = -1;
    top->getChangeInfo(position, delta);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(delta, 0);
}

TEST(PHostPresets, MirrorsTheListTreeAndLoadsIntoTheNode)
{
    auto list = poolListOf("Top", {10, 11});
    FPresetList* sub = list->addSubList("Pads");
    sub->addPreset(snapshotWith(20).detach(), "pad", true, -1);
    auto bank = CmRef<PHostPresets>::adopt(new PHostPresets(list, nullptr));
    EXPECT_STREQ(bank->getName().text(), "Top");
    ASSERT_EQ(bank->countSubBanks(), 1);
    auto pads = static_cast<PHostPresets*>(bank->getSubBank(0));
    EXPECT_STREQ(pads->getName().text(), "Pads");
    EXPECT_EQ(bank->countAllPresets(), 3);
    EXPECT_STREQ(pads->getPresetName(0), "pad");

    auto node = CmRef<PresetTestNode>::adopt(new PresetTestNode());
    node->parameter(0)->setValue(5);
    auto stored = new FAttribPreset();
    ASSERT_TRUE(node->storeSnapshot(*stored, nullptr));
    // The snapshot was taken at 5. Changing the parameter now means that a 5 seen later can come
    // only from the load.
    node->parameter(0)->setValue(0);
    int32 at = pads->getPresetList()->addPreset(stored, "state", true, -1);
    ASSERT_EQ(at, 1);

    // This preset joined the list after the bank was built around it, so the bank has to read the
    // list itself and not a copy made at construction.
    EXPECT_TRUE(pads->loadPreset(1, node));
    EXPECT_EQ(node->parameter(0)->getValue(), 5);
    EXPECT_EQ(node->choice->getValue(), 3); // the global number: two top presets, then pads 0 and 1
    EXPECT_FALSE(pads->loadPreset(7, node)); // no such preset
    EXPECT_FALSE(pads->loadPreset(1, nullptr));
}

TEST(PHostPresets, ApplyRunsAllStepsAndAnswersWhetherAllSucceeded)
{
    auto node = CmRef<PresetTestNode>::adopt(new PresetTestNode());
    node->parameter(1)->setValue(9);
    auto data = CmRef<FAttribPreset>::adopt(new FAttribPreset());
    ASSERT_TRUE(node->storeSnapshot(*data, nullptr));
    node->parameter(1)->setValue(0);
    // A bank without a list will do here, because applyPreset is handed its data directly.
    auto bank = CmRef<PHostPresets>::adopt(new PHostPresets());

    // A refusal by the before hook turns the answer to false but skips nothing: the parameter is
    // restored and the after hook still runs.
    node->beforeAnswer = false;
    EXPECT_FALSE(bank->applyPreset(data, node));
    EXPECT_EQ(node->parameter(1)->getValue(), 9); // restored all the same
    EXPECT_EQ(node->before, 1);
    EXPECT_EQ(node->after, 1);

    node->beforeAnswer = true;
    EXPECT_TRUE(bank->applyPreset(data, node));
    auto notAttributes = CmRef<CmObject>::adopt(new GModel("x"));
    EXPECT_FALSE(bank->applyPreset(notAttributes, node));
    EXPECT_EQ(node->before, 2); // not asked for data that is no attribute set
}

TEST(PHostPresets, FindsAndRemovesPresetsByContent)
{
    auto list = poolListOf("Top", {1, 2, 1});
    auto bank = CmRef<PHostPresets>::adopt(new PHostPresets(list, nullptr));
    struct Case
    {
        CmRef<CmObject> data;
        int32 expected;
    };
    auto plainAttributes = cmNew<FAttributes>();
    plainAttributes->setInt("Value", 2);
    // The list holds 1, 2, 1, so a search for 1 answers the first match, index 0. The plain
    // attribute set has the same content as the preset at index 1 but is of another class, so it
    // matches nothing.
    const Case cases[] = {
        {snapshotWith(1), 0}, {snapshotWith(2), 1}, {snapshotWith(3), -1}, {plainAttributes, -1}, {nullptr, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(bank->indexOfPreset(c.data), c.expected);
    EXPECT_STREQ(bank->getPresetNameOf(snapshotWith(2)), "p1");

    CmArray objects(0, 2);
    auto two = snapshotWith(2);
    auto absent = snapshotWith(7);
    objects.add(two);
    objects.add(absent);
    // One object matches p1 by content and the other matches nothing, which does not spoil the
    // answer. That leaves p0 and p2, both with the value 1.
    EXPECT_TRUE(bank->removePresets(objects));
    EXPECT_EQ(bank->countPresets(), 2);
    EXPECT_EQ(bank->indexOfPreset(two), -1);
    CmArray none(0, 1);
    // With no objects to remove the answer is false.
    EXPECT_FALSE(bank->removePresets(none));
}

namespace {

// A host bank that counts the presets it reads.
class ReadCountingBank : public PHostPresets
{
    CM_CLASS_UNREGISTERED(ReadCountingBank, PHostPresets)
public:
    explicit ReadCountingBank(FPresetList* list) : PHostPresets(list, nullptr) {}
    ~ReadCountingBank() {}
    // Counts and then passes the call on, so reads shows how often the removal under test fetches
    // a preset through this virtual method.
    CmObject* getPresetData(int32 local) override
    {
        ++reads;
        return PHostPresets::getPresetData(local);
    }
    int64_t reads = 0;
};

// Each change of the numbering a bank tells: where it began and by how much.
class NumberingWatcher : public CmObject
{
public:
    // The notice carries only a code, so the position and delta are asked from the bank while it
    // is being handled. Other codes, and subjects that are no bank, are passed over.
    void update(CmObject* subject, int32 code) override
    {
        int32 position = 0, delta = 0;
        if (code == 1)
            if (PPresetBank* bank = cmCast<PPresetBank>(subject)) {
                bank->getChangeInfo(position, delta);
                heard.emplace_back(position, delta);
            }
    }
    std::vector<std::pair<int32, int32>> heard;
};

// n presets whose values repeat (each third one cannot be removed), and objects to remove that hit some
// values more often than they are stored, miss others and name values that are not stored at all.
struct RemovalFixture
{
    explicit RemovalFixture(int32 n) : list(CmRef<FPresetList>::adopt(new FPresetList("Top"))), objects(0, n)
    {
        // With n = 120 the values are i * 7 modulo 30, so each of 0 to 29 is stored four times.
        // The names stay unique, so they tell apart presets whose values are equal.
        for (int32 i = 0; i < n; ++i)
            list->addPreset(snapshotWith((i * 7) % (n / 4)).detach(), ("p" + std::to_string(i)).c_str(),
                            i % 3 != 0, -1);
        // With n = 120 these are 60 objects with the values i * 5 modulo 40, the multiples of 5
        // from 0 to 35. Each comes seven or eight times against four stored copies, and 30 and 35
        // are not stored at all. The values 0 and 15 are stored only at indices divisible by 3,
        // where nothing can be removed.
        for (int32 i = 0; i < n / 2; ++i)
            held.push_back(snapshotWith((i * 5) % (n / 3)));
        for (const auto& object : held)
            objects.add(object);
        bank = CmRef<ReadCountingBank>::adopt(new ReadCountingBank(list));
        // Added after the list is filled, so the watcher hears only what the removal causes.
        bank->addDependent(&watcher);
    }
    // The watcher is declared after the bank and is destroyed before it. It has to be taken off
    // here, or the bank would keep a pointer to a dead dependent.
    ~RemovalFixture() { bank->removeDependent(&watcher); }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int32 i = 0; i < bank->countPresets(); ++i)
            out.push_back(bank->getPresetName(i));
        return out;
    }
    CmRef<FPresetList> list;
    // Declared before objects, so that the array is destroyed first, while its entries are still
    // alive.
    std::vector<CmRef<FAttribPreset>> held;
    CmArray objects;
    CmRef<ReadCountingBank> bank;
    NumberingWatcher watcher;
};

} // namespace

TEST(PHostPresets, RemovingManyReadsEachPresetOnceAndRemovesAsOneAtATime)
{
    // The bank's own removal, one search per object, is the reference: the same presets go, in the
    // same order, with the same numbering changes told and the same answer.
    RemovalFixture searched(120);
    RemovalFixture batched(120);
    // The qualified name bypasses virtual dispatch and runs the base class's removal on the same
    // kind of bank. Each way needs a fixture of its own because removing changes the list.
    const bool searchedAnswer = searched.bank->PPresetBank::removePresets(searched.objects);
    EXPECT_EQ(batched.bank->removePresets(batched.objects), searchedAnswer);
    EXPECT_FALSE(searchedAnswer); // some could not be removed
    // Without this, two removals that did nothing would pass the comparisons below.
    EXPECT_LT(batched.bank->countPresets(), 120);
    EXPECT_EQ(batched.names(), searched.names());
    EXPECT_EQ(batched.watcher.heard, searched.watcher.heard);

    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
        [](int32 n) {
            RemovalFixture fixture(n);
            // Building the fixture may already have read presets. Starting again from zero leaves
            // only the reads of the removal itself.
            fixture.bank->reads = 0;
            fixture.bank->removePresets(fixture.objects);
            return fixture.bank->reads;
        },
        60, 10, shown))
        << "presets read: " << shown;
}

TEST(PHostPresets, StoresUnderTheGivenNameAndAsksOnlyWithoutOne)
{
    auto list = poolListOf("Top", {});
    auto bank = CmRef<PHostPresets>::adopt(new PHostPresets(list, nullptr));
    auto node = CmRef<PresetTestNode>::adopt(new PresetTestNode());
    node->parameter(0)->setValue(42);
    // The hook is shared by the whole process, so the earlier one is kept and put back at the end
    // of the test.
    auto previousHook = UPresetListValue::setNameAskHook(&askedForName);
    *askCount() = 0;

    EXPECT_TRUE(bank->storePreset(node, "Lead"));
    EXPECT_EQ(*askCount(), 0);
    ASSERT_EQ(bank->countPresets(), 1);
    EXPECT_STREQ(bank->getPresetName(0), "Lead");
    // getPresetData hands over a reference, which adopt takes on and releases at the end of the
    // test.
    CmRef<CmObject> data = CmRef<CmObject>::adopt(bank->getPresetData(0));
    ASSERT_NE(cmCast<FAttribPreset>(data), nullptr);
    node->parameter(0)->setValue(0);
    EXPECT_TRUE(bank->loadPreset(0, node));
    EXPECT_EQ(node->parameter(0)->getValue(), 42);

    EXPECT_TRUE(bank->storePreset(node, nullptr)); // true whatever the store did
    // Without a name the hook was asked once. It cancelled, so the bank still holds one preset.
    EXPECT_EQ(*askCount(), 1);
    EXPECT_EQ(bank->countPresets(), 1);

    // Replacing swaps content and name in place, so the count stays at 1. An index past the end,
    // such as 5, is refused.
    EXPECT_TRUE(bank->replacePreset(0, snapshotWith(3), "Other"));
    EXPECT_EQ(bank->countPresets(), 1);
    EXPECT_STREQ(bank->getPresetName(0), "Other");
    EXPECT_FALSE(bank->replacePreset(5, snapshotWith(3), "Other"));
    EXPECT_FALSE(bank->storePreset(nullptr, "x"));
    UPresetListValue::setNameAskHook(previousHook);
}

TEST(PHostPresets, StoredRecordsBringBackTheFields)
{
    auto bank = CmRef<PHostPresets>::adopt(new PHostPresets());
    bank->setName("Bank");
    // A new bank has storage type 0, so a 7 in a restored bank must come from the record.
    bank->setStorageType(7);
    bank->setBankID("Synth Presets");

    auto attributes = cmNew<FAttributes>();
    ASSERT_TRUE(bank->storeAttributes(*attributes));
    EXPECT_STREQ(attributes->getCString("Bank ID"), "Synth Presets");
    auto restored = CmRef<PHostPresets>::adopt(new PHostPresets());
    ASSERT_TRUE(restored->restoreAttributes(*attributes));
    EXPECT_STREQ(restored->getName().text(), "Bank");
    EXPECT_EQ(restored->getStorageType(), 7);
    EXPECT_STREQ(restored->getBankID(), "Synth Presets");

    auto stream = cmNew<FMemoryStream>();
    {
        // The block ends the writer's life before the stream is rewound and read.
        FObjectArchive writer(stream, true);
        writer.writeObject(bank);
        ASSERT_EQ(writer.getStatus(), 0);
    }
    stream->rewind();
    FObjectArchive reader(stream, false);
    // The caller names only the base class, yet the cast below expects a PHostPresets: the archive
    // has to recreate the class that was written.
    auto read = CmRef<CmObject>::adopt(reader.readObject("PPresetBank"));
    auto readBank = cmCast<PHostPresets>(read);
    ASSERT_NE(readBank, nullptr);
    EXPECT_STREQ(readBank->getName().text(), "Bank");
    EXPECT_EQ(readBank->getStorageType(), 7);
    EXPECT_STREQ(readBank->getBankID(), "Synth Presets");
}

TEST(PHostPresets, NewerOrShortRecordsChangeNothing)
{
    struct Case
    {
        int32 version;
        bool whole;
    };
    // A record is version, name, storage type and bank ID, in that order. The first case is
    // complete but has version 101, and the second has an accepted version but ends after the
    // name.
    for (const Case& c : {Case{101, true}, Case{0, false}}) {
        SCOPED_TRACE(c.version);
        auto stream = cmNew<FMemoryStream>();
        stream->writeInt32(c.version);
        stream->writeStr("Other");
        if (c.whole) {
            stream->writeInt32(3);
            stream->writeStr("Other ID");
        }
        stream->rewind();
        auto bank = CmRef<PHostPresets>::adopt(new PHostPresets());
        bank->setName("Kept");
        bank->setBankID("Kept ID");
        FObjectArchive reader(stream, false);
        EXPECT_FALSE(bank->load(reader));
        // The short record does contain the name "Other". That "Kept" survives shows that load
        // sets no field before it has read them all.
        EXPECT_STREQ(bank->getName().text(), "Kept");
        EXPECT_STREQ(bank->getBankID(), "Kept ID");
        EXPECT_EQ(bank->getStorageType(), 0);
    }
}

// An empty subclass gives these tests their own suite name on top of the shared temporary folder
// set-up.
class PHostPresetsFolder : public PresetTempFolder
{
};

TEST_F(PHostPresetsFolder, AFolderListIsOpenedByItsIDAndKeepsTheStoredPresets)
{
    auto folder = CmRef<FNPath>::adopt(new FNPath("Synth Bank", *outer, FPath::kFolder));
    ASSERT_TRUE(FNFileSystem::instance()->createFolder(folder));
    auto list = new FFilePresetList(static_cast<FPath*>(folder->clone()), nullptr);
    FFilePresetList::registerList(list);
    {
        // The bank lives only in this block, so the lookup after it shows that the bank's end does
        // not take the list with it.
        auto bank = CmRef<PHostPresets>::adopt(new PHostPresets());
        bank->setBankID("Synth Bank");
        // The bank was given nothing but an ID, which has to lead to the registered list whose
        // folder bears that name.
        ASSERT_EQ(bank->getPresetList(), list);
        auto node = CmRef<PresetTestNode>::adopt(new PresetTestNode());
        node->parameter(1)->setValue(17);
        EXPECT_TRUE(bank->storePreset(node, "Warm"));
        ASSERT_EQ(bank->countPresets(), 1);
        EXPECT_TRUE(exists(fileIn(*folder, "Warm.xml")));
        node->parameter(1)->setValue(0);
        EXPECT_TRUE(bank->loadPreset(0, node));
        EXPECT_EQ(node->parameter(1)->getValue(), 17);
    }
    EXPECT_EQ(FFilePresetList::findRegistered("Synth Bank"), list); // the creator's hold is left
    // Ends the creator's hold, the last one left, after which the ID finds nothing.
    list->releaseList();
    EXPECT_EQ(FFilePresetList::findRegistered("Synth Bank"), nullptr);
}

TEST_F(PHostPresetsFolder, BankIDsThatAreNoSingleNameOpenNothing)
{
    CmRef<FPath> presets = CmRef<FPath>::adopt(FPresetPool::newUserFolder());
    ASSERT_TRUE(presets);
    CmCString presetsText;
    presets->getFullPath(presetsText);
    // This is where the ID "..\Escaped" would lead if it were simply appended to the user's preset
    // folder: one level above it.
    const std::string escaped = std::string(presetsText.text()) + "\\..\\Escaped";
    // None of these is a usable single folder name on Windows: they hold parent steps, either
    // separator, a drive prefix, a reserved device name with or without an extension, a control
    // character, a trailing dot or a wildcard.
    const char* const hostile[] = {"..\\Escaped", "..", "a\\b", "a/b", "C:Escaped", "CON", "NUL.txt", "x\t", "",
                                   "Escaped.", "*"};
    auto node = CmRef<PresetTestNode>::adopt(new PresetTestNode());
    for (const char* id : hostile) {
        SCOPED_TRACE(id);
        auto attributes = cmNew<FAttributes>();
        attributes->setCString("Bank Name", "Hostile", true);
        attributes->setCString("Bank ID", id, true);
        auto bank = CmRef<PHostPresets>::adopt(new PHostPresets());
        // Restoring succeeds even with such an ID. The refusal comes later, when the bank finds no
        // list for it, and then storing, creating sub-banks and counting have nothing to work on.
        ASSERT_TRUE(bank->restoreAttributes(*attributes));
        EXPECT_EQ(bank->getPresetList(), nullptr);
        EXPECT_FALSE(bank->storePreset(node, "Escaped"));
        EXPECT_EQ(bank->createSubBank("Escaped"), nullptr);
        EXPECT_EQ(bank->countPresets(), 0);
        EXPECT_FALSE(exists(escaped));
    }
}

TEST_F(PHostPresetsFolder, SubBanksWithNamesThatAreNoSingleNameAreRefused)
{
    auto folder = CmRef<FNPath>::adopt(new FNPath("Sub Bank Test", *outer, FPath::kFolder));
    ASSERT_TRUE(FNFileSystem::instance()->createFolder(folder));
    auto list = new FFilePresetList(static_cast<FPath*>(folder->clone()), nullptr);
    auto bank = CmRef<PHostPresets>::adopt(new PHostPresets(list, nullptr));
    for (const char* name : {"..\\Out", "..", "a\\b", "CON"})
        EXPECT_EQ(bank->createSubBank(name), nullptr) << name;
    // The same bank still takes a plain name after the refusals, and the count of 1 below shows
    // that the refused names left no sub-bank behind.
    PPresetBank* sub = bank->createSubBank("Leads");
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->getName().text(), "Leads");
    EXPECT_EQ(bank->countSubBanks(), 1);
    // The list's folder lies directly in outer, so "..\Out" would have ended up here.
    EXPECT_FALSE(exists(fileIn(*outer, "Out")));
}

TEST_F(PHostPresetsFolder, TheChosenPresetStaysChosenWhenOthersAreRemovedOrStored)
{
    // Top: "A Bass", "B Keys", "C Pad", then the sub-bank "Sub" with "S Strings".
    struct Case {
        const char* what;
        const char* chosen;
        const char* removed;  // null: "A Alto" is stored instead
        const char* sub;      // the bank that changes: null for the top
        const char* shownAfter;
    };
    // The global numbers are A Bass 0, B Keys 1, C Pad 2 and S Strings 3. Removing A Bass moves B
    // Keys from 1 to 0 and S Strings from 3 to 2. Storing A Alto moves them to 2 and 4 instead. A
    // choice kept as a bare number would then show a neighbour, so it has to shift with each
    // change before it.
    const Case cases[] = {
        {"a preset before the chosen one removed", "B Keys", "A Bass", nullptr, "B Keys"},
        {"a preset after the chosen one removed", "B Keys", "C Pad", nullptr, "B Keys"},
        {"a preset of the top removed before a chosen one of the sub-bank", "S Strings", "A Bass", nullptr,
         "S Strings"},
        {"a preset of the sub-bank removed after the chosen one", "C Pad", "S Strings", "Sub", "C Pad"},
        {"the chosen preset removed: the bank's current one", "B Keys", "B Keys", nullptr, "A Bass"},
        {"a preset that sorts before the chosen one stored", "B Keys", nullptr, nullptr, "B Keys"},
        {"a preset stored before the first one, the chosen one", "A Bass", nullptr, nullptr, "A Bass"},
        {"a preset of the top stored before a chosen one of the sub-bank", "S Strings", nullptr, nullptr,
         "S Strings"},
        {"a preset of the sub-bank stored after the chosen one", "C Pad", nullptr, "Sub", "C Pad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop runs by reference, so the address difference is the row's index. Each row thus
        // gets a folder and a registered list of its own and finds no presets of an earlier row.
        const std::string id = "Choice Bank " + std::to_string(&c - cases);
        auto folder = CmRef<FNPath>::adopt(new FNPath(id.c_str(), *outer, FPath::kFolder));
        ASSERT_TRUE(FNFileSystem::instance()->createFolder(folder));
        auto list = new FFilePresetList(static_cast<FPath*>(folder->clone()), nullptr);
        FFilePresetList::registerList(list);
        auto bank = CmRef<PHostPresets>::adopt(new PHostPresets());
        bank->setBankID(id.c_str());
        ASSERT_EQ(list, bank->getPresetList());
        // Stored out of alphabetical order on purpose of the check: the list has to do the
        // sorting. The first letter's character code serves as the value, so each preset has
        // content of its own.
        for (const char* name : {"C Pad", "A Bass", "B Keys"})
            ASSERT_TRUE(bank->storePreset(snapshotWith(int32(name[0])), name));
        PPresetBank* sub = bank->createSubBank("Sub");
        ASSERT_NE(nullptr, sub);
        ASSERT_TRUE(sub->storePreset(snapshotWith(int32('S')), "S Strings"));
        ASSERT_EQ(4, bank->countAllPresets());
        auto node = CmRef<PresetTestNode>::adopt(new PresetTestNode());
        // Finds the chosen preset's global number by walking the whole tree, so that the rows can
        // name presets of the top and of the sub-bank alike.
        int32 chosen = -1;
        for (int32 i = 0; i < bank->countAllPresets(); ++i) {
            int32 local = 0;
            PPresetBank* holder = bank->getPresetAt(i, local);
            if (holder && std::string(holder->getPresetName(local)) == c.chosen)
                chosen = i;
        }
        ASSERT_GE(chosen, 0);
        // The value is created before the bank changes, so the name it shows afterwards depends on
        // its following the change.
        auto value = CmRef<PPresetChoiceValue>::adopt(new PPresetChoiceValue(node, bank, chosen));

        PPresetBank* holder = c.sub ? static_cast<PPresetBank*>(bank->getSubBank(0)) : bank.get();
        if (c.removed) {
            int32 local = -1;
            for (int32 i = 0; i < holder->countPresets(); ++i)
                if (std::string(holder->getPresetName(i)) == c.removed)
                    local = i;
            ASSERT_GE(local, 0);
            ASSERT_TRUE(holder->removePreset(local));
        } else {
            ASSERT_TRUE(holder->storePreset(snapshotWith(1), "A Alto"));
            // Makes sure that the new preset really came first, since otherwise no number would
            // have shifted and the row would prove nothing.
            ASSERT_STREQ("A Alto", holder->getPresetName(0));
        }
        CmCString shown;
        value->toString(shown);
        EXPECT_STREQ(c.shownAfter, shown.text());
        // The value goes before the bank it refers to, and the bank before the list's last hold is
        // given up. Left to the end of the loop body, both would outlive releaseList.
        value = nullptr;
        bank = nullptr;
        list->releaseList();
    }
}
