/*
 * Runs the stream and file system classes against files in temporary folders, checking returned
 * counts as well as the bytes left on disk. Several stream tests write computed bytes through a
 * fixture, open a stream on its path and compare what comes back with the same formula. Where
 * buffering is on, the stream's position and that of the file under it drift apart, and the checks
 * pin down how reads, seeks and writes reconcile the two. The last tests drive the shared file
 * system object for copies, existence checks and folders.
 */
#include "engine/rewire/iokit/IoFile.h"
#include "engine/rewire/iokit/IoFileSystem.h"
#include "engine/rewire/iokit/IoPath.h"
#include "engine/rewire/iokit/IoStream.h"
#include "engine/tests/rewire/RwTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace iostream_test {

// Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on, with i = 37 wrapping to 6. As 7 is odd, the
// sequence repeats only after 256 bytes, so data shifted by less than that fails the comparison.
std::string pattern(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; i++)
        s[i] = (char)(i * 7 + 3);
    return s;
}

struct Fixture
{
    // The members are initialised in this order, which matters: name is built by calling dir.file,
    // and path from name.
    rwtest::TempFolder dir;
    std::string name;
    IoPath path;
    explicit Fixture(const std::string& bytes) : name(dir.file("data.bin")), path(name.c_str())
    {
        rwtest::writeFile(name, bytes);
    }
};

}  // namespace iostream_test

TEST(IoStream, ReadPastTheEndAnswersZeroWhenBufferedAndTheRestOtherwise)
{
    iostream_test::Fixture f(iostream_test::pattern(100));
    char data[200];
    IoStream unbuffered(f.path);
    ASSERT_TRUE(unbuffered.open(kIoRead));
    EXPECT_EQ(100, unbuffered.read(data, 200));
    EXPECT_EQ(0, memcmp(data, iostream_test::pattern(100).data(), 100));

    IoStream buffered(f.path);
    ASSERT_TRUE(buffered.open(kIoRead));
    buffered.setBuffered(true);
    // The request that gave 100 above gives 0 here: with buffering, 200 bytes wanted from a
    // 100-byte file count as none. After the rewind, a request for exactly what is there succeeds.
    EXPECT_EQ(0, buffered.read(data, 200));
    buffered.rewind();
    EXPECT_EQ(100, buffered.read(data, 100));
    EXPECT_EQ(0, memcmp(data, iostream_test::pattern(100).data(), 100));
}

TEST(IoStream, BufferedReadsDeliverTheFileInOrder)
{
    const std::string bytes = iostream_test::pattern(200000);
    iostream_test::Fixture f(bytes);
    IoStream s(f.path);
    ASSERT_TRUE(s.open(kIoRead | kIoSequential));
    s.setBuffered(true);
    std::string got;
    // Small reads, then a read larger than the buffer that goes straight to the file.
    char small[1000];
    for (int i = 0; i < 70; i++) {
        ASSERT_EQ(1000, s.read(small, 1000));
        got.append(small, 1000);
    }
    std::string big(100000, 0);
    // The 70 small reads end at byte 70000, so this one covers 70000 to 169999. Whatever the
    // read-ahead still holds has to be handed out first, or got would show a gap against bytes.
    ASSERT_EQ(100000, s.read(&big[0], 100000));
    got += big;
    EXPECT_EQ(170000, s.tell());
    std::string rest(30000, 0);
    ASSERT_EQ(30000, s.read(&rest[0], 30000));
    got += rest;
    EXPECT_EQ(bytes, got);
}

