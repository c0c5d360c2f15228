// Progress notifiers that pass what they are told on to another notifier. The offset forwarder lets one
// long operation report the bytes of each file it handles into the one overall progress value.
#pragma once

#include "persistence/streams/UProgressNotifier.h"

class UProgressForwarder : public UProgressNotifier
{
public:
    explicit UProgressForwarder(UProgressNotifier* target) : target(target) {}
    ~UProgressForwarder() override {}

    bool isActive() override;
    bool isAborted() override;
    void begin() override;
    void end() override;
    void setText(const char* text) override;
    void setAbortFlag(bool* flag) override;
    bool* getAbortFlag() override;
    void setMinimum(int32 value) override;
    void setMaximum(int32 value) override;
    void setProgress(int32 value) override;
    int32 getProgress() override;
    void advance(int32 step) override;
    void setCancelState(bool cancelled) override;
    bool isCancelled() override;
    int32 getScale() override;

protected:
    UProgressNotifier* target; // not owned
};

// Remembers the target's progress when made: its progress values count from there. Texts and the range
// stay the target's own.
class UProgressOffsetForwarder : public UProgressForwarder
{
public:
    explicit UProgressOffsetForwarder(UProgressNotifier* target);

    void setText(const char*) override {}
    void setMinimum(int32) override {}
    void setMaximum(int32) override {}
    void setProgress(int32 value) override;
    int32 getProgress() override;

private:
    int32 start;
};
