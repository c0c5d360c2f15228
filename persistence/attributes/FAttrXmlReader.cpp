/*
 * Rebuilds attribute containers from the events of the XML parser. The parser hands each start tag
 * to startElement together with a context that tells what is being filled; simple values are set
 * at once, while an element with content gets a new container and a nested parse with a context of
 * its own, and is attached to its parent when that parse returns. Objects and references are
 * entered in a shared registry by identifier and joined by resolveReferences, which has to wait
 * until the whole document has been read.
 */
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
#include "persistence/xml/FXmlAttribute.h"

#include <cstring>

namespace attrxmlreader_detail {

// Gives the first attribute of that name, or null when there is none or no array. The pointer
// leads into the attribute object, so a caller that starts a nested read must copy the text
// before.
const char* valueOf(CmArray* attributes, const char* name)
{
    for (int32 i = 0, n = attributes ? attributes->getCount() : 0; i < n; ++i) {
        FXmlAttribute* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
        if (attribute->name.compare(name, kCaseDefault) == 0)
            return attribute->value.text();
    }
    return nullptr;
}

double readDouble(const char* text)
{
    // Starts at 0.0, the result when the conversion stores nothing.
    double value = 0.0;
    FAttributeValue::textToFloat(text, &value);
    return value;
}

// Accepts both cases, 'b' and 'B' giving 11. The -1 for other characters lets characters() pass
// over the line breaks and tabs between the digits.
int32 hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isListKind(int32 kind)
{
    // Relies on the order of the enumeration: the list kinds must stay together, from kIntList to
    // kSubList.
    return kind >= FAttrXmlContext::kIntList && kind <= FAttrXmlContext::kSubList;
}

} // namespace attrxmlreader_detail

namespace axr = attrxmlreader_detail;

FAttrXmlReader::FAttrXmlReader(FStream* stream, FAttrXmlArchive* archive, FAttributes* documentTarget,
                               FAttributes* referencedRoots, FAttributes* storedRoots)
    : FXmlParser(stream, true), referencedRoots(referencedRoots), storedRoots(storedRoots),
      documentTarget(documentTarget), archive(archive), rootSeen(false)
{
}

FAttrXmlReader::~FAttrXmlReader() {}

FAttributes* FAttrXmlReader::targetAttributes(const FAttrXmlContext* context) const
{
    if (!context)
        return nullptr;
    // This test must come before the cast: in the document context the target is the root's name,
    // a char pointer and no CmObject. For lists and byte streams the cast gives null, which makes
    // callers refuse a value placed there.
    if (context->kind == FAttrXmlContext::kDocument)
        return documentTarget;
    return cmCast<FAttributes>(static_cast<CmObject*>(context->target));
}

bool FAttrXmlReader::passOver(bool isEmpty)
{
    return isEmpty || skipElement();
}

// Reads the content of one element into `target`. Callers attach the container whatever the
// result, so a partly filled one still has an owner.
bool FAttrXmlReader::readNested(int32 kind, CmObject* target, bool isEmpty)
{
    if (isEmpty)
        return true; // an empty element has no content, and was never pushed
    // The context lives on this stack frame, for just as long as the nested parse uses it.
    FAttrXmlContext nested(kind, target);
    return parse(&nested);
}

void FAttrXmlReader::noteInstance(FXmlInstance* instance) { registry.addInstance(instance); }

