/*
 * Records which windows stand in the panel and document planes, with their states and stacking
 * order, and brings that arrangement back later. Capture finds a factory for a window through the
 * window manager and keeps a state for what the factory stores. Restore hands the states back to
 * the factories in the same order, asks managed windows that did not come back to close, and then
 * rebuilds the stacking. The same content travels as attributes or as a versioned binary stream,
 * and both check stacking entries against the states. Process-wide variables name the running
 * layout and a handed window, so nested calls can find them.
 */
#include "app/windows/UWindowLayout.h"

#include "app/windows/UWindowFactory.h"
#include "app/windows/UWindowManager.h"
#include "core/CmByteBuffer.h"
#include "core/CmClassRecord.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/containers/CmIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/streams/FStream.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UPanel.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

CM_REGISTER_CLASS(UWindowState, 0);
CM_REGISTER_CLASS(UWindowLayout, 0);

namespace {

// Set and put back by RestoringScope alone, and null while no restore runs. It holds no reference;
// the restoring methods hold the layout themselves.
UWindowLayout* restoringLayout = nullptr;
// The window and its state that restoreWindow hands to a restore running meanwhile.
UWindow* handedWindow = nullptr;
UWindowState* handedState = nullptr;

// The windows of the panel plane, then of the document plane, each front-most first.
std::vector<UWindow*> managedPlaneWindows()
{
    std::vector<UWindow*> windows;
    UController* controller = UController::getInstance();
    UDesktop* desktop = controller ? controller->getDesktop() : nullptr;
    if (!desktop)
        return windows;
    // The order matters to capture, which takes it over as the stacking order: panels come before
    // documents, and index 0 of a plane is its front-most window. A missing plane is skipped.
    for (UWindowPlane* plane : {desktop->getPanelPlane(), desktop->getDocumentPlane()})
        for (int32 i = 0; plane && i < plane->countChildren(); ++i)
            if (UWindow* window = plane->getWindowAt(i))
                windows.push_back(window);
    return windows;
}

bool inPlane(UWindowPlane* plane, UWindow* window) { return plane && plane->containsWindow(window); }

} // namespace

namespace wlbinary {

// The binary form a layout writes.
const int32 kVersion = 5;

// Why a stored binary layout is refused.
const char* const kEndsEarly = "The window layout ends early.";
const char* const kUnknownVersion = "The window layout is of an unknown version.";
const char* const kStateCount = "The window layout's number of windows is outside 0 to 1000.";
const char* const kStackingCount = "The window layout stacks more windows than it holds.";
const char* const kStackingEntry =
    "A stacking entry of the window layout names no window of it, or one named before.";
const char* const kStateSize = "A window state of the window layout names a byte count outside 0 to 1048575.";
const char* const kStateUnreadable = "A window state of the window layout does not read.";
const char* const kScreenSize = "The window layout's screen size is negative.";

// A counted text; false when it ends early or its length is corrupt (a null text gives an empty one).
bool readText(FStream& stream, CmCString& out)
{
    // A null from readStr can mean a failed read or a stored null text. Comparing the count of
    // failed transfers before and after tells the two apart.
    const uint32 failures = stream.getFailedTransfers();
    char* text = stream.readStr();
    out = text ? text : "";
    std::free(text);
    return stream.getFailedTransfers() == failures;
}

// Null when every stacking entry names a state of the count once, else the reason.
const char* checkStacking(const std::vector<int32>& zOrder, int32 stateCount)
{
    if (int64(zOrder.size()) > stateCount)
        return kStackingCount;
    // Fewer entries than states are fine, since minimized or unstacked windows need none. With 3
    // states, {2, 0} passes, {2, 2} fails at its second entry and {3} fails the range test.
    std::vector<bool> named(size_t(stateCount), false);
    for (int32 position : zOrder) {
        if (position < 0 || position >= stateCount || named[size_t(position)])
            return kStackingEntry;
        named[size_t(position)] = true;
    }
    return nullptr;
}

// Whether count items of at least the given size each fit in what the stream still holds.
bool fitsRemaining(FStream& stream, int32 count, int32 smallest)
{
    // Checked before the items are read, so a corrupt count is refused early: 100 items of at
    // least 8 bytes need 800 bytes left. A negative remainder does not refuse the count, and the
    // product is taken in 64 bits so that it cannot overflow.
    const int64 left = stream.getRemaining();
    return left < 0 || int64(count) * smallest <= left;
}

} // namespace wlbinary

