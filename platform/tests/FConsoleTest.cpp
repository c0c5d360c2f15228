/*
 * Tests the console class and its progress display against a simulated screen instead of a real
 * console window. The fixture installs a table of replacement functions for the system calls, and
 * these reach the current test's FakeScreen through one global pointer. Text written by the
 * console lands in the cells with the plain attribute, after which the console's own fill calls
 * give it colour, so the tests can check characters and colours separately. Deferred writes travel
 * through the messenger and show on the screen only once the posted messages are dispatched.
 */
#include "platform/console/FStdConsole.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "platform/console/FConsoleProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A screen buffer of 80 by 25 cells standing in for the system's console; written text gets the
// attribute 0x07, so only the console's own colouring changes it.
struct FakeScreen
{
    static const int32 kWidth = 80;
    static const int32 kHeight = 25;
    std::vector<char> chars = std::vector<char>(kWidth * kHeight, '.');
    std::vector<WORD> attributes = std::vector<WORD>(kWidth * kHeight, 0x07);
    int32 x = 0;
    int32 y = 0;
    std::string input;
    CONSOLE_CURSOR_INFO cursor = {25, TRUE};
    // When false, fakeStdHandle answers INVALID_HANDLE_VALUE for input and output alike.
    bool handles = true;
    bool allocated = false;

    // Rows lie one after another in the vector, so row 3 starts at cell 240; r must be between 0
    // and 24.
    std::string row(int32 r) const { return std::string(&chars[r * kWidth], kWidth); }
    WORD attributeAt(int32 column, int32 r) const { return attributes[r * kWidth + column]; }
};

// The replaced functions have no context parameter, so they find the screen here. It is set only
// between SetUp and TearDown.
FakeScreen* gScreen = nullptr;

// Mere marker values: the fakes ignore the handle they are passed, and the two only have to differ
// from INVALID_HANDLE_VALUE.
HANDLE kOut = reinterpret_cast<HANDLE>(0x100);
HANDLE kIn = reinterpret_cast<HANDLE>(0x200);

BOOL WINAPI fakeAlloc()
{
    gScreen->allocated = true;
    return TRUE;
}

HANDLE WINAPI fakeStdHandle(DWORD which)
{
    if (!gScreen->handles)
        return INVALID_HANDLE_VALUE;
    return which == STD_OUTPUT_HANDLE ? kOut : kIn;
}

// Writes at the cursor and moves it on, wrapping after column 79. A newline also returns to column
// 0, while a carriage return would be stored as a character. Nothing scrolls, so tests must keep
// their text within the 25 rows.
BOOL WINAPI fakeWrite(HANDLE, const void* text, DWORD count, LPDWORD written, LPVOID)
{
    const char* p = static_cast<const char*>(text);
    for (DWORD i = 0; i < count; ++i) {
        if (p[i] == '\n') {
            gScreen->x = 0;
            ++gScreen->y;
            continue;
        }
        gScreen->chars[gScreen->y * FakeScreen::kWidth + gScreen->x] = p[i];
        gScreen->attributes[gScreen->y * FakeScreen::kWidth + gScreen->x] = 0x07;
        if (++gScreen->x == FakeScreen::kWidth) {
            gScreen->x = 0;
            ++gScreen->y;
        }
    }
    *written = count;
    return TRUE;
}

// Takes characters off the front of the input. With no input left it still succeeds but reports 0
// characters read, which stands for the end of the input.
BOOL WINAPI fakeRead(HANDLE, LPVOID buffer, DWORD count, LPDWORD read, LPVOID)
{
    DWORD n = 0;
    while (n < count && !gScreen->input.empty()) {
        static_cast<char*>(buffer)[n++] = gScreen->input[0];
        gScreen->input.erase(0, 1);
    }
    *read = n;
    return TRUE;
}

BOOL WINAPI fakeInfo(HANDLE, PCONSOLE_SCREEN_BUFFER_INFO info)
{
    *info = CONSOLE_SCREEN_BUFFER_INFO();
    info->dwSize.X = FakeScreen::kWidth;
    info->dwSize.Y = FakeScreen::kHeight;
    info->dwCursorPosition.X = SHORT(gScreen->x);
    info->dwCursorPosition.Y = SHORT(gScreen->y);
    return TRUE;
}

