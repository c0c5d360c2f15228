// A switch that shows a text: its title, drawn over a strip frame, a scheme-drawn button face, a rollover
// face or nothing. The text lives in a string value of its own or the caller's; with style 0x2000 a
// double click lays a text edit over the switch, and closing the edit makes the edited text the title.
#pragma once

#include "ui/controls/buttons/USwitch.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPoint.h"

class UStringValue;
class UTextEdit;

class UTextSwitch : public USwitch
{
    CM_CLASS_UNREGISTERED (UTextSwitch, USwitch)
public:
    enum Style : int32 { kEditOnDoubleClick = 0x2000 };
    // Alignment bits of the text: left, top; 0 centres both ways.
    enum : int32 { kAlignLeft = 0x1, kAlignTop = 0x10 };
    // Extra width of sizeToFit beside the title.
    enum : int32 { kTitleMargin = 25 };
    // The name of the message that closes the edit.
    static const char* const kRemoveEditMessage;

    UTextSwitch();
    // A new text value of the title; the font is the scheme's "label" font, in "labelcolor" for the
    // style words with either of the two lowest bits.
    UTextSwitch(const URect& frame, UBitmap* bitmap, const char* title, int32 style);
    UTextSwitch(const URect& frame, UBitmap* bitmap, const char* title, int32 style, UValue* value);
    // The text value is shared (a reference of its own); its text is the title.
    UTextSwitch(const URect& frame, UBitmap* bitmap, int32 style, UValue* value, UStringValue* textValue);
    // Shares the text value; no edit open.
    UTextSwitch(const UTextSwitch& other);
    ~UTextSwitch();

    void update(CmObject* subject, int32 changeCode) override;
    // "Remove EditControl" closes the edit; the wheel is not taken.
    int32 handleMessage(FMessage& message) override;
    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;
    // Redraws only when the text differs; the text value is not touched.
    void setTitle(const char* text) override;
    // Without a strip: grows to the title's width + 25, placed by the attach flags.
    void sizeToFit(int32 marginH = 0, int32 marginV = 0) override;

    // In modes 1 and 2 the value at its max differs from the pressed look; else either holds.
    bool isLit() const;
    // The scheme part of the face without strip and rollover: mode 1 6 lit, mode 3 always 4, others 5 lit.
    int32 getFacePart() const;

    const UFont& getFont() const { return font; }
    void setFont(const UFont& newFont) { font = newFont; }
    const UPoint& getTextOffset() const { return textOffset; }
    void setTextOffset(const UPoint& offset) { textOffset = offset; }
    int32 getTextAlign() const { return textAlign; }
    void setTextAlign(int32 align) { textAlign = align; }
    UStringValue* getTextValue() const { return textValue; }
    UTextEdit* getEditControl() const { return editControl; }

protected:
    void takeTitle(const char* text);
    void useLabelFont(bool labelColor);
    void openEdit();
    void closeEdit();

    UFont font;
    UPoint textOffset;
    UStringValue* textValue;
    UTextEdit* editControl;
    int32 textAlign;
};
