// Native popup menus as a person sees and answers them: the entries of a popup's menu handle (texts
// without mnemonic marks and key texts, "~-~" for separators, submenus as "title >"), and a scope that
// answers every popup through the native menu's track responder with a picking function, as the person
// would (a greyed entry or a separator cannot be chosen).
#pragma once

#include "app/menus/UNativeMenu.h"
#include "ui/platform/drawing/UPoint.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace popuptest {

struct Entry
{
    std::string text; // "~-~" for a separator
    UINT id = 0;
    bool greyed = false;
    bool checked = false;
    HMENU submenu = nullptr;
};

inline std::vector<Entry> entriesOf(HMENU menu)
{
    std::vector<Entry> entries;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        char buffer[256] = {0};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE | MIIM_STATE;
        info.dwTypeData = buffer;
        info.cch = sizeof(buffer) - 1;
        if (!GetMenuItemInfoA(menu, UINT(i), TRUE, &info))
            continue;
        Entry entry;
        if (info.fType & MFT_SEPARATOR) {
            entry.text = "~-~";
        } else {
            for (const char* c = buffer; *c && *c != '\t'; ++c)
                if (*c != '&')
                    entry.text += *c;
        }
        entry.id = info.wID;
        entry.greyed = (info.fState & MFS_GRAYED) != 0;
        entry.checked = (info.fState & MFS_CHECKED) != 0;
        entry.submenu = info.hSubMenu;
        entries.push_back(entry);
    }
    return entries;
}

// The texts of the entries, a submenu followed by " >", a checked entry by " (checked)".
inline std::vector<std::string> textsOf(HMENU menu)
{
    std::vector<std::string> texts;
    for (const Entry& entry : entriesOf(menu))
        texts.push_back(entry.text + (entry.submenu ? " >" : "") + (entry.checked ? " (checked)" : ""));
    return texts;
}

// The command of the entry at the position, as a click on it gives it: 0 for a greyed entry, a separator,
// a submenu or a position outside the menu.
inline int32 commandAt(HMENU menu, int32 position)
{
    std::vector<Entry> entries = entriesOf(menu);
    if (position < 0 || position >= int32(entries.size()))
        return 0;
    const Entry& entry = entries[size_t(position)];
    return entry.greyed || entry.submenu || entry.text == "~-~" ? 0 : int32(entry.id);
}

// The command of the first entry with that text, searched through the submenus; 0 when none can be chosen.
inline int32 commandTitled(HMENU menu, const std::string& text)
{
    for (const Entry& entry : entriesOf(menu)) {
        if (entry.submenu) {
            if (int32 id = commandTitled(entry.submenu, text))
                return id;
        } else if (entry.text == text) {
            return entry.greyed ? 0 : int32(entry.id);
        }
    }
    return 0;
}

// Answers every popup while it lives; counts the popups and keeps the last one's point and entries.
class PopupAnswer
{
public:
    typedef std::function<int32(HMENU menu)> Picker;

    explicit PopupAnswer(Picker pick = nullptr) : picker(std::move(pick))
    {
        previous = UNativeMenu::setTrackResponder([this](HMENU menu, const UPoint& where) {
            ++count;
            at = where;
            texts = textsOf(menu);
            return picker ? picker(menu) : 0;
        });
    }
    ~PopupAnswer() { UNativeMenu::setTrackResponder(previous); }
    PopupAnswer(const PopupAnswer&) = delete;
    PopupAnswer& operator=(const PopupAnswer&) = delete;

    Picker picker;
    int count = 0;
    UPoint at;
    std::vector<std::string> texts;

private:
    UNativeMenu::TrackResponder previous;
};

} // namespace popuptest
