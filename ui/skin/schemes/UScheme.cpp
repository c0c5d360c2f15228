/*
 * Holds a scheme's colours, fonts, metrics and named colours, fills them from defaults, a skin
 * element or a colour theme, and writes the indexed ones out again as elements. Three key tables
 * tie a textual key to an index, and that index selects the stored pen and brush, font or metric.
 * The constructor loads metrics alone, so initColors and initFonts must run before the default
 * colours and fonts are there. Reference-counted slots keep the process-wide schemes, and
 * USchemeSwitch swaps one of them for a scope.
 */
#include "ui/skin/schemes/UScheme.h"

#include "core/CmLanguage.h"
#include "core/containers/CmLinkedList.h"
#include "ui/platform/input/UCursor.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/schemes/UColorTheme.h"
#include "ui/skin/schemes/USkinColorEntry.h"

#include <windows.h>

#include <cstring>

namespace {

// A colour key's default: a system colour index, or a named colour of UColor when system is -1.
struct USchemeColorKey
{
    const char* key;
    int32 system;
    int32 named;
};

// The rows must keep the order of ColorKey, because colorIndexOf returns a row's position and
// callers use it as the key: "focus" is row 24, which is kColorFocus. A row left out would shift
// the later keys and leave a null key at the end for strcmp to read.
const USchemeColorKey kUSchemeColorKeys[UScheme::kColorCount] = {
    {"buttonface", COLOR_BTNFACE, -1},
    {"buttonhilight", COLOR_BTNHIGHLIGHT, -1},
    {"buttontop", COLOR_3DLIGHT, -1},
    {"buttonbottom", COLOR_BTNSHADOW, -1},
    {"buttontop2", COLOR_BTNHIGHLIGHT, -1},
    {"buttonbottom2", COLOR_3DDKSHADOW, -1},
    {"frame", COLOR_WINDOWFRAME, -1},
    {"frametop", COLOR_BTNHIGHLIGHT, -1},
    {"framebottom", COLOR_BTNSHADOW, -1},
    {"frame2", COLOR_WINDOWFRAME, -1},
    {"frametop2", COLOR_BTNHIGHLIGHT, -1},
    {"framebottom2", COLOR_BTNSHADOW, -1},
    {"datafieldback", COLOR_WINDOW, -1},
    {"datafieldfore", COLOR_WINDOWTEXT, -1},
    {"datafieldforeinactive", COLOR_GRAYTEXT, -1},
    {"datafieldtop", COLOR_BTNSHADOW, -1},
    {"datafieldbottom", COLOR_BTNHIGHLIGHT, -1},
    {"windowback", COLOR_BTNFACE, -1},
    {"dialogback", COLOR_BTNFACE, -1},
    {"panelback", COLOR_BTNFACE, -1},
    {"labelcolor", COLOR_WINDOWTEXT, -1},
    {"labelcolorinactive", COLOR_GRAYTEXT, -1},
    {"workarea", COLOR_WINDOW, -1},
    {"multipane", COLOR_WINDOW, -1},
    {"focus", COLOR_HIGHLIGHT, -1},
    {"select", COLOR_HIGHLIGHT, -1},
    {"text", COLOR_WINDOWTEXT, -1},
    {"textselect", COLOR_HIGHLIGHTTEXT, -1},
    {"listback", COLOR_WINDOW, -1},
    {"listfore", COLOR_WINDOWTEXT, -1},
    {"listselect", COLOR_HIGHLIGHT, -1},
    {"listselecttext", COLOR_HIGHLIGHTTEXT, -1},
    {"tooltipback", COLOR_INFOBK, -1},
    {"tooltipfore", COLOR_INFOTEXT, -1},
    {"menuback", COLOR_MENU, -1},
    // The system colour is read and then replaced.
    {"hyperlink", COLOR_HOTLIGHT, UColor::kBlue},
    {"preferenceheader", -1, UColor::kGray70},
    {"sortmarker", COLOR_BTNFACE, -1},
    {"datafieldledback", -1, UColor::kBlack}};

struct USchemeFontKey
{
    const char* key;
    const char* face;
    int32 size;
    uint16 style;
};

// Same order as FontKey, since the row number is the font's index.
const USchemeFontKey kUSchemeFontKeys[UScheme::kFontCount] = {
    {"message", "MS Sans Serif", 12, 0},
    {"label", "MS Sans Serif", 12, 0},
    {"smalllabel", "Arial", 11, 0},
    {"tinylabel", "Arial", 9, 0},
    {"data", "Arial", 12, UFont::kBold},
    {"smalldata", "Arial", 11, 0},
    {"largedata", "Arial", 16, UFont::kBold},
    {"monospaced", "Courier New", 12, UFont::kBold},
    {"smallmonospaced", "Courier New", 10, UFont::kBold},
    {"list", "MS Sans Serif", 12, 0},
    {"tab", "MS Sans Serif", 12, 0},
    {"column", "MS Sans Serif", 11, 0},
    {"songpos", "Arial", 11, UFont::kBold},
    {"smallsongpos", "Arial", 11, 0}};

struct USchemeMetricKey
{
    const char* key;
    int32 value;
};

// Same order as MetricKey. The constructor copies these values; initFonts later replaces the 18 of
// "scrollbarwidth" with the system's width.
const USchemeMetricKey kUSchemeMetricKeys[UScheme::kMetricCount] = {
    {"margin", 8},          {"buttonheight", 22},      {"buttonwidth", 80},    {"datafieldheight", 20},
    {"datafieldwidth", 80}, {"datafieldborder", 2},    {"scrollbarwidth", 18}, {"listrowheight", 16},
    {"radiobuttonheight", 20}, {"checkboxheight", 20}, {"texteditframe", 2},   {"listboxframe", 2},
    {"tabheight", 20},      {"tabwidth", 50},          {"taboverlap", 2},      {"columnheaderheight", 16}};

// The process-wide scheme slots; each holds a reference.
enum USchemeSlot : int32 { kSlotDefault, kSlotCurrent, kSlotDialog, kSlotMenu, kSlotCount };

// Returns the slot by reference so that uschemeHold can replace the pointer in place. The slot
// number is not checked and must lie below kSlotCount.
UScheme*& uschemeSlot(int32 slot)
{
    static UScheme* slots[kSlotCount] = {};
    return slots[slot];
}

// Puts a scheme into a slot and moves the slot's reference along with it; null just empties the
// slot.
void uschemeHold(int32 slot, UScheme* scheme)
{
    UScheme*& held = uschemeSlot(slot);
    // The new reference is taken before the old one is given back, so setting the scheme a slot
    // already holds cannot destroy it in between.
    if (scheme)
        scheme->incRef();
    if (held)
        held->decRef();
    held = scheme;
}

// Linear search with an exact, case-sensitive match; a null or unknown key gives -1. Works for the
// three tables because their row types share the member name "key".
template <class Key> int32 uschemeIndexOf(const Key* table, int32 count, const char* key)
{
    if (!key)
        return -1;
    for (int32 i = 0; i < count; ++i)
        if (std::strcmp(table[i].key, key) == 0)
            return i;
    return -1;
}

// Maps an index outside 0 .. count - 1 to 0, so the getters can always return a reference: with 39
// colours, both -1 and 39 give entry 0.
int32 uschemeValidIndex(int32 index, int32 count) { return (index >= 0 && index < count) ? index : 0; }

} // namespace

