/*
 * Implements the objects through which scripts reach the running program: drawing, the current
 * view, scheme, skin, alert, console and application. Each class has a descriptor that ties script
 * names to ids, and its methods branch on those ids. Port and view work on a target set from
 * outside and refuse calls while they have none. Scheme, skin and application look up their native
 * counterpart when a call needs it, so they follow a change of instance. The skin also keeps the
 * bitmap objects it has handed out, until descriptionChanged empties that cache.
 */
#include "ui/skin/scripts/UScriptObjects.h"

#include "app/UApplication.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "platform/UAlert.h"
#include "platform/console/FConsole.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/scripts/FScriptContext.h"
#include "ui/skin/scripts/UScriptClasses.h"
#include "ui/views/layout/UView.h"

namespace {

// The creators of the published classes: unbound or plain objects; "Console" binds the caller's context.
template <class T> FScriptInterface* CM_COMCALL createPlain(FScriptArguments*) { return (new T())->getScriptInterface(); }

// The console needs the context behind the calling engine to find its output. Without an argument
// block it gets none, and its prints are dropped.
FScriptInterface* CM_COMCALL createConsole(FScriptArguments* arguments)
{
    return (new USConsole(arguments ? FScriptContext::ownerOf(arguments->context) : nullptr))->getScriptInterface();
}

// As in the other tables here, the first field is the id that invoke branches on and the second
// the name a script uses. A new method needs an entry, a case in invoke and a higher count in the
// descriptor.
const FScriptMethodEntry kPortMethods[] = {{USDrawDevice::kLineTo, "lineTo", 2, 0},
                                           {USDrawDevice::kMoveTo, "moveTo", 2, 0},
                                           {USDrawDevice::kSetPen, "setPen", 1, 0},
                                           {USDrawDevice::kDrawString, "drawString", 3, 0},
                                           {USDrawDevice::kDrawBitmap, "drawBitmap", 3, 0}};
const FScriptPropertyEntry kViewProperties[] = {
    {USView::kTitle, "title", 0}, {USView::kWidth, "width", 0}, {USView::kHeight, "height", 0}};
const FScriptMethodEntry kSchemeMethods[] = {{USScheme::kGetColor, "getColor", 1, 0}};
const FScriptMethodEntry kSkinMethods[] = {{USSkin::kGetBitmap, "getBitmap", 1, 0}, {USSkin::kAddBitmap, "addBitmap", 2, 0}};
const FScriptMethodEntry kAlertMethods[] = {{USAlert::kWarn, "warn", 1, 0}};
const FScriptMethodEntry kConsoleMethods[] = {{USConsole::kPrint, "print", 1, 0}};
const FScriptPropertyEntry kApplicationProperties[] = {{USApplication::kName, "name", 0},
                                                      {USApplication::kVersion, "version", 0}};
const FScriptMethodEntry kApplicationMethods[] = {{USApplication::kCommand, "command", 3, 0}};

// Drawing mode of "drawBitmap".
enum : int32 { kBitmapDrawMode = 3 };

} // namespace

// A port that a script creates itself has no device, so its methods fail until setDevice is called
// on it.
const FScriptClassDescriptor USDrawDevice::descriptor = {"Port", &createPlain<USDrawDevice>, 0, kScriptNoProperties, 5,
                                                         kPortMethods};
const FScriptClassDescriptor USView::descriptor = {"View", &createPlain<USView>, 3, kViewProperties, 0, kScriptNoMethods};
const FScriptClassDescriptor USSkin::descriptor = {"Skin", &createPlain<USSkin>, 0, kScriptNoProperties, 2, kSkinMethods};
const FScriptClassDescriptor USAlert::descriptor = {"Alert", &createPlain<USAlert>, 0, kScriptNoProperties, 1,
                                                    kAlertMethods};
const FScriptClassDescriptor USConsole::descriptor = {"Console", &createConsole, 0, kScriptNoProperties, 1,
                                                      kConsoleMethods};
const FScriptClassDescriptor USApplication::descriptor = {"Application", &createPlain<USApplication>, 2,
                                                          kApplicationProperties, 1, kApplicationMethods};

//------------------------------------------------------------------------------------------------------------
// Port
//------------------------------------------------------------------------------------------------------------

USDrawDevice::~USDrawDevice() { setDevice(nullptr); }

// Holds one reference to the current device; null releases it, which is also how the destructor
// lets go.
void USDrawDevice::setDevice(UDrawDevice* newDevice)
{
    if (newDevice == device)
        return;
    // The new device is referenced before the old one is released, so it survives even if the old
    // one was all that kept it alive.
    if (newDevice)
        newDevice->incRef();
    if (device)
        device->decRef();
    device = newDevice;
}

