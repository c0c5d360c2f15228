/*
 * Pins down how native paths are split, compared, numbered, made relative and stored. Most tests
 * run a table of texts through one operation and compare folder, name and type, with the input
 * printed on failure. The storage tests write a path, rewind the stream and load it into another
 * path, in a binary and an attribute form, and also feed in older or incomplete forms. Only the
 * folder location and unique name tests touch the disk.
 */
#include "platform/files/FNPath.h"

#include "platform/tests/FileTestSupport.h"

#include "core/CmRef.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"

#include <windows.h>

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Answers each object and class header request with failure. A path that saves and loads through
// this archive must therefore manage with plain values in the stream.
class NPathTestArchive : public FArchive
{
public:
    NPathTestArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

std::string npathFull(const FPath& p) { return p.getFullPathText().getText(); }

// Lets folder texts be compared whether or not they came with a closing backslash, as GetTempPathA
// returns them. A lone "\" is kept, while "C:\" becomes "C:".
std::string npathWithoutSlash(std::string text)
{
    while (text.size() > 1 && text.back() == '\\')
        text.pop_back();
    return text;
}

} // namespace

TEST(FNPath, NativeTexts)
{
    struct Case
    {
        const char* text;
        const char* folder;
        const char* name;
        bool folderType;
    } cases[] = {
        {"D:/A/b.txt", "D:\\A\\", "b.txt", false},
        {".\\x.txt", "", "x.txt", false},
        {"D:\\", "D:", "", true},
        {"D:", "D:", "", true},
        {"\\\\server\\share\\", "\\\\server\\share", "", true},
        {"\\\\server\\share\\x", "\\\\server\\share\\", "x", false},
        {"res://Skins\\a.png", "res://Skins\\", "a.png", false},
    };
    for (const Case& c : cases) {
        // Every text is passed in as a file, so a true folderType means that the path recognised a
        // root and changed the type itself.
        FNPath p(c.text, FPath::kFile);
        EXPECT_STREQ(p.getFolderText().getText(), c.folder) << c.text;
        EXPECT_STREQ(p.getNameText().getText(), c.name) << c.text;
        EXPECT_EQ(p.isFolder(), c.folderType) << c.text;
    }
}

TEST(FNPath, DeviceNamesAreNoSafeComponents)
{
    // What counts is the part before the first dot, without its trailing blanks and in any case:
    // "NUL  .x" is read as NUL. A leading blank or one more letter makes an ordinary name, and COM
    // or LPT needs exactly one character after it, so COM9 is a device but COM10 and LPT are not.
    struct Case
    {
        const char* name;
        bool device;
    };
    const Case cases[] = {
        {"CON", true},        {"nul", true},         {"Aux", true},        {"PRN", true},
        {"nul.txt", true},    {"NUL .x", true},      {"aux .preset", true}, {"COM1 .a", true},
        {"com9", true},       {"LPT1", true},        {"lpt0.log", true},   {"CON.tar.gz", true},
        {"conin$", true},     {"CONOUT$.x", true},   {"CLOCK$", true},     {"COM\xB9", true},
        {"lpt\xB3.txt", true}, {"NUL  .x", true},
        {"CONSOLE", false},   {"COM10", false},      {"LPT", false},       {"Nullify.txt", false},
        {" NUL", false},      {"x.NUL", false},      {"COMA", false},      {"AUXI.txt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FNPath::isDeviceName(c.name), c.device) << c.name;
        // The two answers are exact opposites only because no name in this table has anything else
        // against it.
        EXPECT_EQ(FNPath::isSafeComponent(c.name), !c.device) << c.name;
    }
}

TEST(FNPath, RootsAndAbsolutePaths)
{
    FNFileSystem* fs = FNFileSystem::instance();
    // Drives and shares are roots with or without the closing backslash, and the empty text counts
    // as one too.
    for (const char* root : {"D:", "D:\\", "\\\\server\\share", "\\\\server\\share\\", ""})
        EXPECT_TRUE(fs->isRootPath(root)) << root;
    for (const char* other : {"D:\\x", "\\\\server\\share\\x", "abc"})
        EXPECT_FALSE(fs->isRootPath(other)) << other;
    EXPECT_TRUE(FNPath("D:\\x", FPath::kFile).isAbsolute());
    EXPECT_TRUE(FNPath("\\\\s\\h\\x", FPath::kFile).isAbsolute());
    EXPECT_FALSE(FNPath("x\\y", FPath::kFile).isAbsolute());
    EXPECT_FALSE(FNPath("..\\x\\y", FPath::kFile).isAbsolute());
}

TEST(FNPath, EqualityIgnoresCase)
{
    FNPath a("C:\\Data\\File.TXT", FPath::kFile);
    // The type differs on purpose: file or folder plays no part in equality.
    FNPath b("c:\\data\\file.txt", FPath::kFolder);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.compare(&b), 0);
    FNPath c("c:\\data\\g.txt", FPath::kFile);
    // The exact values -1 and 1 are expected, not just a sign. The texts first differ at "f"
    // against "g".
    EXPECT_EQ(a.compare(&c), -1);
    EXPECT_EQ(c.compare(&a), 1);
    // The text is the same, but a plain path is never equal to this native one, and compare must
    // agree by not returning 0.
    FPath plain("File.TXT", "C:\\Data\\", FPath::kFile);
    EXPECT_FALSE(a.isEqual(&plain));
    EXPECT_EQ(a.compare(&plain), -1);
}

