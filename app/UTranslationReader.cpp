/*
 * Parses a small XML-like text of language names and translated strings and passes what it finds
 * to a UTranslator. parseContent reads the content of one element and hands tags to handleStartTag
 * and text to handleText; handleStartTag records the context, calls parseContent for the nested
 * content and then takes its context back. Names, keys and language codes are not copied: they
 * point into a buffer kept for each nesting level, so an outer element's values stay valid while
 * inner ones are read. Errors travel up as false or -1, with the position left near the fault for
 * buildReport.
 */
#include "app/UTranslationReader.h"

#include "app/UTranslator.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UModalInputBlock.h"

#include <cstring>

#include <windows.h>

namespace {

// One hook is shared by all readers; the reference lets setErrorHook assign to it.
UTranslationReader::ErrorHook& translationErrorHook()
{
    static UTranslationReader::ErrorHook hook = nullptr;
    return hook;
}

bool translationIsWhitespace(int32 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool translationIsLineBreak(char c) { return c == '\n' || c == '\r'; }

// The current character is sign-extended, so byte 0xE9 arrives as -23; the cast brings back 233,
// which the test for 0x80 and above accepts. A digit may start a name too.
bool translationNameStart(int32 c)
{
    uint8 b = uint8(c);
    return c != 0 && ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b >= 0x80 ||
                      b == '_' || b == ':');
}

bool translationNameChar(int32 c) { return translationNameStart(c) || c == '.' || c == '-'; }

} // namespace

UTranslationReader::UTranslationReader(UTranslator* translator, const char* text, int32 length,
                                       bool takeLanguageNames)
    : translator(translator), start(text), end(text), position(text), errorText(nullptr), current(0),
      inStringTable(false), inLanguageTable(false), languageCode(nullptr), key(nullptr), rawText(false),
      takeLanguageNames(takeLanguageNames), level(0), buffers{}
{
    // Without text all pointers go to the same empty string and current stays 0, so a parse finds
    // the end at once.
    if (!text || length <= 0) {
        start = end = position = "";
        return;
    }
    end = text + length;
    // The text needs no terminator, since end marks its limit. A zero byte inside it also reads as
    // the end, because current is 0 in both cases.
    current = int32(int8(*text));
}

UTranslationReader::~UTranslationReader()
{
    for (char* buffer : buffers)
        delete[] buffer;
}

UTranslationReader::ErrorHook UTranslationReader::setErrorHook(ErrorHook hook)
{
    ErrorHook previous = translationErrorHook();
    translationErrorHook() = hook;
    return previous;
}

void UTranslationReader::nextChar()
{
    if (position < end)
        ++position;
    current = position < end ? int32(int8(*position)) : 0;
}

// The target is clamped to end, so callers may step past the last byte. position and current must
// change together, which is why moves go through here or nextChar.
void UTranslationReader::seek(const char* target)
{
    position = target < end ? target : end;
    current = position < end ? int32(int8(*position)) : 0;
}

// Made on first use and reused by later elements of the same level. In a string table the table's
// name lies in buffer 0, the String tag with its key in buffer 1, the language tag in buffer 2 and
// the translated text in buffer 3.
char* UTranslationReader::levelBuffer()
{
    if (!buffers[level])
        buffers[level] = new char[kBufferSize];
    return buffers[level];
}

void UTranslationReader::skipWhitespace()
{
    while (translationIsWhitespace(current))
        nextChar();
}

bool UTranslationReader::fail(const char* text)
{
    errorText = text;
    return false;
}

// True only for the two letters "jp" in either case. For such a translation readText leaves
// backslashes alone, so "\n" stays two characters.
bool UTranslationReader::rawLanguage() const
{
    if (!languageCode)
        return false;
    char a = languageCode[0], b = a ? languageCode[1] : 0;
    return (a == 'j' || a == 'J') && (b == 'p' || b == 'P') && languageCode[2] == 0;
}

