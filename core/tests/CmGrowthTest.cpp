// Arrays and blocks filled a little at a time copy each element or byte a bounded number of times,
// whatever their growth step; a step of 0 still never grows.
#include "core/CmBitSet.h"
#include "core/CmByteBuffer.h"
#include "core/CmString.h"
#include "core/CmStringBuffer.h"
#include "core/CmTextBuilder.h"
#include "core/FDependencies.h"
#include "core/FIDSet.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmGrowth.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/containers/CmOrderedArray.h"
#include "core/containers/CmTArray.h"
#include "core/containers/CmTSortedArray.h"
#include "core/tests/CmWorkGrowth.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Fills the array with n calls of add and returns how many elements were moved on the way. The
// count check makes sure that every addition took effect, since an array that refused elements
// would also move few.
template <class Array, class Add> int64_t elementsMoved(Array& array, int32 n, Add add)
{
    // Size and count are passed as functions because both change during the filling and have to be
    // read afresh.
    int64_t moved = cmElementsMoved(
        n, [&] { return array.getSize(); }, [&] { return array.getCount(); }, [&](int32 i) { return add(array, i); });
    EXPECT_EQ(array.getCount(), n);
    return moved;
}

// One container and a way to fill it. Each call of fill starts with a new container, so the runs
// for n and 10 n do not influence each other.
struct GrowthCase
{
    const char* kind;
    // The table for blocks and texts uses the same type but answers with the number of bytes
    // copied.
    std::function<int64_t(int32 n)> fill; // elements moved while filling n
};

// A text of n pieces "<k>" separated by "x": n occurrences of "x" (and n - 1 of "x<") to replace.
std::string piecesText(int32 n)
{
    // For n = 3 this gives "x<0>x<1>x<2>". Taking the number modulo 10 keeps each piece at four
    // characters, so the length grows exactly in step with n.
    std::string text;
    for (int32 i = 0; i < n; ++i)
        text += "x<" + std::to_string(i % 10) + ">";
    return text;
}

// What replacing every occurrence gives when the search starts over from the beginning after each
// replacement: the rule the text follows for a replacement shorter than the searched text.
std::string replacedFromTheStart(std::string text, const std::string& find, const std::string& with)
{
    // Each find() begins at 0 again, so a match that forms across the seam of a replacement is
    // found too: removing "ab" from "xaabby" gives "xaby" and then "xy". The loop ends because
    // every replacement shortens the text.
    for (size_t at; (at = text.find(find)) != std::string::npos;)
        text.replace(at, find.size(), with);
    return text;
}

} // namespace

TEST(CmGrowth, FillingOneAtATimeMovesEachElementBoundedTimes)
{
    const GrowthCase cases[] = {
        {"CmTArray", [](int32 n) {
             // The array starts with no room and a step of 10. Growing by the bare step would move
             // 10 + 20 + ... elements, nearly 20 million for 20000 additions, far above the 60000
             // allowed below.
             CmTArray<int32> a(0, 10);
             return elementsMoved(a, n, [](CmTArray<int32>& x, int32 i) { return x.add(i); });
         }},
        {"CmTSortedArray", [](int32 n) {
             CmTSortedArray<int32> a(0, 10);
             return elementsMoved(a, n, [](CmTSortedArray<int32>& x, int32 i) { return x.add(i); });
         }},
        {"CmArray", [](int32 n) {
             CmArray a(0, 10);
             // The array owns its strings and so frees the ones allocated by the add function
             // below.
             a.setOwnership(CmContainer::kOwnsElements);
             return elementsMoved(a, n, [](CmArray& x, int32) { return x.add(new CmString("item")); });
         }},
        {"CmOrderedArray", [](int32 n) {
             // All strings carry the same text, and the count check in elementsMoved() expects n
             // of them, so equal elements must be kept.
             CmOrderedArray a(0, 10);
             a.setOwnership(CmContainer::kOwnsElements);
             return elementsMoved(a, n, [](CmOrderedArray& x, int32) { return x.add(new CmString("item")); });
         }},
    };
    const int32 n = 2000;
    for (const GrowthCase& c : cases) {
        const int64_t small = c.fill(n);
        const int64_t large = c.fill(10 * n);
        EXPECT_LE(large, 3 * 10 * n) << c.kind << ": each element moves at most three times on average";
        // The absolute limit above covers the large run only; this one compares the two runs. With
        // ten times the elements, linear work grows about tenfold, quadratic work about a
        // hundredfold.
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(small, large, n, 10)) << c.kind << ": " << small << " -> " << large;
    }
}

