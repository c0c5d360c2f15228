// The file selector against scripted system dialogs: filters and preselection, the dialogs' settings,
// the chosen paths with their types, several files, the replace question, folders, the owner window and
// the selector as the native file system's dialog runner.
#include "ui/platform/dialogs/UFileSelector.h"

#include "core/CmRef.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/url/FUrl.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/platform/bitmaps/UBitmapFileHandler.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/bitmaps/UGraphicFileHandler.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/dialogs/UFileSelectorAddedWindow.h"
#include "ui/platform/dialogs/UFileSelectorSystem.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/display/UImagePreview.h"
#include "ui/views/display/UImageView.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <dlgs.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ufileselector_test {
namespace {

// A system dialog as the selector set it up.
struct DialogSeen
{
    bool save = false;
    std::string filter; // zero bytes shown as '|'
    bool hasFilter = false;
    // As the system counts them: the first entry is 1, and 0 means that none is preselected.
    DWORD filterIndex = 0;
    DWORD flags = 0;
    std::string title;
    std::string initialFolder;
    // What the file buffer held when the dialog opened, so it has to be read before the answer is
    // copied over it.
    std::string presetFile;
    DWORD maxFile = 0;
    HWND owner = nullptr;
    bool hooked = false;
    std::string selection; // folder browser: the folder it selects when it opens
    bool watchedEnabled = true; // whether the script's watched window took input while the dialog ran
};

struct DialogAnswer
{
    // False plays a person who cancels. The other two members are then not used.
    bool ok;
    std::string file; // may hold zero bytes (several files)
    // The entry the person ends on. It is written back into the dialog's structure, where the
    // selector reads it to find the chosen type.
    DWORD filterIndex;
};

// The one state shared by the tests and the scripted system calls. A test fills in the answers and
// steps before it runs a selector, and afterwards reads what the dialogs were given.
struct SystemScript
{
    std::vector<DialogSeen> seen;
    // Used from the front, one for each dialog. When the list is empty the dialog counts as
    // cancelled, so a test that only looks at the settings need not add any.
    std::vector<DialogAnswer> answers;
    std::vector<std::string> questions;
    // The number of the button pressed in the question: 1 is the first, "Yes", and 2 the second,
    // "No".
    int32 replaceAnswer = 1;
    // When set, the open and save dialogs stand up a dialog window with its hook dialog, start the hook
    // and run these steps before they end it; the folder browser stands up a window with an OK button.
    std::function<void(OPENFILENAMEA* info, HWND dialog, HWND hook)> dialogSteps;
    std::function<void(HWND dialog)> browserSteps;
    // What the dialog window answers and was told.
    std::string filePath, folderPath;
    std::vector<std::string> controlTexts;
    std::vector<std::string> shown;
    // The names typed into the prompt for a new folder, used from the front. With none left the
    // prompt is cancelled.
    std::vector<std::string> folderNames;
    // A window of the program that is not the dialog. It is not owned here, and while it is null
    // the window counts as enabled.
    HWND watched = nullptr;
};

// The system calls are replaced by plain functions, which cannot capture anything, so they reach
// the script through this function. Assigning a new SystemScript resets it between cases.
SystemScript& sys()
{
    static SystemScript s;
    return s;
}

bool watchedEnabled() { return !sys().watched || IsWindowEnabled(sys().watched); }

// Takes the front answer out of the script, so a second dialog in the same run gets the next one.
DialogAnswer nextAnswer()
{
    DialogAnswer a = {false, "", 0};
    if (!sys().answers.empty()) {
        a = sys().answers.front();
        sys().answers.erase(sys().answers.begin());
    }
    return a;
}

// Makes a list of zero-terminated texts readable. The loop stops at a zero followed by another
// zero, and the two closing bars are added after it. "A", "*.a" and the empty end entry become
// "A|*.a||". A null pointer gives an empty string.
std::string showZeros(const char* text)
{
    std::string out;
    if (!text)
        return out;
    // Up to and including the closing empty entry.
    for (const char* p = text; *p || p[1]; p++)
        out.push_back(*p ? *p : '|');
    return out + "||";
}

LRESULT CALLBACK dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CDM_GETFILEPATH:
    case CDM_GETFOLDERPATH: {
        const std::string& text = message == CDM_GETFILEPATH ? sys().filePath : sys().folderPath;
        // For both requests wParam is the size of the caller's buffer and lParam its address.
        // snprintf cuts a longer path short and still closes it with a zero.
        snprintf(reinterpret_cast<char*>(lParam), size_t(wParam), "%s", text.c_str());
        // The result counts the closing zero and the whole text, even when the buffer was too
        // small. A path of 4 characters gives 5.
        return LRESULT(text.size() + 1);
    }
    case CDM_SETCONTROLTEXT:
        // Noted as "id=text", so the OK button renamed to "Open" appears as "1=Open" because IDOK
        // is 1.
        sys().controlTexts.push_back(std::to_string(wParam) + "=" + reinterpret_cast<const char*>(lParam));
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void registerDialogClasses()
{
    // A window class can be registered only once under a name in a process, and many tests come
    // through here.
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSA c = {};
    c.lpfnWndProc = &dialogWindowProc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "UFileSelectorTestDialog";
    RegisterClassA(&c);
    c.lpfnWndProc = &DefWindowProcA;
    // Dialog procedures keep their message result in these extra bytes. The window is not made by
    // the dialog manager, so its class has to reserve them.
    c.cbWndExtra = DLGWINDOWEXTRA;
    c.lpszClassName = "UFileSelectorTestHook";
    RegisterClassA(&c);
}

// A dialog window at (0, 0) of 500 x 400 with an OK button whose right edge is at 480.
HWND makeDialogWindow(const char* title, const char* className = "UFileSelectorTestDialog")
{
    registerDialogClasses();
    HWND dialog = CreateWindowExA(0, className, title, WS_POPUP, 0, 0, 500, 400, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // For a child window the menu argument is its identifier. IDOK lets the button be found the
    // same way as in a system dialog. Its right edge is 400 + 80 = 480, which the added view's
    // frame is compared with later.
    CreateWindowA("BUTTON", "OK", WS_CHILD | BS_PUSHBUTTON, 400, 340, 80, 24, dialog, HMENU(IDOK),
                  GetModuleHandleA(nullptr), nullptr);
    return dialog;
}

// Plays the life of an Explorer-style file dialog. The hook window is a child of the dialog, hears
// WM_INITDIALOG with the structure, then the test's steps, and last WM_DESTROY. Both windows must
// still exist at that point, because the hook may look at its parent.
void runHook(OPENFILENAMEA* info)
{
    // Only the open dialogs set OFN_FILEMUSTEXIST, so the flag tells the two kinds apart. The
    // "old" part gives the test something that must be gone once the selector rewrites the title.
    HWND dialog = makeDialogWindow(info->Flags & OFN_FILEMUSTEXIST ? "Open - old" : "Save - old");
    HWND hook = CreateWindowExA(0, "UFileSelectorTestHook", "", WS_CHILD, 0, 0, 500, 20, dialog, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    // The hook's class uses DefWindowProcA, so nothing passes messages on to lpfnHook. Each one
    // the selector should hear is therefore handed over directly.
    info->lpfnHook(hook, WM_INITDIALOG, 0, LPARAM(info));
    sys().dialogSteps(info, dialog, hook);
    info->lpfnHook(hook, WM_DESTROY, 0, 0);
    DestroyWindow(dialog);
}

// Tells the hook of a dialog event.
void notifyHook(OPENFILENAMEA* info, HWND dialog, HWND hook, UINT code)
{
    OFNOTIFYA note = {};
    note.hdr.hwndFrom = dialog;
    note.hdr.code = code;
    // The hook gets the same structure that the selector filled in. A step that changes
    // nFilterIndex before it sends CDN_TYPECHANGE is thus seen as a person choosing another type.
    note.lpOFN = info;
    info->lpfnHook(hook, WM_NOTIFY, 0, LPARAM(&note));
}

BOOL fileDialog(OPENFILENAMEA* info, bool save)
{
    // The steps run before the settings are noted, so a filter index changed by a step is the one
    // that ends up in the record.
    if (sys().dialogSteps)
        runHook(info);
    DialogSeen s;
    s.save = save;
    s.hasFilter = info->lpstrFilter != nullptr;
    s.filter = showZeros(info->lpstrFilter);
    s.filterIndex = info->nFilterIndex;
    s.flags = info->Flags;
    s.title = info->lpstrTitle ? info->lpstrTitle : "<null>";
    s.initialFolder = info->lpstrInitialDir ? info->lpstrInitialDir : "<null>";
    s.presetFile = info->lpstrFile;
    s.maxFile = info->nMaxFile;
    s.owner = info->hwndOwner;
    s.hooked = info->lpfnHook != nullptr;
    // Read while the selector is still inside its system call, which is the only time the other
    // windows should be shut off.
    s.watchedEnabled = watchedEnabled();
    sys().seen.push_back(s);
    DialogAnswer a = nextAnswer();
    // A cancelled dialog leaves the buffer and the filter index as they were.
    if (!a.ok)
        return FALSE;
    // The answer and its closing zero must fit into the buffer that the selector offered.
    EXPECT_LT(a.file.size(), size_t(info->nMaxFile));
    // Copied by length because an answer with several files has zero bytes inside. The extra byte
    // is the string's own terminator. After a last name that already ends in a zero it makes the
    // double zero that closes the list.
    memcpy(info->lpstrFile, a.file.c_str(), a.file.size() + 1);
    info->nFilterIndex = a.filterIndex;
    return TRUE;
}

BOOL WINAPI scriptedOpen(OPENFILENAMEA* info) { return fileDialog(info, false); }
BOOL WINAPI scriptedSave(OPENFILENAMEA* info) { return fileDialog(info, true); }

// The folder browser asks its callback to select a folder; this window takes that request.
std::string& selectionAsked()
{
    static std::string text;
    return text;
}

LRESULT CALLBACK selectionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BFFM_SETSELECTIONA) {
        selectionAsked() = reinterpret_cast<const char*>(lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A message-only window is enough to receive the callback's request. It is made once and kept for
// the whole process, as is its class.
HWND selectionWindow()
{
    static HWND window = nullptr;
    if (!window) {
        WNDCLASSA c = {};
        c.lpfnWndProc = &selectionWindowProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "UFileSelectorTestBrowser";
        RegisterClassA(&c);
        window = CreateWindowA("UFileSelectorTestBrowser", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    return window;
}

bool scriptedBrowse(BROWSEINFOA* info, char* out)
{
    DialogSeen s;
    s.flags = info->ulFlags;
    s.title = info->lpszTitle ? info->lpszTitle : "<null>";
    s.owner = info->hwndOwner;
    s.watchedEnabled = watchedEnabled();
    selectionAsked() = "<none>";
    if (sys().browserSteps) {
        // makeDialogWindow registers only its own two classes. Without this call the browser's
        // window could not be created the first time.
        selectionWindow(); // registers the browser's class
        HWND dialog = makeDialogWindow("Browse", "UFileSelectorTestBrowser");
        info->lpfn(dialog, BFFM_INITIALIZED, 0, info->lParam);
        // Taken before the steps run, since a step may bring about another selection and only the
        // first one belongs to the opening of the browser.
        s.selection = selectionAsked();
        sys().browserSteps(dialog);
        DestroyWindow(dialog);
    } else if (info->lpfn) {
        // Without steps no visible window is needed. The callback gets the message-only window as
        // the browser and sends its selection there.
        info->lpfn(selectionWindow(), BFFM_INITIALIZED, 0, info->lParam);
    }
    if (!sys().browserSteps)
        s.selection = selectionAsked();
    // Noted even when the dialog is then cancelled, so the number of records is the number of
    // browsers opened.
    sys().seen.push_back(s);
    DialogAnswer a = nextAnswer();
    if (!a.ok)
        return false;
    // The browser's result buffer holds MAX_PATH characters by the rule of the system call, so no
    // size is passed along.
    snprintf(out, MAX_PATH, "%s", a.file.c_str());
    return true;
}

void scriptedShow(const char* message) { sys().shown.push_back(message); }

// Notes the title and the prompt as "title: prompt" before it looks for a name, so the question is
// on record even when it is cancelled.
bool scriptedFolderName(HWND, const char* title, const char* prompt, char* result)
{
    sys().questions.push_back(std::string(title) + ": " + prompt);
    if (sys().folderNames.empty())
        return false;
    snprintf(result, MAX_PATH, "%s", sys().folderNames.front().c_str());
    sys().folderNames.erase(sys().folderNames.begin());
    return true;
}

// Notes the text with its buttons, such as "... [Yes/No]", so one comparison covers both the
// wording and the choices offered.
int32 scriptedQuestion(const char* message, const char* button1, const char* button2, const char*, bool*)
{
    sys().questions.push_back(std::string(message) + " [" + button1 + "/" + button2 + "]");
    return sys().replaceAnswer;
}

std::string fullPathOf(const FPath* path)
{
    CmCString text;
    if (path)
        path->getFullPath(text);
    return path ? text.getText() : "<none>";
}

// The caller owns the new type. The tests hand it to a list from typeList, which then deletes it.
FFileType* newType(const char* description, const char* extension, const char* unixExtension)
{
    return new FFileType(description, nullptr, extension, unixExtension, nullptr);
}

class UFileSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys() = SystemScript();
        // The members are filled by position: open, save, folder browser and folder name. Two of
        // them have the same signature, so the compiler would not notice if open and save were
        // swapped.
        UFileSelectorSystem scripted = {&scriptedOpen, &scriptedSave, &scriptedBrowse, &scriptedFolderName};
        previousSystem = setFileSelectorSystem(scripted);
        previousAsk = UAlert::setAskHook(&scriptedQuestion);
        previousShow = UAlert::setShowHook(&scriptedShow);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process number keeps test programs that run side by side out of each other's files.
        // The name ends in a backslash, so a file name can be added to it directly.
        folder = std::string(temp) + "ufs-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override
    {
        setFileSelectorSystem(previousSystem);
        UAlert::setAskHook(previousAsk);
        UAlert::setShowHook(previousShow);
        // Drops the step functions, which hold references to the locals of the test that has just
        // ended.
        sys() = SystemScript();
        FNPath root(folder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&root, true);
    }
    // A list that owns new types.
    CmRef<CmLinkedList> typeList(std::vector<FFileType*> types)
    {
        auto list = cmNew<CmLinkedList>();
        // Ownership is set before anything is added, so each type goes to a list that will delete
        // it. The list must outlive the selector's use of it, which is why the tests hold it in a
        // local.
        list->setOwnership(CmContainer::kOwnsElements);
        for (FFileType* t : types)
            list->append(t);
        return list;
    }
    // Adds to the end of the queue. Answers given one after the other serve the dialogs in that
    // order.
    void answer(bool ok, const std::string& file, DWORD filterIndex = 1) { sys().answers.push_back({ok, file, filterIndex}); }

    UFileSelectorSystem previousSystem;
    UAlert::AskHook previousAsk = nullptr;
    UAlert::ShowHook previousShow = nullptr;
    std::string folder;
};

TEST_F(UFileSelectorTest, OpenDialogFilters)
{
    // "All Types" appears only when there is more than one pattern, and it lists each pattern
    // once. It is preselected when no type is given: with two types it is entry 3. Type index 1
    // preselects entry 2. A single pattern with no type index leaves 0.
    struct Case
    {
        const char* what;
        std::vector<std::vector<const char*>> types; // description, extension, Unix extension
        int32 typeIndex;
        const char* filter;
        DWORD filterIndex;
    } cases[] = {
        {"one type", {{"Program", "fxp", "fxp"}}, -1, "Program (.fxp)|*.fxp|Any Type (*.*)|*.*||", 0},
        {"two types preselect All Types",
         {{"Program", "fxp", "fxp"}, {"Bank", "fxb", "fxb"}},
         -1,
         "Program (.fxp)|*.fxp|Bank (.fxb)|*.fxb|All Types: (*.fxp;*.fxb)|*.fxp;*.fxb|Any Type (*.*)|*.*||",
         3},
        {"two types, the second preselected",
         {{"Program", "fxp", "fxp"}, {"Bank", "fxb", "fxb"}},
         1,
         "Program (.fxp)|*.fxp|Bank (.fxb)|*.fxb|All Types: (*.fxp;*.fxb)|*.fxp;*.fxb|Any Type (*.*)|*.*||",
         2},
        {"a second extension", {{"Text", "txt", "text"}}, 0,
         "Text (.txt,.text)|*.txt;*.text|All Types: (*.txt;*.text)|*.txt;*.text|Any Type (*.*)|*.*||", 1},
        {"the same extension in other letters", {{"Sound", "aif", "AIF"}}, -1,
         "Sound (.aif)|*.aif|Any Type (*.*)|*.*||", 0},
        {"an extension listed once in All Types",
         {{"Program", "fxp", "fxp"}, {"Old Program", "fxp", "prg"}},
         -1,
         "Program (.fxp)|*.fxp|Old Program (.fxp,.prg)|*.fxp;*.prg|All Types: (*.fxp;*.prg)|*.fxp;*.prg|"
         "Any Type (*.*)|*.*||",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys() = SystemScript();
        std::vector<FFileType*> types;
        for (const auto& t : c.types)
            types.push_back(newType(t[0], t[1], t[2]));
        auto list = typeList(types);
        auto selector = cmNew<UFileSelector>(UFileSelector::kFileOpen, nullptr, list.get(), c.typeIndex, nullptr);
        // The script holds no answer, so the dialog is cancelled and run() reports no files. Only
        // the settings it was given matter here.
        EXPECT_EQ(selector->run(), 0);
        ASSERT_EQ(sys().seen.size(), 1u);
        EXPECT_EQ(sys().seen[0].filter, c.filter);
        EXPECT_EQ(sys().seen[0].filterIndex, c.filterIndex);
    }
    // Without types there is no filter.
    sys() = SystemScript();
    auto plain = cmNew<UFileSelector>(UFileSelector::kFileOpen, "Pick", nullptr);
    EXPECT_EQ(plain->run(), 0);
    ASSERT_EQ(sys().seen.size(), 1u);
    EXPECT_FALSE(sys().seen[0].hasFilter);
}

TEST_F(UFileSelectorTest, OpenOneFile)
{
    // The order counts: Program is type 0 and filter entry 1, Bank is type 1 and entry 2, so "All
    // Types" becomes entry 3.
    auto list = typeList({newType("Program", "fxp", "fxp"), newType("Bank", "fxb", "fxb")});
    CmRef<FNPath> start = cmNew<FNPath>("C:\\Start", FPath::kFolder);
    CmRef<FNPath> initial = cmNew<FNPath>("D:\\Sounds\\Preset.fxb", FPath::kFile);
    struct Case
    {
        const char* what;
        // When given, it wins over the start folder: its folder "D:\\Sounds\\" opens and
        // "Preset.fxb" is filled in. When null, the dialog opens in "C:\\Start" with an empty
        // name.
        FPath* initialPath;
        int32 options;
        const char* answer;
        DWORD filterIndex; // the entry the user ends on
        const char* path;
        // The type index counts from 0 and the filter entry from 1, so entry 2 gives type 1. Entry
        // 3 is "All Types" and gives -1, with no chosen type.
        int32 typeIndex;
        const char* chosenExtension; // of the chosen type; "" for none
        const char* initialFolder;
        const char* presetFile;
    } cases[] = {
        {"the picked file keeps its own extension", nullptr, 0, "C:\\Start\\Lead.prg", 1, "C:\\Start\\Lead.prg", 0,
         "fxp", "C:\\Start", ""},
        {"the type's extension in other letters stays", nullptr, 0, "C:\\Start\\Lead.FXP", 1,
         "C:\\Start\\Lead.FXP", 0, "fxp", "C:\\Start", ""},
        {"the second type", initial.get(), 0x10000, "D:\\Sounds\\Pad.fxb", 2, "D:\\Sounds\\Pad.fxb", 1, "fxb",
         "D:\\Sounds\\", "Preset.fxb"},
        {"All Types keeps the name", nullptr, 0, "C:\\Start\\Any.dat", 3, "C:\\Start\\Any.dat", -1, "", "C:\\Start",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys() = SystemScript();
        auto selector = cmNew<UFileSelector>(UFileSelector::kFileOpen, nullptr, list.get(), 0, start.get());
        if (c.initialPath)
            selector->setInitialPath(c.initialPath);
        selector->options = c.options;
        answer(true, c.answer, c.filterIndex);
        ASSERT_EQ(selector->run(), 1);
        const DialogSeen& s = sys().seen[0];
        EXPECT_FALSE(s.save);
        EXPECT_EQ(s.title, "Select");
        EXPECT_EQ(s.initialFolder, c.initialFolder);
        EXPECT_EQ(s.presetFile, c.presetFile);
        // One less than MAX_PATH, which is 260.
        EXPECT_EQ(s.maxFile, 259u);
        EXPECT_TRUE(s.hooked);
        // Compared as a whole, so an extra flag fails as well as a missing one. The selector's own
        // options are added to the fixed set.
        EXPECT_EQ(s.flags, DWORD(OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                                 OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | c.options));
        EXPECT_EQ(fullPathOf(selector->getPath(0)), c.path);
        EXPECT_EQ(selector->getPath(1), nullptr);
        EXPECT_EQ(selector->getTypeIndex(), c.typeIndex);
        FFileType* chosen = selector->getChosenFileType();
        EXPECT_STREQ(chosen ? chosen->getExtension().getText() : "", c.chosenExtension);
        // The path carries the chosen type when its name has that type's extension.
        size_t length = std::strlen(c.path);
        // The extensions here have three letters, so the last three characters are compared
        // without regard to case. "Lead.FXP" is checked, while "Lead.prg" is left out because its
        // name does not fit the chosen type.
        if (chosen && length > 3 && _stricmp(c.path + length - 3, c.chosenExtension) == 0) {
            EXPECT_STREQ(selector->getPath(0)->getFileType().getExtension().getText(), c.chosenExtension);
        }
    }
    // Cancelled: nothing.
    auto selector = cmNew<UFileSelector>(UFileSelector::kFileOpen, "Open it", list.get(), 0, nullptr);
    // The script still holds the records of the last case, so the title is read from the newest
    // record rather than the first.
    answer(false, "");
    EXPECT_EQ(selector->run(), 0);
    EXPECT_EQ(selector->getPath(0), nullptr);
    EXPECT_EQ(sys().seen.back().title, "Open it");
}

TEST_F(UFileSelectorTest, OpenSeveralFiles)
{
    struct Case
    {
        const char* what;
        // The length is given because a string made from the literal alone would stop at its first
        // zero. The first part is the folder and the rest are names: "C:\\Music" and three names
        // of five letters, each with a zero, make 9 + 18 = 27 bytes.
        std::string answer;
        // The paths after sorting without regard to case. For a, B, A the result is a, A, B: the
        // two equal names keep the order in which the dialog gave them.
        std::vector<std::string> paths;
    } cases[] = {
        {"one file comes as its full path", std::string("C:\\Music\\One.fxp\0", 17), {"C:\\Music\\One.fxp"}},
        {"several are sorted", std::string("C:\\Music\0b.fxp\0A.fxp\0c.fxp\0", 27),
         {"C:\\Music\\A.fxp", "C:\\Music\\b.fxp", "C:\\Music\\c.fxp"}},
        {"a root folder keeps its backslash", std::string("C:\\\0y.fxp\0x.fxp\0", 16), {"C:\\x.fxp", "C:\\y.fxp"}},
        {"names equal but for case keep the dialog's order", std::string("C:\\Music\0a.fxp\0B.fxp\0A.fxp\0", 27),
         {"C:\\Music\\a.fxp", "C:\\Music\\A.fxp", "C:\\Music\\B.fxp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys() = SystemScript();
        auto selector = cmNew<UFileSelector>(UFileSelector::kFileOpenMultiple, nullptr, nullptr);
        answer(true, c.answer, 0);
        // run() returns the number of paths. The folder in front of several names is not one of
        // them, so the answer with three names gives 3.
        ASSERT_EQ(selector->run(), int32(c.paths.size()));
        EXPECT_TRUE(sys().seen[0].flags & OFN_ALLOWMULTISELECT);
        // All the chosen names share one buffer with their folder, so it is far larger than the
        // 259 used for a single file.
        EXPECT_EQ(sys().seen[0].maxFile, 25999u);
        for (size_t i = 0; i < c.paths.size(); i++)
            EXPECT_EQ(fullPathOf(selector->getPath(int32(i))), c.paths[i]);
    }
}

TEST_F(UFileSelectorTest, SaveDialog)
{
    // The type without an extension is not offered; the filter entries map to the types that are.
    auto list = typeList({newType("Program", "fxp", "fxp"), newType("Anything", nullptr, nullptr),
                          newType("Bank", "fxb", "fxb")});
    // This file has to be on the disk, as the replace question is asked only for a path that
    // exists.
    std::string existing = folder + "Exists.fxb";
    HANDLE h = CreateFileA(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    CmRef<FNPath> initial = cmNew<FNPath>((folder + "Old Name.fxb").c_str(), FPath::kFile);
    struct Case
    {
        const char* what;
        // The index in the type list. Bank is 2 there but is shown as filter entry 2, because the
        // type before it is not listed. Program is 0 and shown as entry 1, and -1 also gives entry
        // 1.
        int32 typeIndex;
        // What the person typed. An extension other than the type's is kept and the right one put
        // after it, so "New.dat" becomes "New.dat.fxp". "New.FXP" already fits, as case does not
        // matter.
        std::string answer;
        DWORD filterIndex;
        // 2 stands for "No". The selector then returns 0 and holds no path, as if the dialog had
        // been cancelled.
        int32 replace; // the user's answer to the question, when asked
        int32 count;
        std::string path;
        int32 typeIndexAfter;
        DWORD filterIndexShown;
        bool asked;
    } cases[] = {
        {"extension added", 2, folder + "New", 2, 1, 1, folder + "New.fxb", 2, 2, false},
        {"another extension gets the type's", 0, folder + "New.dat", 1, 1, 1, folder + "New.dat.fxp", 0, 1, false},
        {"the type's extension kept", 0, folder + "New.FXP", 1, 1, 1, folder + "New.FXP", 0, 1, false},
        {"no preselection takes the first", -1, folder + "P", 1, 1, 1, folder + "P.fxp", 0, 1, false},
        {"replace: yes", 2, folder + "Exists", 2, 1, 1, folder + "Exists.fxb", 2, 2, true},
        {"replace: no", 2, folder + "Exists.fxb", 2, 2, 0, "<none>", 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys() = SystemScript();
        sys().replaceAnswer = c.replace;
        auto selector = cmNew<UFileSelector>(UFileSelector::kFileSave, nullptr, list.get(), c.typeIndex, nullptr);
        selector->setInitialPath(initial.get());
        answer(true, c.answer, c.filterIndex);
        EXPECT_EQ(selector->run(), c.count);
        const DialogSeen& s = sys().seen[0];
        EXPECT_TRUE(s.save);
        EXPECT_EQ(s.title, "Save");
        EXPECT_EQ(s.filter, "Program (.fxp)|*.fxp|Bank (.fxb)|*.fxb||");
        EXPECT_EQ(s.filterIndex, c.filterIndexShown);
        // The initial path was "Old Name.fxb". The save dialog offers the name without its
        // extension, which the chosen type adds again later.
        EXPECT_EQ(s.presetFile, "Old Name");
        EXPECT_EQ(s.initialFolder, folder);
        // OFN_OVERWRITEPROMPT is not among the flags. The selector asks the replace question
        // itself, after it has completed the name, so the system must not ask about the unfinished
        // one.
        EXPECT_EQ(s.flags, DWORD(OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_HIDEREADONLY));
        EXPECT_EQ(fullPathOf(selector->getPath(0)), c.path);
        EXPECT_EQ(selector->getTypeIndex(), c.typeIndexAfter);
        // The typed name "Exists" has no file of its own. The question names "Exists.fxb", which
        // shows that the extension is added before the disk is looked at.
        if (c.asked) {
            ASSERT_EQ(sys().questions.size(), 1u);
            EXPECT_EQ(sys().questions[0], "Do you want to replace " + folder + "Exists.fxb? [Yes/No]");
        } else {
            EXPECT_TRUE(sys().questions.empty());
        }
    }
}

TEST_F(UFileSelectorTest, FolderBrowser)
{
    std::string hidden = folder + ".Hidden";
    CreateDirectoryA(hidden.c_str(), nullptr);
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    CmRef<FNPath> drive = cmNew<FNPath>("D:", FPath::kFolder);
    CmRef<FNPath> file = cmNew<FNPath>("C:\\Music\\Banks\\Set.fxb", FPath::kFile);
    CmRef<FNPath> inner = cmNew<FNPath>("C:\\Music\\Banks", FPath::kFolder);
    struct Case
    {
        const char* what;
        int32 kind;
        const char* title;
        FPath* start;
        // The folder the callback asks the browser to select. "D:" becomes "D:\\", a file gives
        // its folder with the backslash, a folder goes through unchanged, and no start path sends
        // no request at all.
        const char* selection;
        bool ok;
        std::string answer;
        // Whether the resulting path should carry the hidden flag. The selector has to take it
        // from the folder on the disk, since the browser returns only text.
        bool hiddenFlag;
    } cases[] = {
        {"a bare drive gets its backslash", UFileSelector::kFolderSelect, nullptr, drive.get(), "D:\\", true,
         folder, false},
        {"a file selects its folder", UFileSelector::kFolderCreate, "Where?", file.get(), "C:\\Music\\Banks\\", true,
         hidden, true},
        {"a folder selects itself", UFileSelector::kFolderSelect, nullptr, inner.get(), "C:\\Music\\Banks", false, "",
         false},
        {"no start selects nothing", UFileSelector::kFolderCreate, nullptr, nullptr, "<none>", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys() = SystemScript();
        auto selector = cmNew<UFileSelector>(c.kind, c.title, c.start);
        answer(c.ok, c.answer);
        EXPECT_EQ(selector->run(), c.ok ? 1 : 0);
        const DialogSeen& s = sys().seen[0];
        EXPECT_EQ(s.title, c.title ? c.title : "Select directory");
        EXPECT_EQ(s.flags, DWORD(BIF_RETURNONLYFSDIRS));
        EXPECT_EQ(s.selection, c.selection);
        if (c.ok) {
            FNPath* got = selector->getPath(0);
            ASSERT_NE(got, nullptr);
            EXPECT_TRUE(got->isFolder());
            std::string expected = c.answer;
            // A folder path is kept without its closing backslash, so the one at the end of the
            // answer is removed before the comparison.
            if (expected.back() == '\\')
                expected.pop_back();
            EXPECT_EQ(fullPathOf(got), expected);
            // The flag is checked only if the disk really kept the hidden attribute that was set
            // above.
            if (GetFileAttributesA(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN) {
                EXPECT_EQ((got->getFlags() & FPath::kHidden) != 0, c.hiddenFlag);
            }
        }
    }
}

TEST_F(UFileSelectorTest, OwnerWindowAndNoInputToTheProgramsOtherWindowsWhileTheDialogRuns)
{
    // A message-only window will do as owner, because the test only compares the handle that
    // reaches the system call.
    HWND native = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(native, nullptr);
    auto owner = cmNew<UWindow>();
    owner->setWindowHandle(native);
    // A visible top-level window stands for the rest of the program. The selector has to find it
    // and shut it off by itself, since nothing here tells it about the window.
    HWND other = CreateWindowA("STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    for (int32 kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        sys() = SystemScript();
        // Set after the script is reset, as the reset clears it, and without a watched window the
        // check below would see "enabled".
        sys().watched = other;
        auto selector = cmNew<UFileSelector>(kind, nullptr, nullptr);
        selector->setOwnerWindow(owner.get());
        selector->run();
        ASSERT_EQ(sys().seen.size(), 1u);
        EXPECT_EQ(sys().seen[0].owner, native);
        // The state was noted inside the scripted system call. The next line looks again after
        // run(), when the window must have its input back.
        EXPECT_FALSE(sys().seen[0].watchedEnabled) << "the program's other window took input";
        EXPECT_TRUE(IsWindowEnabled(other)) << "and takes it again after the dialog";
    }
    DestroyWindow(other);
    // The handle is taken out of the UWindow before the native window is destroyed, so the object
    // is not left with a handle that no longer exists.
    owner->setWindowHandle(nullptr);
    DestroyWindow(native);
}

TEST_F(UFileSelectorTest, RunsTheNativeFileSystemsDialogs)
{
    // From here on the file system's dialog calls reach UFileSelector. The previous runner is put
    // back at the end, since the setting outlives this test.
    FFileSelectorRunner previous = setFileSelectorRunner(&UFileSelector::runRequest);
    FNFileSystem* files = FNFileSystem::instance();
    FFileType bank("Bank", nullptr, "fxb", "fxb", nullptr);
    CmRef<FNPath> start = cmNew<FNPath>(folder.c_str(), FPath::kFolder);
    CmRef<FNPath> initial = cmNew<FNPath>((folder + "Preset.fxb").c_str(), FPath::kFile);

    answer(true, folder + "Chosen.fxb", 1);
    CmRef<FPath> opened = CmRef<FPath>::adopt(
        files->chooseFileToOpenOfType("Open Bank", bank, start.get(), initial.get(), 0x200000, nullptr));
    ASSERT_TRUE(opened);
    EXPECT_EQ(fullPathOf(opened.get()), folder + "Chosen.fxb");
    // The caller gets the only reference. adopt() takes it over without adding another, so a count
    // of 2 would mean that the path is never freed.
    EXPECT_EQ(opened->getRefCount(), 1);
    EXPECT_EQ(sys().seen[0].title, "Open Bank");
    EXPECT_EQ(sys().seen[0].presetFile, "Preset.fxb");
    EXPECT_TRUE(sys().seen[0].flags & 0x200000);

    // The folder already ends in a backslash, which must not be doubled when the names are joined
    // to it. The names are given as b, a and come back sorted.
    answer(true, folder + std::string("\0b.fxb\0a.fxb\0", 13), 1);
    CmLinkedList result;
    EXPECT_EQ(files->chooseFilesToOpen("Several", &result, nullptr, -1, start.get(), nullptr, 0, nullptr), 2);
    ASSERT_EQ(result.getCount(), 2);
    EXPECT_EQ(fullPathOf(static_cast<FPath*>(result.at(0))), folder + "a.fxb");
    EXPECT_EQ(fullPathOf(static_cast<FPath*>(result.at(1))), folder + "b.fxb");

    // Neither "Made" nor "Here" exists yet. The check below finds the folder on the disk, so
    // choosing a path makes both levels.
    answer(true, folder + "Made\\Here");
    CmRef<FPath> made = CmRef<FPath>::adopt(files->browseForFolder(start.get(), "Folder"));
    ASSERT_TRUE(made);
    EXPECT_NE(GetFileAttributesA((folder + "Made\\Here").c_str()), INVALID_FILE_ATTRIBUTES);
    // This was the third dialog of the test, hence record 2. The start folder reaches the browser
    // without its closing backslash.
    EXPECT_EQ(sys().seen[2].selection, folder.substr(0, folder.size() - 1));

    answer(false, "");
    EXPECT_EQ(files->chooseFileToSaveOfType("Save", bank, nullptr, nullptr, 0, nullptr), nullptr);
    setFileSelectorRunner(previous);
}


// A view inside the dialogs that logs the "FileSelector" messages it hears.
class RecordingView : public UView
{
    CM_CLASS_UNREGISTERED(RecordingView, UView)
public:
    RecordingView() : UView(URect(0, 0, 50, 30)) {}
    // Turns a message into one line of its type, its path and its extension, such as "NewFileType
    // .fxb". Parts that the message lacks are left out, so "NewFileType" alone means that no type
    // applies. It answers 1 for messages it logs and 0 for others.
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("FileSelector"))
            return 0;
        CmObject* type = message.getObject("Type");
        std::string entry = type && type->isTypeOf("CmString") ? static_cast<CmString*>(type)->getText() : "?";
        if (CmObject* path = message.getObject("SelectedPath"))
            entry += " " + fullPathOf(static_cast<FPath*>(path));
        if (CmObject* fileType = message.getObject("FileType"))
            entry += std::string(" .") + static_cast<FFileType*>(fileType)->getExtension().getText();
        log.push_back(entry);
        return 1;
    }
    std::vector<std::string> log;
};

TEST_F(UFileSelectorTest, OpenDialogTellsItsAddedViewWhatThePersonDoes)
{
    std::string file = folder + "Lead.fxp";
    // The file must exist: a selected path that is not on the disk is not passed on to the view.
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::string bare = folder.substr(0, folder.size() - 1);
    auto list = typeList({newType("Program", "fxp", "fxp"), newType("Bank", "fxb", "fxb")});
    auto view = cmNew<RecordingView>();
    URect addedFrame, widenedFrame;
    bool addedDuringDialog = false;
    // These steps run inside selector->run(), so what they see is kept in locals and checked
    // afterwards.
    sys().dialogSteps = [&](OPENFILENAMEA* info, HWND dialog, HWND hook) {
        // The steps start after WM_INITDIALOG, so this shows that the added window is made during
        // that message, before any dialog event.
        addedDuringDialog = UAddedWindow::getCurrent() != nullptr;
        if (addedDuringDialog)
            addedFrame = view->getFrame();
        notifyHook(info, dialog, hook, CDN_INITDONE);
        // The path must be set before the event is sent, because the hook asks the dialog window
        // for it while it handles the event.
        sys().folderPath = bare;
        notifyHook(info, dialog, hook, CDN_FOLDERCHANGE);
        char title[400];
        // The window was created as "Open - old". After the folder change the part behind the dash
        // must be the folder in brackets.
        GetWindowTextA(dialog, title, sizeof title);
        sys().shown.push_back(title);
        sys().filePath = file;
        notifyHook(info, dialog, hook, CDN_SELCHANGE);
        notifyHook(info, dialog, hook, CDN_SELCHANGE); // the same selection is not told twice
        // There is no such file, so the log must hold no line for this event.
        sys().filePath = folder + "Missing.fxp";
        notifyHook(info, dialog, hook, CDN_SELCHANGE);
        info->nFilterIndex = 2;
        notifyHook(info, dialog, hook, CDN_TYPECHANGE);
        info->nFilterIndex = 3; // "All Types": no type
        notifyHook(info, dialog, hook, CDN_TYPECHANGE);
        // The dialog is 500 wide. The added window takes that full width when the hook is told of
        // a new size, whatever its frame was before.
        info->lpfnHook(hook, WM_SIZE, 0, 0);
        if (UAddedWindow* window = UAddedWindow::getCurrent())
            widenedFrame = window->getFrame();
    };
    auto selector = cmNew<UFileSelector>(UFileSelector::kFileOpen, nullptr, list.get(), 0, nullptr);
    selector->setAddedView(view.get());
    answer(true, file, 2);
    ASSERT_EQ(selector->run(), 1);
    EXPECT_EQ(nullptr, UAddedWindow::getCurrent());
    ASSERT_TRUE(addedDuringDialog);
    EXPECT_EQ(105, addedFrame.left);
    // The right edge lines up with that of the OK button, which is 400 + 80.
    EXPECT_EQ(480, addedFrame.right);
    EXPECT_EQ(500, widenedFrame.getWidth());
    // Six events before the end leave four lines: the folder, the file once, type 2 and then no
    // type. The repeated selection and the missing file add none, and the closing line carries the
    // path that was chosen.
    EXPECT_EQ((std::vector<std::string>{"NewSelectedPath " + bare, "NewSelectedPath " + file, "NewFileType .fxb",
                                        "NewFileType", "OkClicked " + file}),
              view->log);
    EXPECT_EQ((std::vector<std::string>{std::to_string(stc2) + "=Files of type:", std::to_string(stc3) + "=File name:",
                                        std::to_string(stc4) + "=Look in:", "2=Cancel", "1=Open"}),
              sys().controlTexts);
    EXPECT_EQ((std::vector<std::string>{"Open - [" + bare + "]"}), sys().shown);

    // Cancelled the second time: the result of the first run stays.
    view->log.clear();
    // Empty steps still make the dialog and start the hook, because the script only tests that a
    // function is set. Without them the added view would not exist and could not hear of the
    // cancel.
    sys().dialogSteps = [](OPENFILENAMEA*, HWND, HWND) {};
    answer(false, "");
    EXPECT_EQ(1, selector->run());
    EXPECT_EQ(std::vector<std::string>{"CancelClicked"}, view->log);
}

// A view that notes the current scheme while it hears a message.
class SchemeNotingView : public UView
{
    CM_CLASS_UNREGISTERED(SchemeNotingView, UView)
public:
    SchemeNotingView() : UView(URect(0, 0, 50, 30)) {}
    // Notes the scheme for "FileSelector" messages only, but answers 1 to every message. The
    // pointers are compared and never followed, so no references are kept.
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("FileSelector"))
            seen.push_back(UScheme::getCurrent());
        return 1;
    }
    std::vector<UScheme*> seen;
};

// The added window draws in the dialog scheme while it handles a message and puts the earlier scheme
// back; showing it lets the controller track the mouse again.
class AddedWindowTest : public UFileSelectorTest
{
protected:
    // The base class goes first, as it puts the scripted dialogs in place. The two schemes are
    // saved after the application is made, so what is put back later is the state under that
    // application.
    void SetUp() override
    {
        UFileSelectorTest::SetUp();
        app = new uctest::TestApplication(UController::kHiddenFrame);
        savedCurrent = UScheme::getCurrent();
        savedDialog = UScheme::getDialogScheme();
    }
    void TearDown() override
    {
        // Runs in the opposite order to SetUp: first the schemes, while the application still
        // exists, then the application, and the scripted dialogs last.
        UScheme::setDialogScheme(savedDialog.get());
        UScheme::setCurrent(savedCurrent.get());
        app->destroy(1);
        UFileSelectorTest::TearDown();
    }
    uctest::TestApplication* app = nullptr;
    // Held as references so that the saved schemes stay alive while the test replaces them.
    CmRef<UScheme> savedCurrent, savedDialog;
};

TEST_F(AddedWindowTest, TheDialogSchemeIsCurrentOnlyWhileAMessageIsHandled)
{
    auto windowLook = cmNew<UScheme>();
    auto dialogLook = cmNew<UScheme>();
    // Two separate schemes, so a pointer tells whether the window's or the dialog's look was
    // current at a given moment.
    UScheme::setCurrent(windowLook.get());
    UScheme::setDialogScheme(dialogLook.get());
    UController* controller = UController::getInstance();
    ASSERT_NE(nullptr, controller);
    // Suspended on purpose, so that the change made by showing the added window can be seen from
    // inside the dialog.
    controller->setMouseTrackingSuspended(true);
    auto view = cmNew<SchemeNotingView>();
    // Starts as true, the value that fails the check, in case the steps never run.
    bool trackingSuspendedInDialog = true;
    std::vector<UScheme*> currentBetween;
    sys().dialogSteps = [&](OPENFILENAMEA* info, HWND dialog, HWND hook) {
        trackingSuspendedInDialog = controller->isMouseTrackingSuspended();
        notifyHook(info, dialog, hook, CDN_INITDONE);
        sys().folderPath = folder.substr(0, folder.size() - 1);
        notifyHook(info, dialog, hook, CDN_FOLDERCHANGE);
        // Read between two events, when the hook has returned. The earlier scheme must already be
        // back here, not only after the dialog has closed.
        currentBetween.push_back(UScheme::getCurrent());
    };
    auto selector = cmNew<UFileSelector>(UFileSelector::kFileOpen, nullptr, nullptr);
    selector->setAddedView(view.get());
    answer(false, "");
    EXPECT_EQ(0, selector->run());
    EXPECT_FALSE(trackingSuspendedInDialog) << "showing the added window resumes mouse tracking";
    ASSERT_EQ(2u, view->seen.size()); // the folder change and the cancel
    EXPECT_EQ(dialogLook.get(), view->seen[0]);
    EXPECT_EQ(dialogLook.get(), view->seen[1]);
    EXPECT_EQ(std::vector<UScheme*>{windowLook.get()}, currentBetween);
    EXPECT_EQ(windowLook.get(), UScheme::getCurrent()) << "after the dialog every window draws as before";
}

TEST_F(UFileSelectorTest, SaveDialogTellsItsAddedViewOfFolderAndTypeChanges)
{
    auto list = typeList({newType("Program", "fxp", "fxp"), newType("Anything", nullptr, nullptr),
                          newType("Bank", "fxb", "fxb")});
    auto view = cmNew<RecordingView>();
    sys().dialogSteps = [&](OPENFILENAMEA* info, HWND dialog, HWND hook) {
        notifyHook(info, dialog, hook, CDN_INITDONE);
        // Here the folder change is logged as "NewSelectedFolder" without a path, while the open
        // dialog reports "NewSelectedPath" with one.
        sys().folderPath = folder;
        notifyHook(info, dialog, hook, CDN_FOLDERCHANGE);
        info->nFilterIndex = 2; // the second entry listed is the third type
        notifyHook(info, dialog, hook, CDN_TYPECHANGE);
    };
    auto selector = cmNew<UFileSelector>(UFileSelector::kFileSave, "Keep", list.get(), 0, nullptr);
    selector->setAddedView(view.get());
    answer(true, folder + "New", 2);
    ASSERT_EQ(selector->run(), 1);
    // The path in the last line already has the type's extension: the person typed "New", and the
    // view hears "New.fxb".
    EXPECT_EQ((std::vector<std::string>{"NewSelectedFolder", "NewFileType .fxb", "OkClicked " + folder + "New.fxb"}),
              view->log);
    EXPECT_EQ("1=Save", sys().controlTexts.back());
}

TEST_F(UFileSelectorTest, DialogPositionIsRestoredOnlyInsideTheScreenAndStoredAtTheEnd)
{
    URect screen = UDesktop::getScreenRect();
    struct Case
    {
        const char* what;
        UPoint stored;
        UPoint expected;
    } cases[] = {
        {"inside", UPoint(screen.left + 40, screen.top + 30), UPoint(screen.left + 40, screen.top + 30)},
        {"near the right edge", UPoint(screen.right - 3, screen.top + 30), UPoint(0, 0)},
        {"near the bottom edge", UPoint(screen.left + 40, screen.bottom - 5), UPoint(0, 0)},
    };
    UPoint left;
    sys().dialogSteps = [&](OPENFILENAMEA* info, HWND dialog, HWND hook) {
        notifyHook(info, dialog, hook, CDN_INITDONE);
        RECT r;
        GetWindowRect(dialog, &r);
        // Noted inside the dialog, since its window is destroyed before run() returns.
        left = UPoint(r.left, r.top);
    };
    FDefaults* group = FDefaultPool::instance()->getDefaults("UFileSelector", 0, true);
    ASSERT_NE(nullptr, group);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the position left by the case before, so each case starts from its own.
        group->setObject("Location", new UPoint(c.stored));
        auto selector = cmNew<UFileSelector>(UFileSelector::kFileOpen, nullptr, nullptr);
        // No answer is queued, so the dialog is cancelled. The position is stored all the same,
        // and a rejected one is overwritten with (0, 0).
        selector->run();
        EXPECT_EQ(c.expected, left);
        auto stored = static_cast<UPoint*>(group->getObject("Location", "UPoint"));
        ASSERT_NE(nullptr, stored);
        EXPECT_EQ(c.expected, *stored);
    }
}

TEST_F(UFileSelectorTest, OpenRemembersTheFolderOfEachType)
{
    std::string file = folder + "Lead.fxp";
    auto list = typeList({newType("Program", "fxp", "fxp")});
    auto first = cmNew<UFileSelector>(UFileSelector::kFileOpen, nullptr, list.get(), 0, nullptr);
    answer(true, file, 1);
    ASSERT_EQ(first->run(), 1);
    // A new selector with no start folder, so the folder it opens in can only come from what the
    // first one stored for this type.
    auto second = cmNew<UFileSelector>(UFileSelector::kFileOpen, nullptr, list.get(), 0, nullptr);
    // No answer is left, so this dialog is cancelled. Its settings have been noted by then, and
    // they are all that is compared.
    second->run();
    ASSERT_EQ(2u, sys().seen.size());
    std::string seen = sys().seen[1].initialFolder;
    // The folder may come with or without its closing backslash. One is added if needed, so that
    // both forms compare equal to the fixture's folder.
    if (!seen.empty() && seen.back() != '\\')
        seen += '\\';
    EXPECT_EQ(folder, seen);
}

TEST_F(UFileSelectorTest, TheBrowsersCreateButtonMakesAFolderAndOpensTheBrowserAgainOnIt)
{
    std::string bare = folder.substr(0, folder.size() - 1);
    // Made beforehand so that the second case meets a folder that is already there.
    CreateDirectoryA((folder + "Taken").c_str(), nullptr);
    CmRef<FNPath> start = cmNew<FNPath>(bare.c_str(), FPath::kFolder);
    struct Case
    {
        const char* what;
        const char* name;
        // Two when the folder was made, since the first browser closes and another opens on it.
        // One when the name was refused.
        int32 browsers;
        const char* message; // "" for none
    } cases[] = {
        {"a new folder", "Fresh", 2, ""},
        {"a folder that exists", "Taken", 1, "The directory:\n%s\nalready exists!"},
        {"a name that leads elsewhere", "..\\Out", 1, "The selected path:\n%s\nis not valid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys() = SystemScript();
        sys().folderNames = {c.name};
        bool clicked = false;
        HWND created = nullptr;
        sys().browserSteps = [&](HWND dialog) {
            // The selector adds this button while it handles BFFM_INITIALIZED, which is sent
            // before the steps run. It is looked up by its caption.
            created = FindWindowExA(dialog, nullptr, "BUTTON", "Create");
            if (!created || clicked)
                return;
            // The steps run for the second browser too. Without this flag they would press the
            // button again and ask for another folder.
            clicked = true;
            // The release of the mouse button is sent straight to the control, so the test needs
            // no pointer and no visible window.
            SendMessageA(created, WM_LBUTTONUP, 0, 0);
        };
        // The first browser is cancelled after the click and the second confirms the new folder.
        // If the name is refused, only the first answer is used and the run gives 0 paths.
        answer(false, "");
        answer(true, folder + c.name);
        auto selector = cmNew<UFileSelector>(UFileSelector::kFolderCreate, nullptr, start.get());
        int32 count = selector->run();
        ASSERT_NE(nullptr, created);
        EXPECT_EQ(c.browsers, int32(sys().seen.size()));
        EXPECT_EQ(c.browsers == 2 ? 1 : 0, count);
        ASSERT_FALSE(sys().questions.empty());
        // The prompt names the folder that was selected in the browser, so the person can see
        // where the new one will go.
        EXPECT_EQ("Select/Create new directory: In directory:\n\n" + bare, sys().questions[0]);
        std::string made = folder + c.name;
        if (c.browsers == 2) {
            EXPECT_EQ(made, sys().seen[1].selection);
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(made.c_str()));
            EXPECT_TRUE(sys().shown.empty());
        } else {
            char expected[400];
            // The expected text is built from the same pattern with the full path put in, so
            // "..\\Out" must appear in the message just as it was typed.
            snprintf(expected, sizeof expected, c.message, made.c_str());
            EXPECT_EQ(std::vector<std::string>{expected}, sys().shown);
        }
    }
    // The refused name points beside the test folder, so the check is made on the disk there and
    // not only on the message.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "..\\Out").c_str()));
}

TEST_F(UFileSelectorTest, FindsTypesByTheirCode)
{
    auto list = cmNew<CmLinkedList>();
    list->setOwnership(CmContainer::kOwnsElements);
    list->append(new FFileType("Program", "FxCk", "fxp", "fxp", nullptr));
    list->append(new FFileType("Bank", "FxBk", "fxb", "fxb", nullptr));
    auto selector = cmNew<UFileSelector>(UFileSelector::kFileOpen, nullptr, list.get(), -1, nullptr);
    // The search returns the list's own object and no copy, so the pointers can be compared. A
    // code that no type has gives null.
    EXPECT_EQ(list->at(1), selector->findFileType(FFileType::codeOf("FxBk")));
    EXPECT_EQ(list->at(0), selector->findFileType(FFileType::codeOf("FxCk")));
    EXPECT_EQ(nullptr, selector->findFileType(FFileType::codeOf("None")));
}

// The entries of a filter as showZeros gives it ("text|pattern|text|pattern|...||"), text and pattern joined.
std::vector<std::string> filterEntries(const std::string& filter)
{
    // Reads up to the first empty part. In "A|*.a||" the bars at 1 and 5 end two parts. The next
    // search starts at 6 and finds a bar right there, which is the end of the list.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = filter.find('|'); bar != std::string::npos && bar > start; bar = filter.find('|', start)) {
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::string> entries;
    // Two parts make one entry. Comparing i + 1 with the size also covers an empty list, where
    // size() - 1 would wrap around to a huge number.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        entries.push_back(parts[i] + "|" + parts[i + 1]);
    return entries;
}

// An image type the program reads but never writes.
class SketchHandler : public UGraphicFileHandler
{
public:
    // The dialog only lists the type and never loads a file of it, so reading may simply fail.
    bool read(UDIBitmap*, FStream*, int32, FAttributeSet*, int32) override { return false; }
};

// A second type that is written.
class PosterHandler : public SketchHandler
{
public:
    // This answer is what brings a type into the save dialog. SketchHandler leaves it at the
    // inherited one and is listed for opening only.
    bool canWrite() override { return true; }
};

class ImageDialogTest : public UFileSelectorTest
{
protected:
    void SetUp() override
    {
        UFileSelectorTest::SetUp();
        // The registered image types belong to UDIBitmap and not to a test. They are cleared
        // before and after, or a type left by another test would change the number of filter
        // entries.
        UDIBitmap::releaseImporters();
        ASSERT_TRUE(UDIBitmap::registerImporter(FFileType("Sketch", "SKCH", "skc", "skc", nullptr), new SketchHandler()));
    }
    void TearDown() override
    {
        UDIBitmap::releaseImporters();
        UFileSelectorTest::TearDown();
    }
    // A 40 x 20 red picture saved as a bitmap file.
    std::string savePicture(const char* name)
    {
        std::string file = folder + name;
        // Uneven sides, so the "40x20" read back from the preview would also show if width and
        // height were swapped.
        auto bitmap = cmNew<UDIBitmap>(UPoint(40, 20), 24);
        bitmap->fill(UColor(0xFF0000u));
        FNPath path(file.c_str(), FPath::kFile);
        EXPECT_TRUE(bitmap->saveToFile(&path, false, 0));
        return file;
    }
};

TEST_F(ImageDialogTest, OpenDialogOffersEveryImageTypeAndPreviewsTheSelectedPicture)
{
    std::string picture = savePicture("Red.bmp");
    std::string notes = folder + "Notes.txt";
    CloseHandle(CreateFileA(notes.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::vector<std::string> seenInDialog;
    sys().dialogSteps = [&](OPENFILENAMEA* info, HWND dialog, HWND hook) {
        // Null when the dialog was opened without a preview. The steps then note "no preview" and
        // stop, which is what the second run expects.
        UAddedWindow* window = UAddedWindow::getCurrent();
        auto preview = window ? cmCast<UImagePreview>(window->getView()) : nullptr;
        if (!preview) {
            seenInDialog.push_back("no preview");
            return;
        }
        seenInDialog.push_back("preview " + std::to_string(preview->getFrame().getHeight()) + " high");
        UBitmap* before = preview->getImageView()->getBitmap();
        seenInDialog.push_back(before ? "a picture at first" : "empty at first");
        sys().filePath = picture;
        notifyHook(info, dialog, hook, CDN_SELCHANGE);
        UBitmap* shown = preview->getImageView()->getBitmap();
        if (!shown)
            return;
        seenInDialog.push_back("shows " + std::to_string(shown->getWidth()) + "x" + std::to_string(shown->getHeight()));
        sys().filePath = notes;
        notifyHook(info, dialog, hook, CDN_SELCHANGE);
        // The same bitmap object must still be shown: a file that is not a picture neither clears
        // the preview nor loads anything new.
        seenInDialog.push_back(preview->getImageView()->getBitmap() == shown ? "a text file keeps it" : "replaced");
        FMessage untyped("FileSelector");
        FMessage other("Other");
        // A "FileSelector" message without a type gives -1 and a message of another name gives 0,
        // so the preview tells a message it cannot use from one that is not meant for it.
        seenInDialog.push_back("untyped " + std::to_string(preview->handleMessage(untyped)) + ", other " +
                               std::to_string(preview->handleMessage(other)));
    };
    answer(true, picture, 3);
    auto chosen = CmRef<FPath>::adopt(UDIBitmap::openImageFileDialog(nullptr, true));
    ASSERT_NE(nullptr, chosen.get());
    EXPECT_EQ(picture, fullPathOf(chosen.get()));
    EXPECT_EQ((std::vector<std::string>{"preview 150 high", "empty at first", "shows 40x20", "a text file keeps it",
                                        "untyped -1, other 0"}),
              seenInDialog);
    ASSERT_EQ(1u, sys().seen.size());
    std::vector<std::string> entries = filterEntries(sys().seen[0].filter);
    // Bitmap and Sketch make two entries, followed by "All Types" and the entry for any file.
    ASSERT_EQ(4u, entries.size()) << sys().seen[0].filter;
    EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), "Sketch (.skc)|*.skc"));
    // The two image types come first; "All Types" is preselected (entries count from 1).
    EXPECT_EQ(3u, sys().seen[0].filterIndex);
    EXPECT_EQ(0u, entries[2].find("All Types"));

    // Without preview nothing is added to the dialog; cancelling answers no path.
    seenInDialog.clear();
    answer(false, "");
    EXPECT_EQ(nullptr, UDIBitmap::openImageFileDialog(nullptr, false));
    EXPECT_EQ(std::vector<std::string>{"no preview"}, seenInDialog);
}

TEST_F(ImageDialogTest, SaveDialogOffersOnlyWrittenTypesWithTheBitmapTypeChosen)
{
    // A second type that can be written, so the filter has two entries and the choice of the
    // bitmap type is a real one.
    ASSERT_TRUE(UDIBitmap::registerImporter(FFileType("Poster", "PSTR", "pst", "pst", nullptr), new PosterHandler()));
    std::string initial = folder + "Old.bmp";
    FNPath native(initial.c_str(), FPath::kFile);
    // Serves as a path of another class than FNPath. The system dialog can show only native paths,
    // so this one must leave the name empty.
    FUrl remote("http://127.0.0.1/Old.bmp");
    struct Case
    {
        const char* what;
        FPath* initialPath;
        const char* presetFile;
    } cases[] = {
        {"a native initial path is offered", &native, "Old"},
        {"a path that is not native is not", &remote, ""},
        {"no initial path", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys() = SystemScript();
        // Filter index 0 names no entry. The name still ends in ".bmp", so the type chosen before
        // the dialog opened stays in force.
        answer(true, folder + "New", 0);
        auto chosen = CmRef<FPath>::adopt(UDIBitmap::saveImageFileDialog(nullptr, c.initialPath, OFN_NOREADONLYRETURN));
        ASSERT_NE(nullptr, chosen.get());
        EXPECT_EQ(folder + "New.bmp", fullPathOf(chosen.get()));
        ASSERT_EQ(1u, sys().seen.size());
        const DialogSeen& seen = sys().seen[0];
        EXPECT_TRUE(seen.save);
        EXPECT_EQ(c.presetFile, seen.presetFile);
        EXPECT_NE(0u, seen.flags & OFN_NOREADONLYRETURN);
        // The written types only (not the sketch), the bitmap type chosen wherever the registry lists it.
        std::vector<std::string> entries = filterEntries(seen.filter);
        // Bitmap and Poster only. When saving there is neither an "All Types" entry nor one for
        // any file, since the type decides the format that is written.
        ASSERT_EQ(2u, entries.size()) << seen.filter;
        EXPECT_EQ(std::string::npos, seen.filter.find("*.skc"));
        // The range is checked first because the index is used below. The dialog counts entries
        // from 1 and the vector from 0, hence the subtraction.
        ASSERT_GE(seen.filterIndex, 1u);
        ASSERT_LE(seen.filterIndex, 2u);
        EXPECT_NE(std::string::npos, entries[seen.filterIndex - 1].find("*.bmp"));
    }
}

} // namespace
} // namespace ufileselector_test
