/*
 * Runs the native file stream against real files in a scratch folder, from plain reads, writes and
 * seeks up to archives, progress observers and clones. The fixture creates or opens streams
 * through FNFileSystem and hands each one over in a CmRef. Two small helpers support the cases: an
 * archive put on a stream so that stream failures can be read from its status, and a notifier that
 * keeps the last progress value. Write access, byte order and observers belong to the single
 * stream, so a reopened file has to be given its settings again before typed reading.
 */
#include "persistence/streams/FFileStream.h"

#include "platform/tests/FileTestSupport.h"

#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/UProgressNotifier.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The object and class-header hooks answer failure or null, because the tests here move plain
// values straight through the stream and use the archive just for its status.
class FileStreamTestArchive : public FArchive
{
public:
    FileStreamTestArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

class FileStreamTestNotifier : public UProgressNotifier
{
public:
    void setProgress(int32 value) override { progressValue = value; }
    int32 getProgress() override { return progressValue; }
    int32 progressValue = 0;
};


} // namespace

class FileStreamTest : public filetest::ScratchFolder
{
protected:
    CmRef<FFileStream> make(const std::string& name, int32 mode)
    {
        // The new stream's reference is adopted, so the CmRef is what later lets it go. The
        // downcast is unchecked and relies on the native file system handing out FFileStream
        // objects.
        FStream* s = FNFileSystem::instance()->createStream(path(name), mode, nullptr);
        return CmRef<FFileStream>::adopt(static_cast<FFileStream*>(s));
    }
    CmRef<FFileStream> reopen(const std::string& name, int32 mode)
    {
        FStream* s = FNFileSystem::instance()->openStream(path(name), mode, nullptr);
        return CmRef<FFileStream>::adopt(static_cast<FFileStream*>(s));
    }
};

TEST_F(FileStreamTest, ReadWriteSeekAndSize)
{
    auto s = make("data.bin", kStreamRead | kStreamWrite);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isOpen());
    EXPECT_EQ(s->write("0123456789", 10), 10);
    EXPECT_EQ(s->tell(), 10);
    EXPECT_EQ(s->getSize(), 10);
    EXPECT_TRUE(s->isAtEnd());
    // Origin 2 counts from the end: 10 - 4 = 6. The read then asks for 8 bytes but gets the 4 that
    // are left, and the zeroed buffer supplies the terminator for the text comparison.
    EXPECT_EQ(s->seek(-4, 2), 6);
    char buffer[8] = {};
    EXPECT_EQ(s->read(buffer, 8), 4);
    EXPECT_STREQ(buffer, "6789");
    // Reading at the end gives 0 and is no error; hasError is still false further down.
    EXPECT_EQ(s->read(buffer, 8), 0);
    EXPECT_EQ(s->seek(2, 0), 2);
    // Origin 1 counts from the current position: 2 + 3 = 5.
    EXPECT_EQ(s->seek(3, 1), 5);
    s->rewind();
    EXPECT_EQ(s->tell(), 0);
    // Cutting the file from 10 to 4 bytes leaves the position at 0, where the rewind put it.
    EXPECT_TRUE(s->setSize(4));
    EXPECT_EQ(s->getSize(), 4);
    EXPECT_EQ(s->tell(), 0);
    s->flush();
    EXPECT_FALSE(s->hasError());
    EXPECT_EQ(s->getError(false), 0);
    CmStringBuffer text;
    s->getErrorText(text);
    EXPECT_STREQ(text.getText(), "No error occurred.");
}

TEST_F(FileStreamTest, TypedRoundTripInBothByteOrders)
{
    for (uint16 order : {0, 1}) {
        {
            // The inner block ends the writing side before the file is reopened. Locals go in
            // reverse order, so the archive is destroyed before the stream reference it was built
            // with.
            auto s = make("typed.bin", kStreamWrite);
            s->byteOrder = order;
            // Values are written on the stream itself; the archive is attached to show whether the
            // stream failed meanwhile.
            FileStreamTestArchive writer(s, true);
            s->writeInt64(-5);
            s->writeDouble(3.25);
            s->writeStr("text");
            s->writeBool(true);
            EXPECT_EQ(writer.getStatus(), 0);
        }
        auto s = reopen("typed.bin", kStreamRead);
        ASSERT_TRUE(s);
        // The reader is given the same order by hand, as the writer was.
        s->byteOrder = order;
        FileStreamTestArchive reader(s, false);
        int64 i = 0;
        double d = 0;
        bool b = false;
        EXPECT_TRUE(s->readInt64(&i));
        EXPECT_TRUE(s->readDouble(&d));
        // The text comes back in memory the caller must release with std::free, hence the null
        // check before the comparison and the free after it.
        char* t = s->readStr();
        EXPECT_TRUE(s->readBool(&b));
        EXPECT_EQ(i, -5);
        EXPECT_EQ(d, 3.25);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t, "text");
        std::free(t);
        EXPECT_TRUE(b);
        EXPECT_FALSE(s->readBool(&b)); // past the end
        EXPECT_EQ(reader.getStatus(), kArchiveStreamFailed);
    }
}

