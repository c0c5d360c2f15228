/*
 * The stream base class is tested here, mostly through memory streams: counted texts, copying,
 * comparing, line reading and the interface part. Tests usually fill a stream with known bytes,
 * call one operation, and then check the result together with the position or the content left
 * behind. Helper streams that refuse reads, accept a limited number of bytes or cannot tell their
 * size bring out the failure paths. Failures show in the return value and, for counted texts, also
 * in the count of failed transfers or an archive's status.
 */
#include "persistence/tests/StreamTestSupport.h"

#include "core/CmBuffer.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/streams/FStreamInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using streamtest::contentsOf;
using streamtest::fill;

namespace {

std::string streamTestPattern(size_t n)
{
    // Byte i is i * 7 + 3 cut to eight bits: 3, 10, 17 and so on, repeating after 256 bytes.
    // Neighbours differ, so a copy that is shifted by one byte shows up.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(i * 7 + 3);
    return s;
}

std::string streamTestLine(const CmBuffer& line)
{
    // The fill is the length of the line without its closing zero.
    return std::string(reinterpret_cast<const char*>(line.getData()), line.getFill());
}

} // namespace

TEST(FStream, CountedTexts)
{
    auto stream = cmNew<FMemoryStream>();
    // A null text is stored as a bare zero length, while an empty text must read back as a
    // non-null "". The two stay distinct in the stored form.
    EXPECT_TRUE(stream->writeStr(nullptr));
    EXPECT_EQ(contentsOf(*stream), std::string(4, '\0'));
    stream->rewind();
    EXPECT_EQ(stream->readStr(), nullptr);
    EXPECT_EQ(stream->getFailedTransfers(), 0u); // a null text is no failure

    // Byte order affects the length field but not the characters. The stored length of "abc" is 4,
    // as it counts the closing zero, and with the four length bytes that makes 8.
    for (uint16 order : {0, 1}) {
        stream->setSize(0);
        stream->byteOrder = order;
        EXPECT_TRUE(stream->writeStr("abc"));
        EXPECT_EQ(stream->storedStrSize("abc"), 8);
        std::string length = order ? std::string("\0\0\0\x04", 4) : std::string("\x04\0\0\0", 4);
        EXPECT_EQ(contentsOf(*stream), length + std::string("abc\0", 4));
        EXPECT_TRUE(stream->writeStr(""));
        stream->rewind();
        char* text = stream->readStr();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "abc");
        // The caller owns the text that readStr returns and releases it with std::free, not
        // delete.
        std::free(text);
        text = stream->readStr();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
        std::free(text);
    }
}

// A stated length is checked against what the stream can deliver. 0x70000000 followed by three
// bytes must fail without a block of that size being requested, and lengths with the sign bit set
// must fail as well.
TEST(FStream, CorruptCountedTextsFailWithoutHugeAllocations)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"length larger than the stream", std::string("\x00\x00\x00\x70", 4) + "abc"},
        {"negative length", std::string("\xFF\xFF\xFF\xFF", 4) + "abc"},
        {"most negative length", std::string("\x00\x00\x00\x80", 4) + "abc"},
        {"text ends early", std::string("\x05\0\0\0", 4) + "ab"},
        {"length cut off", std::string("\x05\0", 2)},
    };
    for (const Case& c : cases) {
        auto stream = cmNew<FMemoryStream>();
        fill(*stream, c.bytes);
        streamtest::PlainArchive archive(stream, false);
        // Null is also the answer for a stored null text, so the return value alone does not
        // reveal corrupt data. The archive's status tells the two apart.
        EXPECT_EQ(stream->readStr(), nullptr) << c.what;
        EXPECT_EQ(archive.getStatus(), kArchiveStreamFailed) << c.what;
    }
}

TEST(FStream, CountedTextFromAStreamThatCannotTellItsSize)
{
    // Huge stated length: the block grows only as bytes arrive, and the read fails at the end.
    auto unseekable = cmNew<streamtest::UnseekableStream>();
    unseekable->writeInt32(0x7FFFFFF0);
    unseekable->write("abc", 3);
    unseekable->rewind();
    EXPECT_EQ(unseekable->readStr(), nullptr);
    // The failure counts once for the whole text, however many reads were tried.
    EXPECT_EQ(unseekable->getFailedTransfers(), 1u);

    // A long text delivered a few bytes at a time.
    std::string text(200000, 'x');
    auto chunked = cmNew<streamtest::UnseekableStream>(1000);
    chunked->writeStr(text.c_str());
    chunked->rewind();
    char* read = chunked->readStr();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::strlen(read), text.size());
    // The stored form is 4 + 200001 = 200005 bytes. At 1000 bytes a read that takes about 200
    // reads, so more than 100 shows that the text was put together from partial reads.
    EXPECT_GT(chunked->reads, 100);
    std::free(read);
}

