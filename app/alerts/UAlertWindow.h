// The alert window behind UAlert::show and UAlert::ask on the main thread: a modal dialog titled with the
// application's name, with the exclamation icon, the message in a read-only text view, up to three buttons
// right-aligned at the bottom (the first is the default button and has the focus) and, when the caller
// asks for it, the check box "Do not show this message again". Pressing button n closes the window with
// the answer n; closing it otherwise answers 0.
//
// When the skin has the template "CustomAlert" (and no check box is asked for), the template's view takes
// the place of the built-in content; its controller offers the text as the value "message", and the
// alert's buttons stand in a row below it.
#pragma once

#include "core/CmCString.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/drawing/URect.h"

class UFont;
class UScheme;

class UAlertWindow : public UModalDialog
{
    CM_CLASS_UNREGISTERED(UAlertWindow, UModalDialog)
public:
    // The check box's tag; the buttons have the tags 1 to 3.
    enum : int32 { kOptionTag = 4 };
    // Widths between these two become the first (the text wraps at that width).
    enum : int32 { kWrapWidth = 450, kWideWidth = 600, kIconSize = 48, kMaxExamined = 1023, kTextInset = 10 };
    // The template of the skin that replaces the built-in content, and its value.
    static constexpr const char* kTemplateName = "CustomAlert";
    static constexpr const char* kMessageValue = "message";

    // The answer goes to *result (0 until a button is pressed); a null first title is the translated "OK";
    // with an option pointer the check box is shown and its state written there.
    UAlertWindow(int32* result, const char* text, const char* button1, const char* button2, const char* button3,
                 bool* option, uint32 style);
    UAlertWindow(const UAlertWindow&) = delete;
    ~UAlertWindow();

    // A button's value closes the window with its tag as answer; the check box's value writes the option.
    void update(CmObject* subject, int32 code) override;

    // Takes the template's view as content: the built-in views go, the buttons stand in a row below it.
    void adoptTemplateView(UView* view);

    // A button width for a measured width: raised to the next multiple of the dialog scheme's margin and
    // to at least its metric 2 (unchanged with a margin of 0).
    static int32 standardButtonWidth(int32 width);
    // The text's rectangle in the window for the font, margin m and the three button widths.
    static URect textRect(const char* text, const UFont& font, int32 m, const int32 buttonWidths[3]);

    // Shows an alert on the main thread: the skin's template when it has one and no option is asked
    // for, else the built-in window. The answer.
    static int32 run(int32 kind, const char* text, const char* button1, const char* button2, const char* button3,
                     bool* option);
    // Makes this window the program's alert (UAlert's presenter).
    static void installPresenter();

    const CmCString& getText() const { return text; }
    const CmCString& getButtonTitle(int32 index) const { return titles[index]; }
    int32 getButtonWidth(int32 index) const { return widths[index]; }
    int32 getButtonCount() const;

private:
    // The built-in content: icon, text frame, check box and buttons.
    void buildContent();

    int32* result;
    CmCString text;
    CmCString titles[3];
    bool hasTitle[3];
    int32 widths[3];
    bool* option;
};
