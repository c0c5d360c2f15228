/*
 * Routes each alert to whoever can show it and brings back the number of the button pressed. show
 * and ask meet in request, which tries the matching hook first, then the installed presenter, then
 * the system's message box. The FromThread forms skip hooks and message box and go straight to the
 * presenter's relay. All of them read one shared state, which the setters change.
 */
#include "platform/UAlert.h"

#include <windows.h>

namespace ualert_detail {

struct AlertState
{
    UAlert::AskHook ask = nullptr;
    UAlert::ShowHook show = nullptr;
    // Kept as a bare pointer, so the presenter must live as long as it is installed.
    const UAlert::Presenter* presenter = nullptr;
    volatile LONG alwaysOnTop = 0;
};

AlertState& alertState()
{
    // Created on the first call, so start-up code in other files can install hooks or a presenter
    // at any time.
    static AlertState state;
    return state;
}


// The system's message box: its buttons are fixed, so Yes, No and Cancel stand for the first, second and
// third title.
int32 messageBox(int32 kind, const char* message, const char* button2, const char* button3, bool* option)
{
    if (option)
        *option = false;
    // The last title present decides: with button2 but no button3 the box has Yes and No,
    // answering 1 or 2.
    UINT style = (button3 ? MB_YESNOCANCEL : button2 ? MB_YESNO : MB_OK) | MB_TASKMODAL |
                 (kind == UAlert::kAsk ? MB_ICONQUESTION : MB_ICONEXCLAMATION);
    if (alertState().alwaysOnTop)
        style |= MB_TOPMOST;
    switch (MessageBoxA(nullptr, message ? message : "", "", style)) {
    case IDYES:
    case IDOK:
        return 1;
    case IDNO:
        return 2;
    case IDCANCEL:
        // Cancel is the third answer only when a third title put that button there.
        return button3 ? 3 : 0;
    default:
        return 0;
    }
}

int32 request(int32 kind, const char* message, const char* button1, const char* button2, const char* button3,
              bool* option)
{
    AlertState& state = alertState();
    if (kind == UAlert::kAsk && state.ask)
        return state.ask(message, button1, button2, button3, option);
    if (kind == UAlert::kShow && state.show) {
        // A show hook takes no option pointer, so the caller's value is cleared here.
        if (option)
            *option = false;
        state.show(message);
        return 1;
    }
    if (const UAlert::Presenter* presenter = state.presenter) {
        // Without isMainThread the caller is taken to be on the main thread; a presenter that sets
        // it needs relay as well.
        if (!presenter->isMainThread || presenter->isMainThread())
            return presenter->present(kind, message, button1, button2, button3, option);
        return presenter->relay(kind, message, button1, button2, button3, option);
    }
    return messageBox(kind, message, button2, button3, option);
}

} // namespace ualert_detail

using namespace ualert_detail;

int32 UAlert::show(const char* message, const char* button1, const char* button2, const char* button3, bool* option)
{
    return request(kShow, message, button1, button2, button3, option);
}

int32 UAlert::ask(const char* message, const char* button1, const char* button2, const char* button3, bool* option)
{
    return request(kAsk, message, button1, button2, button3, option);
}

int32 UAlert::showFromThread(const char* message, const char* button1, const char* button2, const char* button3,
                             bool* option)
{
    const Presenter* presenter = alertState().presenter;
    return presenter && presenter->relay ? presenter->relay(kShow, message, button1, button2, button3, option) : 0;
}

int32 UAlert::askFromThread(const char* message, const char* button1, const char* button2, const char* button3,
                            bool* option)
{
    const Presenter* presenter = alertState().presenter;
    return presenter && presenter->relay ? presenter->relay(kAsk, message, button1, button2, button3, option) : 0;
}

void UAlert::setAlwaysOnTop(bool state) { InterlockedExchange(&alertState().alwaysOnTop, state ? 1 : 0); }

bool UAlert::isAlwaysOnTop() { return alertState().alwaysOnTop != 0; }

const UAlert::Presenter* UAlert::setPresenter(const Presenter* presenter)
{
    // Handed back so that a caller can put the earlier presenter in place again.
    const Presenter* previous = alertState().presenter;
    alertState().presenter = presenter;
    return previous;
}

const UAlert::Presenter* UAlert::getPresenter() { return alertState().presenter; }

UAlert::AskHook UAlert::setAskHook(AskHook hook)
{
    AskHook previous = alertState().ask;
    alertState().ask = hook;
    return previous;
}

UAlert::ShowHook UAlert::setShowHook(ShowHook hook)
{
    ShowHook previous = alertState().show;
    alertState().show = hook;
    return previous;
}
