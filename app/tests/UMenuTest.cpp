// The menu model: titles, identifiers, searches, leaf numbers, the enabled update through the targets,
// selection, shortcut keys and the clean-up of menus.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/MenuTestSupport.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "ui/platform/input/UKeyCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menutest {

// The titles of a menu's items that are not hidden.
std::vector<std::string> visibleTitles(const UMenu& menu)
{
    std::vector<std::string> titles;
    for (int32 i = 0; i < menu.getItemCount(); ++i)
        if (!menu.getItemAt(i)->isHidden())
            titles.push_back(menu.getItemAt(i)->getTitle().text());
    return titles;
}

// The parent takes over the reference that new created, so the returned pointer is only borrowed.
// Callers must not release it, and it stays valid only while the parent keeps the submenu, unless
// they take a reference of their own.
UMenu* addSubMenu(UMenu& parent, const char* title, uint32 flags = 0)
{
    UMenu* sub = new UMenu(title, flags);
    parent.addItemObject(sub);
    return sub;
}

} // namespace menutest

using namespace menutest;

// The limit for an uncut title is 100 characters, not 96: 100 stays whole, while 101 shrinks to 96
// plus three dots, 99 in all. The constructor and setTitle must apply the same cut, so each length
// goes through both.
TEST(UMenuItem, LongTitlesAreCutToNinetySixCharactersAndAnEllipsis)
{
    struct Case
    {
        size_t length;
        std::string expected;
    } cases[] = {
        {0, ""},
        {99, std::string(99, 'x')},
        {100, std::string(100, 'x')},
        {101, std::string(96, 'x') + "..."},
        {400, std::string(96, 'x') + "..."},
    };
    for (const Case& c : cases) {
        UCommandMenuItem item(std::string(c.length, 'x').c_str(), 0, nullptr);
        EXPECT_EQ(c.expected, item.getTitle().text()) << c.length;
        item.setTitle(std::string(c.length, 'x').c_str());
        EXPECT_EQ(c.expected, item.getTitle().text()) << c.length;
    }
    // A null title is stored as an empty string, so reading the title back never needs a null
    // check here.
    UCommandMenuItem untitled(nullptr, 0, nullptr);
    EXPECT_STREQ("", untitled.getTitle().text());
}

TEST(UMenuItem, IdentifiersAreUniqueAndTheLowestFreeOneIsReused)
{
    std::vector<CmRef<UMenuItem>> items;
    // All 300 items stay alive together in the vector. Identifiers are only unique among living
    // items, so dropping one early would allow a repeat.
    for (int i = 0; i < 300; ++i)
        items.push_back(CmRef<UMenuItem>::adopt(new UCommandMenuItem("x", 0, nullptr)));
    std::vector<int32> ids;
    for (const CmRef<UMenuItem>& item : items) {
        EXPECT_GE(item->getId(), 100);
        // ASSERT rather than EXPECT, so that the first duplicate ends the test instead of filling
        // the output in this nested loop.
        for (int32 other : ids)
            ASSERT_NE(other, item->getId());
        ids.push_back(item->getId());
    }
    // The identifiers must be read before the references are dropped, since the items no longer
    // exist afterwards.
    const int32 freed = items[7]->getId();
    const int32 alsoFreed = items[200]->getId();
    items[200] = nullptr;
    items[7] = nullptr;
    // A menu is created first and a command item second, which shows that both kinds draw from one
    // pool of identifiers. The smaller of the two freed numbers has to come back first, then the
    // larger.
    CmRef<UMenuItem> next = CmRef<UMenuItem>::adopt(new UMenu("m"));
    EXPECT_EQ(std::min(freed, alsoFreed), next->getId());
    CmRef<UMenuItem> after = CmRef<UMenuItem>::adopt(new UCommandMenuItem("y", 0, nullptr));
    EXPECT_EQ(std::max(freed, alsoFreed), after->getId());
}

TEST(UMenuItem, FlagsOfConstructionAndEnabling)
{
    // Only kChecked is passed, yet the item starts enabled: the enabled state does not have to be
    // requested in the constructor flags.
    UCommandMenuItem plain("a", 0, nullptr, nullptr, UMenuItem::kChecked);
    EXPECT_TRUE(plain.isEnabled());
    EXPECT_TRUE(plain.isChecked());
    plain.setEnabled(false);
    EXPECT_FALSE(plain.isEnabled());
    plain.setChecked(false);
    EXPECT_FALSE(plain.isChecked());

    // kStaysEnabled makes setEnabled(false) have no effect, so code that disables a whole group of
    // items cannot switch off such a menu.
    UMenu edit("Edit", UMenuItem::kStaysEnabled);
    edit.setEnabled(false);
    EXPECT_TRUE(edit.isEnabled());
    // Menus carry no check mark.
    edit.setChecked(true);
    EXPECT_FALSE(edit.isChecked());

    // kFixedMnemonic makes setMnemonic leave the value at 0. The item is on the heap with the one
    // reference it was created with, which decRef gives back at the end.
    UMenuItem* fixed = new UCommandMenuItem("Fixed", 0, nullptr, nullptr, UMenuItem::kFixedMnemonic);
    fixed->setMnemonic('F');
    EXPECT_EQ(0, fixed->getMnemonic());
    fixed->decRef();
}

