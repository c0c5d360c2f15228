/*
 * Exercises the owning narrow string behind CmCString through its public calls: building, editing,
 * searching, comparing, formatting and converting text. The helpers in the unnamed namespace
 * inspect the heap block by detaching and adopting it again, so tests can tell a string without a
 * block from one whose block holds an empty text. Many tests run a local table of cases and stream
 * the inputs into the failure message. The default case mode is process-wide state, so tests that
 * change it first create a guard that restores it. Non-ASCII results depend on the machine's code
 * page, so they are compared with what the Windows conversion calls return, and fixed bytes are
 * expected only after GetACP confirms the page.
 */
#include "core/CmCString.h"
#include "core/CmStringBuffer.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// True when the string holds a heap block (an empty string holds none).
bool sbHasBlock(CmStringBuffer& s)
{
    // Detaching hands over the raw pointer and empties the string; adopting the same pointer puts
    // it back. The detour is needed because text() returns a valid empty text even without a
    // block.
    char* block = s.detach();
    s.adopt(block);
    return block != nullptr;
}

// Size of the string's heap block, 0 without one.
size_t sbBlockSize(CmStringBuffer& s)
{
    // Between detach and adopt the block belongs to this function, so an early return here would
    // leak it and cost the string its text.
    char* block = s.detach();
    // _msize works only on a block of the C runtime heap and must not get null, hence the 0 for a
    // string without a block.
    size_t size = block ? _msize(block) : 0;
    s.adopt(block);
    return size;
}

// Restores the process-wide case default when a test ends.
struct SbCaseDefaultGuard
{
    // Read when the guard is constructed, so the guard has to be declared before the test changes
    // the default.
    bool saved = CmStringBuffer::isCaseSensitiveDefault();
    // Also runs when a failed ASSERT leaves the test early, which keeps a changed default out of
    // the tests that follow.
    ~SbCaseDefaultGuard() { CmStringBuffer::setCaseSensitiveDefault(saved); }
};

// Reduces a compare result to its sign, because the tables state only the order and not the size
// of the result.
int sbSign(int32 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

} // namespace

TEST(CmStringBuffer, EmptyStringHasNoBlock)
{
    CmCString s;
    EXPECT_FALSE(sbHasBlock(s));
    EXPECT_STREQ(s.text(), "");
    // On char pointers EXPECT_EQ compares addresses: the empty string returns the shared
    // kCmEmptyText itself, not just some empty text.
    EXPECT_EQ(s.text(), kCmEmptyText);
    EXPECT_EQ(s.length(), 0);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(isEmptyText(nullptr));
    EXPECT_TRUE(isEmptyText(""));
    EXPECT_FALSE(isEmptyText("a"));

    CmCString fromNull(nullptr);
    EXPECT_FALSE(sbHasBlock(fromNull));
    CmCString fromEmpty("");
    EXPECT_FALSE(sbHasBlock(fromEmpty));
}

TEST(CmStringBuffer, Construction)
{
    EXPECT_STREQ(CmCString("abcdef", 3).text(), "abc");
    EXPECT_STREQ(CmCString("abc", -1).text(), "abc");
    EXPECT_STREQ(CmCString("abc", 10).text(), "abc"); // a count never reads past the terminator
    EXPECT_STREQ(CmCString(4, 'x').text(), "xxxx");
    EXPECT_STREQ(CmCString(0, 'x').text(), "");

    CmCString original("hello");
    CmCString copy(original);
    CmCString head(original, 2);
    EXPECT_STREQ(copy.text(), "hello");
    EXPECT_STREQ(head.text(), "he");
    EXPECT_NE(copy.text(), original.text()); // nothing is shared
    copy.append("!");
    EXPECT_STREQ(original.text(), "hello");

    // The cast to an rvalue reference selects the move; afterwards the source must read as empty
    // while the new string has the text.
    CmCString moved(static_cast<CmCString&&>(copy));
    EXPECT_STREQ(moved.text(), "hello!");
    EXPECT_TRUE(copy.isEmpty());

    CmCString assigned;
    assigned = original;
    EXPECT_STREQ(assigned.text(), "hello");
    assigned = "other";
    EXPECT_STREQ(assigned.text(), "other");
    // Self-assignment must not release the block before its text has been read.
    assigned = assigned;
    EXPECT_STREQ(assigned.text(), "other");
    assigned = original + " world";
    EXPECT_STREQ(assigned.text(), "hello world");
}

TEST(CmStringBuffer, BlockHoldsExactlyTheText)
{
    CmCString s("abc");
    // Three characters and the terminator make 4 bytes. The block has no spare room, so an edit
    // that changes the length also changes its size.
    EXPECT_EQ(sbBlockSize(s), 4u);
    s.append("defgh");
    EXPECT_EQ(sbBlockSize(s), 9u);
    s.remove(0, 4);
    EXPECT_EQ(sbBlockSize(s), 5u);
    s.insert(1, 'z', 3);
    EXPECT_STREQ(s.text(), "ezzzfgh");
    EXPECT_EQ(sbBlockSize(s), 8u);
}

TEST(CmStringBuffer, EmptyResultsFreeTheBlock)
{
    CmCString a("abc");
    a.assign("", -1);
    EXPECT_FALSE(sbHasBlock(a));

    CmCString b("abc");
    // A length of 0 takes nothing from a non-empty source, so the old text goes and its block is
    // freed.
    b.assign("xyz", 0);
    EXPECT_FALSE(sbHasBlock(b));

    CmCString c("abc");
    c.assign(nullptr);
    EXPECT_FALSE(sbHasBlock(c));

    CmCString d("  \t");
    d.trim();
    EXPECT_FALSE(sbHasBlock(d));

    CmCString e("abc");
    // A count of -1 removes from the index to the end, here the whole text.
    e.remove(0, -1);
    EXPECT_FALSE(sbHasBlock(e));

    CmCString f("abc");
    f.append("", -1).append("zz", 0).append(nullptr);
    EXPECT_STREQ(f.text(), "abc");
}