namespace {

// Restores a layout and clears the process-wide record when it ends.
struct RestoringScope
{
    // Remembers the layout that was restoring before, because a factory may start another restore
    // inside this one. The inner scope then puts the outer layout back when it ends.
    explicit RestoringScope(UWindowLayout* layout) : previous(restoringLayout) { restoringLayout = layout; }
    // Runs on every way out, early returns included, so the manager's restoring flag does not stay
    // set after a restore that gave up.
    ~RestoringScope()
    {
        restoringLayout = previous;
        UWindowManager::getInstance()->setRestoring(false);
    }
    UWindowLayout* previous;
};

} // namespace

//--- UWindowState

UWindowState::UWindowState() : legacyBytes(cmNew<FMemoryStream>()), attributes(nullptr) {}

UWindowState::UWindowState(const char* factoryId)
    : factoryId(factoryId), legacyBytes(cmNew<FMemoryStream>()), attributes(nullptr)
{
}

// The attributes are copied as a set of their own, so the two states can change apart. The legacy
// bytes are not copied; the new state starts with an empty stream.
UWindowState::UWindowState(const UWindowState& other)
    : CmObject(other), factoryId(other.factoryId), legacyBytes(cmNew<FMemoryStream>()),
      attributes(other.attributes ? new FAttributes(*other.attributes) : nullptr)
{
}

UWindowState::~UWindowState()
{
    if (attributes)
        attributes->release();
}

// The old attributes go before the factory is asked, so a refusal leaves the state with a new and
// perhaps partly filled set. Capture throws such a state away.
bool UWindowState::store(UWindowFactory* factory, UWindow* window, int32 context)
{
    if (attributes)
        attributes->release();
    attributes = new FAttributes();
    return factory && factory->storeWindowState(window, *attributes, context);
}

UWindow* UWindowState::restoreWindow(int32 context)
{
    CmRef<UWindowFactory> factory = UWindowManager::getInstance()->findFactoryById(factoryId.text());
    if (!factory || !attributes)
        return nullptr;
    // Held while the factory reads them: it may capture the layout anew, which replaces this state.
    CmRef<UWindowState> self(this);
    CmRef<FAttributes> state(attributes);
    // Lists in the attributes are read item by item from a current position. Without the rewind, a
    // second restore from the same state would go on where the first one stopped.
    state->rewindLists();
    return factory->restoreWindow(*state, context);
}

// Gives the stored frame without making the window. It answers false for a state without
// attributes, a minimized window or a missing or impossible position; the factory ID is written to
// the caller as soon as a position is found, even if that position is then refused.
bool UWindowState::getFrame(URect& out, CmCString& factory) const
{
    if (!attributes)
        return false;
    int64 minimized = 0;
    if (attributes->getInt64("Minimized", minimized) && minimized != 0)
        return false;
    auto position = CmRef<CmObject>::adopt(attributes->getObject("Position", "UPoint"));
    if (!position || !position->isTypeOf("UPoint"))
        return false;
    factory = factoryId;
    auto sizeObject = CmRef<CmObject>::adopt(attributes->getObject("Size", "UPoint"));
    UPoint* size = sizeObject && sizeObject->isTypeOf("UPoint") ? static_cast<UPoint*>(sizeObject.get()) : nullptr;
    const UPoint& at = *static_cast<UPoint*>(position.get());
    // The window's own checks of a stored place and size (UWindow::restoreAttributes): a place no window
    // can have gives no frame, a size no window can have the least.
    if (!UDesktop::isPossibleWindowPlace(at.h, at.v))
        return false;
    // A place of (100, 50) with a size of 400 by 300 gives the frame (100, 50, 500, 350). With a
    // missing or impossible size it gives (100, 50, 110, 60).
    const bool sized = size && UDesktop::isPossibleWindowSize(size->h, size->v);
    out.set(at.h, at.v, at.h + (sized ? size->h : 10), at.v + (sized ? size->v : 10));
    return true;
}

bool UWindowState::storeAttributes(FAttributes& target)
{
    target.setCString("Factory ID", factoryId.text(), true);
    if (attributes)
        target.setObject("State", new FAttributes(*attributes), true);
    return true;
}

