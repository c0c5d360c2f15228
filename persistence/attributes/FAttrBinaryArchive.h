// The binary form of attribute containers, as FAttributes travels inside binary archives: a count of
// members, each a counted name, a 16-bit type and its payload. Objects are written as instance records
// the first time they are met and as references by identity afterwards. The reader trusts no count or size
// from the stream: each is checked against the bytes left, the first failed read ends the block, and a
// block that ends early is a failure.
#pragma once

#include "persistence/attributes/FAttrArchive.h"
#include "persistence/xml/FXmlParser.h"

class CmByteBuffer;
class CmCString;
class FArchive;
class FAttrWrittenSet;
class FXmlInstance;
class FXmlInstanceRegistry;

class FAttrBinaryArchive : public FAttrArchive
{
public:
    enum : int32 {
        // Text members and list texts, on both sides: the one limit of stored texts, which the XML form
        // holds as well.
        kMaxTextLength = FXmlParser::kMaxValueLength,
        kMaxNameLength = 50000,  // longer names are skipped by the reader and refused by the writer
        kMaxNesting = 128        // containers inside each other that the reader follows
    };
    // Sub-tags of object members.
    enum : uint16 {
        kTagOuterObjects = 1, // older files: objects written by the outer archive (passed over)
        kTagIntList = 2,
        kTagFloatList = 3,
        kTagStringList = 4,
        kTagSubList = 5,
        kTagAttributes = 6,
        kTagBytes = 7,
        kTagOuterObject = 8,  // older files (passed over)
        kTagInstance = 20,
        kTagReference = 21,
        kTagNamedBlocks = 101, // older files
        kTagNamedBlock = 108,  // older files
        kTagObjectList = 201
    };

    FAttrBinaryArchive(FStream* stream, bool writing, FArchive* outer = nullptr);
    ~FAttrBinaryArchive();

    // Nothing reaches the stream when the tree cannot be written whole, nor when it holds what the reader
    // refuses (getWriteError tells which).
    [[nodiscard]] bool write(FAttributes* attributes);
    [[nodiscard]] bool read(FAttributes* attributes);

    bool writeAttributes(FAttributes* attributes, FAttrWrittenSet* registry);
    bool readAttributes(FAttributes* attributes, FXmlInstanceRegistry* registry);
    bool writeInstance(CmObject* object, FAttrWrittenSet* registry);
    // A new placeholder (the caller owns it), also entered in the registry; null on failure.
    FXmlInstance* readInstance(FXmlInstanceRegistry* registry);
    [[nodiscard]] bool readTextMember(FAttributes* attributes, const char* key);
    bool readObjectMember(FAttributes* attributes, const char* key, FXmlInstanceRegistry* registry);
    bool readObjectListMember(FAttributes* attributes, const char* key, FXmlInstanceRegistry* registry);
    bool readSubListMember(FAttributes* attributes, const char* key, FXmlInstanceRegistry* registry);
    bool readNumberListMember(uint16 tag, FAttributes* attributes, const char* key);
    bool readStringListMember(FAttributes* attributes, const char* key);
    bool readOuterObjectsMember(uint16 tag);
    bool readNamedBlocksMember(uint16 tag, FAttributes* attributes, const char* key, FXmlInstanceRegistry* registry);

private:
    bool writeObjectMember(CmObject* object, FAttrWrittenSet* registry);
    [[nodiscard]] bool writeText(const char* text);
    bool fitsText(const char* text);
    [[nodiscard]] bool readName(CmCString& out);
    [[nodiscard]] bool readCountedText(CmCString& out, bool& present);
    [[nodiscard]] bool readCount(int32& count, int32 itemSize);
    // The placeholder of an object stored by class name (older files), not entered in the registry of
    // instances; null when no such class can be made.
    FXmlInstance* namedBlockInstance(const char* className, FAttributes* attributes);
    // Bytes between the stream's position and its end, or -1 when the stream cannot tell. The end is found
    // once: a stream being read does not grow, and each look at a file's end costs system calls.
    int64 bytesLeft();
    // Exactly `length` bytes, already checked against what is left, into the block.
    [[nodiscard]] bool readBytes(CmByteBuffer& block, int32 length);

    FArchive* outer;
    static const int64 kEndUnknown = -2;
    int64 streamEnd;
    int32 nesting;
};
