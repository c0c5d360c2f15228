/*
 * Runs the Windows file open, file save and folder browse dialogs for a selector object and
 * collects the picked paths in its result list. run() picks the dialog routine by kind, first
 * supplying a remembered folder if no start was given and afterwards closing the added window. The
 * two file dialogs carry the selector in lCustData to a hook procedure, which turns dialog
 * notifications into messages for the added window. The folder browser keeps its state in the
 * global gBrowser instead, so two browsers must not overlap. Paths are reference counted: results
 * holds one reference and notify uses up another.
 */
#include "ui/platform/dialogs/UFileSelector.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPathText.h"
#include "platform/startup/FInitializer.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/platform/dialogs/UFileSelectorAddedWindow.h"
#include "ui/platform/dialogs/UFileSelectorSystem.h"
#include "ui/views/layout/UView.h"
#include "ui/platform/input/UModalInputBlock.h"

#include <dlgs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

CM_REGISTER_CLASS(UFileSelector, 0);

namespace ufileselector_detail {

const UTranslatableText kSelect = {"Select"};
const UTranslatableText kSave = {"Save"};
const UTranslatableText kSelectDirectory = {"Select directory"};
const UTranslatableText kAllTypes = {"All Types: ("};
const UTranslatableText kAnyType = {"Any Type (*.*)"};
const UTranslatableText kReplace = {"Do you want to replace "};
const UTranslatableText kYes = {"Yes"};
const UTranslatableText kNo = {"No"};
const UTranslatableText kFilesOfType = {"Files of type:"};
const UTranslatableText kFileName = {"File name:"};
const UTranslatableText kLookIn = {"Look in:"};
const UTranslatableText kCancel = {"Cancel"};
const UTranslatableText kOpen = {"Open"};
const UTranslatableText kOk = {"OK"};
const UTranslatableText kCreate = {"Create"};
const UTranslatableText kInDirectory = {"In directory:"};
const UTranslatableText kNewFolderTitle = {"Select/Create new directory"};
const UTranslatableText kFolderExists = {"The directory:\n%s\nalready exists!"};
const UTranslatableText kFolderNotValid = {"The selected path:\n%s\nis not valid."};

enum : int32 {
    // With multiple selection the folder and all the picked names come back in one buffer, hence
    // the far larger size.
    kMultipleFileBuffer = 26000,
    kFileBuffer = 260,
    kFileTitleBuffer = 64,
    // Bounds the extensions gathered for the "All Types" pattern; a type beyond the bound still
    // gets its own filter entry.
    kMaxDistinctExtensions = 100,
    // Counts characters without the closing zero, so a buffer that reads a title needs one byte
    // more.
    kMaxDialogTitle = 324,
    kAddedViewLeft = 105
};

// Joins the shell's two steps, picking an item and turning it into a path, into one replaceable
// call. The answer is false on cancel and also when the picked item has no file system path. `out`
// must hold MAX_PATH characters.
bool systemBrowseForFolder(BROWSEINFOA* info, char* out)
{
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(info);
    if (!list)
        return false;
    bool ok = SHGetPathFromIDListA(list, out) != FALSE;
    // The shell allocates the item list and leaves it to the caller, so it is freed whether or not
    // the conversion to a path worked.
    CoTaskMemFree(list);
    return ok;
}

// The static inside the function is built on first use, so the order of static initialization does
// not matter. The reference lets setFileSelectorSystem replace the table by assignment.
UFileSelectorSystem& installedSystem()
{
    static UFileSelectorSystem system = defaultFileSelectorSystem();
    return system;
}

// The folder browser's state, one browser at a time: the folder it selects (after a folder was created,
// that folder), whether it opens again at once, where, and the "Create" button with its former procedure.
struct BrowserState
{
    char folder[MAX_PATH];
    // Set by createFolder and cleared when the next browser has initialized. While it is set,
    // selection changes of the closing browser are ignored.
    bool reopen;
    POINT position;
    HWND createButton;
    // The subclassed button must pass its messages on to this procedure, or it would neither draw
    // nor react.
    WNDPROC createButtonProc;
};
BrowserState gBrowser;

// The open dialog's last reported selection.
char gLastSelection[MAX_PATH];

// The dialog's owner: the given window, else the UI controller's active window, else its frame window.
HWND dialogOwner(UWindow* owner)
{
    // A window object may exist before its native window does, so the handle is tested as well as
    // the pointer, here and for the active window.
    if (owner && owner->getWindowHandle())
        return owner->getWindowHandle();
    UController* controller = UController::getInstance();
    if (!controller)
        return nullptr;
    UWindow* active = controller->getActiveWindow();
    if (active && active->getWindowHandle())
        return active->getWindowHandle();
    return controller->getFrameWindow();
}

FDefaults* positionGroup()
{
    FDefaultPool* pool = FDefaultPool::instance();
    return pool ? pool->getDefaults("UFileSelector", 0, true) : nullptr;
}

// An installed replacement answers first. The default table leaves this entry null, so normally
// the common dialog asks. False means that no name was given.
bool askFolderName(HWND owner, const char* title, const char* prompt, char* result)
{
    if (installedSystem().askFolderName)
        return installedSystem().askFolderName(owner, title, prompt, result);
    return UCommonDialog::askTextNative(owner, title, prompt, result);
}

// A native path of an existing item: a folder path for a directory, a hidden item marked, a shortcut
// resolved to its target; null when nothing is there.
FNPath* existingItem(const char* text)
{
    // Empty text never reaches the system call; it counts as an item that is not there.
    DWORD attributes = text[0] ? GetFileAttributesA(text) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    FNPath* path = new FNPath(text, folder ? FPath::kFolder : FPath::kFile);
    // The hidden bit is added to the flags the path already has, so those set by its constructor
    // stay.
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        path->setFlags(uint16(path->getFlags() | FPath::kHidden));
    // The shortcut is resolved in place, after the hidden mark was taken from the shortcut file
    // itself.
    if (!folder && path->isShortcut())
        FNFileSystem::instance()->resolveShortcut(*path);
    // The caller receives a new object and must pass on or drop its reference; the hook procedures
    // hand it to notify.
    return path;
}

// The selected item of an open dialog: its file path; in multiple selection a quoted name joined to the
// current folder.
void readSelection(HWND dialog, bool multiple, char* out)
{
    // Emptied first, so that a failing message leaves an empty string and not the caller's
    // uninitialized buffer.
    out[0] = 0;
    SendMessageA(dialog, CDM_GETFILEPATH, MAX_PATH, LPARAM(out));
    out[MAX_PATH - 1] = 0;
    // A Windows file name cannot contain a quote, so a quote marks the list form of a multiple
    // selection. With the folder C:\Docs and the names "a.txt" "b.txt", the result is
    // C:\Docs\a.txt: the first quoted name only.
    if (!multiple || !std::strchr(out, '"'))
        return;
    char folder[MAX_PATH] = {0};
    SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, LPARAM(folder));
    folder[MAX_PATH - 1] = 0;
    const char* open = std::strchr(out, '"');
    const char* close = std::strchr(open + 1, '"');
    // When the closing quote is absent, for instance because the text was cut at MAX_PATH, the
    // whole rest counts as the name.
    std::string name(open + 1, close ? size_t(close - open - 1) : std::strlen(open + 1));
    char joined[MAX_PATH];
    std::snprintf(joined, sizeof joined, pathtext::endsWith(folder, '\\') ? "%s%s" : "%s\\%s", folder, name.c_str());
    std::memcpy(out, joined, MAX_PATH);
}

