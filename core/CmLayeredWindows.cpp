/*
 * Finds two USER32 functions at run time instead of linking to them; the three static methods
 * share one binding, filled by whichever runs first.
 */
#include "core/CmLayeredWindows.h"

#include <windows.h>

namespace {

// Must match the exported function's signature and calling convention, as the cast below turns off
// type checking.
typedef BOOL(WINAPI* CmSetLayeredAttributes)(HWND, COLORREF, BYTE, DWORD);

struct CmLayeredBinding
{
    CmSetLayeredAttributes setAttributes = nullptr;
    void* update = nullptr;
    bool available = false;

    CmLayeredBinding()
    {
        // GetModuleHandleA adds no reference to the module, so there is nothing to free.
        HMODULE user = GetModuleHandleA("USER32");
        if (!user)
            return;
        setAttributes = reinterpret_cast<CmSetLayeredAttributes>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetLayeredWindowAttributes")));
        update = reinterpret_cast<void*>(GetProcAddress(user, "UpdateLayeredWindow"));
        available = setAttributes && update;
    }
};

// Never destroyed: windows may ask for it during the exit.
const CmLayeredBinding& cmLayeredBinding()
{
    static const CmLayeredBinding* binding = new CmLayeredBinding();
    return *binding;
}

} // namespace

bool CmLayeredWindows::isAvailable() { return cmLayeredBinding().available; }

bool CmLayeredWindows::setAttributes(void* window, uint32 colorKey, uint8 alpha, uint32 flags)
{
    const CmLayeredBinding& binding = cmLayeredBinding();
    if (!binding.available)
        return false;
    return binding.setAttributes(static_cast<HWND>(window), colorKey, alpha, flags) != FALSE;
}

// Can be non-null while isAvailable() is false, when only this function was found.
void* CmLayeredWindows::getUpdateFunction() { return cmLayeredBinding().update; }
