/*
 * Writes attribute containers as an XML document and starts the read that turns one back into
 * containers. Going out, the public writers stage one document; within it writeAttributes and
 * writeObjectInstance call each other down the object graph, sharing the set of objects already
 * written and a queue of those met too deep to be written in place. The queue is emptied before
 * the root's end tag, so the references to queued objects find their bodies in the same document.
 * A failing step returns false and ends the whole document. Coming in, FAttrXmlReader parses, and
 * references are resolved after a successful parse.
 */
#include "persistence/attributes/FAttrXmlArchive.h"

#include "core/CmBuffer.h"
#include "core/CmBufferPool.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttrBuffer.h"
#include "persistence/attributes/FAttrWrittenSet.h"
#include "persistence/attributes/FAttrXmlReader.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FFloatList.h"
#include "persistence/attributes/FIntList.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/attributes/FStringList.h"
#include "persistence/attributes/FSubList.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlReference.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlEntities.h"
#include "persistence/xml/FXmlParser.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace attrxmlarchive_detail {

// One output line in a buffer borrowed from the process-wide pool; given back when the line goes, also
// when an exception passes.
class Line
{
public:
    // The error is held by reference to the archive's code, so a code set through one line
    // outlives the reset in write() and the line itself.
    Line(FStream* stream, int32& error) : stream(stream), error(error), ok(true)
    {
        CmBufferPool::instance().reserve(buffer, 1024);
        buffer.getBlock().resetFill();
    }
    ~Line() { CmBufferPool::instance().recycle(buffer); }

    Line& text(const char* t)
    {
        // Null or empty text adds nothing and counts as success. The append stands before "&& ok",
        // so an earlier failure stays recorded whatever this call gives, and a chain of calls can
        // run on until write() reports it.
        if (t && *t)
            ok = buffer.getBlock().appendText(t) && ok;
        return *this;
    }
    // An attribute value with its references; refused when the parser would find it too long.
    Line& escaped(const char* t)
    {
        if (t && *t) {
            uint32 before = buffer.getBlock().fill;
            ok = escapeXmlText(&buffer, t) && ok;
            // The limit is applied to the growth of the fill, that is to the escaped text, because
            // a short value with many references can become much longer in the document than it
            // was in memory.
            if (buffer.getBlock().fill - before > (uint32)FXmlParser::kMaxValueLength)
                fail(FAttrArchive::kWriteErrorTooLong);
        }
        return *this;
    }
    Line& number(int64 value)
    {
        // The longest value, -9223372036854775808, takes 20 characters and the terminator, so 32
        // bytes hold every int64.
        char digits[32];
        std::snprintf(digits, sizeof digits, "%lld", (long long)value);
        return text(digits);
    }
    Line& real(double value)
    {
        char digits[96];
        // Fifty significant digits are more than the 17 a double needs to come back unchanged: 0.5
        // is printed as 0.5, while 0.1 starts 0.1000000000000000055. Sign, point, leading zeros
        // and exponent still fit into 96 bytes.
        std::snprintf(digits, sizeof digits, "%.50g", value);
        return text(digits);
    }
    // Writes a start tag whose element stays open: refused at a level the parser would not open.
    bool open(int32 level)
    {
        if (level >= FXmlParser::kMaxNesting)
            fail(FAttrArchive::kWriteErrorTooDeep);
        // Called after a refusal too: with ok false nothing reaches the stream, but the buffer is
        // emptied and the false result ends the caller's chain.
        return write(level);
    }
    // Writes the indentation (three spaces or one TAB per level), the line and CR LF; empties the buffer.
    bool write(int32 level, bool tabs = false)
    {
        // A line that failed while being built puts out nothing, not even its indentation. The
        // indentation goes straight to the stream, so it must come before the block. With an empty
        // buffer and level 0 the result is a blank line, which writeDeferred uses as a separator.
        bool written = ok && stream;
        for (int32 i = 0; written && i < level; ++i)
            written = tabs ? stream->write("\t", 1) == 1 : stream->write("   ", 3) == 3;
        CmByteBuffer& block = buffer.getBlock();
        if (written && block.fill > 0)
            written = stream->write(block.data, block.fill) == (int64)block.fill;
        if (written)
            written = stream->writeText("\r\n", false) == 2;
        // Reset on success and failure alike, so the same Line can build the next tag. The failure
        // lives on in the return value and, where one was set, in the error code.
        block.resetFill();
        ok = true;
        return written;
    }

private:
    void fail(int32 code)
    {
        ok = false;
        // The first code is kept, so the caller learns the original cause and not a later
        // consequence.
        if (error == FAttrArchive::kWriteErrorNone)
            error = code;
    }

