#include "edit/presets/FPresetPool.h"

#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmTextBuilder.h"
#include "core/CmTranslation.h"
#include "core/CmRef.h"
#include "core/containers/CmNameIndex.h"
#include "core/containers/CmNodeSteps.h"
#include "edit/presets/FFilePresetList.h"
#include "edit/presets/FPreset.h"
#include "edit/presets/FPresetFiles.h"
#include "edit/presets/FPresetList.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFileIterator.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/UAlert.h"
#include "platform/startup/FPreInitializer.h"
#include "ui/skin/model/UIDescription.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

CM_REGISTER_CLASS_NOFACTORY(FPresetPool, 0);

namespace preset_pool {
const char* const kFolderName = "Presets";
const char* const kPoolFile = "RAMPresets";
const char* const kLegacyFile = "Presets2.bin";
const char* const kDocument = "Presets";
const UTranslatableText kNotSaved = {"Your presets could not be saved. The presets you stored in this session are lost."};

// Archives that name the older classes create the current ones.
CmClassRecord presetAlias("PPreset", nullptr, &cmCreateInstance<FPreset>, 0, 0);
CmClassRecord presetListAlias("PPresetList", nullptr, &cmCreateInstance<FPresetList>, 0, 0);

std::vector<void (*)()>& loadListeners()
{
    static std::vector<void (*)()> listeners;
    return listeners;
}

FNFileSystem* files() { return FNFileSystem::instance(); }

CmRef<FNPath> folderIn(int32 location, bool create)
{
    return CmRef<FNPath>::adopt(new FNPath(kFolderName, location, FPath::kFolder, nullptr, create));
}

CmRef<FNPath> fileIn(const FPath& folder, const char* name, const FFileType& type)
{
    CmCString folderText;
    folder.getFullPath(folderText);
    FNPath folderPath(folderText.text(), FPath::kFolder);
    auto path = CmRef<FNPath>::adopt(new FNPath(name, folderPath, FPath::kFile));
    path->setFileType(type);
    path->applyFileTypeExtension(false);
    return path;
}

// The folder in the settings folder that a first copy of the program's presets is made in; it takes the
// name "Presets" only once it is whole.
const char* const kCopyingFolder = "Presets (copying)";
// The settings file that says that the copy of the program's presets is not complete yet: the program's
// pool files ("Pending") that the user's folder does not hold yet.
const char* const kCopyNote = "Presets Copy";
const char* const kCopyNoteRoot = "PresetsCopy";
const char* const kPending = "Pending";
const UTranslatableText kNotCopied = {"Some of the presets that come with the program could not be copied into "
                                      "your presets folder (a file may be in use by another program). The copy "
                                      "is completed at the next start."};
// Folders inside the program's presets that a copy follows.
const int32 kMaxCopyDepth = 32;

CmRef<FNPath> pathIn(const FPath& folder, const char* name, uint16 kind)
{
    CmCString folderText;
    folder.getFullPath(folderText);
    return CmRef<FNPath>::adopt(new FNPath(name, FNPath(folderText.text(), FPath::kFolder), kind));
}

// The pool's own files at the top of a presets folder: the pool file and the own-file lists.
bool isPoolFile(FPath* entry)
{
    if (entry->isFolder())
        return false;
    entry->updateFileType(false);
    CmCString base;
    entry->getBaseName(base, true);
    return entry->getFileType().matches(getPresetListFileType()) ||
           (base.compare(kPoolFile, kCaseInsensitive) == 0 && entry->getFileType().matches(getPresetFileType()));
}

// Copies what the folder holds into the target (made when missing), sub-folders at every depth, passing
// over what the target holds already (a copy never writes over the person's files) and going on past
// what cannot be copied; with `skipPoolFiles` the pool files at the top stay out. The number of entries
// that could not be copied.
int32 copyMissing(FPath* from, FPath* to, bool skipPoolFiles, int32 depth = 0)
{
    if (depth > kMaxCopyDepth || (!files()->folderExists(to) && !files()->createFolder(to)))
        return 1;
    auto iterator = CmRef<FFileIterator>::adopt(files()->newIterator(from, 0));
    if (!iterator)
        return 1;
    int32 failures = 0;
    while (FPath* entry = iterator->next()) {
        if (entry->isFolder()) {
            auto target = pathIn(*to, entry->getName().text(), FPath::kFolder);
            auto source = CmRef<FPath>::adopt(static_cast<FPath*>(entry->clone()));
            failures += copyMissing(source, target, false, depth + 1);
            continue;
        }
        if (skipPoolFiles && isPoolFile(entry))
            continue;
        auto target = pathIn(*to, entry->getName().text(), FPath::kFile);
        if (files()->exists(target))
            continue;
        int32 error = 0;
        auto made = CmRef<FPath>::adopt(files()->copy(entry, to, nullptr, &error));
        if (!made)
            ++failures;
    }
    return failures;
}

// The names of the pool files at the top of the folder.
std::vector<CmCString> poolFilesIn(FPath* folder)
{
    std::vector<CmCString> names;
    auto iterator = CmRef<FFileIterator>::adopt(files()->newIterator(folder, 0));
    while (FPath* entry = iterator ? iterator->next() : nullptr)
        if (isPoolFile(entry))
            names.push_back(entry->getName());
    return names;
}

// The first copy: into a folder of its own that takes the user's folder's name once it is whole;
// a copy that stops halfway is undone. The number of entries that could not be copied.
int32 copyShipped(FPath* program, FPath* user)
{
    auto staging = CmRef<FNPath>::adopt(new FNPath(kCopyingFolder, 1, FPath::kFolder, nullptr, false));
    if (files()->folderExists(staging))
        files()->removeFolder(staging, true); // an earlier copy that was cut off
    int32 failures = copyMissing(program, staging, false);
    if (failures == 0 && (files()->folderExists(user) || !files()->rename(staging, kFolderName)))
        failures = 1;
    if (failures > 0)
        files()->removeFolder(staging, true);
    return failures;
}

// The pending pool files of the copy that is not complete yet; false when no copy is under way.
bool readCopyNote(std::vector<CmCString>& pending)
{
    if (!settingsFileExists(kCopyNote))
        return false;
    auto note = cmNew<FAttributes>();
    if (loadAttributesFromFile(kCopyNote, kCopyNoteRoot, note)) {
        CmCString name;
        for (int32 n = note->getListCount(kPending); n > 0 && note->getStringListItem(kPending, name); --n)
            if (isSafePresetName(name.text()))
                pending.push_back(name);
    }
    return true;
}

// Whether the file opens for reading (one held by another program does not).
bool opens(FPath* file)
{
    FStream* stream = files()->openStream(file, kStreamRead | kStreamShareRead, nullptr);
    if (!stream)
        return false;
    files()->closeStream(stream);
    return true;
}

bool writeCopyNote(const std::vector<CmCString>& pending)
{
    auto note = cmNew<FAttributes>();
    note->setInt("Incomplete", 1);
    for (const CmCString& name : pending)
        note->addToStringList(kPending, name.text(), true);
    return saveAttributesToFile(kCopyNote, kCopyNoteRoot, note, false);
}

// The file name of a list: its ID when that is a safe name, else the ID with every character a name may
// not hold, "%", a trailing dot or space and the first character of a device name as "%XX" ("%" for
// an empty ID).
CmCString fileNameOfList(const char* id)
{
    const CmCString text(id ? id : "");
    if (text.isEmpty())
        return CmCString("%");
    if (isSafePresetName(text.text()))
        return text;
    const int32 length = text.length();
    const bool device = FNPath::isDeviceName(text.text());
    CmTextBuilder escapedName;
    for (int32 i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text.text()[i]);
        const bool last = i == length - 1;
        if (c < 32 || c == 0x7F || std::strchr("\\/:*?\"<>|%", c) || (last && (c == '.' || c == ' ')) ||
            (device && i == 0)) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", unsigned(c));
            escapedName.add(escaped);
        } else {
            escapedName.add(char(c));
        }
    }
    CmCString name;
    if (!escapedName.moveTo(name))
        return {}; // out of memory: no text rather than a part of one
    return name;
}

