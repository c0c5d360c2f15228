// The calls through which the native file system reaches the Windows shell and starts programs; tests
// install calls that record instead. Program, parameters and folder stay separate arguments.
#pragma once

#include "core/CmTypes.h"

struct FNShellCalls
{
    // The shell's answer (above 32 on success).
    intptr_t (*execute)(const char* verb, const char* file, const char* parameters, const char* folder,
                        int32 show);
    // Starts the program with the command line; fills the 16-byte process information (process and
    // thread handle, process and thread id), all zero for a start that made no Windows process (a Unix
    // program under Wine). True when it started.
    bool (*startProcess)(const char* program, char* commandLine, void* processInformation);
};

class FNShell
{
public:
    static const FNShellCalls& calls();
    // Installs the calls; answers the ones they replace.
    static FNShellCalls install(const FNShellCalls& replacement);
};
