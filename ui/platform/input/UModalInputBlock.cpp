#include "ui/platform/input/UModalInputBlock.h"

#include <windows.h>

namespace umodal_input_block {

struct Search
{
    HWND modal;
    std::vector<HWND>* found;
};

// The window is the modal window or is owned by it (through any number of owners).
bool belongsTo(HWND window, HWND modal)
{
    for (HWND w = window; w; w = GetWindow(w, GW_OWNER))
        if (w == modal)
            return true;
    return false;
}

BOOL CALLBACK collect(HWND window, LPARAM data)
{
    Search* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(window) && IsWindowEnabled(window) && !(search->modal && belongsTo(window, search->modal)))
        search->found->push_back(window);
    return TRUE;
}

} // namespace umodal_input_block

UModalInputBlock::UModalInputBlock(HWND modal) : previousActive(GetActiveWindow())
{
    using namespace umodal_input_block;
    std::vector<HWND> found;
    Search search{modal, &found};
    EnumThreadWindows(GetCurrentThreadId(), &collect, reinterpret_cast<LPARAM>(&search));
    for (HWND window : found) {
        EnableWindow(window, FALSE);
        disabled.push_back(window);
    }
}

UModalInputBlock::~UModalInputBlock()
{
    // Only windows that still exist and are still this thread's are enabled again.
    const DWORD thread = GetCurrentThreadId();
    for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
        if (IsWindow(*it) && GetWindowThreadProcessId(*it, nullptr) == thread)
            EnableWindow(*it, TRUE);
    // A system dialog that ended while its owner was still disabled left the activation nowhere: the
    // window that was active before gets it back.
    HWND active = GetActiveWindow();
    if ((!active || !IsWindowVisible(active)) && previousActive && IsWindow(previousActive) &&
        IsWindowVisible(previousActive) && IsWindowEnabled(previousActive))
        SetActiveWindow(previousActive);
}
