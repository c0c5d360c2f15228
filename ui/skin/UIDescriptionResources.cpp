// The resource objects of a description: bitmaps, sections of bitmaps and cursors, and the files they
// are read from.
#include "ui/skin/UIDescription.h"

#include "persistence/streams/FStream.h"
#include "platform/files/FFileSystem.h"
#include "ui/platform/UCursor.h"
#include "ui/platform/UDIBitmap.h"
#include "ui/platform/URect.h"
#include "ui/skin/UIAttributeValues.h"
#include "ui/skin/UIResourceElements.h"
#include "ui/skin/UISkinElement.h"

#include <algorithm>

// Gives null without a file system, for an empty path and for one isSkinRelativePath refuses. A
// stream it returns has to go back through closeResource.
FStream* UIDescription::openResource(const CmCString& path) const
{
    if (!fileSystem || path.isEmpty() || !uivalues::isSkinRelativePath(path.text()))
        return nullptr;
    FPath file(path.text(), FPath::kFile);
    return fileSystem->openStream(&file, kStreamRead | kStreamShareRead, nullptr);
}

void UIDescription::closeResource(FStream* stream) const
{
    if (stream)
        fileSystem->closeStream(stream);
}

UCursor* UIDescription::loadCursorFile(UIElement* cursorElement)
{
    if (!cursorElement || cursorElement->getType() != UICursorElement::kType)
        return nullptr;
    UICursorElement* element = static_cast<UICursorElement*>(cursorElement);
    // A cursor already set on the element is returned without opening the file, so repeated calls
    // share one object.
    if (element->getCursor())
        return static_cast<UCursor*>(element->getCursor());
    FStream* stream = openResource(element->getPath());
    if (!stream)
        return nullptr;
    UCursor* cursor = UCursor::createFromStream(*stream);
    closeResource(stream);
    element->setCursor(cursor); // the element holds the cursor's only reference
    cursor->decRef();
    return cursor;
}

UCursor* UIDescription::getCursor(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // An element of this name settles the result: if its file cannot be opened the answer is null,
    // and getCursorByName is not tried.
    UIElement* element = UIElement::findElement(root->getResources(), name, UICursorElement::kType);
    if (element && element->getType() == UICursorElement::kType)
        return loadCursorFile(element);
    return UCursor::getCursorByName(name);
}

// Reads the cursors among the scheme's direct children again, even those already loaded, unlike
// loadCursorFile. One whose file cannot be opened keeps the cursor it had.
void UIDescription::loadSchemeCursors()
{
    if (!fileSystem || !root->hasScheme())
        return;
    UIElement* scheme = root->getScheme();
    for (int32 i = 0; i < scheme->countChildren(); ++i) {
        UIElement* child = scheme->getChild(i);
        if (child->getType() != UICursorElement::kType)
            continue;
        UICursorElement* element = static_cast<UICursorElement*>(child);
        FStream* stream = openResource(element->getPath());
        if (!stream)
            continue;
        UCursor* cursor = UCursor::createFromStream(*stream);
        closeResource(stream);
        // A cursor read earlier is released when the new one replaces it.
        element->setCursor(cursor);
        cursor->decRef();
    }
}

// Makes a new bitmap at each call and stores nothing; the caller owns the reference and must
// release it. The cast is unchecked, so callers test the element's type first.
UBitmap* UIDescription::readBitmapFile(UIElement* element, bool useMask) const
{
    UIBitmapElement* bitmapElement = static_cast<UIBitmapElement*>(element);
    FStream* stream = openResource(bitmapElement->getPath());
    if (!stream)
        return nullptr;
    UDIBitmap* bitmap = new UDIBitmap(stream, 32);
    closeResource(stream);
    // The constructor cannot return a failure, so a bitmap without bits stands for one and is
    // released.
    if (!bitmap->getBits()) {
        bitmap->decRef();
        return nullptr;
    }
    bitmap->setAlpha(int16(bitmapElement->getAlpha()));
    if (useMask && bitmapElement->getMask())
        bitmap->setTransparentColor(*bitmapElement->getMask());
    return bitmap;
}

