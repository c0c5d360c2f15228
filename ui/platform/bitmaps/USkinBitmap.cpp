/*
 * Forwards bitmap and collection calls to a target looked up in the current skin description, by
 * name or by number. The lookup runs in the constructor and again at each descriptionChanged,
 * which then announces the change. Without a target the calls answer with null, 0, false or an
 * empty rectangle. State such as a transparent colour or a selection is kept in the target, not
 * here.
 */
#include "ui/platform/bitmaps/USkinBitmap.h"

#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIDescription.h"

namespace {

UIDescription* currentDescription()
{
    UIWizard* wizard = UIWizard::peekInstance();
    return wizard ? wizard->peekDescription() : nullptr;
}

} // namespace

USkinBitmap::USkinBitmap(const char* name) : name(name ? name : "") { resolve(); }

// The base starts empty, since the picture belongs to the target. The target is taken over without
// a new lookup, so the copy shows the same bitmap until the next descriptionChanged.
USkinBitmap::USkinBitmap(const USkinBitmap& other) : UBitmap(), UIWizardListener(), target(other.target), name(other.name)
{
}

USkinBitmap::~USkinBitmap() {}

void USkinBitmap::resolve()
{
    // Cleared first, so that without a description no bitmap of the former skin stays in use.
    target = nullptr;
    if (UIDescription* description = currentDescription())
        target = description->getBitmap(name.text(), true);
}

void USkinBitmap::descriptionChanged()
{
    // The lookup comes before the notice, so whoever reacts to it already finds the new target.
    resolve();
    noteChanged();
}

HBITMAP__* USkinBitmap::getHandle() { return target ? target->getHandle() : nullptr; }

void USkinBitmap::getBounds(URect& out)
{
    if (target)
        target->getBounds(out);
    else
        out.set(0, 0, 0, 0);
}

int32 USkinBitmap::getWidth() { return target ? target->getWidth() : 0; }

int32 USkinBitmap::getHeight() { return target ? target->getHeight() : 0; }

int32 USkinBitmap::getDepth() { return target ? target->getDepth() : 0; }

void USkinBitmap::setTransparentColor(const UColor& key)
{
    // This changes the skin's own bitmap, so a copy holding the same target sees the new key too.
    if (target)
        target->setTransparentColor(key);
}

void USkinBitmap::clearTransparentColor()
{
    if (target)
        target->clearTransparentColor();
}

bool USkinBitmap::hasTransparentColor() { return target && target->hasTransparentColor(); }

UColor* USkinBitmap::getTransparentColor() { return target ? target->getTransparentColor() : nullptr; }

bool USkinBitmap::createHandle() { return target && target->createHandle(); }

bool USkinBitmap::copyFromDevice(UPhysicalDrawDevice* device, const URect& source, const URect& destination,
                                 int32 mode)
{
    return target && target->copyFromDevice(device, source, destination, mode);
}

bool USkinBitmap::copyFromBitmap(UBitmap* from, const URect& source, const URect& destination, int32 mode)
{
    return target && target->copyFromBitmap(from, source, destination, mode);
}

UBitmap* USkinBitmap::copyRect(const URect& rect) { return target ? target->copyRect(rect) : nullptr; }

bool USkinBitmap::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    return target && target->draw(device, source, destination, mode);
}

bool USkinBitmap::setSize(const UPoint& newSize) { return target && target->setSize(UPoint(newSize)); }

USkinBitmapCollection::USkinBitmapCollection(int32 number) : number(number)
{
    // Filled at once rather than at the first reload.
    descriptionChanged();
}

USkinBitmapCollection::USkinBitmapCollection(const USkinBitmapCollection& other)
    : UBitmapCollection(), UIWizardListener(), target(other.target), number(other.number)
{
}

USkinBitmapCollection::~USkinBitmapCollection() {}

void USkinBitmapCollection::descriptionChanged()
{
    UIDescription* description = currentDescription();
    // Unlike a skin bitmap, the collection keeps its former target here and sends no signal.
    if (!description)
        return;
    target = description->getCollectionAt(number);
    signal(1);
}

bool USkinBitmapCollection::addResource(int32 id, HINSTANCE__* module)
{
    return target && target->addResource(id, module);
}

bool USkinBitmapCollection::add(UBitmap* bitmap) { return target && target->add(bitmap); }

// The selected index lives in the target, so copies that share the target share the selection.
bool USkinBitmapCollection::select(int32 index) { return target && target->select(index); }

int32 USkinBitmapCollection::getCount() { return target ? target->getCount() : 0; }

UBitmap* USkinBitmapCollection::getAt(int32 index) { return target ? target->getAt(index) : nullptr; }

UBitmap* USkinBitmapCollection::getCurrent() { return target ? target->getCurrent() : nullptr; }
