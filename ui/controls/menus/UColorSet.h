// A named, ordered list of named colours with a second list of default entries the set can be reset
// to. It stores itself in binary and attribute archives, can be made by class name, and signals its
// dependants once per change (or once for everything done while changes are held). A skin's default
// scheme can override any entry's colour by a colour named "ColorSet.<set>.<index>.<entry>".
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

#include <vector>

class UColor;

class UColorSet : public CmObject
{
    CM_CLASS (UColorSet, CmObject)
public:
    enum Flags : uint16 {
        kFixedSize = 0x01,
        kColorChanged = 0x02,
        kEntriesChanged = 0x04,
        kNameChanged = 0x08,
        kHeld = 0x10
    };

    explicit UColorSet(const char* name = nullptr);
    UColorSet(const UColorSet& other);
    ~UColorSet() {}

    //--- Reading
    int32 countColors() const { return int32(colors.size()); }
    // One shared colour that the next call overwrites; white outside the entries.
    const UColor& getColor(int32 index) const;
    // "Index out of range!" outside the entries.
    const CmCString& getColorName(int32 index) const;
    const UColor& getColorByName(const char* name) const;
    // The first entry of that colour, -1 when none.
    int32 indexOfColor(const UColor& color) const;
    // The last entry of that name (default case mode); -1 and false when none.
    bool findColorName(const char* name, int32& index) const;
    const CmCString& getName() const { return nameOfSet; }
    uint16 getFlags() const { return flags; }
    int32 countDefaults() const { return int32(defaultColors.size()); }

    //--- Changing: each ends with one signal unless changes are held.
    void setName(const char* name);
    void setColor(int32 index, const UColor& color);
    void setColorByName(const char* name, const UColor& color);
    // Signals even for an index outside the entries.
    void setColorName(int32 index, const char* name);
    // Inserted at an index within the entries, else appended; the default scheme's colour of the entry's
    // key replaces the given one.
    void addColor(const char* name, const UColor& color, int32 index);
    void removeColor(int32 index);
    void removeAllColors();
    void resetToDefaults();
    // The entries become the defaults; nothing is signalled.
    void storeAsDefaults();
    void setFixedSize(bool on) { flags = on ? uint16(flags | kFixedSize) : uint16(flags & ~kFixedSize); }
    // Holding collects the changes; the release signals them once.
    void holdChanges(bool hold);
    void increaseSaturation(int32 amount);
    void decreaseSaturation(int32 amount);
    void increaseLightness(int32 amount);
    void decreaseLightness(int32 amount);

    //--- Persistence: all answer true. Loading stops at the first read that fails and never reads more
    // entries than the remaining bytes can hold.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    // One signal (code 1) for the changes collected, unless held.
    void notifyChanges();
    void removeEntry(int32 index);
    // Adds the amount (negative: subtracts) to lightness (component 1) or saturation (component 2),
    // within 0..255.
    void adjustHLS(int32 component, int32 amount);
    bool holdInternally();
    void releaseInternal(bool wasHeld);

    std::vector<uint32> colors;
    std::vector<uint32> defaultColors;
    std::vector<CmCString> names;
    std::vector<CmCString> defaultNames;
    CmCString nameOfSet;
    uint16 flags;
};
