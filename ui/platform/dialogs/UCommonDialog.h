// The dialogs that ask the person for one line of text, a password, or a name with a password, built
// from framework views in a modal dialog, and the native text prompt: a Win32 dialog made from an
// in-memory template that needs no skin and no UI controller. A password field never shows its text, and
// no password is written to a log or kept in a title.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValueList.h"
#include "ui/platform/dialogs/UModalDialog.h"

#include <windows.h>

class UDialogTextField;
class UIElement;
class UIWizard;
class UValue;
class UView;

class UCommonDialog : public UModalDialog
{
    CM_CLASS(UCommonDialog, UModalDialog)
public:
    // Type values: a line of text, a password.
    enum Type : int32 { kTextInput = 2, kPasswordInput = 4, kMaxType = 6 };
    // Bits every common dialog sets on its style.
    enum : uint32 { kCommonStyleBits = 0x800420F2 };
    // Tags of the buttons: OK confirms, Cancel closes.
    enum : int32 { kOkTag = 1, kCancelTag = -1 };
    // The native prompt's template: its size and the ids of its prompt and edit items.
    enum : int32 { kNativeTemplateSize = 134, kPromptItem = 100, kEditItem = 101, kNativeMaxText = 255 };
    // Tags of the dialog's named values.
    enum : int32 { kTitleValue = 2000, kTypeValue = 2001, kPromptValue = 2002, kUserInputValue = 2003 };
    // The skin template of common dialogs, and the bit that marks its style.
    static constexpr const char* kTemplateName = "CommonDialog";
    enum : uint32 { kTemplateStyleBit = 0x80000000 };

    UCommonDialog() {}
    // Frame (client area), title, style (as getCommonDialogStyle makes it), type (0 to 6) and prompt. When
    // the skin of the skin manager (null: the current one) has a "CommonDialog" template, its view, built
    // by that skin manager with the dialog's handler, fills the dialog.
    UCommonDialog(const URect& frame, const char* title, uint32 style, int32 type, const char* prompt,
                  UIWizard* skin = nullptr);
    UCommonDialog(const UCommonDialog&) = delete;
    ~UCommonDialog();

    // A value with tag -1 closes the dialog; tag 1 confirms and closes it.
    void update(CmObject* subject, int32 code) override;
    // The style of the skin's "CommonDialog" template with kTemplateStyleBit, when the template carries one;
    // else the style with the common bits set. The skin is the skin manager's (null: the current one's).
    static uint32 getCommonDialogStyle(uint32 style, UIWizard* skin = nullptr);
    // The "userinput" value takes the text; the input view, when there is one, takes the focus.
    void setUserInput(const char* text);

    // The questions below build their dialog with the given skin manager, the one that owns the view or
    // dialog that asks (null: the current one).
    // One line of text (`text` holds the initial text and receives the result); true when confirmed.
    static bool askString(const char* title, const char* prompt, const char* label, CmCString& text,
                          bool password = false, UIWizard* skin = nullptr);
    static bool askPassword(const char* title, const char* prompt, const char* label, CmCString& text,
                            UIWizard* skin = nullptr);
    // A name and a password below an optional message; both are copied back when confirmed.
    static bool askNameAndPassword(const char* title, const char* message, int32 nameOption,
                                   int32 passwordOption, CmCString& name, CmCString& password,
                                   UIWizard* skin = nullptr);
    // One line of text in a combo box titled with the label that offers the choice value's entries (null:
    // none); the result takes the text when confirmed.
    static bool askText(const char* title, const char* label, const char* initial, CmCString& result,
                        UValue* choices, UIWizard* skin = nullptr);
    // A number between the minimum and the maximum in a value box titled with the label; the edited value
    // when confirmed, else 0.
    static float askNumber(const char* title, const char* label, float initial, float minimum, float maximum,
                           UIWizard* skin = nullptr);
    // The HTTP client's login question ("Authentication needed") as a name and password dialog.
    static bool askHttpLogin(const char* title, CmCString& user, CmCString& password);

    // The native text prompt owned by the window: `result` (at least 256 bytes) holds the initial text
    // and receives at most 255 characters of the typed text, also on Cancel; true for OK.
    static bool askTextNative(HWND owner, const char* title, const char* prompt, char* result);
    // The same with a password edit field (its text shows as bullets).
    static bool askPasswordNative(HWND owner, const char* title, const char* prompt, char* result);
    // While set, askString asks through the native prompt (as it does without a UI controller).
    static bool setNativeFallbackForced(bool forced);
    // The in-memory dialog template of the native prompt.
    static void buildNativeTemplate(uint8 (&bytes)[kNativeTemplateSize]);

    bool isConfirmed() const { return confirmed; }
    int32 getType() const { return type; }
    const CmCString& getPrompt() const { return prompt; }
    // The view made for "userinput" (by the template, or the framework's field), or null.
    UView* getInputView() const { return inputView; }
    // The framework's text field when the dialog has one, else null.
    UDialogTextField* getInputField() const;
    // The view built from the skin's template, or null.
    UView* getTemplateView() const { return templateView; }
    // The handler the template's views talk to: the named values, and the input view recorded.
    UHandler* getHandler() { return &handler; }
    UValueList& getValues() { return values; }

private:
    static bool askNative(HWND owner, const char* title, const char* prompt, char* result, bool password);
    static INT_PTR CALLBACK nativeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // A labelled text field in the row at `top` of the container.
    static UDialogTextField* addField(UView* container, int32 top, const char* label, const char* text,
                                      bool password, int32 height);

    // The handler part: values by name, the "userinput" view recorded, references and object the dialog's.
    class Handler : public UHandler
    {
    public:
        explicit Handler(UCommonDialog* owner) : owner(owner) {}
        void retain() override;
        void releaseRef() override;
        CmObject* asObject() override;
        CmObject* getObjectByName(const char* name) override;
        UView* viewCreated(UView* view, UIElement* element) override;

    private:
        UCommonDialog* owner;
    };

    // The named values, and the skin's template built into the dialog when there is one.
    void buildTemplate(UIWizard* skin);
    // The "userinput" value's text.
    CmCString getUserInput();

    Handler handler{this};
    bool confirmed = false;
    UValueList values;
    int32 type = 0;
    CmCString prompt;
    UView* inputView = nullptr;
    UView* templateView = nullptr;
};
