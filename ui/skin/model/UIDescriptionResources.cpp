// The resource objects of a description: bitmaps of every kind, collections, bitmap fonts, cursors,
// window shapes and animations, and the files they are read from.
#include "ui/skin/model/UIDescription.h"

#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFileSystem.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/bitmaps/UBitmapSection.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UDynamicBitmap.h"
#include "ui/platform/drawing/UCompositeRegion.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/views/display/UViewAnimation.h"
#include "ui/views/display/UViewAnimationBitmaps.h"
#include "ui/skin/schemes/UColorThemeBitmap.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/scripts/UIScriptContext.h"

#include <unordered_set>
#include <vector>

namespace {

// One sink for the whole process, shared by the descriptions; while it is null, loadPresets
// returns before opening a file.
UIDescription::PresetSink uiPresetSink = nullptr;

} // namespace

void UIDescription::setPresetSink(PresetSink sink) { uiPresetSink = sink; }

UIDescription::PresetSink UIDescription::getPresetSink() { return uiPresetSink; }

// The path is checked before the file system sees it, so "../a.png" gives null without an attempt
// to open it. A stream obtained here has to go back through closeResource.
FStream* UIDescription::openResource(const CmCString& path) const
{
    if (!fileSystem || path.isEmpty() || !uivalues::isSkinRelativePath(path.text()))
        return nullptr;
    FPath file(path.text(), FPath::kFile);
    return fileSystem->openStream(&file, kStreamRead | kStreamShareRead, nullptr);
}

// Accepts null. The stream returns to the file system that opened it, so setFileSystem must not
// run between openResource and this call.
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
    // A cached cursor is answered without touching the file system, so it stays available when the
    // description has no file system.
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
    UIElement* element = findResource(name, UICursorElement::kType);
    // Once the resources have a cursor element of this name, its answer stands, even a null one
    // because the file cannot be opened. The built-in cursors serve only names without such an
    // element.
    if (element && element->getType() == UICursorElement::kType)
        return loadCursorFile(element);
    return UCursor::borrowCursorByName(name);
}

// Unlike loadCursorFile, this does not look for a cached cursor: each call reads the files again.
// An element whose file cannot be opened keeps the cursor it had.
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

// Marks an element as being resolved for as long as the link is in scope. If section A names B and
// B names A, A enters, B enters, and the second link for A is refused; that innermost lookup gives
// null, which travels back through B to the first A.
class UIDescription::BitmapChainLink
{
public:
    BitmapChainLink(UIDescription& owner, const UIElement* element)
        : inProgress(owner.bitmapsInProgress), element(element)
    {
        cmCountElementVisits(1);
        // The size is tested before the insert, so the set holds at most kMaxDepth elements and a
        // refused link for depth adds nothing. For an element already present, insert reports
        // false in second.
        entered = int32(inProgress.size()) < UISkinBudget::kMaxDepth && inProgress.insert(element).second;
    }
    ~BitmapChainLink()
    {
        // Only the link that inserted the element may remove it. A refused link that erased it
        // would delete the mark of the outer call still resolving the same element.
        if (entered)
            inProgress.erase(element);
    }
    bool isEntered() const { return entered; }

private:
    BitmapChainLink(const BitmapChainLink&) = delete;
    BitmapChainLink& operator=(const BitmapChainLink&) = delete;

    std::unordered_set<const UIElement*>& inProgress;
    const UIElement* element;
    bool entered;
};

// The result carries one reference that the caller must release or pass on. Callers take null as a
// sign to try the path as a resource name, or to give up.
UBitmap* UIDescription::readBitmapFile(UIElement* element, bool useMask) const
{
    UIBitmapElement* bitmapElement = static_cast<UIBitmapElement*>(element);
    FStream* stream = openResource(bitmapElement->getPath());
    if (!stream)
        return nullptr;
    UDIBitmap* bitmap = new UDIBitmap(stream, 32);
    closeResource(stream);
    // A bitmap object exists even when the stream held no readable image; missing pixel bits are
    // how that shows. It is released here so that callers see the same null as for a missing file.
    if (!bitmap->getBits()) {
        bitmap->decRef();
        return nullptr;
    }
    bitmap->setAlpha(int16(bitmapElement->getAlpha()));
    if (useMask && bitmapElement->getMask())
        bitmap->setTransparentColor(*bitmapElement->getMask());
    return bitmap;
}

