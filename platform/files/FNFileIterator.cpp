/*
 * Lists a disk folder through the Windows find functions, one entry ahead of the caller. The
 * search data always describes the entry the iterator stands on; getCurrent turns it into a path
 * object held by the iterator, and next does the same and then moves the search on. That single
 * path object is refilled for each entry, so a caller who wants to keep one must copy it.
 * Starting, restarting and changing the folder all pass through restart, and the interface part
 * forwards to the iterator that contains it.
 */
#include "platform/files/FNFileIterator.h"

#include "core/CmClassRecord.h"
#include "platform/files/FPathText.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

CM_REGISTER_CLASS(FNFileIterator, 0);

const FUID FNFileIteratorInterface::iid(0x0E02C7B9, 0xED1D4612, 0xAEFCDB68, 0x382D04ED);

namespace {

WIN32_FIND_DATAA* iteratorFindData(void* p) { return static_cast<WIN32_FIND_DATAA*>(p); }

bool iteratorIsDotEntry(const char* name, const char* dots) { return std::strcmp(name, dots) == 0; }

} // namespace

FNFileIterator::FNFileIterator(FPath* folderPath, uint8 iteratorMode)
    : FFileIterator(folderPath), mode(iteratorMode), folder(nullptr), findHandle(nullptr),
      findData(std::calloc(1, sizeof(WIN32_FIND_DATAA))), done(true), position(0), iteratorPart(this)
{
    init(folderPath, iteratorMode);
}

FNFileIterator::FNFileIterator(const FNFileIterator& other)
    : FFileIterator(other), mode(other.mode), folder(nullptr), findHandle(nullptr),
      findData(std::calloc(1, sizeof(WIN32_FIND_DATAA))), done(true), position(0), iteratorPart(this)
{
    // A search handle cannot be shared, so the copy opens its own search and steps forward until
    // it reaches the other's position or the entries run out.
    init(other.folderPath, other.mode);
    while (position < other.position && !done)
        step();
}

FNFileIterator::~FNFileIterator()
{
    closeSearch();
    std::free(findData);
}

void FNFileIterator::init(FPath* folderPath, uint8 iteratorMode)
{
    this->folderPath = folderPath;
    mode = iteratorMode;
    // The type is checked before the cast; a path of another kind leaves the folder null, and the
    // iterator then has no entries.
    folder = folderPath && folderPath->isTypeOf("FNPath") ? static_cast<FNPath*>(folderPath) : nullptr;
    restart();
}

void FNFileIterator::closeSearch()
{
    if (findHandle) {
        FindClose(static_cast<HANDLE>(findHandle));
        findHandle = nullptr;
    }
}

bool FNFileIterator::step()
{
    // A failed step marks the end but leaves the handle open; closeSearch closes it on restart or
    // destruction.
    if (!findHandle || !FindNextFileA(static_cast<HANDLE>(findHandle), iteratorFindData(findData))) {
        done = true;
        return false;
    }
    ++position;
    return true;
}

void FNFileIterator::restart()
{
    closeSearch();
    position = 0;
    // The ended state is set first, so each early return below leaves an iterator without entries.
    done = true;
    if (!folder || !findData)
        return;
    char native[FNPath::kMaxNativePath];
    folder->getNativePath(native);
    std::string pattern(native);
    if (pattern.empty() && !folder->getFullPathText().isEmpty())
        return; // too long for the system
    // "C:\Data" becomes "C:\Data\*" and "C:\" becomes "C:\*", while a path that already holds a
    // star is used as the pattern itself. An empty path gives "\*", the root of the current drive.
    if (pattern.find('*') == std::string::npos) {
        if (!pattern.empty() && pathtext::endsWith(pattern.c_str(), '\\'))
            pattern += "*";
        else
            pattern += "\\*";
    }
    // Keeps Windows from showing an error box when a drive holds no disk. The mode applies to the
    // whole process, so it is put back right after the call.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    HANDLE h = FindFirstFileA(pattern.c_str(), iteratorFindData(findData));
    SetErrorMode(oldMode);
    if (h == INVALID_HANDLE_VALUE)
        return;
    findHandle = h;
    done = false;
    // These two entries are passed over when they lead the listing; a drive root has neither. Both
    // steps count, so the first real entry of an ordinary folder has position 2.
    if (iteratorIsDotEntry(iteratorFindData(findData)->cFileName, ".")) {
        if (!step())
            return;
        if (iteratorIsDotEntry(iteratorFindData(findData)->cFileName, ".."))
            step();
    }
}