// A list member of the type the element names; a list of an unknown type is passed over whole.
bool FAttrXmlReader::startList(FAttributes* target, const char* memberName, CmArray* attributes, bool isEmpty)
{
    const char* type = axr::valueOf(attributes, "type");
    if (!target || !memberName || !type)
        return false;
    CmObject* list = nullptr;
    int32 listKind = 0;
    if (std::strcmp(type, "obj") == 0) {
        list = new FObjectList(true);
        listKind = FAttrXmlContext::kObjectList;
    } else if (std::strcmp(type, "list") == 0) {
        list = new FSubList();
        listKind = FAttrXmlContext::kSubList;
    } else if (std::strcmp(type, "int") == 0) {
        list = new FIntList();
        listKind = FAttrXmlContext::kIntList;
    } else if (std::strcmp(type, "float") == 0) {
        list = new FFloatList();
        listKind = FAttrXmlContext::kFloatList;
    } else if (std::strcmp(type, "string") == 0) {
        list = new FStringList(true);
        listKind = FAttrXmlContext::kStringList;
    } else {
        // Nothing has been allocated yet, and the members around the list are kept.
        return passOver(isEmpty);
    }
    // The name is copied because the nested read reuses the attribute objects it points into.
    CmCString key(memberName);
    readNested(listKind, list, isEmpty);
    target->setMemberObject(key.text(), list, 1);
    return true;
}

// An item of the list being read: a value of a simple list, a reference in an object list, a nested set of
// attributes in a list of lists. An item outside a list is passed over whole.
bool FAttrXmlReader::startItem(FAttrXmlContext* context, CmArray* attributes, bool isEmpty)
{
    if (!context)
        return false;
    int32 kind = context->kind;
    CmObject* list = static_cast<CmObject*>(context->target);
    const char* value = axr::valueOf(attributes, "value");
    switch (kind) {
    case FAttrXmlContext::kIntList:
    case FAttrXmlContext::kFloatList:
    case FAttrXmlContext::kStringList:
        // Items of simple lists carry their value in an attribute; one with content is refused.
        if (!isEmpty)
            return false;
        if (kind == FAttrXmlContext::kIntList) {
            FIntList* ints = cmCast<FIntList>(list);
            // The comma expression appends and then yields true, so the result is false just when
            // the target is not a list of the expected class.
            return ints && (ints->append(FAttributeValue::textToInt(value)), true);
        }
        if (kind == FAttrXmlContext::kFloatList) {
            FFloatList* floats = cmCast<FFloatList>(list);
            return floats && (floats->append(axr::readDouble(value)), true);
        } else {
            FStringList* texts = cmCast<FStringList>(list);
            if (!texts)
                return false;
            // A string item without a value is accepted but adds nothing, so the list gets shorter
            // by one.
            if (value)
                texts->addText(value, true);
            return true;
        }
    case FAttrXmlContext::kObjectList: {
        FObjectList* objects = cmCast<FObjectList>(list);
        int64 id = FAttributeValue::textToInt(value);
        // Zero is no valid identifier here; it is refused as an item with content is.
        if (!isEmpty || !objects || id == 0)
            return false;
        FXmlReference* reference = new FXmlReference((uint64)id);
        registry.addReference(reference);
        // The reference takes the item's place in the list now, which keeps the order although its
        // object may come later in the document.
        objects->append(reference);
        return true;
    }
    case FAttrXmlContext::kSubList: {
        FSubList* subList = cmCast<FSubList>(list);
        // An empty element is refused: the writer puts out a start and an end tag even for a set
        // without members.
        if (isEmpty || !subList)
            return false;
        FAttributes* item = new FAttributes();
        readNested(FAttrXmlContext::kSubListItem, item, isEmpty);
        subList->append(item);
        return true;
    }
    default:
        return passOver(isEmpty);
    }
}