// The dialog's title on a change of folder: the selector's title, else the present one cut before its
// first "-", then " - [" folder "]".
void showFolderInTitle(HWND dialog, const CmCString& title, const char* folder)
{
    std::string base = title.getText();
    // Without a title of its own the selector reuses the window's text. "Select - [C:\Docs]" is
    // cut to "Select" and becomes "Select - [D:\]", so the title does not grow with each change of
    // folder.
    if (base.empty()) {
        char present[kMaxDialogTitle + 1] = {0};
        GetWindowTextA(dialog, present, sizeof present);
        base = present;
        size_t dash = base.find('-');
        if (dash != std::string::npos) {
            // The space before the dash goes too, since the text appended below brings its own.
            base.erase(dash);
            if (!base.empty() && base.back() == ' ')
                base.pop_back();
        }
    }
    std::string text = base + " - [" + folder + "]";
    // A very long folder is cut at the end, which also loses the closing bracket.
    if (text.size() > size_t(kMaxDialogTitle))
        text.resize(kMaxDialogTitle);
    SetWindowTextA(dialog, text.c_str());
}

// Lists hold plain objects, so the class is checked before the cast. Null and objects of another
// class both give null, and callers need only one test.
FFileType* typeOf(CmObject* object)
{
    return object && object->isTypeOf("FFileType") ? static_cast<FFileType*>(object) : nullptr;
}

// The common dialogs expect pairs of zero-terminated strings in one block. The zeros are pushed
// explicitly because appending a std::string does not copy its terminator; the zero that ends the
// whole list is left to the caller.
void appendEntry(std::string& filter, const std::string& label, const std::string& pattern)
{
    filter.append(label);
    filter.push_back('\0');
    filter.append(pattern);
    filter.push_back('\0');
}

// The open dialog's filter: one entry per type (its extension, and its Unix extension when that is
// another), "All Types" when the list names more than one extension, and "Any Type". Answers whether
// the "All Types" entry is there.
bool buildOpenFilter(const CmLinkedList& types, std::string& filter)
{
    std::vector<std::string> distinct;
    for (CmLinkedListIterator it(&types); !it.done();) {
        // An element that is no file type still gets an entry, with an empty label and "*.*". This
        // keeps entry n + 1 at list position n, which runOpenDialog and the type-change handler
        // rely on.
        FFileType* type = typeOf(it.next());
        std::vector<std::string> extensions;
        if (type) {
            const char* dos = type->getExtension().getText();
            const char* unix = type->getUnixExtension().getText();
            if (dos[0])
                extensions.push_back(dos);
            // Extensions that differ only in case count as one here. A type with "jpg" and "jpeg"
            // gets the label ending " (.jpg,.jpeg)" and the pattern "*.jpg;*.jpeg"; one with "txt"
            // and "TXT" gets just "*.txt".
            if (unix[0] && (!dos[0] || _stricmp(dos, unix) != 0))
                extensions.push_back(unix);
        }
        std::string label = type ? type->getDescription().getText() : "";
        std::string pattern;
        if (extensions.empty()) {
            pattern = "*.*";
        } else {
            label += " (." + extensions[0];
            pattern = "*." + extensions[0];
            if (extensions.size() > 1) {
                label += ",." + extensions[1];
                pattern += ";*." + extensions[1];
            }
            label += ")";
        }
        appendEntry(filter, label, pattern);
        for (const std::string& e : extensions) {
            bool known = false;
            for (const std::string& d : distinct)
                known = known || d == e;
            if (!known && distinct.size() < size_t(kMaxDistinctExtensions))
                distinct.push_back(e);
        }
    }
    // This entry follows the types, so its zero-based position equals the type count;
    // runOpenDialog recognizes it by that number. With "txt" and "doc" it reads "All Types:
    // (*.txt;*.doc)".
    bool allTypes = distinct.size() > 1;
    if (allTypes) {
        std::string patterns;
        for (size_t i = 0; i < distinct.size(); i++)
            patterns += (i ? ";*." : "*.") + distinct[i];
        appendEntry(filter, std::string(kAllTypes.getText()) + patterns + ")", patterns);
    }
    appendEntry(filter, kAnyType.getText(), "*.*");
    // A second zero in a row tells the dialog that the list ends here.
    filter.push_back('\0');
    return allTypes;
}

// The folder and the preset file name of a dialog that starts at `path`.
void startOf(FPath* path, CmCString& folder, CmCString& name, bool baseName)
{
    // Both outputs are emptied first, so a null path yields no folder and no name, and a folder
    // path yields no name.
    folder = "";
    name = "";
    if (!path)
        return;
    if (path->isFolder()) {
        path->getFullPath(folder);
        return;
    }
    path->getFolder(folder);
    if (baseName)
        path->getBaseName(name, false);
    else
        name = path->getName();
}