TEST(FStream, CountedTextIsAlwaysTerminated)
{
    auto stream = cmNew<FMemoryStream>();
    fill(*stream, std::string("\x04\0\0\0", 4) + "abcd"); // no zero stored
    char* text = stream->readStr();
    ASSERT_NE(text, nullptr);
    // The length 4 includes the place of the terminator. The last stored byte, "d", gives way to a
    // zero, so the result can be used as a C string even when the data lacks one.
    EXPECT_STREQ(text, "abc");
    std::free(text);
}

TEST(FStream, CopyFromCopiesTheWholeSourceFromItsStart)
{
    // The sizes cover an empty source, one byte either side of 1024, and several blocks with a
    // partial last one.
    for (size_t n : {size_t(0), size_t(1023), size_t(1024), size_t(1025), size_t(5000)}) {
        auto source = cmNew<FMemoryStream>();
        fill(*source, streamTestPattern(n));
        // The source stands in its middle before the copy. A copy that began at the current
        // position would lose the first half.
        source->seek(int64(n / 2), 0);
        auto target = cmNew<FMemoryStream>();
        EXPECT_TRUE(target->copyFrom(source)) << n;
        EXPECT_EQ(contentsOf(*target), streamTestPattern(n)) << n;
        EXPECT_TRUE(target->isEqualContent(source)) << n;
    }
}

TEST(FStream, CopyFromFailsOnRefusedReadsAndShortWrites)
{
    auto refusing = cmNew<streamtest::RefusingStream>();
    auto target = cmNew<FMemoryStream>();
    EXPECT_FALSE(target->copyFrom(refusing));

    auto source = cmNew<FMemoryStream>();
    fill(*source, streamTestPattern(3000));
    auto full = cmNew<streamtest::LimitedStream>(2000);
    EXPECT_FALSE(full->copyFrom(source));
    EXPECT_EQ(full->getSize(), 2000); // what was copied stays written
}

TEST(FStream, CopyBytes)
{
    auto source = cmNew<FMemoryStream>();
    fill(*source, streamTestPattern(1300));
    source->seek(100, 0); // 1200 bytes left
    auto target = cmNew<FMemoryStream>();
    // Unlike copyFrom, this copies from the source's current position. Asking for 1500 bytes when
    // 1200 are left returns false, yet the 1200 bytes arrive in the target.
    EXPECT_FALSE(target->copyBytesFrom(source, 1500));
    EXPECT_EQ(contentsOf(*target), streamTestPattern(1300).substr(100));

    // The copy above moved the source to its end, so it has to be put back before the next one.
    source->seek(100, 0);
    auto exact = cmNew<FMemoryStream>();
    EXPECT_TRUE(source->copyBytesTo(exact, 1200));
    EXPECT_EQ(contentsOf(*exact), streamTestPattern(1300).substr(100));

    auto refusing = cmNew<streamtest::RefusingStream>();
    EXPECT_FALSE(exact->copyBytesFrom(refusing, 10));
}

TEST(FStream, EqualContent)
{
    auto a = cmNew<FMemoryStream>();
    auto b = cmNew<FMemoryStream>();
    fill(*a, streamTestPattern(2048));
    fill(*b, streamTestPattern(2048));
    EXPECT_TRUE(a->isEqualContent(b));
    b->write("x", 1); // one byte longer
    EXPECT_FALSE(a->isEqualContent(b));
    // The length is 2048 again and the last byte differs: the pattern has 252 there, not "!". This
    // case depends on comparing content, not sizes.
    fill(*b, streamTestPattern(2047) + "!");
    EXPECT_FALSE(a->isEqualContent(b));
}

// Mode 0 keeps a line as it is and mode 1 trims blanks and tabs at both ends. An unknown mode
// still consumes the lines but hands them out empty. A run of line ends after a line is swallowed
// with it, so "a\r\n\r\nb" gives two lines, while a lone "\n" gives one empty line.
TEST(FStream, ReadLine)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int8 mode;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty lines are skipped", "a\r\n\r\nb", 0, {"a", "b"}},
        {"blanks and tabs trimmed", "  x \t\n", 1, {"x"}},
        {"single line end", "\n", 0, {""}},
        {"no line end", "x  ", 1, {"x"}},
        {"whole line kept", " a b \nc", 0, {" a b ", "c"}},
        {"unknown mode", "abc\ndef", 7, {"", ""}},
    };
    for (const Case& c : cases) {
        auto stream = cmNew<FMemoryStream>();
        fill(*stream, c.bytes);
        CmBuffer line;
        for (const std::string& expected : c.lines) {
            ASSERT_TRUE(stream->readLine(&line, c.mode)) << c.what;
            EXPECT_EQ(streamTestLine(line), expected) << c.what;
            // A zero follows the counted bytes, so the buffer can also be read as a C string.
            EXPECT_EQ(line.getData()[line.getFill()], 0) << c.what;
        }
        // The last line, with or without a line end, must use up the stream. The following call
        // then returns false instead of giving one more empty line.
        EXPECT_EQ(stream->tell(), int64(c.bytes.size())) << c.what;
        EXPECT_FALSE(stream->readLine(&line, c.mode)) << c.what;
    }
}

