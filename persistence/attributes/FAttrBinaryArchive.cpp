/*
 * Writes an attribute tree as tagged binary data and reads it back. A container is a count
 * followed by members, each with a name, a type and a value; an object value starts with a tag
 * that selects its layout. When writing, a set of the instances already written turns a further
 * mention into a number. When reading, instances become placeholders gathered in a registry, and
 * references are joined to them once the whole tree is in. Both directions recurse through their
 * attributes method and share one depth counter. A failed step ends the whole document.
 */
#include "persistence/attributes/FAttrBinaryArchive.h"

#include "core/CmBuffer.h"
#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttrBuffer.h"
#include "persistence/attributes/FAttrWrittenSet.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FFloatList.h"
#include "persistence/attributes/FIntList.h"
#include "persistence/attributes/FObjectList.h"
#include "persistence/attributes/FStringList.h"
#include "persistence/attributes/FSubList.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlInstanceRegistry.h"
#include "persistence/attributes/FXmlReference.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"

#include <cstring>
#include <new>

namespace attrbinary_detail {

// Counts one more container being read for the scope.
struct NestingLevel
{
    // Works on the archive's own counter through a reference; the destructor steps it back on each
    // return path and also when an exception such as bad_alloc passes through.
    explicit NestingLevel(int32& nesting) : nesting(nesting) { ++nesting; }
    ~NestingLevel() { --nesting; }
    int32& nesting;
};

bool isExactly(const CmObject* object, const char* className) { return object && object->isClass(className); }

// A reference that has its target is written as that target, so such a mention can be the one that
// carries the full instance. A reference without target comes back unchanged.
CmObject* standIn(CmObject* object)
{
    if (FXmlReference* reference = cmCast<FXmlReference>(object))
        if (reference->getTarget())
            return reference->getTarget();
    return object;
}

} // namespace attrbinary_detail

namespace abd = attrbinary_detail;

// An object's members are a container inside the one holding the object: a tree the writer takes (and the
// reader follows) holds no object deeper than placeholders restore.
static_assert(int32(FAttrBinaryArchive::kMaxNesting) <= int32(FXmlInstance::kMaxRestoring),
              "objects restore as deep as containers nest");

// The end of the stream is left unknown until the first read that needs it; writing never asks for
// it. The outer archive is used only to pass over objects in its own form.
FAttrBinaryArchive::FAttrBinaryArchive(FStream* stream, bool writing, FArchive* outer)
    : FAttrArchive(stream, writing), outer(outer), streamEnd(kEndUnknown), nesting(0)
{
}

FAttrBinaryArchive::~FAttrBinaryArchive() {}

//------------------------------------------------------------------------------------------------------------
// Writing
//------------------------------------------------------------------------------------------------------------

bool FAttrBinaryArchive::write(FAttributes* attributes)
{
    if (!stream || !attributes)
        return false;
    FStream* target = beginStaging();
    // The set lives for one call, so each document carries its instances in full at their first
    // mention.
    FAttrWrittenSet registry;
    nesting = 0;
    return endStaging(target, writeAttributes(attributes, &registry));
}

bool FAttrBinaryArchive::fitsText(const char* text)
{
    // The limit counts characters without a closing byte. A null text passes, as it has no
    // characters to store.
    if (!text || std::strlen(text) <= (size_t)kMaxTextLength)
        return true;
    failWrite(kWriteErrorTooLong); // the reader would refuse it
    return false;
}

// Stores the length without a closing byte, then the characters: "abc" gives 3 and three bytes,
// while null and empty text both give 0 alone. Its counterpart is readTextMember, not
// readCountedText, which expects a closing byte in the count.
bool FAttrBinaryArchive::writeText(const char* text)
{
    if (!fitsText(text))
        return false;
    int32 length = text ? (int32)std::strlen(text) : 0;
    return stream->writeInt32(length) && (length == 0 || stream->write(text, length) == length);
}

