/*
 * Tests preset lists held in memory and preset lists kept as folders of files. The first group
 * builds lists with addTestPreset and checks order, index limits, storage, merging and copying,
 * partly by way of an archive in a memory stream. The PresetFolder group works on a real folder
 * that SetUp creates, where a second list opened over the same folder shows what reached the disk.
 * Objects from a folder list are adopted by the test, while those from a list in memory are only
 * looked at.
 */
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmSlotArray.h"
#include "core/tests/CmTestFiles.h"
#include "core/tests/CmWorkGrowth.h"
#include "edit/presets/FFilePresetList.h"
#include "edit/presets/FPreset.h"
#include "edit/presets/FPresetFiles.h"
#include "edit/presets/FPresetList.h"
#include "edit/tests/PresetTempFolder.h"
#include "edit/tests/PresetTestSupport.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The attributes come back even when the list reports false, so a test can look at both the report
// and what was written.
CmRef<FAttributes> storedForm(FPresetList& list, bool* reported = nullptr)
{
    auto attributes = cmNew<FAttributes>();
    bool ok = list.storeAttributes(*attributes);
    if (reported)
        *reported = ok;
    return attributes;
}

// Through the XML writer and reader, as the pool's files hold it.
CmRef<FPresetList> throughXml(FPresetList& list)
{
    auto stream = cmNew<FMemoryStream>();
    {
        // The writer must be gone before the stream is rewound for the reader.
        FAttrXmlArchive writer(stream, true);
        EXPECT_TRUE(writer.writeObject("Doc", storedForm(list)));
    }
    stream->rewind();
    auto read = cmNew<FAttributes>();
    FAttrXmlArchive reader(stream, false);
    EXPECT_TRUE(reader.readObject("Doc", read));
    // The new list starts without an ID or presets, so whatever a test finds in it came from the
    // document.
    auto restored = cmNew<FPresetList>();
    EXPECT_TRUE(restored->restoreAttributes(*read));
    return restored;
}

} // namespace

TEST(FPresetList, AddsInOrderOrAtAnIndex)
{
    FPresetList list("Pads");
    EXPECT_EQ(addTestPreset(list, "B", 1), 0);
    EXPECT_EQ(addTestPreset(list, "A", 2), 1);
    // Index 1 puts C between B and A. The next append therefore lands at 3, and its name may
    // repeat one already in the list.
    EXPECT_EQ(addTestPreset(list, "C", 3, true, 1), 1);
    EXPECT_EQ(addTestPreset(list, "A", 4), 3);
    EXPECT_EQ(presetNamesOf(list), (std::vector<std::string>{"B", "C", "A", "A"}));
    EXPECT_EQ(static_cast<PresetTestValue*>(list.getPresetObject(1))->value, 3);
}

TEST(FPresetList, IndexesOutsideTheListAreRefused)
{
    FPresetList list("X");
    addTestPreset(list, "A", 1);
    // With one preset only index 0 is valid, so 1 tests the first place past the end.
    for (int32 index : {-1, 1, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list.getPresetName(index), nullptr);
        EXPECT_EQ(list.getPresetObject(index), nullptr);
        EXPECT_FALSE(list.renamePreset(index, "N"));
        EXPECT_FALSE(list.removePreset(index));
        EXPECT_FALSE(list.isPresetModifiable(index));
        EXPECT_EQ(list.getSubList(index), nullptr);
    }
    EXPECT_EQ(list.countPresets(), 1);
}