    FStream* stream;
    // Refers to the archive's writeError, which has to outlive the line.
    int32& error;
    CmBuffer buffer;
    // State of the line being built; goes false with the first failed append or refused value and
    // back to true in write().
    bool ok;
};

bool isExactly(const CmObject* object, const char* className) { return object && object->isClass(className); }

// These classes must match the branches of writeBinary: one accepted here but not handled there
// would come out as an empty bin element, its bytes lost without an error.
bool isByteBlock(const CmObject* object)
{
    return isExactly(object, "CmBuffer") || isExactly(object, "FAttrBuffer") || isExactly(object, "FMemoryStream");
}

// Writes the bytes as upper-case hex, 32 bytes to a line, between the bin tags. A block of 70
// bytes gives lines of 64, 64 and 12 digits; a block without data gives just the two tags, so the
// member still exists after reading.
bool writeBinary(FStream* stream, int32& error, const CmObject* object, const char* name, int32 level)
{
    const uint8* data = nullptr;
    uint32 size = 0;
    if (const CmBuffer* buffer = cmCast<CmBuffer>(object)) {
        data = buffer->getData();
        size = buffer->getSize();
    } else if (const FAttrBuffer* borrowed = cmCast<FAttrBuffer>(object)) {
        data = static_cast<const uint8*>(borrowed->getData());
        size = borrowed->getSize();
    } else if (const FMemoryStream* memory = cmCast<FMemoryStream>(object)) {
        data = memory->getData();
        size = (uint32)memory->getSize();
    }
    Line line(stream, error);
    if (!line.text("<bin name=\"").escaped(name).text("\">").open(level))
        return false;
    static const char hex[] = "0123456789ABCDEF";
    // Two digits for each of 32 bytes, and the terminator that text() needs.
    char digits[65];
    for (uint32 offset = 0; data && offset < size; offset += 32) {
        uint32 n = size - offset < 32 ? size - offset : 32;
        for (uint32 i = 0; i < n; ++i) {
            // The high half comes first, 0x3F becoming "3F"; the reader joins the digits in the
            // same order.
            digits[2 * i] = hex[data[offset + i] >> 4];
            digits[2 * i + 1] = hex[data[offset + i] & 15];
        }
        digits[2 * n] = 0;
        if (!line.text(digits).write(level + 1, true))
            return false;
    }
    return line.text("</bin>").write(level);
}

// The object a member or list item stands for: the target of a resolved reference.
CmObject* standIn(CmObject* object)
{
    // An unresolved reference is returned as itself, not as null, so that callers can still write
    // its identifier.
    if (FXmlReference* reference = cmCast<FXmlReference>(object))
        if (reference->getTarget())
            return reference->getTarget();
    return object;
}

bool isUnresolvedReference(CmObject* object)
{
    FXmlReference* reference = cmCast<FXmlReference>(object);
    return reference && !reference->getTarget();
}

} // namespace attrxmlarchive_detail

namespace axa = attrxmlarchive_detail;

FAttrXmlArchive::FAttrXmlArchive(FStream* stream, bool writing) : FAttrArchive(stream, writing), readError(0), readLine(0)
{
}

FAttrXmlArchive::~FAttrXmlArchive() { CmBufferPool::instance().trim(0); }

