// The menus as components see them: the item, menu, popup and bar interfaces through their tables, the
// component's menu target, and the host classes that hand out new items and menus and the main bar.
#include "app/commands/GCommand.h"
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/menus/UMenuInterfaces.h"
#include "app/menus/UNativeMenu.h"
#include "app/menus/UPluginMenuTarget.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/MenuTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/files/FFolderLocations.h"
#include "standins/components/StandinMenus.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace menuifacetest {

// Turns the four words an interface declares into the identifier object that the queries and the
// class registry take as bytes.
FUID iidOf(const uint32 (&words)[4]) { return FUID(words[0], words[1], words[2], words[3]); }

const FUID kItemIid = iidOf(UMenuItemInterface::iidWords);
const FUID kMenuIid = iidOf(UMenuInterface::iidWords);
const FUID kPopupIid = iidOf(UPopupMenuInterface::iidWords);
const FUID kBarIid = iidOf(UMenuBarInterface::iidWords);

template <class I> I* query(FInterface* from, const FUID& iid)
{
    void* got = nullptr;
    return from->queryInterface(iid.bytes(), &got) == kResultOk ? static_cast<I*>(got) : nullptr;
}

// A component's menu target: logs the calls with the item's title and answers canSelectItem as told.
class ComponentTarget : public UMenuTargetInterface
{
public:
    explicit ComponentTarget(tresult canSelectAnswer = kResultOk) : answer(canSelectAnswer) {}
    // Answers the base interface alone and writes null for any other identifier, so this object
    // can also serve as a pointer that leads to no menu item.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        *obj = FUID::equal(iid, FInterface::iid.bytes()) ? this : nullptr;
        if (!*obj)
            return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 CM_COMCALL addRef() override { return uint32(++refs); }
    // Counts down without ever deleting, because the tests keep these targets on the stack and
    // read the count afterwards.
    uint32 CM_COMCALL release() override { return uint32(--refs); }
    tresult CM_COMCALL itemSelected(UMenuItemInterface* item) override
    {
        log.push_back(std::string("select:") + item->getTitle());
        return kResultFalse; // not used
    }
    tresult CM_COMCALL canSelectItem(UMenuItemInterface* item) override
    {
        log.push_back(std::string("can:") + item->getTitle());
        return answer;
    }

    tresult answer;
    // Starts at 1 for the test's own hold. A count of 2 therefore means one other holder, and a
    // return to 1 means that holder has let go.
    int32 refs = 1;
    std::vector<std::string> log;
};

// Answers every popup with the entry of one item (or none), by its command identifier.
class ChooseScope
{
public:
    // The identifier is read here, before the popup opens, and copied into the responder. 0 stands
    // for a popup closed without a choice.
    explicit ChooseScope(const UMenuItem* chosen)
    {
        const int32 id = chosen ? chosen->getId() : 0;
        previous = UNativeMenu::setTrackResponder([id](HMENU__*, const UPoint&) { return id; });
    }
    // Puts the earlier responder back, so an answer does not leak into the next popup and scopes
    // can be nested.
    ~ChooseScope() { UNativeMenu::setTrackResponder(previous); }

private:
    UNativeMenu::TrackResponder previous;
};

// "Edit" (named) with "Copy" (tag 3), a separator, "Recent" (named submenu with "One", tag 7) and
// "Plain" (named command item); "File" (named) with "Open" (tag 1).
struct BarFixture
{
    // The menus are handed over to the bar, so the plain pointers below are good only as long as
    // the bar keeps those menus.
    BarFixture()
    {
        edit = new UMenu("Edit");
        edit->setName("Edit");
        copy = edit->addItem("Copy", 3, nullptr);
        edit->addItem("~-~", 0, nullptr);
        recent = new UMenu("Recent");
        recent->setName("Recent");
        one = recent->addItem("One", 7, nullptr);
        edit->addItemObject(recent);
        edit->addItem("Plain", 9, nullptr)->setName("Plain");
        file = new UMenu("File");
        file->setName("File");
        file->addItem("Open", 1, nullptr);
        bar->addMenu(edit);
        bar->addMenu(file);
    }
    // adopt takes over the reference that new gives, so the count starts at 1. Tests that hand the
    // bar to a controller must add a reference first.
    CmRef<UMenuBar> bar = CmRef<UMenuBar>::adopt(new UMenuBar());
    UMenu* edit;
    UMenu* recent;
    UMenu* file;
    UCommandMenuItem* copy;
    UCommandMenuItem* one;
};

} // namespace menuifacetest

using namespace menuifacetest;

