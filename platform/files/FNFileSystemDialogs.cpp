// The file dialogs of the native file system: files to open or save and folders, shown through the
// installed file-selector runner, with the folder last chosen remembered per file type.
#include "platform/files/FNFileSystem.h"

#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/files/FFileSelectorRunner.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNPath.h"
#include "platform/startup/FInitializer.h"

namespace fnfs_dialogs_detail {

// The remembered folder of a file type is loaded here when a dialog opens without a start path.
FNPath& defaultPathHolder()
{
    // Allocated once and not deleted here, so the reference stays valid until the process ends.
    // All file types share this one path, so it holds whatever folder was loaded or chosen last.
    static FNPath* holder = new FNPath(FPath::kFolder);
    return *holder;
}

// Checks the type before the cast, so a path of another kind counts as no start path at all.
FNPath* nativeStart(FPath* path) { return path && path->isTypeOf("FNPath") ? static_cast<FNPath*>(path) : nullptr; }

// Null for a missing list, an index outside 0 to count - 1, or an element of another type;
// chooseFiles then neither loads nor stores a remembered folder.
FFileType* typeAt(CmLinkedList* types, int32 index)
{
    if (!types || index < 0 || index >= types->getCount())
        return nullptr;
    CmObject* type = types->at(index);
    return type && type->isTypeOf("FFileType") ? static_cast<FFileType*>(type) : nullptr;
}

// The settings store saves the default path whenever it writes its file.
bool registerDefaultPathSaver()
{
    // Without a settings store nothing is registered, and the hook still returns true.
    if (FDefaultPool::instance())
        FDefaultPool::addAutoSaver(&FNFileSystem::saveDefaultPath);
    return true;
}

FInitializer gDefaultPathHook(&registerDefaultPathSaver, "FNFileSystem");

} // namespace fnfs_dialogs_detail

CmCString FNFileSystem::defaultPathKey(const FFileType& type)
{
    // An extension text of txt gives the key: Default Path for ".txt" Files. Folders already
    // stored are found by this exact text, so changing it loses them.
    CmCString key("Default Path for \".");
    key.append(type.getExtension().getText());
    key.append("\" Files");
    return key;
}

void FNFileSystem::saveDefaultPath() { instance()->getDefaultPath()->storeAsDefaultPath("Global Default"); }

int32 FNFileSystem::chooseFiles(int32 kind, const char* title, CmLinkedList* fileTypes, int32 typeIndex, FPath* start,
                                FPath* initial, int32 options, UWindow* owner, CmLinkedList& chosen)
{
    namespace d = fnfs_dialogs_detail;
    // A native start path wins: no key is built then, and the settings are neither read nor
    // written.
    FNPath* startPath = d::nativeStart(start);
    CmCString key;
    bool keyed = false;
    if (!startPath) {
        if (FFileType* type = d::typeAt(fileTypes, typeIndex)) {
            key = defaultPathKey(*type);
            keyed = true;
            // When nothing is stored under the key, startPath stays null, because the holder may
            // still contain the folder of another type.
            if (d::defaultPathHolder().loadDefaultPath(key.getText()))
                startPath = &d::defaultPathHolder();
        }
    }
    FFileSelectorRequest request = {kind,     title,   fileTypes, typeIndex, startPath, initial,
                                    options,  initial != nullptr, owner};
    int32 count = runFileSelector(request, chosen);
    CmObject* first = chosen.getFirst();
    // Only the first element is checked, which is the one used below and the one the single-file
    // callers cast to a path.
    if (count <= 0 || !first || !first->isTypeOf("FNPath"))
        return 0;
    // The start (or the type's remembered folder) follows the chosen file's folder.
    FNPath* folder = keyed ? &d::defaultPathHolder() : startPath;
    // With a key this is the holder even if loading failed, so the first choice for a type starts
    // its memory. It is null when there was neither a native start nor a usable type.
    if (folder) {
        *folder = *static_cast<FNPath*>(first);
        // The folder now holds the full file path; going up one level turns C:\Docs\a.txt into
        // C:\Docs.
        folder->ascend();
        if (keyed)
            folder->storeAsDefaultPath(key.getText());
    }
    return count;
}

