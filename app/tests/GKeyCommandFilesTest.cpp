// Key-command and macro files: export and import through the file dialogs, the kind told by the
// extension, the older text form with its versions, and files that are not what they claim to be: a
// mutated key, macro or key-set file never hangs, never overflows the stack and never leaves a macro
// that lists itself.
#include "app/commands/GAlternateKeySets.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommandFiles.h"
#include "app/commands/GMacroCommand.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSelectorRunner.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using keytest::bindingsOf;
using keytest::ctrl;
using keytest::keyOf;

namespace {

typedef std::vector<std::string> Texts;

// Answers the file dialogs with one path and notes what they offered.
struct DialogAnswer
{
    // Stands in for the file dialog and returns the number of chosen paths. The offers and the
    // title are replaced on each call, so a test sees those of the latest dialog.
    static int32 run(const FFileSelectorRequest& request, CmLinkedList& chosen)
    {
        ++asked;
        offered.clear();
        if (request.fileTypes)
            for (int32 i = 0; i < request.fileTypes->getCount(); ++i)
                offered.push_back(static_cast<FFileType*>(request.fileTypes->at(i))->getExtension().text());
        title = request.title ? request.title : "";
        // An empty answer plays the user who cancels: nothing is chosen and the result is 0.
        if (answer.empty())
            return 0;
        chosen.append(new FNPath(answer.c_str(), FPath::kFile));
        return 1;
    }
    // Static because the runner is installed as a plain function and has no object to keep its
    // notes in. The values therefore carry over from test to test until SetUp resets them.
    static int asked;
    static Texts offered;
    static std::string title;
    static std::string answer;
};
int DialogAnswer::asked = 0;
Texts DialogAnswer::offered;
std::string DialogAnswer::title;
std::string DialogAnswer::answer;

std::vector<std::string>& shown()
{
    static std::vector<std::string> texts;
    return texts;
}

// Starts each test with four commands, of which Copy and Cut have default keys and Paste and Run
// have none. Dialogs are answered by DialogAnswer and alerts collected in shown(), so no test
// waits for a user.
class KeyFiles : public keytest::KeyStoreFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the command manager used below belongs to its
        // setting.
        keytest::KeyStoreFixture::SetUp();
        previousRunner = setFileSelectorRunner(&DialogAnswer::run);
        previousShow = UAlert::setShowHook([](const char* text) { shown().push_back(text); });
        shown().clear();
        DialogAnswer::asked = 0;
        DialogAnswer::answer.clear();
        // These two keys are the defaults that resetKeys() brings back, and many expected lists
        // below are built on them.
        manager()->addCommandWithKey("Edit", "Copy", ctrl('C'));
        manager()->addCommandWithKey("Edit", "Cut", ctrl('X'));
        manager()->addCommand("Edit", "Paste");
        manager()->addCommand("Tools", "Run");
    }
    // Popups are closed while the desktop is still there. The loop relies on each close taking the
    // front window away, or it would not end. The hooks are put back before the base fixture goes.
    void TearDown() override
    {
        // The notices of loaded key sets go, as they would before the program ends.
        while (UWindow* popup = controller()->getDesktop()->getPopupPlane()->getFrontWindow())
            popup->close();
        UAlert::setShowHook(previousShow);
        setFileSelectorRunner(previousRunner);
        keytest::KeyStoreFixture::TearDown();
    }
    // Gives the full path as text, the form in which DialogAnswer::answer is kept.
    std::string fileText(const char* name) const
    {
        FNPath path = userPath(name);
        CmCString text;
        path.getFullPath(text);
        return text.text();
    }
    // Reads a text-form file with the lines.
    bool importText(const std::string& lines)
    {
        // The older text form shares the .key extension with the XML form, so the reader has to
        // tell the two apart by their content. Every call overwrites the same file.
        keytest::writeFile(userPath("old.key"), lines);
        FNPath path = userPath("old.key");
        return readKeyCommandFile(*manager(), &path);
    }

    FFileSelectorRunner previousRunner = nullptr;
    UAlert::ShowHook previousShow = nullptr;
};

} // namespace

