// The application model's documents: reading and writing through the object archive (a new file replaces
// the old one only when it is whole), the open and save dialogs, the File commands of the active
// document, the recent list with its stored form and its menus.
#include "app/commands/GAction.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/model/GApplication.h"
#include "app/model/GRecentDocumentPaths.h"
#include "app/tests/ModelTestSupport.h"
#include "app/tests/PreferenceTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "core/tests/CmTestFiles.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace gapplicationdocumentstest {

using modeltest::DialogScript;
using modeltest::ModelApp;
using modeltest::TextDocument;

// A model whose documents are ".txt" files.
class TextModel : public ModelApp
{
    CM_CLASS_UNREGISTERED(TextModel, ModelApp)
public:
    explicit TextModel(int32 mode) : ModelApp(mode) {}
    // The type is a function static, so every TextModel hands out the same object and a reference
    // kept past the destruction of a model stays valid. It is what lets openDocument tell
    // "open.txt" from "open.bin" below.
    FFileType& getDocumentFileType() override
    {
        static FFileType type("Text Document", "TEXT", "txt", "txt", "text/plain", nullptr);
        return type;
    }
};

// Tests of the file dialogs, the file types and the File commands take a TextModel from makeText;
// the rest use the base fixture's make(). Both leave the model in app, which read() then uses, so
// a model must exist before read() is called.
class GApplicationDocumentsTest : public modeltest::ModelFixture
{
protected:
    TextModel& makeText(int32 mode = UController::kHiddenFrame)
    {
        // An earlier model goes before the new one is constructed, so two models do not exist side
        // by side and the old pointer is not lost when app is overwritten.
        if (app)
            app->destroy(1);
        app = new TextModel(mode);
        // This comes after the constructor, so the test's own settings folder name stands whatever
        // the constructor did with it.
        FFolderLocations::setApplicationFolderName(settingsFolderName.text());
        return static_cast<TextModel&>(*app);
    }
    // The document read from the file, or null (the caller's reference).
    CmRef<TextDocument> read(FPath* path)
    {
        // The reference that loadDocument returns passes to the CmRef without a second one being
        // added. A refused file comes out as an empty CmRef, which the tests check with
        // ASSERT_TRUE or EXPECT_FALSE.
        return CmRef<TextDocument>::adopt(cmCast<TextDocument>(app->loadDocument(path, false)));
    }
    // Tests compare the complete list of names, so a temporary file that a save left behind makes
    // them fail just as a missing document would.
    static std::vector<std::string> leftovers(const std::string& folder) { return testfiles::namesIn(folder); }
};

//------------------------------------------------------------------------------------------------------------
// Reading and writing
//------------------------------------------------------------------------------------------------------------

TEST_F(GApplicationDocumentsTest, SavingReplacesTheFileOnlyByAWholeNewOne)
{
    ModelApp& model = make();
    CmRef<FNPath> path = writeDocument("doc.txt", "first");
    // The bytes are taken before the failing save, because comparing contents is the way to see
    // that the file was not rewritten, even with something equivalent.
    const std::string firstBytes = readFile(path->getFullPathText().text());

    // The content "fail" makes a TextDocument fail while it is being written, so the save breaks
    // off after it has begun and not for want of a target.
    auto failing = CmRef<TextDocument>::adopt(new TextDocument("fail"));
    EXPECT_FALSE(model.saveDocument(failing, path)) << "the document could not be written";
    EXPECT_EQ(firstBytes, readFile(path->getFullPathText().text())) << "the old file is untouched";
    EXPECT_EQ((std::vector<std::string>{"doc.txt"}), leftovers(folder)) << "the new file is gone again";
    EXPECT_TRUE(failing->log.empty()) << "no documentSaved";

    auto second = CmRef<TextDocument>::adopt(new TextDocument("second"));
    // With null as the target the save falls back on the document's own path, so that path has to
    // be set first. The pathless document further down shows the other outcome: no target and no
    // path gives false.
    second->setPath(path);
    EXPECT_TRUE(model.saveDocument(second, nullptr));
    EXPECT_EQ((std::vector<std::string>{"saved"}), second->log);
    CmRef<TextDocument> back = read(path);
    ASSERT_TRUE(back);
    EXPECT_STREQ("second", back->content.text());
    EXPECT_EQ((std::vector<std::string>{"doc.txt"}), leftovers(folder));
    // The file has been saved and read back by now, yet there is one entry: adding a path that is
    // already listed does not repeat it.
    EXPECT_EQ(1, GRecentDocumentPaths::instance().getCount()) << "its own path joined the recent list";

    auto pathless = CmRef<TextDocument>::adopt(new TextDocument("x"));
    EXPECT_FALSE(model.saveDocument(pathless, nullptr)) << "no target";
    // Below a file there is no folder to write into.
    CmRef<FNPath> unwritable = CmRef<FNPath>::adopt(new FNPath((folder + "\\doc.txt\\inner.txt").c_str(), FPath::kFile));
    // The target lies below "doc.txt", which is a file, so nothing can be created there and the
    // save reports false. The document has a good path of its own, but an explicit target is not
    // replaced by it.
    EXPECT_FALSE(model.saveDocument(second, unwritable));
    back->setPath(nullptr);
}

