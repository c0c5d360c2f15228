/*
 * Holds a Windows path as two texts, the folder with its closing backslash and the name of the
 * entry, and converts between that pair and other forms. setNativePath splits a text into the
 * pair, while getFullPath and getNativePath join it without adding a separator, so whatever fills
 * the folder has to keep the closing backslash. Stored paths are brought back to this form on
 * loading. computeRelative and resolveRelative are counterparts, one expressing a target from a
 * base folder and the other applying such a path to a base. Questions about the disk go to the
 * process-wide FNFileSystem.
 */
#include "platform/files/FNPath.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FPathText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

CM_REGISTER_CLASS(FNPath, 0);

namespace {

// A name that has not been found free after this many tries is left as the last one tried.
const int32 kUniqueNameTries = 1000000;

bool nativeSameText(const CmCString& a, const CmCString& b) { return a.compare(b, kCaseInsensitive) == 0; }

// Compares name and folder without regard to case; path type and file type play no part, so a file
// and a folder of the same text are the same place.
bool nativeSamePlace(const FNPath& a, const FNPath& b)
{
    return nativeSameText(a.getNameText(), b.getNameText()) && nativeSameText(a.getFolderText(), b.getFolderText());
}

bool nativeReadText(FStream* stream, CmCString& out)
{
    char* text = stream->readStr();
    out = text;
    std::free(text);
    return true;
}

// The number at the end of a text and where its digits start; -1 when it ends in no digit.
int32 trailingDigits(const char* text, int32 length, int64* value)
{
    int32 start = length;
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        --start;
    if (start == length)
        return -1;
    int64 v = 0;
    // Accumulation stops once the value reaches 1000000000, so a long run of digits cannot
    // overflow: the result has ten digits at most. The start index still covers the whole run.
    for (int32 i = start; i < length && v < 1000000000; ++i)
        v = v * 10 + (text[i] - '0');
    *value = v;
    return start;
}

std::string cutText(const std::string& text, int32 limit)
{
    if (limit < 0)
        limit = 0;
    return int32(text.size()) > limit ? text.substr(0, size_t(limit)) : text;
}

} // namespace

FNPath::FNPath(uint16 type) : FPath(nullptr, nullptr, type), listedSize(-1) {}

// The folder becomes the full text of folderPath: its folder "C:\a\" and name "b" give "C:\a\b\".
// The separator is added just when missing, so a root path does not get two.
FNPath::FNPath(const char* entryName, const FPath& folderPath, uint16 type) : FPath(entryName, nullptr, type), listedSize(-1)
{
    CmCString text(folderPath.getFolderText());
    text.append(folderPath.getNameText());
    if (!text.isEmpty() && !pathtext::endsWith(text.getText(), '\\'))
        text.append('\\');
    folder = text;
}

FNPath::FNPath(const FNPath& other) : FPath(other), listedSize(other.listedSize) {}

FNPath::FNPath(const char* nativeText, uint16 type) : FPath(nullptr, nullptr, type), listedSize(-1)
{
    setNativePath(nativeText);
}

FNPath::FNPath(const FNPath& base, const FNPath& target) : listedSize(-1) { computeRelative(base, target); }

FNPath::FNPath(const char* entryName, int32 kind, uint16 type, const char* subPath, bool create)
    : FPath(entryName, nullptr, type), listedSize(-1)
{
    setSpecialFolder(kind, subPath, create);
}

FNPath& FNPath::operator=(const FNPath& other)
{
    // Name, path type, file type and folder; the flags and the listed size stay this path's own.
    uint16 ownFlags = flags;
    FPath::operator=(other);
    flags = ownFlags;
    return *this;
}

FPathInterface* FNPath::createHostInstance() { return (new FNPath(kFile))->getPathInterface(); }

bool FNPath::isEqual(const CmObject* other) const
{
    return other && other->isTypeOf("FNPath") && *this == *static_cast<const FNPath*>(other);
}

bool FNPath::operator==(const FNPath& other) const { return nativeSamePlace(*this, other); }

// Orders by folder first and name second, so the entries of one folder sort next to each other.
// Null and objects that are no FNPath give -1.
int32 FNPath::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FNPath"))
        return -1;
    const FNPath* path = static_cast<const FNPath*>(other);
    int32 result = folder.compare(path->folder, kCaseInsensitive);
    if (result == 0)
        result = name.compare(path->name, kCaseInsensitive);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// The order of the writes is the stream layout that load reads back: name, file type, layout