// Answers a pointer borrowed from the element's cache; a caller that keeps it must add a
// reference, as takeSourceBitmap does. Sections and derived bitmaps come back through here to
// resolve names, which is where lookups can nest.
UBitmap* UIDescription::getBitmap(const char* name, bool useMask)
{
    if (!name || !*name)
        return nullptr;
    UIElement* element = findBitmapElement(name);
    return element ? getElementBitmap(element, useMask) : nullptr;
}

UBitmap* UIDescription::getElementBitmap(UIElement* element, bool useMask)
{
    // isType also admits the special kinds of bitmap element, which the switch then tells apart by
    // their exact type.
    if (!element || !element->isType(UIBitmapElement::kType))
        return nullptr;
    switch (element->getType()) {
    case UISectionElement::kType:
        return getSectionBitmap(element, useMask);
    case UIFilmstripElement::kType:
    case UIDBitmapElement::kType:
        return getDerivedBitmap(element);
    case UIThemeBitmapElement::kType:
        return getThemeBitmap(element);
    default:
        // The bitmap is cached on the element and shared by later callers, so it is read with its
        // mask colour whatever this caller asked for.
        return loadBitmapFile(element, true);
    }
}

UBitmap* UIDescription::loadBitmapFile(UIElement* element, bool useMask)
{
    if (!element || !element->isType(UIBitmapElement::kType))
        return nullptr;
    UIBitmapElement* bitmapElement = static_cast<UIBitmapElement*>(element);
    if (bitmapElement->getBitmap())
        return static_cast<UBitmap*>(bitmapElement->getBitmap());
    UBitmap* bitmap = readBitmapFile(element, useMask);
    // A failure is not remembered: the element stays without a bitmap and the next call tries the
    // file again.
    if (!bitmap)
        return nullptr;
    bitmapElement->setBitmap(bitmap); // the element holds the only reference
    bitmap->decRef();
    return bitmap;
}

UBitmap* UIDescription::getSectionBitmap(UIElement* element, bool useMask)
{
    if (!element || element->getType() != UISectionElement::kType)
        return nullptr;
    UISectionElement* section = static_cast<UISectionElement*>(element);
    // The cache does not record useMask, so the first successful call decides how the source was
    // read for the calls after it.
    if (section->getBitmap())
        return static_cast<UBitmap*>(section->getBitmap());
    const int32* r = section->getRect();
    URect rect(r[0], r[1], r[2], r[3]);
    UBitmap* copy = nullptr;
    // The whole file is read into a temporary bitmap, from which the rectangle is copied; the
    // temporary is then released. This route resolves no name, so it needs no chain link.
    if (UBitmap* file = readBitmapFile(element, useMask)) {
        copy = file->copyRect(rect);
        file->decRef();
    } else {
        // A section that names itself, directly or through other sections, fails instead of recursing.
        BitmapChainLink link(*this, element);
        if (!link.isEntered())
            return nullptr;
        // The same path text that failed as a file is now taken as a resource name: "Button" is
        // first tried as a file and then as the bitmap element "Button". The source is borrowed,
        // so unlike the file bitmap above it is not released.
        UBitmap* source = getBitmap(section->getPath().text(), useMask);
        if (source && section->isReference()) {
            // Shares the source's pixels; takes neither mask nor alpha.
            UBitmap* shared = new UBitmapSection(source, rect);
            section->setBitmap(shared);
            shared->decRef();
            return shared;
        }
        if (source)
            copy = source->copyRect(rect);
    }
    if (!copy)
        return nullptr;
    // useMask concerns only the reading of the source; the section's own mask colour is set on the
    // copy either way.
    if (section->getMask())
        copy->setTransparentColor(*section->getMask());
    // The runtime type test guards the cast, since copyRect answers a plain UBitmap pointer. With
    // kNoAlpha the copy keeps the alpha it came with.
    if (section->getAlpha() != UIBitmapElement::kNoAlpha && copy->isTypeOf("UDIBitmap"))
        static_cast<UDIBitmap*>(copy)->setAlpha(int16(section->getAlpha()));
    section->setBitmap(copy);
    copy->decRef();
    return copy;
}

