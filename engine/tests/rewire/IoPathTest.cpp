/*
 * Checks how IoPath sorts, stores and edits path texts, and how it uses them on disk and in
 * streams. Most tests build a path from a text, apply one operation and compare the whole text
 * read back through textOf or nameOf. Tests that need real files create them in a temporary
 * folder, and the stream test writes paths to a file and reads them again at known positions.
 */
#include "engine/rewire/iokit/IoFile.h"
#include "engine/rewire/iokit/IoPath.h"
#include "engine/rewire/iokit/IoStream.h"
#include "engine/tests/rewire/RwTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace iopath_test {

std::string textOf(const IoPath& p)
{
    char buffer[IoPath::kMaxText];
    p.getText(buffer, sizeof buffer);
    return buffer;
}

std::string nameOf(const IoPath& p)
{
    char buffer[IoPath::kMaxText];
    p.getName(buffer, sizeof buffer);
    return buffer;
}

// A failed ASSERT only leaves this helper; the calling test goes on, already marked as failed.
void touch(const std::string& path) { ASSERT_TRUE(rwtest::writeFile(path, "x")); }

}  // namespace iopath_test

TEST(IoPath, ClassifiesTexts)
{
    // Kind 3 needs a leading slash, so "a/b/c" is kind 2. A bare name is kind 1 only with a
    // fitting extension and length: "file.txt" is, "x.tx" with two letters is not, and neither is
    // the last name with its 43 characters.
    struct Case
    {
        const char* text;
        int32 kind;
    } cases[] = {
        {"D:\\a\\b", 1},       {"\\\\server\\share", 1},  {"http://host/x", 1}, {"file.txt", 1},
        {"/usr/x", 3},         {"readme", 2},             {"a/b/c", 2},         {"abc", 2},
        {"x.tx", 2},           {".txt", 1},           {"longer-than-thirty-five-characters-name.txt", 2},
    };
    IoPath p;
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, p.classify(c.text)) << c.text;
}

TEST(IoPath, StoresNativeUncAndUrlTextsUnchangedAndConvertsUnixPaths)
{
    for (const char* text : {"D:\\a\\b.txt", "\\\\srv\\share\\f", "ftp://h/dir/f"})
        EXPECT_EQ(text, iopath_test::textOf(IoPath(text)));
    // A Unix path is put on drive C and its slashes are turned round.
    EXPECT_EQ("C:\\usr\\x", iopath_test::textOf(IoPath("/usr/x")));
    IoPath empty;
    EXPECT_TRUE(empty.isEmpty());
    // An empty path hands out a null pointer, not an empty text, so callers must check before
    // using it.
    EXPECT_EQ(nullptr, empty.getTextPointer());
    EXPECT_FALSE(empty.equals("x"));
    EXPECT_FALSE(IoPath("D:\\a").equals(nullptr));
    EXPECT_TRUE(IoPath("D:\\a").equals("D:\\a"));
    // The comparison is exact, so even the case of the drive letter matters.
    EXPECT_FALSE(IoPath("D:\\a").equals("d:\\a"));
    EXPECT_EQ(IoPath::kMaxText, empty.getStoredSize());
    // Four characters and the terminating zero; an empty path takes the full kMaxText instead.
    EXPECT_EQ(5, IoPath("D:\\a").getStoredSize());
}

TEST(IoPath, KeepsAtMost1023Characters)
{
    // 2003 characters go in and 1023 stay, and appending to the full path must not make it any
    // longer.
    std::string longText = "D:\\" + std::string(2000, 'a');
    IoPath p(longText.c_str());
    EXPECT_EQ(1023u, iopath_test::textOf(p).size());
    p.append("tail");
    EXPECT_EQ(1023u, iopath_test::textOf(p).size());
}

TEST(IoPath, NameOperations)
{
    EXPECT_EQ("b.txt", iopath_test::nameOf(IoPath("D:\\a\\b.txt")));
    // Without a separator there is no name part, which is also why setName leaves "b.txt"
    // unchanged further down.
    EXPECT_EQ("", iopath_test::nameOf(IoPath("b.txt")));
    EXPECT_EQ("f", iopath_test::nameOf(IoPath("http://h/dir/f")));

    IoPath p("D:\\a\\b.txt");
    p.setName("c.dat");
    EXPECT_EQ("D:\\a\\c.dat", iopath_test::textOf(p));
    IoPath bare("b.txt");
    bare.setName("c.txt");
    EXPECT_EQ("b.txt", iopath_test::textOf(bare));
}

