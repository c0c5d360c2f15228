// The system shell's icons as bitmaps, kept for file and folder browsers: one icon per file type (asked
// of the shell by extension, so all files of a type share one bitmap), the closed and open folder icons,
// the icons of the special places "Desktop", "My Computer" and "Recycle Bin", one icon per kind of drive
// ("Harddisk", "Floppy", "CD-ROM", "Network Drive") and icons the program registers under a name or for
// a file type. Each cached icon exists in two sizes (index 0 small, 1 large; callers pass only these).
// Where the shell has no icon (Wine lacks some), the answers meant for drawing give the default icon.
#pragma once

#include "core/containers/CmILinkedList.h"

struct HICON__;
class CmString;
class FFileType;
class FNPath;
class FPath;
class UBitmap;
class UIconEntry;

class UIconCache : public CmObject
{
    CM_CLASS_AS_BASE(UIconCache, CmObject)
public:
    // The shell calls behind the icon makers; tests install calls that record. Each answers an icon
    // handle the caller destroys, or null.
    struct ShellCalls
    {
        // SHGetFileInfoA on a native path text with the attributes and flags.
        HICON__* (*fileIcon)(const char* text, uint32 attributes, uint32 flags);
        // SHGetFileInfoA on the item list of a special folder (CSIDL number) with the flags.
        HICON__* (*specialFolderIcon)(int32 folder, uint32 flags);
    };
    static ShellCalls installShellCalls(const ShellCalls& replacement);

    // Makes the folder icons; becomes the process-wide cache when there is none.
    UIconCache();
    ~UIconCache();

    // The process-wide cache, or null.
    static UIconCache* instance();

    // The shell's icon of a native path (a new bitmap the caller owns) or null. Files are asked by
    // extension only; a bare drive ("C:") is asked as its root.
    static UBitmap* getSystemIcon(FNPath* path, bool open, int16 index);
    // The shell's icon of a special folder (a CSIDL number) or null.
    static UBitmap* getSpecialFolderIcon(int32 folder, int16 index);
    // A new bitmap of the system's generic application icon in the size of the index; never null.
    static UBitmap* newDefaultIcon(int16 index);

    UIconEntry* findEntry(CmObject* key) const;
    // With taken the cache takes over the caller's reference, else it adds its own.
    void setTypeIcon(const FFileType& type, UBitmap* icon, bool taken, int16 index);
    void setTypeSkinIcon(const FFileType& type, const char* bitmapName, int16 index);
    void setNamedIcon(const char* name, UBitmap* icon, bool taken, int16 index);
    // No reference added; null when none is stored.
    UBitmap* getTypeIcon(const FFileType& type, int16 index) const;
    UBitmap* getNamedIcon(const char* name, int16 index) const;
    // The icon of a drive kind (4 floppy, 8 compact disc, 32 network, any other a hard disk); the
    // default icon when none is stored.
    UBitmap* getDriveIcon(int32 kind, int16 index) const;
    // Fills the special places and the drive kinds from the shell.
    void loadSystemIcons();

    // The icon to draw for a path, without a reference: findIcon's answer, else the default icon; null
    // only for a null path.
    UBitmap* getIcon(FPath* path, bool open, int16 index);
    // The cached resolution (the path must not be null): null for shortcuts, programs, paths without an
    // extension, paths other than native ones and files the shell has no icon for.
    UBitmap* findIcon(FPath* path, bool open, int16 index);
    // An icon for the path with a reference the caller releases: a drive root's own icon, the cached one,
    // the shell's, else the default icon; null only for a null path.
    static UBitmap* getIconFor(FPath* path, int16 index);

    UBitmap* getFolderIcon(bool open) const { return open ? openFolderIcon : closedFolderIcon; }
    UBitmap* getDefaultIcon(int16 index) const { return defaultIcons[index]; }
    int32 countEntries() const { return entries.getCount(); }

private:
    UIconCache(const UIconCache&) = delete;
    UIconCache& operator=(const UIconCache&) = delete;

    // Stores the icon (the reference is the cache's) under the key; a new entry takes over the key,
    // otherwise the key is released.
    void store(CmObject* key, UBitmap* icon, int16 index);

    UBitmap* closedFolderIcon;
    UBitmap* defaultIcons[2];
    UBitmap* openFolderIcon;
    CmILinkedList entries;
};