bool UWindowState::restoreAttributes(FAttributes& source)
{
    CmCString id;
    if (source.getString("Factory ID", id))
        factoryId = id;
    // The new set gets its reference before the old one is released, so the order holds even if
    // both are the same object. A source without a State leaves the attributes null, and
    // restoreWindow then makes no window.
    FAttributes* state = source.getAttributes("State");
    if (state)
        state->addRef();
    if (attributes)
        attributes->release();
    attributes = state;
    return true;
}

// Reads the older byte form only. readLegacy answers null on success, so a non-null reason is what
// marks the archive as failed.
bool UWindowState::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || readLegacy(*stream)) {
        archive.setStatus(kArchiveReadFailed);
        return false;
    }
    return true;
}

// Reads a counted factory ID, a byte count and that many bytes. Everything goes into locals first,
// and the members change only after the last check, so a refused read leaves the state as it was.
const char* UWindowState::readLegacy(FStream& stream)
{
    CmCString id;
    int32 count = 0;
    if (!wlbinary::readText(stream, id) || !stream.readInt32(&count))
        return wlbinary::kEndsEarly;
    if (count < 0 || count > kMaxLegacyBytes)
        return wlbinary::kStateSize;
    CmByteBuffer block;
    if (!stream.readBlock(block, uint32(count)))
        return wlbinary::kEndsEarly;
    auto bytes = cmNew<FMemoryStream>();
    if (count > 0 && bytes->write(block.data, count) != count)
        return wlbinary::kStateUnreadable;
    // Writing left the position at the end; a later reader has to start at the first byte.
    bytes->rewind();
    factoryId = id;
    legacyBytes = bytes;
    if (attributes)
        attributes->release();
    // The legacy bytes now stand alone. restoreWindow and getFrame work from attributes, so both
    // give nothing for a state read this way.
    attributes = nullptr;
    return nullptr;
}

//--- UWindowLayout

UWindowLayout::UWindowLayout() : id(-1), flags(0), screenWidth(0), screenHeight(0), binaryError("")
{
    // The container releases what it removes, so whoever adds a state must give up one reference
    // to it. Capture, the copy constructor and readBinary all follow this rule.
    states.setOwnership(CmContainer::kOwnsElements);
}

UWindowLayout::UWindowLayout(const char* text) : UWindowLayout() { setName(text); }

// States are copied one by one in the same order, which keeps the copied stacking positions valid.
// The error text of an earlier load or save is not taken over.
UWindowLayout::UWindowLayout(const UWindowLayout& other)
    : CmObject(other), id(other.id), name(other.name), zOrder(other.zOrder), flags(other.flags),
      screenWidth(other.screenWidth), screenHeight(other.screenHeight), binaryError("")
{
    states.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.countStates(); ++i)
        states.add(new UWindowState(*other.getState(i)));
}

UWindowLayout::~UWindowLayout() { states.removeAll(); }

UWindowState* UWindowLayout::getState(int32 index) const
{
    return index >= 0 && index < states.getCount() ? static_cast<UWindowState*>(states.at(index)) : nullptr;
}

bool UWindowLayout::getStateFrame(int32 index, URect& out, CmCString& factory) const
{
    UWindowState* state = getState(index);
    return state && state->getFrame(out, factory);
}

UWindowLayout* UWindowLayout::getRestoring() { return restoringLayout; }

