// The controller of an alert built from the skin's template "CustomAlert": its one value "message" carries
// the alert's text to the template, and it runs the alert window with the template's view as content.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/values/UValueList.h"

class UAlertWindow;
class UView;

class UAlertController : public UValueList
{
public:
    // The template's name; the window style is the template's "style".
    UAlertController();
    UAlertController(const UAlertController&) = delete;
    UAlertController& operator=(const UAlertController&) = delete;
    ~UAlertController();

    // Builds the alert around the template's view and runs it; the answer (0 without a button).
    int32 run(const char* text, const char* button1, const char* button2, const char* button3);

    // The skin's description has the template.
    static bool hasTemplate();
    // run with a new controller.
    static int32 runTemplate(const char* text, const char* button1, const char* button2, const char* button3);

    UAlertWindow* getWindow() const { return window; }
    const CmCString& getTemplateName() const { return templateName; }
    uint32 getWindowStyle() const { return windowStyle; }

private:
    UAlertWindow* window;
    UView* contentView;
    const char* descriptionText;
    CmCString templateName;
    uint32 windowStyle;
};
