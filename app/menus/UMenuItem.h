// A menu item: title, name, mnemonic, flags, identifier and icon. Items live in a UMenu (or, for the
// top-level menus, in a UMenuBar); the native menus that mirror them are kept up to date item by item
// through `update`. An item's identifier is unique among living items and serves as the native command
// identifier. Components reach an item through its item interface part (see UMenuInterfaces.h).
#pragma once

#include "app/menus/UMenuInterfaces.h"
#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/FInterface.h"

class CmString;
class UKeyCode;
class UMenu;
class UMenuBar;
class UNativeMenu;

class UMenuItem : public CmObject
{
    CM_CLASS_UNREGISTERED(UMenuItem, CmObject)
public:
    enum Flags : uint32 {
        kEnabled = 0x1,
        kChecked = 0x2,
        kHidden = 0x8,
        kRealized = 0x20,      // entered in the native menu of the parent
        kFixedState = 0x40,    // canSelect answers the enabled bit and asks nobody
        kDisabledByBar = 0x10, // the bar is disabled
        kStaysEnabled = 0x80,  // setEnabled (false) is ignored
        kNoCleanUp = 0x100,    // cleanUp leaves the menu alone
        kNeverHidden = 0x200,  // setHidden and cleanUp leave the item visible
        kFixedMnemonic = 0x400, // on a menu: its items show no mnemonic; on an item: its mnemonic is fixed
        kOwnsTarget = 0x800,   // a command item holds a reference to its target
        kOwnerDrawn = 0x1000   // a submenu whose entry the program draws
    };
    // What changed, for the native update.
    enum UpdateCode : int32 { kTitleChanged = 0, kEnabledChanged = 1, kCheckedChanged = 2, kMnemonicChanged = 3, kKeyChanged = 4 };
    enum : int32 { kMaxTitleLength = 100 };

    // A null title is empty; bit 0 (enabled) is added to the flags; the icon is counted.
    UMenuItem(const char* title, uint32 flags = 0, CmObject* icon = nullptr);
    // A copy has an identifier of its own, no parent and no native entry.
    UMenuItem(const UMenuItem& other);
    ~UMenuItem();

    virtual bool isSeparator() const { return false; }
    virtual UMenu* getSubMenu() { return nullptr; }
    virtual void setEnabled(bool enable);
    virtual void setChecked(bool) {}
    virtual CmObject* getIcon() const { return icon; }
    virtual bool setTarget(CmObject*, bool) { return false; }
    virtual CmObject* getTarget() const { return nullptr; }
    virtual void setKey(const UKeyCode&) {}
    virtual bool getKey(UKeyCode&) const { return false; }
    // Whether the item can be chosen now (a menu: updates its items first).
    virtual bool canSelect() = 0;
    // Carries the item out; false when it does nothing.
    virtual bool select() { return false; }
    // Builds and destroys the native side (a menu: its native menu and those of its submenus).
    virtual void createNative() = 0;
    virtual void destroyNative() = 0;
    // The number sent as "Tag"; 0 for items that are no command items.
    virtual int32 getTag() const { return 0; }

    // The item interface, the all-zero identifier (the object itself, no reference added) and those of
    // CmObject.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    UMenuItemInterface* getItemInterface() { return &itemPart; }
    // The item behind an interface pointer of a component; null when it leads to no item.
    static UMenuItem* fromInterface(FInterface* unknown);
    static const FUID itemIid;

    // Longer titles keep their first 96 characters and get "...".
    void setTitle(const char* text);
    const CmCString& getTitle() const { return title; }
    void setName(const char* text) { name = text ? text : ""; }
    const CmCString& getName() const { return name; }
    // Ignored when the item's mnemonic is fixed (bit 0x400).
    void setMnemonic(uint16 character);
    uint16 getMnemonic() const { return mnemonic; }
    // Hides or shows the item, also in a realized parent's native menu.
    void setHidden(bool hide);
    bool isHidden() const { return (flags & kHidden) != 0; }
    bool isEnabled() const { return (flags & kEnabled) != 0; }
    bool isChecked() const { return (flags & kChecked) != 0; }
    // Entered in the native menu of the parent (bit 0x20).
    bool isEntered() const { return (flags & kRealized) != 0; }
    uint32 getFlags() const { return flags; }
    void setFlag(uint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    int32 getId() const { return id; }

    CmObject* getParent() const { return parent; }
    void setParent(CmObject* holder) { parent = holder; }
    // The parent when it is a menu, else null.
    UMenu* getParentMenu() const;
    // The index in the parent menu; -1 when the parent is no menu.
    int32 getIndex() const;
    // "/MainMenu/" and the names of the menus from the bar down to the item, joined by "/" (empty names
    // are first set from the title's untranslated key); true when the chain of parents ends at a bar.
    bool getPath(CmString& out);
    // Clears the check marks of the parent menu's items, then checks this one.
    void checkExclusive();

    // Carries a change (UpdateCode) into the parent's native menu when the item is realized; false when
    // the native update failed.
    bool update(int32 code);
    // The automatic mnemonic assignment: kept when the mnemonic is fixed; a change updates the native
    // text.
    void assignMnemonic(uint16 character);

protected:
    // The item as components see it, sharing the item's reference count.
    class ItemPart : public FInterfacePart<UMenuItemInterface, UMenuItem>
    {
    public:
        using FInterfacePart::FInterfacePart;
        int32 CM_COMCALL getKind() override;
        const char* CM_COMCALL getTitle() override { return owner->title.text(); }
        void CM_COMCALL setTitle(const char* text) override { owner->setTitle(text); }
        UMenuInterface* CM_COMCALL getParentMenu() override;
        int32 CM_COMCALL getState() override;
        tresult CM_COMCALL setState(int32 state) override;
        int32 CM_COMCALL getTag() override { return owner->getTag(); }
        void CM_COMCALL setTag(int32 tag) override;
        tresult CM_COMCALL setTarget(UMenuTargetInterface* target) override;
        UMenuTargetInterface* CM_COMCALL getTarget() override;
    };

    ItemPart itemPart;
    CmCString title;
    CmCString name;
    uint16 mnemonic;
    uint32 flags;
    int32 id;
    CmObject* parent;
    CmObject* icon;
};