// Evens out ownership: a bitmap read from the file already has a reference for the caller, while a
// named one belongs to its element and gets an extra one. Callers can therefore release the result
// without knowing its origin.
UBitmap* UIDescription::takeSourceBitmap(UIElement* element)
{
    if (UBitmap* file = readBitmapFile(element, true))
        return file;
    // Stays in scope until the return, so the whole nested lookup through getBitmap runs while
    // this element is marked.
    BitmapChainLink link(*this, element);
    if (!link.isEntered())
        return nullptr;
    UBitmap* named = getBitmap(static_cast<UIBitmapElement*>(element)->getPath().text(), true);
    if (named)
        named->incRef();
    return named;
}

UBitmap* UIDescription::getDerivedBitmap(UIElement* element)
{
    if (!element || (element->getType() != UIFilmstripElement::kType && element->getType() != UIDBitmapElement::kType))
        return nullptr;
    UIBitmapElement* bitmapElement = static_cast<UIBitmapElement*>(element);
    if (bitmapElement->getBitmap())
        return static_cast<UBitmap*>(bitmapElement->getBitmap());
    UBitmap* source = takeSourceBitmap(element);
    if (!source)
        return nullptr;
    UBitmap* made = nullptr;
    if (element->getType() == UIFilmstripElement::kType) {
        auto strip = static_cast<UIFilmstripElement*>(element);
        // The strip knows two alignments: an attribute value of 1 is passed as 1, and other values
        // as 0.
        made = new UFilmStrip(source, strip->getFrameCount(), strip->getFrameAlign() == 1 ? 1 : 0, strip->getInterval(),
                              strip->getDefaultFrame());
    } else {
        auto stretchable = static_cast<UIDBitmapElement*>(element);
        const int32* c = stretchable->getCenter();
        made = new UDynamicBitmap(source, stretchable->getStyle(), URect(c[0], c[1], c[2], c[3]));
    }
    // Gives back the reference from takeSourceBitmap. This must follow the construction above,
    // which still needs the source.
    source->decRef();
    bitmapElement->setBitmap(made); // the element holds the only reference
    made->decRef();
    return made;
}

UBitmap* UIDescription::getThemeBitmap(UIElement* element)
{
    if (!element || element->getType() != UIThemeBitmapElement::kType)
        return nullptr;
    auto themeElement = static_cast<UIThemeBitmapElement*>(element);
    if (themeElement->getBitmap())
        return static_cast<UBitmap*>(themeElement->getBitmap());
    // Adopting takes over the reference without adding one, so it is released on each way out,
    // including the early return for a source of the wrong class.
    auto source = CmRef<UBitmap>::adopt(takeSourceBitmap(element));
    if (!source || !source->isTypeOf("UDIBitmap"))
        return nullptr;
    UBitmap* made = new UColorThemeBitmap(static_cast<UDIBitmap*>(source.get()), themeElement->getGroup().text());
    themeElement->setBitmap(made); // the element holds the only reference
    made->decRef();
    return made;
}