// Text that is too long is cut and still zero-terminated; a null text becomes an empty one.
void copyBounded(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

// The start-up hook: the selector runs the native file system's dialogs, and the position group exists
// with a first "Location".
bool installRunner()
{
    setFileSelectorRunner(&UFileSelector::runRequest);
    // The first position is written only into an empty group, so a place stored by an earlier run
    // survives.
    if (FDefaults* group = positionGroup())
        if (group->isEmpty())
            group->setObject("Location", new UPoint(300, 200));
    return true;
}

// Constructing this object during static initialization hands installRunner over; nothing here
// calls that function directly.
FInitializer gRunnerHook(&installRunner, "UFileSelector");

} // namespace ufileselector_detail

// The hook procedures of the system dialogs, with the selector's inner state at hand.
struct UFileSelectorHooks
{
    // Null until initialize has stored the selector, which lets fileHook ignore messages that come
    // before WM_INITDIALOG.
    static UFileSelector* selectorOf(HWND hook) { return reinterpret_cast<UFileSelector*>(GetWindowLongPtrA(hook, DWLP_USER)); }

    // The type of a save-dialog filter entry: only types with an extension are listed.
    static FFileType* saveTypeAt(UFileSelector* selector, int32 entry)
    {
        // Must skip the same types as the loop in runSaveDialog. If types 0 and 2 have extensions
        // and type 1 has none, entry 1 gives type 2. An entry of -1 matches nothing and ends in
        // null.
        for (int32 i = 0, listed = 0; i < selector->typeList->getCount(); i++) {
            FFileType* type = selector->getFileType(i);
            if (!type || type->getExtension().isEmpty())
                continue;
            if (listed++ == entry)
                return type;
        }
        return nullptr;
    }

