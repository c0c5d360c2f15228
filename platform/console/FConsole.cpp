/*
 * Provides the console behaviour that does not depend on a device: line input, formatting and
 * deferred output, all built on the derived class's `readChar` and `writeText`. Text given to
 * `write` is posted as a message and reaches `writeText` in `handleMessage`, whereas `printf`
 * writes at once on the calling thread. Components use the same path through the interface part,
 * which shares the console's reference count.
 */
#include "platform/console/FConsole.h"

#include "core/CmCString.h"
#include "core/CmString.h"
#include "core/CmTextBuilder.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"

#include <cstdio>

CM_DEFINE_IID(FConsoleInterface, 0xD2AA03D2, 0x38EA4B55, 0x92271884, 0x71F765D7);

namespace {

const int32 kFormatLimit = 4096;
const char kDeferWrite[] = "DeferWrite";

} // namespace

FConsole::FConsole() : foreground(7), background(0), part(this) {}

FConsole::~FConsole()
{
    // A message delivered after this point would reach a destroyed console; texts still waiting
    // are dropped, not written.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

tresult CM_COMCALL FConsole::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (obj && FUID::equal(iidBytes, FConsoleInterface::iid.bytes())) {
        addRef();
        *obj = static_cast<FConsoleInterface*>(&part);
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

void FConsole::newLine() { writeText("\n"); }

int32 FConsole::readLine(CmCString& out)
{
    CmTextBuilder line;
    for (;;) {
        char c = readChar();
        if (c == 0)
            break;
        // Input "ab", carriage return, line feed gives "ab" and 2. A line feed without a carriage
        // return before it does not end the line and is kept in it.
        if (c == '\r') {
            readChar();
            break;
        }
        line.add(c);
    }
    if (!line.moveTo(out))
        out = "";
    return out.length();
}

bool FConsole::hasScreen() { return false; }
// The size is left untouched, as is the position in `getCursorPosition`, so a caller should set
// the value beforehand when `hasScreen` is false.
void FConsole::getSize(FConsolePoint&) {}
void FConsole::clearScreen() {}
void FConsole::clearLine(int32) {}
void FConsole::setForeground(int32 index) { foreground = index; }
void FConsole::setBackground(int32 index) { background = index; }

void FConsole::swapColors()
{
    // The fields are exchanged directly, without the virtual setters, so a derived class that
    // applies colours in those must override this method as well.
    int32 old = foreground;
    foreground = background;
    background = old;
}

void FConsole::getCursorPosition(FConsolePoint&) {}
void FConsole::setCursorPosition(FConsolePoint) {}
void FConsole::showCursor(bool) {}
bool FConsole::isCursorVisible() { return true; }
void FConsole::setCursorSize(int32) {}

int32 FConsole::printf(const char* format, va_list arguments)
{
    if (!format)
        return 0;
    char text[kFormatLimit + 1];
    // The extra byte holds the terminator: a result of 5,000 characters is cut to its first 4,096.
    // The value returned is that of `writeText`, not the formatted length.
    std::vsnprintf(text, sizeof text, format, arguments);
    text[kFormatLimit] = 0;
    return writeText(text);
}

int32 FConsole::printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int32 written = printf(format, arguments);
    va_end(arguments);
    return written;
}

void FConsole::write(const char* text)
{
    if (!text || !text[0])
        return;
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) {
        writeText(text);
        return;
    }
    FMessage* message = new FMessage(kDeferWrite);
    // The message is handled later, when the caller's buffer may be gone, so the text travels as
    // an object of its own.
    message->setObject("CmString", new CmString(text), true);
    messenger->post(this, message);
}

int32 FConsole::handleMessage(FMessage& message)
{
    if (!message.isNamed(kDeferWrite))
        return 0;
    CmObject* text = message.getObject("CmString");
    // The type is checked because the cast below relies on it.
    if (!text || !text->isTypeOf("CmString"))
        return -1;
    writeText(static_cast<CmString*>(text)->getText());
    return 1;
}

tresult CM_COMCALL FConsole::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL FConsole::InterfacePart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL FConsole::InterfacePart::release() { return owner->release(); }

tresult CM_COMCALL FConsole::InterfacePart::write(const char* text)
{
    // Success means only that the text was handed over; it may still be waiting as a message.
    owner->write(text);
    return kResultOk;
}