BOOL WINAPI fakeFillChars(HANDLE, CHAR c, DWORD count, COORD start, LPDWORD written)
{
    // The fill runs over cells in sequence and crosses row ends: 4 cells from column 78 of row 3
    // are cells 318 to 321, the last two of that row and the first two of the next. It stops at
    // the end of the screen.
    DWORD first = DWORD(start.Y * FakeScreen::kWidth + start.X);
    for (DWORD i = first; i < first + count && i < gScreen->chars.size(); ++i)
        gScreen->chars[i] = c;
    *written = count;
    return TRUE;
}

BOOL WINAPI fakeFillAttributes(HANDLE, WORD attribute, DWORD count, COORD start, LPDWORD written)
{
    DWORD first = DWORD(start.Y * FakeScreen::kWidth + start.X);
    for (DWORD i = first; i < first + count && i < gScreen->attributes.size(); ++i)
        gScreen->attributes[i] = attribute;
    *written = count;
    return TRUE;
}

BOOL WINAPI fakeSetCursor(HANDLE, COORD position)
{
    gScreen->x = position.X;
    gScreen->y = position.Y;
    return TRUE;
}

BOOL WINAPI fakeGetCursorInfo(HANDLE, PCONSOLE_CURSOR_INFO info)
{
    *info = gScreen->cursor;
    return TRUE;
}

BOOL WINAPI fakeSetCursorInfo(HANDLE, const CONSOLE_CURSOR_INFO* info)
{
    gScreen->cursor = *info;
    return TRUE;
}

// The entries are matched by position, so their order must follow the members of FConsoleApi.
const FConsoleApi kFakeApi = {&fakeAlloc,   &fakeStdHandle,      &fakeWrite,         &fakeRead,
                              &fakeInfo,    &fakeFillChars,      &fakeFillAttributes, &fakeSetCursor,
                              &fakeGetCursorInfo, &fakeSetCursorInfo};

class FConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer is set before the table, since each fake that touches the screen
        // dereferences it unchecked.
        gScreen = &screen;
        previous = FStdConsole::setApi(&kFakeApi);
    }
    void TearDown() override
    {
        // Undone in reverse order, so the fakes are out of use before the pointer becomes null.
        FStdConsole::setApi(previous);
        gScreen = nullptr;
    }
    // A console held in a local of the test body is let go before TearDown puts the old table
    // back.
    CmRef<FStdConsole> console() { return CmRef<FStdConsole>::adopt(new FStdConsole()); }

    FakeScreen screen;
    const FConsoleApi* previous = nullptr;
};

