// The menu value that shows which port a bound port is connected to and offers the ports it can connect to:
// "Not Connected" (tag 0), then the ports the filter selects in groups, each tagged with its serial number.
// Choosing only sets the value; the value's target makes the connection. It follows the bound port's
// connections and the registry's notices. Option menus with the "popupselect" style show its ports in the
// selection popup, with what each port is already connected to. Main thread only.
#pragma once

#include "core/FInterface.h"
#include "studio/ports/PPortFilter.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/values/UMenuValue.h"

class PPort;

// The interface through which option menus open a port value's selection popup in place of their list.
typedef UMenuPopupInterface PPortSelectionInterface;

class PPortValue : public UMenuValue
{
    CM_CLASS_UNREGISTERED (PPortValue, UMenuValue)
public:
    // Copies the filter (leaving out alias ports) and binds the port; joins the values the registry tells.
    PPortValue(PPort* boundPort, const PPortFilter& filter);
    // Shares the bound port with a reference of its own; neither a dependant nor told by the registry.
    PPortValue(const PPortValue& other);
    ~PPortValue();

    // Follows a new port (null for none): the filter offers the ports of the other direction, and the
    // value shows the port's first registered connection.
    void bind(PPort* port);
    // The port's serial number, 0 for null.
    bool selectPort(PPort* port);
    void updateFromBound();
    // The registered port whose serial number is the value.
    PPort* getCurrentPort() const;
    PPort* getBoundPort() const { return boundPort; }
    const PPortFilter& getFilter() const { return filter; }

    // Slots after those of UMenuValue.
    virtual const char* getNoneText() const;

    // Code 1 from the bound port: its connections changed.
    void update(CmObject* subject, int32 code) override;
    void getStringForValue(int32 value, CmCString& out) const override;
    void toString(CmCString& out) const override;
    void buildEntries() override;
    // Removes every entry of the menu.
    void clearEntries() override;
    // The selection interface; everything else as a menu value.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

    // The selection popup of the ports at the screen point; true when a port (or "Not Connected") was chosen.
    bool showSelectionMatrix(const UPoint* where);

    // Every registry notice comes here first.
    static void portChanged(PPort* port, int32 code);

private:
    // The selection interface of the value, sharing its reference count.
    class SelectionPart : public FInterfacePart<PPortSelectionInterface, PPortValue>
    {
    public:
        using FInterfacePart::FInterfacePart;
        void CM_COMCALL showPopup(const UPoint& where) override { owner->showSelectionMatrix(&where); }
    };

    SelectionPart selectionPart;
    PPort* boundPort;
    PPortFilter filter;
};
