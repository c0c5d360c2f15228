#include "ui/platform/dialogs/UFileSelector.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPathText.h"
#include "platform/startup/FInitializer.h"
#include "ui/platform/UController.h"
#include "ui/platform/UWindow.h"
#include "ui/platform/dialogs/UFileSelectorSystem.h"

#include <dlgs.h>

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

enum : int32 { kMultipleFileBuffer = 26000, kFileBuffer = 260, kFileTitleBuffer = 64, kMaxDistinctExtensions = 100 };

bool systemBrowseForFolder(BROWSEINFOA* info, char* out)
{
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(info);
    if (!list)
        return false;
    bool ok = SHGetPathFromIDListA(list, out) != FALSE;
    CoTaskMemFree(list);
    return ok;
}

UFileSelectorSystem& installedSystem()
{
    static UFileSelectorSystem system = defaultFileSelectorSystem();
    return system;
}

// The folder the browser selects when it opens (one browser at a time).
char gBrowserFolder[MAX_PATH];

// The dialog's owner: the given window, else the UI controller's active window, else its frame window.
HWND dialogOwner(UWindow* owner)
{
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

// Labels of the open and save dialogs in the program's language.
UINT_PTR fileDialogHook(HWND hookDialog, UINT message, WPARAM, LPARAM lParam, bool save)
{
    if (message == WM_NOTIFY && reinterpret_cast<OFNOTIFYA*>(lParam)->hdr.code == CDN_INITDONE) {
        HWND dialog = GetParent(hookDialog);
        SendMessageA(dialog, CDM_SETCONTROLTEXT, stc2, LPARAM(kFilesOfType.getText()));
        SendMessageA(dialog, CDM_SETCONTROLTEXT, stc3, LPARAM(kFileName.getText()));
        SendMessageA(dialog, CDM_SETCONTROLTEXT, stc4, LPARAM(kLookIn.getText()));
        SendMessageA(dialog, CDM_SETCONTROLTEXT, IDCANCEL, LPARAM(kCancel.getText()));
        SendMessageA(dialog, CDM_SETCONTROLTEXT, IDOK, LPARAM(save ? kSave.getText() : kOpen.getText()));
    }
    return 0;
}

UINT_PTR CALLBACK openDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return fileDialogHook(dialog, message, wParam, lParam, false);
}

UINT_PTR CALLBACK saveDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return fileDialogHook(dialog, message, wParam, lParam, true);
}

int CALLBACK folderBrowserCallback(HWND dialog, UINT message, LPARAM, LPARAM)
{
    if (message == BFFM_INITIALIZED && gBrowserFolder[0])
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, LPARAM(gBrowserFolder));
    return 0;
}

