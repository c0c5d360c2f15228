// What an object's binary `load` and `save` receive: the stream, the direction, a status that turns
// negative at the first failure and never returns to 0, and the stored version of the class being read.
// Subclasses implement the object-graph operations.
#pragma once

#include "core/CmTypes.h"

class CmClassRecord;
class CmObject;
class FStream;

enum FArchiveStatus : int32 {
    kArchiveOk = 0,
    kArchiveUnreadable = -101,    // a writer refused what its reader refuses: an object nested deeper than
                                  // kMaxNesting, a text longer than the readers take, a value outside its field
    kArchiveClassMismatch = -100, // a class name was missing or an object was not of the expected class
    kArchiveStreamFailed = -99,   // the stream failed (or a typed transfer on it came short)
    kArchiveReadFailed = -98,     // a read or a reference failed
    kArchiveLoadFailed = -97      // an object's load failed
};

class FArchive
{
public:
    // Objects inside each other that an archive loads: a reader refuses a deeper one as damaged, and a writer
    // refuses to write one (kArchiveUnreadable), so that nothing is written that would not read back.
    enum : int32 { kMaxNesting = 256 };

    FArchive(FStream* stream, bool writing);
    virtual ~FArchive();

    // The next object when it is of the class the caller takes (a base class where several are allowed);
    // one of another class, and any object when no class is named (null), is not made.
    virtual CmObject* readObject(const char* expectedClass);
    virtual bool writeObject(CmObject* object);
    virtual bool writeObjectData(CmObject* object, bool allowReference) = 0;
    virtual CmObject* readObjectData(const char* expectedClass, bool allowReference) = 0;
    // Reads an object that must be new to this archive: a stored reference to an object read before is
    // passed over (null, the status stays as it was). For the elements of a container that each stand in
    // one container only. Objects inside the one read may refer back as usual.
    CmObject* readNewObjectData(const char* expectedClass);
    virtual int32 getTag();
    virtual int32 getClassTag(const char* className);
    virtual bool addObjectReference(CmObject* object);
    virtual bool writeClassHeader(const CmClassRecord* record) = 0;
    virtual const CmClassRecord* readClassHeader() = 0;
    // Passes over the next stored object without making it (an object that is read and dropped); false,
    // with nothing read, when the archive's form cannot tell where an object ends.
    virtual bool skipObject();

    // 0 while everything succeeded. Turns to -99 when the stream is no longer valid or a typed read or
    // write on it came short since the archive was made.
    int32 getStatus();
    // Records a failure; the first one stays.
    void setStatus(int32 code);
    // Forgets a failure that the reader has dealt with (a stream failure shows again in getStatus).
    void resetStatus() { status = kArchiveOk; }

    FStream* getStream() const { return stream; }
    bool isWriting() const { return writing; }

protected:
    // The scope of one object's load or save inside the objects around it; not entered (and nothing counted)
    // when the object would stand deeper than kMaxNesting.
    class NestedObject
    {
    public:
        explicit NestedObject(FArchive& archive) : archive(archive), entered(archive.nesting < kMaxNesting)
        {
            if (entered)
                ++archive.nesting;
        }
        ~NestedObject()
        {
            if (entered)
                --archive.nesting;
        }
        NestedObject(const NestedObject&) = delete;
        NestedObject& operator=(const NestedObject&) = delete;
        bool isEntered() const { return entered; }

    private:
        FArchive& archive;
        const bool entered;
    };

    FStream* stream;
    bool writing;
    int32 status;
    int32 tag;
    int32 nesting = 0; // objects being loaded or saved inside each other
    // Set by readNewObjectData for the one read it makes; the reader takes it with takeNewOnly.
    bool newOnly = false;
    bool takeNewOnly()
    {
        const bool was = newOnly;
        newOnly = false;
        return was;
    }

private:
    uint32 failedTransfersAtStart;
};