    // `hook` is the child dialog that the system creates inside the file dialog, so the file
    // dialog is its parent.
    static void initialize(HWND hook, UFileSelector* selector, bool save)
    {
        // Keeps the hook window from painting over the added view and over neighbouring controls.
        SetWindowLongA(hook, GWL_STYLE, GetWindowLongA(hook, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        SetWindowLongPtrA(hook, DWLP_USER, LONG_PTR(selector));
        // Otherwise the last item of an earlier dialog, selected first in this one, would be taken
        // as already reported.
        if (!save)
            ufileselector_detail::gLastSelection[0] = 0;
        if (!selector || !selector->addedView)
            return;
        // The view spans from x 105 to the OK button's right edge.
        HWND dialog = GetParent(hook);
        RECT hookRect = {0, 0, 0, 0}, okRect = {0, 0, 0, 0};
        GetWindowRect(hook, &hookRect);
        HWND ok = dialog ? GetDlgItem(dialog, IDOK) : nullptr;
        URect frame = selector->addedView->getFrame();
        frame.left = ufileselector_detail::kAddedViewLeft;
        // The button's edge is in screen coordinates and becomes relative to the hook window: an
        // edge at 640 with the hook at 200 gives 440. Without the button the view keeps its own
        // right edge.
        if (ok && GetWindowRect(ok, &okRect))
            frame.right = okRect.right - hookRect.left;
        selector->addedView->setFrame(frame, false);
        // From here on notify delivers its messages; until this window exists it drops them. The
        // selector holds the window until closeAddedWindow.
        selector->addedWindow = new UAddedWindow(selector->addedView);
        selector->addedWindow->createIn(hook);
    }

    // An Explorer-style dialog takes new texts by control id through CDM_SETCONTROLTEXT. The
    // message goes to the dialog itself, not to the hook window; the stc ids come from dlgs.h.
    static void setLabels(HWND dialog, bool save)
    {
        namespace d = ufileselector_detail;
        SendMessageA(dialog, CDM_SETCONTROLTEXT, stc2, LPARAM(d::kFilesOfType.getText()));
        SendMessageA(dialog, CDM_SETCONTROLTEXT, stc3, LPARAM(d::kFileName.getText()));
        SendMessageA(dialog, CDM_SETCONTROLTEXT, stc4, LPARAM(d::kLookIn.getText()));
        SendMessageA(dialog, CDM_SETCONTROLTEXT, IDCANCEL, LPARAM(d::kCancel.getText()));
        SendMessageA(dialog, CDM_SETCONTROLTEXT, IDOK, LPARAM(save ? d::kSave.getText() : d::kOpen.getText()));
    }

    static void folderChanged(HWND dialog, UFileSelector* selector, bool save)
    {
        char folder[MAX_PATH] = {0};
        SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, LPARAM(folder));
        folder[MAX_PATH - 1] = 0;
        ufileselector_detail::showFolderInTitle(dialog, selector->title, folder);
        // A save dialog reports only that the folder changed. An open dialog sends the folder as a
        // path, and sends nothing when the place has no existing file system path.
        if (save) {
            selector->notify("NewSelectedFolder", nullptr, nullptr);
        } else if (FNPath* item = ufileselector_detail::existingItem(folder)) {
            selector->notify("NewSelectedPath", item, nullptr);
        }
    }

    static void selectionChanged(HWND dialog, UFileSelector* selector)
    {
        char text[MAX_PATH];
        ufileselector_detail::readSelection(dialog, selector->kind == UFileSelector::kFileOpenMultiple, text);
        // Repeated notifications for an unchanged selection are dropped here, so the added window
        // hears of it once.
        if (std::strcmp(text, ufileselector_detail::gLastSelection) == 0)
            return;
        if (FNPath* item = ufileselector_detail::existingItem(text))
            selector->notify("NewSelectedPath", item, nullptr);
        // Remembered even when no item was found. Going from a file to an empty selection and back
        // therefore reports the file again.
        std::memcpy(ufileselector_detail::gLastSelection, text, MAX_PATH);
    }

    // Shared by both file dialogs. It returns 0 throughout, which leaves the message to the
    // dialog's default handling.
    static UINT_PTR fileHook(HWND hook, UINT message, LPARAM lParam, bool save)
    {
        if (message == WM_INITDIALOG) {
            const OPENFILENAMEA* info = reinterpret_cast<const OPENFILENAMEA*>(lParam);
            // Only WM_INITDIALOG brings the OPENFILENAMEA structure in lParam, so the selector is
            // taken from it now and stored for later messages.
            initialize(hook, info ? reinterpret_cast<UFileSelector*>(info->lCustData) : nullptr, save);
            return 0;
        }
        UFileSelector* selector = selectorOf(hook);
        if (!selector)
            return 0;
        HWND dialog = GetParent(hook);
        switch (message) {
        case WM_NOTIFY: {
            const OFNOTIFYA* note = reinterpret_cast<const OFNOTIFYA*>(lParam);
            switch (note->hdr.code) {
            case CDN_INITDONE:
                setLabels(dialog, save);
                // Placed on CDN_INITDONE because the system has finished arranging the dialog by
                // then and will not move it afterwards.
                UFileSelector::restoreDialogPosition(dialog);
                break;
            case CDN_FOLDERCHANGE:
                folderChanged(dialog, selector, save);
                break;
            case CDN_SELCHANGE:
                if (!save)
                    selectionChanged(dialog, selector);
                break;
            case CDN_TYPECHANGE: {
                // The filter index counts from 1, and 0 turns into -1, which gives no type. Open
                // entries match list positions, with "All Types" past the end and so null; save
                // entries leave some types out and need saveTypeAt.
                int32 entry = note->lpOFN ? int32(note->lpOFN->nFilterIndex) - 1 : -1;
                selector->notify("NewFileType", nullptr,
                                 save ? saveTypeAt(selector, entry) : selector->getFileType(entry));
                break;
            }
            default:
                break;
            }
            return 0;
        }
        case WM_SIZE:
            // The added window keeps its left edge and takes the width of the dialog's client
            // area, so it follows when the person resizes the dialog.
            if (selector->addedWindow) {
                RECT client = {0, 0, 0, 0};
                GetClientRect(dialog, &client);
                URect frame = selector->addedWindow->getFrame();
                frame.right = frame.left + client.right;
                selector->addedWindow->setFrame(frame, true);
            }
            return 0;
        case WM_DESTROY:
            if (save)
                if (UController* ui = UController::getInstance())
                    ui->setFocusView(nullptr);
            // The window still exists during WM_DESTROY, so its rectangle can be read; after run()
            // returns from the dialog that is no longer possible.
            UFileSelector::storeDialogPosition(dialog);
            return 0;
        default:
            return 0;
        }
    }

    // The system's hook signature has no room for the save flag, so each dialog kind has a thin
    // procedure of its own that adds it.
    static UINT_PTR CALLBACK openHook(HWND hook, UINT message, WPARAM, LPARAM lParam)
    {
        return fileHook(hook, message, lParam, false);
    }

    static UINT_PTR CALLBACK saveHook(HWND hook, UINT message, WPARAM, LPARAM lParam)
    {
        return fileHook(hook, message, lParam, true);
    }

    // The "Create" button of the folder browser: asks a name and creates the folder inside the selected
    // one; the browser then opens again at the same place with the new folder selected.
    static LRESULT CALLBACK createButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
    {
        namespace d = ufileselector_detail;
        // The former procedure comes first, so the button finishes its click and releases the
        // mouse before createFolder opens a modal prompt.
        LRESULT answer = CallWindowProcA(d::gBrowser.createButtonProc, button, message, wParam, lParam);
        if (message == WM_LBUTTONUP)
            createFolder(GetParent(button));
        return answer;
    }

    static void createFolder(HWND dialog)
    {
        namespace d = ufileselector_detail;
        std::string shown = d::gBrowser.folder;
        // Shortens only the text shown in the prompt: a folder of 60 characters appears as its
        // first 48 and "..", 50 in all. The new folder's path is built from the full text.
        if (shown.size() > 50)
            shown = shown.substr(0, 48) + "..";
        std::string prompt = std::string(d::kInDirectory.getText()) + "\n\n" + shown;
        char name[MAX_PATH] = {0};
        if (!d::askFolderName(dialog, d::kNewFolderTitle.getText(), prompt.c_str(), name))
            return;
        name[MAX_PATH - 1] = 0;
        std::string folder = d::gBrowser.folder;
        if (!folder.empty() && !pathtext::endsWith(folder.c_str(), '\\'))
            folder += '\\';
        folder += name;
        // A name is one component inside the selected folder, never a way elsewhere.
        bool created = FNPath::isSafeComponent(name) && folder.size() < size_t(MAX_PATH) &&
                       CreateDirectoryA(folder.c_str(), nullptr);
        if (created) {
            std::snprintf(d::gBrowser.folder, sizeof d::gBrowser.folder, "%s", folder.c_str());
            // Folder, flag and position must be set before the dialog closes: the loop in
            // runFolderBrowser reads the flag, and the next browser reads the other two.
            d::gBrowser.reopen = true;
            RECT where = {0, 0, 0, 0};
            GetWindowRect(dialog, &where);
            d::gBrowser.position = {where.left, where.top};
            // Closing counts as a cancel, which the flag tells apart from a real one. The message
            // is posted, not sent, because this code still runs inside the procedure of a button
            // that the dialog destroys when it closes.
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // Creation gives a single yes or no, so the attributes are read to choose between the
        // "already exists" and the "not valid" text. Both texts take the path as their one
        // argument.
        bool exists = GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES;
        char text[MAX_PATH + 64];
        std::snprintf(text, sizeof text, exists ? d::kFolderExists.getText() : d::kFolderNotValid.getText(),
                      folder.c_str());
        UAlert::show(text);
    }

    static void addCreateButton(HWND dialog)
    {
        namespace d = ufileselector_detail;
        SetWindowTextA(dialog, d::kSelectDirectory.getText());
        SetDlgItemTextA(dialog, IDOK, d::kOk.getText());
        SetDlgItemTextA(dialog, IDCANCEL, d::kCancel.getText());
        // The handle of an earlier browser belongs to a destroyed window, so it is cleared before
        // any early return below.
        d::gBrowser.createButton = nullptr;
        HWND model = nullptr;
        // Takes the first direct child of class "Button" as the pattern for size, height on the
        // dialog, style and font. If there is none, the browser simply runs without "Create".
        for (HWND child = GetWindow(dialog, GW_CHILD); child && !model; child = GetWindow(child, GW_HWNDNEXT)) {
            char className[16] = {0};
            GetClassNameA(child, className, sizeof className);
            if (_stricmp(className, "Button") == 0)
                model = child;
        }
        if (!model)
            return;
        RECT r;
        GetWindowRect(model, &r);
        POINT topLeft = {r.left, r.top};
        // Only the corner needs converting from screen to client coordinates; width and height are
        // differences and stay the same.
        ScreenToClient(dialog, &topLeft);
        // The copied style keeps the child and visible bits. The default-button bit is removed so
        // that Enter does not point to "Create".
        LONG style = GetWindowLongA(model, GWL_STYLE) & ~LONG(BS_DEFPUSHBUTTON);
        HWND button = CreateWindowExA(0, "BUTTON", d::kCreate.getText(), DWORD(style), 10, topLeft.y, r.right - r.left,
                                      r.bottom - r.top, dialog, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!button)
            return;
        SendMessageA(button, WM_SETFONT, SendMessageA(model, WM_GETFONT, 0, 0), TRUE);
        // SetWindowLongPtrA returns the procedure it replaces, and createButtonProc forwards to
        // that one.
        d::gBrowser.createButtonProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&createButtonProc)));
        d::gBrowser.createButton = button;
    }

    static int CALLBACK browserCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM)
    {
        namespace d = ufileselector_detail;
        if (message == BFFM_INITIALIZED) {
            addCreateButton(dialog);
            // Cleared now, so that cancelling the reopened browser ends the loop. It also has to
            // happen before the selection is set below, since selection changes are ignored while
            // the flag is up.
            if (d::gBrowser.reopen) {
                d::gBrowser.reopen = false;
                SetWindowPos(dialog, nullptr, d::gBrowser.position.x, d::gBrowser.position.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            // TRUE says that the last argument is a path string and not an item list.
            if (d::gBrowser.folder[0])
                SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, LPARAM(d::gBrowser.folder));
        } else if (message == BFFM_SELCHANGED && !d::gBrowser.reopen) {
            // Reached only when no reopening is pending; otherwise the closing browser could
            // overwrite the folder just created.
            char folder[MAX_PATH] = {0};
            // A virtual item has no path. gBrowser.folder then keeps the last real folder, and the
            // "Create" button is disabled below.
            bool ok = lParam && SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), folder);
            if (ok)
                std::memcpy(d::gBrowser.folder, folder, MAX_PATH);
            // The first three characters give the drive root, so D:\Data is tested as D:\. No
            // folder can be created on a CD drive, so "Create" is turned off there.
            char root[4] = {folder[0], folder[1], folder[2], 0};
            bool enable = ok && GetDriveTypeA(root) != DRIVE_CDROM;
            if (d::gBrowser.createButton)
                EnableWindow(d::gBrowser.createButton, enable);
        }
        return 0;
    }
};