TEST_F(KeyFiles, ExportOffersTheMacroTypeOnlyWithMacrosAndImportRestoresTheFile)
{
    // The answer has to be set before each dialog call; its extension decides what gets written.
    DialogAnswer::answer = fileText("mine.key");
    ASSERT_TRUE(exportKeyCommands(*manager()));
    EXPECT_EQ((Texts{"key"}), DialogAnswer::offered);
    EXPECT_EQ("Export Key Commands", DialogAnswer::title);
    const std::string written = keytest::readFile(userPath("mine.key"));
    EXPECT_NE(std::string::npos, written.find("Categories"));
    EXPECT_EQ(std::string::npos, written.find("Macros"));

    // From here on one macro exists, and the export offers a second file type. The .mac file then
    // holds the macros alone, without the categories that carry the keys.
    manager()->addMacro("Both", nullptr)->addStep("Edit", "Copy");
    DialogAnswer::answer = fileText("mine.mac");
    ASSERT_TRUE(exportKeyCommands(*manager()));
    EXPECT_EQ((Texts{"key", "mac"}), DialogAnswer::offered);
    const std::string macros = keytest::readFile(userPath("mine.mac"));
    EXPECT_NE(std::string::npos, macros.find("MacroCommands"));
    EXPECT_EQ(std::string::npos, macros.find("Categories"));

    // Another installation: the macro file brings the macro, the key file the keys.
    const Texts exported = bindingsOf(*manager());
    // Copy and Cut are registered again without keys, so the bindings compared at the end can only
    // come from the file. Reading keys does not register commands, which is why they are needed at
    // all.
    manager()->removeAll();
    manager()->addCommand("Edit", "Copy");
    manager()->addCommand("Edit", "Cut");
    DialogAnswer::answer = fileText("mine.mac");
    ASSERT_TRUE(importKeyCommands(*manager()));
    EXPECT_EQ("Import Key Commands", DialogAnswer::title);
    // The import offers both types although the manager holds no macro at this moment, unlike the
    // export.
    EXPECT_EQ((Texts{"key", "mac"}), DialogAnswer::offered);
    ASSERT_NE(nullptr, manager()->findCommand("Macro", "Both"));
    DialogAnswer::answer = fileText("mine.key");
    ASSERT_TRUE(importKeyCommands(*manager()));
    EXPECT_EQ(exported, bindingsOf(*manager()));

    // Cancelled dialogs and files that do not open change nothing and tell nothing.
    DialogAnswer::answer.clear();
    // A cancelled dialog gives false in both directions, the same answer as for a file that is
    // missing, and neither raises an alert.
    EXPECT_FALSE(exportKeyCommands(*manager()));
    EXPECT_FALSE(importKeyCommands(*manager()));
    DialogAnswer::answer = fileText("missing.key");
    EXPECT_FALSE(importKeyCommands(*manager()));
    EXPECT_TRUE(shown().empty());
}

TEST_F(KeyFiles, AMacroFileReadWithoutMacroSupportAddsNothingAndOneWithoutItsObjectIsRefused)
{
    manager()->addMacro("M", nullptr)->addStep("Edit", "Copy");
    FNPath path = userPath("macros.mac");
    ASSERT_TRUE(writeKeyCommandFile(*manager(), &path));
    // Removed before the read, so that finding the macro afterwards could only mean the file
    // brought it.
    manager()->removeCommand("Macro", "M");
    manager()->setMacroSupport(false);
    // Macros that are skipped because support is off do not make the read fail: the answer is true
    // and nothing is added.
    EXPECT_TRUE(readKeyCommandFile(*manager(), &path));
    EXPECT_EQ(nullptr, manager()->findCommand("Macro", "M"));

    // Well-formed, but without the macro object a .mac file has to hold. That makes the read fail,
    // though silently.
    keytest::writeFile(path, "<KeyCommands/>");
    EXPECT_FALSE(readKeyCommandFile(*manager(), &path));
    EXPECT_TRUE(shown().empty());
}

