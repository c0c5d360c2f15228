/*
 * Holds a skin description as a tree of elements under one root: it looks up and edits named
 * entries, resolves templates, merges descriptions and applies scheme entries and translations to
 * the program. Most name lookups go through per-section indexes that are rebuilt when the section
 * or its children serial changes, so a plain edit of the tree needs no separate notice to them.
 * When the sorted-sections option is set, resources and templates are instead searched directly,
 * and a merge ends by sorting both. The tag table at the top turns a tag into a type number and a
 * type number into a new element.
 */
#include "ui/skin/model/UIDescription.h"

#include "core/CmByteBuffer.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmNameIndex.h"
#include "platform/files/FFileSystem.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIControlElements.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"

#include <cstring>
#include <vector>

namespace {

// The row position is the element's type number, so the order must agree with the third argument
// of UI_ELEMENT: "button" stands at 51, as in UIButtonElement, and "bitmapradiobutton" at 80.
// Inserting or moving a row shifts the types of the rows after it. A row with a null factory keeps
// its tag and number, but no element can be made from it.
const UITagRow kUITagTable[UIDescription::kTagCount] = {
    {"unknown", UIElement::create},
    {"comment", UICommentElement::create},
    {"skin", UISkinElement::create},
    {"header", UIHeaderElement::create},
    {"info", UIInfoElement::create},
    {"include", UIIncludeElement::create},
    {"resources", UIResourcesElement::create},
    {"res", UIResElement::create},
    {"bitmap", UIBitmapElement::create},
    {"filmstrip", UIFilmstripElement::create},
    {"dbitmap", UIDBitmapElement::create},
    {"themebitmap", UIThemeBitmapElement::create},
    {"collection", UICollectionElement::create},
    {"section", UISectionElement::create},
    {"cursor", UICursorElement::create},
    {"animation", UIAnimationElement::create},
    {"fontresource", nullptr},
    {"bitmapfont", UIBitmapFontElement::create},
    {"shape", UIShapeElement::create},
    {"area", UIAreaElement::create},
    {"preset", UIPresetElement::create},
    {"scheme", UISchemeElement::create},
    {"color", UIColorElement::create},
    {"size", UISizeElement::create},
    {"brush", nullptr},
    {"pen", nullptr},
    {"translations", UITranslationsElement::create},
    {"scripts", UIScriptsElement::create},
    {"script", UIScriptElement::create},
    {"definitions", UIDefinitionsElement::create},
    {"define", UIDefineElement::create},
    {"customsettings", UICustomSettingsElement::create},
    {"customitem", UICustomItemElement::create},
    {"customgroup", UICustomGroupElement::create},
    {"templates", UITemplatesElement::create},
    {"frame", UIFrameElement::create},
    {"row", UIRowElement::create},
    {"col", UIColElement::create},
    {"font", UIFontElement::create},
    {"variant", UIVariantElement::create},
    {"controller", UIControllerElement::create},
    {"separated", UISeparatedElement::create},
    {"property", UIPropertyElement::create},
    {"for", UIForElement::create},
    {"set", UISetElement::create},
    {"mutable", UIMutableElement::create},
    {"view", UIViewElement::create},
    {"template", UITemplateElement::create},
    {"control", UIControlElement::create},
    {"align", UIAlignElement::create},
    {"alternative", UIAlternativeElement::create},
    {"button", UIButtonElement::create},
    {"helpbutton", UIHelpButtonElement::create},
    {"switch", UISwitchElement::create},
    {"checkbox", UICheckBoxElement::create},
    {"radiobutton", UIRadioButtonElement::create},
    {"radiogroup", UIRadioGroupElement::create},
    {"scrollbar", UIScrollBarElement::create},
    {"slider", UISliderElement::create},
    {"knob", UIKnobElement::create},
    {"text", UITextElement::create},
    {"edit", UIEditElement::create},
    {"valuebox", UIValueBoxElement::create},
    {"rationalbox", UIRationalBoxElement::create},
    {"updownbox", UIUpDownBoxElement::create},
    {"optmenu", UIOptMenuElement::create},
    {"opttoggle", UIOptToggleElement::create},
    {"bitmaptext", UIBitmapTextElement::create},
    {"image", UIImageElement::create},
    {"label", UILabelElement::create},
    {"textview", UITextViewElement::create},
    {"expandable", UIExpandableElement::create},
    {"rowcol", UIRowColElement::create},
    {"rack", UIRackElement::create},
    {"bitmapscale", UIBitmapScaleElement::create},
    {"bitmapdisplay", UIBitmapDisplayElement::create},
    {"decor", UIDecorElement::create},
    {"multipane", UIMultiPaneElement::create},
    {"listbox", UIListBoxElement::create},
    {"progressbar", UIProgressBarElement::create},
    {"bitmapradiobutton", UIBitmapRadioButtonElement::create},
    {"graphics", UIGraphicsElement::create},
    {"a", UILinkElement::create},
    {"customview", UICustomViewElement::create},
    {"scrolldisplay", UIScrollDisplayElement::create},
    {"texteditor", UITextEditorElement::create},
    {"pathselector", UIPathSelectorElement::create},
    {"matrix", UIMatrixElement::create},
    {"columns", UIColumnsElement::create},
    {"column", UIColumnElement::create},
    {"extensible", UIExtensibleElement::create},
    {"hoverpad", UIHoverPadElement::create},
    {"sizehandle", UISizeHandleElement::create},
};

} // namespace