TEST(FNPath, CopyTakesFlagsAndListedSizeAssignmentDoesNot)
{
    FNPath source("C:\\Data\\hidden.txt", FPath::kFile);
    source.setFlags(FPath::kHidden);
    source.setListedSize(1234);
    source.setFileType(FFileType("Text", "TEXT", "txt", "txt", nullptr));

    // The copy constructor takes over the hidden flag and the listed size, while the assignment
    // below takes only the texts, the path type and the file type.
    FNPath copy(source);
    EXPECT_FALSE(copy.isVisible());
    EXPECT_EQ(copy.getListedSize(), 1234);

    // Starts with another text and type, so the assignment has something to replace. It ends up
    // visible and with size 0, although the source is hidden and has 1234.
    FNPath assigned("D:\\x", FPath::kFolder);
    assigned = source;
    EXPECT_EQ(npathFull(assigned), "C:\\Data\\hidden.txt");
    EXPECT_EQ(assigned.getPathType(), FPath::kFile);
    EXPECT_EQ(assigned.getFileType().getTypeCode(), FFileType::codeOf("TEXT"));
    EXPECT_TRUE(assigned.isVisible());
    EXPECT_EQ(assigned.getListedSize(), 0);
}

TEST(FNPath, NativeTextLimit)
{
    char out[FNPath::kMaxNativePath];
    // 3 + 250 = 253 characters fit the native buffer. 3 + 257 = 260 do not, and the result is then
    // an empty text, never a shortened one that would name another file.
    FNPath ok((std::string("C:\\") + std::string(250, 'a')).c_str(), FPath::kFile);
    ok.getNativePath(out);
    EXPECT_EQ(std::strlen(out), 253u);
    FNPath tooLong((std::string("C:\\") + std::string(257, 'a')).c_str(), FPath::kFile);
    tooLong.getNativePath(out);
    EXPECT_STREQ(out, "");
    FNPath veryLong((std::string("C:\\x\\") + std::string(3000, 'a')).c_str(), FPath::kFile);
    EXPECT_EQ(veryLong.getNameText().length(), 3000); // taken whole, refused where it is used
}

TEST(FNPath, RelativePaths)
{
    FNPath baseA("D:\\A", FPath::kFolder);
    FNPath baseX("D:\\A\\X", FPath::kFolder);
    FNPath target("D:\\A\\B\\f.txt", FPath::kFile);
    target.setFileType(FFileType("Text", "TEXT", "txt", "txt", nullptr));

    // The base comes first and counts as a folder. From D:\A the target is B\f.txt; from D:\A\X
    // one step up is needed, which gives ..\B\f.txt.
    FNPath r1(baseA, target);
    EXPECT_STREQ(r1.getFolderText().getText(), "B\\");
    EXPECT_STREQ(r1.getNameText().getText(), "f.txt");
    FNPath r2(baseX, target);
    EXPECT_STREQ(r2.getFolderText().getText(), "..\\B\\");
    FNPath other("E:\\A\\f.txt", FPath::kFile);
    // No relative form leads to another drive, so the full path is kept. A path relative to itself
    // becomes ".".
    FNPath r3(baseA, other);
    EXPECT_EQ(npathFull(r3), "E:\\A\\f.txt");
    FNPath same(baseA, baseA);
    EXPECT_STREQ(same.getNameText().getText(), ".");

    // Returns a new path which the caller has to release, or null when the path is already
    // absolute. The original stays unchanged.
    FNPath* back = r2.resolveRelative(baseX);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(npathFull(*back), "D:\\A\\B\\f.txt");
    back->release();
    EXPECT_EQ(target.resolveRelative(baseA), nullptr); // already absolute

    FNPath relative(r2);
    // makeAbsolute changes the path in place and reports whether it did, so the second call
    // returns false.
    EXPECT_TRUE(relative.makeAbsolute(baseX));
    EXPECT_EQ(npathFull(relative), "D:\\A\\B\\f.txt");
    EXPECT_FALSE(relative.makeAbsolute(baseX));
    EXPECT_TRUE(relative.makeRelative(baseA));
    EXPECT_EQ(npathFull(relative), "B\\f.txt");

    // The ".." is worked into the base and does not stay in the text: D:\A\X with ".." gives D:\A.
    FNPath up("..", FPath::kFolder);
    FNPath* parent = up.resolveRelative(baseX);
    EXPECT_EQ(npathFull(*parent), "D:\\A");
    parent->release();
}

