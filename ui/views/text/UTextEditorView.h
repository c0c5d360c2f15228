// The multi-line plain-text editor: a control that hosts a native rich edit control ("RichEdit20A" from
// "Riched20", loaded once per process) or, when that library is missing, the standard "EDIT" control.
// Its text lives in a text buffer held by its text value: the view shows the buffer's text when attached
// and writes the control's text back on request, on losing the focus ("sync-on-focus") or on detaching
// ("sync-on-detach"). Keys of the native control pass through the view first: bound key commands run,
// and the standard edit commands act on the control. It also searches its text and sets its own font and
// background colour.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/handlers/UDialogControl.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UFont.h"

struct HFONT__;
class CmByteBuffer;
class UTextEditorBuffer;

// Where the editor finds key bindings and runs the commands bound to them: the application's key
// commands. Without a source no key is bound and the native control handles every key itself.
class UKeyCommandSource
{
public:
    // The key bound to the command; false when none is.
    virtual bool findKey(const char* category, const char* name, UKeyCode& out) = 0;
    // Runs the command as its key would; true when it ran.
    virtual bool executeKeyCommand(const char* category, const char* name) = 0;

protected:
    ~UKeyCommandSource() {}
};

class UTextEditorView : public UDialogControl
{
    CM_CLASS_UNREGISTERED(UTextEditorView, UDialogControl)
public:
    enum Style : int32 {
        kBorder = 1,        // "border": sunken client edge
        kWordWrap = 2,      // "wordwrap": no horizontal scrolling
        kSyncOnDetach = 4,  // "sync-on-detach"
        kSyncOnFocus = 8,   // "sync-on-focus"
        kAnnounceTyping = 64 // unhandled keys go to the value's target as "TextEditTyping"
    };
    enum FindOption : int32 { kMatchCase = 1, kMatchWholeWord = 2 };

    // The given value, or a new text value with a new buffer (owned by the view alone).
    UTextEditorView(const URect& frame, UValue* value, int32 style);
    UTextEditorView(const URect& frame, int32 style);
    // A new text value around the buffer.
    UTextEditorView(const URect& frame, UTextEditorBuffer* buffer, int32 style);
    UTextEditorView(const UTextEditorView&) = delete;
    // Leaves its buffer (the buffer's view becomes null) and deletes its native font.
    ~UTextEditorView();

    // The native control: LF becomes CR LF in the standard edit control; nothing without a control.
    void setText(const char* text);
    // The control's text with its zero (length + 1 bytes), without CRs when stripping; empty for an empty
    // text or without a control.
    void getText(CmByteBuffer& out, bool stripCarriageReturns);
    void setFont(const UFont& font);
    const UFont& getFont() const { return font; }
    // The font handle made for the control (owned by the view), or null.
    HFONT__* getNativeFont() const { return nativeFont; }
    void setBackgroundColor(const UColor& color);
    const UColor& getBackgroundColor() const { return background; }
    void syncFromValue();
    void syncToValue();
    // With a text value: optionally writes back first, then shows the new buffer.
    void setBuffer(UTextEditorBuffer* buffer, bool writeBackFirst);
    UTextEditorBuffer* getBuffer() const;
    int32 getStyle() const { return style; }

    // Searching: find stores the text and options, then findNext. Wraps around once; "Text not found."
    // when nothing matches.
    bool find(const char* text, int32 options);
    bool findNext();
    const CmCString& getFindText() const { return findText; }
    int32 getFindOptions() const { return findOptions; }

    // Selection (nothing, 0 or false without the control).
    void setSelection(int32 start, int32 end);
    bool getSelection(int32& start, int32& end);
    bool copySelection(CmByteBuffer& out);
    void selectCurrentLine();
    void setCaret(int32 position);

    // Appends a command whose bound key the editor runs instead of passing the key on.
    static void addCommand(const char* category, const char* name);
    static void removeAllCommands();
    // Answers the previous source; null: no key is bound.
    static UKeyCommandSource* setKeyCommandSource(UKeyCommandSource* source);
    // The rich edit library was loaded (the first attach tries once).
    static bool isRichEditLoaded();
    // False makes controls attached from now on standard edit controls, as when the library is missing;
    // answers the previous setting.
    static bool setRichEditEnabled(bool enabled);
    // The control is a rich edit control.
    bool isRichEdit() const { return richEdit; }
    // The library's release at exit (the "UTextEditorView" terminator).
    static bool releaseRichEdit();

    //--- UView, UControl
    void update(CmObject* subject, int32 changeCode) override;
    int32 handleMessage(FMessage& message) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint&) override { return true; }
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint&) override { return true; }
    bool onKeyDown(UKeyCode key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool removed(UView* parent = nullptr) override;
    bool attached(UView* parent = nullptr) override;
    // The view has no title of its own that would reach the control.
    void setTitle(const char* text) override { UControl::setTitle(text); }

private:
    void init(int32 newStyle);
    // Puts back the control's own procedure and destroys it.
    void destroyControl();
    // The raw control text (CRs as the control keeps them).
    bool readControlText(CmCString& out) const;
    // Between the control's character positions and byte offsets in its text in the ANSI code page.
    static int32 ansiCharSize(const char* text, int32 length, int32 offset);
    static int32 ansiOffsetOf(const char* text, int32 length, int32 position);
    static int32 characterPositionOf(const char* text, int32 length, int32 offset);
    bool findInPlainText(int32 from, int32& foundStart, int32& foundEnd);
    // Sends the stored font and colour to the control.
    void applyFont();
    void applyBackground();
    bool isKeyBound(const char* category, const char* name, const UKeyCode& key) const;
    bool runEditCommand(const UKeyCode& key);

    int32 style = 0;
    CmCString findText;
    int32 findOptions = 0;
    UFont font;
    UColor background;
    HFONT__* nativeFont = nullptr;
    bool richEdit = false;
};
