// The progress of a long operation shown on a console: a bar, a text line or a spinner.
#pragma once

#include "core/CmCString.h"
#include "persistence/streams/UProgressNotifier.h"
#include "platform/console/FConsole.h"

class FConsoleProgress : public UProgressNotifier
{
public:
    enum Mode : int32 { kBar = 0, kTextLine = 1, kSpinner = 2 };

    // Keeps the console (not counted) and its cursor position, where the progress is drawn.
    FConsoleProgress(FConsole* console, int32 mode, const char* title);
    ~FConsoleProgress() {}

    // Draws when the outermost run begins.
    void begin() override;
    // The outermost end shows the full progress and an empty text.
    void end() override;
    void setText(const char* text) override;
    void setMinimum(int32 value) override;
    void setMaximum(int32 value) override;
    void setProgress(int32 value) override;
    int32 getProgress() override { return value; }

    // The progress between minimum and maximum, from 0 to 1.
    double getFraction() const;

private:
    void draw();

    FConsole* console;
    int32 mode;
    CmCString title;
    CmCString text;
    int32 minimum;
    int32 maximum;
    int32 value;
    FConsolePoint origin;
    uint32 spinner;
};