// Replaces the earlier content with the windows that stand now. Two lists are kept: one stays in
// front-to-back order for the stacking, the other is reordered so that owners come first and gives
// the order of the states.
bool UWindowLayout::capture(int32 context)
{
    UWindowManager* manager = UWindowManager::getInstance();
    if (manager->recordsScreenSize()) {
        const URect screen = UDesktop::getScreenRect();
        screenWidth = screen.getWidth();
        screenHeight = screen.getHeight();
    }
    states.removeAll();
    zOrder.clear();
    flags |= kCaptured;
    std::vector<UWindow*> captured;
    // Held: each factory is asked to store its window, and both stand until every state is stored.
    std::vector<std::pair<CmRef<UWindow>, CmRef<UWindowFactory>>> pairs;
    for (UWindow* window : managedPlaneWindows())
        if (CmRef<UWindowFactory> factory = manager->findFactoryForWindow(window)) {
            captured.push_back(window);
            pairs.emplace_back(window, factory);
        }
    // Parents before the windows they own.
    for (bool moved = true; moved;) {
        // A window whose owner comes later moves to the end, and the scan starts again. If A is
        // owned by C, the list A, B, C becomes B, C, A. Restore goes through the states in this
        // order, so C is brought back before A. The loop relies on ownership having no cycle.
        moved = false;
        for (size_t i = 0; i < pairs.size() && !moved; ++i) {
            UWindow* parent = pairs[i].first->getParentWindow();
            if (!parent || parent->isTypeOf("UDesktop"))
                continue;
            for (size_t j = i + 1; j < pairs.size(); ++j)
                if (pairs[j].first == parent) {
                    // The copy holds both references while the entry is erased and added again at
                    // the end.
                    auto pair = pairs[i];
                    pairs.erase(pairs.begin() + long(i));
                    pairs.push_back(pair);
                    moved = true;
                    break;
                }
        }
    }
    std::vector<UWindow*> stored;
    for (auto& pair : pairs) {
        const char* factoryId = pair.second->getFactoryId();
        if (!factoryId)
            continue;
        auto state = CmRef<UWindowState>::adopt(new UWindowState(factoryId));
        // A state the factory refuses is dropped with its window. For a stored one the extra
        // reference goes to the container, while the local one ends with this pass.
        if (state->store(pair.second, pair.first, context)) {
            state->addRef();
            states.add(state);
            stored.push_back(pair.first);
        }
    }
    // Stacking entries are positions among the states, listed front to back. With windows A, B, C
    // captured and states stored as B, C, A, the entries become 2, 0, 1. A window without a stored
    // state gets no entry.
    for (UWindow* window : captured) {
        auto at = std::find(stored.begin(), stored.end(), window);
        if (at != stored.end())
            zOrder.push_back(int32(at - stored.begin()));
    }
    return true;
}