// number, path type, folder. Changing it calls for a new layout number.
bool FNPath::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeStr(name.isEmpty() ? nullptr : name.getText());
    fileType.save(archive);
    stream->writeInt32(1);
    stream->writeInt16(int16(pathType));
    stream->writeStr(folder.isEmpty() ? nullptr : folder.getText());
    return archive.getStatus() == 0;
}

bool FNPath::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    nativeReadText(stream, name);
    fileType.load(archive);
    int32 version = 0;
    stream->readInt32(&version);
    int16 type = 0;
    stream->readInt16(&type);
    pathType = uint16(type);
    // Cleared before the layout is looked at, so layout 0 and unknown numbers leave an empty
    // folder, not the one held before.
    folder = nullptr;
    if (version == 0) {
        // An older layout: an int16, an int32, an int16 and 32 raw bytes, all skipped.
        int16 a;
        int32 b;
        char skipped[32];
        stream->readInt16(&a);
        stream->readInt32(&b);
        stream->readInt16(&a);
        if (stream->read(skipped, 32) != 32)
            stream->noteFailedTransfer();
    } else if (version == 1 || version == 2) {
        nativeReadText(stream, folder);
        // Layout 2 may hold the folder with forward slashes; the rest of the class expects
        // backslashes.
        if (version == 2)
            pathtext::replaceChar(folder, '/', '\\');
    }
    if (!folder.isEmpty() && !name.isEmpty() && !pathtext::endsWith(folder.getText(), '\\'))
        folder.append('\\');
    // Truncated or corrupt data shows in the archive's status.
    return archive.getStatus() == 0;
}

bool FNPath::storeAttributes(FAttributes& attributes)
{
    attributes.setCString("Name", name.getText(), true);
    if (!folder.isEmpty())
        attributes.setCString("Path", folder.getText(), true);
    // The type is stored when it differs from kFile, which is the default restoreAttributes
    // assumes when "Type" is missing.
    if (pathType != kFile)
        attributes.setInt("Type", pathType);
    if (pathType != kFolder && fileType.isDefined())
        attributes.storeObject("FileType", &fileType);
    return true;
}

bool FNPath::restoreAttributes(FAttributes& attributes)
{
    CmCString storedName;
    // Without a name the restore stops before any field has been changed.
    if (!attributes.getString("Name", storedName))
        return false;
    name = storedName;
    uint16 type = kFile;
    attributes.getUInt16("Type", type);
    pathType = type;
    // Every field is replaced: nothing of the path restored into survives.
    fileType.clear();
    if (pathType != kFolder)
        attributes.restoreObject("FileType", &fileType);
    folder = nullptr;
    attributes.getString("Path", folder);
    int64 separators = 0;
    if (attributes.getInt64("PathType", separators) && separators != 1)
        pathtext::replaceChar(folder, '/', '\\');
    if (!folder.isEmpty() && !name.isEmpty() && !pathtext::endsWith(folder.getText(), '\\'))
        folder.append('\\');
    return true;
}

bool FNPath::isAbsolute() const { return FNFileSystem::instance()->isAbsolutePath(this); }

bool FNPath::getFullPath(CmCString& out) const
{
    out = folder;
    out.append(name);
    return true;
}

void FNPath::setFullPath(const char* text, uint16 type)
{
    pathType = type;
    setNativePath(text);
}

bool FNPath::usesUrlSyntax() const { return false; }

bool FNPath::isRootPath(const char* text) const { return FNFileSystem::instance()->isRootPath(text); }

bool FNPath::makeLegal(char replacement)
{
    FNFileSystem::instance()->checkFileName(name, replacement);
    FNFileSystem::checkFolderName(folder, replacement);
    return true;
}

// -1 marks a size that no listing has supplied, and callers see it as 0.
int32 FNPath::getListedSize() const { return listedSize == -1 ? 0 : listedSize; }

void FNPath::getNativePath(char* out) const
{
    if (!out)
        return;
    int32 a = folder.length();
    int32 b = name.length();
    // A path too long for the buffer gives an empty text, not a cut one that could name another
    // entry. out must have room for kMaxNativePath characters.
    if (a + b >= kMaxNativePath) {
        out[0] = 0;
        return;
    }
    std::memcpy(out, folder.getText(), size_t(a));
    std::memcpy(out + a, name.getText(), size_t(b));
    out[a + b] = 0;
}