TEST(UMenuInterfaces, ObjectsAnswerTheirPartsAndTheZeroIdentifierGivesTheObject)
{
    CmRef<UCommandMenuItem> item = CmRef<UCommandMenuItem>::adopt(new UCommandMenuItem("Item", 1, nullptr));
    CmRef<UMenu> menu = CmRef<UMenu>::adopt(new UMenu("Menu"));
    CmRef<UMenuBar> bar = CmRef<UMenuBar>::adopt(new UMenuBar());
    // Pairs an object with an identifier and the part expected for it. A menu is also an item, so
    // it answers three identifiers; a command item and a bar answer one.
    struct Case
    {
        CmObject* object;
        const FUID* iid;
        void* part; // null: not answered
    } cases[] = {
        {item, &kItemIid, item->getItemInterface()},
        {item, &kMenuIid, nullptr},
        {item, &kPopupIid, nullptr},
        {item, &kBarIid, nullptr},
        {menu, &kItemIid, menu->getItemInterface()},
        {menu, &kMenuIid, menu->getMenuInterface()},
        {menu, &kPopupIid, menu->getPopupInterface()},
        {menu, &kBarIid, nullptr},
        {bar, &kBarIid, bar->getBarInterface()},
        {bar, &kItemIid, nullptr},
        {bar, &kMenuIid, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->getClassName());
        // The counts are compared with this start value, so a reference leaked by an earlier case
        // would not hide a mistake in this one.
        const int32 before = c.object->getRefCount();
        // Asked of the object and of each part it has: every part shares the object's queryInterface.
        std::vector<FInterface*> askers = {c.object};
        for (const FUID* iid : {&kItemIid, &kMenuIid, &kPopupIid, &kBarIid})
            if (FInterface* part = query<FInterface>(c.object, *iid)) {
                askers.push_back(part);
                // The pointer stays usable after the release because the references declared above
                // keep the object alive. Keeping the reference would spoil the counts below.
                part->release();
            }
        for (FInterface* asker : askers) {
            // A recognisable non-null value shows that a refused query really stores null.
            void* got = reinterpret_cast<void*>(1);
            const tresult result = asker->queryInterface(c.iid->bytes(), &got);
            EXPECT_EQ(c.part ? kResultOk : kNoInterface, result);
            EXPECT_EQ(c.part, got);
            EXPECT_EQ(before + (c.part ? 1 : 0), c.object->getRefCount());
            if (c.part)
                static_cast<FInterface*>(got)->release();
            void* object = nullptr;
            // Since this answer adds no reference, it must not be released; doing so would take
            // away a reference that belongs to someone else.
            EXPECT_EQ(kResultOk, asker->queryInterface(CmObject::iid.bytes(), &object));
            EXPECT_EQ(static_cast<void*>(c.object), object);
            EXPECT_EQ(before, c.object->getRefCount()) << "the object itself comes without a reference";
        }
        // A missing place for the answer is refused before anything is written, whether or not the
        // identifier is one the object knows.
        EXPECT_EQ(kInvalidArgument, c.object->queryInterface(c.iid->bytes(), nullptr));
    }
}

TEST(UMenuInterfaces, TheItemInterfaceReadsAndChangesTheItem)
{
    UMenu menu("Menu");
    UCommandMenuItem* command = menu.addItem("Command", 5, nullptr);
    UCommandMenuItem* separator = menu.addItem("~-~", 0, nullptr);
    UMenu* sub = new UMenu("Sub");
    menu.addItemObject(sub);
    UMenuItemInterface* item = command->getItemInterface();

    // The kinds that components see: 0 for a command item, 1 for a menu and 2 for a separator. A
    // separator is a command item too, so it is told apart by more than its class.
    struct Kind
    {
        UMenuItem* item;
        int32 kind;
    } kinds[] = {{command, 0}, {separator, 2}, {sub, 1}};
    for (const Kind& k : kinds)
        EXPECT_EQ(k.kind, k.item->getItemInterface()->getKind()) << k.item->getTitle().text();

    item->setTitle("Renamed");
    EXPECT_STREQ("Renamed", command->getTitle().text());
    EXPECT_STREQ("Renamed", item->getTitle());
    UCommandMenuItem untitled(nullptr, 0, nullptr);
    // Components get a plain character pointer, so an item without a title must answer an empty
    // string and not null.
    ASSERT_NE(nullptr, untitled.getItemInterface()->getTitle());
    EXPECT_STREQ("", untitled.getItemInterface()->getTitle());

    EXPECT_EQ(menu.getMenuInterface(), item->getParentMenu());
    EXPECT_EQ(menu.getMenuInterface(), sub->getItemInterface()->getParentMenu());
    EXPECT_EQ(nullptr, untitled.getItemInterface()->getParentMenu());
    BarFixture f;
    EXPECT_EQ(nullptr, f.edit->getItemInterface()->getParentMenu()) << "a menu of the bar has no parent menu";

    // State: bit 0 enabled, bit 1 checked; a menu that stays enabled keeps bit 0.
    EXPECT_EQ(1, item->getState());
    // The value is set as a whole and not merged: 2 checks the item and disables it at once, and 0
    // clears both bits. A submenu drops the check bit, so 3 reads back as 1.
    struct State
    {
        UMenuItem* item;
        int32 set, expected;
    } states[] = {{command, 2, 2}, {command, 3, 3}, {command, 0, 0}, {command, 1, 1}, {sub, 3, 1}, {sub, 0, 0}};
    for (const State& s : states) {
        EXPECT_EQ(kResultOk, s.item->getItemInterface()->setState(s.set));
        EXPECT_EQ(s.expected, s.item->getItemInterface()->getState()) << s.item->getTitle().text() << " " << s.set;
    }
    UMenu fixed("Fixed", UMenuItem::kStaysEnabled);
    // Asking for 0 would disable an ordinary menu, but kStaysEnabled wins and bit 0 remains.
    fixed.getItemInterface()->setState(0);
    EXPECT_EQ(1, fixed.getItemInterface()->getState());

    // Tags: a command item stores them, a menu ignores them.
    EXPECT_EQ(5, item->getTag());
    item->setTag(8);
    EXPECT_EQ(8, command->getTag());
    sub->getItemInterface()->setTag(8);
    EXPECT_EQ(0, sub->getItemInterface()->getTag());
}

