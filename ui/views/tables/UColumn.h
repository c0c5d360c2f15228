// One column of a table: a width with its minimum, a number that stays when the column moves, a name
// whose translation (unless literal) is the title shown in the header, a tool-tip text and flag bits.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class UColumn : public CmObject
{
    CM_CLASS(UColumn, CmObject)
public:
    enum Flags : uint32 {
        kColumnMovable = 0x01,
        kColumnVisible = 0x02,
        kColumnSortable = 0x04,
        kColumnHideable = 0x08,
        kColumnLiteralTitle = 0x10,
        kColumnFixedWidth = 0x20
    };

    // Widths and minimum widths lie in 0..kMaxWidth: the sums a table forms of them never wrap. Stored
    // widths outside are refused.
    enum : int32 { kMaxWidth = 10000 };
    static bool isWidth(int64 width) { return width >= 0 && width <= kMaxWidth; }
    // The width the program asks for, held within 0..kMaxWidth.
    static int32 fitWidth(int32 width) { return width < 0 ? 0 : width > kMaxWidth ? int32(kMaxWidth) : width; }

    // A minimum width of -1 is the width itself; flags 0x3 translated, 0x13 literal. The list numbers it.
    UColumn(int32 width, const char* name, int32 minWidth, bool translate, const char* tip);
    UColumn(const UColumn& other);
    ~UColumn() {}
    // Width and minimum 0, empty texts, flags 0x13.
    static CmObject* create() { return new UColumn(0, "", 0, false, ""); }

    // "Width", "MinWidth", "Number", "Flags", "Name", "Tip".
    bool storeAttributes(FAttributes& attributes) override;
    // Width 100 and minimum 50 when missing or outside 0..kMaxWidth; number and flags kept when missing
    // or beyond their 32 bits.
    bool restoreAttributes(FAttributes& attributes) override;
    // Width, minimum, name, number, flags (the older form: a 16-bit movable flag). A width or minimum
    // outside 0..kMaxWidth fails the load, and the save (status kArchiveUnreadable).
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    bool hasFlag(uint32 flag) const { return (flags & flag) != 0; }
    void setFlag(uint32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool isVisible() const { return hasFlag(kColumnVisible); }
    const CmCString& getName() const { return name; }
    const CmCString& getTitle() const { return title; }
    void setTitle(const char* text) { title = text ? text : ""; }
    const CmCString& getTip() const { return tip; }

    int32 width;
    int32 minWidth;
    int32 number = 0;
    uint32 flags;

private:
    // The title from the name: translated unless literal; after restoring, an empty translation falls
    // back to the name.
    void deriveTitle(bool emptyFallsBack);

    CmCString name;
    CmCString title;
    CmCString tip;
};
