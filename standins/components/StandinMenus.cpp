// The stand-in menu component module (see StandinMenus.h); built on the interface headers alone, without
// the framework.
#include "standins/components/StandinMenus.h"

#include "app/menus/UMenuInterfaces.h"
#include "platform/components/FHostInterfaces.h"
#include "standins/StandinIdentifier.h"
#include "standins/components/StandinCounted.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace standinmenus {

// Targets raise and lower this through StandinCounted, so it drops only when the last reference to
// a target is released.
volatile LONG liveTargets = 0;
std::string heard;
// One answer for the whole module, so a change also reaches targets that already hang in the
// host's menus.
tresult canSelectAnswer = kResultOk;

// The component's menu target.
class Target : public UMenuTargetInterface, private StandinCounted
{
public:
    Target() : StandinCounted(&liveTargets) {}
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        return standinAnswerInterface(this, iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }
    tresult CM_COMCALL itemSelected(UMenuItemInterface* item) override
    {
        heard += std::string("select:") + item->getTitle() + ";";
        return kResultOk;
    }
    tresult CM_COMCALL canSelectItem(UMenuItemInterface* item) override
    {
        heard += std::string("can:") + item->getTitle() + ";";
        return canSelectAnswer;
    }
};

class Component : public StandinMenuComponentInterface, private StandinCounted
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        return standinAnswerInterface(this, iid, obj);
    }
    uint32 CM_COMCALL addRef() override { return countUp(); }
    uint32 CM_COMCALL release() override { return countDown(); }

    tresult CM_COMCALL build(FInterface* context, char* report, int32 size) override
    {
        FHostClassInterface* classes = standinQuery<FHostClassInterface>(context, FHostClassInterface::iidWords);
        if (!classes)
            return kResultFailed;
        UMenuBarInterface* bar = standinCreate<UMenuBarInterface>(classes, UMenuBarInterface::iidWords);
        UMenuItemInterface* entry = standinCreate<UMenuItemInterface>(classes, UMenuItemInterface::iidWords);
        UMenuInterface* menu = standinCreate<UMenuInterface>(classes, UMenuInterface::iidWords);
        UMenuItemInterface* subEntry = standinCreate<UMenuItemInterface>(classes, UMenuItemInterface::iidWords);
        classes->release();
        // The four pointers have different types, so each is cast to FInterface to fit one list.
        // Whatever was made is released before giving up.
        if (!bar || !entry || !menu || !subEntry) {
            for (FInterface* made : {static_cast<FInterface*>(bar), static_cast<FInterface*>(entry),
                                     static_cast<FInterface*>(menu), static_cast<FInterface*>(subEntry)})
                if (made)
                    made->release();
            return kResultFailed;
        }

        // Starts with one reference, held here until both items have been given the target.
        Target* target = new Target();
        entry->setTitle(STANDIN_MENU_ENTRY);
        entry->setTag(kStandinMenuEntryTag);
        entry->setTarget(target);
        subEntry->setTitle(STANDIN_MENU_SUB_ENTRY);
        subEntry->setTag(kStandinMenuSubEntryTag);
        subEntry->setTarget(target);
        target->release(); // the items hold it now

        UMenuInterface* recent = bar->findMenu("Edit/Recent");
        const bool missing = bar->findMenu("Edit/None") == nullptr;
        // The values -1 and false stay in the report when "Edit/Recent" is not found.
        int32 items = -1, leaves = -1, flat = -1, entryKind = -1, lastKind = -1;
        bool byTag = false, parent = false, hasTarget = false;
        tresult wrongItem = kResultOk;
        if (recent) {
            // Without "Edit/Recent" the entry keeps its creation reference, with it the extra one
            // taken here. Either way exactly one is left for the release further down.
            recent->insertItem(entry, -1); // the menu takes over this reference
            entry->addRef();               // kept for the checks below
            // A null item asks for a separator. It becomes the last item, whose kind is read below
            // at items - 1.
            recent->insertItem(nullptr, -1);
            items = recent->getItemCount();
            leaves = recent->getLeafCount();
            byTag = recent->findItemByTag(kStandinMenuEntryTag) == entry;
            flat = recent->getFlatIndex(entry);
            parent = entry->getParentMenu() == recent;
            entryKind = entry->getKind();
            lastKind = recent->getItemAt(items - 1)->getKind();
            hasTarget = entry->getTarget() == target;
            // Hands the host an object that is not a menu item, to report its answer. The inner
            // cast first picks the target interface's own address, since reinterpret_cast adjusts
            // nothing.
            wrongItem = recent->insertItem(reinterpret_cast<UMenuItemInterface*>(static_cast<UMenuTargetInterface*>(target)), 0);
        }

        // Must run before the sub entry goes in, because it asks for the answer of an empty menu.
        // The -1 remains if the menu has no popup interface.
        tresult emptyPopup = -1;
        if (UPopupMenuInterface* popup = standinQuery<UPopupMenuInterface>(menu, UPopupMenuInterface::iidWords)) {
            emptyPopup = popup->popup(0, 0, -1, nullptr, 0);
            popup->release();
        }
        menu->insertItem(subEntry, 0);
        // The menu is titled through its own item interface, which is queried and released
        // separately from the menu pointer.
        if (UMenuItemInterface* asItem = standinQuery<UMenuItemInterface>(menu, UMenuItemInterface::iidWords)) {
            asItem->setTitle(STANDIN_MENU_TITLE);
            asItem->release();
        }
        // The same kind of check for the bar, with an item in place of a menu. It needs the entry
        // alive, so it comes before the release.
        const tresult wrongMenu = bar->addMenu(reinterpret_cast<UMenuInterface*>(entry));
        entry->release();
        bar->addMenu(menu); // the bar takes over this reference
        const int32 menus = bar->getMenuCount();
        bar->release();

        // The casts make each argument match its format specifier. A report longer than size is
        // cut but still terminated.
        std::snprintf(report, size_t(size),
                      "recent=%d;items=%d;leaves=%d;byTag=%d;flat=%d;parent=%d;kinds=%d/%d;target=%d;wrongItem=%ld;"
                      "wrongMenu=%ld;menus=%d;emptyPopup=%ld;missing=%d",
                      recent ? 1 : 0, int(items), int(leaves), byTag ? 1 : 0, int(flat), parent ? 1 : 0, int(entryKind),
                      int(lastKind), hasTarget ? 1 : 0, long(wrongItem), long(wrongMenu), int(menus), long(emptyPopup),
                      missing ? 1 : 0);
        return kResultOk;
    }
    void CM_COMCALL setCanSelectAnswer(tresult answer) override { canSelectAnswer = answer; }
    // Points into the log itself, so it is good only until a target next appends to it.
    const char* CM_COMCALL getHeard() override { return heard.c_str(); }
    int32 CM_COMCALL countLiveTargets() override { return int32(liveTargets); }
};

} // namespace standinmenus

extern "C" StandinMenuComponentInterface* CM_COMCALL GetStandinMenuComponent()
{
    // The component starts with one reference, which belongs to the caller.
    return new standinmenus::Component();
}
