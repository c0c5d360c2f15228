/*
 * Hosts a native Windows edit control inside the view system and moves text between it and the
 * buffer held by the view's value. Attaching creates the control, puts textEditorControlProc in
 * front of its own window procedure and then loads font, colour and text. From then on the control
 * holds the text being edited, and the value keeps its older copy until syncToValue runs. Keys,
 * clicks and wheel turns are offered to the view first and go on to the control when not consumed.
 * The rich edit library, the list of extra commands and the key binding source are shared by all
 * editors of the process.
 */
#include "ui/views/text/UTextEditorView.h"

#include "core/CmByteBuffer.h"
#include "core/CmCString.h"
#include "core/CmTextBuilder.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "platform/UAlert.h"
#include "platform/startup/FTerminator.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/text/UTextEditorBuffer.h"
#include "ui/views/text/UTextEditorValue.h"

#include <windows.h>
#include <commdlg.h>
#include <richedit.h>

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The window property that holds the control's own procedure while textEditorControlProc stands in
// front of it. Attaching, forwarding and destroying must use the same name.
const char* const kPreviousProcProperty = "UTextEditorViewProc";
const int32 kListBackgroundColor = 28;
const int32 kRichEditUndoLimit = 500;

HMODULE gRichEditLibrary = nullptr;
// Set before the first load attempt, so a missing library is not looked for again on every attach.
bool gRichEditTried = false;
bool gRichEditEnabled = true;
// Borrowed: the editors call it but do not delete it, so a source must be taken out with
// setKeyCommandSource before it dies.
UKeyCommandSource* gKeyCommands = nullptr;

// The list is built on the first call, so a command added during the static initialization of
// another source file finds a constructed list.
std::vector<std::pair<CmCString, CmCString>>& textEditorCommands()
{
    static std::vector<std::pair<CmCString, CmCString>> commands;
    return commands;
}

FTerminator gRichEditTerminator(&UTextEditorView::releaseRichEdit, "UTextEditorView");

// Runs for each message of the subclassed control. Returning 0 consumes the message; leaving the
// switch hands it to the control's own procedure, so a key or click that the view declines still
// edits text or moves the caret.
LRESULT CALLBACK textEditorControlProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropA(handle, kPreviousProcProperty));
    UTextEditorView* view = static_cast<UTextEditorView*>(UDialogControl::fromHandle(handle));
    UController* ui = UController::getInstance();
    if (view && ui) {
        switch (message) {
        case WM_KILLFOCUS:
            // The test leaves the controller alone when another view has already become the focus
            // view; otherwise this late message would overwrite the newer choice.
            if (ui->getFocusView() == view)
                ui->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: {
            char character = 0;
            int32 keyCode = 0;
            // A key that cannot be translated skips the view and goes to the control unchanged.
            if (ui->translateKey(lParam, int32(wParam), character, keyCode)) {
                if (ui->getFrameMode() == UController::kEmbedded)
                    ui->updateModifiersFromMessage();
                UKeyCode key(character, uint8(keyCode), uint8(ui->getModifiers()));
                const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
                if (up ? view->onKeyUp(key) : view->onKeyDown(key))
                    return 0;
            }
            break;
        }
        case WM_LBUTTONDOWN: {
            // The view becomes the focus view before it sees the click, so its mouse handling
            // already runs with the focus in place.
            if (ui->getFocusView() != view)
                ui->setFocusView(view);
            // The coordinates are signed 16-bit values: a mouse captured by the control can be
            // left of or above it. A low word of 65531 means -5 and would be far to the right
            // without the int16 cast.
            if (view->onMouseDown(UPoint(int16(LOWORD(lParam)), int16(HIWORD(lParam)))))
                return 0;
            break;
        }
        case WM_LBUTTONUP:
            if (view->onMouseUp(UPoint(int16(LOWORD(lParam)), int16(HIWORD(lParam)))))
                return 0;
            break;
        case WM_MOUSEWHEEL:
            if (dispatchMouseWheel(wParam, lParam))
                return 0;
            break;
        default:
            break;
        }
    }
    if (!previous)
        return -1;
    // The stored value must go through CallWindowProcA, because GetWindowLongPtrA may answer a
    // special handle instead of a callable address.
    return CallWindowProcA(previous, handle, message, wParam, lParam);
}

