#include "ui/platform/drawing/UTextLayout.h"

#include "core/CmLanguage.h"
#include "core/CmString.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UDrawPort.h"

#include <algorithm>
#include <cstring>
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
// before it. Prefix widths only grow with the place, so the first place that does not fit is searched
// where the widths measured so far say the line ends (a rate of bytes per pixel, carried from line to
// line), with halving and galloping as the fallbacks: a line costs a few measurements of about its own
// length, and the whole text a small multiple of its length whatever the width.
class BreakPlaces
{
public:
    struct Place
    {
        const char* at;
        size_t length; // of the line's text before the place; npos: a place that always fits
    };
    static constexpr size_t kUnknown = size_t(-1);

    // More places until `index` is known; false when the line ends before it.
    virtual bool reach(size_t index) = 0;
    virtual ~BreakPlaces() {}

    const Place& operator[](size_t index) const { return places[index]; }
    size_t count() const { return places.size(); }
    const std::string& text() const { return line; }

    // The first place whose text is wider than the limit; count() when every place fits. widthOf(index)
    // measures the text before a place; bytesPerPixel is the rate the search starts from and leaves.
    template <typename WidthOf>
    size_t firstWiderThan(int32 limit, WidthOf widthOf, double& bytesPerPixel)
    {
        size_t fitting = 0;          // every place below fits
        size_t failing = kUnknown;   // the first place known not to fit
        size_t lastSpan = kUnknown;  // the bracket before the last probe
        int32 fitsInARow = 0;
        for (;;) {
            if (failing != kUnknown && fitting >= failing)
                return fitting;
            const size_t span = failing == kUnknown ? kUnknown : failing - fitting;
            size_t probe = fitting;
            if (span != kUnknown && lastSpan != kUnknown && span * 2 > lastSpan) {
                probe = fitting + span / 2; // the guesses do not close in: halve
            } else {
                if (bytesPerPixel > 0.0)
                    probe = std::max(probe, lastWithin(bytesPerPixel * double(limit)));
                if (failing == kUnknown && fitsInARow >= 2)
                    probe = std::max(probe, 2 * fitting); // the guesses stay short: gallop
                if (failing != kUnknown)
                    probe = std::min(probe, failing - 1);
            }
            if (!reach(probe)) {
                if (count() == 0 || count() - 1 < fitting)
                    return count();
                probe = count() - 1;
            }
            const int64 width = widthOf(probe);
            lastSpan = span;
            if (width <= limit) {
                fitting = probe + 1;
                ++fitsInARow;
            } else {
                failing = probe;
                fitsInARow = 0;
            }
            const size_t length = places[probe].length;
            if (length != std::string::npos && length > 0 && width > 0)
                bytesPerPixel = double(length) / double(width);
            if (failing == kUnknown && fitting == count() && !reach(fitting))
                return count();
        }
    }

protected:
    // The last place whose text is at most that long (0 when there is none), reaching as far as needed.
    size_t lastWithin(double length)
    {
        auto lengthOf = [this](size_t index) {
            const size_t l = places[index].length;
            return l == std::string::npos ? 0.0 : double(l);
        };
        while (count() == 0 || lengthOf(count() - 1) <= length)
            if (!reach(count()))
                break;
        size_t low = 0;
        size_t high = count();
        while (high - low > 1) {
            const size_t middle = low + (high - low) / 2;
            if (lengthOf(middle) <= length)
                low = middle;
            else
                high = middle;
        }
        return low;
    }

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
    double bytesPerPixel = 0.0;
    for (;;) {
        WordPlaces places(lineStart);
        auto widthOf = [&](size_t index) {
            return int64(measureWidth(places.text().substr(0, places[index].length).c_str()));
        };
        const size_t first = places.firstWiderThan(width, widthOf, bytesPerPixel);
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
    double bytesPerPixel = 0.0;
    for (;;) {
        CharacterPlaces places(lineStart, language);
        auto widthOf = [&](size_t index) {
            const size_t length = places[index].length;
            return length == std::string::npos ? int64(INT32_MIN) : int64(measureWidth(places.text().substr(0, length).c_str()));
        };
        const size_t first = places.firstWiderThan(width, widthOf, bytesPerPixel);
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
        // The last line first: the lines are gathered in one walk of the list.
        std::vector<const CmString*> gathered;
        gathered.reserve(size_t(count));
        std::unique_ptr<CmIterator> it(lines->newIterator());
        while (!it->done())
            gathered.push_back(static_cast<const CmString*>(it->next()));
        lineRect.top = rect.bottom - lineHeight;
        lineRect.bottom = rect.bottom;
        for (auto line = gathered.rbegin(); line != gathered.rend(); ++line) {
            if (!(*line)->isEmpty())
                drawLine(device, (*line)->text(), lineRect, alignment, 1);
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

namespace text_shortening {

// The first of `count` candidates, ordered from the longest to the shortest, that fits; count when none
// does. A shorter candidate is never wider, so the search starts at the short end and gallops toward the
// long one: every candidate measured is at most about twice as long as the one found.
template <typename Fits>
int32 firstThatFits(int32 count, Fits fits)
{
    if (count <= 0 || !fits(count - 1))
        return count;
    int32 fitting = count - 1;
    int32 failing = -1; // before the first candidate
    for (int64 step = 1; fitting > 0; step *= 2) {
        const int32 probe = int32(std::max<int64>(fitting - step, 0));
        if (!fits(probe)) {
            failing = probe;
            break;
        }
        fitting = probe;
    }
    while (fitting - failing > 1) {
        const int32 middle = failing + (fitting - failing) / 2;
        if (fits(middle))
            fitting = middle;
        else
            failing = middle;
    }
    return fitting;
}

} // namespace text_shortening

bool shortenTextToWidth(const UTextMeasure& measure, CmCString& text, int32 width, int32 where)
{
    // Where each character starts (a lead byte and its follower are one), found in one pass.
    const char* whole = text.text();
    const int32 language = CmLanguage::getSystemLanguage();
    std::vector<int32> starts;
    for (const char* p = whole; *p; p += CmLanguage::isLeadByte(language, uint8(*p)) && p[1] ? 2 : 1)
        starts.push_back(int32(p - whole));
    const int32 n = int32(starts.size());
    starts.push_back(int32(strlen(whole)));
    if (n < 8)
        return false;
    if (!measure || measure(whole) <= width)
        return true;
    // head characters, "...", and the characters from tailStart to the end.
    std::string candidate;
    auto fits = [&](int32 head, int32 tailStart) {
        candidate.assign(whole, size_t(starts[size_t(std::max(head, 0))]));
        candidate += "...";
        if (tailStart < n)
            candidate.append(whole + starts[size_t(tailStart)]);
        return measure(candidate.c_str()) < width;
    };
    int32 count = 0;
    std::function<bool(int32)> candidateFits;
    if (where == 0) {
        // k from n - 5 down to 3, with the last 2 characters.
        count = n - 7;
        candidateFits = [&fits, n](int32 i) { return fits(n - 5 - i, n - 2); };
    } else if (where == 1) {
        // From i = n - m - 2 on every candidate is "..." alone: the first of them stands for all.
        const int32 m = n / 2;
        count = std::min(n - 2, n - m - 1);
        candidateFits = [&fits, m](int32 i) { return fits(m - 2 - i, m + 2 + i); };
    }
    const int32 found = text_shortening::firstThatFits(count, candidateFits);
    if (found < count) {
        candidateFits(found);
        text = candidate.c_str();
    }
    return true;
}

bool shortenTextToWidth(UDrawDevice* device, CmCString& text, const URect& rect, int32 where)
{
    UTextMeasure measure;
    if (device)
        measure = [device](const char* piece) { return device->getStringWidth(piece); };
    return shortenTextToWidth(measure, text, rect.getWidth(), where);
}
