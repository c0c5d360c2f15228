/*
 * Holds the installed login prompt and the id of the thread that installed it, which is 0 while no
 * prompt is set.
 */
#include "platform/url/FHttpLoginPrompt.h"

#include <windows.h>

namespace {

FHttpLoginPrompt volatile gHttpLoginPrompt = nullptr;
volatile uint32 gHttpLoginThread = 0;

} // namespace

void setHttpLoginPrompt(FHttpLoginPrompt prompt)
{
    gHttpLoginThread = prompt ? uint32(::GetCurrentThreadId()) : 0;
    gHttpLoginPrompt = prompt;
}

FHttpLoginPrompt getHttpLoginPrompt() { return gHttpLoginPrompt; }

uint32 getHttpLoginThread() { return gHttpLoginThread; }