TEST(CmStringBuffer, SelfAssignAndAppend)
{
    CmCString s("wxyzuv");
    // Appending a string to itself does nothing, and neither does appending its own text() pointer
    // below. To double a text, use operator+ or insert.
    s.append(s);
    EXPECT_STREQ(s.text(), "wxyzuv");
    s.assign(s);
    EXPECT_STREQ(s.text(), "wxyzuv");
    s.append(s.text());
    EXPECT_STREQ(s.text(), "wxyzuv");
    // The source is the start of the own block, so the call changes nothing and even the length 2
    // is ignored.
    s.assign(s.text(), 2);
    EXPECT_STREQ(s.text(), "wxyzuv");

    // A text that starts inside the own block behaves as if it had been copied first.
    CmCString t("wxyzuv");
    t.assign(t.text() + 2);
    EXPECT_STREQ(t.text(), "yzuv");

    CmCString u("wxyzuv");
    // Growing the block may move it and leave the source pointer dangling; the four characters
    // from offset 2 must still arrive.
    u.append(u.text() + 2);
    EXPECT_STREQ(u.text(), "wxyzuvyzuv");

    CmCString v("abcdef");
    // The source "de" lies behind the insertion point, so shifting the tail to make room would
    // move it before it is read.
    v.insert(1, v.text() + 3, 2);
    EXPECT_STREQ(v.text(), "adebcdef");

    CmCString w("abc");
    w.insert(3, w);
    EXPECT_STREQ(w.text(), "abcabc");

    CmCString x("abcdef");
    // Characters 0 and 1 give way to "cdef", read from the same block, and the old "cdef" follows.
    x.replace(0, 2, x.text() + 2, -1);
    EXPECT_STREQ(x.text(), "cdefcdef");
}

TEST(CmStringBuffer, DetachTakeOverAdopt)
{
    CmCString s("text");
    // From here the test owns the block, until adopt hands it to another string; that is why
    // nothing is freed by hand.
    char* block = s.detach();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_STREQ(block, "text");

    CmCString t("old");
    t.adopt(block);
    EXPECT_STREQ(t.text(), "text");

    CmCString u("u");
    u.takeOver(t);
    EXPECT_STREQ(u.text(), "text");
    EXPECT_FALSE(sbHasBlock(t));

    CmCString empty;
    EXPECT_EQ(empty.detach(), nullptr);
}

TEST(CmStringBuffer, Insert)
{
    struct Case
    {
        const char* start;
        // Valid positions run from 0 to the length inclusive, where the length itself appends.
        // Others, such as 4 or -1 for "abc", leave the string as it was.
        int32 index;
        const char* text;
        int32 length;
        const char* expected;
    } cases[] = {
        {"abc", 0, "xy", -1, "xyabc"},  {"abc", 1, "xy", -1, "axybc"}, {"abc", 3, "xy", -1, "abcxy"},
        {"abc", 4, "xy", -1, "abc"},    {"abc", -1, "xy", -1, "abc"},  {"abc", 1, "xyz", 2, "axybc"},
        {"", 0, "xy", -1, "xy"},        {"", 1, "xy", -1, ""},         {"abc", 1, nullptr, -1, "abc"},
        {"abc", 1, "xy", 0, "abc"},
    };
    for (const Case& c : cases) {
        CmCString s(c.start);
        s.insert(c.index, c.text, c.length);
        EXPECT_STREQ(s.text(), c.expected) << c.start << " at " << c.index;

        CmCString t(c.start);
        // A null text becomes an empty CmCString here, so the null row inserts nothing through
        // this overload either.
        t.insert(c.index, CmCString(c.text), c.length);
        EXPECT_STREQ(t.text(), c.expected) << c.start << " at " << c.index << " (string)";
    }
    CmCString s("ab");
    s.insert(1, '-', 3);
    EXPECT_STREQ(s.text(), "a---b");
    // The text has five characters now, so index 5 appends; index 7 below is one past the new
    // length of 6 and is refused.
    s.insert(5, '+', 1);
    EXPECT_STREQ(s.text(), "a---b+");
    s.insert(7, '+', 1);
    EXPECT_STREQ(s.text(), "a---b+");
}

TEST(CmStringBuffer, RemoveAndReplace)
{
    struct Case
    {
        int32 index;
        // -1 removes up to the end. A range that runs past the end is refused as a whole and not
        // cut short: index 4 with count 5 leaves "abcdef" untouched.
        int32 count;
        const char* expected;
    } removes[] = {
        {2, -1, "ab"}, {4, 5, "abcdef"}, {0, 6, ""}, {1, 2, "adef"}, {-1, 2, "abcdef"},
        {3, 0, "abcdef"}, {6, -1, "abcdef"}, {7, -1, "abcdef"}, {5, 1, "abcde"},
    };
    for (const Case& c : removes) {
        CmCString s("abcdef");
        s.remove(c.index, c.count);
        EXPECT_STREQ(s.text(), c.expected) << "remove(" << c.index << ", " << c.count << ")";
    }

    struct ReplaceCase
    {
        int32 index;
        // Count 0 turns the call into an insertion, so index 6 appends. As with remove, index 4
        // with count 5 does not fit and changes nothing.
        int32 count;
        const char* with;
        int32 length;
        const char* expected;
    } replaces[] = {
        {1, 2, "XYZ", -1, "aXYZdef"}, {1, 2, "X", -1, "aXdef"},   {1, 2, "XY", -1, "aXYdef"},
        {0, 6, "", -1, ""},           {6, 0, "gh", -1, "abcdefgh"}, {2, 1, "XYZ", 1, "abXdef"},
        {7, 0, "X", -1, "abcdef"},    {-1, 1, "X", -1, "abcdef"},   {4, 5, "X", -1, "abcdef"},
    };
    for (const ReplaceCase& c : replaces) {
        CmCString s("abcdef");
        s.replace(c.index, c.count, c.with, c.length);
        EXPECT_STREQ(s.text(), c.expected) << "replace(" << c.index << ", " << c.count << ", " << c.with << ")";
    }

    CmCString s("abcdef");
    s.replace(1, 3, '*', 2);
    EXPECT_STREQ(s.text(), "a**ef");
    s.replace(0, 1, CmCString("ZZ"), -1);
    EXPECT_STREQ(s.text(), "ZZ**ef");

    CmCString chars("a.b.c");
    chars.replace('.', '/');
    EXPECT_STREQ(chars.text(), "a/b/c");
    // The result is the length that remains, not the number of characters removed: "a/b/c" loses
    // two slashes and gives 3.
    EXPECT_EQ(chars.removeChar('/'), 3);
    EXPECT_STREQ(chars.text(), "abc");
    // Zero is the terminator and not part of the text, so nothing is removed.
    EXPECT_EQ(chars.removeChar(0), 3);
    CmCString only("xxx");
    EXPECT_EQ(only.removeChar('x'), 0);
    EXPECT_FALSE(sbHasBlock(only));
}