TEST(UMenuInterfaces, AComponentTargetLivesAsLongAsTheItemAndHearsItsChoice)
{
    // Declared outside the block so that its count can still be read after the item is gone.
    ComponentTarget target;
    {
        CmRef<UCommandMenuItem> item = CmRef<UCommandMenuItem>::adopt(new UCommandMenuItem("Pick", 4, nullptr));
        UMenuItemInterface* part = item->getItemInterface();
        EXPECT_EQ(nullptr, part->getTarget());
        EXPECT_EQ(kResultOk, part->setTarget(&target));
        EXPECT_EQ(2, target.refs);
        EXPECT_EQ(&target, part->getTarget());
        EXPECT_EQ(2, target.refs) << "getTarget adds no reference";
        // The item does not hold the component's target directly. It holds a wrapper that it owns,
        // and the wrapper holds the reference; deleting the wrapper is what brings the count back
        // down.
        ASSERT_NE(nullptr, cmCast<UPluginMenuTarget>(item->getTarget()));
        EXPECT_NE(0u, item->getFlags() & UMenuItem::kOwnsTarget);

        // The choice goes from the item to the wrapper as a message and from there to
        // itemSelected, which logs the title.
        item->select();
        EXPECT_EQ((std::vector<std::string>{"select:Pick"}), target.log);

        // A second target takes the place of the first, which is let go.
        ComponentTarget second;
        part->setTarget(&second);
        EXPECT_EQ(1, target.refs);
        EXPECT_EQ(2, second.refs);
        EXPECT_EQ(kResultOk, part->setTarget(nullptr));
        EXPECT_EQ(1, second.refs);
        EXPECT_EQ(nullptr, item->getTarget());
        // Sets a target again so that the item still holds one when the block ends; the count
        // after the block then shows the release by the item's destructor.
        part->setTarget(&target);
    }
    EXPECT_EQ(1, target.refs) << "the item took its target with it";

    // An item whose target is no component target answers none; a menu takes no target.
    menutest::MenuTarget plain;
    // This target belongs to the framework and has no component behind it, so the interface has
    // nothing it could hand out.
    UCommandMenuItem framework("Framework", 0, &plain);
    EXPECT_EQ(nullptr, framework.getItemInterface()->getTarget());
    UMenu menu("Menu");
    // A menu reports success yet keeps nothing: the count stays at 1, so the caller must not take
    // the result as proof that the target is held.
    EXPECT_EQ(kResultOk, menu.getItemInterface()->setTarget(&target));
    EXPECT_EQ(1, target.refs);
    EXPECT_EQ(nullptr, menu.getItemInterface()->getTarget());
}

