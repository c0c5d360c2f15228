/*
 * Reads XML from a stream and reports elements, text and comments to handler methods as it goes,
 * without building a tree. Three layers share one state: readChar, peekChar and unreadChar serve
 * bytes from a refillable buffer, scanToken turns them into tokens, and parse acts on each token
 * and calls the handlers. The stack of open element names decides where text ends, whether an end
 * tag fits and when parse returns, so a handler can run parse again for its own element. A failure
 * stored in `error` ends the loops, and parse clears it on entry.
 */
#include "persistence/xml/FXmlParser.h"

#include "core/CmString.h"
#include "persistence/streams/FStream.h"
#include "persistence/xml/FXmlAttribute.h"
#include "persistence/xml/FXmlEntities.h"
#include "platform/files/FFileType.h"

#include <cstring>

// A separate stack frame for each marked method keeps its large local arrays out of parse's own
// frame. That matters because parse can be entered again from startElement, once per nesting
// level.
#define XML_NOINLINE __attribute__((noinline))

namespace xmlparser_detail {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appends characters to a token buffer, keeping room for the terminating zero. A token in a growable
// block doubles its room as needed, up to a limit.
struct TokenText
{
    TokenText(char* buffer, int64 capacity)
        : buffer(buffer), capacity(capacity), length(0), block(nullptr), limit(0), full(false)
    {
    }
    TokenText(CmByteBuffer& grown, int64 limit)
        : buffer(reinterpret_cast<char*>(grown.data)), capacity(grown.data ? grown.size : 0), length(0), block(&grown),
          limit(limit), full(false)
    {
    }
    bool put(char c)
    {
        // One place stays reserved for the zero: with a capacity of 4, three characters fit and
        // the fourth asks for growth. In a fixed buffer grow fails, and `full` tells the caller
        // that the token was too long, not badly formed.
        if (length + 1 >= capacity && !grow()) {
            full = true;
            return false;
        }
        buffer[length++] = c;
        return true;
    }
    bool grow()
    {
        if (!block || capacity >= limit)
            return false;
        int64 wanted = capacity < 256 ? 256 : capacity * 2;
        if (wanted > limit)
            wanted = limit;
        if (!block->setSize(uint32(wanted)))
            return false;
        buffer = reinterpret_cast<char*>(block->data);
        capacity = wanted;
        return true;
    }
    int32 finish(int32 kind)
    {
        if (length < capacity)
            buffer[length] = 0;
        return kind;
    }
    char* buffer;
    int64 capacity;
    int64 length;
    CmByteBuffer* block;
    int64 limit;
    bool full; // a character did not fit
};

// Counts CR, LF, CR LF and LF CR as one line end each; answers true for the second character of a pair.
struct LineEnds
{
    LineEnds() : previous(0) {}
    // A line end is remembered only while it can still pair. CR LF CR LF counts 2: each CR adds a
    // line and each LF closes its pair. LF LF counts 2 as well, since equal characters don't pair.
    bool note(char c, int32& line)
    {
        if (!isLineEnd(c)) {
            previous = 0;
            return false;
        }
        if (previous && previous != c) {
            previous = 0;
            return true;
        }
        previous = c;
        ++line;
        return false;
    }
    char previous; // a line end that may still pair
};

const CmCString& emptyElementName()
{
    static const CmCString empty;
    return empty;
}

} // namespace xmlparser_detail

namespace xpd = xmlparser_detail;

//------------------------------------------------------------------------------------------------------------
// Construction and state
//------------------------------------------------------------------------------------------------------------

FXmlParser::FXmlParser(FStream* source, bool buffered)
    : stream(source), line(0), suppressCallbacks(false), readIndex(0), lookahead(0), error(0), attributePool(0, 10),
      flags(0)
{
    if (stream)
        stream->incRef();
    readBuffer.getBlock().setSize(buffered ? 2048 : 1);
    openElements.setOwnership(CmContainer::kOwnsElements);
}

FXmlParser::~FXmlParser()
{
    if (stream)
        stream->decRef();
    openElements.removeAll();
    // The pool doesn't own its objects during parsing, because parseAttribute takes them out with
    // removeAt and goes on using them. Ownership is set just for this last removeAll.
    attributePool.setOwnership(CmContainer::kOwnsElements);
    attributePool.removeAll();
}

