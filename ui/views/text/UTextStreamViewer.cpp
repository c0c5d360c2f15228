/*
 * Shows a stream without keeping its text in memory. One pass over the stream records the offset
 * at which each line starts; drawing and searching then seek to an offset and read just that line.
 * The stream's position is shared by all of this, so each reader seeks first and none relies on
 * where another stopped. Vertical positions follow from line number times font size, so a new
 * stream or font also needs updateSize().
 */
#include "ui/views/text/UTextStreamViewer.h"

#include "core/FMessage.h"
#include "persistence/streams/FStream.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UKeywordList.h"

#include <cstring>

namespace {

const int32 kWorkAreaBrush = 22;
const int32 kSeekFromStart = 0;

} // namespace

UTextStreamViewer::UTextStreamViewer(const URect& frame, FStream* newStream)
    : UView(frame), font(UFont::kCourier, 14)
{
    setStream(newStream);
    setFocusable(true);
}

UTextStreamViewer::~UTextStreamViewer()
{
    if (stream)
        stream->decRef();
}

void UTextStreamViewer::setStream(FStream* newStream)
{
    // The new stream is counted before the old one is released; setting the same stream again
    // could otherwise destroy it in between.
    if (newStream)
        newStream->incRef();
    if (stream)
        stream->decRef();
    stream = newStream;
    indexLines();
    if (isShowing()) {
        updateSize();
        scrollIntoView(URect(0, 0, 1, 1));
        invalidate();
    }
}

void UTextStreamViewer::setFont(const UFont& newFont)
{
    font = newFont;
    if (isShowing()) {
        updateSize();
        invalidate();
    }
}

void UTextStreamViewer::setIndent(int32 spaces)
{
    indent = spaces;
    if (isShowing()) {
        updateSize();
        invalidate();
    }
}

// A line start is recorded only when a byte follows the line end, so a final line end opens no
// empty line. In "a", CR, LF, "b", LF the starts are 0 and 3, giving two lines. Two LF in a row do
// give an empty line between them. An empty stream has one line, no stream has none.
void UTextStreamViewer::indexLines()
{
    lineStarts.clear();
    if (!stream)
        return;
    stream->seek(0, kSeekFromStart);
    lineStarts.push_back(0);
    std::vector<char> chunk(kReadChunk);
    int64 position = 0;
    // The line end seen last, waiting for the byte after it: CR or LF, or 0 after a completed pair.
    bool endPending = false;
    char lastEnd = 0;
    for (;;) {
        const int64 got = stream->read(chunk.data(), kReadChunk);
        // The end of the stream and a failed read both stop here; the lines found so far are kept.
        if (got <= 0)
            break;
        for (int64 i = 0; i < got; ++i, ++position) {
            const char byte = chunk[size_t(i)];
            const bool isEnd = byte == '\r' || byte == '\n';
            if (endPending) {
                if (isEnd && lastEnd && byte != lastEnd) {
                    // The line end stays pending until the next byte, and the 0 keeps a third CR
                    // or LF from joining the pair: CR LF CR LF is two line ends.
                    lastEnd = 0; // CR LF or LF CR: one line end
                    continue;
                }
                lineStarts.push_back(position);
                endPending = false;
            }
            if (isEnd) {
                endPending = true;
                lastEnd = byte;
            }
        }
    }
}

// Stops at the first CR or LF, so it need not know whether a pair follows. An empty line answers
// true with no bytes; a line number out of range answers false, also with no bytes.
bool UTextStreamViewer::readLine(int32 line, std::vector<char>& out)
{
    out.clear();
    if (!stream || line < 0 || line >= countLines())
        return false;
    stream->seek(lineStarts[size_t(line)], kSeekFromStart);
    char byte = 0;
    while (stream->read(&byte, 1) == 1 && byte != '\r' && byte != '\n')
        out.push_back(byte);
    return true;
}