TEST(IoStream, SeekInsideTheReadAheadLeavesTheFileAlone)
{
    const std::string bytes = iostream_test::pattern(1000);
    iostream_test::Fixture f(bytes);
    IoStream s(f.path);
    ASSERT_TRUE(s.open(kIoRead));
    s.setBuffered(true);
    char c[10];
    ASSERT_EQ(10, s.read(c, 10));
    // After a read of 10 the file already stands at its end, 1000, because the read-ahead took all
    // of it; the waiting bytes are the difference, 1000 - 10 = 990.
    int64 filePosition = s.getFile()->tell();
    EXPECT_EQ(1000, filePosition);
    EXPECT_EQ(990, s.getWaitingBytes());
    // Mode 1 counts from the stream's position, 10 + 100 = 110, and not from the file's 1000. The
    // skipped bytes come off the waiting count, 990 - 100 = 890.
    EXPECT_EQ(110, s.seek(100, 1));
    EXPECT_EQ(filePosition, s.getFile()->tell());
    EXPECT_EQ(890, s.getWaitingBytes());
    ASSERT_EQ(1, s.read(c, 1));
    EXPECT_EQ(bytes[110], c[0]);
    // Backwards leaves the read-ahead.
    EXPECT_EQ(5, s.seek(5, 0));
    EXPECT_EQ(0, s.getWaitingBytes());
    ASSERT_EQ(1, s.read(c, 1));
    EXPECT_EQ(bytes[5], c[0]);
    // Mode 2 counts back from the end, buffered or not.
    EXPECT_EQ(990, s.seek(10, 2));
    ASSERT_EQ(1, s.read(c, 1));
    EXPECT_EQ(bytes[990], c[0]);
    s.setBuffered(false);
    EXPECT_EQ(980, s.seek(20, 2));
    ASSERT_EQ(1, s.read(c, 1));
    EXPECT_EQ(bytes[980], c[0]);
}

TEST(IoStream, FlushWriteAndSizeKeepTheStreamPositionWhileBuffered)
{
    const std::string bytes = iostream_test::pattern(300);
    iostream_test::Fixture f(bytes);
    IoStream s(f.path);
    ASSERT_TRUE(s.open(kIoRead | kIoWrite));
    s.setBuffered(true);
    char c[10];
    ASSERT_EQ(10, s.read(c, 10));
    // Size and flush are asked for in the middle of the read-ahead. Neither may disturb the
    // reader, so the next 10 bytes must still be those from offset 10.
    EXPECT_EQ(300, s.getSize());
    s.flush();
    EXPECT_EQ(10, s.tell());
    ASSERT_EQ(10, s.read(c, 10));
    EXPECT_EQ(0, memcmp(c, bytes.data() + 10, 10));
    // A write lands where the reader stands, not where the read-ahead left the file.
    EXPECT_EQ(3, s.write("XYZ", 3));
    s.close();
    std::string now = rwtest::readFile(f.name);
    // Two reads of 10 left the reader at 20, so the three bytes replace offsets 20 to 22 and the
    // file keeps its length of 300.
    EXPECT_EQ(bytes.substr(0, 20) + "XYZ" + bytes.substr(23), now);
}

TEST(IoStream, ReadLineStopsAtEachEndMark)
{
    iostream_test::Fixture f(std::string("ab\r\ncd", 6));
    for (bool buffered : {false, true}) {
        IoStream s(f.path);
        ASSERT_TRUE(s.open(kIoRead));
        s.setBuffered(buffered);
        char line[16];
        // CR and LF each end a line on their own, so the pair gives "ab", then an empty line, then
        // "cd", which the end of the file closes without a mark.
        EXPECT_EQ(2, s.readLine(line, sizeof line));
        EXPECT_STREQ("ab", line);
        EXPECT_EQ(0, s.readLine(line, sizeof line));
        EXPECT_STREQ("", line);
        EXPECT_TRUE(s.readLineOk(line, sizeof line));
        EXPECT_STREQ("cd", line);
        // A 0 from readLine also means an empty line; readLineOk is the form that tells when
        // nothing is left.
        EXPECT_FALSE(s.readLineOk(line, sizeof line));
    }
    // A full destination keeps its last byte for the NUL and loses nothing.
    iostream_test::Fixture g("abcdef\n");
    IoStream s(g.path);
    ASSERT_TRUE(s.open(kIoRead));
    char line[4];
    EXPECT_EQ(3, s.readLine(line, sizeof line));
    EXPECT_STREQ("abc", line);
    EXPECT_EQ(3, s.readLine(line, sizeof line));
    EXPECT_STREQ("def", line);
}

