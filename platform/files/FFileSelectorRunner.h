// The seam through which the native file system shows its file dialogs. The file system does not know
// the user interface: the UI library installs a runner at start-up that shows the system's dialogs, and
// tests install one that answers as a user would. Without a runner every dialog counts as cancelled.
#pragma once

#include "core/CmTypes.h"

class CmLinkedList;
class FPath;
class UWindow;

// What a dialog is for.
enum FFileSelectorKind : int32 {
    kFileSelectOpen = 0,         // one existing file
    kFileSelectOpenMultiple = 1, // several existing files
    kFileSelectSave = 2,         // one file to write
    kFileSelectFolder = 3,       // an existing folder
    kFileSelectNewFolder = 4     // a folder that may not exist yet
};

// One dialog as the file system asks for it. Everything is borrowed for the run.
struct FFileSelectorRequest
{
    int32 kind;
    const char* title;       // null or empty: the dialog's own title
    CmLinkedList* fileTypes; // FFileType elements offered, or null
    int32 typeIndex;         // preselected entry of fileTypes, -1 none
    FPath* startPath;        // folder (or file) the dialog starts in, or null
    FPath* initialPath;      // file or folder preset in the dialog, or null
    int32 options;           // option word of the dialog, meaningful when hasOptions
    bool hasOptions;
    UWindow* ownerWindow;    // null: the active window
};

// Shows the dialog and appends the chosen paths (new FNPath objects whose references the list takes
// over) to `chosen` in the order the dialog gives them; answers their number, 0 when cancelled.
typedef int32 (*FFileSelectorRunner)(const FFileSelectorRequest& request, CmLinkedList& chosen);

// Installs the runner (null: none); answers the one it replaces.
FFileSelectorRunner setFileSelectorRunner(FFileSelectorRunner runner);
FFileSelectorRunner getFileSelectorRunner();
// Runs the installed runner; 0 without one.
int32 runFileSelector(const FFileSelectorRequest& request, CmLinkedList& chosen);