FFileType* typeOf(CmObject* object)
{
    return object && object->isTypeOf("FFileType") ? static_cast<FFileType*>(object) : nullptr;
}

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
    for (int32 i = 0; i < types.getCount(); i++) {
        FFileType* type = typeOf(types.at(i));
        std::vector<std::string> extensions;
        if (type) {
            const char* dos = type->getExtension().getText();
            const char* unix = type->getUnixExtension().getText();
            if (dos[0])
                extensions.push_back(dos);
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
    bool allTypes = distinct.size() > 1;
    if (allTypes) {
        std::string patterns;
        for (size_t i = 0; i < distinct.size(); i++)
            patterns += (i ? ";*." : "*.") + distinct[i];
        appendEntry(filter, std::string(kAllTypes.getText()) + patterns + ")", patterns);
    }
    appendEntry(filter, kAnyType.getText(), "*.*");
    filter.push_back('\0');
    return allTypes;
}

// The folder and the preset file name of a dialog that starts at `path`.
void startOf(FPath* path, CmCString& folder, CmCString& name, bool baseName)
{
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

void copyBounded(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

bool installRunner()
{
    setFileSelectorRunner(&UFileSelector::runRequest);
    return true;
}

FInitializer gRunnerHook(&installRunner, "UFileSelector");

} // namespace ufileselector_detail

UFileSelectorSystem defaultFileSelectorSystem()
{
    UFileSelectorSystem system = {&GetOpenFileNameA, &GetSaveFileNameA, &ufileselector_detail::systemBrowseForFolder};
    return system;
}

UFileSelectorSystem setFileSelectorSystem(const UFileSelectorSystem& system)
{
    UFileSelectorSystem previous = ufileselector_detail::installedSystem();
    ufileselector_detail::installedSystem() = system;
    return previous;
}

UFileSelector::UFileSelector(int32 kind, const char* title, FPath* startPath)
: UFileSelector(kind, title, nullptr, -1, startPath)
{
}

UFileSelector::UFileSelector(int32 kind, const char* title, CmLinkedList* fileTypes, int32 index, FPath* startPath)
: options(0),
  chosenType(nullptr),
  typeIndex(int16(index)),
  kind(kind),
  title(title),
  startPath(startPath),
  initialPath(nullptr),
  typeList(fileTypes),
  ownerWindow(nullptr)
{
    if (typeList) {
        typeList->incRef();
    } else {
        typeList = new CmLinkedList();
        typeList->setOwnership(CmContainer::kOwnsElements);
    }
    results.setOwnership(CmContainer::kOwnsElements);
}

UFileSelector::~UFileSelector()
{
    typeList->decRef();
    if (initialPath)
        initialPath->decRef();
}

void UFileSelector::setInitialPath(FPath* path)
{
    if (path)
        path->incRef();
    if (initialPath)
        initialPath->decRef();
    initialPath = path;
}

FNPath* UFileSelector::getPath(int32 index) const
{
    if (index < 0 || index >= results.getCount())
        return nullptr;
    return static_cast<FNPath*>(results.at(index));
}

FFileType* UFileSelector::getFileType(int32 index) const
{
    if (index < 0 || index >= typeList->getCount())
        return nullptr;
    return ufileselector_detail::typeOf(typeList->at(index));
}

int32 UFileSelector::run()
{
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
    // The keyboard focus goes back to the owner, else to the active window.
    if (UController* controller = UController::getInstance())
        controller->focusWindow(ownerWindow ? ownerWindow : controller->getActiveWindow());
    return results.getCount();
}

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

void UFileSelector::runOpenDialog()
{
    namespace d = ufileselector_detail;
    bool multiple = kind == kFileOpenMultiple;
    std::vector<char> file(multiple ? d::kMultipleFileBuffer : d::kFileBuffer, 0);
    char fileTitle[d::kFileTitleBuffer] = {0};
    CmCString folder, name;
    d::startOf(initialPath ? initialPath : startPath, folder, name, false);
    d::copyBounded(file.data(), d::kFileBuffer, name.getText());

    int32 typeCount = typeList->getCount();
    std::string filter;
    bool allTypes = false;
    if (typeCount > 0) {
        allTypes = d::buildOpenFilter(*typeList, filter);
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
    info.nMaxFile = DWORD(file.size() - 1);
    info.lpstrFileTitle = fileTitle;
    info.nMaxFileTitle = sizeof fileTitle;
    info.lpstrInitialDir = folder.isEmpty() ? nullptr : folder.getText();
    info.lpstrTitle = title.isEmpty() ? d::kSelect.getText() : title.getText();
    info.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                 OFN_FILEMUSTEXIST | (multiple ? OFN_ALLOWMULTISELECT : 0) | DWORD(options);
    info.lpfnHook = &d::openDialogHook;
    info.lCustData = LPARAM(this);
    if (!d::installedSystem().getOpenFileName(&info)) {
        CommDlgExtendedError();
        return;
    }
    int32 picked = int32(info.nFilterIndex) - 1;
    if (typeCount > 0)
        typeIndex = allTypes && picked == typeCount ? -1 : picked;
    file.back() = 0;

    if (!multiple) {
        chosenType = getFileType(picked);
        FNPath* path = new FNPath(file.data(), FPath::kFile);
        if (chosenType) {
            path->setFileType(*chosenType);
            path->applyFileTypeExtension(true);
        }
        addResult(path, false);
        return;
    }
    // Several files: the folder, then the names, each ending in a zero byte; one file: its full path.
    const char* first = file.data();
    const char* next = first + std::strlen(first) + 1;
    if (!*next) {
        addResult(new FNPath(first, FPath::kFile), false);
        return;
    }
    std::string folderText(first);
    if (!pathtext::endsWith(folderText.c_str(), '\\'))
        folderText += '\\';
    const char* end = file.data() + file.size();
    for (; next < end && *next; next += std::strlen(next) + 1) {
        char full[1025];
        std::snprintf(full, sizeof full, "%s%s", folderText.c_str(), next);
        addResult(new FNPath(full, FPath::kFile), true);
    }
}

void UFileSelector::runSaveDialog()
{
    namespace d = ufileselector_detail;
    char file[d::kFileBuffer] = {0};
    char fileTitle[d::kFileTitleBuffer] = {0};
    CmCString folder, name;
    d::startOf(initialPath ? initialPath : startPath, folder, name, true);
    d::copyBounded(file, sizeof file, name.getText());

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
    for (size_t n = 0; n < listed.size(); n++)
        if (listed[n] == typeIndex)
            filterIndex = DWORD(n + 1);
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
    info.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_HIDEREADONLY | DWORD(options);
    info.lpfnHook = &d::saveDialogHook;
    info.lCustData = LPARAM(this);
    if (!d::installedSystem().getSaveFileName(&info)) {
        CommDlgExtendedError();
        return;
    }
    file[sizeof file - 1] = 0;
    CmRef<FNPath> path = CmRef<FNPath>::adopt(new FNPath(file, FPath::kFile));
    FNFileSystem::instance()->resolveShortcut(*path);
    size_t picked = size_t(info.nFilterIndex);
    if (picked >= 1 && picked <= listed.size()) {
        typeIndex = listed[picked - 1];
        chosenType = getFileType(typeIndex);
    }
    if (chosenType) {
        path->setFileType(*chosenType);
        path->applyFileTypeExtension(false);
    }
    if (FNFileSystem::instance()->exists(path.get())) {
        CmCString question(d::kReplace.getText());
        question.append(path->getFullPathText().getText());
        question.append("?");
        if (UAlert::ask(question.getText(), d::kYes.getText(), d::kNo.getText(), nullptr, 0) != 1)
            return;
    }
    addResult(path.detach(), false);
}

void UFileSelector::runFolderBrowser()
{
    namespace d = ufileselector_detail;
    CmCString folder, name;
    d::startOf(initialPath ? initialPath : startPath, folder, name, false);
    if (pathtext::endsWith(folder.getText(), ':'))
        folder.append('\\');
    d::copyBounded(d::gBrowserFolder, sizeof d::gBrowserFolder, folder.getText());

    char display[MAX_PATH] = {0};
    BROWSEINFOA info;
    std::memset(&info, 0, sizeof info);
    info.hwndOwner = d::dialogOwner(ownerWindow);
    info.pidlRoot = nullptr;
    info.pszDisplayName = display;
    info.lpszTitle = title.isEmpty() ? d::kSelectDirectory.getText() : title.getText();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = &d::folderBrowserCallback;
    info.lParam = LPARAM(this);
    char chosen[MAX_PATH] = {0};
    if (!d::installedSystem().browseForFolder(&info, chosen) || !chosen[0])
        return;
    chosen[sizeof chosen - 1] = 0;
    addResult(new FNPath(chosen, FPath::kFolder), false);
}

int32 UFileSelector::runRequest(const FFileSelectorRequest& request, CmLinkedList& chosen)
{
    auto selector = cmNew<UFileSelector>(request.kind, request.title, request.fileTypes, request.typeIndex,
                                         request.startPath);
    selector->setOwnerWindow(request.ownerWindow);
    if (request.initialPath)
        selector->setInitialPath(request.initialPath);
    if (request.hasOptions)
        selector->options = request.options;
    int32 count = selector->run();
    for (int32 i = 0; i < count; i++) {
        FNPath* path = selector->getPath(i);
        path->incRef();
        chosen.append(path);
    }
    return count;
}