void FXmlParser::setStream(FStream* newStream)
{
    // The new stream is counted before the old one is let go, so setting the same stream again
    // can't drop its last reference.
    if (newStream)
        newStream->incRef();
    if (stream)
        stream->decRef();
    stream = newStream;
    readBuffer.getBlock().resetFill();
    readIndex = 0;
    lookahead = 0;
}

bool FXmlParser::startElement(const char*, CmArray*, bool, void*) { return true; }
bool FXmlParser::endElement(const char*, void*) { return true; }
void FXmlParser::characters(const char*, int32, void*) {}
void FXmlParser::comment(const char*, void*, bool) {}

const char* FXmlParser::getErrorText() const
{
    switch (error) {
    case kErrorMalformed:
        return "Xml data malformed!";
    case kErrorUnexpectedTag:
        return "Unexpected tag or invalid attributes!";
    case kErrorEndOfFile:
        return "Unexpected end of file!";
    case kErrorMissingAttributes:
        return "Not enough actual attributes in tag!";
    case kErrorUnknownTag:
        return "Unexpected Tag!";
    case kErrorNameTooLong:
        return "Xml attribute name too long!";
    case kErrorValueTooLong:
        return "Xml attribute value too long!";
    case kErrorElementNameTooLong:
        return "Xml element name too long!";
    case kErrorNestedTooDeep:
        return "Xml elements nested too deep!";
    case kErrorInstructionNameTooLong:
        return "Xml processing instruction name too long!";
    default:
        return kCmEmptyText;
    }
}

void FXmlParser::getLineText(CmStringBuffer& out) const { out.format("Line %d", line + 1); }

// The reference is good until the element's end tag is read, when readEndTag pops and releases the
// name.
const CmCString& FXmlParser::getCurrentElement() const
{
    CmString* top = static_cast<CmString*>(openElements.top());
    return top ? *static_cast<const CmCString*>(top) : xpd::emptyElementName();
}

int64 FXmlParser::getPosition()
{
    if (!stream)
        return 0;
    // The stream stands behind the bytes read ahead, so those not yet used are subtracted: tell
    // 2048, fill 2048 and readIndex 10 give 10. A byte held in `lookahead` was taken from the
    // stream but isn't in the buffer, hence the extra 1.
    return stream->tell() - readBuffer.getFill() + readIndex - (lookahead ? 1 : 0);
}

const FFileType& FXmlParser::getFileType()
{
    static const FFileType type("XML File", nullptr, "xml", "xml", "text/xml");
    return type;
}

void FXmlParser::registerFileType()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        ::registerFileType(&getFileType());
    }
}

//------------------------------------------------------------------------------------------------------------
// Character layer
//------------------------------------------------------------------------------------------------------------

bool FXmlParser::refill()
{
    if (!stream)
        return false;
    CmByteBuffer& block = readBuffer.getBlock();
    if (!block.data || block.size == 0)
        return false;
    int64 n;
    // A peeked byte comes before whatever the stream gives next, so it goes to the front of the
    // new buffer. It also makes the refill succeed when the stream has nothing more: n is then 1.
    if (lookahead) {
        block.data[0] = (uint8)lookahead;
        lookahead = 0;
        n = block.size > 1 ? stream->read(block.data + 1, block.size - 1) : 0;
        n = (n > 0 ? n : 0) + 1;
    } else {
        n = stream->read(block.data, block.size);
        // The old buffer stays as it is here, so the last characters can still be pushed back at
        // the end of the data.
        if (n <= 0)
            return false;
    }
    block.fill = (uint32)n;
    readIndex = 0;
    return true;
}

char FXmlParser::readChar()
{
    if (readIndex >= readBuffer.getFill() && !refill())
        return 0;
    return (char)readBuffer.getData()[readIndex++];
}

// Reads the next byte into `lookahead` rather than refilling, because a refill would overwrite the
// character just read, and readText pushes that one back after peeking.
char FXmlParser::peekChar()
{
    if (readIndex < readBuffer.getFill())
        return (char)readBuffer.getData()[readIndex];
    if (lookahead)
        return lookahead;
    if (!stream)
        return 0;
    char c = 0;
    if (stream->read(&c, 1) != 1)
        return 0;
    lookahead = c;
    return c;
}