TEST(UMenuInterfaces, ThePluginTargetTurnsTheComponentsAnswersIntoThoseOfATarget)
{
    // kResultOk is the answer that enables. kNotImplemented means no opinion and maps to a value
    // of its own, and other results count as a no.
    struct Case
    {
        tresult componentAnswer;
        int32 canSelect;
    } cases[] = {{kResultOk, 1}, {kNotImplemented, UCommandMenuItem::kCanSelectUnchanged}, {kResultFalse, 0},
                 {kResultFailed, 0}};
    CmRef<UCommandMenuItem> item = CmRef<UCommandMenuItem>::adopt(new UCommandMenuItem("Item", 6, nullptr));
    for (const Case& c : cases) {
        // The component is declared before its wrapper, so the wrapper goes first and gives its
        // reference back to a living object.
        ComponentTarget component(c.componentAnswer);
        UPluginMenuTarget wrapper(&component);
        FMessage ask("MenuCanSelect");
        ask.setObject("MenuItem", item, false);
        EXPECT_EQ(c.canSelect, wrapper.handleMessage(ask)) << c.componentAnswer;
        EXPECT_EQ((std::vector<std::string>{"can:Item"}), component.log);
    }

    ComponentTarget component;
    UPluginMenuTarget wrapper(&component);
    UPluginMenuTarget empty(nullptr);
    // An object that is not a menu item, to show that the wrapper checks the type before it calls
    // the component.
    CmRef<CmObject> stranger = CmRef<CmObject>::adopt(new CmObject());
    // A choice is answered with 1 even when the message carries no usable item; the component is
    // just not called. A wrapper without a component answers -1 to both menu messages, and an
    // unknown message gets 0 either way.
    struct Message
    {
        UPluginMenuTarget* target;
        const char* name;
        CmObject* item;
        int32 answer;
        const char* heard; // null: nothing
    } messages[] = {
        {&wrapper, "MenuSelect", item, 1, "select:Item"},
        {&wrapper, "MenuSelect", stranger, 1, nullptr},
        {&wrapper, "MenuSelect", nullptr, 1, nullptr},
        {&wrapper, "MenuCanSelect", stranger, 0, nullptr},
        {&wrapper, "Other", item, 0, nullptr},
        {&empty, "MenuSelect", item, -1, nullptr},
        {&empty, "MenuCanSelect", item, -1, nullptr},
        {&empty, "Other", item, 0, nullptr},
    };
    for (const Message& m : messages) {
        component.log.clear();
        FMessage message(m.name);
        if (m.item)
            message.setObject("MenuItem", m.item, false);
        EXPECT_EQ(m.answer, m.target->handleMessage(message)) << m.name;
        EXPECT_EQ(m.heard ? std::vector<std::string>{m.heard} : std::vector<std::string>{}, component.log) << m.name;
    }

    // A copy holds its own reference.
    EXPECT_EQ(2, component.refs);
    {
        // clone gives a new object that the caller owns, so adopt is right. When the copy goes,
        // its reference to the component goes with it, leaving the original's untouched.
        CmRef<CmObject> copy = CmRef<CmObject>::adopt(wrapper.clone());
        ASSERT_NE(nullptr, copy.get());
        EXPECT_EQ(3, component.refs);
    }
    EXPECT_EQ(2, component.refs);
}

TEST(UMenuInterfaces, AComponentTargetThatDoesNotAnswerLeavesTheEnabledState)
{
    // Both start values are needed: with one alone, an update that always enabled or always
    // disabled the item could pass.
    for (bool enabledBefore : {true, false}) {
        ComponentTarget component(kNotImplemented);
        UMenu menu("Menu");
        UCommandMenuItem* item = menu.addItem("Item", 1, nullptr);
        item->getItemInterface()->setTarget(&component);
        item->setEnabled(enabledBefore);
        menu.canSelect(); // the update before the menu opens
        EXPECT_EQ(enabledBefore, item->isEnabled());
        // Proves that the component was asked, so the unchanged state is its answer at work and
        // not a skipped update.
        EXPECT_EQ((std::vector<std::string>{"can:Item"}), component.log);
    }
}

