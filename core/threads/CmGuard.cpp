#include "core/threads/CmGuard.h"

#include "core/CmListWalks.h"

#include <windows.h>

#include <exception>

// The registration record of one guard. The first two words are the system's record (next, handler);
// the rest is the state the handler needs to get back into cmGuardInvoke.
struct CmGuardFrame
{
    void* next;            // 0
    void* handler;         // 4
    void* savedEbp;        // 8
    void* savedEsp;        // 12
    CmExceptionFilter filter; // 16
    uint32 code;           // 20
};

static_assert(offsetof(CmGuardFrame, savedEbp) == 8 && offsetof(CmGuardFrame, savedEsp) == 12,
              "the assembly below relies on these offsets");

extern "C" {
// cmGuardInvoke(frame, fn, context): links the frame, calls fn(context), unlinks it and answers 0; when
// the handler takes an exception it comes back here through cmGuardResume and answers 1.
int32 cmGuardInvoke(CmGuardFrame* frame, CmGuardedFunction fn, void* context);
// cmGuardResume(frame, record, unwind): unwinds the chain down to the frame, unlinks it and returns 1
// from the frame's cmGuardInvoke. Never returns.
void cmGuardResume(CmGuardFrame* frame, EXCEPTION_RECORD* record, void* unwind);
EXCEPTION_DISPOSITION cmGuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT* context, void* dispatcher);
}

#if defined(__i386__)
asm(R"(
    .text
    .globl _cmGuardInvoke
    .def _cmGuardInvoke; .scl 2; .type 32; .endef
_cmGuardInvoke:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 8(%ebp), %eax
    movl %ebp, 8(%eax)
    movl %esp, 12(%eax)
    movl %fs:0, %ecx
    movl %ecx, 0(%eax)
    movl $_cmGuardHandler, 4(%eax)
    movl %eax, %fs:0
    pushl 16(%ebp)
    call *12(%ebp)
    addl $4, %esp
    movl 8(%ebp), %eax
    movl 0(%eax), %ecx
    movl %ecx, %fs:0
    xorl %eax, %eax
LcmGuardReturn:
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .globl _cmGuardResume
    .def _cmGuardResume; .scl 2; .type 32; .endef
_cmGuardResume:
    movl 4(%esp), %eax
    movl 8(%esp), %edx
    movl 12(%esp), %ecx
    pushl %eax
    pushl $0
    pushl %edx
    pushl $LcmGuardReturn
    pushl %eax
    call *%ecx
    popl %eax
    movl 0(%eax), %ecx
    movl %ecx, %fs:0
    movl 8(%eax), %ebp
    movl 12(%eax), %esp
    movl $1, %eax
    jmp LcmGuardReturn
)");
#else
#error "the guard is written for 32-bit x86"
#endif

extern "C" EXCEPTION_DISPOSITION cmGuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT* context, void*)
{
    CmGuardFrame* frame = static_cast<CmGuardFrame*>(establisher);
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;

    EXCEPTION_POINTERS pointers = {record, context};
    int32 verdict = frame->filter ? frame->filter(&pointers) : kCmExceptionExecuteHandler;
    if (verdict < 0)
        return ExceptionContinueExecution;
    if (verdict == 0)
        return ExceptionContinueSearch;

    frame->code = record->ExceptionCode;
    cmGuardResume(frame, record, reinterpret_cast<void*>(&RtlUnwind));
    return ExceptionContinueSearch; // not reached
}

namespace {

struct CmGuardCall
{
    CmGuardedFunction fn;
    void* context;
    std::exception_ptr pending;
};

void cmGuardTrampoline(void* p)
{
    CmGuardCall* call = static_cast<CmGuardCall*>(p);
    try {
        call->fn(call->context);
    } catch (...) {
        call->pending = std::current_exception();
    }
}

} // namespace

bool cmGuardedCall(CmGuardedFunction fn, void* context, CmExceptionFilter filter, uint32* exceptionCode)
{
    alignas(4) CmGuardFrame frame = {};
    frame.filter = filter;
    CmGuardCall call{fn, context, nullptr};
    CmListWalkRecord* const walking = CmListWalk::innermostWalk();

    int32 handled = cmGuardInvoke(&frame, &cmGuardTrampoline, &call);
    // The fault left the scopes between here and where it was raised without their destructors.
    if (handled)
        CmListWalk::abandonWalksSince(walking);
    if (exceptionCode)
        *exceptionCode = handled ? frame.code : 0;
    if (call.pending)
        std::rethrow_exception(call.pending);
    return handled == 0;
}

int32 cmFilterExecuteHandler(_EXCEPTION_POINTERS*) { return kCmExceptionExecuteHandler; }
int32 cmFilterContinueExecution(_EXCEPTION_POINTERS*) { return kCmExceptionContinueExecution; }