tresult USDrawDevice::invoke(int32 method, FScriptArguments& arguments, FTypedValue&)
{
    // An unbound port refuses every method, so a script that kept the port past its drawing can't
    // reach a released device.
    if (!device)
        return kResultFalse;
    switch (method) {
    case kLineTo:
    case kMoveTo:
        // Too few arguments skip the drawing but still report success, here and in the cases
        // below; only an unknown method or an unbound port fails.
        if (arguments.count < 2)
            break;
        if (method == kLineTo)
            device->lineTo(UPoint(number(arguments, 0), number(arguments, 1)));
        else
            device->moveTo(UPoint(number(arguments, 0), number(arguments, 1)));
        break;
    case kSetPen:
        if (arguments.count < 1)
            break;
        // An argument that is not an integer selects a pen with all colour components 0 instead of
        // leaving the old pen in place.
        device->setPen(UPen(arguments.values[0].getBaseType() == FTypedValue::kInt
                                ? intToColor(number(arguments, 0))
                                : UColor(uint16(0), uint16(0), uint16(0))));
        break;
    case kDrawString:
        if (arguments.count < 3)
            break;
        // A first argument without text draws nothing.
        if (const char* string = text(arguments, 0))
            device->drawString(string, UPoint(number(arguments, 1), number(arguments, 2)));
        break;
    case kDrawBitmap:
        if (arguments.count < 3)
            break;
        // The cast relies on object() checking the descriptor. The second test covers a bitmap
        // object that wraps no bitmap.
        if (USBitmap* bitmap = static_cast<USBitmap*>(object(arguments, 0, USBitmap::descriptor)))
            if (bitmap->getBitmap())
                device->drawBitmap(bitmap->getBitmap(), UPoint(number(arguments, 1), number(arguments, 2)),
                                   kBitmapDrawMode);
        break;
    default:
        return kResultFalse;
    }
    return kResultOk;
}

//------------------------------------------------------------------------------------------------------------
// View
//------------------------------------------------------------------------------------------------------------

tresult USView::setProperty(int32 id, const FTypedValue& value)
{
    if (!view)
        return kResultFalse;
    // Only the title can be written: setting width or height is ignored, yet reports success.
    if (id == kTitle) {
        const char* title = value.getText();
        // A value without text empties the title, so setTitle gets no null pointer.
        view->setTitle(title ? title : "");
    }
    return kResultOk;
}

tresult USView::getProperty(int32 id, FTypedValue& value)
{
    if (!view)
        return kResultFalse;
    // An unknown id leaves the value as it came and still succeeds.
    if (id == kTitle)
        value.setText(view->getTitle().getText());
    else if (id == kWidth)
        value.setInt(view->getWidth());
    else if (id == kHeight)
        value.setInt(view->getHeight());
    return kResultOk;
}

//------------------------------------------------------------------------------------------------------------
// Scheme
//------------------------------------------------------------------------------------------------------------

const FScriptClassDescriptor& USScheme::descriptor()
{
    // Built on the first call instead of as a static member like the other descriptors, because
    // the names come from calls into UScheme. Both arrays are static since the descriptor keeps
    // pointers to them.
    static const FScriptPropertyEntry properties[] = {{0, UScheme::metricName(0), 0},
                                                      {kFirstColorId, UScheme::colorName(0), 0}};
    static const FScriptClassDescriptor made = {"Scheme", &createPlain<USScheme>, 2, properties, 1, kSchemeMethods};
    return made;
}

// Scripts can read the scheme but not change it.
tresult USScheme::setProperty(int32, const FTypedValue&) { return kResultFalse; }

tresult USScheme::getProperty(int32 id, FTypedValue& value)
{
    // Fetched at each read, so a changed default scheme takes effect at once.
    UScheme* scheme = UScheme::getDefault();
    if (!scheme || id < 0 || id > kLastId)
        return kResultFalse;
    // Metrics and colours share one id range: ids below kFirstColorId are metric indexes, the rest
    // are colours counted from it. Id kFirstColorId + 2 reads colour 2.
    if (id < kFirstColorId)
        value.setInt(scheme->getMetric(id));
    else
        value.setInt(colorToInt(scheme->getColor(id - kFirstColorId)));
    return kResultOk;
}

tresult USScheme::invoke(int32 method, FScriptArguments& arguments, FTypedValue& result)
{
    const char* name = text(arguments, 0);
    UScheme* scheme = UScheme::getDefault();
    // The name may be null when the script passed no text, so it is tested before its first
    // character is read.
    if (method != kGetColor || !name || !*name || !scheme)
        return kResultFalse;
    // The colour starts with all components 0, and the outcome of findColor is not checked: the
    // script gets whatever stands in it afterwards, and the call succeeds.
    UColor color(uint16(0), uint16(0), uint16(0));
    scheme->findColor(name, color);
    result.setInt(colorToInt(color));
    return kResultOk;
}

//------------------------------------------------------------------------------------------------------------
// Skin
//------------------------------------------------------------------------------------------------------------

USSkin::~USSkin() {}

