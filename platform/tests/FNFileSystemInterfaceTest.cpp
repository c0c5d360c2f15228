/*
 * Drives the native file system through its interface, where outcomes are result codes and objects
 * come back through out parameters. The dialogs are answered by a runner that reads one shared
 * list of texts, which a test sets before the call and which stays in force until it is changed.
 * Paths go in as interfaces borrowed from path objects that the test keeps alive, while paths and
 * lists that come out are released by the test. A plain "no" or a cancelled dialog is
 * kResultFalse, and an unusable argument is kInvalidArgument.
 */
#include "core/CmTime.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/UHostList.h"
#include "platform/files/FFileSelectorRunner.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystemInterface.h"
#include "platform/tests/FileTestSupport.h"

#include <string>
#include <vector>

namespace {

// Not used up by a dialog: the same texts answer every dialog until a test replaces them. An empty
// list cancels.
std::vector<std::string>& dialogAnswer()
{
    static std::vector<std::string> answer;
    return answer;
}

int32 answeringRunner(const FFileSelectorRequest& request, CmLinkedList& chosen)
{
    // Kinds 3 and 4 are answered with folder paths, every other kind with file paths.
    bool folders = request.kind == 3 || request.kind == 4;
    for (const std::string& text : dialogAnswer())
        chosen.append(new FNPath(text.c_str(), folders ? FPath::kFolder : FPath::kFile));
    return int32(dialogAnswer().size());
}

// Clears the shared answer before each test, so a test that sets none sees its dialogs cancelled,
// and puts the earlier runner back afterwards.
class FileSystemInterfaceTest : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        previous = setFileSelectorRunner(&answeringRunner);
        dialogAnswer().clear();
    }
    void TearDown() override
    {
        setFileSelectorRunner(previous);
        ScratchFolder::TearDown();
    }
    // The interface is used without being released, so the path object must live at least until
    // the call is over.
    FPathInterface* face(const CmRef<FNPath>& path) { return path->getPathInterface(); }
    static std::string textOf(FPathInterface* path)
    {
        // Zeroed first, so that a call that writes nothing reads as an empty text.
        char text[1024] = {};
        path->getFullPath(text);
        return text;
    }

    FNFileSystemInterface* fs = FNFileSystemInterface::instance();
    FFileSelectorRunner previous = nullptr;
};

TEST_F(FileSystemInterfaceTest, BothIdentifiersAnswerTheStaticInterface)
{
    void* got = nullptr;
    EXPECT_EQ(fs->queryInterface(FNFileSystemInterface::iid2.bytes(), &got), kResultOk);
    EXPECT_EQ(got, fs);
    EXPECT_EQ(fs->queryInterface(FUID(9, 9, 9, 9).bytes(), &got), kNoInterface);
    // Both calls answer 1 because the interface is a static object that is not counted. That is
    // also why the pointer obtained above needs no release.
    EXPECT_EQ(fs->addRef(), 1u);
    EXPECT_EQ(fs->release(), 1u);
}

// One sequence in which each step needs the one before it: the folder is made, a file is created
// in it, reopened, renamed and removed, and finally the tree is deleted.
TEST_F(FileSystemInterfaceTest, FilesAndFoldersThroughTheTable)
{
    CmRef<FNPath> folder = path("New\\Deeper", FPath::kFolder);
    EXPECT_EQ(fs->folderExists(face(folder)), kResultFalse);
    EXPECT_EQ(fs->createFolder(face(folder)), kResultOk);
    EXPECT_EQ(fs->folderExists(face(folder)), kResultOk);

    CmRef<FNPath> file = path("New\\Deeper\\data.bin");
    FStreamInterface* stream = nullptr;
    ASSERT_EQ(fs->createStream(face(file), 0x10 | 2, &stream), kResultOk);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(fs->closeStream(stream), kResultOk);
    // Starts at a value that is neither 0 nor 1, so the check proves that the call wrote its
    // answer.
    uint8 found = 7;
    EXPECT_EQ(fs->exists(face(file), &found), kResultOk);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(fs->openStream(face(file), 1, &stream), kResultOk);
    EXPECT_EQ(fs->closeStream(stream), kResultOk);

    CmTime modified;
    EXPECT_EQ(fs->getFileTime(face(file), 0, static_cast<CmTimeInterface*>(&modified)), kResultOk);
    EXPECT_NE(modified.seconds, 0u);
    // An object that does not offer the time interface; it must be refused, not written to.
    CmObject notTime;
    EXPECT_EQ(fs->getFileTime(face(file), 0, &notTime), kInvalidArgument);

    // Takes a bare name: the file stays in its folder and only the last part of its path changes.
    EXPECT_EQ(fs->rename(face(file), "renamed.bin"), kResultOk);
    EXPECT_TRUE(fileExists("New\\Deeper\\renamed.bin"));
    CmRef<FNPath> renamed = path("New\\Deeper\\renamed.bin");
    EXPECT_EQ(fs->remove(face(renamed)), kResultOk);
    EXPECT_EQ(fs->exists(face(renamed), &found), kResultFalse);
    EXPECT_EQ(found, 0);
    CmRef<FNPath> top = path("New", FPath::kFolder);
    EXPECT_EQ(fs->remove(face(top)), kResultOk); // a folder goes with its contents
    EXPECT_FALSE(fileExists("New"));

    // Arguments that are no native paths, streams or times.
    FPath plain("x", "y/", FPath::kFile);
    EXPECT_EQ(fs->exists(plain.getPathInterface(), &found), kInvalidArgument);
    EXPECT_EQ(fs->remove(nullptr), kInvalidArgument);
    EXPECT_EQ(fs->closeStream(nullptr), kInvalidArgument);
    uint32 serial = 0;
    // Only success is checked, since the number depends on the volume the test runs on. The
    // temporary path lives until the whole statement ends, long enough for the call.
    EXPECT_EQ(fs->getVolumeSerialNumber(face(path("", FPath::kFolder)), &serial), kResultOk);
}

