/*
 * Asks the user for a text, a password, a name with password or a number and hands back the
 * confirmed answer. The ask functions build a UCommonDialog, add fields and buttons, run it
 * modally and then read the confirmed flag, which update() sets when the OK value fires. If the
 * skin has a template for the dialog, the constructor builds its views, and askString() exchanges
 * the text with them through the "userinput" value. Without a controller, or when forced,
 * askString() and askNameAndPassword() use a plain Windows prompt built from a template in memory.
 */
#include "ui/platform/dialogs/UCommonDialog.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "ui/controls/menus/UComboBox.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/views/layout/UFrame.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/platform/input/UModalInputBlock.h"

#include <cstring>

CM_REGISTER_CLASS(UCommonDialog, 0);

namespace {

// One flag for the whole program, handed out by reference so that setNativeFallbackForced() can
// write it. askString() and askNameAndPassword() read it; askText() and askNumber() do not.
bool& ucommonNativeForced()
{
    static bool forced = false;
    return forced;
}

// What the native prompt's procedure gets: title, prompt and the result buffer, and whether the edit
// field hides its text.
struct UNativePromptData
{
    const char* title;
    const char* prompt;
    // Both input and output: its text is shown at the start and overwritten when the prompt goes.
    // It must have room for kNativeMaxText + 1 characters.
    char* result;
    bool password;
};

// Writes the low byte first, as Windows reads the template, and drops bits above 16: 0x0082
// becomes 82 00.
void ucommonPut16(uint8* at, uint32 value)
{
    at[0] = uint8(value);
    at[1] = uint8(value >> 8);
}

// Low word first, so 0x00010101 becomes 01 01 01 00.
void ucommonPut32(uint8* at, uint32 value)
{
    ucommonPut16(at, value);
    ucommonPut16(at + 2, value >> 16);
}

// One item of the template: style, extended style, x, y, cx, cy, id, class atom; no title, no data.
void ucommonPutItem(uint8* at, uint32 style, uint32 extended, int32 x, int32 y, int32 cx, int32 cy, int32 id,
                    uint32 atom)
{
    ucommonPut32(at, style);
    ucommonPut32(at + 4, extended);
    ucommonPut16(at + 8, uint32(x));
    ucommonPut16(at + 10, uint32(y));
    ucommonPut16(at + 12, uint32(cx));
    ucommonPut16(at + 14, uint32(cy));
    ucommonPut16(at + 16, uint32(id));
    // The word 0xFFFF says that a class atom follows instead of a class name. With the two closing
    // zero words an item takes 26 bytes; the caller must start the next one on a multiple of 4.
    ucommonPut16(at + 18, 0xFFFF);
    ucommonPut16(at + 20, atom);
    ucommonPut16(at + 22, 0);
    ucommonPut16(at + 24, 0);
}

// Copies the text into a 256-byte prompt buffer (at most 255 characters).
void ucommonFill(char* buffer, const char* text)
{
    // strncpy writes no terminator when the text has 255 characters or more; the byte cleared here
    // after them ends the string.
    std::memset(buffer, 0, UCommonDialog::kNativeMaxText + 1);
    if (text)
        std::strncpy(buffer, text, UCommonDialog::kNativeMaxText);
}

// SecureZeroMemory is used because a compiler may drop a plain memset on a buffer that is not read
// again.
void ucommonWipe(char* buffer) { SecureZeroMemory(buffer, UCommonDialog::kNativeMaxText + 1); }

} // namespace

//------------------------------------------------------------------------------------------------------------
// The dialog
//------------------------------------------------------------------------------------------------------------

