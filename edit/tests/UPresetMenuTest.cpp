// The preset menu of a list tree: its shape, tags and check mark, choosing from it, and popping it up.
#include "app/menus/UMenu.h"
#include "app/menus/UNativeMenu.h"
#include "core/CmRef.h"
#include "edit/presets/FFilePresetList.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/tests/PresetTempFolder.h"
#include "edit/tests/PresetTestSupport.h"
#include "ui/platform/drawing/UPoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace presetmenutest {

// The menu as text: submenus as "Title{...}", items as "Title:tag", "*" after a checked item, "|" for a
// separator.
std::string shapeOf(const UMenu& menu)
{
    // Recurses into each submenu, and a comma stands before every item but the first of its own
    // level, separators included: a flat menu with Edit..., a separator and One gives
    // "Edit...:10000,|,One:0". A check mark on an item that opens a submenu would not show, since
    // only leaves print "*".
    std::string text;
    for (int32 i = 0; i < menu.getItemCount(); ++i) {
        UMenuItem* item = menu.getItemAt(i);
        if (i > 0)
            text += ",";
        if (UMenu* sub = item->getSubMenu())
            text += std::string(sub->getTitle().text()) + "{" + shapeOf(*sub) + "}";
        else if (item->isSeparator())
            text += "|";
        else
            text += std::string(item->getTitle().text()) + ":" + std::to_string(item->getTag()) +
                    (item->isChecked() ? "*" : "");
    }
    return text;
}

// Every leaf of the tree aims at the target; every menu of the tree has the fixed-mnemonic bit.
void expectTargetsAndFlags(UMenu& menu, CmObject* target)
{
    // Checks the menu itself, and the recursion below applies the same check to each submenu. The
    // expectations don't stop the walk, so one run reports every wrong menu and item, each named
    // by its title.
    EXPECT_TRUE(menu.getFlags() & UMenuItem::kFixedMnemonic) << menu.getTitle().text();
    for (int32 i = 0; i < menu.getItemCount(); ++i) {
        UMenuItem* item = menu.getItemAt(i);
        if (UMenu* sub = item->getSubMenu()) {
            expectTargetsAndFlags(*sub, target);
        } else if (!item->isSeparator()) {
            EXPECT_EQ(item->getTarget(), target) << item->getTitle().text();
        }
    }
}

// The items of the tree that are no submenus, depth first.
void collectLeaves(UMenu& menu, std::vector<UMenuItem*>& out)
{
    // Separators count as leaves here. The caller that compares the number of leaves with the
    // number of presets builds its menu without one.
    for (int32 i = 0; i < menu.getItemCount(); ++i) {
        UMenuItem* item = menu.getItemAt(i);
        if (UMenu* sub = item->getSubMenu())
            collectLeaves(*sub, out);
        else
            out.push_back(item);
    }
}

// Root: A, "", R (read-only); S1: s0 and S1a: a0 a1; S2: t0. Breadth first: A B R s0 t0 a0 a1 = 0 .. 6.
CmRef<FPresetList> newTree()
{
    auto root = CmRef<FPresetList>::adopt(new FPresetList("Root"));
    addTestPreset(*root, "A", 10);
    addTestPreset(*root, "", 11);
    addTestPreset(*root, "R", 12, false);
    // Both sublists of the root are made before any nested preset, and S1a before t0, yet the flat
    // index goes by depth and not by creation: t0 is 4 and a0 is 5. The numbers 10 to 16 follow
    // the same order, so each preset's number is 10 plus its flat index, which the tests rely on.
    FPresetList* s1 = root->addSubList("S1");
    FPresetList* s2 = root->addSubList("S2");
    addTestPreset(*s1, "s0", 13);
    FPresetList* s1a = s1->addSubList("S1a");
    addTestPreset(*s2, "t0", 14);
    addTestPreset(*s1a, "a0", 15);
    addTestPreset(*s1a, "a1", 16);
    return root;
}

// Anything that is no PresetTestValue gives -1, so a cancelled popup's missing object can be
// compared like a number.
int32 menuPresetNumber(CmObject* object)
{
    auto value = cmCast<PresetTestValue>(object);
    return value ? value->value : -1;
}