// An object: stored here when it names its class, else a reference to one stored elsewhere.
bool FAttrXmlReader::startObject(FAttrXmlContext* context, FAttributes* target, const char* memberName,
                                 CmArray* attributes, bool isEmpty)
{
    // The class attribute decides between the two forms. With it the element holds the object's
    // own attributes, which are wrapped in an FXmlInstance; without it the element needs a name
    // and becomes an FXmlReference. Both need an identifier other than zero.
    int32 kind = context ? context->kind : -1;
    const char* idText = axr::valueOf(attributes, "ID");
    int64 id = FAttributeValue::textToInt(idText);
    if (!attributes || attributes->getCount() < 1 || id == 0)
        return false;
    const char* className = axr::valueOf(attributes, "class");
    // The list is looked up just when there are no attributes to fill, so at most one of `target`
    // and `list` is set.
    FObjectList* list = (!target && kind == FAttrXmlContext::kObjectList)
                            ? cmCast<FObjectList>(static_cast<CmObject*>(context->target))
                            : nullptr;
    CmCString key(memberName);
    bool named = memberName != nullptr;
    if (className) {
        // Copied for the same reason as the member name: the nested read that follows reuses the
        // attributes.
        CmCString archivedClass(className);
        FAttributes* stored = new FAttributes();
        readNested(FAttrXmlContext::kObject, stored, isEmpty);
        // The instance is built after its content has been read, so objects nested in it are
        // registered before it.
        FXmlInstance* instance = new FXmlInstance((uint64)id, archivedClass.text(), stored);
        noteInstance(instance);
        if (target && named)
            target->setMemberObject(key.text(), instance, 1);
        else if (list)
            list->append(instance);
        else
            instance->release(); // kept only in the registry of instances
        return true;
    }
    if (!named || (!target && !list))
        return false;
    FXmlReference* reference = new FXmlReference((uint64)id);
    registry.addReference(reference);
    if (target)
        target->setMemberObject(key.text(), reference, 1);
    else
        list->append(reference);
    return true;
}

// A root object: a reference when empty, else stored.
bool FAttrXmlReader::startRoot(const char* memberName, CmArray* attributes, bool isEmpty)
{
    // The form of the tag decides the container: <root name="a" ID="7"/> goes to the referenced
    // roots, a root with an end tag to the stored ones, even when it has no members. An object
    // document supplies neither container, so a root element is refused there.
    FAttributes* roots = isEmpty ? referencedRoots : storedRoots;
    if (!memberName || !roots)
        return false;
    CmCString key(memberName);
    if (isEmpty) {
        int64 id = FAttributeValue::textToInt(axr::valueOf(attributes, "ID"));
        if (id == 0)
            return false;
        FXmlReference* reference = new FXmlReference((uint64)id);
        registry.addReference(reference);
        roots->setMemberObject(key.text(), reference, 1);
        return true;
    }
    FAttributes* stored = new FAttributes();
    readNested(FAttrXmlContext::kObject, stored, isEmpty);
    roots->setMemberObject(key.text(), stored, 1);
    return true;
}