TEST(IoStream, TypedValuesRoundTripInBothByteOrders)
{
    for (bool swap : {false, true}) {
        rwtest::TempFolder dir;
        IoPath path(dir.file("typed.bin").c_str());
        {
            IoStream out(path);
            ASSERT_TRUE(out.open(kIoWrite));
            out.setSwapBytes(swap);
            EXPECT_EQ(swap, out.getSwapBytes());
            EXPECT_TRUE(out.writeInt32(0x11223344));
            EXPECT_TRUE(out.writeUInt32(0xA1B2C3D4u));
            EXPECT_TRUE(out.writeInt16(-2));
            EXPECT_TRUE(out.writeUInt16(0xBEEF));
            EXPECT_TRUE(out.writeDouble(3.25));
            EXPECT_TRUE(out.writeFloat(-1.5f));
            EXPECT_TRUE(out.writeInt8(-7));
            EXPECT_TRUE(out.writeUInt8(200));
            EXPECT_TRUE(out.writeChar('q'));
            EXPECT_TRUE(out.writeBool(true));
            // The true asks for the closing NUL as well, which is why three bytes are read back
            // for "hi" below.
            EXPECT_TRUE(out.writeString("hi", true));
            EXPECT_TRUE(out.writeLine("line"));
            int16 arr[3] = {1, 2, 3};
            EXPECT_EQ(6, out.writeArray(arr, 2, 3));
        }
        std::string bytes = rwtest::readFile(dir.file("typed.bin"));
        ASSERT_GE(bytes.size(), 4u);
        // Without swapping, 0x11223344 lies on disk low byte first, 44 33 22 11; with it, high
        // byte first.
        const char* first = swap ? "\x11\x22\x33\x44" : "\x44\x33\x22\x11";
        EXPECT_EQ(std::string(first, 4), bytes.substr(0, 4));

        IoStream in(path);
        ASSERT_TRUE(in.open(kIoRead));
        in.setSwapBytes(swap);
        int32 i32;
        uint32 u32;
        int16 i16;
        uint16 u16;
        double d;
        float fl;
        int8 i8;
        uint8 u8;
        char ch;
        bool b;
        // The reads repeat the order and widths of the writes, since one wrong width would shift
        // the values after it.
        ASSERT_TRUE(in.readInt32(i32) && in.readUInt32(u32) && in.readInt16(i16) && in.readUInt16(u16));
        ASSERT_TRUE(in.readDouble(d) && in.readFloat(fl) && in.readInt8(i8) && in.readUInt8(u8));
        ASSERT_TRUE(in.readChar(ch) && in.readBool(b));
        EXPECT_EQ(0x11223344, i32);
        EXPECT_EQ(0xA1B2C3D4u, u32);
        EXPECT_EQ(-2, i16);
        EXPECT_EQ(0xBEEF, u16);
        EXPECT_EQ(3.25, d);
        EXPECT_EQ(-1.5f, fl);
        EXPECT_EQ(-7, i8);
        EXPECT_EQ(200, u8);
        EXPECT_EQ('q', ch);
        EXPECT_TRUE(b);
        char text[3];
        ASSERT_TRUE(in.readBuffer(text, 3));
        EXPECT_STREQ("hi", text);
        char line[16];
        EXPECT_EQ(4, in.readLine(line, sizeof line));
        int16 arr[3] = {};
        EXPECT_EQ(6, in.readArray(arr, 2, 3));
        EXPECT_EQ(3, arr[2]);
        EXPECT_FALSE(in.readInt32(i32));  // exactly the value's size must move
    }
}

TEST(IoStream, RefusesEverythingWithoutAFile)
{
    IoPath nowhere("C:\\no-such-folder-rw\\x.bin");
    IoStream s(nowhere);
    EXPECT_FALSE(s.open(kIoRead));
    EXPECT_FALSE(s.isOpen());
    char c[4];
    int32 v;
    // The failure answer differs by call: 0 from read and getSize, -1 from write, tell and seek,
    // false from the typed calls. The block size is answered even without a file.
    EXPECT_EQ(0, s.read(c, 4));
    EXPECT_EQ(-1, s.write(c, 4));
    EXPECT_FALSE(s.writeInt32(1));
    EXPECT_FALSE(s.readInt32(v));
    EXPECT_EQ(-1, s.tell());
    EXPECT_EQ(0, s.getSize());
    EXPECT_EQ(-1, s.seek(0, 0));
    EXPECT_EQ(16384, s.getBlockSize());
}

