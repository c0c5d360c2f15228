/*
 * Mirrors menu items into Windows menus and finds the item behind a chosen entry. An item is
 * inserted by native position, but its identifier goes in as the command identifier, so removal
 * and updates find the entry without a position. A tracked popup yields such an identifier, which
 * the menu turns back into an item. Entry texts are composed from title, mnemonic and key, so a
 * mnemonic has to be assigned before the text is built or be followed by an update.
 */
#include "app/menus/UNativeMenu.h"

#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "core/CmLanguage.h"
#include "core/CmTextBuilder.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>

namespace nativemenu {

UNativeMenu::TrackResponder& trackResponder()
{
    static UNativeMenu::TrackResponder responder;
    return responder;
}

// Starts from zeros, so a value whose query fails stays 0. getMetrics keeps the result until the
// process ends; later changes of the menu font or work area do not reach it.
UNativeMenu::Metrics computeMetrics()
{
    UNativeMenu::Metrics metrics = {0, 0, 0};
    NONCLIENTMETRICSA nonClient = {};
    nonClient.cbSize = sizeof(nonClient);
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(nonClient), &nonClient, 0)) {
        metrics.separatorHeight = nonClient.iMenuHeight / 2;
        if (HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr)) {
            HFONT font = CreateFontIndirectA(&nonClient.lfMenuFont);
            HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
            TEXTMETRICA text = {};
            if (GetTextMetricsA(dc, &text)) {
                const int32 leading = int32(text.tmInternalLeading + text.tmExternalLeading);
                metrics.itemHeight = leading != 0 ? int32(text.tmHeight) + leading + 2 : int32(text.tmHeight) + 3;
            }
            // GDI does not delete a font that is still selected into a device context, so the
            // previous one goes back first.
            if (previous)
                SelectObject(dc, previous);
            if (font)
                DeleteObject(font);
            DeleteDC(dc);
        }
    }
    RECT work = {};
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        metrics.workAreaHeight = work.bottom - work.top;
    return metrics;
}

HWND windowHandle(UWindow* window)
{
    if (window)
        return window->getWindowHandle();
    UController* ui = UController::getInstance();
    return ui ? ui->getFrameWindow() : nullptr;
}

// A native menu over one Windows menu handle.
class UWinNativeMenu : public UNativeMenu
{
public:
    explicit UWinNativeMenu(bool menuBar) : handle(menuBar ? CreateMenu() : CreatePopupMenu()), height(0)
    {
        getMetrics();
        if (handle && !menuBar) {
            MENUINFO info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIM_STYLE;
            info.dwStyle = MNS_CHECKORBMP;
            SetMenuInfo(handle, &info);
        }
    }
    // The entries are taken out first, so that the submenus, which their own menus destroy, are not
    // destroyed here as well.
    ~UWinNativeMenu() override
    {
        if (!handle)
            return;
        // Position 0 is removed each time because the others move up. Leaving on a refused removal
        // keeps the loop from running forever.
        while (GetMenuItemCount(handle) > 0)
            if (!RemoveMenu(handle, 0, MF_BYPOSITION))
                break;
        DestroyMenu(handle);
    }

    bool isValid() const { return handle != nullptr; }

    bool attach(UWindow* window) override
    {
        if (HWND target = windowHandle(window))
            SetMenu(target, handle);
        return true;
    }
    bool detach(UWindow* window) override
    {
        HWND target = windowHandle(window);
        if (target && IsWindow(target) && GetMenu(target) == handle)
            SetMenu(target, nullptr);
        return true;
    }
    void redraw(UWindow* window) override
    {
        HWND target = windowHandle(window);
        if (target && IsWindow(target) && GetMenu(target) == handle)
            DrawMenuBar(target);
    }
    void setRedraw(bool) override {}
    bool isHandle(HMENU__* other) const override { return other && other == handle; }

