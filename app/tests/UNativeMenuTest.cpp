// The native side of the menus: entries, texts with mnemonics and keys, states, hiding and showing, column
// breaks, popups picked through the track responder, and the menu bar on a window with the window
// procedure's menu notices.
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/menus/UNativeMenu.h"
#include "app/tests/MenuTestSupport.h"
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace nativemenutest {

using menutest::MenuTarget;

// A snapshot of one Windows menu entry. A position that cannot be read leaves the defaults, so its
// empty text, zero identifier and null submenu make a comparison with real values fail. The
// submenu handle is borrowed and goes invalid when the menu is taken down.
struct Entry
{
    std::string text;
    UINT type = 0;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
};

Entry entryAt(HMENU menu, int position)
{
    Entry entry;
    char buffer[256] = {};
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING | MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    info.dwTypeData = buffer;
    // The zero-filled buffer is one byte longer than the size given, so the text stays terminated;
    // longer texts are cut.
    info.cch = sizeof(buffer) - 1;
    // TRUE makes the second argument a position instead of a command identifier.
    if (GetMenuItemInfoA(menu, UINT(position), TRUE, &info)) {
        entry.text = buffer;
        entry.type = info.fType;
        entry.state = info.fState;
        entry.id = info.wID;
        entry.sub = info.hSubMenu;
    }
    return entry;
}

std::vector<std::string> entryTexts(HMENU menu)
{
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        Entry entry = entryAt(menu, i);
        // Separators are written as "-" whatever text they hold, so one list comparison checks the
        // order of items and separators together.
        texts.push_back(entry.type & MFT_SEPARATOR ? "-" : entry.text);
    }
    return texts;
}

// The Windows menu under a realized menu: the handle its native menu answers to.
HMENU handleOf(const UMenu& menu)
{
    // An unrealized menu has no native side, so a null result also means "not realized".
    if (!menu.getNative())
        return nullptr;
    // The native menu hands its handle to the track responder.
    HMENU found = nullptr;
    // Answering 0 picks nothing, so asking for the handle selects no command. The earlier
    // responder is kept because a caller may already have its own installed.
    UNativeMenu::TrackResponder previous = UNativeMenu::setTrackResponder([&](HMENU handle, const UPoint&) {
        found = handle;
        return 0;
    });
    menu.getNative()->track(nullptr, UPoint(0, 0));
    // The responder is shared by the menus and captures a local by reference, so it must be put
    // back before this function returns.
    UNativeMenu::setTrackResponder(previous);
    return found;
}

// The command identifier of the entry whose text (without "&" and key text) is the title, searched
// through the submenus; 0 when none.
UINT findCommand(HMENU menu, const std::string& title)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        Entry entry = entryAt(menu, i);
        std::string text;
        // Without a tab the search yields npos and the whole text is taken: "&Open" followed by a
        // tab and key text becomes "Open". Doubled ampersands vanish too, so "R&&B" would have to
        // be looked up as "RB".
        for (char c : entry.text.substr(0, entry.text.find('\t')))
            if (c != '&')
                text += c;
        // An entry with a submenu is searched but never matched by its own text, so the title of a
        // submenu gives 0.
        if (entry.sub) {
            // A 0 from the submenu means not found there, and the search goes on with the next
            // entry; the first match in depth-first order wins.
            if (UINT id = findCommand(entry.sub, title))
                return id;
        } else if (text == title) {
            return entry.id;
        }
    }
    return 0;
}

// Answers the popup with the entry of that title (or none for an empty title), noting each handle.
class PickScope
{
public:
    explicit PickScope(std::string title) : wanted(std::move(title))
    {
        // The responder captures this object, so it may run only while the scope lives. The
        // handles and points are noted before the search, so they are recorded even when nothing
        // matches.
        previous = UNativeMenu::setTrackResponder([this](HMENU handle, const UPoint& where) {
            handles.push_back(handle);
            points.push_back(where);
            return int32(wanted.empty() ? 0 : findCommand(handle, wanted));
        });
    }
    // Restores what was installed before, so nested scopes must end in the reverse order of their
    // start, as locals do.
    ~PickScope() { UNativeMenu::setTrackResponder(previous); }
    std::string wanted;
    std::vector<HMENU> handles;
    std::vector<UPoint> points;

private:
    UNativeMenu::TrackResponder previous;
};