// The root exists from construction until destruction, which is why the methods use it without a
// null check.
UIDescription::UIDescription() : root(new UISkinElement(this)), fileSystem(nullptr) {}

UIDescription::~UIDescription()
{
    delete root;
    if (fileSystem)
        fileSystem->decRef();
}

void UIDescription::setFileSystem(FFileSystem* fs, const FPath* newPath)
{
    // The new file system is referenced before the old one is let go; if both are the same object,
    // the opposite order could drop its last reference before it is stored again.
    if (fs)
        fs->incRef();
    if (fileSystem)
        fileSystem->decRef();
    fileSystem = fs;
    // Without a new path the old one is cleared rather than kept, so path and file system are
    // always replaced together.
    path = newPath ? *newPath : FPath();
}

// Resolves the templates in child order under a work budget labelled with the name of the
// description's path. The result is false once the budget is spent, also when the last template
// spent it, so false does not mean that templates were left over.
bool UIDescription::resolveTemplates()
{
    UISkinBudgetScope budget(path.getNameText().text());
    UISizeResolution views;
    UIElement* templates = root->getTemplates();
    // The child count and the budget are asked again on each pass, so a spent budget stops the
    // loop before the next template, not in the middle of one.
    for (int32 i = 0; i < templates->countChildren() && !budget.budget().isSpent(); ++i) {
        UIElement* child = templates->getChild(i);
        if (child->getType() == UITemplateElement::kType)
            child->resolve();
    }
    return !budget.budget().isSpent();
}

// Adds a new path for each usable translations entry of the header, in header order and with
// duplicates kept. The result is the size of the whole container, including whatever it held
// before the call. The container should own its elements, or the caller must delete the paths.
int32 UIDescription::collectTranslations(CmContainer* out)
{
    if (!out)
        return 0;
    if (root->hasHeader()) {
        UIElement* header = root->getHeader();
        for (int32 i = 0; i < header->countChildren(); ++i) {
            UIElement* child = header->getChild(i);
            if (child->getType() == UITranslationsElement::kType && !child->getName().isEmpty() &&
                uivalues::isSkinRelativePath(child->getName().text()))
                out->add(new FPath(child->getName().getText(), FPath::kFile));
        }
    }
    return out->getCount();
}

