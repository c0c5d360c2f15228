/*
 * Stores sets of key commands as settings files in one folder and loads them back into a command
 * manager. listSets turns the folder into pairs of name and path; refresh keeps them as rows for
 * access by index, while loadNext lists the folder anew on each call and steps through it with a
 * position kept for the run. Both ways of loading end in readSet. collectKeyCommands builds an
 * object of the form that storeSet writes, and install copies the program's sets into the user's
 * folder.
 */
#include "app/commands/GAlternateKeySets.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommandFiles.h"
#include "app/commands/GMacroCommand.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmIterator.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNFileSystem.h"
#include "platform/startup/FInitializer.h"
#include "ui/platform/windows/UPopupWindow.h"

#include <windows.h>

#include <cstring>
#include <memory>

namespace galternatekeysets {

const char* const kSetFolderName = "Alt_Keycommands";
const char* const kSetRoot = "KeyCommands";
const UTranslatableText kRemoveSetQuestion = {"Do you want to remove this key command set?"};
const UTranslatableText kRemoveSetButton = {"Remove"};
const UTranslatableText kCancelSetButton = {"Cancel"};

int32 gNextSetPosition = 0;

FInitializer gInstallHook(&GAlternateKeySets::install, "GCommandEditController");

// The file type of set files: shares the settings files' "xml" extension.
const FFileType& setFileType() { return getSettingsFileType(); }

// The rows of the set folder as it is now.
void listSets(std::vector<std::pair<CmCString, FNPath>>& out)
{
    FNPath folder = GAlternateKeySets::getSetFolder();
    FNFileIterator it(&folder, 0);
    while (FPath* entry = it.next()) {
        if (!entry->isFile() || !entry->getFileType().matches(setFileType()))
            continue;
        CmCString name;
        if (!entry->getBaseName(name, false))
            continue;
        // Name and path are copied into the result, so it does not depend on the iterator or its
        // current entry.
        out.emplace_back(name, *static_cast<FNPath*>(entry));
    }
}

// Reads the set file's "KeyCommands" into the manager; false when the file does not open or holds none.
bool readSet(FNPath path, GCommandManager& manager)
{
    FNFileSystem* files = FNFileSystem::instance();
    FStream* stream = files->openStream(&path, kStreamRead, nullptr);
    if (!stream)
        return false;
    auto attributes = cmNew<FAttributes>();
    bool found = false;
    {
        // The inner block ends the archive before closeStream, because the archive works on the
        // stream and must not outlive it.
        FAttrXmlArchive archive(stream, false);
        found = archive.readObject(kSetRoot, attributes.get());
    }
    files->closeStream(stream);
    // The manager is touched only when the object was found, so a file without one leaves the
    // bindings as they were.
    return found && manager.restoreAttributes(*attributes);
}

} // namespace galternatekeysets

using namespace galternatekeysets;

GAlternateKeySets::GAlternateKeySets() {}

FNPath GAlternateKeySets::getSetFolder()
{
    return FNPath(kSetFolderName, FFolderLocations::kSettingsFolder, FPath::kFolder, nullptr, true);
}

FNPath GAlternateKeySets::getProgramSetFolder()
{
    return FNPath(kSetFolderName, FFolderLocations::kProgramFolder, FPath::kFolder, nullptr, false);
}

int32 GAlternateKeySets::getNextPosition() { return gNextSetPosition; }

// Only the lower end is checked here; the number of sets is known once the folder is listed, so
// loadNext checks the upper end.
void GAlternateKeySets::setNextPosition(int32 position) { gNextSetPosition = position < 0 ? 0 : position; }

void GAlternateKeySets::refresh()
{
    // Pointers handed out by getPath end here, and a row number may mean another file afterwards.
    rows.clear();
    std::vector<std::pair<CmCString, FNPath>> listed;
    listSets(listed);
    for (auto& entry : listed)
        rows.push_back(Row{entry.first, entry.second});
}

CmCString GAlternateKeySets::getName(int32 row) const
{
    return row >= 0 && row < getCount() ? rows[size_t(row)].name : CmCString();
}

const FNPath* GAlternateKeySets::getPath(int32 row) const
{
    return row >= 0 && row < getCount() ? &rows[size_t(row)].path : nullptr;
}

bool GAlternateKeySets::loadSet(int32 row, GCommandManager& manager) const
{
    const FNPath* path = getPath(row);
    return path && readSet(*path, manager);
}

