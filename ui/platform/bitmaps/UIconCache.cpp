/*
 * Fetches icons from the Windows shell, wraps them as bitmaps and keeps them in one list of
 * entries keyed by file type or by name. The first cache constructed becomes the process-wide one,
 * which the static getIconFor consults. Lookups go from the stored entries to the shell and then
 * to the default icons, and what the shell answers for a file type is stored on the way. The
 * setters pass one reference per icon to store, while the lookups return bitmaps the cache still
 * owns; only getIconFor and the icon makers give the caller a reference.
 */
#include "ui/platform/bitmaps/UIconCache.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmLinkedList.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/url/FUrl.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/bitmaps/UIconBitmap.h"
#include "ui/platform/bitmaps/UIconEntry.h"
#include "ui/platform/bitmaps/USkinBitmap.h"

#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstring>
#include <memory>

namespace {

const uint32 kFileAttributeNormal = 0x80;
const uint32 kIconFlag = 0x100;           // SHGFI_ICON
const uint32 kUseFileAttributes = 0x10;   // SHGFI_USEFILEATTRIBUTES
const uint32 kOpenIconFlag = 2;           // SHGFI_OPENICON
const uint32 kItemListFlag = 8;           // SHGFI_PIDL
const int32 kVolumeKinds = 0x7E;

HICON shellFileIcon(const char* text, uint32 attributes, uint32 flags)
{
    // Zeroed, so a failed call leaves a null icon and its return value need not be checked.
    SHFILEINFOA info = {};
    SHGetFileInfoA(text, attributes, &info, sizeof info, flags);
    return info.hIcon;
}

HICON shellSpecialFolderIcon(int32 folder, uint32 flags)
{
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return nullptr;
    LPITEMIDLIST items = nullptr;
    HICON icon = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, folder, &items)) && items) {
        SHFILEINFOA info = {};
        // The flags must contain kItemListFlag: it tells the shell that the first argument is an
        // item list and not a text.
        SHGetFileInfoA(reinterpret_cast<LPCSTR>(items), 0, &info, sizeof info, flags);
        icon = info.hIcon;
        // The list was allocated by the shell and has to go back through the shell's allocator.
        allocator->Free(items);
    }
    allocator->Release();
    return icon;
}

UIconCache::ShellCalls& shellCalls()
{
    // A local static is set up on first use, so the calls are ready even for code that runs during
    // static initialisation.
    static UIconCache::ShellCalls calls = {shellFileIcon, shellSpecialFolderIcon};
    return calls;
}

// Holds no reference: the constructor sets it when it is empty, and the destructor clears it only
// if it points to the cache being destroyed.
UIconCache* processCache = nullptr;

// SHGFI_SMALLICON for index 0, SHGFI_LARGEICON for index 1.
uint32 sizeFlag(int16 index) { return index == 0 ? 1 : 0; }

// A bitmap holding its own copy of the shell's icon; the shell's handle is destroyed.
UBitmap* bitmapOf(HICON icon)
{
    if (!icon)
        return nullptr;
    // UIconBitmap copies the icon, so the shell's handle can be destroyed right after.
    UBitmap* bitmap = new UIconBitmap(icon);
    DestroyIcon(icon);
    return bitmap;
}

const char* driveKindName(int32 kind)
{
    switch (kind) {
    case FNFileSystem::kDriveFixed:
        return "Harddisk";
    case FNFileSystem::kDriveRemovable:
        return "Floppy";
    case FNFileSystem::kDriveCompactDisc:
        return "CD-ROM";
    case FNFileSystem::kDriveRemote:
        return "Network Drive";
    // Other kinds have no name, and loadSystemIcons stores nothing for them; getDriveIcon, in
    // contrast, treats them as hard disks.
    default:
        return nullptr;
    }
}

} // namespace

UIconCache::ShellCalls UIconCache::installShellCalls(const ShellCalls& replacement)
{
    // The former calls are returned so that they can be put back. A replacement must be installed
    // before a cache is constructed if it is to see the requests for the folder icons.
    ShellCalls previous = shellCalls();
    shellCalls() = replacement;
    return previous;
}

UIconCache::UIconCache()
    : closedFolderIcon(nullptr), defaultIcons{nullptr, nullptr}, openFolderIcon(nullptr)
{
    entries.setOwnership(CmContainer::kOwnsElements);
    if (!processCache)
        processCache = this;
    // The default icons come first because the folder icons fall back on them.
    for (int16 index = 0; index < 2; ++index)
        defaultIcons[index] = newDefaultIcon(index);
    if (const FNPath* moduleFolder = UController::getModuleFolder()) {
        auto folder = CmRef<FNPath>::adopt(new FNPath(*moduleFolder));
        // Both folder icons are fetched in the small size only; requests for a large folder icon
        // get the same bitmap.
        closedFolderIcon = getSystemIcon(folder.get(), false, 0);
        openFolderIcon = getSystemIcon(folder.get(), true, 0);
    }
    // Folders never draw a null icon.
    for (UBitmap** icon : {&closedFolderIcon, &openFolderIcon})
        if (!*icon) {
            *icon = defaultIcons[0];
            (*icon)->addRef();
        }
}