// The title has to match "~-~" exactly: a trailing blank or a missing tilde makes an ordinary
// item. The type counts as well, since a menu with the very same title is no separator.
TEST(UMenuItem, SeparatorsAreCommandItemsTitledTilde)
{
    struct Case
    {
        const char* title;
        bool separator;
    } cases[] = {{"~-~", true}, {"~-", false}, {"-", false}, {"~-~ ", false}, {"Open", false}};
    for (const Case& c : cases) {
        UCommandMenuItem item(c.title, 0, nullptr);
        EXPECT_EQ(c.separator, item.isSeparator()) << c.title;
    }
    UMenu menu("~-~");
    EXPECT_FALSE(menu.isSeparator());
}

TEST(UMenuItem, KeysArePresentWhenCharacterOrKeyCodeIsSet)
{
    UCommandMenuItem item("a", 0, nullptr);
    UKeyCode key;
    EXPECT_FALSE(item.getKey(key));
    // Modifiers alone do not make a key, so Ctrl without a character or key code still reads back
    // as no key.
    item.setKey(UKeyCode(0, 0, UKeyCode::kCtrl));
    EXPECT_FALSE(item.getKey(key));
    item.setKey(UKeyCode('S', 0, UKeyCode::kCtrl));
    ASSERT_TRUE(item.getKey(key));
    EXPECT_EQ('S', key.character);
    EXPECT_EQ(UKeyCode::kCtrl, key.modifiers);
    // A key code with character 0 is enough, which is how function keys are stored.
    item.setKey(UKeyCode(0, UKeyCode::kKeyF1, 0));
    ASSERT_TRUE(item.getKey(key));
    EXPECT_EQ(UKeyCode::kKeyF1, key.keyCode);
    UMenu menu("m");
    // A menu reports no key even after setKey, so shortcuts belong on the command items inside it.
    menu.setKey(UKeyCode('S', 0, 0));
    EXPECT_FALSE(menu.getKey(key));
}

// Follows the reference counts through each change of target. The test's own CmRef accounts for
// one reference of each target; whatever is above 1 belongs to the item.
TEST(UMenuItem, AnOwnedTargetIsReleasedWithTheItemOrTheNextTarget)
{
    CmRef<MenuTarget> first = CmRef<MenuTarget>::adopt(new MenuTarget);
    CmRef<MenuTarget> second = CmRef<MenuTarget>::adopt(new MenuTarget);
    {
        UCommandMenuItem item("a", 1, first.get(), nullptr, UMenuItem::kOwnsTarget);
        // The constructor never takes a reference.
        EXPECT_EQ(1, first->getRefCount());
        // Ownership is handed over, not taken: the caller adds the reference that the item will
        // later release. Setting the same owned target again must not release it, so the count
        // stays at 2.
        first->incRef();
        item.setTarget(first.get(), true);
        EXPECT_EQ(2, first->getRefCount());
        // The item takes over this reference to second and releases the one it held on first,
        // leaving first at 1 and second at 2.
        second->incRef();
        item.setTarget(second.get(), true);
        EXPECT_EQ(1, first->getRefCount());
        EXPECT_EQ(2, second->getRefCount());
        // The target stays the same but ownership ends, so the item's reference is released and
        // second drops from 2 to 1.
        item.setTarget(second.get(), false);
        EXPECT_EQ(1, second->getRefCount());
        // The item becomes owner once more so that its destructor at the end of the block has a
        // reference to release. Without this incRef that release would use up the test's own
        // reference.
        second->incRef();
        item.setTarget(second.get(), true);
    }
    EXPECT_EQ(1, first->getRefCount());
    EXPECT_EQ(1, second->getRefCount());
}

TEST(UMenuItem, SelectSendsMenuSelectWithTheItemAndTag)
{
    MenuTarget target;
    UCommandMenuItem item("Open", 2, &target);
    EXPECT_TRUE(item.select());
    EXPECT_EQ((std::vector<std::string>{"MenuSelect:Open:2"}), target.log);

    // A true result from select does not prove that anybody received the message: an item without
    // a target answers true as well. A menu answers false.
    UCommandMenuItem orphan("Lost", 3, nullptr);
    EXPECT_TRUE(orphan.select());
    UMenu menu("m");
    EXPECT_FALSE(menu.select());
}