class LanguageScope
{
public:
    // The old language is read in the initializer, before the body changes it. The destructor puts
    // it back even when a test leaves early through a failed ASSERT.
    explicit LanguageScope(int32 language) : previous(CmLanguage::getLanguage()) { CmLanguage::setLanguage(language); }
    ~LanguageScope() { CmLanguage::setLanguage(previous); }

private:
    int32 previous;
};

} // namespace nativemenutest

using namespace nativemenutest;

TEST(UNativeMenu, MnemonicsAreTheFirstLettersNotYetTaken)
{
    struct Case
    {
        int32 language;
        std::vector<uint16> mnemonics;
        std::vector<std::string> texts;
    } cases[] = {
        {kLanguageEnglish, {'F', 'i', 'f', 0}, {"&File", "F&ind", "&find", "~-~"}},
        {kLanguageJapanese, {'F', 'I', 'N', 0}, {"File(&F)", "Find(&I)", "find(&N)", "~-~"}},
    };
    for (const Case& c : cases) {
        // The language must be set before the menu is built, and it stays set until the texts and
        // entries have been read.
        LanguageScope language(c.language);
        UMenu menu("m");
        menu.addItem("File", 1, nullptr);
        menu.addItem("Find", 2, nullptr);
        menu.addItem("find", 3, nullptr);
        menu.addItem("~-~", 0, nullptr);
        menu.createNative();
        std::vector<uint16> mnemonics;
        std::vector<std::string> texts;
        for (int32 i = 0; i < menu.getItemCount(); ++i) {
            mnemonics.push_back(menu.getItemAt(i)->getMnemonic());
            texts.push_back(getNativeMenuText(menu.getItemAt(i)).text());
        }
        EXPECT_EQ(c.mnemonics, mnemonics) << c.language;
        EXPECT_EQ(c.texts, texts) << c.language;
        // The item's own text for a separator is "~-~", but its Windows entry is a true separator
        // that entryTexts writes as "-", so the last expected text is replaced.
        std::vector<std::string> expectedEntries(c.texts.begin(), c.texts.end() - 1);
        expectedEntries.push_back("-");
        EXPECT_EQ(expectedEntries, entryTexts(handleOf(menu))) << c.language;
    }
}

TEST(UNativeMenu, FixedMnemonicsAreKeptButTheirLettersCountAsUsed)
{
    UMenu menu("m");
    UCommandMenuItem* open = menu.addItem("Open", 1, nullptr);
    open->setMnemonic('p');
    // The flag protects p from reassignment. The title's letters O, p, e and n still count as
    // used, so "Order" skips O and gets r.
    open->setFlag(UMenuItem::kFixedMnemonic, true);
    UCommandMenuItem* other = menu.addItem("Order", 2, nullptr);
    UCommandMenuItem* zero = menu.addItem("Zoo", 3, nullptr);
    // Without the fixed flag a mnemonic set by hand is overwritten by the next assignment: Q
    // becomes Z.
    zero->setMnemonic('Q');
    assignMenuMnemonics(menu.getItems());
    EXPECT_EQ('p', open->getMnemonic());
    EXPECT_EQ('r', other->getMnemonic()) << "O was taken by the fixed item's title";
    EXPECT_EQ('Z', zero->getMnemonic());
    // A mnemonic that does not occur in the title underlines nothing.
    zero->setFlag(UMenuItem::kFixedMnemonic, false);
    zero->setMnemonic('Q');
    EXPECT_STREQ("Zoo", getNativeMenuText(zero).text());
    EXPECT_STREQ("O&pen", getNativeMenuText(open).text());

    // Items of a menu with bit 0x400 show no mnemonic; keys follow a tab.
    UMenu plain("plain", UMenuItem::kFixedMnemonic);
    UCommandMenuItem* save = plain.addItem("Save", 4, nullptr);
    save->setKey(UKeyCode('S', 0, UKeyCode::kCtrl));
    plain.createNative();
    CmCString keyText;
    // The expected key text comes from the same conversion the menu text is compared with, so the
    // test does not depend on how the key is spelled.
    UKeyCode('S', 0, UKeyCode::kCtrl).toString(keyText, true);
    EXPECT_EQ(std::string("Save\t") + keyText.text(), getNativeMenuText(save).text());
    EXPECT_EQ(std::string("Save\t") + keyText.text(), entryAt(handleOf(plain), 0).text);
}

