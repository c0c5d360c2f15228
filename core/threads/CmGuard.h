// Guarded calls: run a function under a structured-exception handler of our own.
//
// The compiler has no __try/__except, so the guard pushes a hand-built registration record on the
// thread's handler chain (fs:[0]). When an exception reaches it, the filter decides:
//   kCmExceptionExecuteHandler    the chain is unwound to the guard and cmGuardedCall returns false;
//   kCmExceptionContinueSearch    the exception goes on to the next handler up the chain;
//   kCmExceptionContinueExecution execution resumes where the exception was raised.
// Guards nest, and each thread has its own chain. A C++ exception thrown by the function passes
// through the guard unchanged (it is rethrown once the record is off the chain).
#pragma once

#include "core/CmTypes.h"

#include <type_traits>
#include <utility>

struct _EXCEPTION_POINTERS;

enum : int32 {
    kCmExceptionExecuteHandler = 1,
    kCmExceptionContinueSearch = 0,
    kCmExceptionContinueExecution = -1
};

typedef int32 (*CmExceptionFilter)(_EXCEPTION_POINTERS* pointers);
typedef void (*CmGuardedFunction)(void* context);

// Calls fn(context) under a guard whose filter is `filter` (null: every exception is handled).
// Answers true when fn returned, false when an exception was handled by the guard; the exception's
// code then goes to exceptionCode when it is not null (0 after a normal return).
bool cmGuardedCall(CmGuardedFunction fn, void* context, CmExceptionFilter filter, uint32* exceptionCode = nullptr);

// The same for any callable.
template <class F> bool cmGuarded(F&& f, CmExceptionFilter filter, uint32* exceptionCode = nullptr)
{
    typedef typename std::remove_reference<F>::type Callable;
    return cmGuardedCall([](void* p) { (*static_cast<Callable*>(p))(); }, const_cast<void*>(static_cast<const void*>(&f)),
                         filter, exceptionCode);
}

// Filters for common cases.
int32 cmFilterExecuteHandler(_EXCEPTION_POINTERS* pointers);   // always 1
int32 cmFilterContinueExecution(_EXCEPTION_POINTERS* pointers); // always -1
