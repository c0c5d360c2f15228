#include "persistence/settings/FSettingsFile.h"

#include "core/CmRef.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSystem.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <string>
#include <vector>

namespace settingsfile_detail {

const UTranslatableText kReplaceQuestion = {"Do you want to replace "};
const UTranslatableText kReplaceButton = {"Replace"};
const UTranslatableText kCancelButton = {"Cancel"};
const UTranslatableText kUnreadableText = {"The settings file \"%s\" could not be read. It was kept as \"%s\"."};
const UTranslatableText kBackupLoadedText = {" The settings saved before it were loaded instead."};
const UTranslatableText kRefusedText = {
    "The settings file \"%s\" held a value that cannot be used (%s): its default is used instead."};
const UTranslatableText kRefusedKeptText = {" A copy of the file was kept as \"%s\"."};
const char* const kBackupSuffix = "_old";
const char* const kUnreadableSuffix = "_unreadable";

FNFileSystem* files() { return FNFileSystem::instance(); }

CmRef<FNPath> pathOf(const char* name, int32 kind, const char* suffix = nullptr)
{
    return CmRef<FNPath>::adopt(newSettingsFilePath(name, kind, suffix));
}

FStream* openAt(FNPath* path)
{
    int32 error = 0;
    return path ? files()->openStream(path, kStreamRead, &error) : nullptr;
}

// Reads the document at the path into the attributes; false when it does not open or not read whole.
bool readAt(FNPath* path, const char* root, FAttributes* attributes)
{
    FStream* stream = openAt(path);
    if (!stream)
        return false;
    FAttrXmlArchive archive(stream, false);
    bool ok = archive.readObject(root, attributes);
    files()->closeStream(stream);
    return ok;
}

bool readsAsSettings(FNPath* path, const char* root)
{
    auto attributes = cmNew<FAttributes>();
    return readAt(path, root, attributes);
}

// Frees the backup's name: a backup that a save left there (a writable file that reads as these settings)
// goes. False when the name stays taken: by a file this save cannot remove, or by anything that is not
// such a backup (a folder, a read-only or another file), which no save removes.
bool clearBackup(FNPath* backup, const char* root)
{
    if (!files()->exists(backup))
        return true;
    return files()->isWritable(backup) && readsAsSettings(backup, root) && files()->deleteFile(backup);
}

// Whether the two files hold the same bytes.
bool sameContent(FNPath* one, FNPath* other)
{
    FStream* first = openAt(one);
    if (!first)
        return false;
    FStream* second = openAt(other);
    const bool same = second && first->isEqualContent(second);
    if (second)
        files()->closeStream(second);
    files()->closeStream(first);
    return same;
}

// Where the last load of a settings file found what it read, and whether a value of it was refused since.
struct LoadedFile
{
    enum Source : int32 { kNone, kUser, kBackup, kProgram };
    std::string name;
    Source source;
    bool refused;
};

std::vector<LoadedFile>& loadedFiles()
{
    static std::vector<LoadedFile> files;
    return files;
}

LoadedFile& loadedFile(const char* name)
{
    for (LoadedFile& file : loadedFiles())
        if (file.name == name)
            return file;
    loadedFiles().push_back(LoadedFile{name, LoadedFile::kNone, false});
    return loadedFiles().back();
}

void noteLoad(const char* name, LoadedFile::Source source)
{
    LoadedFile& file = loadedFile(name);
    file.source = source;
    file.refused = false;
}

// The name of the first free "_unreadable" name of the user's file (then "_unreadable2", ...), or of one
// that already holds the same bytes as `path` when `sameBytes` asks for it (set to whether it does).
CmRef<FNPath> asideFor(const char* name, FNPath* path, bool* sameBytes)
{
    for (int32 i = 1; i <= 100; ++i) {
        CmCString suffix(kUnreadableSuffix);
        if (i > 1)
            suffix.format("%s%d", kUnreadableSuffix, (int)i);
        CmRef<FNPath> aside = pathOf(name, 1, suffix.text());
        if (!aside)
            return CmRef<FNPath>();
        if (!files()->exists(aside))
            return aside;
        if (sameBytes && (*sameBytes = sameContent(path, aside)))
            return aside;
    }
    return CmRef<FNPath>();
}

// Moves the user's file (or its backup: `suffix`) that does not read out of the way, under the first free
// "_unreadable" name; its new file name goes to `keptName`. False when it stays.
bool keepAside(const char* name, CmCString& keptName, const char* suffix = nullptr)
{
    CmRef<FNPath> path = pathOf(name, 1, suffix);
    CmRef<FNPath> aside = path ? asideFor(name, path, nullptr) : CmRef<FNPath>();
    if (!aside)
        return false;
    keptName = aside->getName();
    FNPath moving(*path);
    return files()->rename(&moving, keptName.text());
}

// Keeps a copy of the user's file (or of its backup: `suffix`) under an "_unreadable" name, the file
// itself staying where it is; a copy of the same bytes kept before (by an earlier run that ended without
// its save) serves again. Its file name goes to `keptName`; false when no copy could be made.
bool keepCopy(const char* name, CmCString& keptName, const char* suffix = nullptr)
{
    CmRef<FNPath> path = pathOf(name, 1, suffix);
    if (!path || !files()->exists(path))
        return false;
    bool same = false;
    CmRef<FNPath> aside = asideFor(name, path, &same);
    if (!aside)
        return false;
    keptName = aside->getName();
    if (same)
        return true;
    int32 error = 0;
    FPath* copied = files()->copy(path, aside, nullptr, &error);
    if (copied && copied != aside)
        copied->release();
    return copied != nullptr;
}

// The user's file; when it is missing or does not read, its backup; when neither is there, the program
// folder's file. A user's file that exists but does not read is never replaced by the program's: it is
// kept aside (so that no save writes over it) and the person is told once, when that happens.
bool readSettings(const char* name, const char* root, FAttributes* attributes)
{
    CmRef<FNPath> user = pathOf(name, 1);
    bool userExists = user && files()->exists(user);
    noteLoad(name, LoadedFile::kNone);
    if (userExists && readAt(user, root, attributes)) {
        noteLoad(name, LoadedFile::kUser);
        return true;
    }
    attributes->removeAll();
    CmCString keptName;
    bool keptAside = userExists && keepAside(name, keptName);
    CmRef<FNPath> backup = pathOf(name, 1, kBackupSuffix);
    bool ok = false;
    if (backup && files()->exists(backup)) {
        ok = readAt(backup, root, attributes);
        if (!ok)
            attributes->removeAll();
        else
            noteLoad(name, LoadedFile::kBackup);
    } else if (!userExists) {
        CmRef<FNPath> program = pathOf(name, 3);
        const bool read = program && readAt(program, root, attributes);
        if (read)
            noteLoad(name, LoadedFile::kProgram);
        return read;
    }
    if (keptAside) {
        CmCString fileName = user->getName();
        CmCString message;
        message.format(kUnreadableText.getText(), fileName.text(), keptName.text());
        if (ok)
            message.append(kBackupLoadedText.getText());
        UAlert::show(message.text());
    }
    return ok;
}

bool saveSettings(const char* name, const char* root, FAttributes* attributes, bool askBeforeReplace)
{
    FNPath* saving = nullptr;
    FStream* stream = createSettingsFile(name, askBeforeReplace, &saving);
    if (!stream)
        return false;
    auto newFile = CmRef<FNPath>::adopt(saving);
    bool ok;
    {
        FAttrXmlArchive archive(stream, true);
        ok = archive.writeObject(root, attributes);
    }
    ok = stream->flush() && ok;
    ok = stream->isValid() && ok;
    ok = files()->closeStream(stream) && ok;
    return finishSettingsFile(ok, newFile, name, root);
}

} // namespace settingsfile_detail

