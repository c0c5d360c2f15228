// Settings files: one object document of the attribute archive's XML form under a fixed name (extension
// "xml") in the user's settings folder, read from the program's folder when the user's copy cannot be
// opened. A save writes a whole new file beside the previous one and only once it reads back replaces the
// previous file with it (the previous file is the "_old" backup for that moment); a load that finds the
// file missing or unreadable falls back on such a backup.
#pragma once

class CmCString;

#include "core/CmTypes.h"

// What a load or save of settings that may have nothing to do came to.
enum class [[nodiscard]] FSettingsResult : int32 {
    kNothingToDo, // no file to read, or nothing that may be written
    kDone,
    kFailed
};

class CmObject;
class FAttributes;
class FFileType;
class FNPath;
class FStream;

// "Ravelmont XML File": type "TEXT", extension "xml".
const FFileType& getSettingsFileType();
// A new path (the caller owns it) of the named settings file in a folder location (1 the user's settings
// folder, created on demand; 3 the program's folder); `suffix` is appended to the name ("_old",
// "_unreadable").
FNPath* newSettingsFilePath(const char* name, int32 folderKind, const char* suffix = nullptr);

// The user's file, else the program folder's; null when neither opens. Close it with the native file
// system's closeStream.
FStream* openSettingsFile(const char* name);
// The user's settings folder only.
bool settingsFileExists(const char* name);
bool deleteSettingsFile(const char* name);

// Prepares a save: asks before replacing when told to and creates the new file beside the previous one
// (under a name of the save's own, FFileReplacement::newSibling), its path to `saving` (the caller
// releases it); the previous file is not touched. Null when the user declined or the file could not be
// made.
FStream* createSettingsFile(const char* name, bool askBeforeReplace, FNPath** saving);
// Completes a save after the stream was closed: when ok and the new file `saving` reads back whole as an
// object document with the root element, it takes the file's name (the previous file is the "_old" backup
// meanwhile, and goes after); otherwise the new file goes and the previous one stays as it was. A previous
// file that does not read as these settings is never written over: it is kept aside as "_unreadable".
// Only a backup that an earlier save left (one that reads as these settings) is removed; when anything
// else holds the backup's name, the previous file is replaced in one step without a backup. Answers
// whether the new file took the name.
[[nodiscard]] bool finishSettingsFile(bool ok, FNPath* saving, const char* name, const char* root);

// A user's file that exists but does not read is kept aside as "_unreadable" (no save writes over it),
// the "_old" backup is read instead when there is one, and the person is told.
[[nodiscard]] bool loadObjectFromFile(const char* name, const char* root, CmObject* object);
// Keeps a copy of the user's file as "_unreadable" (its name to `keptName`), for a file that reads but that
// its object refuses; the file stays in place until a whole save replaces it. False when no copy was made.
bool keepSettingsFileAside(const char* name, CmCString& keptName);
// A reader refused a value of the settings file `name` as it last loaded (of another kind than its writer
// writes, outside its range, beyond what its field holds): the reader's default stands in. Once per load
// of the file, a copy of the file that was read (the user's, or the backup read in its place) is kept as
// "_unreadable" (keepSettingsFileAside) and the person is told, `what` naming the value; the file stays
// in place, so that every other value reads again should the run end without its save. Nothing for a
// file that did not load.
void settingsFileValueRefused(const char* name, const char* what);
[[nodiscard]] bool loadAttributesFromFile(const char* name, const char* root, FAttributes* attributes);
[[nodiscard]] bool saveObjectToFile(const char* name, const char* root, CmObject* object, bool askBeforeReplace);
[[nodiscard]] bool saveAttributesToFile(const char* name, const char* root, FAttributes* attributes, bool askBeforeReplace);