TEST(FNPath, ApplyFileTypeExtension)
{
    FFileType fxp("Zol Effect Program", "AFxP", "fxp", "fxp", nullptr);
    FNPath bank("C:\\x\\bank.fxb", FPath::kFile);
    bank.setFileType(fxp);
    // With true the old extension is replaced, and a second call changes nothing because the right
    // one is already there. With false the new one is added behind the old, giving bank.fxb.fxp.
    bank.applyFileTypeExtension(true);
    EXPECT_STREQ(bank.getNameText().getText(), "bank.fxp");
    bank.applyFileTypeExtension(true);
    EXPECT_STREQ(bank.getNameText().getText(), "bank.fxp");
    FNPath keep("C:\\x\\bank.fxb", FPath::kFile);
    keep.setFileType(fxp);
    keep.applyFileTypeExtension(false);
    EXPECT_STREQ(keep.getNameText().getText(), "bank.fxb.fxp");
}

TEST(FNPath, BinaryArchiveForm)
{
    auto stream = cmNew<FMemoryStream>();
    FNPath out("C:\\Data\\bank.fxb", FPath::kFile);
    out.setFileType(FFileType("Bank", "AFxB", "fxb", "fxb", nullptr));
    {
        // The inner block ends the writer before the stream is rewound and read.
        NPathTestArchive writer(stream, true);
        EXPECT_TRUE(out.save(writer));
    }
    // Writing leaves the stream at its end, so without this the reader would find nothing.
    stream->rewind();
    FNPath in;
    NPathTestArchive reader(stream, false);
    EXPECT_TRUE(in.load(reader));
    EXPECT_EQ(npathFull(in), "C:\\Data\\bank.fxb");
    EXPECT_EQ(in.getFileType().getTypeCode(), FFileType::codeOf("AFxB"));

    // Version 2 turns "/" into "\" and adds the folder's backslash.
    auto v2 = cmNew<FMemoryStream>();
    // The older form is written by hand, value by value, in the order in which load reads it. An
    // extra or missing value would shift all that follow.
    v2->writeStr("f.txt");
    v2->writeInt32(0);
    v2->writeStr(nullptr);
    v2->writeStr(nullptr);
    v2->writeStr(nullptr);
    v2->writeInt32(2);
    v2->writeInt16(0);
    v2->writeStr("C:/x/y");
    v2->rewind();
    FNPath old;
    NPathTestArchive oldReader(v2, false);
    EXPECT_TRUE(old.load(oldReader));
    EXPECT_STREQ(old.getFolderText().getText(), "C:\\x\\y\\");

    // Every cut of the stored form fails the load.
    std::string whole(reinterpret_cast<char*>(stream->getData()), size_t(stream->getSize()));
    // The cuts are 0, 3, 6 and so on, all below the full length, so the complete form, which would
    // load, is never among them.
    for (size_t cut = 0; cut < whole.size(); cut += 3) {
        auto truncated = cmNew<FMemoryStream>();
        truncated->write(whole.data(), int64(cut));
        truncated->rewind();
        FNPath broken;
        NPathTestArchive brokenReader(truncated, false);
        EXPECT_FALSE(broken.load(brokenReader)) << cut;
    }
}