TEST(CmStringBuffer, ReplaceText)
{
    SbCaseDefaultGuard guard;
    CmCString s("one two one two");
    // With false as the last argument only the first of the two occurrences is replaced.
    EXPECT_EQ(s.replaceText("two", "2", false), 1);
    EXPECT_STREQ(s.text(), "one 2 one two");
    EXPECT_EQ(s.replaceText("one", "1", true), 2);
    EXPECT_STREQ(s.text(), "1 2 1 two");
    EXPECT_EQ(s.replaceText("two", "2", true), 1);
    EXPECT_STREQ(s.text(), "1 2 1 2");
    EXPECT_EQ(s.replaceText("none", "x", true), 0);
    EXPECT_EQ(s.replaceText(nullptr, "x", true), 0);
    // "1" does occur in the text, so the 0 comes from the null replacement, which is refused. An
    // empty replacement deletes, as the nested case below shows.
    EXPECT_EQ(s.replaceText("1", nullptr, true), 0);

    // A replacement that contains the searched text ends.
    CmCString grow("a-a-a");
    EXPECT_EQ(grow.replaceText("a", "aa", true), 2);
    EXPECT_STREQ(grow.text(), "aa-aa-aa");

    // Occurrences that only arise from a replacement are found again when the text shrinks.
    CmCString nested("aabb");
    // Taking "ab" out of "aabb" joins the outer letters into a new "ab", which is removed as well:
    // two replacements and an empty text.
    EXPECT_EQ(nested.replaceText("ab", "", true), 2);
    EXPECT_STREQ(nested.text(), "");

    // The search runs in the default case mode.
    CmCString mixed("Abc abc");
    EXPECT_EQ(mixed.replaceText("abc", "x", true), 1);
    EXPECT_STREQ(mixed.text(), "Abc x");
    CmStringBuffer::setCaseSensitiveDefault(false);
    EXPECT_EQ(mixed.replaceText("ABC", "y", true), 1);
    EXPECT_STREQ(mixed.text(), "y x");
}

TEST(CmStringBuffer, CaseAndTrim)
{
    CmCString s("Hello \xC9t\xE9 World_1");
    s.toUpper();
    EXPECT_STREQ(s.text(), "HELLO \xC9T\xE9 WORLD_1"); // bytes above 0x7F stay
    s.toLower();
    EXPECT_STREQ(s.text(), "hello \xC9t\xE9 world_1");

    struct Case
    {
        const char* in;
        const char* trim;
        const char* trimLeft;
        // Expected from trimToAlnum(false), which strips both ends until a letter or digit is met.
        // The inside is kept, as the blank in "x y" shows.
        const char* alnum;
        // Expected from trimToAlnum(true), where digits are stripped too: "--12ab34--" becomes
        // "ab", and "(1)" becomes empty.
        const char* letters;
    } cases[] = {
        {"  abc  ", "abc", "abc  ", "abc", "abc"},
        {"\t\r\n\v\f x y \n", "x y", "x y \n", "x y", "x y"},
        {"abc", "abc", "abc", "abc", "abc"},
        {"   ", "", "", "", ""},
        {"", "", "", "", ""},
        {"--12ab34--", "--12ab34--", "--12ab34--", "12ab34", "ab"},
        {"(1)", "(1)", "(1)", "1", ""},
    };
    for (const Case& c : cases) {
        CmCString a(c.in), b(c.in), d(c.in), e(c.in);
        EXPECT_STREQ(a.trim().getText(), c.trim) << "trim '" << c.in << "'";
        EXPECT_STREQ(b.trimLeft().getText(), c.trimLeft) << "trimLeft '" << c.in << "'";
        EXPECT_STREQ(d.trimToAlnum(false).getText(), c.alnum) << "trimToAlnum '" << c.in << "'";
        EXPECT_STREQ(e.trimToAlnum(true).getText(), c.letters) << "trimToAlnum letters '" << c.in << "'";
        // A block must exist exactly when text is left, so trimming down to nothing has to free
        // it.
        EXPECT_EQ(sbHasBlock(a), !a.isEmpty());
        EXPECT_EQ(sbHasBlock(b), !b.isEmpty());
        EXPECT_EQ(sbHasBlock(d), !d.isEmpty());
    }
}

