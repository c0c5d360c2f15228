// A location in a file system: a name (the last component), the folder that holds it (ending with a
// backslash), a path type (0 file, 1 folder, 2 shortcut, 3) and a file type. The native Windows path and
// the URL derive from it. Components reach it through its FPathInterface part.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "platform/files/FFileType.h"
#include "platform/files/FPathInterface.h"

class FPath : public CmObject
{
    CM_CLASS(FPath, CmObject)
public:
    enum PathType : uint16 { kFile = 0, kFolder = 1, kShortcut = 2, kPathType3 = 3 };
    enum Flags : uint16 { kHidden = 1 };

    FPath();
    // Both texts taken as they are.
    FPath(const char* name, const char* folder, uint16 pathType);
    FPath(const char* fullPath, uint16 pathType);
    FPath(const FPath& other);
    FPath& operator=(const FPath& other);
    ~FPath() {}

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    bool isEqual(const CmObject* other) const override;
    int32 hash(int32 tableSize) const override;
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    virtual void setName(const char* name);
    virtual CmCString getName() const;
    // The text after the extension dot, with the file-type check; false when there is none.
    virtual bool getExtension(CmCString& out) const;
    // The name without its extension; the whole name without one; empty for a name like ".hidden".
    virtual bool getBaseName(CmCString& out, bool checkType) const;
    virtual bool makeUnique();
    virtual void setFileType(const FFileType& type);
    virtual void applyFileTypeExtension(bool replace);
    virtual void updateFileType(bool inspectContent);
    virtual bool isFile() const;
    virtual bool isFolder() const;
    virtual bool isShortcut() const;
    virtual bool isPathType3() const;
    virtual bool isVisible() const;
    // The current name becomes the last folder component; then name and path type are set.
    virtual void descend(const char* name, uint16 pathType);
    // Goes to the parent folder; false when there is none.
    virtual bool ascend();
    virtual bool isRoot() const;
    virtual bool isAbsolute() const;
    // A plain prefix test of the full texts; false unless `folder` is a folder path.
    virtual bool isInside(const FPath& folder) const;
    virtual bool getFolder(CmCString& out) const;
    virtual const CmCString& getFolderText() const;
    virtual void setFolder(const char* text);
    virtual bool getFullPath(CmCString& out) const;
    virtual void setFullPath(const char* text, uint16 pathType);
    virtual bool usesUrlSyntax() const;
    virtual bool isRootPath(const char* text) const;

    // Folder paths get the description "Directory"; a file path without a defined type is typed first.
    FFileType& getFileType();
    // Index of the extension's first character in the name, -1 for none.
    int32 findExtension(bool checkType) const;
    CmCString getFullPathText() const;

    uint16 getPathType() const { return pathType; }
    void setPathType(uint16 type) { pathType = type; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    const CmCString& getNameText() const { return name; }

    bool operator==(const FPath& other) const;
    bool operator!=(const FPath& other) const { return !(*this == other); }

    FPathInterface* getPathInterface() { return &pathPart; }

protected:
    CmCString name;
    FFileType fileType;
    uint16 flags;
    uint16 pathType;
    CmCString folder;

private:
    class InterfacePart : public FPathInterface
    {
    public:
        explicit InterfacePart(FPath* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override;
        uint32 CM_COMCALL release() override;
        tresult CM_COMCALL getFullPath(char* out) override;
        tresult CM_COMCALL setFullPath(const char* text, int32 pathType) override;
        tresult CM_COMCALL setName(const char* name) override;
        tresult CM_COMCALL getName(char* out) override;
        tresult CM_COMCALL getFolder(char* out) override;
        tresult CM_COMCALL getPathType(int32* out) override;
        tresult CM_COMCALL descend(const char* name, int32 pathType) override;
        tresult CM_COMCALL ascend() override;
        tresult CM_COMCALL getFileType(FFileTypeRecord* out) override;
        tresult CM_COMCALL setFileType(const FFileTypeRecord* in) override;
        tresult CM_COMCALL makeUnique() override;
        tresult CM_COMCALL clone(FPathInterface** out) override;
        tresult CM_COMCALL applyFileTypeExtension(int32 replace) override;
        tresult CM_COMCALL getExtension(char* out32) override;
        tresult CM_COMCALL getBaseName(char* out) override;

    private:
        FPath* owner;
    };

    InterfacePart pathPart;
};
