/*
 * Checks a pool of preset lists from lookup by ID through saving and reading back to the copy made
 * at the first start. In most tests one pool writes a folder and a fresh pool reads it, so the
 * result has passed through the files and not through memory. Lists come in three storage kinds
 * here: 0 goes into the shared RAMPresets.xml, 1 into a .pxml file of its own, and 2 stands for a
 * folder. Each test preset carries a number, so a restored object can be told from one that merely
 * has the right name. One fixture supplies a temporary folder, the other a settings folder and a
 * program folder of the test's own, and both work on real files.
 */
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/presets/FFilePresetList.h"
#include "edit/presets/FPresetFiles.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPool.h"
#include "edit/tests/PresetTempFolder.h"
#include "edit/tests/PresetTestSupport.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/FStream.h"
#include "persistence/tests/StoredFileMutations.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/tests/OwnProgramFolder.h"
#include "platform/UAlert.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PresetPoolFolder : public PresetTempFolder
{
protected:
    // Runs before each test and only names the folder. A test that puts a file there before the
    // first save has to create the folder itself.
    void SetUp() override
    {
        // Has to come first: the path below is built from outer, which the base fixture provides.
        PresetTempFolder::SetUp();
        // Not made: saving makes it.
        folder = CmRef<FNPath>::adopt(new FNPath("Presets", *outer, FPath::kFolder));
    }

    CmRef<FNPath> folder;
};

} // namespace

// The kind counts only when a list is created. "Synth" is made with kind 0, so asking for it with
// kind 1 gives the same list, still of kind 0; "Own" is new and takes kind 1. Four requests
// therefore leave two lists.
TEST(FPresetPool, PoolListsAreFoundByIdWhateverTheKindAskedFor)
{
    auto pool = cmNew<FPresetPool>();
    FPresetList* plain = pool->getList("Synth", 0, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(pool->getList("Synth", 0, nullptr), plain);
    EXPECT_EQ(pool->getList("Synth", 1, nullptr), plain);
    EXPECT_EQ(plain->getStorageKind(), 0);
    EXPECT_EQ(pool->getList("Own", 1, nullptr)->getStorageKind(), 1);
    EXPECT_EQ(pool->countLists(), 2);
}

// A folder list is shared through a registry and counted by its users: each getList adds a
// reference that the caller gives back with releaseList. The pool does not count such lists among
// its own, so countLists stays 0.
TEST_F(PresetPoolFolder, FolderListsLiveWhileTheirUsersHoldThem)
{
    auto pool = cmNew<FPresetPool>();
    FPresetList* first = pool->getList("Key Commands", 2, outer);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStorageKind(), 2);
    EXPECT_EQ(pool->getList("Key Commands", 2, outer), first);
    EXPECT_EQ(first->getRefCount(), 2);
    // The blank of the ID becomes an underscore, as the prefix names an XML document element and
    // such a name cannot hold a blank.
    EXPECT_STREQ(static_cast<FFilePresetList*>(first)->getDocumentPrefix(), "Key_Commands");
    first->releaseList();
    // Gives back the second of the two references, after which first must not be used again. The
    // next check therefore asks the registry by ID and not through the pointer.
    first->releaseList();
    EXPECT_EQ(FFilePresetList::findRegistered("Key Commands"), nullptr);
    FPresetList* again = pool->getList("Key Commands", 2, outer);
    ASSERT_NE(again, nullptr);
    again->releaseList();
    EXPECT_EQ(pool->countLists(), 0);

    // For a folder list the ID has to serve as a single folder name. A parent step, a separator, a
    // drive colon or a device name gives null, whereas kind 1 accepts such IDs and escapes them in
    // the file name.
    for (const char* hostile : {"..", "../Out", "a\\b", "C:x", "NUL"}) {
        SCOPED_TRACE(hostile);
        EXPECT_EQ(pool->getList(hostile, 2, outer), nullptr);
    }
}

// Only presets that are modifiable and have an object reach the files. "Factory" is added as not
// modifiable and "NoData" has no object, so "Main" comes back with "Kept" alone, while its
// sub-list travels along with it.
TEST_F(PresetPoolFolder, SavedPresetsReadBackIntoAnotherPool)
{
    auto pool = cmNew<FPresetPool>();
    FPresetList* main = pool->getList("Main", 0, nullptr);
    addTestPreset(*main, "Kept", 1);
    addTestPreset(*main, "Factory", 2, false);
    main->addPreset(nullptr, "NoData", true, -1);
    addTestPreset(*main->addSubList("Sub"), "Inner", 3);
    pool->getList("Empty", 0, nullptr);
    addTestPreset(*pool->getList("Own", 1, nullptr), "OwnPreset", 4);

    ASSERT_TRUE(pool->saveTo(*folder));
    EXPECT_TRUE(exists(fileIn(*folder, "RAMPresets.xml")));
    EXPECT_TRUE(exists(fileIn(*folder, "Own.pxml")));

    auto read = cmNew<FPresetPool>();
    ASSERT_TRUE(read->loadFrom(*folder));
    // Counted before the first getList on this pool, because getList creates a list it does not
    // find and would hide one that was not read.
    EXPECT_EQ(read->countLists(), 2); // the empty list is not stored
    FPresetList* readMain = read->getList("Main", 0, nullptr);
    EXPECT_EQ(presetNamesOf(*readMain), (std::vector<std::string>{"Kept"}));
    EXPECT_EQ(presetNamesOf(*readMain->findSubList("Sub")), (std::vector<std::string>{"Inner"}));
    // Asked for with kind 0 on purpose: the list already exists from its own file, so it keeps
    // kind 1.
    FPresetList* own = read->getList("Own", 0, nullptr);
    EXPECT_EQ(own->getStorageKind(), 1);
    EXPECT_EQ(presetNamesOf(*own), (std::vector<std::string>{"OwnPreset"}));
    EXPECT_EQ(static_cast<PresetTestValue*>(own->getPresetObject(0))->value, 4);
}