TEST_F(FileStreamTest, CorruptTextLengthInAFile)
{
    // Read low byte first, the length is 0x7FFFFFF0, or 2,147,483,632, while three bytes follow;
    // readStr must answer null instead of a partial text. The literal is split because a, b and c
    // are hex digits and would otherwise be swallowed by the \x7F escape.
    writeFile("corrupt.bin", std::string("\xF0\xFF\xFF\x7F", 4) + "abc");
    auto s = reopen("corrupt.bin", kStreamRead);
    ASSERT_TRUE(s);
    FileStreamTestArchive reader(s, false);
    EXPECT_EQ(s->readStr(), nullptr);
    EXPECT_EQ(reader.getStatus(), kArchiveStreamFailed);
}

TEST_F(FileStreamTest, FailedWritesAreRecordedAndFailTheArchive)
{
    writeFile("readonly.bin", "abc");
    auto s = reopen("readonly.bin", kStreamRead | kStreamShareRead); // no write access
    ASSERT_TRUE(s);
    FileStreamTestArchive writer(s, true);
    EXPECT_TRUE(s->isValid());
    EXPECT_LT(s->write("x", 1), 1);
    EXPECT_FALSE(s->isValid());
    EXPECT_TRUE(s->hasError());
    // The argument selects the code: false gives the framework's own, true the Windows one, where
    // 5 is access denied.
    EXPECT_EQ(s->getError(false), FNFileSystem::kFileErrorAccessDenied);
    EXPECT_EQ(s->getError(true), 5);
    EXPECT_EQ(writer.getStatus(), kArchiveStreamFailed);
    CmStringBuffer text;
    s->getErrorText(text);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(readFile("readonly.bin"), "abc");
    // The error stays until it is cleared explicitly; after that the stream counts as valid again.
    s->clearError();
    EXPECT_TRUE(s->isValid());
}

TEST(FFileStream, FirstErrorStaysAndMapsToFileCodes)
{
    struct Case
    {
        uint32 system;
        int32 framework;
    } cases[] = {{112, -2004}, {6009, -2005}, {31, -2001}, {2, -2002}, {87, -2000}};
    // Each pair needs a new stream, since the first error recorded on a stream stays.
    for (const Case& c : cases) {
        auto s = cmNew<FFileStream>(0);
        s->setError(c.system);
        s->setError(5); // later errors do not replace the first
        EXPECT_EQ(s->getError(false), c.framework) << c.system;
        EXPECT_EQ(s->getError(true), int32(c.system));
    }
    auto fresh = cmNew<FFileStream>(0);
    EXPECT_FALSE(fresh->isOpen());
    char c;
    EXPECT_EQ(fresh->read(&c, 1), 0);
    EXPECT_EQ(fresh->write("x", 1), 0); // nothing to write to
    EXPECT_FALSE(fresh->isValid());
}

TEST_F(FileStreamTest, ObserverCountsAndAborts)
{
    auto s = make("observed.bin", kStreamRead | kStreamWrite);
    ASSERT_TRUE(s);
    FileStreamTestNotifier notifier;
    // From here progress follows the position, not the bytes moved: 6 after the write, 2 after the
    // absolute seek, 2 + 1 = 3 after the relative one and 0 after the rewind.
    s->setObserver(&notifier);
    EXPECT_EQ(s->write("abcdef", 6), 6);
    EXPECT_EQ(notifier.progressValue, 6);
    s->seek(2, 0);
    EXPECT_EQ(notifier.progressValue, 2);
    s->seek(1, 1);
    EXPECT_EQ(notifier.progressValue, 3);
    s->rewind();
    EXPECT_EQ(notifier.progressValue, 0);

    bool abort = true;
    // The notifier keeps the address, so the flag must outlive its use. With it set, reads and
    // writes answer -1 and leave the position alone.
    notifier.setAbortFlag(&abort);
    char buffer[4];
    EXPECT_EQ(s->read(buffer, 4), -1);
    EXPECT_EQ(s->write("zz", 2), -1);
    EXPECT_EQ(s->tell(), 0); // untouched
    // Without the observer the flag is no longer consulted, and the same read succeeds.
    s->setObserver(nullptr);
    EXPECT_EQ(s->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");

    // A copy from an aborted stream fails.
    s->setObserver(&notifier);
    // The source stands at 4 of 6 bytes, so there is still data to copy and the failure comes from
    // the abort flag.
    auto target = make("copy.bin", kStreamWrite);
    EXPECT_FALSE(target->copyFrom(s));
}

TEST_F(FileStreamTest, CopiesOwnTheirHandle)
{
    auto s = make("shared.bin", kStreamRead | kStreamWrite);
    ASSERT_TRUE(s);
    s->write("hello", 5);
    auto copy = CmRef<CmObject>::adopt(s->clone());
    ASSERT_TRUE(copy);
    FFileStream* other = static_cast<FFileStream*>(copy.get());
    EXPECT_TRUE(other->isOpen());
    // Same path but a handle of its own: this is what lets the copy go on reading once the
    // original is released.
    EXPECT_NE(other->getHandle(), s->getHandle());
    EXPECT_EQ(other->getPath(), s->getPath());
    s.reset();
    other->rewind();
    char buffer[8] = {};
    EXPECT_EQ(other->read(buffer, 5), 5); // still open after the original went
    EXPECT_STREQ(buffer, "hello");
}
