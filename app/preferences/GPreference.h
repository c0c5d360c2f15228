// A preference item: one setting that the user changes in the preference editor. The item connects its
// owner (who keeps the real setting), the settings store (a group and a key) and the editor (which asks
// for the item's view, resets, applies, and stores the item into preference configurations). The base
// keeps the texts; the item classes keep the setting.
#pragma once

#include "core/CmCString.h"
#include "core/GModel.h"

class FDefaults;
class URect;
class UView;

class GPreference : public GModel
{
    CM_CLASS(GPreference, GModel)
public:
    // name: the text the editor shows (owners pass translated texts). Title, group and entry empty.
    explicit GPreference(const char* name = nullptr);
    GPreference(const GPreference& other);
    ~GPreference() {}

    //--- Slots after those of GModel.
    // The item's default into what its page shows ("Defaults").
    virtual void updateValues() {}
    // What the page shows into the item's setting (Apply, OK).
    virtual void applyValues() {}
    // The row (or whole page) that shows the item; none in the base.
    virtual UView* createView(const URect& frame);
    // The editor closes: the item forgets the views and edit objects of its page.
    virtual void viewClosed() {}
    // Shown as a row on its page (true), or as a page of its own in the page tree (false).
    virtual bool isPageRow() { return false; }
    // The sort key among the rows of a page (ascending).
    virtual void setTitle(const char* text) { title = text; }
    virtual const CmCString& getTitle() const { return title; }
    // The settings group and key of the setting.
    virtual void setLocation(const char* groupName, const char* entryName);
    // Group text directly followed by entry text; false (nothing written) when the entry is empty.
    virtual bool getPagePath(CmCString& out) const;
    // A page path without a settings location: the owner persists the setting itself.
    virtual void setPagePath(const char* text);
    // Writes the setting into the settings store (or a file of the item's own); false when a file of its
    // own could not be written.
    [[nodiscard]] virtual bool saveSettings() { return true; }
    virtual void loadSettings() {}

    const CmCString& getGroup() const { return group; }
    const CmCString& getEntry() const { return entry; }
    // Set while the editor shows or restores the item; Apply and OK act on touched items only.
    bool isTouched() const { return touched; }
    void setTouched(bool state) { touched = state; }

protected:
    // The item's settings group (made when missing); null without group or entry, or when the store
    // refuses groups.
    FDefaults* getSettingsGroup() const;

    CmCString title;
    CmCString group;
    CmCString entry;
    bool touched;
};
