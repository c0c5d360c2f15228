/*
 * Keeps an ordered list of top-level menus and mirrors it into a native bar while one exists. The
 * list leads: adding or removing a menu changes it and goes through showMenu for the native side,
 * while attach builds the native bar from the list and detach tears it down with the list intact.
 * Commands and keys enter through handleCommand and handleKey, which ask the menus in list order
 * until one answers. The list holds one reference to each menu; windowMenu and helpMenu merely
 * point at menus in it. BarPart forwards component calls to the same methods.
 */
#include "app/menus/UMenuBar.h"

#include "app/menus/UMenu.h"
#include "app/menus/UNativeMenu.h"
#include "app/menus/UWindowMenu.h"
#include "app/windows/GWindowsBrowser.h"
#include "app/windows/GWindowsInformer.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/platform/input/UController.h"
#include "ui/views/layout/UView.h"

namespace menubar {

// Ties the bar's interface id to getHostInstance, so a request for that class yields the running
// controller's bar and not a new object.
FHostClassRegistrar gHostClass([] { registerHostClass(UMenuBar::barIid.bytes(), &UMenuBar::getHostInstance); });

} // namespace menubar

const FUID UMenuBar::barIid(UMenuBarInterface::iidWords[0], UMenuBarInterface::iidWords[1],
                            UMenuBarInterface::iidWords[2], UMenuBarInterface::iidWords[3]);

UMenuBar::UMenuBar()
    : barPart(this), menus(10, 5), windowMenu(nullptr), helpMenu(nullptr), window(nullptr), native(nullptr), flags(0)
{
}

// The menus are not shared with the copy, since a menu has one parent and the list gives back one
// reference for each menu when the bar goes. barPart is built on this, not copied, so that its
// calls reach the new bar.
UMenuBar::UMenuBar(const UMenuBar& other)
    : CmObject(other), barPart(this), menus(10, 5), windowMenu(nullptr), helpMenu(nullptr), window(nullptr),
      native(nullptr), flags(0)
{
}

UMenuBar::~UMenuBar()
{
    // The native side goes first, while the menus it shows are still alive and listed.
    if (native)
        detach();
    for (int32 i = 0; i < menus.getCount(); ++i) {
        UMenu* menu = getMenuAt(i);
        // A menu that has since been given another parent keeps it; only a pointer back to this
        // dying bar is cleared.
        if (menu->getParent() == this)
            menu->setParent(nullptr);
        // Gives back the reference taken over in addMenu or insertMenu. The menu may be gone after
        // this, so it is not touched again.
        menu->decRef();
    }
    menus.removeAll();
    delete native;
}

UMenu* UMenuBar::getMenuAt(int32 index) const
{
    return static_cast<UMenu*>(menus.at(index));
}

void UMenuBar::addMenu(UMenu* menu)
{
    // When the insertion fails the menu gets no parent and the bar takes no reference, so the
    // caller still owns it.
    if (!menu || !menus.insertAt(menus.getCount(), menu))
        return;
    menu->setParent(this);
    // A hidden menu is only listed; UMenuItem::setHidden enters it natively once it is shown.
    if (native && !menu->isHidden())
        showMenu(menu, true);
}

void UMenuBar::insertMenu(UMenu* menu, UMenu* other)
{
    if (!menu)
        return;
    // In a bar A, B, C, passing B gives 1 and the new menu lands between A and B. A result of 0 or
    // -1 appends.
    const int32 at = other ? menus.findIdentical(other) : -1;
    if (!menus.insertAt(at > 0 ? at : menus.getCount(), menu))
        return;
    menu->setParent(this);
    if (native && !menu->isHidden())
        showMenu(menu, true);
}

void UMenuBar::setHelpMenu(UMenu* menu)
{
    if (!menu)
        return;
    menu->setFlag(UMenuItem::kFixedState, true);
    helpMenu = menu;
    addMenu(menu);
}

