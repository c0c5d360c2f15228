/*
 * Checks the string object and its plain base text: construction, comparison, hashing, the stored
 * forms and the cutting of a text into pieces. The stream tests write bytes by hand, rewind and
 * read them back, often with a marker value behind the string to show where reading stopped.
 * Comparison and splitting depend on a process-wide case mode, so tests that change it must put it
 * back before others run.
 */
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "core/tests/CmArchiveTestSupport.h"
#include "core/tests/CmCaseModeScope.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string cmStringBytes(FMemoryStream& stream)
{
    // The explicit size keeps the zero bytes inside the stream; a plain C string conversion would
    // stop at the first one.
    return std::string(reinterpret_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// Every element must be a CmString, because the cast is unchecked. The container hands out a new
// iterator that the caller deletes.
std::vector<std::string> cmStringPieces(const CmContainer& container)
{
    std::vector<std::string> pieces;
    CmIterator* it = container.newIterator();
    while (!it->done())
        pieces.push_back(static_cast<CmString*>(it->next())->text());
    delete it;
    return pieces;
}

// Restores the process-wide case default when a test ends.
struct CmStringCaseGuard
{
    // Sets the mode to true whatever it was on entry, so case-sensitive comparison is the state
    // the tests start from.
    ~CmStringCaseGuard() { CmStringBuffer::setCaseSensitiveDefault(true); }
};

} // namespace

TEST(CmString, ConstructionAndAssignment)
{
    EXPECT_STREQ(CmString("abcdef", 3).text(), "abc");
    EXPECT_STREQ(CmString(CmCString("hello"), 2).text(), "he");
    EXPECT_STREQ(CmString(3, 'x').text(), "xxx");
    CmString a("first");
    CmString b(a);
    // A copy starts with its own count of 1 and does not take over the count of its source.
    EXPECT_EQ(b.getRefCount(), 1);
    EXPECT_STREQ(b.text(), "first");
    b = CmCString("second");
    EXPECT_STREQ(b.text(), "second");
    b = &a;
    EXPECT_STREQ(b.text(), "first");
    // The cast gives the null a type, so the assignment from a string pointer is chosen; a null
    // source empties the text.
    b = static_cast<const CmString*>(nullptr);
    EXPECT_TRUE(b.isEmpty());

    // The clone arrives with one reference, which adopt takes over without adding another; hence
    // the count of 1 below.
    auto copy = CmRef<CmObject>::adopt(a.clone());
    ASSERT_TRUE(copy->isClass("CmString"));
    EXPECT_STREQ(static_cast<CmString*>(copy.get())->text(), "first");
    EXPECT_EQ(copy->getRefCount(), 1);

    auto made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("CmString"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(static_cast<CmString*>(made.get())->isEmpty());
    EXPECT_TRUE(made->isTypeOf("CmObject"));
}

TEST(CmString, EqualityOrderAndHash)
{
    CmStringCaseGuard guard;
    CmString upper("Abc"), lower("abc");
    EXPECT_FALSE(upper.isEqual(&lower));
    // Upper case sorts first because 'A' is 65 and 'a' is 97.
    EXPECT_LT(upper.compare(&lower), 0);
    CmStringBuffer::setCaseSensitiveDefault(false);
    EXPECT_TRUE(upper.isEqual(&lower));
    EXPECT_EQ(upper.compare(&lower), 0);
    CmStringBuffer::setCaseSensitiveDefault(true);

    // Against other objects: identity and address order.
    CmObject plain;
    EXPECT_FALSE(upper.isEqual(&plain));
    EXPECT_TRUE(upper.isEqual(&upper));
    // The sign depends on where the two objects lie in memory, so the test asks only that swapping
    // the sides flips it.
    EXPECT_EQ(upper.compare(&plain), -plain.compare(&upper));

    // Each step shifts the sum left by 6 and adds the next byte: 97 * 64 + 98 = 6306, and 6306 % 7
    // = 6.
    EXPECT_EQ(CmString("ab").hash(7), 6);
    EXPECT_EQ(CmString().hash(7), 0);
    CmString longer("a text long enough to wrap the shifted sum several times over");
    for (int32 n : {1, 2, 13, 50, 1000})
        EXPECT_LT(longer.hash(n), n);
    // Bytes count as unsigned: 255 * 64 + 254 = 16574, which leaves 574. Signed characters would
    // give a negative sum.
    EXPECT_EQ(CmString("\xff\xfe").hash(1000), int32(((0xFFu << 6) + 0xFEu) % 1000));
}

TEST(CmString, BinaryStreamForm)
{
    struct Case
    {
        const char* text;
        // The length word includes the closing zero, so "ab" is stored as 3 and takes 7 bytes in
        // all. An empty string is a length of 0 with no text byte after it.
        std::string bytes;
    } cases[] = {
        {"", std::string("\0\0\0\0", 4)},
        {"ab", std::string("\3\0\0\0ab\0", 7)},
    };
    for (const Case& c : cases) {
        auto stream = cmNew<FMemoryStream>();
        EXPECT_TRUE(CmCString(c.text).writeTo(*stream));
        EXPECT_EQ(cmStringBytes(*stream), c.bytes) << c.text;
        stream->rewind();
        // Old text in the target shows that reading the empty form really clears it.
        CmCString back("previous");
        EXPECT_TRUE(back.readFrom(*stream));
        EXPECT_STREQ(back.text(), c.text);
    }

    // Through an archive, in the stream's byte order.
    auto big = cmNew<FMemoryStream>();
    // With this order the length 3 is written high byte first, as 0 0 0 3.
    big->byteOrder = 1;
    {
        archtest::TestArchive out(big, true);
        CmString xy("xy");
        EXPECT_TRUE(xy.save(out));
    }
    EXPECT_EQ(cmStringBytes(*big), std::string("\0\0\0\3xy\0", 7));
    big->rewind();
    archtest::TestArchive in(big, false);
    CmString loaded;
    EXPECT_TRUE(loaded.load(in));
    EXPECT_STREQ(loaded.text(), "xy");
}

TEST(CmString, ReadingOddAndDamagedForms)
{
    // A length of 1 with its zero byte: the empty string, both bytes consumed.
    auto stream = cmNew<FMemoryStream>();
    stream->writeInt32(1);
    stream->writeInt8(0);
    // The marker reads back as 77 if exactly the length and its one zero byte were consumed.
    stream->writeInt32(77);
    stream->rewind();
    CmCString text("old");
    EXPECT_TRUE(text.readFrom(*stream));
    EXPECT_TRUE(text.isEmpty());
    int32 next = 0;
    EXPECT_TRUE(stream->readInt32(&next));
    EXPECT_EQ(next, 77);

    // Oversized: skipped so that the next field still reads; the string is unchanged.
    stream = cmNew<FMemoryStream>();
    // One more than the longest accepted length. The filler is really present, so the reader can
    // step over it and find 42 behind it.
    stream->writeInt32(50001);
    std::string filler(50001, 'z');
    stream->write(filler.data(), int64(filler.size()));
    stream->writeInt32(42);
    stream->rewind();
    text = "kept";
    EXPECT_FALSE(text.readFrom(*stream));
    EXPECT_STREQ(text.text(), "kept");
    EXPECT_TRUE(stream->readInt32(&next));
    EXPECT_EQ(next, 42);

    // 50,000 itself is accepted.
    stream = cmNew<FMemoryStream>();
    stream->writeInt32(50000);
    std::string exact(49999, 'q');
    // The 49,999 characters and the zero that c_str() supplies make up the 50,000 bytes announced.
    stream->write(exact.c_str(), 50000);
    stream->rewind();
    EXPECT_TRUE(text.readFrom(*stream));
    EXPECT_EQ(text.length(), 49999);

    // A negative length, a length beyond the data, nothing at all.
    stream = cmNew<FMemoryStream>();
    stream->writeInt32(-5);
    stream->rewind();
    EXPECT_FALSE(text.readFrom(*stream));
    stream = cmNew<FMemoryStream>();
    // Announces 40 bytes while 5 follow, so the read must report failure.
    stream->writeInt32(40);
    stream->write("short", 5);
    stream->rewind();
    EXPECT_FALSE(text.readFrom(*stream));
    stream = cmNew<FMemoryStream>();
    text = "unchanged";
    EXPECT_FALSE(text.readFrom(*stream));
    EXPECT_STREQ(text.text(), "unchanged");

    // The zero that ends the stored text is enforced even when the stream lacks it.
    stream = cmNew<FMemoryStream>();
    stream->writeInt32(4);
    // All four bytes are letters; the last one gives way to the closing zero, which leaves "abc".
    stream->write("abcd", 4);
    stream->rewind();
    EXPECT_TRUE(text.readFrom(*stream));
    EXPECT_STREQ(text.text(), "abc");
}

TEST(CmString, AttributeForm)
{
    CmString source("stored text");
    auto attributes = cmNew<FAttributes>();
    EXPECT_TRUE(source.storeAttributes(*attributes));
    // The member refers to the string's own characters.
    EXPECT_EQ(attributes->getCString("s"), source.text());

    CmString target("before");
    EXPECT_TRUE(target.restoreAttributes(*attributes));
    EXPECT_STREQ(target.text(), "stored text");

    CmString empty;
    auto emptyAttributes = cmNew<FAttributes>();
    EXPECT_TRUE(empty.storeAttributes(*emptyAttributes));
    ASSERT_NE(emptyAttributes->getCString("s"), nullptr);
    EXPECT_STREQ(emptyAttributes->getCString("s"), "");

    auto missing = cmNew<FAttributes>();
    EXPECT_FALSE(target.restoreAttributes(*missing));
    // A member of the right name but of another type is refused like a missing one, and the target
    // keeps its text.
    missing->setInt("s", 5);
    EXPECT_FALSE(target.restoreAttributes(*missing));
    EXPECT_STREQ(target.text(), "stored text");
}

TEST(CmString, SplitText)
{
    struct Case
    {
        // Empty pieces are dropped, whether they come from doubled, leading or trailing
        // separators. Trimming happens before that check, so " , ," yields nothing at all.
        const char* text;
        char separator;
        bool trim;
        std::vector<std::string> pieces;
    } cases[] = {
        {" a , b ", ',', true, {"a", "b"}},
        {" a , b ", ',', false, {" a ", " b "}},
        {"a,,b,", ',', false, {"a", "b"}},
        {",a", ',', false, {"a"}},
        {"", ',', false, {}},
        {"whole", ';', false, {"whole"}},
        {" , ,", ',', true, {}},
    };
    for (const Case& c : cases) {
        auto list = cmNew<CmLinkedList>();
        EXPECT_EQ(splitText(c.text, list, c.separator, c.trim), int32(c.pieces.size())) << c.text;
        // The pieces are new objects, so the list must own them, even when the text produced none.
        EXPECT_EQ(list->getOwnership(), 1);
        EXPECT_EQ(cmStringPieces(*list), c.pieces) << c.text;
    }

    // The pieces are added after what the container holds; the container owns them.
    auto array = cmNew<CmArray>();
    array->setOwnership(1);
    array->add(new CmString("first"));
    // The answer is the container's count after the call, not the number of pieces added: one held
    // before plus two new ones makes 3.
    EXPECT_EQ(splitText("x|y", array, '|', false), 3);
    EXPECT_EQ(cmStringPieces(*array), (std::vector<std::string>{"first", "x", "y"}));
    // Without a container there is nowhere to put pieces, and the answer is 0.
    EXPECT_EQ(splitText("anything", nullptr, ',', false), 0);

    // A letter separates in either case where the default mode ignores case.
    CmCaseModeScope scope;
    for (bool sensitive : {true, false}) {
        CmStringBuffer::setCaseSensitiveDefault(sensitive);
        auto list = cmNew<CmLinkedList>();
        // In the sensitive mode only the small x cuts, giving "aXb" and "c"; otherwise the capital
        // cuts as well.
        splitText("aXbxc", list, 'x', false);
        const std::vector<std::string> pieces =
            sensitive ? std::vector<std::string>{"aXb", "c"} : std::vector<std::string>{"a", "b", "c"};
        EXPECT_EQ(cmStringPieces(*list), pieces);
    }
}

// A descriptor of many pieces (a skin's text may hold a megabyte) is cut in one walk: the bytes moved grow
// with the text, not with the text times its pieces.
TEST(CmString, SplitTextWorkGrowsWithTheText)
{
    std::string shown;
    auto work = [](int32 n) {
        std::string text;
        // Even steps add only empty pieces and odd ones add a padded "ab", so n steps give n / 2
        // pieces: 4 steps make ":: ab ::: ab :" and yield two.
        for (int32 i = 0; i < n; ++i)
            text += i % 2 ? " ab :" : "::";
        auto pieces = cmNew<CmArray>();
        // Only the split runs inside the measured call; building the text and the array stays out
        // of the figure.
        int64_t copied = cmBytesCopiedBy([&] { EXPECT_EQ(splitText(text.c_str(), pieces, ':', true), n / 2); });
        return copied;
    };
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 2000, 10, shown)) << shown;
}
