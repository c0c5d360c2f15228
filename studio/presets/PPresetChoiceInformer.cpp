/*
 * Feeds the preset browser's tree with banks and presets, narrows it by a filter text and loads
 * what the user picks. Edits of the filter field arrive in update and go on to setFilter, which
 * has the tree filled again through fillSubEntries. A click loads in entryClicked at once, whereas
 * a changed selection only sets a flag that onIdle acts on after a pause in the input. Focus
 * changes and closing the window are posted as messages, so they happen after the current call.
 * The filter text is shared by all informers and so outlives a single browser.
 */
#include "studio/presets/PPresetChoiceInformer.h"

#include "app/UApplication.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "studio/devices/PDeviceNode.h"
#include "studio/presets/PPresetBank.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"

namespace preset_choice_informer {

// Created at the first call and kept until the program ends, which is why a new browser starts
// with the last filter.
CmCString& filterText()
{
    static CmCString text;
    return text;
}

void profile(const char* name)
{
    if (UApplication* application = UApplication::getInstance())
        application->profileAction("DevicePresetChoice", name, 1);
}

class CurrentPresetFilter : public GTreeEntryFilter
{
public:
    // Holds a plain reference, so the filter must not outlive the informer. selectCurrentPreset
    // keeps it on the stack for one collect call.
    explicit CurrentPresetFilter(PPresetChoiceInformer& informer) : informer(informer) {}
    bool accepts(GTreeEntry* entry) override { return informer.isCurrentPreset(entry); }

private:
    PPresetChoiceInformer& informer;
};

} // namespace preset_choice_informer

const CmCString& PPresetChoiceInformer::getFilterText() { return preset_choice_informer::filterText(); }

void PPresetChoiceInformer::setFilterText(const char* text) { preset_choice_informer::filterText() = text ? text : ""; }

PPresetChoiceInformer::PPresetChoiceInformer(PPresetBank* rootBank, PDeviceNode* node)
    : PPresetInformerBase(rootBank, kBrowserOptions), deviceNode(node)
{
    if (UController* controller = UController::getInstance())
        controller->addIdleReceiver(this);
}

PPresetChoiceInformer::PPresetChoiceInformer(const PPresetChoiceInformer& other)
    : PPresetInformerBase(other), deviceNode(other.deviceNode)
{
    // The registration belongs to the single object, so a copy needs its own to get idle messages,
    // and its destructor takes that one back.
    if (UController* controller = UController::getInstance())
        controller->addIdleReceiver(this);
}