bool FAttrBinaryArchive::writeAttributes(FAttributes* attributes, FAttrWrittenSet* registry)
{
    // Tested before the counter rises, so exactly kMaxNesting containers can be open at once: with
    // a limit of 3, the counts 0, 1 and 2 pass and a fourth container is refused. readAttributes
    // applies the same test, and the two must stay equal.
    if (nesting >= kMaxNesting) {
        failWrite(kWriteErrorTooDeep); // the reader follows no deeper
        return false;
    }
    abd::NestingLevel level(nesting);
    // Null attributes are written as an empty container, so the reader still finds a count.
    int32 count = attributes ? attributes->countMembers() : 0;
    if (!stream->writeInt32(count))
        return false;
    for (int32 i = 0; i < count; ++i) {
        FStringIDAttribute* member = attributes->memberAt(i);
        if (!member)
            return false;
        const char* name = member->getID();
        // Equal is refused too, because the length that readName takes includes a closing byte: a
        // name of exactly kMaxNameLength characters would count one more and be skipped there.
        if (std::strlen(name) >= (size_t)kMaxNameLength) {
            failWrite(kWriteErrorTooLong);
            return false;
        }
        uint16 type = member->getType();
        if (!stream->writeStr(name) || !stream->writeUInt16(type))
            return false;
        bool ok = true;
        switch (type) {
        case kAttrInt:
            ok = stream->writeInt64(member->getInt());
            break;
        case kAttrFloat:
            ok = stream->writeDouble(member->getFloat());
            break;
        case kAttrString:
            ok = writeText(member->getString());
            break;
        case kAttrObject:
            ok = writeObjectMember(member->getObject(), registry);
            break;
        default:
            break; // interfaces, raw pointers, no value: the type alone
        }
        if (!ok)
            return false;
    }
    return true;
}