UIconCache::~UIconCache()
{
    if (processCache == this)
        processCache = nullptr;
    entries.removeAll();
    // One bitmap may stand in several of these fields, but each field has its own reference, so
    // each is released.
    for (UBitmap* icon : {closedFolderIcon, defaultIcons[0], defaultIcons[1], openFolderIcon})
        if (icon)
            icon->release();
}

UIconCache* UIconCache::instance() { return processCache; }

UBitmap* UIconCache::getSystemIcon(FNPath* path, bool open, int16 index)
{
    if (!path)
        return nullptr;
    char text[FNPath::kMaxNativePath + 2] = {};
    path->getNativePath(text);
    // Without the backslash "C:" means the current folder of that drive, not its root. The two
    // spare bytes of the buffer leave room for it.
    if (std::strlen(text) == 2)
        std::strcat(text, "\\");
    uint32 flags = sizeFlag(index) | kIconFlag;
    // With this flag the shell goes by the name and the attributes passed, so the file need not
    // exist. A small icon for a file gives 0x1 + 0x100 + 0x10 = 0x111; a small open folder gives
    // 0x1 + 0x100 + 0x2 = 0x103, and the shell looks at the folder itself.
    if (!path->isFolder())
        flags |= kUseFileAttributes;
    if (open)
        flags |= kOpenIconFlag;
    return bitmapOf(shellCalls().fileIcon(text, kFileAttributeNormal, flags));
}

UBitmap* UIconCache::getSpecialFolderIcon(int32 folder, int16 index)
{
    return bitmapOf(shellCalls().specialFolderIcon(folder, sizeFlag(index) | kIconFlag | kItemListFlag));
}

UBitmap* UIconCache::newDefaultIcon(int16 index)
{
    const int32 side = GetSystemMetrics(index == 0 ? SM_CXSMICON : SM_CXICON);
    // Loaded without LR_SHARED, so the handle is ours and bitmapOf may destroy it.
    if (HICON icon = static_cast<HICON>(LoadImageA(nullptr, IDI_APPLICATION, IMAGE_ICON, side, side, 0)))
        return bitmapOf(icon);
    // Without a system icon: a transparent picture of the icon's size.
    return new UIconBitmap(UPoint(side, side), -1);
}

UIconEntry* UIconCache::findEntry(CmObject* key) const
{
    // File types and names share this list, so a key is compared with entries of both sorts. The
    // cast relies on store being the only place that appends.
    for (CmILink* link = entries.getHead(); link; link = link->getNext()) {
        UIconEntry* entry = static_cast<UIconEntry*>(link);
        if (entry->getKey() && entry->getKey()->isEqual(key))
            return entry;
    }
    return nullptr;
}

void UIconCache::store(CmObject* key, UBitmap* icon, int16 index)
{
    // Both sizes of a key live in one entry: the first icon creates it, and one for the other
    // index is added through setIcon.
    if (UIconEntry* entry = findEntry(key)) {
        key->release();
        if (entry->getIcon(index) == icon) {
            // The cache holds one reference to each stored icon.
            if (icon)
                icon->release();
            return;
        }
        entry->setIcon(index, icon);
        return;
    }
    entries.append(new UIconEntry(key, icon, index));
}

void UIconCache::setTypeIcon(const FFileType& type, UBitmap* icon, bool taken, int16 index)
{
    // store consumes one reference, so a caller that keeps its own needs a second one here.
    if (icon && !taken)
        icon->addRef();
    store(new FFileType(type), icon, index);
}

void UIconCache::setTypeSkinIcon(const FFileType& type, const char* bitmapName, int16 index)
{
    // The new bitmap's creation reference passes to the cache, hence taken is true.
    setTypeIcon(type, new USkinBitmap(bitmapName), true, index);
}

void UIconCache::setNamedIcon(const char* name, UBitmap* icon, bool taken, int16 index)
{
    if (icon && !taken)
        icon->addRef();
    store(new CmString(name ? name : ""), icon, index);
}

UBitmap* UIconCache::getTypeIcon(const FFileType& type, int16 index) const
{
    UIconEntry* entry = findEntry(const_cast<FFileType*>(&type));
    return entry ? entry->getIcon(index) : nullptr;
}

UBitmap* UIconCache::getNamedIcon(const char* name, int16 index) const
{
    // The key may live on the stack because findEntry only compares it.
    CmString key(name ? name : "");
    UIconEntry* entry = findEntry(&key);
    return entry ? entry->getIcon(index) : nullptr;
}

UBitmap* UIconCache::getDriveIcon(int32 kind, int16 index) const
{
    const char* name = kind == FNFileSystem::kDriveRemovable      ? "Floppy"
                       : kind == FNFileSystem::kDriveCompactDisc ? "CD-ROM"
                       : kind == FNFileSystem::kDriveRemote      ? "Network Drive"
                                                                 : "Harddisk";
    UBitmap* icon = getNamedIcon(name, index);
    return icon ? icon : defaultIcons[index];
}