bool GAlternateKeySets::removeSet(int32 row)
{
    const FNPath* listed = getPath(row);
    if (!listed)
        return false;
    if (UAlert::ask(kRemoveSetQuestion.getText(), kRemoveSetButton.getText(), kCancelSetButton.getText(), nullptr,
                    nullptr) != 1)
        return false;
    FNPath path(*listed);
    const bool removed = FNFileSystem::instance()->deleteFile(&path);
    // The folder is listed again even when the deletion failed, so that the rows show what is
    // there now.
    refresh();
    return removed;
}

bool GAlternateKeySets::isValidSetName(const char* name)
{
    // The null test must come first because strlen needs a string. The length counts bytes: 120
    // pass and 121 fail, and a character stored in two bytes counts twice.
    return name && std::strlen(name) <= size_t(kMaxNameLength) && FNPath::isSafeComponent(name);
}

bool GAlternateKeySets::storeSet(const char* name, FAttributes& keyCommands)
{
    // The name becomes part of a path, so it is checked before any path is built or folder
    // created.
    if (!isValidSetName(name))
        return false;
    FNPath folder = getSetFolder();
    FNFileSystem* files = FNFileSystem::instance();
    // A folder created here also counts for copySetsOnce: from then on the program's sets are no
    // longer copied.
    if (!files->folderExists(&folder) && !files->createFolder(&folder))
        return false;
    FNPath target(name, folder, FPath::kFile);
    target.setFileType(setFileType());
    target.applyFileTypeExtension(false);
    if (!writeAttributesSafely(&target, kSetRoot, &keyCommands))
        return false;
    refresh();
    return true;
}

bool GAlternateKeySets::collectKeyCommands(GCommandManager& manager, FAttributes& attributes, const CmContainer* marked)
{
    if (!marked)
        return manager.storeAttributes(attributes);
    CmArray macros(0, 10);
    FAttributes* group = nullptr;
    CmCString groupName;
    bool taken = false;
    std::unique_ptr<CmIterator> it(marked->newIterator());
    for (; !it->done(); it->next()) {
        GCommand* command = cmCast<GCommand>(it->current());
        if (!command)
            continue;
        // A group starts whenever the category differs from that of the command before, without
        // looking further back: File, File, Edit, File gives three groups, two of them named File.
        // The finished group is handed over at that moment.
        if (!group || !(command->getCategory() == groupName.text())) {
            if (group)
                attributes.addSubAttributes("Categories", group);
            group = new FAttributes();
            groupName = command->getCategory();
            group->setString("Name", groupName, true);
        }
        FAttributes* entry = new FAttributes();
        command->storeEntry(manager, *entry);
        group->addSubAttributes("Commands", entry);
        if (command->isTypeOf("GMacroCommand"))
            macros.add(command);
        taken = true;
    }
    // Without a single command group is still null, so the return must come before it is added;
    // attributes is then untouched.
    if (!taken)
        return false;
    // The loop hands over a group only when another one starts, so the last group is added here.
    attributes.addSubAttributes("Categories", group);
    // When this comes out false, attributes already holds the groups, so a caller has to look at
    // the result before using the object.
    const bool fits = manager.storeMacroList(attributes, macros) && GCommandManager::storedFormFits(attributes);
    macros.removeAll();
    return fits;
}

bool GAlternateKeySets::loadNext(GCommandManager& manager)
{
    std::vector<std::pair<CmCString, FNPath>> sets;
    listSets(sets);
    if (sets.empty())
        return false;
    // Sets may have gone since the last call: position 5 with three sets left starts again at 0.
    if (gNextSetPosition >= int32(sets.size()))
        gNextSetPosition = 0;
    const auto& set = sets[size_t(gNextSetPosition)];
    // The step forward comes before the read, so a set that cannot be read is still passed. With
    // three sets, position 2 is followed by 0.
    gNextSetPosition = (gNextSetPosition + 1) % int32(sets.size());
    if (!readSet(set.second, manager))
        return false;
    CmCString notice;
    notice.format("'%s' Key Commands Loaded", set.first.text());
    UPopupWindow::showMessage(notice.text(), kNoticeTime);
    return true;
}

bool GAlternateKeySets::copySetsOnce(const FNPath& source, const FNPath& target)
{
    FNFileSystem* files = FNFileSystem::instance();
    FNPath from(source);
    FNPath to(target);
    // Any existing target stops the copy, even an empty folder, so sets the user has deleted do
    // not come back at the next start.
    if (files->folderExists(&to) || !files->folderExists(&from))
        return false;
    if (!files->createFolder(&to))
        return false;
    files->copyFolderContents(&from, &to, -1);
    return true;
}

bool GAlternateKeySets::install()
{
    // The result is not passed on, since having nothing to copy is the normal case once the user's
    // folder exists.
    copySetsOnce(getProgramSetFolder(), getSetFolder());
    return true;
}
