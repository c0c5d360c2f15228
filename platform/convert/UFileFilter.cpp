/*
 * Supplies the base of the file filters: a class name, a file type and a borrowed stream, with
 * reading and writing refused until a subclass overrides them. A caller sets the stream and then
 * calls readObject or writeObject. Exporting to a file does this itself, on a stream that exists
 * only during the write.
 */
#include "platform/convert/UFileFilter.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FPath.h"

CM_REGISTER_CLASS(UFileFilter, 0);

UFileFilter::UFileFilter(FStream* stream, const char* objectClass, const FFileType& fileType)
    : stream(stream), fileType(fileType), objectClass(objectClass)
{
}

UFileFilter::UFileFilter(const UFileFilter& other)
    : CmObject(other), stream(other.stream), fileType(other.fileType), objectClass(other.objectClass)
{
}

bool UFileFilter::readObject(CmObject*) { return false; }

bool UFileFilter::canRead() { return false; }

bool UFileFilter::writeObject(CmObject*) { return false; }

bool UFileFilter::canWrite() { return false; }

bool UFileFilter::handlesObject(CmObject* object) { return object && object->isClass(objectClass.text()); }

FFileType* UFileFilter::getFileType() { return &fileType; }

const char* UFileFilter::getObjectClass() const { return objectClass.text(); }

void UFileFilter::setStream(FStream* newStream) { stream = newStream; }

bool UFileFilter::exportToFile(CmObject* object, FPath* path)
{
    // Asked first, so that no save dialog opens for a filter that cannot write.
    if (!canWrite())
        return false;
    FNFileSystem* fileSystem = FNFileSystem::instance();
    CmRef<FPath> target(path);
    if (!target) {
        CmCString title(CmTranslation::translate("Export"));
        title.append(" ");
        title.append(getFileType()->getDescription());
        target.assignAdopt(
            fileSystem->chooseFileToSaveOfType(title.text(), *getFileType(), nullptr, nullptr, 0, nullptr));
        // No path here means that no file was chosen, which ends the export without an alert.
        if (!target)
            return false;
    }
    // A whole new file replaces the target: a failed export leaves a file there as it was.
    const bool ok = FFileReplacement::write(target, [&](FStream& out) {
        setStream(&out);
        const bool written = writeObject(object);
        // The stream belongs to the replacement and is valid only within this callback, so the
        // filter must not keep a pointer to it.
        setStream(nullptr);
        return written;
    });
    if (!ok) {
        CmCString message(CmTranslation::translate("Could not export"));
        message.append(" ");
        message.append(target->getName());
        UAlert::show(message.text());
    }
    return ok;
}
