/*
 * Runs the preference dialog: a page tree on the left, the selected entry's page on the right with
 * a header line above it and, when enabled, a panel for stored configurations. A selection arrives
 * in update, which calls showSelection; that builds a page once, caches it and swaps it into the
 * page frame. Buttons arrive in update too, told apart by their tags. Items whose views were made
 * are marked touched, and applying walks the whole tree for them, so edits on pages opened earlier
 * count as well.
 */
#include "app/preferences/GPreferenceEditor.h"

#include "app/commands/GAction.h"
#include "app/preferences/GPreference.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPool.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "persistence/settings/FDefaultPool.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UColumnView.h"
#include "ui/views/layout/UFrame.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/layout/UView.h"

#include <algorithm>
#include <cstring>

CM_REGISTER_CLASS(GPreferenceEditor, 0);

namespace preference_editor {

const uint32 kDialogStyle = 0x430F3;
const char* const kEditorSettingsGroup = "PreferenceEditor";
const char* const kFocusKey = "FocusEntry";
const char* const kHelpKey = "preferences";
const int32 kTreeWidth = 180;
const int32 kHeaderHeight = 25;
const uint32 kTreeOptions = 0xB;   // hide leaves and the root, every entry expanded
const int32 kTreeStyle = 0x13;     // both scroll bars, a field frame
const uint32 kInformerOptions = 7; // no rename, no drag, no clicks
const int32 kTreeHeaderHeight = 0x10;
const int32 kMainFrameStyle = 2;
const int32 kPageFrameStyle = 3;

GPreference* itemOf(GTreeEntry* entry)
{
    return entry ? cmCast<GPreference>(entry->getDataObject()) : nullptr;
}

// Looks at direct children only, the same level from which buildPage takes its rows.
bool hasItemsOn(GTreeEntry* entry)
{
    for (GTreeEntry* sub = entry ? entry->getFirstSubEntry() : nullptr; sub; sub = sub->nextSibling())
        if (itemOf(sub))
            return true;
    return false;
}

} // namespace preference_editor

using namespace preference_editor;

// Builds nothing; the pointers stay null, which the destructor and setDefaults allow for.
GPreferenceEditor::GPreferenceEditor()
    : tree(nullptr), treeView(nullptr), viewer(nullptr), mainFrame(nullptr), pageFrame(nullptr), currentPage(nullptr),
      header(nullptr), configurationValue(nullptr)
{
}

GPreferenceEditor::GPreferenceEditor(GTree* tree, int32 focusIndex)
    : UModalDialog(URect(0, 0, 550, 350), kDialogStyle, CmTranslation::translate("Preferences")), tree(tree),
      treeView(nullptr), viewer(nullptr), mainFrame(nullptr), pageFrame(nullptr), currentPage(nullptr),
      header(nullptr), configurationValue(nullptr)
{
    build(focusIndex);
}

GPreferenceEditor::~GPreferenceEditor()
{
    // Items forget their views before the pages are released below, since they hold plain pointers
    // into those pages.
    if (tree)
        for (GTreeIterator it(tree, GTreeIterator::kAll); !it.isDone();)
            if (GPreference* item = itemOf(it.next())) {
                item->viewClosed();
                item->setTouched(false);
            }
    // Gives back the cache's reference on each page; the visible page has a second one that
    // belongs to the frame.
    for (auto& page : pages)
        page.second->release();
    pages.clear();
    if (viewer) {
        viewer->removeDependent(this);
        std::vector<GTreeEntry*> listed;
        collectListed(tree, listed);
        // The position counts entries in the order of collectListed, and build reads it back by
        // the same order, so both must keep using that method. No selection stores 0. A current
        // entry outside the list stores the list's size, which build treats as out of range and
        // answers with the first entry.
        int32 position = 0;
        if (GTreeEntry* current = viewer->getCurrentEntry())
            position = int32(std::find(listed.begin(), listed.end(), current) - listed.begin());
        FDefaultPool::instance()->setInt(kEditorSettingsGroup, kFocusKey, position);
    }
    if (configurationValue)
        configurationValue->release();
    // The flag lives in the manager and would outlast the dialog if the store column were still
    // shown.
    if (GPreferenceManager* manager = GPreferenceManager::getInstance())
        manager->setStoreMarkedOnly(false);
}

