// The framework's text console: colour-attributed output, line and character input, cursor and screen
// handling. `write` may be called from any thread: the text travels to the main thread as a posted
// message.
#pragma once

#include "core/CmObject.h"
#include "core/FUID.h"

#include <cstdarg>

class CmCString;

// A cell position or a size: column (or width) and row (or height).
struct FConsolePoint
{
    int32 h;
    int32 v;
};

// The console's face to components.
class FConsoleInterface : public FInterface
{
public:
    // Writes the text through the console's `write`; answers 0.
    virtual tresult CM_COMCALL write(const char* text) = 0;
    static const FUID iid;

protected:
    ~FConsoleInterface() {}
};

class FConsole : public CmObject
{
    CM_CLASS_UNREGISTERED(FConsole, CmObject)
public:
    FConsole();
    FConsole(const FConsole&) = delete;
    FConsole& operator=(const FConsole&) = delete;
    // Withdraws the texts still posted to it.
    ~FConsole();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    FConsoleInterface* getInterface() { return &part; }

    // The number of characters written.
    virtual int32 writeText(const char* text) = 0;
    virtual void newLine();
    // One character of input, 0 when there is none.
    virtual char readChar() = 0;
    // Characters up to a 0 or a carriage return (the character after a carriage return is read and
    // dropped); the length of the line.
    virtual int32 readLine(CmCString& out);
    // Whether a screen stands behind the console.
    virtual bool hasScreen();
    virtual void getSize(FConsolePoint& size);
    virtual void clearScreen();
    virtual void clearLine(int32 row);
    // Colour indices (0 black, 13 bright red, ...).
    virtual void setForeground(int32 index);
    virtual void setBackground(int32 index);
    virtual void swapColors();
    virtual void getCursorPosition(FConsolePoint& position);
    virtual void setCursorPosition(FConsolePoint position);
    virtual void showCursor(bool state);
    virtual bool isCursorVisible();
    // 0: 1 percent of the cell, 1: half, 2: all of it.
    virtual void setCursorSize(int32 kind);
    // Formats into at most 4,096 characters, then `writeText`.
    virtual int32 printf(const char* format, va_list arguments);

    int32 printf(const char* format, ...);
    // From any thread: posted as "DeferWrite" to this console when the messenger exists, else written
    // at once. Nothing for a null or empty text.
    void write(const char* text);

    // "DeferWrite" with the text object "CmString": written (1); without it -1; other messages 0.
    int32 handleMessage(FMessage& message) override;

    int32 getForeground() const { return foreground; }
    int32 getBackground() const { return background; }

protected:
    int32 foreground;
    int32 background;

private:
    class InterfacePart : public FConsoleInterface
    {
    public:
        explicit InterfacePart(FConsole* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        tresult CM_COMCALL write(const char* text) override;

    private:
        FConsole* owner;
    };

    InterfacePart part;
};