// The file names given in one save, found by their letters folded (compared without case); the next
// number to try after each base name.
struct TakenFileNames
{
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, int32> nextNumber;
};

// The file name of the list not yet taken in this save (letters compared without case).
CmCString freeFileName(const char* id, TakenFileNames& taken)
{
    const CmCString base = fileNameOfList(id);
    CmCString name = base;
    // The numbers tried before for this base name are taken still: the names only grow in a save.
    int32& n = taken.nextNumber[CmNameIndex::keyOf(base.text())];
    if (n < 2)
        n = 2;
    cmCountElementVisits(1);
    if (taken.names.count(CmNameIndex::keyOf(name.text())))
        for (;; ++n) {
            name = base;
            CmCString number;
            number.format(" %d", (int)n);
            name.append(number);
            cmCountElementVisits(1);
            if (!taken.names.count(CmNameIndex::keyOf(name.text())))
                break;
        }
    taken.names.insert(CmNameIndex::keyOf(name.text()));
    return name;
}

bool readsAsRootDocument(FPath* file, const char* name)
{
    return readPresetRootObject(file, kDocument, name, nullptr, nullptr);
}

// A file that does not read is kept aside under the first free name "<name>_unreadable<n>", never
// written over; false when it stays where it is.
bool keepAsideWhenUnreadable(FNPath* file, const char* rootName)
{
    if (!files()->exists(file) || readsAsRootDocument(file, rootName))
        return true;
    CmCString base;
    file->getBaseName(base, true);
    CmCString extension;
    file->getExtension(extension);
    for (int32 i = 1; i <= 100; ++i) {
        CmCString name;
        name.format("%s_unreadable%d.%s", base.text(), (int)i, extension.text());
        CmCString folderText;
        file->getFolder(folderText);
        FNPath aside(name.text(), FNPath(folderText.text(), FPath::kFolder), FPath::kFile);
        if (files()->exists(&aside))
            continue;
        FNPath moving(*file);
        return files()->rename(&moving, name.text());
    }
    return false;
}

