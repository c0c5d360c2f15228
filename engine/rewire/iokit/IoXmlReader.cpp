/*
 * Walks through an XML text in memory and reports what it finds through startElement, characters,
 * comment and processingInstruction. parse handles one nesting level, up to the end tag named by
 * expected, or to the end of the text when expected is null. An end tag finishes a level, so
 * startElement has to call parse with the element's name to consume the content of a non-empty
 * element. Strings are decoded into a buffer belonging to the level, and the pointers handed out
 * lead into it. The input is not copied and must outlive the reader.
 */
#include "engine/rewire/iokit/IoXmlReader.h"

#include <cstring>

namespace ioxml_detail {

struct Entity
{
    const char* name;
    char character;
};

const Entity kEntities[] = {
    {"excl", '!'},    {"quot", '"'},   {"num", '#'},    {"dollar", '$'}, {"percnt", '%'},  {"amp", '&'},
    {"apos", '\''},   {"lpar", '('},   {"rpar", ')'},   {"ast", '*'},    {"plus", '+'},    {"comma", ','},
    {"hyphen", '-'},  {"period", '.'}, {"sol", '/'},    {"colon", ':'},  {"semi", ';'},    {"lt", '<'},
    {"equals", '='},  {"gt", '>'},     {"quest", '?'},  {"commat", '@'}, {"lsqb", '['},    {"bsol", '\\'},
    {"rsqb", ']'},    {"circ", '^'},   {"horbar", '_'}, {"grave", '`'},  {"lcub", '{'},    {"verbar", '|'},
    {"rcub", '}'},    {"tilde", '~'},
};

bool isLetterOrDigit(int32 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Bytes from 0x80 up arrive as negative numbers because characters are widened from int8, so the
// parts of a UTF-8 sequence pass as name characters.
bool isNameStart(int32 c) { return isLetterOrDigit(c) || c < 0 || c == '_' || c == ':'; }

bool isNameChar(int32 c) { return isNameStart(c) || c == '.' || c == '-'; }

int32 hexValue(int32 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An unknown name yields '?' and is not treated as an error.
char entityCharacter(const char* name)
{
    for (const Entity& e : kEntities)
        if (strcmp(e.name, name) == 0)
            return e.character;
    return '?';
}

}  // namespace ioxml_detail

IoXmlReader::IoXmlReader(const char* text, int32 length)
    : textStart(text), textEnd(text), position(text), error(nullptr), current(0), depth(0)
{
    if (text) {
        // A positive length is taken as given, 0 means the text is NUL-terminated, and a negative
        // length gives an empty input.
        size_t size = length > 0 ? (size_t)length : length == 0 ? strlen(text) : 0;
        textEnd = text + size;
    }
    moveTo(textStart);
}

void IoXmlReader::destroy() { delete this; }

bool IoXmlReader::processingInstruction(const char*) { return true; }

bool IoXmlReader::comment(const char*) { return true; }

// current mirrors the character at position, with 0 for the end, so position should be changed
// only here or in nextChar. A NUL byte inside the text also reads as the end.
void IoXmlReader::moveTo(const char* where)
{
    position = where;
    current = position && position < textEnd ? (int32)(int8)*position : 0;
}

int32 IoXmlReader::nextChar()
{
    if (position && position < textEnd)
        position++;
    current = position && position < textEnd ? (int32)(int8)*position : 0;
    return current;
}

int32 IoXmlReader::peek(int32 ahead) const
{
    // Looking past the end gives 0, which lets callers compare several characters ahead without
    // checking the length.
    if (!position || textEnd - position <= ahead)
        return 0;
    return (int32)(int8)position[ahead];
}

bool IoXmlReader::atCDataEnd() const { return current == ']' && peek(1) == ']' && peek(2) == '>'; }

void IoXmlReader::skipWhitespace()
{
    while (current == ' ' || current == '\t' || current == '\n' || current == '\r')
        nextChar();
}

// Counts nested calls and restores the count on failure too. Each level holds its own buffer and
// attribute arrays on the stack, so the limit also bounds stack use.
bool IoXmlReader::parse(const char* expected)
{
    if (depth >= kMaxDepth) {
        setError("elements nested too deeply");
        return false;
    }
    depth++;
    bool result = parseLevel(expected);
    depth--;
    return result;
}

bool IoXmlReader::parseLevel(const char* expected)
{
    char buffer[kBufferSize];
    const char* names[kMaxAttributes];
    const char* values[kMaxAttributes];
    char* const bufferEnd = buffer + kBufferSize;

    for (;;) {
        // The place before the whitespace is kept so that a text run is reported with its leading
        // blanks. Whitespace directly before a tag or the end is dropped: "\n <b>" reports no
        // characters.
        const char* remembered = position;
        skipWhitespace();
        if (current == 0) {
            // Running out of text is a regular end only for a level that waits for no end tag.
            if (expected)
                setError("element not closed");
            return expected == nullptr;
        }

        if (current != '<') {
            moveTo(remembered);
            if (!readCharData(buffer, bufferEnd))
                return expected == nullptr;
            if (position == remembered) {
                // A run that cannot start (the CDATA end marker) would be read again and again.
                setError("unexpected CDATA end marker");
                return false;
            }
            if (!characters(buffer))
                return false;
            continue;
        }

        int32 following = peek(1);
        if (following == '!') {
            if (peek(2) != '-' || peek(3) != '-') {
                setError("unsupported markup (document type or CDATA section)");
                return false;
            }
            if (!readDelimited(4, "-->", buffer, bufferEnd, "comment not closed", "comment too long"))
                return false;
            comment(buffer);
            continue;
        }
        if (following == '?') {
            if (!readDelimited(2, "?>", buffer, bufferEnd, "processing instruction not closed",
                               "processing instruction too long"))
                return false;
            processingInstruction(buffer);
            continue;
        }
        if (following == '/')
            return readEndTag(expected, buffer, bufferEnd);

        int32 count = 0;
        bool empty = false;
        // buffer starts with the element's name, followed by the attribute strings. A nested parse
        // has its own buffer, so these strings stay intact until startElement returns; the next
        // round of the loop overwrites them.
        if (!readStartTag(buffer, bufferEnd, names, values, count, empty) ||
            !startElement(buffer, empty, count, names, values))
            return false;
    }
}

// Skips the opening characters, copies up to the closing mark and steps over it. For "<!--a-->"
// opening is 4, the buffer receives "a", and position ends behind the ">".
bool IoXmlReader::readDelimited(int32 opening, const char* closing, char* buffer, char* bufferEnd,
                                const char* notClosed, const char* tooLong)
{
    for (int32 i = 0; i < opening; i++)
        nextChar();
    const int32 closingLength = (int32)strlen(closing);
    char* out = buffer;
    for (;;) {
        int32 i = 0;
        // The closing mark is compared in full at each character, so a lone "-" or "?" inside the
        // content is copied like the rest.
        while (i < closingLength && (i == 0 ? current : peek(i)) == closing[i])
            i++;
        if (i == closingLength)
            break;
        if (current == 0) {
            setError(notClosed);
            return false;
        }
        // The last byte is reserved for the terminator.
        if (out >= bufferEnd - 1) {
            setError(tooLong);
            return false;
        }
        *out++ = (char)current;
        nextChar();
    }
    *out = 0;
    for (int32 i = 0; i < closingLength; i++)
        nextChar();
    return true;
}

bool IoXmlReader::readEndTag(const char* expected, char* buffer, char* bufferEnd)
{
    nextChar();
    nextChar();
    // With expected null no end tag can match, so one at the outermost level is an error.
    if (!readName(buffer, bufferEnd) || !expected || strcmp(buffer, expected) != 0) {
        setError("unexpected end tag");
        return false;
    }
    skipWhitespace();
    if (current != '>') {
        setError("unexpected end tag");
        return false;
    }
    nextChar();
    return true;
}

// Packs the element name and the attribute strings one after another into the buffer, out being
// the next free byte. For <a b="c"> the buffer holds "a", "b" and "c", each with its NUL, names[0]
// points at offset 2 and values[0] at offset 4.
bool IoXmlReader::readStartTag(char* buffer, char* bufferEnd, const char** names, const char** values, int32& count,
                               bool& empty)
{
    nextChar();
    char* out = readName(buffer, bufferEnd);
    if (!out)
        return false;
    count = 0;
    empty = false;
    for (;;) {
        skipWhitespace();
        if (current == '>')
            break;
        if (current == '/' && peek(1) == '>') {
            empty = true;
            break;
        }
        // Checked before the arrays are written, so an attribute beyond the last slot is refused
        // instead of stored.
        if (count == kMaxAttributes) {
            setError("too many attribute/value pairs");
            return false;
        }
        names[count] = out;
        out = readName(out, bufferEnd);
        if (!out)
            return false;
        skipWhitespace();
        if (current != '=') {
            setError("invalid attribute field");
            return false;
        }
        nextChar();
        skipWhitespace();
        values[count] = out;
        out = readAttributeValue(out, bufferEnd);
        if (!out)
            return false;
        count++;
    }
    // The "/>" ending takes two steps, a plain ">" one.
    if (empty)
        nextChar();
    nextChar();
    return true;
}

// Answers the byte behind the terminator, where the next string can go, or null after setting an
// error.
char* IoXmlReader::readName(char* destination, char* destinationEnd)
{
    if (!ioxml_detail::isNameStart(current)) {
        setError("illegal name");
        return nullptr;
    }
    char* out = destination;
    while (ioxml_detail::isNameChar(current)) {
        if (destinationEnd - out <= 1) {
            setError("name too long");
            return nullptr;
        }
        *out++ = (char)current;
        nextChar();
    }
    *out++ = 0;
    return out;
}

// Writes one character and moves destination forward by one, however long the reference in the
// input is. The callers make sure of the room. "&lt;" gives "<", and "&#65;" and "&#x41;" both
// give "A". A reference without its closing ";" answers false.
bool IoXmlReader::readToken(char*& destination)
{
    if (current != '&') {
        *destination++ = (char)current;
        nextChar();
        return true;
    }
    nextChar();
    if (current == '#') {
        nextChar();
        uint32 value = 0;
        if (current == 'x') {
            nextChar();
            // hexValue answers -1 for a character that is no hex digit, which ends the loop. For
            // "41" the value goes from 4 to 4 * 16 + 1 = 65.
            for (int32 digit; (digit = ioxml_detail::hexValue(current)) >= 0; nextChar())
                value = value * 16 + (uint32)digit;
        } else {
            for (; current >= '0' && current <= '9'; nextChar())
                value = value * 10 + (uint32)(current - '0');
        }
        *destination++ = (char)(value & 0xFF);
    } else {
        char name[64];
        int32 length = 0;
        // Characters beyond 63 are consumed but not stored, so an overlong name cannot overrun the
        // array.
        for (; ioxml_detail::isLetterOrDigit(current); nextChar())
            if (length < 63)
                name[length++] = (char)current;
        name[length] = 0;
        *destination++ = ioxml_detail::entityCharacter(name);
    }
    if (current != ';')
        return false;
    nextChar();
    return true;
}

// Copies text up to a tag, the end of the input or "]]>". The test looks at the input and not at
// the decoded result, so "a&lt;b" stays one run, "a<b".
char* IoXmlReader::readCharData(char* destination, char* destinationEnd)
{
    char* out = destination;
    while (destinationEnd - out >= 3 && current != 0 && current != '<' && !atCDataEnd()) {
        if (!readToken(out)) {
            setError("bad token");
            return nullptr;
        }
    }
    // Reaching this with ordinary text still ahead means the buffer ran short; the run is refused,
    // not split.
    if ((current != 0 && current != '<' && !atCDataEnd()) || out >= destinationEnd) {
        setError("character data too long");
        return nullptr;
    }
    *out++ = 0;
    return out;
}

char* IoXmlReader::readAttributeValue(char* destination, char* destinationEnd)
{
    if (current != '"' && current != '\'') {
        setError("invalid attribute value");
        return nullptr;
    }
    // The opening quote is remembered so the other kind can stand inside the value, as in 'say
    // "hi"'.
    int32 quote = current;
    nextChar();
    char* out = destination;
    while (current != quote && current != '<' && current != 0) {
        if (destinationEnd - out < 2) {
            setError("attribute value too long");
            return nullptr;
        }
        if (!readToken(out)) {
            setError("bad token");
            return nullptr;
        }
    }
    // An empty value skips the loop and its room check, so the space for the terminator is checked
    // here as well.
    if (out >= destinationEnd) {
        setError("attribute value too long");
        return nullptr;
    }
    *out++ = 0;
    nextChar();
    return out;
}