void UIDescription::loadTranslations()
{
    if (!fileSystem || !root->hasHeader())
        return;
    CmArray files(0, 10);
    // The array deletes the collected paths when it goes out of scope. The list of files already
    // read only borrows pointers from it, so the array must not lose elements during the loop.
    files.setOwnership(CmContainer::kOwnsElements);
    collectTranslations(&files);
    std::vector<const FPath*> read;
    int64 bytes = 0;
    // The limit counts distinct files tried, not files loaded; repeated paths do not use it up.
    for (int32 i = 0; i < files.getCount() && int32(read.size()) < kMaxTranslationFiles; ++i) {
        FPath* file = static_cast<FPath*>(files.at(i));
        bool seen = false;
        for (const FPath* done : read)
            seen = seen || done->isEqual(file);
        if (seen)
            continue;
        // Recorded before the read, so a file that fails is neither tried again under a repeated
        // entry nor free of the file limit.
        read.push_back(file);
        // A file past what is left of the budget is passed over.
        CmByteBuffer text;
        // Each file may take only what the earlier ones left: after files of 300 and 500 bytes the
        // next is allowed the maximum less 800. A failed read adds nothing to the sum, and a
        // later, smaller file can still fit.
        if (FWholeFile::readFile(*fileSystem, *file, uint32(kMaxTranslationBytes - bytes), text) != FWholeFile::kRead)
            continue;
        bytes += text.fill;
        // The translator tells of a text that does not read and takes nothing of it.
        (void)CmTranslation::loadText(reinterpret_cast<const char*>(text.data), int32(text.fill), true);
    }
}

// Writes the colors, metrics and fonts of the given scheme into this description's scheme section.
// A null scheme means the program's default one, and with no default either, nothing is written.
void UIDescription::exportScheme(UScheme* scheme)
{
    if (!scheme)
        scheme = UScheme::getDefault();
    if (!scheme)
        return;
    UIElement* section = root->getScheme();
    scheme->exportColors(section, true);
    scheme->exportMetrics(section, true);
    scheme->exportFonts(section, true);
}

// Brings the description into effect for the whole program. Translations are loaded even when
// there is no default scheme to apply entries to.
void UIDescription::applyToProgram(bool replacing)
{
    if (UScheme* scheme = UScheme::getDefault()) {
        // The reset needs both the caller's wish and the option, and it comes before the entries
        // are applied so that it cannot wipe them out again.
        if (replacing && (UIDescriptionOptions & kUIResetDefaultScheme))
            scheme->reset();
        if (hasSchemeEntries())
            scheme->applyElement(root->getScheme());
    }
    loadTranslations();
}

// The check for the section comes first, so asking for its entries happens only when it is there.
bool UIDescription::hasSchemeEntries() const { return root->hasScheme() && root->getScheme()->countChildren() > 0; }

// Finds the first child, in child order, with the given name and type; type 0 accepts any type,
// and a null name is looked up under the key of the empty text. The index serves one container at
// a time, so asking about another one discards what was built.
UIElement* UIDescription::ChildIndex::find(const UIElement* container, const char* name, int32 type)
{
    if (!container)
        return nullptr;
    // A different serial means the children changed since the index was built, so its pointers may
    // be stale and are dropped before any of them is used.
    if (container != section || container->getChildrenSerial() != serial) {
        byName.clear();
        for (int32 i = 0; i < container->countChildren(); ++i) {
            UIElement* child = container->getChild(i);
            // Children with the same key share one list and are appended in child order, which
            // lets the first of several equal names win, as in a plain scan.
            byName[CmNameIndex::keyOf(child->getName().isEmpty() ? "" : child->getName().text())].push_back(child);
        }
        section = container;
        serial = container->getChildrenSerial();
    }
    auto entries = byName.find(CmNameIndex::keyOf(name ? name : ""));
    // The key only narrows the candidates; type and name are still compared on each one, so
    // different names sharing a key are not confused.
    if (entries != byName.end())
        for (UIElement* child : entries->second)
            if ((type == 0 || child->isType(type)) && UIElement::compareNames(child->getName(), name) == 0)
                return child;
    return nullptr;
}

// Must be asked before a child is added, since the addition itself is what makes the index look
// out of date.
bool UIDescription::ChildIndex::isCurrent(const UIElement* container) const
{
    return container && container == section && container->getChildrenSerial() == serial;
}

