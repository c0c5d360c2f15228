// The interface that long operations report their progress to. Streams, file copies, archives and the
// console keep a notifier without owning it. The base keeps the nesting, the abort flag, the cancel state
// and the scale; the notifiers derived from it supply the progress value (its range and position take
// the progress operations) and the text value (its value interface takes the texts). Without them the
// base's progress and text operations do nothing.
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
    // The text value's setString, when there is one.
    virtual void setText(const char* text);
    virtual void setAbortFlag(bool* flag);
    virtual bool* getAbortFlag();
    // The progress value's setMin, setMax and setValue.
    virtual void setMinimum(int32 value);
    virtual void setMaximum(int32 value);
    virtual void setProgress(int32 value);
    // The progress value's getValue; 0 without one.
    virtual int32 getProgress();
    // setProgress (getProgress + step).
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
    UValue* progress;       // set by the derived notifier; not owned
    UValueInterface* text;  // set by the derived notifier; not owned
    bool cancelState;
    bool* abortFlag;
    int32 nesting;
    int32 scale;
};
