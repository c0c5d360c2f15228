// The file dialogs of the native file system, answered by a scripted file-selector runner: what each
// operation asks the dialog, the folder remembered per file type, cancelling, several files, folders.
#include "platform/tests/FileTestSupport.h"

#include "core/containers/CmLinkedList.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/files/FFileSelectorRunner.h"
#include "platform/files/FFileType.h"

#include <string>
#include <vector>

namespace fnfs_dialogs_test {
namespace {

// The settings group that holds the remembered folders. The fixture removes it before and after
// each test, so that no folder leaks from one test into the next.
const char* const kGroup = "Default Paths";

// A dialog as the runner saw it.
struct Asked
{
    int32 kind;
    std::string title;
    std::vector<std::string> typeExtensions;
    int32 typeIndex;
    std::string start;   // "<none>" without a start path
    std::string initial; // "<none>" without an initial path
    int32 options;
    // Kept apart from the option word, because a value of 0 alone could not tell options that were
    // left out from options passed as 0.
    bool hasOptions;
    UWindow* owner;
};

// What the user does in the next dialog: the texts of the chosen items; none cancels.
struct Script
{
    // Grows by one entry per dialog until the script is reset, so asked[1] is the second dialog
    // since the last reset.
    std::vector<Asked> asked;
    // Used up from the front, one entry per dialog. A dialog that finds no entry left is cancelled
    // too.
    std::vector<std::vector<std::string>> answers;
};

// The runner is a plain function without a context argument, so it and the tests meet in this one
// static object. It outlives a single test and has to be reset by hand.
Script& script()
{
    static Script s;
    return s;
}

std::string fullPathOf(const FPath* path)
{
    if (!path)
        return "<none>";
    CmCString text;
    path->getFullPath(text);
    return text.getText();
}

// Records the request, then plays the next answer: one path per text goes into the list and their
// number is returned, 0 meaning cancelled. Paths are recorded as text at once, because a caller's
// start path may be changed to the chosen folder after the runner returns, and a kept pointer
// would then show the new folder.
int32 scriptedRunner(const FFileSelectorRequest& request, CmLinkedList& chosen)
{
    Asked a;
    a.kind = request.kind;
    a.title = request.title ? request.title : "<null>";
    // The condition also covers a request without a type list, which records no extensions.
    for (int32 i = 0; request.fileTypes && i < request.fileTypes->getCount(); i++)
        a.typeExtensions.push_back(static_cast<FFileType*>(request.fileTypes->at(i))->getExtension().getText());
    a.typeIndex = request.typeIndex;
    a.start = fullPathOf(request.startPath);
    a.initial = fullPathOf(request.initialPath);
    a.options = request.options;
    a.hasOptions = request.hasOptions;
    a.owner = request.ownerWindow;
    script().asked.push_back(a);
    std::vector<std::string> answer;
    // Taking the answer out makes the next dialog get the one after it. With nothing queued, the
    // answer stays empty and the function returns 0.
    if (!script().answers.empty()) {
        answer = script().answers.front();
        script().answers.erase(script().answers.begin());
    }
    // The chosen paths must have the type the dialog is about, since the folder operations are
    // expected to return folder paths.
    bool folders = request.kind == kFileSelectFolder || request.kind == kFileSelectNewFolder;
    for (const std::string& text : answer)
        chosen.append(new FNPath(text.c_str(), folders ? FPath::kFolder : FPath::kFile));
    return int32(answer.size());
}

// Static, because the fixture's list is given a pointer to this object and the object has to
// outlive it.
const FFileType& programType()
{
    static FFileType type("Zol Effect Program", "AFxP", "fxp", "fxp", "application/x-test-program");
    return type;
}

const FFileType& bankType()
{
    static FFileType type("Zol Effect Bank", "AFxB", "fxb", "fxb", "application/x-test-bank");
    return type;
}

std::string remembered(const char* key)
{
    FDefaults* group = FDefaultPool::instance()->getDefaults(kGroup, 0, true);
    const char* text = group ? group->getString(key) : nullptr;
    return text ? text : "<none>";
}

// Each test starts with the scripted runner installed, an empty script, no remembered folders and
// a list of two file types. The runner, the settings group and the default path are shared by the
// whole process, so whatever a test changes there is undone in TearDown.
class FNFileSystemDialogs : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        previous = setFileSelectorRunner(&scriptedRunner);
        script() = Script();
        FDefaultPool::instance()->removeDefaults(kGroup, 0);
        types = cmNew<CmLinkedList>();
        // The order fixes the type indexes used throughout the tests: 0 is "fxp" and 1 is "fxb".
        types->append(const_cast<FFileType*>(&programType()));
        types->append(const_cast<FFileType*>(&bankType()));
        files = FNFileSystem::instance();
        // A copy of the value, not of the pointer: browsing without a start path overwrites the
        // default path in place, and TearDown writes this copy back.
        savedDefault = *files->getDefaultPath();
    }
    void TearDown() override
    {
        *files->getDefaultPath() = savedDefault;
        FDefaultPool::instance()->removeDefaults(kGroup, 0);
        setFileSelectorRunner(previous);
        ScratchFolder::TearDown();
    }
    // Queues the answer of one dialog. Several calls before an operation serve several dialogs, in
    // the order of the calls.
    void answer(std::vector<std::string> texts) { script().answers.push_back(texts); }

