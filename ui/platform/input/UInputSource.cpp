/*
 * Implements the input source on top of the Win32 calls and decides which source is in use.
 * UInputSource::get returns the installed one, or the single system source while the installed
 * pointer is null. The queue calls see just the messages of the calling thread, so they belong on
 * the thread that owns the windows.
 */
#include "ui/platform/input/UInputSource.h"

#include "ui/platform/windows/UWindow.h"

#include <windows.h>

namespace {

class USystemInputSource : public UInputSource
{
public:
    // The high bit means down now; the low bit, pressed since an earlier call, is masked off.
    bool isKeyDown(int32 virtualKey) override { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
    bool getKeyboardState(uint8 states[256]) override { return GetKeyboardState(states) != 0; }
    UPoint getCursorPosition() override
    {
        POINT p = {0, 0};
        GetCursorPos(&p);
        return UPoint(p.x, p.y);
    }
    void setCursorPosition(const UPoint& where) override { SetCursorPos(where.h, where.v); }
    bool areButtonsSwapped() override { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }
    uint32 getTickCount() override { return GetTickCount(); }
    uint32 getMessageTime() override { return uint32(GetMessageTime()); }
    UPoint getMessagePosition() override
    {
        const DWORD packed = GetMessagePos();
        // The halves are signed: left of the primary monitor a low word of 0xFFF6 is -10, not
        // 65526.
        return UPoint(int16(LOWORD(packed)), int16(HIWORD(packed)));
    }
    uint32 getDoubleClickTime() override { return GetDoubleClickTime(); }
    void sleep(uint32 milliseconds) override { Sleep(milliseconds); }
    uint32 takeQueuedInput() override
    {
        MSG message;
        if (PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE | PM_NOYIELD) ||
            PeekMessageA(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD) ||
            PeekMessageA(&message, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE | PM_NOYIELD))
            return message.message;
        return 0;
    }
    bool captureMouse(UWindow* window) override
    {
        HWND handle = window ? window->getWindowHandle() : nullptr;
        if (!handle)
            return false;
        // SetCapture returns the previous window, not success, so the result is read back.
        SetCapture(handle);
        return GetCapture() == handle;
    }
    bool hasMouse(UWindow* window) override
    {
        HWND handle = window ? window->getWindowHandle() : nullptr;
        return handle && GetCapture() == handle;
    }
    void releaseMouse(UWindow* window) override
    {
        // Another window's capture must not be ended here.
        if (hasMouse(window))
            ReleaseCapture();
    }
    bool peekPointerInput(UPointerInput& out) override
    {
        MSG message;
        if (!PeekMessageA(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE | PM_NOYIELD))
            return false;
        out.message = message.message;
        // pt is in screen coordinates, unlike the client position that most mouse messages carry
        // in lParam.
        out.where = UPoint(message.pt.x, message.pt.y);
        out.keys = LOWORD(message.wParam);
        return true;
    }
    void dropPointerInput() override
    {
        MSG message;
        PeekMessageA(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD);
    }
};

USystemInputSource& uinputSystemSource()
{
    static USystemInputSource source;
    return source;
}

UInputSource*& uinputInstalledSource()
{
    static UInputSource* source = nullptr;
    return source;
}

} // namespace

UInputSource& UInputSource::get()
{
    UInputSource* source = uinputInstalledSource();
    return source ? *source : uinputSystemSource();
}

UInputSource* UInputSource::install(UInputSource* source)
{
    // The source is borrowed and must outlive its installation; passing the returned pointer back
    // restores the earlier state, null included.
    UInputSource* previous = uinputInstalledSource();
    uinputInstalledSource() = source;
    return previous;
}
