// A call into the plug-in under the crash guard: a structured exception raised inside it (an access
// violation, a raised code) and a C++ exception that leaves it are both caught, without a crash report.
#pragma once

#include "core/CmTypes.h"
#include "core/threads/CmGuard.h"

// Answers true when the call returned; false when it raised, with the exception's code in `code` when
// given (0 for a C++ exception). Makes no heap call on the way.
template <class F> bool guardedPluginCall(F&& call, uint32* code = nullptr)
{
    try {
        return cmGuarded(call, nullptr, code);
    } catch (...) {
        if (code)
            *code = 0;
        return false;
    }
}