TEST(UMenuInterfaces, TheMenuInterfaceInsertsFindsAndRemovesItems)
{
    CmRef<UMenu> menu = CmRef<UMenu>::adopt(new UMenu("Menu"));
    UMenuInterface* part = menu->getMenuInterface();
    menu->addItem("A", 1, nullptr);

    // A null item appends a separator; a negative index appends.
    EXPECT_EQ(kResultOk, part->insertItem(nullptr, -1));
    ASSERT_EQ(2, part->getItemCount());
    EXPECT_TRUE(menu->getItemAt(1)->isSeparator());
    EXPECT_EQ(2, part->getItemAt(1)->getKind());

    // The menu takes over the component's reference.
    UCommandMenuItem* b = new UCommandMenuItem("B", 2, nullptr);
    // The item is new with a count of 1 and still has 1 afterwards: the reference changed hands.
    // The component must not release it after a successful insert.
    EXPECT_EQ(kResultOk, part->insertItem(b->getItemInterface(), 0));
    EXPECT_EQ(1, b->getRefCount());
    EXPECT_EQ(menu.get(), b->getParent());
    UMenu* sub = new UMenu("Sub");
    sub->addItem("C", 3, nullptr);
    // Its tag 1 repeats that of "A"; the searches below use 2, 3 and 99 and so do not depend on
    // which one would be found.
    sub->addItem("~-~", 1, nullptr);
    EXPECT_EQ(kResultOk, part->insertItem(sub->getItemInterface(), -5));
    // B, A, separator, Sub [C, separator]

    // Pointers that lead to no item are refused.
    CmRef<UMenuBar> bar = CmRef<UMenuBar>::adopt(new UMenuBar());
    ComponentTarget foreign;
    // The cast in the loop changes the declared type alone; the pointers still lead to a bar and a
    // target. The menu must find out by asking the object, and must leave no reference behind,
    // which the bar's count shows.
    FInterface* wrong[] = {bar->getBarInterface(), &foreign};
    for (FInterface* w : wrong) {
        EXPECT_EQ(kInvalidArgument, part->insertItem(reinterpret_cast<UMenuItemInterface*>(w), 0));
        EXPECT_EQ(kInvalidArgument, part->removeItem(reinterpret_cast<UMenuItemInterface*>(w)));
        EXPECT_EQ(-1, part->getFlatIndex(reinterpret_cast<UMenuItemInterface*>(w)));
    }
    EXPECT_EQ(4, part->getItemCount());
    EXPECT_EQ(1, bar->getRefCount());

    // Leaves are counted through submenus, separators included: B, A, separator, C, separator. The
    // submenu itself is not counted, which makes 5 where the menu has 4 direct items.
    EXPECT_EQ(5, part->getLeafCount());
    EXPECT_EQ(b->getItemInterface(), part->findItemByTag(2));
    // The search by tag goes down into submenus, while getItemAt sees direct items only.
    EXPECT_EQ(sub->getItemAt(0)->getItemInterface(), part->findItemByTag(3));
    EXPECT_EQ(nullptr, part->findItemByTag(99));
    EXPECT_EQ(nullptr, part->getItemAt(4));
    EXPECT_EQ(nullptr, part->getItemAt(-1));
    EXPECT_EQ(sub->getItemInterface(), part->getItemAt(3));
    // Flat indexes run 0 for B, 1 for A, 2 for the separator and 3 for C; 4 is the inner
    // separator, so 5 is past the end. Direct index 3 is the submenu instead.
    EXPECT_EQ(sub->getItemAt(0)->getItemInterface(), part->getItemByFlatIndex(3));
    EXPECT_EQ(nullptr, part->getItemByFlatIndex(5));
    EXPECT_EQ(3, part->getFlatIndex(sub->getItemAt(0)->getItemInterface()));
    EXPECT_EQ(-1, part->getFlatIndex(sub->getItemInterface())) << "a submenu is no leaf";
    EXPECT_EQ(1, menu->getRefCount()) << "answered interfaces carry no reference";

    // Removing an item lets go of the menu's reference. Without this extra one the item would be
    // deleted, and reading its count below would touch freed memory.
    b->incRef();
    EXPECT_EQ(kResultOk, part->removeItem(b->getItemInterface()));
    EXPECT_EQ(1, b->getRefCount());
    EXPECT_EQ(3, part->getItemCount());
    // Gives up the last reference, so the item is deleted here and must not be used again.
    b->decRef();
    EXPECT_EQ(kResultOk, part->removeAllItems());
    EXPECT_EQ(0, part->getItemCount());
}

TEST(UMenuInterfaces, CommandItemsAddedThroughTheInterfaceTakeTheCommandsTitle)
{
    cmdtest::ManagerScope scope;
    // The title differs from the name, so the check below can tell which of the two the new item
    // took.
    cmdtest::ManagerScope::manager()->addCommand("File", "Save", "Save Now");
    UMenu menu("File");
    menu.addItem("First", 1, nullptr);
    // Index 0 puts the item in front of "First". The answer carries no reference: the count of 1
    // checked below is the menu's own, so a component must not release it.
    UMenuItemInterface* added = menu.getMenuInterface()->addCommandItem("File", "Save", 0);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(menu.getItemAt(0)->getItemInterface(), added);
    EXPECT_STREQ("Save Now", added->getTitle());
    EXPECT_EQ(0, added->getTag());
    EXPECT_EQ(cmdtest::ManagerScope::manager()->findCommand("File", "Save"), menu.getItemAt(0)->getTarget());
    EXPECT_EQ(1, menu.getItemAt(0)->getRefCount());
}