// Moves the read position back by one. The value of `c` isn't stored, so callers must push back
// exactly what they read, last character first. A zero came from the end of the data, where
// nothing was consumed.
void FXmlParser::unreadChar(char c)
{
    if (!c)
        return;
    if (readIndex > 0) {
        --readIndex;
        return;
    }
    if (!stream)
        return;
    // Step back before the buffer: refill it from a little before that byte, so that a run of pushed
    // back characters costs one seek per half buffer rather than one per character.
    CmByteBuffer& block = readBuffer.getBlock();
    int64 position = stream->tell();
    if (position <= 0)
        return;
    // readIndex is 0 here, so the wanted byte lies just before the buffer's first one. With tell
    // 4096 and 2048 bytes buffered, target is 2047, start is 1023 and readIndex ends at 1024,
    // leaving 1024 bytes for further steps back.
    int64 target = position - block.fill - (lookahead ? 1 : 0) - 1;
    if (target < 0)
        return;
    int64 start = target - block.size / 2;
    if (start < 0)
        start = 0;
    if (stream->seek(start, 0) != start)
        return;
    // The seek makes the stream deliver this byte again, so keeping it would give it twice.
    lookahead = 0;
    int64 n = stream->read(block.data, block.size);
    if (n <= target - start) {
        block.fill = 0;
        readIndex = 0;
        return;
    }
    block.fill = (uint32)n;
    readIndex = (uint32)(target - start);
}

//------------------------------------------------------------------------------------------------------------
// Tokenizer
//------------------------------------------------------------------------------------------------------------

int32 FXmlParser::nextToken(char* buffer, int64* capacity, bool inTag)
{
    xpd::TokenText token(buffer, capacity ? *capacity : 0);
    if (token.capacity < 2)
        return kTokenMalformed;
    return scanToken(token, capacity, inTag);
}

int32 FXmlParser::scanToken(xmlparser_detail::TokenText& token, int64* capacity, bool inTag)
{
    char c = readChar();
    if (!c)
        return kTokenEnd;

    if (!(flags & kBlanksAsText) && xpd::isBlank(c)) {
        token.put(c);
        for (;;) {
            char d = readChar();
            if (!xpd::isBlank(d)) {
                unreadChar(d);
                break;
            }
            token.put(d); // a run longer than the buffer is kept short
        }
        return token.finish(kTokenBlanks);
    }

    if (xpd::isLineEnd(c)) {
        token.put(c);
        // Peeking decides whether a second character belongs to this line end: LF after CR is
        // taken, while a second LF is left to become its own token and line.
        char d = peekChar();
        if (xpd::isLineEnd(d) && d != c)
            token.put(readChar());
        ++line;
        return token.finish(kTokenLineEnd);
    }

    if (inTag)
        return nextTagToken(token, c);
    if (c == '<')
        return nextMarkupToken(token);
    // Text goes straight into the buffer without a terminating zero, and `*capacity` comes back as
    // its length. The callers that pass a null capacity set inTag and don't get here.
    return nextTextToken(token.buffer, capacity, c);
}

// parse sees an ordinary malformed token but keeps this more exact code, since it sets
// kErrorMalformed only when no error is stored.
int32 FXmlParser::tooLong(int32 code)
{
    if (error == kErrorNone)
        error = code;
    return kTokenMalformed;
}

int32 FXmlParser::attributeTooLong(const xmlparser_detail::TokenText& token)
{
    // The token's name part ends at its first "=", so one in the buffer shows that the name was
    // complete and the value overflowed.
    const bool named = std::memchr(token.buffer, '=', size_t(token.length)) != nullptr;
    return named ? kErrorValueTooLong : kErrorNameTooLong;
}

// Inside a tag: its end, an empty tag's or a processing instruction's end, or an attribute.
int32 FXmlParser::nextTagToken(xmlparser_detail::TokenText& token, char c)
{
    if (c == '/' || c == '?') {
        char d = readChar();
        if (!d)
            return kTokenEnd;
        if (d != '>')
            return kTokenMalformed;
        token.put(c);
        token.put(d);
        return token.finish(c == '/' ? kTokenEmptyTagEnd : kTokenPIEnd);
    }
    if (c == '>') {
        token.put(c);
        return token.finish(kTokenTagEnd);
    }
    // An attribute: the name part up to and including "=", blanks and line ends, then a quoted value.
    if (!token.put(c))
        return kTokenMalformed;
    // Blanks before "=" stay in the token and parseAttribute skips them; those after it are
    // dropped below. The input a = "b" is stored as a ="b".
    while (c != '=') {
        c = readChar();
        if (!c || !token.put(c))
            return kTokenMalformed;
    }
    char quote;
    do {
        quote = readChar();
    } while (isXmlSpace(quote));
    if (quote != '"' && quote != '\'')
        return kTokenMalformed;
    if (!token.put(quote))
        return kTokenMalformed;
    char previous = 0;
    for (;;) {
        char d = readChar();
        if (!d || !token.put(d))
            return kTokenMalformed;
        // parseAttribute repeats this test on the stored token, and the two must agree on where
        // the value ends. With kBackslashQuotes set, "a\"b" is one value.
        if (d == quote && !((flags & kBackslashQuotes) && previous == '\\'))
            break;
        previous = d;
    }
    return token.finish(kTokenAttribute);
}