TEST(FPresetList, ReadOnlyPresetsResistRenameAndRemoveButGoTogether)
{
    FPresetList list("X");
    for (const char* name : {"A", "B", "C"})
        addTestPreset(list, name, 1, false);
    EXPECT_FALSE(list.renamePreset(0, "N"));
    EXPECT_FALSE(list.removePreset(0));
    EXPECT_STREQ(list.getPresetName(0), "A");
    // The call that takes single removal's place for read-only presets reports true only when it
    // took something out, so the repeat on the empty list gives false.
    EXPECT_TRUE(list.removeReadOnlyPresets());
    EXPECT_EQ(list.countPresets(), 0);
    EXPECT_FALSE(list.removeReadOnlyPresets());

    addTestPreset(list, "M", 1);
    EXPECT_TRUE(list.renamePreset(0, "N"));
    EXPECT_TRUE(list.isPresetRenamed(0));
    list.clearPresetRenamed(0);
    EXPECT_FALSE(list.isPresetRenamed(0));
    EXPECT_TRUE(list.removePreset(0));
}

TEST(FPresetList, CollectsTheObjectsOfPresetsThatHaveOne)
{
    FPresetList list("X");
    addTestPreset(list, "A", 1);
    list.addPreset(nullptr, "Empty", true, -1);
    addTestPreset(list, "B", 2);
    CmLinkedList objects;
    EXPECT_TRUE(list.collectPresetObjects(objects));
    ASSERT_EQ(objects.getCount(), 2);
    // The preset at index 1 has no object and is skipped, so the second object collected belongs
    // to preset 2.
    EXPECT_EQ(objects.at(1), list.getPresetObject(2));
}

TEST(FPresetList, StoresOnlyModifiablePresetsWithAnObjectAndNonEmptySubLists)
{
    FPresetList list("Main");
    addTestPreset(list, "Kept", 1);
    addTestPreset(list, "Factory", 2, false);
    list.addPreset(nullptr, "NoData", true, -1);
    FPresetList* sub = list.addSubList("Sub");
    addTestPreset(*sub, "Inner", 3);
    list.addSubList("Empty");

    // Of three presets and two sub-lists one of each returns: Factory is not modifiable, NoData
    // has no object, and the sub-list Empty has nothing to store.
    auto read = throughXml(list);
    EXPECT_STREQ(read->getID(), "Main");
    EXPECT_EQ(presetNamesOf(*read), (std::vector<std::string>{"Kept"}));
    ASSERT_EQ(read->countSubLists(), 1);
    EXPECT_STREQ(read->getSubList(0)->getID(), "Sub");
    EXPECT_EQ(presetNamesOf(*read->getSubList(0)), (std::vector<std::string>{"Inner"}));
    EXPECT_EQ(static_cast<PresetTestValue*>(read->getPresetObject(0))->value, 1);
}

TEST(FPresetList, WhatItReportsAboutItsStoredForm)
{
    // Starts true, so the false expected for the empty list must come from the list itself.
    bool reported = true;
    FPresetList empty("E");
    storedForm(empty, &reported);
    EXPECT_FALSE(reported);

    FPresetList onlyEmptySub("S");
    onlyEmptySub.addSubList("Inner");
    auto attributes = storedForm(onlyEmptySub, &reported);
    // A sub-list makes the list report true even though that sub-list is empty and is itself left
    // out, which gives a stored form with an ID and two counts of 0.
    EXPECT_TRUE(reported);
    EXPECT_STREQ(attributes->getCString("ID"), "S");
    EXPECT_EQ(attributes->getListCount("Presets"), 0);
    EXPECT_EQ(attributes->getListCount("SubLists"), 0);

    auto withoutId = cmNew<FAttributes>();
    // Attributes without an ID are refused.
    EXPECT_FALSE(FPresetList("Old").restoreAttributes(*withoutId));
}

