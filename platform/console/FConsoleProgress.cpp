/*
 * Shows the progress of an operation on a console, at the cursor position noted when the object
 * was made. Changes of text or value redraw at once, while a new minimum or maximum shows only at
 * the next draw. Each draw turns value into a fraction of the range and renders it by mode;
 * without a console it does nothing.
 */
#include "platform/console/FConsoleProgress.h"

#include <string>

namespace {

const char kBlock = char(0xDB);
const char kSpinnerFrames[] = "|/-\\|/-\\";

} // namespace

FConsoleProgress::FConsoleProgress(FConsole* console, int32 mode, const char* title)
    : console(console), mode(mode), title(title), minimum(0), maximum(100), value(0), origin{0, 0}, spinner(0)
{
    if (console)
        console->getCursorPosition(origin);
}

double FConsoleProgress::getFraction() const
{
    // An empty or reversed range answers 0, which also keeps the division below from a zero
    // divisor.
    if (maximum <= minimum)
        return 0.0;
    // Converting before subtracting avoids int32 overflow on wide ranges. With 0 to 200 and a
    // value of 50 the result is 0.25.
    double f = (double(value) - double(minimum)) / (double(maximum) - double(minimum));
    return f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
}

void FConsoleProgress::begin()
{
    UProgressNotifier::begin();
    // Nested runs share one display, so inner begins do not draw.
    if (nesting == 1)
        draw();
}

void FConsoleProgress::end()
{
    UProgressNotifier::end();
    if (nesting == 0) {
        value = maximum;
        text = "";
        draw();
    }
}

void FConsoleProgress::setText(const char* newText)
{
    text = newText ? newText : "";
    draw();
}

void FConsoleProgress::setMinimum(int32 newMinimum) { minimum = newMinimum; }

void FConsoleProgress::setMaximum(int32 newMaximum) { maximum = newMaximum; }

void FConsoleProgress::setProgress(int32 newValue)
{
    value = newValue;
    draw();
}

void FConsoleProgress::draw()
{
    if (!console)
        return;
    double f = getFraction();
    switch (mode) {
    case kBar: {
        console->clearLine(origin.v);
        FConsolePoint size = {0, 0};
        console->getSize(size);
        // Rounds to the nearest cell. At half progress on 80 columns, width is 40 and column is
        // 36, so the percentage starts inside the bar and is written in swapped colours.
        int32 width = int32(size.h * f + 0.5);
        if (width > 0)
            console->writeText(std::string(size_t(width), kBlock).c_str());
        int32 column = size.h / 2 - 4;
        console->setCursorPosition(FConsolePoint{column, origin.v});
        bool swapped = width > column;
        if (swapped)
            console->swapColors();
        console->printf("%.2f %%", f * 100.0);
        if (swapped)
            console->swapColors();
        break;
    }
    case kTextLine:
        console->clearLine(origin.v);
        console->printf("(%.2f %%) %s %s...", f * 100.0, title.text(), text.text());
        break;
    case kSpinner: {
        console->setCursorPosition(origin);
        // The frame count 8 divides the range of uint32, so the sequence stays even when spinner
        // wraps to 0.
        char frame[2] = {kSpinnerFrames[spinner % 8], 0};
        ++spinner;
        console->writeText(frame);
        break;
    }
    default:
        break;
    }
}
