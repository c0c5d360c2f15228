#include "persistence/attributes/FAttrArchive.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FXmlInstance.h"
#include "persistence/attributes/FXmlObject.h"
#include "persistence/streams/FMemoryStream.h"

FAttrArchive::FAttrArchive(FStream* stream, bool writing)
    : writeError(kWriteErrorNone), referencedRoots(nullptr), storedRoots(nullptr), stream(stream), writing(writing)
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
    FStream* target = stream;
    stream = new FMemoryStream();
    stream->byteOrder = target->byteOrder;
    return target;
}

bool FAttrArchive::endStaging(FStream* target, bool ok)
{
    FMemoryStream* staged = static_cast<FMemoryStream*>(stream);
    stream = target;
    ok = ok && staged->isValid();
    if (ok && staged->getSize() > 0)
        ok = target->write(staged->getData(), staged->getSize()) == staged->getSize();
    if (!ok)
        failWrite(kWriteErrorStream);
    staged->release();
    return ok;
}

FAttrArchive::~FAttrArchive()
{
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
    CmObject* object = placeholder ? placeholder->getObject() : nullptr;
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
    return object->restoreAttributes(*stored);
}

int64 attrArchiveIdentity(const CmObject* object)
{
    if (const FXmlObject* placeholder = cmCast<FXmlObject>(object))
        return (int64)placeholder->getID();
    return (int64)(int32)(intptr_t)object;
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
