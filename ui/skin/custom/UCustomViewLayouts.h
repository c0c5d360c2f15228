// The layouts of an extended custom view: several whole custom view settings ("customsettings" elements
// whose names share a prefix) of which one is shown at a time. The one chosen last is remembered in the
// settings store (group named like the layouts, key "Layout"). As a controller the layouts hand out the
// "customview.visible." values of every layout's items; each follows the item of the current layout, or
// nothing while that layout lacks the item.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValueList.h"

class FDefaultPool;
class FMessage;
class UCustomViewSettings;
class UExtCustomView;
class UIDescription;
class UMenu;

// One layout: the name of its "customsettings" element, its title and flags.
class UCustomLayoutItem : public CmObject
{
    CM_CLASS_UNREGISTERED(UCustomLayoutItem, CmObject)
public:
    enum : int32 { kDefault = 0x2 };

    UCustomLayoutItem(const char* name, const char* title);
    UCustomLayoutItem(const UCustomLayoutItem& other);
    ~UCustomLayoutItem() {}

    const CmCString& getName() const { return name; }
    const CmCString& getTitle() const { return title; }
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }
    bool isDefault() const { return (flags & kDefault) != 0; }

private:
    UCustomLayoutItem& operator=(const UCustomLayoutItem&) = delete;

    CmCString name;
    CmCString title;
    int32 flags;
};

class UCustomViewLayouts : public CmObject, public UHandler
{
    CM_CLASS_UNREGISTERED(UCustomViewLayouts, CmObject)
public:
    static const char* const kLayoutKey; // "Layout"

    explicit UCustomViewLayouts(const char* name);
    UCustomViewLayouts(const UCustomViewLayouts&) = delete;
    ~UCustomViewLayouts();

    // Takes over the caller's reference.
    void addLayout(UCustomLayoutItem* item);
    int32 countLayouts() const { return layouts.getCount(); }
    UCustomLayoutItem* getLayout(int32 index) const;
    // The first layout of the name (default case mode).
    UCustomLayoutItem* findLayout(const char* layoutName) const;

    // New settings (the caller's reference) for the layout remembered under "Layout" when there is such a
    // layout, else the first default layout, else the first; null without layouts or element. They know
    // the layouts as their owner and the named values follow them.
    UCustomViewSettings* createCurrentSettings();
    // Switches the view to the layout (nothing when it is the current one): the current settings store
    // their state and go; new settings from the layout's element are attached to the view and, while the
    // view is attached, restored and built at once (else at the next attachment).
    void selectLayout(UCustomLayoutItem* layout);
    // "Layout" (translated): one entry per layout, tagged with its position, the current one checked; the
    // caller owns it.
    UMenu* buildLayoutMenu();
    // The current layout's name under "Layout" (the process-wide store when none is given).
    void rememberLayout(const char* layoutName, FDefaultPool* pool = nullptr);

    // The view that shows the layouts, and its controller (retained).
    void setView(UExtCustomView* extView, UHandler* handler);
    UExtCustomView* getView() const { return view; }
    // The settings the view shows, or null.
    UCustomViewSettings* getCurrentSettings() const;
    const CmCString& getName() const { return name; }
    // The description the layouts read their elements from: the one given, else the skin manager's.
    void setDescription(UIDescription* source);

    //--- CmObject: "MenuSelect" with "Tag" selects the layout at that position (1); else 0.
    int32 handleMessage(FMessage& message) override;

    //--- UHandler: the named values first, then the view's controller.
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }
    CmObject* getObjectByName(const char* objectName) override;
    bool testCondition(const char* conditionName) override;
    UHandler* getSubHandler(const char* subName) override;

private:
    UIDescription* descriptionOf() const;
    // Whether some layout's element declares an item of the name.
    bool declaresItem(const char* itemName) const;
    // Each value proxy follows the item of its name in the settings (null: nothing).
    void bindValues(UCustomViewSettings* settings);

    CmCString name;
    CmLinkedList layouts; // owning UCustomLayoutItems
    UValueList values;    // value proxies by their full names
    UExtCustomView* view; // not owned
    UHandler* handler;    // retained
    UIDescription* description; // retained, or null: the skin manager's
};
