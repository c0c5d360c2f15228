/*
 * Replaces registry texts in two writes, first the backup and then the new text, and later undoes
 * the change from that backup. Both directions derive the backup's location through the same path
 * builder, so a restore finds it only with the suffix and hive used for the write. A successful
 * restore uses the backup up.
 */
#include "persistence/registry/FRegistryBackup.h"

#include "core/CmApplicationTexts.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/registry/FRegistry.h"
#include "platform/files/FPath.h"

CM_REGISTER_CLASS(FRegistryBackup, 0);

const char* const FRegistryBackup::kMissingMark = "~~~";

FRegistryBackup::FRegistryBackup(const char* suffixText)
{
    if (suffixText && suffixText[0]) {
        suffix = suffixText;
    } else {
        suffix = CmApplicationTexts::name();
        suffix.append(".bak");
    }
}

FRegistryBackup::FRegistryBackup(const FRegistryBackup& other) : CmObject(other), suffix(other.suffix) {}

CmObject* FRegistryBackup::create() { return new FRegistryBackup(); }

FPath* FRegistryBackup::makeBackupPath(const FPath* path) const
{
    if (!path)
        return nullptr;
    FPath* backup = new FPath(*path);
    if (path->isFolder()) {
        // The backup of a key's default value is a value of that key.
        backup->descend(suffix.getText(), FPath::kFile);
    } else {
        // With suffix "App.bak" and value "Width" the result is "App.bak.Width", in the same key
        // because only the name part changes.
        CmCString name(suffix);
        name.append('.');
        name.append(path->getNameText());
        backup->setName(name.getText());
    }
    return backup;
}

bool FRegistryBackup::backupAndWrite(int32 root, const FPath* path, const char* text)
{
    CmCString current;
    bool exists = FRegistry::readString(root, path, current);
    // A text already in place ends the call before the backup is touched, so repeating a write
    // keeps the text saved by the first one.
    if (exists && current.compare(text ? text : "", kCaseDefault) == 0)
        return true;
    auto backupPath = CmRef<FPath>::adopt(makeBackupPath(path));
    if (!backupPath)
        return false;
    // Without its backup the value could not be restored: it is not written.
    return FRegistry::writeString(root, backupPath, exists ? current.getText() : kMissingMark) &&
           FRegistry::writeString(root, path, text);
}

bool FRegistryBackup::restore(int32 root, const FPath* path)
{
    auto backupPath = CmRef<FPath>::adopt(makeBackupPath(path));
    if (!backupPath)
        return false;
    CmCString saved;
    if (!FRegistry::readString(root, backupPath, saved))
        return false;
    if (saved == kMissingMark) {
        FRegistry::removeValue(root, path);
    } else if (!FRegistry::writeString(root, path, saved.getText())) {
        return false;
    }
    // The backup goes last: a failed write above returns early and leaves it for another attempt.
    FRegistry::removeValue(root, backupPath);
    return true;
}
