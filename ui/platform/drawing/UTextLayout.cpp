#include "ui/platform/drawing/UTextLayout.h"

#include "core/CmLanguage.h"
#include "core/CmString.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UDrawPort.h"

#include <memory>
#include <string>

namespace {

const char kCR = 13;
const char kLF = 10;
const char kTab = 9;
const char* const kTabSpaces = "     ";

bool isLineEnd(char c) { return c == kCR || c == kLF; }

// In a double-byte language a backslash before "n" or "r" stands for LF or CR.
bool isEscapedLineEnd(const char* p) { return p[0] == '\\' && (p[1] == 'n' || p[1] == 'r'); }

} // namespace

UTextLayout::UTextLayout(const char* text, const URect& rect, const UFont& font)
    : lines(new CmLinkedList()), lineHeight(0), font(font), rect(rect), measuredBySubclass(false)
{
    lines->setOwnership(CmContainer::kOwnsElements);
    breakLines(text);
}

UTextLayout::UTextLayout(const URect& rect, const UFont& font)
    : lines(new CmLinkedList()), lineHeight(0), font(font), rect(rect), measuredBySubclass(true)
{
    lines->setOwnership(CmContainer::kOwnsElements);
}

UTextLayout::~UTextLayout() { lines->release(); }

int32 UTextLayout::getStringWidth(const char* text) { return UDrawPort::measureStringWidth(font, text); }

void UTextLayout::getStringRect(const char* text, URect& out) { UDrawPort::measureStringRect(font, text, out); }

void UTextLayout::drawLine(UDrawDevice* device, const char* text, const URect& lineRect, int32 alignment,
                           int32 inset)
{
    device->drawStringInRect(text, lineRect, alignment, inset);
}

// The breaking measures in the layout's font unless a subclass measures the lines itself.
int32 UTextLayout::measureWidth(const char* text)
{
    return measuredBySubclass ? getStringWidth(text) : UTextLayout::getStringWidth(text);
}

void UTextLayout::measureRect(const char* text, URect& out)
{
    if (measuredBySubclass)
        getStringRect(text, out);
    else
        UTextLayout::getStringRect(text, out);
}

int32 UTextLayout::countLines() const { return lines->getCount(); }

const char* UTextLayout::getLine(int32 index) const
{
    CmString* line = static_cast<CmString*>(lines->at(index));
    return line ? line->text() : nullptr;
}

void UTextLayout::breakLines(const char* text)
{
    lines->removeAll();
    lineHeight = 0;
    if (!text)
        return;
    const int32 width = rect.right - rect.left;
    const int32 language = CmLanguage::getLanguage();
    if (CmLanguage::isMultiByteLanguage(language))
        breakCharacters(text, width, language);
    else
        breakWords(text, width);
}

void UTextLayout::breakWords(const char* text, int32 width)
{
    const char* lineStart = text;
    std::string buffer;
    for (;;) {
        const char* breakAt = lineStart;
        const char* next = nullptr;
        buffer.clear();
        for (const char* p = lineStart;; ++p) {
            const char c = *p;
            if (c != 0 && c != kTab && c != ' ' && !isLineEnd(c)) {
                buffer += c;
                continue;
            }
            // A boundary: the line so far, without it, must fit.
            if (measureWidth(buffer.c_str()) > width) {
                if (breakAt == lineStart)
                    breakAt = p; // a word wider than the line stays whole on a line of its own
                addLine(lineStart, breakAt, false);
                next = breakAt;
                while (*next == ' ' || isLineEnd(*next))
                    ++next;
                if (next == lineStart && *next)
                    ++next; // always move on, whatever the width
                break;
            }
            if (isLineEnd(c)) {
                addLine(lineStart, p, false);
                next = passLineEnds(p, false);
                break;
            }
            if (c == 0) {
                addLine(lineStart, p, false);
                next = p;
                break;
            }
            buffer += c == kTab ? kTabSpaces : " ";
            breakAt = p;
        }
        if (!*next)
            return;
        lineStart = next;
    }
}

void UTextLayout::breakCharacters(const char* text, int32 width, int32 language)
{
    const char* lineStart = text;
    std::string buffer;
    for (;;) {
        const char* next = nullptr;
        buffer.clear();
        for (const char* p = lineStart;;) {
            if (*p == 0) {
                addLine(lineStart, p, true);
                return;
            }
            if (isLineEnd(*p) || isEscapedLineEnd(p)) {
                addLine(lineStart, p, true);
                next = passLineEnds(p, true);
                break;
            }
            const int32 size = CmLanguage::isLeadByte(language, uint8(*p)) && p[1] ? 2 : 1;
            buffer.append(p, size_t(size));
            // The first character of a line always stays on it.
            if (p != lineStart && measureWidth(buffer.c_str()) > width) {
                addLine(lineStart, p, true);
                next = p;
                break;
            }
            p += size;
        }
        if (!*next)
            return;
        lineStart = next;
    }
}