// The table points to the real system dialogs; the null last entry sends folder-name prompts to
// UCommonDialog.
UFileSelectorSystem defaultFileSelectorSystem()
{
    UFileSelectorSystem system = {&GetOpenFileNameA, &GetSaveFileNameA, &ufileselector_detail::systemBrowseForFolder,
                                  nullptr};
    return system;
}

// Returns the table in use until now, so a caller can put it back later. The change holds for all
// selectors.
UFileSelectorSystem setFileSelectorSystem(const UFileSelectorSystem& system)
{
    UFileSelectorSystem previous = ufileselector_detail::installedSystem();
    ufileselector_detail::installedSystem() = system;
    return previous;
}

// Without types the index is -1, so nothing is preselected and the open dialog gets no filter.
UFileSelector::UFileSelector(int32 kind, const char* title, FPath* startPath)
: UFileSelector(kind, title, nullptr, -1, startPath)
{
}

// A given type list is shared through its reference count, and a null one is replaced by an empty
// list, so later code uses typeList without a null test. startPath gets no incRef here, unlike the
// path in setInitialPath.
UFileSelector::UFileSelector(int32 kind, const char* title, CmLinkedList* fileTypes, int32 index, FPath* startPath)
: options(0),
  chosenType(nullptr),
  typeIndex(int16(index)),
  kind(kind),
  title(title),
  startPath(startPath),
  initialPath(nullptr),
  typeList(fileTypes),
  ownerWindow(nullptr),
  addedWindow(nullptr),
  addedView(nullptr)
{
    if (typeList) {
        typeList->incRef();
    } else {
        // The new list's first reference is the selector's own, so the destructor's decRef fits
        // this case as well as the shared one.
        typeList = new CmLinkedList();
        typeList->setOwnership(CmContainer::kOwnsElements);
    }
    // Paths in results belong to the list, so anyone who keeps one longer needs a reference of
    // their own.
    results.setOwnership(CmContainer::kOwnsElements);
}

UFileSelector::~UFileSelector()
{
    // The window shows the added view, so it is closed before the selector's reference to that
    // view is dropped.
    closeAddedWindow();
    typeList->decRef();
    if (initialPath)
        initialPath->decRef();
    if (addedView)
        addedView->decRef();
}

void UFileSelector::setInitialPath(FPath* path)
{
    // The new path is referenced before the old one is released; in the other order, setting the
    // same path again could destroy it. setAddedView keeps the same order.
    if (path)
        path->incRef();
    if (initialPath)
        initialPath->decRef();
    initialPath = path;
}

void UFileSelector::setAddedView(UView* view)
{
    if (view)
        view->incRef();
    if (addedView)
        addedView->decRef();
    addedView = view;
}

