/*
 * Answers the requests of skins and controls by querying the component for the interface that fits
 * each request and translating the result into host objects. Parameters become UPluginValue
 * objects, nested controllers become further UPluginController objects, and component views are
 * wrapped in UPlugView. The made values and sub-controllers are kept in lists, so a repeated name
 * gives the same object until the destructor releases it. The place of the parent differs: it
 * comes first for objects by name, last for messages and views, and is not asked for conditions or
 * sub-handlers. StatePart lets a preset controller read and write the component's state.
 */
#include "ui/views/plugins/UPluginController.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommandInterfaces.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/FUID.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FPersistentInterface.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/views/plugins/UPlugCall.h"
#include "ui/views/plugins/UPlugElementView.h"
#include "ui/views/plugins/UPlugView.h"
#include "ui/views/plugins/UPluginValue.h"

#include <cstring>

CM_REGISTER_CLASS_NOFACTORY(UPluginController, 0);

namespace {

// Stays null until a factory is set; until then getSubHandler has no way to make a preset
// controller.
UPluginController::PresetControllerFactory gPresetFactory = nullptr;

// The framework object of that class behind a component's interface, or null.
CmObject* hostObjectOf(FInterface* unknown, const char* className)
{
    // The cast calls into the component, so it is guarded too, and a broken call looks like an
    // object of another class.
    return plugCall<CmObject*>(nullptr, [&] { return castInterface(unknown, className); });
}

} // namespace

// The owner is kept as a plain pointer without a reference, so it has to outlive its use here.
// Sub-controllers receive the same pointer.
UPluginController::UPluginController(FInterface* component, CmObject* owner)
    : statePart(this), component(component), owner(owner), parent(nullptr), presets(nullptr), subControllers(nullptr)
{
    plugAddRef(component);
}

// The presets are not shared, because the original's preset controller was given the original's
// state part and would read and write through that object.
UPluginController::UPluginController(const UPluginController& other)
    : FController(other), statePart(this), component(other.component), owner(other.owner), parent(other.parent),
      presets(nullptr), subControllers(nullptr)
{
    plugAddRef(component);
    if (parent)
        parent->retain();
}

UPluginController::~UPluginController()
{
    plugRelease(component);
    // Cleared at once, so a state part reached while the presets are being released sees null
    // instead of the pointer just given up.
    component = nullptr;
    if (parent)
        parent->releaseRef();
    if (presets)
        presets->releaseRef();
    if (subControllers) {
        // Sub-controllers and values hold references of their own to their components and
        // parameters, so they can go after this controller's component.
        for (auto& entry : *subControllers)
            entry.second->release();
        delete subControllers;
    }
    for (UPluginValue* value : values)
        value->release();
}

UPluginController::PresetControllerFactory UPluginController::setPresetControllerFactory(PresetControllerFactory factory)
{
    // The previous factory is handed back so that a caller can restore it.
    PresetControllerFactory old = gPresetFactory;
    gPresetFactory = factory;
    return old;
}

void UPluginController::setParent(UHandler* handler)
{
    if (handler == parent)
        return;
    // Retained before the old parent is released, in case the old one held the last reference to
    // the new one.
    if (handler)
        handler->retain();
    if (parent)
        parent->releaseRef();
    parent = handler;
}