// After "<": an end tag, a processing instruction's start, a comment, CDATA or DOCTYPE opening, or a start
// tag's name.
int32 FXmlParser::nextMarkupToken(xmlparser_detail::TokenText& token)
{
    char c = '<';
    char d = readChar();
    if (!d)
        return kTokenEnd;
    token.put(c);
    token.put(d);
    if (d == '/') {
        for (;;) {
            char e = readChar();
            if (!e)
                return kTokenEnd;
            if (isXmlSpace(e))
                return kTokenMalformed;
            if (!token.put(e))
                return tooLong(kErrorElementNameTooLong);
            if (e == '>')
                return token.finish(kTokenEndTag);
        }
    }
    if (d == '?') {
        for (;;) {
            char e = readChar();
            if (!e)
                return kTokenEnd;
            if (isXmlSpace(e)) {
                unreadChar(e);
                return token.finish(kTokenPIStart);
            }
            if (!token.put(e))
                return tooLong(kErrorInstructionNameTooLong);
        }
    }
    if (d == '!') {
        char e = readChar();
        int32 more;
        int32 kind;
        if (e == '-') {
            // The count is what is still to come of the opening: one more "-" completes "<!--",
            // and six characters complete "<![CDATA[" or "<!DOCTYPE".
            more = 1;
            kind = kTokenComment;
        } else if (e == '[') {
            more = 6;
            kind = kTokenCData;
        } else if (e == 'D' || e == 'd') {
            more = 6;
            kind = kTokenDocType;
        } else {
            return kTokenMalformed; // also the end of the data right after "<!"
        }
        token.put(e);
        for (int32 i = 0; i < more; ++i) {
            char f = readChar();
            if (!f)
                break; // the section's own reader reports the end of the data
            token.put(f);
        }
        return token.finish(kind);
    }
    // A start tag: the name runs to a blank, a line end, "/" or ">", which is pushed back.
    token.length = 1;
    // The first name character was stored before its kind was known. The token is cut back to "<"
    // so that the loop tests and stores it like the rest.
    c = d;
    for (;;) {
        if (isXmlSpace(c) || c == '/' || c == '>') {
            unreadChar(c);
            return token.finish(kTokenStartTag);
        }
        if (!token.put(c))
            return tooLong(kErrorElementNameTooLong);
        c = readChar();
        if (!c)
            return kTokenEnd;
    }
}

// Character data: runs to the end tag of the innermost open element (or to any "<" outside elements).
int32 FXmlParser::nextTextToken(char* buffer, int64* capacity, char c)
{
    // `*capacity` goes in as the room and comes out as the length. When the room runs out, the
    // part so far is returned and readText fetches the rest.
    int64 room = *capacity;
    int64 n = 0;
    buffer[n++] = c;
    for (;;) {
        if (n >= room) {
            *capacity = n;
            return kTokenText;
        }
        char d = readChar();
        if (!d)
            return kTokenEnd;
        if (d == '<') {
            CmString* open = static_cast<CmString*>(openElements.top());
            if (!open) {
                unreadChar(d);
                *capacity = n;
                return kTokenText;
            }
            char e = readChar();
            if (e == '/') {
                const char* name = open->text();
                int32 length = open->length();
                int32 matched = 0;
                char f = 0;
                while (matched < length) {
                    f = readChar();
                    if (f != name[matched])
                        break;
                    ++matched;
                }
                if (matched == length) {
                    // Everything read since "<" is pushed back in reverse order, so the next token
                    // is the end tag. For an element named ab the order is b, a, "/", "<".
                    for (int32 i = length - 1; i >= 0; --i)
                        unreadChar(name[i]);
                    unreadChar('/');
                    unreadChar('<');
                    *capacity = n;
                    return kTokenText;
                }
                if (!f)
                    return kTokenEnd;
                // Not the end tag of this element: the mismatching character, the matched part and
                // "/" go back to be read as text, and only "<" is kept and stored below.
                unreadChar(f);
                for (int32 i = matched - 1; i >= 0; --i)
                    unreadChar(name[i]);
                unreadChar('/');
            } else {
                if (!e)
                    return kTokenEnd;
                unreadChar(e);
            }
        }
        buffer[n++] = d;
    }
}

