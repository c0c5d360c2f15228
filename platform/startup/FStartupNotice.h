// The application's start-up notice as the framework below the application reaches it: the application
// installs its display when it exists; without one a notice goes nowhere.
#pragma once

typedef void (*FStartupNoticeDisplay)(const char* text);

class FStartupNotice
{
public:
    // Shows the text (an empty text clears the notice).
    static void show(const char* text)
    {
        if (FStartupNoticeDisplay display = installed())
            display(text ? text : "");
    }
    // Null removes the display.
    static void install(FStartupNoticeDisplay display) { installed() = display; }

private:
    static FStartupNoticeDisplay& installed()
    {
        static FStartupNoticeDisplay display = nullptr;
        return display;
    }
};
