// Settings files: one object document of the attribute archive's XML form under a fixed name (extension
// "xml") in the user's settings folder, read from the program's folder when the user's copy cannot be
// opened. A save turns the previous file into its "_old" backup and deletes that only once the new file
// reads back; a load that finds the file missing or unreadable falls back on such a backup.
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

// Prepares a save: asks before replacing when told to, keeps the previous file as backup (its path goes
// to *backup, the caller releases it) and creates the file. A previous file that does not read as an
// object document with the root element (an interrupted save, or not these settings) never becomes the
// backup and is never deleted: it is kept aside as "_unreadable" and an existing backup stays. Null when
// the user declined or the file, or what must protect the previous file, could not be made; nothing on
// disk changed then.
FStream* createSettingsFile(const char* name, bool askBeforeReplace, FNPath** backup, const char* root);
// Completes a save after the stream was closed: the backup goes when ok, else the new file goes and the
// backup takes the file's name again. Answers ok.
bool finishSettingsFile(bool ok, FNPath* backup, const char* name);

// A user's file that exists but does not read is kept aside as "_unreadable" (no save writes over it),
// the "_old" backup is read instead when there is one, and the person is told.
[[nodiscard]] bool loadObjectFromFile(const char* name, const char* root, CmObject* object);
// Moves the user's file out of the way as "_unreadable" (its new name to `keptName`), for a file that
// reads but that its object refuses: no save writes over it. False when it stays.
bool keepSettingsFileAside(const char* name, CmCString& keptName);
// A reader refused a value of the settings file `name` as it last loaded (of another kind than its writer
// writes, outside its range, beyond what its field holds): the reader's default stands in. Once per load
// of the file, the file that was read (the user's, or the backup read in its place) is kept aside as one
// that does not read is, so that no save writes over it, and the person is told, `what` naming the value.
// Nothing for a file that did not load.
void settingsFileValueRefused(const char* name, const char* what);
[[nodiscard]] bool loadAttributesFromFile(const char* name, const char* root, FAttributes* attributes);
[[nodiscard]] bool saveObjectToFile(const char* name, const char* root, CmObject* object, bool askBeforeReplace);
[[nodiscard]] bool saveAttributesToFile(const char* name, const char* root, FAttributes* attributes, bool askBeforeReplace);