PPresetChoiceInformer::~PPresetChoiceInformer()
{
    if (UController* controller = UController::getInstance())
        controller->removeIdleReceiver(this);
    // A "WantFocus" message from selectCurrentPreset may still be waiting and would otherwise be
    // delivered to a destroyed object.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

bool PPresetChoiceInformer::nameMatches(const char* name) const
{
    const CmCString& filter = getFilterText();
    if (filter.isEmpty())
        return true;
    cmCountElementVisits(1);
    // Finds the filter anywhere in the name and ignores case: "pad" matches "Warm Pad". A null
    // name is treated as empty.
    return CmCString(name ? name : "").find(filter.text(), -1, kCaseInsensitive) >= 0;
}

// Tells whether the bank or a bank above it matches by name, in which case its presets are shown
// whatever their own names are. The climb goes through the tree's entries and ends at the bank
// without a parent, whose name is not tested. Otherwise a match on the top bank's name would let
// everything through.
bool PPresetChoiceInformer::bankMatchesAsWhole(PPresetBank* bank)
{
    GTree* tree = getTree();
    for (PPresetBank* current = bank; current && current->getParent();) {
        if (nameMatches(current->getName().text()))
            return true;
        GTreeEntry* parent = tree ? tree->findParentOfEqual(current) : nullptr;
        current = parent ? bankOf(parent->getDataObject()) : nullptr;
    }
    return false;
}

PBrowsePreset* PPresetChoiceInformer::getMatchingPreset(PPresetBank* bank, int32 n)
{
    if (!bank || n < 0)
        return nullptr;
    const bool whole = bankMatchesAsWhole(bank);
    const int32 count = bank->countPresets();
    for (int32 i = 0, found = 0; i < count; ++i) {
        const char* name = bank->getPresetName(i);
        if (!whole && !nameMatches(name))
            continue;
        // n counts matches, while the result keeps the preset's real local number. With the filter
        // "pad" and the presets Bass, Pad, Lead and Pad 2, n = 1 gives local 3. The caller
        // receives a new object.
        if (found++ == n)
            return new PBrowsePreset(bank, name, i);
    }
    return nullptr;
}

void PPresetChoiceInformer::addMatchingPresets(PPresetBank* bank, CmContainer& list)
{
    if (!bank)
        return;
    const bool whole = bankMatchesAsWhole(bank);
    const int32 count = bank->countPresets();
    for (int32 i = 0; i < count; ++i) {
        const char* name = bank->getPresetName(i);
        if (!whole && !nameMatches(name))
            continue;
        auto preset = new PBrowsePreset(bank, name, i);
        // The list takes over the reference when it accepts the preset. When it refuses, the
        // reference must be released here.
        if (!list.add(preset))
            preset->release();
    }
}

int32 PPresetChoiceInformer::countMatchingPresets(PPresetBank* bank)
{
    if (!bank)
        return 0;
    const bool whole = bankMatchesAsWhole(bank);
    const int32 count = bank->countPresets();
    if (whole)
        return count;
    int32 found = 0;
    for (int32 i = 0; i < count; ++i)
        if (nameMatches(bank->getPresetName(i)))
            ++found;
    return found;
}

void PPresetChoiceInformer::collectMatchingBanks(CmContainer& list, PPresetBank* bank)
{
    if (!bank)
        return;
    // A matching bank ends the descent on its branch, and its sub-banks are listed when the bank
    // itself is filled. A bank that does not match is left out, but matches below it move up into
    // this flat list. The top bank has no parent and so never lists itself.
    if (bank->getParent() && (nameMatches(bank->getName().text()) || countMatchingPresets(bank) >= 1)) {
        bank->addRef();
        if (!list.add(bank))
            bank->release();
        return;
    }
    const int32 count = bank->countSubBanks();
    for (int32 i = 0; i < count; ++i)
        collectMatchingBanks(list, bankOf(bank->getSubBank(i)));
}

void PPresetChoiceInformer::setFilter(const char* text)
{
    // An unchanged text must not rebuild the tree, which would disturb the entries the user has
    // opened.
    if (getFilterText() == (text ? text : ""))
        return;
    CmRef<PPresetChoiceInformer> alive(this);
    preset_choice_informer::profile("Set filter");
    // The new text must be stored before entryChanged, because refilling the tree reads the shared
    // filter.
    setFilterText(text);
    GTree* tree = getTree();
    GTreeEntry* root = tree ? tree->getRoot() : nullptr;
    if (root && root->getDataObject())
        entryChanged(root->getDataObject(), false, true);
    selectCurrentPreset();
    refreshViewers(true);
}

void PPresetChoiceInformer::selectCurrentPreset()
{
    GTree* tree = getTree();
    GTreeEntry* root = tree ? tree->getRoot() : nullptr;
    if (!root || !UController::getInstance())
        return;
    tree->expandAll(true);
    // With a filter the tree stays expanded so that the matches can be seen. Without one the
    // expansion is taken back.
    if (getFilterText().isEmpty())
        tree->expandAll(false);
    CmArray current(0, 4); // refers only
    preset_choice_informer::CurrentPresetFilter filter(*this);
    tree->collect(filter, current);
    // The current preset may be filtered out, and then the first entry below the root is shown
    // instead. In an empty tree there is none, and the viewers are left as they are.
    auto entry = current.getCount() > 0 ? static_cast<GTreeEntry*>(current.at(0)) : root->getFirstSubEntry();
    if (entry) {
        // The collected list holds no references, so this one keeps the entry alive during the
        // calls to the viewers.
        CmRef<GTreeEntry> shown(entry);
        forEachViewer([&shown](GTreeViewerBase* viewer) {
            if (viewer->isTypeOf("GTreeViewer"))
                static_cast<GTreeViewer*>(viewer)->showEntry(shown, false);
        });
        forEachViewer([&shown](GTreeViewerBase* viewer) { viewer->showEntryRow(shown, true, true); });
    }
    // Posted instead of done here, so the viewers take the focus once the current work, such as
    // showing the popup, is over.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, new FMessage("WantFocus"));
}

void PPresetChoiceInformer::closeBrowser()
{
    GTreeViewerBase* viewer = countViewers() > 0 ? getViewer(0) : nullptr;
    UWindow* window = viewer ? viewer->getWindow() : nullptr;
    FMessenger* messenger = FMessenger::instance();
    // Closing at once could destroy the viewer whose click is still being handled, so the window
    // gets a message instead.
    if (window && messenger)
        messenger->post(window, new FMessage("closeWindow"));
}

void PPresetChoiceInformer::refreshViewers(bool resize)
{
    forEachViewer([resize](GTreeViewerBase* viewer) {
        if (resize)
            viewer->sizeToContent(true, true);
        viewer->invalidate();
    });
}

void PPresetChoiceInformer::update(CmObject* subject, int32 code)
{
    if (subject && subject->isTypeOf("UStringValue")) {
        setFilter(static_cast<UStringValue*>(subject)->getText().text());
        return;
    }
    PPresetInformerBase::update(subject, code);
}

int32 PPresetChoiceInformer::handleMessage(FMessage& message)
{
    if (message.isNamed("Idle")) {
        UController* controller = UController::getInstance();
        uint32 ticks = message.hasAttribute("CurrentTicks") ? uint32(message.getInt("CurrentTicks"))
                                                         : (controller ? controller->getCurrentTicks() : 0);
        onIdle(ticks);
        return 1;
    }
    if (message.isNamed("WantFocus")) {
        UController* controller = UController::getInstance();
        if (controller)
            forEachViewer([controller](GTreeViewerBase* viewer) { controller->setFocusView(viewer); });
        return 1;
    }
    return PPresetInformerBase::handleMessage(message);
}

void PPresetChoiceInformer::onIdle(uint32 ticks)
{
    UController* controller = UController::getInstance();
    if (!hasOption(kSelectionPending) || !controller)
        return;
    // Unsigned subtraction stays right when the tick counter wraps: 5 minus 4294967291 gives 10.
    const uint32 quiet = ticks - controller->getLastInputTime();
    // The flag stays set, so a later idle message tries again. Moving quickly through several
    // presets therefore loads only the one where the input stops.
    if (quiet < kLoadPause)
        return;
    CmRef<PPresetChoiceInformer> alive(this);
    auto clearPending = [this] { setOptions(getOptions() & ~uint32(kSelectionPending)); };
    CmArray selected(0, 4); // refers only
    if (!collectSelection(selected, false, nullptr)) {
        clearPending();
        return;
    }
    CmObject* first = selected.at(0);
    auto entry = first && first->isTypeOf("GTreeEntry") ? static_cast<GTreeEntry*>(first) : nullptr;
    if (!entry) {
        clearPending();
        return;
    }
    // Loading or expanding may change the tree, and the selection list does not hold the entry.
    CmRef<GTreeEntry> hold(entry);
    bool done = false;
    bool folder = false;
    if (presetOf(entry->getDataObject())) {
        if (isCurrentPreset(entry)) {
            clearPending();
            return;
        }
        done = loadPreset(entry);
    } else {
        if (quiet < kExpandPause) {
            clearPending();
            return;
        }
        GTree* tree = getTree();
        folder = true;
        done = tree && tree->setExpanded(entry, true);
    }
    // Expanding a folder changes the number of rows, so the viewers are resized. A loaded preset
    // only needs a redraw for its icon.
    if (done)
        refreshViewers(folder);
    // Cleared last, so a selection change raised during the load or the expansion does not start
    // another round.
    clearPending();
}

bool PPresetChoiceInformer::getEntryIcon(GTreeEntry* entry, int32 state, UBitmap*& out)
{
    if (entry && presetOf(entry->getDataObject())) {
        skinBitmap(isCurrentPreset(entry) ? "bmPresetSelectIcon" : "bmPresetNormalIcon", out);
        return true;
    }
    return PPresetInformerBase::getEntryIcon(entry, state, out);
}

// A click on another preset loads it and leaves the browser open for further tries. A double
// click, or a click on the preset that is already current, closes it. A click on a folder toggles
// it. A failed load or toggle returns false without a refresh.
bool PPresetChoiceInformer::entryClicked(GTreeEntry* entry, const URect&, int32, GTreeViewerBase*, int32 clickFlags)
{
    if (!entry)
        return false;
    CmRef<PPresetChoiceInformer> alive(this);
    CmRef<GTreeEntry> hold(entry);
    const bool isPreset = presetOf(entry->getDataObject()) != nullptr;
    if (isPreset) {
        const bool wasCurrent = isCurrentPreset(entry);
        if (!wasCurrent && !loadPreset(entry))
            return false;
        if (wasCurrent || (clickFlags & kDoubleClick)) {
            closeBrowser();
            return true;
        }
    } else {
        GTree* tree = getTree();
        if (!tree || !tree->setExpanded(entry, !entry->isExpanded()))
            return false;
    }
    refreshViewers(!isPreset);
    return true;
}

bool PPresetChoiceInformer::hasSubEntries(CmObject* data, GTreeEntry* parent)
{
    GTree* tree = getTree();
    // The root counts as having entries even when the filter leaves none, so it can still be
    // opened and filled.
    if (data && tree && tree->getRoot() && tree->getRoot()->getDataObject() == data)
        return true;
    return PPresetInformerBase::hasSubEntries(data, parent);
}

bool PPresetChoiceInformer::fillSubEntries(CmObject* data, CmContainer& list, uint8* outFlags)
{
    if (getFilterText().isEmpty())
        return PPresetInformerBase::fillSubEntries(data, list, outFlags);
    if (!data)
        return false;
    if (PDeviceNode* node = nodeOf(data)) {
        // A device node has its top bank as its single entry, and the filter starts to work below
        // that.
        if (PPresetBank* bank = node->getPresetChoice(0)) {
            bank->addRef();
            if (!list.add(bank))
                bank->release();
        }
        return true;
    }
    PPresetBank* bank = bankOf(data);
    if (!bank)
        return false;
    if (!bank->getParent()) {
        // Under the top bank the matching banks of all levels are gathered into one list. A bank
        // further down lists its direct sub-banks without a test, and the filter then applies to
        // their presets.
        collectMatchingBanks(list, bank);
    } else {
        const int32 count = bank->countSubBanks();
        for (int32 i = 0; i < count; ++i)
            if (FNode* sub = bank->getSubBank(i)) {
                sub->addRef();
                if (!list.add(sub))
                    sub->release();
            }
    }
    // Presets come after the banks. If this bank or one above it matches by name, all its presets
    // are added.
    addMatchingPresets(bank, list);
    return true;
}

int32 PPresetChoiceInformer::countSubEntries(CmObject* data, bool foldersOnly)
{
    GTree* tree = getTree();
    if (data && tree && tree->getRoot() && tree->getRoot()->getDataObject() == data)
        return 1;
    // Under a filter 1 only says that there may be entries. It spares testing the names here, and
    // fillSubEntries gives the real list.
    if (!getFilterText().isEmpty() && bankOf(data))
        return 1;
    return PPresetInformerBase::countSubEntries(data, foldersOnly);
}

bool PPresetChoiceInformer::canRemove(CmObject*, bool) { return false; }

// Only marks the change, since loading at once would load each preset that the selection passes
// over.
void PPresetChoiceInformer::selectionChanged(GTreeViewerBase*) { setOptions(getOptions() | kSelectionPending); }

PDeviceNode* PPresetChoiceInformer::getDeviceNode(GTreeEntry* entry)
{
    PDeviceNode* node = PPresetInformerBase::getDeviceNode(entry);
    // An entry that leads to no node of its own falls back to the node this informer was made for.
    return node ? node : deviceNode;
}