// Of the answers tried, 1 enables and 100 leaves the state as it was; 0, -1 and 2 all disable. An
// answer is therefore not read as a plain truth value, and a target that returns 2 for yes would
// switch its item off.
TEST(UMenuItem, CanSelectTurnsTheTargetsAnswerIntoTheEnabledState)
{
    struct Case
    {
        const char* what;
        uint32 flags;
        bool enabledBefore;
        bool hasTarget;
        int32 answer;
        bool expected;
        // Whether the target must have been asked. It is false where there is no target and where
        // kFixedState suppresses the question.
        bool asked;
    } cases[] = {
        {"answer 1", 0, false, true, 1, true, true},
        {"answer 0", 0, true, true, 0, false, true},
        {"answer -1", 0, true, true, -1, false, true},
        {"answer 2", 0, true, true, 2, false, true},
        {"100 keeps enabled", 0, true, true, 100, true, true},
        {"100 keeps disabled", 0, false, true, 100, false, true},
        {"no target", 0, true, false, 1, false, false},
        {"fixed state enabled", UMenuItem::kFixedState, true, true, 0, true, false},
        {"fixed state disabled", UMenuItem::kFixedState, false, true, 1, false, false},
    };
    for (const Case& c : cases) {
        MenuTarget target(c.answer);
        UCommandMenuItem item("Item", 5, c.hasTarget ? &target : nullptr, nullptr, c.flags);
        // This works for the kFixedState rows too: the flag blocks the update through the target,
        // not a direct setEnabled. Both fixed rows rely on that to start in their given state.
        item.setEnabled(c.enabledBefore);
        EXPECT_EQ(c.expected, item.canSelect()) << c.what;
        // Comparing the whole log also catches a target that is asked twice.
        EXPECT_EQ(c.asked ? std::vector<std::string>{"MenuCanSelect:Item:5"} : std::vector<std::string>{}, target.log)
            << c.what;
    }
}

TEST(UMenu, TheUpdateBeforeOpeningWalksTheWholeTree)
{
    // One target per kind of answer: enable, disable, and leave unchanged.
    MenuTarget yes(1), no(0), keep(100);
    UMenuBar bar;
    UMenu* file = new UMenu("File");
    bar.addMenu(file);
    UCommandMenuItem* open = file->addItem("Open", 1, &yes);
    UCommandMenuItem* close = file->addItem("Close", 2, &no);
    UCommandMenuItem* kept = file->addItem("Kept", 3, &keep);
    // Kept and Open both start disabled. Open must then be switched on by its target's 1, while
    // Kept must remain off because 100 preserves the state.
    kept->setEnabled(false);
    open->setEnabled(false);
    UMenu* recent = addSubMenu(*file, "Recent");
    UCommandMenuItem* deep = recent->addItem("Deep", 4, &no);
    UMenu* empty = addSubMenu(*file, "Empty");
    UMenu* fixed = addSubMenu(*file, "Fixed", UMenuItem::kFixedState);
    UCommandMenuItem* untouched = fixed->addItem("Untouched", 5, &no);
    UMenu* emptyBarMenu = new UMenu("Window");
    bar.addMenu(emptyBarMenu);

    // This single call on File updates the items below it, including Deep inside Recent. The
    // checks that follow read the resulting states without asking again.
    EXPECT_TRUE(file->canSelect());
    EXPECT_TRUE(open->isEnabled());
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(kept->isEnabled());
    EXPECT_FALSE(deep->isEnabled());
    // A submenu with items stays enabled even when none of them is; an empty one is disabled.
    EXPECT_TRUE(recent->isEnabled());
    EXPECT_FALSE(empty->isEnabled());
    // The update does not descend into a menu with kFixedState. Untouched therefore stays enabled
    // although its target would have answered 0.
    EXPECT_TRUE(untouched->isEnabled());
    EXPECT_TRUE(fixed->isEnabled());
    EXPECT_TRUE(no.log.size() == 2u) << "Close and Deep asked, Untouched not";
    // Menus of the bar stay enabled when empty.
    EXPECT_TRUE(emptyBarMenu->canSelect());
    // The same kind of empty menu outside a bar cannot be selected, so the exception depends on
    // the parent and not on the menu itself.
    UMenu loose("Loose");
    EXPECT_FALSE(loose.canSelect());
}

