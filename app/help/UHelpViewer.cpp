/*
 * Keeps the process-wide table of functions through which help windows are opened and closed. The
 * default entries forward to HtmlHelpA, looked up at run time, and do nothing when it cannot be
 * found. UHelpViewer::calls hands out the live table and install overwrites its contents, so a
 * reference taken earlier sees the new functions too.
 */
#include "app/help/UHelpViewer.h"

#include <windows.h>

#include <htmlhelp.h>

namespace uhelpviewer_detail {

typedef HWND(WINAPI* HtmlHelpFunction)(HWND, LPCSTR, UINT, DWORD_PTR);

// The viewer's entry, loaded on first use from the system's help control; null when it is missing.
HtmlHelpFunction htmlHelp()
{
    // The static runs the lookup once and keeps a failure as well, so a missing control is not
    // searched for again. The module is not freed, which keeps the function pointer valid.
    static HtmlHelpFunction function = []() -> HtmlHelpFunction {
        HMODULE module = LoadLibraryA("hhctrl.ocx");
        return module ? reinterpret_cast<HtmlHelpFunction>(GetProcAddress(module, "HtmlHelpA")) : nullptr;
    }();
    return function;
}

uint32 systemInitialize()
{
    // Stays 0 when the viewer is missing.
    DWORD cookie = 0;
    if (HtmlHelpFunction f = htmlHelp())
        f(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&cookie));
    return cookie;
}

void systemUninitialize(uint32 cookie)
{
    if (HtmlHelpFunction f = htmlHelp())
        f(nullptr, nullptr, HH_UNINITIALIZE, cookie);
}

void systemCloseAll()
{
    if (HtmlHelpFunction f = htmlHelp())
        f(nullptr, nullptr, HH_CLOSE_ALL, 0);
}

void systemDisplayTopic(HWND__* owner, const char* location)
{
    if (HtmlHelpFunction f = htmlHelp())
        f(owner, location, HH_DISPLAY_TOPIC, 0);
}

void systemDisplayContents(HWND__* owner, const char* file)
{
    if (HtmlHelpFunction f = htmlHelp())
        f(owner, file, HH_DISPLAY_TOC, 0);
}

void systemDisplayIndex(HWND__* owner, const char* file)
{
    if (HtmlHelpFunction f = htmlHelp())
        f(owner, file, HH_DISPLAY_INDEX, 0);
}

UHelpViewerCalls& current()
{
    static UHelpViewerCalls calls = {&systemInitialize,      &systemUninitialize, &systemCloseAll,
                                     &systemDisplayTopic,    &systemDisplayContents, &systemDisplayIndex};
    return calls;
}

} // namespace uhelpviewer_detail

const UHelpViewerCalls& UHelpViewer::calls() { return uhelpviewer_detail::current(); }

UHelpViewerCalls UHelpViewer::install(const UHelpViewerCalls& replacement)
{
    // A copy, since current() answers a reference to the table that the next line overwrites.
    UHelpViewerCalls previous = uhelpviewer_detail::current();
    uhelpviewer_detail::current() = replacement;
    return previous;
}