bool UTextStreamViewer::findText(const char* text, int32 firstLine)
{
    if (!text || !*text)
        return false;
    const size_t length = strlen(text);
    std::vector<char> line;
    // Each line is searched by itself, so a text that spans a line end is not found. A negative
    // first line starts at 0.
    for (int32 i = firstLine < 0 ? 0 : firstLine; i < countLines(); ++i) {
        readLine(i, line);
        if (line.size() < length)
            continue;
        for (size_t at = 0; at + length <= line.size(); ++at)
            if (memcmp(line.data() + at, text, length) == 0) {
                const int32 top = i * font.getSize();
                scrollIntoView(URect(0, top, 1, top + font.getSize()));
                return true;
            }
    }
    return false;
}

void UTextStreamViewer::updateSize()
{
    // The extra line leaves room below the last baseline: 100 lines at size 14 give a height of
    // 1414. The width starts again from the fixed value, so any widening by draw() is dropped
    // until a later draw needs it.
    URect wanted(frame.left, frame.top, frame.left + kWidth, frame.top + (countLines() + 1) * font.getSize());
    if (UView* above = getParent()) {
        if (wanted.getWidth() < above->getWidth())
            wanted.right = wanted.left + above->getWidth();
        if (wanted.getHeight() < above->getHeight())
            wanted.bottom = wanted.top + above->getHeight();
        above->resizeChild(this, wanted, true);
    } else {
        setFrame(wanted, true);
    }
}

void UTextStreamViewer::draw(const URect& updateRect)
{
    UDrawPort port(this);
    if (UScheme* scheme = UScheme::getCurrent())
        port.setBrush(scheme->getBrush(kWorkAreaBrush));
    port.fillRect(updateRect);
    // The line height is a divisor below, so it must be positive.
    if (!stream || font.getSize() <= 0)
        return;
    port.setFont(font);
    UFont keywordFont(font);
    if (keywords)
        keywordFont.setColor(keywords->getColor());
    const int32 lineHeight = font.getSize();
    const int32 space = port.getStringWidth(" ");
    int32 first = updateRect.top / lineHeight - 1;
    if (first < 0)
        first = 0;
    std::vector<char> line;
    int32 widest = 0;
    for (int32 i = first; i < countLines() && i * lineHeight < updateRect.bottom; ++i) {
        readLine(i, line);
        // The 0 ends the scan below. A zero byte inside the line ends its drawing early in the
        // same way.
        line.push_back(0);
        int32 x = indent * space;
        const int32 baseline = (i + 1) * lineHeight;
        const char* at = line.data();
        while (*at) {
            if (*at == ' ') {
                x += space;
                ++at;
                continue;
            }
            if (*at == '\t') {
                // A tab is a fixed advance of four spaces, not a move to the next tab stop.
                x += kTabSpaces * space;
                ++at;
                continue;
            }
            // A piece is either a whole run of word bytes or one single other byte, so a keyword
            // inside a longer word is not coloured.
            const char* start = at;
            if (UKeywordList::isWordByte(uint8(*at)))
                while (*at && UKeywordList::isWordByte(uint8(*at)))
                    ++at;
            else
                ++at;
            CmCString word(start, int32(at - start));
            const bool keyword = keywords && keywords->isKeyword(word.text());
            if (keyword)
                port.setFont(keywordFont);
            port.drawString(word.text(), UPoint(x, baseline));
            if (keyword)
                port.setFont(font);
            // Measured with the normal font set again; the keyword font differs from it only in
            // colour.
            x += port.getStringWidth(word.text());
        }
        if (x > widest)
            widest = x;
    }
    // Only the lines just drawn are measured, so the view grows as longer lines come into sight
    // and does not shrink here.
    if (widest > getWidth()) {
        URect wider(frame);
        wider.right = wider.left + widest;
        if (UView* above = getParent())
            above->resizeChild(this, wider, true);
        else
            setFrame(wider, true);
    }
}

int32 UTextStreamViewer::handleMessage(FMessage& message)
{
    if (message.isNamed("UpdateSize")) {
        // A viewer that is not showing takes the message without sizing itself.
        if (isShowing())
            updateSize();
        return 1;
    }
    return CmObject::handleMessage(message);
}

bool UTextStreamViewer::attached(UView* parent)
{
    updateSize();
    return UView::attached(parent);
}