// Windows shows "&&" as one ampersand and underlines the letter after a single one, so ampersands
// in titles are doubled. In "&Save" the mnemonic goes to S, not to the ampersand: "&&" for the
// title's own sign, then "&S" and "ave" give "&&&Save".
TEST(UNativeMenu, AmpersandsInTitlesAreShownNotTakenAsMnemonics)
{
    struct Case
    {
        const char* title;
        int32 menuFlags;
        const char* native;
    };
    const Case cases[] = {
        {"R&B", UMenuItem::kFixedMnemonic, "R&&B"},
        {"&&", UMenuItem::kFixedMnemonic, "&&&&"},
        {"Tom & Jerry&", UMenuItem::kFixedMnemonic, "Tom && Jerry&&"},
        {"R&B", 0, "&R&&B"},
        {"&Save", 0, "&&&Save"},
    };
    for (const Case& c : cases) {
        LanguageScope language(kLanguageEnglish);
        UMenu menu("m", c.menuFlags);
        UCommandMenuItem* item = menu.addItem(c.title, 1, nullptr);
        menu.createNative();
        EXPECT_STREQ(c.native, getNativeMenuText(item).text()) << c.title;
        EXPECT_EQ(c.native, entryAt(handleOf(menu), 0).text) << c.title;
        // Setting the title does not assign mnemonics anew. The old letter, R or S, does not occur
        // in "A&B", so the result is "A&&B" for each case, with nothing underlined.
        item->setTitle("A&B"); // its mnemonic letter is not in the new title
        EXPECT_EQ("A&&B", entryAt(handleOf(menu), 0).text) << "a new title, " << c.title;
    }
}

TEST(UNativeMenu, EntriesCarryIdentifierStateAndSubmenu)
{
    UMenu menu("m");
    // Any object will do as the icon here, since the test looks at how the check is shown and not
    // at a picture.
    CmRef<MenuTarget> icon = CmRef<MenuTarget>::adopt(new MenuTarget);
    UCommandMenuItem* plain = menu.addItem("Plain", 1, nullptr);
    UCommandMenuItem* off = menu.addItem("Off", 2, nullptr);
    off->setEnabled(false);
    UCommandMenuItem* checked = menu.addItem("Checked", 3, nullptr);
    checked->setChecked(true);
    UCommandMenuItem* withIcon = menu.addItem("Icon", 4, nullptr, icon.get());
    withIcon->setChecked(true);
    UMenu* sub = new UMenu("Sub");
    // The submenu is added while still empty and filled afterwards; its items are entered when the
    // top menu is realized.
    menu.addItemObject(sub);
    sub->addItem("Inner", 5, nullptr);
    UCommandMenuItem* hidden = menu.addItem("Hidden", 6, nullptr);
    hidden->setHidden(true);
    menu.createNative();

    HMENU handle = handleOf(menu);
    ASSERT_NE(nullptr, handle);
    // Six items were added, but the hidden one gets no entry. Positions 0 to 4 are therefore
    // Plain, Off, Checked, Icon and Sub.
    ASSERT_EQ(5, GetMenuItemCount(handle));
    EXPECT_EQ(UINT(plain->getId()), entryAt(handle, 0).id);
    EXPECT_EQ(0u, entryAt(handle, 0).state & (MFS_GRAYED | MFS_CHECKED));
    // MFS_GRAYED has more than one bit, so the masked state is compared with the whole value
    // instead of being tested for nonzero.
    EXPECT_EQ(UINT(MFS_GRAYED), entryAt(handle, 1).state & MFS_GRAYED);
    EXPECT_EQ(UINT(MFS_CHECKED), entryAt(handle, 2).state & MFS_CHECKED);
    // An item with an icon shows its check as the default (bold) entry.
    EXPECT_EQ(UINT(MFS_DEFAULT), entryAt(handle, 3).state & (MFS_DEFAULT | MFS_CHECKED));
    EXPECT_EQ(handleOf(*sub), entryAt(handle, 4).sub);
    EXPECT_EQ((std::vector<std::string>{"&Inner"}), entryTexts(entryAt(handle, 4).sub));
    EXPECT_TRUE(plain->isEntered());
    EXPECT_TRUE(sub->isEntered());
    EXPECT_FALSE(hidden->isEntered());

    // Changes reach the entry at once.
    plain->setTitle("Renamed");
    off->setEnabled(true);
    checked->setChecked(false);
    plain->setKey(UKeyCode(0, UKeyCode::kKeyF1, 0));
    EXPECT_EQ(0u, entryAt(handle, 1).state & MFS_GRAYED);
    EXPECT_EQ(0u, entryAt(handle, 2).state & MFS_CHECKED);
    CmCString keyText;
    UKeyCode(0, UKeyCode::kKeyF1, 0).toString(keyText, true);
    // The mnemonic P stays assigned until the next insertion and does not occur in the new title.
    EXPECT_EQ(std::string("Renamed\t") + keyText.text(), entryAt(handle, 0).text);

    // Taking down the top menu also takes down its submenu and marks the items as not entered. The
    // handle must not be used after this.
    menu.destroyNative();
    EXPECT_FALSE(menu.isRealized());
    EXPECT_FALSE(sub->isRealized());
    EXPECT_FALSE(plain->isEntered());
    EXPECT_FALSE(sub->isEntered());
}