// The command identifier of the native entry whose text (without "&" and key text) is the title,
// searched through the submenus; 0 when none.
UINT commandTitled(HMENU menu, const std::string& title)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char buffer[256] = {0};
        // Set up anew for each entry because GetMenuItemInfoA overwrites cch with the length it
        // found. cbSize has to be filled in before the call, and one byte of the buffer is held
        // back for the closing zero.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = buffer;
        info.cch = sizeof(buffer) - 1;
        if (!GetMenuItemInfoA(menu, UINT(i), TRUE, &info))
            continue;
        // Native text such as "&a1\tCtrl+1" becomes "a1": the ampersand only marks the mnemonic,
        // and a tab starts the key text.
        std::string text;
        for (const char* c = buffer; *c && *c != '\t'; ++c)
            if (*c != '&')
                text += *c;
        // An entry that opens a submenu is searched but its own title is not compared, as it has
        // no command to answer. A 0 from below lets the search go on with the next entry, so the
        // first match depth first wins.
        if (info.hSubMenu) {
            if (UINT id = commandTitled(info.hSubMenu, title))
                return id;
        } else if (text == title) {
            return info.wID;
        }
    }
    return 0;
}

// Answers every popup with the native entry of the title (none for an empty title), as the person would;
// notes the screen points.
class ChooseTitle
{
public:
    explicit ChooseTitle(std::string wanted) : title(std::move(wanted))
    {
        // The responder captures this object, so a ChooseTitle has to stay in place until its
        // destructor puts the earlier responder back. The title is read at each popup and not at
        // construction, which lets a test change it between two popups.
        previous = UNativeMenu::setTrackResponder([this](HMENU handle, const UPoint& where) {
            points.push_back(where);
            return int32(title.empty() ? 0 : commandTitled(handle, title));
        });
    }
    ~ChooseTitle() { UNativeMenu::setTrackResponder(previous); }

    std::string title;
    std::vector<UPoint> points;

private:
    UNativeMenu::TrackResponder previous;
};

// An owner that takes the recalled presets' numbers.
class TakingHandler : public UPresetHandler
{
public:
    // The handler lives on the test's stack, so references aren't counted: addRef and release both
    // answer 1 and nothing deletes it. Asking for any interface fails and clears the result
    // pointer.
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    CmObject* CM_COMCALL createPresetObject(uint32) override { return nullptr; }
    void CM_COMCALL applyPresetObject(uint32, CmObject* object) override { applied.push_back(menuPresetNumber(object)); }

    std::vector<int32> applied;
};

} // namespace presetmenutest

using namespace presetmenutest;

