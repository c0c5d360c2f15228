/*
 * Turns preset names into paths directly inside a folder, and reads and writes the XML documents
 * kept there. The public readers share readWith, which opens the file, lends an archive to a
 * callback and closes the stream. The public writers share writeReplacing, which passes a writer
 * and a check to FFileReplacement. The check calls the matching reader on the new file, so a
 * change to a document's form must be made on both sides.
 */
#include "edit/presets/FPresetFiles.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <cstring>

const FFileType& getPresetFileType()
{
    static const FFileType type("Ravelmont Preset File", "TEXT", "xml", "xml", nullptr);
    return type;
}

const FFileType& getPresetListFileType()
{
    static const FFileType type("Ravelmont Preset File", "TEXT", "pxml", "pxml", nullptr);
    return type;
}

bool isSafePresetName(const char* name)
{
    // 0x7F is a control character too, turned down here in addition to what isSafeComponent tests.
    return FNPath::isSafeComponent(name) && !std::strchr(name, 0x7F);
}

FNPath* newPresetPathInside(const FPath& folder, const char* name, uint16 pathType, const FFileType* type)
{
    if (!isSafePresetName(name))
        return nullptr;
    CmCString folderText;
    if (!folder.getFullPath(folderText) || folderText.isEmpty())
        return nullptr;
    FNPath folderPath(folderText.text(), FPath::kFolder);
    // CmRef releases the new path on the early returns below; detach at the end hands that
    // reference to the caller.
    auto path = CmRef<FNPath>::adopt(new FNPath(name, folderPath, pathType));
    if (type) {
        path->setFileType(*type);
        path->applyFileTypeExtension(false);
    }
    // The name must stay the last component of a path inside the folder.
    CmCString made;
    // The name is tested again after the extension went on, since the final component is what
    // names the file on disk.
    if (!path->getFullPath(made) || !path->isInside(folderPath) || !isSafePresetName(path->getName().text()))
        return nullptr;
    CmCString parent;
    path->getFolder(parent);
    FNPath parentPath(parent.text(), FPath::kFolder);
    // Comparing the parent with the folder limits the result to a direct child: for folder a, the
    // path a/b/c has the parent a/b and is turned down.
    if (!(parentPath == folderPath))
        return nullptr;
    return path.detach();
}

namespace preset_files {

// Opens the file and hands the reading archive to `read`; false when it does not open.
template <class Read> bool readWith(FPath* path, bool* opened, Read read)
{
    // Cleared first, so that a caller can tell a file that did not open from one that opened but
    // did not read.
    if (opened)
        *opened = false;
    FNFileSystem* files = FNFileSystem::instance();
    int32 error = 0;
    FStream* stream = path ? files->openStream(path, kStreamRead, &error) : nullptr;
    if (!stream)
        return false;
    if (opened)
        *opened = true;
    bool ok;
    {
        // The inner block ends the archive's life before closeStream takes away the stream it
        // reads from.
        FAttrXmlArchive archive(stream, false);
        ok = read(archive);
    }
    files->closeStream(stream);
    return ok;
}

} // namespace preset_files

bool readPresetDocument(FPath* path, const char* root, FAttributes* attributes)
{
    return attributes && preset_files::readWith(path, nullptr, [&](FAttrXmlArchive& archive) {
               return archive.readObject(root, attributes);
           });
}

bool readPresetRootObject(FPath* path, const char* root, const char* name, CmObject* object, bool* opened)
{
    return preset_files::readWith(path, opened, [&](FAttrXmlArchive& archive) {
        if (!archive.readRootObjects(root))
            return false;
        // With no object nothing is restored; finding the name among the stored roots is enough,
        // which is how writePresetRootDocument checks its new file.
        return object ? archive.restoreRootObject(name, object) : archive.getStoredRoots()->hasMember(name);
    });
}

namespace preset_files {

// A whole new file through the shared replacement; without `replace` a target that exists (before or
// by the time the new file is whole) is kept and the write fails.
bool writeReplacing(FPath* target, bool replace, const FFileReplacement::Writer& write,
                    const FFileReplacement::Check& check)
{
    FNFileSystem* files = FNFileSystem::instance();
    if (!target || (!replace && files->exists(target)))
        return false;
    return FFileReplacement::write(target, write, [&](FPath* written) {
        return check(written) && (replace || !files->exists(target));
    });
}

} // namespace preset_files

bool writePresetDocument(FPath* target, const char* root, FAttributes* attributes, bool replace)
{
    if (!attributes)
        return false;
    return preset_files::writeReplacing(
        target, replace,
        [&](FStream& stream) {
            FAttrXmlArchive archive(&stream, true);
            return archive.writeObject(root, attributes);
        },
        [&](FPath* written) {
            // Read into scratch attributes that are then thrown away; only the success of the read
            // counts.
            auto check = cmNew<FAttributes>();
            return readPresetDocument(written, root, check);
        });
}

bool writePresetRootDocument(FPath* target, const char* root, const char* name, CmObject* object)
{
    if (!object)
        return false;
    return preset_files::writeReplacing(
        target, true,
        [&](FStream& stream) {
            FAttrXmlArchive archive(&stream, true);
            archive.setRootObject(name, object);
            return archive.writeRootObjects(root);
        },
        [&](FPath* written) { return readPresetRootObject(written, root, name, nullptr, nullptr); });
}