TEST(UNativeMenu, HidingAndShowingKeepTheNativePositions)
{
    UMenu menu("m");
    for (const char* title : {"A", "B", "C", "D"})
        menu.addItem(title, 0, nullptr);
    menu.createNative();
    HMENU handle = handleOf(menu);
    UMenuItem* b = menu.getItemAt(1);
    UMenuItem* c = menu.getItemAt(2);
    b->setHidden(true);
    EXPECT_EQ((std::vector<std::string>{"&A", "&C", "&D"}), entryTexts(handle));
    // C has index 2 among the items but position 1 in Windows, because hidden B does not count. An
    // item that is not in the list, such as the menu itself, gives -1.
    EXPECT_EQ(1, getNativeMenuPosition(menu.getItems(), c));
    EXPECT_EQ(-1, getNativeMenuPosition(menu.getItems(), &menu));
    // With C hidden and B shown again, B has to land between A and D. Its place is counted from
    // the entered items before it, not taken from its item index.
    c->setHidden(true);
    b->setHidden(false);
    EXPECT_EQ((std::vector<std::string>{"&A", "&B", "&D"}), entryTexts(handle));
    c->setHidden(false);
    EXPECT_EQ((std::vector<std::string>{"&A", "&B", "&C", "&D"}), entryTexts(handle));

    // Inserting into a realized menu enters the item at its place and assigns the mnemonics anew.
    menu.insertNewItem(1, "Bat", 0, nullptr);
    EXPECT_EQ((std::vector<std::string>{"&A", "&Bat", "B", "&C", "&D"}), entryTexts(handle));
    // Removing takes the entry out.
    menu.removeItem(menu.getItemAt(0));
    EXPECT_EQ((std::vector<std::string>{"&Bat", "B", "&C", "&D"}), entryTexts(handle));
}

TEST(UNativeMenu, ATallMenuContinuesInANewColumn)
{
    const UNativeMenu::Metrics& metrics = UNativeMenu::getMetrics();
    // The height divides below, so a zero must stop the test here.
    ASSERT_GT(metrics.itemHeight, 0);
    ASSERT_GT(metrics.workAreaHeight, 0);
    EXPECT_GE(metrics.separatorHeight, 0);
    UMenu menu("m");
    // Four items beyond what fits make sure the break occurs even if the separator has no height.
    // With a work area of 1000 and items of 20 this gives 54 items.
    const int32 count = metrics.workAreaHeight / metrics.itemHeight + 4;
    for (int32 i = 0; i < count; ++i)
        menu.addItem(i == 3 ? "~-~" : "x", 0, nullptr);
    // The first entry inserted while the accumulated height exceeds the work area breaks.
    int32 expected = -1;
    int32 height = 0;
    // The height is tested before the entry's own height is added. With items of 20, a separator
    // of 10 and a work area of 1000, entries 0 to 50 add up to 1010, so entry 51 breaks.
    for (int32 i = 0; i < count && expected < 0; ++i) {
        if (height > metrics.workAreaHeight)
            expected = i;
        height += i == 3 ? metrics.separatorHeight : metrics.itemHeight;
    }
    ASSERT_GT(expected, 0);
    menu.createNative();
    HMENU handle = handleOf(menu);
    for (int32 i = 0; i < count; ++i)
        EXPECT_EQ(i == expected, (entryAt(handle, i).type & MFT_MENUBARBREAK) != 0) << i;
}

