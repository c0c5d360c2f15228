/*
 * Holds what the archive forms share: staging a document in memory, the two lists of named roots,
 * and the numbers that stand for objects in a document. A writer brackets its work with
 * beginStaging and endStaging; in between, the stream member points at memory and identityOf hands
 * out numbers. Starting the next document drops the earlier numbers together with the references
 * that kept their objects alive.
 */
#include "persistence/attributes/FAttrArchive.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlObject.h"
#include "persistence/attributes/FXmlReference.h"
#include "persistence/streams/FMemoryStream.h"

#include <new>

FAttrArchive::FAttrArchive(FStream* stream, bool writing)
    : writeError(kWriteErrorNone), referencedRoots(nullptr), storedRoots(nullptr), stream(stream), writing(writing),
      nextNumber(1)
{
}

const char* FAttrArchive::getWriteErrorText() const
{
    switch (writeError) {
    case kWriteErrorTooDeep: return "Attributes nested too deep!";
    case kWriteErrorTooLong: return "Attribute text too long!";
    case kWriteErrorStream: return "Write error!";
    default: return "";
    }
}

FStream* FAttrArchive::beginStaging()
{
    writeError = kWriteErrorNone;
    forgetIdentities();
    FStream* target = stream;
    stream = new FMemoryStream();
    // The staged bytes are later copied unchanged, so they must already be in the target's byte
    // order.
    stream->byteOrder = target->byteOrder;
    return target;
}

bool FAttrArchive::endStaging(FStream* target, bool ok)
{
    FMemoryStream* staged = static_cast<FMemoryStream*>(stream);
    // The real stream goes back first, on success and failure alike, so the archive never keeps
    // pointing at the memory stream released below.
    stream = target;
    ok = ok && staged->isValid();
    if (ok && staged->getSize() > 0)
        ok = target->write(staged->getData(), staged->getSize()) == staged->getSize();
    // failWrite keeps the first error, so the stream error is recorded only when no closer cause,
    // such as too deep nesting, was noted before.
    if (!ok)
        failWrite(kWriteErrorStream);
    staged->release();
    return ok;
}

FAttrArchive::~FAttrArchive()
{
    forgetIdentities();
    if (referencedRoots)
        referencedRoots->release();
    if (storedRoots)
        storedRoots->release();
}

FAttributes* FAttrArchive::getReferencedRoots()
{
    if (!referencedRoots)
        referencedRoots = new FAttributes();
    return referencedRoots;
}

FAttributes* FAttrArchive::getStoredRoots()
{
    if (!storedRoots)
        storedRoots = new FAttributes();
    return storedRoots;
}

void FAttrArchive::setRootReference(const char* name, CmObject* object)
{
    getReferencedRoots()->setMemberObject(name, object, 0);
}

void FAttrArchive::setRootObject(const char* name, CmObject* object)
{
    getStoredRoots()->setMemberObject(name, object, 0);
}

CmObject* FAttrArchive::getRootObject(const char* name, const char* className)
{
    if (!referencedRoots)
        return nullptr;
    FXmlObject* placeholder = cmCast<FXmlObject>(referencedRoots->getMemberObject(name));
    CmObject* object = placeholder ? placeholder->getObject(className) : nullptr;
    if (!object || (className && !object->isTypeOf(className)))
        return nullptr;
    object->incRef();
    return object;
}

bool FAttrArchive::restoreRootObject(const char* name, CmObject* object)
{
    FAttributes* stored = storedRoots ? cmCast<FAttributes>(storedRoots->getMemberObject(name)) : nullptr;
    if (!stored || !object)
        return false;
    // A refusal inside the tree may not show in the object's own result, so the counter is
    // compared as well: 3 before and 4 after fails the restore even if restoreAttributes returned
    // true.
    const int32 refusedBefore = FXmlInstance::countRefusals();
    try {
        const bool restored = object->restoreAttributes(*stored);
        return restored && FXmlInstance::countRefusals() == refusedBefore;
    } catch (const std::bad_alloc&) {
        return false; // an object the process cannot hold fails as a damaged one does
    }
}

void FAttrArchive::forgetIdentities()
{
    for (auto& entry : numbersByObject)
        entry.first->decRef();
    numbersByObject.clear();
    numbersByIdentifier.clear();
    nextNumber = 1;
}

int64 FAttrArchive::identityOf(CmObject* object)
{
    // A reference that has its target counts as the target, so both share one number.
    FXmlReference* reference = cmCast<FXmlReference>(object);
    if (reference && reference->getTarget())
        return identityOf(reference->getTarget());
    if (reference) {
        auto entry = numbersByIdentifier.emplace(reference->getID(), IdentifierNumber{nextNumber, false});
        if (entry.second)
            ++nextNumber;
        return entry.first->second.number;
    }
    // Looked up before the identifiers, so a placeholder met again keeps its number, even one that
    // had to take a fresh number because its identifier was claimed.
    auto known = numbersByObject.find(object);
    if (known != numbersByObject.end())
        return known->second;
    int64 number = 0;
    // Example: a reference with identifier 7 comes first and reserves number 1; the first
    // placeholder of 7 then claims 1, and a second placeholder of 7 gets 2.
    if (FXmlObject* placeholder = cmCast<FXmlObject>(object)) {
        auto entry = numbersByIdentifier.emplace(placeholder->getID(), IdentifierNumber{nextNumber, true});
        if (entry.second) {
            number = nextNumber++;
        } else if (!entry.first->second.claimed) {
            entry.first->second.claimed = true; // references to it were met first
            number = entry.first->second.number;
        } else {
            number = nextNumber++; // another placeholder with the same identifier
        }
    } else {
        number = nextNumber++;
    }
    if (object) {
        object->incRef();
        numbersByObject.emplace(object, number);
    }
    return number;
}

const char* attrArchiveClassName(const CmObject* object)
{
    const CmClassRecord* record = object->getClassRecord();
    if (record && record->getArchiveName() && record->getArchiveName()[0])
        return record->getArchiveName();
    return object->getClassName();
}

bool attrArchiveContent(CmObject* object, CmCString& className, CmRef<FAttributes>& attributes)
{
    // A placeholder that still has its stored attributes is written from them directly, without
    // storing its object again. One without them gives way to its object, which then goes through
    // the same steps as a live one.
    if (FXmlInstance* instance = cmCast<FXmlInstance>(object)) {
        if (FAttributes* stored = instance->getAttributes()) {
            className = instance->getArchiveClassName();
            attributes = stored;
            return true;
        }
        object = instance->getObject();
        if (!object)
            return false;
    }
    className = attrArchiveClassName(object);
    attributes = cmNew<FAttributes>();
    return object->storeAttributes(*attributes);
}