TEST(FPresetList, MergeMovesPresetsAndMergesSubListsById)
{
    FPresetList mine("L");
    addTestPreset(mine, "A", 1);
    addTestPreset(*mine.addSubList("X"), "X1", 2);
    auto other = cmNew<FPresetList>("L");
    addTestPreset(*other, "A", 3);
    addTestPreset(*other->addSubList("X"), "X2", 4);
    FPresetList* y = other->addSubList("Y");
    addTestPreset(*y, "Y1", 5);
    // Noted before the merge, to show that the very same object moves over instead of a copy.
    CmObject* moved = other->getPresetObject(0);

    mine.mergeFrom(*other);
    EXPECT_EQ(presetNamesOf(mine), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(mine.getPresetObject(1), moved);
    ASSERT_EQ(mine.countSubLists(), 2);
    EXPECT_EQ(presetNamesOf(*mine.findSubList("X")), (std::vector<std::string>{"X1", "X2"}));
    // Y has no counterpart in the target, so the sub-list itself changes owner, whereas X's preset
    // joined the X already there.
    EXPECT_EQ(mine.findSubList("Y"), y);
    EXPECT_EQ(other->countPresets(), 0);
    EXPECT_EQ(other->countSubLists(), 0);
    // Dropping the emptied source shows that the moved sub-list no longer depends on it.
    other = nullptr;
    EXPECT_EQ(presetNamesOf(*mine.findSubList("Y")), (std::vector<std::string>{"Y1"}));
}

TEST(FPresetList, CopiesAreDeepAndShareTheData)
{
    FPresetList list("L");
    addTestPreset(list, "A", 1);
    addTestPreset(*list.addSubList("S"), "B", 2);
    FPresetList copy(list);
    // Renaming after the copy shows that each list has its own names, while the preset objects are
    // the same in both.
    list.renamePreset(0, "Changed");
    EXPECT_STREQ(copy.getPresetName(0), "A");
    EXPECT_EQ(copy.getPresetObject(0), list.getPresetObject(0));
    EXPECT_NE(copy.getSubList(0), list.getSubList(0));

    FPresetList assigned("Other");
    addTestPreset(assigned, "Z", 9);
    // Assignment replaces the ID and the presets: Z must be gone, not joined by the new ones.
    assigned = list;
    EXPECT_STREQ(assigned.getID(), "L");
    EXPECT_EQ(presetNamesOf(assigned), (std::vector<std::string>{"Changed"}));
}

TEST(FPresetList, BinaryFormKeepsModifiablePresets)
{
    auto list = cmNew<FPresetListOwnFile>("Bin");
    addTestPreset(*list, "A", 1);
    addTestPreset(*list, "Factory", 2, false);
    auto stream = cmNew<FMemoryStream>();
    {
        FObjectArchive writer(stream, true);
        writer.writeObject(list);
        EXPECT_EQ(writer.getStatus(), 0);
    }
    stream->rewind();
    FObjectArchive reader(stream, false);
    auto read = CmRef<CmObject>::adopt(reader.readObject("CmObject"));
    // The reader is asked only for a CmObject, so this cast checks that the archive made the
    // list's own class again.
    auto readList = cmCast<FPresetListOwnFile>(read);
    ASSERT_NE(readList, nullptr);
    EXPECT_EQ(readList->getStorageKind(), 1);
    EXPECT_STREQ(readList->getID(), "Bin");
    EXPECT_EQ(presetNamesOf(*readList), (std::vector<std::string>{"A"}));
    EXPECT_EQ(static_cast<PresetTestValue*>(readList->getPresetObject(0))->value, 1);
}

namespace {

// Gives each test an empty folder "My Pads" inside the temporary folder, so that a test can also
// notice anything written one level up.
class PresetFolder : public PresetTempFolder
{
protected:
    void SetUp() override
    {
        // The base goes first because the path below is built on its outer folder.
        PresetTempFolder::SetUp();
        folder = CmRef<FNPath>::adopt(new FNPath("My Pads", *outer, FPath::kFolder));
        ASSERT_TRUE(FNFileSystem::instance()->createFolder(folder));
    }

    CmRef<FFilePresetList> newList()
    {
        // Every list gets its own clone of the path, so a second list can be opened over the
        // folder while the first is alive.
        return CmRef<FFilePresetList>::adopt(new FFilePresetList(static_cast<FPath*>(folder->clone()), nullptr));
    }
    // Counts files and sub-folders straight from Windows instead of through a list, so stray files
    // show up too. A folder that cannot be searched counts as 0, like an empty one.
    int32 countEntries(const FNPath& where) const
    {
        WIN32_FIND_DATAA data;
        std::string pattern = std::string(where.getFullPathText().text()) + "\\*";
        HANDLE find = FindFirstFileA(pattern.c_str(), &data);
        int32 count = 0;
        if (find == INVALID_HANDLE_VALUE)
            return 0;
        // The search call has already delivered the first entry, so the body runs before the next
        // one is asked for.
        do {
            std::string entry = data.cFileName;
            if (entry != "." && entry != "..")
                ++count;
        } while (FindNextFileA(find, &data));
        FindClose(find);
        return count;
    }

    CmRef<FNPath> folder;
};

} // namespace

TEST_F(PresetFolder, PresetsAreFilesInNameOrder)
{
    auto list = newList();
    // The ID is the folder's name, and the document prefix is the same with the space turned into
    // an underscore.
    EXPECT_STREQ(list->getID(), "My Pads");
    EXPECT_STREQ(list->getDocumentPrefix(), "My_Pads");
    EXPECT_EQ(list->getStorageKind(), 2);
    EXPECT_EQ(addTestPreset(*list, "B", 2), 0);
    // A goes in second but gets index 0, because places follow the names and not the order of
    // adding.
    EXPECT_EQ(addTestPreset(*list, "A", 1), 0);
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(exists(fileIn(*folder, "A.xml")));
    EXPECT_EQ(countEntries(*folder), 2); // no file left from the writing

    // A second list reads what the first wrote; every object is read again from its file.
    auto again = newList();
    EXPECT_EQ(presetNamesOf(*again), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(again->isPresetModifiable(1));
    // Each call hands over a reference along with the object, so the test adopts both results.
    auto first = CmRef<CmObject>::adopt(again->getPresetObject(1));
    auto second = CmRef<CmObject>::adopt(again->getPresetObject(1));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(static_cast<PresetTestValue*>(first.get())->value, 2);

    CmLinkedList objects;
    // Unlike a list in memory, a folder list reports false here and adds nothing, although it has
    // two presets.
    EXPECT_FALSE(again->collectPresetObjects(objects));
    EXPECT_EQ(objects.getCount(), 0);
}

// The saves of preset files over the new file that an earlier save of the same file left beside it when it
// was ended by force: the save removes it and the target is the new file; a person's file beside it of a
// name alike ("~" and the file's name) stays.
TEST_F(PresetFolder, EachPresetSaveRemovesWhatAForcedEndLeftBesideItsFile)
{
    auto list = newList();
    // Lies outside the list's folder, so it does not enter the entry count at the end.
    const std::string pool = fileIn(*outer, "Pool.xml");
    // One kind of save: the file it writes, the save itself with its success, and a check that
    // reads the file back.
    struct Row
    {
        const char* what;
        std::string target;
        std::function<bool()> save;
        std::function<void()> check;
    } rows[] = {
        {"a preset added to a folder", fileIn(*folder, "A.xml"), [&] { return addTestPreset(*list, "A", 7) == 0; },
         [&] {
             auto again = newList();
             ASSERT_EQ(presetNamesOf(*again), (std::vector<std::string>{"A"}));
             auto object = CmRef<CmObject>::adopt(again->getPresetObject(0));
             EXPECT_EQ(static_cast<PresetTestValue*>(object.get())->value, 7);
         }},
        {"a document of root objects over an older file", pool,
         [&] {
             // The older file makes this save a replacement, while the row before creates its
             // target.
             writeFile(pool, "an older file");
             FNPath target(pool.c_str(), FPath::kFile);
             return writePresetRootDocument(&target, "Pool", "Value", newTestValue(9).get());
         },
         [&] {
             FNPath target(pool.c_str(), FPath::kFile);
             // Starts at 0, so the 9 can only come from the document.
             auto back = newTestValue(0);
             ASSERT_TRUE(readPresetRootObject(&target, "Pool", "Value", back.get(), nullptr));
             EXPECT_EQ(back->value, 9);
         }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string at = row.target.substr(0, row.target.rfind('\\') + 1);
        const std::string name = row.target.substr(row.target.rfind('\\') + 1);
        // The name comes from the same function that names new files for a replacement, so the
        // planted file stands where a save would put its own.
        const std::string leftover = at + FFileReplacement::newFileName(name.c_str()).text();
        const std::string persons = at + "~" + name;
        writeFile(leftover, "<half of a new fi");
        writeFile(persons, "the person's own file");
        EXPECT_TRUE(row.save());
        EXPECT_FALSE(exists(leftover));
        EXPECT_EQ(testfiles::readAllOr(persons, "<missing>"), "the person's own file");
        // Removed before the check, so that it neither appears beside A in the new list nor adds
        // to the final count.
        DeleteFileA(persons.c_str());
        row.check();
    }
    EXPECT_EQ(countEntries(*folder), 1);
}

TEST_F(PresetFolder, AnExistingNameIsNeverWrittenOver)
{
    auto list = newList();
    ASSERT_EQ(addTestPreset(*list, "A", 1), 0);
    // A folder list answers -1 for a name it already has, whereas a list in memory accepts the
    // repeat; the value read below must still be the first one.
    EXPECT_EQ(addTestPreset(*list, "A", 2), -1);
    EXPECT_EQ(list->countPresets(), 1);
    auto object = CmRef<CmObject>::adopt(list->getPresetObject(0));
    EXPECT_EQ(static_cast<PresetTestValue*>(object.get())->value, 1);
}

TEST_F(PresetFolder, RenameAndRemoveWorkOnTheFiles)
{
    auto list = newList();
    addTestPreset(*list, "A", 1);
    addTestPreset(*list, "B", 2);
    EXPECT_FALSE(list->renamePreset(0, "B")); // the file system refuses: B exists
    EXPECT_TRUE(list->renamePreset(0, "C"));
    // The renamed preset keeps index 0 although C sorts after B, so index 1 still means B in the
    // removal below.
    EXPECT_STREQ(list->getPresetName(0), "C");
    EXPECT_TRUE(exists(fileIn(*folder, "C.xml")));
    EXPECT_FALSE(exists(fileIn(*folder, "A.xml")));
    auto object = CmRef<CmObject>::adopt(list->getPresetObject(0));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<PresetTestValue*>(object.get())->value, 1);

    EXPECT_TRUE(list->removePreset(1));
    EXPECT_FALSE(exists(fileIn(*folder, "B.xml")));
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"C"}));
}

