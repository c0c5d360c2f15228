// Shows a text stream read-only, line by line in a fixed-pitch font, with the words of an optional keyword
// list in the list's colour. It indexes where each line starts (a line ends at CR or LF alone, or at the
// pairs CR LF and LF CR counted once) and sizes itself to the lines for its scroll view.
#pragma once

#include "ui/platform/drawing/UFont.h"
#include "ui/views/layout/UView.h"

#include <vector>

class FStream;
class UKeywordList;

class UTextStreamViewer : public UView
{
    CM_CLASS_UNREGISTERED(UTextStreamViewer, UView)
public:
    enum : int32 { kWidth = 2500, kReadChunk = 10240, kTabSpaces = 4 };

    // Courier 14 (its size is the line height), indent 1; focusable.
    UTextStreamViewer(const URect& frame, FStream* stream);
    UTextStreamViewer(const UTextStreamViewer&) = delete;
    ~UTextStreamViewer();

    // Replaces the stream (counted) and indexes its lines; an attached, visible viewer sizes itself,
    // scrolls to the top and redraws.
    void setStream(FStream* newStream);
    FStream* getStream() const { return stream; }
    void setFont(const UFont& newFont);
    void setIndent(int32 spaces);
    // Not owned.
    void setKeywords(UKeywordList* list) { keywords = list; }

    int32 countLines() const { return int32(lineStarts.size()); }
    int64 getLineStart(int32 line) const { return lineStarts[size_t(line)]; }
    // The line's bytes up to its line end (the end of the stream counts as one).
    bool readLine(int32 line, std::vector<char>& out);
    // From the first line on: the first line that holds the text (exact case) is scrolled into view.
    bool findText(const char* text, int32 firstLine);
    // Width 2500 and height (lines + 1) x line height, each at least the parent's size.
    void updateSize();

    void draw(const URect& updateRect) override;
    // The click is taken.
    bool onMouseDown(const UPoint&) override { return true; }
    // "UpdateSize" is taken.
    int32 handleMessage(FMessage& message) override;
    bool attached(UView* parent = nullptr) override;

private:
    void indexLines();
    bool isShowing() const { return isAttached() && isVisible(); }

    UKeywordList* keywords = nullptr;
    FStream* stream = nullptr;
    UFont font;
    int32 indent = 1;
    std::vector<int64> lineStarts;
};