const char* UTextLayout::passLineEnds(const char* at, bool doubleByte)
{
    // The run of CRs and LFs (and, in a double-byte language, their escapes) as one character each.
    std::string run;
    const char* p = at;
    for (;;) {
        if (isLineEnd(*p)) {
            run += *p;
            ++p;
        } else if (doubleByte && isEscapedLineEnd(p)) {
            run += p[1] == 'n' ? kLF : kCR;
            p += 2;
        } else {
            break;
        }
    }
    // CR LF and LF CR make one line end; every other CR or LF is one by itself. The first ended the line.
    int32 ends = 0;
    for (size_t i = 0; i < run.size(); ++ends)
        i += (i + 1 < run.size() && run[i] != run[i + 1]) ? 2 : 1;
    addEmptyLines(ends - 1);
    return p;
}

void UTextLayout::addEmptyLines(int32 count)
{
    for (int32 i = 0; i < count; ++i)
        lines->append(new CmString());
}

void UTextLayout::addLine(const char* from, const char* to, bool doubleByte)
{
    if (to <= from)
        return;
    CmString* line = new CmString();
    const char* p = from;
    for (; p < to && *p == kTab; ++p)
        line->append(kTabSpaces);
    line->append(p, int32(to - p));
    lines->append(line);
    if (lineHeight == 0) {
        URect measured;
        measureRect(line->text(), measured);
        lineHeight = measured.bottom - measured.top + (doubleByte ? 2 : 1);
    }
}

int32 UTextLayout::getMaxLineWidth()
{
    int32 widest = 0;
    std::unique_ptr<CmIterator> it(lines->newIterator());
    while (!it->done()) {
        CmString* line = static_cast<CmString*>(it->next());
        if (line->isEmpty())
            continue;
        int32 width = getStringWidth(line->text());
        if (width > widest)
            widest = width;
    }
    return widest;
}

void UTextLayout::draw(UDrawDevice* device, int32 flags)
{
    if (!device)
        return;
    const int32 count = countLines();
    const int32 alignment = flags & kAlignMask;
    URect lineRect(rect);
    if (flags & kFromBottom) {
        lineRect.top = rect.bottom - lineHeight;
        lineRect.bottom = rect.bottom;
        for (int32 i = count - 1; i >= 0; --i) {
            const char* line = getLine(i);
            if (line && *line)
                drawLine(device, line, lineRect, alignment, 1);
            lineRect.offset(0, -lineHeight);
        }
        return;
    }
    lineRect.bottom = rect.top + lineHeight;
    const int32 block = count * lineHeight;
    if (!(flags & kNoCentring) && block < rect.getHeight())
        lineRect.offset(0, (rect.getHeight() - block) / 2);
    std::unique_ptr<CmIterator> it(lines->newIterator());
    while (!it->done()) {
        CmString* line = static_cast<CmString*>(it->next());
        if (!line->isEmpty())
            drawLine(device, line->text(), lineRect, alignment, 1);
        lineRect.offset(0, lineHeight);
    }
}

int32 UTextLayout::drawText(UDrawDevice* device, const char* text, const URect& rect, const UFont& font, int32 flags)
{
    UTextLayout layout(text, rect, font);
    layout.draw(device, flags);
    return layout.countLines() * layout.getLineHeight();
}

int32 UTextLayout::measureHeight(const char* text, int32 width, const UFont& font)
{
    UTextLayout layout(text, URect(0, 0, width, 10), font);
    return layout.countLines() * layout.getLineHeight();
}

bool UTextLayout::measureText(const char* text, const UFont& font, UPoint& size)
{
    UTextLayout layout(text, URect(0, 0, 100000, 10), font);
    size.h = layout.getMaxLineWidth();
    size.v = layout.countLines() * layout.getLineHeight();
    return size.h != 0 && size.v != 0;
}

bool shortenTextToWidth(UDrawDevice* device, CmCString& text, const URect& rect, int32 where)
{
    const int32 n = countTextChars(text.text());
    if (n < 8)
        return false;
    const int32 width = rect.getWidth();
    if (!device || device->getStringWidth(text.text()) <= width)
        return true;
    // head characters, "...", and the characters from tailStart to the end.
    auto tryCandidate = [&](int32 head, int32 tailStart) {
        CmCString candidate;
        if (head >= 1)
            copyTextChars(text.text(), 0, head, candidate);
        candidate.append("...");
        if (tailStart < n) {
            CmCString tail;
            copyTextChars(text.text(), tailStart, n - tailStart, tail);
            candidate.append(tail);
        }
        if (device->getStringWidth(candidate.text()) >= width)
            return false;
        text = candidate;
        return true;
    };
    if (where == 0) {
        for (int32 k = n - 5; k >= 3; --k)
            if (tryCandidate(k, n - 2))
                return true;
    } else if (where == 1) {
        const int32 m = n / 2;
        for (int32 i = 0; 2 + i < n; ++i)
            if (tryCandidate(m - 2 - i, m + 2 + i))
                return true;
    }
    return true;
}