// Each road that adds to a block or a text a little at a time, with n and 10 n additions: the bytes
// copied grow at most as n log n, and the contents are what the additions made.
TEST(CmGrowth, BlocksAndTextsFilledALittleAtATimeCopyEachByteBoundedTimes)
{
    const GrowthCase cases[] = {
        {"CmByteBuffer::append", [](int32 n) {
             CmByteBuffer b;
             // Only the copying done inside this function is measured. The checks of the content
             // come afterwards, so what they copy does not count.
             int64_t copied = cmBytesCopiedBy([&] {
                 for (int32 i = 0; i < n; ++i)
                     EXPECT_TRUE(b.append("0123456789abcdef", 16));
             });
             EXPECT_EQ(b.fill, uint32(16 * n));
             // Compares the last 16 bytes, which were written after all the growth and so show
             // that the fill position stayed right.
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data) + 16 * (n - 1), 16), "0123456789abcdef");
             return copied;
         }},
        {"CmByteBuffer::appendByte", [](int32 n) {
             CmByteBuffer b;
             int64_t copied = cmBytesCopiedBy([&] {
                 // Adds 16 n single bytes, so the block ends at the same size as in the case
                 // before, but after sixteen times as many calls.
                 for (int32 i = 0; i < 16 * n; ++i)
                     EXPECT_TRUE(b.appendByte(uint8(i)));
             });
             EXPECT_EQ(b.fill, uint32(16 * n));
             // The stored value wraps at 256: for n = 2000 the last index is 31999, which is
             // stored as 255.
             EXPECT_EQ(b.data[16 * n - 1], uint8(16 * n - 1));
             return copied;
         }},
        {"CmStringBuffer::replaceText with a longer text", [](int32 n) {
             CmStringBuffer text(piecesText(n).c_str());
             // The answer is 2 although thousands of pieces are replaced: it is not the number of
             // replacements.
             int64_t copied = cmBytesCopiedBy([&] { EXPECT_EQ(text.replaceText("x", "<x>", true), 2); });
             std::string expected = piecesText(n);
             // Moves past the three inserted characters. Otherwise the x inside "<x>" would be
             // found again and the loop would never end.
             for (size_t at = 0; (at = expected.find('x', at)) != std::string::npos; at += 3)
                 expected.replace(at, 1, "<x>");
             EXPECT_EQ(text.getText(), expected);
             return copied;
         }},
        {"CmStringBuffer::replaceText with a shorter text", [](int32 n) {
             CmStringBuffer text(piecesText(n).c_str());
             int64_t copied = cmBytesCopiedBy([&] { EXPECT_EQ(text.replaceText("x<", "", true), 2); });
             // The expected text is made by the slow search from the beginning, outside the
             // measured part. For two pieces, "x<0>x<1>" becomes "0>1>".
             EXPECT_EQ(text.getText(), replacedFromTheStart(piecesText(n), "x<", ""));
             return copied;
         }},
        {"CmTextBuilder::add", [](int32 n) {
             CmTextBuilder built;
             CmCString text;
             int64_t copied = cmBytesCopiedBy([&] {
                 for (int32 i = 0; i < n; ++i)
                     built.add("x<").add(char('0' + i % 10)).add('>');
                 // Handing the text over is part of the measured work, so a copy made at this
                 // point counts as well.
                 EXPECT_TRUE(built.moveTo(text));
             });
             EXPECT_EQ(text.getText(), piecesText(n));
             return copied;
         }},
        {"FIDSet::allocateId", [](int32 n) {
             // Identifiers start at 100, and as none is given back, the i-th call has to answer
             // 100 + i.
             FIDSet ids(100, 8);
             int64_t copied = cmBytesCopiedBy([&] {
                 for (int32 i = 0; i < n; ++i)
                     EXPECT_EQ(ids.allocateId(), 100 + i);
             });
             EXPECT_EQ(ids.countSet(), n);
             return copied;
         }},
        {"CmBitSet::setBit in rising order", [](int32 n) {
             CmBitSet bits;
             int64_t copied = cmBytesCopiedBy([&] {
                 // Sets every bit of n words of 32 bits in rising order, so the set has to grow
                 // again and again. With no gap left, firstClear() answers -1.
                 for (int32 i = 0; i < 32 * n; ++i)
                     bits.setBit(i);
             });
             EXPECT_EQ(bits.getBitCount(), 32 * n);
             EXPECT_EQ(bits.getWordCount(), n);
             EXPECT_EQ(bits.firstClear(), -1);
             return copied;
         }},
        {"FDependencies::addDependent", [](int32 n) {
             FDependencies dependencies;
             CmString subject("subject");
             CmString dependant("dependant");
             int64_t copied = cmBytesCopiedBy([&] {
                 // The same pair is added each time. Repeated entries are kept, not merged, so the
                 // count afterwards is n.
                 for (int32 i = 0; i < n; ++i)
                     EXPECT_TRUE(dependencies.addDependent(&subject, &dependant));
             });
             EXPECT_EQ(dependencies.countDependents(&subject), n);
             dependencies.removeDependent(&subject, &dependant);
             return copied;
         }},
    };
    for (const GrowthCase& c : cases) {
        std::string shown;
        // The helper calls fill itself, for 2000 and for ten times as many, and puts the figures
        // for the failure message into shown.
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(c.fill, 2000, 10, shown)) << c.kind << ": " << shown;
    }
}

