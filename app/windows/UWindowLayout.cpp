#include "app/windows/UWindowLayout.h"

#include "app/windows/UWindowFactory.h"
#include "app/windows/UWindowManager.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UPanel.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <algorithm>
#include <memory>
#include <utility>

CM_REGISTER_CLASS(UWindowState, 0);
CM_REGISTER_CLASS(UWindowLayout, 0);

namespace {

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
    for (UWindowPlane* plane : {desktop->getPanelPlane(), desktop->getDocumentPlane()})
        for (int32 i = 0; plane && i < plane->countChildren(); ++i)
            if (UWindow* window = plane->getWindowAt(i))
                windows.push_back(window);
    return windows;
}

bool inPlane(UWindowPlane* plane, UWindow* window) { return plane && plane->containsWindow(window); }

// Restores a layout and clears the process-wide record when it ends.
struct RestoringScope
{
    explicit RestoringScope(UWindowLayout* layout) : previous(restoringLayout) { restoringLayout = layout; }
    ~RestoringScope()
    {
        restoringLayout = previous;
        UWindowManager::getInstance()->setRestoring(false);
    }
    UWindowLayout* previous;
};

} // namespace

//--- UWindowState

UWindowState::UWindowState(const UWindowState& other)
    : CmObject(other), factoryId(other.factoryId),
      attributes(other.attributes ? new FAttributes(*other.attributes) : nullptr)
{
}

UWindowState::~UWindowState()
{
    if (attributes)
        attributes->release();
}

bool UWindowState::store(UWindowFactory* factory, UWindow* window, int32 context)
{
    if (attributes)
        attributes->release();
    attributes = new FAttributes();
    return factory && factory->storeWindowState(window, *attributes, context);
}

UWindow* UWindowState::restoreWindow(int32 context)
{
    UWindowFactory* factory = UWindowManager::getInstance()->findFactoryById(factoryId.text());
    if (!factory || !attributes)
        return nullptr;
    attributes->rewindLists();
    return factory->restoreWindow(*attributes, context);
}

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
    out.set(at.h, at.v, at.h + (size ? size->h : 10), at.v + (size ? size->v : 10));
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
    FAttributes* state = source.getAttributes("State");
    if (state)
        state->addRef();
    if (attributes)
        attributes->release();
    attributes = state;
    return true;
}

//--- UWindowLayout

UWindowLayout::UWindowLayout() : id(-1), flags(0), screenWidth(0), screenHeight(0)
{
    states.setOwnership(CmContainer::kOwnsElements);
}

UWindowLayout::UWindowLayout(const char* text) : UWindowLayout() { setName(text); }

UWindowLayout::UWindowLayout(const UWindowLayout& other)
    : CmObject(other), id(other.id), name(other.name), zOrder(other.zOrder), flags(other.flags),
      screenWidth(other.screenWidth), screenHeight(other.screenHeight)
{
    states.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.countStates(); ++i)
        states.append(new UWindowState(*other.getState(i)));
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
    std::vector<std::pair<UWindow*, UWindowFactory*>> pairs;
    for (UWindow* window : managedPlaneWindows())
        if (UWindowFactory* factory = manager->findFactoryForWindow(window)) {
            captured.push_back(window);
            pairs.emplace_back(window, factory);
        }
    // Parents before the windows they own.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < pairs.size() && !moved; ++i) {
            UWindow* parent = pairs[i].first->getParentWindow();
            if (!parent || parent->isTypeOf("UDesktop"))
                continue;
            for (size_t j = i + 1; j < pairs.size(); ++j)
                if (pairs[j].first == parent) {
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
        if (state->store(pair.second, pair.first, context)) {
            state->addRef();
            states.append(state);
            stored.push_back(pair.first);
        }
    }
    for (UWindow* window : captured) {
        auto at = std::find(stored.begin(), stored.end(), window);
        if (at != stored.end())
            zOrder.push_back(int32(at - stored.begin()));
    }
    return true;
}

