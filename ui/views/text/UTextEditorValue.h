// The value behind a text editor view: it holds a text buffer (counted). Its text is the buffer's text; a
// text set through the value interface goes to the view that shows the buffer, and reaches the buffer
// when that view writes its text back.
#pragma once

#include "ui/controls/values/UValue.h"

class UTextEditorBuffer;

class UTextEditorValue : public UValue
{
    CM_CLASS(UTextEditorValue, UValue)
public:
    // A given buffer is retained; without one a new empty buffer is made.
    explicit UTextEditorValue(UTextEditorBuffer* buffer = nullptr);
    // Shares the other's buffer.
    UTextEditorValue(const UTextEditorValue& other);
    ~UTextEditorValue();

    // Releases the old buffer, retains the new one.
    void setBuffer(UTextEditorBuffer* newBuffer);
    UTextEditorBuffer* getBuffer() const { return buffer; }

    void toString(CmCString& out) const override;
    // To the view that shows the buffer (setText); nothing without one.
    void CM_COMCALL setString(const char* text) override;
    int32 CM_COMCALL getType() override { return kTypeText; }

    // The host class that offers new text values to components (a new buffer each).
    static void registerHostClass();

private:
    UTextEditorBuffer* buffer = nullptr;
};