namespace sfd = settingsfile_detail;

const FFileType& getSettingsFileType()
{
    static const FFileType type("Ravelmont XML File", "TEXT", "xml", "xml", nullptr);
    return type;
}

FNPath* newSettingsFilePath(const char* name, int32 folderKind, const char* suffix)
{
    if (isEmptyText(name))
        return nullptr;
    CmCString fileName(name);
    if (suffix)
        fileName.append(suffix);
    FNPath* path = new FNPath(fileName.text(), folderKind, FPath::kFile, nullptr, folderKind == 1);
    path->setFileType(getSettingsFileType());
    path->applyFileTypeExtension(false);
    return path;
}

FStream* openSettingsFile(const char* name)
{
    CmRef<FNPath> user = sfd::pathOf(name, 1);
    if (FStream* stream = sfd::openAt(user))
        return stream;
    CmRef<FNPath> program = sfd::pathOf(name, 3);
    return sfd::openAt(program);
}

bool settingsFileExists(const char* name)
{
    CmRef<FNPath> path = sfd::pathOf(name, 1);
    return path && sfd::files()->exists(path);
}

bool deleteSettingsFile(const char* name)
{
    CmRef<FNPath> path = sfd::pathOf(name, 1);
    return path && sfd::files()->deleteFile(path);
}