// Leaves are numbered from 0 in depth-first order and the submenu itself is not counted: First 0,
// One 1, Two 2, Third 3. A dismissed popup answers -1 and leaves the caller's tag at -5.
TEST(UMenuPopup, AnswersTheLeafNumberOfTheChoice)
{
    struct Case
    {
        const char* what;
        const char* pick;
        bool withItem;
        int32 answer;
        int32 tag;
        std::vector<std::string> sent;
    } cases[] = {
        {"third leaf after a submenu", "Third", false, 3, 30, {"MenuSelect:Third:30"}},
        {"leaf inside the submenu", "Two", false, 2, 20, {"MenuSelect:Two:20"}},
        {"first leaf", "First", false, 0, 10, {"MenuSelect:First:10"}},
        {"the caller takes the item", "Third", true, 3, 30, {}},
        {"dismissed", "", false, -1, -5, {}},
    };
    for (const Case& c : cases) {
        MenuTarget target;
        UMenu menu("m");
        menu.addItem("First", 10, &target);
        UMenu* sub = new UMenu("Sub");
        menu.addItemObject(sub);
        sub->addItem("One", 15, &target);
        sub->addItem("Two", 20, &target);
        menu.addItem("Third", 30, &target);
        PickScope pick(c.pick);
        // A value no item uses as its tag, so an untouched variable can be told from a written
        // one.
        int32 tag = -5;
        UMenuItem* chosen = nullptr;
        // If the caller passes a place for the item, the choice is handed back there and no
        // MenuSelect is sent; otherwise the item's target gets the message.
        EXPECT_EQ(c.answer, menu.popup(UPoint(40, 60), -1, &tag, UMenu::kNoDefaultTag, c.withItem ? &chosen : nullptr))
            << c.what;
        EXPECT_EQ(c.tag, tag) << c.what;
        EXPECT_EQ(c.sent, target.log) << c.what;
        if (c.withItem) {
            EXPECT_EQ(menu.getItemByFlatIndex(c.answer), chosen) << c.what;
        }
        // Exactly one tracking call per popup is expected, and the accesses to points[0] below
        // rely on it.
        ASSERT_EQ(1u, pick.points.size());
        EXPECT_EQ(40, pick.points[0].h);
        EXPECT_EQ(60, pick.points[0].v);
        // The menu was realized for the popup only.
        EXPECT_FALSE(menu.isRealized()) << c.what;
        EXPECT_FALSE(menu.getItemAt(0)->isEntered()) << c.what;
    }
}

TEST(UMenuPopup, AnEmptyMenuShowsNothing)
{
    UMenu menu("m");
    PickScope pick("x");
    int32 tag = -5;
    // With no items the responder is not even called: the answer is -1 and the tag keeps its
    // value.
    EXPECT_EQ(-1, menu.popup(UPoint(0, 0), 0, &tag));
    EXPECT_TRUE(pick.handles.empty());
    EXPECT_EQ(-5, tag);
}

TEST(UMenuPopup, CheckMarksAndTheBoldPathToTheDefaultEntry)
{
    UMenu menu("m");
    menu.addItem("Zero", 1, nullptr);
    UCommandMenuItem* one = menu.addItem("One", 2, nullptr);
    UMenu* sub = new UMenu("Sub");
    menu.addItemObject(sub);
    sub->addItem("Inner A", 3, nullptr);
    sub->addItem("Inner B", 4, nullptr);
    std::vector<UINT> topStates, subStates;
    // The states are read inside the responder because the popup realizes the menu just for its
    // own duration; afterwards the handles are gone.
    UNativeMenu::TrackResponder previous = UNativeMenu::setTrackResponder([&](HMENU handle, const UPoint&) {
        for (int i = 0; i < GetMenuItemCount(handle); ++i)
            topStates.push_back(entryAt(handle, i).state);
        HMENU inner = entryAt(handle, 2).sub;
        for (int i = 0; i < GetMenuItemCount(inner); ++i)
            subStates.push_back(entryAt(inner, i).state);
        return 0;
    });
    // The 1 is an index and checks "One", whose tag is 2. The 4 is a tag and makes "Inner B" the
    // default entry, along with the submenu entry that leads to it. The responder's 0 makes the
    // popup answer -1.
    EXPECT_EQ(-1, menu.popup(UPoint(0, 0), 1, nullptr, 4));
    // Restored before the ASSERTs, which could leave the test early while the responder still
    // refers to its locals.
    UNativeMenu::setTrackResponder(previous);
    ASSERT_EQ(3u, topStates.size());
    ASSERT_EQ(2u, subStates.size());
    EXPECT_TRUE(topStates[1] & MFS_CHECKED);
    EXPECT_TRUE(topStates[2] & MFS_DEFAULT) << "the submenu's entry is bold";
    EXPECT_FALSE(topStates[0] & MFS_DEFAULT);
    EXPECT_TRUE(subStates[1] & MFS_DEFAULT);
    EXPECT_FALSE(subStates[0] & MFS_DEFAULT);
    // The check mark stays on the item.
    EXPECT_TRUE(one->isChecked());

    // A menu realized before the popup stays realized.
    menu.createNative();
    PickScope pick("");
    menu.popup(UPoint(0, 0));
    EXPECT_TRUE(menu.isRealized());
}

