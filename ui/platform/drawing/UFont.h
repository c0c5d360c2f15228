// What text looks like: size, style bits, background mode, colour, and a face in the terms of a Windows
// LOGFONT record (a family word of character set and pitch/family, and a face name). Six portable family
// names map to Windows faces. A font may share a native font object with its copies.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UColor.h"

struct tagLOGFONTA;
struct HFONT__;

class UFont : public CmObject
{
    CM_CLASS(UFont, CmObject)
public:
    enum Style : uint16 { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8 };
    enum Mode : uint16 { kOpaque = 1 };
    enum Family : int32 { kSystem, kGeneva, kHelvetica, kCourier, kTimes, kSymbol, kFamilyCount };
    // The family word that makes the face point at a whole LOGFONT record.
    enum : uint16 { kLogFontRecord = 0xFFFF };

    // No face, 12 pixels, plain, transparent, black.
    UFont();
    // Face and family word from the family table; an index outside it takes "System".
    UFont(int32 familyIndex, int32 size, uint16 style = 0, uint16 mode = 0, float scale = 1.0f);
    // The face is not copied: it must outlive the font (static texts, font-table entries).
    UFont(uint16 familyWord, const char* face, int32 size, uint16 style = 0, uint16 mode = 0, float scale = 1.0f);
    UFont(const UFont& font, int32 size);
    UFont(const UFont& other);
    UFont& operator=(const UFont& other);
    ~UFont();

    // Index 0 .. 5 of a portable family name (ignoring case), -1 when none.
    static int32 familyIndex(const char* name);
    static const char* familyName(int32 index);

    void setFamily(int32 index);
    void setFace(uint16 familyWord, const char* face);
    void setMode(uint16 value) { mode = value; }
    uint16 getMode() const { return mode; }
    void setSize(int32 value) { size = value; }
    int32 getSize() const { return size; }
    void setStyle(uint16 bits) { style = bits; }
    uint16 getStyle() const { return style; }
    void addStyle(uint16 bits) { style |= bits; }
    void removeStyle(uint16 bits) { style &= ~bits; }
    void setColor(const UColor& value) { colour = value; }
    const UColor& getColor() const { return colour; }
    float getScale() const { return scale; }
    uint16 getFamilyWord() const { return familyWord; }
    // The face name; for a LOGFONT record the record's face name. Null when there is none.
    const char* getFaceName() const;
    // The LOGFONT record the face refers to (family word 0xFFFF), else null.
    const tagLOGFONTA* getLogFontRecord() const;
    bool hasSameFamily(const UFont& other) const { return familyWord == other.familyWord; }

    void toLogFont(tagLOGFONTA& out) const;
    // Takes the face from the font table (else "System"), the style bits and the size.
    void fromLogFont(const tagLOGFONTA& record);
    // A new GDI font of this description; the caller deletes it.
    HFONT__* createHandle() const;

    // The shared native font object (not retained for the caller); setting one shares it.
    CmObject* getNativeFont() const { return nativeFont; }
    void setNativeFont(CmObject* object);

    // Fonts are not archived.
    bool load(FArchive&) override { return true; }
    bool save(FArchive&) override { return true; }

private:
    void dropNativeFont() { setNativeFont(nullptr); }

    int32 size;
    uint16 style;
    uint16 mode;
    float scale;
    void* reserved;
    UColor colour;
    CmObject* nativeFont;
    uint16 familyWord;
    const char* face;
};