FStream* createSettingsFile(const char* name, bool askBeforeReplace, FNPath** saving)
{
    if (!saving)
        return nullptr;
    *saving = nullptr;
    CmRef<FNPath> path = sfd::pathOf(name, 1);
    if (!path)
        return nullptr;
    FNFileSystem* system = sfd::files();
    if (askBeforeReplace && system->exists(path)) {
        CmCString question(sfd::kReplaceQuestion.getText());
        question.append(name).append("?");
        if (UAlert::ask(question.text(), sfd::kReplaceButton.getText(), sfd::kCancelButton.getText(), nullptr,
                        nullptr) != 1)
            return nullptr;
    }
    // Beside the file under a name of the save's own (what an earlier save left half written goes); the
    // file itself is not touched.
    auto newFile = CmRef<FNPath>::adopt(FFileReplacement::newSibling(path));
    if (!newFile)
        return nullptr;
    int32 error = 0;
    FStream* stream = system->createStream(newFile, kStreamWrite, &error);
    if (stream)
        *saving = newFile.detach();
    return stream;
}

bool finishSettingsFile(bool ok, FNPath* saving, const char* name, const char* root)
{
    FNFileSystem* system = sfd::files();
    CmRef<FNPath> path = sfd::pathOf(name, 1);
    CmRef<FNPath> backup = sfd::pathOf(name, 1, sfd::kBackupSuffix);
    if (!saving)
        return false;
    // The new file replaces the previous one only when it reads back whole as these settings.
    if (!path || !backup || !ok || !sfd::readsAsSettings(saving, root)) {
        system->deleteFile(saving);
        return false;
    }
    bool previousIsBackup = false;
    if (system->exists(path)) {
        CmCString keptName;
        if (!sfd::readsAsSettings(path, root)) {
            // Not these settings, or damaged: never written over, kept aside; a backup stays the good copy.
            if (!sfd::keepAside(name, keptName)) {
                system->deleteFile(saving);
                return false;
            }
        } else if (sfd::clearBackup(backup, root)) {
            FNPath moving(*path);
            previousIsBackup = system->rename(&moving, backup->getName().text());
        }
    }
    // Without a backup (its name is held by something else, or the file could not take it) the previous
    // file is replaced in one step.
    if (!FFileReplacement::replace(saving, path)) {
        if (previousIsBackup) {
            FNPath restoring(*backup);
            system->rename(&restoring, path->getName().text());
        }
        system->deleteFile(saving);
        return false;
    }
    // The backup of this save, or one an earlier save left when it failed half way.
    (void)sfd::clearBackup(backup, root);
    return true;
}

bool loadObjectFromFile(const char* name, const char* root, CmObject* object)
{
    if (!object)
        return false;
    auto attributes = cmNew<FAttributes>();
    if (!sfd::readSettings(name, root, attributes))
        return false;
    return object->restoreAttributes(*attributes);
}

bool keepSettingsFileAside(const char* name, CmCString& keptName) { return name && sfd::keepCopy(name, keptName); }

void settingsFileValueRefused(const char* name, const char* what)
{
    if (isEmptyText(name))
        return;
    sfd::LoadedFile& file = sfd::loadedFile(name);
    if (file.refused || file.source == sfd::LoadedFile::kNone)
        return;
    file.refused = true;
    // A copy of the person's own file (or of the backup that was read in its place) is kept, the file
    // itself staying in place with every other value until a whole save replaces it; the program
    // folder's file is never written over anyway.
    CmCString keptName;
    bool kept = false;
    CmRef<FNPath> shown = sfd::pathOf(name, file.source == sfd::LoadedFile::kProgram ? 3 : 1,
                                      file.source == sfd::LoadedFile::kBackup ? sfd::kBackupSuffix : nullptr);
    if (file.source == sfd::LoadedFile::kUser)
        kept = sfd::keepCopy(name, keptName);
    else if (file.source == sfd::LoadedFile::kBackup)
        kept = sfd::keepCopy(name, keptName, sfd::kBackupSuffix);
    CmCString fileName = shown ? shown->getName() : CmCString(name);
    CmCString message;
    message.format(sfd::kRefusedText.getText(), fileName.text(), what ? what : "");
    if (kept) {
        CmCString keptText;
        keptText.format(sfd::kRefusedKeptText.getText(), keptName.text());
        message.append(keptText);
    }
    UAlert::show(message.text());
}

bool loadAttributesFromFile(const char* name, const char* root, FAttributes* attributes)
{
    return attributes && sfd::readSettings(name, root, attributes);
}

bool saveObjectToFile(const char* name, const char* root, CmObject* object, bool askBeforeReplace)
{
    if (!object)
        return false;
    auto attributes = cmNew<FAttributes>();
    if (!object->storeAttributes(*attributes)) {
        // Nothing to write: the previous file stays as it is.
        return false;
    }
    return sfd::saveSettings(name, root, attributes, askBeforeReplace);
}

bool saveAttributesToFile(const char* name, const char* root, FAttributes* attributes, bool askBeforeReplace)
{
    return attributes && sfd::saveSettings(name, root, attributes, askBeforeReplace);
}