bool FAttrBinaryArchive::writeObjectMember(CmObject* object, FAttrWrittenSet* registry)
{
    if (!object)
        return stream->writeUInt16(0);
    // The cases run from special layouts to the general one: containers and lists first, then raw
    // bytes, then a reference or an instance. What reaches the end is written by class name and
    // attributes.
    if (abd::isExactly(object, "FAttributes"))
        return stream->writeUInt16(kTagAttributes) && writeAttributes(static_cast<FAttributes*>(object), registry);
    if (FAttrList* list = cmCast<FAttrList>(object)) {
        list->setPosition(0);
        int32 count = list->getCount();
        if (FObjectList* objects = cmCast<FObjectList>(object)) {
            if (!stream->writeUInt16(kTagObjectList) || !stream->writeInt32(count))
                return false;
            for (int32 i = 0; i < count; ++i) {
                // After this step an item that is still a reference has no target, so there is
                // nothing to write but its number.
                CmObject* item = abd::standIn(objects->at(i));
                FXmlReference* unresolved = cmCast<FXmlReference>(item);
                // An instance already in the set is written by number only. This keeps shared
                // objects shared, and it also ends cycles.
                if (unresolved || registry->contains(item)) {
                    if (!stream->writeUInt16(kTagReference) || !stream->writeUInt64((uint64)identityOf(item)))
                        return false;
                } else if (!stream->writeUInt16(kTagInstance) || !writeInstance(item, registry)) {
                    return false;
                }
            }
            return true;
        }
        if (FSubList* subList = cmCast<FSubList>(object)) {
            if (!stream->writeUInt16(kTagSubList) || !stream->writeInt32(count))
                return false;
            // The items carry no tag: each is a container in the same form as the root and counts
            // towards the nesting limit.
            for (int32 i = 0; i < count; ++i)
                if (!writeAttributes(subList->at(i), registry))
                    return false;
            return true;
        }
        if (FIntList* ints = cmCast<FIntList>(object)) {
            if (!stream->writeUInt16(kTagIntList) || !stream->writeInt32(count))
                return false;
            for (int32 i = 0; i < count; ++i)
                if (!stream->writeInt64(ints->at(i)))
                    return false;
            return true;
        }
        if (FFloatList* floats = cmCast<FFloatList>(object)) {
            if (!stream->writeUInt16(kTagFloatList) || !stream->writeInt32(count))
                return false;
            for (int32 i = 0; i < count; ++i)
                if (!stream->writeDouble(floats->at(i)))
                    return false;
            return true;
        }
        if (FStringList* texts = cmCast<FStringList>(object)) {
            if (!stream->writeUInt16(kTagStringList) || !stream->writeInt32(count))
                return false;
            for (int32 i = 0; i < count; ++i) {
                // List texts go out through writeStr rather than writeText, and
                // readStringListMember reads them with readCountedText. A change to one side needs
                // the same change on the other.
                const char* text = texts->textAt(i);
                if (!fitsText(text) || !stream->writeStr(text))
                    return false;
            }
            return true;
        }
    }
    const uint8* bytes = nullptr;
    // A list of a kind not handled above arrives here as well. The size -1 marks an object that is
    // no byte holder, so that 0 remains a valid, empty block.
    int64 size = -1;
    if (abd::isExactly(object, "CmBuffer")) {
        bytes = static_cast<CmBuffer*>(object)->getData();
        size = static_cast<CmBuffer*>(object)->getSize();
    } else if (abd::isExactly(object, "FAttrBuffer")) {
        bytes = static_cast<const uint8*>(static_cast<FAttrBuffer*>(object)->getData());
        size = static_cast<FAttrBuffer*>(object)->getSize();
    } else if (abd::isExactly(object, "FMemoryStream")) {
        bytes = static_cast<FMemoryStream*>(object)->getData();
        size = static_cast<FMemoryStream*>(object)->getSize();
    }
    if (size >= 0) {
        // The size field is an int32, so a block of more than 2147483647 bytes is refused instead
        // of being cut by the cast.
        if (size > 0x7FFFFFFF || !stream->writeUInt16(kTagBytes) || !stream->writeInt32((int32)size))
            return false;
        return size == 0 || (bytes && stream->write(bytes, size) == size);
    }
    // The same choice as for the items of an object list: by number when already written or
    // without target, else in full.
    CmObject* target = abd::standIn(object);
    if (cmCast<FXmlReference>(target) || registry->contains(target))
        return stream->writeUInt16(kTagReference) && stream->writeUInt64((uint64)identityOf(target));
    return stream->writeUInt16(kTagInstance) && writeInstance(target, registry);
}

bool FAttrBinaryArchive::writeInstance(CmObject* object, FAttrWrittenSet* registry)
{
    if (!object)
        return false;
    // Added before the content is written: a member that leads back to this object then finds it
    // in the set and becomes a reference. Added later, such a cycle would recurse until the
    // nesting limit refused the tree.
    registry->add(object);
    CmCString className;
    CmRef<FAttributes> attributes;
    if (!attrArchiveContent(object, className, attributes))
        return false;
    // readInstance takes the fields in this order. The number is stored with the instance because
    // later references carry only that number.
    return stream->writeStr(className.text()) && stream->writeUInt64((uint64)identityOf(object)) &&
           writeAttributes(attributes, registry);
}

//------------------------------------------------------------------------------------------------------------
// Reading
//------------------------------------------------------------------------------------------------------------

int64 FAttrBinaryArchive::bytesLeft()
{
    // Works out the end once and subtracts from then on: at position 40 with 60 bytes remaining
    // the end is 100, and at position 90 the answer is 10. A result of -1 means the length cannot
    // be told; callers then skip their check and depend on the reads themselves failing.
    int64 position = stream->tell();
    if (streamEnd == kEndUnknown) {
        int64 left = stream->getRemaining();
        streamEnd = left < 0 || position < 0 ? -1 : position + left;
    }
    if (streamEnd < 0 || position < 0)
        return -1;
    return streamEnd > position ? streamEnd - position : 0;
}