TEST_F(KeyFiles, EveryKeyTheWriterWritesTheReaderReadsBack)
{
    // Chosen for the awkward spots of the text form: a plus sign is also the sign that joins
    // modifiers, a comma stands alone without a modifier, and Insert and Space are given as key
    // codes and not as characters.
    const UKeyCode keys[] = {
        ctrl('C'),
        keyOf("Ctrl+Shift+Home"),
        keyOf("Alt+F12"),
        keyOf("Pad /"),
        UKeyCode(0, UKeyCode::kKeyInsert, UKeyCode::kShift | UKeyCode::kAlt | UKeyCode::kCtrl),
        UKeyCode('+', 0, UKeyCode::kCtrl),
        UKeyCode(',', 0, 0),
        UKeyCode(0, UKeyCode::kKeySpace, UKeyCode::kCtrl),
    };
    for (const UKeyCode& key : keys) {
        CmCString text;
        // The text serves to name the key in a failure message.
        key.toString(text, false);
        SCOPED_TRACE(text.text());
        ASSERT_FALSE(key.isEmpty());
        // Cleared so that the file holds this key alone. The second clearing after the write makes
        // sure that the key found at the end was read from the file.
        manager()->clearKeyCommands();
        ASSERT_TRUE(manager()->addKeyCommand("Tools", "Run", key));
        FNPath path = userPath("keys.key");
        ASSERT_TRUE(writeKeyCommandFile(*manager(), &path));
        manager()->clearKeyCommands();
        ASSERT_TRUE(readKeyCommandFile(*manager(), &path));
        GKeyCommand* found = manager()->findKeyCommand(key);
        ASSERT_NE(nullptr, found);
        EXPECT_STREQ("Run", found->getName().text());
    }
}