UScheme::UScheme() : transparentColor(UColor::kWhite), skinDefined(false)
{
    for (int32 i = 0; i < kMetricCount; ++i)
        metrics[i] = kUSchemeMetricKeys[i].value;
    // The list owns the entries; colorNames merely points to the same objects, so the two must be
    // changed together.
    namedColors.setOwnership(CmContainer::kOwnsElements);
}

UScheme::UScheme(const UScheme& other)
    : CmObject(other), transparentColor(other.transparentColor), skinDefined(other.skinDefined)
{
    for (int32 i = 0; i < kColorCount; ++i) {
        pens[i] = other.pens[i];
        brushes[i] = other.brushes[i];
    }
    for (int32 i = 0; i < kFontCount; ++i)
        fonts[i] = other.fonts[i];
    std::memcpy(metrics, other.metrics, sizeof metrics);
    namedColors.setOwnership(CmContainer::kOwnsElements);
    // Each entry is cloned and indexed anew. Copying the other scheme's index instead would leave
    // this one pointing to entries it does not own.
    for (CmLinkedListIterator it(&other.namedColors); !it.done(); it.next()) {
        USkinColorEntry* entry = new USkinColorEntry(*static_cast<USkinColorEntry*>(it.current()));
        namedColors.append(entry);
        colorNames.append(entry->getName().text(), entry);
    }
}

UScheme::~UScheme() { namedColors.removeAll(); }

