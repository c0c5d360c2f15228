// The image view whose picture the user replaces by dropping an image file on it. The dropped file is
// read through the registered bitmap importers (a type none of them reads is refused, a file that cannot
// be read changes nothing); its path is stored in the settings under the view's name when the view
// leaves its window and read back when it is attached again. A reload of the skin forgets it.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "platform/files/FNPath.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/display/UImage.h"

class FNPath;
class UDragPack;

// A bitmap and a copy of it stretched to the size last asked for.
class UScaledBitmapCache : public CmObject
{
    CM_CLASS_UNREGISTERED(UScaledBitmapCache, CmObject)
public:
    explicit UScaledBitmapCache(UBitmap* source);
    UBitmap* getSource() const { return source.get(); }
    // Drops the copy; the next request makes it again.
    void setSource(UBitmap* newSource);
    // The copy of the size: the source itself when it has that size, else a 24-bit stretched copy.
    UBitmap* getScaled(const UPoint& wanted);
    const UPoint& getScaledSize() const { return scaledSize; }

private:
    CmRef<UBitmap> source;
    CmRef<UBitmap> scaled;
    UPoint scaledSize;
};

class UCustomImage : public UImage, public UIWizardListener
{
    CM_CLASS_UNREGISTERED(UCustomImage, UImage)
public:
    enum : int32 { kScale = 1 };
    // The name (null or empty: built from the class, the skin's name and the template when attached)
    // keys the stored picture path.
    UCustomImage(const URect& frame, UBitmap* bitmap, int32 style, const char* name);
    // Shares the picture cache and the path.
    UCustomImage(const UCustomImage& other);
    ~UCustomImage();

    // The path the pack carries (an FNPath item, or one made from an item) when an importer reads its
    // type; one reference for the caller, null otherwise.
    static FNPath* acceptedPath(UDragPack* pack);
    // Reads the picture; false (nothing changed) when the file gives no image.
    [[nodiscard]] bool loadPicture(FNPath* path);

    const CmCString& getName() const { return name; }
    FNPath* getPicturePath() const { return picturePath.get(); }
    UScaledBitmapCache* getPicture() const { return picture.get(); }

    bool acceptsDrag(const UPoint& where, UDragPack* pack) override;
    bool onDragOver(const UPoint& where, UDragPack* pack) override;
    // 2 when a path was taken, else 0.
    int32 onDrop(const UPoint& where, UDragPack* pack) override;
    bool drawBackground(const URect& updateRect) override;
    // Builds the name when it has none and reads the stored path.
    bool attached(UView* parent = nullptr) override;
    // Stores the picture path.
    bool removed(UView* parent = nullptr) override;
    // Forgets the stored path and goes back to the skin's bitmap.
    void descriptionChanged() override;

private:
    CmCString name;
    int32 style;
    CmRef<FNPath> picturePath;
    CmRef<UScaledBitmapCache> picture;
};