TEST(UMenu, ASubmenuThatCannotBeSelectedKeepsTheStateItsOwnUpdateGaveIt)
{
    MenuTarget no(0);
    UMenu top("Top");
    UMenu* sub = addSubMenu(top, "Sub");
    sub->addItem("x", 1, &no);
    // With the state fixed and disabled, the update of the parent must not turn Sub on again, even
    // though Sub has an item.
    sub->setFlag(UMenuItem::kFixedState, true);
    sub->setEnabled(false);
    top.canSelect();
    EXPECT_FALSE(sub->isEnabled());
    sub->setFlag(UMenuItem::kFixedState, false);
    // The disabled state from the first half would otherwise still be there, so it is set back by
    // flag. The item x is then disabled by its target's 0, but Sub itself stays enabled because it
    // is not empty.
    sub->setFlag(UMenuItem::kEnabled, true);
    top.canSelect();
    EXPECT_TRUE(sub->isEnabled());
}

// Tags need not be unique, so the search order decides. Tag 7 exists in Early, which stands first,
// and directly in the menu; the direct item wins. Tag 9 belongs to a separator and to Deep, and
// the separator is passed over even though it is a direct item.
TEST(UMenu, FindItemByTagPrefersOwnItemsAndSkipsSeparators)
{
    UMenu menu("m");
    UMenu* early = addSubMenu(menu, "Early");
    UCommandMenuItem* nested = early->addItem("Nested", 7, nullptr);
    UCommandMenuItem* separator = menu.addItem("~-~", 9, nullptr);
    UCommandMenuItem* own = menu.addItem("Own", 7, nullptr);
    UMenu* late = addSubMenu(menu, "Late");
    UCommandMenuItem* deep = late->addItem("Deep", 9, nullptr);
    UCommandMenuItem* onlyNested = early->addItem("OnlyNested", 11, nullptr);
    EXPECT_EQ(own, menu.findItemByTag(7));
    EXPECT_EQ(deep, menu.findItemByTag(9));
    EXPECT_NE(separator, menu.findItemByTag(9));
    EXPECT_EQ(onlyNested, menu.findItemByTag(11));
    // The search starts at the menu it is called on, so the same tag gives Nested here and Own
    // from the top.
    EXPECT_EQ(nested, early->findItemByTag(7));
    EXPECT_EQ(nullptr, menu.findItemByTag(12));
}

// Only leaves get numbers: A is 0, B is 1, D is 2 and E is 3, with S passed over while its content
// is counted in place. getItemByFlatIndex and getFlatIndex must stay exact inverses over this
// range; outside it they give null and -1.
TEST(UMenu, LeavesAreNumberedDepthFirst)
{
    UMenu menu("m");
    UCommandMenuItem* a = menu.addItem("A", 1, nullptr);
    UMenu* s = addSubMenu(menu, "S");
    UCommandMenuItem* b = s->addItem("B", 2, nullptr);
    UCommandMenuItem* d = s->addItem("D", 3, nullptr);
    UCommandMenuItem* e = menu.addItem("E", 4, nullptr);
    UCommandMenuItem stranger("X", 0, nullptr);
    const UMenuItem* order[] = {a, b, d, e};
    for (int32 i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i], menu.getItemByFlatIndex(i)) << i;
        EXPECT_EQ(i, menu.getFlatIndex(order[i])) << i;
    }
    EXPECT_EQ(nullptr, menu.getItemByFlatIndex(4));
    EXPECT_EQ(nullptr, menu.getItemByFlatIndex(-1));
    EXPECT_EQ(-1, menu.getFlatIndex(s));
    EXPECT_EQ(-1, menu.getFlatIndex(&stranger));
    EXPECT_EQ(-1, menu.getFlatIndex(nullptr));
    EXPECT_EQ(4, menu.getLeafCount());
    // The total counts the submenu S as well, hence 5 against 4 leaves.
    EXPECT_EQ(5, menu.getTotalCount());

    // Hidden leaves count as leaves but not as visible ones; a hidden submenu's visible leaves still do.
    d->setHidden(true);
    s->setHidden(true);
    // The separator is the fifth leaf and takes number 4. Of A, B, D, E and the separator only D
    // is hidden itself, so 4 remain visible; B counts although S around it is hidden.
    UCommandMenuItem* separator = menu.addItem("~-~", 0, nullptr);
    EXPECT_EQ(5, menu.getLeafCount());
    EXPECT_EQ(4, menu.getVisibleLeafCount());
    EXPECT_EQ(separator, menu.getItemByFlatIndex(4));
}