// Removing many presets of a folder deletes their files and takes the presets out of the list in one pass:
// the places moved for n presets, every other one removed, and for ten times as many.
TEST_F(PresetFolder, RemovingManyPresetsMovesTheOthersOnce)
{
    int32 round = 0;
    const auto work = [&](int32 count) -> int64_t {
        // The work runs for more than one count, so each run gets a numbered folder of its own and
        // finds no files of an earlier one.
        FNPath many(("Many " + std::to_string(++round)).c_str(), *folder, FPath::kFolder);
        EXPECT_TRUE(FNFileSystem::instance()->createFolder(&many));
        for (int32 i = 0; i < count; ++i) {
            char name[32];
            // Zero padding makes name order equal number order: P00002 comes before P00010, so
            // index and number agree.
            std::snprintf(name, sizeof name, "P%05d.xml", int(i));
            writeFile(fileIn(many, name), "<x/>");
        }
        auto list = CmRef<FFilePresetList>::adopt(new FFilePresetList(static_cast<FPath*>(many.clone()), nullptr));
        EXPECT_EQ(list->countPresets(), count);
        std::vector<int32> odd;
        for (int32 i = 1; i < count; i += 2)
            odd.push_back(i);
        // Read after the list is filled, so that only the moves of the removal are measured.
        const int64 before = cmSlotMoves();
        EXPECT_EQ(list->removePresets(odd), odd);
        const int64_t moves = cmSlotMoves() - before;
        // For 60 presets the 30 odd indexes go and 30 presets stay, and P00002 moves up to index
        // 1.
        EXPECT_EQ(list->countPresets(), count - count / 2);
        EXPECT_STREQ(list->getPresetName(1), "P00002");
        EXPECT_EQ(countEntries(many), count - count / 2);
        return moves;
    };
    std::string shown;
    // Closing the gap after every single removal would cost about a hundred times the moves for
    // ten times the presets, which is over the limit.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 60, 10, shown)) << shown;
}