TEST_F(FileSystemInterfaceTest, FileNamesAndTexts)
{
    // Writable arrays and not literals, because the name is corrected in place. kResultOk says
    // that it was changed, kResultFalse that there was nothing to change.
    char legal[] = "legal name.txt";
    EXPECT_EQ(fs->checkFileName(legal), kResultFalse);
    EXPECT_STREQ(legal, "legal name.txt");
    char illegal[] = "a:b?c.txt";
    EXPECT_EQ(fs->checkFileName(illegal), kResultOk);
    // Leaves open what the illegal characters are replaced with, as long as they are gone.
    EXPECT_EQ(std::string(illegal).find_first_of(":?"), std::string::npos);

    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {{"C:\\Plain\\file name.txt", "C:\\Plain\\file name.txt"},
                 {"file:///C:/Some%20Folder/a.txt", "C:\\Some Folder\\a.txt"}};
    for (const Case& c : cases) {
        FPathInterface* made = nullptr;
        ASSERT_EQ(fs->pathFromText(c.text, &made), kResultOk) << c.text;
        EXPECT_EQ(textOf(made), c.expected) << c.text;
        made->release();
    }
}

TEST_F(FileSystemInterfaceTest, DialogsHandOutPathsAndLists)
{
    // Static, so that the class is registered only once even if the test is repeated in the same
    // process.
    static bool offered = registerHostClass(UHostList::iid.bytes(), &UHostList::createHostInstance);
    ASSERT_TRUE(offered);
    FFileTypeRecord types[2] = {};
    FFileType("Zol Effect Bank", "AFxB", "fxb", "fxb", nullptr).toRecord(types[0]);
    FFileType("Zol Effect Program", "AFxP", "fxp", "fxp", nullptr).toRecord(types[1]);

    FPathInterface* chosen = nullptr;
    // No answer has been set yet, so the dialog is cancelled and the out pointer stays null.
    EXPECT_EQ(fs->chooseFile(0, "Open", &types[0], &chosen), kResultFalse); // cancelled
    EXPECT_EQ(chosen, nullptr);
    dialogAnswer() = {at("one.fxb")};
    EXPECT_EQ(fs->chooseFile(0, "Open", &types[0], &chosen), kResultOk);
    EXPECT_EQ(textOf(chosen), at("one.fxb"));
    chosen->release();

    dialogAnswer() = {at("a.fxp"), at("b.fxp")};
    FInterface* list = nullptr;
    EXPECT_EQ(fs->chooseFiles("Several", types, 2, 1, nullptr, 0, &list), kResultOk);
    auto several = static_cast<UHostListInterface*>(list);
    ASSERT_EQ(several->count(), 2);
    // The second entry is the second text of the answer, so the order is kept. The entry belongs
    // to the list and is not released on its own.
    EXPECT_EQ(textOf(static_cast<FPathInterface*>(several->at(1))), at("b.fxp"));
    several->release();
    // The answer still names two files, but with 4 as the mode the list is expected to hold one.
    EXPECT_EQ(fs->chooseFiles("One", types, 2, 0, nullptr, 4, &list), kResultOk);
    EXPECT_EQ(static_cast<UHostListInterface*>(list)->count(), 1);
    list->release();
    dialogAnswer().clear();
    EXPECT_EQ(fs->chooseFiles("Save", types, 2, 0, nullptr, 16, &list), kResultFalse);
    EXPECT_EQ(fs->chooseFiles("No types", nullptr, 0, 0, nullptr, 0, &list), kInvalidArgument);

    // A folder that may be new is made.
    dialogAnswer() = {at("Made\\Here")};
    // With 1 as the first argument a missing folder is created, including the levels above it.
    // With 0, as in the last call, a missing folder is refused with the same code as a cancelled
    // dialog.
    EXPECT_EQ(fs->chooseFolder(1, "Folder", nullptr, &chosen), kResultOk);
    EXPECT_TRUE(fileExists("Made\\Here"));
    chosen->release();
    dialogAnswer() = {at("Missing")};
    EXPECT_EQ(fs->chooseFolder(0, "Folder", nullptr, &chosen), kResultFalse);
}

} // namespace