UCommonDialog::UCommonDialog(const URect& frame, const char* title, uint32 dialogStyle, int32 dialogType,
                             const char* promptText, UIWizard* skin)
    : UModalDialog(frame, getCommonDialogStyle(dialogStyle, skin), title),
      type(dialogType < 0 ? 0 : (dialogType > kMaxType ? kMaxType : dialogType)), prompt(promptText ? promptText : "")
{
    // The tags let update(), setUserInput() and getUserInput() find the values, the names let a
    // skin template find them. They must exist before buildTemplate(), which creates views that
    // look them up through the handler. The type was clamped to 0..kMaxType above, so it fits the
    // range given here.
    values.addStringValue(this, kTitleValue, "title")->setText(title);
    values.addIntValue(0, kMaxType, this, kTypeValue, "type")->setValue(type);
    values.addStringValue(this, kPromptValue, "prompt")->setText(prompt.text());
    values.addStringValue(this, kUserInputValue, "userinput");
    buildTemplate(skin);
}

UCommonDialog::~UCommonDialog()
{
    // Views that outlive the dialog no longer reach it through its values or its handler.
    for (int32 i = 0; i < values.getCount(); ++i)
        if (UValue* value = values.getValueAt(i))
            value->setTarget(nullptr, value->getTag(), false);
    // templateView is a plain pointer, so the test that it is still a child has to come before the
    // view itself is read. The controller is cleared only if it is still this dialog's handler;
    // one set by somebody else stays.
    if (templateView && indexOfChild(templateView) >= 0 && templateView->isTypeOf("UBaseView")) {
        UBaseView* view = static_cast<UBaseView*>(templateView);
        if (view->getController() == &handler)
            view->setController(nullptr);
    }
}

namespace {

// The skin manager that builds a common dialog: the given one, else the current one.
UIWizard* ucommonSkin(UIWizard* skin) { return skin ? skin : UIWizard::getCurrent(); }

// The "CommonDialog" template of the skin manager's skin, or null.
UITemplateElement* ucommonTemplate(UIWizard* skin)
{
    // Needs a skin manager, so callers pass the pointer through ucommonSkin() first. A missing
    // description, a missing element and an element of another type all end as null.
    UIDescription* description = skin->peekDescription();
    UIElement* element = description ? description->findTemplate(UCommonDialog::kTemplateName) : nullptr;
    return element && element->isType(UITemplateElement::kType) ? static_cast<UITemplateElement*>(element) : nullptr;
}

} // namespace

// Called while the base class is being constructed, when the dialog's own members don't exist yet,
// so it may use nothing but its arguments. A template style other than 0 replaces the caller's
// style altogether; otherwise the caller's bits are kept and the common ones added.
uint32 UCommonDialog::getCommonDialogStyle(uint32 dialogStyle, UIWizard* skin)
{
    UITemplateElement* element = ucommonTemplate(ucommonSkin(skin));
    if (element && element->getStyle() != 0)
        return uint32(element->getStyle()) | kTemplateStyleBit;
    return dialogStyle | kCommonStyleBits;
}

void UCommonDialog::buildTemplate(UIWizard* skin)
{
    // Holds a reference to the skin manager for as long as it creates views.
    CmRef<UIWizard> builder(ucommonSkin(skin));
    if (!ucommonTemplate(builder.get()))
        return;
    // During this call the handler's viewCreated() runs and may set inputView, while templateView
    // is still unset.
    UView* view = builder->createView(kTemplateName, &handler, nullptr);
    if (!view)
        return;
    templateView = view;
    if (isSkinned())
        setTransparentSchemeColor("windowTransparency");
    // Layout stays suspended until the dialog has taken the size of the template's view. The
    // earlier state is put back rather than simply switched off, so a suspension that was already
    // there survives.
    const bool wasSuspended = hasFlag(kLayoutSuspended);
    setLayoutSuspended(true);
    addView(view);
    sizeToFit(0, 0);
    setLayoutSuspended(wasSuspended);
    centerOnScreen();
}

// The text is read from the value, not from the input view, so it also works when the template
// uses some other kind of view.
CmCString UCommonDialog::getUserInput()
{
    UValue* value = values.findValue(kUserInputValue);
    CmCString text;
    if (value)
        value->toString(text);
    return text;
}

// Null when there is no input view or the template made it of another class; callers have to test
// the result.
UDialogTextField* UCommonDialog::getInputField() const
{
    return inputView && inputView->isTypeOf("UDialogTextField") ? static_cast<UDialogTextField*>(inputView) : nullptr;
}

