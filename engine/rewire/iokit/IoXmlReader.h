// The I/O kit's XML reader: a recursive, callback-driven reader over 8-bit text in memory, without a
// document tree. A subclass decides in startElement how an element's content is read (usually by
// calling parse with the element's name as the expected end tag). Never allocates, never throws.
#pragma once

#include "core/CmTypes.h"

class IoXmlReader
{
public:
    enum {
        kBufferSize = 4096,    // names and values of one start tag, or one text run
        kMaxAttributes = 64,
        kMaxDepth = 64         // nesting levels of parse (each level keeps its storage on the stack)
    };

    // A length of 0 with a non-null text means the text's NUL-terminated length.
    IoXmlReader(const char* text, int32 length);
    virtual ~IoXmlReader() {}

    virtual void destroy();
    virtual bool characters(const char* text) = 0;
    virtual bool processingInstruction(const char* text);
    virtual bool comment(const char* text);
    // Answering false stops the whole parse with false.
    virtual bool startElement(const char* name, bool empty, int32 attributeCount, const char* const* attributeNames,
                              const char* const* attributeValues) = 0;
    virtual char* readCharData(char* destination, char* destinationEnd);
    virtual char* readAttributeValue(char* destination, char* destinationEnd);
    virtual int32 nextChar();

    // Reads up to the end tag `expected` (null at the top level: up to the end of the text).
    bool parse(const char* expected);
    void skipWhitespace();
    // Each answers the pointer past the stored text and its NUL, or null on error.
    char* readName(char* destination, char* destinationEnd);
    // Stores one character or one character/entity reference and advances the destination.
    [[nodiscard]] bool readToken(char*& destination);

    // Short description of the error that stopped the reader, or null.
    const char* getError() const { return error; }
    int32 getCurrentChar() const { return current; }
    int32 getOffset() const { return (int32)(position - textStart); }

protected:
    const char* textStart;
    const char* textEnd;
    const char* position;
    const char* error;
    int32 current;

    void setError(const char* text) { error = text; }

private:
    int32 depth;

    bool parseLevel(const char* expected);
    // The steps of one level. A comment or processing instruction: skips the `opening` characters, stores
    // the text up to `closing` and skips that too; the error texts say what went wrong.
    [[nodiscard]] bool readDelimited(int32 opening, const char* closing, char* buffer, char* bufferEnd,
                                     const char* notClosed, const char* tooLong);
    // "</name>" of the expected element.
    [[nodiscard]] bool readEndTag(const char* expected, char* buffer, char* bufferEnd);
    // The name (at the buffer's start) and the attributes of a start tag, and whether it is empty ("/>").
    [[nodiscard]] bool readStartTag(char* buffer, char* bufferEnd, const char** names, const char** values,
                                    int32& count, bool& empty);
    int32 peek(int32 ahead) const;
    void moveTo(const char* where);
    bool atCDataEnd() const;
};