UBitmapCollection* UIDescription::getElementCollection(UIElement* element)
{
    if (!element || element->getType() != UICollectionElement::kType)
        return nullptr;
    UICollectionElement* collectionElement = static_cast<UICollectionElement*>(element);
    if (collectionElement->getCollection())
        return static_cast<UBitmapCollection*>(collectionElement->getCollection());
    UBitmapCollection* collection = nullptr;
    for (int32 i = 0; i < element->countChildren(); ++i) {
        UIElement* child = element->getChild(i);
        if (!child->isType(UIBitmapElement::kType))
            continue;
        UBitmap* bitmap = getElementBitmap(child, true);
        if (!bitmap)
            continue;
        // The first bitmap found creates the collection, so children without one leave no gap: of
        // three children whose second fails, the collection holds the first and third. With no
        // bitmap at all, nothing is created or cached.
        if (!collection)
            collection = new UBitmapCollection(bitmap);
        else
            collection->add(bitmap);
    }
    if (!collection)
        return nullptr;
    collectionElement->setCollection(collection); // the element holds the only reference
    collection->decRef();
    return collection;
}

UBitmapCollection* UIDescription::getCollection(const char* name)
{
    if (!name || !*name)
        return nullptr;
    return getElementCollection(findResource(name, UICollectionElement::kType));
}

UBitmapFont* UIDescription::getBitmapFont(const char* name)
{
    if (!name || !root)
        return nullptr;
    // The type is part of the lookup, so a bitmap element of the same name earlier in the section
    // does not hide the font.
    return getElementBitmapFont(resourceIndex.find(root->getResources(), name, UIBitmapFontElement::kType));
}

UBitmapFont* UIDescription::getElementBitmapFont(UIElement* fontElement)
{
    if (!fontElement || fontElement->getType() != UIBitmapFontElement::kType)
        return nullptr;
    auto* element = static_cast<UIBitmapFontElement*>(fontElement);
    if (element->getFont())
        return static_cast<UBitmapFont*>(element->getFont());
    if (element->getBitmap().isEmpty())
        return nullptr;
    UBitmap* sheet = getBitmap(element->getBitmap().text(), true);
    if (!sheet)
        return nullptr;
    UBitmapFont* font = UBitmapFont::create(sheet, element->getChars().text(), element->getColumns(),
                                            element->getGivenWidth());
    element->applyCharWidths(*font);
    UFont* fallback = element->loadFallbackFont();
    font->setFont(*fallback);
    // Must come before the two releases: they give up this method's own references, and the font
    // answered below then lives on through the element.
    element->setFonts(font, fallback);
    // The element holds both now.
    font->release();
    fallback->release();
    return font;
}

UBitmapCollection* UIDescription::getCollectionAt(int32 number)
{
    if (number < 0)
        return nullptr;
    UIElement* resources = root->getResources();
    // The list holds bare element pointers, so it is trusted only while both the section and its
    // children serial are those it was built from. Adding or removing a child calls for a rebuild.
    if (collectionList.section != resources || collectionList.serial != resources->getChildrenSerial()) {
        collectionList.members.clear();
        for (int32 i = 0; i < resources->countChildren(); ++i) {
            UIElement* child = resources->getChild(i);
            if (child->getType() == UICollectionElement::kType)
                collectionList.members.push_back(child);
        }
        collectionList.section = resources;
        collectionList.serial = resources->getChildrenSerial();
    }
    // Numbers count collection elements, not children: with a bitmap, a collection, a cursor and a
    // collection, number 1 is the fourth child and number 2 gives null.
    if (number >= int32(collectionList.members.size()))
        return nullptr;
    return getElementCollection(collectionList.members[size_t(number)]);
}

UBitmap* UIDescription::getPreviewBitmap()
{
    if (!root->hasHeader())
        return nullptr;
    // The preview is looked up in the header, not in the resources. A missing element needs no
    // test here, because getElementBitmap answers null for null.
    return getElementBitmap(UIElement::findChild(root->getHeader(), "Preview-Bitmap", UIBitmapElement::kType, false),
                            true);
}

