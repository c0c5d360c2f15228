/*
 * Drives a Windows console through a table of function pointers, either the system's or one
 * installed with setApi. The constructor takes the output and input handles once, and later calls
 * reuse them. The colour indexes live in the base class; each change to them recomputes the cached
 * attribute, which text output and clearing then apply to the cells. Most screen operations first
 * query the buffer and do nothing when that fails.
 */
#include "platform/console/FStdConsole.h"

namespace {

const FConsoleApi kSystemApi = {&AllocConsole,
                                &GetStdHandle,
                                &WriteConsoleA,
                                &ReadConsoleA,
                                &GetConsoleScreenBufferInfo,
                                &FillConsoleOutputCharacterA,
                                &FillConsoleOutputAttribute,
                                &SetConsoleCursorPosition,
                                &GetConsoleCursorInfo,
                                &SetConsoleCursorInfo};

const FConsoleApi* gApi = nullptr;

// GetStdHandle answers null when the process has no such handle and INVALID_HANDLE_VALUE when it
// fails, so both must be refused.
bool usable(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }

COORD cell(int32 column, int32 row)
{
    COORD c;
    c.X = SHORT(column);
    c.Y = SHORT(row);
    return c;
}

} // namespace

// Only the pointer is kept, so the table must outlive its use. Install it before making a console,
// because the constructor fetches its handles through the table in use at that moment.
const FConsoleApi* FStdConsole::setApi(const FConsoleApi* table)
{
    const FConsoleApi* old = gApi;
    gApi = table;
    return old;
}

const FConsoleApi& FStdConsole::api() { return gApi ? *gApi : kSystemApi; }

FStdConsole::FStdConsole()
    : output(api().getStdHandle(STD_OUTPUT_HANDLE)), input(api().getStdHandle(STD_INPUT_HANDLE)), attribute(0)
{
    updateAttribute();
}

FStdConsole* FStdConsole::allocate()
{
    // This must come before the constructor, which would otherwise fetch the handles from before
    // the new console existed.
    api().allocConsole(); // fails harmlessly when the process has a console already
    return new FStdConsole();
}

// Index 1 gives all four bits, 2 to 11 give the three colours without intensity, and 12 to 26 form
// five groups of three whose middle entry is intense. Index 16 is offset 4, so group 1 (green)
// with remainder 1: 2 | 8 = 10, or 160 as a background. Other indexes give 0.
uint16 FStdConsole::colorBits(int32 index, bool background)
{
    const uint16 red = 4, green = 2, blue = 1, intensity = 8;
    uint16 bits = 0;
    if (index == 1)
        bits = red | green | blue | intensity;
    else if (index >= 2 && index <= 11)
        bits = red | green | blue;
    else if (index >= 12 && index <= 26) {
        static const uint16 kColors[] = {red, green, blue, uint16(red | blue), uint16(red | green)};
        int32 group = (index - 12) / 3;
        bits = kColors[group];
        if ((index - 12) % 3 == 1)
            bits |= intensity;
    }
    return background ? uint16(bits << 4) : bits;
}

void FStdConsole::updateAttribute() { attribute = uint16(colorBits(foreground, false) | colorBits(background, true)); }

bool FStdConsole::bufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info)
{
    return usable(output) && api().getScreenBufferInfo(output, &info);
}

int32 FStdConsole::writeText(const char* text)
{
    if (!text || !text[0] || !usable(output))
        return 0;
    CONSOLE_SCREEN_BUFFER_INFO before, after;
    // The cursor positions before and after the write tell which cells the text covered. If either
    // query fails, the text stays written but is not coloured.
    bool known = bufferInfo(before);
    DWORD written = 0;
    if (!api().writeConsole(output, text, DWORD(lstrlenA(text)), &written, nullptr))
        return 0;
    if (known && bufferInfo(after)) {
        COORD from = before.dwCursorPosition;
        COORD to = after.dwCursorPosition;
        // Counts cells in reading order across rows. From column 70 of row 5 to column 10 of row 6
        // in an 80 column buffer: 80 - 70 + 10 = 20.
        int32 count = (to.Y - from.Y) * int32(before.dwSize.X) - from.X + to.X;
        // Text such as a lone carriage return can move the cursor back; a negative count would
        // become a huge DWORD.
        if (count > 0) {
            DWORD done = 0;
            api().fillAttributes(output, attribute, DWORD(count), from, &done);
        }
    }
    return int32(written);
}