void UIconCache::loadSystemIcons()
{
    const struct
    {
        const char* name;
        int32 folder;
    } places[] = {{"Desktop", CSIDL_DESKTOP}, {"My Computer", CSIDL_DRIVES}, {"Recycle Bin", CSIDL_BITBUCKET}};
    // Only the small size is filled, here and for the drives; getDriveIcon answers the large
    // default icon until a large one is registered.
    for (const auto& place : places) {
        UBitmap* icon = getSpecialFolderIcon(place.folder, 0);
        if (!icon) {
            icon = defaultIcons[0];
            // setNamedIcon takes over a reference, and the one in defaultIcons has to remain.
            icon->addRef();
        }
        setNamedIcon(place.name, icon, true, 0);
    }

    CmLinkedList volumes;
    volumes.setOwnership(CmContainer::kOwnsElements);
    FNFileSystem* system = FNFileSystem::instance();
    system->listVolumes(volumes, kVolumeKinds);
    std::unique_ptr<CmIterator> it(volumes.newIterator());
    // Drives of one kind share a name, so with two hard disks the icon of the one listed last
    // stays.
    while (!it->done()) {
        FNPath* root = static_cast<FNPath*>(it->next());
        UBitmap* icon = getSystemIcon(root, false, 0);
        if (!icon)
            continue;
        // The cache adds its own reference, and ours is released below in either case; for a kind
        // without a name that frees the bitmap.
        if (const char* name = driveKindName(system->getDriveKind(root)))
            setNamedIcon(name, icon, false, 0);
        icon->release();
    }
}

UBitmap* UIconCache::getIcon(FPath* path, bool open, int16 index)
{
    if (!path)
        return nullptr;
    UBitmap* icon = findIcon(path, open, index);
    return icon ? icon : defaultIcons[index];
}

UBitmap* UIconCache::findIcon(FPath* path, bool open, int16 index)
{
    if (path->isTypeOf("FUrl")) {
        FUrl* url = static_cast<FUrl*>(path);
        // An icon registered under the protocol's name wins over one for the file type.
        if (UBitmap* icon = getNamedIcon(url->getProtocol().getText(), index))
            return icon;
        if (!url->getFileType().isDefined())
            return defaultIcons[index];
        // Only the URL's name is resolved, as if it were a local file, so its extension decides. A
        // name ending in "exe" finds nothing and gets the default icon. The bitmap outlives this
        // temporary path because the cache holds it.
        auto file = CmRef<FNPath>::adopt(new FNPath(url->getName().getText(), FPath::kFile));
        UBitmap* icon = findIcon(file.get(), open, index);
        return icon ? icon : defaultIcons[index];
    }
    if (path->isFolder())
        return open ? openFolderIcon : closedFolderIcon;

    FFileType& type = path->getFileType();
    // Looked up before the extensions are excluded below, so an icon the program registered for
    // "exe" is still used. An entry without a valid icon in this size falls through to the shell.
    if (UIconEntry* entry = findEntry(&type)) {
        UBitmap* icon = entry->getIcon(index);
        if (icon && icon->isValid())
            return icon;
    }
    if (!path->isClass("FNPath"))
        return nullptr;
    // A native path without extension carries the marker "???" as its type's extension. Shortcuts and
    // programs carry icons of their own: never cached by type.
    const CmCString& extension = type.getExtension();
    if (extension.isEmpty() || extension.compare("???", kCaseDefault) == 0 ||
        extension.compare("lnk", kCaseDefault) == 0 || extension.compare("exe", kCaseDefault) == 0)
        return nullptr;
    UBitmap* icon = getSystemIcon(static_cast<FNPath*>(path), open, index);
    if (!icon)
        return nullptr;
    // The cache takes the only reference, so the returned bitmap lasts until it is replaced or the
    // cache goes. The entry does not record the open flag: the first answer serves both states.
    setTypeIcon(type, icon, true, index);
    return icon;
}

UBitmap* UIconCache::getIconFor(FPath* path, int16 index)
{
    if (!path)
        return nullptr;
    const bool native = path->isTypeOf("FNPath");
    // Roots are asked first, since findIcon would answer a root that counts as a folder with the
    // general folder icon. Bitmaps from getSystemIcon are new and already the caller's, so they
    // need no further reference, unlike the cached ones below.
    if (native && path->isRoot())
        if (UBitmap* icon = getSystemIcon(static_cast<FNPath*>(path), false, index))
            return icon;
    if (processCache) {
        UBitmap* icon = processCache->findIcon(path, false, index);
        if (icon && icon->isValid()) {
            icon->addRef();
            return icon;
        }
    }
    // Reached by what the cache does not resolve, such as shortcuts and programs, which are asked
    // of the shell again on each call, and by all native paths when there is no cache.
    if (native)
        if (UBitmap* icon = getSystemIcon(static_cast<FNPath*>(path), false, index))
            return icon;
    if (processCache) {
        processCache->defaultIcons[index]->addRef();
        return processCache->defaultIcons[index];
    }
    // Without a cache there is no shared default icon, so the caller gets a new one.
    return newDefaultIcon(index);
}