TEST(CmStringBuffer, CaseCharacters)
{
    // toUpper and toLower on a whole string leave bytes above 0x7F alone; these character
    // functions also fold code page letters, as the loop below checks.
    EXPECT_EQ(toLowerChar('A'), 'a');
    EXPECT_EQ(toLowerChar('z'), 'z');
    EXPECT_EQ(toUpperChar('a'), 'A');
    EXPECT_EQ(toUpperChar('Z'), 'Z');
    EXPECT_EQ(toUpperChar('1'), '1');
    EXPECT_EQ(toLowerChar(0), 0);

    // Letters of the ANSI code page fold through the system, as the system answers them.
    for (int c = 0x80; c < 0x100; c++) {
        char lower[2] = {char(c), 0};
        char upper[2] = {char(c), 0};
        CharLowerBuffA(lower, 1);
        CharUpperBuffA(upper, 1);
        EXPECT_EQ(toLowerChar((unsigned char)c), lower[0]) << c;
        EXPECT_EQ(toUpperChar((unsigned char)c), upper[0]) << c;
    }
    if (GetACP() == 1252) {
        // The result is cast because a signed char would hold 0xE9 as -23 and not equal the
        // literal.
        EXPECT_EQ((unsigned char)toLowerChar(0xC9), 0xE9);
        EXPECT_EQ((unsigned char)toUpperChar(0xE9), 0xC9);
    }
}

TEST(CmStringBuffer, CaseModes)
{
    SbCaseDefaultGuard guard;
    EXPECT_TRUE(CmStringBuffer::isCaseSensitiveDefault());
    EXPECT_TRUE(isCaseSensitive(kCaseDefault));
    EXPECT_TRUE(isCaseSensitive(kCaseSensitive));
    EXPECT_FALSE(isCaseSensitive(kCaseInsensitive));
    EXPECT_TRUE(isCaseSensitive(3));
    EXPECT_TRUE(isCaseSensitive(-1));
    CmStringBuffer::setCaseSensitiveDefault(false);
    EXPECT_FALSE(isCaseSensitive(kCaseDefault));
    EXPECT_TRUE(isCaseSensitive(kCaseSensitive));
    // Still true although the default is now off: an unknown mode value counts as sensitive and
    // does not fall back to the default.
    EXPECT_TRUE(isCaseSensitive(7));
}

TEST(CmStringBuffer, Find)
{
    SbCaseDefaultGuard guard;
    struct Case
    {
        const char* hay;
        const char* needle;
        // Number of needle characters used, -1 for all: with 2, "bcx" is searched as "bc" and
        // matches at 1 and 4. An empty needle or a length of 0 gives -1, not 0.
        int32 length;
        CmCaseMode mode;
        int32 first;
        // Start of the last match, which may overlap an earlier one: "aa" in "aaaa" starts last at
        // 2.
        int32 last;
    } cases[] = {
        {"abc", "abc", -1, kCaseDefault, 0, 0},
        {"abcabc", "bc", -1, kCaseDefault, 1, 4},
        {"abcabc", "bcx", 2, kCaseDefault, 1, 4},
        {"abc", "", -1, kCaseDefault, -1, -1},
        {"", "a", -1, kCaseDefault, -1, -1},
        {"abc", nullptr, -1, kCaseDefault, -1, -1},
        {"abc", "B", -1, kCaseInsensitive, 1, 1},
        {"abc", "B", -1, kCaseSensitive, -1, -1},
        {"abc", "B", -1, 5, -1, -1},
        {"xABcAbc", "abc", -1, kCaseInsensitive, 1, 4},
        {"ab", "abc", -1, kCaseDefault, -1, -1},
        {"abc", "abc", 0, kCaseDefault, -1, -1},
        {"aaaa", "aa", -1, kCaseDefault, 0, 2},
    };
    for (const Case& c : cases) {
        CmCString s(c.hay);
        EXPECT_EQ(s.find(c.needle, c.length, c.mode), c.first) << c.hay << " / " << (c.needle ? c.needle : "null");
        EXPECT_EQ(s.findLast(c.needle, c.length, c.mode), c.last) << c.hay << " / " << (c.needle ? c.needle : "null");
        if (c.needle) {
            CmCString n(c.needle);
            EXPECT_EQ(s.find(n, c.length, c.mode), c.first) << c.hay << " / " << c.needle << " (string)";
            EXPECT_EQ(s.findLast(n, c.length, c.mode), c.last) << c.hay << " / " << c.needle << " (string)";
        }
    }

    CmCString s("abcABC");
    EXPECT_EQ(s.find('B'), 4);
    EXPECT_EQ(s.find('b', kCaseInsensitive), 1);
    EXPECT_EQ(s.findLast('b', kCaseInsensitive), 4);
    EXPECT_EQ(s.findLast('a'), 0);
    EXPECT_EQ(s.find('z'), -1);
    EXPECT_EQ(CmCString().find('a'), -1);
    EXPECT_EQ(CmCString().findLast('a'), -1);
    EXPECT_EQ(CmCString("a_A").find('_', kCaseInsensitive), 1);

    // kCaseDefault is resolved at the time of the call, so the same search gives -1 here and 1
    // once the default is switched off.
    EXPECT_EQ(CmCString("abc").find("B", -1, kCaseDefault), -1);
    CmStringBuffer::setCaseSensitiveDefault(false);
    EXPECT_EQ(CmCString("abc").find("B", -1, kCaseDefault), 1);
    EXPECT_EQ(CmCString("abc").find('B', kCaseDefault), 1);
    EXPECT_EQ(CmCString("abc").find("B", -1, kCaseSensitive), -1);
}