bool UMenuBar::removeMenu(UMenu* menu)
{
    // A null or unlisted menu counts as already removed, so the answer is true and nothing
    // changes.
    const int32 index = menu ? menus.findIdentical(menu) : -1;
    if (index < 0)
        return true;
    // Must come before removeAt: showMenu works out the native position from the list, which
    // therefore still has to hold the menu.
    if (native)
        showMenu(menu, false);
    menus.removeAt(index);
    if (menu->getParent() == this)
        menu->setParent(nullptr);
    // Both shortcuts are plain pointers without a reference, so they must be dropped here or they
    // could outlive the menu.
    if (menu == helpMenu)
        helpMenu = nullptr;
    if (menu == windowMenu)
        windowMenu = nullptr;
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Window menu
//------------------------------------------------------------------------------------------------------------

bool UMenuBar::createWindowMenu()
{
    if (windowMenu)
        return false;
    // The list takes over the new object's first reference, and windowMenu stays a plain pointer
    // that removeMenu clears.
    windowMenu = new UWindowMenu(this);
    addMenu(windowMenu);
    return true;
}

void UMenuBar::addWindowEntry(UWindow* window)
{
    if (windowMenu)
        windowMenu->addWindowEntry(window);
}

void UMenuBar::removeWindowEntry(UWindow* window)
{
    if (windowMenu)
        windowMenu->removeWindowEntry(window);
}

void UMenuBar::retitleWindowEntry(UWindow* window)
{
    if (windowMenu)
        windowMenu->updateWindowTitle(window);
}

int32 UMenuBar::handleMessage(FMessage& message)
{
    // Other messages go to the base class. For this one, a missing window menu gives -1 before the
    // tag is even read.
    if (!message.isNamed("MenuSelect"))
        return CmObject::handleMessage(message);
    if (!windowMenu)
        return -1;
    // Closing windows can lead to the bar or its window menu being let go. These two references
    // keep both alive until the method returns.
    CmRef<UMenuBar> self(this);
    CmRef<UWindowMenu> menu(windowMenu);
    UController* ui = UController::getInstance();
    UDesktop* desktop = UDesktop::getInstance();
    switch (int32(message.getInt("Tag"))) {
    case UWindowMenu::kClose:
        if (UWindow* active = ui ? ui->getActiveWindow() : nullptr)
            active->requestClose();
        break;
    case UWindowMenu::kCloseAll:
        // A window that agrees loses its entry, and the next one moves up to the same place.
        for (int32 i = menu->getFixedCount(); i < menu->getItemCount();) {
            // Holding the window keeps its address valid for the comparison after requestClose,
            // even when the close goes through at once.
            CmRef<UWindow> window(menu->entryWindow(i));
            if (!window) {
                ++i;
                continue;
            }
            window->requestClose();
            // If the same window is still at this place it did not close, so the loop steps past
            // it; otherwise it would ask that window forever. With entries at 5, 6 and 7, a
            // refusal at 5 moves on to 6, while a close at 5 leaves i at 5 for the entry that was
            // at 6.
            if (menu->entryWindow(i) == window.get())
                ++i;
        }
        break;
    case UWindowMenu::kMinimizeAll:
    case UWindowMenu::kRestoreAll: {
        CmLinkedList windows; // refers only
        // The windows are gathered first, so the passes below do not depend on the menu's entries
        // staying in place.
        menu->collectWindows(windows);
        const bool minimize = message.getInt("Tag") == UWindowMenu::kMinimizeAll;
        // Every window leaves the maximized state before the first one is minimized, hence two
        // separate passes. Restoring skips this pass and just clears the minimized state.
        if (minimize)
            for (int32 i = 0; i < windows.getCount(); ++i)
                static_cast<UWindow*>(windows.at(i))->setMaximized(false);
        for (int32 i = 0; i < windows.getCount(); ++i)
            static_cast<UWindow*>(windows.at(i))->setMinimized(minimize);
        break;
    }
    case UWindowMenu::kTileHorizontally:
    case UWindowMenu::kTileVertically:
    case UWindowMenu::kCascade:
        if (desktop) {
            // The browser window stays where it is.
            CmLinkedList windows, browsers; // refer only
            GWindowsInformer::collectTopLevelWindows(windows);
            desktop->collectWindows("GWindowsBrowserWindow", browsers);
            const int32 tag = int32(message.getInt("Tag"));
            if (tag == UWindowMenu::kCascade)
                desktop->cascadeWindows(&windows, &browsers);
            else
                desktop->tileWindows(tag == UWindowMenu::kTileHorizontally, &windows, &browsers);
        }
        break;
    case UWindowMenu::kBrowser:
        GWindowsBrowser::open();
        break;
    default:
        break;
    }
    return 1;
}

UMenu* UMenuBar::findMenuByName(const char* name) const
{
    // A null name fails the loop condition at once and gives null.
    for (int32 i = 0; name && i < menus.getCount(); ++i)
        if (getMenuAt(i)->getName().compare(name, kCaseInsensitive) == 0)
            return getMenuAt(i);
    return nullptr;
}

//------------------------------------------------------------------------------------------------------------
// Native bar
//------------------------------------------------------------------------------------------------------------

void UMenuBar::attach(UWindow* target)
{
    window = target;
    // A bar that is already built is not built again; a further call only records the window and
    // sets the flag.
    if (!native) {
        assignMenuMnemonics(menus);
        native = UNativeMenu::create(true);
        if (native) {
            for (int32 i = 0; i < menus.getCount(); ++i) {
                UMenu* menu = getMenuAt(i);
                if (menu->isHidden())
                    continue;
                menu->createNative();
                // The loop index cannot serve as the native position because hidden menus are
                // skipped: with the first of three menus hidden, the second has i 1 but is the
                // first to be entered.
                if (native->insertItem(menu, getNativeMenuPosition(menus, menu), nullptr))
                    menu->setFlag(UMenuItem::kRealized, true);
            }
            native->attach(window);
            native->redraw(window);
        }
    }
    // Set even when no native bar could be created, so isAttached and isRealized can differ.
    // handleCommand goes by this flag, prepareMenu by the native bar.
    setFlag(kAttached, true);
}

void UMenuBar::detach()
{
    if (native) {
        // Each menu drops its native part and its realized mark, so a later attach can enter it
        // afresh.
        for (int32 i = 0; i < menus.getCount(); ++i) {
            UMenu* menu = getMenuAt(i);
            menu->destroyNative();
            menu->setFlag(UMenuItem::kRealized, false);
        }
        native->detach(window);
        delete native;
        native = nullptr;
    }
    // Cleared last, since native->detach above still needs the window.
    window = nullptr;
    setFlag(kAttached, false);
}

void UMenuBar::refresh()
{
    setFlag(kRefreshPending, false);
    if (native)
        native->redraw(window);
}

void UMenuBar::showMenu(UMenu* menu, bool show)
{
    if (!native || !menu)
        return;
    if (show) {
        // The entered test keeps a menu from being put into the native bar twice, or taken out
        // when it is not there.
        if (!menu->isEntered()) {
            // Mnemonics are assigned over the whole list, as the new menu has to fit in with those
            // already shown.
            assignMenuMnemonics(menus);
            menu->createNative();
            if (native->insertItem(menu, getNativeMenuPosition(menus, menu), nullptr))
                menu->setFlag(UMenuItem::kRealized, true);
        }
    } else if (menu->isEntered()) {
        // The mark and the native menu are dropped only after the bar has let go of the entry; if
        // the removal fails, both stay.
        if (native->removeItem(menu, getNativeMenuPosition(menus, menu))) {
            menu->setFlag(UMenuItem::kRealized, false);
            menu->destroyNative();
        }
    }
    native->redraw(window);
}

void UMenuBar::cleanUp()
{
    // Redrawing is held back while the menus change, then switched on again for a single redraw. A
    // return added between the two would leave it off.
    if (native)
        native->setRedraw(false);
    for (int32 i = 0; i < menus.getCount(); ++i)
        if (!(getMenuAt(i)->getFlags() & UMenuItem::kNoCleanUp))
            getMenuAt(i)->cleanUp();
    if (native) {
        native->setRedraw(true);
        native->redraw(window);
    }
}

bool UMenuBar::setDisabled(bool disable)
{
    if (((flags & kDisabled) != 0) == disable)
        return true;
    setFlag(kDisabled, disable);
    if (native)
        native->setEnabled(!disable);
    // The bar's state is kept in a flag of its own on each menu. A menu's own enabled flag is not
    // touched, so it still holds when the bar is enabled again.
    for (int32 i = 0; i < menus.getCount(); ++i)
        getMenuAt(i)->setFlag(UMenuItem::kDisabledByBar, disable);
    if (native)
        native->redraw(window);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Events from the window procedures
//------------------------------------------------------------------------------------------------------------

bool UMenuBar::prepareMenu(HMENU__* barHandle, HMENU__* popupHandle)
{
    if (!native || !native->isHandle(barHandle))
        return false;
    // Only the bar's own menus are compared; the popup of a nested submenu gives false.
    for (int32 i = 0; i < menus.getCount(); ++i) {
        UMenu* menu = getMenuAt(i);
        if (menu->getNative() && menu->getNative()->isHandle(popupHandle)) {
            menu->canSelect();
            return true;
        }
    }
    return false;
}

bool UMenuBar::handleCommand(int32 code, int32 id)
{
    if (!isAttached())
        return false;
    UMenuItem* item = nullptr;
    for (int32 i = 0; !item && i < menus.getCount(); ++i)
        item = getMenuAt(i)->findItemForCommand(code, id);
    if (!item)
        return false;
    // The edit view or the chosen item's action may change the menus, so the item is held until
    // the choice is done.
    CmRef<UMenuItem> held(item);
    const int32 tag = item->getTag();
    UController* ui = UController::getInstance();
    // Tag 10 lies within 8 to 15 and is offered to the focused edit view first; tag 16 goes
    // straight to the item. An answer of 0 from the view means it did not take the command, and
    // the item is selected after all.
    if (UView* edit = ui && tag >= kFirstEditTag && tag <= kLastEditTag ? ui->getEditFocusView() : nullptr) {
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        if (edit->handleMessage(message) != 0)
            return true;
    }
    item->select();
    return true;
}

bool UMenuBar::handleKey(const UKeyCode& key)
{
    // The first menu in list order that takes the key wins, so with a shortcut used twice the
    // later menu is not asked.
    for (int32 i = 0; i < menus.getCount(); ++i)
        if (getMenuAt(i)->executeKey(key))
            return true;
    return false;
}

//------------------------------------------------------------------------------------------------------------
// The bar interface
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL UMenuBar::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUID::equal(iidBytes, barIid.bytes())) {
        // The part has no count of its own, so the reference is added to the bar, and a release
        // through the returned pointer comes off the bar too.
        addRef();
        *obj = static_cast<UMenuBarInterface*>(&barPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

FInterface* UMenuBar::getHostInstance()
{
    UController* controller = UController::getInstance();
    UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
    if (!bar)
        return nullptr;
    // The caller receives a reference it must release; getBarInterface itself adds none.
    bar->addRef();
    return bar->getBarInterface();
}

UMenuInterface* CM_COMCALL UMenuBar::BarPart::getMenuAt(int32 index)
{
    UMenu* menu = owner->getMenuAt(index);
    return menu ? menu->getMenuInterface() : nullptr;
}

UMenuInterface* CM_COMCALL UMenuBar::BarPart::findMenu(const char* path)
{
    CmArray segments(4, 4);
    splitText(path, &segments, '/', true);
    UMenu* found = nullptr;
    // For "Edit/Recent", the first segment finds the Edit menu in the bar and the second looks for
    // Recent among its submenus. A leading segment that matches no menu of the bar is skipped, but
    // a miss below a found menu ends the search with null.
    for (int32 i = 0; i < segments.getCount(); ++i) {
        const char* segment = static_cast<CmString*>(segments.at(i))->text();
        if (!found) {
            found = owner->findMenuByName(segment); // until a menu is found, each segment names one of the bar
            continue;
        }
        UMenuItem* item = found->findSubMenuByName(segment);
        found = item ? cmCast<UMenu>(item) : nullptr;
        if (!found)
            return nullptr;
    }
    return found ? found->getMenuInterface() : nullptr;
}

tresult CM_COMCALL UMenuBar::BarPart::addMenu(UMenuInterface* menuInterface)
{
    UMenu* menu = UMenu::fromInterface(menuInterface);
    if (!menu)
        return kResultFalse;
    owner->addMenu(menu);
    return kResultOk;
}

tresult CM_COMCALL UMenuBar::BarPart::removeMenu(UMenuInterface* menuInterface)
{
    UMenu* menu = UMenu::fromInterface(menuInterface);
    if (!menu)
        return kResultFalse;
    // The result is not passed on: a valid menu that is not in this bar also gives kResultOk.
    owner->removeMenu(menu);
    return kResultOk;
}