bool FAttrBinaryArchive::readBytes(CmByteBuffer& block, int32 length)
{
    // Callers have checked that the length is positive and, where the end is known, that the
    // stream still holds that many bytes. A damaged length is thus mostly caught before memory is
    // asked for.
    if (!block.setSize((uint32)length) || stream->read(block.data, length) != length)
        return false;
    // The bytes were read straight into the block's memory, so its fill has to be set by hand.
    block.fill = (uint32)length;
    return true;
}

bool FAttrBinaryArchive::readCount(int32& count, int32 itemSize)
{
    // itemSize is the smallest space one item can take, so a count the rest of the stream cannot
    // hold fails before anything is built: with 60 bytes left and 6 per item, 10 passes and 11
    // fails. The product is taken in 64 bits, so a large count does not overflow.
    if (!stream->readInt32(&count))
        return false;
    // A negative count is read as an empty container, not as damage.
    if (count < 0)
        count = 0;
    int64 left = bytesLeft();
    return left < 0 || (int64)count * itemSize <= left;
}

bool FAttrBinaryArchive::readName(CmCString& out)
{
    // False means that the stream cannot be followed further. An empty or overlong name is no such
    // case: the result stays empty and the caller goes on to the value, which has to be consumed
    // either way.
    out = nullptr;
    int32 length = 0;
    if (!stream->readInt32(&length) || length < 0)
        return false;
    if (length == 0)
        return true;
    int64 left = bytesLeft();
    if (left >= 0 && length > left)
        return false;
    if (length > kMaxNameLength)
        return stream->seek(length, 1) >= 0; // skipped: the name stays empty
    CmByteBuffer block;
    if (!readBytes(block, length))
        return false;
    // The length includes a closing byte, which is left off: a length of 4 gives three characters.
    out.assign(reinterpret_cast<const char*>(block.data), length - 1);
    return true;
}

bool FAttrBinaryArchive::readCountedText(CmCString& out, bool& present)
{
    out = nullptr;
    int32 length = 0;
    if (!stream->readInt32(&length) || length < 0)
        return false;
    // Tells a missing text from an empty one: length 0 is missing, length 1 is only the closing
    // byte and so a present, empty text.
    present = length > 0;
    if (!present)
        return true;
    int64 left = bytesLeft();
    // The extra 1 is the closing byte, so the longest text that fitsText lets through can still be
    // read.
    if (length > kMaxTextLength + 1 || (left >= 0 && length > left))
        return false;
    CmByteBuffer block;
    if (!readBytes(block, length))
        return false;
    out.assign(reinterpret_cast<const char*>(block.data), length - 1);
    return true;
}

FXmlInstance* FAttrBinaryArchive::namedBlockInstance(const char* className, FAttributes* attributes)
{
    // Only looks the class up and makes no object; a class without a factory gives null.
    CmClassRegistry* registry = CmClassRegistry::instance();
    CmClassRecord* record = registry ? registry->findRecord(className) : nullptr;
    if (!record || !record->getFactory())
        return nullptr;
    // The placeholder takes over one reference, as in readInstance, while the caller's CmRef drops
    // its own at the end of its scope; hence one more is added here. The placeholder is not
    // entered in the instance registry, so no reference of the document is joined to it.
    attributes->incRef();
    return new FXmlInstance(0, className, attributes);
}

FXmlInstance* FAttrBinaryArchive::readInstance(FXmlInstanceRegistry* registry)
{
    CmCString className;
    bool present = false;
    uint64 id = 0;
    if (!readCountedText(className, present) || !stream->readUInt64(&id))
        return nullptr;
    FAttributes* attributes = new FAttributes();
    // Until the placeholder exists the attributes belong to this method, which must release them
    // on failure. Inner instances enter the registry before the one that holds them, so a
    // reference to an enclosing instance cannot be joined yet at this point.
    if (!readAttributes(attributes, registry)) {
        attributes->release();
        return nullptr;
    }
    FXmlInstance* instance = new FXmlInstance(id, className.text(), attributes);
    registry->addInstance(instance);
    return instance;
}

