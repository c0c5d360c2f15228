// Writes XML to a stream one line at a time: every start tag, end tag, comment and text line is a line of
// its own, indented by one TAB per open element and ended with CR LF. The writer keeps the stack of open
// elements, so an end tag can only close the innermost one. What is handed in is written so that it
// cannot change the document's structure and reads back as it was given (FXmlParser): texts are escaped,
// comments holding "--" refused, and a start tag is refused whole, nothing written, when a name is not an
// XML name or is longer than the parser reads, a value is longer than the parser reads, a value that is
// not escaped holds a double quote, or the element would stand deeper than the parser opens elements
// (FXmlParser::kMaxNesting); a component's start tag also when it has more attributes than the parser
// offered to components reads (FXmlComponentParser::kMaxAttributes).
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmStack.h"
#include "persistence/xml/FXmlWriterInterface.h"

class CmContainer;
class FStream;

class FXmlWriter : public CmObject, public FXmlWriterInterface
{
    CM_CLASS_UNREGISTERED(FXmlWriter, CmObject)
public:
    enum : uint32 {
        kSkipEmptyValues = 1,  // attributes whose value is empty are left out
        kEscapeValues = 2      // attribute values pass through escapeXmlText
    };

    FXmlWriter(FStream* stream, uint32 flags);
    FXmlWriter(const FXmlWriter& other);
    ~FXmlWriter();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }

    // Depth TABs, the text and CR LF; nothing and true for an empty text; false at the first refused byte.
    [[nodiscard]] virtual bool writeLine(const char* text, int32 depth);

    // One start tag line from a container of FXmlAttribute (in index order); false, with nothing written,
    // for a name or value the parser would not read back as given.
    bool startElement(const char* name, CmContainer* attributes, bool isEmpty);
    // An ASCII letter or "_" first, then letters, digits, "-", ".", "_" and ":"; at most `longest`
    // characters.
    static bool isXmlName(const char* name, int32 longest);
    // "<!-- text -->" of the trimmed text at the depth of the open elements; nothing for an empty text.
    // False, with nothing written, for a text holding "--" (it would end or break the comment).
    [[nodiscard]] bool writeComment(const char* text);

    // FXmlWriterInterface.
    tresult CM_COMCALL setStream(FStreamInterface* stream) override;
    tresult CM_COMCALL startElement(const char* name, int32 count, const char** names, const char** values,
                                    bool isEmpty) override;
    // 1 when nothing is open or the name is not the innermost open element's (exact comparison).
    tresult CM_COMCALL endElement(const char* name) override;
    // The text cut at every LF; each non-empty piece escaped and written as a line of the content.
    [[nodiscard]] tresult CM_COMCALL writeText(const char* text, int32 length) override;

    FStream* getStream() const { return stream; }
    uint32 getFlags() const { return flags; }
    int32 getDepth() const { return openElements.getCount(); }
    FXmlWriterInterface* getWriterInterface() { return this; }

    // The creation function offered to components: a writer without stream, values escaped.
    static FInterface* createHostInstance();

private:
    [[nodiscard]] bool writeBytes(const void* bytes, int32 count);

    FStream* stream;
    CmStack openElements; // CmString names, innermost on top
    uint32 flags;
};
