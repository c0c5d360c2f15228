/*
 * Exposes the native file system to components through a table of COM-style calls that work on
 * path, stream and time interfaces. Each call turns the interfaces it is given back into the
 * program's own objects, refuses unsuitable ones with kInvalidArgument, passes the work to the
 * FNFileSystem instance and translates the outcome into a result code. One shared object without
 * data of its own serves all callers. Registrars at the end make it, and the file iterator,
 * obtainable by class id.
 */
#include "platform/files/FNFileSystemInterface.h"

#include "core/CmRef.h"
#include "core/CmTime.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/streams/FStream.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostInterfaces.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPathInterface.h"
#include "platform/url/FUrl.h"

#include <algorithm>
#include <cstring>

// Both ids lead to the same object and the same method table: queryInterface accepts either, and
// both are registered with one getter. Components find the interface by these values, so they must
// not change, nor may the order of the virtual methods.
const FUID FNFileSystemInterface::iid(0xE75C4FCC, 0x3E32494D, 0x85F22763, 0x851CEED4);
const FUID FNFileSystemInterface::iid2(0xA1EBF758, 0x29F542BB, 0x8C3F6165, 0xA2284D4B);

namespace fnfsinterface_detail {

// Null for a null interface or one that has no FNPath behind it. Most calls refuse that, but the
// folder and multi-file dialogs take it as no start path.
FNPath* nativeOf(FPathInterface* path) { return path ? cmCastInterface<FNPath>(path) : nullptr; }

tresult resultOf(bool ok) { return ok ? kResultOk : kResultFalse; }

// A chosen path handed to a component: its interface with the caller's reference.
FPathInterface* handOut(FPath* chosen) { return chosen ? chosen->getPathInterface() : nullptr; }

class Interface : public FNFileSystemInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        // The base interface id is accepted as well. No reference is added for the caller, since
        // this object is not counted.
        if (FUID::equal(iid, FInterface::iid.bytes()) || FUID::equal(iid, FNFileSystemInterface::iid.bytes()) ||
            FUID::equal(iid, FNFileSystemInterface::iid2.bytes())) {
            *obj = static_cast<FNFileSystemInterface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The object is a static that lives as long as the process, so references are not counted and
    // release never destroys it.
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }

