/*
 * Supplies the default behaviour behind a tree and its viewers, with the colours, brush and font
 * those viewers draw with. A change enters through entryChanged, which finds the entry, refills it
 * or re-sorts it among its siblings, and then tells the viewers through forEachViewer. The tree is
 * kept by a counted reference, while viewers are only listed and have to be detached. Many virtual
 * methods just return a fixed answer for subclasses to override, and compareEntries sorts by
 * whatever getEntryName answers. The style falls back to a scheme where it has no brush or font of
 * its own.
 */
#include "edit/trees/GTreeInformer.h"

#include "core/CmClassRecord.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/GModel.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"
#include "edit/treeview/GTreeViewerBase.h"
#include "edit/selection/GSelection.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

CM_REGISTER_CLASS(GTreeInformer, 0);

//--- Style.

namespace {

// One flag for the whole process: while it is on, getFont of every style answers the selected-row
// colour, so it has to be turned off again once the row is drawn.
bool drawingSelectedRow = false;

// Yields the given scheme, else the current one, else a default-built one. A style made while no
// scheme was current keeps a null pointer, so each call looks for a current scheme again.
const UScheme& schemeOf(UScheme* scheme)
{
    static UScheme fallback;
    if (scheme)
        return *scheme;
    if (UScheme* current = UScheme::getCurrent())
        return *current;
    return fallback;
}

} // namespace

// The brush and font pointers must be null before reset runs, because reset releases whatever they
// point to.
GTreeInformerStyle::GTreeInformerStyle()
    : closedFolder(nullptr), openFolder(nullptr), background(nullptr), font(nullptr), scheme(UScheme::getCurrent())
{
    reset();
}

// Brush and font are cloned because each style releases its own in the destructor. The bitmaps and
// the scheme are only pointed to, so copying the pointers is enough.
GTreeInformerStyle::GTreeInformerStyle(const GTreeInformerStyle& other)
    : closedFolder(other.closedFolder), openFolder(other.openFolder),
      background(other.background ? new UBrush(*other.background) : nullptr),
      font(other.font ? new UFont(*other.font) : nullptr), scheme(other.scheme)
{
    for (int32 i = 0; i < kColorCount; ++i)
        colors[i] = other.colors[i];
}

GTreeInformerStyle::~GTreeInformerStyle()
{
    if (background)
        background->release();
    if (font)
        font->release();
}

// Colours are stored as values, so a scheme's colours stay as they were read here until reset runs
// again. The fallback brush and font are instead looked up on each call.
void GTreeInformerStyle::reset()
{
    if (background)
        background->release();
    background = nullptr;
    if (font)
        font->release();
    font = nullptr;
    const UScheme& s = schemeOf(scheme);
    colors[kFocusFrame] = s.getColor(UScheme::kColorFocus);
    // A focus frame in the selection colour would vanish against a selected row, so red replaces
    // it.
    if (colors[kFocusFrame] == s.getColor(UScheme::kColorListSelect))
        colors[kFocusFrame] = UColor(UColor::kRed);
    colors[kSelectedBack] = s.getColor(UScheme::kColorListSelect);
    colors[kExpandBoxFill] = UColor(UColor::kWhite);
    colors[kDropTargetBack] = UColor(UColor::kGray70);
    colors[kFolderFill] = UColor(UColor::kYellow);
    colors[kTreeLines] = UColor(UColor::kGray70);
    colors[kUnused] = UColor(UColor::kWhite);
    colors[kGridLines] = UColor(UColor::kGray50);
    colors[kSelectedText] = s.getColor(UScheme::kColorListSelectText);
    closedFolder = nullptr;
    openFolder = nullptr;
}

// An index out of range changes nothing, whereas getColor answers colour 0 for it. With nine
// colours, setColor(9, c) is ignored and getColor(9) gives the focus frame colour.
void GTreeInformerStyle::setColor(int32 index, const UColor& color)
{
    if (index >= 0 && index < kColorCount)
        colors[index] = color;
}

const UBrush& GTreeInformerStyle::getBackgroundBrush() const
{
    return background ? *background : schemeOf(scheme).getBrush(UScheme::kColorListBack);
}

void GTreeInformerStyle::setBackgroundBrush(const UBrush& brush)
{
    // The copy is made before the old brush is released, since the argument may be that very
    // brush, as handed out by getBackgroundBrush.
    UBrush* copy = new UBrush(brush);
    if (background)
        background->release();
    background = copy;
}