// Splits "C:/a/b.txt" into folder "C:\a\" and name "b.txt". Null changes nothing, and the path
// type is left alone except for a root, which becomes a folder.
void FNPath::setNativePath(const char* text)
{
    if (!text)
        return;
    // Texts of any length are taken whole; the 260-byte limit refuses long ones where they are used.
    CmCString work(text);
    // The "://" of an archive path (type://name\inner) stays; every other "/" becomes a backslash.
    const char* archive = std::strstr(text, "://");
    // Something must precede the "://" for it to count. The type and these three characters are
    // kept as they are, and just the rest is converted.
    if (archive && archive > text) {
        CmCString rest(archive + 3);
        pathtext::replaceChar(rest, '/', '\\');
        work.assign(text, int32(archive - text) + 3);
        work.append(rest);
    } else {
        pathtext::replaceChar(work, '/', '\\');
    }
    const char* w = work.getText();
    if (work.length() >= 2 && w[0] == '.' && w[1] == '\\')
        work = CmCString(w + 2);
    // Dropping the closing backslash makes the last folder the name: "C:\a\b\" gives folder
    // "C:\a\" and name "b".
    if (pathtext::endsWith(work.getText(), '\\'))
        work.resize(work.length() - 1);
    // A root has no parent to split off, so its whole text goes into the folder and the name stays
    // empty.
    if (isRootPath(work.getText())) {
        folder = work;
        pathType = kFolder;
        name = nullptr;
        return;
    }
    int32 slash = pathtext::findLast(work.getText(), '\\');
    // A bare name replaces the name alone; the folder the path already had is kept.
    if (slash < 0) {
        name = work;
        return;
    }
    name = work.getText() + slash + 1;
    folder.assign(work.getText(), slash + 1);
}

void FNPath::updateFileType(bool inspectContent)
{
    fileType.clear();
    if (pathType == kFolder)
        return;
    CmCString ext;
    bool hasExtension = getExtension(ext);
    if (hasExtension) {
        if (const FFileType* found = findFileType(ext.getText())) {
            fileType = *found;
            return;
        }
    }
    if (inspectContent) {
        FNFileSystem* system = FNFileSystem::instance();
        if (FStream* stream = system->openStream(this, kStreamRead | kStreamShareRead, nullptr)) {
            const FFileType* detected = detectFileType(stream);
            system->closeStream(stream);
            if (detected) {
                fileType = *detected;
                return;
            }
        }
    }
    const char* text = hasExtension ? ext.getText() : "???";
    fileType.setExtension(text);
    fileType.setUnixExtension(text);
}

void FNPath::applyFileTypeExtension(bool replace)
{
    if (fileType.isDefined() && findExtension(true) > 0)
        return;
    const CmCString& ext = fileType.getExtension();
    if (replace) {
        // The index points at the first character after the dot, so cutting at index - 1 removes
        // the dot as well: "a.txt" has index 2 and becomes "a".
        int32 index = findExtension(false);
        if (index > 0)
            name.resize(index - 1);
    }
    if (ext.isEmpty())
        return; // a type without an extension gives the name nothing to append
    // A long name is shortened so that the extension is added whole.
    int32 limit = kMaxNativePath - 1 - ext.length();
    if (name.length() > limit)
        name.resize(limit < 0 ? 0 : limit);
    name.append('.');
    name.append(ext);
}