// Copies one character, advances out, and returns how many source bytes it took: 2 for a known
// escape, otherwise 1. An unknown one such as "\r" gives the backslash now and the letter on the
// next call. With no room left it returns -1 and moves nothing.
int32 UTranslationReader::copyEscaped(char*& out, char* limit, bool escapes)
{
    char c = char(current);
    int32 step = 1;
    if (escapes && c == '\\' && position + 1 < end) {
        char next = position[1];
        if (next == '"' || next == '<' || next == '\\') {
            c = next;
            step = 2;
        } else if (next == 'n') {
            c = '\n';
            step = 2;
        } else if (next == 't') {
            c = '\t';
            step = 2;
        }
    }
    if (out >= limit)
        return -1;
    *out++ = c;
    seek(position + step);
    return step;
}

// Returns the length with its terminator, so the caller can place the next item right behind:
// "Key" returns 4. A room of 4 therefore holds at most three characters.
int32 UTranslationReader::readName(char* out, int32 room)
{
    if (!translationNameStart(current)) {
        fail("Name is not legal");
        return -1;
    }
    int32 n = 0;
    while (translationNameChar(current)) {
        if (n + 1 >= room) {
            fail("Name too long");
            return -1;
        }
        out[n++] = char(current);
        nextChar();
    }
    out[n] = 0;
    return n + 1;
}

// Expects current on the opening quote and leaves it behind the closing one. An escaped quote is
// consumed by copyEscaped and so does not end the value; an empty value returns 1 for its
// terminator.
int32 UTranslationReader::readAttributeValue(char* out, int32 room)
{
    const char* invalid = "Attribute value invalid (or too long)";
    bool quoted = current == '"';
    nextChar();
    if (!quoted || room <= 0) {
        fail(invalid);
        return -1;
    }
    char* o = out;
    char* limit = out + room - 1;
    while (current != '"') {
        if (current == 0 || copyEscaped(o, limit, true) < 0) {
            fail(invalid);
            return -1;
        }
    }
    nextChar();
    *o = 0;
    return int32(o - out) + 1;
}

// Stops at '<' or the end of the text. Where escapes are on, "\<" puts a '<' into the text without
// ending it.
bool UTranslationReader::readText(char* out, int32 room)
{
    char* o = out;
    char* limit = out + room - 1;
    bool escapes = !rawLanguage();
    while (current != 0 && current != '<')
        if (copyEscaped(o, limit, escapes) < 0)
            return false;
    *o = 0;
    return true;
}

// Advances position without updating current; the seek behind the closing mark brings them
// together again. The length test keeps the comparison from reading past the end.
bool UTranslationReader::skipMarkup(char* buffer, const char* close, const char* tooLong, const char* notClosed)
{
    size_t closeLength = std::strlen(close);
    int32 n = 0;
    for (;;) {
        if (position >= end)
            return fail(notClosed);
        if (size_t(end - position) >= closeLength && std::memcmp(position, close, closeLength) == 0) {
            seek(position + closeLength);
            return true;
        }
        if (n + 1 >= kBufferSize)
            return fail(tooLong);
        buffer[n++] = *position++;
    }
}