TEST(UPresetMenu, SubListsBecomeSubmenusAndPresetsCarryTheirFlatIndex)
{
    auto root = newTree();
    PresetTestClient target;
    struct Case
    {
        // The index marked as current. -1 and 7 mark nothing, as the tree's indexes end at 6; 5
        // passes the root's three presets, s0 and t0 and lands on a0, two submenus deep. The
        // shapes also show sublists ahead of presets at each level, although the presets' tags are
        // counted from the root down.
        int32 current;
        const char* shape;
    } cases[] = {
        {-1, "S1{S1a{a0:5,a1:6},s0:3},S2{t0:4},A:0,:1,R:2"},
        {2, "S1{S1a{a0:5,a1:6},s0:3},S2{t0:4},A:0,:1,R:2*"},
        {5, "S1{S1a{a0:5*,a1:6},s0:3},S2{t0:4},A:0,:1,R:2"},
        {4, "S1{S1a{a0:5,a1:6},s0:3},S2{t0:4*},A:0,:1,R:2"},
        {7, "S1{S1a{a0:5,a1:6},s0:3},S2{t0:4},A:0,:1,R:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        auto menu = CmRef<UMenu>::adopt(UPresetListValue::buildPresetMenu(root, c.current, &target, nullptr, false));
        ASSERT_NE(menu.get(), nullptr);
        EXPECT_EQ(shapeOf(*menu), c.shape);
        expectTargetsAndFlags(*menu, &target);
    }

    // Each tag resolves back to the list and the preset the item shows.
    auto menu = CmRef<UMenu>::adopt(UPresetListValue::buildPresetMenu(root, -1, &target, nullptr, false));
    std::vector<UMenuItem*> leaves;
    collectLeaves(*menu, leaves);
    // Stops here on a wrong count, as the loop below checks just the items it is given and would
    // miss an absent preset.
    ASSERT_EQ(leaves.size(), 7u);
    for (UMenuItem* item : leaves) {
        const int32 tag = item->getTag();
        SCOPED_TRACE(tag);
        // resolveIndex takes the flat index and the root, and rewrites both in place: tag 6 comes
        // back as list S1a with local index 1, whose name is "a1" and whose number is 16, that is
        // 10 + 6.
        FPresetList* holder = root;
        int32 local = tag;
        ASSERT_TRUE(UPresetListValue::resolveIndex(local, holder));
        const char* name = holder->getPresetName(local);
        EXPECT_EQ(std::string(item->getTitle().text()), name ? name : "");
        EXPECT_EQ(menuPresetNumber(holder->getPresetObject(local)), 10 + tag);
        UMenu* parent = item->getParentMenu();
        ASSERT_NE(parent, nullptr);
        // The top menu stands for the root list, so it is matched by identity; below it a
        // submenu's title must equal the ID of the list that holds the preset.
        EXPECT_EQ(std::string(parent == menu.get() ? "Root" : parent->getTitle().text()), holder->getID());
    }
    EXPECT_EQ(UPresetListValue::buildPresetMenu(nullptr, -1, &target, nullptr, false), nullptr);
}

TEST(UPresetMenu, AGivenMenuGetsTheEntriesAfterItsOwnAndASeparatorWhenAsked)
{
    auto flat = CmRef<FPresetList>::adopt(new FPresetList("Flat"));
    addTestPreset(*flat, "One", 1);
    addTestPreset(*flat, "Two", 2);
    auto onlySub = CmRef<FPresetList>::adopt(new FPresetList("Outer"));
    addTestPreset(*onlySub->addSubList("Inner"), "In", 3);
    auto empty = CmRef<FPresetList>::adopt(new FPresetList("Empty"));
    PresetTestClient target;
    struct Case
    {
        // Plain pointers are enough, since the references above keep the lists alive through the
        // loop. The third list has no presets of its own but a sublist, which is reason enough for
        // a separator; the empty list adds neither entries nor separator.
        FPresetList* list;
        bool separatorFirst;
        const char* shape;
    } cases[] = {
        {flat, true, "Edit...:10000,|,One:0,Two:1*"},
        {flat, false, "Edit...:10000,One:0,Two:1*"},
        {onlySub, true, "Edit...:10000,|,Inner{In:0}"},
        {empty, true, "Edit...:10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        auto given = CmRef<UMenu>::adopt(new UMenu("Theme"));
        given->addItem("Edit...", 10000, &target);
        // The answer is the given menu itself, so it isn't adopted a second time. Index 1 checks
        // Two in the flat list and nothing in the other two, where In has index 0. The tag 10000
        // keeps Edit... apart from the preset indexes.
        EXPECT_EQ(UPresetListValue::buildPresetMenu(c.list, 1, &target, given, c.separatorFirst), given.get());
        EXPECT_EQ(shapeOf(*given), c.shape);
        EXPECT_TRUE(given->getFlags() & UMenuItem::kFixedMnemonic);
    }
}

TEST(UPresetMenu, AChosenItemSelectsItsPresetInTheValue)
{
    auto root = newTree();
    // Declared before the value that points at it, so it is destroyed after that value.
    TakingHandler handler;
    UPresetListValue value(0, root, &handler);
    // Recalls the unnamed preset, which is the 11 that comes first in the handler's list below.
    value.setValue(1);
    auto menu = CmRef<UMenu>::adopt(value.buildMenu());
    ASSERT_NE(menu.get(), nullptr);
    EXPECT_EQ(shapeOf(*menu), "S1{S1a{a0:5,a1:6},s0:3},S2{t0:4},A:0,:1*,R:2");
    expectTargetsAndFlags(*menu, &value);

    // Chosen through the popup: the item sends "MenuSelect" with its tag to the value.
    ChooseTitle choose("a1");
    // The responder answers the native command of a1; its item carries tag 6, the value moves
    // there and the handler receives number 16.
    EXPECT_GE(menu->popup(UPoint(40, 50)), 0);
    EXPECT_EQ(value.getValue(), 6);
    EXPECT_EQ(handler.applied, (std::vector<int32>{11, 16}));

    // Cancelled: nothing changes.
    choose.title.clear();
    EXPECT_EQ(menu->popup(UPoint(40, 50)), -1);
    EXPECT_EQ(value.getValue(), 6);
    EXPECT_EQ(handler.applied.size(), 2u);

    UPresetListValue empty;
    EXPECT_EQ(empty.buildMenu(), nullptr);
}

TEST(UPresetMenu, ThePopupAnswersTheChosenPresetsObject)
{
    auto root = newTree();
    struct Case
    {
        const char* title; // the entry chosen; empty cancels
        int32 number;      // of the answered object; -1 for none
    } cases[] = {{"A", 10}, {"s0", 13}, {"t0", 14}, {"a1", 16}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ChooseTitle choose(c.title);
        // The answered object carries a reference for the caller, which adopt takes over. The
        // single noted point proves that a cancelled popup was opened as well.
        auto chosen = CmRef<CmObject>::adopt(UPresetListValue::popupPresetMenu(UPoint(12, 34), root));
        EXPECT_EQ(menuPresetNumber(chosen), c.number);
        ASSERT_EQ(choose.points.size(), 1u);
        EXPECT_EQ(choose.points[0].h, 12);
        EXPECT_EQ(choose.points[0].v, 34);
        // The object stays the list's: the caller's reference is one of its own.
        if (chosen) {
            EXPECT_EQ(chosen->getRefCount(), 2);
        }
    }
    // The wanted title plays no part here; the responder is installed to note whether a popup
    // opens at all, for a missing list or an empty one.
    ChooseTitle none("A");
    EXPECT_EQ(UPresetListValue::popupPresetMenu(UPoint(0, 0), nullptr), nullptr);
    auto empty = CmRef<FPresetList>::adopt(new FPresetList("Empty"));
    EXPECT_EQ(UPresetListValue::popupPresetMenu(UPoint(0, 0), empty), nullptr);
    EXPECT_TRUE(none.points.empty()) << "an empty menu does not pop up";
}

namespace presetmenutest {

// Adds nothing to its base but a name, because googletest names the suite after the fixture class.
class PresetMenuFolder : public PresetTempFolder
{
};

} // namespace presetmenutest

TEST_F(PresetMenuFolder, ThePopupOfAFolderListAnswersAFreshObjectReadFromItsFile)
{
    auto folder = CmRef<FNPath>::adopt(new FNPath("Leads", *outer, FPath::kFolder));
    ASSERT_TRUE(FNFileSystem::instance()->createFolder(folder));
    // The list gets a clone of the path, so the folder reference above stays independent of it.
    auto list = CmRef<FFilePresetList>::adopt(new FFilePresetList(static_cast<FPath*>(folder->clone()), nullptr));
    ASSERT_GE(addTestPreset(*list, "Lead", 7), 0);
    ASSERT_GE(addTestPreset(*list, "Pad", 8), 0);
    ChooseTitle choose("Pad");
    // Unlike the in-memory list, where the count is 2, this one keeps no object behind, so the
    // caller's reference is the only one.
    auto chosen = CmRef<CmObject>::adopt(UPresetListValue::popupPresetMenu(UPoint(0, 0), list));
    EXPECT_EQ(menuPresetNumber(chosen), 8);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->getRefCount(), 1) << "the caller holds the only reference";
    EXPECT_EQ(presetNamesOf(*list), (std::vector<std::string>{"Lead", "Pad"}));
}