bool UScheme::findColor(const char* name, UColor& out) const
{
    const USkinColorEntry* entry = findNamedEntry(name);
    if (entry)
        out = entry->getColor();
    return entry != nullptr;
}

// The first entry in list order whose name equals the name in the default case mode.
USkinColorEntry* UScheme::findNamedEntry(const char* name) const
{
    if (!name)
        name = "";
    // The index narrows the search to the candidates filed under the name; the comparison then
    // decides by the default case mode.
    if (const CmNameIndex::Entries* same = colorNames.find(name))
        for (CmObject* candidate : *same)
            if (static_cast<USkinColorEntry*>(candidate)->getName().compare(name, kCaseDefault) == 0)
                return static_cast<USkinColorEntry*>(candidate);
    return nullptr;
}

// The colour is read from the brush alone, which is enough as long as pen and brush are changed
// together by setColor.
const UColor& UScheme::getColor(int32 index) const { return brushes[uschemeValidIndex(index, kColorCount)].getColor(); }

const UBrush& UScheme::getBrush(int32 index) const { return brushes[uschemeValidIndex(index, kColorCount)]; }

const UPen& UScheme::getPen(int32 index) const { return pens[uschemeValidIndex(index, kColorCount)]; }

const UFont& UScheme::getFont(int32 index) const { return fonts[uschemeValidIndex(index, kFontCount)]; }

// Unlike the other getters, an index outside the table gives the value 0 and not entry 0, which
// would be the margin.
int32 UScheme::getMetric(int32 index) const { return (index >= 0 && index < kMetricCount) ? metrics[index] : 0; }

void UScheme::setMetric(int32 index, int32 value)
{
    if (index >= 0 && index < kMetricCount)
        metrics[index] = value;
}

bool UScheme::initColors()
{
    for (int32 i = 0; i < kColorCount; ++i) {
        const USchemeColorKey& key = kUSchemeColorKeys[i];
        UColor color;
        // A system index of -1 skips this step: "preferenceheader" gets only its named colour.
        // Where both are given, as for "hyperlink", the named colour comes second and wins.
        if (key.system >= 0)
            color.setColorRef(GetSysColor(key.system));
        if (key.named >= 0)
            color.setNamed(key.named);
        setColor(i, color);
    }
    return true;
}

// Rewrites each font from the table, then adjusts the tiny label and the scroll bar width to the
// system.
bool UScheme::initFonts()
{
    bool multiByte = CmLanguage::isMultiByteLanguage(CmLanguage::getSystemLanguage());
    for (int32 i = 0; i < kFontCount; ++i) {
        const USchemeFontKey& key = kUSchemeFontKeys[i];
        UFont& font = fonts[i];
        font.setColor(UColor(UColor::kBlack));
        font.setFace(0, key.face);
        font.setSize(key.size);
        font.setStyle(key.style);
    }
    // One size larger for multi-byte system languages: 9 becomes 10. The loop has just set the
    // size back to 9, so repeated calls do not make it grow.
    if (multiByte)
        fonts[kFontTinyLabel].setSize(fonts[kFontTinyLabel].getSize() + 1);
    metrics[kMetricScrollBarWidth] = GetSystemMetrics(SM_CXHSCROLL);
    return true;
}

void UScheme::setColor(int32 index, const UColor& color)
{
    // An index outside the table is ignored here, while getColor would answer entry 0 for it; a
    // bad index must not overwrite the button face.
    if (index < 0 || index >= kColorCount)
        return;
    pens[index].setColor(color);
    brushes[index].setColor(color);
}

void UScheme::setFont(int32 index, const UFont& font)
{
    if (index >= 0 && index < kFontCount)
        fonts[index] = font;
}

void UScheme::setNamedColor(const char* name, const UColor& color)
{
    // A null name counts as the empty name, both in this search and for the new entry below.
    if (USkinColorEntry* entry = findNamedEntry(name)) {
        entry->setColor(color);
        return;
    }
    USkinColorEntry* entry = new USkinColorEntry(name ? name : "", color);
    namedColors.append(entry);
    // The entry goes into the index as well as the list; findNamedEntry looks only in the index
    // and would miss it otherwise.
    colorNames.append(entry->getName().text(), entry);
}

void UScheme::getColorOrNamed(const char* name, int32 namedColor, UColor& out) const
{
    if (!findColor(name, out))
        out.setNamed(namedColor);
}