TEST(UMenu, FindsByIdNameTitleAndCommand)
{
    UMenu menu("m");
    UCommandMenuItem* a = menu.addItem("Alpha", 1, nullptr);
    UMenu* s = addSubMenu(menu, "Sub");
    // The name differs from the title "Sub", so the name search below cannot succeed by way of the
    // title.
    s->setName("recent menu");
    UCommandMenuItem* b = s->addItem("Beta", 2, nullptr);
    UCommandMenuItem* separator = s->addItem("~-~", 0, nullptr);
    UCommandMenuItem* hidden = menu.addItem("Hidden", 3, nullptr);
    hidden->setHidden(true);

    // The search by identifier covers the whole tree, with hidden items, separators and submenus,
    // but not the menu it is called on.
    EXPECT_EQ(b, menu.findItemById(b->getId()));
    EXPECT_EQ(s, menu.findItemById(s->getId()));
    EXPECT_EQ(separator, menu.findItemById(separator->getId()));
    EXPECT_EQ(hidden, menu.findItemById(hidden->getId()));
    EXPECT_EQ(nullptr, menu.findItemById(menu.getId()));

    // The search for a command is narrower than the one by identifier: hidden items and submenus
    // are not found, and a first argument of 1 finds nothing here.
    EXPECT_EQ(b, menu.findItemForCommand(0, b->getId()));
    EXPECT_EQ(a, menu.findItemForCommand(0, a->getId()));
    EXPECT_EQ(nullptr, menu.findItemForCommand(1, b->getId()));
    EXPECT_EQ(nullptr, menu.findItemForCommand(0, hidden->getId()));
    EXPECT_EQ(nullptr, menu.findItemForCommand(0, s->getId()));
    // Hiding the submenu also makes the visible item B inside it unreachable for commands.
    s->setHidden(true);
    EXPECT_EQ(nullptr, menu.findItemForCommand(0, b->getId()));

    // Names are compared ignoring case but in full length, so "recent" does not find "recent
    // menu".
    EXPECT_EQ(s, menu.findSubMenuByName("RECENT MENU"));
    EXPECT_EQ(nullptr, menu.findSubMenuByName("recent"));
    EXPECT_EQ(a, menu.findItemByTitle("Alpha"));
    // The title search does not look into submenus: Beta exists, but one level down.
    EXPECT_EQ(nullptr, menu.findItemByTitle("Beta"));
}

TEST(UMenu, ExecuteKeyMatchesCharacterIgnoringCaseWithEqualCodeAndModifiers)
{
    MenuTarget target;
    UMenu menu("m");
    UCommandMenuItem* save = menu.addItem("Save", 4, &target);
    save->setKey(UKeyCode('S', 0, UKeyCode::kCtrl));
    UMenu* sub = addSubMenu(menu, "Sub");
    UCommandMenuItem* help = sub->addItem("Help", 9, &target);
    help->setKey(UKeyCode(0, UKeyCode::kKeyF1, 0));
    help->setHidden(true);
    // Help is hidden and disabled on purpose and sits in a submenu, so its key proves that the
    // search goes down the tree without checking either state.
    help->setEnabled(false);
    struct Case
    {
        UKeyCode key;
        bool taken;
        // The one message expected in the log, or null when the key must not reach a target.
        const char* sent;
    } cases[] = {
        {UKeyCode('s', 0, UKeyCode::kCtrl), true, "MenuSelect:Save:4"},
        {UKeyCode('S', 0, UKeyCode::kCtrl), true, "MenuSelect:Save:4"},
        {UKeyCode('S', 0, UKeyCode::kCtrl | UKeyCode::kShift), false, nullptr},
        {UKeyCode('S', 0, 0), false, nullptr},
        {UKeyCode('S', 0xA3, UKeyCode::kCtrl), false, nullptr},
        // Neither the hidden nor the enabled state is consulted.
        {UKeyCode(0, UKeyCode::kKeyF1, 0), true, "MenuSelect:Help:9"},
        {UKeyCode(0, UKeyCode::kKeyF1, UKeyCode::kAlt), false, nullptr},
    };
    for (const Case& c : cases) {
        target.log.clear();
        EXPECT_EQ(c.taken, menu.executeKey(c.key)) << int(c.key.character) << "/" << int(c.key.keyCode);
        EXPECT_EQ(c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{}, target.log);
    }
}