bool UTranslationReader::parseContent(const char* openElement)
{
    char* buffer = levelBuffer();
    for (;;) {
        const char* mark = position;
        if (!rawText)
            skipWhitespace();
        // Running out of text is a success only at the top level, where no element waits for its
        // end tag.
        if (current == 0)
            return openElement == nullptr;
        if (current != '<') {
            // Whitespace was skipped only to see whether a tag follows. As it is text, the reader
            // goes back to the mark so that leading blanks stay part of it. Inside a translation
            // nothing is skipped, so a lone blank between the tags still counts as text.
            seek(mark);
            if (!readText(buffer, kBufferSize))
                return openElement == nullptr;
            if (!handleText(buffer))
                return false;
            continue;
        }
        char next = position + 1 < end ? position[1] : 0;
        if (next == '!') {
            if (end - position < 4 || position[2] != '-' || position[3] != '-')
                return fail("Non supported '<!' tag");
            seek(position + 4);
            if (!skipMarkup(buffer, "-->", "Too long comment", "Non closed comment"))
                return false;
            continue;
        }
        if (next == '?') {
            seek(position + 2);
            if (!skipMarkup(buffer, "?>", "Too long processing instruction",
                            "Non closed processing instruction ( '<? ... ?>')"))
                return false;
            continue;
        }
        if (next == '/') {
            seek(position + 2);
            // The end tag's name may overwrite this level's buffer, because openElement lies in
            // the buffer of the level above.
            if (readName(buffer, kBufferSize) < 0 || !openElement || std::strcmp(buffer, openElement) != 0)
                return fail("Non expected end tag");
            skipWhitespace();
            if (current != '>')
                return fail("syntax error at end tag");
            nextChar();
            return true;
        }

        // A start tag: its name, then its attributes, one after another in the level's buffer.
        nextChar();
        // Name and attributes are packed back to back. For <String Key="Ok"> the tag name takes 7
        // bytes, "Key" 4 and "Ok" 3, so the value starts at offset 11. The arrays below only point
        // into this buffer.
        char* out = buffer;
        char* limit = buffer + kBufferSize;
        int32 used = readName(out, int32(limit - out));
        if (used < 0)
            return false;
        const char* name = out;
        out += used;
        const char* names[kMaxAttributes];
        const char* values[kMaxAttributes];
        int32 count = 0;
        bool empty = false;
        for (;;) {
            skipWhitespace();
            if (current == '>') {
                nextChar();
                break;
            }
            if (current == '/' && position + 1 < end && position[1] == '>') {
                seek(position + 2);
                empty = true;
                break;
            }
            // Checked before the next name is stored, so the arrays are never written beyond
            // kMaxAttributes.
            if (count == kMaxAttributes)
                return fail("Too many attribute/value pairs");
            used = readName(out, int32(limit - out));
            if (used < 0)
                return false;
            names[count] = out;
            out += used;
            skipWhitespace();
            if (current != '=')
                return fail("Attribute field not valid");
            nextChar();
            skipWhitespace();
            used = readAttributeValue(out, int32(limit - out));
            if (used < 0)
                return false;
            values[count++] = out;
            out += used;
        }
        if (!handleStartTag(name, empty, count, names, values))
            return false;
    }
}

bool UTranslationReader::handleStartTag(const char* name, bool empty, int32 count, const char* const* names,
                                        const char* const* values)
{
    // Remembers which context this tag set, so that exactly that is undone once its content has
    // been read.
    enum { kNone, kLanguage, kKey, kTranslation, kLanguageTable, kStringTable } effect = kNone;
    if (inLanguageTable) {
        if (std::strcmp(name, "language") != 0)
            return fail("This tag is not supported in that context!");
        if (count != 1)
            return fail("The language tag requires a single key/value pair!");
        if (std::strcmp(names[0], "key") != 0)
            return fail("This tag doesnt support this attribute name!");
        // Points into the caller's buffer, which is not written again until this call returns.
        languageCode = values[0];
        effect = kLanguage;
    } else if (inStringTable) {
        if (std::strcmp(name, "String") == 0) {
            if (key)
                return fail("The string key is already set!");
            if (count != 1)
                return fail("The string tag requires a single 'key' attribute with value!");
            if (std::strcmp(names[0], "Key") != 0)
                return fail("The string tag doesn't support this attribute name!");
            key = values[0];
            effect = kKey;
        } else {
            if (!key)
                return fail("You must set the string key first!");
            if (count > 0)
                return fail("Attribute/value pairs are not supported in that context!");
            if (languageCode)
                return fail("You haven't finished the previous translation!");
            // Inside a String the tag name is itself the language code: <String
            // Key="Ok"><de>Gut</de></String> leads to addString("Ok", "de", "Gut").
            languageCode = name;
            rawText = true;
            effect = kTranslation;
        }
    } else {
        if (count > 0)
            return fail("This tag doesn't support attributes (or unknown tag)!");
        if (std::strcmp(name, "LanguageTable") == 0) {
            inLanguageTable = true;
            effect = kLanguageTable;
        } else if (std::strcmp(name, "StringTable") == 0) {
            inStringTable = true;
            effect = kStringTable;
        } else {
            return fail("This tag is not supported in that context!");
        }
    }

    bool result = true;
    // An empty tag has no content to parse; its context is set and taken back at once, so
    // <StringTable/> has no lasting effect.
    if (!empty) {
        // Every level holds a buffer of its own: nesting beyond what the grammar needs is refused.
        if (level >= kMaxLevel) {
            result = fail("Elements are nested too deeply!");
        } else {
            ++level;
            result = parseContent(name);
            --level;
        }
    }
    // Runs after a failed parse too. The pointers must be cleared before the caller reuses the
    // buffer they point into.
    switch (effect) {
    case kLanguage: languageCode = nullptr; break;
    case kKey: key = nullptr; break;
    case kTranslation:
        languageCode = nullptr;
        rawText = false;
        break;
    case kLanguageTable: inLanguageTable = false; break;
    case kStringTable: inStringTable = false; break;
    case kNone: break;
    }
    return result;
}