bool UIDescription::forgetBitmap(UBitmap* bitmap)
{
    if (!bitmap)
        return false;
    UIElement* resources = root->getResources();
    for (int32 i = 0; i < resources->countChildren(); ++i) {
        UIElement* child = resources->getChild(i);
        // Compares addresses, not contents, and looks at the direct children of the resources
        // only; bitmap elements inside a collection element are not searched.
        if (child->isType(UIBitmapElement::kType) && static_cast<UIBitmapElement*>(child)->getBitmap() == bitmap) {
            // The result can be dropped because the caller already holds the same pointer; the
            // reference that was the element's is now the caller's to release.
            static_cast<UIBitmapElement*>(child)->takeBitmap();
            return true;
        }
    }
    return false;
}

UCompositeRegion* UIDescription::getShape(const char* name)
{
    if (!name || !*name)
        return nullptr;
    UIElement* found = findShapeElement(name);
    if (!found || found->getType() != UIShapeElement::kType)
        return nullptr;
    auto* element = static_cast<UIShapeElement*>(found);
    if (element->getRegion())
        return static_cast<UCompositeRegion*>(element->getRegion());
    if (element->countChildren() == 0)
        return nullptr;
    UCompositeRegion* shape = new UCompositeRegion();
    for (int32 i = 0; i < element->countChildren(); ++i) {
        UIElement* child = element->getChild(i);
        if (child->getType() != UIAreaElement::kType)
            continue;
        auto* area = static_cast<UIAreaElement*>(child);
        auto* bitmapElement = static_cast<UIBitmapElement*>(findBitmapElement(area->getBitmap().text()));
        // Without a mask colour there is nothing to cut the region by, so the area is left out and
        // the others still form the shape.
        if (!bitmapElement || !bitmapElement->getMask())
            continue;
        const UColor key = *bitmapElement->getMask();
        UBitmap* bitmap = getElementBitmap(bitmapElement, false);
        if (!bitmap)
            continue;
        const UPoint offset(area->getOffset()[0], area->getOffset()[1]);
        // The attach value is cut to 16 bits and widened without its sign, so -1 arrives as 65535
        // rather than as a negative number.
        shape->addRegion(new URegion(bitmap, key), int32(uint16(area->getAttach())), &offset);
    }
    // Cached even when no area could be used: an element with children then yields an empty
    // composite, not null, and later calls answer that same object.
    element->setRegion(shape); // the element holds the only reference
    shape->release();
    return shape;
}

UAnimation* UIDescription::createAnimation(const char* name, CmObject* target, UAnimatedBitmap* bitmap)
{
    // A null or empty name skips the lookup and goes on to the built-in animations. The bitmap
    // argument matters only there; an animation element brings its own strip.
    UIElement* found =
        (name && *name) ? findResource(name, UIAnimationElement::kType) : nullptr;
    if (found && found->getType() == UIAnimationElement::kType) {
        auto* element = static_cast<UIAnimationElement*>(found);
        CmCString stripName;
        UBitmap* strip = element->getBitmapName(stripName) ? getBitmap(stripName.text(), true) : nullptr;
        // An element whose bitmap is missing or is not a film strip does not end the call: control
        // falls through to the built-in animation of the same name.
        if (strip && strip->isTypeOf("UFilmStrip")) {
            auto* animation = new UFilmStripAnimation(target, static_cast<UFilmStrip*>(strip));
            // The repeat and direction fields come from the mode.
            const uint16 fields = UAnimation::kRepeatMask | UAnimation::kDirectionMask;
            // Clears the repeat and direction bits and fills them from the mode. The animation's
            // other flags stay, and mode bits outside the two masks are ignored.
            animation->setFlags(uint16((animation->getFlags() & ~fields) | (uint16(element->getMode()) & fields)));
            return animation;
        }
    }
    return UAnimation::createAnimation(name, target, bitmap);
}