    bool insertItem(UMenuItem* item, int32 position, UMenuItem*) override
    {
        if (!item)
            return false;
        const Metrics& metrics = getMetrics();
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE | MIIM_ID | MIIM_FTYPE;
        info.fState = item->isEnabled() ? MFS_ENABLED : MFS_DISABLED | MFS_GRAYED;
        // The popup style MNS_CHECKORBMP gives check mark and icon the same space, where a check
        // mark would take the icon's place; a checked item with an icon is entered as a default
        // entry, in bold, instead.
        if (item->isChecked())
            info.fState |= item->getIcon() ? MFS_DEFAULT : MFS_CHECKED;
        info.wID = UINT(item->getId());
        // Lives outside the branch below because info keeps a bare pointer into its text until
        // InsertMenuItemA has run.
        CmCString text;
        const bool separator = item->isSeparator();
        UMenu* sub = item->getSubMenu();
        if (separator) {
            info.fType = MFT_SEPARATOR;
        } else {
            text = getNativeMenuText(item);
            info.fType = MFT_STRING;
            info.fMask |= MIIM_STRING;
            info.dwTypeData = const_cast<char*>(text.text());
            info.cch = UINT(text.length());
        }
        // A submenu whose native menu is not built yet goes in as a plain entry that opens
        // nothing. The cast relies on create, which makes only UWinNativeMenu objects.
        if (sub && sub->getNative()) {
            info.fMask |= MIIM_SUBMENU;
            info.hSubMenu = static_cast<UWinNativeMenu*>(sub->getNative())->handle;
        }
        // The item data differs by case: the item itself for an owner-drawn submenu, the icon for
        // an entry with a callback bitmap. Code that draws has to tell them apart, and the object
        // has to outlive the entry, as Windows keeps a bare number.
        if (sub && (sub->getFlags() & UMenuItem::kOwnerDrawn)) {
            info.fType = MFT_OWNERDRAW;
            info.fMask |= MIIM_DATA;
            info.dwItemData = ULONG_PTR(item);
        } else if (!sub && !separator && item->getIcon()) {
            info.fMask |= MIIM_BITMAP | MIIM_DATA;
            info.hbmpItem = HBMMENU_CALLBACK;
            info.dwItemData = ULONG_PTR(item->getIcon());
        }
        // height sums up the entries since the last column break. With a work area of 1030 and
        // entries of 20 pixels the sum is 1040 after 52 entries, so the 53rd opens a new column
        // and the sum restarts with its 20.
        if (height > metrics.workAreaHeight) {
            info.fType |= MFT_MENUBARBREAK;
            height = 0;
        }
        if (!InsertMenuItemA(handle, UINT(position), TRUE, &info))
            return false;
        height += separator ? metrics.separatorHeight : metrics.itemHeight;
        return true;
    }

    bool removeItem(UMenuItem* item, int32) override
    {
        if (!item || !RemoveMenu(handle, UINT(item->getId()), MF_BYCOMMAND))
            return false;
        const Metrics& metrics = getMetrics();
        height -= item->isSeparator() ? metrics.separatorHeight : metrics.itemHeight;
        // The sum restarts at each column break, so removing entries of earlier columns can take
        // it below 0: with 20 left, two removals of 20 would give -20.
        if (height < 0)
            height = 0;
        return true;
    }

    UMenuItem* track(UMenu* menu, const UPoint& where) override
    {
        int32 command = 0;
        if (TrackResponder& responder = trackResponder()) {
            command = responder(handle, where);
        } else {
            UINT options = TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN;
            if (UController::getMouseDownButtons() == 4)
                options |= TPM_RIGHTBUTTON;
            UController* ui = UController::getInstance();
            HWND owner = ui ? ui->getFrameWindow() : nullptr;
            command = int32(TrackPopupMenu(handle, options, where.h, where.v, 0, owner, nullptr));
        }
        // The click that closed the menu does not reach the window below.
        MSG pending;
        while (PeekMessageA(&pending, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
        }
        return command != 0 && menu ? menu->findItemById(command) : nullptr;
    }

    // The position -1, which getNativeMenuPosition answers for an unknown item, becomes the value
    // with which Windows clears the default entry.
    void setDefaultItem(UMenuItem*, int32 position) override { SetMenuDefaultItem(handle, UINT(position), TRUE); }

    bool updateItem(UMenuItem* item, int32 code) override
    {
        if (!item)
            return false;
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        CmCString text;
        switch (code) {
        case UMenuItem::kTitleChanged:
        case UMenuItem::kMnemonicChanged:
        case UMenuItem::kKeyChanged:
            text = getNativeMenuText(item);
            info.fMask = MIIM_STRING;
            info.dwTypeData = const_cast<char*>(text.text());
            info.cch = UINT(text.length());
            break;
        case UMenuItem::kEnabledChanged:
        case UMenuItem::kCheckedChanged:
            // MIIM_STATE replaces the state as a whole; setting one of the two marks alone would
            // clear the other.
            info.fMask = MIIM_STATE;
            info.fState = (item->isChecked() ? MFS_CHECKED : 0) | (item->isEnabled() ? 0 : MFS_DISABLED | MFS_GRAYED);
            break;
        case 5:
            return false;
        default:
            return true;
        }
        return SetMenuItemInfoA(handle, UINT(item->getId()), FALSE, &info) != 0;
    }

private:
    HMENU handle;
    int32 height;
};

} // namespace nativemenu

