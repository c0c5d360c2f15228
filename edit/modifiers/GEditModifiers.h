// Edit modifiers: which modifier keys (Shift 1, Alt 2, Ctrl 4, Meta 8) select a variant of a mouse action,
// such as copying instead of moving in a drag. Code that offers a variant registers a named set of actions
// with default masks in the process-wide pool; at the moment of the gesture it asks whether the keys held
// equal its action's mask (a mask of 0 never matches). The user reassigns the masks on the preference page
// "Edit Modifiers", which stores the pool in the settings file of that name.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttributeSet.h"

// One named set of actions, each with its modifier mask, listed in name order.
class GEditModifiers : public CmObject
{
    CM_CLASS(GEditModifiers, CmObject)
public:
    explicit GEditModifiers(const char* name = nullptr);
    GEditModifiers(const GEditModifiers& other);
    ~GEditModifiers() {}

    const CmCString& getName() const { return name; }

    // Sets or creates the action.
    void setModifiers(const char* action, int32 mask);
    // 0 when the action is missing.
    int32 getModifiers(const char* action) const;
    int32 getCount() const;
    // Null outside the range; an action without name gives "".
    const char* getActionName(int32 index) const;
    int32 getModifiersAt(int32 index) const;
    bool setModifiersAt(int32 index, int32 mask);
    // The action's mask is not 0 and equals the mask held now.
    bool isHeld(const char* action, int32 heldMask) const;

    // Each action as a text member: the mask's text, "none" for 0.
    bool storeAttributes(FAttributes& attributes) override;
    // Each registered action whose text member is there takes the mask the text names; others stay.
    bool restoreAttributes(FAttributes& attributes) override;

    // The text form of a mask ("Shift+Ctrl+Alt+Meta" order; "" for 0) and its reading (0 for "none" and
    // anything that names no modifier).
    static CmCString maskToText(int32 mask);
    static int32 textToMask(const char* text);

private:
    CmCString name;
    FAttributeSet actions;
};

// The sets, in the order they were added; the pool owns them.
class GEditModifierPool : public CmObject
{
    CM_CLASS(GEditModifierPool, CmObject)
public:
    GEditModifierPool();
    // Clones of every set.
    GEditModifierPool(const GEditModifierPool& other);
    ~GEditModifierPool() {}

    // The process-wide pool (lives for the whole run).
    static GEditModifierPool* getGlobal();
    // Lets the global pool register the preference page when its first set is added.
    static void enablePreferencePage();
    static bool isPreferencePageEnabled();

    // Takes over the caller's reference.
    void add(GEditModifiers* set);
    // The first set of the name (default case mode); null when none.
    GEditModifiers* find(const char* name) const;
    GEditModifiers* getAt(int32 index) const;
    int32 getCount() const { return sets.getCount(); }

    // Exchanges the sets of the two pools (tests set the global pool's sets aside with it).
    void swapSets(GEditModifierPool& other);

    // One nested list per set, under the set's name.
    bool storeAttributes(FAttributes& attributes) override;
    // Every set already in the pool takes its nested list when there is one; sets the pool does not know
    // are ignored.
    bool restoreAttributes(FAttributes& attributes) override;

    // The mask of an action of a set of the global pool; 0 when the set or the action is missing.
    static int32 getGlobalModifiers(const char* setName, const char* action);
    // The action of a set of the global pool is assigned and its mask equals the keys held now.
    static bool isGlobalModifierHeld(const char* setName, const char* action);

private:
    // The page "Edit Modifiers" joins the preference manager (when there is one) under "Editing".
    static void registerPreferencePage();

    CmArray sets;
};