// Lists whose IDs differ only in case share one file name and take numbered ones; saving them, reading them
// back and saving again looks each name up without a walk over the names given or written: for n lists and
// ten times as many, every list keeps its own file over the rounds.
TEST_F(PresetPoolFolder, ListsSharingAFileNameAreSavedWithoutAWalkPerName)
{
    // Runs one round for a given number of lists and returns the work counted. Only EXPECT can be
    // used in here, since the ASSERT macros of gtest return without a value and this lambda has to
    // return one.
    const auto work = [&](int32 count) {
        auto roundFolder = CmRef<FNPath>::adopt(new FNPath(("Lists" + std::to_string(count)).c_str(), *outer, FPath::kFolder));
        auto pool = cmNew<FPresetPool>();
        std::vector<std::string> ids;
        for (int32 i = 0; i < count; ++i) {
            std::string id = "listofpresets";
            // Bit k of i decides the case of letter k, so each i gives another spelling of the
            // same word: i = 5 has bits 0 and 2 set and gives "LiStofpresets". Thirteen letters
            // allow 8192 spellings, well above the 400 lists of the larger round.
            for (size_t bit = 0; bit < id.size(); ++bit)
                if (i & (1 << bit))
                    id[bit] = char(id[bit] - 'a' + 'A');
            ids.push_back(id);
            addTestPreset(*pool->getList(id.c_str(), 1, nullptr), "p", i);
        }
        // Read after the lists are filled, so that the measure covers the two saves and the load
        // between them but not the setup.
        const int64 before = cmElementVisits() + cmNodeSteps();
        EXPECT_TRUE(pool->saveTo(*roundFolder));
        EXPECT_TRUE(exists(fileIn(*roundFolder, "listofpresets.pxml")));
        // The first list takes the plain name and the later ones count from 2, so the last number
        // equals the count. With 40 lists, i = 39 has bits 0, 1, 2 and 5 set and its file is
        // "LIStoFpresets 40.pxml".
        EXPECT_TRUE(exists(fileIn(*roundFolder, (ids.back() + " " + std::to_string(count) + ".pxml").c_str())));
        auto read = cmNew<FPresetPool>();
        EXPECT_TRUE(read->loadFrom(*roundFolder));
        EXPECT_TRUE(read->saveTo(*roundFolder));
        // Taken before the checking pool below starts to work. Adding count keeps the figure above
        // zero even if the counters did not move.
        const int64 done = cmElementVisits() + cmNodeSteps() - before + count;
        auto again = cmNew<FPresetPool>();
        EXPECT_TRUE(again->loadFrom(*roundFolder));
        EXPECT_EQ(again->countLists(), count);
        // The first, middle and last list stand for all of them. Each one's preset holds its own
        // i, so a list that got another's file shows up by its value.
        for (int32 i : {0, count / 2, count - 1}) {
            FPresetList* list = again->getList(ids[size_t(i)].c_str(), 0, nullptr);
            EXPECT_EQ(presetNamesOf(*list), std::vector<std::string>{"p"});
            CmObject* object = list->getPresetObject(0);
            // A missing object gives -1, which no i can equal, so the check fails without reading
            // through a null pointer.
            EXPECT_EQ(object ? static_cast<PresetTestValue*>(object)->value : -1, i);
        }
        return int64_t(done);
    };
    std::string shown;
    // Measures the work at 40 lists and at 400 and accepts growth of at most n log n; a walk over
    // all names for each name would grow with the square.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 40, 10, shown)) << shown;
}

// Two pools are needed to set this up, since a single pool would hold "Both" only once. Moving the
// second pool's file beside the first pool's RAMPresets.xml leaves one ID stored in two places.
TEST_F(PresetPoolFolder, AListInThePoolFileAndInAFileOfItsOwnBecomesOneAndStaysOne)
{
    auto pool = cmNew<FPresetPool>();
    addTestPreset(*pool->getList("Both", 0, nullptr), "FromPool", 1);
    ASSERT_TRUE(pool->saveTo(*folder));
    auto other = cmNew<FPresetPool>();
    addTestPreset(*other->getList("Both", 1, nullptr), "FromOwnFile", 2);
    auto otherFolder = CmRef<FNPath>::adopt(new FNPath("Other", *outer, FPath::kFolder));
    ASSERT_TRUE(other->saveTo(*otherFolder));
    ASSERT_TRUE(MoveFileA(fileIn(*otherFolder, "Both.pxml").c_str(), fileIn(*folder, "Both.pxml").c_str()));

    // Each start reads the folder and each end saves it again.
    for (int run = 1; run <= 4; ++run) {
        SCOPED_TRACE(run);
        auto read = cmNew<FPresetPool>();
        ASSERT_TRUE(read->loadFrom(*folder));
        EXPECT_EQ(read->countLists(), 1);
        // The presets of the pool file come first, then those of the list's own file. Run 1 joins
        // the two and its save puts both in the pool file; if Both.pxml stayed behind, run 2 would
        // read "FromOwnFile" a second time.
        EXPECT_EQ(presetNamesOf(*read->getListAt(0)), (std::vector<std::string>{"FromPool", "FromOwnFile"}));
        ASSERT_TRUE(read->saveTo(*folder));
    }
    EXPECT_FALSE(exists(fileIn(*folder, "Both.pxml"))) << "its presets live in the pool file now";
}