// Decides where a word ends for the whole-word search. Bytes from 192 up count as letters even
// where isalnum denies it, as it does for byte 233 in the "C" locale. The uint8 cast matters:
// isalnum is undefined for negative char values.
bool isWordByte(char c) { return isalnum(uint8(c)) || uint8(c) >= 192 || c == '_'; }

} // namespace

//------------------------------------------------------------------------------------------------------------
// Construction
//------------------------------------------------------------------------------------------------------------

UTextEditorView::UTextEditorView(const URect& frame, UValue* givenValue, int32 newStyle)
    : UDialogControl(frame, nullptr, givenValue ? givenValue : new UTextEditorValue())
{
    // Drops the creating reference of the value made in the initializer list, which leaves the
    // view as its one owner. A value passed in keeps the caller's reference.
    if (!givenValue)
        value->decRef();
    init(newStyle);
}

UTextEditorView::UTextEditorView(const URect& frame, int32 newStyle)
    : UDialogControl(frame, nullptr, new UTextEditorValue())
{
    value->decRef();
    init(newStyle);
}

UTextEditorView::UTextEditorView(const URect& frame, UTextEditorBuffer* buffer, int32 newStyle)
    : UDialogControl(frame, nullptr, new UTextEditorValue(buffer))
{
    value->decRef();
    init(newStyle);
}

// Shared end of the constructors. No native control exists yet, so font and background are merely
// stored here; attached() sends them. The buffer learns of its view now, before any attach.
void UTextEditorView::init(int32 newStyle)
{
    style = newStyle;
    font = UFont(UFont::kGeneva, 12);
    if (UScheme* scheme = UScheme::getCurrent())
        background = scheme->getColor(kListBackgroundColor);
    if (UTextEditorBuffer* buffer = getBuffer())
        buffer->setView(this);
    setFocusable(true);
}

UTextEditorView::~UTextEditorView()
{
    // Must happen while the value still exists, since getBuffer reaches the buffer through it. The
    // destructor itself writes no text back; removed() does that when the style asks for it.
    if (UTextEditorBuffer* buffer = getBuffer())
        buffer->clearView(this);
    // The control goes before the font, because it draws with that font handle until it is
    // destroyed.
    destroyControl();
    if (nativeFont)
        DeleteObject(nativeFont);
}

// Null for a value of another type as well as for a missing one. syncFromValue and syncToValue
// then treat the value as a plain string, without a stored cursor.
UTextEditorBuffer* UTextEditorView::getBuffer() const
{
    if (value && value->isTypeOf("UTextEditorValue"))
        return static_cast<UTextEditorValue*>(value)->getBuffer();
    return nullptr;
}

//------------------------------------------------------------------------------------------------------------
// The native control
//------------------------------------------------------------------------------------------------------------

bool UTextEditorView::isRichEditLoaded() { return gRichEditLibrary != nullptr; }

bool UTextEditorView::setRichEditEnabled(bool enabled)
{
    const bool previous = gRichEditEnabled;
    gRichEditEnabled = enabled;
    return previous;
}

bool UTextEditorView::releaseRichEdit()
{
    // Clearing the pointer makes a second call harmless to the library's reference count.
    // gRichEditTried stays true, so controls attached afterwards are standard edit controls.
    if (gRichEditLibrary)
        FreeLibrary(gRichEditLibrary);
    gRichEditLibrary = nullptr;
    return true;
}

bool UTextEditorView::attached(UView* parent)
{
    // An existing control is kept with its text; only the base class is told.
    if (nativeWindow)
        return UView::attached(parent);
    uint32 windowStyle = (style & kWordWrap) ? 0x50200104u : 0x50300184u;
    const uint32 exStyle = (style & kBorder) ? WS_EX_CLIENTEDGE : 0u;
    if (!gRichEditTried) {
        gRichEditTried = true;
        gRichEditLibrary = LoadLibraryA("Riched20");
    }
    // Fixed for the life of this control. A later setRichEditEnabled affects the next attach,
    // while this view goes on sending the messages that suit the control it has.
    richEdit = gRichEditLibrary && gRichEditEnabled;
    HWND handle = createNativeWindow(richEdit ? "RichEdit20A" : "EDIT", "", windowStyle, exStyle);
    if (!handle) {
        UController::showLastError();
        return false;
    }
    if (richEdit) {
        // The text mode can be changed only while a rich edit control is empty, so this has to
        // precede syncFromValue below.
        SendMessageA(handle, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO, 0);
        SendMessageA(handle, EM_SETUNDOLIMIT, kRichEditUndoLimit, 0);
        // Without this the control would stop accepting typed text at its much smaller default
        // limit.
        SendMessageA(handle, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    } else {
        // Zero stands for the largest limit the standard control supports, not for no text.
        SendMessageA(handle, EM_LIMITTEXT, 0, 0);
    }
    LONG_PTR previous = GetWindowLongPtrA(handle, GWLP_WNDPROC);
    // The old procedure is stored before the new one is installed. A message that arrived in
    // between would otherwise find no property and be answered with -1 instead of reaching the
    // control.
    SetPropA(handle, kPreviousProcProperty, reinterpret_cast<HANDLE>(previous));
    SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&textEditorControlProc));
    applyFont();
    applyBackground();
    syncFromValue();
    return UView::attached(parent);
}

