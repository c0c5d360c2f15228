// A named snapshot of the panel and document windows: one state per window (the ID of the factory that
// stored it and the window's attributes), the stacking order, the screen size at capture, an ID for the
// numbered commands and the flags workspace and locked. A layout captures the current windows and
// restores them: it re-creates the recorded windows through their factories, closes the managed windows
// it lacks, stacks and activates them again and scales them down to a smaller screen.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmDLinkedList.h"

#include <vector>

class FAttributes;
class UWindow;
class UWindowFactory;
class URect;

class UWindowState : public CmObject
{
    CM_CLASS(UWindowState, CmObject)
public:
    UWindowState() : attributes(nullptr) {}
    explicit UWindowState(const char* factoryId) : factoryId(factoryId), attributes(nullptr) {}
    // The factory ID and a copy of the attributes.
    UWindowState(const UWindowState& other);
    ~UWindowState();

    const CmCString& getFactoryId() const { return factoryId; }
    FAttributes* getAttributes() const { return attributes; }
    // Fresh attributes filled by the factory; its answer.
    bool store(UWindowFactory* factory, UWindow* window, int32 context);
    // The registered factory of the ID makes the window from the attributes; null without either.
    UWindow* restoreWindow(int32 context);
    // The recorded frame: false without attributes, for a minimized window or without "Position".
    bool getFrame(URect& out, CmCString& factory) const;

    // "Factory ID" and "State".
    bool storeAttributes(FAttributes& target) override;
    bool restoreAttributes(FAttributes& source) override;

private:
    CmCString factoryId;
    FAttributes* attributes;
};

class UWindowLayout : public CmObject
{
    CM_CLASS(UWindowLayout, CmObject)
public:
    enum Flags : uint16 { kCaptured = 0x02, kWorkspace = 0x04, kLocked = 0x08 };
    // The most states and stacking entries a stored layout may name.
    enum : int32 { kMaxStates = 1000 };

    UWindowLayout();
    explicit UWindowLayout(const char* name);
    // A deep copy.
    UWindowLayout(const UWindowLayout& other);
    ~UWindowLayout();

    const CmCString& getName() const { return name; }
    void setName(const char* text) { name = text ? text : ""; }
    int32 getId() const { return id; }
    void setId(int32 value) { id = value; }
    uint16 getFlags() const { return flags; }
    bool hasFlag(uint16 flag) const { return (flags & flag) != 0; }
    void setFlag(uint16 flag, bool on) { flags = on ? uint16(flags | flag) : uint16(flags & ~flag); }
    bool isLocked() const { return hasFlag(kLocked); }
    int32 getScreenWidth() const { return screenWidth; }
    int32 getScreenHeight() const { return screenHeight; }
    int32 countStates() const { return states.getCount(); }
    UWindowState* getState(int32 index) const;
    const std::vector<int32>& getZOrder() const { return zOrder; }
    bool getStateFrame(int32 index, URect& out, CmCString& factory) const;

    // Records the panel and document windows that a factory knows.
    bool capture(int32 context);
    // Re-creates and arranges the windows; false without a capture.
    bool restore(int32 context);
    // Restores one window from the first state of its factory; true when the factory gave that window.
    bool restoreWindow(int32 context, UWindow* window);
    // Moves (and, when sizable, sizes) a restored window by the screen ratios.
    static void scaleWindow(UWindow* window, UWindowState* state, double sx, double sy);
    // The layout being restored now; null when none.
    static UWindowLayout* getRestoring();

    bool isEqual(const CmObject* other) const override { return other == this; }
    // "Name", "Window States", "Z-Order", "ScreenWidth", "ScreenHeight", "Locked", "ID".
    bool storeAttributes(FAttributes& target) override;
    // Appends the states read; stacking entries that name no state are left out.
    bool restoreAttributes(FAttributes& source) override;

private:
    int32 id;
    CmCString name;
    CmDLinkedList states; // owning
    std::vector<int32> zOrder;
    uint16 flags;
    int32 screenWidth;
    int32 screenHeight;
};