// The cached objects hold bitmaps of the previous description. Once they are dropped, the next
// "getBitmap" asks the current description again.
void USSkin::descriptionChanged() { cache.clear(); }

tresult USSkin::invoke(int32 method, FScriptArguments& arguments, FTypedValue& result)
{
    // Both methods take the name as first argument, so it is checked once, before the method is
    // looked at.
    const char* name = text(arguments, 0);
    if (!name || !*name)
        return kResultFalse;
    if (method == kGetBitmap) {
        // Repeated requests for one name return the same script object: the second "getBitmap" of
        // a name doesn't reach the description.
        auto found = cache.find(name);
        if (found == cache.end()) {
            // A missing wizard, description or bitmap all end in the null bitmap tested below.
            UIWizard* wizard = UIWizard::peekInstance();
            UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
            UBitmap* bitmap = description ? description->getBitmap(name, true) : nullptr;
            // A miss is not cached, so a name that fails now can be found later, for example after
            // "addBitmap" has supplied it.
            if (!bitmap)
                return kResultFalse;
            // The cache takes over the creation reference and so owns the object, which in turn
            // holds the bitmap.
            found = cache.emplace(name, CmRef<USBitmap>::adopt(new USBitmap(bitmap))).first;
        }
        // Passed with setObject rather than setNewObject, as the object is not new to the caller
        // alone: the cache goes on owning it.
        result.setObject(found->second->getScriptInterface());
        return kResultOk;
    }
    if (method == kAddBitmap) {
        // The second argument must be a bitmap object that really wraps a bitmap; otherwise the
        // resources stay untouched.
        USBitmap* bitmap = static_cast<USBitmap*>(object(arguments, 1, USBitmap::descriptor));
        if (!bitmap || !bitmap->getBitmap())
            return kResultFalse;
        UIDescription* description = UIWizard::getInstance()->getDescription();
        UIBitmapElement* element = new UIBitmapElement(name, nullptr);
        // The bitmap is set before the element joins the resources, so the list doesn't hold it
        // without one.
        element->setBitmap(bitmap->getBitmap());
        description->getRoot()->getResources()->addChildSorted(element);
        return kResultOk;
    }
    return kResultFalse;
}

//------------------------------------------------------------------------------------------------------------
// Alert, console
//------------------------------------------------------------------------------------------------------------

tresult USAlert::invoke(int32 method, FScriptArguments& arguments, FTypedValue&)
{
    if (method != kWarn)
        return kResultFalse;
    const char* message = text(arguments, 0);
    // A missing or empty message shows no alert, but the call still succeeds.
    if (message && *message)
        UAlert::show(message);
    return kResultOk;
}

tresult USConsole::invoke(int32 method, FScriptArguments& arguments, FTypedValue&)
{
    if (method != kPrint)
        return kResultFalse;
    const char* message = text(arguments, 0);
    // Without a context or a console the text is dropped silently, so scripts may print whether or
    // not anyone listens.
    if (message && *message && context && context->getConsole())
        context->getConsole()->write(message);
    return kResultOk;
}

//------------------------------------------------------------------------------------------------------------
// Application
//------------------------------------------------------------------------------------------------------------

tresult USApplication::getProperty(int32 id, FTypedValue& value)
{
    UApplication* application = UApplication::getInstance();
    if (!application)
        return kResultFalse;
    // The text goes into a member rather than a local, so the pointer given to setText stays valid
    // after the return, until the next read of name or version replaces it. Unknown ids leave the
    // value alone and succeed.
    if (id == kName)
        answer = application->getName();
    else if (id == kVersion)
        answer = application->getVersion();
    else
        return kResultOk;
    value.setText(answer.getText());
    return kResultOk;
}

tresult USApplication::invoke(int32 method, FScriptArguments& arguments, FTypedValue& result)
{
    if (method != kCommand || !UApplication::getInstance())
        return kResultFalse;
    const char* category = text(arguments, 0);
    const char* name = text(arguments, 1);
    // Category and name are both required. A malformed call returns kResultFalse, whereas a
    // command that is not found or doesn't run gives a successful call with result 0.
    if (!category || !*category || !name || !*name)
        return kResultFalse;
    // Only an integer 0 as third argument turns the call into a question: ("File", "Open", 0) asks
    // whether the command can run. Leaving it out, or passing another type, runs the command.
    const bool execute = arguments.count > 2 && arguments.values[2].getBaseType() == FTypedValue::kInt
                             ? arguments.values[2].getInt() != 0
                             : true;
    // Only a registered command fires: a script names no other action.
    GCommandManager* manager = GCommandManager::getInstance();
    GCommand* command = manager ? manager->findCommand(category, name) : nullptr;
    bool done = false;
    // Running counts as done only when execute returns more than 0; the question goes to
    // canExecute and runs nothing. Either way the script receives 1 or 0.
    if (command)
        done = execute ? command->execute(0) > 0 : command->canExecute(nullptr);
    result.setInt(done ? 1 : 0);
    return kResultOk;
}
