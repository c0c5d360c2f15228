/*
 * Checks the syntax rules of the plain path and where the native path departs from them, then the
 * interface through which components use a path. All of it works on texts in memory, so no file
 * has to exist. The interface test runs its steps on a single path object, each starting from the
 * name and type left by the one before, so their order matters.
 */
#include "platform/files/FNPath.h"
#include "platform/files/FPath.h"

#include "core/CmRef.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string pathTestFull(const FPath& p) { return p.getFullPathText().getText(); }

} // namespace

TEST(FPath, SetFullPathSplitsFolderAndName)
{
    // A closing backslash is dropped before the split at the last one, so "D:\A\B\" yields the
    // name B and stays a file. Only the lone "\" turns into a folder.
    struct Case
    {
        const char* text;
        const char* folder;
        const char* name;
        uint16 type;
    } cases[] = {
        {"D:\\A\\B\\", "D:\\A\\", "B", FPath::kFile},
        {"D:\\A\\b.txt", "D:\\A\\", "b.txt", FPath::kFile},
        {"plain", "plain", "", FPath::kFile}, // no backslash: all in the folder
        {"\\", "\\", "", FPath::kFolder},    // the root of a plain path
        {"\\\\x", "\\\\", "x", FPath::kFile},
    };
    for (const Case& c : cases) {
        FPath p(c.text, FPath::kFile);
        EXPECT_STREQ(p.getFolderText().getText(), c.folder) << c.text;
        EXPECT_STREQ(p.getNameText().getText(), c.name) << c.text;
        EXPECT_EQ(p.getPathType(), c.type) << c.text;
    }
    FPath p("D:\\A\\B\\", FPath::kFile);
    EXPECT_EQ(pathTestFull(p), "D:\\A\\B");
}

TEST(FPath, DescendAndAscend)
{
    FPath empty;
    empty.descend("x", FPath::kFile);
    EXPECT_STREQ(empty.getFolderText().getText(), "");
    EXPECT_STREQ(empty.getNameText().getText(), "x");

    FPath p("A", "D:\\", FPath::kFolder);
    p.descend("x", FPath::kFile);
    EXPECT_EQ(pathTestFull(p), "D:\\A\\x");

    FPath file("f.txt", "D:\\A\\", FPath::kFile);
    EXPECT_TRUE(file.ascend());
    EXPECT_STREQ(file.getFolderText().getText(), "D:\\");
    EXPECT_STREQ(file.getNameText().getText(), "A");
    EXPECT_TRUE(file.isFolder());
    EXPECT_FALSE(file.ascend()); // D:\ is no root for a plain path, and D: holds no backslash
    // A failed ascend still changes the path: the folder text has lost its backslash, from "D:\"
    // to "D:".
    EXPECT_STREQ(file.getFolderText().getText(), "D:");

    FNPath native("D:\\A\\f.txt", FPath::kFile);
    EXPECT_TRUE(native.ascend());
    EXPECT_TRUE(native.ascend()); // D:\ is a root for a native path
    EXPECT_STREQ(native.getFolderText().getText(), "D:");
    EXPECT_STREQ(native.getNameText().getText(), "");
    EXPECT_FALSE(native.ascend());
}

TEST(FPath, Extensions)
{
    // The extension follows the last dot, so "archive.tar.gz" gives gz. A blank after the dot
    // means there is no extension and the base is the whole name; ".hidden" is all extension with
    // an empty base.
    struct Case
    {
        const char* name;
        const char* extension; // null: none
        const char* base;
    } cases[] = {
        {"archive.tar.gz", "gz", "archive.tar"},
        {"no ext.a b", nullptr, "no ext.a b"},
        {".hidden", "hidden", ""},
        {"plain", nullptr, "plain"},
    };
    for (const Case& c : cases) {
        FPath p(c.name, "", FPath::kFile);
        CmCString ext, base;
        EXPECT_EQ(p.getExtension(ext), c.extension != nullptr) << c.name;
        if (c.extension) {
            EXPECT_STREQ(ext.getText(), c.extension) << c.name;
        }
        p.getBaseName(base, false);
        EXPECT_STREQ(base.getText(), c.base) << c.name;
    }

    FFileType fxp("Zol Effect Program", "AFxP", "fxp", "fxp", nullptr);
    FPath upper("x.FXP", "", FPath::kFile);
    // Once a file type is set, only its own extension counts. FXP matches fxp in any case and is
    // returned as written, while txt is reported as no extension.
    upper.setFileType(fxp);
    CmCString ext;
    EXPECT_TRUE(upper.getExtension(ext));
    EXPECT_STREQ(ext.getText(), "FXP");
    FPath other("x.txt", "", FPath::kFile);
    other.setFileType(fxp);
    EXPECT_FALSE(other.getExtension(ext));
}

