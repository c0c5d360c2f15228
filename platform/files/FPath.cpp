#include "platform/files/FPath.h"

#include "core/CmClassRecord.h"
#include "platform/files/FPathText.h"

#include <cstring>
#include <string>

CM_REGISTER_CLASS(FPath, 0);
CM_DEFINE_IID(FPathInterface, 0xA1C994FE, 0x749E4BFD, 0xAE8F5A05, 0x5AFE8B5E);
const FUID FPathInterface::iid2(0x6A5B5808, 0x6DF24D23, 0x9BE7B86E, 0x0540D4BC);

namespace {

// Caller buffers of the path interface: 260 bytes (the system's path limit); 1,024 for the text of a URL.
const int32 kPathInterfaceBuffer = 260;
const int32 kUrlInterfaceBuffer = 1024;

tresult pathCopyOut(char* out, const char* text, int32 capacity)
{
    if (!out)
        return kInvalidArgument;
    size_t n = std::strlen(text);
    if (n >= size_t(capacity)) {
        out[0] = 0; // never cut a path into another one
        return kResultFalse;
    }
    std::memcpy(out, text, n + 1);
    return kResultOk;
}

uint16 pathTypeOf(int32 type) { return type >= 1 && type <= 3 ? uint16(type) : uint16(FPath::kFile); }

} // namespace

FPath::FPath() : flags(0), pathType(kFile), pathPart(this) {}

FPath::FPath(const char* nameText, const char* folderText, uint16 type)
    : name(nameText), flags(0), pathType(type), folder(folderText), pathPart(this)
{
}

FPath::FPath(const char* fullPath, uint16 type) : flags(0), pathType(type), pathPart(this)
{
    FPath::setFullPath(fullPath, type);
}

FPath::FPath(const FPath& other)
    : CmObject(other), name(other.name), fileType(other.fileType), flags(other.flags), pathType(other.pathType),
      folder(other.folder), pathPart(this)
{
}

FPath& FPath::operator=(const FPath& other)
{
    if (&other != this) {
        name = other.name;
        folder = other.folder;
        pathType = other.pathType;
        fileType = other.fileType;
        flags = other.flags;
    }
    return *this;
}

