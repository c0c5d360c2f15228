// Bitmaps and bitmap collections that stand for those of the current skin: a skin bitmap is named by
// text, a skin collection by its number among the skin's collections. Both follow the skin: every reload
// of the description replaces their target. Without a target they have no picture and draw nothing.
#pragma once

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/skin/builder/UIWizard.h"

class USkinBitmap : public UBitmap, public UIWizardListener
{
    CM_CLASS_UNREGISTERED(USkinBitmap, UBitmap)
public:
    // Finds the skin's bitmap of that name at once.
    explicit USkinBitmap(const char* name);
    // The same name and target.
    USkinBitmap(const USkinBitmap& other);
    ~USkinBitmap();

    const CmCString& getName() const { return name; }
    UBitmap* getTarget() const { return target.get(); }

    // Looks the name up again.
    void descriptionChanged() override;

    bool isValid() override { return target != nullptr; }
    HBITMAP__* getHandle() override;
    void getBounds(URect& out) override;
    int32 getWidth() override;
    int32 getHeight() override;
    int32 getDepth() override;
    void setTransparentColor(const UColor& key) override;
    void clearTransparentColor() override;
    bool hasTransparentColor() override;
    UColor* getTransparentColor() override;
    bool createHandle() override;
    bool copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                        int32 mode) override;
    bool copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32 mode) override;
    UBitmap* copyRect(const URect& rect) override;
    bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode) override;
    bool setSize(const UPoint& newSize) override;

private:
    USkinBitmap& operator=(const USkinBitmap&) = delete;
    void resolve();

    CmRef<UBitmap> target;
    CmCString name;
};

class USkinBitmapCollection : public UBitmapCollection, public UIWizardListener
{
    CM_CLASS_UNREGISTERED(USkinBitmapCollection, UBitmapCollection)
public:
    // Finds the skin's collection of that number at once.
    explicit USkinBitmapCollection(int32 number);
    USkinBitmapCollection(const USkinBitmapCollection& other);
    ~USkinBitmapCollection();

    int32 getNumber() const { return number; }
    UBitmapCollection* getTarget() const { return target.get(); }

    // Looks the collection up again when there is a description.
    void descriptionChanged() override;

    bool isValid() override { return target != nullptr; }
    bool addResource(int32 id, HINSTANCE__* module) override;
    bool add(UBitmap* bitmap) override;
    bool select(int32 index) override;
    int32 getCount() override;
    UBitmap* getAt(int32 index) override;
    UBitmap* getCurrent() override;

private:
    USkinBitmapCollection& operator=(const USkinBitmapCollection&) = delete;

    CmRef<UBitmapCollection> target;
    int32 number;
};
