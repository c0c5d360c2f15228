// The framework's event-driven XML reader. It reads 8-bit text from a stream (one byte, one character; no
// declaration, document type or encoding is interpreted), splits it into tokens, keeps the stack of open
// elements and hands start tags with their attributes, character data, end tags and, on request, comments
// to virtual handlers. A handler may call `parse` again from `startElement`: the nested call consumes the
// element's content and returns after its end tag (readers of nested formats work by recursive descent).
#pragma once

#include "core/CmBuffer.h"
#include "core/CmCString.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmStack.h"

class CmStringBuffer;
class FStream;
class FFileType;

namespace xmlparser_detail {
struct TokenText;
}

class FXmlParser
{
public:
    // Option bits of `flags`.
    enum : uint32 {
        kReadComments = 1,       // comments are handed to `comment`; otherwise skipped
        kBackslashQuotes = 2,    // a quote after a backslash does not end an attribute value
        kFlatComments = 4,       // an inner comment start ends the piece instead of nesting
        kBlanksAsText = 8,       // blanks never form a token of their own
        kStopAtRootEnd = 16      // `parse` stops when the element stack becomes empty after an end tag
    };
    // Error codes.
    enum : int32 {
        kErrorNone = 0,
        kErrorMalformed = 1,       // "Xml data malformed!"
        kErrorUnexpectedTag = 2,   // "Unexpected tag or invalid attributes!"
        kErrorEndOfFile = 3,       // "Unexpected end of file!"
        kErrorMissingAttributes = 4,
        kErrorUnknownTag = 5,
        kErrorNameTooLong = 6,     // "Xml attribute name too long!" (over kMaxNameLength)
        kErrorValueTooLong = 7,    // "Xml attribute value too long!" (over kMaxValueLength)
        // Codes 8 to 15 are left to readers built on the parser.
        kErrorElementNameTooLong = 16,     // "Xml element name too long!" (over kMaxElementNameLength)
        kErrorNestedTooDeep = 17,          // "Xml elements nested too deep!" (over kMaxNesting)
        kErrorInstructionNameTooLong = 18  // "Xml processing instruction name too long!"
    };
    // Token kinds of `nextToken`.
    enum : int32 {
        kTokenEnd = 0,
        kTokenMalformed = 1,
        kTokenStartTag = 2,
        kTokenEndTag = 3,
        kTokenEmptyTagEnd = 4,
        kTokenAttribute = 5,
        kTokenTagEnd = 6,
        kTokenText = 7,
        kTokenLineEnd = 8,
        kTokenBlanks = 9,
        kTokenPIStart = 10,
        kTokenPIEnd = 11,
        kTokenComment = 12,
        kTokenCData = 14,
        kTokenDocType = 16
    };
    enum : int32 {
        kTokenSize = 4096,       // token and text buffers
        kCommentSize = 4094,     // one piece of a comment
        kMaxNameLength = 47,     // attribute names
        // Element names: a start tag's "<" and name, and an end tag's "</", name and ">", fill a token.
        kMaxElementNameLength = kTokenSize - 4,
        // Attribute values as they stand between the quotes (references not yet resolved); the writers
        // refuse longer ones. Far above any real value, and bounded, so that a damaged file cannot make
        // the reader hold more.
        kMaxValueLength = 1 << 20,
        // Open elements at most; deeper documents fail, so that the recursive readers built on the
        // parser cannot run out of stack.
        kMaxNesting = 128
    };

    FXmlParser(FStream* stream, bool buffered);
    virtual ~FXmlParser();

    // Handlers. `attributes` holds FXmlAttribute objects that belong to the parser and are reused by the
    // next tag; an empty element is never pushed and never ended.
    virtual bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData);
    virtual bool endElement(const char* name, void* userData);
    virtual void characters(const char* text, int32 length, void* userData);
    virtual void comment(const char* text, void* userData, bool isFinal);

    // Parses until the data ends, an error occurs, or the element that was innermost open at the call is
    // closed; true when no error was set. The data ending inside an open element is an error.
    bool parse(void* userData);
    // Reads past the rest of the current element without `endElement` and `characters` calls.
    bool skipElement();

    const char* getErrorText() const;
    int32 getError() const { return error; }
    void setError(int32 code) { error = code; }
    // "Line %d" of the line where reading stands, from 1.
    void getLineText(CmStringBuffer& out) const;
    int32 getLine() const { return line; }
    // The innermost open element's name, or the empty text.
    const CmCString& getCurrentElement() const;
    int32 getDepth() const { return openElements.getCount(); }
    // The stream position of the next unread character.
    int64 getPosition();

    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }
    FStream* getStream() const { return stream; }
    // Replaces the source (the parser keeps a reference) and forgets what was buffered.
    void setStream(FStream* newStream);

    // The tokenizer: the buffer holds `*capacity` bytes; kind 7 sets `*capacity` to its length and is not
    // zero-terminated, kinds 0 and 1 carry no text.
    int32 nextToken(char* buffer, int64* capacity, bool inTag);

    // The character layer: 0 at the end of the data.
    char peekChar();
    char readChar();
    void unreadChar(char c);

    // The file type "XML File" (extension "xml", MIME "text/xml"), and its registration with the
    // file-type registry (once; the "FXmlParser" start-up hook runs it).
    static const FFileType& getFileType();
    static void registerFileType();

protected:
    FStream* stream;
    int32 line;
    bool suppressCallbacks;
    uint32 readIndex;
    char lookahead;
    int32 error;
    CmBuffer readBuffer;
    CmStack openElements;    // CmString names, innermost on top
    CmArray attributePool;   // FXmlAttribute objects kept for reuse
    CmBuffer attributeToken; // an attribute's token, grown for long values
    uint32 flags;

private:
    FXmlParser(const FXmlParser&) = delete;
    FXmlParser& operator=(const FXmlParser&) = delete;

    bool refill();
    int32 nextTagToken(xmlparser_detail::TokenText& token, char c);
    int32 nextMarkupToken(xmlparser_detail::TokenText& token);
    int32 nextTextToken(char* buffer, int64* capacity, char c);
    void noteLineEnd(char c, char& pending);
    void readStartTag(const char* name, void* userData);
    bool readTagAttributes(CmArray& attributes, bool& isEmpty);
    // Takes the token apart in place.
    bool parseAttribute(char* token, CmArray& attributes);
    int32 scanToken(xmlparser_detail::TokenText& token, int64* capacity, bool inTag);
    // A name longer than the token: the error names the limit; the token is malformed.
    int32 tooLong(int32 code);
    // The limit an attribute token passed: its name when it never reached "=", else its value.
    static int32 attributeTooLong(const xmlparser_detail::TokenText& token);
    void readEndTag(const char* token, void* userData);
    void readText(const char* token, int32 length, void* userData);
    void skipComment();
    void readComment(void* userData);
    void skipCData();
    void skipDocType();
    void skipProcessingInstruction();
};