bool UScheme::reset()
{
    skinDefined = false;
    // The index is emptied before the list, so it does not point to entries that removeAll has
    // deleted.
    colorNames.clear();
    namedColors.removeAll();
    // Both calls are virtual, so a derived scheme such as UGrayScheme returns to its own defaults.
    initColors();
    initFonts();
    return true;
}

bool UScheme::applyColorTheme(UColorTheme* theme)
{
    // Set even for a null theme. From here on systemColorsChanged leaves this scheme's colours
    // alone until reset clears the mark.
    skinDefined = true;
    if (!theme)
        return true;
    static const char kPrefix[] = "scheme.";
    // The length without the closing zero, 7. For "scheme.focus" the text from position 7 is
    // "focus", which colorIndexOf turns into 24.
    const int32 prefixLength = int32(sizeof kPrefix - 1);
    const CmArray& items = theme->getItems();
    for (int32 i = 0; i < items.getCount(); ++i) {
        auto item = static_cast<UColorThemeItem*>(items.at(i));
        const CmCString& id = item->getID();
        if (std::strncmp(id.text(), kPrefix, size_t(prefixLength)) != 0)
            continue;
        const int32 key = colorIndexOf(id.text() + prefixLength);
        // An id with the prefix but no known colour key is skipped; it does not become a named
        // colour, as an unknown name does in applyElement.
        if (key < 0)
            continue;
        UColor color;
        item->getColor(color);
        // When two items name the same key, the later one wins.
        setColor(key, color);
    }
    return true;
}

bool UScheme::applyElement(UIElement* schemeElement)
{
    skinDefined = true;
    if (!schemeElement)
        return true;
    for (int32 i = 0; i < schemeElement->countChildren(); ++i) {
        UIElement* child = schemeElement->getChild(i);
        const char* name = child->getName().text();
        switch (child->getType()) {
        case UIColorElement::kType: {
            const UColor& color = static_cast<UIColorElement*>(child)->getColor();
            int32 index = colorIndexOf(name);
            // A colour name outside the key table is kept as a named colour, to be found through
            // findColor. Unknown sizes, fonts and cursors are dropped instead.
            if (index >= 0)
                setColor(index, color);
            else
                setNamedColor(name, color);
            break;
        }
        case UISizeElement::kType: {
            int32 index = metricIndexOf(name);
            if (index >= 0)
                setMetric(index, static_cast<UISizeElement*>(child)->getValue());
            break;
        }
        case UIFontElement::kType: {
            int32 index = fontIndexOf(name);
            UIFontElement* element = static_cast<UIFontElement*>(child);
            UFont font;
            // The key is checked first, and the family is tried only when the font table gives
            // nothing. If both fail, the scheme keeps the font it had.
            if (index >= 0 && (element->createFontFromTable(font) || element->createFontFromFamily(font)))
                setFont(index, font);
            break;
        }
        case UICursorElement::kType: {
            int32 id = UCursor::findCursorId(name);
            CmObject* cursor = static_cast<UICursorElement*>(child)->getCursor();
            // The cursor is registered with UCursor and not stored in this scheme, so reset does
            // not undo it. The type check above makes the downcast valid.
            if (id >= 0 && cursor && cursor->isTypeOf("UCursor"))
                UCursor::registerCursor(id, static_cast<UCursor*>(cursor));
            break;
        }
        default:
            break;
        }
    }
    return true;
}

void UScheme::exportColors(UIElement* element, bool replace) const
{
    if (!element)
        return;
    // Only colour children are removed, so sizes and fonts exported to the same element stay.
    // Without replace, nothing checks for a child of the same name.
    if (replace)
        element->removeChildrenOfType(UIColorElement::kType);
    for (int32 i = 0; i < kColorCount; ++i) {
        UIColorElement* child = new UIColorElement(colorName(i));
        child->setColor(getColor(i));
        element->addChild(child);
    }
}

void UScheme::exportMetrics(UIElement* element, bool replace) const
{
    if (!element)
        return;
    if (replace)
        element->removeChildrenOfType(UISizeElement::kType);
    for (int32 i = 0; i < kMetricCount; ++i) {
        UISizeElement* child = new UISizeElement(metricName(i));
        // Reads the live value, so a "scrollbarwidth" taken from the system is exported as that
        // width and not as the table's 18.
        child->setValue(getMetric(i));
        element->addChild(child);
    }
}