TEST(FNPath, FolderLocationsAreTheSystemsFolders)
{
    char buffer[MAX_PATH];
    GetTempPathA(MAX_PATH, buffer);
    FNPath temp("x.tmp", FFolderLocations::kTemporaryFolder, FPath::kFile, nullptr, false);
    // The system's text is stripped and given one backslash again, so exactly one is expected.
    // Case is ignored because Windows does not promise one spelling.
    EXPECT_STRCASEEQ(temp.getFolderText().getText(), (npathWithoutSlash(buffer) + "\\").c_str());

    GetSystemDirectoryA(buffer, MAX_PATH);
    FNPath system("kernel32.dll", FFolderLocations::kSystemFolder, FPath::kFile, nullptr, false);
    EXPECT_STRCASEEQ(system.getFolderText().getText(), (std::string(buffer) + "\\").c_str());
    EXPECT_TRUE(FNFileSystem::instance()->exists(&system));

    GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string program(buffer);
    // Keeps everything up to and including the last backslash, which is the program's folder in
    // the form getFolderText uses.
    program.resize(program.rfind('\\') + 1);
    FNPath beside("x", FFolderLocations::kProgramFolder, FPath::kFile, nullptr, false);
    EXPECT_STRCASEEQ(beside.getFolderText().getText(), program.c_str());

    // The settings folder lies in the user's application-data folder and is made when missing.
    FNPath settings("Defaults.xml", FFolderLocations::kSettingsFolder, FPath::kFile, "Sub", true);
    std::string folder = settings.getFolderText().getText();
    EXPECT_NE(folder.find("\\Ravelmont\\"), std::string::npos) << folder;
    // "\Sub\" has five characters, so this checks that the sub-folder comes last and is closed by
    // a backslash.
    EXPECT_EQ(folder.substr(folder.size() - 5), "\\Sub\\");
    DWORD attributes = GetFileAttributesA(npathWithoutSlash(folder).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so it must be ruled out
    // first or a missing folder would pass.
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) << folder;
    // Clears away only the Sub folder. RemoveDirectoryA refuses a folder that is not empty, so
    // existing settings are not lost.
    RemoveDirectoryA(npathWithoutSlash(folder).c_str());
}

// A suite name of its own is needed because GoogleTest does not allow TEST and TEST_F in one
// suite, and FNPath is already used with TEST.
class FNPathUnique : public filetest::ScratchFolder
{
};

TEST_F(FNPathUnique, NumbersNamesThatExist)
{
    auto song = path("Song.txt");
    EXPECT_TRUE(song->makeUnique()); // free: unchanged
    EXPECT_STREQ(song->getNameText().getText(), "Song.txt");

    writeFile("Song.txt", "x");
    EXPECT_TRUE(song->makeUnique());
    EXPECT_STREQ(song->getNameText().getText(), "Song-01.txt");

    writeFile("Song-01.txt", "x");
    // The gap from 02 to 04 is not filled: the next number is one above the highest in use, 05 + 1
    // = 06.
    writeFile("Song-05.txt", "x");
    auto again = path("Song.txt");
    again->makeUnique();
    EXPECT_STREQ(again->getNameText().getText(), "Song-06.txt");

    // A name that already ends in a number is counted on from there and gets no second suffix:
    // Take-08, not Take-07-01.
    writeFile("Take-07.txt", "x");
    auto take = path("Take-07.txt");
    take->makeUnique();
    EXPECT_STREQ(take->getNameText().getText(), "Take-08.txt");

    CreateDirectoryA(at("Folder").c_str(), nullptr);
    CreateDirectoryA(at("Folder-01").c_str(), nullptr);
    // Were this name taken into account as it is for files, the result would be Folder-10. Folders
    // try one number after another, and 02 is the first free one.
    writeFile("Folder-09", "a file, not a folder");
    auto folder = path("Folder", FPath::kFolder);
    folder->makeUnique(); // folders never scan
    EXPECT_STREQ(folder->getNameText().getText(), "Folder-02");

    // A path without a name gets "Untitled", with no number here because the scratch folder has no
    // such entry.
    FNPath untitled(FPath::kFile);
    untitled.setFolder(root.c_str());
    untitled.makeUnique();
    EXPECT_STREQ(untitled.getNameText().getText(), "Untitled");
}