void startupLoadNow() { FPresetPool::instance()->startupLoad(); }
void exitSaveNow() { FPresetPool::instance()->exitSave(); }

bool preInitialize()
{
    registerFileType(&getPresetFileType());
    registerFileType(&getPresetListFileType());
    FDefaultPool::addRestorer(&startupLoadNow);
    FDefaultPool::addAutoSaver(&exitSaveNow);
    UIDescription::setPresetSink(&FPresetPool::takeSkinPreset);
    return true;
}

FPreInitializer hook(&preInitialize, "FPresetPool", 0);
} // namespace preset_pool

namespace pp = preset_pool;

FPresetPool::FPresetPool() : lists(0, 10)
{
    lists.setOwnership(1);
}

FPresetPool::~FPresetPool()
{
    listsById.clear();
    lists.removeAll();
}

FPresetPool* FPresetPool::instance()
{
    static FPresetPool* pool = new FPresetPool();
    return pool;
}

FPath* FPresetPool::newUserFolder()
{
    // The settings folder is made when missing (by asking for a path in it), "Presets" is not.
    auto inSettings = CmRef<FNPath>::adopt(new FNPath(pp::kPoolFile, 1, FPath::kFile, nullptr, true));
    return pp::folderIn(1, false).detach();
}

void FPresetPool::takeSkinPreset(const char* listId, CmObject* preset, const char* name, bool modifiable)
{
    FPresetList* list = instance()->getList(listId, 0, nullptr);
    if (list)
        list->addPreset(preset, name, modifiable, -1);
    else
        preset->release();
}