// The ID is taken from the content of a file and not from its name, so Renamed.pxml still gives
// the list "Pads". The save then writes Pads.pxml and has to remove Renamed.pxml, or the next run
// would find the same presets in two files.
TEST_F(PresetPoolFolder, AnOwnFileNamedOtherwiseThanItsIdIsReadOnceOverRestarts)
{
    auto pool = cmNew<FPresetPool>();
    addTestPreset(*pool->getList("Pads", 1, nullptr), "Warm", 1);
    ASSERT_TRUE(pool->saveTo(*folder));
    ASSERT_TRUE(MoveFileA(fileIn(*folder, "Pads.pxml").c_str(), fileIn(*folder, "Renamed.pxml").c_str()));

    for (int run = 1; run <= 4; ++run) {
        SCOPED_TRACE(run);
        auto read = cmNew<FPresetPool>();
        ASSERT_TRUE(read->loadFrom(*folder));
        ASSERT_EQ(read->countLists(), 1);
        EXPECT_STREQ(read->getListAt(0)->getID(), "Pads");
        EXPECT_EQ(presetNamesOf(*read->getListAt(0)), (std::vector<std::string>{"Warm"}));
        ASSERT_TRUE(read->saveTo(*folder));
    }
    EXPECT_TRUE(exists(fileIn(*folder, "Pads.pxml")));
    EXPECT_FALSE(exists(fileIn(*folder, "Renamed.pxml")));

    // A list read from a file whose name another list writes in the same save keeps that file.
    ASSERT_TRUE(MoveFileA(fileIn(*folder, "Pads.pxml").c_str(), fileIn(*folder, "Renamed.pxml").c_str()));
    auto mixed = cmNew<FPresetPool>();
    ASSERT_TRUE(mixed->loadFrom(*folder));
    // "Pads" was read from Renamed.pxml, and this new list writes to that very name. Were the file
    // "Pads" came from removed after the save, "Other" would be lost with it.
    addTestPreset(*mixed->getList("Renamed", 1, nullptr), "Other", 2);
    ASSERT_TRUE(mixed->saveTo(*folder));
    auto again = cmNew<FPresetPool>();
    ASSERT_TRUE(again->loadFrom(*folder));
    EXPECT_EQ(presetNamesOf(*again->getList("Pads", 1, nullptr)), (std::vector<std::string>{"Warm"}));
    EXPECT_EQ(presetNamesOf(*again->getList("Renamed", 1, nullptr)), (std::vector<std::string>{"Other"}));
}

TEST_F(PresetPoolFolder, ListsWhoseIdIsNoFileNameAreStoredAndReadBackByTheirId)
{
    // A theme's list ID, IDs that only differ where a name may not hold them, and names a file system
    // refuses.
    const std::vector<std::string> ids = {"Dark/Light ColorTheme", "A/B", "A%2FB", "A:B", "Trailing.", "NUL", "", "a|b"};
    auto pool = cmNew<FPresetPool>();
    for (size_t i = 0; i < ids.size(); ++i)
        addTestPreset(*pool->getList(ids[i].c_str(), 1, nullptr), ("P" + std::to_string(i)).c_str(), int32(i));
    ASSERT_TRUE(pool->saveTo(*folder));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        auto read = cmNew<FPresetPool>();
        ASSERT_TRUE(read->loadFrom(*folder));
        // Has to precede the lookups below: getList would create a missing list and make the count
        // right again.
        EXPECT_EQ(read->countLists(), int32(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(ids[i]);
            FPresetList* list = read->getList(ids[i].c_str(), 1, nullptr);
            EXPECT_EQ(list->getStorageKind(), 1);
            EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"P" + std::to_string(i)}));
        }
        // Run 2 reads what this save wrote, so a name escaped twice or an ID altered on the way
        // would show there.
        ASSERT_TRUE(read->saveTo(*folder));
    }
    EXPECT_TRUE(exists(fileIn(*folder, "Dark%2FLight ColorTheme.pxml")));
}

TEST_F(PresetPoolFolder, NothingToSaveLeavesTheOldFilesAlone)
{
    auto pool = cmNew<FPresetPool>();
    addTestPreset(*pool->getList("Main", 0, nullptr), "A", 1);
    addTestPreset(*pool->getList("Own", 1, nullptr), "B", 2);
    ASSERT_TRUE(pool->saveTo(*folder));
    std::string before = contentOf(fileIn(*folder, "RAMPresets.xml"));

    // A pool without lists reports success yet leaves the pool file byte for byte as it was.
    // Otherwise a run that had read nothing would empty the stored presets when it ends.
    EXPECT_TRUE(cmNew<FPresetPool>()->saveTo(*folder));
    EXPECT_EQ(contentOf(fileIn(*folder, "RAMPresets.xml")), before);

    // An own-file list that lost its presets loses its file.
    pool->getList("Own", 1, nullptr)->removePreset(0);
    // Unlike the fresh pool above, this one still has the list "Own", now empty. That is what
    // makes the save delete Own.pxml; a pool that never had the list gives no reason to.
    ASSERT_TRUE(pool->saveTo(*folder));
    EXPECT_FALSE(exists(fileIn(*folder, "Own.pxml")));
}

