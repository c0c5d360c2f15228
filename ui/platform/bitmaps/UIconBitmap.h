// A Windows icon as a bitmap: the icon is painted once onto a picture keyed pure green (so that the
// plain bitmap drawing leaves its background), and drawn as an icon itself wherever it is shown.
#pragma once

#include "ui/platform/bitmaps/UBitmap.h"

struct HICON__;
class FPath;

class UIconBitmap : public UBitmap
{
    CM_CLASS_UNREGISTERED(UIconBitmap, UBitmap)
public:
    // Standard icons: 0 question, 1 exclamation, 2 asterisk; other indexes give no icon.
    enum : int32 { kQuestion = 0, kExclamation = 1, kAsterisk = 2 };

    // A standard icon at its default size, or at the given size.
    explicit UIconBitmap(int32 standardIndex);
    UIconBitmap(const UPoint& size, int32 standardIndex);
    // A copy of the caller's icon at its own size.
    explicit UIconBitmap(HICON__* icon);
    // The icon at the index of the file (the program's own module without file), at its own size or the
    // given one.
    UIconBitmap(FPath* file, int32 iconIndex);
    UIconBitmap(const UPoint& size, FPath* file, int32 iconIndex);
    // Holds its own copy of the icon.
    UIconBitmap(const UIconBitmap& other);
    ~UIconBitmap();

    HICON__* getIcon() const { return icon; }

    // Modes 5 and 8 draw the grey rendering; with an icon the icon is drawn where the source places it,
    // clipped to the destination; without one the picture is copied.
    bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode) override;

private:
    UIconBitmap& operator=(const UIconBitmap&) = delete;
    // Size (when none was given), picture and icon copy from the icon found.
    void takeIcon(HICON__* found, bool sized);
    static HICON__* loadStandard(int32 index, const UPoint& size);
    // The caller destroys the result.
    static HICON__* extract(FPath* file, int32 index);

    HICON__* icon;
};