void UScheme::exportFonts(UIElement* element, bool replace) const
{
    if (!element)
        return;
    if (replace)
        element->removeChildrenOfType(UIFontElement::kType);
    for (int32 i = 0; i < kFontCount; ++i) {
        UIFontElement* child = new UIFontElement(fontName(i));
        child->setFromFont(getFont(i));
        element->addChild(child);
    }
}

int32 UScheme::colorIndexOf(const char* key) { return uschemeIndexOf(kUSchemeColorKeys, kColorCount, key); }

int32 UScheme::metricIndexOf(const char* key) { return uschemeIndexOf(kUSchemeMetricKeys, kMetricCount, key); }

int32 UScheme::fontIndexOf(const char* key) { return uschemeIndexOf(kUSchemeFontKeys, kFontCount, key); }

const char* UScheme::colorName(int32 index)
{
    return (index >= 0 && index < kColorCount) ? kUSchemeColorKeys[index].key : nullptr;
}

const char* UScheme::metricName(int32 index)
{
    return (index >= 0 && index < kMetricCount) ? kUSchemeMetricKeys[index].key : nullptr;
}

const char* UScheme::fontName(int32 index)
{
    return (index >= 0 && index < kFontCount) ? kUSchemeFontKeys[index].key : nullptr;
}

UScheme* UScheme::getDefault() { return uschemeSlot(kSlotDefault); }

void UScheme::setDefault(UScheme* scheme) { uschemeHold(kSlotDefault, scheme); }

UScheme* UScheme::getCurrent()
{
    // The fallback is looked up at each call, so while the slot is empty a new default scheme
    // takes effect at once. Null when neither is set.
    return uschemeSlot(kSlotCurrent) ? uschemeSlot(kSlotCurrent) : uschemeSlot(kSlotDefault);
}

void UScheme::setCurrent(UScheme* scheme) { uschemeHold(kSlotCurrent, scheme); }

void UScheme::useWindowScheme() { uschemeHold(kSlotCurrent, nullptr); }

UScheme* UScheme::getDialogScheme() { return uschemeSlot(kSlotDialog); }

void UScheme::setDialogScheme(UScheme* scheme) { uschemeHold(kSlotDialog, scheme); }

UScheme* UScheme::getMenuScheme() { return uschemeSlot(kSlotMenu); }

void UScheme::setMenuScheme(UScheme* scheme) { uschemeHold(kSlotMenu, scheme); }

namespace {

// Kept apart from getStandard so that systemColorsChanged can look at the pointer without creating
// the scheme.
UScheme*& uschemeStandard()
{
    static UScheme* standard = nullptr;
    return standard;
}

} // namespace

UScheme& UScheme::getStandard()
{
    UScheme*& standard = uschemeStandard();
    // Both init calls are needed, because the constructor fills in only the metrics.
    if (!standard) {
        standard = new UScheme();
        standard->initColors();
        standard->initFonts();
    }
    return *standard;
}

void UScheme::systemColorsChanged()
{
    // Updated only if it exists; one made later reads the system colours of that moment.
    if (UScheme* standard = uschemeStandard())
        standard->initColors();
    UScheme* scheme = getDefault();
    if (scheme && !scheme->isSkinDefined())
        scheme->initColors();
    UScheme* dialog = getDialogScheme();
    // A dialog scheme that is the same object as the default one was already handled above.
    if (dialog && dialog != scheme && !dialog->isSkinDefined())
        dialog->initColors();
}

void UScheme::releaseSchemes()
{
    // Clearing a slot drops its reference; a scheme held elsewhere lives on.
    for (int32 slot = 0; slot < kSlotCount; ++slot)
        uschemeHold(slot, nullptr);
}

USchemeSwitch::USchemeSwitch(Slot which, UScheme* scheme)
    : slot(which), saved(which == kDialogScheme ? UScheme::getDialogScheme() : UScheme::getCurrent())
{
    // The setter below gives back the slot's own reference, so without this one the saved scheme
    // could be destroyed before the scope ends.
    if (saved)
        saved->incRef();
    if (!scheme)
        return;
    if (slot == kDialogScheme)
        UScheme::setDialogScheme(scheme);
    else
        UScheme::setCurrent(scheme);
}

USchemeSwitch::~USchemeSwitch()
{
    if (slot == kDialogScheme)
        UScheme::setDialogScheme(saved);
    else
        UScheme::setCurrent(saved);
    // Released only after the setter has taken the slot's reference again.
    if (saved)
        saved->decRef();
}
