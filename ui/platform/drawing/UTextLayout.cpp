#include "ui/platform/drawing/UTextLayout.h"

#include "core/CmLanguage.h"
#include "core/CmString.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UDrawPort.h"

#include <memory>
#include <string>
#include <vector>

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

namespace {

// The places where a line may break, found as the search asks for them: each with the text of the line
// before it. Prefix widths only grow with the place, so the first place that does not fit is found with
// a logarithmic number of measurements (galloping, then halving) instead of one at every place.
class BreakPlaces
{
public:
    struct Place
    {
        const char* at;
        size_t length; // of the line's text before the place
    };

    // More places until `index` is known; false when the line ends before it.
    virtual bool reach(size_t index) = 0;
    virtual ~BreakPlaces() {}

    const Place& operator[](size_t index) const { return places[index]; }
    size_t count() const { return places.size(); }
    const std::string& text() const { return line; }

    // The first place whose text does not fit; count() when every place fits.
    template <typename Fits>
    size_t firstThatDoesNotFit(Fits fits)
    {
        size_t fitting = 0; // every place below fits
        size_t failing = 0; // set once a place is known not to fit
        bool failed = false;
        for (size_t step = 1;; step *= 2) {
            size_t probe = fitting + step - 1;
            if (!reach(probe)) {
                probe = count() - 1;
                if (probe < fitting)
                    break;
            }
            if (!fits(probe)) {
                failing = probe;
                failed = true;
                break;
            }
            fitting = probe + 1;
            if (probe == count() - 1 && !reach(probe + 1))
                break;
        }
        if (!failed)
            return count();
        while (fitting < failing) {
            size_t middle = fitting + (failing - fitting) / 2;
            if (fits(middle))
                fitting = middle + 1;
            else
                failing = middle;
        }
        return fitting;
    }

protected:
    std::vector<Place> places;
    std::string line;
};

// Word boundaries (blank, tab, line end, end of text) up to the first line end or the end of the text;
// blanks and tabs are part of the text after their place.
class WordPlaces : public BreakPlaces
{
public:
    explicit WordPlaces(const char* start) : scan(start), ended(false) {}

    bool reach(size_t index) override
    {
        while (places.size() <= index && !ended) {
            const char c = *scan;
            if (c != 0 && c != kTab && c != ' ' && !isLineEnd(c)) {
                line += c;
                ++scan;
                continue;
            }
            places.push_back(Place{scan, line.size()});
            if (c == 0 || isLineEnd(c)) {
                ended = true;
                break;
            }
            line += c == kTab ? kTabSpaces : " ";
            ++scan;
        }
        return places.size() > index;
    }

private:
    const char* scan;
    bool ended;
};

// Every character after the first of the line (the text including it), then the line end or the end of
// the text.
class CharacterPlaces : public BreakPlaces
{
public:
    CharacterPlaces(const char* start, int32 language) : scan(start), language(language), ended(false) {}

    bool reach(size_t index) override
    {
        while (places.size() <= index && !ended) {
            if (*scan == 0 || isLineEnd(*scan) || isEscapedLineEnd(scan)) {
                // Measured as the whole line, as its last character was; a line of one character fits.
                places.push_back(Place{scan, places.empty() ? std::string::npos : line.size()});
                ended = true;
                break;
            }
            const size_t size = CmLanguage::isLeadByte(language, uint8(*scan)) && scan[1] ? 2 : 1;
            line.append(scan, size);
            if (line.size() > size)
                places.push_back(Place{scan, line.size()});
            scan += size;
        }
        return places.size() > index;
    }

private:
    const char* scan;
    int32 language;
    bool ended;
};

} // namespace

void UTextLayout::breakWords(const char* text, int32 width)
{
    const char* lineStart = text;
    for (;;) {
        WordPlaces places(lineStart);
        auto fits = [&](size_t index) {
            return measureWidth(places.text().substr(0, places[index].length).c_str()) <= width;
        };
        const size_t first = places.firstThatDoesNotFit(fits);
        const char* next;
        if (first < places.count()) {
            // The line up to the last place that fits; a word wider than the line stays whole on a line of
            // its own.
            const char* breakAt = first == 0 ? lineStart : places[first - 1].at;
            if (breakAt == lineStart)
                breakAt = places[first].at;
            addLine(lineStart, breakAt, false);
            next = breakAt;
            while (*next == ' ' || isLineEnd(*next))
                ++next;
            if (next == lineStart && *next)
                ++next; // always move on, whatever the width
        } else {
            const char* end = places[places.count() - 1].at;
            addLine(lineStart, end, false);
            next = *end ? passLineEnds(end, false) : end;
        }
        if (!*next)
            return;
        lineStart = next;
    }
}

void UTextLayout::breakCharacters(const char* text, int32 width, int32 language)
{
    const char* lineStart = text;
    for (;;) {
        CharacterPlaces places(lineStart, language);
        auto fits = [&](size_t index) {
            const size_t length = places[index].length;
            return length == std::string::npos || measureWidth(places.text().substr(0, length).c_str()) <= width;
        };
        const size_t first = places.firstThatDoesNotFit(fits);
        const char* next;
        if (first < places.count()) {
            // The first character of a line always stays on it.
            addLine(lineStart, places[first].at, true);
            next = places[first].at;
        } else {
            const char* end = places[places.count() - 1].at;
            addLine(lineStart, end, true);
            if (!*end)
                return;
            next = passLineEnds(end, true);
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