//------------------------------------------------------------------------------------------------------------
// Parsing
//------------------------------------------------------------------------------------------------------------

bool FXmlParser::parse(void* userData)
{
    error = kErrorNone;
    // The depth at entry lets parse run inside a handler: called from startElement at depth 3, it
    // returns once the depth is 2, that is, after the end tag of that element. At depth 0 the goal
    // would be -1, so a top-level call goes on to the end of the data unless kStopAtRootEnd is
    // set.
    int32 startDepth = openElements.getCount();
    char token[kTokenSize];
    while (error == kErrorNone) {
        int64 capacity = kTokenSize;
        int32 kind = nextToken(token, &capacity, false);
        switch (kind) {
        case kTokenEnd:
            // The data ended; inside an open element the document is incomplete.
            if (openElements.getCount() > 0)
                error = kErrorEndOfFile;
            return error == kErrorNone;
        case kTokenStartTag:
            readStartTag(token + 1, userData);
            break;
        case kTokenEndTag:
            readEndTag(token, userData);
            if (error != kErrorNone)
                break;
            if ((flags & kStopAtRootEnd) && openElements.getCount() == 0)
                return true;
            if (openElements.getCount() == startDepth - 1)
                return true;
            break;
        case kTokenText:
            readText(token, (int32)capacity, userData);
            break;
        case kTokenLineEnd:
        case kTokenBlanks:
            break;
        case kTokenPIStart:
            skipProcessingInstruction();
            break;
        case kTokenComment:
            if (flags & kReadComments)
                readComment(userData);
            else
                skipComment();
            break;
        case kTokenCData:
            skipCData();
            break;
        case kTokenDocType:
            skipDocType();
            break;
        default:
            if (error == kErrorNone)
                error = kErrorMalformed;
            break;
        }
    }
    return error == kErrorNone;
}

// Meant for use while the element to skip is on top of the stack, as in startElement. An empty
// element isn't pushed, so for it parse would run on to the end of the parent.
bool FXmlParser::skipElement()
{
    suppressCallbacks = true;
    bool result = parse(nullptr);
    suppressCallbacks = false;
    return result;
}

XML_NOINLINE void FXmlParser::readStartTag(const char* name, void* userData)
{
    CmArray attributes(0, 10);
    bool isEmpty = false;
    if (readTagAttributes(attributes, isEmpty)) {
        // Pushed before startElement is called, so that getCurrentElement and a nested parse see
        // the new element. An empty tag has no end tag to pop it and stays off the stack.
        if (!isEmpty) {
            if (openElements.getCount() >= kMaxNesting)
                error = kErrorNestedTooDeep;
            else
                openElements.push(new CmString(name));
        }
        // The second test of `error` keeps the code left by a nested parse that failed inside the
        // handler.
        if (error == kErrorNone && !startElement(name, &attributes, isEmpty, userData) && error == kErrorNone)
            error = kErrorUnexpectedTag;
    }
    // Runs after a failure as well, so the objects go back for reuse by later tags. A handler must
    // not keep an attribute pointer after it returns.
    for (int32 i = 0, n = attributes.getCount(); i < n; ++i)
        attributePool.add(attributes.at(i));
    attributes.removeAll();
}

// The attribute tokens grow in a block of the parser's own (a value may be long), kept for the next tag.
XML_NOINLINE bool FXmlParser::readTagAttributes(CmArray& attributes, bool& isEmpty)
{
    // Room for the longest name, blanks, "=", the quotes and the longest value.
    const int64 longest = int64(kMaxValueLength) + kTokenSize;
    while (error == kErrorNone) {
        xpd::TokenText token(attributeToken.getBlock(), longest);
        if (token.capacity < 2 && !token.grow()) {
            error = kErrorMalformed;
            break;
        }
        const int32 kind = scanToken(token, nullptr, true);
        // A token that ran into the limit gets its own error; one malformed in another way falls
        // to the default case.
        if (kind == kTokenMalformed && token.full) {
            error = attributeTooLong(token);
            break;
        }
        switch (kind) {
        case kTokenAttribute:
            if (!parseAttribute(token.buffer, attributes) && error == kErrorNone)
                error = kErrorMalformed;
            break;
        case kTokenLineEnd:
        case kTokenBlanks:
            break;
        case kTokenEmptyTagEnd:
            isEmpty = true;
            return true;
        case kTokenTagEnd:
            isEmpty = false;
            return true;
        default:
            error = kErrorMalformed;
            break;
        }
    }
    return false;
}