TEST(IoStream, OpenModes)
{
    rwtest::TempFolder dir;
    IoPath path(dir.file("m.bin").c_str());
    {
        IoStream w(path);
        ASSERT_TRUE(w.open(kIoWrite | kIoDirect));  // creates the file
        // The direct flag turns into write-through for this writer but into no buffering for the
        // reader below.
        EXPECT_TRUE(static_cast<IoWin32File*>(w.getFile())->getOpenFlags() & FILE_FLAG_WRITE_THROUGH);
        EXPECT_TRUE(w.writeString("0123456789", false));
        EXPECT_TRUE(w.setSize(4));
        EXPECT_EQ(4, w.getSize());
    }
    IoStream direct(path);
    ASSERT_TRUE(direct.open(kIoRead | kIoDirect));
    EXPECT_TRUE(static_cast<IoWin32File*>(direct.getFile())->getOpenFlags() & FILE_FLAG_NO_BUFFERING);
    IoStream plain(path);
    ASSERT_TRUE(plain.open(kIoRead | kIoSequential));
    uint32 flags = static_cast<IoWin32File*>(plain.getFile())->getOpenFlags();
    EXPECT_FALSE(flags & FILE_FLAG_NO_BUFFERING);
    EXPECT_TRUE(flags & FILE_FLAG_SEQUENTIAL_SCAN);
    IoStream missing(IoPath(dir.file("none.bin").c_str()));
    EXPECT_FALSE(missing.open(kIoRead));
}

namespace iostream_test {

struct Observer : IoCopyObserver
{
    std::vector<int64> seen;
    int64 cancelAt = -1;
    bool copyProgress(int64 copied) override
    {
        seen.push_back(copied);
        // A negative cancelAt lets the copy run through. With 16384, a report of 16384 bytes is no
        // longer below it and answers false, which stops the copy at its first report.
        return cancelAt < 0 || copied < cancelAt;
    }
};

}  // namespace iostream_test

TEST(IoFileSystem, CopiesFilesWithAndWithoutObserver)
{
    rwtest::TempFolder dir;
    const std::string bytes = iostream_test::pattern(40000);
    rwtest::writeFile(dir.file("src.bin"), bytes);
    IoPath src(dir.file("src.bin").c_str()), dst(dir.file("dst.bin").c_str()), dst2(dir.file("dst2.bin").c_str());
    IoFileSystem* fs = IoFileSystem::getInstance();

    EXPECT_TRUE(fs->copyFile(src, dst, nullptr));
    EXPECT_EQ(bytes, rwtest::readFile(dir.file("dst.bin")));
    EXPECT_FALSE(fs->copyFile(src, dst, nullptr));  // never overwrites without an observer

    // With an observer an existing, longer file is replaced whole.
    rwtest::writeFile(dir.file("dst2.bin"), std::string(50000, 'z'));
    iostream_test::Observer observer;
    EXPECT_TRUE(fs->copyFile(src, dst2, &observer));
    EXPECT_EQ(bytes, rwtest::readFile(dir.file("dst2.bin")));
    // Progress is the running total, reported after each block: two full blocks of 16384 make
    // 32768, and the last 7232 bytes bring it to 40000.
    EXPECT_EQ((std::vector<int64>{16384, 32768, 40000}), observer.seen);

    iostream_test::Observer canceller;
    canceller.cancelAt = 16384;
    EXPECT_FALSE(fs->copyFile(src, IoPath(dir.file("dst3.bin").c_str()), &canceller));
    EXPECT_EQ(1u, canceller.seen.size());
    EXPECT_FALSE(fs->copyFile(IoPath(dir.file("none").c_str()), dst2, &observer));
}

TEST(IoFileSystem, ExistsAndCreateFolder)
{
    rwtest::TempFolder dir;
    IoFileSystem* fs = IoFileSystem::getInstance();
    EXPECT_FALSE(fs->exists(IoPath()));
    EXPECT_TRUE(fs->exists(IoPath(dir.path().c_str())));
    IoPath sub((dir.path() + "\\new").c_str());
    EXPECT_FALSE(fs->exists(sub));
    EXPECT_TRUE(fs->createFolder(sub));
    // Creating a folder that already exists counts as success. Missing parents are not created, so
    // the nested path further down fails.
    EXPECT_TRUE(fs->createFolder(sub));
    EXPECT_TRUE(fs->exists(sub));
    EXPECT_FALSE(fs->createFolder(IoPath((dir.path() + "\\a\\b\\c").c_str())));
    char native[64];
    fs->getNativePath(native, sizeof native, IoPath("D:\\n.txt"));
    EXPECT_STREQ("D:\\n.txt", native);
}