TEST_F(PresetPoolFolder, AFileThatDoesNotReadIsKeptAsideNotWrittenOver)
{
    // Needed because the fixture only names the folder and the broken file has to be in place
    // before any save.
    ASSERT_TRUE(FNFileSystem::instance()->createFolder(folder));
    // Ends in the middle of a tag, so the file can be opened but not parsed.
    const std::string broken = "<?xml version=\"1.0\"?>\r\n<Presets>\r\n <rootObjects";
    writeFile(fileIn(*folder, "RAMPresets.xml"), broken);
    auto pool = cmNew<FPresetPool>();
    EXPECT_TRUE(pool->loadFrom(*folder)); // it opened: the program's folder is not read instead
    EXPECT_EQ(pool->countLists(), 0);
    addTestPreset(*pool->getList("Main", 0, nullptr), "A", 1);
    ASSERT_TRUE(pool->saveTo(*folder));
    // The save moves the unreadable content to a numbered name before it writes RAMPresets.xml, so
    // the old bytes survive and the new presets have the usual place.
    EXPECT_EQ(contentOf(fileIn(*folder, "RAMPresets_unreadable1.xml")), broken);
    auto read = cmNew<FPresetPool>();
    ASSERT_TRUE(read->loadFrom(*folder));
    EXPECT_EQ(presetNamesOf(*read->getList("Main", 0, nullptr)), (std::vector<std::string>{"A"}));
}

TEST_F(PresetPoolFolder, AHostileListIdWritesAndDeletesNothingOutsideTheFolder)
{
    auto pool = cmNew<FPresetPool>();
    addTestPreset(*pool->getList("..\\Escaped", 1, nullptr), "A", 1);
    pool->getList("..\\Victim", 1, nullptr); // empty: its file would be deleted
    // The folder lies directly in outer, so "..\Victim" used as a plain path would lead exactly
    // here. The save deletes the file of an empty own-file list, which is why this one must still
    // hold its text afterwards.
    writeFile(fileIn(*outer, "Victim.pxml"), "keep");
    EXPECT_TRUE(pool->saveTo(*folder));
    EXPECT_FALSE(exists(fileIn(*outer, "Escaped.pxml")));
    EXPECT_EQ(contentOf(fileIn(*outer, "Victim.pxml")), "keep");
    EXPECT_TRUE(exists(fileIn(*folder, "RAMPresets.xml")));
    // Inside the folder, under a name of its own, and read back by its ID.
    EXPECT_TRUE(exists(fileIn(*folder, "..%5CEscaped.pxml")));
    auto read = cmNew<FPresetPool>();
    ASSERT_TRUE(read->loadFrom(*folder));
    EXPECT_EQ(presetNamesOf(*read->getList("..\\Escaped", 1, nullptr)), (std::vector<std::string>{"A"}));
}

namespace {

// The older binary form: a container of the objects (taken over), written by the object archive.
CmRef<FMemoryStream> olderForm(const std::vector<CmObject*>& objects)
{
    // The stream returned is rewound, ready to be read from its start. The caller must not use the
    // objects it passed in afterwards, because the array owns them and ends with this function.
    auto stream = cmNew<FMemoryStream>();
    CmArray stored(0, 10);
    stored.setOwnership(1);
    for (CmObject* object : objects)
        stored.add(object);
    FObjectArchive writer(stream, true);
    // The qualified call picks the container's own save and bypasses any override in CmArray, so
    // the stream gets the container form that the pool's load reads.
    EXPECT_TRUE(stored.CmContainer::save(writer));
    stream->rewind();
    return stream;
}

} // namespace

// Reading adds to what the pool already has. "Main" exists with "Current", so the stored "Old"
// goes behind it and no second "Main" appears, while "Other" is new and becomes a list of its own.
// The read-only "Factory" does not arrive.
TEST(FPresetPool, TheOlderBinaryFormJoinsListsById)
{
    auto first = new FPresetList("Main");
    addTestPreset(*first, "Old", 1);
    addTestPreset(*first, "Factory", 2, false);
    auto second = new FPresetList("Other");
    addTestPreset(*second, "Two", 3);
    auto stream = olderForm({first, second});
    auto pool = cmNew<FPresetPool>();
    addTestPreset(*pool->getList("Main", 0, nullptr), "Current", 4);
    FObjectArchive reader(stream, false);
    ASSERT_TRUE(pool->load(reader));
    EXPECT_EQ(pool->countLists(), 2);
    EXPECT_EQ(presetNamesOf(*pool->getList("Main", 0, nullptr)), (std::vector<std::string>{"Current", "Old"}));
    EXPECT_EQ(presetNamesOf(*pool->getList("Other", 0, nullptr)), (std::vector<std::string>{"Two"}));
}

