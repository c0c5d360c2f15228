// The crash log: a plain-text report of a structured exception, appended to the file beside the
// program whose extension is "LOG", and the apology box of the message loop and the thread guard. Reports
// and boxes come from a reporter thread of their own, whose fresh stack serves a stack overflow too; the
// faulting thread waits for it.
#pragma once

#include "core/CmTypes.h"

struct _EXCEPTION_POINTERS;

// The program entry installs the handler first thing and removes it last.
void installCrashHandler();
void removeCrashHandler();
bool isCrashHandlerInstalled();

// Writes the report; answers the previous unhandled-exception filter's answer, else 1.
int32 crashFilter(_EXCEPTION_POINTERS* pointers);
// The filter of guarded code that must survive a fault: unless the exception is a breakpoint or single
// step, or the user silenced the box, writes the report and shows the box (Cancel silences it for the
// rest of the run). Always answers 1.
int32 showCrashMessage(_EXCEPTION_POINTERS* pointers);

// What the report and the box take from the application, once it exists: its version and build texts,
// and the translation of the box's texts. Null functions give empty texts and untranslated ones.
typedef const char* (*FCrashTextFunction)();
typedef const char* (*FCrashTranslateFunction)(const char* text);
void setCrashReportSource(FCrashTextFunction version, FCrashTextFunction build, FCrashTranslateFunction translate);

// Answers the box in place of the user (tests): gets the box's text and answers IDOK (1) or IDCANCEL (2).
// Null shows the real box. Answers the previous hook.
typedef int32 (*FCrashAnswerFunction)(const char* text);
FCrashAnswerFunction setCrashMessageHook(FCrashAnswerFunction hook);

// The log's path: the program's path with the extension "LOG".
const char* getCrashLogPath();

namespace FCrashLogDetail {
bool isSilenced();
void setSilenced(bool silenced);                 // tests only: the user's choice lasts for the run
void setSymbolLibrary(const char* libraryName);  // tests only: "IMAGEHLP.DLL" by default
// Tests only: reports go to the given file; null goes back to the log beside the program.
void setLogPath(const char* path);
// The log path for a module path (the rules that keep it from naming the program itself).
void makeLogPath(const char* modulePath, char* out, int32 outSize);
} // namespace FCrashLogDetail