//------------------------------------------------------------------------------------------------------------
// The bar on a window
//------------------------------------------------------------------------------------------------------------

namespace nativemenutest {

class BarWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(BarWindow, UWindow)
public:
    BarWindow() : UWindow(URect(0, 0, 200, 150), 0, "bar") {}
};

// Plays the edit field with the focus. It notes each message as name and tag, with ":item" added
// when a menu item comes along, and returns a settable answer: 1 takes the command, 0 leaves it to
// the item's target.
class EditView : public UView
{
    CM_CLASS_UNREGISTERED(EditView, UView)
public:
    EditView() : UView(URect(0, 0, 10, 10)) {}
    int32 handleMessage(FMessage& message) override
    {
        log.push_back(std::string(message.getName()) + ":" + std::to_string(message.getInt("Tag")) +
                      (message.getObject("MenuItem") ? ":item" : ""));
        return answer;
    }
    int32 answer = 1;
    std::vector<std::string> log;
};

class MenuBarOnWindow : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // A plain system window, never shown, gives the bar a real handle to attach to. Its class
        // has its own window procedure, so the tests pass notices to handleWindowMessage through
        // send().
        native = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
        window = CmRef<BarWindow>::adopt(new BarWindow);
        window->setWindowHandle(native);
        bar = CmRef<UMenuBar>::adopt(new UMenuBar);
        // The raw menu and item pointers are kept for the tests' convenience; they must not be
        // used once TearDown has let go of the bar.
        file = new UMenu("File");
        bar->addMenu(file);
        open = file->addItem("Open", 2, &target);
        open->setKey(UKeyCode('O', 0, UKeyCode::kCtrl));
        cut = file->addItem("Cut", 10, &target);
        edit = new UMenu("Edit");
        bar->addMenu(edit);
        edit->addItem("Undo", 8, &other);
        help = new UMenu("Help");
        // This also enters the menu in the bar, after File and Edit, so no addMenu is needed for
        // it.
        bar->setHelpMenu(help);
        help->addItem("About", 16, &other);
    }
    void TearDown() override
    {
        // The bar is detached while the window still exists. DestroyWindow also destroys a menu
        // still attached to the window, which would leave the bar with a dead handle.
        window->setMenuBar(nullptr);
        bar = nullptr;
        // The handle is withdrawn before DestroyWindow, so the window object does not go away
        // holding a handle that no longer exists.
        window->setWindowHandle(nullptr);
        window = nullptr;
        DestroyWindow(native);
        uctest::ControllerFixture::TearDown();
    }
    int32 send(UINT message, WPARAM wParam, LPARAM lParam) { return handleWindowMessage(native, message, wParam, lParam); }

    HWND native = nullptr;
    CmRef<BarWindow> window;
    CmRef<UMenuBar> bar;
    MenuTarget target{0};
    MenuTarget other{1};
    UMenu* file = nullptr;
    UMenu* edit = nullptr;
    UMenu* help = nullptr;
    UCommandMenuItem* open = nullptr;
    UCommandMenuItem* cut = nullptr;
};

} // namespace nativemenutest