// Works in fixed steps: list the managed windows, bring the states back, close what is left on the
// list, then stack and activate. A layout that was neither captured nor loaded as captured does
// nothing and answers false.
bool UWindowLayout::restore(int32 context)
{
    if (!hasFlag(kCaptured))
        return false;
    CmRef<UWindowLayout> hold(this);
    UWindowManager* manager = UWindowManager::getInstance();
    double sx = 1.0, sy = 1.0;
    bool scaling = false;
    const URect screen = UDesktop::getScreenRect();
    // Scaling starts when the recorded screen exceeds the present one in width or height. A layout
    // from 2560 by 1440 shown on 1920 by 1080 gets 0.75 for both factors. A recorded size of zero
    // means unknown and leaves the windows unscaled.
    if (screenWidth > 0 && screenHeight > 0 && (screenWidth > screen.getWidth() || screenHeight > screen.getHeight())) {
        sx = double(screen.getWidth()) / screenWidth;
        sy = double(screen.getHeight()) / screenHeight;
        scaling = true;
    }
    RestoringScope scope(this);
    // Held while the layout works on them: a window asked to close goes only at the end.
    std::vector<CmRef<UWindow>> toClose;
    for (UWindow* window : managedPlaneWindows()) {
        // The window handed in by restoreWindow is still being worked on by that call, so it is
        // neither taken out of its maximized state nor put up for closing.
        if (window == handedWindow)
            continue;
        CmRef<UWindowFactory> factory = manager->findFactoryForWindow(window);
        if (factory && factory->acceptsWindow(window, context)) {
            if (window->isMaximized())
                window->setMaximized(false);
            toClose.emplace_back(window);
        }
    }
    manager->setRestoring(true);
    // What the restore started with, held: a factory (outside code) may capture the layout anew, which
    // replaces the states and the stacking order.
    const std::vector<CmRef<UWindowState>> restoring = cmHeldCopy<UWindowState>(states);
    const std::vector<int32> stacking = zOrder;
    // Has one slot per state, empty where no window came back, so that the stacking positions
    // still find their windows.
    std::vector<CmRef<UWindow>> restored(restoring.size());
    CmRef<UWindow> maximized;
    for (size_t i = 0; i < restoring.size(); ++i) {
        UWindowState* state = restoring[i];
        CmRef<UWindow> window;
        // When a factory runs a whole restore from inside restoreWindow, the state in question
        // takes the window already given instead of making a second one. Both variables are
        // cleared at once, so the window is used a single time.
        if (state == handedState && handedWindow) {
            window = handedWindow;
            handedWindow = nullptr;
            handedState = nullptr;
        } else {
            window = state->restoreWindow(context);
        }
        if (!window)
            continue;
        if (scaling)
            scaleWindow(window, state, sx, sy);
        // A minimized or maximized window keeps its place; others are moved onto a monitor after
        // scaling, when their position is final.
        if (!window->isMinimized() && !window->isMaximized())
            UDesktop::moveWindowOntoMonitor(window);
        if (window->isMaximized())
            maximized = window;
        restored[i] = window;
        UWindow* made = window;
        // A factory may find an existing window instead of making one. Such a window is in use
        // again and must leave the closing list.
        toClose.erase(std::remove_if(toClose.begin(), toClose.end(),
                                     [made](const CmRef<UWindow>& w) { return w.get() == made; }),
                      toClose.end());
    }
    UController* controller = UController::getInstance();
    UDesktop* desktop = controller ? controller->getDesktop() : nullptr;
    UWindowPlane* documents = desktop ? desktop->getDocumentPlane() : nullptr;
    UWindowPlane* panels = desktop ? desktop->getPanelPlane() : nullptr;
    for (auto& window : toClose)
        if (inPlane(documents, window) || inPlane(panels, window))
            window->requestClose();
    // The stacking order: stored entries that name no restored window, or one placed before, are passed over.
    std::vector<UWindow*> panelOrder, documentOrder;
    std::vector<UWindow*> placed;
    // Sorts a window into the panel or the document list, keeping the order of the calls.
    // Minimized windows take no part in the stacking.
    auto place = [&](UWindow* window) {
        if (!window || window->isMinimized() || std::find(placed.begin(), placed.end(), window) != placed.end())
            return;
        placed.push_back(window);
        (window->isTypeOf("UPanel") ? panelOrder : documentOrder).push_back(window);
    };
    // A layout without stacking entries, such as one from a version 0 stream, falls back to the
    // order of its states.
    if (!stacking.empty()) {
        for (int32 position : stacking)
            if (position >= 0 && position < int32(restored.size()))
                place(restored[size_t(position)]);
    } else {
        for (auto& window : restored)
            place(window);
    }
    if (!maximized) {
        // Goes from back to front, because the window activated last ends up on top. For documents
        // A, B, C the calls run C, B, A. Panels follow the documents, and a window that has left
        // its plane meanwhile is skipped.
        for (auto it = documentOrder.rbegin(); it != documentOrder.rend(); ++it)
            if (inPlane(documents, *it))
                (*it)->activateWindow();
        for (auto it = panelOrder.rbegin(); it != panelOrder.rend(); ++it)
            if (inPlane(panels, *it))
                (*it)->activateWindow();
    }
    manager->setRestoring(false);
    // With a maximized window the activation above was skipped. That window comes to the front of
    // the document plane first and is maximized afterwards; if several were maximized, the last
    // one restored is taken.
    if (maximized) {
        if (documents)
            documents->bringToFront(maximized);
        maximized->setMaximized(true);
    } else {
        for (size_t i = 0; i < documentOrder.size(); ++i)
            documentOrder[i]->setActiveState(i == 0);
    }
    return true;
}

// Applies the first state with the factory ID of the given window. It answers true only when the
// factory gives back that very window, and false if it made another or none.
bool UWindowLayout::restoreWindow(int32 context, UWindow* window)
{
    UWindowManager* manager = UWindowManager::getInstance();
    CmRef<UWindowFactory> factory = window ? manager->findFactoryForWindow(window) : nullptr;
    if (!factory)
        return false;
    CmRef<UWindowLayout> hold(this);
    CmRef<UWindow> asked(window);
    RestoringScope scope(this);
    const char* factoryId = factory->getFactoryId();
    CmRef<UWindowState> found; // held: the factory may capture the layout anew
    for (int32 i = 0; i < states.getCount() && !found; ++i)
        if (factoryId && getState(i)->getFactoryId() == factoryId)
            found = getState(i);
    if (!found)
        return false;
    manager->setRestoring(true);
    // Set before the factory is called and cleared straight after, so a restore of this layout
    // started by the factory meets the pair, and no later one does.
    handedWindow = window;
    handedState = found;
    UWindow* given = found->restoreWindow(context);
    if (given && !given->isMinimized())
        given->activateWindow();
    handedWindow = nullptr;
    handedState = nullptr;
    return given == window;
}