TEST(UMenu, InsertingAndRemovingItems)
{
    UMenu menu("m", UMenuItem::kFixedMnemonic);
    // A null title creates no item and leaves the menu as it was, so the caller has to check the
    // result before using it.
    EXPECT_EQ(nullptr, menu.insertNewItem(0, nullptr, 1, nullptr));
    EXPECT_EQ(0, menu.getItemCount());
    UCommandMenuItem* b = menu.addItem("B", 2, nullptr);
    UCommandMenuItem* a = menu.insertNewItem(0, "A", 1, nullptr);
    // A position past the end appends the item instead of failing.
    UCommandMenuItem* c = menu.insertNewItem(99, "C", 3, nullptr);
    EXPECT_EQ(a, menu.getItemAt(0));
    EXPECT_EQ(b, menu.getItemAt(1));
    EXPECT_EQ(c, menu.getItemAt(2));
    EXPECT_EQ(nullptr, menu.getItemAt(3));
    EXPECT_EQ(nullptr, menu.getItemAt(-1));
    EXPECT_EQ(&menu, b->getParentMenu());
    EXPECT_EQ(1, b->getIndex());
    UCommandMenuItem loose("loose", 0, nullptr);
    EXPECT_EQ(-1, loose.getIndex());

    // A submenu takes over the menu's mnemonic bit, set or clear.
    UMenu* plain = new UMenu("Plain");
    menu.insertItem(plain, -1);
    EXPECT_TRUE(plain->getFlags() & UMenuItem::kFixedMnemonic);
    UMenu other("o");
    UMenu* fixed = new UMenu("Fixed", UMenuItem::kFixedMnemonic);
    other.addItemObject(fixed);
    EXPECT_FALSE(fixed->getFlags() & UMenuItem::kFixedMnemonic);

    // Removal releases the menu's reference; an item that lives on names no parent any more, also to a
    // component through its item interface.
    b->incRef();
    EXPECT_TRUE(menu.removeItem(b));
    EXPECT_EQ(1, b->getRefCount());
    EXPECT_EQ(nullptr, b->getParent());
    EXPECT_EQ(nullptr, b->getItemInterface()->getParentMenu());
    EXPECT_EQ(-1, menu.indexOf(b));
    // Removing an item that is no longer in the menu also returns true and must not release a
    // second reference; the count stays at 1. The result therefore does not tell whether the item
    // was there.
    EXPECT_TRUE(menu.removeItem(b));
    EXPECT_EQ(1, b->getRefCount());
    b->decRef();
    EXPECT_TRUE(menu.removeAllItems());
    EXPECT_EQ(0, menu.getItemCount());

    // Items that outlive their menu or bar do not point at it.
    UCommandMenuItem* survivor = nullptr;
    {
        UMenu* gone = new UMenu("gone");
        survivor = gone->addItem("Survivor", 0, nullptr);
        // Keeps the item alive past the end of its menu, so that its cleared parent can be
        // examined.
        survivor->incRef();
        gone->decRef();
    }
    EXPECT_EQ(nullptr, survivor->getParent());
    EXPECT_EQ(nullptr, survivor->getItemInterface()->getParentMenu());
    survivor->decRef();
    UMenu* barMenu = new UMenu("bar menu");
    barMenu->incRef();
    {
        auto bar = CmRef<UMenuBar>::adopt(new UMenuBar());
        bar->addMenu(barMenu);
        EXPECT_EQ(bar.get(), barMenu->getParent());
        EXPECT_TRUE(bar->removeMenu(barMenu));
        EXPECT_EQ(nullptr, barMenu->getParent());
        // Added again after the removal, so that this time the end of the bar itself has to clear
        // the parent.
        bar->addMenu(barMenu);
    }
    EXPECT_EQ(nullptr, barMenu->getParent()) << "the bar went";
    barMenu->decRef();

    // The list has no length and ends at the null entry, which gives two items, each a leaf with a
    // title; the second is checked to have tag 0.
    const char* const texts[] = {"One", "Two", nullptr};
    UMenu listed("Listed", 0, nullptr, texts);
    ASSERT_EQ(2, listed.getItemCount());
    EXPECT_STREQ("Two", listed.getItemAt(1)->getTitle().text());
    EXPECT_EQ(0, listed.getItemAt(1)->getTag());
}

