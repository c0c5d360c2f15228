// Where presets live on disk: stored names and identifiers become exactly one path component inside a
// given folder, and preset documents are written to a new file that replaces the target only when it
// is whole and reads back.
#pragma once

#include "core/CmTypes.h"

class CmObject;
class FAttributes;
class FFileType;
class FNPath;
class FPath;

// "Ravelmont Preset File" with the extension "xml" (preset files, the pool file) and "pxml" (lists in
// files of their own).
const FFileType& getPresetFileType();
const FFileType& getPresetListFileType();

// A name that is one path component: not empty, no separator, ':', control or wildcard character, not
// "." or "..", no trailing dot or blank, and no device name ("CON", "NUL", "COM1", ...).
bool isSafePresetName(const char* name);

// A new path (the caller releases it) of the name inside the folder, with the file type's extension
// when a type is given; null when the name is not one safe component or the result is not inside the
// folder.
FNPath* newPresetPathInside(const FPath& folder, const char* name, uint16 pathType, const FFileType* type);

// Writes the attributes as an object document with the root element to a new file beside the target,
// checks every status and that it reads back, then moves it onto the target (replacing an existing one
// only when `replace`). False, with the target as it was and no new file left, on any failure.
[[nodiscard]] bool writePresetDocument(FPath* target, const char* root, FAttributes* attributes, bool replace);
// The same for a root-objects document holding the object under the name (always replacing).
[[nodiscard]] bool writePresetRootDocument(FPath* target, const char* root, const char* name, CmObject* object);
// Reads an object document with the root element; false when it does not open or does not read whole.
[[nodiscard]] bool readPresetDocument(FPath* path, const char* root, FAttributes* attributes);
// Reads a root-objects document and restores the named root into the object (with no object: checks
// that the root is there); *opened (when given) tells whether the file opened.
[[nodiscard]] bool readPresetRootObject(FPath* path, const char* root, const char* name, CmObject* object, bool* opened);