// Lists read into the pool join the pool's list of their id, and merged sub-lists join the sub-list of their
// id, each found without a walk over the lists held: for n lists and ten times as many, in the order they
// came, the first of an id keeping its place.
TEST(FPresetPool, ListsJoinTheirIdWithoutAWalkPerList)
{
    // Pairs a piece of work with the text that names it in a failure message. Both cases go
    // through the same measurement below.
    struct Case
    {
        const char* road;
        std::function<void(int32 count)> run;
    };
    const auto idOf = [](const char* prefix, int32 i) { return prefix + std::to_string(i); };
    const Case cases[] = {
        {"the older form of n lists, each id twice", [&](int32 count) {
             std::vector<CmObject*> stored;
             // Stores all IDs once and then all of them again, so the two lists of an ID lie n
             // places apart: with n = 200, "L0" is at 0 and at 200. Joining the second round by
             // walking the lists would cost n steps for each.
             for (int32 round = 0; round < 2; ++round)
                 for (int32 i = 0; i < count; ++i) {
                     auto list = new FPresetList(idOf("L", i).c_str());
                     addTestPreset(*list, round == 0 ? "first" : "second", i);
                     stored.push_back(list);
                 }
             auto stream = olderForm(stored);
             auto pool = cmNew<FPresetPool>();
             FObjectArchive reader(stream, false);
             ASSERT_TRUE(pool->load(reader));
             ASSERT_EQ(pool->countLists(), count);
             for (int32 i : {0, count / 2, count - 1}) {
                 EXPECT_EQ(pool->getListAt(i)->getID(), idOf("L", i));
                 EXPECT_EQ(presetNamesOf(*pool->getListAt(i)), (std::vector<std::string>{"first", "second"}));
             }
         }},
        {"n sub-lists merged into n, half of them by id", [&](int32 count) {
             auto into = cmNew<FPresetList>("into");
             auto from = cmNew<FPresetList>("from");
             // The IDs overlap by half. With n = 200, into holds S0 to S199 and from holds S100 to
             // S299, so 100 sub-lists join one of the same ID and 100 are new.
             for (int32 i = 0; i < count; ++i) {
                 addTestPreset(*into->addSubList(idOf("S", i).c_str()), "mine", i);
                 addTestPreset(*from->addSubList(idOf("S", count / 2 + i).c_str()), "theirs", i);
             }
             into->mergeFrom(*from);
             // 200 + 100 makes 300 sub-lists, and the new ones follow the old in order, so index
             // and ID number still agree. S0 has only "mine", S100 has both presets, and S200 only
             // "theirs". The merge moves the sub-lists, which leaves from with none.
             ASSERT_EQ(into->countSubLists(), count + count / 2);
             EXPECT_EQ(from->countSubLists(), 0);
             for (int32 i : {0, count / 2, count - 1, count, count + count / 2 - 1})
                 EXPECT_EQ(into->getSubList(i)->getID(), idOf("S", i));
             EXPECT_EQ(presetNamesOf(*into->getSubList(0)), std::vector<std::string>{"mine"});
             EXPECT_EQ(presetNamesOf(*into->getSubList(count / 2)), (std::vector<std::string>{"mine", "theirs"}));
             EXPECT_EQ(presetNamesOf(*into->getSubList(count)), std::vector<std::string>{"theirs"});
         }},
    };
    for (const Case& c : cases) {
        const auto work = [&c](int32 count) {
            // The counters are read around the whole run, so building the lists counts as well and
            // has to stay within the same bound at 200 and at 2000.
            const int64 before = cmElementVisits() + cmNodeSteps();
            c.run(count);
            return int64_t(cmElementVisits() + cmNodeSteps() - before + count);
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << c.road << ": " << shown;
    }
}

// The older form holds preset lists only: an element of another class is not made, and the file does not
// count as read (so that it is kept).
TEST(FPresetPool, TheOlderFormMakesNothingOfAnotherClass)
{
    auto list = new FPresetList("Main");
    addTestPreset(*list, "Old", 1);
    // The list that fits comes first, so the reader meets the foreign element only after it has
    // accepted one.
    auto stream = olderForm({list, new CmString("not a list")});
    auto pool = cmNew<FPresetPool>();
    FObjectArchive reader(stream, false);
    EXPECT_FALSE(pool->load(reader));
    // The status tells the refusal of a class apart from a stream that merely ended early.
    EXPECT_EQ(reader.getStatus(), kArchiveClassMismatch);
}

// The pool's reader at start and writer at exit over deterministic mutations of a good pool file: each
// returns, and a file that does not read is never written over.
TEST_F(PresetPoolFolder, MutatedPoolFilesAreReadAsFarAsTheyGoAndNeverWrittenOver)
{
    {
        // The block ends this pool before the mutations begin, so only the file's bytes carry
        // over.
        auto pool = cmNew<FPresetPool>();
        FPresetList* main = pool->getList("Main", 0, nullptr);
        addTestPreset(*main, "Kept", 1);
        addTestPreset(*main, "Factory", 2, false);
        addTestPreset(*main->addSubList("Sub"), "Inner", 3);
        ASSERT_TRUE(pool->saveTo(*folder));
    }
    std::string good;
    ASSERT_TRUE(storedfiles::readBytes(fileIn(*folder, "RAMPresets.xml"), good));

    // Shared by the read and write steps below, which capture it by reference. A read has to come
    // first, as it makes the pool that the write then adds to and saves.
    CmRef<FPresetPool> pool;
    storedfiles::StoredFile file;
    file.name = "presets";
    file.folder = folder->getFullPathText().text();
    file.file = "RAMPresets.xml";
    // Judges a mutated file by reading its root object directly, apart from the pool, so the
    // verdict does not depend on the code under test.
    file.readable = [](const std::string& path) {
        FNPath at(path.c_str(), FPath::kFile);
        return readPresetRootObject(&at, "Presets", "Pool", nullptr, nullptr);
    };
    file.read = [this, &pool] {
        pool = cmNew<FPresetPool>();
        (void)pool->loadFrom(*folder); // a mutated file may not read
    };
    file.write = [this, &pool] {
        // A run always has something to save.
        addTestPreset(*pool->getList("Main", 0, nullptr), "New", 4);
        (void)pool->saveTo(*folder); // the run checks the files' bytes afterwards
    };
    file.tellsUnreadable = false;
    storedfiles::runMutations(file, good, 7104u, 80, {"PresetTestValue", "FPresetList", "CmString", "FAttributes"});
}

namespace {

// The start-up load between a user's settings folder of the test's own and the program's folder: both
// "Presets" folders and the older file go when the test ends. The program's folder is that of a copy of
// the test program of its own (edit_tests_own_folder): any program started beside these files would take
// them as its own presets.
class PresetPoolStartup : public ::testing::Test
{
protected:
    // The order matters. Nothing is touched until the program is known to run from its own folder,
    // and ownFolder is set before the first change so that TearDown undoes it. The application
    // name must be set before the settings and user paths are asked for; process 1234 gets
    // "poolstart-1234".
    void SetUp() override
    {
        const std::string refused = ownfolder::refusal("edit_tests_own_folder");
        ASSERT_TRUE(refused.empty()) << refused;
        ownFolder = true;
        previousName = FFolderLocations::getApplicationFolderName();
        std::string name = "poolstart-" + std::to_string(GetCurrentProcessId());
        FFolderLocations::setApplicationFolderName(name.c_str());
        CmCString settings;
        ASSERT_TRUE(FFolderLocations::getFolder(1, settings));
        settingsFolder = settings.text();
        user = CmRef<FPath>::adopt(FPresetPool::newUserFolder());
        program = CmRef<FNPath>::adopt(new FNPath("Presets", 3, FPath::kFolder, nullptr, false));
        legacy = CmRef<FNPath>::adopt(new FNPath("Presets2.bin", 3, FPath::kFile, nullptr, false));
        // A "Presets" folder already there would be taken for shipped presets and spoil what the
        // tests expect to find.
        ASSERT_FALSE(FNFileSystem::instance()->folderExists(program));
    }
    // gtest calls this even when SetUp failed with an ASSERT, so ownFolder has to tell whether
    // there is anything to undo. Without it, a refused start would delete presets that belong to
    // other programs in the folder.
    void TearDown() override
    {
        if (!ownFolder)
            return; // nothing made, and the files beside other programs are theirs
        FNFileSystem* files = FNFileSystem::instance();
        files->removeFolder(program, true);
        files->deleteFile(legacy);
        FNPath settings(settingsFolder.c_str(), FPath::kFolder);
        files->removeFolder(&settings, true);
        FFolderLocations::setApplicationFolderName(previousName.text());
    }

    bool ownFolder = false;
    CmCString previousName;
    std::string settingsFolder;
    CmRef<FPath> user;
    CmRef<FNPath> program;
    CmRef<FNPath> legacy;
};

// Writes the older binary file, or only the first half of its bytes when whole is false, which
// gives a file that opens but breaks off. The ASSERT in here leaves only this function, not the
// test that called it.
void writeLegacy(FNPath* path, bool whole)
{
    auto stream = cmNew<FMemoryStream>();
    {
        CmArray stored(0, 10);
        stored.setOwnership(1);
        auto list = new FPresetList("Legacy");
        addTestPreset(*list, "Old", 1);
        stored.add(list);
        FObjectArchive writer(stream, true);
        stored.CmContainer::save(writer);
    }
    FStream* file = FNFileSystem::instance()->createStream(path, kStreamWrite, nullptr);
    ASSERT_NE(file, nullptr);
    int64 size = stream->getSize();
    file->write(stream->getData(), whole ? size : size / 2);
    // Must happen before the pool starts, which opens this file and, after a good read, deletes
    // it.
    FNFileSystem::instance()->closeStream(file);
}

} // namespace

// The program's folder gets a pool file and a subfolder with a file of its own, and the first
// start has to bring both to the user. What is added later goes to the user's folder only, so the
// program's copy still has just "Init" at the end.
TEST_F(PresetPoolStartup, TheProgramsPresetsAreCopiedAtTheFirstStartAndSavedToTheUser)
{
    auto shipped = cmNew<FPresetPool>();
    addTestPreset(*shipped->getList("Factory", 0, nullptr), "Init", 1);
    ASSERT_TRUE(shipped->saveTo(*program));
    auto sub = CmRef<FNPath>::adopt(new FNPath("Deep", *program, FPath::kFolder));
    ASSERT_TRUE(FNFileSystem::instance()->createFolder(sub));
    // A folder list writes a preset's file as soon as the preset is added, so no save call
    // follows.
    auto deepList = CmRef<FFilePresetList>::adopt(new FFilePresetList(static_cast<FPath*>(sub->clone()), nullptr));
    ASSERT_EQ(addTestPreset(*deepList, "Deep One", 2), 0);

    auto pool = cmNew<FPresetPool>();
    pool->startupLoad();
    EXPECT_EQ(presetNamesOf(*pool->getList("Factory", 0, nullptr)), (std::vector<std::string>{"Init"}));
    // The pool does not list this folder, so the copy is checked by opening a folder list directly
    // on the user's path.
    FNPath copiedDeep("Deep", *static_cast<FNPath*>(user.get()), FPath::kFolder);
    auto copiedList = CmRef<FFilePresetList>::adopt(new FFilePresetList(static_cast<FPath*>(copiedDeep.clone()), nullptr));
    EXPECT_EQ(presetNamesOf(*copiedList), (std::vector<std::string>{"Deep One"}));

    addTestPreset(*pool->getList("Factory", 0, nullptr), "Mine", 3);
    pool->exitSave();
    auto again = cmNew<FPresetPool>();
    ASSERT_TRUE(again->loadFrom(*user));
    EXPECT_EQ(presetNamesOf(*again->getList("Factory", 0, nullptr)), (std::vector<std::string>{"Init", "Mine"}));
    auto programOnly = cmNew<FPresetPool>();
    ASSERT_TRUE(programOnly->loadFrom(*program));
    EXPECT_EQ(presetNamesOf(*programOnly->getList("Factory", 0, nullptr)), (std::vector<std::string>{"Init"}));
}

// The alert hooks capture nothing, so they reach the texts through this function. The vector lives
// as long as the process, and a test has to clear it before it counts.
std::vector<std::string>& alertsShown()
{
    static std::vector<std::string> shown;
    return shown;
}

TEST_F(PresetPoolStartup, PresetsThatCannotBeSavedAtTheEndAreTold)
{
    // "Presets" in the settings folder is a file: the folder cannot be made.
    CmCString folderText = user->getFullPathText();
    std::string blocker = folderText.text();
    // With a trailing backslash the path would name a folder, and the file could not be created
    // under it.
    if (!blocker.empty() && blocker.back() == '\\')
        blocker.pop_back();
    // CREATE_NEW fails if anything of that name exists, so the test stops here if the folder has
    // already been made.
    HANDLE file = CreateFileA(blocker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    auto pool = cmNew<FPresetPool>();
    addTestPreset(*pool->getList("Mine", 0, nullptr), "A", 1);
    alertsShown().clear();
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* text) { alertsShown().push_back(text); });
    pool->exitSave();
    // The hook is put back before anything is judged, so a failed check cannot leave it in place
    // for later tests.
    UAlert::setShowHook(previous);
    DeleteFileA(blocker.c_str());
    EXPECT_EQ(alertsShown().size(), 1u);
}