// Changes the name until nothing on disk has it, numbering the base before the extension: "a.txt"
// becomes "a-01.txt". A name that is free already stays as it is. Nothing is created, so the name
// is not reserved for the caller.
bool FNPath::makeUnique()
{
    FNFileSystem* system = FNFileSystem::instance();
    if (name.isEmpty())
        name = "Untitled";
    // Looks at this path's current name on every call, so assigning a candidate to name is enough
    // to have it tested.
    auto taken = [&]() { return pathType == kFolder ? system->folderExists(this) : system->exists(this); };
    if (!taken())
        return true;

    CmCString extText;
    int32 extIndex = findExtension(false);
    bool hasExtension = extIndex >= 0;
    if (hasExtension)
        extText = name.getText() + extIndex;
    CmCString baseText;
    getBaseName(baseText, false);
    std::string base(baseText.getText());
    if (base.empty())
        base = "file";

    int64 n = 1;
    int64 found = 0;
    // A number counts as an earlier suffix just when a hyphen stands before it: "a-07" continues
    // as "a-08", while "img12" keeps its digits and becomes "img12-01".
    int32 digits = trailingDigits(base.c_str(), int32(base.size()), &found);
    if (digits > 0 && base[size_t(digits) - 1] == '-') {
        n = found + 1;
        base.resize(size_t(digits) - 1);
    }
    int32 limit = hasExtension ? 256 - extText.length() : 257;
    if (n > 100)
        limit -= 2;
    // The cut falls on the base, so a long name loses neither its number nor its extension.
    base = cutText(base, limit);

    bool scanned = false;
    for (int32 tries = 0; tries < kUniqueNameTries; ++tries) {
        char number[32];
        // At least two digits: 7 gives "-07" and 123 gives "-123".
        std::snprintf(number, sizeof number, "-%02lld", static_cast<long long>(n));
        std::string candidate = base + number;
        if (hasExtension) {
            candidate += ".";
            candidate += extText.getText();
        }
        name = candidate.c_str();
        ++n;
        if (!taken())
            return true;
        // After the first taken candidate a file's folder is scanned once, which saves trying
        // every number in a well-filled folder. Folders skip this and count up one at a time.
        if (pathType == kFile && !scanned) {
            scanned = true;
            // Continue after the highest number already used in the folder.
            FNPath parent(*this);
            parent.ascend();
            FNFileIterator iterator(&parent, 0);
            int64 highest = 0;
            // The last three characters of the base are left out of the comparison, so similar
            // names count too; a base of three characters or fewer accepts each entry. Counting
            // too many merely makes the number jump higher.
            int32 compareCount = int32(base.size()) - 3;
            while (FPath* entry = iterator.next()) {
                const char* entryName = entry->getNameText().getText();
                bool counts = true;
                for (int32 i = 0; i < compareCount && entryName[i]; ++i)
                    if (pathtext::lowerAscii(entryName[i]) != pathtext::lowerAscii(base[size_t(i)])) {
                        counts = false;
                        break;
                    }
                if (!counts)
                    continue;
                CmCString entryBase;
                entry->getBaseName(entryBase, false);
                int64 value = 0;
                // highest holds the next number to try, not the one found: an entry "a-12.txt"
                // makes it 13. Zero therefore means that no entry ended in a number.
                if (trailingDigits(entryBase.getText(), entryBase.length(), &value) >= 0 && value + 1 > highest)
                    highest = value + 1;
            }
            if (highest > 0) {
                n = highest;
                if (highest > 100) {
                    limit -= 2;
                    base = cutText(base, limit);
                }
            }
        }
    }
    return true;
}

// Fills the folder and leaves the name alone. A kind outside the range starts from the folder the
// path already has. On a false answer the folder may already have been changed.
bool FNPath::setSpecialFolder(int32 kind, const char* subPath, bool create)
{
    FNFileSystem* system = FNFileSystem::instance();
    if (kind >= FFolderLocations::kSettingsFolder && kind <= FFolderLocations::kSystemFolder) {
        CmCString text;
        if (!FFolderLocations::getFolder(kind, text))
            return false;
        text.append('\\');
        folder = text;
    }
    // The probe is built from text so that the last component becomes its name, which is how the
    // file system calls get a proper folder path.
    FNPath location(folder.getText(), kFolder);
    if (!system->folderExists(&location)) {
        if (!create || !system->createFolder(&location))
            return false;
    }
    // A sub-path is appended as given and made to end in a backslash. Without create it is not
    // checked, so a true answer does not mean that it exists.
    if (!isEmptyText(subPath)) {
        folder.append(subPath);
        if (create) {
            FNPath sub(folder.getText(), kFolder);
            if (!system->folderExists(&sub) && !system->createFolder(&sub))
                return false;
        }
        if (!pathtext::endsWith(folder.getText(), '\\'))
            folder.append('\\');
    }
    return true;
}

// Climbs from the target until a folder on the way up from the base matches, counting the steps.
// Base C:\a\b and target C:\a\c\f.txt meet at C:\a with one step up, which gives folder "..\c\"
// and name "f.txt". A base that is no folder or a target that is not absolute gives false and
// changes nothing.
bool FNPath::computeRelative(const FNPath& base, const FNPath& target)
{
    if (!base.isFolder() || !target.isAbsolute())
        return false;
    auto finish = [&](const std::string& relative) {
        folder = relative.c_str();
        name = target.name;
        pathType = target.pathType;
        fileType = const_cast<FNPath&>(target).getFileType();
        return true;
    };
    // A target equal to the base is written as ".", which resolveRelative turns back into the
    // base.
    if (nativeSamePlace(base, target)) {
        folder = nullptr;
        name = ".";
        pathType = target.pathType;
        fileType = const_cast<FNPath&>(target).getFileType();
        return true;
    }
    FNPath p(target);
    p.ascend();
    bool pIsRoot = p.isRoot();
    // A target directly in the base needs no folder text at all.
    if (nativeSamePlace(p, base))
        return finish(std::string());
    std::string relative;
    for (;;) {
        if (!pIsRoot) {
            relative = std::string(p.name.getText()) + "\\" + relative;
            if (!p.ascend()) {
                *this = target;
                return true;
            }
        }
        // The climb restarts from the base for each ancestor of the target, nearest first, so the
        // deepest common folder is found and the result has the fewest steps.
        FNPath q(base);
        int32 up = 0;
        bool found = false;
        for (;;) {
            if (nativeSamePlace(q, p)) {
                found = true;
                break;
            }
            if (q.isRoot() || !q.ascend())
                break;
            ++up;
        }
        if (found) {
            std::string steps;
            for (int32 i = 0; i < up; ++i)
                steps += "..\\";
            return finish(steps + relative);
        }
        // Not even the target's root lies above the base, as with C: and D:, so no relative form
        // exists. The path becomes the absolute target and the answer is still true.
        if (pIsRoot) {
            *this = target;
            return true;
        }
        // Noted before the next round, so the root itself is compared with the base's ancestors
        // once before giving up.
        pIsRoot = p.isRoot();
    }
}