// Looks an element up by name and lets its kind decide how the bitmap is made. The element keeps
// the reference, so callers must not release the result.
UBitmap* UIDescription::getBitmap(const char* name, bool useMask)
{
    if (!name || !*name)
        return nullptr;
    UIElement* element = findBitmapElement(name);
    return element ? getElementBitmap(element, useMask) : nullptr;
}

UBitmap* UIDescription::getElementBitmap(UIElement* element, bool useMask)
{
    if (!element || !element->isType(UIBitmapElement::kType))
        return nullptr;
    switch (element->getType()) {
    case UISectionElement::kType:
        return getSectionBitmap(element, useMask);
    case UIFilmstripElement::kType:
    case UIDBitmapElement::kType:
    case UIThemeBitmapElement::kType:
        // Film strips, stretchable and theme bitmaps are the platform's to make; only one set on the
        // element is answered.
        return static_cast<UBitmap*>(static_cast<UIBitmapElement*>(element)->getBitmap());
    default:
        return loadBitmapFile(element, true);
    }
}

// Loads once and keeps the bitmap on the element, so the first successful load fixes the masking
// for later calls. A failure stores nothing, and the next call tries the file again.
UBitmap* UIDescription::loadBitmapFile(UIElement* element, bool useMask)
{
    if (!element || !element->isType(UIBitmapElement::kType))
        return nullptr;
    UIBitmapElement* bitmapElement = static_cast<UIBitmapElement*>(element);
    if (bitmapElement->getBitmap())
        return static_cast<UBitmap*>(bitmapElement->getBitmap());
    UBitmap* bitmap = readBitmapFile(element, useMask);
    if (!bitmap)
        return nullptr;
    bitmapElement->setBitmap(bitmap); // the element holds the only reference
    bitmap->decRef();
    return bitmap;
}

// Cuts the section's rectangle from the file at its path or, when that gives no bitmap, from the
// bitmap element whose name is the path. The copy is kept on the section, so later calls return it
// at once.
UBitmap* UIDescription::getSectionBitmap(UIElement* element, bool useMask)
{
    if (!element || element->getType() != UISectionElement::kType)
        return nullptr;
    UISectionElement* section = static_cast<UISectionElement*>(element);
    if (section->getBitmap())
        return static_cast<UBitmap*>(section->getBitmap());
    // A section that names itself, directly or through other sections, fails instead of recursing.
    if (std::find(sectionsInProgress.begin(), sectionsInProgress.end(), element) != sectionsInProgress.end())
        return nullptr;
    const int32* r = section->getRect();
    URect rect(r[0], r[1], r[2], r[3]);
    UBitmap* copy = nullptr;
    if (UBitmap* file = readBitmapFile(element, useMask)) {
        copy = file->copyRect(rect);
        file->decRef();
    } else {
        // A section sharing its source's pixels needs a section bitmap of the platform, which it has not.
        if (section->isReference())
            return nullptr;
        // With A naming B and B naming A, the list holds A, then B; the second request for A finds
        // it there and gives null, so both fail. Each call must pop its own entry before
        // returning.
        sectionsInProgress.push_back(element);
        // This source belongs to its own element and is not released here, unlike the file bitmap
        // above.
        UBitmap* source = getBitmap(section->getPath().text(), useMask);
        sectionsInProgress.pop_back();
        if (source)
            copy = source->copyRect(rect);
    }
    if (!copy)
        return nullptr;
    if (section->getMask())
        copy->setTransparentColor(*section->getMask());
    if (section->getAlpha() != UIBitmapElement::kNoAlpha && copy->isTypeOf("UDIBitmap"))
        static_cast<UDIBitmap*>(copy)->setAlpha(int16(section->getAlpha()));
    // setBitmap has to come before decRef: the element's reference is what keeps the returned copy
    // alive.
    section->setBitmap(copy);
    copy->decRef();
    return copy;
}