TEST(UMenuInterfaces, PopupAnswersWhetherAnItemWasChosenAndSelectsIt)
{
    ComponentTarget component;
    CmRef<UMenu> menu = CmRef<UMenu>::adopt(new UMenu("Popup"));
    UPopupMenuInterface* popup = menu->getPopupInterface();
    // A value that no item uses as its tag, so an unwanted write would be noticed.
    int32 tag = -5;
    {
        ChooseScope none(nullptr);
        EXPECT_EQ(kResultFalse, popup->popup(10, 20, -1, &tag, UMenu::kNoDefaultTag)) << "an empty menu";
    }
    UCommandMenuItem* first = menu->addItem("First", 11, nullptr);
    UCommandMenuItem* second = menu->addItem("Second", 12, nullptr);
    // Both items share one target; the logged title then tells which of them was selected.
    first->getItemInterface()->setTarget(&component);
    second->getItemInterface()->setTarget(&component);
    {
        ChooseScope none(nullptr);
        EXPECT_EQ(kResultFalse, popup->popup(10, 20, -1, &tag, UMenu::kNoDefaultTag));
        // Without a choice the tag variable is left as it was, so a caller must look at the result
        // before using it.
        EXPECT_EQ(-5, tag);
    }
    {
        ChooseScope pick(second);
        // The default tag 11 names "First" but the answer is "Second": the returned tag follows
        // the choice and not the default entry.
        EXPECT_EQ(kResultOk, popup->popup(10, 20, 0, &tag, 11));
    }
    EXPECT_EQ(12, tag);
    EXPECT_TRUE(first->isChecked()) << "the check index marks the first item";
    EXPECT_EQ((std::vector<std::string>{"select:Second"}), component.log);
    // The native menu exists for the length of the popup and is gone once the call returns.
    EXPECT_FALSE(menu->isRealized());
}