void GTreeInformerStyle::setBackgroundColor(int32 namedColor) { setBackgroundBrush(UBrush(namedColor)); }

UFont& GTreeInformerStyle::getFont() const
{
    static UFont* shared = new UFont(); // lives for the whole process
    *shared = font ? *font : schemeOf(scheme).getFont(UScheme::kFontList);
    // The colour is set on the shared object only, so the style's own font and the scheme's font
    // keep theirs.
    if (drawingSelectedRow)
        shared->setColor(colors[kSelectedText]);
    return *shared;
}

void GTreeInformerStyle::setFont(const UFont& value)
{
    UFont* copy = new UFont(value);
    if (font)
        font->release();
    font = copy;
}

// No reference is taken on either bitmap and none is released later, so the caller must keep both
// alive while the style uses them.
UBitmap* GTreeInformerStyle::setFolderBitmaps(UBitmap* closed, UBitmap* open)
{
    closedFolder = closed;
    openFolder = open;
    return closed;
}

void GTreeInformerStyle::setDrawingSelectedRow(bool on) { drawingSelectedRow = on; }
bool GTreeInformerStyle::isDrawingSelectedRow() { return drawingSelectedRow; }

//--- Informer.

GTreeInformer::GTreeInformer() : tree(nullptr), dropTarget(nullptr), options(0) {}

GTreeInformer::GTreeInformer(GTree* tree, uint32 options) : tree(tree), dropTarget(nullptr), options(options)
{
    if (tree) {
        // An informer already registered with the tree stays in place; this one still holds the
        // tree.
        if (!tree->getInformer())
            tree->setInformer(this);
        tree->addRef();
    }
}

GTreeInformer::GTreeInformer(const GTreeInformer& other)
    : CmObject(other), tree(other.tree), dropTarget(other.dropTarget), options(other.options),
      viewers(other.viewers), style(other.style)
{
    // The destructor releases the tree for every informer, so a copy needs a reference of its own.
    if (tree)
        tree->addRef();
}

GTreeInformer::~GTreeInformer()
{
    if (tree) {
        // A tree has one informer: whichever of its informers goes, the link is cleared.
        tree->setInformer(nullptr);
        // This may be the last reference to the tree, so the link is cleared before it.
        tree->release();
    }
}

GTreeViewerBase* GTreeInformer::getViewer(int32 index) const
{
    return viewers.at(index);
}

void GTreeInformer::attachViewer(GTreeViewerBase* viewer)
{
    if (viewer && !viewers.contains(viewer))
        viewers.add(viewer);
}

void GTreeInformer::detachViewer(GTreeViewerBase* viewer)
{
    // Repeats until the list no longer finds the viewer, so no listing of it stays behind.
    while (viewer && viewers.remove(viewer)) {
    }
}

void GTreeInformer::forEachViewer(const std::function<void(GTreeViewerBase*)>& call)
{
    CmRef<GTreeInformer> self(this);
    cmForEachStillListed<GTreeViewerBase>(viewers, call);
}

// Elements already in the list on entry count as seen, so they are neither added again nor counted
// as growth. If the list holds A and the viewers have A and B selected, only B is added and the
// answer is true.
bool GTreeInformer::collectSelection(CmContainer& list, bool objects, GTreeViewerBase* viewer)
{
    const int32 before = list.getCount();
    // What the list holds, so that each element is looked up without a walk over the list.
    std::unordered_set<const CmObject*> listed;
    if (CmIterator* held = list.newIterator()) {
        while (!held->done())
            listed.insert(held->next());
        delete held;
    }
    for (GTreeViewerBase* v : viewers) {
        if (viewer && v != viewer)
            continue;
        GSelection* selection = v->peekSelection();
        if (!selection || selection->getCount() == 0)
            continue;
        CmIterator* it = objects ? selection->newIterator() : selection->getIterator();
        while (CmObject* element = it ? it->next() : nullptr) {
            // Callers asking for objects must not receive tree entries, so any that the iterator
            // yields are dropped.
            if (objects && element->isTypeOf("GTreeEntry"))
                continue;
            // The insert reports whether the element was new, so the test and the record are one
            // step, and an element selected in two viewers is added once.
            if (listed.insert(element).second)
                list.add(element);
        }
        delete it;
    }
    return list.getCount() > before;
}