// The first start's copy of the program's presets meets a file another program holds open: the copy is
// undone and the person told, the run works with the program's presets and saves the person's changes;
// at the next start, the file free again, the copy is completed: every file is in the user's folder and
// every preset there once, and nothing more is told.
TEST_F(PresetPoolStartup, ACopyThatStopsHalfwayIsCompletedAtTheNextStart)
{
    FNFileSystem* files = FNFileSystem::instance();
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* text) { alertsShown().push_back(text); });
    // Makes the comparison independent of the order in which "Init" and "Mine" were joined. A
    // preset that came in twice would still show, as sorting keeps duplicates.
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    // Each round blocks another part of the copy: the pool file, a list's own file, and a file
    // inside a subfolder.
    for (const char* held : {"RAMPresets.xml", "Own.pxml", "Deep\\Deep One.xml"}) {
        SCOPED_TRACE(held);
        files->removeFolder(user, true);
        files->removeFolder(program, true);
        // Goes with the two folders so that each round is a true first start; a record left by the
        // round before would make the pool carry on with that copy.
        deleteSettingsFile("Presets Copy");
        {
            auto shipped = cmNew<FPresetPool>();
            addTestPreset(*shipped->getList("Factory", 0, nullptr), "Init", 1);
            addTestPreset(*shipped->getList("Own", 1, nullptr), "Solo", 2);
            ASSERT_TRUE(shipped->saveTo(*program));
            auto sub = CmRef<FNPath>::adopt(new FNPath("Deep", *program, FPath::kFolder));
            ASSERT_TRUE(files->createFolder(sub));
            auto deep = CmRef<FFilePresetList>::adopt(new FFilePresetList(static_cast<FPath*>(sub->clone()), nullptr));
            ASSERT_EQ(addTestPreset(*deep, "Deep One", 3), 0);
        }
        std::string heldPath = program->getFullPathText().text();
        if (heldPath.back() != '\\')
            heldPath += '\\';
        heldPath += held;
        // A share mode of 0 refuses every other open while this handle lives, so the copy fails at
        // this file and the program's folder itself stays unchanged.
        HANDLE holder = CreateFileA(heldPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << heldPath;

        alertsShown().clear();
        auto first = cmNew<FPresetPool>();
        first->startupLoad();
        EXPECT_EQ(alertsShown().size(), 1u) << "the person is told";
        EXPECT_FALSE(files->folderExists(user)) << "the partial copy is undone";
        // Has to be the name the copy works under, since a check for any other folder would hold
        // without showing anything.
        FNPath staging("Presets (copying)", 1, FPath::kFolder, nullptr, false);
        EXPECT_FALSE(files->folderExists(&staging));
        addTestPreset(*first->getList("Factory", 0, nullptr), "Mine", 4);
        // Makes the user's folder with "Mine" although the copy did not finish. The next start
        // therefore cannot take an existing folder as proof that the program's presets have
        // arrived.
        first->exitSave();
        CloseHandle(holder);

        // Start 2 completes the copy now that the file is free. Start 3 shows that a completed
        // copy is not made again, which would bring "Init" in twice.
        for (int32 start = 2; start <= 3; ++start) {
            SCOPED_TRACE(start);
            alertsShown().clear();
            auto next = cmNew<FPresetPool>();
            next->startupLoad();
            EXPECT_TRUE(alertsShown().empty());
            EXPECT_EQ(sorted(presetNamesOf(*next->getList("Factory", 0, nullptr))),
                      (std::vector<std::string>{"Init", "Mine"}));
            EXPECT_EQ(presetNamesOf(*next->getList("Own", 0, nullptr)), (std::vector<std::string>{"Solo"}));
            FNPath copiedDeep("Deep", *static_cast<FNPath*>(user.get()), FPath::kFolder);
            auto copied = CmRef<FFilePresetList>::adopt(new FFilePresetList(static_cast<FPath*>(copiedDeep.clone()), nullptr));
            EXPECT_EQ(presetNamesOf(*copied), (std::vector<std::string>{"Deep One"}));
            next->exitSave();
            EXPECT_FALSE(settingsFileExists("Presets Copy")) << "the copy is complete";
        }
    }
    UAlert::setShowHook(previous);
}

