// The stand-in mail service: the three simple MAPI operations the program uses, answering as the test
// scripted and logging their arguments. It shows nothing and sends nothing.
#include "standins/mapi/StandinMapiControl.h"

#include <windows.h>
#include <mapi.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exports the MAPI logon, send and logoff calls, writes one log line for each and answers with
// preset results. A test sets those results through StandinMapiScript, where they hold until the
// next script call, and fetches the lines through StandinMapiTakeLog. The log is shared by the
// calls and guarded by this lock; DllMain creates both when the DLL is loaded, before an export
// can run.
CRITICAL_SECTION gLock;
std::string* gLog = nullptr;
ULONG gLogonResult = SUCCESS_SUCCESS;
bool gGiveSession = true;
ULONG gSendResult = SUCCESS_SUCCESS;
// Must differ from 0, which stands for no session; the later calls compare against it to log "ok"
// or "other".
const LHANDLE kSession = 0x5e55;

// Holds the lock for the enclosing scope, so it is released on every way out.
struct Held
{
    Held() { EnterCriticalSection(&gLock); }
    ~Held() { LeaveCriticalSection(&gLock); }
};

// A null pointer gives a bare null and an empty string gives two quotes, so the log tells them
// apart.
std::string textOf(const char* text) { return text ? std::string("\"") + text + "\"" : std::string("null"); }

void logLine(const std::string& line)
{
    Held held;
    gLog->append(line);
    gLog->append("\n");
}

// No prefix or padding: 255 becomes ff. A 32-bit ULONG needs at most 8 digits and the zero, so the
// buffer suffices.
std::string hex(ULONG value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    // The lock comes first and goes last, so it exists for as long as the log does.
    if (reason == DLL_PROCESS_ATTACH) {
        InitializeCriticalSection(&gLock);
        gLog = new std::string();
    } else if (reason == DLL_PROCESS_DETACH) {
        delete gLog;
        gLog = nullptr;
        DeleteCriticalSection(&gLock);
    }
    return TRUE;
}

extern "C" __declspec(dllexport) ULONG WINAPI MAPILogon(ULONG_PTR window, LPSTR profile, LPSTR password, FLAGS flags,
                                                        ULONG, LPLHANDLE session)
{
    logLine("logon window=" + hex(ULONG(window)) + " profile=" + textOf(profile) + " password=" + textOf(password) +
            " flags=" + hex(flags));
    // The handle is set to 0 on a scripted failure, and also on a success scripted without a
    // session.
    if (session)
        *session = gLogonResult == SUCCESS_SUCCESS && gGiveSession ? kSession : 0;
    return gLogonResult;
}

extern "C" __declspec(dllexport) ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR window, lpMapiMessage message,
                                                           FLAGS flags, ULONG)
{
    std::string line = "send session=" + std::string(session == kSession ? "ok" : "other") + " window=" +
                       hex(ULONG(window)) + " flags=" + hex(flags);
    if (message) {
        line += " subject=" + textOf(message->lpszSubject) + " text=" + textOf(message->lpszNoteText);
        // The array pointer is part of the loop condition, so a count with a null array logs no
        // entries.
        for (ULONG i = 0; i < message->nRecipCount && message->lpRecips; ++i)
            line += " to=" + hex(message->lpRecips[i].ulRecipClass) + ":" + textOf(message->lpRecips[i].lpszName) + ":" +
                    textOf(message->lpRecips[i].lpszAddress);
        // Through the 32-bit signed long, a position of 0xFFFFFFFF is logged as -1.
        for (ULONG i = 0; i < message->nFileCount && message->lpFiles; ++i)
            line += " file=" + std::to_string(long(message->lpFiles[i].nPosition)) + ":" +
                    textOf(message->lpFiles[i].lpszPathName) + ":" + textOf(message->lpFiles[i].lpszFileName);
    }
    logLine(line);
    return gSendResult;
}

extern "C" __declspec(dllexport) ULONG WINAPI MAPILogoff(LHANDLE session, ULONG_PTR, FLAGS, ULONG)
{
    logLine("logoff session=" + std::string(session == kSession ? "ok" : "other"));
    return SUCCESS_SUCCESS;
}

extern "C" __declspec(dllexport) void __stdcall StandinMapiScript(unsigned long logonResult, int giveSession,
                                                                  unsigned long sendResult)
{
    Held held;
    gLogonResult = logonResult;
    gGiveSession = giveSession != 0;
    gSendResult = sendResult;
}

extern "C" __declspec(dllexport) int __stdcall StandinMapiTakeLog(char* out, int size)
{
    Held held;
    // Taken before the log is cleared and not limited by the buffer, so a result above size - 1
    // tells the caller that the text was cut.
    const int length = int(gLog->size());
    if (out && size > 0) {
        // Leaves a byte for the zero: a log of 10 characters and a size of 4 copy 3, and the
        // answer is still 10.
        const int copied = length < size - 1 ? length : size - 1;
        std::memcpy(out, gLog->data(), size_t(copied));
        out[copied] = 0;
    }
    gLog->clear();
    return length;
}
