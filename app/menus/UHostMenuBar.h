// The host object through which a component adds command items to the application's menu bar and takes
// them out again, and reaches the bar's own interface. It holds nothing: every call works on the UI
// controller's menu bar. A component gets a new one through the host class registry.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/FInterface.h"
#include "platform/components/FHostInterfaces.h"

class UMenuBar;

class UHostMenuBar : public CmObject
{
    CM_CLASS_UNREGISTERED(UHostMenuBar, CmObject)
public:
    UHostMenuBar() : barPart(this) {}

    static const FUID iid;
    // The host class getter: a new object's interface (the caller has the initial reference).
    static FInterface* createHostInstance();

    // Its own interface; the menu bar interface is asked of the application's bar (0x80004002 without
    // one); everything else of CmObject.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    UHostMenuBarInterface* getHostBarInterface() { return &barPart; }

    // 0x80004005 without an application model or a bar; 0x80070057 when the bar has no menu of that name.
    tresult insertCommandItem(int32 tag, const char* menuName, const char* title, int32 separatorIndex,
                              const char* category, const char* name);
    // 0 and nothing done while the program quits; 0x80004005 without an application model or a bar.
    tresult removeCommandItems(int32 tag);

    // The name that marks the items added with the tag: its unsigned 64-bit decimal text, the tag
    // widened with its sign.
    static CmCString markOf(int32 tag);

private:
    UHostMenuBar(const UHostMenuBar&) = delete;

    class BarPart : public FInterfacePart<UHostMenuBarInterface, UHostMenuBar>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL insertCommandItem(int32 tag, const char* menuName, const char* title, int32 separatorIndex,
                                             const char* category, const char* name) override
        {
            return owner->insertCommandItem(tag, menuName, title, separatorIndex, category, name);
        }
        tresult CM_COMCALL removeCommandItems(int32 tag) override { return owner->removeCommandItems(tag); }
    };

    // The UI controller's bar when the application object is the application model, else null.
    static UMenuBar* applicationBar();

    BarPart barPart;
};
