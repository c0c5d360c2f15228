/*
 * Turns start tags, end tags, comments and text into indented lines and sends them to an FStream.
 * A tag or comment is checked and put together in memory before writeLine passes it on byte run by
 * byte run, so a refused one leaves the stream untouched. The stack of open element names ties the
 * calls together: startElement pushes, endElement compares and pops, and the stack's count gives
 * the indentation. A stream must be set, by the constructor or setStream, before a line can be
 * written.
 */
#include "persistence/xml/FXmlWriter.h"

#include "core/CmBuffer.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "persistence/streams/FStream.h"
#include "persistence/streams/FStreamInterface.h"
#include "persistence/xml/FXmlAttribute.h"
#include "persistence/xml/FXmlComponentParser.h"
#include "persistence/xml/FXmlEntities.h"
#include "persistence/xml/FXmlParser.h"

#include <cstring>

CM_DEFINE_IID(FXmlWriterInterface, 0xB17ED555, 0xCA824F33, 0xAF3AE93C, 0x6B7260B7);

namespace xmlwriter_detail {

// A line under construction: bytes appended to a block, zero-terminated on demand.
struct LineText
{
    bool add(const char* text) { return text && *text ? line.getBlock().appendText(text) : true; }
    bool add(const char* text, uint32 count) { return count ? line.getBlock().append(text, count) : true; }
    const char* text()
    {
        CmByteBuffer& block = line.getBlock();
        if (!block.appendByte(0))
            return nullptr;
        // The zero leaves the count but stays in memory, so the next add overwrites it; the
        // pointer returned is good only until then.
        block.fill--;
        return reinterpret_cast<const char*>(block.data);
    }
    CmBuffer line;
};

} // namespace xmlwriter_detail

FXmlWriter::FXmlWriter(FStream* output, uint32 flags) : stream(output), flags(flags)
{
    if (stream)
        stream->incRef();
    openElements.setOwnership(CmContainer::kOwnsElements);
}

FXmlWriter::FXmlWriter(const FXmlWriter& other)
    : CmObject(other), FXmlWriterInterface(), stream(other.stream), openElements(other.openElements), flags(other.flags)
{
    if (stream)
        stream->incRef();
}

FXmlWriter::~FXmlWriter()
{
    if (stream)
        stream->decRef();
}

