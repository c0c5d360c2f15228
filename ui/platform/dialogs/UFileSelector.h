// The one object through which the program asks the user for files and folders: the system's open
// dialog (one or several files), its save dialog and its folder browser. A caller makes a selector,
// sets it up, runs it and reads the chosen paths. The selector also serves the native file system as
// its dialog runner (installed by the start-up hook "UFileSelector").
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "platform/files/FFileSelectorRunner.h"

struct HWND__;
class FFileType;
class FNPath;
class FPath;
class UAddedWindow;
class UView;
class UWindow;

class UFileSelector : public CmObject
{
    CM_CLASS(UFileSelector, CmObject)
public:
    enum Kind : int32 {
        kFileOpen = kFileSelectOpen,
        kFileOpenMultiple = kFileSelectOpenMultiple,
        kFileSave = kFileSelectSave,
        kFolderSelect = kFileSelectFolder,
        kFolderCreate = kFileSelectNewFolder
    };

    // No types offered.
    UFileSelector(int32 kind = kFileOpen, const char* title = nullptr, FPath* startPath = nullptr);
    // `fileTypes` (FFileType elements) is retained; null gives an own empty list. The type index is
    // taken as a 16-bit value; -1 preselects none.
    UFileSelector(int32 kind, const char* title, CmLinkedList* fileTypes, int32 typeIndex, FPath* startPath);
    UFileSelector(const UFileSelector&) = delete;
    UFileSelector& operator=(const UFileSelector&) = delete;
    ~UFileSelector();

    // A file or folder preset in the dialog in place of the start path (retained).
    void setInitialPath(FPath* path);
    // The window that owns the dialog; null: the active window.
    void setOwnerWindow(UWindow* window) { ownerWindow = window; }
    // A view of the caller shown inside the open and save dialogs (retained); it hears of the dialog's
    // events as "FileSelector" messages.
    void setAddedView(UView* view);
    UView* getAddedView() const { return addedView; }

    // Shows the dialog; the chosen paths are added to the result list. Their number, 0 when cancelled.
    int32 run();
    // The n-th chosen path (borrowed), null outside the results.
    FNPath* getPath(int32 index) const;
    int32 countPaths() const { return results.getCount(); }
    // The entry of the type list at the index; null outside it.
    FFileType* getFileType(int32 index) const;
    // The entry the open or save dialog ended on; null for none.
    FFileType* getChosenFileType() const { return chosenType; }
    int32 getTypeIndex() const { return typeIndex; }
    // The first entry of the type list with the four-character type code; null when none has it.
    FFileType* findFileType(uint32 typeCode) const;

    // The dialog's position from the settings group "UFileSelector" ("Location", default (300, 200)),
    // applied only when it lies inside the screen made 5 pixels smaller at its right and bottom edges.
    static void restoreDialogPosition(HWND__* dialog);
    // Stores the dialog's top-left corner as "Location".
    static void storeDialogPosition(HWND__* dialog);
    // Sends the added window a "FileSelector" message of the event ("Type"); the path (taken over) goes
    // out as "SelectedPath", the type as "FileType". Nothing without added window.
    void notify(const char* event, FPath* path, FFileType* type);
    UAddedWindow* getAddedWindow() const { return addedWindow; }

    // Further bits of the open and save dialogs' system flag word.
    int32 options;

    // The file-selector runner of the native file system: one selector per request.
    static int32 runRequest(const FFileSelectorRequest& request, CmLinkedList& chosen);

private:
    void runOpenDialog();
    void runSaveDialog();
    void runFolderBrowser();
    // Adds a chosen path (taking over the reference), marking a hidden item.
    void addResult(FNPath* path, bool sorted);
    void closeAddedWindow();

    friend struct UFileSelectorHooks;

    FFileType* chosenType;
    int32 typeIndex;
    int32 kind;
    CmCString title;
    FPath* startPath;
    FPath* initialPath;
    CmLinkedList* typeList;
    CmLinkedList results;
    UWindow* ownerWindow;
    UAddedWindow* addedWindow;
    UView* addedView;
};
