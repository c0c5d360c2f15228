// The native Windows path: backslash separators, drive and network roots, case-insensitive equality,
// native texts with the 260-byte limit, relative paths with ".." steps, unique names ("-%02d"), legal
// file names, the program's folder locations and the binary archive form.
#pragma once

#include "platform/files/FPath.h"

class FNPath : public FPath
{
    CM_CLASS(FNPath, FPath)
public:
    enum : int32 { kMaxNativePath = 260 };

    explicit FNPath(uint16 pathType = kFile);
    // An entry named `name` inside the folder that `folderPath` denotes.
    FNPath(const char* name, const FPath& folderPath, uint16 pathType);
    FNPath(const FNPath& other);
    // From a native text.
    FNPath(const char* nativeText, uint16 pathType);
    // `target` expressed relative to the folder path `base`.
    FNPath(const FNPath& base, const FNPath& target);
    // A name inside one of the folder locations (1 settings, 2 temporary, 3 program, 4 system).
    FNPath(const char* name, int32 kind, uint16 pathType, const char* subPath, bool create);
    FNPath& operator=(const FNPath& other);
    ~FNPath() {}

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "Name" (always), "Path" (the folder, when not empty), "Type" (the path type, when not 0) and
    // "FileType" (nested, for a defined type of a path that is no folder). Restoring needs "Name".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    bool makeUnique() override;
    void applyFileTypeExtension(bool replace) override;
    void updateFileType(bool inspectContent) override;
    bool isAbsolute() const override;
    bool getFullPath(CmCString& out) const override;
    void setFullPath(const char* text, uint16 pathType) override;
    bool usesUrlSyntax() const override;
    bool isRootPath(const char* text) const override;

    // Makes name and folder legal texts for the file system.
    virtual bool makeLegal(char replacement);
    virtual int32 getListedSize() const;
    // Folder and name into a buffer of at least 260 bytes; an empty text when they need 260 or more.
    virtual void getNativePath(char* out) const;
    virtual void setNativePath(const char* text);

    bool operator==(const FNPath& other) const;
    bool operator!=(const FNPath& other) const { return !(*this == other); }

    bool setSpecialFolder(int32 kind, const char* subPath, bool create);
    bool computeRelative(const FNPath& base, const FNPath& target);
    bool makeRelative(const FNPath& base);
    // A new path (the caller owns it) for this relative path applied to base; null when this is absolute.
    FNPath* resolveRelative(const FNPath& base) const;
    bool makeAbsolute(const FNPath& base);
    // The full path as the text under the key in the settings group "Default Paths" (nothing for a
    // null or empty key).
    void storeAsDefaultPath(const char* key) const;
    // Name, folder and file type from the text under the key, the path type kept; false when the key
    // holds no text.
    [[nodiscard]] bool loadDefaultPath(const char* key);

    void setListedSize(int32 size) { listedSize = size; }

    // The creation function offered to components: a new empty native file path's interface.
    static FPathInterface* createHostInstance();
    // Whether a name can only stand as one component inside its folder: not empty, not "." or "..", no
    // control characters or \ / : * ? " < > |, no trailing dot or blank, no device name.
    static bool isSafeComponent(const char* name);
    // A name the system takes for a device whatever the folder: "CON", "PRN", "AUX", "NUL", "CONIN$",
    // "CONOUT$", "CLOCK$", "COM" or "LPT" with one digit (the superscripts 1 to 3 of the code page
    // included), in any case, with any extension and with blanks before it ("nul .txt").
    static bool isDeviceName(const char* name);

private:
    int32 listedSize;
};