FPresetList* FPresetPool::getListAt(int32 index) const
{
    if (index < 0 || index >= lists.getCount())
        return nullptr;
    return static_cast<FPresetList*>(lists.at(index));
}

FPresetList* FPresetPool::findOrCreateList(const char* id, bool ownFile)
{
    cmCountElementVisits(1);
    if (auto found = static_cast<FPresetList*>(listsById.find(id)))
        return found;
    FPresetList* list = ownFile ? new FPresetListOwnFile(id) : new FPresetList(id);
    if (!addList(list)) {
        list->release();
        return nullptr;
    }
    return list;
}

bool FPresetPool::addList(FPresetList* list)
{
    if (!lists.add(list))
        return false;
    listsById.add(list->getID(), list);
    return true;
}

FPresetList* FPresetPool::getList(const char* id, int32 kind, const FPath* folder)
{
    if (kind == 0 || kind == 1)
        return findOrCreateList(id, kind == 1);
    if (FFilePresetList* found = FFilePresetList::findRegistered(id)) {
        found->acquire();
        return found;
    }
    CmRef<FPath> base;
    if (folder) {
        CmCString text;
        folder->getFullPath(text);
        base = CmRef<FPath>::adopt(newPresetPathInside(FNPath(text.text(), FPath::kFolder), pp::kFolderName,
                                                       FPath::kFolder, nullptr));
    } else {
        base = CmRef<FPath>::adopt(newUserFolder());
    }
    if (!base)
        return nullptr;
    FNPath* path = newPresetPathInside(*base, id, FPath::kFolder, nullptr);
    if (!path)
        return nullptr;
    auto list = new FFilePresetList(path, nullptr);
    FFilePresetList::registerList(list);
    return list;
}

void FPresetPool::removeFolderList(FPresetList* list)
{
    FFilePresetList::unregisterList(list);
}

void FPresetPool::addLoadListener(void (*listener)())
{
    if (listener)
        pp::loadListeners().push_back(listener);
}

bool FPresetPool::readOwnFileList(FPath* file)
{
    auto loaded = CmRef<FPresetListOwnFile>::adopt(new FPresetListOwnFile());
    bool ok = readPresetRootObject(file, pp::kDocument, "PresetList", loaded, nullptr);
    if (!ok)
        return false;
    FPresetList* list = findOrCreateList(loaded->getID(), true);
    if (list)
        list->mergeFrom(*loaded);
    else if (addList(loaded))
        list = loaded.detach();
    if (list) {
        CmCString folder;
        file->getFolder(folder);
        readFiles.push_back({list, folder, file->getName()});
    }
    return true;
}

void FPresetPool::removeMergedFiles(const CmCString& folder, bool poolStored, const std::vector<FPresetList*>& stored,
                                    const std::vector<CmCString>& written)
{
    const std::unordered_set<const FPresetList*> storedLists(stored.begin(), stored.end());
    std::unordered_set<std::string> writtenNames;
    for (const CmCString& name : written)
        writtenNames.insert(CmNameIndex::keyOf(name.text()));
    std::vector<ReadFile> kept;
    for (const ReadFile& read : readFiles) {
        const bool listStored = read.list->getStorageKind() == 1 ? storedLists.count(read.list) != 0 : poolStored;
        if (!listStored || read.folder.compare(folder, kCaseInsensitive) != 0) {
            kept.push_back(read);
            continue;
        }
        cmCountElementVisits(1);
        const bool rewritten = writtenNames.count(CmNameIndex::keyOf(read.name.text())) != 0;
        FNPath file(read.name.text(), FNPath(folder.text(), FPath::kFolder), FPath::kFile);
        if (!rewritten && pp::files()->exists(&file) && pp::readsAsRootDocument(&file, "PresetList"))
            pp::files()->deleteFile(&file);
    }
    readFiles.swap(kept);
}

