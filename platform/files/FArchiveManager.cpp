#include "platform/files/FArchiveManager.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmTHashTable.h"
#include "platform/files/FFileSystem.h"

#include <cstring>
#include <string>

struct ArchiveTableItem
{
    CmCString key;
    FileSystemEntry* entry = nullptr;

    bool operator==(const ArchiveTableItem& other) const { return key.compare(other.key, kCaseDefault) == 0; }
    bool operator<(const ArchiveTableItem& other) const { return key.compare(other.key, kCaseDefault) < 0; }
};

CM_REGISTER_CLASS(FFileIteratorUrlWrapper, 0);

namespace {

FArchiveManager* gArchiveManager = nullptr;

const char* archiveTextOf(const FPath* path)
{
    return path->getFolderText().isEmpty() ? path->getNameText().getText() : path->getFolderText().getText();
}

std::string archiveUpper(const char* text)
{
    std::string s(text ? text : "");
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

std::string archiveLower(const char* text)
{
    std::string s(text ? text : "");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

int32 archiveHashItem(const ArchiveTableItem& item, int32 n) { return FArchiveManager::hashName(item.key.getText(), n); }

// Index of the "://" that makes a text an archive path, -1 for none.
int32 archiveSeparator(const char* text)
{
    if (!text)
        return -1;
    const char* found = std::strstr(text, "://");
    return found && found > text ? int32(found - text) : -1;
}

} // namespace

FileSystemEntry::~FileSystemEntry()
{
    if (source)
        source->unmounted();
}

// The iterator over a folder inside an archive.

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper() : innerPath(nullptr), inner(nullptr) {}

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper(FPath* path, FileSystemEntry* entry)
    : FFileIterator(path), innerPath(path), inner(nullptr)
{
    if (innerPath)
        innerPath->incRef();
    if (entry && innerPath) {
        prefix = entry->type;
        prefix.append("://");
        prefix.append(entry->name);
        if (entry->fileSystem)
            inner = entry->fileSystem->newIterator(innerPath, 1);
    }
}

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper(const FFileIteratorUrlWrapper& other)
    : FFileIterator(other), innerPath(other.innerPath), prefix(other.prefix), inner(nullptr)
{
    if (innerPath)
        innerPath->incRef();
    if (other.inner)
        inner = static_cast<FFileIterator*>(other.inner->clone());
}

FFileIteratorUrlWrapper::~FFileIteratorUrlWrapper()
{
    if (inner)
        inner->release();
    if (innerPath)
        innerPath->release();
}

FPath* FFileIteratorUrlWrapper::wrap(FPath* entry)
{
    if (!entry)
        return nullptr;
    CmCString text(prefix);
    text.append(entry->getFullPathText());
    current.setFullPath(text.getText(), entry->getPathType());
    current.updateFileType(false);
    return &current;
}

FPath* FFileIteratorUrlWrapper::getCurrent() { return inner ? wrap(inner->getCurrent()) : nullptr; }
FPath* FFileIteratorUrlWrapper::next() { return inner ? wrap(inner->next()) : nullptr; }

// The manager.

FArchiveManager::FArchiveManager() : table(new CmTHashTable<ArchiveTableItem, CmTTraits<ArchiveTableItem>>(10))
{
    table->setHashFunction(&archiveHashItem);
}

FArchiveManager::~FArchiveManager()
{
    while (table->getCount() > 0) {
        ArchiveTableItem item = *table->at(0);
        table->remove(item);
        if (item.entry)
            item.entry->release();
    }
    delete table;
}

FArchiveManager* FArchiveManager::instance()
{
    if (!gArchiveManager)
        gArchiveManager = new FArchiveManager();
    return gArchiveManager;
}

void FArchiveManager::releaseInstance()
{
    delete gArchiveManager;
    gArchiveManager = nullptr;
}

int32 FArchiveManager::hashName(const char* text, int32 n)
{
    if (!text || n <= 0)
        return 0;
    uint32 h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        h = ((h << 6) + *p) % uint32(n);
    return int32(h);
}

bool FArchiveManager::mount(FArchiveMountSource* source)
{
    if (!source)
        return false;
    FileSystemEntry* entry = new FileSystemEntry(source);
    if (!source->getMountInfo(&entry->fileSystem, entry->type, entry->name) || entry->name.isEmpty()) {
        entry->release();
        return false;
    }
    ArchiveTableItem item;
    item.key = archiveUpper(entry->name.getText()).c_str();
    item.entry = entry;
    if (table->find(item) != table->getSpare() || !table->add(item)) {
        entry->release();
        return false;
    }
    return true;
}

int32 FArchiveManager::countEntries() const { return table->getCount(); }

FileSystemEntry* FArchiveManager::entryAt(int32 index) const
{
    ArchiveTableItem* item = table->at(index);
    return item != table->getSpare() ? item->entry : nullptr;
}

FileSystemEntry* FArchiveManager::findEntry(const char* name) const
{
    if (!name)
        return nullptr;
    const std::string forms[] = {name, archiveUpper(name), archiveLower(name)};
    for (const std::string& form : forms) {
        ArchiveTableItem probe;
        probe.key = form.c_str();
        ArchiveTableItem* found = table->find(probe);
        if (found != table->getSpare())
            return found->entry;
    }
    return nullptr;
}

bool FArchiveManager::isMounted(const FPath* path) const
{
    CmCString name;
    return path && getArchiveNameOfPath(path, name) && contains(name.getText());
}

bool FArchiveManager::isMountedText(const char* text) const
{
    int32 at = archiveSeparator(text);
    if (at < 0)
        return false;
    std::string name(text + at + 3);
    size_t slash = name.find('\\');
    if (slash != std::string::npos)
        name.resize(slash);
    return !name.empty() && contains(name.c_str());
}

FFileSystem* FArchiveManager::getFileSystem(const FPath* path) const
{
    CmCString name;
    if (!path || !getArchiveNameOfPath(path, name))
        return nullptr;
    FileSystemEntry* entry = findEntry(name.getText());
    return entry ? entry->fileSystem : nullptr;
}

FPath* FArchiveManager::toInnerPath(const FPath* path) const
{
    CmCString key;
    if (!path || !getArchiveKey(path, key))
        return nullptr;
    CmCString full = path->getFullPathText();
    int32 n = key.length();
    if (full.length() < n || full.compare(key.getText(), n, kCaseInsensitive) != 0)
        return nullptr;
    std::string rest(full.getText() + n);
    if (rest.empty())
        rest = "\\";
    if (rest[0] != '\\')
        return nullptr;
    return new FPath(rest.c_str(), path->getPathType());
}

FFileIterator* FArchiveManager::newIterator(const FPath* path) const
{
    CmCString name;
    if (!path || !getArchiveNameOfPath(path, name))
        return nullptr;
    FileSystemEntry* entry = findEntry(name.getText());
    if (!entry)
        return nullptr;
    FPath* inner = toInnerPath(path);
    if (!inner)
        return nullptr;
    FFileIterator* iterator = new FFileIteratorUrlWrapper(inner, entry);
    inner->release();
    return iterator;
}

FNPath* FArchiveManager::getRootPath(const char* name) const
{
    FileSystemEntry* entry = findEntry(name);
    if (!entry)
        return nullptr;
    CmCString text(entry->type);
    text.append("://");
    text.append(entry->name);
    FNPath* root = new FNPath(FPath::kFolder);
    root->setFolder(nullptr);
    root->setNativePath(text.getText());
    root->setPathType(FPath::kFolder);
    return root;
}

void FArchiveManager::addRootPaths(CmLinkedList& list) const
{
    CmTHashIterator<ArchiveTableItem, CmTTraits<ArchiveTableItem>> it(table);
    while (!it.done()) {
        ArchiveTableItem* item = it.next();
        if (!item->entry)
            continue;
        FNPath* root = getRootPath(item->entry->name.getText());
        if (root && (!list.append(root) || list.getOwnership() == 2))
            root->release();
    }
}

FNPath* FArchiveManager::getRootPathAt(int32 index) const
{
    FileSystemEntry* entry = entryAt(index);
    return entry ? getRootPath(entry->name.getText()) : nullptr;
}

bool FArchiveManager::getArchiveType(const char* text, CmCString& out)
{
    int32 at = archiveSeparator(text);
    if (at < 0)
        return false;
    out.assign(text, at);
    return true;
}

bool FArchiveManager::getArchiveName(const char* text, CmCString& out)
{
    int32 at = archiveSeparator(text);
    if (at < 0 || text[at + 3] == 0)
        return false;
    std::string name(text + at + 3);
    size_t slash = name.find('\\');
    if (slash != std::string::npos)
        name.resize(slash);
    out = archiveUpper(name.c_str()).c_str();
    return true;
}

bool FArchiveManager::getArchiveNameOfPath(const FPath* path, CmCString& out)
{
    return path && getArchiveName(archiveTextOf(path), out);
}

bool FArchiveManager::getArchiveKey(const FPath* path, CmCString& out)
{
    CmCString type, name;
    if (!path || !getArchiveType(archiveTextOf(path), type) || !getArchiveNameOfPath(path, name))
        return false;
    out = type;
    out.append("://");
    out.append(name);
    return true;
}

bool FArchiveManager::isArchiveRootText(const char* text)
{
    int32 at = archiveSeparator(text);
    if (at < 0)
        return false;
    const char* rest = text + at + 3;
    if (std::strcmp(rest, "\\") == 0)
        return true;
    const char* slash = std::strchr(rest, '\\');
    if (slash == rest || *rest == 0)
        return false;
    return !slash || slash[1] == 0;
}

bool FArchiveManager::isArchiveRoot(const FPath* path) { return path && isArchiveRootText(path->getFullPathText().getText()); }