void GTreeInformer::entryChanged(CmObject* target, bool changed, bool subEntriesChanged)
{
    if (!target || !tree)
        return;
    GTreeEntry* entry = nullptr;
    if (target->isTypeOf("GTreeEntry")) {
        entry = static_cast<GTreeEntry*>(target);
    } else {
        // A data object is looked up by identity in a walk over the whole tree, which ends at the
        // first match. Passing the entry itself spares that walk.
        GTreeIterator it(tree, GTreeIterator::kAll);
        for (GTreeEntry* e = it.getCurrent(); e && !entry; it.next(), e = it.getCurrent())
            if (e->getDataObject() == target)
                entry = e;
        if (!entry)
            return;
    }
    CmRef<GTreeInformer> self(this); // a viewer may let go of the informer while it is told
    // The entry is still used after the viewers were called and its flag is cleared last, so it
    // must outlive anything they release.
    CmRef<GTreeEntry> hold(entry);
    CmRef<GTree> treeHold(tree);
    if (entry->isFilled() && subEntriesChanged) {
        const bool isRoot = entry == tree->getRoot();
        // The viewers hear of the refill while the old sub-entries still exist, so they can let go
        // of them before refreshEntry replaces them. Code 0 and the flag mark this first phase.
        entry->setFlag(GTreeEntry::kRefreshing, true);
        forEachViewer([&entry](GTreeViewerBase* viewer) { viewer->update(entry, 0); });
        entry->setFlag(GTreeEntry::kRefreshing, false);
        tree->refreshEntry(entry);
        // A root left closed would show none of the refilled entries, so it is expanded when
        // viewers are attached.
        if (isRoot && !entry->isExpanded() && !viewers.empty())
            tree->setExpanded(entry, true);
    } else if ((tree->getFlags() & GTree::kSortEntries)) {
        GTreeEntry* parent = entry->getParentEntry();
        if (parent && parent->isSorted()) {
            CmObject* previous = entry->getPrevious();
            CmObject* next = entry->getNext();
            parent->resort(entry);
            // Changed neighbours reveal a move. In A, B, C, renaming B to Bb leaves A and C around
            // it and sets nothing; renaming it to Z puts it after C and sets the flag. The old
            // pointers are only compared, never followed.
            if (previous != entry->getPrevious() || next != entry->getNext())
                entry->setFlag(GTreeEntry::kMoved, true);
        }
    }
    // The bits combine: 0x100 for the entry itself, 0x200 for its sub-entries, 0x300 for both, 0
    // for neither.
    const int32 code = (changed ? 0x100 : 0) | (subEntriesChanged ? 0x200 : 0);
    CmRef<UWindow> window;
    bool wasSuspended = false;
    forEachViewer([&](GTreeViewerBase* viewer) {
        // The first viewer that has a window supplies it, and drawing stays suspended while the
        // remaining viewers update. Whether it was already deferred is noted before suspending.
        if (changed && !window && (window = viewer->getWindow())) {
            wasSuspended = window->isDrawingDeferred();
            window->suspendUpdates(true);
        }
        viewer->update(entry, code);
    });
    // A suspension that was in force beforehand belongs to someone else, so it is left for them to
    // end.
    if (window && !wasSuspended) {
        window->suspendUpdates(false);
        window->redraw(true);
    }
    // The mark describes this one change, so it is cleared once the viewers have seen it.
    entry->setFlag(GTreeEntry::kMoved, false);
}

// Walks upwards from the entry itself, so the nearest match wins. Entries without a data object
// are passed over, and a null entry gives null.
CmObject* GTreeInformer::findObjectOfClass(GTreeEntry* entry, const char* className)
{
    if (!className)
        return nullptr;
    for (GTreeEntry* e = entry; e; e = e->getParentEntry())
        if (CmObject* data = e->getDataObject())
            if (data->isTypeOf(className))
                return data;
    return nullptr;
}

CmObject* GTreeInformer::findOwnerObject(CmObject* object, const char* className) const
{
    GTreeEntry* entry = tree ? tree->findObject(object) : nullptr;
    // Starting at the parent keeps the object from being found as its own owner; for the root the
    // walk is empty and the answer null.
    return entry ? findObjectOfClass(entry->getParentEntry(), className) : nullptr;
}

const char* GTreeInformer::getEntryName(CmObject* object)
{
    return object && object->isTypeOf("GModel") ? static_cast<GModel*>(object)->getName() : nullptr;
}

bool GTreeInformer::renameEntry(GTreeEntry*, const char*) { return false; }

int32 GTreeInformer::getIcon(CmObject* object, int32, UBitmap*& out)
{
    out = modelIcon(object);
    return out ? kIconGiven : kUndecided;
}