bool FAttrBinaryArchive::readAttributes(FAttributes* attributes, FXmlInstanceRegistry* registry)
{
    if (nesting >= kMaxNesting)
        return false;
    abd::NestingLevel level(nesting);
    int32 count = 0;
    if (!readCount(count, 6)) // a member takes at least its name length and its type
        return false;
    for (int32 i = 0; i < count; ++i) {
        CmCString name;
        uint16 type = 0;
        if (!readName(name) || !stream->readUInt16(&type))
            return false;
        const char* key = name.text();
        bool read = true;
        // A member is set only when its value was read completely; the assignments inside the
        // conditions are intended and carry the result to the check below the switch.
        switch (type) {
        case kAttrInt: {
            int64 value = 0;
            if ((read = stream->readInt64(&value)))
                attributes->setMemberInt(key, value);
            break;
        }
        case kAttrFloat: {
            double value = 0;
            if ((read = stream->readDouble(&value)))
                attributes->setMemberFloat(key, value);
            break;
        }
        case kAttrString:
            read = readTextMember(attributes, key);
            break;
        case kAttrObject:
            read = readObjectMember(attributes, key, registry);
            break;
        default:
            // The writer puts nothing after such a type, so the next member follows at once and no
            // member is made for this one.
            break; // types without payload
        }
        if (!read)
            return false; // the stream no longer stands at a member
    }
    return true;
}

bool FAttrBinaryArchive::readTextMember(FAttributes* attributes, const char* key)
{
    int32 n = 0;
    // Here the count has no closing byte, so the limit is kMaxTextLength itself, without the extra
    // 1 of readCountedText.
    if (!stream->readInt32(&n) || n < 0 || n > kMaxTextLength)
        return false;
    // No member is made for length 0, so a text written as empty or null reads back as a missing
    // member.
    if (n == 0)
        return true;
    int64 left = bytesLeft();
    if (left >= 0 && n > left)
        return false;
    CmByteBuffer block;
    if (!readBytes(block, n))
        return false;
    // The stored characters have no terminator, so the text is built with its explicit length.
    CmCString text(reinterpret_cast<const char*>(block.data), n);
    attributes->setMemberString(key, text.text(), false);
    return true;
}

// An object member: its tag says what follows.
bool FAttrBinaryArchive::readObjectMember(FAttributes* attributes, const char* key, FXmlInstanceRegistry* registry)
{
    uint16 tag = 0;
    if (!stream->readUInt16(&tag))
        return false;
    switch (tag) {
    case kTagAttributes: {
        FAttributes* nested = new FAttributes();
        if (!readAttributes(nested, registry)) {
            nested->release();
            return false;
        }
        // With 1 the member takes over the reference of the new object, so it is released here
        // only on the failure path above, never after this call.
        attributes->setMemberObject(key, nested, 1);
        return true;
    }
    case kTagBytes: {
        int32 size = 0;
        if (!stream->readInt32(&size) || size < 0)
            return false;
        int64 left = bytesLeft();
        if (left >= 0 && size > left)
            return false;
        // Each kind of byte holder the writer knows (CmBuffer, FAttrBuffer, FMemoryStream) comes
        // back as a memory stream, as the tag does not tell them apart.
        FMemoryStream* bytes = new FMemoryStream();
        if (size > 0 && !bytes->copyBytesFrom(stream, (uint32)size)) {
            bytes->release();
            return false;
        }
        // Copying leaves the position behind the data; whoever takes the member expects to read
        // from the first byte.
        bytes->rewind();
        attributes->setMemberObject(key, bytes, 1);
        return true;
    }
    case kTagObjectList:
        return readObjectListMember(attributes, key, registry);
    case kTagSubList:
        return readSubListMember(attributes, key, registry);
    case kTagIntList:
    case kTagFloatList:
        return readNumberListMember(tag, attributes, key);
    case kTagStringList:
        return readStringListMember(attributes, key);
    case kTagInstance: {
        FXmlInstance* instance = readInstance(registry);
        if (!instance)
            return false;
        attributes->setMemberObject(key, instance, 1);
        return true;
    }
    case kTagReference: {
        uint64 id = 0;
        if (!stream->readUInt64(&id))
            return false;
        // The instance may stand later in the stream or still be open around this member, so the
        // reference is only noted in the registry and joined at the end of read.
        FXmlReference* reference = new FXmlReference(id);
        registry->addReference(reference);
        attributes->setMemberObject(key, reference, 1);
        return true;
    }
    // These four tags are only read: the writing half of this archive produces none of them.
    case kTagOuterObjects:
    case kTagOuterObject:
        return readOuterObjectsMember(tag);
    case kTagNamedBlocks:
    case kTagNamedBlock:
        return readNamedBlocksMember(tag, attributes, key, registry);
    default:
        return true; // unknown sub-tags carry nothing this reader knows
    }
}