using namespace nativemenu;

UNativeMenu* UNativeMenu::create(bool menuBar)
{
    UWinNativeMenu* menu = new UWinNativeMenu(menuBar);
    if (menu->isValid())
        return menu;
    delete menu;
    return nullptr;
}

// An empty responder brings the Windows menu loop back; the answer lets a caller restore what was
// set before.
UNativeMenu::TrackResponder UNativeMenu::setTrackResponder(TrackResponder responder)
{
    TrackResponder previous = trackResponder();
    trackResponder() = responder;
    return previous;
}

const UNativeMenu::Metrics& UNativeMenu::getMetrics()
{
    static const Metrics metrics = computeMetrics();
    return metrics;
}

//------------------------------------------------------------------------------------------------------------
// Mnemonics, positions and texts
//------------------------------------------------------------------------------------------------------------

void assignMenuMnemonics(const CmArray& items)
{
    // Letters taken so far, by byte value. In a single-byte language "Copy", "Close" and "Clear"
    // get C, l and e: C is taken for the second, C and l for the third.
    bool used[256] = {};
    const bool doubleByte = isMultiByteLanguage(CmLanguage::getLanguage());
    for (int32 i = 0; i < items.getCount(); ++i) {
        UMenuItem* item = static_cast<UMenuItem*>(items.at(i));
        const char* text = item->getTitle().text();
        // Such titles may hold no Latin letter, so the untranslated key supplies them when there
        // is one; the letters count in upper case, as the native text shows them in brackets.
        if (doubleByte)
            if (const char* key = CmTranslation::findKey(text))
                text = key;
        uint16 found = 0;
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
            const bool letter = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z');
            if (!letter)
                continue;
            const unsigned char candidate = doubleByte ? uint8(toUpperChar(*c)) : *c;
            if (!used[candidate]) {
                found = candidate;
                used[candidate] = true;
                break;
            }
        }
        item->assignMnemonic(found);
    }
}

// Items that are not entered hold an index but no native place: with A and C entered and B not, C
// has index 2 and position 1. The item itself need not be entered, so the answer also serves as
// the place to insert it.
int32 getNativeMenuPosition(const CmArray& items, const UMenuItem* item)
{
    int32 position = 0;
    for (int32 i = 0; i < items.getCount(); ++i) {
        const UMenuItem* other = static_cast<const UMenuItem*>(items.at(i));
        if (other == item)
            return position;
        if (other->isEntered())
            ++position;
    }
    return -1;
}

CmCString getNativeMenuTitle(const char* title)
{
    CmTextBuilder doubled;
    for (const char* c = title ? title : ""; *c; ++c) {
        if (*c == '&')
            doubled.add('&');
        doubled.add(*c);
    }
    CmCString text;
    if (!doubled.moveTo(text))
        return {}; // out of memory: no text rather than a part of one
    return text;
}

CmCString getNativeMenuText(const UMenuItem* item)
{
    // The only mnemonic marker is the one added below.
    CmCString text = getNativeMenuTitle(item->getTitle().text());
    const UMenu* parent = item->getParentMenu();
    const uint16 mnemonic = item->getMnemonic();
    if (mnemonic != 0 && !(parent && (parent->getFlags() & UMenuItem::kFixedMnemonic))) {
        if (isMultiByteLanguage(CmLanguage::getLanguage())) {
            text.append("(&");
            text.append(char(mnemonic));
            text.append(')');
        } else {
            // The search runs in the doubled text, so the index fits the insertion: "R&&D Tools"
            // with D gives 3 and becomes "R&&&D Tools", shown as "R&D Tools" with the D
            // underlined. A character the title lacks leaves the text unmarked.
            const int32 at = text.find(char(mnemonic));
            if (at >= 0)
                text.insert(at, '&');
        }
    }
    UKeyCode key;
    if (item->getKey(key)) {
        CmCString keyText;
        key.toString(keyText, true);
        text.append('\t');
        text.append(keyText);
    }
    return text;
}