UBitmap* GTreeInformer::modelIcon(CmObject* object)
{
    return object && object->isTypeOf("GModel") ? static_cast<GModel*>(object)->getIcon() : nullptr;
}

bool GTreeInformer::getEntryIcon(GTreeEntry*, int32, UBitmap*& out)
{
    out = nullptr;
    return false;
}

bool GTreeInformer::drawCell(GTreeEntry*, UDrawPort&, const URect&, int32, int32) { return false; }
bool GTreeInformer::setupColumns(CmObject*, UColumnList*, int32) { return false; }
bool GTreeInformer::isSelectable(int32) { return true; }
bool GTreeInformer::entryClicked(GTreeEntry*, const URect&, int32, GTreeViewerBase*, int32) { return false; }
bool GTreeInformer::editEntry(GTreeEntry*, int32, UValue*, const URect&) { return false; }
bool GTreeInformer::hasSubEntries(CmObject*, GTreeEntry*) { return true; }
bool GTreeInformer::isEntryShown(GTreeEntry*) { return true; }
bool GTreeInformer::fillSubEntries(CmObject*, CmContainer&, uint8*) { return false; }
bool GTreeInformer::fillEntrySubEntries(GTreeEntry*, CmContainer&, uint8*) { return false; }
int32 GTreeInformer::countSubEntries(CmObject*, bool) { return -1; }
bool GTreeInformer::insertObjects(CmContainer&, GTreeEntry*) { return false; }
// Consents without touching any data, as moveObjects does, so an informer with a data model has to
// override both to change it.
bool GTreeInformer::removeObjects(CmContainer&, CmObject*) { return true; }
bool GTreeInformer::moveObjects(CmContainer&, CmObject*, CmObject*) { return true; }
int32 GTreeInformer::deleteEntries(CmContainer&) { return 0; }
bool GTreeInformer::dropOnEntry(CmContainer&, GTreeEntry*) { return false; }

// Passes every object on unchanged and in order; an override can filter or replace them.
bool GTreeInformer::getInsertObjects(CmContainer& objects, CmContainer& out)
{
    CmIterator* it = objects.newIterator();
    while (CmObject* object = it ? it->next() : nullptr)
        out.add(object);
    delete it;
    return true;
}

bool GTreeInformer::canInsert(CmObject*, CmObject*) { return true; }
bool GTreeInformer::canRemove(CmObject*, bool) { return true; }
bool GTreeInformer::canRename(CmObject*) { return true; }
int32 GTreeInformer::getTreeColumn() { return 0; }
bool GTreeInformer::expandClicked(GTreeEntry*) { return false; }

// Negative puts a first. A missing name counts as empty text and so precedes any other name within
// its group.
int32 GTreeInformer::compareEntries(GTreeEntry* a, GTreeEntry* b)
{
    const bool aFolder = a->isFolder();
    if (aFolder != b->isFolder())
        return aFolder ? -1 : 1;
    const char* aName = a->getDataObject() ? getEntryName(a->getDataObject()) : nullptr;
    const char* bName = b->getDataObject() ? getEntryName(b->getDataObject()) : nullptr;
    const unsigned char* x = reinterpret_cast<const unsigned char*>(aName ? aName : "");
    const unsigned char* y = reinterpret_cast<const unsigned char*>(bName ? bName : "");
    // Bytes are read as unsigned because tolower is undefined for negative values other than EOF.
    // "Lib" against "library" matches for three letters, then the end (0) is less than 'r', giving
    // -1.
    for (;; ++x, ++y) {
        const int32 cx = std::tolower(*x), cy = std::tolower(*y);
        if (cx != cy)
            return cx < cy ? -1 : 1;
        if (cx == 0)
            return 0;
    }
}

void GTreeInformer::rememberSelection(CmContainer*, CmContainer&) {}
intptr_t GTreeInformer::getRefillKey(GTreeEntry*) { return 0; }
GTreeEntry* GTreeInformer::findRefillEntry(GTreeEntry*, intptr_t) { return nullptr; }
void GTreeInformer::restoreSelection(GTreeEntry*, CmContainer*, CmContainer&) {}
void GTreeInformer::mouseOverEntry(GTreeEntry*, int32, int32) {}
// The object stands for itself unless overridden, so null comes back as null.
CmObject* GTreeInformer::getDisplayObject(CmObject* object) { return object; }
void GTreeInformer::selectionChanged(GTreeViewerBase*) {}
