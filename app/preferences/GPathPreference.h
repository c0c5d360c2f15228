// A path preference: the owner's path object is the live setting (the item holds a reference to it) and a
// copy made at construction is the default. While the editor shows the item's row, the row's path
// selector holds the edited path; "Defaults" resets the live path at once, Apply and OK take the
// selector's path over. The path persists as an "FNPath" object under the item's settings group and key.
#pragma once

#include "app/preferences/GPreference.h"
#include "core/CmRef.h"

class FNPath;
class UPathSelectorView;

class GPathPreference : public GPreference
{
    CM_CLASS(GPathPreference, GPreference)
public:
    GPathPreference() : GPathPreference("", nullptr) {}
    // Takes a reference on the path (null: an item without a setting).
    GPathPreference(const char* name, FNPath* path);
    // The same live path, a copy of the default, no selector.
    GPathPreference(const GPathPreference& other);
    ~GPathPreference();

    //--- GPreference
    void updateValues() override;
    void applyValues() override;
    // A path selector with a browse button, showing a copy of the live path.
    UView* createView(const URect& frame) override;
    void viewClosed() override { selector = nullptr; }
    bool isPageRow() override { return true; }
    // A copy of the path is stored under the key when the key is missing.
    void setLocation(const char* groupName, const char* entryName) override;
    [[nodiscard]] bool saveSettings() override;
    // The path copies a stored "FNPath"; without one it stays as it is.
    void loadSettings() override;

    //--- CmObject: the selector's path while the row is shown, else the live path.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The row's path selector (owned by the row's page): its path becomes a copy of the live path.
    void attachSelector(UPathSelectorView* view);

    FNPath* getPath() const { return path; }
    FNPath* getDefaultPath() const { return defaultPath; }
    UPathSelectorView* getSelector() const { return selector; }

private:
    // The selector's path as a native path, or null.
    FNPath* selectorPath() const;
    void refreshSelector();

    CmRef<FNPath> path;
    CmRef<FNPath> defaultPath;
    UPathSelectorView* selector;
};