    tresult CM_COMCALL createStream(FPathInterface* path, int32 flags, FStreamInterface** out) override
    {
        return makeStream(path, flags, out, true);
    }
    tresult CM_COMCALL openStream(FPathInterface* path, int32 flags, FStreamInterface** out) override
    {
        return makeStream(path, flags, out, false);
    }
    tresult CM_COMCALL closeStream(FStreamInterface* stream) override
    {
        FStream* object = stream ? cmCastInterface<FStream>(stream) : nullptr;
        if (!object)
            return kInvalidArgument;
        // The result says only that the stream was recognised; the outcome of closing is not
        // passed on.
        fs()->closeStream(object);
        return kResultOk;
    }
    tresult CM_COMCALL remove(FPathInterface* path) override
    {
        FNPath* native = nativeOf(path);
        if (!native)
            return kInvalidArgument;
        // The path's own kind selects the operation. For a folder, true means that its whole
        // content is removed with it.
        return resultOf(native->isFolder() ? fs()->removeFolder(native, true) : fs()->deleteFile(native));
    }
    tresult CM_COMCALL exists(FPathInterface* path, uint8* out) override
    {
        FNPath* native = nativeOf(path);
        if (!native)
            return kInvalidArgument;
        // The out pointer is optional, because the result code carries the same answer.
        bool found = fs()->exists(native);
        if (out)
            *out = found ? 1 : 0;
        return resultOf(found);
    }
    tresult CM_COMCALL rename(FPathInterface* path, const char* newName) override
    {
        FNPath* native = nativeOf(path);
        if (!native || !newName)
            return kInvalidArgument;
        return resultOf(fs()->rename(native, newName));
    }
    tresult CM_COMCALL move(FPathInterface* source, FPathInterface* target, int32 updateSource) override
    {
        FNPath* from = nativeOf(source);
        FNPath* to = nativeOf(target);
        if (!from || !to)
            return kInvalidArgument;
        return resultOf(fs()->move(from, to, updateSource != 0));
    }
    tresult CM_COMCALL checkFileName(char* name) override
    {
        if (!name)
            return kInvalidArgument;
        CmCString text(name);
        // The underscore is the replacement handed to the check; the caller's buffer stays
        // untouched when the check fails.
        if (!fs()->checkFileName(text, '_'))
            return kResultFalse;
        // The legal name never outgrows the caller's text.
        size_t room = std::strlen(name);
        // strncpy adds no terminator when the text fills the room, so the next line sets one. With
        // a room of 5 and a legal text of 3 characters it goes to index 3; with 5 characters to
        // index 5, where the old terminator stood, so nothing is written past the caller's text.
        std::strncpy(name, text.getText(), room);
        name[std::min(room, size_t(text.length()))] = 0;
        return kResultOk;
    }
    // Accepts a native path or a URL. The result is a path of the file kind in either case, and
    // nothing here checks that it exists.
    tresult CM_COMCALL pathFromText(const char* text, FPathInterface** out) override
    {
        if (!text || !out)
            return kInvalidArgument;
        CmCString nativeText(text);
        FUrl url(text);
        // A protocol of one letter is taken for a drive, so C:\Docs\a.txt is used as it stands.
        if (!url.getProtocol().isEmpty() && url.getProtocol().length() > 1 && !url.getPath().isEmpty()) {
            CmCString part(url.getPath());
            // Unescaping comes before the slashes are turned, so a slash written as %2F becomes a
            // backslash too: a%20b/c gives a b\c.
            FUrl::unescape(part);
            for (char* p = const_cast<char*>(part.getText()); *p; ++p)
                if (*p == '/')
                    *p = '\\';
            nativeText = part;
        }
        *out = handOut(new FNPath(nativeText.getText(), FPath::kFile));
        return kResultOk;
    }
    tresult CM_COMCALL chooseFile(int32 save, const char* title, FFileTypeRecord* record, FPathInterface** out) override
    {
        if (!record || !out)
            return kInvalidArgument;
        FFileType type;
        type.fromRecord(*record);
        // With no start path given, the dialog opens in the folder remembered for this file type
        // and updates it after a choice.
        FPath* chosen = save ? fs()->chooseFileToSaveOfType(title, type, nullptr, nullptr, 0, nullptr)
                             : fs()->chooseFileToOpenOfType(title, type, nullptr, nullptr, 0, nullptr);
        *out = handOut(chosen);
        return chosen ? kResultOk : kResultFalse;
    }
    tresult CM_COMCALL folderExists(FPathInterface* path) override
    {
        FNPath* native = nativeOf(path);
        return native ? resultOf(fs()->folderExists(native)) : kInvalidArgument;
    }
    tresult CM_COMCALL createFolder(FPathInterface* path) override
    {
        FNPath* native = nativeOf(path);
        return native ? resultOf(fs()->createFolder(native)) : kInvalidArgument;
    }
    tresult CM_COMCALL getVolumeSerialNumber(FPathInterface* path, uint32* out) override
    {
        FNPath* native = nativeOf(path);
        if (!native || !out)
            return kInvalidArgument;
        *out = fs()->getVolumeSerialNumber(native);
        return kResultOk;
    }
    tresult CM_COMCALL chooseFolder(int32 mayCreate, const char* title, FPathInterface* start,
                                    FPathInterface** out) override
    {
        if (!out)
            return kInvalidArgument;
        FNPath* native = nativeOf(start);
        // A null start makes the file system use its default path, which then takes the chosen
        // folder. Only the first variant may create a folder that is missing.
        FPath* chosen = mayCreate ? fs()->browseForFolder(native, title) : fs()->browseForFile(native, title);
        *out = handOut(chosen);
        return chosen ? kResultOk : kResultFalse;
    }
    tresult CM_COMCALL getFileTime(FPathInterface* path, int32 which, FInterface* time) override
    {
        FNPath* native = nativeOf(path);
        CmTime* target = time ? cmCastInterface<CmTime>(time) : nullptr;
        if (!native || !target)
            return kInvalidArgument;
        // The times are read into locals, so the caller's object keeps its value on failure. A
        // value of 1 asks for the creation time, any other for the last write.
        CmTime modified, created;
        if (!fs()->getFileTimes(native, modified, created))
            return kResultFalse;
        *target = which == 1 ? created : modified;
        return kResultOk;
    }
    tresult CM_COMCALL chooseFiles(const char* title, FFileTypeRecord* records, int32 count, int32 typeIndex,
                                   FPathInterface* start, int32 flags, FInterface** out) override
    {
        // At least one file type is required. The out pointer is cleared right after this check,
        // so each later failure leaves it null.
        if (!records || count <= 0 || !out)
            return kInvalidArgument;
        *out = nullptr;
        auto types = cmNew<CmLinkedList>();
        // The list takes over the types created below and frees them when this call ends.
        types->setOwnership(CmContainer::kOwnsElements);
        for (int32 i = 0; i < count; ++i) {
            auto type = new FFileType();
            type->fromRecord(records[i]);
            types->append(type);
        }
        FNPath* native = nativeOf(start);
        auto chosen = cmNew<CmLinkedList>();
        chosen->setOwnership(CmContainer::kSharesElements);
        // Bit 16 selects a save dialog and is tested before bit 4, which opens a single file;
        // flags of 20 therefore save. With neither bit set, several files can be chosen.
        if (flags & 16) {
            if (FPath* path = fs()->chooseFileToSave(title, types, typeIndex, native, nullptr, 0, nullptr)) {
                chosen->append(path);
                // The list now holds its own reference, so the one that came with the chosen path
                // is dropped.
                path->release();
            }
        } else if (flags & 4) {
            if (FPath* path = fs()->chooseFileToOpen(title, types, typeIndex, native, nullptr, 0, nullptr)) {
                chosen->append(path);
                path->release();
            }
        } else {
            fs()->chooseFilesToOpen(title, chosen, types, typeIndex, native, nullptr, 0, nullptr);
        }
        // An empty list means the dialog was cancelled or gave no usable path. The host list is
        // created only after this test.
        if (chosen->isEmpty())
            return kResultFalse;
        void* made = nullptr;
        // Needs both a zero result and a non-null object before the pointer is used.
        if (hostCreateInstance(UHostListInterface_iid(), &made) != 0 || !made)
            return kResultFailed;
        auto list = static_cast<UHostListInterface*>(made);
        for (int32 i = 0; i < chosen->getCount(); ++i)
            list->add(static_cast<FPath*>(chosen->at(i))->getPathInterface());
        *out = list;
        return kResultOk;
    }

private:
    static FNFileSystem* fs() { return FNFileSystem::instance(); }
    static const char* UHostListInterface_iid()
    {
        // Static, so the returned bytes stay valid after the function ends.
        static const FUID iid(UHostListInterface::iidWords[0], UHostListInterface::iidWords[1],
                              UHostListInterface::iidWords[2], UHostListInterface::iidWords[3]);
        return iid.bytes();
    }
    tresult makeStream(FPathInterface* path, int32 flags, FStreamInterface** out, bool create)
    {
        FNPath* native = nativeOf(path);
        if (!native || !out)
            return kInvalidArgument;
        // The detailed code ends here; the component learns only whether a stream was obtained.
        int32 error = 0;
        // Only the low four bits reach the file system as the mode: flags of 0x13 arrive as 3.
        FStream* stream = create ? fs()->createStream(native, flags & 15, &error) : fs()->openStream(native, flags & 15, &error);
        *out = stream ? stream->getStreamInterface() : nullptr;
        return stream ? kResultOk : kResultFalse;
    }
};

FInterface* fileSystemGetter() { return FNFileSystemInterface::instance(); }
FInterface* iteratorGetter() { return FNFileIterator::createHostInstance(); }

// Runs during static initialisation and stores only the getter; the shared object is made when it
// is first asked for.
const FHostClassRegistrar fileSystemRegistrar([] {
    registerHostClass(FNFileSystemInterface::iid.bytes(), &fileSystemGetter);
    registerHostClass(FNFileSystemInterface::iid2.bytes(), &fileSystemGetter);
});
const FHostClassRegistrar iteratorRegistrar([] { registerHostClass(FNFileIteratorInterface::iid.bytes(), &iteratorGetter); });

} // namespace fnfsinterface_detail

FNFileSystemInterface* FNFileSystemInterface::instance()
{
    // Constructed on the first call, so it works whatever the order in which other globals are set
    // up.
    static fnfsinterface_detail::Interface shared;
    return &shared;
}