TEST(UMenuInterfaces, FindMenuFollowsAPathOfMenuNames)
{
    BarFixture f;
    UMenuBarInterface* bar = f.bar->getBarInterface();
    // The path is split at slashes; blanks around a name, its case and empty segments do not
    // matter. Segments are asked of the bar until one matches, and from then on of the menu found.
    // After that a miss ends the search, as in "Edit/Missing".
    struct Case
    {
        const char* path;
        UMenu* found;
    } cases[] = {
        {"Edit/Recent", f.recent},
        {" edit / RECENT ", f.recent},
        {"/Edit//Recent/", f.recent},
        {"File", f.file},
        {"Nothing/Edit/Recent", f.recent}, // a first segment that names no menu: the next is asked of the bar
        {"Recent", nullptr},                // no menu of the bar
        {"Edit/Missing", nullptr},
        {"Edit/Plain", nullptr}, // an item that is no menu
        {"Edit/Recent/Edit", nullptr},
        {"", nullptr},
        {" / ", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found ? c.found->getMenuInterface() : nullptr, bar->findMenu(c.path)) << (c.path ? c.path : "null");
    // The answered interface carries no reference, so the caller has nothing to release.
    EXPECT_EQ(1, f.recent->getRefCount());
}

TEST(UMenuInterfaces, TheBarInterfaceAddsRemovesAndCleansUpMenus)
{
    BarFixture f;
    UMenuBarInterface* bar = f.bar->getBarInterface();
    EXPECT_EQ(2, bar->getMenuCount());
    EXPECT_EQ(f.edit->getMenuInterface(), bar->getMenuAt(0));
    EXPECT_EQ(f.file->getMenuInterface(), bar->getMenuAt(1));
    EXPECT_EQ(nullptr, bar->getMenuAt(2));

    UMenu* extra = new UMenu("Extra");
    EXPECT_EQ(kResultOk, bar->addMenu(extra->getMenuInterface()));
    EXPECT_EQ(3, bar->getMenuCount());
    EXPECT_EQ(f.bar.get(), extra->getParent());
    EXPECT_EQ(1, extra->getRefCount()) << "the bar took over the reference";
    // Unlike removeItem of a menu, which drops the reference, this hands it back to the caller.
    // Leaving out the release that follows would leak the menu.
    EXPECT_EQ(kResultOk, bar->removeMenu(extra->getMenuInterface()));
    EXPECT_EQ(2, bar->getMenuCount());
    extra->getMenuInterface()->release(); // the reference came back

    // Pointers that lead to no menu: 1.
    UCommandMenuItem plain("Plain", 0, nullptr);
    // Neither pointer leads to a menu: one is a command item and one is the bar itself. The bar
    // answers kResultFalse here, where a menu answers kInvalidArgument for a wrong item.
    FInterface* wrong[] = {plain.getItemInterface(), f.bar->getBarInterface()};
    for (FInterface* w : wrong) {
        EXPECT_EQ(kResultFalse, bar->addMenu(reinterpret_cast<UMenuInterface*>(w)));
        EXPECT_EQ(kResultFalse, bar->removeMenu(reinterpret_cast<UMenuInterface*>(w)));
    }
    EXPECT_EQ(2, bar->getMenuCount());

    // update: the bar's clean-up hides the trailing separator of File.
    UCommandMenuItem* trailing = f.file->addItem("~-~", 0, nullptr);
    // The separator is hidden and not removed, so the pointer to it stays valid.
    bar->update();
    EXPECT_TRUE(trailing->isHidden());
}

TEST(UMenuInterfaces, HostClassesHandOutNewItemsAndMenusAndTheMainBar)
{
    runHostClassRegistrations(); // as the application's start does
    void* got = nullptr;
    ASSERT_EQ(0, hostCreateInstance(kItemIid.bytes(), &got));
    UMenuItemInterface* item = static_cast<UMenuItemInterface*>(got);
    // Goes from the interface back to the object behind it, so that the flags, the target and the
    // count can be checked, which the interface does not show.
    UCommandMenuItem* itemObject = cmCastInterface<UCommandMenuItem>(item);
    ASSERT_NE(nullptr, itemObject);
    EXPECT_EQ(item, itemObject->getItemInterface());
    EXPECT_EQ(1, itemObject->getRefCount());
    EXPECT_STREQ("", item->getTitle());
    EXPECT_EQ(0, item->getTag());
    EXPECT_EQ(nullptr, itemObject->getTarget());
    EXPECT_EQ(nullptr, itemObject->getIcon());
    EXPECT_EQ(UMenuItem::kEnabled, itemObject->getFlags());

    ASSERT_EQ(0, hostCreateInstance(kMenuIid.bytes(), &got));
    UMenuInterface* menu = static_cast<UMenuInterface*>(got);
    UMenu* menuObject = cmCastInterface<UMenu>(menu);
    ASSERT_NE(nullptr, menuObject);
    EXPECT_EQ(menu, menuObject->getMenuInterface());
    EXPECT_EQ(1, menuObject->getRefCount());
    EXPECT_EQ(0, menu->getItemCount());
    EXPECT_STREQ("", menuObject->getTitle().text());
    EXPECT_EQ(UMenuItem::kEnabled, menuObject->getFlags());
    // The component builds: the item goes into the menu with the component's reference.
    item->setTitle("Made");
    // The reference that came from hostCreateInstance passes to the menu, so the test does not
    // release the item.
    EXPECT_EQ(kResultOk, menu->insertItem(item, -1));
    EXPECT_EQ(1, itemObject->getRefCount());
    EXPECT_EQ(0, menu->getFlatIndex(item));

    // The main bar: none without a controller's bar, else the bar with a reference added.
    got = reinterpret_cast<void*>(1);
    // With no controller there is no main bar: the registry reports 1 and clears the pointer,
    // where a success is 0.
    EXPECT_EQ(1, hostCreateInstance(kBarIid.bytes(), &got));
    EXPECT_EQ(nullptr, got);
    {
        // The application is declared before the fixture, so the bar's menus are destroyed while
        // the controller is still there.
        uctest::TestApplication app(UController::kHiddenFrame);
        BarFixture f;
        // The controller takes over one reference, and the fixture needs to keep its own.
        f.bar->incRef();
        UController::getInstance()->setMenuBar(f.bar);
        ASSERT_EQ(0, hostCreateInstance(kBarIid.bytes(), &got));
        EXPECT_EQ(f.bar->getBarInterface(), got);
        // The fixture, the controller and the answered pointer hold one reference apiece. Unlike
        // the items and menus above, the bar is shared and not new.
        EXPECT_EQ(3, f.bar->getRefCount());
        UMenuBarInterface* bar = static_cast<UMenuBarInterface*>(got);
        // Hands the menu made above, with the item in it, to the bar together with the component's
        // reference. It is destroyed with the bar, so no release of the menu follows.
        EXPECT_EQ(kResultOk, bar->addMenu(menu));
        EXPECT_EQ(menu, bar->getMenuAt(2));
        bar->release();
        UController::getInstance()->setMenuBar(nullptr);
        // The release gave back the answered reference and the controller let go of its own, which
        // leaves the fixture's.
        EXPECT_EQ(1, f.bar->getRefCount());
    }
}

TEST(UMenuInterfaces, AComponentModuleBuildsOnTheHostsMenusThroughTheInterfaces)
{
    runHostClassRegistrations(); // as the application's start does
    CmCString program;
    FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program);
    // The module is looked for in a folder below the program's own, so it must be placed there
    // before the test runs.
    const std::string path = std::string(program.getText()) + "\\MenuComponents\\StandinMenus.dll";
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(nullptr, module) << path;
    auto entry = reinterpret_cast<StandinMenuEntry>(GetProcAddress(module, "GetStandinMenuComponent"));
    ASSERT_NE(nullptr, entry);
    StandinMenuComponentInterface* component = entry();
    ASSERT_NE(nullptr, component);
    char report[512] = {};
    // Without a controller's bar the build has to fail cleanly: the next line checks that the
    // component kept no target from the attempt.
    EXPECT_EQ(kResultFailed, component->build(FHostContext::instance(), report, sizeof report)) << "no main bar";
    EXPECT_EQ(0, component->countLiveTargets());
    {
        uctest::TestApplication app(UController::kHiddenFrame);
        BarFixture f;
        f.bar->incRef();
        UController::getInstance()->setMenuBar(f.bar);
        // The component does its work through the interfaces inside the module and writes its
        // findings as text, which is compared in one piece below.
        ASSERT_EQ(kResultOk, component->build(FHostContext::instance(), report, sizeof report));
        // Edit/Recent is [One, Standin Entry, separator]; an item and a target are no menus or items.
        EXPECT_STREQ("recent=1;items=3;leaves=3;byTag=1;flat=1;parent=1;kinds=0/2;target=1;wrongItem=-2147024809;"
                     "wrongMenu=1;menus=3;emptyPopup=1;missing=1",
                     report);
        // The fixture and the controller remain as holders; a component that forgot its release
        // would leave 3.
        EXPECT_EQ(2, f.bar->getRefCount()) << "the component gave the bar back";

        UMenuItem* added = f.recent->findItemByTag(kStandinMenuEntryTag);
        ASSERT_NE(nullptr, added);
        EXPECT_STREQ(STANDIN_MENU_ENTRY, added->getTitle().text());
        // The menu is the sole holder, so the component handed its reference over and kept none.
        EXPECT_EQ(1, added->getRefCount());
        EXPECT_TRUE(f.recent->getItemAt(2)->isSeparator());
        UMenu* made = f.bar->getMenuAt(2);
        ASSERT_NE(nullptr, made);
        EXPECT_STREQ(STANDIN_MENU_TITLE, made->getTitle().text());
        EXPECT_EQ(1, made->getRefCount());
        ASSERT_EQ(1, made->getItemCount());
        EXPECT_STREQ(STANDIN_MENU_SUB_ENTRY, made->getItemAt(0)->getTitle().text());
        // One target serves both the entry in "Recent" and the one in the new menu, which is why
        // removing a single item later does not end it.
        EXPECT_EQ(1, component->countLiveTargets());

        // The component's target hears the choice and answers the update before the menu opens.
        added->select();
        made->getItemAt(0)->select();
        // kNotImplemented is tried from both states to show that it changes nothing. The other two
        // start from the opposite of what they should produce, so a skipped update would fail.
        struct Case
        {
            tresult answer;
            bool before, after;
        } cases[] = {{kNotImplemented, false, false}, {kNotImplemented, true, true}, {kResultOk, false, true},
                     {kResultFalse, true, false}};
        for (const Case& c : cases) {
            component->setCanSelectAnswer(c.answer);
            added->setEnabled(c.before);
            // Updates "Recent" alone, so the entry in the new menu is not asked and the log gets
            // one "can:" line per round.
            f.recent->canSelect();
            EXPECT_EQ(c.after, added->isEnabled()) << c.answer << " " << c.before;
        }
        const std::string selects = "select:" STANDIN_MENU_ENTRY ";select:" STANDIN_MENU_SUB_ENTRY ";";
        const std::string ask = "can:" STANDIN_MENU_ENTRY ";";
        // The component keeps one running log: two choices first, then one question for each of
        // the four cases, in that order.
        EXPECT_EQ(selects + ask + ask + ask + ask, std::string(component->getHeard()));

        // The target lives while an item holds it.
        f.recent->removeItem(added);
        EXPECT_EQ(1, component->countLiveTargets());
        // Takes the controller's reference away. The fixture holds the last one, so the bar, the
        // new menu and its entry go at the end of the block.
        UController::getInstance()->setMenuBar(nullptr);
    }
    // This has to hold before the module is unloaded, because the target's code lives in the
    // module; a later release would call into memory that is no longer mapped.
    EXPECT_EQ(0, component->countLiveTargets()) << "the last item let the component's target go";
    // The component's own code is in the module as well, so its release must come before
    // FreeLibrary.
    component->release();
    FreeLibrary(module);
}