TEST(IoPath, AppendPrependAndAscend)
{
    // What follows the last separator counts as a file name and goes together with its folder:
    // "D:\a\b" ends at "D:\", while "D:\a\b\" only loses b. A text with nothing above it stays as
    // it is.
    struct Case
    {
        const char* start;
        const char* expected;
    } ascents[] = {
        {"D:\\a\\b\\", "D:\\a\\"}, {"D:\\a\\b", "D:\\"}, {"D:", "D:"}, {"http://h/a/b/", "http://h/a/"},
    };
    for (const Case& c : ascents) {
        IoPath p(c.start);
        p.ascend();
        EXPECT_EQ(c.expected, iopath_test::textOf(p)) << c.start;
    }

    IoPath a("D:\\a");
    a.append("b");
    EXPECT_EQ("D:\\a\\b", iopath_test::textOf(a));
    // The separator is added only where it is missing, and it is a forward slash for a URL.
    IoPath b("D:\\a\\");
    b.append("b");
    EXPECT_EQ("D:\\a\\b", iopath_test::textOf(b));
    IoPath u("http://h/dir");
    u.append("f");
    EXPECT_EQ("http://h/dir/f", iopath_test::textOf(u));

    // Prepending to an empty path just takes the text, with no separator after it.
    IoPath e;
    e.prepend("D:\\x");
    EXPECT_EQ("D:\\x", iopath_test::textOf(e));
    IoPath f("file.txt");
    f.prepend("D:\\dir");
    EXPECT_EQ("D:\\dir\\file.txt", iopath_test::textOf(f));
}

TEST(IoPath, UrlParts)
{
    IoPath url("p://h1/dir/f");
    char buffer[IoPath::kMaxText];
    EXPECT_TRUE(url.isUrl());
    EXPECT_TRUE(url.getProtocol(buffer, sizeof buffer));
    EXPECT_STREQ("p", buffer);
    EXPECT_TRUE(url.getHost(buffer, sizeof buffer));
    EXPECT_STREQ("h1", buffer);
    EXPECT_TRUE(url.getUrlPath(buffer, sizeof buffer));
    // The path part comes without the slash that ends the host.
    EXPECT_STREQ("dir/f", buffer);
    EXPECT_TRUE(url.setHost("h2"));
    EXPECT_EQ("p://h2/dir/f", iopath_test::textOf(url));

    // The host is only recognised when a slash follows it, so it can be neither read nor replaced
    // here.
    IoPath hostOnly("p://h1");
    EXPECT_FALSE(hostOnly.getHost(buffer, sizeof buffer));
    EXPECT_FALSE(hostOnly.setHost("h2"));
    IoPath endsWithSlash("p://h1/");
    EXPECT_TRUE(endsWithSlash.getHost(buffer, sizeof buffer));
    // Nothing follows the slash, so the answer is false, and the buffer is emptied rather than
    // left with the host from the call before.
    EXPECT_FALSE(endsWithSlash.getUrlPath(buffer, sizeof buffer));
    EXPECT_STREQ("", buffer);
    IoPath native("D:\\a");
    EXPECT_FALSE(native.isUrl());
    EXPECT_FALSE(native.getProtocol(buffer, sizeof buffer));

    // Small destinations are filled and terminated, never overrun.
    char small[4] = {'x', 'x', 'x', 'x'};
    // "dir/f" needs six bytes; in four there is room for "dir" and the terminating zero.
    url.getUrlPath(small, sizeof small);
    EXPECT_STREQ("dir", small);
}

TEST(IoPath, MakeUniqueCountsUpFromOne)
{
    rwtest::TempFolder dir;
    iopath_test::touch(dir.file("f.txt"));
    iopath_test::touch(dir.file("f1.txt"));
    // f.txt and f1.txt are taken, so 2 is the first free number, and it goes in front of the
    // extension.
    IoPath p(dir.file("f.txt").c_str());
    p.makeUnique();
    EXPECT_EQ(dir.file("f2.txt"), iopath_test::textOf(p));

    // A name that is not taken stays without a number.
    IoPath free(dir.file("g.txt").c_str());
    free.makeUnique();
    EXPECT_EQ(dir.file("g.txt"), iopath_test::textOf(free));

    // Without an extension the number goes at the end.
    iopath_test::touch(dir.file("noext"));
    IoPath plain(dir.file("noext").c_str());
    plain.makeUnique();
    EXPECT_EQ(dir.file("noext1"), iopath_test::textOf(plain));
}