// Taking the lowest free identifier n times, with one in every four given back and taken again, visits
// each word of the set a bounded number of times; the identifiers are the lowest free ones throughout.
TEST(CmGrowth, IdentifiersTakenOneAfterAnotherSearchEachWordBoundedTimes)
{
    auto work = [](int32 n) {
        FIDSet ids(0, 8);
        // The visit counter keeps running across uses, so its value is noted here and only the
        // difference is used.
        const int64_t visits = cmElementVisits();
        const int64_t copied = cmBytesCopiedBy([&] {
            for (int32 i = 0; i < n; ++i) {
                EXPECT_EQ(ids.allocateId(), i);
                // At i = 3 the identifier 1 is given back, and the next call must answer 1 again
                // and not 4. The following round then gets 4, so the search has to go back for a
                // gap and still return to the end cheaply.
                if (i % 4 == 3) {
                    ids.releaseId(i - 2);
                    EXPECT_EQ(ids.allocateId(), i - 2);
                }
            }
        });
        EXPECT_EQ(ids.countSet(), n);
        // Visits and copied bytes are added together, so saving on searches by copying more would
        // show up too.
        return int64_t(cmElementVisits() - visits) + copied;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 2000, 10, shown)) << shown;
}

// A replacement shorter than the searched text replaces what the replacements make, as a search from the
// beginning after each would; a longer one never searches what it inserted.
TEST(CmGrowth, ReplacingEveryOccurrenceKeepsItsResults)
{
    struct Case
    {
        const char *text, *find, *with, *result;
        // The answer is 0 for no match, 1 for a single replacement and 2 for more than one: "aaaa"
        // with "aa" to "a" takes three replacements, by way of "aaa" and "aa", and still answers
        // 2.
        int32 answer;
    } cases[] = {
        {"aaaa", "aa", "a", "a", 2},         {"abcabc", "abc", "", "", 2},   {"xaabby", "ab", "", "xy", 2},
        {"bba", "ba", "a", "a", 2},          {"hello", "l", "L", "heLLo", 2}, {"hello", "lo", "p", "help", 1},
        {"aa", "a", "aa", "aaaa", 2},        {"abc", "b", "xbx", "axbxc", 1}, {"abc", "z", "y", "abc", 0},
        {"one two", "o", "", "ne tw", 2},    {"", "a", "b", "", 0},
    };
    for (const Case& c : cases) {
        CmStringBuffer text(c.text);
        EXPECT_EQ(text.replaceText(c.find, c.with, true), c.answer) << c.text << " / " << c.find;
        EXPECT_STREQ(text.getText(), c.result) << c.text << " / " << c.find << " -> " << c.with;
    }
}

// A built text is what its pieces make, up to a zero character; handing it over empties the builder.
TEST(CmGrowth, TextBuilderHandsOverWhatItsPiecesMake)
{
    CmTextBuilder built;
    CmCString out("old");
    EXPECT_TRUE(built.moveTo(out));
    EXPECT_STREQ(out.getText(), "") << "an empty builder empties the text";
    // Null, the empty text and a zero character add nothing. "de" with length 1 adds only "d", and
    // "f\0g" with length 3 stops at the zero, so "g" is lost. What remains is ab, c, d, f and hi,
    // seven characters in all.
    built.add("ab").add(nullptr).add("").add('c').add('\0').add("de", 1).add("f\0g", 3).add(CmCString("hi"));
    EXPECT_EQ(built.length(), 7);
    // Null and zero characters are skipped without counting as a failure.
    EXPECT_FALSE(built.failed());
    EXPECT_TRUE(built.moveTo(out));
    EXPECT_STREQ(out.getText(), "abcdfhi");
    EXPECT_EQ(out.length(), 7);
    EXPECT_EQ(built.length(), 0);
    // The builder can be used again after handing over, and the target's old text is replaced, not
    // extended.
    EXPECT_TRUE(built.add("next").moveTo(out));
    EXPECT_STREQ(out.getText(), "next");
}