bool FPresetPool::loadFrom(const FPath& folder)
{
    bool result = false;
    auto poolFile = pp::fileIn(folder, pp::kPoolFile, getPresetFileType());
    bool opened = false;
    // A file that opens counts as read, so that older presets elsewhere are not mixed in; one that does
    // not read is kept aside at the next save.
    if (readPresetRootObject(poolFile, pp::kDocument, "Pool", this, &opened) || opened)
        result = true;
    CmCString folderText;
    folder.getFullPath(folderText);
    FNPath folderPath(folderText.text(), FPath::kFolder);
    auto iterator = CmRef<FFileIterator>::adopt(pp::files()->newIterator(&folderPath, 0));
    while (iterator) {
        FPath* entry = iterator->next();
        if (!entry)
            break;
        if (entry->isFolder())
            continue;
        entry->updateFileType(false);
        if (!entry->getFileType().matches(getPresetListFileType()))
            continue;
        auto file = CmRef<FPath>::adopt(static_cast<FPath*>(entry->clone()));
        if (readOwnFileList(file))
            result = true;
    }
    return result;
}

bool FPresetPool::saveTo(const FPath& folder)
{
    if (lists.isEmpty())
        return true;
    CmCString folderText;
    folder.getFullPath(folderText);
    FNPath folderPath(folderText.text(), FPath::kFolder);
    // The folder is made, so that the presets of a first run are not lost.
    if (!pp::files()->folderExists(&folderPath) && !pp::files()->createFolder(&folderPath))
        return false;
    auto poolFile = pp::fileIn(folder, pp::kPoolFile, getPresetFileType());
    const bool poolStored =
        pp::keepAsideWhenUnreadable(poolFile, "Pool") && writePresetRootDocument(poolFile, pp::kDocument, "Pool", this);
    bool ok = poolStored;
    pp::TakenFileNames taken;
    std::vector<CmCString> written;
    std::vector<FPresetList*> stored;
    for (int32 i = 0; i < lists.getCount(); ++i) {
        FPresetList* list = getListAt(i);
        if (list->getStorageKind() != 1)
            continue;
        auto probe = cmNew<FAttributes>();
        bool hasContent = list->storeAttributes(*probe);
        const CmCString name = pp::freeFileName(list->getID(), taken);
        auto file = CmRef<FNPath>::adopt(
            newPresetPathInside(folderPath, name.text(), FPath::kFile, &getPresetListFileType()));
        if (!file) {
            ok = false; // a name too long for a path inside the folder
            continue;
        }
        if (!hasContent) {
            // A list without content has no file: it is made again, empty, when next asked for.
            if (pp::files()->exists(file) && pp::readsAsRootDocument(file, "PresetList"))
                pp::files()->deleteFile(file);
            stored.push_back(list);
            continue;
        }
        if (pp::keepAsideWhenUnreadable(file, "PresetList") &&
            writePresetRootDocument(file, pp::kDocument, "PresetList", list)) {
            written.push_back(file->getName());
            stored.push_back(list);
        } else
            ok = false;
    }
    CmCString folderOfFiles;
    pp::fileIn(folder, pp::kPoolFile, getPresetFileType())->getFolder(folderOfFiles);
    removeMergedFiles(folderOfFiles, poolStored, stored, written);
    return ok;
}