// The handler is a member of the dialog and lives exactly as long, so counting references would
// mean nothing. That is why the destructor has to detach it from views that may live on.
void UCommonDialog::Handler::retain() {}

void UCommonDialog::Handler::releaseRef() {}

CmObject* UCommonDialog::Handler::asObject() { return owner; }

// Names used in the template, such as "prompt" or "userinput", resolve to the values registered in
// the constructor.
CmObject* UCommonDialog::Handler::getObjectByName(const char* name) { return owner->values.getObjectByName(name); }

UView* UCommonDialog::Handler::viewCreated(UView* view, UIElement* element)
{
    // Remembers the view of the element called "userinput", so that setUserInput() can fill and
    // focus it. If several have that name, the last one created wins.
    if (view && element && element->getName() == "userinput")
        owner->inputView = view;
    return view;
}

void UCommonDialog::update(CmObject* subject, int32 code)
{
    // Only values with the OK or Cancel tag end the dialog; changes of other values are ignored,
    // and subjects that are no values go to the base class.
    UValue* value = cmCast<UValue>(subject);
    if (!value) {
        UModalDialog::update(subject, code);
        return;
    }
    if (value->getTag() == kCancelTag) {
        close();
    } else if (value->getTag() == kOkTag) {
        // Set before close(), because the ask functions read it as soon as runModal() returns.
        // Cancel leaves it false.
        confirmed = true;
        close();
    }
}

// The value is set even without an input view. With one, a text field also gets the text directly,
// and the view takes the focus whatever its class is.
void UCommonDialog::setUserInput(const char* text)
{
    if (UValue* value = values.findValue(kUserInputValue))
        value->setString(text);
    if (!inputView)
        return;
    if (UDialogTextField* field = getInputField())
        field->setText(text);
    if (UController* ui = UController::getInstance())
        ui->setFocusView(inputView);
}