// The position comes from the stored frame, the size from what the window has now. At a factor of
// 0.75 a stored left edge of 1000 becomes 750 and a present width of 800 becomes 600; fractions
// are cut off. A state without a frame leaves the window alone.
void UWindowLayout::scaleWindow(UWindow* window, UWindowState* state, double sx, double sy)
{
    URect frame;
    CmCString factory;
    if (!window || !state || !state->getFrame(frame, factory))
        return;
    window->setPosition(UPoint(int32(frame.left * sx), int32(frame.top * sy)));
    if (window->getStyle() & UWindow::kSizable) {
        UPoint size;
        window->getWindowSize(size);
        window->setWindowSize(UPoint(int32(size.h * sx), int32(size.v * sy)));
    }
}

// The checks come before the first write, so a refused layout leaves the target untouched. Of the
// flags only the lock is written; restoreAttributes sets the captured flag itself.
bool UWindowLayout::storeAttributes(FAttributes& target)
{
    // What a restore would leave out is not stored: more states than it takes, or a stacking entry that
    // names no state or one named before.
    if (states.getCount() > kMaxStates || wlbinary::checkStacking(zOrder, states.getCount()))
        return false;
    target.setCString("Name", name.text(), true);
    for (int32 i = 0; i < states.getCount(); ++i)
        target.addToObjectList("Window States", getState(i), false);
    for (int32 position : zOrder)
        target.addToIntList("Z-Order", position);
    if (screenWidth > 0)
        target.setInt("ScreenWidth", screenWidth);
    if (screenHeight > 0)
        target.setInt("ScreenHeight", screenHeight);
    if (isLocked())
        target.setInt("Locked", 1);
    target.setInt("ID", id);
    return true;
}

bool UWindowLayout::restoreAttributes(FAttributes& source)
{
    flags |= kCaptured;
    CmCString text;
    if (source.getString("Name", text))
        name = text;
    // The limit passed is the room left below kMaxStates, so states already held count towards it.
    source.addListObjectsTo(states, "Window States", "UWindowState", kMaxStates - states.getCount());
    // A stored stacking entry is a position in the states: one that names none, or one named before, is
    // left out.
    source.resetList("Z-Order");
    int32 position = 0;
    // With 3 states, stored entries 2, 0, 2, 5 become 2, 0: the second 2 is a repeat and 5 names
    // no state. Unlike the binary form, a bad entry does not refuse the whole layout.
    while (source.getIntListItem32("Z-Order", position))
        if (position >= 0 && position < states.getCount() &&
            std::find(zOrder.begin(), zOrder.end(), position) == zOrder.end())
            zOrder.push_back(position);
    int32 value = 0;
    // A missing, zero or negative size becomes 0, which restore takes as unknown and does not
    // scale by.
    screenWidth = source.getInt32("ScreenWidth", value) && value > 0 ? value : 0;
    screenHeight = source.getInt32("ScreenHeight", value) && value > 0 ? value : 0;
    int64 locked = 0;
    setFlag(kLocked, source.getInt64("Locked", locked) && locked != 0);
    if (source.getInt32("ID", value))
        id = value;
    return true;
}

bool UWindowLayout::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    binaryError = "";
    if (!stream)
        return false;
    const int32 count = states.getCount();
    // These tests mirror those of readBinary and run before the first byte is written, so a layout
    // that load would refuse for them is not begun.
    const char* refusal = count > kMaxStates ? wlbinary::kStateCount : wlbinary::checkStacking(zOrder, count);
    if (!refusal && (screenWidth < 0 || screenHeight < 0))
        refusal = wlbinary::kScreenSize;
    if (refusal) {
        binaryError = refusal;
        return false;
    }
    // The order of the fields from here on is the format: version, name, states, stacking, flags,
    // screen size. A change here needs a new version number and a matching branch in readBinary.
    stream->writeInt32(wlbinary::kVersion);
    stream->writeStr(name.text());
    stream->writeInt32(count);
    for (int32 i = 0; i < count; ++i) {
        auto stored = cmNew<FAttributes>();
        if (!getState(i)->storeAttributes(*stored) || !stored->save(archive)) {
            binaryError = wlbinary::kStateUnreadable;
            return false;
        }
    }
    stream->writeInt32(int32(zOrder.size()));
    for (int32 position : zOrder)
        stream->writeInt32(position);
    stream->writeUInt16(flags);
    stream->writeInt32(screenWidth);
    stream->writeInt32(screenHeight);
    return archive.getStatus() == kArchiveOk;
}