bool FXmlParser::parseAttribute(char* token, CmArray& attributes)
{
    char name[kMaxNameLength + 1];
    char* p = token;
    int32 n = 0;
    while (*p && *p != '=' && !isXmlSpace(*p)) {
        if (n >= kMaxNameLength) {
            error = kErrorNameTooLong;
            return false;
        }
        name[n++] = *p++;
    }
    name[n] = 0;
    while (isXmlSpace(*p))
        ++p;
    if (*p != '=')
        return false;
    ++p;
    while (isXmlSpace(*p))
        ++p;
    char quote = *p;
    if (quote != '"' && quote != '\'')
        return false;
    ++p;
    // The value stays where it stands in the token: its closing quote becomes its end.
    char* value = p;
    int32 v = 0;
    for (;;) {
        char c = value[v];
        if (!c)
            return false;
        if (c == quote && !((flags & kBackslashQuotes) && v > 0 && value[v - 1] == '\\'))
            break;
        // The limit counts the raw text, so "&lt;" takes four characters of it.
        if (v >= kMaxValueLength) {
            error = kErrorValueTooLong;
            return false;
        }
        ++v;
    }
    // Cut first, then resolved: "&quot;" becomes a quote only after the closing quote has been
    // found, so it can't end the value early.
    value[v] = 0;
    resolveXmlEntities(value);

    FXmlAttribute* attribute;
    int32 pooled = attributePool.getCount();
    if (pooled == 0) {
        attribute = new FXmlAttribute(name, value);
    } else {
        attribute = static_cast<FXmlAttribute*>(attributePool.at(pooled - 1));
        attributePool.removeAt(pooled - 1);
        attribute->name = name;
        attribute->value = value;
    }
    attributes.add(attribute);
    return true;
}

void FXmlParser::readEndTag(const char* token, void* userData)
{
    // The popped name belongs to this method, which releases it at the end. Because it is already
    // off the stack, getCurrentElement gives the parent inside endElement.
    CmString* name = static_cast<CmString*>(openElements.pop());
    if (!name) {
        error = kErrorMalformed;
        return;
    }
    if (name->compare(token + 2, name->length(), kCaseDefault) != 0) {
        error = kErrorMalformed;
    } else if (!suppressCallbacks) {
        if (!endElement(name->text(), userData))
            error = kErrorUnexpectedTag;
    }
    name->release();
}

// Delivers the piece nextTextToken found, then reads on in pieces of kTokenSize until markup
// starts. A last call with length 0 tells the handler that the text is complete. The pieces have
// no terminating zero, so a handler must go by the length.
XML_NOINLINE void FXmlParser::readText(const char* token, int32 length, void* userData)
{
    if (!suppressCallbacks)
        characters(token, length, userData);
    char buffer[kTokenSize];
    int32 n = 0;
    for (;;) {
        char c = readChar();
        if (!c) {
            error = kErrorEndOfFile;
            return;
        }
        if (c == '<') {
            char d = peekChar();
            // A "<" followed by something else is plain text, as in "a < b".
            if (d == '/' || d == '?' || d == '!' || d == '_' || xpd::isAsciiLetter(d)) {
                unreadChar(c);
                break;
            }
        }
        buffer[n++] = c;
        if (n == kTokenSize) {
            if (!suppressCallbacks)
                characters(buffer, n, userData);
            n = 0;
            if (error != kErrorNone)
                return;
        }
    }
    if (suppressCallbacks)
        return;
    if (n > 0)
        characters(buffer, n, userData);
    if (error == kErrorNone)
        characters(buffer, 0, userData);
}