// The saves of key-command files and key sets over the new file that an earlier save of the same file left
// beside it when it was ended by force: the save removes it, the target reads back, and a set list does
// not show the leftover as a set.
TEST_F(KeyFiles, EachKeyFileSaveRemovesWhatAForcedEndLeftBesideItsFile)
{
    // F5 on Run is the mark that shows whether the target file was read back.
    ASSERT_TRUE(manager()->addKeyCommand("Tools", "Run", keyOf("F5")));
    auto object = cmNew<FAttributes>();
    ASSERT_TRUE(GAlternateKeySets::collectKeyCommands(*manager(), *object, nullptr));
    FNPath setFolder = GAlternateKeySets::getSetFolder();
    // The leftover of the key set is written before the first set is stored, so its folder has to
    // exist by then.
    ASSERT_TRUE(FNFileSystem::instance()->createFolder(&setFolder));
    GAlternateKeySets sets;
    // One row for each writer. Both functions take the path, but those of the key set ignore it,
    // because the set's name settles where the file lies.
    struct Row
    {
        const char* what;
        FNPath target;
        std::function<bool(FNPath&)> save;
        std::function<bool(FNPath&)> readBack;
    } rows[] = {
        {"key-command file", userPath("keys.key"), [&](FNPath& path) { return writeKeyCommandFile(*manager(), &path); },
         [&](FNPath& path) {
             // Without this clearing F5 would still be bound in memory, and a file that lost it
             // would pass unnoticed. The key set is judged by its list instead: a leftover taken
             // for a set would make the count 2.
             manager()->clearKeyCommands();
             return readKeyCommandFile(*manager(), &path) && manager()->findKeyCommand(keyOf("F5")) != nullptr;
         }},
        {"key set", FNPath("Studio keys.xml", setFolder, FPath::kFile),
         [&](FNPath&) { return sets.storeSet("Studio keys", *object); },
         [&](FNPath&) { return sets.getCount() == 1 && sets.getName(0) == "Studio keys"; }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        FNPath leftover(row.target);
        // Puts the leftover under the very name that a replacing save uses for its new file beside
        // the target, so the save meets it in its own way.
        leftover.setName(FFileReplacement::newFileName(row.target.getName().text()).text());
        // Broken off in the middle of a tag, as a writer that was stopped would leave it.
        ASSERT_TRUE(keytest::writeFile(leftover, "<KeyCommands><half"));
        EXPECT_TRUE(row.save(row.target));
        EXPECT_FALSE(FNFileSystem::instance()->exists(&leftover));
        EXPECT_TRUE(row.readBack(row.target));
    }
}

TEST_F(KeyFiles, TheOlderTextFormIsReadByItsVersion)
{
    // The bindings are the whole list after the read, not just the additions. A file that names a
    // registered command replaces the old keys, so the first row ends with Ctrl+V alone and
    // without the defaults of Copy and Cut.
    struct Case
    {
        const char* name;
        std::string text;
        bool accepted;
        Texts alerts;
        Texts bindings;
    };
    // The first line may be any text but not empty; the second is the mark that is checked. The
    // version line is added by each row.
    const std::string header = "Key commands of a program\r\n# Key Commands File\r\n";
    // Refused files leave the defaults bound, and so does one that names no registered command.
    // The version changes the meaning of a slash: 1.0 reads it as the keypad key, 1.1 as the
    // ordinary one. In the row with Ctrl+C twice, the key goes to Paste first and then to Cut,
    // which alone keeps it.
    const std::vector<Case> cases = {
        {"version 1.1", header + "# Version: 1.1\r\n\"Edit\" \"Paste\" \"Ctrl+V\"\r\n", true, {},
         {"Edit/Paste=Ctrl+V"}},
        {"a lone LF ends a line too", header + "# Version: 1.1\n# a comment\n\"Edit\" \"Paste\" \"Alt+P\"\n", true, {},
         {"Edit/Paste=Alt+P"}},
        {"version 1.2", header + "# Version: 1.2\r\n", false, {"Can not import this version of key commands file!"},
         {"Edit/Copy=Ctrl+C", "Edit/Cut=Ctrl+X"}},
        {"version 0", header + "# Version: 0\r\n", false, {"Can not import this version of key commands file!"},
         {"Edit/Copy=Ctrl+C", "Edit/Cut=Ctrl+X"}},
        {"no version line", header, false, {"Can not import this version of key commands file!"},
         {"Edit/Copy=Ctrl+C", "Edit/Cut=Ctrl+X"}},
        {"no header", "first\r\n# Something else\r\n# Version: 1.1\r\n", false, {"This is not a key commands file!"},
         {"Edit/Copy=Ctrl+C", "Edit/Cut=Ctrl+X"}},
        {"an empty first line", "\r\n# Key Commands File\r\n# Version: 1.1\r\n", false,
         {"This is not a key commands file!"}, {"Edit/Copy=Ctrl+C", "Edit/Cut=Ctrl+X"}},
        {"version 1.0 keypad keys", header + "# Version: 1.0\r\n\"Tools\" \"Run\" \"/\"\r\n", true, {}, {"Tools/Run=Pad /"}},
        {"version 1.1 slash", header + "# Version: 1.1\r\n\"Tools\" \"Run\" \"/\"\r\n", true, {}, {"Tools/Run=/"}},
        {"Shift with an arrow binds nothing but still clears",
         header + "# Version: 1.1\r\n\"Tools\" \"Run\" \"Shift+Up Arrow\"\r\n", true, {}, {}},
        {"unregistered commands change nothing",
         header + "# Version: 1.1\r\n\"Nowhere\" \"Gone\" \"Ctrl+G\"\r\n\"Edit\" \"Missing\" \"Ctrl+M\"\r\n", true, {},
         {"Edit/Copy=Ctrl+C", "Edit/Cut=Ctrl+X"}},
        {"a key moves to the command of the line",
         header + "# Version: 1.1\r\n\"Edit\" \"Paste\" \"Ctrl+C\"\r\n\"Edit\" \"Cut\" \"Ctrl+C\"\r\n", true, {},
         {"Edit/Cut=Ctrl+C"}},
        {"a line without pieces keeps the last category and command",
         header + "# Version: 1.1\r\n\"Tools\" \"Run\" \"F5\"\r\n\r\n", true, {}, {"Tools/Run=F5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back Ctrl+C and Ctrl+X, so each row starts from the same bindings whatever the
        // row before did.
        manager()->resetKeys();
        shown().clear();
        EXPECT_EQ(c.accepted, importText(c.text));
        EXPECT_EQ(c.alerts, shown());
        EXPECT_EQ(c.bindings, bindingsOf(*manager()));
    }
}

TEST_F(KeyFiles, AnOverlongTextLineIsCutAndItsRestReadAsTheNextLine)
{
    const std::string header = "x\r\n# Key Commands File\r\n# Version: 1.1\r\n";
    // The quoted category, the quoted command and the blank after each make 14 characters. With
    // 1009 blanks the line reaches 1023, exactly the length at which the reader cuts, so "F7"
    // falls wholly into the next piece.
    const std::string padding(1023 - 14, ' ');
    // The first line is cut after the padding; its rest is a line of its own whose first piece is "F7".
    const std::string line = "\"Tools\" \"Run\" " + padding + "\"F7\"\r\n";
    EXPECT_TRUE(importText(header + line));
    // The cut line names a registered command and so clears the old keys, yet binds none. In the
    // rest, "F7" stands where a category is expected and not a key.
    EXPECT_EQ((Texts{}), bindingsOf(*manager())) << "the cut line named the command but no key";
}

namespace {

// Mutations of a valid file: cut short, bytes changed, parts repeated, nesting made deep, numbers and
// names that point back at themselves.
std::vector<std::string> mutationsOf(const std::string& valid, uint32 seed)
{
    // Makes 38 files from a valid one: five cut short, 24 with changed bytes, eight with a
    // repeated part and one deeply nested. The valid text must not be empty, since its size is
    // used as a divisor and is reduced by one.
    std::vector<std::string> out;
    // This generator gives the same numbers for the same seed everywhere, so a failing mutation
    // can be produced again.
    std::mt19937 random(seed);
    for (size_t cut : {size_t(0), size_t(1), valid.size() / 3, valid.size() / 2, valid.size() - 1})
        out.push_back(valid.substr(0, cut));
    for (int i = 0; i < 24; ++i) {
        std::string changed = valid;
        // One to four changes. They may hit the same byte twice or write the value that was
        // already there, so a mutation can turn out equal to the valid file.
        const int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f)
            changed[random() % changed.size()] = char(random() % 256);
        out.push_back(changed);
    }
    for (int i = 0; i < 8; ++i) {
        std::string repeated = valid;
        const size_t from = random() % valid.size();
        // The length is limited to what is left after the start: with 100 bytes and a start at 90
        // it lies between 1 and 10.
        const size_t length = 1 + random() % (valid.size() - from);
        repeated.insert(random() % repeated.size(), valid.substr(from, length));
        out.push_back(repeated);
    }
    // Five thousand elements are opened and none is closed, which puts a reader that calls itself
    // for each level under strain.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    out.push_back("<?xml version=\"1.0\"?>\r\n<KeyCommands>" + deep);
    return out;
}

// A key file whose macros list each other and themselves, as a hostile file would.
std::string circularKeyFile()
{
    // Three macros with four steps each. Every one lists A, B, C and A again, so each contains
    // itself directly and also through the other two.
    std::string macros;
    for (const char* name : {"A", "B", "C"}) {
        macros += std::string("<Macros><Name>") + name + "</Name>";
        for (const char* step : {"A", "B", "C", "A"})
            macros += std::string("<Commands><Category>Macro</Category><Name>") + step + "</Name></Commands>";
        macros += "</Macros>";
    }
    return "<?xml version=\"1.0\"?>\r\n<KeyCommands>" + macros + "</KeyCommands>\r\n";
}

} // namespace

TEST_F(KeyFiles, HostileKeyMacroAndSetFilesNeverHangOrLeaveACircle)
{
    // One macro and one key for it give all three kinds of file something to lose: the key file,
    // the macro file and the key set.
    manager()->addMacro("Loop", nullptr)->addStep("Edit", "Copy");
    manager()->addKeyCommand("Macro", "Loop", keyOf("Alt+L"));
    FNPath keyPath = userPath("valid.key");
    FNPath macroPath = userPath("valid.mac");
    ASSERT_TRUE(writeKeyCommandFile(*manager(), &keyPath));
    ASSERT_TRUE(writeKeyCommandFile(*manager(), &macroPath));
    auto setObject = cmNew<FAttributes>();
    ASSERT_TRUE(GAlternateKeySets::collectKeyCommands(*manager(), *setObject, nullptr));
    GAlternateKeySets sets;
    ASSERT_TRUE(sets.storeSet("valid", *setObject));
    // Reads the list of sets again, so that the stored file can be found and its path taken from
    // the list.
    sets.refresh();
    ASSERT_EQ(1, sets.getCount());
    const FNPath setPath(*sets.getPath(0));

    struct Kind
    {
        const char* name;
        FNPath path;
        std::string valid;
    };
    // The valid texts are read here, before the loop overwrites the same files with mutations.
    std::vector<Kind> kinds = {{"key file", keyPath, keytest::readFile(keyPath)},
                               {"macro file", macroPath, keytest::readFile(macroPath)},
                               {"key set", setPath, keytest::readFile(setPath)}};
    // Goes up by one per kind, so the three are changed with the seeds 57, 58 and 59 and not all
    // in the same places.
    uint32 seed = 57;
    for (Kind& kind : kinds) {
        std::vector<std::string> files = mutationsOf(kind.valid, seed++);
        // The circular text has the form of a key file, so it is added for that kind alone, as its
        // last entry.
        if (kind.path == keyPath)
            files.push_back(circularKeyFile());
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(std::string(kind.name) + " mutation " + std::to_string(i));
            ASSERT_TRUE(keytest::writeFile(kind.path, files[i]));
            // What a mutated file reads as is judged below, not the answer.
            if (kind.path == setPath) {
                // The position is shared state that outlasts a call. Set back to 0 each time, it
                // makes loadNext() take the one stored set in every round.
                GAlternateKeySets::setNextPosition(0);
                (void)GAlternateKeySets::loadNext(*manager());
            } else {
                (void)readKeyCommandFile(*manager(), &kind.path);
            }
            // Whatever was read: no macro reaches itself, and every macro's run ends.
            GCommandCategory* macros = manager()->findCategory("Macro");
            // The category may be missing after a read, and then there is nothing to check. The
            // manager is not reset between files, so macros that earlier mutations left behind are
            // checked as well.
            for (int32 m = 0; macros && m < macros->getCommandCount(); ++m) {
                // An entry of this category need not be a macro; others are passed over.
                GMacroCommand* macro = cmCast<GMacroCommand>(macros->getCommandAt(m));
                if (!macro)
                    continue;
                // The direct check for a circle comes before the run, so a failure names the
                // macro. The two calls after it are judged by nothing but their return: a circle
                // that slipped through would show as a hang or a stack overflow.
                EXPECT_FALSE(macro->reaches(macro)) << macro->getName().text();
                macro->canExecute(nullptr);
                macro->execute(0);
            }
        }
    }
}

// Each writer of key commands writes only what a read takes whole: a macro of more steps, or a command
// with more keys, than a read takes fails the write and leaves the file written before; at the limits the
// file reads back whole.
TEST_F(KeyFiles, WhatAReadWouldNotTakeWholeIsNotWrittenAndTheFileBeforeStays)
{
    // Gives a different key for each number below 104: 26 letters times four sets of modifiers. So
    // 0 is Ctrl+A, 25 is Ctrl+Z, 26 is Alt+A, and 104 would be Ctrl+A again.
    const auto keyAt = [](int32 i) {
        const uint32 modifiers[] = {UKeyCode::kCtrl, UKeyCode::kAlt, UKeyCode::kCtrl | UKeyCode::kAlt,
                                    UKeyCode::kCtrl | UKeyCode::kShift};
        return UKeyCode(char('A' + i % 26), 0, modifiers[(i / 26) % 4]);
    };
    const auto keysOfRun = [this] {
        CmArray bindings(0, 16);
        manager()->getKeyCommands("Tools", "Run", bindings);
        return bindings.getCount();
    };
    // A missing macro gives -1, which no expected count equals, so a macro that was not read back
    // cannot pass for a short one.
    const auto stepsOfLong = [this] {
        GMacroCommand* macro = cmCast<GMacroCommand>(manager()->findCommand("Macro", "Long"));
        return macro ? macro->getStepCount() : -1;
    };
    // One row for each way of storing commands. takesKeys tells whether the keys of Run go into
    // the file; where they do not, too many keys are no reason to refuse the write.
    struct Road
    {
        const char* what;
        const char* file;
        bool takesKeys;
        std::function<bool(FNPath&)> write;
        std::function<bool(FNPath&)> read;
    };
    // The settings file is written and read by the manager without a path. Its name is listed so
    // that the test can compare the file's bytes.
    const Road roads[] = {
        {"key file", "keys.key", true, [this](FNPath& path) { return writeKeyCommandFile(*manager(), &path); },
         [this](FNPath& path) { return readKeyCommandFile(*manager(), &path); }},
        {"macro file", "macros.mac", false, [this](FNPath& path) { return writeKeyCommandFile(*manager(), &path); },
         [this](FNPath& path) { return readKeyCommandFile(*manager(), &path); }},
        {"settings file", "Key Commands.xml", true, [this](FNPath&) { return manager()->saveKeyCommands(); },
         [](FNPath&) {
             // Gives no result that the test could pass on, so the counts taken after the read
             // decide whether it worked.
             GCommandManager::restoreKeyCommands();
             return true;
         }},
    };
    struct Content
    {
        const char* what;
        int32 steps;
        int32 keys;
    };
    // Each limit is tried exactly and with one more, while the other quantity stays at 1, so a
    // refusal can be traced to a single cause.
    const Content contents[] = {
        {"a macro of as many steps as a read takes", GCommandManager::kMaxStoredSteps, 1},
        {"a macro of one step more", GCommandManager::kMaxStoredSteps + 1, 1},
        {"a command with as many keys as a read takes", 1, GCommandManager::kMaxStoredKeys},
        {"a command with one key more", 1, GCommandManager::kMaxStoredKeys + 1},
    };
    for (const Road& road : roads) {
        for (const Content& content : contents) {
            const std::string label = std::string(road.what) + ", " + content.what;
            // Steps count for all three files, keys only where they are stored. A macro file with
            // one key too many for Run therefore still has to be written.
            const bool fits = content.steps <= GCommandManager::kMaxStoredSteps &&
                              (!road.takesKeys || content.keys <= GCommandManager::kMaxStoredKeys);
            manager()->removeCommand("Macro", "Long");
            manager()->clearKeyCommands();
            // The starting state is small enough for every writer: one macro with one step and no
            // keys. Writing it gives the earlier file that a refused write must leave alone.
            manager()->addMacro("Long", nullptr)->addStep("Edit", "Copy");
            FNPath path = userPath(road.file);
            ASSERT_TRUE(road.write(path)) << label;
            const std::string before = keytest::readFile(path);

            GMacroCommand* macro = cmCast<GMacroCommand>(manager()->findCommand("Macro", "Long"));
            ASSERT_NE(nullptr, macro);
            // Counts from 1 because the macro already has its first step from above. Memory
            // accepts more steps and keys than the limits; only the write refuses them.
            for (int32 i = 1; i < content.steps; ++i)
                ASSERT_NE(nullptr, macro->addStep("Edit", "Copy")) << label;
            for (int32 i = 0; i < content.keys; ++i)
                ASSERT_TRUE(manager()->addKeyCommand("Tools", "Run", keyAt(i))) << label;
            EXPECT_EQ(road.write(path), fits) << label;
            if (!fits) {
                // The whole text is compared, so a file that was begun anew, shortened or emptied
                // would be noticed.
                EXPECT_EQ(keytest::readFile(path), before) << label << ": the file written before stays";
                continue;
            }
            // Macro and keys are taken out before the read, so that the counts below come from the
            // file and not from what was still in memory.
            manager()->removeCommand("Macro", "Long");
            manager()->clearKeyCommands();
            ASSERT_TRUE(road.read(path)) << label;
            EXPECT_EQ(stepsOfLong(), content.steps) << label;
            if (road.takesKeys) {
                EXPECT_EQ(keysOfRun(), content.keys) << label;
            }
        }
    }
}