UDialogTextField* UCommonDialog::addField(UView* container, int32 top, const char* label, const char* text,
                                          bool password, int32 height)
{
    // The caption ends 4 short of the field: in a container 330 wide it spans 0 to 146 and the
    // field 150 to 330. Only the field is attached on the right too, so it alone grows with the
    // dialog.
    const int32 titleWidth = 150;
    int32 width = container->getWidth();
    UDialogLabel* caption = new UDialogLabel(URect(0, top + 3, titleWidth - 4, top + height), label);
    caption->setAttach(UView::kAttachLeft | UView::kAttachTop);
    container->addView(caption);
    UDialogTextField* field = new UDialogTextField(URect(titleWidth, top, width, top + height), text, password);
    field->setAttach(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    container->addView(field);
    return field;
}

bool UCommonDialog::askString(const char* title, const char* promptText, const char* label, CmCString& text,
                              bool password, UIWizard* skin)
{
    UController* ui = UController::getInstance();
    if (!ui || ucommonNativeForced()) {
        char buffer[kNativeMaxText + 1];
        ucommonFill(buffer, text.text());
        // The native prompt has a single line of text, so the label stands in when there is no
        // prompt.
        const char* shown = promptText && *promptText ? promptText : label;
        HWND owner = ui ? ui->getFrameWindow() : nullptr;
        // The buffer goes in with the old text and comes back changed even on Cancel, so the
        // caller's text is replaced only on OK. The wipe below follows in both cases.
        bool ok = askNative(owner, title, shown, buffer, password);
        if (ok)
            text = buffer;
        ucommonWipe(buffer);
        return ok;
    }

    auto dialog = CmRef<UCommonDialog>::adopt(
        new UCommonDialog(URect(0, 0, 350, 90), title, 0, password ? kPasswordInput : kTextInput, promptText, skin));
    // Equal least and greatest heights fix the height; only the width can change, between 300 and
    // 1000.
    dialog->setSizeLimits(URect(300, dialog->getHeight(), 1000, dialog->getHeight()));
    dialog->setAttach(UView::kAttachAll);
    if (dialog->templateView) {
        // The skin's template shows the values; the typed text comes back through "userinput".
        dialog->setUserInput(text.text());
        dialog->addStandardButtons(kOkTag, kCancelTag);
        dialog->runModal();
        const bool confirmed = dialog->confirmed;
        if (confirmed)
            text = dialog->getUserInput();
        dialog->values.setStringValue(kUserInputValue, ""); // a password stays no longer than the run
        return confirmed;
    }
    int32 m = dialog->getMetric(0);
    int32 dh = dialog->getMetric(3);
    int32 bh = dialog->getMetric(1);

    // The area leaves a margin at the top, one above the buttons and one below them, so its height
    // is the dialog's less 3 * m + bh.
    UView* area = new UView(URect(m, m, dialog->getWidth() - m, dialog->getHeight() - 2 * m - bh));
    area->setAttach(UView::kAttachAll);
    dialog->addView(area);
    // Centres the field; in an area lower than the field this gets negative, and 0 is used
    // instead.
    int32 top = (area->getHeight() - dh) / 2;
    UDialogTextField* field = addField(area, top < 0 ? 0 : top, label, text.text(), password, dh);
    dialog->inputView = field;
    dialog->addStandardButtons(kOkTag, kCancelTag);
    ui->setFocusView(field);
    dialog->runModal();
    bool ok = dialog->confirmed;
    // The field belongs to the dialog, whose reference is held until this function returns, so it
    // can still be read after the modal run.
    if (ok)
        text = field->getText();
    return ok;
}

bool UCommonDialog::askPassword(const char* title, const char* promptText, const char* label, CmCString& text,
                                UIWizard* skin)
{
    return askString(title, promptText, label, text, true, skin);
}

bool UCommonDialog::askNameAndPassword(const char* title, const char* message, int32, int32, CmCString& name,
                                       CmCString& password, UIWizard* skin)
{
    UController* ui = UController::getInstance();
    if (!ui || ucommonNativeForced()) {
        // Two native prompts in a row work on copies. Cancelling the first skips the second, and
        // cancelling either leaves both of the caller's strings as they were.
        CmCString typedName(name);
        CmCString typedPassword(password);
        bool ok = askString(title, message, CmTranslation::translate("Name"), typedName, false, skin) &&
                  askString(title, message, CmTranslation::translate("Password"), typedPassword, true, skin);
        if (ok) {
            name = typedName;
            password = typedPassword;
        }
        return ok;
    }

    auto dialog =
        CmRef<UCommonDialog>::adopt(new UCommonDialog(URect(150, 150, 500, 240), title, 0, kTextInput, message, skin));
    int32 m = dialog->getMetric(0);
    int32 dh = dialog->getMetric(3);
    int32 bh = dialog->getMetric(1);
    // This height leaves the area 4 * m + 3 * dh: room for three rows of dh (message, name,
    // password) with a gap of m between them, and 2 * m to spare.
    dialog->setWindowSize(UPoint(350, 7 * m + 3 * dh + bh));

    UView* area = new UView(URect(m, m, dialog->getWidth() - m, dialog->getHeight() - 2 * m - bh));
    area->setAttach(UView::kAttachAll);
    dialog->addView(area);
    int32 top = 0;
    // Without a message the two fields move up by one row; the window keeps its height.
    if (message && *message) {
        area->addView(new UDialogLabel(URect(0, top, area->getWidth(), top + dh), message));
        top += m + dh;
    }
    UDialogTextField* nameField = addField(area, top, CmTranslation::translate("Name"), name.text(), false, dh);
    top += m + dh;
    UDialogTextField* passwordField =
        addField(area, top, CmTranslation::translate("Password"), password.text(), true, dh);
    dialog->inputView = nameField;
    dialog->addStandardButtons(kOkTag, kCancelTag);
    ui->setFocusView(nameField);
    dialog->runModal();
    bool ok = dialog->confirmed;
    if (ok) {
        name = nameField->getText();
        password = passwordField->getText();
    }
    return ok;
}

bool UCommonDialog::askText(const char* title, const char* label, const char* initial, CmCString& result,
                            UValue* choices, UIWizard* skin)
{
    UController* ui = UController::getInstance();
    // There is no native prompt for this question; without a controller the result stays
    // untouched.
    if (!ui)
        return false;
    auto dialog =
        CmRef<UCommonDialog>::adopt(new UCommonDialog(URect(150, 150, 500, 240), title, 0, kTextInput, nullptr, skin));
    const int32 m = dialog->getMetric(0);
    const int32 dh = dialog->getMetric(3);
    const int32 bh = dialog->getMetric(1);
    auto value = CmRef<UStringValue>::adopt(new UStringValue(initial));
    // The combo box is centred in the space above the buttons: with a height of 90, m = 10, bh =
    // 20 and dh = 20 that space is 50 and the top is 15.
    const int32 above = dialog->getHeight() - 2 * m - bh;
    const int32 top = (above - dh) / 2;
    auto combo = new UComboBox(URect(m, top, dialog->getWidth() - m, top + dh), 0, value.get(), choices, label, -1);
    combo->setAttach(UView::kAttachLeft | UView::kAttachRight | UView::kAttachTop);
    dialog->addView(combo);
    dialog->addStandardButtons(kOkTag, kCancelTag);
    ui->setFocusView(combo);
    dialog->runModal();
    const bool ok = dialog->confirmed;
    // The combo box edits this value, not the caller's string, so Cancel leaves the result alone.
    if (ok)
        value->toString(result);
    return ok;
}

float UCommonDialog::askNumber(const char* title, const char* label, float initial, float minimum, float maximum,
                               UIWizard* skin)
{
    UController* ui = UController::getInstance();
    if (!ui)
        return 0.0f;
    auto dialog =
        CmRef<UCommonDialog>::adopt(new UCommonDialog(URect(150, 150, 400, 250), title, 0, kTextInput, nullptr, skin));
    const int32 m = dialog->getMetric(0);
    const int32 dh = dialog->getMetric(3);
    const int32 bh = dialog->getMetric(1);
    // The value gets its range first and the initial number after it.
    auto value = CmRef<UFloatValue>::adopt(new UFloatValue(minimum, maximum));
    value->setFloatValue(initial, false);
    auto frame = new UFrame(URect(m, m, dialog->getWidth() - m, dialog->getHeight() - 2 * m - bh), 3, nullptr);
    frame->setAttach(UView::kAttachAll);
    dialog->addView(frame);
    const int32 top = (frame->getHeight() - dh) / 2;
    auto box = new UValueBox(URect(m, top, frame->getWidth() - m, top + dh), 0, value.get(), label, -1);
    frame->addView(box);
    dialog->addStandardButtons(kOkTag, kCancelTag);
    ui->setFocusView(box);
    dialog->runModal();
    // 0 also stands for Cancel and for a missing controller, so callers can't tell these from a
    // confirmed 0.
    return dialog->confirmed ? value->getFloatValue() : 0.0f;
}

bool UCommonDialog::askHttpLogin(const char* title, CmCString& user, CmCString& password)
{
    return askNameAndPassword(title, nullptr, 0, 0, user, password);
}

bool UCommonDialog::setNativeFallbackForced(bool forced)
{
    // The previous state is returned so that a caller can put it back afterwards.
    bool previous = ucommonNativeForced();
    ucommonNativeForced() = forced;
    return previous;
}

//------------------------------------------------------------------------------------------------------------
// The native text prompt
//------------------------------------------------------------------------------------------------------------

void UCommonDialog::buildNativeTemplate(uint8 (&bytes)[kNativeTemplateSize])
{
    // Fields not written below, such as menu, class and title in the header and the padding
    // between items, rely on being 0 here.
    std::memset(bytes, 0, sizeof bytes);
    ucommonPut32(bytes, 0x94C80185);
    ucommonPut32(bytes + 4, 0x00010101);
    // The number of items; it must match the ucommonPutItem() calls below.
    ucommonPut16(bytes + 8, 4);
    ucommonPut16(bytes + 14, 150);
    ucommonPut16(bytes + 16, 68);
    // The header takes 24 bytes, and items of 26 bytes start every 28 to stay on multiples of 4:
    // 24, 52, 80, 108. The last one ends at byte 134, which the array must hold.
    ucommonPutItem(bytes + 24, 0x50022080, 0x00000004, 5, 5, 140, 24, kPromptItem, 0x0082);
    ucommonPutItem(bytes + 52, 0x50810080, 0x00000204, 5, 34, 140, 12, kEditItem, 0x0081);
    ucommonPutItem(bytes + 80, 0x50030000, 0x00000004, 64, 51, 38, 12, IDOK, 0x0080);
    ucommonPutItem(bytes + 108, 0x50030000, 0x00000004, 107, 51, 38, 12, IDCANCEL, 0x0080);
}

bool UCommonDialog::askTextNative(HWND owner, const char* title, const char* promptText, char* result)
{
    return askNative(owner, title, promptText, result, false);
}

bool UCommonDialog::askPasswordNative(HWND owner, const char* title, const char* promptText, char* result)
{
    return askNative(owner, title, promptText, result, true);
}

bool UCommonDialog::askNative(HWND owner, const char* title, const char* promptText, char* result, bool password)
{
    if (!result)
        return false;
    // DWORD alignment for the template.
    alignas(4) uint8 bytes[kNativeTemplateSize];
    buildNativeTemplate(bytes);
    // The prompt's procedure keeps a pointer to this local. That works because the call below
    // returns only after the dialog has ended.
    UNativePromptData data = {title ? title : "", promptText ? promptText : "", result, password};
    UModalInputBlock block(nullptr);
    INT_PTR answer = DialogBoxIndirectParamA(UController::getInstanceHandle(), reinterpret_cast<LPCDLGTEMPLATEA>(bytes),
                                             owner, &nativeDialogProc, reinterpret_cast<LPARAM>(&data));
    // A dialog that could not be created returns 0 or -1, so failure counts as Cancel.
    return answer == IDOK;
}

INT_PTR CALLBACK UCommonDialog::nativeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const UNativePromptData* data = reinterpret_cast<const UNativePromptData*>(lParam);
        HWND owner = GetParent(dialog);
        if (owner) {
            // The prompt takes over the owner's font if it has one; child windows don't inherit
            // it, so each gets it by a message of its own.
            if (LRESULT font = SendMessageA(owner, WM_GETFONT, 0, 0)) {
                SendMessageA(dialog, WM_SETFONT, WPARAM(font), TRUE);
                for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
                    SendMessageA(item, WM_SETFONT, WPARAM(font), TRUE);
            }
            RECT ownerRect;
            if (GetWindowRect(owner, &ownerRect))
                SetWindowPos(dialog, nullptr, ownerRect.left + 20, ownerRect.top + 40, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER);
        }
        SetWindowTextA(dialog, data->title);
        SetDlgItemTextA(dialog, kPromptItem, data->prompt);
        HWND edit = GetDlgItem(dialog, kEditItem);
        // Set before the text goes in, so that an initial password is not shown in clear.
        if (data->password && edit)
            SendMessageA(edit, EM_SETPASSWORDCHAR, WPARAM('*'), 0);
        SetDlgItemTextA(dialog, kEditItem, data->result);
        SetDlgItemTextA(dialog, IDOK, CmTranslation::translate("OK"));
        SetDlgItemTextA(dialog, IDCANCEL, CmTranslation::translate("Cancel"));
        SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
        if (edit)
            SetFocus(edit);
        // FALSE tells Windows that the focus is already set; TRUE would let it move the focus to
        // its default control.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The button's id becomes the answer that askNative() compares with IDOK. The text is
            // not read here but on WM_DESTROY, for either button.
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        [[fallthrough]]; // the text is taken as on WM_DESTROY
    case WM_DESTROY: {
        UNativePromptData* data = reinterpret_cast<UNativePromptData*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
        if (data) {
            GetDlgItemTextA(dialog, kEditItem, data->result, kNativeMaxText + 1);
            // Clearing the pointer makes the copy happen once: after WM_CLOSE the later WM_DESTROY
            // finds null and leaves the result buffer alone.
            SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}