tresult CM_COMCALL FXmlWriter::queryInterface(const FUIDBytes iid, void** obj)
{
    if (FUID::equal(iid, FXmlWriterInterface::iid.bytes())) {
        addRef();
        *obj = static_cast<FXmlWriterInterface*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

FInterface* FXmlWriter::createHostInstance()
{
    FXmlWriter* writer = new FXmlWriter(nullptr, kEscapeValues);
    return static_cast<FXmlWriterInterface*>(writer);
}

bool FXmlWriter::writeBytes(const void* bytes, int32 count)
{
    return stream && stream->write(bytes, count) == count;
}

bool FXmlWriter::writeLine(const char* text, int32 depth)
{
    if (!text || !text[0])
        return true;
    if (!stream)
        return false;
    static const char tab = '\t';
    for (int32 i = 0; i < depth; ++i)
        if (!writeBytes(&tab, 1))
            return false;
    if (!writeBytes(text, (int32)std::strlen(text)))
        return false;
    static const char cr = '\r', lf = '\n';
    return writeBytes(&cr, 1) && writeBytes(&lf, 1);
}

bool FXmlWriter::isXmlName(const char* name, int32 longest)
{
    if (!name)
        return false;
    int32 n = 0;
    // n counts the characters accepted so far: with longest 3, "abcd" fails at n = 3, and "1a"
    // fails at n = 0 because a digit cannot come first.
    for (const char* p = name; *p; ++p, ++n) {
        char c = *p;
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool other = (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
        if (n >= longest || !(letter || (n > 0 && other)))
            return false;
    }
    return n > 0;
}

bool FXmlWriter::startElement(const char* name, CmContainer* attributes, bool isEmpty)
{
    if (!isXmlName(name, FXmlParser::kMaxElementNameLength))
        return false;
    // Only elements that stay open count: with 128 open another start tag is refused, but an empty
    // element can still be written, since it never goes on the stack.
    if (!isEmpty && openElements.getCount() >= FXmlParser::kMaxNesting)
        return false; // the parser opens no more elements inside each other
    xmlwriter_detail::LineText line;
    bool ok = line.add("<") && line.add(name);
    int32 n = attributes ? attributes->getCount() : 0;
    for (int32 i = 0; i < n && ok; ++i) {
        FXmlAttribute* attribute = cmCast<FXmlAttribute>(attributes->at(i));
        if (!attribute)
            continue;
        if ((flags & kSkipEmptyValues) && attribute->value.isEmpty())
            continue;
        const char* value = attribute->value.text();
        if (!isXmlName(attribute->name.text(), FXmlParser::kMaxNameLength))
            return false;
        ok = line.add(" ") && line.add(attribute->name.text()) && line.add("=\"");
        // An offset, not a pointer, so it stays right if the block moves while growing. The
        // difference taken below is the value's length after escaping, which is what the parser's
        // limit applies to: 5 characters that escaping grows to 9 count as 9.
        uint32 start = line.line.getBlock().fill;
        if (flags & kEscapeValues) {
            ok = ok && escapeXmlText(&line.line, value);
        } else {
            if (value && std::strchr(value, '"'))
                return false; // it would end the value early
            ok = ok && line.add(value);
        }
        if (line.line.getBlock().fill - start > uint32(FXmlParser::kMaxValueLength))
            return false;
        ok = ok && line.add("\"");
    }
    if (!ok)
        return false;
    // Taken before the push below, so a start tag stands at its parent's depth: the outermost
    // element gets no TAB, its child one.
    int32 depth = openElements.getCount();
    if (isEmpty) {
        const char* text = line.add("/>") ? line.text() : nullptr;
        return text && writeLine(text, depth);
    }
    const char* text = line.add(">") ? line.text() : nullptr;
    if (!text)
        return false;
    openElements.push(new CmString(name));
    return writeLine(text, depth);
}

bool FXmlWriter::writeComment(const char* text)
{
    CmCString trimmed(text);
    trimmed.trim();
    if (trimmed.isEmpty())
        return true;
    // Searching the text alone is enough, because the blanks added below keep a hyphen at either
    // end, as in "a-", from joining the comment's own hyphens.
    if (trimmed.find("--") >= 0)
        return false;
    CmCString line("<!-- ");
    line.append(trimmed).append(" -->");
    return writeLine(line.text(), openElements.getCount());
}

tresult CM_COMCALL FXmlWriter::setStream(FStreamInterface* newStream)
{
    if (stream)
        stream->decRef();
    stream = nullptr;
    if (newStream) {
        // A newStream that does not cast to FStream leaves the writer without a stream, and the
        // next non-empty line fails.
        if (CmObject* object = castInterface(newStream, "FStream")) {
            stream = static_cast<FStream*>(object);
            stream->incRef();
        }
    }
    return kResultOk;
}

tresult CM_COMCALL FXmlWriter::startElement(const char* name, int32 count, const char** names, const char** values,
                                            bool isEmpty)
{
    if (count > FXmlComponentParser::kMaxAttributes)
        return kResultFalse; // more than the parser offered to components reads back
    // Owns the attributes created below and releases them on return; the container form of
    // startElement only copies their text into its line.
    CmArray attributes(count > 0 ? count : 0, 10);
    attributes.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < count; ++i)
        attributes.add(new FXmlAttribute(names ? names[i] : nullptr, values ? values[i] : nullptr));
    return startElement(name, &attributes, isEmpty) ? kResultOk : kResultFalse;
}

tresult CM_COMCALL FXmlWriter::endElement(const char* name)
{
    CmString* top = static_cast<CmString*>(openElements.top());
    if (!top || !name || std::strcmp(top->text(), name) != 0)
        return kResultFalse;
    // Popping before writing gives the end tag its start tag's depth: with two elements open, the
    // inner one's end tag gets one TAB.
    openElements.pop();
    top->release();
    CmCString line("</");
    line.append(name).append(">");
    return writeLine(line.text(), openElements.getCount()) ? kResultOk : kResultFalse;
}

tresult CM_COMCALL FXmlWriter::writeText(const char* text, int32 length)
{
    if (length <= 0 || !text)
        return kResultFalse;
    int32 depth = openElements.getCount();
    bool ok = true;
    const char* piece = text;
    // For "a", LF, LF, "b" the pieces are "a", an empty one and "b", so two lines come out.
    for (;;) {
        const char* end = std::strchr(piece, '\n');
        int32 count = end ? (int32)(end - piece) : (int32)std::strlen(piece);
        if (count > 0) {
            CmCString raw(piece, count);
            CmBuffer escaped;
            const char* line = nullptr;
            if (escapeXmlText(&escaped, raw.text()) && escaped.getBlock().appendByte(0))
                line = reinterpret_cast<const char*>(escaped.getData());
            // writeLine comes before ok in the condition so that pieces after a failed one are
            // still tried, while a single failure decides the result.
            ok = line && writeLine(line, depth) && ok;
        }
        if (!end)
            break;
        piece = end + 1;
    }
    return ok ? kResultOk : kResultFalse;
}