char FStdConsole::readChar()
{
    if (!usable(input))
        return 0;
    char c = 0;
    DWORD read = 0;
    // A zero answer stands for an unusable handle, a failed read or no character read.
    if (!api().readConsole(input, &c, 1, &read, nullptr) || read != 1)
        return 0;
    return c;
}

void FStdConsole::getSize(FConsolePoint& size)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    // On failure the caller's size stays untouched, so callers should set it beforehand, as
    // FConsoleProgress does with zeros.
    if (!bufferInfo(info))
        return;
    size.h = info.dwSize.X;
    size.v = info.dwSize.Y;
}

void FStdConsole::clearScreen()
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!bufferInfo(info))
        return;
    DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y);
    DWORD done = 0;
    // Both fills run on from row to row, so one call each covers the buffer. They do not move the
    // cursor, hence the separate call after them.
    api().fillCharacters(output, ' ', cells, cell(0, 0), &done);
    api().fillAttributes(output, attribute, cells, cell(0, 0), &done);
    api().setCursorPosition(output, cell(0, 0));
}

void FStdConsole::clearLine(int32 row)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!bufferInfo(info) || row < 0 || row >= info.dwSize.Y)
        return;
    DWORD done = 0;
    api().fillCharacters(output, ' ', DWORD(info.dwSize.X), cell(0, row), &done);
    api().fillAttributes(output, attribute, DWORD(info.dwSize.X), cell(0, row), &done);
    // FConsoleProgress relies on this move to column 0: it writes its bar or text line straight
    // after clearing.
    api().setCursorPosition(output, cell(0, row));
}

void FStdConsole::setForeground(int32 index)
{
    // The base call comes first because updateAttribute computes from the base's colour fields.
    FConsole::setForeground(index);
    updateAttribute();
}

void FStdConsole::setBackground(int32 index)
{
    FConsole::setBackground(index);
    updateAttribute();
}

void FStdConsole::swapColors()
{
    FConsole::swapColors();
    updateAttribute();
}

void FStdConsole::getCursorPosition(FConsolePoint& position)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!bufferInfo(info))
        return;
    position.h = info.dwCursorPosition.X;
    position.v = info.dwCursorPosition.Y;
}

void FStdConsole::setCursorPosition(FConsolePoint position)
{
    if (usable(output))
        api().setCursorPosition(output, cell(position.h, position.v));
}

void FStdConsole::showCursor(bool state)
{
    CONSOLE_CURSOR_INFO info;
    // SetConsoleCursorInfo sets size and visibility together, so the current values are read first
    // and only one of them is changed.
    if (!usable(output) || !api().getCursorInfo(output, &info))
        return;
    info.bVisible = state;
    api().setCursorInfo(output, &info);
}

bool FStdConsole::isCursorVisible()
{
    CONSOLE_CURSOR_INFO info;
    if (!usable(output) || !api().getCursorInfo(output, &info))
        return false;
    return info.bVisible != 0;
}

void FStdConsole::setCursorSize(int32 kind)
{
    // The sizes are percentages of the character cell that the cursor fills, indexed by kind.
    static const DWORD kSizes[] = {1, 50, 100};
    CONSOLE_CURSOR_INFO info;
    if (kind < 0 || kind > 2 || !usable(output) || !api().getCursorInfo(output, &info))
        return;
    info.dwSize = kSizes[kind];
    api().setCursorInfo(output, &info);
}

int32 FStdConsole::printf(const char* format, va_list arguments)
{
    if (!usable(output))
        return 0;
    return FConsole::printf(format, arguments);
}