TEST_F(PresetFolder, ANewSubFolderIsNotMadeSoAddingFailsUntilItExists)
{
    auto list = newList();
    FPresetList* sub = list->addSubList("Leads");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getStorageKind(), 2);
    // The sub-list exists as an object but its folder does not, so there is nowhere to write the
    // file.
    EXPECT_EQ(addTestPreset(*sub, "L", 1), -1);
    EXPECT_EQ(sub->countPresets(), 0);
    FNPath made("Leads", *folder, FPath::kFolder);
    ASSERT_TRUE(FNFileSystem::instance()->createFolder(&made));
    // The same sub-list object works as soon as the folder is there; it need not be opened again.
    EXPECT_EQ(addTestPreset(*sub, "L", 1), 0);
    EXPECT_TRUE(exists(fileIn(made, "L.xml")));

    auto again = newList();
    ASSERT_EQ(again->countSubLists(), 1);
    EXPECT_EQ(presetNamesOf(*again->findSubList("Leads")), (std::vector<std::string>{"L"}));
}

TEST_F(PresetFolder, NamesThatAreNoSinglePathComponentWriteNothing)
{
    auto list = newList();
    addTestPreset(*list, "Good", 1);
    // Covers the empty and dot names, separators, drive prefixes, a control character, trailing
    // dots and spaces, wildcards and Windows device names. Those are reserved in any letter case,
    // with an extension and with spaces before the dot; the last entry ends in a superscript two
    // in Latin-1.
    const char* hostile[] = {"", "..", ".", "../Escaped", "..\\Escaped", "Sub/Name", "Sub\\Name", "C:Escaped",
                             "C:\\Escaped", "CON", "nul", "Com1", "LPT9.txt", "Tab\there", "Trailing.",
                             "Trailing ", "Star*", "Pipe|", "NUL .x", "aux .preset", "COM1 .a", "con  .txt",
                             "Lpt\xB2"};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        // The name test and the three operations that would create or rename something on disk
        // must all refuse.
        EXPECT_FALSE(isSafePresetName(name));
        EXPECT_EQ(addTestPreset(*list, name, 2), -1);
        EXPECT_FALSE(list->renamePreset(0, name));
        EXPECT_EQ(list->addSubList(name), nullptr);
    }
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"Good"}));
    EXPECT_EQ(countEntries(*folder), 1);
    // Only "My Pads" may be in the outer folder; a name that climbed out with ".." would show up
    // here.
    EXPECT_EQ(countEntries(*outer), 1);
    // Near misses that must pass: Console, COM10 and Nullify merely begin like device names.
    for (const char* name : {"Warm Pad", "Bass (old)", "Lead #2", "Café", "Console", "COM10", "Nullify .x"})
        EXPECT_TRUE(isSafePresetName(name)) << name;
}

TEST_F(PresetFolder, TheRegistryHoldsAListWhileItIsUsed)
{
    auto list = newList();
    FFilePresetList* raw = list.get();
    FFilePresetList::registerList(raw);
    EXPECT_EQ(FFilePresetList::findRegistered("My Pads"), raw);
    // Adds a second use to the one from newList, so the first release leaves the list registered
    // and the second takes it out.
    raw->acquire();
    raw->releaseList();
    EXPECT_EQ(FFilePresetList::findRegistered("My Pads"), raw);
    raw->releaseList();
    // The second release already gave back the reference held here, so the pointer is dropped
    // without releasing it again.
    list.detach();
    EXPECT_EQ(FFilePresetList::findRegistered("My Pads"), nullptr);
}
