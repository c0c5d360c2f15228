// The text of a text editor: the bytes of the text with LF line ends and no CR, followed by one zero byte
// (an empty text is an empty buffer), and the caret position that a view applies when it shows the text.
// A buffer remembers the one view that shows it now; saving first takes that view's text, loading hands
// the new text to it.
#pragma once

#include "core/CmBuffer.h"
#include "core/CmCString.h"

class UTextEditorView;

class UTextEditorBuffer : public CmBuffer
{
    CM_CLASS(UTextEditorBuffer, CmBuffer)
public:
    // The largest text a buffer takes from a stream or an attribute set.
    enum : uint32 { kMaxTextBytes = 64u * 1024u * 1024u };

    UTextEditorBuffer() {}
    // The text and cursor; no view.
    UTextEditorBuffer(const UTextEditorBuffer& other);
    ~UTextEditorBuffer();

    void setView(UTextEditorView* newView) { view = newView; }
    // Only when the view is the one that shows the buffer.
    void clearView(UTextEditorView* oldView);
    UTextEditorView* getView() const { return view; }
    void setCursor(int32 position) { cursor = position; }
    int32 getCursor() const { return cursor; }

    // The text up to its zero (never past the filled bytes); the empty text for an empty buffer.
    CmCString& getText(CmCString& out) const;
    // The text and its zero; null or "" empties the buffer.
    void setText(const char* text);
    // Sets the text from bytes that may hold CRs and may lack the zero: CRs are dropped, the text ends at
    // the first zero or after count bytes, and one zero follows.
    void setTextFromBytes(const void* bytes, uint32 count);

    // The buffer form, then the cursor and two zero words; a shown buffer first takes its view's text.
    bool save(FArchive& archive) override;
    // Refuses a text above kMaxTextBytes; a view that shows the buffer gets the new text.
    bool load(FArchive& archive) override;
    // "Data" (binary, the bytes with their zero) and "Cursor".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    // The view's text written back into the buffer, when a view shows it.
    void takeViewText();
    // After the view's text changed the buffer: the view shows it.
    void showInView();

    UTextEditorView* view = nullptr;
    int32 cursor = 0;
};