FPath* FNFileSystem::chooseFileToOpen(const char* title, CmLinkedList* fileTypes, int32 typeIndex, FPath* start,
                                      FPath* initial, int32 options, UWindow* owner)
{
    CmLinkedList chosen;
    // The list owns the paths, so leaving early releases them.
    chosen.setOwnership(CmContainer::kOwnsElements);
    if (!chooseFiles(kFileSelectOpen, title, fileTypes, typeIndex, start, initial, options, owner, chosen))
        return nullptr;
    // Taking the path out of the owning list passes its reference to the caller; what remains is
    // released with the list.
    return static_cast<FPath*>(chosen.removeFirst());
}

FPath* FNFileSystem::chooseFileToOpenOfType(const char* title, const FFileType& type, FPath* start, FPath* initial,
                                            int32 options, UWindow*)
{
    auto types = cmNew<CmLinkedList>();
    // The list is not told to own its elements, as the type belongs to the caller.
    types->append(const_cast<FFileType*>(&type));
    return chooseFileToOpen(title, types.get(), 0, start, initial, options, nullptr);
}

int32 FNFileSystem::chooseFilesToOpen(const char* title, CmLinkedList* result, CmLinkedList* fileTypes,
                                      int32 typeIndex, FPath* start, FPath* initial, int32 options, UWindow* owner)
{
    CmLinkedList chosen;
    chosen.setOwnership(CmContainer::kOwnsElements);
    int32 count = chooseFiles(kFileSelectOpenMultiple, title, fileTypes, typeIndex, start, initial, options, owner,
                              chosen);
    if (count > 0 && result) {
        // Sharing gives the result its own references, which keep the paths alive after the local
        // list releases its own. The caller's list stays in this mode.
        result->setOwnership(CmContainer::kSharesElements);
        CmIterator* it = chosen.newIterator();
        while (!it->done())
            result->append(it->next());
        delete it;
    }
    return count;
}

FPath* FNFileSystem::chooseFileToSave(const char* title, CmLinkedList* fileTypes, int32 typeIndex, FPath* start,
                                      FPath* initial, int32 options, UWindow* owner)
{
    CmLinkedList chosen;
    chosen.setOwnership(CmContainer::kOwnsElements);
    if (!chooseFiles(kFileSelectSave, title, fileTypes, typeIndex, start, initial, options, owner, chosen))
        return nullptr;
    return static_cast<FPath*>(chosen.removeFirst());
}

FPath* FNFileSystem::chooseFileToSaveOfType(const char* title, const FFileType& type, FPath* start, FPath* initial,
                                            int32 options, UWindow* owner)
{
    auto types = cmNew<CmLinkedList>();
    types->append(const_cast<FFileType*>(&type));
    return chooseFileToSave(title, types.get(), 0, start, initial, options, owner);
}

FPath* FNFileSystem::browse(int32 kind, FPath* start, const char* title)
{
    FNPath* startPath = fnfs_dialogs_detail::nativeStart(start);
    if (!startPath)
        startPath = defaultPath;
    CmLinkedList chosen;
    chosen.setOwnership(CmContainer::kOwnsElements);
    // No file types (index -1), no initial path and no options apply to a folder dialog.
    FFileSelectorRequest request = {kind, title, nullptr, -1, startPath, nullptr, 0, false, nullptr};
    CmObject* first = runFileSelector(request, chosen) > 0 ? chosen.getFirst() : nullptr;
    if (!first || !first->isTypeOf("FNPath"))
        return nullptr;
    FNPath* folder = static_cast<FNPath*>(first);
    folder->setPathType(FPath::kFolder);
    // Creation is tried only for the new-folder kind and only when the folder is missing. The
    // start path is overwritten after this check, so a cancelled or refused choice leaves it
    // unchanged.
    bool accepted = kind == kFileSelectNewFolder ? folderExists(folder) || createFolder(folder) : folderExists(folder);
    if (!accepted)
        return nullptr;
    *startPath = *folder;
    return static_cast<FPath*>(chosen.removeFirst());
}

FPath* FNFileSystem::browseForFolder(FPath* start, const char* title)
{
    return browse(kFileSelectNewFolder, start, title);
}

FPath* FNFileSystem::browseForFile(FPath* start, const char* title) { return browse(kFileSelectFolder, start, title); }