bool UWindowLayout::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    binaryError = "";
    // Read apart from what the layout holds: the fields a stored version lacks keep their values.
    auto read = cmNew<UWindowLayout>();
    // A version 4 stream, for example, has no screen size, so the present one is set beforehand
    // and comes back unchanged through takeContent.
    read->name = name;
    read->flags = flags;
    read->screenWidth = screenWidth;
    read->screenHeight = screenHeight;
    const char* refusal = stream ? read->readBinary(archive, *stream) : wlbinary::kEndsEarly;
    if (refusal) {
        binaryError = refusal;
        // The reasons are compared by address, which works because readBinary returns the shared
        // constants themselves. An unreadable state is reported as a failed load, the other
        // reasons as a failed read.
        archive.setStatus(refusal == wlbinary::kStateUnreadable ? kArchiveLoadFailed : kArchiveReadFailed);
        return false;
    }
    takeContent(*read);
    return true;
}

// Fills this object step by step and returns null or the reason for stopping, which may leave it
// half filled; load therefore calls it on a separate layout. Stacking comes with version 1, flags
// with 2 and the screen size with 5. Version 3 alone has a byte order word, and from version 4 on
// states are attribute sets.
const char* UWindowLayout::readBinary(FArchive& archive, FStream& stream)
{
    int32 version = 0;
    if (!stream.readInt32(&version))
        return wlbinary::kEndsEarly;
    if (version < 0)
        return wlbinary::kUnknownVersion;
    uint16 byteOrder = 0;
    int32 count = 0;
    if ((version == 3 && !stream.readUInt16(&byteOrder)) || !wlbinary::readText(stream, name) ||
        !stream.readInt32(&count))
        return wlbinary::kEndsEarly;
    if (count < 0 || count > kMaxStates)
        return wlbinary::kStateCount;
    // An attribute set takes at least its member count; an older state its two counts.
    if (!wlbinary::fitsRemaining(stream, count, version >= 4 ? 4 : 8))
        return wlbinary::kEndsEarly;
    for (int32 i = 0; i < count; ++i) {
        auto state = cmNew<UWindowState>();
        if (version >= 4) {
            auto stored = cmNew<FAttributes>();
            if (!stored->load(archive) || !state->restoreAttributes(*stored))
                return wlbinary::kStateUnreadable;
        } else {
            if (const char* refusal = state->readLegacy(stream))
                return refusal;
            // Kept with the bytes for whoever decodes them later; it is 0 unless the stream is of
            // version 3.
            state->getLegacyBytes().byteOrder = byteOrder;
        }
        states.add(state.detach());
    }
    if (version >= 1) {
        int32 entries = 0;
        if (!stream.readInt32(&entries))
            return wlbinary::kEndsEarly;
        if (entries < 0 || entries > count)
            return wlbinary::kStackingCount;
        // Sized only after the entry count was checked against the number of states, which bounds
        // the allocation.
        zOrder.resize(size_t(entries));
        if (entries > 0 && !stream.readInt32Array(zOrder.data(), entries))
            return wlbinary::kEndsEarly;
        if (const char* refusal = wlbinary::checkStacking(zOrder, count))
            return refusal;
    }
    // Version 1 stores no flags, so the captured flag is set here; restore would otherwise refuse
    // the layout. Version 0 keeps the flags load put in beforehand.
    if (version == 1)
        flags |= kCaptured;
    else if (version >= 2 && !stream.readUInt16(&flags))
        return wlbinary::kEndsEarly;
    if (version >= 5) {
        if (!stream.readInt32(&screenWidth) || !stream.readInt32(&screenHeight))
            return wlbinary::kEndsEarly;
        if (screenWidth < 0 || screenHeight < 0)
            return wlbinary::kScreenSize;
    }
    return nullptr;
}

// Takes over the content of a fully read layout. The ID stays, as the binary form does not carry
// one.
void UWindowLayout::takeContent(UWindowLayout& read)
{
    name = read.name;
    flags = read.flags;
    screenWidth = read.screenWidth;
    screenHeight = read.screenHeight;
    zOrder.swap(read.zOrder);
    states.removeAll();
    // From here the source no longer releases its states, so their references pass to this layout
    // as they are added. Emptying the source while it still owned them would free states in use
    // here.
    read.states.setOwnership(CmContainer::kReferOnly);
    for (int32 i = 0; i < read.states.getCount(); ++i)
        states.add(read.states.at(i));
    read.states.removeAll();
}
