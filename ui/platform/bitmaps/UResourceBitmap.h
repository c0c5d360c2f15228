// Bitmaps that find their picture elsewhere: a bitmap resource of a module, loaded at the first use (a
// failed load is not tried again), and a bitmap file, loaded when the object is made.
#pragma once

#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/bitmaps/UResourceRef.h"

class FPath;

class UBitmapResource : public UBitmap
{
    CM_CLASS_UNREGISTERED(UBitmapResource, UBitmap)
public:
    // The module null is the program's own. No picture until the first use.
    UBitmapResource(int32 id, HINSTANCE__* module);
    // The same resource and load state, with a copy of the other's picture.
    UBitmapResource(const UBitmapResource& other);
    ~UBitmapResource();

    // Loads on the first call: on a palette display an 8-bit resource is shown through the application
    // palette, otherwise the system loads it.
    HBITMAP__* getHandle() override;
    // Loads first; true even without picture (the destination is then framed).
    bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode) override;

    const UResourceRef& getResource() const { return resource; }
    bool isLoadTried() const { return loadTried; }

private:
    UBitmapResource& operator=(const UBitmapResource&) = delete;
    // The picture of an 8-bit resource remapped to the application palette; null when it is another depth
    // or cannot be made.
    HBITMAP__* loadThroughPalette(HINSTANCE__* module);

    UResourceRef resource;
    bool loadTried;
};

class UBitmapFile : public UBitmap
{
    CM_CLASS_UNREGISTERED(UBitmapFile, UBitmap)
public:
    // Loads the file at once; a path that is not a native file path loads nothing.
    explicit UBitmapFile(FPath* file);
    UBitmapFile(const UBitmapFile& other) : UBitmap(other) {}
    ~UBitmapFile() {}

    // The picture as loaded; none is made.
    HBITMAP__* getHandle() override { return handle; }
    // Releases the picture, then loads the file; true when a picture exists.
    [[nodiscard]] bool load(FPath* file);

private:
    UBitmapFile& operator=(const UBitmapFile&) = delete;
};
