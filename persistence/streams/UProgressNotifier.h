// The interface that long operations report their progress to. Streams and file copies keep a notifier
// without owning it. The base keeps the nesting, the abort flag, the cancel state and the scale; progress
// and text values are supplied by the notifiers derived from it (the base's progress operations do
// nothing without them).
#pragma once

#include "core/CmTypes.h"

class UValue;
class UValueInterface;

class UProgressNotifier
{
public:
    UProgressNotifier();
    virtual ~UProgressNotifier();

    virtual bool isActive();
    // True when the caller's abort flag is set; false without a flag.
    virtual bool isAborted();
    virtual void begin();
    virtual void end();
    virtual void setText(const char* text);
    virtual void setAbortFlag(bool* flag);
    virtual bool* getAbortFlag();
    virtual void setMinimum(int32 value);
    virtual void setMaximum(int32 value);
    virtual void setProgress(int32 value);
    virtual int32 getProgress();
    virtual void advance(int32 step);
    virtual void setCancelState(bool cancelled);
    virtual bool isCancelled();
    // The divisor that makes 64-bit totals fit the 32-bit progress value.
    virtual int32 getScale();

    void setScale(int32 divisor) { scale = divisor; }
    // Starts a run over `total` units: the smallest power-of-ten scale that keeps the range within 32 bits,
    // the abort flag, an empty text, the range from 0 and the progress at 0, then `begin`.
    void beginCounting(int64 total, bool* abort);

protected:
    UValue* progress;
    UValueInterface* text;
    bool cancelState;
    bool* abortFlag;
    int32 nesting;
    int32 scale;
};