// Instances stored here and references to instances stored elsewhere; other item tags carry nothing.
bool FAttrBinaryArchive::readObjectListMember(FAttributes* attributes, const char* key, FXmlInstanceRegistry* registry)
{
    int32 n = 0;
    // An item takes at least the 2 bytes of its tag.
    if (!readCount(n, 2))
        return false;
    FObjectList* list = new FObjectList(true);
    // Attached before it is filled, so a failure further down needs no release: the list already
    // belongs to the attributes.
    attributes->setMemberObject(key, list, 1);
    for (int32 k = 0; k < n; ++k) {
        uint16 itemTag = 0;
        if (!stream->readUInt16(&itemTag))
            return false;
        if (itemTag == kTagInstance) {
            FXmlInstance* instance = readInstance(registry);
            if (!instance)
                return false;
            list->append(instance);
        } else if (itemTag == kTagReference) {
            uint64 id = 0;
            if (!stream->readUInt64(&id))
                return false;
            FXmlReference* reference = new FXmlReference(id);
            registry->addReference(reference);
            list->append(reference);
        }
    }
    return true;
}

bool FAttrBinaryArchive::readSubListMember(FAttributes* attributes, const char* key, FXmlInstanceRegistry* registry)
{
    int32 n = 0;
    // An empty item still takes the 4 bytes of its member count.
    if (!readCount(n, 4))
        return false;
    FSubList* list = new FSubList();
    attributes->setMemberObject(key, list, 1);
    for (int32 k = 0; k < n; ++k) {
        FAttributes* item = new FAttributes();
        if (!readAttributes(item, registry)) {
            // The item belongs to this method until append takes it over, so a failed one must be
            // released here, unlike the list.
            item->release();
            return false;
        }
        list->append(item);
    }
    return true;
}

bool FAttrBinaryArchive::readNumberListMember(uint16 tag, FAttributes* attributes, const char* key)
{
    int32 n = 0;
    // Both item types take exactly 8 bytes, so one check serves both lists.
    if (!readCount(n, 8))
        return false;
    // The values are added one at a time under the key and no list is made beforehand, so a count
    // of 0 adds nothing.
    for (int32 k = 0; k < n; ++k) {
        if (tag == kTagIntList) {
            int64 value = 0;
            if (!stream->readInt64(&value))
                return false;
            attributes->addToIntList(key, value);
        } else {
            double value = 0;
            if (!stream->readDouble(&value))
                return false;
            attributes->addToFloatList(key, value);
        }
    }
    return true;
}