TEST_F(PresetPoolStartup, TheOlderFileGoesOnlyWhenItWasRead)
{
    // The half file comes first and must still be there after the start, as its presets were not
    // read. The second round writes the whole file to the same path, and only then may it go, its
    // "Legacy" list being in the pool.
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        writeLegacy(legacy, whole);
        auto pool = cmNew<FPresetPool>();
        pool->startupLoad();
        EXPECT_EQ(FNFileSystem::instance()->exists(legacy), !whole);
        if (whole) {
            EXPECT_EQ(presetNamesOf(*pool->getList("Legacy", 0, nullptr)), (std::vector<std::string>{"Old"}));
        }
    }
}

TEST(FPresetPool, SkinPresetsJoinThePoolListTheirSkinNames)
{
    // A skin's preset file, read through a skin description whose presets go to the pool.
    auto files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
    {
        // Builds the bytes of a skin preset file in memory: attributes with the value as their
        // "Preset" member, written as XML. The names ending here leave only the bytes, so the
        // objects checked later must have been made from them.
        auto attributes = cmNew<FAttributes>();
        auto value = newTestValue(42);
        attributes->setMemberObject("Preset", value.get(), 2);
        auto stream = cmNew<FMemoryStream>();
        FAttrXmlArchive archive(stream.get(), true);
        ASSERT_TRUE(archive.writeObject("SkinPoolTestPreset", attributes.get()));
        // The key has a backslash where the description writes a slash, so the path has to be
        // converted before the lookup finds this entry.
        std::vector<uint8>& bytes = files->files["presets\\warm.xml"];
        bytes.resize(size_t(stream->getSize()));
        // After writing, the position is at the end, and a read from there would give no bytes.
        // The vector was sized beforehand because the read fills it through a bare pointer.
        stream->seek(0, 0);
        stream->read(bytes.data(), int64(bytes.size()));
    }
    CmRef<UIDescription> description =
        readResources("<preset name=\"Warm\" path=\"presets/warm.xml\" data=\"SkinPoolTest\"/>"
                      "<preset name=\"Scratch\" path=\"presets/warm.xml\" data=\"SkinPoolTest\" flags=\"temporary\"/>",
                      files.get());
    // Kept so that the sink can be put back right after loading; otherwise descriptions loaded by
    // later tests would go on feeding the pool.
    UIDescription::PresetSink saved = UIDescription::getPresetSink();
    UIDescription::setPresetSink(&FPresetPool::takeSkinPreset);
    description->loadPresets();
    UIDescription::setPresetSink(saved);

    // The sink is set without a pool object, so its presets land in the process-wide instance and
    // not in a pool of this test.
    FPresetList* list = FPresetPool::instance()->getList("SkinPoolTest", 0, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->countPresets(), 2);
    for (int32 i = 0; i < 2; ++i) {
        // Goes by name and not by position, so the order of the two does not matter. The preset
        // flagged temporary must be read-only, the other one modifiable.
        const bool scratch = std::string(list->getPresetName(i)) == "Scratch";
        EXPECT_EQ(list->isPresetModifiable(i), !scratch) << list->getPresetName(i);
        CmObject* object = list->getPresetObject(i);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->isTypeOf("PresetTestValue"));
        EXPECT_EQ(static_cast<PresetTestValue*>(object)->value, 42);
        // Both presets name the same file, so a count of 1 also shows that each got an object of
        // its own; a shared one would be held twice.
        EXPECT_EQ(object->getRefCount(), 1); // the pool's only
    }
    // The process-wide pool is left as it was.
    list->removeReadOnlyPresets();
    // Runs from the end because each removal moves the later presets down by one, and a forward
    // loop would skip every second preset.
    for (int32 i = list->countPresets() - 1; i >= 0; --i)
        list->removePreset(i);
    EXPECT_EQ(list->countPresets(), 0);
}