//------------------------------------------------------------------------------------------------------------
// Writing
//------------------------------------------------------------------------------------------------------------

bool FAttrXmlArchive::addWritten(CmObject* object, FAttrWrittenSet* written, int32 depth)
{
    // Tested before the object is entered. The attributes at `depth` hold the object, which
    // therefore counts as depth + 1: an object directly in a document's own attributes is entered
    // with 1. The stored depth is what writeDeferred asks for later.
    if (depth >= FXmlInstance::kMaxRestoring) {
        failWrite(kWriteErrorTooDeep); // the reader refuses to restore it
        return false;
    }
    written->add(object, depth + 1);
    return true;
}

// Writes the members in index order, each as one element at `level`. One Line serves all of them
// because every write() empties it, while nested calls bring their own. The first failure returns
// at once and leaves open tags unclosed, which is why the public writers stage the document.
bool FAttrXmlArchive::writeAttributes(FAttributes* attributes, FAttrWrittenSet* written, CmContainer* deferred,
                                      int32 level, int32 depth)
{
    if (!attributes)
        return false;
    axa::Line line(stream, writeError);
    for (int32 i = 0, n = attributes->countMembers(); i < n; ++i) {
        FStringIDAttribute* member = attributes->memberAt(i);
        if (!member)
            return false;
        const char* name = member->getID();
        switch (member->getType()) {
        case kAttrInt:
            if (!line.text("<int name=\"").escaped(name).text("\" value=\"").number(member->getInt()).text("\"/>").write(level))
                return false;
            continue;
        case kAttrFloat:
            if (!line.text("<float name=\"").escaped(name).text("\" value=\"").real(member->getFloat()).text("\"/>").write(level))
                return false;
            continue;
        case kAttrString:
            if (!line.text("<string name=\"").escaped(name).text("\" value=\"").escaped(member->getString()).text("\"/>").write(level))
                return false;
            continue;
        case kAttrObject:
            break;
        default:
            continue; // interfaces, raw pointers and empty values are not written
        }
        CmObject* object = member->getObject();
        // A member holding null is left out, so after reading it is absent.
        if (!object)
            continue;
        // A plain container is written in place, without an identifier and without an entry in the
        // written set, so one met twice is written twice. It is no restored object, hence the
        // unchanged depth. Containers that hold each other end at the level open() refuses.
        if (axa::isExactly(object, "FAttributes")) {
            if (!line.text("<member name=\"").escaped(name).text("\">").open(level) ||
                !writeAttributes(static_cast<FAttributes*>(object), written, deferred, level + 1, depth) ||
                !line.text("</member>").write(level))
                return false;
            continue;
        }
        if (FAttrList* list = cmCast<FAttrList>(object)) {
            // An empty list is not written either; a reader finds no member of that name instead
            // of a list without items.
            if (list->getCount() == 0)
                continue;
            const char* type = nullptr;
            if (object->isClass("FObjectList"))
                type = "obj";
            else if (object->isClass("FSubList"))
                type = "list";
            else if (object->isClass("FIntList"))
                type = "int";
            else if (object->isClass("FFloatList"))
                type = "float";
            else if (object->isClass("FStringList"))
                type = "string";
            // Other list classes have no type name in the format and are skipped without failing
            // the document.
            if (!type)
                continue;
            if (!line.text("<list name=\"").escaped(name).text("\" type=\"").text(type).text("\">").open(level))
                return false;
            int32 count = list->getCount();
            if (FObjectList* objects = cmCast<FObjectList>(object)) {
                for (int32 k = 0; k < count; ++k) {
                    CmObject* item = objects->at(k);
                    CmObject* target = axa::standIn(item);
                    // An object already written, or known by its identifier alone, becomes an item
                    // with that identifier. Asking the set first is also what stops a list that
                    // contains its own owner from recursing without end.
                    if (axa::isUnresolvedReference(target) || (target && written->contains(target))) {
                        if (!line.text("<item value=\"").number(identityOf(target)).text("\"/>").write(level + 1))
                            return false;
                        continue;
                    }
                    // Null items are dropped and leave no gap: a list of a, null, b is read back
                    // with two entries, so positions are not kept across a null.
                    if (!target)
                        continue;
                    // Objects in a list are written in place whatever the level; kMaxInlineLevel
                    // is applied to named members below. They get no name, since the reader
                    // appends them to the list.
                    if (!addWritten(target, written, depth) ||
                        !writeObjectInstance(target, written, deferred, level + 1, nullptr, depth + 1))
                        return false;
                }
            } else if (FSubList* subList = cmCast<FSubList>(object)) {
                for (int32 k = 0; k < count; ++k) {
                    // The item takes a level of its own, so its members are two below the list. An
                    // empty set of attributes still gets start and end tag, because the reader
                    // refuses an item of this list written as an empty element.
                    if (!line.text("<item>").open(level + 1) ||
                        !writeAttributes(subList->at(k), written, deferred, level + 2, depth) ||
                        !line.text("</item>").write(level + 1))
                        return false;
                }
            } else if (FIntList* ints = cmCast<FIntList>(object)) {
                for (int32 k = 0; k < count; ++k)
                    if (!line.text("<item value=\"").number(ints->at(k)).text("\"/>").write(level + 1))
                        return false;
            } else if (FFloatList* floats = cmCast<FFloatList>(object)) {
                for (int32 k = 0; k < count; ++k)
                    if (!line.text("<item value=\"").real(floats->at(k)).text("\"/>").write(level + 1))
                        return false;
            } else if (FStringList* texts = cmCast<FStringList>(object)) {
                for (int32 k = 0; k < count; ++k)
                    if (!line.text("<item value=\"").escaped(texts->textAt(k)).text("\"/>").write(level + 1))
                        return false;
            }
            if (!line.text("</list>").write(level))
                return false;
            continue;
        }
        // Tested before anything about identity: byte blocks carry no identifier and are written
        // in full wherever they are met.
        if (axa::isByteBlock(object)) {
            if (!axa::writeBinary(stream, writeError, object, name, level))
                return false;
            continue;
        }
        CmObject* target = axa::standIn(object);
        // Without a class attribute the reader takes the element for a reference, so the
        // identifier alone is enough here.
        if (axa::isUnresolvedReference(target) || written->contains(target)) {
            if (!line.text("<obj name=\"").escaped(name).text("\" ID=\"").number(identityOf(target)).text("\"/>").write(level))
                return false;
            continue;
        }
        // The object is entered before its content is written. When its members lead back to it,
        // they find it in the set and write a reference instead of descending again.
        if (!addWritten(target, written, depth))
            return false;
        // With objects nested directly in each other from level 1, seven are written in place, at
        // levels 1 to 7; the eighth, met at level 8, is queued and leaves a reference. This keeps
        // long chains from running into the parser's nesting limit.
        if (level < kMaxInlineLevel) {
            if (!writeObjectInstance(target, written, deferred, level, name, depth + 1))
                return false;
        } else {
            deferred->add(target);
            if (!line.text("<obj name=\"").escaped(name).text("\" ID=\"").number(identityOf(target)).text("\"/>").write(level))
                return false;
        }
    }
    return true;
}