// The size includes room for the terminator, so size 4 yields at most three characters. A "\r\n"
// pair ends the line and is removed, a lone "\n" ends it but stays in the text, and a zero byte
// ends it and is consumed.
TEST(FStream, ReadTextLine)
{
    struct Case
    {
        std::string bytes;
        int64 size;
        int64 result;
        std::string text;
        int64 next;
    } cases[] = {
        {"abcdef\n", 4, 3, "abc", 4}, // the fourth byte is dropped
        {"ab\r\ncd", 4, 2, "ab", 4},
        {"ab\ncd", 4, 3, "ab\n", 3},
        {"\r\nx", 10, 0, "", 2},
        {"", 10, 0, "", 0},
        {std::string("ab\0cd", 5), 10, 2, "ab", 3},
        {"abc", 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        auto stream = cmNew<FMemoryStream>();
        fill(*stream, c.bytes);
        char buffer[16];
        // Filled with "#", the buffer holds no zero of its own, so a terminator found later was
        // written by the call.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(stream->readTextLine(buffer, c.size), c.result) << c.bytes;
        // With size 0 there is no room for a terminator. Building a string from the buffer would
        // then run past its end.
        if (c.size > 0) {
            EXPECT_EQ(std::string(buffer), c.text) << c.bytes;
        }
        EXPECT_EQ(stream->tell(), c.next) << c.bytes;
    }
}

TEST(FStream, WriteText)
{
    auto stream = cmNew<FMemoryStream>();
    EXPECT_EQ(stream->writeText("ab", false), 2);
    // The flag adds the closing zero, and the result counts it: two characters plus one.
    EXPECT_EQ(stream->writeText("cd", true), 3);
    EXPECT_EQ(contentsOf(*stream), std::string("abcd\0", 5));
}

TEST(FStream, InterfacePartSharesTheObjectAndItsCount)
{
    auto stream = cmNew<FMemoryStream>();
    FStreamInterface* face = nullptr;
    ASSERT_EQ(stream->queryInterface(FStreamInterface::iid, reinterpret_cast<void**>(&face)), kResultOk);
    // The query added a reference to the stream itself; the interface part has no count of its
    // own.
    EXPECT_EQ(stream->getRefCount(), 2);
    EXPECT_EQ(cmCastInterface<FStream>(face), stream.get());

    int32 done = 0;
    EXPECT_EQ(face->write("hello", 5, &done), kResultOk);
    EXPECT_EQ(done, 5);
    int64 position = -1;
    EXPECT_EQ(face->seek(1, 7, &position), kResultOk); // unknown modes seek from the start
    EXPECT_EQ(position, 1);
    char buffer[8] = {};
    EXPECT_EQ(face->read(buffer, 8, &done), kResultOk);
    EXPECT_EQ(done, 4);
    EXPECT_STREQ(buffer, "ello");
    // The value 77 shows that a read at the end leaves the count untouched, so callers must look
    // at the result code before they use it.
    done = 77;
    EXPECT_EQ(face->read(buffer, 8, &done), kResultFalse); // at the end
    EXPECT_EQ(done, 77);
    // The seek reports kResultFalse, yet the stream does stand at -10 afterwards, as the tell
    // below shows.
    EXPECT_EQ(face->seek(-10, 0, &position), kResultFalse);
    EXPECT_EQ(face->tell(nullptr), kInvalidArgument);
    EXPECT_EQ(face->tell(&position), kResultOk);
    EXPECT_EQ(position, -10);
    EXPECT_EQ(face->read(buffer, -1, &done), kInvalidArgument);
    EXPECT_EQ(face->write(nullptr, 4, &done), kInvalidArgument);

    void* object = nullptr;
    EXPECT_EQ(face->queryInterface(CmObject::iid, &object), kResultOk);
    EXPECT_EQ(object, static_cast<CmObject*>(stream.get()));
    // The count was 2 before this call, so the query for CmObject added no reference and its
    // pointer must not be released. The two releases below drop this reference and the one from
    // the first query, leaving the one held by the CmRef.
    EXPECT_EQ(face->addRef(), 3u);
    EXPECT_EQ(face->release(), 2u);
    EXPECT_EQ(face->release(), 1u);
}

TEST(FStream, ClassRecords)
{
    auto stream = cmNew<FMemoryStream>();
    // isTypeOf accepts base classes too, while isClass wants the object's own class.
    EXPECT_TRUE(stream->isTypeOf("FStream"));
    EXPECT_TRUE(stream->isTypeOf("CmObject"));
    EXPECT_FALSE(stream->isClass("FStream"));
    CmClassRecord* record = CmClassRegistry::instance()->findRecord("FStream");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->createInstance(), nullptr); // abstract
}