void UIDescription::preloadResources()
{
    // Temporary bitmaps are gathered and kept until the loop ends, because a later section, strip,
    // collection or font may name them. Dropping one at once would make that later resource build
    // it again.
    std::vector<UIBitmapElement*> temporary;
    UIElement* resources = root->getResources();
    for (int32 i = 0; i < resources->countChildren(); ++i) {
        UIElement* child = resources->getChild(i);
        if (child->isType(UIBitmapElement::kType)) {
            // The result is not needed, as the call leaves the bitmap cached on its element. One
            // that fails stays uncached and is tried again on its next use.
            getElementBitmap(child, true);
            if (static_cast<UIBitmapElement*>(child)->isTemporary())
                temporary.push_back(static_cast<UIBitmapElement*>(child));
            continue;
        }
        switch (child->getType()) {
        case UICollectionElement::kType: getElementCollection(child); break;
        case UICursorElement::kType: loadCursorFile(child); break;
        case UIBitmapFontElement::kType: getElementBitmapFont(child); break;
        default: break;
        }
    }
    // Setting null drops the element's reference; a later request for such a bitmap by name makes
    // it anew.
    for (UIBitmapElement* element : temporary)
        element->setBitmap(nullptr);
    // The preview belongs to the header, so the loop over the resources did not reach it.
    getPreviewBitmap();
}

void UIDescription::loadPresets()
{
    if (!fileSystem || !uiPresetSink)
        return;
    UIElement* resources = root->getResources();
    for (int32 i = 0; i < resources->countChildren(); ++i) {
        UIElement* child = resources->getChild(i);
        if (child->getType() != UIPresetElement::kType)
            continue;
        auto* element = static_cast<UIPresetElement*>(child);
        FStream* stream = openResource(element->getPath());
        if (!stream)
            continue;
        // The document's root name is put together from the element's data: "Foo" expects the root
        // "FooPreset". The data alone then names the list that receives the preset.
        CmCString rootName(element->getData());
        rootName.append("Preset");
        FAttrXmlArchive archive(stream, false);
        auto attributes = cmNew<FAttributes>();
        if (archive.readObject(rootName.text(), attributes))
            if (CmObject* preset = attributes->getObject("Preset", "CmObject"))
                uiPresetSink(element->getData().text(), preset, element->getName().text(),
                             (element->getFlags() & 1) == 0);
        // Reached whether or not the document could be read, so a bad preset file neither leaves
        // its stream open nor stops the presets after it.
        closeResource(stream);
    }
}

UIScript* UIDescription::getScript(const char* name)
{
    UIElement* found = name && *name ? findScript(name) : nullptr;
    if (!found)
        return nullptr;
    UIScriptElement* element = static_cast<UIScriptElement*>(found);
    // Looked at before the context, so a script compiled earlier is still handed out when there is
    // no context now.
    if (element->getCompiled())
        return static_cast<UIScript*>(element->getCompiled());
    UIScriptContext* context = UIScriptContext::getInstance();
    if (!context)
        return nullptr;
    // Builds the source name for the compiler: the file skin.xml and the script onLoad give
    // "skin.xml@onLoad". The options point into this string, so it has to outlive the compile
    // call.
    CmCString source = path.getName();
    source.append("@").append(name);
    FScriptCompileOptions options = {int32(sizeof options), source.getText(), 0};
    void* handle = context->compile(element->getText(), -1, &options);
    // A script that does not compile is not recorded as failed; the next call compiles it again.
    if (!handle)
        return nullptr;
    CmRef<UIScript> script = CmRef<UIScript>::adopt(new UIScript(handle));
    // The element must take its reference before the return: the local one ends with this method,
    // and the bare pointer answered stays valid through the element's.
    element->setCompiled(script.get());
    return script.get();
}

void UIDescription::runOnLoad()
{
    if (!UIScriptContext::getInstance())
        return;
    // getScript answers null when the skin has no such script or it does not compile, and then
    // nothing runs. The script runs without a view; the cast gives the null its type.
    if (UIScript* script = getScript("onLoad"))
        script->run(static_cast<UView*>(nullptr));
}