void FXmlParser::skipComment()
{
    xpd::LineEnds lineEnds;
    // The opening "<!--" has been read by the tokenizer, hence 1. Comments may nest: "<!-- a <!--
    // b --> c -->" ends at its second "-->".
    int32 nesting = 1;
    // p1 is the newest of the last three characters. They start at zero so that the dashes of the
    // opening aren't taken for part of "-->".
    char p1 = 0, p2 = 0, p3 = 0;
    for (;;) {
        char c = readChar();
        if (!c) {
            error = kErrorEndOfFile;
            return;
        }
        lineEnds.note(c, line);
        if (c == '>' && p1 == '-' && p2 == '-') {
            if (--nesting == 0)
                return;
        } else if (c == '-' && p1 == '-' && p2 == '!' && p3 == '<') {
            ++nesting;
        }
        p3 = p2;
        p2 = p1;
        p1 = c;
    }
}

XML_NOINLINE void FXmlParser::readComment(void* userData)
{
    char text[kCommentSize + 1];
    int32 n = 0;
    xpd::LineEnds lineEnds;
    int32 nesting = 1;
    char p1 = 0, p2 = 0, p3 = 0;
    for (;;) {
        char c = readChar();
        if (!c) {
            error = kErrorEndOfFile;
            return;
        }
        bool secondOfPair = lineEnds.note(c, line);
        if (c == '>' && p1 == '-' && p2 == '-') {
            if (--nesting == 0) {
                if (n > 0) {
                    text[n] = 0;
                    // True marks the last piece of a comment; false, at the full buffer below,
                    // marks one that goes on. A comment without text gives no call.
                    comment(text, userData, true);
                }
                return;
            }
        } else if (c == '-' && p1 == '-' && p2 == '!' && p3 == '<') {
            // With kFlatComments an inner "<!--" ends the comment so far and begins another, so
            // the first "-->" closes both.
            if (flags & kFlatComments) {
                if (n > 0) {
                    text[n] = 0;
                    comment(text, userData, true);
                    n = 0;
                }
            } else {
                ++nesting;
            }
        }
        bool dropped = c == '-' || c == '<' || (c == '!' && p1 == '<') || secondOfPair;
        // The history is updated for dropped characters too; without the dashes in it "-->" would
        // not be recognised.
        p3 = p2;
        p2 = p1;
        p1 = c;
        if (dropped)
            continue;
        text[n++] = c;
        if (n == kCommentSize) {
            text[n] = 0;
            comment(text, userData, false);
            n = 0;
        }
    }
}

void FXmlParser::skipCData()
{
    xpd::LineEnds lineEnds;
    char p1 = 0, p2 = 0;
    for (;;) {
        char c = readChar();
        if (!c) {
            error = kErrorEndOfFile;
            return;
        }
        lineEnds.note(c, line);
        // "]]]>" ends the section as well: when ">" comes, the two characters before it are still
        // "]".
        if (c == '>' && p1 == ']' && p2 == ']')
            return;
        p2 = p1;
        p1 = c;
    }
}

void FXmlParser::skipDocType()
{
    xpd::LineEnds lineEnds;
    bool inQuotes = false;
    bool inBrackets = false;
    for (;;) {
        char c = readChar();
        if (!c) {
            error = kErrorEndOfFile;
            return;
        }
        lineEnds.note(c, line);
        // Inside quotes or the bracketed part ">" is ordinary, so in "<!DOCTYPE a [<!ELEMENT a
        // ANY>]>" only the last one ends the section. inBrackets is a flag, not a depth, so the
        // first "]" outside quotes clears it.
        if (c == '"')
            inQuotes = !inQuotes;
        else if (!inQuotes && c == '[')
            inBrackets = true;
        else if (!inQuotes && c == ']')
            inBrackets = false;
        else if (!inQuotes && !inBrackets && c == '>')
            return;
    }
}

XML_NOINLINE void FXmlParser::skipProcessingInstruction()
{
    char buffer[kTokenSize];
    while (error == kErrorNone) {
        // The buffer is fixed, unlike the one in readTagAttributes, so each attribute must fit
        // kTokenSize with its zero. The tokens are dropped; only their form matters.
        xpd::TokenText token(buffer, kTokenSize);
        switch (scanToken(token, nullptr, true)) {
        case kTokenAttribute:
        case kTokenBlanks:
            break;
        case kTokenPIEnd:
            return;
        case kTokenMalformed:
            error = token.full ? attributeTooLong(token) : kErrorMalformed;
            return;
        default:
            error = kErrorMalformed;
            return;
        }
    }
}