    FFileSelectorRunner previous = nullptr;
    CmRef<CmLinkedList> types;
    FNFileSystem* files = nullptr;
    FNPath savedDefault;
};

// Runs the five operations in table order with one shared start path. The order matters: the first
// dialog starts in "Start", choosing "Chosen\0.fxb" turns the path into "Chosen", and the other
// four dialogs start there.
TEST_F(FNFileSystemDialogs, EachOperationAsksItsDialog)
{
    CmRef<FNPath> start = path("Start", FPath::kFolder);
    CmRef<FNPath> initial = path("Start\\Preset.fxb");
    // A made-up value that is only handed through and compared. The scripted runner never follows
    // the pointer.
    UWindow* owner = reinterpret_cast<UWindow*>(0x1234);
    // The operations for a single type are expected to ask with a list of just that type at index
    // 0. The owner has a column of its own because "open of type" is called with a window, while
    // its dialog is expected to have none.
    struct Case
    {
        const char* what;
        int32 kind;
        std::vector<std::string> typeExtensions;
        int32 typeIndex;
        UWindow* owner; // the window the dialog is given
    } cases[] = {
        {"open", kFileSelectOpen, {"fxp", "fxb"}, 1, owner},
        {"open of type", kFileSelectOpen, {"fxb"}, 0, nullptr},
        {"open several", kFileSelectOpenMultiple, {"fxp", "fxb"}, 1, owner},
        {"save", kFileSelectSave, {"fxp", "fxb"}, 1, owner},
        {"save of type", kFileSelectSave, {"fxb"}, 0, owner},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        script() = Script();
        // The case number goes into the file name, so a path left over from an earlier turn cannot
        // pass for this turn's result.
        answer({at("Chosen\\" + std::to_string(i) + ".fxb")});
        CmLinkedList several;
        CmRef<FPath> got;
        switch (i) {
        case 0:
            // The returned path carries a reference that belongs to the caller; adopt takes it
            // over without adding another.
            got = CmRef<FPath>::adopt(files->chooseFileToOpen("Title", types.get(), 1, start.get(), initial.get(), 7, owner));
            break;
        case 1:
            got = CmRef<FPath>::adopt(files->chooseFileToOpenOfType("Title", bankType(), start.get(), initial.get(), 7, owner));
            break;
        case 2:
            EXPECT_EQ(files->chooseFilesToOpen("Title", &several, types.get(), 1, start.get(), initial.get(), 7, owner), 1);
            // Assigned and not adopted, because this path still belongs to the list.
            got = static_cast<FPath*>(several.getFirst());
            break;
        case 3:
            got = CmRef<FPath>::adopt(files->chooseFileToSave("Title", types.get(), 1, start.get(), initial.get(), 7, owner));
            break;
        default:
            got = CmRef<FPath>::adopt(files->chooseFileToSaveOfType("Title", bankType(), start.get(), initial.get(), 7, owner));
            break;
        }
        // Has to stop the test on failure, since the next line reads the first entry.
        ASSERT_EQ(script().asked.size(), 1u);
        const Asked& a = script().asked[0];
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.title, "Title");
        EXPECT_EQ(a.typeExtensions, c.typeExtensions);
        EXPECT_EQ(a.typeIndex, c.typeIndex);
        EXPECT_EQ(a.initial, at("Start\\Preset.fxb"));
        EXPECT_TRUE(a.hasOptions);
        EXPECT_EQ(a.options, 7);
        EXPECT_EQ(a.owner, c.owner);
        ASSERT_TRUE(got);
        EXPECT_EQ(fullPathOf(got.get()), at("Chosen\\" + std::to_string(i) + ".fxb"));
        // The caller's start path was the start, and now names the chosen file's folder.
        EXPECT_EQ(a.start, i == 0 ? at("Start") : at("Chosen"));
        EXPECT_EQ(fullPathOf(start.get()), at("Chosen"));
        EXPECT_TRUE(start->isFolder());
        // A caller's start path is not a remembered folder.
        EXPECT_EQ(remembered("Default Path for \".fxb\" Files"), "<none>");
    }

    // Without an initial path the option word is not passed on.
    script() = Script();
    answer({at("X.fxp")});
    CmRef<FPath> got = CmRef<FPath>::adopt(files->chooseFileToOpen("T", types.get(), 0, start.get(), nullptr, 7, nullptr));
    ASSERT_EQ(script().asked.size(), 1u);
    EXPECT_FALSE(script().asked[0].hasOptions);
    EXPECT_EQ(script().asked[0].initial, "<none>");
}