TEST(FPath, IsInsideIsAPlainPrefixTest)
{
    // Only the leading text is compared, in any case: "D:\AB\x" starts with "D:\A" and so counts
    // as inside. The other path must also be a folder and of the same kind of path.
    FNPath folder("D:\\A", FPath::kFolder);
    EXPECT_TRUE(FNPath("D:\\A\\b.txt", FPath::kFile).isInside(folder));
    EXPECT_TRUE(FNPath("d:\\a\\b.txt", FPath::kFile).isInside(folder));
    EXPECT_TRUE(FNPath("D:\\AB\\x", FPath::kFile).isInside(folder));
    EXPECT_FALSE(FNPath("D:\\B\\x", FPath::kFile).isInside(folder));
    FNPath file("D:\\A", FPath::kFile);
    EXPECT_FALSE(FNPath("D:\\A\\b.txt", FPath::kFile).isInside(file));
    FPath plain("D:\\A", FPath::kFolder);
    EXPECT_FALSE(FNPath("D:\\A\\b.txt", FPath::kFile).isInside(plain)); // different syntax
}

TEST(FPath, EqualityHashAndFileTypeOfFolders)
{
    FPath a("x", "D:\\", FPath::kFile);
    FPath b("x", "D:\\", FPath::kFolder);
    EXPECT_TRUE(a.isEqual(&b));
    // Equal paths must hash alike, so the type that equality ignores must stay out of the hash
    // too.
    EXPECT_EQ(a.hash(97), b.hash(97));
    int32 h = 0;
    // The expected hash is worked out over the full text, reduced by the table size at each
    // character. For "D:\x" and 97 it runs 68, 45, 62 and ends at 14.
    for (char c : std::string("D:\\x"))
        h = int32((uint32(h) << 6) + uint32(int32(int8(c)))) % 97;
    EXPECT_EQ(a.hash(97), h);
    EXPECT_STREQ(b.getFileType().getDescription().getText(), "Directory");

    FPath typed("song.WAV", "", FPath::kFile);
    EXPECT_STREQ(typed.getFileType().getExtension().getText(), "wav");
    FPath untyped("song", "", FPath::kFile);
    EXPECT_STREQ(untyped.getFileType().getExtension().getText(), "???");
}

TEST(FPathInterface, OperationsForComponents)
{
    auto path = cmNew<FNPath>("C:\\Data\\bank.fxb", FPath::kFile);
    FPathInterface* face = nullptr;
    ASSERT_EQ(path->queryInterface(FPathInterface::iid2, reinterpret_cast<void**>(&face)), kResultOk);
    char buffer[260];
    EXPECT_EQ(face->getFullPath(buffer), kResultOk);
    EXPECT_STREQ(buffer, "C:\\Data\\bank.fxb");
    EXPECT_EQ(face->getBaseName(buffer), kResultOk);
    EXPECT_STREQ(buffer, "bank");
    // The 7 is a marker: it shows that the first call writes 0 for a file and that a call with an
    // unknown type writes nothing.
    int32 type = 7;
    EXPECT_EQ(face->getPathType(&type), kResultOk);
    EXPECT_EQ(type, 0);
    path->setPathType(9);
    type = 7;
    face->getPathType(&type);
    EXPECT_EQ(type, 7); // unknown types leave the value
    path->setPathType(FPath::kFile);

    EXPECT_EQ(face->descend("x", 9), kResultOk); // unknown types become files
    EXPECT_TRUE(path->isFile());
    EXPECT_EQ(face->ascend(), kResultOk);

    char ext[32];
    std::memset(ext, '#', sizeof ext);
    // 32 characters and the closing zero need 33 bytes, one more than ext has. The call must
    // refuse and leave the buffer alone, which the "#" filling shows.
    path->setName((std::string("a.") + std::string(32, 'e')).c_str());
    EXPECT_EQ(face->getExtension(ext), kResultFalse);
    EXPECT_EQ(ext[0], '#');
    path->setName("a.fxb");
    EXPECT_EQ(face->getExtension(ext), kResultOk);
    EXPECT_STREQ(ext, "fxb");

    // A text that does not fit the caller's buffer is not cut into another path.
    path->setName(std::string(300, 'n').c_str());
    EXPECT_EQ(face->getFullPath(buffer), kResultFalse);
    EXPECT_STREQ(buffer, "");

    FFileTypeRecord record = {};
    record.typeCode = FFileType::codeOf("AFxP");
    // All eight bytes of the field are used, so reading must stop at the field's size and not look
    // for a zero. The extension is kept in lower case.
    std::memcpy(record.extension, "FXPXXXXX", 8); // no terminating zero inside the field
    std::memcpy(record.description, "Program", 8);
    EXPECT_EQ(face->setFileType(&record), kResultOk);
    EXPECT_STREQ(path->getFileType().getExtension().getText(), "fxpxxxxx");

    FPathInterface* copy = nullptr;
    EXPECT_EQ(face->clone(&copy), kResultOk);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, face);
    // A clone starts with a single reference, so one release ends it. The release of face returns
    // 1 because path still holds its own.
    EXPECT_EQ(copy->release(), 0u);
    EXPECT_EQ(face->release(), 1u);

    FPathInterface* made = FNPath::createHostInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(cmCastInterface<FNPath>(made), nullptr);
    // The cast above added no reference, so this release is the last one.
    EXPECT_EQ(made->release(), 0u);
}
