// The base of the attribute archive forms: the stream, the direction and two lists of named root entries
// (written as references or with their attributes) used by root-objects documents.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"

#include <unordered_map>

class CmCString;
class FAttributes;
class FStream;

class FAttrArchive
{
public:
    // Why the last write failed: a tree nested deeper, or a text longer, than the form's reader accepts.
    enum : int32 { kWriteErrorNone = 0, kWriteErrorTooDeep = 1, kWriteErrorTooLong = 2, kWriteErrorStream = 3 };

    FAttrArchive(FStream* stream, bool writing);
    virtual ~FAttrArchive();

    // Named root entries; the archive keeps plain pointers to the objects.
    void setRootReference(const char* name, CmObject* object);
    void setRootObject(const char* name, CmObject* object);
    // The referenced root of that name turned into its object, with a new reference for the caller; null
    // when missing, when no object results, or when it is not of the class (when one is given).
    CmObject* getRootObject(const char* name, const char* className = nullptr);
    // Hands the stored root's attributes to the object's restoreAttributes; false when there is none, when
    // the object does not restore, or when an object it holds names itself or an object holding it.
    [[nodiscard]] bool restoreRootObject(const char* name, CmObject* object);

    // The two lists, made on first use.
    FAttributes* getReferencedRoots();
    FAttributes* getStoredRoots();
    FAttributes* peekReferencedRoots() const { return referencedRoots; }
    FAttributes* peekStoredRoots() const { return storedRoots; }

    FStream* getStream() const { return stream; }
    bool isWriting() const { return writing; }

    int32 getWriteError() const { return writeError; }
    const char* getWriteErrorText() const;

    // The identity the archive writes for an object: numbers from 1 in the order in which a document
    // first meets the objects, never an address. Each live object and each placeholder has a number of
    // its own (a placeholder read back from an earlier document never shares one with a live object); a
    // reference without target (the second mention of a placeholder, as flattening makes it) takes the
    // number of the first placeholder of its identifier, so that the reader joins them again. The
    // archive holds a reference on every numbered object until the next document, so that no address is
    // reused while it is written.
    int64 identityOf(CmObject* object);

protected:
    // A whole document is written into memory first: the archive's stream receives its bytes only when
    // every part was written, so a refused tree leaves the stream as it was. `beginStaging` points the
    // archive at a new memory stream and answers the real one; `endStaging` puts it back and copies.
    FStream* beginStaging(); // also starts the numbering of objects afresh
    bool endStaging(FStream* target, bool ok);
    void failWrite(int32 error)
    {
        if (writeError == kWriteErrorNone)
            writeError = error;
    }

    int32 writeError;
    FAttributes* referencedRoots;
    FAttributes* storedRoots;
    FStream* stream; // not retained: the caller keeps it open
    bool writing;

private:
    struct IdentifierNumber
    {
        int64 number;
        bool claimed; // a placeholder of the identifier holds the number
    };

    void forgetIdentities();

    std::unordered_map<CmObject*, int64> numbersByObject; // each holds a reference
    std::unordered_map<uint64, IdentifierNumber> numbersByIdentifier;
    int64 nextNumber;

    FAttrArchive(const FAttrArchive&) = delete;
    FAttrArchive& operator=(const FAttrArchive&) = delete;
};

// The archive name of the object's class record, or its class name.
const char* attrArchiveClassName(const CmObject* object);
// What an archive writes for an instance: a placeholder's stored class name and attributes, else the class
// name of the object (the placeholder's made object) and the attributes it stores of itself. False when a
// placeholder has neither or the object refuses to store itself.
bool attrArchiveContent(CmObject* object, CmCString& className, CmRef<FAttributes>& attributes);