TEST(CmStringBuffer, FindNumber)
{
    struct Case
    {
        const char* text;
        bool found;
        // Value of the first run of digits. A sign is not part of it, so "-42" gives 42; a dot
        // ends it, so "v1.25" gives 1; a number too large for int32 is held at INT32_MAX.
        int32 value;
    } cases[] = {
        {"abc123def", true, 123}, {"-42", true, 42}, {"x", false, 0}, {"", false, 0},
        {"v1.25", true, 1},       {"0007", true, 7}, {"99999999999", true, INT32_MAX},
    };
    for (const Case& c : cases) {
        // No row expects -5, so the rows without digits also prove that findNumber writes 0 when
        // it returns false.
        int32 value = -5;
        EXPECT_EQ(CmCString(c.text).findNumber(&value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(CmStringBuffer, Compare)
{
    SbCaseDefaultGuard guard;
    struct Case
    {
        const char* a;
        const char* b;
        // The underscore rows pin down the folding direction. '_' (0x5F) lies between 'A' (0x41)
        // and 'a' (0x61), and in insensitive mode it sorts before "A" because letters are compared
        // in lower case. Folding to upper case would reverse that.
        CmCaseMode mode;
        int expectedSign;
    } cases[] = {
        {"abc", "abc", kCaseDefault, 0},  {"abc", "abd", kCaseDefault, -1}, {"abd", "abc", kCaseDefault, 1},
        {"ab", "abc", kCaseDefault, -1},  {"abc", "ab", kCaseDefault, 1},   {"Abc", "abc", kCaseSensitive, -1},
        {"Abc", "abc", kCaseInsensitive, 0}, {"\xE9", "a", kCaseDefault, 1}, // bytes compare unsigned
        {"_", "a", kCaseSensitive, -1},   {"_", "A", kCaseSensitive, 1},    {"_", "a", kCaseInsensitive, -1},
        {"_", "A", kCaseInsensitive, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sbSign(CmCString(c.a).compare(c.b, c.mode)), c.expectedSign) << c.a << " vs " << c.b;
        EXPECT_EQ(sbSign(CmCString(c.a).compare(CmCString(c.b), c.mode)), c.expectedSign) << c.a << " vs " << c.b;
    }

    // Case-sensitive results are exactly -1, 0 or 1.
    EXPECT_EQ(CmCString("a").compare("z", kCaseSensitive), -1);
    EXPECT_EQ(CmCString("z").compare("a", kCaseSensitive), 1);

    // Strings without a block, empty texts and null.
    CmCString none;
    // A string without a block sorts after a non-empty text, the reverse of the block with an
    // empty text further down. Both equal an empty or null text.
    EXPECT_EQ(none.compare("abc"), 1);
    EXPECT_EQ(CmCString("abc").compare(nullptr), -1);
    EXPECT_EQ(none.compare(CmCString()), 0);
    EXPECT_EQ(none.compare(""), 0);
    EXPECT_EQ(none.compare(nullptr), 0);

    // A block that holds an empty text orders before every non-empty text.
    CmCString emptyBlock;
    // fromUtf8 allocates a block even for an empty text, a state that assigning an empty text does
    // not leave behind.
    ASSERT_TRUE(emptyBlock.fromUtf8(""));
    EXPECT_TRUE(sbHasBlock(emptyBlock));
    EXPECT_EQ(emptyBlock.length(), 0);
    EXPECT_LT(emptyBlock.compare("abc"), 0);
    EXPECT_EQ(emptyBlock.compare(nullptr), 0);
    EXPECT_EQ(emptyBlock.compare(""), 0);
    EXPECT_EQ(emptyBlock.compare(none), 0);

    EXPECT_TRUE(CmCString("x") == "x");
    EXPECT_TRUE(CmCString("x") != "X");
    EXPECT_TRUE(CmCString("x") == CmCString("x"));
    EXPECT_TRUE(CmCString() == "");
    EXPECT_TRUE(CmCString() == nullptr);
    CmStringBuffer::setCaseSensitiveDefault(false);
    EXPECT_TRUE(CmCString("x") == "X");
    EXPECT_EQ(CmCString("Abc").compare("aBC"), 0);
}

TEST(CmStringBuffer, BoundedCompare)
{
    struct Case
    {
        const char* own;
        const char* other;
        // Compares at most this many characters, -1 for the whole texts. For "abcdef" against
        // "abc", length 3 gives equal, while 5 reaches 'd' against the terminator and gives 1.
        int32 length;
        CmCaseMode mode;
        // Length 0 gives equal even without a block. Otherwise a missing block gives 1, also
        // against null. A string with text counts as equal to null here, while the unbounded
        // compare gives -1.
        int expectedSign;
    } cases[] = {
        {"abcdef", "abc", 3, kCaseDefault, 0},    {"abcdef", "abc", 5, kCaseDefault, 1},
        {"abc", "abcdef", -1, kCaseDefault, -1},  {"abc", "abc", -1, kCaseDefault, 0},
        {"abd", "abcdef", 3, kCaseDefault, 1},    {"abcdef", "ABC", 3, kCaseInsensitive, 0},
        {"abcdef", "ABC", 3, kCaseSensitive, 1},  {"abc", nullptr, -1, kCaseDefault, 0},
        {"abc", "xyz", 0, kCaseDefault, 0},       {nullptr, "abc", 0, kCaseDefault, 0},
        {nullptr, "abc", 2, kCaseDefault, 1},     {nullptr, nullptr, -1, kCaseDefault, 1},
    };
    for (const Case& c : cases) {
        CmCString own(c.own);
        EXPECT_EQ(sbSign(own.compare(c.other, c.length, c.mode)), c.expectedSign)
            << (c.own ? c.own : "null") << " vs " << (c.other ? c.other : "null") << " / " << c.length;
        // Null goes only through the pointer overload, since a CmCString built from null would be
        // an empty string and test something else.
        if (c.other) {
            EXPECT_EQ(sbSign(own.compare(CmCString(c.other), c.length, c.mode)), c.expectedSign);
        }
    }
}

TEST(CmStringBuffer, SubStringRegionCopyTo)
{
    CmCString s("abcdef");
    struct Case
    {
        int32 start;
        // Too large a count is cut to what is left, unlike in remove: from 2, both -1 and 100 give
        // "cdef". A start outside the text gives an empty string.
        int32 count;
        const char* expected;
    } subs[] = {
        {2, -1, "cdef"}, {2, 100, "cdef"}, {6, 1, ""}, {-1, 2, ""}, {0, 2, "ab"}, {5, 1, "f"}, {1, 0, ""},
    };
    for (const Case& c : subs) {
        CmStringBuffer sub = s.subString(c.start, c.count);
        EXPECT_STREQ(sub.getText(), c.expected) << c.start << ", " << c.count;
    }

    struct RegionCase
    {
        int32 start;
        int32 count;
        // Expected distance from the start of the text. An out-of-range start moves to the nearest
        // character: -3 becomes 0, and 10 becomes 5, which leaves a count of 1.
        int32 offset;
        int32 expectedCount;
    } regions[] = {
        {-3, 2, 0, 2}, {10, 2, 5, 1}, {1, -4, 1, 0}, {2, 3, 2, 3}, {2, 100, 2, 4},
    };
    for (const RegionCase& c : regions) {
        // The region points straight into its owner's text and holds no copy, so it is usable only
        // while that block stays in place.
        CmStringRegion r = s.region(c.start, c.count);
        EXPECT_EQ(r.start, s.text() + c.offset) << c.start << ", " << c.count;
        EXPECT_EQ(r.count, c.expectedCount) << c.start << ", " << c.count;
        EXPECT_EQ(r.owner, &s);
    }
    CmCString empty;
    CmStringRegion none = empty.region(0, 5);
    EXPECT_EQ(none.count, 0);
    EXPECT_STREQ(CmCString(none).text(), "");

    CmCString fromRegion(s.region(1, 3));
    EXPECT_STREQ(fromRegion.text(), "bcd");

    char out[16];
    // The filler shows that copyTo writes the terminator itself; without it the text would run on
    // into 'z' characters.
    std::memset(out, 'z', sizeof(out));
    EXPECT_EQ(s.copyTo(out, 1, 3), 3);
    EXPECT_STREQ(out, "bcd");
    EXPECT_EQ(s.copyTo(out, 0, -1), 6);
    EXPECT_STREQ(out, "abcdef");
    std::strcpy(out, "keep");
    // Four plus three passes the end at 6, so the copy is refused: the result is 0 and the buffer
    // keeps its text.
    EXPECT_EQ(s.copyTo(out, 4, 3), 0);
    EXPECT_EQ(s.copyTo(out, -1, 2), 0);
    EXPECT_EQ(s.copyTo(out, 1, -1), 0); // the whole length from 1 runs past the end
    EXPECT_EQ(s.copyTo(nullptr, 0, 2), 0);
    EXPECT_STREQ(out, "keep");
}

TEST(CmStringBuffer, RegionOverwritesInPlace)
{
    CmCString s("abcdef");
    CmStringRegion r = s.region(1, 3);
    // The window is three characters wide, so the W is dropped and the 'e' behind the window
    // survives.
    r.assign("XYZW");
    EXPECT_STREQ(s.text(), "aXYZef");
    // One character is written and the rest of the window stays, unlike copyFrom below, which
    // fills the rest with zeros.
    r.assign("Q", 1);
    EXPECT_STREQ(s.text(), "aQYZef");
    r.copyFrom("12", 5);
    EXPECT_STREQ(s.text(), "a12"); // the rest of the window becomes zero bytes, which cuts the text
    EXPECT_EQ(s.length(), 3);

    CmCString t("abcdef");
    CmCString source("uvwxyz");
    CmStringRegion window = t.region(2, 2);
    window.assign(source);
    EXPECT_STREQ(t.text(), "abuvef");
    window.assign(source.region(4, 2));
    EXPECT_STREQ(t.text(), "abyzef");
    EXPECT_EQ(window.compare("yz"), 0);
    EXPECT_EQ(window.compare(CmCString("YZ"), kCaseInsensitive), 0);
    EXPECT_GT(window.compare("ya"), 0);
    // A window that goes on after the other text has ended is the greater one.
    EXPECT_GT(window.compare("y"), 0);
}

TEST(CmStringBuffer, ToInt64)
{
    struct Case
    {
        const char* text;
        // Leading white space and one sign are accepted, and parsing stops at the first character
        // that is not a digit. The sign must touch the digits, so "- 5" gives 0. Values outside
        // the range are held at the nearest limit instead of wrapping.
        int64 value;
    } cases[] = {
        {"  -42xyz", -42},
        {"", 0},
        {"abc", 0},
        {"+17", 17},
        {"\t\n 9", 9},
        {"- 5", 0},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999", INT64_MIN},
        {"123456789012", 123456789012LL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CmCString(c.text).toInt64(), c.value) << c.text;
    EXPECT_EQ(CmCString().toInt64(), 0);
}

TEST(CmStringBuffer, Format)
{
    CmCString s;
    s.format("%d-%s-%c", 42, "x", 'y');
    EXPECT_STREQ(s.text(), "42-x-y");
    // The cast matters: a variable argument must have the width its format names, and %I64d reads
    // 64 bits.
    s.format("%I64d", int64(-1234567890123LL));
    EXPECT_STREQ(s.text(), "-1234567890123");
    s.format("%I64u", uint64(18446744073709551615ULL));
    EXPECT_STREQ(s.text(), "18446744073709551615");
    s.format("%.2lf", 3.14159);
    EXPECT_STREQ(s.text(), "3.14");
    s.format("%s", "");
    EXPECT_FALSE(sbHasBlock(s));
    s.format(nullptr);
    EXPECT_TRUE(s.isEmpty());

    // A result longer than the buffer keeps its first 4095 characters.
    std::string big(5000, 'q');
    s.format("%s", big.c_str());
    EXPECT_EQ(s.length(), 4095);
    EXPECT_EQ(std::string(s.text()), big.substr(0, 4095));

    // No argument length writes past the buffer: arguments far larger than it, in several places.
    std::string huge(100000, 'h');
    s.format("%s|%s|%d", huge.c_str(), huge.c_str(), 7);
    EXPECT_EQ(s.length(), 4095);
    // The width alone pads the number to 5000 characters, so the cut falls inside the first field.
    s.format("%5000d|%s", 1, huge.c_str());
    EXPECT_EQ(s.length(), 4095);
    s.format("%.*s", 3, huge.c_str());
    EXPECT_STREQ(s.text(), "hhh");

    // Chained formatting into the same string.
    CmCString t("prefix");
    // The argument points into the block that the result replaces, so the new text has to be
    // complete before that block is released.
    t.format("%s+%s", t.text(), "tail");
    EXPECT_STREQ(t.text(), "prefix+tail");
}

TEST(CmStringBuffer, Join)
{
    CmCString a("ab");
    CmCString b("cd");
    EXPECT_STREQ(CmCString(a + b).text(), "abcd");
    EXPECT_STREQ(CmCString(a + "x").text(), "abx");
    EXPECT_STREQ(CmCString("x" + a).text(), "xab");
    EXPECT_STREQ(CmCString(a + 'z').text(), "abz");
    EXPECT_STREQ(CmCString('z' + a).text(), "zab");
    EXPECT_STREQ(CmCString(CmCString() + CmCString()).text(), "");
    EXPECT_STREQ(CmCString(a + a).text(), "abab");
    CmCString chained;
    // Step by step the text is "a", "abb", "abbcd", "<abbcd" and "<abbcd>".
    chained.append("a").append('b', 2).append(CmCString("cde"), 2).insert(0, "<").append('>');
    EXPECT_STREQ(chained.text(), "<abbcd>");
}

TEST(CmStringBuffer, ExhaustedMemoryLeavesTheStringUnchanged)
{
    CmCString s("keep");
    // The old text may be given up only once the new block has been obtained.
    s.append('x', 0x7FFFFFF0);
    EXPECT_STREQ(s.text(), "keep");
    // Four existing characters plus 0x7FFFFFFE make 0x80000002, more than an int32 can hold, so
    // this covers the length sum as well as the allocation.
    s.insert(2, 'x', 0x7FFFFFFE);
    EXPECT_STREQ(s.text(), "keep");
    s.assign('x', 0x7FFFFFF0);
    EXPECT_STREQ(s.text(), "keep");
    EXPECT_FALSE(s.resize(0x7FFFFFF0));
    EXPECT_STREQ(s.text(), "keep");
    EXPECT_FALSE(s.resize(-1));
    EXPECT_STREQ(s.text(), "keep");
}

TEST(CmStringBuffer, Resize)
{
    CmCString s;
    ASSERT_TRUE(s.resize(3));
    EXPECT_EQ(s.length(), 0); // a new block starts with an empty text
    // The block has room for three characters and the terminator, so all 4 bytes of the literal
    // fit. text() returns a const pointer, hence the cast.
    std::memcpy(const_cast<char*>(s.text()), "abc", 4);
    EXPECT_STREQ(s.text(), "abc");
    // Shrinking keeps the front of the text and must write a new terminator behind it.
    ASSERT_TRUE(s.resize(1));
    EXPECT_STREQ(s.text(), "a");
    EXPECT_EQ(sbBlockSize(s), 2u);
    ASSERT_TRUE(s.resize(0));
    EXPECT_FALSE(sbHasBlock(s));
}

TEST(CmStringBuffer, WideConversions)
{
    // UTF-16 text is held in uint16 units; on Windows wchar_t has the same width, which is why the
    // casts to wchar_t further down work.
    const uint16 hello[] = {'h', 'e', 'l', 'l', 'o', 0};
    CmCString s;
    ASSERT_TRUE(s.fromWide(hello));
    EXPECT_STREQ(s.text(), "hello");
    ASSERT_TRUE(s.fromWide(hello, 3));
    EXPECT_STREQ(s.text(), "hel");
    // A count of 0 and a null source are not failures: both return true and leave an empty string.
    ASSERT_TRUE(s.fromWide(hello, 0));
    EXPECT_FALSE(sbHasBlock(s));
    ASSERT_TRUE(s.fromWide(nullptr));
    EXPECT_TRUE(s.isEmpty());

    // Characters of the ANSI code page come out as the system converts them.
    const uint16 accented[] = {0x00E9, 'a', 0x00FC, 0};
    char expected[16] = {0};
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(accented), -1, expected, sizeof(expected),
                        nullptr, nullptr);
    ASSERT_TRUE(s.fromWide(accented));
    EXPECT_STREQ(s.text(), expected);

    uint16 back[16];
    // Sets each unit to 0xCCCC, so that a unit written too far shows up.
    std::memset(back, 0xCC, sizeof(back));
    ASSERT_TRUE(CmCString("hello").toWide(back));
    EXPECT_EQ(std::memcmp(back, hello, sizeof(hello)), 0);
    EXPECT_EQ(back[6], 0xCCCC); // nothing written past the terminator
    EXPECT_FALSE(CmCString("hello").toWide(back, 5)); // no room for the terminator
    EXPECT_TRUE(CmCString("hello").toWide(back, 6));
    ASSERT_TRUE(CmCString().toWide(back));
    EXPECT_EQ(back[0], 0);
    EXPECT_FALSE(CmCString("x").toWide(nullptr));

    if (GetACP() == 1252) {
        ASSERT_TRUE(CmCString("\xE9t\xE9").toWide(back));
        EXPECT_EQ(back[0], 0x00E9);
        EXPECT_EQ(back[2], 0x00E9);
        EXPECT_EQ(back[3], 0);
    }
}

TEST(CmStringBuffer, WideConversionOfDoubleByteTextFitsItsBlock)
{
    // Under a double-byte code page every unit may need two bytes; the converted text must still end
    // in a terminator inside the block. Whatever the code page here, the text round-trips as the system
    // converts it.
    const uint16 text[] = {0x65E5, 0x672C, 0x8A9E, 'a', 0};
    char expected[32] = {0};
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), -1, expected, sizeof(expected), nullptr,
                        nullptr);
    CmCString s;
    ASSERT_TRUE(s.fromWide(text));
    EXPECT_STREQ(s.text(), expected);
    ASSERT_TRUE(s.fromWide(text, 2));
    EXPECT_LE(s.length(), 4);

    // Only double-byte characters: the converted text and its terminator need more than two bytes a unit.
    const uint16 wideOnly[] = {0x65E5, 0x672C, 0x8A9E, 0};
    std::memset(expected, 0, sizeof(expected));
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(wideOnly), -1, expected, sizeof(expected),
                        nullptr, nullptr);
    ASSERT_TRUE(s.fromWide(wideOnly));
    EXPECT_STREQ(s.text(), expected);
    // With an explicit count the terminator is not among the three units. In a double-byte page
    // they become 6 bytes, 7 with the terminator, so a block of two bytes a unit would be one
    // short.
    ASSERT_TRUE(s.fromWide(wideOnly, 3));
    EXPECT_STREQ(s.text(), expected);

    uint16 back[8];
    ASSERT_TRUE(s.toWide(back));
    // The exact round trip is checked only in these double-byte pages; a page without the
    // characters loses them in the conversion.
    if (GetACP() == 932 || GetACP() == 936 || GetACP() == 949 || GetACP() == 950) {
        EXPECT_EQ(s.length(), 6);
        EXPECT_EQ(std::memcmp(back, wideOnly, sizeof(wideOnly)), 0);
    }
}

TEST(CmStringBuffer, LowByteConversions)
{
    // Only the low byte of each unit is kept and no code page is consulted: 0xFFE9 becomes 0xE9
    // and 0x0142 becomes 0x42.
    const uint16 wide[] = {'a', 0xFFE9, 0x0142, 'z', 0};
    CmCString s;
    ASSERT_TRUE(s.fromWideLowBytes(wide));
    EXPECT_STREQ(s.text(), "a\xE9\x42z");
    ASSERT_TRUE(s.fromWideLowBytes(wide, 3));
    EXPECT_STREQ(s.text(), "a\xE9"); // at most count - 1 units
    ASSERT_TRUE(s.fromWideLowBytes(wide, 100));
    EXPECT_STREQ(s.text(), "a\xE9\x42z"); // stops at the terminator
    ASSERT_TRUE(s.fromWideLowBytes(wide, 0));
    EXPECT_FALSE(sbHasBlock(s));
    ASSERT_TRUE(s.fromWideLowBytes(wide, 1));
    EXPECT_TRUE(s.isEmpty());

    uint16 out[8];
    std::memset(out, 0xCC, sizeof(out));
    ASSERT_TRUE(CmCString("a\xE9z").toWideBytes(out));
    EXPECT_EQ(out[0], 'a');
    // Bytes are widened with their sign, so 0xE9 becomes 0xFFE9. toWide goes through the code page
    // instead and gives 0x00E9 for the same byte in page 1252.
    EXPECT_EQ(out[1], 0xFFE9);
    EXPECT_EQ(out[2], 'z');
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[4], 0xCCCC);

    std::memset(out, 0xCC, sizeof(out));
    ASSERT_TRUE(CmCString("abcdef").toWideBytes(out, 3));
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 'b');
    EXPECT_EQ(out[2], 0); // the last unit written is always 0
    EXPECT_EQ(out[3], 0xCCCC);

    std::memset(out, 0xCC, sizeof(out));
    CmCString().toWideBytes(out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0xCCCC);
    // With a count of 0 not even the terminator is written, so the filler stays.
    CmCString("abc").toWideBytes(out + 1, 0);
    EXPECT_EQ(out[1], 0xCCCC);

    // The round trip restores the bytes.
    ASSERT_TRUE(CmCString("\xE9").toWideBytes(out));
    // Dropping the high byte undoes the sign-extended widening: 0xFFE9 becomes 0xE9 again.
    ASSERT_TRUE(s.fromWideLowBytes(out));
    EXPECT_STREQ(s.text(), "\xE9");
}