FNPath* UFileSelector::getPath(int32 index) const
{
    // An index out of range gives null. The returned path still belongs to results, so the caller
    // adds a reference to keep it.
    if (index < 0 || index >= results.getCount())
        return nullptr;
    return static_cast<FNPath*>(results.at(index));
}

FFileType* UFileSelector::getFileType(int32 index) const
{
    // The range test also serves special values: -1 for no type, and the positions of "All Types"
    // and "Any Type" behind the list all give null.
    if (index < 0 || index >= typeList->getCount())
        return nullptr;
    return ufileselector_detail::typeOf(typeList->at(index));
}

FFileType* UFileSelector::findFileType(uint32 typeCode) const
{
    // The first type with the code wins; elements that are no file types are passed over.
    for (int32 i = 0; i < typeList->getCount(); i++) {
        FFileType* type = getFileType(i);
        if (type && type->getTypeCode() == typeCode)
            return type;
    }
    return nullptr;
}

void UFileSelector::restoreDialogPosition(HWND__* dialog)
{
    // Used when nothing is stored or when the stored place is refused.
    UPoint where(300, 200);
    // A stored place no window can have is refused.
    if (FDefaults* group = ufileselector_detail::positionGroup())
        if (auto stored = static_cast<UPoint*>(group->readObject("Location", "UPoint"))) {
            if (UDesktop::isPossibleWindowPlace(stored->h, stored->v))
                where = *stored;
            else
                group->refuse("Location");
        }
    URect screen = UDesktop::getScreenRect();
    // Leaves out a strip of 5 at the right and bottom, so a dialog whose corner would lie almost
    // off the screen is not moved. On a width of 1920 an x of 1917 is refused, and the dialog
    // stays where the system put it.
    screen.right -= 5;
    screen.bottom -= 5;
    if (screen.pointInside(where))
        SetWindowPos(dialog, nullptr, where.h, where.v, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void UFileSelector::storeDialogPosition(HWND__* dialog)
{
    // A window whose rectangle cannot be read leaves the stored place as it was.
    RECT r;
    if (!dialog || !GetWindowRect(dialog, &r))
        return;
    if (FDefaults* group = ufileselector_detail::positionGroup())
        group->setObject("Location", new UPoint(r.left, r.top));
}

// Uses up one reference to `path` on both ways through, so a caller that also keeps the path must
// call incRef first. `type` is only lent, as it belongs to the type list.
void UFileSelector::notify(const char* event, FPath* path, FFileType* type)
{
    if (!addedWindow) {
        if (path)
            path->decRef();
        return;
    }
    FMessage message("FileSelector");
    message.setObject("Type", new CmString(event), true);
    if (path)
        message.setObject("SelectedPath", path, true);
    if (type)
        message.setObject("FileType", type, false);
    addedWindow->handleMessage(message);
}

void UFileSelector::closeAddedWindow()
{
    if (!addedWindow)
        return;
    UAddedWindow* window = addedWindow;
    // The field is cleared before closing, so a notify during close() finds no window and a second
    // call returns at once. Both run() and the destructor call this.
    addedWindow = nullptr;
    window->close();
    window->decRef();
}

int32 UFileSelector::run()
{
    // Without a start, the preselected type's folder of last time.
    FFileType* preselected = getFileType(typeIndex);
    CmCString key;
    bool keyed = false;
    // setInitialPath below may replace this path and drop the selector's reference. The extra one
    // keeps it alive until it is put back after the dialog.
    FPath* savedInitial = initialPath;
    if (savedInitial)
        savedInitial->incRef();
    // The extension is copied before the dialog runs because the dialog may change typeIndex; the
    // folder is then stored under the same key it was read with.
    if (!initialPath && !startPath && preselected) {
        key = preselected->getExtension();
        keyed = true;
        // One path object serves all runs and is loaded anew for each. The static keeps a
        // reference of its own, so the release in setInitialPath does not destroy it.
        static FNPath* defaultFolder = new FNPath(FPath::kFolder);
        if (defaultFolder->loadDefaultPath(key.getText()))
            setInitialPath(defaultFolder);
    }
    switch (kind) {
    case kFileOpen:
    case kFileOpenMultiple:
        runOpenDialog();
        break;
    case kFileSave:
        runSaveDialog();
        break;
    case kFolderSelect:
    case kFolderCreate:
        runFolderBrowser();
        break;
    default:
        break;
    }
    closeAddedWindow();
    // Restores the caller's setting, so a remembered folder counts for this run only and the next
    // run looks it up again.
    setInitialPath(savedInitial);
    if (savedInitial)
        savedInitial->decRef();
    // Only an open dialog with a result updates the remembered folder; after a cancel the old one
    // stays.
    if (keyed && (kind == kFileOpen || kind == kFileOpenMultiple) && results.getCount() > 0) {
        // A copy is moved up to the parent, so the result itself is untouched: C:\Docs\a.txt is
        // remembered as C:\Docs.
        FNPath folder(*getPath(0));
        folder.ascend();
        folder.storeAsDefaultPath(key.getText());
    }
    // The keyboard focus goes back to the owner, else to the active window.
    if (UController* controller = UController::getInstance())
        controller->focusWindow(ownerWindow ? ownerWindow : controller->getActiveWindow());
    return results.getCount();
}

// Takes over the caller's reference to the path and marks it hidden if the file on disk is. With
// `sorted` the path goes to its place in order, otherwise to the end.
void UFileSelector::addResult(FNPath* path, bool sorted)
{
    char native[FNPath::kMaxNativePath];
    path->getNativePath(native);
    DWORD attributes = native[0] ? GetFileAttributesA(native) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN))
        path->setFlags(uint16(path->getFlags() | FPath::kHidden));
    if (sorted)
        results.addSorted(path);
    else
        results.append(path);
}
// Prepares name, folder and filter, shows the dialog, then reads the buffer as one path or as a
// folder with names. Each way out sends one "OkClicked" or "CancelClicked".
void UFileSelector::runOpenDialog()
{
    namespace d = ufileselector_detail;
    bool multiple = kind == kFileOpenMultiple;
    std::vector<char> file(multiple ? d::kMultipleFileBuffer : d::kFileBuffer, 0);
    char fileTitle[d::kFileTitleBuffer] = {0};
    CmCString folder, name;
    d::startOf(initialPath ? initialPath : startPath, folder, name, false);
    // The preset name is held to the small size even when the buffer is the large one.
    d::copyBounded(file.data(), d::kFileBuffer, name.getText());

    int32 typeCount = typeList->getCount();
    std::string filter;
    bool allTypes = false;
    if (typeCount > 0) {
        allTypes = d::buildOpenFilter(*typeList, filter);
        // No chosen type means "All Types" when that entry exists. With three types, -1 becomes 3
        // and filter index 4; if the person leaves it there, 4 comes back, picked is 3 and
        // typeIndex returns to -1.
        if (allTypes && typeIndex == -1)
            typeIndex = typeCount;
    }

    OPENFILENAMEA info;
    std::memset(&info, 0, sizeof info);
    info.lStructSize = sizeof info;
    info.hwndOwner = d::dialogOwner(ownerWindow);
    info.lpstrFilter = filter.empty() ? nullptr : filter.data();
    info.nFilterIndex = DWORD(typeIndex + 1);
    info.lpstrFile = file.data();
    // One byte is held back from the dialog, and the last byte is set to zero again afterwards, so
    // scanning the text stays within the buffer.
    info.nMaxFile = DWORD(file.size() - 1);
    info.lpstrFileTitle = fileTitle;
    info.nMaxFileTitle = sizeof fileTitle;
    // A null folder leaves the choice of the starting place to the system.
    info.lpstrInitialDir = folder.isEmpty() ? nullptr : folder.getText();
    info.lpstrTitle = title.isEmpty() ? d::kSelect.getText() : title.getText();
    info.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                 OFN_FILEMUSTEXIST | (multiple ? OFN_ALLOWMULTISELECT : 0) | DWORD(options);
    info.lpfnHook = &UFileSelectorHooks::openHook;
    info.lCustData = LPARAM(this);
    bool answered;
    {
        // The block lasts for this scope only, so it has ended before the messages and results
        // below are handled.
        UModalInputBlock block(nullptr);
        answered = d::installedSystem().getOpenFileName(&info) != FALSE;
    }
    if (!answered) {
        CommDlgExtendedError();
        notify("CancelClicked", nullptr, nullptr);
        return;
    }
    int32 picked = int32(info.nFilterIndex) - 1;
    // Without types there was no filter, so typeIndex keeps its value. Otherwise the zero-based
    // entry is stored, with "All Types" turned back into -1.
    if (typeCount > 0)
        typeIndex = allTypes && picked == typeCount ? -1 : picked;
    file.back() = 0;

    if (!multiple) {
        // The file the person picked stays as it is: its type is the chosen one only when the name carries
        // one of that type's extensions.
        chosenType = getFileType(picked);
        FNPath* path = new FNPath(file.data(), FPath::kFile);
        CmCString extension;
        if (chosenType && path->getExtension(extension) &&
            (_stricmp(extension.getText(), chosenType->getExtension().getText()) == 0 ||
             _stricmp(extension.getText(), chosenType->getUnixExtension().getText()) == 0))
            path->setFileType(*chosenType);
        addResult(path, false);
        // addResult took the first reference; this second one is for notify.
        path->incRef();
        notify("OkClicked", path, nullptr);
        return;
    }
    // Several files: the folder, then the names, each ending in a zero byte; one file: its full path.
    const char* first = file.data();
    const char* next = first + std::strlen(first) + 1;
    // Two zeros in a row mean a single file. C:\Docs\a.txt followed by two zeros is one path,
    // while C:\Docs, zero, a.txt, zero, b.txt, zero, zero is a folder with two names.
    if (!*next) {
        addResult(new FNPath(first, FPath::kFile), false);
        notify("OkClicked", nullptr, nullptr);
        return;
    }
    std::string folderText(first);
    if (!pathtext::endsWith(folderText.c_str(), '\\'))
        folderText += '\\';
    const char* end = file.data() + file.size();
    // Sorted once, equal paths in the dialog's order: each then joins the results at their end unless
    // earlier results lie after it.
    std::vector<FNPath*> named;
    // Steps from name to name past each zero byte and stops at an empty name or at the buffer's
    // end, whichever comes first.
    for (; next < end && *next; next += std::strlen(next) + 1) {
        char full[1025];
        std::snprintf(full, sizeof full, "%s%s", folderText.c_str(), next);
        named.push_back(new FNPath(full, FPath::kFile));
    }
    std::stable_sort(named.begin(), named.end(), [](const FNPath* a, const FNPath* b) { return a->compare(b) < 0; });
    for (FNPath* path : named)
        addResult(path, true);
    // The count decides the event here, and no path is attached because several may have been
    // picked.
    notify(results.getCount() > 0 ? "OkClicked" : "CancelClicked", nullptr, nullptr);
}