// A component that declines, or lacks the needed interface, lets the message fall through to the
// parent at the end. An early return means that the component has dealt with it: 1 for done, -1
// for failed.
int32 UPluginController::handleMessage(FMessage& message)
{
    const bool asking = message.isNamed("CanInterpret");
    if (asking || message.isNamed("Interpret")) {
        GAction* action = cmCast<GAction>(message.getObject("Action"));
        UPlugHold<GCommandHandlerInterface> commands(action ? plugQuery<GCommandHandlerInterface>(component) : nullptr);
        if (commands) {
            // A command may lead to the release of this controller, for instance by closing its
            // panel, so it holds itself until the call is evaluated.
            CmRef<UPluginController> self(this);
            const char* category = action->getCategory().text() ? action->getCategory().text() : "";
            const char* name = action->getName().text() ? action->getName().text() : "";
            // The fallback here is kResultFalse, so a broken call passes the message on to the
            // parent. A component that itself answers kResultFailed gives -1 and the parent is not
            // asked.
            const tresult result = plugCall<tresult>(
                kResultFalse, [&] { return commands->interpretCommand(category, name, asking); });
            if (result == kResultFailed)
                return -1;
            if (result == kResultOk)
                return 1;
        }
    } else if (message.isNamed("modal apply") || message.isNamed("Apply")) {
        UPlugHold<UPlugApplyInterface> apply(plugQuery<UPlugApplyInterface>(component));
        // Anything but kResultFailed counts as applied, so even kResultFalse gives 1. A broken
        // call gives -1.
        if (apply)
            return plugCall<tresult>(kResultFailed, [&] { return apply->apply(); }) == kResultFailed ? -1 : 1;
    } else if (message.isNamed("Selection Changed")) {
        UPlugHold<FMessageHandlerInterface> receiver(plugQuery<FMessageHandlerInterface>(component, FMessageHandlerInterface::iid));
        if (receiver) {
            // The handler's answer is not looked at: once the component has such an interface, the
            // message ends here.
            plugRun([&] { receiver->handleMessage(message.getInterface()); });
            return 1;
        }
    }
    return parent ? parent->handleMessage(message) : 0;
}

// The parent's names win over the component's. After it come the values made earlier, and then the
// component is asked for the parameter.
CmObject* UPluginController::getObjectByName(const char* name)
{
    if (parent)
        if (CmObject* found = parent->getObjectByName(name))
            return found;
    if (!component || !name)
        return nullptr;
    for (UPluginValue* value : values)
        if (value->getName() == name)
            return value;
    FInterface* parameter = nullptr;
    auto controller = static_cast<UPlugControllerInterface*>(component);
    if (plugCall<tresult>(kResultFailed, [&] { return controller->getParameter(name, &parameter); }) != kResultOk ||
        !parameter)
        return nullptr;
    // Takes charge of the reference that getParameter handed out and drops it on return; a new
    // UPluginValue takes its own.
    UPlugHold<FInterface> held(parameter);
    // A parameter that is already a host value is returned as it is, neither wrapped nor added to
    // the list, so countValues does not include it.
    if (CmObject* hostValue = hostObjectOf(parameter, "UValue"))
        return hostValue;
    UPluginValue* value = new UPluginValue(parameter, name);
    values.push_back(value);
    return value;
}

bool UPluginController::testCondition(const char* name)
{
    const char* text = name ? name : "";
    UPlugHold<UPlugConditionInterface> conditions(plugQuery<UPlugConditionInterface>(component));
    // The first interface found decides: when the component has a condition interface, its refusal
    // is final and the view factory is not tried.
    if (conditions)
        return plugCall<tresult>(kResultFailed, [&] { return conditions->testCondition(text); }) == kResultOk;
    UPlugHold<UPlugViewFactory> views(plugQuery<UPlugViewFactory>(component));
    if (views)
        return plugCall<tresult>(kResultFailed, [&] { return views->testCondition(text); }) == kResultOk;
    return false;
}

UHandler* UPluginController::getSubHandler(const char* name)
{
    if (!name)
        return nullptr;
    // The name is reserved: the component's sub-controllers are not asked for it, even when no
    // preset controller can be made.
    if (std::strcmp(name, "Preset") == 0) {
        // A failed attempt leaves presets null, so the next request tries again; a success is
        // kept.
        if (!presets && gPresetFactory) {
            UPlugHold<FPersistentInterface> state(plugQuery<FPersistentInterface>(component, FPersistentInterface::iid));
            char cid[16] = {};
            if (state && plugCall<tresult>(kResultFailed, [&] { return state->getClassID(cid); }) == kResultOk)
                presets = gPresetFactory(FUID(cid), &statePart);
        }
        return presets;
    }
    if (subControllers)
        for (auto& entry : *subControllers)
            if (entry.first == name)
                return entry.second;
    UPlugHold<UPlugSubControllerInterface> subs(plugQuery<UPlugSubControllerInterface>(component));
    if (!subs)
        return nullptr;
    FInterface* made = nullptr;
    if (plugCall<tresult>(kResultFailed, [&] { return subs->getSubController(name, &made); }) != kResultOk || !made)
        return nullptr;
    UPlugHold<FInterface> held(made);
    // The new controller starts without a parent, so what its component leaves unanswered does not
    // come back to this controller or its parent.
    auto sub = new UPluginController(made, owner);
    if (!subControllers)
        subControllers = new std::vector<std::pair<CmCString, UPluginController*>>();
    subControllers->emplace_back(CmCString(name), sub);
    return sub;
}