// Enters one newly added child and takes over the container's present serial, which spares a full
// rebuild. It is correct only if the index was current right before the addition and the child
// went to the end; otherwise earlier changes would be accepted as indexed without being so.
void UIDescription::ChildIndex::appended(const UIElement* container, UIElement* child)
{
    if (!container || container != section)
        return;
    byName[CmNameIndex::keyOf(child->getName().isEmpty() ? "" : child->getName().text())].push_back(child);
    serial = container->getChildrenSerial();
}

// The search method follows the option because only then does sortSections keep the resources in
// name order.
UIElement* UIDescription::findResource(const char* name, int32 type) const
{
    if (UIDescriptionOptions & kUISortedSections)
        return UIElement::findElement(root->getResources(), name, type);
    return resourceIndex.find(root->getResources(), name, type);
}

UIElement* UIDescription::findTemplate(const char* name) const
{
    // The charge comes before the search, so a miss costs as much as a hit: a name of 6 characters
    // charges 1 and 6, a null name 1 and 0.
    UISkinBudget::charge(1, name ? int64(std::strlen(name)) : 0);
    UIElement* templates = root->getTemplates();
    UIElement* found = nullptr;
    if (UIDescriptionOptions & kUISortedSections)
        found = UIElement::findElement(templates, name, 0);
    else
        found = templateIndex.find(templates, name, 0);
    // The search ran with type 0, so the first child of that name decides: if it is not exactly a
    // template, the result is null.
    return (found && found->getType() == UITemplateElement::kType) ? found : nullptr;
}

UIElement* UIDescription::findScript(const char* name) const
{
    return scriptIndex.find(root->getScripts(), name, UIScriptElement::kType);
}

UIElement* UIDescription::findBitmapElement(const char* name) const
{
    return findResource(name, UIBitmapElement::kType);
}

UIElement* UIDescription::findShapeElement(const char* name) const
{
    return findResource(name, UIShapeElement::kType);
}

// An info entry takes precedence over a header bitmap of the same name, whose path is given
// instead. When neither exists, the output keeps its old value.
bool UIDescription::getInfo(const char* name, CmCString& out) const
{
    if (!root->hasHeader())
        return false;
    UIElement* header = root->getHeader();
    if (UIElement* info = headerIndex.find(header, name, UIInfoElement::kType)) {
        out = static_cast<UIInfoElement*>(info)->getValue();
        return true;
    }
    if (UIElement* bitmap = headerIndex.find(header, name, UIBitmapElement::kType)) {
        out = static_cast<UIBitmapElement*>(bitmap)->getPath();
        return true;
    }
    return false;
}

// Changes the existing info entry, or adds one if creation is allowed; false means there was none
// and none was made. Only info entries count as existing, so a new one can be added beside a
// bitmap of the same name and from then on hides it in getInfo.
bool UIDescription::setInfo(const char* name, const char* value, bool create)
{
    if (UIElement* info = findInfo(name)) {
        static_cast<UIInfoElement*>(info)->setValue(value);
        return true;
    }
    if (!create)
        return false;
    UIElement* header = root->getHeader();
    // Taken before the child is added; afterwards the serial would no longer tell whether the
    // index was complete.
    const bool indexed = headerIndex.isCurrent(header);
    UIElement* info = new UIInfoElement(name, value);
    header->addChild(info);
    if (indexed)
        headerIndex.appended(header, info);
    return true;
}

bool UIDescription::getColor(const char* name, UColor& out) const
{
    UIElement* found = schemeIndex.find(root->getScheme(), name, UIColorElement::kType);
    if (!found)
        return false;
    out = static_cast<UIColorElement*>(found)->getColor();
    return true;
}

// Changes the first color of that name or adds a new one. The lookup has just brought the index up
// to date, so a series of new colors appends to it one by one instead of rebuilding it each time.
void UIDescription::setColor(const char* name, const UColor& color)
{
    UIElement* scheme = root->getScheme();
    UIElement* found = schemeIndex.find(scheme, name, UIColorElement::kType);
    if (!found) {
        const bool indexed = schemeIndex.isCurrent(scheme);
        found = new UIColorElement(name);
        scheme->addChild(found);
        if (indexed)
            schemeIndex.appended(scheme, found);
    }
    static_cast<UIColorElement*>(found)->setColor(color);
}