// Collects, in the iterator's order, the entries below the root that are folders or have children.
// An index into this list is what focusIndex and the saved focus position mean.
void GPreferenceEditor::collectListed(GTree* tree, std::vector<GTreeEntry*>& out)
{
    if (!tree)
        return;
    for (GTreeIterator it(tree, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (entry != tree->getRoot() && (entry->hasSubEntries() || entry->hasFlag(GTreeEntry::kFolder)))
            out.push_back(entry);
    }
}

void GPreferenceEditor::addButton(const URect& rect, const char* title, int32 tag, int32 attach, UView* parent)
{
    const char* text = CmTranslation::translate(title);
    // The scheme may supply its own button. When it returns nothing, or a view that is no
    // UControl, a plain text button takes its place.
    UView* made = UControlLook::getScheme(this).createControl(0, rect, 0, nullptr, text);
    UControl* button = made ? cmCast<UControl>(made) : nullptr;
    if (!button) {
        // A view of the wrong kind gets no parent, so its reference is given up here.
        if (made)
            made->release();
        button = new UTextButton(rect, 0, nullptr, text);
    }
    button->setTarget(this, tag);
    button->setAttach(attach);
    button->sizeToFit(0, 0);
    parent->addView(button);
}

// Creates the views first and selects an entry last, because showSelection needs the header and
// the page frame.
void GPreferenceEditor::build(int32 focusIndex)
{
    const int32 m = getMetric(UScheme::kMetricMargin);
    const int32 bh = getMetric(UScheme::kMetricButtonHeight);
    const int32 bw = getMetric(UScheme::kMetricButtonWidth);
    UScheme& scheme = UControlLook::getScheme(this);

    // Leaves room for the button row: at height 350, with margin 10 and button height 20, the
    // frame ends at 310 and the buttons start at 320.
    mainFrame = new UFrame(URect(m, m, getWidth() - m, getHeight() - 2 * m - bh), kMainFrameStyle, nullptr);
    mainFrame->setAttach(UView::kAttachAll);
    const int32 innerWidth = mainFrame->getWidth();
    const int32 innerHeight = mainFrame->getHeight();

    // The page tree.
    auto informer = CmRef<GPreferenceTreeInformer>::adopt(new GPreferenceTreeInformer(tree, kInformerOptions));
    treeView = new GTreeView(URect(m, m, m + kTreeWidth, innerHeight - m), informer, kTreeOptions, kTreeStyle,
                             kTreeHeaderHeight);
    treeView->setAttach(UView::kAttachTop | UView::kAttachBottom);
    viewer = treeView->getTreeViewer();
    viewer->setViewerOptions(viewer->getViewerOptions() | GTreeViewerBase::kNoIcons);
    // Reports from the viewer reach update from here on; it ignores them while pageFrame is still
    // null.
    viewer->addDependent(this);
    viewer->sizeToContent(true, true);
    // The tree pane widens when its content plus a margin does not fit: content 200, margin 10 and
    // a visible width of 170 give 40 more. It is not narrowed for short content.
    const int32 wider = viewer->getWidth() + m - treeView->getVisibleWidth();
    if (wider > 0) {
        URect r = treeView->getFrame();
        r.right += wider;
        treeView->setFrame(r, false);
    }
    mainFrame->addView(treeView);
    // Taken after the widening, because the header and the page frame are placed against the
    // tree's final right edge.
    const URect treeRect = treeView->getFrame();

    // The header line over the page.
    header = new UTextDisplay(URect(treeRect.right + m, treeRect.top, innerWidth - m, treeRect.top + kHeaderHeight), 2,
                              nullptr, nullptr, -1);
    header->setAttach(UView::kAttachLeft | UView::kAttachRight);
    header->setBackgroundBrush(scheme.getBrush(UScheme::kColorPreferenceHeader));
    UFont font(scheme.getFont(UScheme::kFontLargeData));
    font.setColor(UColor(UColor::kGray10));
    header->setFont(font);
    mainFrame->addView(header);

    pageFrame = new UFrame(URect(treeRect.right + m, treeRect.top + kHeaderHeight + m, innerWidth - m, treeRect.bottom + 1),
                           kPageFrameStyle, nullptr);
    pageFrame->setAttach(UView::kAttachAll);
    mainFrame->addView(pageFrame);

    // Runs before mainFrame joins the window, so growing the window for the panel does not stretch
    // the frame over the panel's place. The buttons below are then placed from the grown height.
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    if (manager && manager->areConfigurationsEnabled())
        buildConfigurationPanel(m, bw, bh);

    addView(mainFrame);
    addHelpButton(kHelpKey);

    URect place(getWidth() - m - bw, getHeight() - m - bh, getWidth() - m, getHeight() - m);
    if (style & 0x800)
        place.offset(-getMetric(UScheme::kMetricScrollBarWidth), 0);
    // Skips two button places at the right end. With width 550, margin 10, button width 80 and no
    // scroll bar shift, the rectangle starts at 460, Apply lands at 280 and Defaults at 190.
    place.offset(-2 * (bw + m), 0);
    addButton(place, "Apply", kApplyTag, UView::kAttachRight | UView::kAttachBottom, this);
    place.offset(-(bw + m), 0);
    addButton(place, "Defaults", kDefaultsTag, UView::kAttachRight | UView::kAttachBottom, this);
    addStandardButtons(kOkTag, kCancelTag);

    // Clears old marks before the first selection, which marks the items of its own page; the
    // other way round, applyAll would miss that page.
    if (tree)
        for (GTreeIterator it(tree, GTreeIterator::kAll); !it.isDone();)
            if (GPreference* item = itemOf(it.next()))
                item->setTouched(false);

    std::vector<GTreeEntry*> listed;
    collectListed(tree, listed);
    // With -1 the position saved by the destructor is used; another value is taken as a position
    // itself.
    if (focusIndex == -1) {
        // Every stored position has a meaning: one the order does not list selects the first entry.
        focusIndex = 0;
        FDefaultPool::instance()->readInt(kEditorSettingsGroup, kFocusKey, INT32_MIN, INT32_MAX, focusIndex);
    }
    GTreeEntry* focus = nullptr;
    if (focusIndex >= 0 && focusIndex < int32(listed.size()))
        focus = listed[size_t(focusIndex)];
    else if (!listed.empty())
        focus = listed.front();
    if (focus) {
        viewer->showEntryRow(focus, false, true);
        // Shows the page now, whether or not the viewer has reported the new row; a repeated run
        // finds the page in the cache.
        update(viewer, 1);
    }
    setSizeLimits(URect(500, 300, 50000, 50000));
}

void GPreferenceEditor::buildConfigurationPanel(int32 m, int32 bw, int32 bh)
{
    FPresetPool* pool = FPresetPool::instance();
    FPresetList* list = pool ? pool->getList("Configurations", 2, nullptr) : nullptr;
    // Without a list there is no panel, and configurationValue stays null, which the preset cases
    // in update check for.
    if (!list)
        return;
    // The editor keeps this reference until its destructor releases it.
    configurationValue = new UPresetListValue(GPreferenceManager::getInstance(), list, UPresetListValue::kAttributeMode);
    const URect mainRect = mainFrame->getFrame();
    auto panel = new UFrame(URect(m, mainRect.bottom + m, getWidth() - m, mainRect.bottom + m + bh + 3 * m),
                            kMainFrameStyle, nullptr);
    panel->setAttach(UView::kAttachLeft | UView::kAttachRight | UView::kAttachBottom);
    panel->addView(new ULabel(URect(m, 2, m + 50, 22), CmTranslation::translate("Preference Presets"), 0x11, 1));
    const int32 fieldHeight = getMetric(UScheme::kMetricDataFieldHeight);
    const URect menuRect(m, 22, m + 110, 22 + fieldHeight);
    panel->addView(new UOptionMenu(menuRect, 0x10003, configurationValue, "", 0));
    URect place(menuRect.right + 2 * m, m / 2, menuRect.right + 2 * m + bw, m / 2 + bh);
    const int32 attach = UView::kAttachLeft | UView::kAttachBottom;
    addButton(place, "Store", kStoreTag, attach, panel);
    place.offset(bw + m, 0);
    addButton(place, "Rename", kRenameTag, attach, panel);
    place.offset(bw + m, 0);
    addButton(place, "Delete", kDeleteTag, attach, panel);
    place.offset(bw + m, 0);
    place.right = place.left + 2 * bw;
    auto storeMarked = new UCheckBox(place, nullptr, CmTranslation::translate("Store marked preferences only"));
    // Reports under its own tag, through which update shows or removes the store column.
    storeMarked->setTarget(this, kStoreColumnTag);
    storeMarked->setAttach(attach);
    panel->addView(storeMarked);
    // The window grows before the panel is added, so the panel's bottom attachment does not move
    // it from its computed place. With button height 20 and margin 10 the panel is 50 high and the
    // window grows by 60.
    growWindow(0, panel->getHeight() + m);
    addView(panel);
}

// Changes the window size by a difference; a negative width, as when the store column goes, makes
// it narrower.
void GPreferenceEditor::growWindow(int32 dw, int32 dh)
{
    UPoint size;
    getWindowSize(size);
    setWindowSize(UPoint(size.h + dw, size.v + dh));
}

// An entry with an item of its own shows that item's view; an entry without one gets a page of
// rows from its direct children. Only items that returned a view are marked touched, so applyAll
// passes over the others. Null means there is nothing to show, and showSelection then puts up a
// label.
UView* GPreferenceEditor::buildPage(GTreeEntry* entry, const URect& pageRect)
{
    if (!entry)
        return nullptr;
    const int32 m = getMetric(UScheme::kMetricMargin);
    UView* page = nullptr;
    GPreference* own = itemOf(entry);
    if (!own && hasItemsOn(entry)) {
        std::vector<GPreference*> sorted;
        for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->nextSibling()) {
            GPreference* item = itemOf(sub);
            if (!item || !item->isPageRow())
                continue;
            // Inserting before the first greater title sorts the rows and keeps items with equal
            // titles in tree order.
            auto at = std::find_if(sorted.begin(), sorted.end(), [item](GPreference* other) {
                return other->getTitle().compare(item->getTitle(), kCaseDefault) > 0;
            });
            sorted.insert(at, item);
        }
        URect rect(m, m, pageRect.getWidth() - 2 * m, m + getMetric(UScheme::kMetricDataFieldHeight));
        std::vector<UView*> rows;
        for (GPreference* item : sorted) {
            UView* row = item->createView(rect);
            if (!row)
                continue;
            item->setTouched(true);
            rows.push_back(row);
            // The next row starts below this row's actual height: a row 20 high at 10, with margin
            // 10, puts the next one at 40.
            rect.offset(0, row->getFrame().getHeight() + m);
        }
        if (!rows.empty()) {
            // The starting size is provisional; sizeToFit below adapts the page to its rows.
            page = new UView(URect(0, 0, 10, 10));
            for (UView* row : rows)
                page->addView(row);
            page->sizeToFit(m, m);
        }
    }
    if (!page && own) {
        page = own->createView(pageRect);
        if (page)
            own->setTouched(true);
    }
    return page;
}