// Dispatches on the element name. False refuses the element; one that is merely passed over
// returns true or what skipElement gives. Containers are read completely inside this call, so
// their children do not come back with the outer context.
bool FAttrXmlReader::startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData)
{
    FAttrXmlContext* context = static_cast<FAttrXmlContext*>(userData);
    if (!context)
        return true; // an element inside one being passed over
    // A list holds items (and stored objects in object lists): an entry of another kind is passed over,
    // and the items around it are kept.
    if (axr::isListKind(context->kind) && std::strcmp(name, "item") != 0 &&
        !(context->kind == FAttrXmlContext::kObjectList && std::strcmp(name, "obj") == 0))
        return passOver(isEmpty);
    FAttributes* target = targetAttributes(context);
    const char* memberName = axr::valueOf(attributes, "name");
    int32 kind = context ? context->kind : -1;

    if (std::strcmp(name, "int") == 0 || std::strcmp(name, "float") == 0) {
        if (!target)
            return false;
        const char* value = axr::valueOf(attributes, "value");
        // A value without a name is dropped and reading goes on, while one outside a set of
        // attributes is refused above.
        if (memberName) {
            // Two names reach this branch, so the first letter tells them apart.
            if (name[0] == 'i')
                target->setMemberInt(memberName, FAttributeValue::textToInt(value));
            else
                target->setMemberFloat(memberName, axr::readDouble(value));
        }
        return true;
    }
    if (std::strcmp(name, "string") == 0) {
        if (!target)
            return false;
        const char* value = axr::valueOf(attributes, "value");
        // A missing value leaves the member unset instead of storing an empty text.
        if (memberName && value)
            target->setMemberString(memberName, value, false);
        return true;
    }
    if (std::strcmp(name, "member") == 0) {
        if (!memberName || !target)
            return false;
        CmCString key(memberName); // the attribute objects are reused by the nested read
        FAttributes* nested = new FAttributes();
        readNested(FAttrXmlContext::kMember, nested, isEmpty);
        target->setMemberObject(key.text(), nested, 1);
        return true;
    }
    if (std::strcmp(name, "list") == 0)
        return startList(target, memberName, attributes, isEmpty);
    if (std::strcmp(name, "item") == 0)
        return startItem(context, attributes, isEmpty);
    if (std::strcmp(name, "obj") == 0)
        return startObject(context, target, memberName, attributes, isEmpty);
    if (std::strcmp(name, "bin") == 0) {
        if (!memberName || !target)
            return false;
        CmCString key(memberName);
        FMemoryStream* bytes = new FMemoryStream();
        readNested(FAttrXmlContext::kBinary, bytes, isEmpty);
        bytes->compact();
        // The nested read leaves the position behind the last byte; whoever gets the member reads
        // from the start.
        bytes->rewind();
        target->setMemberObject(key.text(), bytes, 1);
        return true;
    }
    if (std::strcmp(name, "rootObjects") == 0)
        return true;
    if (std::strcmp(name, "root") == 0)
        return startRoot(memberName, attributes, isEmpty);
    // Reached after the names above have been tested, so a root element must not be called "int",
    // "list" or the like: it would be handled as a member and rootSeen would stay false. Members
    // directly under the root share this context, and an unknown element there is malformed too.
    if (kind == FAttrXmlContext::kDocument) {
        const char* expected = static_cast<const char*>(context->target);
        if (expected && std::strcmp(name, expected) == 0) {
            // The archive asks for this after the parse; without it an empty stream would pass as
            // a successful read.
            rootSeen = true;
            return true;
        }
        error = kErrorMalformed;
        return false;
    }
    return false;
}

// Nothing is left to do at an end tag, since the start handlers attach a container once its nested
// parse has returned.
bool FAttrXmlReader::endElement(const char*, void*) { return true; }

void FAttrXmlReader::characters(const char* text, int32 length, void* userData)
{
    FAttrXmlContext* context = static_cast<FAttrXmlContext*>(userData);
    // Text outside a bin element, such as the indentation, carries no data.
    if (!context || context->kind != FAttrXmlContext::kBinary)
        return;
    FMemoryStream* bytes = cmCast<FMemoryStream>(static_cast<CmObject*>(context->target));
    if (!bytes)
        return;
    // A call without text adds no bytes; it sets the stream back to its start and drops a digit
    // still waiting for its partner.
    if (length == 0) {
        bytes->compact();
        bytes->rewind();
        context->digitCount = 0;
        return;
    }
    uint8 chunk[256];
    int32 n = 0;
    for (int32 i = 0; i < length; ++i) {
        int32 digit = axr::hexDigit(text[i]);
        if (digit < 0)
            continue;
        // The first digit of a pair waits in the context and not in a local variable, because a
        // pair can be split between two calls: "4" followed by "1F0" gives the bytes 0x41 and
        // 0xF0. A last digit without a partner is not written.
        if (context->digitCount == 0) {
            context->digits[0] = (uint8)digit;
            context->digitCount = 1;
            continue;
        }
        chunk[n++] = (uint8)((context->digits[0] << 4) | digit);
        context->digitCount = 0;
        // The chunk is flushed when full and starts again at 0, so text of any length passes
        // through 256 bytes of stack.
        if (n == (int32)sizeof chunk) {
            bytes->write(chunk, n);
            n = 0;
        }
    }
    if (n > 0)
        bytes->write(chunk, n);
}

// Called by the archive after a successful parse; earlier, an object standing behind its reference
// would not be in the registry yet.
void FAttrXmlReader::resolveReferences() { registry.resolveReferences(false); }
