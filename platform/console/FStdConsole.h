// The console of the process (a console window of its own once `allocate` made one), with colours,
// input and cursor handling. The system's console functions are reached through a replaceable table, so
// tests can stand a screen buffer of their own in.
#pragma once

#include "platform/console/FConsole.h"

#include <windows.h>

struct FConsoleApi
{
    BOOL(WINAPI* allocConsole)();
    HANDLE(WINAPI* getStdHandle)(DWORD which);
    BOOL(WINAPI* writeConsole)(HANDLE output, const void* text, DWORD count, LPDWORD written, LPVOID reserved);
    BOOL(WINAPI* readConsole)(HANDLE input, LPVOID buffer, DWORD count, LPDWORD read, LPVOID control);
    BOOL(WINAPI* getScreenBufferInfo)(HANDLE output, PCONSOLE_SCREEN_BUFFER_INFO info);
    BOOL(WINAPI* fillCharacters)(HANDLE output, CHAR c, DWORD count, COORD start, LPDWORD written);
    BOOL(WINAPI* fillAttributes)(HANDLE output, WORD attribute, DWORD count, COORD start, LPDWORD written);
    BOOL(WINAPI* setCursorPosition)(HANDLE output, COORD position);
    BOOL(WINAPI* getCursorInfo)(HANDLE output, PCONSOLE_CURSOR_INFO info);
    BOOL(WINAPI* setCursorInfo)(HANDLE output, const CONSOLE_CURSOR_INFO* info);
};

class FStdConsole : public FConsole
{
    CM_CLASS_UNREGISTERED(FStdConsole, FConsole)
public:
    // Takes the standard output and input handles of the process.
    FStdConsole();
    ~FStdConsole() {}

    // A console window for a process that has none (the system's AllocConsole), then a console on it.
    static FStdConsole* allocate();

    // The table in use; null restores the system's. Answers the table replaced (null for the system's).
    static const FConsoleApi* setApi(const FConsoleApi* api);
    static const FConsoleApi& api();

    // Writes at the cursor and gives every cell the text covered the current colours.
    int32 writeText(const char* text) override;
    char readChar() override;
    bool hasScreen() override { return true; }
    void getSize(FConsolePoint& size) override;
    void clearScreen() override;
    void clearLine(int32 row) override;
    void setForeground(int32 index) override;
    void setBackground(int32 index) override;
    void swapColors() override;
    void getCursorPosition(FConsolePoint& position) override;
    void setCursorPosition(FConsolePoint position) override;
    void showCursor(bool state) override;
    bool isCursorVisible() override;
    void setCursorSize(int32 kind) override;
    int32 printf(const char* format, va_list arguments) override;
    using FConsole::printf;

    uint16 getAttribute() const { return attribute; }
    // The attribute bits of a colour index: red, green, blue, intensity as 4, 2, 1, 8, shifted left by
    // 4 for the background.
    static uint16 colorBits(int32 index, bool background);

private:
    void updateAttribute();
    bool bufferInfo(CONSOLE_SCREEN_BUFFER_INFO& info);

    HANDLE output;
    HANDLE input;
    uint16 attribute;
};