bool UIDescription::getDefine(const char* name, int32& out) const
{
    UIElement* found = definitionIndex.find(root->getDefinitions(), name, UIDefineElement::kType);
    if (!found)
        return false;
    out = static_cast<UIDefineElement*>(found)->getValue();
    return true;
}

// Moves the children of five sections to the end of the matching sections here and then gives up
// the caller's reference to the other description, which must not be used afterwards unless
// another reference is held. A null or identical argument returns early and releases nothing.
// Equal names are not joined: a color defined in both stays twice, and the indexed lookup finds
// the one that was here first.
void UIDescription::merge(UIDescription* other)
{
    if (!other || other == this)
        return;
    const int32 sections[] = {UIHeaderElement::kType, UITemplatesElement::kType, UIResourcesElement::kType,
                              UISchemeElement::kType, UIDefinitionsElement::kType};
    for (int32 type : sections) {
        UIElement* into = root->getSection(type);
        // The children are released from the old section before being added, so each has one owner
        // at a time and does not go away with the other description.
        for (UIElement* child : other->root->getSection(type)->releaseChildren())
            into->addChild(child);
    }
    // The moved templates and resources go after those of an equal name here, as one by one sorted.
    sortSections();
    other->decRef();
}

// Does nothing without the option, so the sections then keep their document order. The checks for
// presence leave out sections that do not exist.
void UIDescription::sortSections()
{
    if (!(UIDescriptionOptions & kUISortedSections))
        return;
    if (root->hasTemplates())
        root->getTemplates()->sortChildrenByName();
    if (root->hasResources())
        root->getResources()->sortChildrenByName();
}

// Adds a new path for each header include whose condition holds, with the same container rules as
// collectTranslations. A null wizard stands for the shared instance.
int32 UIDescription::collectIncludes(CmContainer* out, UIWizard* wizard)
{
    if (!out)
        return 0;
    if (root->hasHeader()) {
        UIElement* header = root->getHeader();
        if (!wizard)
            wizard = UIWizard::getInstance();
        for (int32 i = 0; i < header->countChildren(); ++i) {
            UIElement* child = header->getChild(i);
            if (child->getType() != UIIncludeElement::kType || child->getName().isEmpty() ||
                !uivalues::isSkinRelativePath(child->getName().text()))
                continue;
            const CmCString& condition = static_cast<UIIncludeElement*>(child)->getCondition();
            // An include without a condition is always taken, and the wizard is consulted only
            // when there is one to evaluate.
            if (condition.isEmpty() || wizard->evaluateCondition(condition.text(), nullptr))
                out->add(new FPath(child->getName().getText(), FPath::kFile));
        }
    }
    return out->getCount();
}

UIElement* UIDescription::findInfo(const char* name) const
{
    if (!root->hasHeader())
        return nullptr;
    return headerIndex.find(root->getHeader(), name, UIInfoElement::kType);
}

const UITagRow* UIDescription::getTagTable() { return kUITagTable; }

// Compares whole tags with case, so "button" gives 51 but "Button" gives -1. The result is both
// the table row and the element type.
int32 UIDescription::findTag(const char* tag)
{
    if (!tag)
        return -1;
    for (int32 i = 0; i < kTagCount; ++i)
        if (std::strcmp(kUITagTable[i].tag, tag) == 0)
            return i;
    return -1;
}

UIElement* UIDescription::createElement(int32 type)
{
    // The range check also catches the -1 of an unmatched tag, so such a tag yields null and not
    // the "unknown" element of row 0. Tags without a factory, such as "brush" and "pen", yield
    // null as well.
    if (type < 0 || type >= kTagCount || !kUITagTable[type].factory)
        return nullptr;
    return kUITagTable[type].factory();
}

UIElement* UIDescription::createElement(const char* tag) { return createElement(findTag(tag)); }