// In the first row the leading, the doubled and the trailing separators go, leaving A, one
// separator and B. Hiding can create new strays: once the empty submenu is hidden, the separator
// before it is trailing and must go too. The clean-up also shows a separator again when it is
// needed, so it can be repeated as items change.
TEST(UMenu, CleanUpHidesWhatWouldShowEmptyOrDoubled)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> titles; // "-" a separator, "[]" an empty submenu
        // Items are hidden by title before the clean-up, so an entry "-" would hide each separator
        // of the row.
        std::vector<std::string> hiddenBefore;
        std::vector<std::string> expected;
    } cases[] = {
        {"stray separators", {"-", "A", "-", "-", "B", "-"}, {}, {"A", "-", "B"}},
        {"only separators", {"-", "-"}, {}, {}},
        {"a needed separator shows again", {"A", "-", "B"}, {"-"}, {"A", "-", "B"}},
        {"empty submenu", {"A", "-", "[]"}, {}, {"A"}},
        {"separator before a hidden item", {"A", "-", "H"}, {"H"}, {"A"}},
    };
    for (const Case& c : cases) {
        UMenu menu("m");
        for (const std::string& title : c.titles) {
            UMenuItem* item = nullptr;
            if (title == "[]")
                item = addSubMenu(menu, "[]");
            else
                item = menu.addItem(title == "-" ? "~-~" : title.c_str(), 0, nullptr);
            for (const std::string& hidden : c.hiddenBefore)
                if (hidden == title)
                    item->setHidden(true);
        }
        EXPECT_TRUE(menu.cleanUp()) << c.what;
        std::vector<std::string> shown = visibleTitles(menu);
        // Separators are turned back into the short form used in the table.
        for (std::string& title : shown)
            if (title == "~-~")
                title = "-";
        EXPECT_EQ(c.expected, shown) << c.what;
    }
}

TEST(UMenu, CleanUpLeavesProtectedItemsAndMenusAlone)
{
    // kNoCleanUp makes cleanUp return false and leave even a lone separator visible.
    UMenu managed("Managed", UMenuItem::kNoCleanUp);
    managed.addItem("~-~", 0, nullptr);
    EXPECT_FALSE(managed.cleanUp());
    EXPECT_FALSE(managed.getItemAt(0)->isHidden());

    UMenu menu("m");
    // A leading separator would normally be hidden; kNeverHidden on the item overrides that.
    menu.addItem("~-~", 0, nullptr, nullptr, UMenuItem::kNeverHidden);
    menu.addItem("A", 0, nullptr);
    // On a submenu kNoCleanUp also prevents the parent from hiding it for being empty.
    UMenu* keptEmpty = addSubMenu(menu, "KeptEmpty", UMenuItem::kNoCleanUp);
    // The clean-up goes into submenus: the leading separator in Nested is hidden, while Nested
    // stays visible because N is left in it.
    UMenu* nested = addSubMenu(menu, "Nested");
    nested->addItem("~-~", 0, nullptr);
    nested->addItem("N", 0, nullptr);
    EXPECT_TRUE(menu.cleanUp());
    EXPECT_FALSE(menu.getItemAt(0)->isHidden());
    EXPECT_FALSE(keptEmpty->isHidden());
    EXPECT_FALSE(nested->isHidden());
    EXPECT_TRUE(nested->getItemAt(0)->isHidden());
}

TEST(UMenuItem, PathsRunFromTheBarDown)
{
    UMenuBar bar;
    UMenu* file = new UMenu("File");
    bar.addMenu(file);
    UMenu* recent = new UMenu("Recent");
    file->addItemObject(recent);
    // A path uses the name where one is set and the title otherwise, so this submenu appears as
    // "recent files" and the others by title.
    recent->setName("recent files");
    UCommandMenuItem* item = recent->addItem("Last One", 1, nullptr);
    CmString path;
    EXPECT_TRUE(item->getPath(path));
    EXPECT_STREQ("/MainMenu/File/recent files/Last One", path.text());
    EXPECT_STREQ("Last One", item->getName().text());

    // Without a bar at the top getPath returns false but still fills in a path with the same
    // "/MainMenu" prefix. Only the result tells the two cases apart.
    UMenu loose("Loose");
    UCommandMenuItem* inLoose = loose.addItem("Item", 0, nullptr);
    EXPECT_FALSE(inLoose->getPath(path));
    EXPECT_STREQ("/MainMenu/Loose/Item", path.text());
}

TEST(UMenuItem, CheckExclusiveLeavesOneCheckMarkInTheMenu)
{
    UMenu menu("m");
    UCommandMenuItem* a = menu.addItem("A", 0, nullptr);
    UCommandMenuItem* b = menu.addItem("B", 0, nullptr);
    UCommandMenuItem* c = menu.addItem("C", 0, nullptr);
    // Two marks are set beforehand, so checkExclusive has to clear all the others and not just the
    // first one it meets.
    a->setChecked(true);
    c->setChecked(true);
    b->checkExclusive();
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(c->isChecked());
}

