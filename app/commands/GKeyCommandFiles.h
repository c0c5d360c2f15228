// Key-command and macro files, through which a person carries bindings and macros between installations:
// a key-command file ("key") holds the command manager's whole "KeyCommands" object, a macro file ("mac")
// its "Macros" alone under "MacroCommands"; both are XML attribute archives. Import also reads the older
// line-based text form of key-command files ("# Key Commands File", versions up to 1.1), which is never
// written. The kind of a file is told by its extension.
//
// Main thread only.
#pragma once

#include "core/CmTypes.h"

class FAttributes;
class FFileType;
class FPath;
class GCommandManager;

// "Key Commands File" ("TEXT", "key") and "Macro Commands File" ("TEXT", "mac"), registered at start-up.
const FFileType& getKeyCommandsFileType();
const FFileType& getMacroCommandsFileType();

// Asks for a file to write ("Export Key Commands"; the macro type is offered when a category "Macro"
// exists) and writes it; true when the archive was written.
[[nodiscard]] bool exportKeyCommands(GCommandManager& manager);
// Asks for a file to read ("Import Key Commands") and reads it into the manager; true when the file was
// accepted.
[[nodiscard]] bool importKeyCommands(GCommandManager& manager);

// Writes the attributes under the root as an XML attribute archive into a new file beside the path and
// puts it in the path's place only when it was written whole and reads back; the previous file stays
// otherwise. Key-command files and alternate key sets are written this way.
[[nodiscard]] bool writeAttributesSafely(FPath* path, const char* root, FAttributes* attributes);

// The same without the dialogs, for a chosen path.
[[nodiscard]] bool writeKeyCommandFile(GCommandManager& manager, FPath* path);
[[nodiscard]] bool readKeyCommandFile(GCommandManager& manager, FPath* path);
