#include "platform/UAlert.h"

#include <windows.h>

namespace ualert_detail {

struct AlertHooks
{
    UAlert::AskHook ask = nullptr;
    UAlert::ShowHook show = nullptr;
};

AlertHooks& alertHooks()
{
    static AlertHooks hooks;
    return hooks;
}

} // namespace ualert_detail

int32 UAlert::ask(const char* message, const char* button1, const char* button2, const char* button3, int32 option)
{
    if (UAlert::AskHook hook = ualert_detail::alertHooks().ask)
        return hook(message, button1, button2, button3, option);
    // The system's box has fixed buttons: Yes, No and Cancel stand for the first, second and third.
    UINT style = (button3 ? MB_YESNOCANCEL : button2 ? MB_YESNO : MB_OK) | MB_ICONQUESTION | MB_TASKMODAL;
    switch (MessageBoxA(nullptr, message ? message : "", "", style)) {
    case IDYES:
    case IDOK:
        return 1;
    case IDNO:
        return 2;
    default:
        return button3 ? 3 : 2;
    }
}

void UAlert::show(const char* message)
{
    if (UAlert::ShowHook hook = ualert_detail::alertHooks().show) {
        hook(message);
        return;
    }
    MessageBoxA(nullptr, message ? message : "", "", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

UAlert::AskHook UAlert::setAskHook(AskHook hook)
{
    AskHook previous = ualert_detail::alertHooks().ask;
    ualert_detail::alertHooks().ask = hook;
    return previous;
}

UAlert::ShowHook UAlert::setShowHook(ShowHook hook)
{
    ShowHook previous = ualert_detail::alertHooks().show;
    ualert_detail::alertHooks().show = hook;
    return previous;
}