TEST(FStdConsoleColors, IndicesGiveTheirAttributeBits)
{
    struct Case
    {
        int32 index;
        uint16 bits;
    };
    // From 12 to 26 the indices form groups of three, the middle one with the intensity bit 8
    // added: 12 and 14 give 4, 13 gives 12. Indices 27 and -1 give 0. As a background the bits
    // move up by four, so 13 becomes 0xC0.
    const Case cases[] = {{0, 0},   {1, 15},  {2, 7},   {11, 7},  {12, 4},  {13, 12}, {14, 4},
                          {15, 2},  {16, 10}, {17, 2},  {18, 1},  {19, 9},  {20, 1},  {21, 5},
                          {22, 13}, {23, 5},  {24, 6},  {25, 14}, {26, 6},  {27, 0},  {-1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(FStdConsole::colorBits(c.index, false), c.bits) << c.index;
        EXPECT_EQ(FStdConsole::colorBits(c.index, true), uint16(c.bits << 4)) << c.index;
    }
}

TEST_F(FConsoleTest, WritesInItsColoursAndSwapsThem)
{
    auto out = console();
    EXPECT_EQ(out->getAttribute(), 0x07); // 7 on 0 after construction
    out->setForeground(13);
    out->setBackground(0);
    EXPECT_EQ(out->getAttribute(), 0x0C); // bright red on black
    EXPECT_EQ(out->writeText("ab"), 2);
    EXPECT_EQ(screen.row(0).substr(0, 3), "ab.");
    EXPECT_EQ(screen.attributeAt(0, 0), 0x0C);
    EXPECT_EQ(screen.attributeAt(1, 0), 0x0C);
    // The cell behind the text keeps 0x07, so exactly the two written cells were coloured.
    EXPECT_EQ(screen.attributeAt(2, 0), 0x07);
    out->swapColors();
    EXPECT_EQ(out->getForeground(), 0);
    EXPECT_EQ(out->getBackground(), 13);
    EXPECT_EQ(out->getAttribute(), 0xC0); // black on red
    EXPECT_EQ(out->writeText(""), 0);
}

TEST_F(FConsoleTest, TextThatWrapsColoursBothRows)
{
    auto out = console();
    out->setForeground(16);
    // Only two columns are left in row 3, so the four characters of the printf split evenly over
    // two rows.
    out->setCursorPosition(FConsolePoint{78, 3});
    EXPECT_EQ(out->printf("%s%d", "ab", 12), 4);
    EXPECT_EQ(screen.row(3).substr(78), "ab");
    EXPECT_EQ(screen.row(4).substr(0, 3), "12.");
    for (int32 column : {78, 79})
        EXPECT_EQ(screen.attributeAt(column, 3), 0x0A) << column;
    for (int32 column : {0, 1})
        EXPECT_EQ(screen.attributeAt(column, 4), 0x0A) << column;
    EXPECT_EQ(screen.attributeAt(2, 4), 0x07);
    EXPECT_EQ(screen.attributeAt(77, 3), 0x07);
    FConsolePoint at = {0, 0};
    out->getCursorPosition(at);
    EXPECT_EQ(at.h, 2);
    EXPECT_EQ(at.v, 4);
}

TEST_F(FConsoleTest, ReadsLinesAndCharacters)
{
    auto in = console();
    // The line end is two characters. That the next readChar gives X shows that both were
    // consumed, though neither is in the line or its length.
    screen.input = std::string("ab\r\nX");
    CmCString line;
    EXPECT_EQ(in->readLine(line), 2);
    EXPECT_STREQ(line.text(), "ab");
    EXPECT_EQ(in->readChar(), 'X');
    EXPECT_EQ(in->readChar(), 0);
    screen.input = "tail";
    EXPECT_EQ(in->readLine(line), 4); // the input ends the line too
    EXPECT_STREQ(line.text(), "tail");
}

TEST_F(FConsoleTest, ClearsScreenAndLinesAndHandlesTheCursor)
{
    auto out = console();
    out->writeText("first\nsecond");
    // Index 18 has the bits 1, which as background make 0x10; with the foreground still 7 the
    // cleared cells get 0x17.
    out->setBackground(18);
    out->clearLine(1);
    EXPECT_EQ(screen.row(1), std::string(80, ' '));
    EXPECT_EQ(screen.attributeAt(40, 1), 0x17);
    EXPECT_EQ(screen.row(0).substr(0, 5), "first");
    // Clearing a line also moves the cursor to its start; it stood at column 6 after "second".
    EXPECT_EQ(screen.x, 0);
    EXPECT_EQ(screen.y, 1);
    out->clearScreen();
    EXPECT_EQ(screen.row(0), std::string(80, ' '));
    EXPECT_EQ(screen.attributeAt(79, 24), 0x17);
    FConsolePoint size = {0, 0};
    out->getSize(size);
    EXPECT_EQ(size.h, 80);
    EXPECT_EQ(size.v, 25);

    out->showCursor(false);
    EXPECT_FALSE(out->isCursorVisible());
    out->showCursor(true);
    EXPECT_TRUE(out->isCursorVisible());
    // Heights in percent of a character cell for the size kinds 0, 1 and 2.
    const DWORD sizes[] = {1, 50, 100};
    for (int32 kind = 0; kind < 3; ++kind) {
        out->setCursorSize(kind);
        EXPECT_EQ(screen.cursor.dwSize, sizes[kind]);
    }
    EXPECT_TRUE(out->hasScreen());
}

TEST_F(FConsoleTest, WithoutHandlesNothingHappens)
{
    // Switched off before the console is made, so it cannot pick up a valid handle at any point.
    screen.handles = false;
    auto out = console();
    EXPECT_EQ(out->writeText("x"), 0);
    EXPECT_EQ(out->printf("%d", 1), 0);
    // Input is waiting, so the 0 from readChar comes from the lacking handle and not from an empty
    // input.
    screen.input = "a\r";
    EXPECT_EQ(out->readChar(), 0);
    out->clearScreen();
    EXPECT_EQ(screen.row(0), std::string(80, '.'));
    EXPECT_FALSE(out->isCursorVisible());
}

TEST_F(FConsoleTest, AllocatesAConsoleOfItsOwn)
{
    auto out = CmRef<FStdConsole>::adopt(FStdConsole::allocate());
    EXPECT_TRUE(screen.allocated);
    EXPECT_EQ(out->writeText("ok"), 2);
}

TEST_F(FConsoleTest, WritesFromAnyThreadArriveThroughTheMessenger)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    auto out = console();
    out->write("later");
    out->write("");
    out->write(nullptr);
    // write() has only posted so far; the dots are the untouched fill of the fake screen.
    EXPECT_EQ(screen.row(0).substr(0, 5), ".....");
    EXPECT_TRUE(messenger->hasPosted(out));
    messenger->dispatchPosted();
    EXPECT_EQ(screen.row(0).substr(0, 6), "later.");

    // Through the component interface, and withdrawn when the console goes first.
    FConsoleInterface* face = nullptr;
    ASSERT_EQ(out->queryInterface(FConsoleInterface::iid.bytes(), reinterpret_cast<void**>(&face)), kResultOk);
    EXPECT_EQ(face->write("!"), kResultOk);
    // The reference from queryInterface has to go first, otherwise clearing out would not destroy
    // the console and its message would stay posted.
    face->release();
    // After the console is gone this pointer serves only as a key for the lookup.
    FConsole* raw = out.get();
    out = nullptr;
    EXPECT_FALSE(messenger->hasPosted(raw));
    messenger->dispatchPosted();
    EXPECT_EQ(screen.row(0).substr(0, 6), "later.");

    // The message without its text.
    auto again = console();
    // A DeferWrite without text is answered with -1, a message of another name with 0.
    FMessage bare("DeferWrite");
    EXPECT_EQ(again->handleMessage(bare), -1);
    FMessage other("Other");
    EXPECT_EQ(again->handleMessage(other), 0);
}