bool UWindowLayout::restore(int32 context)
{
    if (!hasFlag(kCaptured))
        return false;
    CmRef<UWindowLayout> hold(this);
    UWindowManager* manager = UWindowManager::getInstance();
    double sx = 1.0, sy = 1.0;
    bool scaling = false;
    const URect screen = UDesktop::getScreenRect();
    if (screenWidth > 0 && screenHeight > 0 && (screenWidth > screen.getWidth() || screenHeight > screen.getHeight())) {
        sx = double(screen.getWidth()) / screenWidth;
        sy = double(screen.getHeight()) / screenHeight;
        scaling = true;
    }
    RestoringScope scope(this);
    // Held while the layout works on them: a window asked to close goes only at the end.
    std::vector<CmRef<UWindow>> toClose;
    for (UWindow* window : managedPlaneWindows()) {
        if (window == handedWindow)
            continue;
        UWindowFactory* factory = manager->findFactoryForWindow(window);
        if (factory && factory->acceptsWindow(window, context)) {
            if (window->isMaximized())
                window->setMaximized(false);
            toClose.emplace_back(window);
        }
    }
    manager->setRestoring(true);
    std::vector<CmRef<UWindow>> restored(size_t(states.getCount()));
    UWindow* maximized = nullptr;
    for (int32 i = 0; i < states.getCount(); ++i) {
        UWindowState* state = getState(i);
        UWindow* window = nullptr;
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
        if (!window->isMinimized() && !window->isMaximized())
            UDesktop::moveWindowOntoMonitor(window);
        if (window->isMaximized())
            maximized = window;
        restored[size_t(i)] = window;
        toClose.erase(std::remove_if(toClose.begin(), toClose.end(),
                                     [window](const CmRef<UWindow>& w) { return w.get() == window; }),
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
    auto place = [&](UWindow* window) {
        if (!window || window->isMinimized() || std::find(placed.begin(), placed.end(), window) != placed.end())
            return;
        placed.push_back(window);
        (window->isTypeOf("UPanel") ? panelOrder : documentOrder).push_back(window);
    };
    if (!zOrder.empty()) {
        for (int32 position : zOrder)
            if (position >= 0 && position < int32(restored.size()))
                place(restored[size_t(position)]);
    } else {
        for (auto& window : restored)
            place(window);
    }
    if (!maximized) {
        for (auto it = documentOrder.rbegin(); it != documentOrder.rend(); ++it)
            if (inPlane(documents, *it))
                (*it)->activateWindow();
        for (auto it = panelOrder.rbegin(); it != panelOrder.rend(); ++it)
            if (inPlane(panels, *it))
                (*it)->activateWindow();
    }
    manager->setRestoring(false);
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

bool UWindowLayout::restoreWindow(int32 context, UWindow* window)
{
    UWindowManager* manager = UWindowManager::getInstance();
    UWindowFactory* factory = window ? manager->findFactoryForWindow(window) : nullptr;
    if (!factory)
        return false;
    CmRef<UWindowLayout> hold(this);
    RestoringScope scope(this);
    const char* factoryId = factory->getFactoryId();
    UWindowState* found = nullptr;
    for (int32 i = 0; i < states.getCount() && !found; ++i)
        if (factoryId && getState(i)->getFactoryId() == factoryId)
            found = getState(i);
    if (!found)
        return false;
    manager->setRestoring(true);
    handedWindow = window;
    handedState = found;
    UWindow* given = found->restoreWindow(context);
    if (given && !given->isMinimized())
        given->activateWindow();
    handedWindow = nullptr;
    handedState = nullptr;
    return given == window;
}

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

bool UWindowLayout::storeAttributes(FAttributes& target)
{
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
    source.addListObjectsTo(states, "Window States", "UWindowState", kMaxStates - states.getCount());
    // A stored stacking entry is a position in the states: one that names none, or one named before, is
    // left out.
    source.resetList("Z-Order");
    int32 position = 0;
    while (source.getIntListItem32("Z-Order", position))
        if (position >= 0 && position < states.getCount() &&
            std::find(zOrder.begin(), zOrder.end(), position) == zOrder.end())
            zOrder.push_back(position);
    int32 value = 0;
    screenWidth = source.getInt32("ScreenWidth", value) && value > 0 ? value : 0;
    screenHeight = source.getInt32("ScreenHeight", value) && value > 0 ? value : 0;
    int64 locked = 0;
    setFlag(kLocked, source.getInt64("Locked", locked) && locked != 0);
    if (source.getInt32("ID", value))
        id = value;
    return true;
}
