// A program file together with the process started from it. Destroying the object ends that process.
#pragma once

#include "platform/files/FNPath.h"

class FNProcessPath : public FNPath
{
    CM_CLASS_UNREGISTERED(FNProcessPath, FNPath)
public:
    FNProcessPath();
    explicit FNProcessPath(const FNPath& program);
    ~FNProcessPath();

    // Starts the program ("path" and the arguments); true when the process started.
    bool launch(const char* arguments);
    // Brings a window of the started process forward, else launches.
    bool activateOrLaunch(const char* arguments);
    // True when a top-level window of the started process exists (it is brought forward).
    bool isRunning();
    // Ends the started process.
    void terminate();

    uint32 getProcessId() const;

private:
    FNProcessPath(const FNProcessPath&) = delete;
    bool bringForward();

    void* information; // 128 bytes: process handle, thread handle, process id, thread id
};