// Differs from the open dialog in that the result may not exist yet: the chosen type sets the
// extension, and the selector itself asks before an existing file is replaced.
void UFileSelector::runSaveDialog()
{
    namespace d = ufileselector_detail;
    char file[d::kFileBuffer] = {0};
    char fileTitle[d::kFileTitleBuffer] = {0};
    CmCString folder, name;
    // Presets the base name, since the extension follows from the type chosen in the dialog.
    d::startOf(initialPath ? initialPath : startPath, folder, name, true);
    d::copyBounded(file, sizeof file, name.getText());

    // An index without a type falls back to the first one. If that is null as well, the path keeps
    // the name as typed.
    chosenType = getFileType(typeIndex);
    if (!chosenType) {
        typeIndex = 0;
        chosenType = getFileType(0);
    }
    // Only types with an extension are offered; listed[n] is the type of filter entry n + 1.
    std::string filter;
    std::vector<int32> listed;
    for (int32 i = 0; i < typeList->getCount(); i++) {
        FFileType* type = getFileType(i);
        if (!type || type->getExtension().isEmpty())
            continue;
        std::string extension = type->getExtension().getText();
        d::appendEntry(filter, std::string(type->getDescription().getText()) + " (." + extension + ")",
                       "*." + extension);
        listed.push_back(i);
    }
    DWORD filterIndex = 0;
    // Translates the list index into a filter entry. If types 0 and 2 are listed, index 2 becomes
    // entry 2, and on return entry 2 leads through listed[1] back to 2. A type that is not offered
    // leaves 0.
    for (size_t n = 0; n < listed.size(); n++)
        if (listed[n] == typeIndex)
            filterIndex = DWORD(n + 1);
    // The closing zero is added only to a filter with entries; an empty one must stay empty so
    // that null is passed below.
    if (!filter.empty())
        filter.push_back('\0');

    OPENFILENAMEA info;
    std::memset(&info, 0, sizeof info);
    info.lStructSize = sizeof info;
    info.hwndOwner = d::dialogOwner(ownerWindow);
    info.lpstrFilter = filter.empty() ? nullptr : filter.data();
    info.nFilterIndex = filterIndex;
    info.lpstrFile = file;
    info.nMaxFile = sizeof file - 1;
    info.lpstrFileTitle = fileTitle;
    info.nMaxFileTitle = sizeof fileTitle;
    info.lpstrInitialDir = folder.isEmpty() ? nullptr : folder.getText();
    info.lpstrTitle = title.isEmpty() ? d::kSave.getText() : title.getText();
    // No overwrite prompt is requested here because the final name is known only after the type's
    // extension has been applied; the question comes further down.
    info.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_HIDEREADONLY | DWORD(options);
    info.lpfnHook = &UFileSelectorHooks::saveHook;
    info.lCustData = LPARAM(this);
    bool answered;
    {
        UModalInputBlock block(nullptr);
        answered = d::installedSystem().getSaveFileName(&info) != FALSE;
    }
    if (!answered) {
        CommDlgExtendedError();
        notify("CancelClicked", nullptr, nullptr);
        return;
    }
    file[sizeof file - 1] = 0;
    // The holder releases the path on the early return when the person declines to replace the
    // file.
    CmRef<FNPath> path = CmRef<FNPath>::adopt(new FNPath(file, FPath::kFile));
    // Resolved before the type and the existence test, so both apply to the shortcut's target.
    FNFileSystem::instance()->resolveShortcut(*path);
    size_t picked = size_t(info.nFilterIndex);
    // Index 0 or one past the list keeps the type chosen before the dialog.
    if (picked >= 1 && picked <= listed.size()) {
        typeIndex = listed[picked - 1];
        chosenType = getFileType(typeIndex);
    }
    if (chosenType) {
        path->setFileType(*chosenType);
        path->applyFileTypeExtension(false);
    }
    // Tested after the extension was applied, so the question names the file that would really be
    // replaced. Any answer but "Yes" ends as a cancel without a result.
    if (FNFileSystem::instance()->exists(path.get())) {
        CmCString question(d::kReplace.getText());
        question.append(path->getFullPathText().getText());
        question.append("?");
        if (UAlert::ask(question.getText(), d::kYes.getText(), d::kNo.getText(), nullptr, nullptr) != 1) {
            notify("CancelClicked", nullptr, nullptr);
            return;
        }
    }
    // Two references are needed: the added one goes to results, and the holder's own passes to
    // notify through detach.
    path->incRef();
    addResult(path.get(), false);
    notify("OkClicked", path.detach(), nullptr);
}