void UTextEditorView::destroyControl()
{
    if (!nativeWindow)
        return;
    // With its own procedure back, the control handles its destruction messages without calling
    // into a view that may be in its destructor. The property has to be removed while the window
    // still exists.
    if (HANDLE previous = GetPropA(nativeWindow, kPreviousProcProperty)) {
        SetWindowLongPtrA(nativeWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(nativeWindow, kPreviousProcProperty);
    }
    destroyNativeWindow();
}

bool UTextEditorView::removed(UView* parent)
{
    // Has to come before destroyControl: the edited text lives in the control, and syncToValue
    // does nothing once the window is gone.
    if (style & kSyncOnDetach)
        syncToValue();
    destroyControl();
    if (nativeFont) {
        DeleteObject(nativeFont);
        nativeFont = nullptr;
    }
    if (UController* ui = UController::getInstance())
        if (ui->getEditFocusView() == this)
            ui->setEditFocusView(nullptr);
    return UView::removed(parent);
}

void UTextEditorView::setText(const char* text)
{
    if (!nativeWindow)
        return;
    // Rich edit accepts LF line ends as they are, so only the standard control needs the
    // conversion below. Null clears the text, like an empty string.
    if (richEdit || !text || !*text) {
        SetWindowTextA(nativeWindow, text ? text : "");
        return;
    }
    CmTextBuilder built;
    for (const char* c = text; *c; ++c) {
        // Existing CRs are dropped because each LF brings its own: "a\r\nb" and "a\nb" both become
        // "a\r\nb", not "a\r\r\nb".
        if (*c == '\r')
            continue;
        if (*c == '\n')
            built.add("\r\n");
        else
            built.add(*c);
    }
    CmCString converted;
    if (!built.moveTo(converted))
        return; // out of memory: the editor keeps its text
    SetWindowTextA(nativeWindow, converted.text());
}

// Bytes taken by the character at the offset. A lead byte that is the last byte of the text counts
// as 1, so stepping by this size does not run past the length.
int32 UTextEditorView::ansiCharSize(const char* text, int32 length, int32 offset)
{
    return offset + 1 < length && IsDBCSLeadByte(BYTE(text[offset])) ? 2 : 1;
}

// Walks from the start, as double-byte text cannot be indexed directly. With the bytes 41 82 A0 42
// in code page 932, position 2 steps over 1 and then 2 bytes and gives offset 3. Positions past
// the end give the length, negative ones 0.
int32 UTextEditorView::ansiOffsetOf(const char* text, int32 length, int32 position)
{
    int32 offset = 0;
    for (int32 i = 0; i < position && offset < length; ++i)
        offset += ansiCharSize(text, length, offset);
    return offset < length ? offset : length;
}

// The reverse walk: offset 3 in the bytes 41 82 A0 42 is reached after two characters, so the
// position is 2. An offset inside a double-byte character gives the position after it.
int32 UTextEditorView::characterPositionOf(const char* text, int32 length, int32 offset)
{
    int32 position = 0;
    for (int32 at = 0; at < offset && at < length; ++position)
        at += ansiCharSize(text, length, at);
    return position;
}

// False means that there is no control; an empty control answers true with an empty string.
bool UTextEditorView::readControlText(CmCString& out) const
{
    out = "";
    if (!nativeWindow)
        return false;
    const int32 length = GetWindowTextLengthA(nativeWindow);
    if (length < 1)
        return true;
    std::vector<char> text(size_t(length) + 1, 0);
    // The length asked for above may be larger than the text really is, so the count actually
    // copied decides what is kept.
    const int32 got = GetWindowTextA(nativeWindow, text.data(), length + 1);
    out.assign(text.data(), got > 0 ? got : 0);
    return true;
}

void UTextEditorView::getText(CmByteBuffer& out, bool stripCarriageReturns)
{
    out.setSize(0);
    out.resetFill();
    CmCString text;
    if (!readControlText(text) || text.isEmpty())
        return;
    const uint32 length = uint32(text.length());
    if (!out.setSize(length + 1))
        return;
    const char* in = text.text();
    uint32 kept = 0;
    // Each byte read writes at most one byte, so length + 1 is enough room with the zero. When
    // stripping, "a\r\nb" loses its CR and becomes "a\nb", and "a\rb" becomes "a\nb" too. The look
    // at in[i + 1] meets the terminating zero at the last byte, so a final CR turns into LF.
    for (uint32 i = 0; i < length; ++i) {
        if (stripCarriageReturns && in[i] == '\r') {
            // A CR alone (the rich edit control's line end) still ends a line.
            if (in[i + 1] != '\n')
                out.data[kept++] = '\n';
            continue;
        }
        out.data[kept++] = uint8(in[i]);
    }
    out.data[kept++] = 0;
    // Cuts the block down to what was kept, so that size and fill both count the text plus its
    // zero.
    out.setSize(kept);
    out.setFill(kept);
}

void UTextEditorView::setFont(const UFont& newFont)
{
    font = newFont;
    applyFont();
}

void UTextEditorView::applyFont()
{
    // The font remains stored when it cannot be sent; attached() calls this again once a control
    // exists.
    if (!nativeWindow || UController::getSystemVersion() < 5)
        return;
    HFONT handle = font.createHandle();
    SendMessageA(nativeWindow, WM_SETFONT, WPARAM(handle), TRUE);
    // The control now uses the new font; the one it used before is no longer needed.
    if (nativeFont)
        DeleteObject(nativeFont);
    nativeFont = handle;
    if (richEdit) {
        CHARFORMATA format = {};
        format.cbSize = sizeof format;
        // The mask limits the change to the colour, so the typeface set by WM_SETFONT survives.
        // The standard control has no such message and gets the font without its colour.
        format.dwMask = CFM_COLOR;
        format.crTextColor = font.getColor().getColorRef();
        SendMessageA(nativeWindow, EM_SETCHARFORMAT, SCF_ALL, LPARAM(&format));
    }
}

void UTextEditorView::setBackgroundColor(const UColor& color)
{
    background = color;
    applyBackground();
}

void UTextEditorView::applyBackground()
{
    // A standard edit control does not know this message, so for it the colour is just remembered.
    if (nativeWindow && richEdit)
        SendMessageA(nativeWindow, EM_SETBKGNDCOLOR, 0, LPARAM(background.getColorRef()));
}

//------------------------------------------------------------------------------------------------------------
// Value
//------------------------------------------------------------------------------------------------------------

void UTextEditorView::syncFromValue()
{
    // Replaces the whole text of the control: anything typed since the last syncToValue is lost.
    if (!nativeWindow)
        return;
    if (UTextEditorBuffer* buffer = getBuffer()) {
        CmCString text;
        setText(buffer->getText(text).text());
        // Follows setText because setting the window text resets the selection. The cursor is the
        // one syncToValue stored.
        setCaret(buffer->getCursor());
        return;
    }
    CmCString text;
    if (value)
        value->toString(text);
    setText(text.text());
}

// Carriage returns are stripped on the way out, so the value holds LF line ends whichever kind of
// control was used.
void UTextEditorView::syncToValue()
{
    // Without the control there is no text to write back: the value keeps its own.
    if (!nativeWindow || !value)
        return;
    if (UTextEditorBuffer* buffer = getBuffer()) {
        CmByteBuffer text;
        getText(text, true);
        buffer->getBlock().take(text);
        int32 start = 0;
        int32 end = 0;
        // Of a selection only its start is kept, so after a reload the caret stands there with
        // nothing selected.
        buffer->setCursor(getSelection(start, end) ? start : 0);
        // Comes last, when text and cursor are both stored.
        value->updateTarget();
        return;
    }
    CmByteBuffer text;
    getText(text, true);
    // An empty control leaves the block without even a zero byte, so its data must not be read as
    // a string.
    value->setString(text.fill > 0 ? reinterpret_cast<const char*>(text.data) : "");
}

void UTextEditorView::setBuffer(UTextEditorBuffer* buffer, bool writeBackFirst)
{
    if (!value || !value->isTypeOf("UTextEditorValue"))
        return;
    UTextEditorValue* textValue = static_cast<UTextEditorValue*>(value);
    // Must precede the exchange: syncToValue writes to whichever buffer the value holds at that
    // moment, and afterwards the old text would land in the new buffer.
    if (writeBackFirst)
        syncToValue();
    // The old buffer is released from this view before the new one is bound, so at no point do
    // both name it. A null buffer is allowed, and the control then shows the value's string form.
    if (UTextEditorBuffer* old = textValue->getBuffer())
        old->clearView(this);
    textValue->setBuffer(buffer);
    if (buffer)
        buffer->setView(this);
    syncFromValue();
}

void UTextEditorView::update(CmObject* subject, int32 changeCode)
{
    // Other subjects and other change codes leave the control's text and caret untouched; the base
    // class hears of every change.
    if (subject == value && changeCode == 1)
        syncFromValue();
    UDialogControl::update(subject, changeCode);
}

//------------------------------------------------------------------------------------------------------------
// Selection and search
//------------------------------------------------------------------------------------------------------------

void UTextEditorView::setSelection(int32 start, int32 end)
{
    if (nativeWindow)
        SendMessageA(nativeWindow, EM_SETSEL, WPARAM(start), LPARAM(end));
}

bool UTextEditorView::getSelection(int32& start, int32& end)
{
    start = end = 0;
    if (!nativeWindow)
        return false;
    DWORD from = 0;
    DWORD to = 0;
    SendMessageA(nativeWindow, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    start = int32(from);
    end = int32(to);
    return true;
}

bool UTextEditorView::copySelection(CmByteBuffer& out)
{
    int32 start = 0;
    int32 end = 0;
    // An empty selection counts as failure, and out is left as it was.
    if (!getSelection(start, end) || end <= start)
        return false;
    // The selection counts characters; the text comes in bytes of the ANSI code page, up to its widest
    // character each.
    CPINFO codePage = {};
    const uint32 widest = GetCPInfo(CP_ACP, &codePage) && codePage.MaxCharSize > 1 ? codePage.MaxCharSize : 1;
    // Three selected characters in a code page with two-byte characters reserve 6 bytes, plus 1
    // for the zero. EM_GETSELTEXT is not told the size of its target, so the room must be
    // sufficient beforehand.
    const uint32 bytes = uint32(end - start) * widest;
    if (!out.setSize(bytes + 1))
        return false;
    // The zeros end the text in the standard edit branch, where memcpy adds no terminator and the
    // strlen below relies on one.
    memset(out.data, 0, bytes + 1);
    if (richEdit) {
        SendMessageA(nativeWindow, EM_GETSELTEXT, 0, LPARAM(out.data));
    } else {
        CmCString text;
        readControlText(text);
        const int32 length = int32(text.length());
        const int32 from = ansiOffsetOf(text.text(), length, start);
        const int32 to = ansiOffsetOf(text.text(), length, end);
        memcpy(out.data, text.text() + from, size_t(to - from));
    }
    // The real size is known only now; the fill counts the text and its zero, not the reserved
    // room.
    out.setFill(uint32(strlen(reinterpret_cast<const char*>(out.data))) + 1);
    return true;
}

void UTextEditorView::selectCurrentLine()
{
    int32 start = 0;
    int32 end = 0;
    if (!getSelection(start, end))
        return;
    // The line is the one holding the end of the selection, which matters when several lines are
    // selected.
    const int32 line = int32(SendMessageA(nativeWindow, EM_LINEFROMCHAR, WPARAM(end), 0));
    const int32 first = int32(SendMessageA(nativeWindow, EM_LINEINDEX, WPARAM(line), 0));
    int32 next = int32(SendMessageA(nativeWindow, EM_LINEINDEX, WPARAM(line + 1), 0));
    // EM_LINEINDEX answers -1 after the last line, so a start one past the text stands in for the
    // next line. With lines starting at 0 and 3, an end of 1 selects 0 to 2.
    if (next < 0)
        next = GetWindowTextLengthA(nativeWindow) + 1;
    setSelection(first, next - 1);
}

void UTextEditorView::setCaret(int32 position)
{
    if (!nativeWindow)
        return;
    setSelection(position, position);
    // EM_SETSEL does not scroll, so a caret outside the visible part would stay out of sight.
    SendMessageA(nativeWindow, EM_SCROLLCARET, 0, 0);
}

// A null text is stored as an empty one, for which findNext answers false without an alert.
bool UTextEditorView::find(const char* text, int32 options)
{
    findText = text ? text : "";
    findOptions = options;
    return findNext();
}

// The search for the standard control, which has no find message. It compares bytes but starts
// only at character boundaries, so the second byte of a double-byte character is not mistaken for
// a match's beginning. The found range is turned back into character positions for setSelection.
bool UTextEditorView::findInPlainText(int32 from, int32& foundStart, int32& foundEnd)
{
    CmCString text;
    readControlText(text);
    const int32 length = int32(text.length());
    const int32 wanted = int32(findText.length());
    const char* haystack = text.text();
    const char* needle = findText.text();
    // Positions count characters, the text bytes: the search steps from character to character.
    for (int32 at = ansiOffsetOf(haystack, length, from < 0 ? 0 : from); at + wanted <= length;
         at += ansiCharSize(haystack, length, at)) {
        bool equal = true;
        for (int32 i = 0; i < wanted && equal; ++i) {
            const char a = haystack[at + i];
            const char b = needle[i];
            equal = (findOptions & kMatchCase) ? a == b : tolower(uint8(a)) == tolower(uint8(b));
        }
        if (!equal)
            continue;
        // Both neighbours must be outside the word. In "cat concat", a whole-word search for "cat"
        // from 3 meets offset 7, rejects it for the "n" before it and fails; findNext then wraps
        // and finds 0 to 3.
        if ((findOptions & kMatchWholeWord) &&
            ((at > 0 && isWordByte(haystack[at - 1])) || (at + wanted < length && isWordByte(haystack[at + wanted]))))
            continue;
        foundStart = characterPositionOf(haystack, length, at);
        foundEnd = characterPositionOf(haystack, length, at + wanted);
        return true;
    }
    return false;
}

bool UTextEditorView::findNext()
{
    if (findText.isEmpty() || !nativeWindow)
        return false;
    int32 start = 0;
    int32 end = 0;
    getSelection(start, end);
    int32 foundStart = -1;
    int32 foundEnd = -1;
    auto search = [&](int32 from) {
        if (!richEdit)
            return findInPlainText(from, foundStart, foundEnd);
        FINDTEXTEXA request = {};
        request.chrg.cpMin = from;
        // -1 extends the range to the end of the text.
        request.chrg.cpMax = -1;
        request.lpstrText = findText.text();
        // Rich edit from version 2 on searches backwards without this flag.
        WPARAM flags = FR_DOWN;
        if (findOptions & kMatchCase)
            flags |= FR_MATCHCASE;
        if (findOptions & kMatchWholeWord)
            flags |= FR_WHOLEWORD;
        if (SendMessageA(nativeWindow, EM_FINDTEXTEX, flags, LPARAM(&request)) < 0)
            return false;
        foundStart = request.chrgText.cpMin;
        foundEnd = request.chrgText.cpMax;
        return true;
    };
    // Starting at the selection's end makes repeated calls move on, as each match is left
    // selected.
    bool found = search(end);
    // From 0 the first search has already covered the whole text. Otherwise the second one covers
    // it again from the top and may return the match that is selected now.
    if (!found && end != 0)
        found = search(0);
    if (!found) {
        UAlert::show(CmTranslation::translate("Text not found."));
        return false;
    }
    setSelection(foundStart, foundEnd);
    SendMessageA(nativeWindow, EM_SCROLLCARET, 0, 0);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Keys, mouse, focus, messages
//------------------------------------------------------------------------------------------------------------

void UTextEditorView::addCommand(const char* category, const char* name)
{
    // Duplicates are not filtered. onKeyDown goes through the list in this order and runs the
    // first command bound to the key.
    textEditorCommands().emplace_back(CmCString(category), CmCString(name));
}

void UTextEditorView::removeAllCommands() { textEditorCommands().clear(); }

UKeyCommandSource* UTextEditorView::setKeyCommandSource(UKeyCommandSource* source)
{
    UKeyCommandSource* previous = gKeyCommands;
    gKeyCommands = source;
    return previous;
}

bool UTextEditorView::isKeyBound(const char* category, const char* name, const UKeyCode& key) const
{
    UKeyCode bound;
    // The binding is looked up on each key press, so a changed binding takes effect at once.
    return gKeyCommands && gKeyCommands->findKey(category, name, bound) && bound.isEqual(key);
}

bool UTextEditorView::runEditCommand(const UKeyCode& key)
{
    // Each name needs its own branch below, since the last else treats whatever remains as "Select
    // None".
    static const char* const kEditCommands[] = {"Undo", "Redo", "Copy", "Paste", "Cut", "Select All", "Select None"};
    for (const char* name : kEditCommands) {
        if (!isKeyBound("Edit", name, key))
            continue;
        if (nativeWindow) {
            if (!strcmp(name, "Undo"))
                SendMessageA(nativeWindow, EM_UNDO, 0, 0);
            else if (!strcmp(name, "Redo"))
                SendMessageA(nativeWindow, richEdit ? EM_REDO : EM_UNDO, 0, 0);
            else if (!strcmp(name, "Cut"))
                SendMessageA(nativeWindow, WM_CUT, 0, 0);
            else if (!strcmp(name, "Copy"))
                SendMessageA(nativeWindow, WM_COPY, 0, 0);
            else if (!strcmp(name, "Paste"))
                SendMessageA(nativeWindow, WM_PASTE, 0, 0);
            else if (!strcmp(name, "Select All"))
                setSelection(0, -1);
            else
                setSelection(-1, -1);
        }
        // A bound key is consumed even without a control to act on.
        return true;
    }
    return false;
}

// Tries the fixed commands, then the added ones, then the edit commands, so an earlier group wins
// when a key is bound twice. False lets the control process the key as typing.
bool UTextEditorView::onKeyDown(UKeyCode key)
{
    static const char* const kOwnCommands[][2] = {{"Edit", "Find"}, {"Edit", "Find Next"}, {"File", "Save"}};
    for (const auto& command : kOwnCommands)
        if (isKeyBound(command[0], command[1], key)) {
            // isKeyBound was true, so gKeyCommands is not null here. The command's own answer is
            // ignored: the key counts as consumed even if the command did not run.
            gKeyCommands->executeKeyCommand(command[0], command[1]);
            return true;
        }
    for (const auto& command : textEditorCommands())
        if (isKeyBound(command.first.text(), command.second.text(), key)) {
            gKeyCommands->executeKeyCommand(command.first.text(), command.second.text());
            return true;
        }
    // Sent before the key takes effect, so a receiver that reads the control now sees the text
    // without the new character. Keys bound to edit commands are announced too, keys of the
    // commands above are not.
    if ((style & kAnnounceTyping) && value && value->getTarget()) {
        FMessage typing("TextEditTyping");
        typing.setObject("View", this, false);
        value->getTarget()->handleMessage(typing);
    }
    return runEditCommand(key);
}

int32 UTextEditorView::handleMessage(FMessage& message)
{
    if (nativeWindow) {
        if (message.isNamed("MenuCanSelect")) {
            const int64 tag = message.getInt("Tag");
            // Tags outside 8 to 15 go on to the base class.
            if (tag >= 8 && tag <= 15)
                return 1;
        }
        if (message.isNamed("MenuSelect"))
            return 1;
    }
    // The native control scrolls with the wheel itself; the value is not stepped by it.
    if (message.isNamed("Wheel"))
        return 0;
    return UDialogControl::handleMessage(message);
}

// Goes straight to UView, bypassing the click handling of the control classes in between.
bool UTextEditorView::onMouseDown(const UPoint& where) { return UView::onMouseDown(where); }

bool UTextEditorView::onMouseEnter(const UPoint&)
{
    if (UController* ui = UController::getInstance())
        ui->setCursor(UCursor::getCursor(UCursor::kBeam), this);
    return true;
}

void UTextEditorView::onFocusGained()
{
    if (nativeWindow)
        SetFocus(nativeWindow);
    if (UController* ui = UController::getInstance())
        ui->setEditFocusView(this);
}

void UTextEditorView::onFocusLost()
{
    // The text is written back first, while the control is certain to be untouched by the focus
    // change below.
    if (style & kSyncOnFocus)
        syncToValue();
    // Only a control that still has the keyboard focus gives it to its parent; otherwise this
    // would take the focus from the window that has just received it.
    if (nativeWindow && GetFocus() == nativeWindow)
        SetFocus(GetParent(nativeWindow));
    UView::onFocusLost();
    if (UController* ui = UController::getInstance())
        if (ui->getEditFocusView() == this)
            ui->setEditFocusView(nullptr);
}
