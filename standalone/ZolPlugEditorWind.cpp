#include "standalone/ZolPlugEditorWind.h"

#include "app/menus/UMenuBar.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FTerminator.h"
#include "standalone/OrbeluneApplication.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

#include <windows.h>

#include <cstring>

CM_REGISTER_CLASS(ZolPlugEditorWind, 0);

const char* const ZolPlugEditorWind::kChildWindowClass = "ZOLPluginWindow";

namespace zol_editor_window {

bool registerChildClass()
{
    WNDCLASSA wc = {};
    wc.style = 0;
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = UController::getInstanceHandle();
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = ZolPlugEditorWind::kChildWindowClass;
    // A class that is there already (a second application object in one process) serves as it is.
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool unregisterChildClass()
{
    UnregisterClassA(ZolPlugEditorWind::kChildWindowClass, UController::getInstanceHandle());
    return true;
}

FInitializer classHook(&registerChildClass, "ZolPlugEditorWind");
FTerminator classEnd(&unregisterChildClass, "ZolPlugEditorWind");

} // namespace zol_editor_window

ZolPlugEditorWind::ZolPlugEditorWind() : plugin(nullptr), open(false) {}

ZolPlugEditorWind::ZolPlugEditorWind(const URect& frame, ZolPlug* p, const char* title)
    : UDocWindow(frame, kEditorStyle, title), plugin(p), open(true)
{
    enableIdle(true);
    if (plugin) {
        char name[ZolPlug::kNameSize] = {};
        int32 answer = 0;
        if (plugin->request(answer, kZolOpGetEffectName, 0, 0, name) && answer == 1) {
            name[sizeof name - 1] = 0;
            setTitle(name);
        }
    }
}

ZolPlugEditorWind::ZolPlugEditorWind(const ZolPlugEditorWind& other)
    : UDocWindow(other), plugin(other.plugin), open(false)
{
}

ZolPlugEditorWind::~ZolPlugEditorWind() { enableIdle(false); }

bool ZolPlugEditorWind::openEditor(ZolPlugList* list, ZolPlug* plugin)
{
    if (!plugin)
        return false;
    if (UWindow* existing = static_cast<UWindow*>(plugin->getEditorWindow())) {
        existing->activateWindow();
        return true;
    }
    ZolRect* rect = nullptr;
    int32 answer = 0;
    if (!plugin->request(answer, kZolOpEditorGetRect, 0, 0, &rect, 0.0f) || !rect)
        return false;
    // The rectangle lies in the plug-in's memory; it is read through the door once.
    ZolRect bounds;
    if (!plugin->readPluginMemory(&bounds, rect, int32(sizeof bounds)))
        return false;
    const int32 width = bounds.right - bounds.left;
    const int32 height = bounds.bottom - bounds.top;
    const int32 k = plugin->getListIndex();
    const URect frame(20 * k + 20, 20 * k + 50, 20 * k + 20 + width, 20 * k + 50 + height);

    // The plug-in's name: its module's file name without extension.
    ZolPlugEditorWind* window = new ZolPlugEditorWind(frame, plugin, plugin->getName());
    plugin->setEditorWindow(window);

    HWND parent = window->getWindowHandle();
    HWND child = CreateWindowExA(0, kChildWindowClass, "Plugin Editor", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                 0, width, height, parent, nullptr, UController::getInstanceHandle(), nullptr);
    if (child)
        SetWindowLongA(child, GWL_USERDATA, (LONG)(intptr_t)list);

    // The editor window carries the program's menu bar; the window grows by what the bar takes, so that
    // the editor keeps its full size below it.
    UController* controller = UController::getInstance();
    if (controller && controller->getFrameMode() == UController::kHiddenFrame && controller->getMenuBar()) {
        UMenuBar* bar = controller->getMenuBar();
        bar->detach();
        window->setMenuBar(bar);
        window->setWindowSize(UPoint(width, height));
    }

    plugin->setEditorHandle(child);
    if (!plugin->request(answer, kZolOpEditorOpen, 0, 0, child, 0.0f)) {
        // The editor did not open: no close request, the window goes unseen (and asks the program to quit).
        plugin->destroyEditorHandle();
        plugin->setEditorWindow(nullptr);
        window->close();
        return false;
    }
    window->centerOnScreen();
    window->show();
    return true;
}

void ZolPlugEditorWind::closeEditor(ZolPlug* plugin)
{
    if (!plugin || !plugin->getEditorWindow())
        return;
    CmRef<ZolPlugEditorWind> window(static_cast<ZolPlugEditorWind*>(plugin->getEditorWindow()));
    plugin->dispatch(kZolOpEditorClose);
    plugin->destroyEditorHandle();
    plugin->setEditorWindow(nullptr);
    window->close();
}

int32 ZolPlugEditorWind::handleMessage(FMessage& message)
{
    if (plugin && message.isNamed("Wheel")) {
        // The distance comes as a whole number of steps, or as a fraction.
        double steps = message.getFloat("Distance");
        if (steps == 0.0)
            steps = (double)message.getInt("Distance");
        const float distance = (float)steps;
        int32 answer = 0;
        if (plugin->request(answer, kZolOpVendorSpecific, kZolVendorIndex, kZolVendorWheel, nullptr, distance))
            return 1;
    } else if (message.isNamed("closeEditor")) {
        closeEditor(plugin);
        return 1;
    }
    return UDocWindow::handleMessage(message);
}

float ZolPlugEditorWind::pluginModifiers(uint8 modifiers)
{
    int32 bits = modifiers & (UKeyCode::kShift | UKeyCode::kAlt);
    if (modifiers & UKeyCode::kCtrl)
        bits |= 8;
    if (modifiers & UKeyCode::kMeta)
        bits |= 4;
    return (float)bits;
}

bool ZolPlugEditorWind::onKeyDown(UKeyCode key)
{
    if (!plugin || plugin->isFaulted())
        return false;
    // A text field of the plug-in's editor takes its typing itself.
    char className[16] = "";
    HWND focus = GetFocus();
    if (focus && GetClassNameA(focus, className, sizeof className) && strcmp(className, "Edit") == 0) {
        (void)plugin->deliverWindowMessage(UController::getCurrentMessage());
        return true;
    }
    int32 answer = 0;
    return plugin->request(answer, kZolOpEditorKeyDown, (int32)(int8)key.character, (int32)(uint8)key.keyCode,
                           nullptr, pluginModifiers(key.modifiers)) &&
           answer > 0;
}

void ZolPlugEditorWind::onIdle(uint32)
{
    // After a fault the wrapper hid the editor and gave its windows the system's default procedure.
    if (plugin && !plugin->isFaulted())
        plugin->dispatch(kZolOpEditorIdle);
}

bool ZolPlugEditorWind::canClose()
{
    if (ZolPlugList::isRewireSlaveMode() && !isMinimized()) {
        setMinimized(true);
        return false;
    }
    if (!UDocWindow::canClose())
        return false;
    return OrbeluneApplication::confirmQuit(getTitle().text());
}

void ZolPlugEditorWind::close()
{
    CmRef<ZolPlugEditorWind> hold(this);
    if (plugin && plugin->getEditorWindow())
        plugin->dispatch(kZolOpEditorClose);
    // The child window goes before this one's native window, through the plug-in's door: nothing may
    // close the editor or destroy the child window again.
    if (plugin) {
        plugin->setEditorWindow(nullptr);
        plugin->destroyEditorHandle();
    }
    UDocWindow::close();
    if (open) {
        open = false;
        decRef();
    }
    if (UController* controller = UController::getInstance())
        controller->quit();
}