TEST(CmGrowth, StepIsTheLeastGrowthAndZeroNeverGrows)
{
    // An array grows by its step or by half its capacity, whichever is more: 30 with step 10 grows
    // by 15 to 45, but 100 with step 64 grows by 64 to 164. Near the top of the range the result
    // is held at INT32_MAX. An answer of 0 means that no growth is possible, either because the
    // step is 0 or because the capacity is already at the maximum.
    struct Case
    {
        int32 capacity, step, grown;
    } cases[] = {
        {0, 10, 10},   {10, 10, 20},  {20, 10, 30}, {30, 10, 45}, {100, 64, 164},
        {0, 0, 0},     {50, 0, 0},    {INT32_MAX, 10, 0},          {INT32_MAX - 5, 10, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cmGrownCapacity(c.capacity, c.step), c.grown) << c.capacity << " by " << c.step;

    // Blocks follow the same rule but reach at least the needed size: 100 would grow to 150, so a
    // need of 5000 decides. The limit caps the result: 64 by 32 would be 96 and becomes 80. The
    // answer is 0 when the need is above the limit or not above the present size.
    struct ByteCase
    {
        uint32 size, step, needed, limit, grown;
    } byteCases[] = {
        {0, 4096, 1, UINT32_MAX, 4096},           {4096, 4096, 4097, UINT32_MAX, 8192},
        {8192, 4096, 8193, UINT32_MAX, 12288},    {100, 32, 5000, UINT32_MAX, 5000},
        {UINT32_MAX - 10, 4096, UINT32_MAX - 9, UINT32_MAX, UINT32_MAX},
        {64, 32, 65, 80, 80},                     {64, 32, 81, 80, 0},
        {64, 32, 64, UINT32_MAX, 0},              {UINT32_MAX, 1, 0, UINT32_MAX, 0},
    };
    for (const ByteCase& c : byteCases)
        EXPECT_EQ(cmGrownSize<uint32>(c.size, c.step, c.needed, c.limit), c.grown) << c.size << " for " << c.needed;
    // Sizes beyond 32 bits follow the same rule: half of 2^40 is 2^39, and together they make 3 *
    // 2^39.
    EXPECT_EQ(cmGrownSize<int64>(int64(1) << 40, 4096, (int64(1) << 40) + 1, INT64_MAX), int64(3) << 39);

    // Room for two elements and a step of 0: the third add has to be refused and leave the
    // capacity as it was.
    CmTArray<int32> fixed(2, 0);
    EXPECT_TRUE(fixed.add(1));
    EXPECT_TRUE(fixed.add(2));
    EXPECT_FALSE(fixed.add(3));
    EXPECT_EQ(fixed.getSize(), 2);
}

TEST(CmGrowth, IndexAccessIntoALinkedListCountsTheNodesItSteps)
{
    CmLinkedList list;
    list.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < 100; ++i)
        list.append(new CmString("item"));
    // The step counter runs on across accesses, so each check compares it with the value noted
    // just before.
    int64_t before = cmNodeSteps();
    list.at(60);
    EXPECT_EQ(cmNodeSteps() - before, 60) << "the first access walks from the head";
    before = cmNodeSteps();
    list.at(62);
    // After index 60 the walk resumes at node 59, and from there to 62 takes three steps.
    EXPECT_EQ(cmNodeSteps() - before, 3) << "the next starts from the node before the last one reached";
    before = cmNodeSteps();
    // Going upwards costs at most two steps per access, hence the limit of 200. Starting from the
    // head each time would take 0 + 1 + ... + 99 = 4950.
    for (int32 i = 0; i < list.getCount(); ++i)
        list.at(i);
    EXPECT_LE(cmNodeSteps() - before, 2 * 100) << "each access steps on from the one before";
    before = cmNodeSteps();
    // The caller owns the iterator. Declared after the list, it is destroyed before it.
    std::unique_ptr<CmIterator> walk(list.newIterator());
    while (!walk->done())
        walk->next();
    EXPECT_EQ(cmNodeSteps() - before, 0) << "an iterator steps once per element";
}