TEST(CmStringBuffer, Utf8)
{
    CmCString s;
    ASSERT_TRUE(s.fromUtf8("plain"));
    EXPECT_STREQ(s.text(), "plain");

    // "é" and "日" in UTF-8: the result is what the system's ANSI conversion makes of them.
    const char* utf8 = "\xC3\xA9-\xE6\x97\xA5";
    const wchar_t wide[] = {0x00E9, '-', 0x65E5, 0};
    char expected[16] = {0};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, expected, sizeof(expected), nullptr, nullptr);
    ASSERT_TRUE(s.fromUtf8(utf8));
    EXPECT_STREQ(s.text(), expected);
    if (GetACP() == 1252) {
        // Page 1252 has the first character as one byte but lacks the last one, which the system
        // replaces with '?'.
        EXPECT_STREQ(s.text(), "\xE9-?");
    }

    ASSERT_TRUE(s.fromUtf8(nullptr));
    EXPECT_TRUE(s.isEmpty());

    // A long text is sized in full.
    std::string longText;
    for (int i = 0; i < 3000; i++)
        longText += "\xC3\xA9x";
    const wchar_t pair[] = {0x00E9, 'x', 0};
    // Without an output buffer the call only returns the number of bytes needed. The length 2
    // leaves the terminator out, so the figure can be multiplied by 3000.
    int pairBytes = WideCharToMultiByte(CP_ACP, 0, pair, 2, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(s.fromUtf8(longText.c_str()));
    EXPECT_EQ(s.length(), 3000 * pairBytes);
}

TEST(CmStringBuffer, WideTextLength)
{
    const uint16 text[] = {'a', 'b', 'c', 0, 'x'};
    // The terminator is counted when it is reached, so "abc" gives 4. A smaller limit wins, so 2
    // gives 2, and the 'x' behind the terminator is not counted.
    EXPECT_EQ(wideTextLength(-1, text), 4);
    EXPECT_EQ(wideTextLength(10, text), 4);
    EXPECT_EQ(wideTextLength(2, text), 2);
    EXPECT_EQ(wideTextLength(4, text), 4);
    EXPECT_EQ(wideTextLength(0, text), 0);
    EXPECT_EQ(wideTextLength(-1, nullptr), 0);
}