// A copy is deep for items and submenus, which get new identifiers and the copy as parent, but
// shallow for targets: both menus send to the same object.
TEST(UMenu, CopiesHoldItemsOfTheirOwn)
{
    MenuTarget target;
    UMenu menu("m");
    menu.addItem("A", 1, &target)->setKey(UKeyCode('A', 0, UKeyCode::kCtrl));
    addSubMenu(menu, "S")->addItem("B", 2, &target);
    CmObject* copied = menu.clone();
    ASSERT_NE(nullptr, copied);
    UMenu* copy = static_cast<UMenu*>(copied);
    ASSERT_EQ(2, copy->getItemCount());
    EXPECT_NE(menu.getItemAt(0), copy->getItemAt(0));
    EXPECT_NE(menu.getItemAt(0)->getId(), copy->getItemAt(0)->getId());
    EXPECT_EQ(copy, copy->getItemAt(0)->getParent());
    EXPECT_EQ(&target, copy->getItemAt(0)->getTarget());
    EXPECT_EQ(2, copy->getLeafCount());
    EXPECT_EQ(2, copy->findItemByTag(2)->getTag());
    // The clone belongs to the caller and is released here. The original's item must still name
    // its own menu as parent afterwards.
    copy->decRef();
    EXPECT_EQ(&menu, menu.getItemAt(0)->getParent());
}

TEST(UMenu, CommandItemsTakeTitleVisibilityAndKeyFromTheCommand)
{
    cmdtest::ManagerScope scope;
    GCommandManager* manager = cmdtest::ManagerScope::manager();
    ASSERT_NE(nullptr, manager);
    GCommand* fixed = manager->addCommand("File", "Save", "Save Now");
    // Two keys are registered for one command. The menu item shows the first, with its character
    // in upper case: 's' comes back as 'S', and the F1 key is not used.
    manager->addKeyCommand("File", "Save", UKeyCode('s', 0, UKeyCode::kCtrl));
    manager->addKeyCommand("File", "Save", UKeyCode(0, UKeyCode::kKeyF1, 0));
    // The three commands cover the visibility cases: one that cannot be switched off gives
    // kNeverHidden, a switchable inactive one gives kHidden, and a switchable active one gives
    // neither flag.
    GCommand* off = manager->addCommand("View", "Grid", "Grid");
    off->setFlags(GCommand::kUserSwitchable);
    GCommand* on = manager->addCommand("View", "Rulers", "Rulers");
    on->setFlags(GCommand::kUserSwitchable | GCommand::kActive);
    ASSERT_TRUE(off->canDeactivate());
    ASSERT_FALSE(fixed->canDeactivate());

    struct Case
    {
        const char* category;
        const char* name;
        // Null takes the title from the command; a given title replaces it for this item.
        const char* title;
        const char* expectedTitle;
        uint32 expectedFlags; // of kNeverHidden and kHidden
        UKeyCode key;
    } cases[] = {
        {"File", "Save", nullptr, "Save Now", UMenuItem::kNeverHidden, UKeyCode('S', 0, UKeyCode::kCtrl)},
        {"File", "Save", "Store", "Store", UMenuItem::kNeverHidden, UKeyCode('S', 0, UKeyCode::kCtrl)},
        {"View", "Grid", nullptr, "Grid", UMenuItem::kHidden, UKeyCode()},
        {"View", "Rulers", nullptr, "Rulers", 0, UKeyCode()},
    };
    UMenu menu("m");
    menu.addItem("First", 1, nullptr);
    for (const Case& c : cases) {
        // Position 0 puts each new item in front of those already there, so "First" moves down
        // with every round.
        UCommandMenuItem* item = menu.addCommandItem(c.category, c.name, c.title, 0, 42);
        ASSERT_NE(nullptr, item) << c.name;
        EXPECT_EQ(item, menu.getItemAt(0)) << c.name;
        EXPECT_STREQ(c.expectedTitle, item->getTitle().text()) << c.name;
        EXPECT_EQ(c.expectedFlags, item->getFlags() & (UMenuItem::kNeverHidden | UMenuItem::kHidden)) << c.name;
        EXPECT_EQ(manager->findCommand(c.category, c.name), item->getTarget()) << c.name;
        EXPECT_EQ(42, item->getTag());
        // A fresh key each round, because for a command without a key it must still be blank after
        // getKey returns false.
        UKeyCode key;
        EXPECT_EQ(c.key.character != 0, item->getKey(key)) << c.name;
        EXPECT_EQ(c.key.character, key.character) << c.name;
        EXPECT_EQ(c.key.modifiers, key.modifiers) << c.name;
    }
    // A command that is not registered yet is registered.
    UCommandMenuItem* fresh = menu.addCommandItem("Edit", "Shine", "Shine");
    EXPECT_EQ(menu.getItemAt(menu.getItemCount() - 1), fresh);
    EXPECT_NE(nullptr, manager->findCommand("Edit", "Shine"));
    EXPECT_EQ(manager->findCommand("Edit", "Shine"), fresh->getTarget());
}