void GPreferenceEditor::showSelection()
{
    // Keeps the editor alive through the calls below, even if one of them lets go of it.
    CmRef<GPreferenceEditor> hold(this);
    // The old page leaves the frame but not the cache, whose own reference keeps it for the next
    // visit.
    if (currentPage) {
        pageFrame->removeView(currentPage);
        currentPage->release(); // the frame's
        currentPage = nullptr;
        invalidate();
    }
    GTreeEntry* entry = viewer->getCurrentEntry();
    // With nothing selected the header is emptied and the viewer is sent to the first entry that
    // has something to show. This call itself puts no page into the frame.
    if (!entry) {
        header->getValueObject()->setString("");
        std::vector<GTreeEntry*> listed;
        collectListed(tree, listed);
        for (GTreeEntry* candidate : listed)
            if (itemOf(candidate) || hasItemsOn(candidate)) {
                viewer->showEntryRow(candidate, false, true);
                break;
            }
        return;
    }
    CmCString path;
    const char* text = "";
    if (tree && tree->getPath(entry, path, '-', nullptr)) {
        // Cuts off the first path element: "Preferences-Editor-Colors" shows as "Editor-Colors",
        // and a path without '-' leaves the header empty.
        const char* cut = std::strchr(path.text(), '-');
        text = cut ? cut + 1 : "";
    }
    header->getValueObject()->setString(text);
    int32 headerExtra = 0;
    {
        const int32 margin = UScheme::getDefault() ? UScheme::getDefault()->getMetric(UScheme::kMetricMargin) : 0;
        const int32 wanted = UDrawPort::measureStringWidth(header->getTextFont(), text) + 2 * margin;
        // The width the header lacks for its text and both margins: 300 wanted in a header of 250
        // gives 50.
        headerExtra = std::max(0, wanted - header->getWidth());
    }

    const URect inner = pageFrame->getSize();
    UView* page = nullptr;
    // Reusing the page keeps unapplied edits in its rows while the user moves between entries.
    auto cached = pages.find(entry);
    const bool fromCache = cached != pages.end();
    if (fromCache) {
        page = cached->second;
    } else {
        page = buildPage(entry, inner);
        // The label is cached like a real page, so buildPage is not asked again for this entry.
        if (!page) {
            const int32 m = getMetric(UScheme::kMetricMargin);
            page = new ULabel(URect(m, m, m + 10, m + 10), CmTranslation::translate("Select an entry..."), 0x11, 1);
            page->sizeToFit(0, 0);
        }
        // The reference from creation stays with the cache until the destructor.
        pages[entry] = page;
    }
    // A cached page attached to all sides takes the frame's present size, which may have changed
    // since it was last shown. On its first showing it goes through the other branch, so the
    // window can grow to the size it was built with.
    if (fromCache && page->getAttach() == UView::kAttachAll) {
        page->setFrame(inner, false);
    } else {
        // Takes the larger need and not the sum, since one widening serves both: 30 for the page
        // and 50 for the header give 50. A smaller page does not shrink the window.
        const int32 needed = std::max(page->getFrame().right - inner.right, headerExtra);
        if (needed > 0)
            growWindow(needed, 0);
        const int32 taller = page->getFrame().getHeight() - inner.getHeight();
        if (taller > 0) {
            growWindow(0, taller);
            // The tree moved under a press that may still be selecting.
            GTreeViewerBase::endMouseTracking();
        }
    }
    page->addRef(); // the frame's
    pageFrame->addView(page);
    currentPage = page;
}