// The steps build on each other, since the settings are not cleared between them: what one step
// stores is where a later one of the same type starts.
TEST_F(FNFileSystemDialogs, RemembersTheFolderPerFileType)
{
    const char* bankKey = "Default Path for \".fxb\" Files";
    const char* programKey = "Default Path for \".fxp\" Files";
    EXPECT_EQ(FNFileSystem::defaultPathKey(bankType()), bankKey);

    // A plain path object is no native start path.
    CmRef<FPath> plain = cmNew<FPath>(at("Elsewhere").c_str(), FPath::kFolder);
    // Traced for banks: choosing "Banks\A.fxb" stores "Banks", so the second step starts there and
    // stores "More\Deep", where the third starts. The program step finds nothing under its own key
    // and leaves "Third" for banks alone. The last one shows that the folder of "C:\D.fxb" is
    // stored as "C:", without a backslash.
    struct Step
    {
        const char* what;
        // Selects the key as well as the type: 1 reads and writes the bank folder, 0 the program
        // folder.
        int32 typeIndex;
        FPath* start;
        std::string chosen;
        std::string expectedStart;
        std::string expectedBank, expectedProgram; // remembered afterwards
    } steps[] = {
        {"nothing remembered yet", 1, nullptr, at("Banks\\A.fxb"), "<none>", at("Banks"), "<none>"},
        {"the bank folder is the start", 1, nullptr, at("More\\Deep\\B.fxb"), at("Banks"), at("More\\Deep"),
         "<none>"},
        {"a plain path does not count", 1, plain.get(), at("Third\\C.fxb"), at("More\\Deep"), at("Third"), "<none>"},
        {"programs remember their own", 0, nullptr, at("Programs\\P.fxp"), "<none>", at("Third"), at("Programs")},
        {"a bare drive folder", 1, nullptr, "C:\\D.fxb", at("Third"), "C:", at("Programs")},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        script() = Script();
        answer({s.chosen});
        CmRef<FPath> got = CmRef<FPath>::adopt(files->chooseFileToOpen("Open", types.get(), s.typeIndex, s.start,
                                                                       nullptr, 0, nullptr));
        ASSERT_EQ(script().asked.size(), 1u);
        EXPECT_EQ(script().asked[0].start, s.expectedStart);
        EXPECT_EQ(fullPathOf(got.get()), s.chosen);
        EXPECT_EQ(remembered(bankKey), s.expectedBank);
        EXPECT_EQ(remembered(programKey), s.expectedProgram);
    }
    // The plain path was left alone.
    EXPECT_EQ(fullPathOf(plain.get()), at("Elsewhere"));

    // Saving and choosing several files remember the same way.
    script() = Script();
    // The script is not reset again in this test, so the next three dialogs are found at asked[0],
    // asked[1] and asked[2].
    answer({at("Saved\\S.fxb")});
    CmRef<FPath> saved = CmRef<FPath>::adopt(files->chooseFileToSaveOfType("Save", bankType(), nullptr, nullptr, 0, nullptr));
    // Left behind by the last step of the table.
    EXPECT_EQ(script().asked[0].start, "C:");
    EXPECT_EQ(remembered(bankKey), at("Saved"));
    answer({at("Many\\1.fxp"), at("Many\\2.fxp")});
    CmLinkedList result;
    EXPECT_EQ(files->chooseFilesToOpen("Open", &result, types.get(), 0, nullptr, nullptr, 0, nullptr), 2);
    // The program folder stored by the fourth step, untouched by the bank choices since then.
    EXPECT_EQ(script().asked[1].start, at("Programs"));
    EXPECT_EQ(remembered(programKey), at("Many"));

    // A type index outside the list makes no key: no start, nothing stored.
    answer({at("Nowhere\\N.fxb")});
    // The list has two types, so 5 names none of them. The dialog is still shown, only without a
    // start folder.
    CmRef<FPath> none = CmRef<FPath>::adopt(files->chooseFileToOpen("Open", types.get(), 5, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(script().asked[2].start, "<none>");
    EXPECT_EQ(remembered(bankKey), at("Saved"));
    EXPECT_EQ(remembered(programKey), at("Many"));
}

// No answer is queued, so the runner returns 0 for every dialog here.
TEST_F(FNFileSystemDialogs, CancelChoosesNothingAndKeepsTheFolders)
{
    CmRef<FNPath> start = path("Start", FPath::kFolder);
    FNPath bankFolder(at("Banks").c_str(), FPath::kFolder);
    // Written under the key that the dialogs use for banks, as if an earlier choice had left it
    // there.
    bankFolder.storeAsDefaultPath("Default Path for \".fxb\" Files");
    CmLinkedList result;
    result.setOwnership(CmContainer::kSharesElements);
    CmRef<FNPath> earlier = path("Earlier.fxb");
    // An element already in the list shows that a cancelled choice neither clears the list nor
    // adds to it.
    result.append(earlier.get());

    EXPECT_EQ(files->chooseFileToOpen("T", types.get(), 1, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(files->chooseFileToSave("T", types.get(), 1, start.get(), nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(files->chooseFileToOpenOfType("T", bankType(), nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(files->chooseFileToSaveOfType("T", bankType(), nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(files->chooseFilesToOpen("T", &result, types.get(), 1, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(files->browseForFolder(start.get(), "T"), nullptr);
    EXPECT_EQ(files->browseForFile(start.get(), "T"), nullptr);
    // One dialog for each of the seven calls above: a cancelled dialog is not asked again.
    EXPECT_EQ(script().asked.size(), 7u);
    EXPECT_EQ(remembered("Default Path for \".fxb\" Files"), at("Banks"));
    EXPECT_EQ(fullPathOf(start.get()), at("Start"));
    EXPECT_EQ(result.getCount(), 1);

    // Without a runner no dialog can be shown: the same as cancelling.
    setFileSelectorRunner(nullptr);
    // The null runner does not outlast this test, because TearDown puts back the one found in
    // SetUp.
    EXPECT_EQ(files->chooseFileToOpen("T", types.get(), 1, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(files->browseForFolder(nullptr, "T"), nullptr);
}

TEST_F(FNFileSystemDialogs, SeveralFilesComeBackInTheDialogsOrder)
{
    CmLinkedList result; // referring only until the chosen paths arrive
    // Deliberately not in alphabetical order, so that a sorted or reversed result would fail.
    std::vector<std::string> order = {at("C.fxp"), at("A.fxp"), at("B.fxp")};
    answer(order);
    EXPECT_EQ(files->chooseFilesToOpen("Open", &result, types.get(), 0, nullptr, nullptr, 0, nullptr), 3);
    EXPECT_EQ(script().asked[0].kind, kFileSelectOpenMultiple);
    // The call itself switches the list to sharing. Without that the list would only refer to the
    // new paths, and nobody would release them.
    EXPECT_EQ(result.getOwnership(), CmContainer::kSharesElements);
    ASSERT_EQ(result.getCount(), 3);
    for (int32 i = 0; i < 3; i++) {
        EXPECT_EQ(fullPathOf(static_cast<FPath*>(result.at(i))), order[size_t(i)]);
        // The list holds the only reference of each chosen path.
        EXPECT_EQ(result.at(i)->getRefCount(), 1);
    }
    // No result list: only the count.
    answer({at("D.fxp"), at("E.fxp")});
    EXPECT_EQ(files->chooseFilesToOpen("Open", nullptr, types.get(), 0, nullptr, nullptr, 0, nullptr), 2);
}

// browseForFolder makes a missing folder, browseForFile accepts only an existing one. A refused
// folder gives null and leaves the start path as it was, just like cancelling.
TEST_F(FNFileSystemDialogs, Folders)
{
    CreateDirectoryA(at("Existing").c_str(), nullptr);
    // A plain file where "AFile\Sub" would need a folder, which makes creating that folder fail.
    writeFile("AFile", "x");
    struct Case
    {
        const char* what;
        bool mayCreate; // browseForFolder, else browseForFile
        const char* chosen;
        bool accepted;
        bool existsAfterwards;
    } cases[] = {
        {"folder: existing", true, "Existing", true, true},
        {"folder: missing is created", true, "New\\Deeper", true, true},
        {"folder: cannot be created below a file", true, "AFile\\Sub", false, false},
        {"file: existing", false, "Existing", true, true},
        {"file: missing", false, "Gone", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script() = Script();
        // Made anew for each row, because an accepted choice changes it to the chosen folder.
        CmRef<FNPath> start = path("Start", FPath::kFolder);
        answer({at(c.chosen)});
        CmRef<FPath> got = CmRef<FPath>::adopt(c.mayCreate ? files->browseForFolder(start.get(), "Where")
                                                           : files->browseForFile(start.get(), "Where"));
        ASSERT_EQ(script().asked.size(), 1u);
        EXPECT_EQ(script().asked[0].kind, c.mayCreate ? kFileSelectNewFolder : kFileSelectFolder);
        EXPECT_EQ(script().asked[0].title, "Where");
        EXPECT_EQ(script().asked[0].start, at("Start"));
        // Asks the disk itself, so it also shows that "Gone" was not created by the operation that
        // may not create.
        EXPECT_EQ(GetFileAttributesA(at(c.chosen).c_str()) != INVALID_FILE_ATTRIBUTES, c.existsAfterwards);
        if (c.accepted) {
            ASSERT_TRUE(got);
            // The start path took over the text of the choice, not a share in the object, so the
            // caller's reference is the only one.
            EXPECT_EQ(got->getRefCount(), 1);
            EXPECT_EQ(fullPathOf(got.get()), at(c.chosen));
            EXPECT_TRUE(got->isFolder());
            EXPECT_EQ(fullPathOf(start.get()), at(c.chosen));
        } else {
            EXPECT_FALSE(got);
            EXPECT_EQ(fullPathOf(start.get()), at("Start"));
        }
    }
}

// A null start and a plain path object both fall back to the default path, and each accepted
// choice becomes the new default: "Start", then "First", then "Second".
TEST_F(FNFileSystemDialogs, FoldersWithoutAStartUseTheDefaultPath)
{
    // Has to exist beforehand, because browseForFile refuses a missing folder. "Second" needs no
    // such step, as browseForFolder creates it.
    CreateDirectoryA(at("First").c_str(), nullptr);
    *files->getDefaultPath() = FNPath(at("Start").c_str(), FPath::kFolder);
    CmRef<FPath> plain = cmNew<FPath>(at("Plain").c_str(), FPath::kFolder);
    answer({at("First")});
    answer({at("Second")});
    CmRef<FPath> first = CmRef<FPath>::adopt(files->browseForFile(nullptr, "T"));
    CmRef<FPath> second = CmRef<FPath>::adopt(files->browseForFolder(plain.get(), "T"));
    ASSERT_EQ(script().asked.size(), 2u);
    EXPECT_EQ(script().asked[0].start, at("Start"));
    EXPECT_EQ(script().asked[1].start, at("First"));
    EXPECT_EQ(fullPathOf(files->getDefaultPath()), at("Second"));
    EXPECT_EQ(fullPathOf(plain.get()), at("Plain"));

    // The settings store keeps it as "Global Default".
    FNFileSystem::saveDefaultPath();
    EXPECT_EQ(remembered("Global Default"), at("Second"));
}

// Runs without the fixture, so it clears the settings group itself at both ends.
TEST(FNPathDefaultPaths, StoreAndLoad)
{
    FDefaultPool::instance()->removeDefaults(kGroup, 0);
    FNPath file("C:\\Music\\Banks\\Set.fxb", FPath::kFile);
    // The path is stored whole, file name included. Cutting it down to the folder is left to the
    // dialog operations.
    file.storeAsDefaultPath("Bank");
    // An empty or null key stores nothing, which is why the group is expected to hold a single
    // value below.
    file.storeAsDefaultPath("");
    file.storeAsDefaultPath(nullptr);
    EXPECT_EQ(remembered("Bank"), "C:\\Music\\Banks\\Set.fxb");
    FDefaults* group = FDefaultPool::instance()->getDefaults(kGroup, 0, false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getValues().countEntries(), 1);

    FNPath folder(FPath::kFolder);
    // An unknown key and a null key are both reported as false.
    EXPECT_FALSE(folder.loadDefaultPath("Missing"));
    EXPECT_FALSE(folder.loadDefaultPath(nullptr));
    EXPECT_TRUE(folder.loadDefaultPath("Bank"));
    EXPECT_EQ(fullPathOf(&folder), "C:\\Music\\Banks\\Set.fxb");
    EXPECT_STREQ(folder.getNameText().getText(), "Set.fxb");
    EXPECT_TRUE(folder.isFolder()); // the path type is kept
    FDefaultPool::instance()->removeDefaults(kGroup, 0);
}

} // namespace
} // namespace fnfs_dialogs_test