// Writes one object with class and identifier around its attributes. `depth` is the object's own,
// already counted by addWritten, and passes unchanged to its attributes. The caller must have
// entered the object in the written set, since nothing here does so. A null name is right for list
// items and queued objects.
bool FAttrXmlArchive::writeObjectInstance(CmObject* object, FAttrWrittenSet* written, CmContainer* deferred, int32 level,
                                          const char* name, int32 depth)
{
    if (!object)
        return false;
    CmCString className;
    int64 id = identityOf(object);
    CmRef<FAttributes> attributes;
    // An object whose content cannot be obtained fails the whole document; no tag of it has been
    // written yet.
    if (!attrArchiveContent(object, className, attributes))
        return false;
    axa::Line line(stream, writeError);
    line.text("<obj class=\"").escaped(className.text()).text("\" ");
    if (name)
        line.text("name=\"").escaped(name).text("\" ");
    if (!line.text("ID=\"").number(id).text("\">").open(level))
        return false;
    if (!writeAttributes(attributes, written, deferred, level + 1, depth))
        return false;
    return line.text("</obj>").write(level);
}

bool FAttrXmlArchive::writeDeferred(FAttrWrittenSet* written, CmContainer* deferred)
{
    // The cast is unchecked: the container passed through the recursive writers as `deferred` has
    // to be a CmLinkedList.
    CmLinkedList* queue = static_cast<CmLinkedList*>(deferred);
    if (queue->isEmpty())
        return true;
    axa::Line line(stream, writeError);
    if (!line.write(0))
        return false;
    // Writing an object can queue further ones, so the loop runs until the list is empty and not
    // over a count taken beforehand. In a chain of ten objects the eighth is written here at level
    // 1 with depth 8, and the ninth and tenth fit inside it.
    while (CmObject* object = queue->removeFirst()) {
        CmRef<CmObject> held = CmRef<CmObject>::adopt(object); // the list's reference
        // Written flat, the object keeps the depth at which it was met.
        if (!writeObjectInstance(object, written, deferred, 1, nullptr, written->depthOf(object)) || !line.write(0))
            return false;
    }
    return true;
}