// Visits the whole tree and not just the current page, because touched items may sit on pages
// opened earlier.
void GPreferenceEditor::applyAll()
{
    if (tree)
        for (GTreeIterator it(tree, GTreeIterator::kAll); !it.isDone();)
            if (GPreference* item = itemOf(it.next()))
                if (item->isTouched())
                    item->applyValues();
}

void GPreferenceEditor::setDefaults()
{
    GTreeEntry* entry = viewer ? viewer->getCurrentEntry() : nullptr;
    if (!entry)
        return;
    if (GPreference* item = itemOf(entry)) {
        if (!item->isPageRow())
            item->updateValues();
        return;
    }
    // Resets the page rows among the direct children, the ones buildPage picks for this page.
    for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->nextSibling())
        if (GPreference* item = itemOf(sub))
            if (item->isPageRow())
                item->updateValues();
}

// Switches the store column on or off. The branches set header, line options, clicks and the
// manager's flag in opposite ways; the common end then resizes the tree and the window by dw,
// which is negative when the column goes.
void GPreferenceEditor::showStoreColumn(bool on)
{
    if (!treeView || !viewer)
        return;
    CmRef<GPreferenceEditor> hold(this);
    const int32 m = getMetric(UScheme::kMetricMargin);
    // Restored at the end, so drawing that a caller had already deferred stays deferred.
    const bool wasSuspended = isDrawingDeferred();
    suspendUpdates(true);
    auto list = CmRef<UColumnList>::adopt(new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive));
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    GTreeInformer* informer = viewer->getInformer();
    int32 dw;
    if (on) {
        list->addColumn(std::max(viewer->getWidth(), 50), CmTranslation::translate("Preferences"), 50);
        list->addColumn(kStoreColumnWidth, CmTranslation::translate("Store"), kStoreColumnWidth);
        treeView->setStyle(UScrollView::kHasHeader | UScrollView::kHeaderScrolls, true);
        treeView->setHeaderView(new UColumnView(URect(0, 0, treeView->getWidth() + kStoreColumnWidth,
                                                      treeView->getHeaderHeight()),
                                                list, viewer));
        dw = kStoreColumnWidth;
        viewer->setViewerOptions(viewer->getViewerOptions() | GTreeViewerBase::kColumnLines | GTreeViewerBase::kRowLines);
        // Clicks, barred by kInformerOptions, are let through while the column is shown and barred
        // again when it goes.
        if (informer)
            informer->setOptions(informer->getOptions() & ~uint32(GTreeInformer::kNoClicks));
        if (manager)
            manager->setStoreMarkedOnly(true);
    } else {
        // Reverses the order used for showing: the header view leaves before the header style is
        // cleared.
        treeView->setHeaderView(nullptr);
        treeView->setStyle(UScrollView::kHasHeader | UScrollView::kHeaderScrolls, false);
        dw = -kStoreColumnWidth;
        viewer->setViewerOptions(viewer->getViewerOptions() & ~uint32(GTreeViewerBase::kColumnLines | GTreeViewerBase::kRowLines));
        if (informer)
            informer->setOptions(informer->getOptions() | GTreeInformer::kNoClicks);
        if (manager)
            manager->setStoreMarkedOnly(false);
    }
    // When switching off, the list is still empty, so the tree returns to having no columns.
    treeView->setColumns(list);
    // The local reference keeps the tree view alive while it is out of the frame. Taking it out
    // and putting it back at the new width lets the frame shift the views that follow it.
    CmRef<GTreeView> view(treeView);
    mainFrame->removeViewShifting(treeView, m, UView::kShiftForward);
    URect r = treeView->getFrame();
    r.right += dw;
    treeView->setFrame(r, false);
    treeView->addRef(); // the frame's list takes it
    mainFrame->insertViewShifting(treeView, m, UView::kShiftForward);
    // The window changes by the same amount as the tree, to make up for the room taken or given
    // back.
    growWindow(dw, 0);
    suspendUpdates(wasSuspended);
    invalidate();
}