// The context set by the enclosing tags decides what the text means: a language's name or a
// translation. Without a translator the text is still checked, but nothing is stored.
bool UTranslationReader::handleText(const char* text)
{
    if (inLanguageTable) {
        if (!languageCode)
            return fail("The language code is not set! Can't read a language name yet!");
        // When language names are not wanted, the table is still parsed and checked, and the names
        // are dropped.
        if (translator && takeLanguageNames)
            translator->addLanguage(languageCode, text);
        return true;
    }
    if (!inStringTable)
        return fail("The context is not valid for raw text yet!");
    if (!key)
        return fail("The key is not set!");
    if (!languageCode)
        return fail("The language is not set!");
    if (translator)
        translator->addString(key, languageCode, text);
    return true;
}

CmCString UTranslationReader::buildReport() const
{
    CmCString report("An error occurred while parsing translation:\n");
    if (errorText)
        report.append(errorText);
    report.append("\n\n");

    // The context: the lines before the error place, at least two and 30 bytes, at most 300 bytes.
    const char* point = position;
    while (point > start && !translationIsLineBreak(point[-1]))
        --point;
    if (point > start)
        --point; // the line break itself
    // Each round steps back over line breaks and then over one line. With short lines before the
    // error, say 2, 2 and 8 characters, two lines give fewer than 30 bytes, so the third is taken
    // too.
    int32 lines = 0;
    while (point > start) {
        if ((lines >= 2 && position - point >= 30) || position - point >= 300)
            break;
        while (point > start && translationIsLineBreak(*point))
            --point;
        while (point > start && !translationIsLineBreak(*point))
            --point;
        ++lines;
    }
    // The walk ends either on a line break, where the context begins one byte later, or on the
    // first byte of the text, which then belongs to the context. With the error at the very start
    // nothing is added.
    const char* from = (point == start && !translationIsLineBreak(*point)) ? start : point + 1;
    if (from < position)
        report.append(from, int32(position - from));
    report.append("  <====== HERE ======  ");
    int32 after = int32(end - position);
    if (after > 200)
        after = 200;
    if (after > 0)
        report.append(position, after);
    return report;
}

void UTranslationReader::showError() const { showReport(buildReport()); }

// Same frame as buildReport but with no context, for a failure that has no place in a text to
// point at.
void UTranslationReader::showFileError(const char* reason)
{
    CmCString report("An error occurred while parsing translation:\n");
    if (reason)
        report.append(reason);
    report.append("\n\n");
    showReport(report);
}

void UTranslationReader::showReport(const CmCString& report)
{
    // A hook replaces the message box entirely, so nothing waits for the user.
    if (translationErrorHook()) {
        translationErrorHook()(report.text());
        return;
    }
    UController* controller = UController::getInstance();
    // A translation loaded later (by a plug-in) may fail while windows are up: none takes input meanwhile.
    UModalInputBlock block(nullptr);
    // The box has no owner window when there is no controller yet. The block above lasts until the
    // function returns, and so for as long as the box is open.
    MessageBoxA(controller ? controller->getFrameWindow() : nullptr, report.text(), "Translation Error",
                MB_OK | MB_ICONEXCLAMATION);
}
