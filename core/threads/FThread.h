// The base class of every thread the framework starts.
//
// A thread is created idle, started once by `start`, and runs `run` on the new thread under the crash
// guard: an exception that escapes `run` is reported through the crash log and ends the thread, whose
// exit code is then the exception's code. The owner waits for the thread (`waitForEnd`) or ends it
// (`terminate`); the base destructor does neither.
#pragma once

#include "core/CmCString.h"
#include "core/CmTypes.h"

class FThread
{
public:
    FThread();
    FThread(const FThread& other); // copies every field, the handle included
    virtual ~FThread();
    FThread& operator=(const FThread&) = delete;

    virtual bool setPriority(int32 index); // priority index 0..5
    virtual void hook();
    virtual int32 run();                   // the thread's work; its result is the exit code
    virtual const char* getName() const;   // never null

    // Creates the thread and lets it run; false when it could not be created or resumed.
    bool start(uint32 reserved, const char* name);
    // True when the thread was never started, has no handle, or ended within the time.
    bool waitForEnd(uint32 milliseconds = 0xFFFFFFFFu);
    void terminate();
    bool setProcessor(int32 cpu);           // -1: any processor of the process
    // Joins (or with enable false leaves) the "Pro Audio" scheduling task for the calling thread.
    bool setProAudio(bool enable, bool critical);

    void* getHandle() const { return handle; }
    uint32 getThreadId() const { return threadId; }
    int32 getPriority() const { return priority; }
    int32 getProcessor() const { return processor; }
    bool isStarted() const { return started; }
    void* getProAudioTask() const { return mmcssTask; }

    static void sleep(uint32 milliseconds);
    static bool setProcessPriority(bool high);
    static bool setProcessPriorityBoost(bool enable);

protected:
    void setNameText(const char* text);

    int32 priority;
    int32 processor;
    bool started;
    CmCString name;
    void* handle;
    uint32 threadId;
    void* mmcssTask;
};

// The process-wide MMCSS library ("avrt.dll"), counted by every FThread.
void loadMmcss();
void unloadMmcss();

namespace FThreadDetail {
// How threads are created (suspended); tests replace it to make creation or resumption fail.
typedef void* (*CreateFunction)(unsigned long(__attribute__((stdcall)) * entry)(void*), void* argument, uint32* threadId);
CreateFunction setCreateFunction(CreateFunction fn); // null restores the system's; answers the previous
// Forgets a failed MMCSS load and names the library to load next; only while no FThread exists.
void resetMmcss(const char* libraryName);
bool isMmcssLoaded();
} // namespace FThreadDetail