// A save must not produce a file that cannot be read back. The test walks the boundary from both
// sides: one character too many is refused at saving time, the longest permitted content makes the
// full round trip.
TEST_F(GApplicationDocumentsTest, ADocumentHoldingWhatTheReaderRefusesIsNotSavedAndTheFileStays)
{
    ModelApp& model = make();
    CmRef<FNPath> path = writeDocument("doc.txt", "first");
    const std::string firstBytes = readFile(path->getFullPathText().text());
    // The longest content that fits is kMaxStoredLength - 1 characters; one more "x" gives exactly
    // kMaxStoredLength and is refused.
    const std::string longest(size_t(CmStringBuffer::kMaxStoredLength - 1), 'x');
    // The order matters. The content that is too long comes first, while the file still holds
    // "first" and can be compared with firstBytes; the fitting one then replaces the file.
    for (const std::string& content : {longest + "x", longest}) {
        const bool fits = content.size() == longest.size();
        auto document = CmRef<TextDocument>::adopt(new TextDocument(content.c_str()));
        EXPECT_EQ(model.saveDocument(document, path), fits) << content.size();
        EXPECT_EQ((std::vector<std::string>{"doc.txt"}), leftovers(folder)) << content.size();
        if (!fits) {
            EXPECT_EQ(firstBytes, readFile(path->getFullPathText().text())) << "the old file is untouched";
            // Nothing new was written in this round, so there is nothing to read back.
            continue;
        }
        CmRef<TextDocument> back = read(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(content, back->content.text());
        back->setPath(nullptr);
    }
}

// The new file that a save ended by force left beside the document's file goes with the next save of that
// file; a person's file beside it of a name alike ("~" and the file's name) stays.
TEST_F(GApplicationDocumentsTest, TheNextSaveRemovesWhatASaveEndedByForceLeft)
{
    ModelApp& model = make();
    CmRef<FNPath> path = writeDocument("doc.txt", "first");
    // Two empty files are planted: one under the very name a save of "doc.txt" uses for its new
    // file, as if that save had been cut off, and one that merely looks similar. Asking
    // newFileName for the first keeps the test in step with the real naming.
    for (const std::string& name : {std::string(FFileReplacement::newFileName("doc.txt").text()), std::string("~doc.txt")}) {
        HANDLE file = CreateFileA(fileOf(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        // The handle was opened with share mode 0, so the save could not open or delete the file
        // while it remained open.
        CloseHandle(file);
    }

    auto second = CmRef<TextDocument>::adopt(new TextDocument("second"));
    EXPECT_TRUE(model.saveDocument(second, path));
    // The leftover is gone and "~doc.txt" is still there, so the cleaning up goes by the exact
    // name and not by a pattern.
    EXPECT_EQ((std::vector<std::string>{"doc.txt", "~doc.txt"}), leftovers(folder));
    CmRef<TextDocument> back = read(path);
    ASSERT_TRUE(back);
    EXPECT_STREQ("second", back->content.text());
    back->setPath(nullptr);
}

// Each way a read can end is tried: a good document, a document that refuses to open, an archive
// of another class, plain bytes and a missing file. A failed read must leave neither an open
// document nor a recent entry behind.
TEST_F(GApplicationDocumentsTest, ReadingTakesOnlyDocumentsThatOpen)
{
    ModelApp& model = make();
    CmRef<FNPath> good = writeDocument("good.txt", "content");
    // Emptied here so that the count of 1 below comes from the read alone and not from writing the
    // file.
    GRecentDocumentPaths::instance().getPaths().removeAll();

    CmRef<TextDocument> document = read(good);
    ASSERT_TRUE(document);
    EXPECT_STREQ("content", document->content.text());
    EXPECT_TRUE(document->getPath()->isEqual(good));
    EXPECT_EQ(1, document->opens);
    EXPECT_EQ((std::vector<std::string>{"loaded 0"}), document->log);
    EXPECT_TRUE(model.getDocuments().containsIdentical(document)) << "it joined the open documents";
    EXPECT_EQ(1, GRecentDocumentPaths::instance().getCount());
    // Closing takes the document out of the model's list while the local reference keeps the
    // object alive for the check that follows.
    document->close();
    EXPECT_FALSE(model.getDocuments().containsIdentical(document));

    GRecentDocumentPaths::instance().getPaths().removeAll();
    // The switch is static and so applies to every TextDocument. It has to be turned off again
    // before the reads below, or they would fail for the wrong reason.
    TextDocument::refuseOpen = true;
    EXPECT_FALSE(read(good)) << "a document that does not open is dropped";
    EXPECT_EQ(0, GRecentDocumentPaths::instance().getCount()) << "and the recent list is unchanged";
    TextDocument::refuseOpen = false;

    // Not a document: a file of another object, a file of bytes, no file.
    CmRef<FNPath> other = pathOf("other.txt");
    {
        // This writes a well-formed archive whose object is a path. The read therefore gets
        // through the format and must refuse the object for its class, unlike the garbage bytes
        // after it.
        FNFileSystem* files = FNFileSystem::instance();
        FStream* stream = files->createStream(other, 3, nullptr);
        ASSERT_NE(nullptr, stream);
        FObjectArchive archive(stream, true);
        auto path = CmRef<FNPath>::adopt(new FNPath("C:\\x.txt", FPath::kFile));
        archive.writeObject(path);
        // The stream is closed before read() opens the same file, so that the whole archive is on
        // disk by then.
        files->closeStream(stream);
    }
    EXPECT_FALSE(read(other));
    CmRef<FNPath> bytes = pathOf("bytes.txt");
    {
        HANDLE file = CreateFileA(bytes->getFullPathText().text(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        // The length 12 is four 0xFF bytes and the eight characters of " garbage"; the terminating
        // zero is not written.
        WriteFile(file, "\xff\xff\xff\xff garbage", 12, &wrote, nullptr);
        CloseHandle(file);
    }
    EXPECT_FALSE(read(bytes));
    EXPECT_FALSE(read(pathOf("missing.txt")));
    EXPECT_TRUE(model.getDocuments().isEmpty());
}

// A null path makes loadDocument ask for a file. The same file is chosen twice: without reloading,
// the document already open is returned; with reloading, the file is read again into a second
// object.
TEST_F(GApplicationDocumentsTest, TheOpenDialogFindsAnOpenDocumentUnlessReloading)
{
    TextModel& model = makeText();
    CmRef<FNPath> file = writeDocument("dialog.txt", "text");
    CmRef<TextDocument> first = read(file);
    ASSERT_TRUE(first);

    // One answer is used up by each dialog, so two calls need two entries even though the file is
    // the same.
    DialogScript::get().answers = {file->getFullPathText().text(), file->getFullPathText().text()};
    auto found = CmRef<CmObject>::adopt(model.loadDocument(nullptr, false));
    // The pointers are equal and the count of opens stays at 1, so the file was not read and then
    // discarded.
    EXPECT_EQ(first.get(), found.get()) << "the open document, nothing read";
    EXPECT_EQ(1, first->opens);
    auto reloaded = CmRef<TextDocument>::adopt(cmCast<TextDocument>(model.loadDocument(nullptr, true)));
    ASSERT_TRUE(reloaded);
    EXPECT_NE(first.get(), reloaded.get());
    ASSERT_EQ(2u, DialogScript::get().asked.size());
    // A find() result of 0 means that the record starts with this text; what follows in the record
    // is left open.
    EXPECT_EQ(0u, DialogScript::get().asked[0].find("0 Open start"));

    FNPath project(FPath::kFolder);
    ASSERT_TRUE(project.loadDefaultPath("Project"));
    EXPECT_STREQ(folder.c_str(), project.getFullPathText().text()) << "the dialog's folder is remembered";

    // With no answer left the scripted dialog counts as cancelled, and loadDocument returns null.
    DialogScript::get().answers.clear();
    EXPECT_EQ(nullptr, model.loadDocument(nullptr, false)) << "cancelled";
    // Reloading did not close the first document, so both have to be closed here.
    first->close();
    reloaded->close();
}

TEST_F(GApplicationDocumentsTest, OpenDocumentOpensOnlyTheDocumentTypes)
{
    TextModel& model = makeText();
    CmRef<FNPath> text = writeDocument("open.txt", "text");
    CmRef<FNPath> other = writeDocument("open.bin", "text");
    EXPECT_TRUE(model.openDocument(text, nullptr));
    // "open.bin" holds a proper document, the same content as "open.txt", so the refusal can come
    // only from its type.
    EXPECT_FALSE(model.openDocument(other, nullptr)) << "not a document type";
    // The extension is right here and the file is absent, so this refusal comes from the reading.
    EXPECT_FALSE(model.openDocument(pathOf("gone.txt"), nullptr));
    ASSERT_EQ(1, model.getDocuments().getCount());
    static_cast<TextDocument*>(model.getDocuments().at(0))->close();
}

//------------------------------------------------------------------------------------------------------------
// File commands of the active document
//------------------------------------------------------------------------------------------------------------

int32 interpret(GApplication& model, const char* name)
{
    // Wraps the named command in an "Interpret" message and hands it straight to the model, with
    // no menu or key involved.
    CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("Interpret"));
    message->setObject("Action", new GAction("File", name), true);
    // The result does not tell whether the command succeeded. "Save" gives 1 even when its dialog
    // is cancelled or the writing fails, and "Revert" gives -1 both when refused and when carried
    // out. Tests therefore look at the document, the file and the alerts as well.
    return model.handleMessage(*message);
}

TEST_F(GApplicationDocumentsTest, SaveAskedForAPathOnceAndSaveNewVersionTakesTheNextFreeNumber)
{
    TextModel& model = makeText();
    auto document = CmRef<TextDocument>::adopt(new TextDocument("v1"));
    // The File commands act on the active document. It is set back to null at the end, before the
    // local reference goes, so that the model is not left with it.
    model.active = document;

    EXPECT_EQ(1, interpret(model, "Save")) << "cancelled dialog";
    // A cancelled dialog leaves the document without a path, so the next "Save" has to ask again.
    EXPECT_EQ(nullptr, document->getPath());
    ASSERT_EQ(1u, DialogScript::get().asked.size());
    EXPECT_EQ(0u, DialogScript::get().asked[0].find("2 Save As")) << DialogScript::get().asked[0];

    const std::string chosen = fileOf("song.txt");
    DialogScript::get().answers = {chosen};
    EXPECT_EQ(1, interpret(model, "Save"));
    ASSERT_NE(nullptr, document->getPath());
    EXPECT_STREQ(chosen.c_str(), document->getPath()->getFullPathText().text());
    // readFile stands for an absent file with "<missing>", so any other result shows that the file
    // was written.
    EXPECT_NE("<missing>", readFile(chosen));

    // The record of dialogs is emptied first, so that finding it empty after the next "Save" shows
    // that this one did not ask.
    DialogScript::get().asked.clear();
    EXPECT_EQ(1, interpret(model, "Save"));
    EXPECT_TRUE(DialogScript::get().asked.empty()) << "a document with a file is saved into it";

    // "-01" exists already: the new version is "-02".
    const std::string taken = fileOf("song-01.txt");
    // An empty file is enough to occupy the name. From "song.txt" the command passes over
    // "song-01.txt" and takes "song-02.txt", and the document then belongs to that new file.
    CloseHandle(CreateFileA(taken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const std::string next = fileOf("song-02.txt");
    EXPECT_EQ(1, interpret(model, "Save New Version"));
    EXPECT_STREQ(next.c_str(), document->getPath()->getFullPathText().text());
    EXPECT_NE("<missing>", readFile(next));
    model.active = nullptr;
}

TEST_F(GApplicationDocumentsTest, SaveAsKeepsTheOldPathWhenTheSaveFails)
{
    TextModel& model = makeText();
    CmRef<FNPath> file = writeDocument("keep.txt", "v1");
    auto document = CmRef<TextDocument>::adopt(new TextDocument("v2"));
    document->setPath(file);
    model.active = document;

    EXPECT_EQ(-1, interpret(model, "Save As")) << "cancelled";
    ASSERT_EQ(1u, DialogScript::get().asked.size());
    // The dialog starts from the file the document has now, so the user can change the name
    // instead of typing it afresh.
    EXPECT_NE(std::string::npos, DialogScript::get().asked[0].find("initial " + std::string(file->getFullPathText().text())));

    // The chosen path lies below "keep.txt", which is a file, so the save is bound to fail after
    // the dialog was answered.
    DialogScript::get().answers = {folder + "\\keep.txt\\below a file.txt"};
    {
        // The alerts are collected for as long as this object lives; the block ends that before
        // the successful "Save As" further down.
        preftest::AlertsSeen alerts;
        EXPECT_EQ(1, interpret(model, "Save As"));
        EXPECT_EQ(1u, alerts.seen().size()) << "the failure is told";
    }
    EXPECT_TRUE(document->getPath()->isEqual(file)) << "the save failed: the old path is back";

    const std::string renamed = fileOf("renamed.txt");
    DialogScript::get().answers = {renamed};
    EXPECT_EQ(1, interpret(model, "Save As"));
    EXPECT_STREQ(renamed.c_str(), document->getPath()->getFullPathText().text());
    model.active = nullptr;
}

// Each command that saves runs with a document that cannot be written. In every case there is one
// alert naming the file that was tried, the document's path is as before, and the folder holds
// nothing but "keep.txt".
TEST_F(GApplicationDocumentsTest, AFailedSaveIsToldAndTheDocumentKeepsItsFile)
{
    TextModel& model = makeText();
    // The file tried differs by command: "Save" takes the document's own file, "Save New Version"
    // of "keep.txt" tries "keep-01.txt", and the other two try the dialog's answer. An untitled
    // document makes "Save" ask, hence the answer in the last row.
    struct Case
    {
        const char* command;
        bool titled;        // the document has its file already
        const char* chosen; // the dialog's answer, or null
        const char* tried;  // the file the save tried
    } cases[] = {
        {"Save", true, nullptr, "keep.txt"},
        {"Save New Version", true, nullptr, "keep-01.txt"},
        {"Save As", true, "other.txt", "other.txt"},
        {"Save", false, "untitled.txt", "untitled.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The file is written anew in every round, so each case starts from the same folder and
        // compares with its own bytes.
        CmRef<FNPath> file = writeDocument("keep.txt", "v1");
        const std::string before = readFile(file->getFullPathText().text());
        // A document whose writing fails.
        auto document = CmRef<TextDocument>::adopt(new TextDocument("fail"));
        if (c.titled)
            document->setPath(file);
        model.active = document;
        if (c.chosen)
            DialogScript::get().answers = {fileOf(c.chosen)};
        // Declared inside the loop, so each case sees its own alerts and an exact comparison with
        // one message is possible.
        preftest::AlertsSeen alerts;
        EXPECT_EQ(1, interpret(model, c.command));
        const std::string told = std::string("The document could not be saved as \"") + fileOf(c.tried) + "\".";
        EXPECT_EQ(std::vector<std::string>{told}, alerts.seen());
        if (c.titled)
            EXPECT_TRUE(document->getPath() && document->getPath()->isEqual(file)) << "the document keeps its file";
        else
            EXPECT_EQ(nullptr, document->getPath());
        EXPECT_EQ(before, readFile(file->getFullPathText().text()));
        // This also rules out that a new version or a newly chosen name was left behind as an
        // empty or partial file.
        EXPECT_EQ(std::vector<std::string>{"keep.txt"}, leftovers(folder)) << "nothing else was written";
        model.active = nullptr;
    }
}

TEST_F(GApplicationDocumentsTest, RevertReadsTheFileAgainWhenTheUserAgrees)
{
    TextModel& model = makeText();
    CmRef<FNPath> file = writeDocument("revert.txt", "saved");
    CmRef<TextDocument> document = read(file);
    ASSERT_TRUE(document);
    document->content = "edited";
    model.active = document;

    // These are static because the hook below is a lambda without captures, which cannot reach
    // ordinary locals. Changing answer between the two commands changes what the same hook
    // replies.
    static int32 answer = 2;
    static std::string asked;
    // The reply is the number of the button: 1 is "Revert", 2 is "Cancel". The previous hook is
    // kept so that it can be put back.
    UAlert::AskHook previous = UAlert::setAskHook([](const char* message, const char* first, const char* second, const char*, bool*) {
        asked = std::string(message) + "|" + first + "|" + second;
        return answer;
    });
    EXPECT_EQ(-1, interpret(model, "Revert"));
    EXPECT_EQ("Revert to the previously saved version?|Revert|Cancel", asked);
    EXPECT_EQ(1, model.getDocuments().getCount()) << "cancelled: nothing read";
    answer = 1;
    EXPECT_EQ(-1, interpret(model, "Revert"));
    // The hook is put back before the ASSERT that follows, since a failing ASSERT leaves the test
    // at once and would leave the hook in place for others.
    UAlert::setAskHook(previous);
    ASSERT_EQ(1, model.getDocuments().getCount()) << "the old document closed, the new one opened";
    TextDocument* reverted = static_cast<TextDocument*>(model.getDocuments().at(0));
    // The local reference still holds the closed document, so the new one cannot have been given
    // the same address, and the old log can still be read.
    EXPECT_NE(document.get(), reverted);
    EXPECT_STREQ("saved", reverted->content.text());
    EXPECT_EQ("closed", document->log.back());
    model.active = nullptr;
    reverted->close();
}

//------------------------------------------------------------------------------------------------------------
// The recent list
//------------------------------------------------------------------------------------------------------------

TEST_F(GApplicationDocumentsTest, TheRecentListKeepsNinePathsNewestFirst)
{
    GRecentDocumentPaths list;
    std::vector<CmRef<FNPath>> paths;
    // Eleven paths are added to a list that keeps nine, so "0.txt" and "1.txt", the oldest two,
    // fall out.
    for (int i = 0; i < 11; ++i)
        paths.push_back(CmRef<FNPath>::adopt(new FNPath(("C:\\docs\\" + std::to_string(i) + ".txt").c_str(), FPath::kFile)));
    // Joins the file names from the front of the list to its end, so one comparison covers both
    // order and length.
    auto names = [&list] {
        std::string out;
        for (int32 i = 0; i < list.getCount(); ++i)
            out += list.getPathAt(i)->getName().text() + std::string(" ");
        return out;
    };
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(list.add(paths[size_t(i)]));
    EXPECT_EQ("10.txt 9.txt 8.txt 7.txt 6.txt 5.txt 4.txt 3.txt 2.txt ", names());
    EXPECT_NE(paths[10].get(), list.getPathAt(0)) << "a copy is kept";

    // Adding the entry that is already first reports no change of order, yet a full list gives up
    // its last entry: "2.txt" goes and eight remain.
    EXPECT_FALSE(list.add(paths[10])) << "already first";
    EXPECT_EQ("10.txt 9.txt 8.txt 7.txt 6.txt 5.txt 4.txt 3.txt ", names()) << "the full list still dropped its last";
    // A path further down moves to the front instead of being listed twice. The list was no longer
    // full, so its length stays at eight.
    EXPECT_TRUE(list.add(paths[5]));
    EXPECT_EQ("5.txt 10.txt 9.txt 8.txt 7.txt 6.txt 4.txt 3.txt ", names());
    EXPECT_FALSE(list.add(nullptr));
    // The limit is one more than the number of entries kept: a limit of 4 cuts the list to three
    // at once, and in the menu test below a limit of 11 leaves room for ten.
    list.setLimit(4);
    EXPECT_EQ("5.txt 10.txt 9.txt ", names());
}

TEST_F(GApplicationDocumentsTest, TheStoredRecentListDropsVanishedFilesAndStaysBounded)
{
    make();
    CmRef<FNPath> kept = writeDocument("kept.txt", "x");
    GRecentDocumentPaths& list = GRecentDocumentPaths::instance();
    list.getPaths().removeAll();
    // No file is ever created at this path. It goes into the list all the same and drops out on
    // the way through storing and restoring.
    auto gone = CmRef<FNPath>::adopt(new FNPath((folder + "\\gone.txt").c_str(), FPath::kFile));
    list.add(gone);
    list.add(kept);
    FAttributes stored;
    ASSERT_TRUE(list.storeAttributes(stored));
    // Emptied so that whatever the list holds afterwards came from the stored form.
    list.getPaths().removeAll();
    ASSERT_TRUE(list.restoreAttributes(stored));
    ASSERT_EQ(1, list.getCount());
    EXPECT_TRUE(list.getPathAt(0)->isEqual(kept));

    FAttributes many;
    // The same existing path is stored fifty times. Restoring neither merges equal paths nor takes
    // them all: it stops at nine, so an overlong stored list cannot outgrow the limit.
    for (int i = 0; i < 50; ++i)
        many.appendObject("Paths", kept, false);
    ASSERT_TRUE(list.restoreAttributes(many));
    EXPECT_EQ(9, list.getCount()) << "no more than the list keeps";
}

TEST_F(GApplicationDocumentsTest, ChoosingARecentEntryLoadsACopyOfItsPath)
{
    ModelApp& model = make();
    CmRef<FNPath> file = writeDocument("chosen.txt", "x");
    GRecentDocumentPaths& list = GRecentDocumentPaths::instance();
    list.getPaths().removeAll();
    list.add(file);
    model.calls.clear();
    // The tag is the entry's index. With one entry in the list 0 is valid, while 3 and -1 lie
    // outside it; those are answered with 1 too but load nothing.
    for (int64 tag : {int64(3), int64(-1), int64(0)}) {
        CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("MenuSelect"));
        message->setInt("Tag", tag);
        EXPECT_EQ(1, list.handleMessage(*message)) << tag;
    }
    EXPECT_EQ((std::vector<std::string>{"load " + std::string(file->getFullPathText().text())}), model.calls)
        << "only the entry that exists";
    CmRef<FMessage> can = CmRef<FMessage>::adopt(new FMessage("MenuCanSelect"));
    EXPECT_EQ(1, list.handleMessage(*can));
    ASSERT_EQ(1, model.getDocuments().getCount());
    static_cast<TextDocument*>(model.getDocuments().at(0))->close();
}

TEST_F(GApplicationDocumentsTest, RecentMenusListTheEntriesWithTheirNumbers)
{
    ModelApp& model = make();
    GRecentDocumentPaths& list = GRecentDocumentPaths::instance();
    list.getPaths().removeAll();
    UMenu* menu = model.addMenu("Recent");
    // This menu stands alone, so the test takes over its reference. In the frame mode below the
    // File menu takes it in, and that test adopts nothing.
    CmRef<UMenu> held = CmRef<UMenu>::adopt(menu);
    EXPECT_FALSE(menu->isEnabled()) << "empty";
    EXPECT_EQ(0, menu->getItemCount());

    list.setLimit(11);
    const std::string longName = std::string(90, 'n') + ".txt";
    // Counting down makes "1.txt" the newest of the nine. The long path then goes on top, so
    // "1.txt" stands second and gets the number 2.
    for (int i = 9; i >= 1; --i) {
        // A path on the stack will do, because the list keeps a copy.
        FNPath path(("C:\\d\\" + std::to_string(i) + ".txt").c_str(), FPath::kFile);
        list.add(&path);
    }
    FNPath longPath(("C:\\d\\" + longName).c_str(), FPath::kFile);
    model.addRecentDocument(&longPath);
    ASSERT_EQ(10, menu->getItemCount()) << "the menus follow the list";
    EXPECT_TRUE(menu->isEnabled());
    const std::string full = "C:\\d\\" + longName;
    // The middle of a long path is cut out: 46 characters from each end with "..." between them.
    // Here the 99 characters of the path become 95, with drive and extension still readable.
    EXPECT_EQ("1 " + full.substr(0, 46) + "..." + full.substr(full.size() - 46), menu->getItemAt(0)->getTitle().text());
    EXPECT_STREQ("2 C:\\d\\1.txt", menu->getItemAt(1)->getTitle().text());
    for (int32 i = 0; i < 10; ++i) {
        UMenuItem* item = menu->getItemAt(i);
        // The mnemonic counts up from the character '1', so the ninth entry has '9' and the tenth
        // has ':', the character after it, which is checked on its own below.
        EXPECT_EQ(uint16('1' + i), item->getMnemonic()) << i;
        // The tag is the index that the list reads from a "MenuSelect" message, and the list
        // itself is the item's target, so choosing an item leads back to the right path.
        EXPECT_EQ(i, item->getTag());
        EXPECT_EQ(&list, item->getTarget());
        UKeyCode key;
        EXPECT_FALSE(item->getKey(key)) << "no key that fires on typing";
    }
    EXPECT_EQ(uint16(':'), menu->getItemAt(9)->getMnemonic());
    EXPECT_FALSE(model.addRecentDocument(nullptr));
    // The list is one shared instance that outlives this test, so its limit has to be put back for
    // the tests that follow.
    list.setLimit(GRecentDocumentPaths::kDefaultLimit);
}

TEST_F(GApplicationDocumentsTest, InTheFrameModeARecentMenuStandsAboveQuit)
{
    ModelApp& model = make(UController::kMdiFrame);
    CmRef<UMenuBar> bar = CmRef<UMenuBar>::adopt(model.createMenuBar());
    UMenu* file = model.getFileMenu();
    const int32 before = file->getItemCount();
    UMenu* recent = model.addMenu("Recent");
    // Two items are added, the menu and a separator after it. The menu takes the place where
    // "Quit" stood, index before - 1, and "Quit" moves down by two but remains last.
    ASSERT_EQ(before + 2, file->getItemCount());
    std::vector<std::string> titles;
    for (int32 i = 0; i < file->getItemCount(); ++i)
        titles.push_back(file->getItemAt(i)->getTitle().text());
    const std::vector<std::string> tail(titles.end() - 4, titles.end());
    EXPECT_EQ((std::vector<std::string>{"~-~", "Recent", "~-~", "Quit"}), tail);
    EXPECT_EQ(recent, file->getItemAt(before - 1));
    EXPECT_NE(0u, recent->getFlags() & UMenuItem::kNoCleanUp);
    EXPECT_EQ(1, model.getRecentMenus().getCount());
    // Taking the menu out of the File menu is enough; the model's list of recent menus drops it
    // without a further call.
    file->removeItem(recent);
    EXPECT_EQ(0, model.getRecentMenus().getCount()) << "a menu that goes leaves the list";
}

} // namespace gapplicationdocumentstest
