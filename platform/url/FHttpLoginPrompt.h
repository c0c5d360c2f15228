// Where the HTTP client asks the person for a server login. The program installs a prompt on its UI
// thread; an opening thread elsewhere has the question delivered there through the messenger and waits,
// while an open on the UI thread itself calls the prompt directly, so that the loop that must show the
// question is never the one waiting for its answer.
#pragma once

#include "core/CmCString.h"

// Fills user and password (they hold the last entries on entry) and answers true when the person
// confirmed. Runs on the thread that installed it; it may run a modal loop there.
typedef bool (*FHttpLoginPrompt)(const char* title, CmCString& user, CmCString& password);

// Installs the prompt (null: none, and every login question is answered "cancelled"); the calling
// thread becomes the thread the prompt runs on.
void setHttpLoginPrompt(FHttpLoginPrompt prompt);
FHttpLoginPrompt getHttpLoginPrompt();
// The thread id given with the prompt; 0 without one.
uint32 getHttpLoginThread();