tresult CM_COMCALL FPath::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (FUID::equal(iidBytes, FPathInterface::iid.bytes()) || FUID::equal(iidBytes, FPathInterface::iid2.bytes())) {
        incRef();
        *obj = static_cast<FPathInterface*>(&pathPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

bool FPath::isEqual(const CmObject* other) const
{
    return other && other->isTypeOf("FPath") && *this == *static_cast<const FPath*>(other);
}

bool FPath::operator==(const FPath& other) const
{
    return name.compare(other.name, kCaseDefault) == 0 && folder.compare(other.folder, kCaseDefault) == 0;
}

int32 FPath::hash(int32 tableSize) const
{
    if (tableSize <= 0)
        return 0;
    uint32 n = uint32(tableSize);
    uint32 h = 0;
    for (const char* p = folder.getText(); *p; ++p)
        h = ((h << 6) + uint32(int32(int8(*p)))) % n;
    for (const char* p = name.getText(); *p; ++p)
        h = ((h << 6) + uint32(int32(int8(*p)))) % n;
    return int32(h);
}

// A plain path is not stored in binary archives.
bool FPath::load(FArchive&) { return false; }
bool FPath::save(FArchive&) { return false; }

void FPath::setName(const char* text) { name = text; }
CmCString FPath::getName() const { return name; }

int32 FPath::findExtension(bool checkType) const
{
    const char* text = name.getText();
    int32 dot = pathtext::findLast(text, '.');
    if (dot < 0)
        return -1;
    const char* ext = text + dot + 1;
    if (checkType && fileType.isDefined()) {
        bool accepted = (!fileType.getExtension().isEmpty() && fileType.getExtension().compare(ext, kCaseInsensitive) == 0) ||
                        (!fileType.getUnixExtension().isEmpty() &&
                         fileType.getUnixExtension().compare(ext, kCaseInsensitive) == 0);
        return accepted ? dot + 1 : -1;
    }
    return std::strchr(ext, ' ') ? -1 : dot + 1;
}

bool FPath::getExtension(CmCString& out) const
{
    int32 index = findExtension(true);
    if (index < 0)
        return false;
    out = name.getText() + index;
    return true;
}

bool FPath::getBaseName(CmCString& out, bool checkType) const
{
    int32 index = findExtension(checkType);
    if (index < 0)
        out = name;
    else
        out.assign(name.getText(), index - 1);
    return true;
}

bool FPath::makeUnique() { return false; }
void FPath::setFileType(const FFileType& type) { fileType = type; }
void FPath::applyFileTypeExtension(bool) {}

void FPath::updateFileType(bool)
{
    int32 index = findExtension(false);
    const char* ext = index >= 0 ? name.getText() + index : "???";
    fileType.setExtension(ext);
    fileType.setUnixExtension(ext);
}

bool FPath::isFile() const { return pathType == kFile; }
bool FPath::isFolder() const { return pathType == kFolder; }
bool FPath::isShortcut() const { return pathType == kShortcut; }
bool FPath::isPathType3() const { return pathType == kPathType3; }
bool FPath::isVisible() const { return (flags & kHidden) == 0; }

void FPath::descend(const char* newName, uint16 type)
{
    if (!folder.isEmpty() && !pathtext::endsWith(folder.getText(), '\\'))
        folder.append('\\');
    if (!name.isEmpty()) {
        folder.append(name);
        folder.append('\\');
    }
    name = newName;
    pathType = type;
}

bool FPath::ascend()
{
    pathType = kFolder;
    if (!isRootPath(folder.getText())) {
        if (folder.isEmpty())
            return false;
        std::string text(folder.getText());
        while (text.size() > 1 && pathtext::endsWith(text.c_str(), '\\'))
            text.pop_back();
        folder = text.c_str();
        int32 slash = pathtext::findLast(text.c_str(), '\\');
        if (slash < 0)
            return false;
        name = text.c_str() + slash + 1;
        folder.assign(text.c_str(), slash + 1);
        return true;
    }
    if (name.isEmpty())
        return false;
    name = nullptr;
    const char* text = folder.getText();
    if (pathtext::endsWith(text, '\\') && text[0] != '\\')
        folder.resize(folder.length() - 1);
    return true;
}

bool FPath::isRoot() const { return isRootPath(getFullPathText().getText()); }

bool FPath::isAbsolute() const { return folder.isEmpty() || folder.getText()[0] == '\\'; }

bool FPath::isInside(const FPath& other) const
{
    if (!other.isFolder())
        return false;
    CmCString mine, theirs;
    getFullPath(mine);
    other.getFullPath(theirs);
    int32 n = theirs.length();
    if (n == 0 || n > mine.length())
        return false;
    if (usesUrlSyntax() != other.usesUrlSyntax())
        return false;
    const char* a = mine.getText();
    const char* b = theirs.getText();
    for (int32 i = 0; i < n; ++i) {
        char x = usesUrlSyntax() ? a[i] : pathtext::upperAscii(a[i]);
        char y = usesUrlSyntax() ? b[i] : pathtext::upperAscii(b[i]);
        if (x != y)
            return false;
    }
    return true;
}

bool FPath::getFolder(CmCString& out) const
{
    out = folder;
    return true;
}

const CmCString& FPath::getFolderText() const { return folder; }

void FPath::setFolder(const char* text)
{
    folder = text;
    if (!folder.isEmpty() && !pathtext::endsWith(folder.getText(), '\\'))
        folder.append('\\');
}

bool FPath::getFullPath(CmCString& out) const
{
    out = folder;
    out.append(name);
    return true;
}

CmCString FPath::getFullPathText() const
{
    CmCString text;
    getFullPath(text);
    return text;
}

void FPath::setFullPath(const char* text, uint16 type)
{
    pathType = type;
    folder = text;
    if (isRootPath(text)) {
        pathType = kFolder;
        return;
    }
    if (isEmptyText(text))
        return;
    std::string work(text);
    if (work.back() == '\\')
        work.pop_back();
    size_t slash = work.rfind('\\');
    if (slash == std::string::npos) {
        folder = work.c_str();
        return;
    }
    size_t start = slash + 1;
    while (start < work.size() && work[start] == '\\')
        ++start;
    name = work.c_str() + start;
    folder.assign(work.c_str(), int32(slash + 1));
}

bool FPath::usesUrlSyntax() const { return true; }

bool FPath::isRootPath(const char* text) const { return text && std::strcmp(text, "\\") == 0; }

FFileType& FPath::getFileType()
{
    if (pathType == kFolder) {
        if (fileType.getDescription().isEmpty())
            fileType.setDescription("Directory");
    } else if (!fileType.isDefined()) {
        updateFileType(true);
    }
    return fileType;
}

// The interface part.

tresult CM_COMCALL FPath::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL FPath::InterfacePart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL FPath::InterfacePart::release() { return owner->release(); }

tresult CM_COMCALL FPath::InterfacePart::getFullPath(char* out)
{
    int32 capacity = owner->isTypeOf("FUrl") ? kUrlInterfaceBuffer : kPathInterfaceBuffer;
    return pathCopyOut(out, owner->getFullPathText().getText(), capacity);
}

tresult CM_COMCALL FPath::InterfacePart::setFullPath(const char* text, int32 type)
{
    owner->setFullPath(text, pathTypeOf(type));
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::setName(const char* text)
{
    owner->setName(text);
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::getName(char* out)
{
    return pathCopyOut(out, owner->name.getText(), kPathInterfaceBuffer);
}

tresult CM_COMCALL FPath::InterfacePart::getFolder(char* out)
{
    return pathCopyOut(out, owner->folder.getText(), kPathInterfaceBuffer);
}

tresult CM_COMCALL FPath::InterfacePart::getPathType(int32* out)
{
    if (!out)
        return kInvalidArgument;
    if (owner->pathType <= kPathType3)
        *out = owner->pathType;
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::descend(const char* text, int32 type)
{
    owner->descend(text, pathTypeOf(type));
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::ascend()
{
    owner->ascend();
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::getFileType(FFileTypeRecord* out)
{
    if (!out)
        return kInvalidArgument;
    owner->getFileType().toRecord(*out);
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::setFileType(const FFileTypeRecord* in)
{
    if (!in)
        return kInvalidArgument;
    FFileType type;
    type.fromRecord(*in);
    owner->setFileType(type);
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::makeUnique()
{
    owner->makeUnique();
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::clone(FPathInterface** out)
{
    if (!out)
        return kInvalidArgument;
    CmObject* copy = owner->clone();
    FPath* path = copy && copy->isTypeOf("FPath") ? static_cast<FPath*>(copy) : nullptr;
    if (!path && copy)
        copy->release();
    *out = path ? &path->pathPart : nullptr;
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::applyFileTypeExtension(int32 replace)
{
    owner->applyFileTypeExtension(replace != 0);
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::getExtension(char* out32)
{
    CmCString ext;
    if (!out32 || !owner->getExtension(ext) || ext.length() >= 32)
        return kResultFalse;
    std::memcpy(out32, ext.getText(), size_t(ext.length()) + 1);
    return kResultOk;
}

tresult CM_COMCALL FPath::InterfacePart::getBaseName(char* out)
{
    CmCString base;
    owner->getBaseName(base, false);
    return pathCopyOut(out, base.getText(), kPathInterfaceBuffer);
}
