// The test side of the stand-in mail service: the exports through which a test scripts the answers of
// MAPILogon and MAPISendMail and reads, line by line, what the program asked for.
#pragma once

// The next logons answer `logonResult` (0: success) and, when `giveSession` is not 0, a session handle;
// the next sends answer `sendResult`.
typedef void(__stdcall* StandinMapiScriptFunction)(unsigned long logonResult, int giveSession,
                                                     unsigned long sendResult);
// Copies the log (one line per call, each ended by '\n') into the buffer (at most size - 1 characters and
// a zero), empties it and answers the length of the whole log.
typedef int(__stdcall* StandinMapiTakeLogFunction)(char* out, int size);

#define STANDIN_MAPI_SCRIPT "StandinMapiScript"
#define STANDIN_MAPI_TAKE_LOG "StandinMapiTakeLog"