TEST_F(FConsoleTest, ProgressBarHalfWayPrintsThePercentageInSwappedColours)
{
    auto out = console();
    out->setForeground(2);
    out->setCursorPosition(FConsolePoint{0, 5});
    FConsoleProgress progress(out, FConsoleProgress::kBar, "Copy");
    progress.begin();
    progress.setProgress(50);
    // 40 blocks, then the percentage over them from column 36.
    std::string row = screen.row(5);
    EXPECT_EQ(row.substr(0, 36), std::string(36, char(0xDB)));
    EXPECT_EQ(row.substr(36, 7), "50.00 %");
    // The percentage covers columns 36 to 42, and with it the last four of the 40 blocks.
    EXPECT_EQ(row.substr(43), std::string(37, ' '));
    EXPECT_EQ(screen.attributeAt(0, 5), 0x07);
    // The bar reaches past column 36, so the text is drawn with 0x07 swapped to 0x70.
    EXPECT_EQ(screen.attributeAt(36, 5), 0x70);
    EXPECT_EQ(out->getForeground(), 2); // swapped back

    // Below the column the colours stay.
    progress.setProgress(10);
    row = screen.row(5);
    EXPECT_EQ(row.substr(0, 9), std::string(8, char(0xDB)) + " ");
    EXPECT_EQ(row.substr(36, 7), "10.00 %");
    EXPECT_EQ(screen.attributeAt(36, 5), 0x07);
    progress.end();
    EXPECT_EQ(screen.row(5).substr(36, 8), "100.00 %");
}

TEST_F(FConsoleTest, ProgressAsTextLineAndSpinner)
{
    auto out = console();
    out->setCursorPosition(FConsolePoint{0, 2});
    FConsoleProgress line(out, FConsoleProgress::kTextLine, "Saving");
    // Percentages refer to this maximum: a progress of 50 out of 200 reads 25.00.
    line.setMaximum(200);
    line.begin();
    line.begin(); // nested: drawn once more only by the updates
    line.setText("bank");
    line.setProgress(50);
    EXPECT_EQ(screen.row(2).substr(0, 25), "(25.00 %) Saving bank... ");
    line.end();
    line.end();
    // Once both begins are matched by an end, the line stands at 100 percent and the text "bank"
    // is gone.
    EXPECT_EQ(screen.row(2).substr(0, 22), "(100.00 %) Saving ... ");

    out->setCursorPosition(FConsolePoint{10, 7});
    FConsoleProgress spinner(out, FConsoleProgress::kSpinner, "");
    std::string frames;
    // Four frames repeat, so nine steps show the cycle twice and then its first frame again. Each
    // frame overwrites the one before in column 10, which is why column 11 stays untouched.
    for (int i = 0; i < 9; ++i) {
        spinner.advance(1);
        frames += screen.row(7)[10];
    }
    EXPECT_EQ(frames, "|/-\\|/-\\|");
    EXPECT_EQ(screen.row(7)[11], '.');
}

} // namespace