void GPreferenceEditor::update(CmObject* subject, int32 code)
{
    if (subject && subject == viewer) {
        // Other codes from the viewer end here, as does a selection reported while build has not
        // yet made the page frame.
        if (code == 1 && pageFrame)
            showSelection();
        return;
    }
    UValue* value = cmCast<UValue>(subject);
    // The preset value is no button, so its reports go to the base class without a look at its
    // tag.
    if (!value || value == configurationValue) {
        UModalDialog::update(subject, code);
        return;
    }
    // close may let go of the editor while this method is still running.
    CmRef<GPreferenceEditor> hold(this);
    const int32 tag = value->getTag();
    switch (tag) {
    case kOkTag:
    case kApplyTag:
        // A report with value 0 is no press and does nothing.
        if (value->getValue() == 0)
            return;
        // Edits must reach the settings first, or saveAll would write them without the changes.
        applyAll();
        {
            UWaitCursor wait;
            // Apply stops at the live settings. OK also saves them, and passes on whether the
            // items were written so that writeSettingsFile can decide if the dialog may close.
            if (tag == kOkTag) {
                GPreferenceManager* manager = GPreferenceManager::getInstance();
                const bool itemsWritten = !manager || manager->saveAll();
                // Settings that could not be written are told once, and the editor stays open.
                if (GPreferenceManager::writeSettingsFile(false, itemsWritten))
                    close();
            }
        }
        return;
    // Closes without applying, but takes back nothing that an earlier Apply has changed.
    case kCancelTag:
        if (value->getValue() != 0)
            close();
        return;
    case kDefaultsTag:
        if (value->getValue() != 0)
            setDefaults();
        return;
    case kStoreTag:
        if (value->getValue() != 0 && configurationValue)
            configurationValue->storePreset(nullptr);
        return;
    case kRenameTag:
        if (value->getValue() != 0 && configurationValue)
            configurationValue->renameCurrentPreset();
        return;
    case kDeleteTag:
        if (value->getValue() != 0 && configurationValue)
            configurationValue->removeCurrentPreset();
        return;
    case kStoreColumnTag:
        // Unlike the buttons, the check box acts on both states: above 0 shows the column,
        // otherwise it is removed.
        showStoreColumn(value->getValue() > 0);
        return;
    default:
        UModalDialog::update(subject, code);
    }
}

// Invoking File, Preferences again while the dialog is open closes it, and returning 1 ends the
// handling here. No member is touched after close, since no reference is held in this method.
int32 GPreferenceEditor::handleMessage(FMessage& message)
{
    if (message.isNamed("Interpret"))
        if (GAction* action = cmCast<GAction>(message.getObject("Action")))
            if (action->getCategory() == "File" && action->getName() == "Preferences") {
                close();
                return 1;
            }
    return UModalDialog::handleMessage(message);
}