bool FAttrXmlArchive::writeObject(const char* root, FAttributes* attributes)
{
    if (!stream || !root || !attributes)
        return false;
    FStream* target = beginStaging();
    // The document is written while the arguments are evaluated, so endStaging runs after the last
    // line and is told whether all of it succeeded.
    return endStaging(target, writeObjectDocument(root, attributes));
}

bool FAttrXmlArchive::writeRootObjects(const char* root)
{
    if (!stream || !root)
        return false;
    FStream* target = beginStaging();
    return endStaging(target, writeRootObjectsDocument(root));
}

// The set and the queue live for one document, so no object is taken for written because of an
// earlier one. The root name goes out unescaped and must be a valid element name. The && chain
// fixes the order: queued objects have to stand before the root's end tag.
bool FAttrXmlArchive::writeObjectDocument(const char* root, FAttributes* attributes)
{
    FAttrWrittenSet written;
    CmLinkedList deferred;
    // The queue holds a reference to each object, which writeDeferred takes over on removal.
    deferred.setOwnership(CmContainer::kSharesElements);
    axa::Line line(stream, writeError);
    return line.text("<").text(root).text(">").write(0) && writeAttributes(attributes, &written, &deferred, 1, 0) &&
           writeDeferred(&written, &deferred) && line.text("</").text(root).text(">").write(0);
}

// Referenced roots put just name and identifier into the section and their bodies into the queue;
// stored roots put their attributes directly under the entry. The queue is written after the
// section closes, when both kinds have added to it.
bool FAttrXmlArchive::writeRootObjectsDocument(const char* root)
{
    FAttrWrittenSet written;
    CmLinkedList deferred;
    deferred.setOwnership(CmContainer::kSharesElements);
    axa::Line line(stream, writeError);
    if (!line.text("<").text(root).text(">").write(0) || !line.text("<rootObjects>").write(1))
        return false;
    for (int32 i = 0, n = referencedRoots ? referencedRoots->countMembers() : 0; i < n; ++i) {
        FStringIDAttribute* entry = referencedRoots->memberAt(i);
        CmObject* object = entry ? axa::standIn(entry->getObject()) : nullptr;
        // A root without an object fails the document, unlike a null member, which writeAttributes
        // skips.
        if (!object)
            return false;
        if (!line.text("<root name=\"").escaped(entry->getID()).text("\" ID=\"").number(identityOf(object)).text("\"/>").write(2))
            return false;
        // An object registered under two names gets two entries with the same identifier but is
        // queued once. An unresolved reference has no body to queue.
        if (!written.contains(object) && !axa::isUnresolvedReference(object)) {
            written.add(object, 1); // restored by itself
            deferred.add(object);
        }
    }
    for (int32 i = 0, n = storedRoots ? storedRoots->countMembers() : 0; i < n; ++i) {
        FStringIDAttribute* entry = storedRoots->memberAt(i);
        CmObject* object = entry ? entry->getObject() : nullptr;
        if (!object)
            return false;
        // The stored object's content goes out without class or identifier, and the reader hands
        // it back as plain FAttributes. They count as a document's own attributes, hence depth 0.
        auto attributes = cmNew<FAttributes>();
        if (!object->storeAttributes(*attributes))
            return false;
        if (!line.text("<root name=\"").escaped(entry->getID()).text("\">").open(2) ||
            !writeAttributes(attributes, &written, &deferred, 3, 0) || !line.text("</root>").write(2))
            return false;
    }
    return line.text("</rootObjects>").write(1) && writeDeferred(&written, &deferred) &&
           line.text("</").text(root).text(">").write(0);
}