TEST_F(MenuBarOnWindow, AttachingBuildsTheBarAndDetachingTakesItDown)
{
    window->setMenuBar(bar.get());
    ASSERT_TRUE(bar->isRealized());
    EXPECT_TRUE(bar->isAttached());
    HMENU handle = GetMenu(native);
    ASSERT_NE(nullptr, handle);
    EXPECT_TRUE(bar->getNative()->isHandle(handle));
    EXPECT_EQ((std::vector<std::string>{"&File", "&Edit", "&Help"}), entryTexts(handle));
    // The key text is copied into a std::string inside the lambda, because the CmCString that
    // holds it ends with the lambda.
    EXPECT_EQ((std::vector<std::string>{"&Open\t" + std::string([] {
                                            CmCString text;
                                            return std::string(UKeyCode('O', 0, UKeyCode::kCtrl).toString(text, true).text());
                                        }()),
                                        "&Cut"}),
              entryTexts(entryAt(handle, 0).sub));
    EXPECT_TRUE(help->getFlags() & UMenuItem::kFixedState);
    EXPECT_EQ(help, bar->getHelpMenu());
    edit->setName("edit menu");
    // The search ignores case and goes by the name, not the title, so after setName "Edit" finds
    // nothing.
    EXPECT_EQ(edit, bar->findMenuByName("EDIT MENU"));
    EXPECT_EQ(nullptr, bar->findMenuByName("Edit"));

    // Hiding a menu of the bar takes it out; showing enters it at its place again.
    edit->setHidden(true);
    EXPECT_EQ((std::vector<std::string>{"&File", "&Help"}), entryTexts(handle));
    edit->setHidden(false);
    EXPECT_EQ((std::vector<std::string>{"&File", "&Edit", "&Help"}), entryTexts(handle));
    // A menu added to the realized bar shows at once.
    UMenu* tools = new UMenu("Tools");
    bar->addMenu(tools);
    EXPECT_EQ((std::vector<std::string>{"&File", "&Edit", "&Help", "&Tools"}), entryTexts(handle));
    bar->removeMenu(tools);
    EXPECT_EQ((std::vector<std::string>{"&File", "&Edit", "&Help"}), entryTexts(handle));
    // After removal the test still holds a reference to the menu and has to release it itself.
    tools->decRef();

    window->setMenuBar(nullptr);
    EXPECT_FALSE(bar->isRealized());
    EXPECT_FALSE(bar->isAttached());
    // Detaching clears the window's menu as well as the bar's own state, and the menus below the
    // bar are no longer realized either.
    EXPECT_EQ(nullptr, GetMenu(native));
    EXPECT_FALSE(file->isRealized());
    EXPECT_FALSE(file->isEntered());
}

TEST_F(MenuBarOnWindow, TheMenuAboutToOpenAsksItsTargets)
{
    window->setMenuBar(bar.get());
    HMENU handle = GetMenu(native);
    // The window procedure's menu-select notice for the File menu of the bar.
    send(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(handle));
    EXPECT_EQ((std::vector<std::string>{"MenuCanSelect:Open:2", "MenuCanSelect:Cut:10"}), target.log);
    // Asking the target leaves Open disabled, and the gray state must reach the Windows entry
    // before the menu is seen.
    EXPECT_FALSE(open->isEnabled());
    EXPECT_EQ(UINT(MFS_GRAYED), entryAt(entryAt(handle, 0).sub, 0).state & MFS_GRAYED);
    // The help menu's items are not asked.
    send(WM_MENUSELECT, MAKEWPARAM(2, MF_POPUP), reinterpret_cast<LPARAM>(handle));
    EXPECT_TRUE(other.log.empty());

    // Another bar's handle: nothing is asked.
    target.log.clear();
    HMENU stranger = CreateMenu();
    HMENU strangerPopup = CreatePopupMenu();
    AppendMenuA(stranger, MF_POPUP, reinterpret_cast<UINT_PTR>(strangerPopup), "X");
    EXPECT_FALSE(bar->prepareMenu(stranger, strangerPopup));
    // The bar's handle has to match too: one of this bar's own submenus is refused when it is
    // named together with a foreign bar.
    EXPECT_FALSE(bar->prepareMenu(stranger, entryAt(handle, 0).sub));
    EXPECT_TRUE(target.log.empty());
    // The popup was attached with MF_POPUP, so this destroys it along with its bar.
    DestroyMenu(stranger);
}