UView* UPluginController::parentView(UIElement* element, UIDescription* description)
{
    return parent ? parent->createView(element, description) : nullptr;
}

UView* UPluginController::createView(UIElement* element, UIDescription* description)
{
    UPlugHold<UPlugViewFactory> views(plugQuery<UPlugViewFactory>(component));
    UPlugHold<UPlugElementViewFactory> elementViews(plugQuery<UPlugElementViewFactory>(component));
    // Without a view factory, or for an element that is not a view element, the parent gets the
    // chance. The type test also makes the cast below valid.
    if ((!views && !elementViews) || !element || !element->isType(UIViewElement::kType))
        return parentView(element, description);
    auto viewElement = static_cast<UIViewElement*>(element);
    URect frame;
    viewElement->getRect(frame);
    const int32 rect[4] = {frame.left, frame.top, frame.right, frame.bottom};
    const char* name = element->getName().text();

    UPlugViewInterface* componentView = nullptr;
    if (elementViews) {
        // The wrapped element lives on the stack, so it is valid for this call alone. The
        // component answers by replacing the pointer; an unchanged or null pointer means no view.
        UPlugElementView elementView(element);
        FInterface* inOut = &elementView;
        plugRun([&] { elementViews->createView(name, rect, &inOut); });
        if (inOut && inOut != static_cast<FInterface*>(&elementView)) {
            if (CmObject* hostView = hostObjectOf(inOut, "UView"))
                return static_cast<UView*>(hostView); // the component's reference becomes the creator's
            // The query brings a reference of its own, which UPlugView takes over below, so the
            // one from the component is released here.
            componentView = plugQuery<UPlugViewInterface>(inOut);
            plugRelease(inOut);
        }
    } else {
        FInterface* made = nullptr;
        plugRun([&] { views->createView(name, rect, &made); });
        if (made) {
            componentView = plugQuery<UPlugViewInterface>(made);
            plugRelease(made);
        }
    }
    if (!componentView)
        return parentView(element, description);
    return new UPlugView(frame, viewElement->getTitle().text(), componentView);
}

// The caller owns the returned set. When the component fails to store its state, the set is
// released here and a partly filled one is never returned.
FAttributes* UPluginController::StatePart::getState()
{
    UPlugHold<FPersistentInterface> state(plugQuery<FPersistentInterface>(owner->component, FPersistentInterface::iid));
    if (!state)
        return nullptr;
    auto attributes = new FAttributes();
    if (plugCall<tresult>(kResultFailed, [&] { return state->storeState(attributes->getInterface()); }) == kResultOk)
        return attributes;
    attributes->release();
    return nullptr;
}

bool UPluginController::StatePart::setState(int32, CmObject* attributes)
{
    // The class is tested by name before the static_cast below, so an object of another class is
    // refused.
    if (!attributes || !attributes->isTypeOf("FAttributes"))
        return false;
    UPlugHold<FPersistentInterface> state(plugQuery<FPersistentInterface>(owner->component, FPersistentInterface::iid));
    if (!state)
        return false;
    auto set = static_cast<FAttributes*>(attributes);
    return plugCall<tresult>(kResultFailed, [&] { return state->restoreState(set->getInterface()); }) == kResultOk;
}