TEST(FNPath, AttributeForm)
{
    // Members are written only where they say something: no Path without a folder, no Type for an
    // ordinary file, and no FileType for a folder even when one was set.
    struct Case
    {
        const char* text;
        uint16 pathType;
        bool typed;
        const char* members; // the members written, in order
    };
    const Case cases[] = {
        {"C:\\Data\\bank.fxb", FPath::kFile, true, "Name Path FileType"},
        {"C:\\Data\\notes", FPath::kFile, false, "Name Path"},
        {"C:\\Data\\Presets", FPath::kFolder, true, "Name Path Type"},
        {"C:\\Data\\link.lnk", FPath::kShortcut, true, "Name Path Type FileType"},
        {"bare.txt", FPath::kFile, false, "Name"},
    };
    for (const Case& c : cases) {
        FNPath out(c.text, c.pathType);
        // Set again because the constructor can settle on another type than the one passed, as it
        // does for roots.
        out.setPathType(c.pathType);
        if (c.typed)
            out.setFileType(FFileType("Bank", "AFxB", "fxb", "fxb", nullptr));
        auto attributes = cmNew<FAttributes>();
        EXPECT_TRUE(out.storeAttributes(*attributes));
        std::string names;
        for (int32 i = 0; i < attributes->countMembers(); ++i)
            names += std::string(i ? " " : "") + attributes->memberAt(i)->getID();
        EXPECT_EQ(names, c.members) << c.text;

        // Through the XML form and back into a path that holds something else.
        auto stream = cmNew<FMemoryStream>();
        {
            FAttrXmlArchive writer(stream, true);
            ASSERT_TRUE(writer.writeObject("Path", attributes));
        }
        stream->rewind();
        auto read = cmNew<FAttributes>();
        FAttrXmlArchive reader(stream, false);
        ASSERT_TRUE(reader.readObject("Path", read));
        // Holds a different folder, name, type and file type, so anything that the restore fails
        // to overwrite or clear shows up below.
        FNPath in("D:\\Other\\old.txt", FPath::kFolder);
        in.setFileType(FFileType("Old", "OLD!", "old", "old", "old/mime"));
        EXPECT_TRUE(in.restoreAttributes(*read)) << c.text;
        EXPECT_EQ(npathFull(in), npathFull(out)) << c.text;
        EXPECT_EQ(in.getPathType(), c.pathType) << c.text;
        // A folder's file type is not stored, so it comes back as code 0 and not as the "OLD!"
        // that was there before.
        bool typeKept = c.typed && c.pathType != FPath::kFolder;
        EXPECT_EQ(in.getFileType().getTypeCode(), typeKept ? FFileType::codeOf("AFxB") : 0u) << c.text;
        // The written type had no MIME type, so "old/mime" must be gone even where a file type was
        // restored.
        EXPECT_TRUE(in.getFileType().getMimeType().isEmpty()) << c.text;
    }
}

TEST(FNPath, AttributeRestoreRules)
{
    // Nothing is restored without a name.
    auto nameless = cmNew<FAttributes>();
    nameless->setCString("Path", "C:\\x\\", true);
    FNPath kept("D:\\keep\\me.txt", FPath::kFile);
    // The missing name is noticed before anything is changed: the path is still the old one,
    // though a folder was on offer.
    EXPECT_FALSE(kept.restoreAttributes(*nameless));
    EXPECT_EQ(npathFull(kept), "D:\\keep\\me.txt");

    // The stored PathType decides about slashes: with 0 or 2 they become backslashes, with 1 they
    // stay as they are. In each case the folder is closed with a backslash before the name is
    // joined on.
    struct Case
    {
        const char* folder;
        bool withPathType;
        int64 pathTypeValue;
        const char* expected;
    };
    const Case cases[] = {
        {"C:/a/b", true, 0, "C:\\a\\b\\f.txt"},    // an older form: slashes become backslashes
        {"C:/a/b/", true, 2, "C:\\a\\b\\f.txt"},
        {"C:/a/b", true, 1, "C:/a/b\\f.txt"},     // slashes kept; the folder still gets its backslash
        {"C:\\a\\b", false, 0, "C:\\a\\b\\f.txt"}, // the folder's backslash is added
        {nullptr, false, 0, "f.txt"},              // no "Path": an empty folder
    };
    for (const Case& c : cases) {
        auto attributes = cmNew<FAttributes>();
        attributes->setCString("Name", "f.txt", true);
        if (c.folder)
            attributes->setCString("Path", c.folder, true);
        if (c.withPathType)
            attributes->setInt("PathType", c.pathTypeValue);
        // Begins as a folder elsewhere. Without a "Path" the old folder must be cleared, and
        // without a "Type" the path must become a file.
        FNPath path("E:\\previous\\folder\\", FPath::kFolder);
        EXPECT_TRUE(path.restoreAttributes(*attributes));
        EXPECT_EQ(npathFull(path), c.expected);
        EXPECT_EQ(path.getPathType(), FPath::kFile);
    }
}