// Cut, tag 10, is offered to the focused edit view first and goes to the item's target if the view
// answers 0 or there is none. Open, tag 2, goes straight to its target. The view gets the tag
// without the menu item.
TEST_F(MenuBarOnWindow, CommandsReachTheItemsTargetAndEditCommandsTheEditField)
{
    window->setMenuBar(bar.get());
    struct Run
    {
        const char* what;
        bool withEditView;
        int32 editAnswer;
        bool cutItem;
        std::vector<std::string> targetLog;
        std::vector<std::string> editLog;
    } runs[] = {
        {"no edit field", false, 1, true, {"MenuSelect:Cut:10"}, {}},
        {"edit field takes Cut", true, 1, true, {}, {"MenuSelect:10"}},
        {"edit field leaves Cut", true, 0, true, {"MenuSelect:Cut:10"}, {"MenuSelect:10"}},
        {"Open is no edit command", true, 1, false, {"MenuSelect:Open:2"}, {}},
    };
    for (const Run& r : runs) {
        target.log.clear();
        // A new view for each run starts with an empty log.
        CmRef<EditView> view = CmRef<EditView>::adopt(new EditView);
        view->answer = r.editAnswer;
        controller()->setEditFocusView(r.withEditView ? view.get() : nullptr);
        const int32 id = (r.cutItem ? cut : open)->getId();
        // The high word 0 marks a command chosen from a menu; an accelerator sends 1.
        send(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        // The focus is cleared before the view's reference ends with this pass of the loop.
        controller()->setEditFocusView(nullptr);
        EXPECT_EQ(r.targetLog, target.log) << r.what;
        EXPECT_EQ(r.editLog, view->log) << r.what;
    }
    // Accelerator codes and unknown identifiers select nothing.
    target.log.clear();
    EXPECT_FALSE(bar->handleCommand(1, open->getId()));
    EXPECT_FALSE(bar->handleCommand(0, 99999));
    EXPECT_TRUE(target.log.empty());
    window->setMenuBar(nullptr);
    // Once the bar is detached, even an identifier it knew before is refused.
    EXPECT_FALSE(bar->handleCommand(0, open->getId()));
}

TEST_F(MenuBarOnWindow, ShortcutKeysSelectTheirItem)
{
    // The bar is not attached to the window here, so shortcuts do not depend on the native menu.
    // Lower-case o matches the key set as O, but Ctrl must be held.
    EXPECT_TRUE(bar->handleKey(UKeyCode('o', 0, UKeyCode::kCtrl)));
    EXPECT_EQ((std::vector<std::string>{"MenuSelect:Open:2"}), target.log);
    EXPECT_FALSE(bar->handleKey(UKeyCode('o', 0, 0)));
}

TEST_F(MenuBarOnWindow, CleanUpAndDisabling)
{
    file->addItem("~-~", 0, nullptr);
    help->addItem("~-~", 0, nullptr);
    help->setFlag(UMenuItem::kNoCleanUp, true);
    window->setMenuBar(bar.get());
    // A separator at the end of a menu is hidden and its entry removed, which leaves Open and Cut
    // in File. The help menu keeps its separator because of kNoCleanUp.
    bar->cleanUp();
    EXPECT_TRUE(file->getItemAt(2)->isHidden());
    EXPECT_FALSE(help->getItemAt(1)->isHidden());
    EXPECT_EQ(2, GetMenuItemCount(entryAt(GetMenu(native), 0).sub));

    EXPECT_TRUE(bar->setDisabled(true));
    EXPECT_TRUE(bar->getFlags() & UMenuBar::kDisabled);
    // Disabling the bar marks its menus with a flag of their own, and enabling the bar clears that
    // flag again.
    EXPECT_TRUE(file->getFlags() & UMenuItem::kDisabledByBar);
    EXPECT_TRUE(bar->setDisabled(false));
    EXPECT_FALSE(edit->getFlags() & UMenuItem::kDisabledByBar);
}

namespace nativemenutest {

// Notes the menus the application is told to forget.
class ForgettingApplication : public uctest::TestApplication
{
    CM_CLASS_UNREGISTERED(ForgettingApplication, uctest::TestApplication)
public:
    ForgettingApplication() : uctest::TestApplication(UController::kHiddenFrame) {}
    void removeMenu(UMenu* menu) override { forgotten.push_back(menu); }
    // Plain addresses, compared but never followed, since the menus are being destroyed when they
    // are noted.
    std::vector<const void*> forgotten;
};

} // namespace nativemenutest

TEST(UMenuLifetime, AMenuGoingAwayIsForgottenByTheApplicationBeforeItsItems)
{
    // The application is not passed to the menus; it has to exist before they go away so that they
    // can report to it.
    ForgettingApplication* app = new ForgettingApplication;
    UMenu* menu = new UMenu("Top");
    UMenu* sub = new UMenu("Sub");
    menu->addItemObject(sub);
    sub->addItem("Leaf", 1, nullptr);
    menu->createNative();
    const void* top = menu;
    const void* inner = sub;
    // Drops the creating reference while the menu is still realized, so it has to go away without
    // destroyNative being called first.
    menu->decRef();
    // The outer menu is reported before its submenu, while its items still exist. The leaf is no
    // menu and is not reported.
    EXPECT_EQ((std::vector<const void*>{top, inner}), app->forgotten);
    app->destroy(1);
}