//------------------------------------------------------------------------------------------------------------
// Reading
//------------------------------------------------------------------------------------------------------------

bool FAttrXmlArchive::read(const char* root, FAttributes* target)
{
    readError = 0;
    readLine = 0;
    if (!stream || !root)
        return false;
    // A null target selects the root-objects form: the results then go into the archive's own two
    // containers.
    FAttributes* referenced = target ? nullptr : getReferencedRoots();
    FAttributes* stored = target ? nullptr : getStoredRoots();
    FAttrXmlReader reader(stream, this, target, referenced, stored);
    // For the document context the target is the expected root name and not an object; the reader
    // turns it back into a const char* and does not write to it.
    FAttrXmlContext document(FAttrXmlContext::kDocument, const_cast<char*>(root));
    bool ok = false;
    try {
        ok = reader.parse(&document);
    } catch (const std::bad_alloc&) {
        // A document the process cannot hold fails as a damaged one does.
        reader.setError(FXmlParser::kErrorMalformed);
        ok = false;
    }
    if (ok && !reader.sawRoot()) {
        // Nothing of the document was there (an empty or cut file): no success.
        reader.setError(FXmlParser::kErrorEndOfFile);
        ok = false;
    }
    // Copied after the last setError, because the reader is gone when this method returns.
    readError = reader.getError();
    readLine = reader.getLine();
    // References can stand before the object they name, as those to queued objects do, so they are
    // matched when all instances are known. After a failure they stay unresolved, and the target
    // may hold the members read up to that point.
    if (ok)
        reader.resolveReferences();
    return ok;
}

bool FAttrXmlArchive::readObject(const char* root, FAttributes* attributes)
{
    // The null test matters beyond safety of access: read() would take a null target as a request
    // for root objects.
    return attributes && read(root, attributes);
}

bool FAttrXmlArchive::readRootObjects(const char* root) { return read(root, nullptr); }

const char* FAttrXmlArchive::getReadErrorText() const
{
    static const char* const known[] = {"", "Xml data malformed!", "Unexpected tag or invalid attributes!",
                                        "Unexpected end of file!", "Not enough actual attributes in tag!",
                                        "Unexpected Tag!"};
    // The code is the index into the table, so the order of the texts is tied to the parser's
    // numbering; a code outside 0 to 5 gives an empty text.
    return readError >= 0 && readError <= 5 ? known[readError] : "";
}

void FAttrXmlArchive::getReadLineText(CmStringBuffer& out) const { out.format("Line %d", readLine + 1); }

bool loadObjectFromStream(FStream* stream, const char* root, CmObject* object)
{
    if (!object)
        return false;
    FAttrXmlArchive archive(stream, false);
    auto attributes = cmNew<FAttributes>();
    // When the read fails, restoreAttributes is not called and the object keeps its state.
    if (!archive.readObject(root, attributes))
        return false;
    return object->restoreAttributes(*attributes);
}
