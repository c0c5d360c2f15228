// A named snapshot of the panel and document windows: one state per window (the ID of the factory that
// stored it and the window's attributes), the stacking order, the screen size at capture, an ID for the
// numbered commands and the flags workspace and locked. A layout captures the current windows and
// restores them: it re-creates the recorded windows through their factories, closes the managed windows
// it lacks, stacks and activates them again and scales them down to a smaller screen. Layouts are stored
// as attributes and in a binary form; a stored binary layout is read apart and taken over only whole.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"

#include <vector>

class FArchive;
class FAttributes;
class FMemoryStream;
class FStream;
class UWindow;
class UWindowFactory;
class URect;

class UWindowState : public CmObject
{
    CM_CLASS(UWindowState, CmObject)
public:
    // The most bytes a state of the older binary form may hold.
    enum : int32 { kMaxLegacyBytes = 1048575 };

    UWindowState();
    explicit UWindowState(const char* factoryId);
    // The factory ID and a copy of the attributes (not the older form's bytes).
    UWindowState(const UWindowState& other);
    ~UWindowState();

    const CmCString& getFactoryId() const { return factoryId; }
    FAttributes* getAttributes() const { return attributes; }
    // The bytes of a state read from a binary layout older than version 4; nothing interprets them.
    FMemoryStream& getLegacyBytes() const { return *legacyBytes; }
    // Fresh attributes filled by the factory; its answer.
    bool store(UWindowFactory* factory, UWindow* window, int32 context);
    // The registered factory of the ID makes the window from the attributes; null without either.
    UWindow* restoreWindow(int32 context);
    // The recorded frame: false without attributes, for a minimized window or without "Position".
    bool getFrame(URect& out, CmCString& factory) const;

    // "Factory ID" and "State".
    bool storeAttributes(FAttributes& target) override;
    bool restoreAttributes(FAttributes& source) override;
    // The older binary form: the factory ID, a 32-bit byte count (at most kMaxLegacyBytes) and the
    // bytes, which replace the attributes. A state that does not read stays as it was.
    bool load(FArchive& archive) override;
    // The older binary form from the stream; null, or the reason it was refused.
    [[nodiscard]] const char* readLegacy(FStream& stream);

private:
    CmCString factoryId;
    CmRef<FMemoryStream> legacyBytes;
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
    // "Name", "Window States", "Z-Order", "ScreenWidth", "ScreenHeight", "Locked", "ID"; false, storing
    // nothing, with more than kMaxStates states or a stacking entry that names no state or one named before.
    bool storeAttributes(FAttributes& target) override;
    // Appends the states read; stacking entries that name no state are left out.
    bool restoreAttributes(FAttributes& source) override;
    // The binary form, version 5: name, states as attribute sets, stacking entries, flags and screen
    // size (not the ID). A layout the reader would refuse is not written.
    bool save(FArchive& archive) override;
    // Versions 0 to 5. The layout changes only when the whole stored layout reads.
    bool load(FArchive& archive) override;
    // Why the last binary save or load was refused; empty after one that succeeded.
    const char* getBinaryError() const { return binaryError; }

private:
    // Reads the binary form into this (fresh) layout; null, or the reason it was refused.
    const char* readBinary(FArchive& archive, FStream& stream);
    // Takes over the name, states, stacking entries, flags and screen size of a layout read apart.
    void takeContent(UWindowLayout& read);

    int32 id;
    CmCString name;
    CmArray states; // owning; reached by index
    std::vector<int32> zOrder;
    uint16 flags;
    int32 screenWidth;
    int32 screenHeight;
    const char* binaryError;
};