bool FAttrBinaryArchive::readStringListMember(FAttributes* attributes, const char* key)
{
    int32 n = 0;
    if (!readCount(n, 4))
        return false;
    FStringList* list = new FStringList(true);
    attributes->setMemberObject(key, list, 1);
    for (int32 k = 0; k < n; ++k) {
        CmCString text;
        bool present = false;
        if (!readCountedText(text, present))
            return false;
        // Missing texts are dropped and the later ones move up: the lengths 4, 0 and 1 add two
        // texts, one of three characters and an empty one.
        if (present)
            list->addText(text.text(), true);
    }
    return true;
}

// Objects the outer archive wrote in its own form. The reader of the block names no class for them, and
// the outer form keeps no placeholder, so none is made: each is passed over and the member stays unset.
// An outer archive that cannot pass over an object ends the block.
bool FAttrBinaryArchive::readOuterObjectsMember(uint16 tag)
{
    // Only the outer archive knows how long its objects are. Without it the next member cannot be
    // found, so the reading has to end.
    if (!outer)
        return false;
    // The single form carries no count and runs the loop once.
    int32 n = 1;
    if (tag == kTagOuterObjects && !readCount(n, 1))
        return false;
    for (int32 k = 0; k < n; ++k)
        if (!outer->skipObject())
            return false;
    return true;
}

// Objects stored as their class name and attributes, kept as placeholders: the object is made only when a
// reader asks for it with the class it expects (nothing a file names is made before). One whose class
// cannot be made is left out.
bool FAttrBinaryArchive::readNamedBlocksMember(uint16 tag, FAttributes* attributes, const char* key,
                                               FXmlInstanceRegistry* registry)
{
    int32 n = 1;
    // A block takes at least 8 bytes: 4 for the length of its class name and 4 for its member
    // count.
    if (tag == kTagNamedBlocks && !readCount(n, 8))
        return false;
    // The counted form always gives a list, even with no items; the single form sets the object
    // itself as the member.
    FObjectList* list = tag == kTagNamedBlocks ? new FObjectList(true) : nullptr;
    if (list)
        attributes->setMemberObject(key, list, 1);
    for (int32 k = 0; k < n; ++k) {
        CmCString className;
        bool present = false;
        if (!readCountedText(className, present))
            return false;
        // Held by a CmRef, so the attributes are freed on the failing return and when the block is
        // left out.
        auto stored = cmNew<FAttributes>();
        if (!readAttributes(stored, registry))
            return false;
        CmObject* object = namedBlockInstance(className.text(), stored);
        // The block has been read to its end by now, so leaving it out keeps the stream at the
        // start of the next one.
        if (!object)
            continue;
        if (list)
            list->append(object);
        else
            attributes->setMemberObject(key, object, 1);
    }
    return true;
}

bool FAttrBinaryArchive::read(FAttributes* attributes)
{
    if (!stream || !attributes)
        return false;
    FXmlInstanceRegistry registry;
    try {
        // Members go straight into the caller's attributes, so after a failure those read so far
        // remain there; the result has to be checked before they are used.
        if (!readAttributes(attributes, &registry))
            return false;
    } catch (const std::bad_alloc&) {
        return false; // attributes the process cannot hold fail as damaged ones do
    }
    // Joined only after the whole tree is read, when each instance that a reference may name is in
    // the registry. The result of this step decides the result of the read.
    return registry.resolveReferences(true);
}

//------------------------------------------------------------------------------------------------------------
// FAttributes in binary archives
//------------------------------------------------------------------------------------------------------------

bool FAttributes::save(FArchive& archive)
{
    // Writing needs no outer archive, since it never uses the outer form.
    FAttrBinaryArchive writer(archive.getStream(), true, nullptr);
    return writer.write(this);
}

bool FAttributes::load(FArchive& archive)
{
    // The archive itself goes along as the outer one, because a block may hold objects in its
    // form, which only it can skip. Both work on the same stream, so the reading goes on where the
    // skipped object ends.
    FAttrBinaryArchive reader(archive.getStream(), false, &archive);
    return reader.read(this);
}
