// An integer value whose choices are the entries of a menu (title and tag, "~-~" for a separator). In
// index mode the integer is the chosen entry's leaf index (its position among the leaves of the menu and
// its submenus, depth first); in tag mode it is the chosen entry's tag, which the range does not limit.
// The text is the chosen entry's title (" - " for none or a separator); steps skip separators.
// buildEntries refills the menu on demand; updateRange brings the range in line.
#pragma once

#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "core/FInterface.h"
#include "ui/controls/values/UIntValue.h"

// The menu value's own interface for components.
class UMenuValueInterface : public FInterface
{
public:
    static const FUID iid;

    virtual void CM_COMCALL setByTag(bool byTag) = 0;   // 3: the range is not updated
    virtual bool CM_COMCALL isByTag() = 0;              // 4
    // The menu's own interface, no reference added; null without a menu.
    virtual UMenuInterface* CM_COMCALL getMenu() = 0;   // 5
    virtual void CM_COMCALL updateRange() = 0;          // 6
    virtual void CM_COMCALL buildEntries() = 0;         // 7

protected:
    ~UMenuValueInterface() {}
};

class UMenuValue : public UIntValue
{
    CM_CLASS_UNREGISTERED (UMenuValue, UIntValue)
public:
    static const char* const kSeparator;  // "~-~"
    // The text of no choice.
    static const char* const kNoChoice;   // " - "
    // The answer to "MenuCanSelect" that leaves an entry's enabled state as it is.
    enum : int32 { kLeaveEnabledState = 100 };

    // Holds the menu, or makes an empty one of its own without one; its entries show no mnemonics.
    explicit UMenuValue(UMenu* menu = nullptr, bool byTag = false);
    // Shares the menu; copies the mode.
    UMenuValue(const UMenuValue& other);
    ~UMenuValue();

    // The creation function offered to components: an empty value in index mode, its value interface.
    static FInterface* createHostInstance();

    // Tag mode: any tag can be set.
    int32 clamp(int32 value) const override;
    // The previous or next entry that is not a separator, through setIntValue; nothing at the ends.
    void decrement() override;
    void increment() override;
    void toString(CmCString& out) const override;
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }

    //--- Slots after those of UValue.
    // Fills the menu; nothing here.
    virtual void buildEntries() {}
    // Empties the menu; nothing here.
    virtual void clearEntries() {}

    // The range is not updated.
    void setByTag(bool on) { byTag = on; }
    bool isByTag() const { return byTag; }
    // Index mode: 0..leaf count - 1 (0..-1 without a menu). Tag mode: the smallest to the largest tag of
    // the leaves (0..0 without any).
    void updateRange();
    UMenuValueInterface* getMenuInterface() { return &menuPart; }

    UMenu* getMenu() const { return menu.get(); }
    // The chosen entry: in tag mode the first with the value's tag, in index mode the leaf at the value.
    UMenuItem* findChosenItem() const;

private:
    // The menu interface of the value, sharing its reference count.
    class MenuPart : public FInterfacePart<UMenuValueInterface, UMenuValue>
    {
    public:
        using FInterfacePart::FInterfacePart;
        void CM_COMCALL setByTag(bool on) override { owner->setByTag(on); }
        bool CM_COMCALL isByTag() override { return owner->isByTag(); }
        UMenuInterface* CM_COMCALL getMenu() override
        {
            UMenu* menu = owner->getMenu();
            return menu ? menu->getMenuInterface() : nullptr;
        }
        void CM_COMCALL updateRange() override { owner->updateRange(); }
        void CM_COMCALL buildEntries() override { owner->buildEntries(); }
    };

    void step(int32 direction);

    MenuPart menuPart;
    CmRef<UMenu> menu;
    bool byTag;
};