void FPresetPool::startupLoad()
{
    auto user = pp::folderIn(1, false);
    auto program = pp::folderIn(3, false);
    // The copy of the program's presets: made whole at the first start, or undone; a start after an
    // undone or incomplete copy completes it: the files the user's folder is missing are copied, and the
    // program's pool files it does not hold yet are taken into the pool (which saves them there).
    copyFailures = 0;
    copyPending.clear();
    copyUnderWay = false;
    if (pp::files()->folderExists(program)) {
        if (!pp::files()->folderExists(user)) {
            copyFailures = pp::copyShipped(program, user);
            copyUnderWay = copyFailures > 0;
            if (copyUnderWay)
                copyPending = pp::poolFilesIn(program);
            else if (settingsFileExists(pp::kCopyNote))
                deleteSettingsFile(pp::kCopyNote);
        } else if (pp::readCopyNote(copyPending)) {
            copyUnderWay = true;
            copyFailures = pp::copyMissing(program, user, true);
        }
        // Until the pool has saved what it takes, the whole list stays pending (a run cut off redoes it).
        if (copyUnderWay && copyFailures == 0 && copyPending.empty()) {
            deleteSettingsFile(pp::kCopyNote);
            copyUnderWay = false;
        } else if (copyUnderWay && !pp::writeCopyNote(copyPending)) {
            ++copyFailures;
        }
    }
    bool read = loadFrom(*user);
    if (copyUnderWay) {
        std::vector<CmCString> stillPending;
        for (const CmCString& name : copyPending) {
            // A file that opens is taken (one that does not read has nothing to give); one that does not
            // open stays pending.
            auto file = pp::pathIn(*program, name.text(), FPath::kFile);
            file->updateFileType(false);
            bool opened = false;
            if (!file->getFileType().matches(getPresetListFileType()))
                (void)readPresetRootObject(file, pp::kDocument, "Pool", this, &opened);
            else if ((opened = pp::opens(file)))
                (void)readOwnFileList(file);
            read = read || opened;
            if (!opened)
                stillPending.push_back(name);
        }
        copyPending.swap(stillPending);
        if (copyFailures > 0 || !copyPending.empty())
            UAlert::show(pp::kNotCopied.getText());
    } else if (!read) {
        read = loadFrom(*program);
    }
    if (!read) {
        auto legacy = CmRef<FNPath>::adopt(new FNPath(pp::kLegacyFile, 3, FPath::kFile, nullptr, false));
        if (FStream* stream = pp::files()->openStream(legacy, kStreamRead, nullptr)) {
            bool ok;
            {
                FObjectArchive archive(stream, false);
                ok = load(archive);
            }
            pp::files()->closeStream(stream);
            // Kept when it did not read: the presets in it are never lost.
            if (ok)
                pp::files()->deleteFile(legacy);
        }
    }
    // A copy: a listener may register another while it runs.
    const std::vector<void (*)()> listeners = pp::loadListeners();
    for (void (*listener)() : listeners)
        listener();
}

void FPresetPool::exitSave()
{
    auto user = CmRef<FPath>::adopt(newUserFolder());
    if (!user || !saveTo(*user)) {
        UAlert::show(pp::kNotSaved.getText());
        return;
    }
    // What the pool took of the program's presets is in the user's folder now.
    if (!copyUnderWay)
        return;
    if (copyFailures == 0 && copyPending.empty()) {
        deleteSettingsFile(pp::kCopyNote);
        copyUnderWay = false;
    } else {
        (void)pp::writeCopyNote(copyPending); // told at the start; a note that stays complete redoes more
    }
}

bool FPresetPool::storeAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < lists.getCount(); ++i)
        if (getListAt(i)->getStorageKind() == 0)
            attributes.appendObject("Lists", getListAt(i), false);
    return true;
}

bool FPresetPool::restoreAttributes(FAttributes& attributes)
{
    while (true) {
        auto restored = CmRef<FPresetList>::adopt(new FPresetList());
        if (!attributes.restoreNextObject("Lists", restored))
            break;
        FPresetList* list = findOrCreateList(restored->getID(), false);
        if (list)
            list->mergeFrom(*restored);
        else if (addList(restored))
            restored.detach();
    }
    return true;
}

bool FPresetPool::load(FArchive& archive)
{
    CmArray loaded(0, 10);
    if (!loaded.loadElements(archive, "FPresetList"))
        return false;
    for (int32 i = 0; i < loaded.getCount(); ++i) {
        auto source = cmCast<FPresetList>(loaded.at(i));
        if (!source)
            continue;
        if (FPresetList* list = findOrCreateList(source->getID(), false))
            list->mergeFrom(*source);
    }
    return archive.getStatus() == 0;
}