FPath* FNFileIterator::getCurrent()
{
    if (done || !folder || !findHandle)
        return nullptr;
    const WIN32_FIND_DATAA& data = *iteratorFindData(findData);
    std::string entryName(data.cFileName);
    // A name in capitals only comes out in lower case.
    bool allUpper = !entryName.empty();
    for (size_t i = 0; i < entryName.size() && allUpper; ++i) {
        // Both bytes of a double-byte character are skipped, as the second may look like a letter.
        if (pathtext::isLeadByte(entryName[i]) && i + 1 < entryName.size()) {
            ++i;
            continue;
        }
        // Dots and digits are not capitals either: "README" comes out as "readme", but
        // "README.TXT" keeps its case.
        if (!std::isupper(static_cast<unsigned char>(entryName[i])))
            allUpper = false;
    }
    if (allUpper) {
        for (size_t i = 0; i < entryName.size(); ++i) {
            if (pathtext::isLeadByte(entryName[i]) && i + 1 < entryName.size()) {
                ++i;
                continue;
            }
            entryName[i] = char(std::tolower(static_cast<unsigned char>(entryName[i])));
        }
    }
    current = *folder;
    // The path starts as a copy of the folder, whose flags must not pass to the entry.
    current.setFlags(0);
    bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    current.descend(entryName.c_str(), isFolder ? FPath::kFolder : FPath::kFile);
    current.setListedSize(int32(data.nFileSizeLow));
    current.setFlags((data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) ? FPath::kHidden : 0);
    size_t dot = entryName.rfind('.');
    // Replaces the type given to descend above, whatever the case of the extension.
    if (dot != std::string::npos && _stricmp(entryName.c_str() + dot, ".lnk") == 0)
        current.setPathType(FPath::kShortcut);
    current.updateFileType(false);
    return &current;
}

FPath* FNFileIterator::next()
{
    if (!findHandle)
        return nullptr;
    FPath* entry = getCurrent();
    // The entry is already filled from the search data, so stepping does not disturb it. At the
    // last entry the step fails and the entry is still returned; the following call answers null.
    if (entry)
        step();
    return entry;
}

uint32 FNFileIterator::getCurrentAttributes() const
{
    if (done || !folder || !findHandle)
        return 0;
    // Belongs to the entry the search stands on, which after next() is the one following the entry
    // it returned.
    return iteratorFindData(findData)->dwFileAttributes;
}

tresult CM_COMCALL FNFileIterator::queryInterface(const FUIDBytes iid, void** obj)
{
    if (FUID::equal(iid, FNFileIteratorInterface::iid.bytes())) {
        addRef();
        *obj = static_cast<FNFileIteratorInterface*>(&iteratorPart);
        return kResultOk;
    }
    return FFileIterator::queryInterface(iid, obj);
}

FNFileIteratorInterface* FNFileIterator::createHostInstance() { return (new FNFileIterator())->getIteratorInterface(); }

tresult CM_COMCALL FNFileIterator::InterfacePart::queryInterface(const FUIDBytes iid, void** obj)
{
    // Queries and reference counts go to the iterator, so the part has no lifetime of its own.
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL FNFileIterator::InterfacePart::addRef() { return owner->addRef(); }
uint32 CM_COMCALL FNFileIterator::InterfacePart::release() { return owner->release(); }

tresult CM_COMCALL FNFileIterator::InterfacePart::setFolder(FPathInterface* folderInterface, int32 iteratorMode)
{
    FNPath* native = folderInterface ? cmCastInterface<FNPath>(folderInterface) : nullptr;
    if (!native)
        return kInvalidArgument;
    // Starts the listing anew in the given folder, which is borrowed and must outlive its use
    // here. A refused argument leaves the previous folder and position untouched.
    owner->init(native, uint8(iteratorMode));
    return kResultOk;
}

FPathInterface* CM_COMCALL FNFileIterator::InterfacePart::next()
{
    FPath* entry = owner->next();
    return entry ? entry->getPathInterface() : nullptr;
}

tresult CM_COMCALL FNFileIterator::InterfacePart::restart()
{
    owner->restart();
    return kResultOk;
}