void UFileSelector::runFolderBrowser()
{
    namespace d = ufileselector_detail;
    CmCString folder, name;
    d::startOf(initialPath ? initialPath : startPath, folder, name, false);
    // "C:" alone means the current directory of that drive, so a backslash is added to name the
    // root.
    if (pathtext::endsWith(folder.getText(), ':'))
        folder.append('\\');
    d::copyBounded(d::gBrowser.folder, sizeof d::gBrowser.folder, folder.getText());

    char chosen[MAX_PATH] = {0};
    bool picked = false;
    // The "Create" button closes the browser and asks for it again at once.
    do {
        char display[MAX_PATH] = {0};
        BROWSEINFOA info;
        std::memset(&info, 0, sizeof info);
        info.hwndOwner = d::dialogOwner(ownerWindow);
        info.pidlRoot = nullptr;
        info.pszDisplayName = display;
        info.lpszTitle = title.isEmpty() ? d::kSelectDirectory.getText() : title.getText();
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        info.lpfn = &UFileSelectorHooks::browserCallback;
        info.lParam = LPARAM(this);
        chosen[0] = 0;
        UModalInputBlock block(nullptr);
        // False after a real cancel and after "Create" alike; the reopen flag in the loop
        // condition tells them apart. The input block is built anew for each round.
        picked = d::installedSystem().browseForFolder(&info, chosen) && chosen[0];
    } while (!picked && d::gBrowser.reopen);
    // A flag left standing would make the next browser move to an old position.
    d::gBrowser.reopen = false;
    if (!picked) {
        notify("CancelClicked", nullptr, nullptr);
        return;
    }
    chosen[sizeof chosen - 1] = 0;
    FNPath* path = new FNPath(chosen, FPath::kFolder);
    addResult(path, false);
    path->incRef();
    notify("OkClicked", path, nullptr);
}

// Serves a request from the native file system through a temporary selector. Returns the number of
// paths added to `chosen`, which is 0 after a cancel.
int32 UFileSelector::runRequest(const FFileSelectorRequest& request, CmLinkedList& chosen)
{
    auto selector = cmNew<UFileSelector>(request.kind, request.title, request.fileTypes, request.typeIndex,
                                         request.startPath);
    selector->setOwnerWindow(request.ownerWindow);
    if (request.initialPath)
        selector->setInitialPath(request.initialPath);
    // Without options in the request the selector keeps the 0 from its constructor.
    if (request.hasOptions)
        selector->options = request.options;
    int32 count = selector->run();
    for (int32 i = 0; i < count; i++) {
        FNPath* path = selector->getPath(i);
        // The selector's results hold these paths only as long as the selector lives, so `chosen`
        // gets a reference of its own.
        path->incRef();
        chosen.append(path);
    }
    return count;
}
