/*
 * Implements file access on Windows: opening, creating, copying, renaming and deleting files and
 * folders, and asking about drives, attributes, shell shortcuts and volumes. Native operations
 * mostly turn a path object into text through getCheckedNativePath, which validates it, and then
 * call the ANSI Win32 functions. Several queries and openStream look for a mounted archive first
 * and pass the inner path to that archive's file system, while URL paths go to their handler's
 * stream. Failures come back as false, null or 0, with a Win32 code in the optional error argument
 * or, for createFolder, in the thread's last error. The helpers lean on each other's side effects
 * and results, notably setWritable, folderExists and createFolder, so a change to one reaches the
 * others.
 */
#include "platform/files/FNFileSystem.h"

#include "core/CmClassRecord.h"
#include "core/CmDate.h"
#include "core/CmRef.h"
#include "core/CmTime.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/streams/FFileStream.h"
#include "platform/files/FArchiveManager.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPathText.h"
#include "platform/url/FUrl.h"
#include "platform/url/FUrlHandler.h"
#include "platform/url/FUrlStream.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winioctl.h>

#include <cstdio>
#include <cstring>
#include <string>

CM_REGISTER_CLASS(FNFileSystem, 0);

namespace {

// Suppresses the system's critical-error boxes (no box asking for a disk in an empty drive).
class NativeQuietErrors
{
public:
    // SetErrorMode returns the mode it replaces, and the destructor puts that back, so nested
    // guards unwind correctly in reverse order. The setting belongs to the whole process, which is
    // why it is held only for the length of a scope.
    NativeQuietErrors() : previous(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~NativeQuietErrors() { SetErrorMode(previous); }

private:
    UINT previous;
};

bool nativeIsPath(const FPath* path) { return path && path->isTypeOf("FNPath"); }

// The type check comes before the cast, so null and other path kinds such as URLs come out as
// null. No reference is added.
FNPath* nativePathOf(FPath* path) { return nativeIsPath(path) ? static_cast<FNPath*>(path) : nullptr; }

void nativeStoreError(int32* error, int32 code)
{
    if (error)
        *error = code;
}

bool nativeIsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One component between separators: no dots-only steps, no device, no character the system refuses, and
// no dot or blank at the end (the system strips those, so "x.txt." would reach "x.txt").
bool nativeComponentIsValid(const std::string& component)
{
    // Empty components pass so that leading, doubled and trailing separators are accepted: "C:\a\"
    // splits into "", "a" and "" after the drive.
    if (component.empty())
        return true;
    if (component.back() == '.' || component.back() == ' ')
        return false;
    bool onlyDotsAndBlanks = true;
    for (size_t i = 0; i < component.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(component[i]);
        // In double-byte code pages the second byte of a character may have the value of '\' or
        // '|'. The pair is skipped as a unit, otherwise a valid name would be refused for half a
        // character.
        if (pathtext::isLeadByte(char(c)) && i + 1 < component.size()) {
            onlyDotsAndBlanks = false;
            ++i;
            continue;
        }
        // The colon is in this list, so past the drive prefix a text such as "C:\x:y", which would
        // name an alternate stream of x, is refused.
        if (c < 32 || std::strchr("<>:\"|?*", c))
            return false;
        if (c != '.' && c != ' ')
            onlyDotsAndBlanks = false;
    }
    return !onlyDotsAndBlanks && !FNPath::isDeviceName(component.c_str());
}

// Validates a native text: an optional root (a drive, a network share or a single backslash), then
// components that are all valid.
bool nativeTextIsValid(const char* text)
{
    size_t n = std::strlen(text);
    if (n == 0)
        return false;
    // After the root prefix, i stands on the first character still to be checked. For "C:\a" it
    // starts at 2, so the drive's colon is not seen by the component check.
    size_t i = 0;
    if (n >= 2 && (text[0] == '\\' || text[0] == '/') && (text[1] == '\\' || text[1] == '/')) {
        if (n >= 3 && (text[2] == '?' || text[2] == '.'))
            return false; // device and raw namespaces
        i = 2;             // server and share are checked as components
    } else if (n >= 2 && nativeIsDriveLetter(text[0]) && text[1] == ':') {
        i = 2;
    }
    std::string component;
    for (; i <= n; ++i) {
        // One step past the end a separator is pretended, so that the last component is checked
        // too. For "C:\a" (n = 4) the pass with i = 4 checks "a".
        char c = i < n ? text[i] : '\\';
        // Lead and trail byte are copied together, so a trail byte equal to '\' does not split the
        // component.
        if (i < n && pathtext::isLeadByte(c) && i + 1 < n) {
            component += c;
            component += text[++i];
            continue;
        }
        if (c == '\\' || c == '/') {
            if (!nativeComponentIsValid(component))
                return false;
            component.clear();
        } else {
            component += c;
        }
    }
    return true;
}

// Translates the answer of GetDriveTypeA. A root that does not exist is counted as a network
// drive, and a type the system cannot determine becomes kDriveUnknown.
int32 nativeDriveKindOf(UINT type)
{
    switch (type) {
    case DRIVE_NO_ROOT_DIR:
        return FNFileSystem::kDriveRemote;
    case DRIVE_REMOVABLE:
        return FNFileSystem::kDriveRemovable;
    case DRIVE_FIXED:
        return FNFileSystem::kDriveFixed;
    case DRIVE_REMOTE:
        return FNFileSystem::kDriveRemote;
    case DRIVE_CDROM:
        return FNFileSystem::kDriveCompactDisc;
    case DRIVE_RAMDISK:
        return FNFileSystem::kDriveRamDisk;
    default:
        return FNFileSystem::kDriveUnknown;
    }
}

// Answers INVALID_FILE_ATTRIBUTES when the entry cannot be reached. That value has every bit set,
// so callers must compare against it before testing a single attribute bit.
DWORD nativeAttributes(const char* text)
{
    NativeQuietErrors quiet;
    return GetFileAttributesA(text);
}

// The system's access, sharing and flag words of an open mode.
DWORD nativeAccess(int32 mode)
{
    return ((mode & kStreamRead) ? GENERIC_READ : 0) | ((mode & kStreamWrite) ? GENERIC_WRITE : 0);
}

DWORD nativeShare(int32 mode)
{
    return ((mode & kStreamShareRead) ? FILE_SHARE_READ : 0) | ((mode & kStreamShareWrite) ? FILE_SHARE_WRITE : 0);
}

// Runs `operation` (the archive's file system, the inner path) for a path inside a mounted archive;
// `otherwise` when the archive or the inner path cannot be had.
template <class Result, class Operation>
Result fnfsInArchive(FPath* path, Result otherwise, Operation operation)
{
    FArchiveManager* manager = FArchiveManager::instance();
    FFileSystem* archive = manager->getFileSystem(path);
    // toInnerPath's result is adopted, so it is released when this function returns. The operation
    // may use the inner path during the call but must take its own reference to keep it longer.
    CmRef<FPath> inner = CmRef<FPath>::adopt(manager->toInnerPath(path));
    return archive && inner ? operation(*archive, inner.get()) : otherwise;
}

} // namespace

FNFileSystem::FNFileSystem() : defaultPath(new FNPath(FPath::kFile)) {}

// The copy gets a default path object of its own, because each destructor releases the one it
// holds.
FNFileSystem::FNFileSystem(const FNFileSystem& other) : FFileSystem(other), defaultPath(new FNPath(*other.defaultPath))
{
}

FNFileSystem::~FNFileSystem()
{
    defaultPath->release();
    // Only the shared instance takes the archive manager down with it; destroying a copy leaves
    // mounted archives alone. The comparison itself calls instance(), which creates the shared
    // object if there was none yet.
    if (this == instance())
        FArchiveManager::releaseInstance();
}

FNFileSystem* FNFileSystem::instance()
{
    // The object lives on the heap behind a static pointer, so no static destructor removes it at
    // program exit and its address stays the same for all callers.
    static FNFileSystem* system = new FNFileSystem();
    return system;
}

bool FNFileSystem::isArchivePath(FPath* path) const { return path && FArchiveManager::instance()->isMounted(path); }

// The gate between path objects and the system calls. The buffer must hold FNPath::kMaxNativePath
// characters; it is emptied first and again on refusal, so after false it holds no usable text.
// The error pointer may be null.
bool FNFileSystem::getCheckedNativePath(const FPath* path, char* out, int32* error)
{
    out[0] = 0;
    const FNPath* native = nativeIsPath(path) ? static_cast<const FNPath*>(path) : nullptr;
    if (!native) {
        nativeStoreError(error, ERROR_INVALID_NAME);
        return false;
    }
    // The name is one component: separators in it would reach another folder.
    const char* name = native->getNameText().getText();
    if (std::strchr(name, '\\') || std::strchr(name, '/')) {
        nativeStoreError(error, ERROR_INVALID_NAME);
        return false;
    }
    native->getNativePath(out);
    // An empty result has two causes, told apart by the path's own text: with no text the name is
    // invalid, with text the path is reported as too long for the buffer.
    if (!out[0]) {
        nativeStoreError(error, native->getFullPathText().isEmpty() ? ERROR_INVALID_NAME : ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (!nativeTextIsValid(out)) {
        out[0] = 0;
        nativeStoreError(error, ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

// Folds Win32 codes into the class's own error values. Codes without a case of their own fall into
// kFileErrorOther, among them ERROR_PATH_NOT_FOUND, which createStream can report for a missing
// folder.
int32 FNFileSystem::mapSystemError(int32 code)
{
    switch (code) {
    case 0:
        return 0;
    case ERROR_FILE_NOT_FOUND:
        return kFileErrorNotFound;
    case ERROR_ACCESS_DENIED:
        return kFileErrorAccessDenied;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
        return kFileErrorDevice;
    case ERROR_DISK_FULL:
        return kFileErrorDiskFull;
    case ERROR_INVALID_NAME:
        return kFileErrorInvalidName;
    case 6009: // the file is read-only
        return kFileErrorReadOnly;
    default:
        return kFileErrorOther;
    }
}

bool FNFileSystem::getSystemErrorText(int32 code, CmCString& out)
{
    if (code == 0) {
        out = "No error occurred.";
        return true;
    }
    char* message = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // through the cast pointer. Inserts are ignored because no arguments are passed for
    // placeholders such as %1.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, DWORD(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<char*>(&message), 0, nullptr);
    if (n == 0 || !message) {
        out = nullptr;
        return false;
    }
    // The text is copied before LocalFree gives the system's buffer back. System messages end in a
    // line break, which the loop below strips so that the text can stand inside a sentence.
    std::string text(message, n);
    LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    out = text.c_str();
    return true;
}

// Repairs a single file name in place and answers whether it was changed. With replacement 0,
// "a:b?" becomes "a_b_". Both separators are replaced too, since the text is one name and not a
// path.
bool FNFileSystem::checkFileName(CmCString& name, int32 replacement)
{
    std::string text(name.getText());
    bool changed = false;
    if (text.size() > 260) {
        text.resize(260);
        changed = true;
    }
    char with = replacement ? char(replacement) : '_';
    for (size_t i = 0; i < text.size(); ++i) {
        if (pathtext::isLeadByte(text[i]) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        // strchr also finds the terminating zero of its list, hence the extra test for a zero
        // character.
        if (std::strchr("\\*?/:<>|\"", text[i]) && text[i] != 0) {
            text[i] = with;
            changed = true;
        }
    }
    if (changed)
        name = text.c_str();
    return changed;
}

// Like checkFileName but for a folder text: backslashes stay because they separate folders, and
// the first colon stays because it may belong to the drive. With replacement 0, "C:\a*b?" becomes
// "C:\axbS" and "C:\x:y" becomes "C:\x_y".
bool FNFileSystem::checkFolderName(CmCString& folderText, char replacement)
{
    // The two tables run in parallel: the character found at an index of the first is replaced by
    // the one at the same index of the second. A character added here needs its default at the
    // same place.
    static const char kCharacters[] = "?*/\"<>|";
    static const char kDefaults[] = "Sx______";
    std::string text(folderText.getText());
    bool changed = false;
    bool firstColon = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (pathtext::isLeadByte(text[i]) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        char c = text[i];
        if (c == ':') {
            if (firstColon) {
                firstColon = false;
                continue;
            }
            text[i] = replacement ? replacement : '_';
            changed = true;
            continue;
        }
        const char* at = std::strchr(kCharacters, c);
        if (at && c != 0) {
            text[i] = replacement ? replacement : kDefaults[at - kCharacters];
            changed = true;
        }
    }
    if (changed)
        folderText = text.c_str();
    return changed;
}

// Creates the file or empties an existing one, after making the folders above it. The caller gets
// a stream it later hands to closeStream, or null with the Win32 code in error.
FStream* FNFileSystem::createStream(FPath* path, int32 mode, int32* error)
{
    FNPath* native = nativePathOf(path);
    char text[FNPath::kMaxNativePath];
    if (!native || !getCheckedNativePath(native, text, error))
        return nullptr;
    // The folders are made whatever the mode says; kStreamCreateFolders governs only the second
    // attempt below. createFolder reports through the thread's last error, so that must be read
    // before another system call overwrites it.
    if (!createFolder(native)) {
        DWORD code = GetLastError();
        nativeStoreError(error, code ? int32(code) : ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    FFileStream* stream = new FFileStream(mode);
    // The stream keeps the path beyond this call, so a reference is taken for it and the caller's
    // own is left alone.
    native->incRef();
    stream->setPath(native);
    stream->setFileType(native->getFileType());
    HANDLE h = CreateFileA(text, nativeAccess(mode), nativeShare(mode), nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    // The code is saved at once because setWritable makes system calls that may overwrite it. It
    // is the fallback should the last error read later be 0.
    DWORD code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    // CREATE_ALWAYS fails on a read-only file. setWritable answers true only if it really cleared
    // the attribute, so a failure with another cause is not tried again.
    if (h == INVALID_HANDLE_VALUE && (mode & kStreamWrite) && (mode & kStreamCreateFolders) && setWritable(native, true))
        h = CreateFileA(text, nativeAccess(mode), nativeShare(mode), nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD again = GetLastError();
        nativeStoreError(error, int32(again ? again : code));
        stream->release();
        return nullptr;
    }
    stream->setHandle(h);
    return stream;
}

// Picks the source by kind of path: a mounted archive first, then a URL, then a native file that
// must already exist. The archive test has to come first, because a path into an archive can
// itself be a native path object.
FStream* FNFileSystem::openStream(FPath* path, int32 mode, int32* error)
{
    if (!path)
        return nullptr;
    if (isArchivePath(path)) {
        // Archive entries are opened for shared reading whatever the caller's mode asks, and an
        // unbuffered request is refused with null and no error code.
        if (mode & kStreamUnbuffered)
            return nullptr;
        return fnfsInArchive<FStream*>(path, nullptr, [error](FFileSystem& archive, FPath* inner) {
            return archive.openStream(inner, kStreamRead | kStreamShareRead, error);
        });
    }
    if (path->isTypeOf("FUrl"))
        return (mode & kStreamRead) ? openUrlStream(path) : nullptr;
    FNPath* native = nativePathOf(path);
    char text[FNPath::kMaxNativePath];
    if (!native)
        return nullptr;
    if (native->isFolder()) {
        nativeStoreError(error, ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (!getCheckedNativePath(native, text, error))
        return nullptr;
    FFileStream* stream = new FFileStream(mode);
    native->incRef();
    stream->setPath(native);
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    // Unbuffered means two things here. For writing, data goes through to the disk at once; for
    // reading, the system cache is bypassed.
    if (mode & kStreamUnbuffered) {
        if (mode & kStreamWrite) {
            flags |= FILE_FLAG_WRITE_THROUGH;
        } else {
            CmCString root;
            DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
            if (rootText(native, root) &&
                GetDiskFreeSpaceA(root.getText(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters) &&
                bytesPerSector > 0) {
                // FILE_FLAG_NO_BUFFERING demands reads that are aligned to the sector size. The
                // flag is therefore set only once that size is known and handed to the stream; if
                // the query fails, the file is opened with normal buffering.
                flags |= FILE_FLAG_NO_BUFFERING;
                stream->setSectorSize(bytesPerSector);
            }
        }
    }
    if (mode & kStreamSequential)
        flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    NativeQuietErrors quiet;
    HANDLE h = CreateFileA(text, nativeAccess(mode), nativeShare(mode), nullptr, OPEN_EXISTING, flags, nullptr);
    DWORD code = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (h == INVALID_HANDLE_VALUE && (mode & kStreamWrite) && (mode & kStreamCreateFolders) && setWritable(native, true))
        h = CreateFileA(text, nativeAccess(mode), nativeShare(mode), nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD again = GetLastError();
        nativeStoreError(error, int32(again ? again : code));
        stream->release();
        return nullptr;
    }
    stream->setHandle(h);
    return stream;
}

// Ends the caller's use of a stream, whose pointer must not be used afterwards. The result is
// false for null or when the file handle could not be closed; stream kinds without a branch here
// are just released.
bool FNFileSystem::closeStream(FStream* stream)
{
    if (!stream)
        return false;
    if (stream->isTypeOf("FUrlStream")) {
        // The handler of the stream's URL keeps the stream and closes it.
        FUrl* url = static_cast<FUrlStream*>(stream)->getUrl();
        if (url && url->getHandler()) {
            url->getHandler()->close();
            return true;
        }
        // Without a handler nobody else looks after the stream, so it is closed and released here.
        static_cast<FUrlStream*>(stream)->close();
        stream->release();
        return true;
    }
    bool closed = true;
    if (stream->isTypeOf("FFileStream")) {
        FFileStream* file = static_cast<FFileStream*>(stream);
        closed = file->closeHandle();
        // The notification needs the path that the stream holds, so it comes before the release
        // below.
        if (file->getMode() & (kStreamWrite | kStreamShareWrite))
            notifyChange(1, file->getPath());
    }
    stream->release();
    return closed;
}

bool FNFileSystem::deleteFile(FPath* path)
{
    char text[FNPath::kMaxNativePath];
    if (!getCheckedNativePath(path, text, nullptr))
        return false;
    bool ok = DeleteFileA(text) != 0;
    // DeleteFileA refuses read-only files. The second attempt happens only if setWritable actually
    // removed the attribute, as it answers false for a file that is already writable.
    if (!ok && exists(path) && setWritable(path, true))
        ok = DeleteFileA(text) != 0;
    if (ok)
        notifyChange(2, path);
    return ok;
}

// True for anything with that native name, folders included. Inside an archive the inner path must
// be a file; folders there are answered by folderExists.
bool FNFileSystem::exists(FPath* path)
{
    if (!path)
        return false;
    if (isArchivePath(path)) {
        return fnfsInArchive(path, false, [](FFileSystem& archive, FPath* inner) {
            return inner->isFile() && archive.exists(inner);
        });
    }
    FNPath* native = nativePathOf(path);
    if (!native)
        return false;
    char text[FNPath::kMaxNativePath];
    if (native->getNameText().isEmpty()) {
        // A root (or a folder text alone): its attributes.
        if (!getCheckedNativePath(native, text, nullptr))
            return false;
        std::string rootText(text);
        // Without the backslash "C:" means the current directory of that drive; "C:\" means its
        // root.
        if (!pathtext::endsWith(rootText.c_str(), '\\'))
            rootText += "\\";
        return nativeAttributes(rootText.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    if (!getCheckedNativePath(native, text, nullptr))
        return false;
    // ascend changes the path it is called on, so it works on a copy.
    FNPath parent(*native);
    parent.ascend();
    if (parent.getNameText().isEmpty() && parent.isRoot()) {
        // Directly in a root: the root's listing answers.
        FNFileIterator iterator(&parent, 0);
        // The entry belongs to the iterator and is valid until its next call, so it is compared on
        // the spot. Letter case is ignored, as the Windows file systems normally do.
        while (FPath* entry = iterator.next())
            if (entry->getNameText().compare(native->getNameText(), kCaseInsensitive) == 0)
                return true;
        return false;
    }
    return nativeAttributes(text) != INVALID_FILE_ATTRIBUTES;
}

// Answers whether a folder stands there and, for a native path, also marks the caller's path as a
// folder when it does. Callers that must keep their path's type pass a copy, as copy() does with
// its probe.
bool FNFileSystem::folderExists(FPath* path)
{
    if (!path)
        return false;
    if (isArchivePath(path)) {
        return fnfsInArchive(path, false, [](FFileSystem& archive, FPath* inner) {
            return inner->isFolder() && archive.exists(inner);
        });
    }
    FNPath* native = nativePathOf(path);
    char text[FNPath::kMaxNativePath];
    if (!native || !getCheckedNativePath(native, text, nullptr))
        return false;
    bool found = false;
    if (native->getNameText().isEmpty()) {
        std::string rootText(text);
        if (!pathtext::endsWith(rootText.c_str(), '\\'))
            rootText += "\\";
        DWORD attributes = nativeAttributes(rootText.c_str());
        found = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    } else {
        FNPath parent(*native);
        parent.ascend();
        if (parent.getNameText().isEmpty() && parent.isRoot()) {
            FNFileIterator iterator(&parent, 0);
            while (FPath* entry = iterator.next())
                if (entry->isFolder() && entry->getNameText().compare(native->getNameText(), kCaseInsensitive) == 0) {
                    found = true;
                    break;
                }
        } else {
            DWORD attributes = nativeAttributes(text);
            found = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        }
    }
    if (found)
        native->setPathType(FPath::kFolder);
    return found;
}

// An absolute new name moves the file to that place; a plain name keeps it in its folder. The path
// object is updated only after MoveFileA succeeds, so on failure it still names the old file.
// MoveFileA fails if the target already exists.
bool FNFileSystem::rename(FPath* path, const char* newName)
{
    FNPath* native = nativePathOf(path);
    char oldText[FNPath::kMaxNativePath];
    if (!native || isEmptyText(newName) || !getCheckedNativePath(native, oldText, nullptr))
        return false;
    // The old path is kept for the notification, because native carries the new name by then.
    FNPath before(*native);
    FNPath target(newName, FPath::kFile);
    char newText[FNPath::kMaxNativePath];
    if (target.isAbsolute()) {
        if (!getCheckedNativePath(&target, newText, nullptr) || !MoveFileA(oldText, newText))
            return false;
        // The file type is carried across the change of text, so the renamed path keeps the type
        // it had.
        FFileType keep(native->getFileType());
        native->setNativePath(newText);
        native->setFileType(keep);
    } else {
        // A plain name in the same folder: one component, never a step into another folder.
        FNPath sibling(*native);
        sibling.setName(newName);
        if (!getCheckedNativePath(&sibling, newText, nullptr) || !MoveFileA(oldText, newText))
            return false;
        native->setName(newName);
    }
    notifyChange(4, native, &before);
    return true;
}

bool FNFileSystem::move(FPath* source, FPath* target, bool updateSource)
{
    char from[FNPath::kMaxNativePath];
    char to[FNPath::kMaxNativePath];
    if (!getCheckedNativePath(source, from, nullptr) || !getCheckedNativePath(target, to, nullptr))
        return false;
    // An existing target is refused, so a move does not replace a file or folder.
    if (exists(target) || !exists(source))
        return false;
    if (!MoveFileA(from, to))
        return false;
    // The cast holds because getCheckedNativePath has accepted the source, which it does only for
    // an FNPath.
    if (updateSource)
        static_cast<FNPath*>(source)->setNativePath(to);
    return true;
}

// Copies one file, choosing a file system for each side so that either may lie in an archive. If
// the target is a folder, the source's name is added: x.wav copied to D:\b becomes D:\b\x.wav. The
// result is then a new path whose reference passes to the caller; otherwise it is the target
// itself with no reference added.
FPath* FNFileSystem::copy(FPath* source, FPath* target, UProgressNotifier* progress, int32* error)
{
    FNPath* from = nativePathOf(source);
    FNPath* to = nativePathOf(target);
    if (!from || !to || !from->isFile() || folderExists(from))
        return nullptr;
    CmRef<FPath> made;
    FPath* realTarget = to;
    if (to->isFolder()) {
        if (!folderExists(to))
            return nullptr;
        made = CmRef<FPath>::adopt(new FNPath(from->getNameText().getText(), *to, FPath::kFile));
        realTarget = made;
    } else {
        // A target typed as a file may still name an existing folder. The probe takes the type
        // change that folderExists makes, which leaves the caller's target as it was and gives the
        // new path a proper folder to stand in.
        FNPath probe(*to);
        if (folderExists(&probe)) {
            made = CmRef<FPath>::adopt(new FNPath(from->getNameText().getText(), probe, FPath::kFile));
            realTarget = made;
        }
    }
    FArchiveManager* manager = FArchiveManager::instance();
    FFileSystem* sourceSystem = this;
    FFileSystem* targetSystem = this;
    // These references keep the inner paths alive until copyFile is done; s and t only borrow
    // them.
    CmRef<FPath> innerSource, innerTarget;
    FPath* s = from;
    FPath* t = realTarget;
    if (manager->isMounted(from)) {
        sourceSystem = manager->getFileSystem(from);
        innerSource = CmRef<FPath>::adopt(manager->toInnerPath(from));
        s = innerSource;
    }
    if (manager->isMounted(realTarget)) {
        targetSystem = manager->getFileSystem(realTarget);
        innerTarget = CmRef<FPath>::adopt(manager->toInnerPath(realTarget));
        t = innerTarget;
    }
    // A mounted path whose archive or inner path cannot be had ends here, before anything is
    // copied.
    if (!sourceSystem || !targetSystem || !s || !t)
        return nullptr;
    if (!copyFile(sourceSystem, s, targetSystem, t, progress, false, error))
        return nullptr;
    if (made)
        return made.detach();
    return target;
}

bool FNFileSystem::createFolder(FPath* path)
{
    FNPath* native = nativePathOf(path);
    if (!native || native->getFolderText().isEmpty()) {
        // createStream reads the reason from the thread's last error, so refusals that make no
        // system call of their own set it by hand.
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!native->isFolder()) {
        FNPath holder(*native);
        if (!holder.ascend())
            return false;
        return createFolder(&holder);
    }
    // An existing folder ends the climb and counts as success. A root that does not exist cannot
    // be created, so the next test fails there.
    if (folderExists(native))
        return true;
    if (native->isRoot())
        return false;
    char text[FNPath::kMaxNativePath];
    int32 error = 0;
    if (!getCheckedNativePath(native, text, &error)) {
        SetLastError(DWORD(error));
        return false;
    }
    FNPath parent(*native);
    if (!parent.ascend() || !createFolder(&parent))
        return false;
    if (!CreateDirectoryA(text, nullptr))
        return false;
    native->setPathType(FPath::kFolder);
    notifyChange(1, native);
    return true;
}

bool FNFileSystem::setCurrentFolder(FPath* path)
{
    char text[FNPath::kMaxNativePath];
    // The current directory belongs to the whole process, so this changes what relative native
    // texts mean everywhere in it.
    return getCheckedNativePath(path, text, nullptr) && SetCurrentDirectoryA(text);
}

// Gives the root of a path with a closing backslash, the form the volume and drive functions
// expect: C:\a\b.txt gives "C:\". On false, out is left untouched.
bool FNFileSystem::rootText(FPath* path, CmCString& out)
{
    FNPath* root = newRootPath(path);
    if (!root)
        return false;
    out = root->getFullPathText();
    root->release();
    if (!pathtext::endsWith(out.getText(), '\\'))
        out.append('\\');
    return true;
}

// Gives a text that describes the volume: the archive's key, the drive's label in lower case or,
// without a label, the name of the drive kind. Where none is available, out is empty and the
// result false.
bool FNFileSystem::getVolumeInfo(FPath* path, CmCString& out)
{
    out = nullptr;
    if (!path)
        return false;
    if (isArchivePath(path)) {
        FArchiveManager::getArchiveKey(path, out);
        return !out.isEmpty();
    }
    CmCString root;
    if (!nativeIsPath(path) || !rootText(path, root))
        return false;
    char label[MAX_PATH + 1] = {};
    NativeQuietErrors quiet;
    if (GetVolumeInformationA(root.getText(), label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0) && label[0]) {
        // Lowers the label in place, byte by byte. ASCII letters move by 32 ('A' 65 to 'a' 97),
        // other single bytes go through CharLowerA, which takes a character in place of a pointer
        // if the high part is zero, and double-byte pairs are stepped over unchanged.
        for (char* p = label; *p; ++p) {
            if (*p >= 'A' && *p <= 'Z')
                *p = char(*p + 32);
            else if (uint8(*p) >= 0x80 && !pathtext::isLeadByte(*p))
                *p = char(reinterpret_cast<uintptr_t>(CharLowerA(reinterpret_cast<LPSTR>(uintptr_t(uint8(*p))))));
            else if (pathtext::isLeadByte(*p) && p[1])
                ++p;
        }
        out = label;
    } else if (const char* kind = getDriveKindName(getDriveKind(path))) {
        out = kind;
    }
    return !out.isEmpty();
}

// Removes a folder, with withContent set also what lies in it, depth first. It stops at the first
// entry that cannot be removed, and what was deleted before that stays deleted. Without
// withContent a folder that is not empty makes RemoveDirectoryA fail.
bool FNFileSystem::removeFolder(FPath* path, bool withContent)
{
    char text[FNPath::kMaxNativePath];
    if (!getCheckedNativePath(path, text, nullptr))
        return false;
    // A link to a folder elsewhere is removed as the link: its target is never emptied.
    DWORD attributes = nativeAttributes(text);
    bool isLink = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (withContent && !isLink) {
        FFileIterator* iterator = newIterator(path, 0);
        bool ok = true;
        while (ok && iterator) {
            // The entry is the iterator's own and stays valid through the recursive call, which
            // works with an iterator of its own.
            FPath* entry = iterator->next();
            if (!entry)
                break;
            ok = entry->isFolder() ? removeFolder(entry, true) : deleteFile(entry);
        }
        // Released before the folder is removed, since a search still open on it would keep the
        // folder in use.
        if (iterator)
            iterator->release();
        if (!ok)
            return false;
    }
    return RemoveDirectoryA(text) != 0;
}

bool FNFileSystem::getFileTimes(FPath* path, CmTime& modified, CmTime& created)
{
    if (!path)
        return false;
    if (isArchivePath(path)) {
        return fnfsInArchive(path, false, [&](FFileSystem& archive, FPath* inner) {
            return archive.getFileTimes(inner, modified, created);
        });
    }
    char text[FNPath::kMaxNativePath];
    if (!getCheckedNativePath(path, text, nullptr))
        return false;
    NativeQuietErrors quiet;
    // Access 0 asks for metadata only, so files that others have open can be queried too. Without
    // FILE_FLAG_BACKUP_SEMANTICS CreateFileA does not open folders, so for these the answer is
    // false.
    HANDLE h = CreateFileA(text, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FILETIME creation, lastWrite;
    bool ok = GetFileTime(h, &creation, nullptr, &lastWrite) != 0;
    CloseHandle(h);
    if (!ok)
        return false;
    // File times are kept in UTC and are turned into local time here, with fractions of a second
    // dropped. Each output is written only if its own conversion worked, so modified may already
    // be set when created fails.
    auto toLocalTime = [](const FILETIME& utc, CmTime& out) {
        FILETIME local;
        SYSTEMTIME parts;
        if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts))
            return false;
        out = CmTime(CmDate(parts.wDay, parts.wMonth, parts.wYear), parts.wHour, parts.wMinute, parts.wSecond);
        return true;
    };
    return toLocalTime(lastWrite, modified) && toLocalTime(creation, created);
}

// Streams that are not file streams answer 0 without an error. A failed query also answers 0 but
// leaves the system's code on the stream, which tells it from an empty file.
int64 FNFileSystem::getStreamSize(FStream* stream)
{
    if (!stream || !stream->isTypeOf("FFileStream"))
        return 0;
    FFileStream* file = static_cast<FFileStream*>(stream);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(static_cast<HANDLE>(file->getHandle()), &size)) {
        file->setError(GetLastError());
        return 0;
    }
    return size.QuadPart;
}

// A missing or unreadable file answers 0 just as an empty one does; a caller that must tell them
// apart has to ask exists as well.
int64 FNFileSystem::getFileSize(FPath* path)
{
    if (!path)
        return 0;
    if (isArchivePath(path)) {
        return fnfsInArchive(path, int64(0), [](FFileSystem& archive, FPath* inner) {
            return archive.getFileSize(inner);
        });
    }
    char text[FNPath::kMaxNativePath];
    if (!getCheckedNativePath(path, text, nullptr))
        return 0;
    NativeQuietErrors quiet;
    HANDLE h = CreateFileA(text, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER size;
    int64 result = GetFileSizeEx(h, &size) ? size.QuadPart : 0;
    CloseHandle(h);
    return result;
}

// The caller releases the iterator. The mode reaches only the native iterator, cut to eight bits;
// an archive's iterator does not receive it.
FFileIterator* FNFileSystem::newIterator(FPath* folder, int32 mode)
{
    if (!folder)
        return nullptr;
    if (isArchivePath(folder))
        return FArchiveManager::instance()->newIterator(folder);
    return new FNFileIterator(folder, uint8(mode));
}

bool FNFileSystem::moveToRecycleBin(FPath* path)
{
    // pFrom is a list of names ended by an empty one, so the text needs a second zero. The extra
    // character leaves room for it even when the path fills its buffer.
    char text[FNPath::kMaxNativePath + 1];
    if (!getCheckedNativePath(path, text, nullptr))
        return false;
    text[std::strlen(text) + 1] = 0; // double zero
    SHFILEOPSTRUCTA operation = {};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = text;
    // FOF_ALLOWUNDO is what sends the file to the recycle bin; without it FO_DELETE would erase
    // it. The other flags keep the shell from showing windows or asking.
    operation.fFlags = FOF_ALLOWUNDO | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    // The shell can return 0 although the operation was cut short, so the abort flag is tested as
    // well.
    if (SHFileOperationA(&operation) != 0 || operation.fAnyOperationsAborted)
        return false;
    notifyChange(2, path);
    return true;
}

bool FNFileSystem::changeFileType(FPath* path, const FFileType& type)
{
    FNPath* native = nativePathOf(path);
    if (!native)
        return false;
    // The path object is changed first to work out the new name. The file on disk still has the
    // old one, so the rename starts from this copy.
    FNPath before(*native);
    native->setFileType(type);
    native->applyFileTypeExtension(true);
    // The comparison minds letter case, so an extension that differs only in case still leads to a
    // rename.
    if (native->getNameText().compare(before.getNameText(), kCaseSensitive) == 0)
        return true; // the name already had the type's extension
    if (rename(&before, native->getNameText().getText()))
        return true;
    *native = before; // the file kept its name: so does the path
    return false;
}

bool FNFileSystem::reservedNativeQuery(void*) { return false; }

// Writes the size with three decimals in the largest fitting unit up to maxUnit (2 KB, 3 MB, 4
// GB); 0 or a value above 4 leaves GB as the limit. An empty or missing file gives false and
// leaves out untouched.
bool FNFileSystem::formatFileSize(FPath* path, CmCString& out, int32 maxUnit)
{
    double size = double(getFileSize(path));
    if (!(size > 0))
        return false;
    int32 unit = 1;
    if (maxUnit != 1)
        while (size > 1024 && unit != maxUnit && unit < 4) {
            size = size * (1.0 / 1024);
            ++unit;
        }
    static const char* const units[] = {"", "Bytes", "KB", "MB", "GB"};
    if (unit == 1)
        size /= 1000;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f %s", size, units[unit]);
    out = text;
    return true;
}

// Adds a path for each volume whose kind is in kindMask. Archive roots go in before the drives are
// asked for, so the list may have grown even when the result is false.
bool FNFileSystem::listVolumes(CmLinkedList& out, int32 kindMask)
{
    if (kindMask & kDriveArchive)
        FArchiveManager::instance()->addRootPaths(out);
    char drives[256];
    DWORD n = GetLogicalDriveStringsA(sizeof drives, drives);
    // A result as large as the buffer or larger means the text did not fit. Twenty-six entries
    // such as "C:\" with their zeros need 105 characters.
    if (n == 0 || n >= sizeof drives)
        return false;
    // The buffer holds the roots one after another, each ended by a zero, with an empty text as
    // the end mark.
    for (const char* root = drives; *root; root += std::strlen(root) + 1) {
        FNPath* path = new FNPath(root, FPath::kFolder);
        // The reference from new is given back when the kind is not wanted, the list refuses the
        // path or its ownership mode is 2; otherwise it stays with the list.
        if ((getDriveKind(path) & kindMask) == 0 || !out.append(path) || out.getOwnership() == 2)
            path->release();
    }
    return true;
}

// The archive test comes first, since an archive path may also be a native path that would
// otherwise answer for the drive it lies on. The results serve as mask bits in listVolumes.
int32 FNFileSystem::getDriveKind(FPath* path)
{
    if (isArchivePath(path))
        return kDriveArchive;
    CmCString root;
    if (!nativeIsPath(path) || !rootText(path, root))
        return kDriveUnknown;
    return nativeDriveKindOf(GetDriveTypeA(root.getText()));
}

const char* FNFileSystem::getDriveKindName(int32 kind)
{
    switch (kind) {
    case kDriveFixed:
        return "Harddisk";
    case kDriveRemovable:
        return "Removable Drive";
    case kDriveCompactDisc:
        return "Compact Disc";
    case kDriveRemote:
        return "Network Drive";
    // RAM disks, archives and unknown drives have no name; getVolumeInfo then leaves its text
    // empty.
    default:
        return nullptr;
    }
}

// Climbs on a copy and hands it to the caller, who releases it. The loop also ends when ascend
// fails, so a path without a root gives the highest level reached.
FNPath* FNFileSystem::newRootPath(FPath* path)
{
    FNPath* native = nativePathOf(path);
    if (!native)
        return nullptr;
    FNPath* root = new FNPath(*native);
    while (!root->isRoot())
        if (!root->ascend())
            break;
    return root;
}

bool FNFileSystem::getDiskSpace(FPath* path, int64* free, int64* total)
{
    // Nothing can be added to an archive by this measure: free space is 0, and total is left as
    // the caller set it.
    if (isArchivePath(path)) {
        if (free)
            *free = 0;
        return true;
    }
    CmCString root;
    if (!nativeIsPath(path) || !rootText(path, root))
        return false;
    typedef BOOL(WINAPI * FreeSpaceEx)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    // The function is looked up at run time, so the code still loads on a system whose kernel
    // library does not export it; the cluster count below then takes over.
    FreeSpaceEx freeSpaceEx =
        reinterpret_cast<FreeSpaceEx>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KERNEL32"), "GetDiskFreeSpaceExA")));
    NativeQuietErrors quiet;
    if (freeSpaceEx) {
        ULARGE_INTEGER available, all, allFree;
        if (!freeSpaceEx(root.getText(), &available, &all, &allFree))
            return false;
        // The amount available to the calling user is reported, which disk quotas can make smaller
        // than the volume's whole free space.
        if (free)
            *free = int64(available.QuadPart);
        if (total)
            *total = int64(all.QuadPart);
        return true;
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceA(root.getText(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return false;
    if (free)
        *free = uint32(sectorsPerCluster * bytesPerSector * freeClusters);
    if (total)
        *total = uint32(sectorsPerCluster * bytesPerSector * totalClusters);
    return true;
}

// Judges by the read-only attribute and the kind of drive, not by access rights, so a later write
// can still be denied. Network shares count as writable, and a compact disc does not.
bool FNFileSystem::isWritable(FPath* path)
{
    char text[FNPath::kMaxNativePath];
    if (isArchivePath(path) || !getCheckedNativePath(path, text, nullptr))
        return false;
    DWORD attributes = nativeAttributes(text);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    if (text[0] == '\\' && text[1] == '\\')
        return true;
    // The first three characters of a local path are its root, "C:\" for "C:\a\b.txt".
    std::string drive(text, std::min<size_t>(3, std::strlen(text)));
    switch (GetDriveTypeA(drive.c_str())) {
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_RAMDISK:
        return true;
    default:
        return false;
    }
}

// True only if the attribute was changed by this call. A file already in the wanted state gives
// false, and deleteFile, createStream and openStream rely on that to try again only when something
// has changed.
bool FNFileSystem::setWritable(FPath* path, bool writable)
{
    char text[FNPath::kMaxNativePath];
    if (isArchivePath(path) || !getCheckedNativePath(path, text, nullptr))
        return false;
    DWORD attributes = nativeAttributes(text);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // The two flags are opposites, so being unequal means there is nothing to do: readOnly false
    // with writable true is already writable.
    if (readOnly != writable)
        return false; // already as wanted
    DWORD changed = writable ? (attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)) : (attributes | FILE_ATTRIBUTE_READONLY);
    if (SetFileAttributesA(text, changed))
        return true;
    // If the change is refused, the read-only attribute of the folder above is lifted, climbing
    // further where needed, and the change is tried once more. The parent's result does not
    // matter, and the folder keeps its new attribute.
    if (writable && !path->isRoot()) {
        FNPath parent(*static_cast<FNPath*>(path));
        if (parent.ascend()) {
            setWritable(&parent, true);
            return SetFileAttributesA(text, changed) != 0;
        }
    }
    return false;
}

// Null, a path that fails the check and a missing entry all count as hidden. Path kinds that are
// neither native nor in an archive count as visible.
bool FNFileSystem::isHidden(FPath* path)
{
    if (!path)
        return true;
    if (isArchivePath(path))
        return !path->isVisible();
    if (!nativeIsPath(path))
        return false;
    char text[FNPath::kMaxNativePath];
    if (!getCheckedNativePath(path, text, nullptr))
        return true;
    DWORD attributes = nativeAttributes(text);
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_HIDDEN);
}

FStream* FNFileSystem::openUrlStream(FPath* path)
{
    if (!path || !path->isTypeOf("FUrl"))
        return nullptr;
    FUrl* url = static_cast<FUrl*>(path);
    if (!url->attachHandler() || !url->getHandler()->open())
        return nullptr;
    // The stream stays with the URL's handler and no reference is added here; closeStream
    // therefore closes it through the handler.
    return url->getHandler()->getStream();
}

bool FNFileSystem::reservedNativeFlag() { return true; }

bool FNFileSystem::isAbsolutePath(const FPath* path)
{
    if (!path)
        return false;
    const CmCString& folder = path->getFolderText();
    const char* text = folder.getText();
    int32 n = folder.length();
    // A folder text that starts by stepping up is relative, and this is decided before the
    // archives are asked.
    if (n > 2 && text[0] == '.' && text[1] == '.')
        return false;
    if (FArchiveManager::instance()->isMounted(path))
        return true;
    if (n < 2)
        return false;
    return (text[0] == '\\' && text[1] == '\\') || (nativeIsDriveLetter(text[0]) && text[1] == ':');
}

bool FNFileSystem::isRootPath(const char* text)
{
    if (!text)
        return false;
    FArchiveManager* manager = FArchiveManager::instance();
    // A text inside a mounted archive is judged by the archive rules alone; the drive and network
    // forms below do not apply to it.
    if (manager->isMountedText(text))
        return FArchiveManager::isArchiveRootText(text);
    size_t n = std::strlen(text);
    // The empty text and a single character such as "\" count as a root.
    if (n < 2)
        return true;
    if (n == 2)
        return text[1] == ':';
    if (n == 3)
        return text[1] == ':' && text[2] == '\\';
    if (text[0] != '\\' || text[1] != '\\')
        return false;
    // A network root: \\server\share, optionally followed by one backslash.
    const char* server = text + 2;
    const char* slash = std::strchr(server, '\\');
    if (slash == server)
        return false;
    if (!slash)
        return true; // \\server
    const char* share = slash + 1;
    if (*share == 0)
        return true; // \\server\ .
    const char* end = std::strchr(share, '\\');
    if (end == share)
        return false;
    // "\\server\share" and "\\server\share\" are roots; "\\server\share\x" is not, because x
    // follows the backslash.
    return !end || end[1] == 0;
}

// Does nothing here. The calls above pass 1 after a folder was made or a written stream closed, 2
// after a deletion and 4 after a rename, the last with the old path as third argument.
void FNFileSystem::notifyChange(int32, FPath*, FPath*) {}

// Replaces the path of a .lnk file by the place it points to. The path is changed only when every
// step succeeded; otherwise it still names the shortcut.
bool FNFileSystem::resolveShortcut(FNPath& path)
{
    char text[FNPath::kMaxNativePath];
    path.getNativePath(text);
    size_t n = std::strlen(text);
    if (n < 4 || _stricmp(text + n - 4, ".lnk") != 0)
        return false;
    // CoInitialize also fails if the thread already uses another threading model. COM is usable
    // then, so the work goes on, but CoUninitialize may only balance a call that succeeded.
    HRESULT init = CoInitialize(nullptr);
    bool ok = false;
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            WCHAR wide[FNPath::kMaxNativePath];
            MultiByteToWideChar(CP_ACP, 0, text, -1, wide, FNPath::kMaxNativePath);
            char target[MAX_PATH] = {};
            WIN32_FIND_DATAA data;
            // With SLR_NO_UI the high word of the flags is a time limit in milliseconds, so a
            // search for a lost target ends after half a second. GetPath can succeed with an empty
            // text for a link to something that is not a file, hence the test of target[0].
            if (SUCCEEDED(file->Load(wide, STGM_READ)) &&
                SUCCEEDED(link->Resolve(nullptr, SLR_NO_UI | SLR_ANY_MATCH | (500 << 16))) &&
                SUCCEEDED(link->GetPath(target, MAX_PATH, &data, SLGP_UNCPRIORITY)) && target[0]) {
                path.setNativePath(target);
                ok = true;
            }
            file->Release();
        }
        // Both interfaces are released before CoUninitialize, which may unload the code behind
        // them.
        link->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return ok;
}

bool FNFileSystem::createShortcut(FNPath& target, FNPath& location)
{
    FNPath shortcut(location);
    CmCString name(shortcut.getNameText());
    // The ending is added to the whole name, so a location named report.txt gives report.txt.lnk.
    // makeUnique can alter the name again, so the link's text is taken after it.
    name.append(".lnk");
    shortcut.setName(name.getText());
    shortcut.makeUnique();
    char linkText[FNPath::kMaxNativePath];
    char targetText[FNPath::kMaxNativePath];
    if (!getCheckedNativePath(&shortcut, linkText, nullptr))
        return false;
    target.getNativePath(targetText);
    HRESULT init = CoInitialize(nullptr);
    bool ok = false;
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        // SetPath comes first, so the file interface is requested only for a link that accepted
        // its target, and only then is there one to release.
        if (SUCCEEDED(link->SetPath(targetText)) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            WCHAR wide[FNPath::kMaxNativePath];
            MultiByteToWideChar(CP_ACP, 0, linkText, -1, wide, FNPath::kMaxNativePath);
            ok = SUCCEEDED(file->Save(wide, TRUE));
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(init))
        CoUninitialize();
    return ok;
}

// Returns 0 when the path is not native or the volume cannot be read, such as a drive without a
// disk.
uint32 FNFileSystem::getVolumeSerialNumber(FPath* path)
{
    CmCString root;
    if (!nativeIsPath(path) || !rootText(path, root))
        return 0;
    DWORD serial = 0;
    NativeQuietErrors quiet;
    if (!GetVolumeInformationA(root.getText(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return 0;
    return serial;
}

bool FNFileSystem::getDeviceNumberText(FPath* path, CmCString& out)
{
    CmCString root;
    if (!nativeIsPath(path) || !rootText(path, root) || root.length() < 2 || root.getText()[1] != ':')
        return false;
    // Builds "\\.\C:" from the root "C:\". The closing backslash has to go: with it the name would
    // mean the root folder and not the volume, which is what the query below needs.
    std::string device = std::string("\\\\.\\") + std::string(root.getText(), 2);
    HANDLE h = CreateFileA(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    STORAGE_DEVICE_NUMBER number = {};
    DWORD returned = 0;
    bool ok = DeviceIoControl(h, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number, &returned, nullptr);
    CloseHandle(h);
    if (!ok)
        return false;
    char text[32];
    std::snprintf(text, sizeof text, "%d", int(number.DeviceNumber));
    out = text;
    return true;
}

// Takes the lowest set bit, bit 0 being drive A: a mask of 12 (bits 2 and 3) gives "C:". Bits from
// 26 up are ignored, and without a usable bit the result is null. The caller releases the path.
FNPath* FNFileSystem::newDriveRootPath(uint32 unitMask)
{
    for (int32 bit = 0; bit < 26; ++bit)
        if (unitMask & (1u << bit)) {
            char text[3] = {char('A' + bit), ':', 0};
            return new FNPath(text, FPath::kFolder);
        }
    return nullptr;
}