bool FNPath::makeRelative(const FNPath& base)
{
    if (!isAbsolute())
        return false;
    // computeRelative overwrites this path while it still reads the target, so the target has to
    // be a copy.
    FNPath target(*this);
    return computeRelative(base, target);
}

// Returns a new path that the caller releases, or null when this path is absolute already. Base
// C:\a\b with folder "..\c\" and name "f.txt" climbs to C:\a, then descends to c and f.txt.
FNPath* FNPath::resolveRelative(const FNPath& base) const
{
    if (isAbsolute())
        return nullptr;
    FNPath* r = new FNPath(base);
    r->fileType = fileType;
    const char* text = folder.getText();
    size_t length = std::strlen(text);
    size_t i = 0;
    // Each leading ".." climbs one folder, and three characters are skipped to take its backslash
    // along. The length test keeps the index within the text.
    while (length - i > 2 && text[i] == '.' && text[i + 1] == '.') {
        r->ascend();
        i += 3;
    }
    if (name.compare(".", kCaseSensitive) == 0)
        return r;
    if (name.compare("..", kCaseSensitive) == 0) {
        r->ascend();
        return r;
    }
    std::string component;
    for (; i <= length; ++i) {
        // One step past the end counts as a backslash, so a last component without a separator is
        // still taken; empty components are dropped.
        char c = i < length ? text[i] : '\\';
        // In double-byte code pages the second byte of a character can equal a backslash, so both
        // bytes are copied together and the second is not taken for a separator.
        if (i < length && pathtext::isLeadByte(c) && i + 1 < length) {
            component += c;
            component += text[++i];
            continue;
        }
        if (c == '\\') {
            if (!component.empty())
                r->descend(component.c_str(), kFolder);
            component.clear();
        } else {
            component += c;
        }
    }
    r->descend(name.getText(), pathType);
    return r;
}

// False when the path was absolute already. The assignment keeps this path's own flags and listed
// size.
bool FNPath::makeAbsolute(const FNPath& base)
{
    FNPath* resolved = resolveRelative(base);
    if (!resolved)
        return false;
    *this = *resolved;
    resolved->release();
    return true;
}

// Accepts a text that can stand as one single entry name: not empty, not "." or "..", no
// separator, wildcard, control or other reserved character, and no device name.
bool FNPath::isSafeComponent(const char* name)
{
    if (!name || !name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    size_t n = 0;
    for (; name[n]; ++n) {
        unsigned char c = static_cast<unsigned char>(name[n]);
        // The loop ends at the terminator, so c is never 0 here; strchr would otherwise find it at
        // the end of the list.
        if (c < 32 || std::strchr("\\/:*?\"<>|", c))
            return false;
    }
    // Windows strips closing dots and spaces, so "a." would reach the entry "a". The first test
    // guarantees at least one character, so n - 1 is a valid index.
    return name[n - 1] != '.' && name[n - 1] != ' ' && !isDeviceName(name);
}

// Windows reserves these names in any case and with any extension, so the text up to the first dot
// decides, without closing spaces: "nul.txt" and "con .log" both match.
bool FNPath::isDeviceName(const char* name)
{
    if (!name)
        return false;
    std::string base(name, std::strcspn(name, "."));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = pathtext::upperAscii(c);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (base == device)
            return true;
    // The length of four keeps COM10 out while COM1 matches. The byte is read as unsigned because
    // the values above 127 would not compare equal with a signed char.
    const unsigned char digit = base.size() == 4 ? static_cast<unsigned char>(base[3]) : 0;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           ((digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3);
}