TEST(IoPath, FileSystemQuestions)
{
    rwtest::TempFolder dir;
    IoPath folder(dir.path().c_str());
    EXPECT_TRUE(folder.exists());
    // Creating the subfolder also moves the path into it, with a trailing backslash, and exists
    // must cope with that ending.
    EXPECT_TRUE(folder.createSubFolder("sub"));
    EXPECT_EQ(dir.path() + "\\sub\\", iopath_test::textOf(folder));
    EXPECT_TRUE(folder.exists());

    iopath_test::touch(dir.file("old.txt"));
    iopath_test::touch(dir.file("new.txt"));
    // The times differ only in their high half, by 0x10000, which is about 326 days.
    FILETIME early = {0x10000000, 0x01D00000}, late = {0x10000000, 0x01D10000};
    for (auto [name, time] : {std::pair<const char*, FILETIME>{"old.txt", early}, {"new.txt", late}}) {
        HANDLE h = CreateFileA(dir.file(name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        SetFileTime(h, nullptr, nullptr, &time);
        CloseHandle(h);
    }
    IoPath older(dir.file("old.txt").c_str()), newer(dir.file("new.txt").c_str()), empty;
    uint64 ticks = ((uint64)late.dwHighDateTime << 32) | late.dwLowDateTime;
    // FILETIME counts steps of 100 nanoseconds, so dividing by ten million gives whole seconds.
    EXPECT_EQ((int64)(ticks / 10000000ull), newer.getModificationTime());
    EXPECT_TRUE(newer.isNewerThan(older));
    EXPECT_FALSE(older.isNewerThan(newer));
    // An empty path has time 0 and yet nothing counts as newer than it, so a plain comparison of
    // the two times would not do.
    EXPECT_FALSE(newer.isNewerThan(empty));
    EXPECT_EQ(0, empty.getModificationTime());
    EXPECT_EQ(0, IoPath(dir.file("missing.txt").c_str()).getModificationTime());
}

TEST(IoPath, StoresItselfInStreams)
{
    rwtest::TempFolder dir;
    IoPath file(dir.file("paths.bin").c_str());
    {
        IoStream out(file);
        ASSERT_TRUE(out.open(kIoWrite));
        IoPath a("D:\\first.txt"), none;
        EXPECT_TRUE(a.writeTo(out));     // 12 + NUL
        EXPECT_TRUE(none.writeTo(out));  // 1024 zero bytes
        IoPath b("D:\\second.txt");
        EXPECT_TRUE(b.writeTo(out));
    }
    EXPECT_EQ(13u + 1024u + 14u, rwtest::readFile(dir.file("paths.bin")).size());

    // Reading with and without the buffer must give the same texts and the same positions.
    for (bool buffered : {false, true}) {
        IoStream in(file);
        ASSERT_TRUE(in.open(kIoRead));
        in.setBuffered(buffered);
        IoPath p;
        ASSERT_TRUE(p.readFromAndSkip(in));
        EXPECT_EQ("D:\\first.txt", iopath_test::textOf(p));
        // The stream ends up right behind the path's terminating zero, not behind the whole block
        // that a path may fill.
        EXPECT_EQ(13, in.tell());
        // The empty path was written as a full block of 1024 zero bytes, so it is read with
        // readFrom, which moves on by the whole block.
        ASSERT_TRUE(p.readFrom(in));
        EXPECT_TRUE(p.isEmpty());
        ASSERT_TRUE(p.readFromAndSkip(in));  // fewer than 1024 bytes are left
        EXPECT_EQ("D:\\second.txt", iopath_test::textOf(p));
        EXPECT_EQ(13 + 1024 + 14, in.tell());
        // At the end of the file there is nothing left to read, and that is a failure, unlike the
        // short read before it.
        EXPECT_FALSE(p.readFromAndSkip(in));
    }
}

TEST(IoPath, ReferenceCountAndTag)
{
    IoPath* p = new IoPath("D:\\x");
    // A new path starts with one reference, held by its creator.
    EXPECT_EQ(1, p->getRefCount());
    EXPECT_EQ(2, p->incRef());
    EXPECT_EQ(1, p->decRef());
    p->setTag(7);
    EXPECT_EQ(7, p->getTag());
    // Dropping the last reference deletes the object, so p must not be touched after this.
    EXPECT_EQ(0, p->decRef());  // destroyed
}
